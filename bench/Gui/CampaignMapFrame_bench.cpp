// One frame of the campaign map's drawing on the software path: the chapter picture taken from the
// backgrounds' copy under their lock, seven level buttons blended at full alpha and the front plane
// along the bottom, beside a plain blit of the chapter picture. Goal: the map frame within 1.5
// times the plain blit. Items are pixels of the frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "Gui/screens/CampaignBackgrounds.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/gleam/ImageDrawing.h"

namespace {

constexpr int kMapWidth = 1024;
constexpr int kMapHeight = 768;

std::shared_ptr<Gleam::MemoryImage> Picture(int width, int height, bool translucent) {
  auto image = std::make_shared<Gleam::MemoryImage>();
  image->CreateBlank(width, height);
  uint32_t* bits = image->GetBits();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t alpha = translucent ? static_cast<uint32_t>((x * 7 + y * 3) & 0xFF) : 0xFFu;
      bits[y * width + x] = alpha << 24 | static_cast<uint32_t>(x & 0xFF) << 16 | static_cast<uint32_t>(y & 0xFF) << 8 |
                            static_cast<uint32_t>((x ^ y) & 0xFF);
    }
  image->MarkBitsChanged();
  return image;
}

void BM_MapFrame(benchmark::State& state) {
  std::shared_ptr<Gleam::MemoryImage> chapter = Picture(kMapWidth, kMapHeight, false);
  std::shared_ptr<Gleam::MemoryImage> button = Picture(64, 64, true);
  std::shared_ptr<Gleam::MemoryImage> front = Picture(kMapWidth, 64, true);
  auto backgrounds = std::make_shared<varok::game::gui::CampaignBackgrounds>(
      [&chapter](const std::string&) -> std::shared_ptr<Gleam::Image> { return chapter; }, nullptr);
  backgrounds->update_background_image({"chapter0", ""});
  const int places[7][2] = {{196, 590}, {120, 330}, {150, 300}, {490, 250}, {690, 600}, {490, 170}, {850, 420}};
  Gleam::MemoryImage frame;
  frame.CreateBlank(kMapWidth, kMapHeight);
  for (auto _ : state) {
    Gleam::Graphics g(&frame);
    const varok::game::gui::CampaignBackgrounds::View view = backgrounds->view();
    if (view.picture) g.DrawImage(view.picture.get(), 0, 0);
    for (const auto& at : places) varok::gleam::draw_image_with_alpha(button.get(), &g, at[0], at[1], 1.0f, 0);
    g.DrawImage(front.get(), 0, kMapHeight - front->Height());
    benchmark::DoNotOptimize(frame.GetBits());
  }
  state.SetItemsProcessed(state.iterations() * kMapWidth * kMapHeight);
}

void BM_PlainBlit(benchmark::State& state) {
  std::shared_ptr<Gleam::MemoryImage> chapter = Picture(kMapWidth, kMapHeight, false);
  Gleam::MemoryImage frame;
  frame.CreateBlank(kMapWidth, kMapHeight);
  for (auto _ : state) {
    Gleam::Graphics g(&frame);
    g.DrawImage(chapter.get(), 0, 0);
    benchmark::DoNotOptimize(frame.GetBits());
  }
  state.SetItemsProcessed(state.iterations() * kMapWidth * kMapHeight);
}

BENCHMARK(BM_MapFrame);
BENCHMARK(BM_PlainBlit);

}  // namespace
