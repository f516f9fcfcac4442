// One frame of tracing a board line on a 1024 x 768 line picture: the brush paints 8 px on along
// the band (16 px across), then the picture goes to the display's copy of it, either whole, as a
// picture marked changed is sent, or only its rectangle that the stroke changed; beside a memcpy
// of the whole picture (goal: the stroke with the rectangle's copy costs less than the copy of the
// whole picture; the whole picture's copy costs about the memcpy).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "logic/BrushParams.h"
#include "minigames/board_recovery/BrushEffect.h"

namespace {

constexpr int kUploadWidth = 1024;
constexpr int kUploadHeight = 768;

// A horizontal chalk band 8 rows high across the picture.
std::shared_ptr<Gleam::MemoryImage> line_picture() {
  auto picture = std::make_shared<Gleam::MemoryImage>();
  picture->CreateBlank(kUploadWidth, kUploadHeight);
  uint32_t* bits = picture->GetBits();
  for (int y = 0; y < kUploadHeight; ++y)
    for (int x = 0; x < kUploadWidth; ++x) bits[y * kUploadWidth + x] = y >= 380 && y < 388 ? 0xFFECEADEu : 0x00ECEADEu;
  picture->MarkBitsChanged();
  return picture;
}

struct Tracing {
  Tracing() {
    brush.set_image(line_picture());
    params.size = 16;
    restart();
  }
  void restart() {
    x = 8;
    brush.begin({static_cast<float>(x), 383}, params);
  }
  // The next 8 px of the band; the stroke starts over at the picture's far side.
  void step() {
    x += 8;
    if (x >= kUploadWidth - 8) restart();
    brush.stroke(0.01f, {static_cast<float>(x), 383});
  }

  varok::board_recovery::BrushEffect brush;
  varok::game::lib::BrushParams params;
  int x = 0;
  std::vector<uint32_t> display = std::vector<uint32_t>(static_cast<size_t>(kUploadWidth) * kUploadHeight);
};

void BM_StrokeUploadWholePicture(benchmark::State& state) {
  Tracing t;
  for (auto _ : state) {
    t.step();
    std::memcpy(t.display.data(), t.brush.image()->GetBits(), t.display.size() * 4);
    benchmark::DoNotOptimize(t.display.data());
  }
}
BENCHMARK(BM_StrokeUploadWholePicture);

void BM_StrokeUploadDirtyRectangle(benchmark::State& state) {
  Tracing t;
  for (auto _ : state) {
    t.step();
    const Gleam::Rect& r = t.brush.dirty_rect();
    const uint32_t* from = t.brush.image()->GetBits();
    for (int y = r.y; y < r.y + r.height; ++y)
      std::memcpy(&t.display[static_cast<size_t>(y) * kUploadWidth + static_cast<size_t>(r.x)],
                  from + static_cast<size_t>(y) * kUploadWidth + r.x, static_cast<size_t>(r.width) * 4);
    benchmark::DoNotOptimize(t.display.data());
  }
}
BENCHMARK(BM_StrokeUploadDirtyRectangle);

void BM_UploadMemcpyPicture(benchmark::State& state) {
  std::vector<uint32_t> from(static_cast<size_t>(kUploadWidth) * kUploadHeight, 0x00ECEADEu);
  std::vector<uint32_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * 4);
    benchmark::DoNotOptimize(to.data());
  }
}
BENCHMARK(BM_UploadMemcpyPicture);

}  // namespace
