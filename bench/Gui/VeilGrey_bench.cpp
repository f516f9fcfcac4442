// The tutor veil's grey pass over a 1024 x 768 screen beside a memcpy of the same frame (goal:
// within 4 times).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Gui/tutor/VeilPictures.h"

namespace {

// Times make_grey and memcpy over equal pseudo-random frames of 786432 pixels, with buffers
// allocated outside the loops.
constexpr size_t kVeilPixels = 1024 * 768;

std::vector<uint32_t> Frame() {
  std::vector<uint32_t> frame(kVeilPixels);
  uint32_t state = 78;
  // The fixed start value gives both benchmarks the same pixels, beginning with 0x012555D9; alpha
  // varies too, and unsigned overflow simply wraps.
  for (uint32_t& p : frame) p = state = state * 214013u + 2531011u;
  return frame;
}

void BM_VeilGrey(benchmark::State& state) {
  const std::vector<uint32_t> colour = Frame();
  std::vector<uint32_t> grey(kVeilPixels);
  for (auto _ : state) {
    varok::game::gui::make_grey(colour.data(), grey.data(), kVeilPixels);
    benchmark::DoNotOptimize(grey.data());
    // Makes the compiler treat the written pixels as read, so no pass can be dropped.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_VeilGrey);

void BM_FrameMemcpy(benchmark::State& state) {
  const std::vector<uint32_t> colour = Frame();
  std::vector<uint32_t> copy(kVeilPixels);
  for (auto _ : state) {
    std::memcpy(copy.data(), colour.data(), kVeilPixels * sizeof(uint32_t));
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameMemcpy);

}  // namespace
