// One frame of rubbing the blots off a 1024 x 768 layer: the visible pixels counted near a 60 px
// move of the brush, the brush rubbing along it, and the count again; beside a memcpy of the
// layer (goal: cheaper than the copy, since only the pixels near the move are touched).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Gui/scene/BrushEffect.h"
#include "Gui/play/FoulBlots.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/BrushParams.h"

namespace {

namespace gui = varok::game::gui;
constexpr int kBlotsWidth = 1024;
constexpr int kBlotsHeight = 768;

std::shared_ptr<Gleam::MemoryImage> ink_layer() {
  auto layer = std::make_shared<Gleam::MemoryImage>();
  layer->CreateBlank(kBlotsWidth, kBlotsHeight);
  uint32_t* bits = layer->GetBits();
  for (int y = 0; y < kBlotsHeight; ++y)
    for (int x = 0; x < kBlotsWidth; ++x)
      bits[y * kBlotsWidth + x] = static_cast<uint32_t>((x * 7 + y * 3) % 256) << 24 | 0x191440u;
  return layer;
}

void BM_RubbingFrame(benchmark::State& state) {
  gui::BrushEffect brush;
  brush.set_image(ink_layer(), gui::BrushEffect::image_type_simple, 10);
  varok::game::lib::BrushParams params;
  params.size = 60;
  params.smooth_len = 12;
  brush.begin_stroke({100, 100}, params, gui::BrushEffect::paint_mode_disappear);
  varok::math::Point2<int> last{100, 100};
  int step = 0;
  int64_t left = 0;
  for (auto _ : state) {
    // Along ten rows in turn, 60 px a frame.
    const int row = 100 + (step / 14) % 10 * 50;
    const varok::math::Point2<int> p{100 + (step % 14) * 60, row};
    Gleam::MemoryImage& image = *brush.parts_image();
    const int before = gui::count_visible_near_segment(image, last, p, 30, 100);
    brush.move_brush(0.01f, {static_cast<float>(p.x), static_cast<float>(p.y)});
    left += gui::count_visible_near_segment(image, last, p, 30, 100) - before;
    last = p;
    ++step;
  }
  benchmark::DoNotOptimize(left);
}
BENCHMARK(BM_RubbingFrame);

void BM_MemcpyLayer(benchmark::State& state) {
  std::vector<uint32_t> from(static_cast<size_t>(kBlotsWidth) * kBlotsHeight, 0x80191440u);
  std::vector<uint32_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * 4);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyLayer);

}  // namespace
