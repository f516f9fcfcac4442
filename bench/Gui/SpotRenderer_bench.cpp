// A batch of 200 stars, as the star effects draw them: the timed list updated and drawn as one
// quad batch in software into a 1024 x 768 picture, beside SDL's software renderer drawing the
// very same triangles additively in one SDL_RenderGeometry call. Items are stars.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "Gui/scene/GameAppAccess.h"
#include "Gui/scene/SpotRenderer.h"
#include "bench/framework/SdlGeometry.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/graphics/TriangleVertex.h"
#include "framework/raster16/SpanWalkers16.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/SkinAccess.h"

namespace {

using varok::game::gui::SpotRenderer;
using varok::game::gui::TimedSpotRenderers;

// Both benchmarks build the same 200 looping stars from a fixed seed, over a strip of eight
// twinkle frames. The first updates and draws the list through the installed software triangles.
// The second draws the list once into a recording image and hands the recorded vertices, the
// strip's pixels and the update to the SDL loop. While a Stars object lives, its skin and its
// access object are installed globally, so only one may exist at a time.
constexpr int kSpotWidth = 1024;
constexpr int kSpotHeight = 768;
constexpr int kStars = 200;
constexpr int kSpotCell = 24;
constexpr int kFrames = 8;

class RowsSkin : public varok::gleam::SkinAccess {
 public:
  std::shared_ptr<varok::gleam::AnimationData> animation_data(const Gleam::Image& image) override {
    return std::make_shared<varok::gleam::AnimationRegularData>(image);
  }
};

// The stars draw only through the 3D device; here the software triangles stand in for it.
class ThreeDAccess : public varok::game::gui::GameAppAccess {
 public:
  void play_music_playlist(const std::string&, bool) override {}
  void set_update_sleep(bool) override {}
  float update_step_seconds() const override { return 0.01f; }
  bool app_3d_enabled() const override { return true; }
  varok::game::logic::GamePacketSender* game_packet_sender() override { return nullptr; }
};

// A twinkle per row that swells and fades.
std::unique_ptr<Gleam::MemoryImage> StarStrip() {
  // The frames are stacked downwards, giving a strip of 24 x 192 pixels.
  std::vector<uint32_t> pixels(static_cast<size_t>(kSpotCell * kSpotCell * kFrames));
  for (int f = 0; f < kFrames; ++f) {
    // The radius as a share of the full size, sampled at the middle of each frame: about 0.60 in
    // frame 0, 0.99 in frames 3 and 4, and back to 0.60 in frame 7.
    const double reach = 0.5 + 0.5 * std::sin(std::numbers::pi * (f + 0.5) / kFrames);
    for (int y = 0; y < kSpotCell; ++y) {
      for (int x = 0; x < kSpotCell; ++x) {
        // The cell's centre lies between pixels 11 and 12, hence 11.5. At r = 1 and beyond the
        // pixel is transparent, corners included. In frame 0, pixel (11, 11) has r of about 0.099
        // and so alpha 229.
        const double r = std::hypot(x - 11.5, y - 11.5) / 12 / reach;
        const uint32_t a = r >= 1 ? 0 : static_cast<uint32_t>(255 * (1 - r));
        pixels[static_cast<size_t>((f * kSpotCell + y) * kSpotCell + x)] = a << 24 | 0xFFE0A0u;
      }
    }
  }
  auto image = std::make_unique<Gleam::MemoryImage>(nullptr);
  image->SetBits(pixels.data(), kSpotCell, kSpotCell * kFrames, true);
  image->rows = kFrames;
  return image;
}

struct Stars {
  Stars() {
    varok::gleam::set_skin_access(&skin);
    varok::game::gui::set_game_app_access(&access);
    uint32_t seed = 12345;
    // Takes 15 bits from the upper half of the state; the results run from 0 to range - 1. The
    // order of the calls decides every star, so adding or moving one changes the whole set.
    auto next = [&seed](int range) {
      seed = seed * 214013u + 2531011u;
      return static_cast<int>((seed >> 16) & 0x7FFF) % range;
    };
    for (int i = 0; i < kStars; ++i) {
      SpotRenderer::Animation animation;
      // Lives run from 0.50 to 1.49 seconds, so the stars do not restart together.
      animation.end_time = animation.play_time = 0.5f + static_cast<float>(next(100)) / 100;
      animation.loop = true;  // the batch keeps its size
      const float angle = static_cast<float>(next(628)) / 100;
      // Braced lists are evaluated left to right, so x is drawn before y. Starting points keep a
      // margin: x from 32 to 991, y from 32 to 735.
      SpotRenderer::Motion motion{
          {static_cast<float>(next(kSpotWidth - 64) + 32), static_cast<float>(next(kSpotHeight - 64) + 32)},
          angle,
          {std::cos(angle) * 20, std::sin(angle) * 20},
          {0, 10}};
      list.add(0, std::make_shared<SpotRenderer>(strip.get(), motion, animation));
    }
  }
  // Clears the global pointers before the members they point to are destroyed.
  ~Stars() {
    varok::game::gui::set_game_app_access(nullptr);
    varok::gleam::set_skin_access(nullptr);
  }
  RowsSkin skin;
  ThreeDAccess access;
  // Declared before the list because the renderers are given its raw pointer: members are
  // destroyed in reverse order, so the strip goes last.
  std::unique_ptr<Gleam::MemoryImage> strip = StarStrip();
  TimedSpotRenderers list;
};

void BM_Stars_UpdateAndDraw(benchmark::State& state) {
  Stars stars;
  Gleam::MemoryImage frame(nullptr);
  frame.CreateBlank(kSpotWidth, kSpotHeight);
  Gleam::InstallSoftwareTriangles();
  Gleam::Graphics g(&frame);
  for (auto _ : state) {
    stars.list.update(0.01f);
    stars.list.draw(g);
    benchmark::DoNotOptimize(frame.GetBits());
  }
  // The rasteriser is a global setting, so it is taken out again before the next benchmark runs.
  Gleam::SetTriangleRasteriser(nullptr);
  state.SetItemsProcessed(state.iterations() * kStars);
}
BENCHMARK(BM_Stars_UpdateAndDraw)->Unit(benchmark::kMicrosecond);

void BM_SDL_RenderGeometry_SameStars(benchmark::State& state) {
  Stars stars;
  bench_support::RecordingImage recorder(kSpotWidth, kSpotHeight);
  Gleam::Graphics recording(&recorder);
  // Recorded once, before any update, so the vertices show the stars at their starting state.
  stars.list.draw(recording);
  bench_support::RenderGeometryLoop(state, kSpotWidth, kSpotHeight, stars.strip->GetBits(), kSpotCell,
                                    kSpotCell * kFrames, SDL_BLENDMODE_ADD, recorder.vertices,
                                    [&] { stars.list.update(0.01f); });
  state.SetItemsProcessed(state.iterations() * kStars);
}
BENCHMARK(BM_SDL_RenderGeometry_SameStars)->Unit(benchmark::kMicrosecond);

}  // namespace
