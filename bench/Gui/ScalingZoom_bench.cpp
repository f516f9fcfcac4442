// One frame of the scaling screen's zoom in software: the background, then the finished scene's
// 1024 x 768 picture through the zoom spot at the middle of its way into the box, beside pixman
// compositing the same picture scaled OVER the same frame (bilinear, the same placement). Goal:
// at least 0.8 times pixman's speed. Items are pixels of the frame.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <memory>

#include "Gui/screens/ScalingGameScreen.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/gleam/AnimationSpot.h"

namespace {

// Both benchmarks draw an opaque background and then a shrunken opaque scene over it into one
// frame, so their times can be compared directly. They take the placement from the same
// zoom_placement call at 0.5. One passes it to the spot as scale and position, the other turns it
// into a pixman transform and a destination rectangle. Building the pictures and the placement
// stays outside the timed loops.
constexpr int kZoomWidth = 1024;
constexpr int kZoomHeight = 768;
const varok::math::Rect2<int> kBox{256, 150, 768, 534};

// Fills a gradient whose channels repeat every 256 pixels; the seed shifts only red, so seed 40
// starts at 0xFF280000 and seed 0 at 0xFF000000. Alpha is 255 throughout, so straight and
// premultiplied values are equal and pixman can read the same bits unconverted.
std::shared_ptr<Gleam::MemoryImage> Picture(uint32_t seed) {
  auto image = std::make_shared<Gleam::MemoryImage>();
  image->CreateBlank(kZoomWidth, kZoomHeight);
  uint32_t* bits = image->GetBits();
  for (int y = 0; y < kZoomHeight; ++y)
    for (int x = 0; x < kZoomWidth; ++x)
      bits[y * kZoomWidth + x] = 0xFF000000u | static_cast<uint32_t>((x + seed) & 0xFF) << 16 |
                                 static_cast<uint32_t>(y & 0xFF) << 8 | static_cast<uint32_t>((x ^ y) & 0xFF);
  image->MarkBitsChanged();
  return image;
}

void BM_ZoomFrame(benchmark::State& state) {
  std::shared_ptr<Gleam::MemoryImage> background = Picture(40);
  std::shared_ptr<Gleam::MemoryImage> scene = Picture(0);
  const varok::game::gui::ZoomPlacement place = varok::game::gui::zoom_placement(kZoomWidth, kZoomHeight, kBox, 0.5f);
  varok::gleam::AnimationSpot spot;
  // The spot gets a raw pointer, so the scene must outlive it; declaring the scene first ensures
  // that.
  spot.set_image(scene.get());
  spot.set_play_time(1);
  spot.set_loop(true);
  spot.play();
  spot.set_scale(place.scale);
  spot.set_float_position(place.position);
  Gleam::MemoryImage frame;
  frame.CreateBlank(kZoomWidth, kZoomHeight);
  // The spot is not updated in here, so its placement stays fixed, and the background covers the
  // previous iteration's picture.
  for (auto _ : state) {
    Gleam::Graphics g(&frame);
    g.DrawImage(background.get(), 0, 0);
    spot.draw(g);
    benchmark::DoNotOptimize(frame.GetBits());
  }
  state.SetItemsProcessed(state.iterations() * kZoomWidth * kZoomHeight);
}

void BM_PixmanScaledOver(benchmark::State& state) {
  std::shared_ptr<Gleam::MemoryImage> background = Picture(40);
  std::shared_ptr<Gleam::MemoryImage> scene = Picture(0);
  const varok::game::gui::ZoomPlacement place = varok::game::gui::zoom_placement(kZoomWidth, kZoomHeight, kBox, 0.5f);
  Gleam::MemoryImage frame;
  frame.CreateBlank(kZoomWidth, kZoomHeight);
  pixman_image_t* back =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kZoomWidth, kZoomHeight, background->GetBits(), kZoomWidth * 4);
  pixman_image_t* source =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kZoomWidth, kZoomHeight, scene->GetBits(), kZoomWidth * 4);
  pixman_image_t* destination =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kZoomWidth, kZoomHeight, frame.GetBits(), kZoomWidth * 4);
  // Destination to source: the inverse of the spot's scale about the picture's centre.
  const float left = place.position.x + kZoomWidth * (1 - place.scale) / 2;
  // Shrinking about the centre moves each edge inwards by half of the lost size: at a scale of
  // 0.75 the top moves down by 768 * 0.25 / 2 = 96.
  const float top = place.position.y + kZoomHeight * (1 - place.scale) / 2;
  pixman_transform_t transform;
  // pixman maps destination pixels back to the source, hence the reciprocal: at 0.75 one
  // destination step advances about 1.33 source pixels.
  pixman_transform_init_scale(&transform, pixman_double_to_fixed(1 / place.scale), pixman_double_to_fixed(1 / place.scale));
  pixman_image_set_transform(source, &transform);
  pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  const int w = static_cast<int>(kZoomWidth * place.scale);
  const int h = static_cast<int>(kZoomHeight * place.scale);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, back, nullptr, destination, 0, 0, 0, 0, 0, 0, kZoomWidth, kZoomHeight);
    pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, destination, 0, 0, 0, 0, static_cast<int>(left),
                             static_cast<int>(top), w, h);
    benchmark::DoNotOptimize(frame.GetBits());
  }
  // The pixman images only borrow the pixels of the memory images, so they are released while
  // those still exist.
  pixman_image_unref(destination);
  pixman_image_unref(source);
  pixman_image_unref(back);
  state.SetItemsProcessed(state.iterations() * kZoomWidth * kZoomHeight);
}

BENCHMARK(BM_ZoomFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanScaledOver)->Unit(benchmark::kMicrosecond);

}  // namespace
