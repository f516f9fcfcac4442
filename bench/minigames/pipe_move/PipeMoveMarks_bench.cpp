// The connection marks' search of the pipe move over a 1024 x 768 picture cut into 16 x 12
// pieces of 64 x 64, each lined on its four sides, beside the floor of any pass over the
// picture: a memcpy of its pixels. The cut itself is timed by MaskImage_bench.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "minigames/pipe_move/PipeMovePrecomputeData.h"

namespace {

using varok::pipe_move::FinderElementConnections;
using varok::pipe_move::Point2I;

constexpr int kMarksWidth = 1024, kMarksHeight = 768, kMarksCell = 64;
constexpr double kMegapixels = kMarksWidth * kMarksHeight / 1e6;

std::shared_ptr<Gleam::MemoryImage> image_of(const std::vector<uint32_t>& pixels, int width, int height) {
  auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
  image->SetBits(pixels.data(), width, height, false);
  image->GetBits();
  return image;
}

// Lines along every cell's sides, short of the corners so that lines of one colour never touch.
std::shared_ptr<Gleam::MemoryImage> marking_mask() {
  std::vector<uint32_t> pixels(static_cast<size_t>(kMarksWidth) * kMarksHeight, 0);
  const auto at = [&pixels](int x, int y) -> uint32_t& {
    return pixels[static_cast<size_t>(y) * kMarksWidth + static_cast<size_t>(x)];
  };
  for (int y0 = 0; y0 < kMarksHeight; y0 += kMarksCell)
    for (int x0 = 0; x0 < kMarksWidth; x0 += kMarksCell)
      for (int i = 8; i < kMarksCell - 8; ++i) {
        at(x0, y0 + i) = at(x0 + kMarksCell - 1, y0 + i) = 0xFFFF0000u;
        at(x0 + i, y0) = at(x0 + i, y0 + kMarksCell - 1) = 0xFF00FF00u;
      }
  return image_of(pixels, kMarksWidth, kMarksHeight);
}

// Shown as the time a megapixel takes.
void set_per_megapixel(benchmark::State& state) {
  state.counters["per_MP"] =
      benchmark::Counter(kMegapixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FindMarks(benchmark::State& state) {
  const auto mask = marking_mask();
  const auto piece = image_of(std::vector<uint32_t>(kMarksCell * kMarksCell, 0xFF996633u), kMarksCell, kMarksCell);
  size_t found = 0;
  for (auto _ : state) {
    for (int y = 0; y < kMarksHeight; y += kMarksCell)
      for (int x = 0; x < kMarksWidth; x += kMarksCell)
        found += FinderElementConnections(piece, Point2I{x, y}, mask).connections().size();
    benchmark::DoNotOptimize(found);
  }
  set_per_megapixel(state);
}
BENCHMARK(BM_FindMarks)->Unit(benchmark::kMillisecond);

// The peer: one copy of the picture's pixels.
void BM_MemcpyPicture(benchmark::State& state) {
  std::vector<uint32_t> from(static_cast<size_t>(kMarksWidth) * kMarksHeight, 0xFF996633u), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
    benchmark::ClobberMemory();
  }
  set_per_megapixel(state);
}
BENCHMARK(BM_MemcpyPicture)->Unit(benchmark::kMillisecond);

}  // namespace
