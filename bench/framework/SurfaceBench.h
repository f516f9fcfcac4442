#pragma once
// What the surface benchmarks share: a display on the fake DirectDraw with a full-frame surface
// image and the loops installed, and a table of rates whose ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/raster16/SpanWalkers16.h"
#include "framework/surface/SurfaceSoftware.h"
#include "GameSprite.h"
#include "support/FakeDirectDraw.h"
#include "support/GraphicsTestHost.h"

namespace bench_support {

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
