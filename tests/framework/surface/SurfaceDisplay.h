#pragma once
// A display on the fake DirectDraw in one of the layouts the surface loops know, with the loops
// installed while it lives, and helpers to read and write the surface of a surface image.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/SurfaceLoops.h"
#include "framework/surface/SurfaceSoftware.h"
#include "support/FakeDirectDraw.h"
#include "support/GraphicsTestHost.h"

namespace surface_testing {

struct Layout {
  const char* name;
  uint32_t bits;
  uint32_t red;
  uint32_t green;
  uint32_t blue;

  bool Is16() const { return bits == 16; }
  // The width of a channel's field in bits: one step of that channel is 256 >> width.
  static int Width(uint32_t mask) { return __builtin_popcount(mask); }
};

inline constexpr Layout k565{"L565", 16, 0xF800, 0x07E0, 0x001F};
inline constexpr Layout k555{"L555", 16, 0x7C00, 0x03E0, 0x001F};
inline constexpr Layout k888{"L888", 32, 0xFF0000, 0x00FF00, 0x0000FF};
// Blue on top: not the ordered display, so the loops take their generic mask kernels.
inline constexpr Layout kBgr565{"Bgr565", 16, 0x001F, 0x07E0, 0xF800};

inline std::string LayoutName(const Layout& layout) { return layout.name; }

class SurfaceDisplay {
 public:
  explicit SurfaceDisplay(const Layout& layout, bool installLoops = true) : format(layout) {
    script.bits = layout.bits;
    script.redMask = layout.red;
    script.greenMask = layout.green;
    script.blueMask = layout.blue;
    app.request.width = 64;
    app.request.height = 48;
    app.request.want3D = false;
    device = std::make_unique<Gleam::DDInterface>(&app, testing_support::MakeFakeLibrary(script));
    ok = device->Init(7, true) == Gleam::DDInterface::RESULT_OK;
    previous = Gleam::GetSurfaceLoops();
    Gleam::SetSurfaceLoops(installLoops ? &Gleam::SurfaceSoftwareLoops() : nullptr);
  }
  ~SurfaceDisplay() { Gleam::SetSurfaceLoops(previous); }
  SurfaceDisplay(const SurfaceDisplay&) = delete;
  SurfaceDisplay& operator=(const SurfaceDisplay&) = delete;

  std::unique_ptr<Gleam::DDImage> Picture(const std::vector<uint32_t>& pixels, int width) {
    auto image = std::make_unique<Gleam::DDImage>(device.get());
    image->SetBits(pixels.data(), width, static_cast<int>(pixels.size()) / width, true);
    return image;
  }

  // A surface image of one colour whose surface is built.
  std::unique_ptr<Gleam::DDImage> Surface(int width, int height, uint32_t argb) {
    auto image = Picture(std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height), argb), width);
    image->BuildSurface();
    return image;
  }

  static testing_support::FakeSurface& SurfaceOf(const Gleam::DDImage& image) {
    return *dynamic_cast<testing_support::FakeSurface*>(image.surface);
  }

  static uint32_t Pixel(const Gleam::DDImage& image, int x, int y) {
    const testing_support::FakeSurface& s = SurfaceOf(image);
    const uint8_t* row = s.pixels.data() + static_cast<ptrdiff_t>(y) * s.pitch;
    if (s.script.bits == 16) {
      uint16_t v;
      std::memcpy(&v, row + 2 * x, 2);
      return v;
    }
    uint32_t v;
    std::memcpy(&v, row + 4 * x, 4);
    return v;
  }

  static void SetPixel(const Gleam::DDImage& image, int x, int y, uint32_t value) {
    testing_support::FakeSurface& s = SurfaceOf(image);
    uint8_t* row = s.pixels.data() + static_cast<ptrdiff_t>(y) * s.pitch;
    if (s.script.bits == 16) {
      const auto v = static_cast<uint16_t>(value);
      std::memcpy(row + 2 * x, &v, 2);
    } else {
      std::memcpy(row + 4 * x, &value, 4);
    }
  }

  // The surface's pixel as 8-bit channels, low bits zero.
  uint32_t Rgb(uint32_t pixel) const {
    auto channel = [&](uint32_t mask) {
      const int shift = __builtin_ctz(mask);
      const int width = Layout::Width(mask);
      return ((pixel & mask) >> shift) << (8 - width);
    };
    return channel(format.red) << 16 | channel(format.green) << 8 | channel(format.blue);
  }

  Layout format;
  testing_support::FakeDisplayScript script;
  testing_support::GraphicsTestHost app;
  std::unique_ptr<Gleam::DDInterface> device;
  bool ok = false;

 private:
  const Gleam::SurfaceLoops* previous = nullptr;
};

}  // namespace surface_testing
