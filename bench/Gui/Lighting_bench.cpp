// The level lighting's costs on a 1024 x 768 play field: a full rebuild on the 3D device's image
// path (the level darkening and three additive lights) beside pixman multiplying the same
// darkening into white and adding the same three lights (goal: within 1.5 times); a torch move on
// the software path (the composite copied, the torch cut in) beside a memcpy of the composite
// (goal: within 3 times); a steady frame, which draws the composite once.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Core/ContourSkin.h"
#include "Core/ImagesCache.h"
#include "Gui/scene/GameAppAccess.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/scene/Lighting.h"
#include "Gui/scene/ObjImageUtils.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/Game.h"
#include "logic/GamePacketSender.h"
#include "logic/LevelDarkening.h"

namespace {

namespace gui = varok::game::gui;
// Measures the level lighting beside plain pixel work on buffers of the same size. Field joins a
// stub application, a skin with pictures made in memory and a GameDesktop, and its frame method
// has the lighting draw once. Each lighting benchmark picks the image or software path through
// with_3d, draws a first frame untimed, then times frames after a forced rebuild, a torch move or
// no change. Mean times are gathered in g_ratios, which prints each pair at program exit if both
// of its sides ran.
constexpr int kLightWidth = 1024;
constexpr int kLightHeight = 768;
constexpr int kLight = 160;
const varok::math::Point2<int> kSpots[3] = {{200, 300}, {520, 380}, {800, 200}};

// Registers itself as the application access for its lifetime and clears that access when
// destroyed, so one Field at a time should be alive.
class LightDevice : public gui::GameAppAccess {
 public:
  LightDevice() { gui::set_game_app_access(this); }
  ~LightDevice() override { gui::set_game_app_access(nullptr); }
  void play_music_playlist(const std::string&, bool) override {}
  void set_update_sleep(bool) override {}
  float update_step_seconds() const override { return 0.01f; }
  // Read afresh on each call, so a benchmark can switch paths after the Field is built.
  bool app_3d_enabled() const override { return with_3d; }
  varok::game::logic::GamePacketSender* game_packet_sender() override { return nullptr; }
  bool with_3d = true;
};

// Pictures by file name, without the mesh.
class Skin : public gui::test::TableSkin {
 public:
  Skin() { values["menu/game/Lighting/@draw_by_mesh"] = "false"; }
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& name, bool) override {
    // Names must match to the letter, doubled slashes included; an unknown name gives null.
    auto it = pictures.find(name);
    return it == pictures.end() ? nullptr : it->second;
  }
  std::map<std::string, std::shared_ptr<Gleam::MemoryImage>> pictures;
};

std::shared_ptr<Gleam::MemoryImage> picture(int w, int h, uint32_t (*argb)(int, int, int, int)) {
  auto image = std::make_shared<Gleam::MemoryImage>();
  image->CreateBlank(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) image->GetBits()[y * w + x] = argb(x, y, w, h);
  }
  image->MarkBitsChanged();
  return image;
}

// Opaque, with red and green from 30 to 69 and blue 10 higher, so no channel spills into the next;
// pixel (0, 0) is 0xFF1E1E28.
uint32_t darkness(int x, int y, int, int) {
  const uint32_t v = 30 + static_cast<uint32_t>((x + y) % 40);
  return 0xFF000000u | v << 16 | v << 8 | (v + 10);
}

uint32_t glow(int x, int y, int w, int h) {
  const int dx = x - w / 2;
  const int dy = y - h / 2;
  // Brightness falls with the squared distance, from 255 at the centre to 0 at half the width.
  // With w = 160, 40 pixels to the side gives 1600 * 255 / 6400 = 63, so 192. The corners would
  // reach 510, and the inner minimum keeps them at 0 instead of negative.
  const int d = 255 - std::min(255, (dx * dx + dy * dy) * 255 / (w * w / 4));
  return 0xFF000000u | static_cast<uint32_t>(d) * 0x010101u;
}

struct Field {
  Field() {
    // The skin is installed and its pictures stored before GameDesktopWith starts the level, so
    // lookups made there can find them.
    varok::gleam::set_common_skin_access(&skin);
    varok::gleam::set_skin_access(&skin);
    skin.pictures["data/gui/Lightings/night"] = picture(kLightWidth, kLightHeight, darkness);
    skin.pictures["data//Gui//Images//darkening_software"] =
        picture(kLightWidth, kLightHeight, [](int, int, int, int) { return 0xD0000000u; });
    skin.pictures[gui::prefix_with_data_dir("gui//images//LightSource")] = picture(kLight, kLight, glow);
    GameDesktopWith(field);
    // The lighting's own work is timed: the final draw of the composite is clipped away.
    target.CreateBlank(1, 1);
  }
  ~Field() {
    varok::gleam::set_common_skin_access(nullptr);
    varok::gleam::set_skin_access(nullptr);
  }
  void GameDesktopWith(std::unique_ptr<gui::GameDesktop>& desktop) {
    gui::GameDesktop::Setup setup;
    setup.level_info = std::make_shared<gui::LevelInfo>(gui::LevelInfo{{}, "cellar", ""});
    desktop = std::make_unique<gui::GameDesktop>(root, std::move(setup));
    desktop->set_dimensions({kLightWidth, kLightHeight});
    varok::game::logic::LevelDarkening darkening;
    // Pairs with the picture stored under data/gui/Lightings/night.
    darkening.file_name = "night";
    desktop->lighting().init_level(darkening);
  }
  void frame() {
    Gleam::Graphics g(&target);
    field->lighting().draw(g);
  }

  // The order matters: device and skin are built before the desktop and, as members are destroyed
  // in reverse, outlive it.
  LightDevice device;
  Skin skin;
  varok::gleam::Control root;
  std::unique_ptr<gui::GameDesktop> field;
  Gleam::MemoryImage target;
};

// Runs the benchmark loop itself and returns the mean wall time of a pass in seconds, or 0 if no
// pass ran. Setup done before the call is not counted.
template <class Body>
double timed(benchmark::State& state, Body body) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) body();
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  return state.iterations() > 0 ? spent.count() / static_cast<double>(state.iterations()) : 0;
}

struct Ratios {
  ~Ratios() {
    // Zero means not measured, as when a filter leaves a benchmark out; the line is then dropped
    // and nothing is divided by zero.
    if (rebuild > 0 && pixman > 0) {
      std::printf("lighting rebuild: %.1f us, pixman %.1f us, ratio %.2f (goal <= 1.5)\n", rebuild * 1e6,
                  pixman * 1e6, rebuild / pixman);
    }
    if (torch > 0 && copy > 0) {
      std::printf("torch move: %.1f us, memcpy %.1f us, ratio %.2f (goal <= 3)\n", torch * 1e6, copy * 1e6,
                  torch / copy);
    }
  }
  // Seconds per pass. The library may call a benchmark several times with different iteration
  // counts, and each call overwrites the value before it.
  double rebuild = 0, pixman = 0, torch = 0, copy = 0;
} g_ratios;

void BM_LightingRebuild(benchmark::State& state) {
  Field f;
  f.device.with_3d = true;
  for (const auto& spot : kSpots) f.field->lighting().add_light_spot(spot);
  // Draws once untimed, so work done only for the first frame stays out of the mean.
  f.frame();
  g_ratios.rebuild = timed(state, [&] {
    // None of kSpots lies at (-1, -1), so the same three lights are rebuilt in each pass.
    f.field->lighting().remove_light_spot({-1, -1});  // marks the composites for a rebuild
    f.frame();
    benchmark::DoNotOptimize(f.field->lighting().composite()->bits.get());
  });
}

void BM_PixmanMultiplyAndAdd(benchmark::State& state) {
  Field f;
  const Gleam::MemoryImage& dark = *f.skin.pictures["data/gui/Lightings/night"];
  const Gleam::MemoryImage& light = *f.skin.pictures[gui::prefix_with_data_dir("gui//images//LightSource")];
  std::vector<uint32_t> dark_bits(dark.bits.get(), dark.bits.get() + kLightWidth * kLightHeight);
  std::vector<uint32_t> light_bits(light.bits.get(), light.bits.get() + kLight * kLight);
  std::vector<uint32_t> out(static_cast<size_t>(kLightWidth) * kLightHeight);
  // Pixman works on the given memory without copying it, so the vectors must outlive the images.
  // The stride is in bytes: 1024 * 4 = 4096.
  pixman_image_t* dest =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kLightWidth, kLightHeight, out.data(), kLightWidth * 4);
  pixman_image_t* darkening =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kLightWidth, kLightHeight, dark_bits.data(), kLightWidth * 4);
  pixman_image_t* lamp = pixman_image_create_bits(PIXMAN_a8r8g8b8, kLight, kLight, light_bits.data(), kLight * 4);
  const pixman_color_t white{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  pixman_image_t* fill = pixman_image_create_solid_fill(&white);
  g_ratios.pixman = timed(state, [&] {
    // Resetting to white in each pass keeps the multiply from darkening the previous result
    // further. White times the darkening gives the darkening itself.
    pixman_image_composite32(PIXMAN_OP_SRC, fill, nullptr, dest, 0, 0, 0, 0, 0, 0, kLightWidth, kLightHeight);
    pixman_image_composite32(PIXMAN_OP_MULTIPLY, darkening, nullptr, dest, 0, 0, 0, 0, 0, 0, kLightWidth, kLightHeight);
    for (const auto& spot : kSpots) {
      // A spot is the lamp's centre, so half its size is taken off: (200, 300) puts the corner at
      // (120, 220).
      pixman_image_composite32(PIXMAN_OP_ADD, lamp, nullptr, dest, 0, 0, 0, 0, spot.x - kLight / 2,
                               spot.y - kLight / 2, kLight, kLight);
    }
    benchmark::DoNotOptimize(out.data());
  });
  pixman_image_unref(fill);
  pixman_image_unref(lamp);
  pixman_image_unref(darkening);
  pixman_image_unref(dest);
}

void BM_TorchMove(benchmark::State& state) {
  Field f;
  f.device.with_3d = false;
  // Field's constructor has already started the level with 3D on, so the level is started again
  // after the switch to the software path.
  f.field->lighting().init_level([] {
    varok::game::logic::LevelDarkening darkening;
    darkening.file_name = "night";
    return darkening;
  }());
  f.field->game().items().add("torch");
  int i = 0;
  f.frame();
  g_ratios.torch = timed(state, [&] {
    // The cursor alternates between x = 300 and x = 500, so no timed frame repeats the position of
    // the one before it.
    f.field->set_cursor_pos({300 + (i++ & 1) * 200, 300});
    f.frame();
    benchmark::DoNotOptimize(f.field->lighting().composite_torch()->bits.get());
  });
}

void BM_CompositeMemcpy(benchmark::State& state) {
  std::vector<uint32_t> from(static_cast<size_t>(kLightWidth) * kLightHeight, 0xD0000000u);
  // Filled with zeros here, so its memory is already touched before the timed copies of 3,145,728
  // bytes each.
  std::vector<uint32_t> to(from.size());
  g_ratios.copy = timed(state, [&] {
    std::memcpy(to.data(), from.data(), from.size() * 4);
    benchmark::DoNotOptimize(to.data());
  });
}

// Nothing changed: the frame draws the composite and rebuilds nothing.
void BM_SteadyFrame(benchmark::State& state) {
  Field f;
  // Replaces Field's 1 x 1 target, so here the final draw of the composite is part of the time.
  f.target.CreateBlank(kLightWidth, kLightHeight);
  f.device.with_3d = false;
  f.field->lighting().init_level([] {
    varok::game::logic::LevelDarkening darkening;
    darkening.file_name = "night";
    return darkening;
  }());
  f.frame();
  // Taken after the first frame, which may still build; any later change in the count means a
  // timed frame rebuilt, and the row is reported as an error.
  const int rebuilds = f.field->lighting().rebuild_count();
  for (auto _ : state) f.frame();
  if (f.field->lighting().rebuild_count() != rebuilds) state.SkipWithError("a steady frame rebuilt the composite");
}

BENCHMARK(BM_LightingRebuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanMultiplyAndAdd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TorchMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompositeMemcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SteadyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
