// One frame of the wave push effect: the new screen's 1024 x 768 picture drawn in swaying strips
// with its fade alpha over the darkened window, beside pixman compositing the whole picture OVER
// the same frame through a mask of half alpha. Goal: within 1.5 times pixman's time. Items are
// pixels of the picture.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Gui/play/BasicScreen.h"
#include "Gui/scene/GameAppAccess.h"
#include "Gui/play/PushScreenEffects.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/gleam/gui/ScreenSystem.h"
#include "support/ScreenTestApp.h"

namespace {

constexpr int kPushWidth = 1024;
constexpr int kPushHeight = 768;

class BenchGame : public varok::game::gui::GameAppAccess {
 public:
  BenchGame() { varok::game::gui::set_game_app_access(this); }
  ~BenchGame() override { varok::game::gui::set_game_app_access(nullptr); }
  void play_music_playlist(const std::string&, bool) override {}
  void set_update_sleep(bool) override {}
  float update_step_seconds() const override { return 0.032f; }
  bool app_3d_enabled() const override { return with_3d; }
  varok::game::logic::GamePacketSender* game_packet_sender() override { return nullptr; }
  bool with_3d = true;
};

std::shared_ptr<Gleam::MemoryImage> PushPicture() {
  auto image = std::make_shared<Gleam::MemoryImage>();
  image->CreateBlank(kPushWidth, kPushHeight);
  uint32_t* bits = image->GetBits();
  for (int y = 0; y < kPushHeight; ++y)
    for (int x = 0; x < kPushWidth; ++x)
      bits[y * kPushWidth + x] = 0xFF000000u | static_cast<uint32_t>(x & 0xFF) << 16 |
                                 static_cast<uint32_t>(y & 0xFF) << 8 | static_cast<uint32_t>((x ^ y) & 0xFF);
  image->MarkBitsChanged();
  return image;
}

struct Host {
  Host() {
    common.values[{"menu/wave_push_screen_effect", "fade_time"}] = "0.5";
    common.values[{"menu/wave_push_screen_effect", "segment_height"}] = "16";
    common.values[{"menu/wave_push_screen_effect", "wave_speed"}] = "10";
    common.values[{"menu/wave_push_screen_effect", "wave_amplitude_max"}] = "40";
    common.values[{"menu/wave_push_screen_effect", "wave_stretching"}] = "0.02";
    skin.files["picture.png"] = PushPicture();
    skin.values[{"screen/background-image", "path"}] = "picture.png";
  }
  testing_support::TestAppAccess app;
  testing_support::TestSkin skin;
  testing_support::TestSkin common{true};
  BenchGame game;
  varok::gleam::ScreenSystem system{app.manager};
};

// Half-way, as the 3D path runs it (strips at fractional places), drawn by the software path; and
// as the software path runs it (ended at once, strips at whole pixels, one row overlapping).
void WaveFrame(benchmark::State& state, bool with_3d) {
  Host host;
  host.game.with_3d = with_3d;
  varok::game::gui::BasicScreen screen(host.system, "screen");
  varok::game::gui::WavePushScreenEffect wave(screen);
  wave.start();
  for (int i = 0; i < 8; ++i) wave.update();
  Gleam::MemoryImage frame;
  frame.CreateBlank(kPushWidth, kPushHeight);
  for (auto _ : state) {
    Gleam::Graphics g(&frame);
    wave.draw(g);
    benchmark::DoNotOptimize(frame.GetBits());
  }
  state.SetItemsProcessed(state.iterations() * kPushWidth * kPushHeight);
}

void BM_WaveFrame(benchmark::State& state) { WaveFrame(state, true); }
void BM_WaveFrameSoftware(benchmark::State& state) { WaveFrame(state, false); }

void BM_PixmanOver(benchmark::State& state) {
  std::shared_ptr<Gleam::MemoryImage> picture = PushPicture();
  Gleam::MemoryImage frame;
  frame.CreateBlank(kPushWidth, kPushHeight);
  pixman_image_t* source =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kPushWidth, kPushHeight, picture->GetBits(), kPushWidth * 4);
  pixman_image_t* destination =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kPushWidth, kPushHeight, frame.GetBits(), kPushWidth * 4);
  const pixman_color_t half{0, 0, 0, 0x8000};
  pixman_image_t* mask = pixman_image_create_solid_fill(&half);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, source, mask, destination, 0, 0, 0, 0, 0, 0, kPushWidth, kPushHeight);
    benchmark::DoNotOptimize(frame.GetBits());
  }
  pixman_image_unref(mask);
  pixman_image_unref(destination);
  pixman_image_unref(source);
  state.SetItemsProcessed(state.iterations() * kPushWidth * kPushHeight);
}

BENCHMARK(BM_WaveFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WaveFrameSoftware)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanOver)->Unit(benchmark::kMicrosecond);

}  // namespace
