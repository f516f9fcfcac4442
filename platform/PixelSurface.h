#pragma once
// A block of pixels in one of the display's layouts: the stand-in for a DirectDraw surface's
// memory. It keeps the layout (bits per pixel and the channel masks), the pitch, whether it is
// locked, a source colour key, and copies rectangles between surfaces of any two layouts with
// the key left out and nearest-pixel stretching.
//
//   platform::PixelSurface s(64, 32, platform::kLayout565);
//   uint8_t* first = s.lock();                  // rows are s.pitch() bytes apart
//   ... s.unlock();
//   target.blit({0, 0, 64, 32}, s, {0, 0, 64, 32}, /*use_key=*/true);
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace platform {

// Memory that comes zeroed from the system (calloc) and is not written again on construction: a
// large surface costs nothing until it is drawn on, which matters for the screen surfaces that
// every display set-up makes (and a mode change throws away).
template <class T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <class U>
  explicit ZeroedAllocator(const ZeroedAllocator<U>& /*other*/) noexcept {}
  T* allocate(std::size_t n) {
    void* memory = std::calloc(n, sizeof(T));
    if (memory == nullptr) throw std::bad_alloc();
    return static_cast<T*>(memory);
  }
  void deallocate(T* memory, std::size_t /*n*/) noexcept { std::free(memory); }
  // Value-initialised elements are the zeros already there.
  template <class U>
  void construct(U* /*at*/) noexcept {}
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
  friend bool operator==(const ZeroedAllocator& /*a*/, const ZeroedAllocator& /*b*/) { return true; }
};

struct PixelLayout {
  uint32_t bits = 0;
  uint32_t red_mask = 0;
  uint32_t green_mask = 0;
  uint32_t blue_mask = 0;
  // Non-zero only for a layout that keeps alpha.
  uint32_t alpha_mask = 0;

  bool operator==(const PixelLayout&) const = default;
};

inline constexpr PixelLayout kLayout565{16, 0xF800, 0x07E0, 0x001F, 0};
inline constexpr PixelLayout kLayout555{16, 0x7C00, 0x03E0, 0x001F, 0};
inline constexpr PixelLayout kLayout888{32, 0xFF0000, 0x00FF00, 0x0000FF, 0};
inline constexpr PixelLayout kLayout8888{32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000};

// Left, top, right and bottom; right and bottom are outside.
struct PixelRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// 0xAARRGGBB into the layout: the top bits of each channel, nothing rounded; alpha only where
// the layout keeps it.
uint32_t pixel_from_argb(uint32_t argb, const PixelLayout& layout);
// Back to 0xAARRGGBB: low bits are not replicated (a full 5-bit channel reads 248); alpha 255
// unless the layout keeps it.
uint32_t argb_from_pixel(uint32_t pixel, const PixelLayout& layout);
// One pixel from one layout into another, through the top eight bits of each channel.
uint32_t convert_pixel(uint32_t pixel, const PixelLayout& from, const PixelLayout& to);

class PixelSurface {
 public:
  // Only 16 and 32 bits per pixel; rows are padded to a multiple of eight bytes, so the pitch is
  // not always width times the pixel size.
  PixelSurface(int width, int height, const PixelLayout& layout);

  static bool supported(const PixelLayout& layout) { return layout.bits == 16 || layout.bits == 32; }

  int width() const { return width_; }
  int height() const { return height_; }
  int pitch() const { return pitch_; }
  const PixelLayout& layout() const { return layout_; }

  // The first pixel, or null when already locked: a lock does not nest.
  uint8_t* lock();
  // False when not locked.
  bool unlock();
  bool locked() const { return locked_; }

  // The source colour key: pixels from low to high (inclusive) are left out of keyed blits.
  void set_colour_key(uint32_t low, uint32_t high);
  void clear_colour_key() { keyed_ = false; }
  bool has_colour_key() const { return keyed_; }
  uint32_t key_low() const { return key_low_; }
  uint32_t key_high() const { return key_high_; }

  // Copies source_rect of source onto dest of this surface, converting the layout and stretching
  // to the nearest pixel when the sizes differ; dest is cut to this surface. With use_key and a
  // key on the source, key-coloured pixels are left out. False, with nothing copied, for a
  // source rectangle outside the source, an empty rectangle or a locked surface.
  bool blit(const PixelRect& dest, const PixelSurface& source, const PixelRect& source_rect, bool use_key);

  // Raw pixel access for readers that need no lock (presenting, tests).
  uint32_t pixel(int x, int y) const;
  void set_pixel(int x, int y, uint32_t value);
  const uint8_t* data() const { return pixels_.data(); }
  uint8_t* data() { return pixels_.data(); }
  // Exchanges the pixels of two surfaces of the same size and layout (a flip).
  bool swap_pixels(PixelSurface& other);

 private:
  int width_;
  int height_;
  PixelLayout layout_;
  int pitch_;
  std::vector<uint8_t, ZeroedAllocator<uint8_t>> pixels_;
  bool locked_ = false;
  bool keyed_ = false;
  uint32_t key_low_ = 0;
  uint32_t key_high_ = 0;
};

}  // namespace platform
