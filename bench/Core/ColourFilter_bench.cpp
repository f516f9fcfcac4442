// The colour filter over a 512 x 512 object picture with every recolouring on (hue, brightness,
// contrast, saturation, alpha), and with the tint, beside memcpy of the same pixels. Items are
// pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Core/ColourFilter.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/ObjDrawingParams.h"

namespace {

constexpr int kFilterSize = 512;

// Alpha is x ^ y, so the picture holds every opacity from 0 (along x == y) to 255 (at x 255, y 0),
// and the filter is not timed on opaque pixels alone.
std::unique_ptr<Gleam::MemoryImage> Picture() {
  std::vector<uint32_t> pixels(static_cast<size_t>(kFilterSize) * kFilterSize);
  for (int y = 0; y < kFilterSize; ++y)
    for (int x = 0; x < kFilterSize; ++x)
      pixels[static_cast<size_t>(y * kFilterSize + x)] =
          static_cast<uint32_t>((x ^ y) & 0xFF) << 24 | static_cast<uint32_t>(x & 0xFF) << 16 |
          static_cast<uint32_t>(y & 0xFF) << 8 | static_cast<uint32_t>((x + y) & 0xFF);
  auto image = std::make_unique<Gleam::MemoryImage>(nullptr);
  image->SetBits(pixels.data(), kFilterSize, kFilterSize, true);
  return image;
}

void Filter(benchmark::State& state, bool colorize) {
  auto source = Picture();
  // Starts null and is filled by the filter; kept outside the loop so that each later iteration
  // passes in the picture left by the one before.
  std::shared_ptr<Gleam::MemoryImage> destination;
  varok::game::logic::ObjDrawingParams params;
  params.hue() = 0.3f;
  params.brightness() = 0.05f;
  params.contrast() = 0.2f;
  params.saturation() = -0.3f;
  params.filter_alpha() = -0.2f;
  params.set_colorize(colorize);
  // Set in both variants; only the colorize flag differs between the two benchmarks.
  params.set_colorize_color(200, 120, 40);
  for (auto _ : state) {
    varok::game::gui::apply_colour_filter(destination, 0, 0, 0, 0, *source, params, true);
    benchmark::DoNotOptimize(destination->GetBits());
  }
  state.SetItemsProcessed(state.iterations() * kFilterSize * kFilterSize);
}

void BM_ColourFilter(benchmark::State& state) { Filter(state, false); }
void BM_ColourFilterColorize(benchmark::State& state) { Filter(state, true); }

// The baseline moves the same 512 x 512 pixels, 1 MiB per iteration, into a buffer allocated
// before the clock starts.
void BM_FilterMemcpy(benchmark::State& state) {
  auto source = Picture();
  std::vector<uint32_t> destination(static_cast<size_t>(kFilterSize) * kFilterSize);
  for (auto _ : state) {
    std::memcpy(destination.data(), source->GetBits(), destination.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(destination.data());
    // Makes the compiler treat the copied bytes as read; without it the memcpy could be dropped as
    // a dead store.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kFilterSize * kFilterSize);
}

BENCHMARK(BM_ColourFilter);
BENCHMARK(BM_ColourFilterColorize);
BENCHMARK(BM_FilterMemcpy);

}  // namespace
