#pragma once
// The program's own display on a real headless window, and a pixel of a frame read back from it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/app/GleamAppBase.h"
#include "framework/graphics/DDInterface.h"

namespace testing_support {

// Any test application of its own (another size, depth, key or 3D wish) derives from this one.
class HeadlessDisplayApp : public Gleam::GleamAppBase {
 public:
  HeadlessDisplayApp(int w, int h) {
    RegisterWindowClasses();
    width = w;
    height = h;
  }
  ~HeadlessDisplayApp() override {
    DestroyAppWindow(GetMainWindow());
    DestroyAppWindow(GetInvisibleWindow());
  }
  Gleam::DDInterface& Device() { return *GetDisplayDevice(); }
};

// The colour at (x, y) of a frame `width` pixels wide, without its alpha byte.
inline uint32_t RgbAt(const std::vector<uint32_t>& pixels, int width, int x, int y) {
  return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] & 0xFFFFFF;
}

}  // namespace testing_support
