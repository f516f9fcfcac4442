#pragma once
// What the software drawing benchmarks share: the sprite as games draw it, pixman's
// premultiplied form of a pixel, a display on the fake DirectDraw with a full-frame surface image
// and the loops installed, and a table of rates whose ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/raster16/SpanWalkers16.h"
#include "framework/surface/SurfaceSoftware.h"
#include "support/FakeDirectDraw.h"
#include "support/GraphicsTestHost.h"

namespace bench_support {

// A quarter of the pixels fully transparent, a quarter opaque and half of partial alpha, in runs
// along each row (a transparent margin, a soft edge, an opaque core).
inline std::vector<uint32_t> GameSprite(int width, int height) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Distance from the row's centre in eighths of the width: margin 1/8 each side, edge 2/8
      // each side, core 2/8 in the middle.
      const int d = std::abs(2 * x - width + 1) * 4 / width;  // 0..3
      uint32_t alpha;
      if (d == 3 && std::abs(2 * x - width + 1) >= width * 3 / 4) {
        alpha = 0;
      } else if (d == 0) {
        alpha = 255;
      } else {
        alpha = 1 + static_cast<uint32_t>((x * 7 + y * 3) % 254);
      }
      const auto r = static_cast<uint32_t>(x * 255 / width);
      const auto g = static_cast<uint32_t>(y * 255 / height);
      const auto b = static_cast<uint32_t>((x ^ y) & 0xFF);
      pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          alpha << 24 | r << 16 | g << 8 | b;
    }
  }
  return pixels;
}

inline uint32_t Premultiply(uint32_t p) {
  const uint32_t a = p >> 24;
  auto channel = [&](int shift) { return (((p >> shift) & 0xFF) * a + 127) / 255 << shift; };
  return a << 24 | channel(16) | channel(8) | channel(0);
}

inline std::vector<uint32_t> Premultiplied(std::vector<uint32_t> pixels) {
  for (uint32_t& p : pixels) p = Premultiply(p);
  return pixels;
}

// A display in 5-6-5 or 32 bits, a surface image filling the frame, and the sprite.
struct SurfaceSetup {
  SurfaceSetup(bool sixteen, int width, int height, const std::vector<uint32_t>& spritePixels, int spriteWidth,
               int spriteHeight) {
    if (sixteen) {
      script.bits = 16;
      script.redMask = 0xF800;
      script.greenMask = 0x07E0;
      script.blueMask = 0x001F;
    }
    app.request.width = width;
    app.request.height = height;
    app.request.want3D = false;
    device = std::make_unique<Gleam::DDInterface>(&app, testing_support::MakeFakeLibrary(script));
    device->Init(7, true);
    Gleam::InstallSurfaceSoftware();
    Gleam::InstallSoftwareTriangles();
    target = std::make_unique<Gleam::DDImage>(device.get());
    const std::vector<uint32_t> background(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF406080);
    target->SetBits(background.data(), width, height, true);
    target->BuildSurface();
    sprite = std::make_unique<Gleam::MemoryImage>(nullptr);
    sprite->SetBits(spritePixels.data(), spriteWidth, spriteHeight, true);
  }

  testing_support::FakeDisplayScript script;
  testing_support::GraphicsTestHost app;
  std::unique_ptr<Gleam::DDInterface> device;
  std::unique_ptr<Gleam::DDImage> target;
  std::unique_ptr<Gleam::MemoryImage> sprite;
};

// Rates by benchmark name ("<operation>/ours", "<operation>/pixman"), printed as a table of
// ratios when the program ends: above 1 means ours is faster.
class RateTable {
 public:
  RateTable(std::string unit, std::vector<std::string> operations)
      : m_unit(std::move(unit)), m_operations(std::move(operations)) {}
  ~RateTable() {
    if (rates.empty()) return;
    std::printf("\n%-24s %12s %12s %12s\n", "operation", ("ours " + m_unit).c_str(), "pixman", "ours/pixman");
    for (const std::string& name : m_operations) {
      const std::string ours = name + "/ours";
      const std::string other = name + "/pixman";
      if (!rates.count(ours) || !rates.count(other)) continue;
      std::printf("%-24s %12.1f %12.1f %12.2f\n", name.c_str(), rates[ours], rates[other], rates[ours] / rates[other]);
    }
  }
  RateTable(const RateTable&) = delete;
  RateTable& operator=(const RateTable&) = delete;

  // Runs the body for every iteration and keeps its rate: units (pixels, frames) per second
  // divided by `scale`.
  template <typename Body>
  void Measure(benchmark::State& state, const std::string& name, double unitsPerRun, double scale, Body body) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
      body();
      benchmark::ClobberMemory();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(static_cast<int64_t>(static_cast<double>(state.iterations()) * unitsPerRun));
    if (seconds > 0) rates[name] = unitsPerRun * static_cast<double>(state.iterations()) / seconds / scale;
  }

  std::map<std::string, double> rates;

 private:
  std::string m_unit;
  std::vector<std::string> m_operations;
};

}  // namespace bench_support
