#pragma once
// The display device: one per application, made with the first main window and kept for the
// application's whole life. It publishes the display's pixel format (its NativeDisplay part),
// owns the screen image, presents frames, keeps the set of surface images bound to it and drops
// the Direct3D textures of images that go away.
#include <set>

#include "framework/NativeDisplay.h"

namespace Gleam {

class DDImage;
class GleamAppBase;
class MemoryImage;

class DDInterface : public NativeDisplay {
 public:
  explicit DDInterface(GleamAppBase* application);
  DDInterface(const DDInterface&) = delete;
  DDInterface& operator=(const DDInterface&) = delete;
  ~DDInterface() override;

  // Both under the display lock.
  void AddDDImage(DDImage* image);
  void RemoveDDImage(DDImage* image);
  // Hands the image to the Direct3D device, which forgets its texture pieces; without a Direct3D
  // device there is nothing to forget.
  void DropTexture(MemoryImage* image);

  GleamAppBase* app;
  // The display draws through Direct3D.
  bool use3D = false;
  std::set<DDImage*> surfaceImages;
};

}  // namespace Gleam
