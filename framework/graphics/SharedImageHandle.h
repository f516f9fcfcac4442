#pragma once
// A counted handle on one of the application's shared images (one per path and variant). The
// last handle to let go does not delete the image: it tells the application, whose next update
// deletes the images nobody holds any more, so that a request in between finds the image again.
//
// A handle may also carry an image of its own beside or instead of the shared one; only the
// application makes a handle that owns it, and copies never do.
#include <atomic>

namespace Gleam {

class DDImage;
class MemoryImage;

// One shared image. The use count changes without the display lock (handles come and go on the
// loader threads too), so it is atomic; the map that holds the records is under the lock.
struct SharedImage {
  // Always a surface image; held through its memory-image part so that this layer need not
  // know the surface image.
  MemoryImage* image = nullptr;
  std::atomic<int> useCount{0};
};

class SharedImageHandle {
 public:
  SharedImageHandle() = default;
  explicit SharedImageHandle(SharedImage* sharedEntry);
  // Shares the entry and points at the same own image, without owning it.
  SharedImageHandle(const SharedImageHandle& other);
  // Shares the other's entry; the other's own image is not taken.
  SharedImageHandle& operator=(const SharedImageHandle& other);
  ~SharedImageHandle();

  // Deletes an owned image and drops the use of the entry; ownsImage keeps its value.
  void Release();
  // sharedEntry must not be null.
  void Assign(SharedImage* sharedEntry);
  void SetOwnedImage(MemoryImage* image);

  // The own image when there is one, else the shared one.
  MemoryImage* GetMemoryImage() const;
  MemoryImage* Image() const { return GetMemoryImage(); }
  // The cast is compiled where the caller uses it, which must have seen the surface image.
  template <typename Surface = DDImage>
  Surface* GetDDImage() const {
    return entry != nullptr ? static_cast<Surface*>(entry->image) : nullptr;
  }

  SharedImage* entry = nullptr;
  MemoryImage* ownImage = nullptr;
  bool ownsImage = false;
};

}  // namespace Gleam
