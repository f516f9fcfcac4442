#include "Gui/play/PushScreenEffects.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Gui/editor/GameScreensHost.h"
#include "Gui/play/BasicScreen.h"
#include "Gui/scene/BrushEffect.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LogCapture.h"
#include "src/varok/gleam/Config.h"
#include "support/Pictures.h"
#include "support/TempFolder.h"

namespace varok::game::gui {
namespace {

using logic::test::LogCapture;

class PushScreenEffectsTest : public test::GameScreensHost, public ::testing::Test {
 protected:
  PushScreenEffectsTest() {
    common.values[{"menu/wave_push_screen_effect", "fade_time"}] = "0.5";
    common.values[{"menu/wave_push_screen_effect", "segment_height"}] = "8";
    common.values[{"menu/wave_push_screen_effect", "wave_speed"}] = "10";
    common.values[{"menu/wave_push_screen_effect", "wave_amplitude_max"}] = "40";
    common.values[{"menu/wave_push_screen_effect", "wave_stretching"}] = "0.05";
    common.values[{"waving", "push_screen_effect_type"}] = "WavePushScreenEffect";
    common.values[{"brushed", "push_screen_effect_type"}] = "BrushPushScreenEffect";
    common.values[{"brushed/BrushPushScreenEffect", "time"}] = "0.2";
    background->CreateBlank(200, 100);
    skin.files["data/gui/frame.png"] = background;
    skin.values[{"waving/background-image", "path"}] = "data/gui/frame.png";
    skin.values[{"brushed/background-image", "path"}] = "data/gui/frame.png";
    base.control().set_dimensions({1024, 768});
    system.push(base);
    system.calculate();
  }
  // Pushes the screen modally and counts the calculates until its effect has ended.
  int updates_of_effect(BasicScreen& screen) {
    system.push_modal(screen);
    int updates = 0;
    for (system.calculate(); screen.push_effect() != nullptr && updates < 1000; system.calculate()) ++updates;
    return updates + 1;
  }

  std::shared_ptr<Gleam::MemoryImage> background = std::make_shared<Gleam::MemoryImage>();
  BasicScreen base{system, "base"};
};

TEST_F(PushScreenEffectsTest, TheWaveEndsAfterSixteenUpdatesItsSwingShrinkingLinearly) {
  BasicScreen screen(system, "waving");
  auto* wave = dynamic_cast<WavePushScreenEffect*>(screen.push_screen_effect());
  ASSERT_NE(wave, nullptr);
  system.push_modal(screen);
  system.calculate();  // the push runs, then the first update
  ASSERT_NE(wave->picture(), nullptr);
  EXPECT_EQ(wave->picture()->width, 200);
  float previous = wave->amplitude();
  EXPECT_FLOAT_EQ(previous, 40.0f) << "the largest swing comes first";
  // Centred: (1024 / 2 - 200 / 2), swayed by the row's phase.
  EXPECT_NEAR(wave->strip_x(16, 1024), 412.0f + std::sin(wave->phase() + 0.8f) * 40.0f, 1e-3f);
  int updates = 1;
  while (screen.push_effect() != nullptr) {
    system.calculate();
    ++updates;
    ASSERT_LE(updates, 16);
    EXPECT_NEAR(previous - wave->amplitude(), 40.0f * 0.064f, 1e-3f) << "update " << updates;
    previous = wave->amplitude();
    EXPECT_NEAR(wave->phase(), 10.0f * 0.032f * static_cast<float>(updates), 1e-4f);
  }
  EXPECT_EQ(updates, 16);
  EXPECT_FLOAT_EQ(wave->progress(), 1.0f);
}

TEST_F(PushScreenEffectsTest, TheWaveAndTheBrushEndAtTheirFirstUpdateWithout3D) {
  game.with_3d = false;
  BasicScreen waving(system, "waving");
  EXPECT_EQ(updates_of_effect(waving), 1);
  system.pop();
  system.calculate();
  BasicScreen brushed(system, "brushed");
  ASSERT_NE(dynamic_cast<BrushPushScreenEffect*>(brushed.push_screen_effect()), nullptr);
  EXPECT_EQ(updates_of_effect(brushed), 1);
  EXPECT_TRUE(app.sounds.empty());
  system.pop();
  system.calculate();
}

TEST_F(PushScreenEffectsTest, EffectsByName) {
  skin.values[{"typed", "type"}] = "frame";
  common.values[{"menu/dialogs/frame", "push_screen_effect_type"}] = "WavePushScreenEffect";
  common.values[{"own", "push_screen_effect_type"}] = "BrushPushScreenEffect";
  common.values[{"moved", "push_screen_effect_type"}] = "BrushPushScreenEffect";
  common.values[{"moved", "BrushPushScreenEffect_skin_path"}] = "menu/strokes/one";
  common.values[{"fader", "push_screen_effect_type"}] = "FaderPushScreenEffect";
  struct Case {
    const char* path;
    const char* kind;
    const char* brush_path;
    int reports;
  };
  const Case cases[] = {
      {"plain", "none", "", 0},
      {"waving", "wave", "", 0},
      {"typed", "wave", "", 0},
      {"own", "brush", "own/BrushPushScreenEffect", 0},
      {"moved", "brush", "menu/strokes/one", 0},
      {"fader", "none", "", 1},
  };
  for (const Case& c : cases) {
    LogCapture log;
    std::unique_ptr<gleam::PushScreenEffect> effect = make_push_screen_effect(base, c.path);
    const std::string kind = !effect                                                 ? "none"
                             : dynamic_cast<WavePushScreenEffect*>(effect.get()) != nullptr ? "wave"
                                                                                             : "brush";
    EXPECT_EQ(kind, c.kind) << c.path;
    if (auto* brush = dynamic_cast<BrushPushScreenEffect*>(effect.get())) EXPECT_EQ(brush->skin_path(), c.brush_path);
    EXPECT_EQ(log.count("EXPECT"), c.reports) << c.path;
    if (c.reports != 0) EXPECT_EQ(log.count("EXPECT: effect_type.empty()"), 1);
  }
}

// Skin numbers past their ends are kept to them: the wave ends within the minute, and every
// strip stays finite and within a screen's range of the middle however wide or fast the skin
// says it swings.
TEST_F(PushScreenEffectsTest, AWaveOfNumbersPastTheirEndsEndsWithinTheMinuteAndDrawsFinite) {
  const struct {
    const char* fade_time;
    const char* speed;
    const char* amplitude;
    const char* stretching;
  } cases[] = {
      {"60", "1000", "4096", "1000"},
      {"61", "1001", "4097", "-1001"},
      {"1e30", "1e30", "1e30", "1e30"},
      {"nan", "-1e30", "nan", "nan"},
  };
  constexpr float step = 0.032f;
  const std::string path = "menu/wave_push_screen_effect";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fade_time);
    common.values[{path, "fade_time"}] = c.fade_time;
    common.values[{path, "wave_speed"}] = c.speed;
    common.values[{path, "wave_amplitude_max"}] = c.amplitude;
    common.values[{path, "wave_stretching"}] = c.stretching;
    LogCapture log;
    BasicScreen screen(system, "waving");
    auto* wave = dynamic_cast<WavePushScreenEffect*>(screen.push_screen_effect());
    ASSERT_NE(wave, nullptr);
    system.push_modal(screen);
    int updates = 0;
    for (system.calculate(); screen.push_effect() != nullptr && updates < 2000; system.calculate()) {
      ++updates;
      for (int y : {0, 50, 99}) {
        const float x = wave->strip_x(y, 1024);
        ASSERT_TRUE(std::isfinite(x)) << "update " << updates << " row " << y;
        ASSERT_LE(std::abs(x - 412.0f), 4096.0f) << "update " << updates << " row " << y;
      }
    }
    EXPECT_LE(updates, static_cast<int>(60.0f / step) + 1);
    system.pop();
    system.calculate();
  }
}

TEST_F(PushScreenEffectsTest, AWaveWithoutTimeEndsAtOnceAndSaysSo) {
  common.values[{"menu/wave_push_screen_effect", "fade_time"}] = "0";
  LogCapture log;
  BasicScreen screen(system, "waving");
  EXPECT_EQ(log.count("EXPECT: fade_time() > 0"), 1);
  EXPECT_EQ(updates_of_effect(screen), 1);
  system.pop();
  system.calculate();
}

// The brush: a screen that paints itself green over a blue background, brushed in along a stroke
// recorded once across its top rows.
class BrushPushScreenEffectTest : public PushScreenEffectsTest {
 protected:
  static constexpr uint32_t kBackground = 0xFF14287Au;
  static constexpr uint32_t kPainted = 0xFF28C85Au;
  static constexpr uint32_t kBrushPicture = 0xFFFAFAFAu;
  static constexpr uint32_t kBelow = 0xFFFFFFFFu;

  class PaintedScreen : public BasicScreen {
   public:
    PaintedScreen(gleam::ScreenSystem& system, const std::string& path) : BasicScreen(system, path) {
      control().set_position({300, 200});
      control().set_dimensions({200, 100});
    }
    void on_draw(Gleam::Graphics& g) override {
      BasicScreen::on_draw(g);
      g.SetColor(Gleam::Color(0x28, 0xC8, 0x5A));
      g.FillRect(0, 0, 200, 100);
    }
  };

  BrushPushScreenEffectTest() {
    background = std::shared_ptr<Gleam::MemoryImage>(testing_support::MakeFilled(200, 100, kBackground));
    skin.files["data/gui/frame.png"] = background;
    skin.files["data/Gui/Effects/BrushPushScreenEffect/brush"] =
        std::shared_ptr<Gleam::MemoryImage>(testing_support::MakeFilled(4, 4, kBrushPicture));
    common.values[{"brushed/BrushPushScreenEffect", "time"}] = "0.3";
    common.values[{"brushed/BrushPushScreenEffect", "brush_data_fname"}] = record_stroke();
    common.values[{"menu/BrushPushScreenEffect", "brush_shift"}] = "5;-30";
  }
  ~BrushPushScreenEffectTest() override {
    for (const char* key : {"debug/@BrushPushScreenEffect_disable", "debug/@draw_control_rect", "debug/@debug_out"})
      gleam::app_config().set<bool>(key, false);
  }

  // One second from (-20, 20) to (220, 20) with a hard brush 60 pixels across, recorded on the
  // screen's size.
  std::string record_stroke() {
    BrushEffect recorder;
    recorder.set_image(std::shared_ptr<Gleam::MemoryImage>(testing_support::MakeFilled(200, 100, 0)),
                       BrushEffect::image_type_simple, 10);
    lib::BrushParams brush;
    brush.size = 60;
    brush.alpha_max = 255;
    brush.smooth_len = 0;
    recorder.begin_stroke({-20, 20}, brush, BrushEffect::paint_mode_appear);
    recorder.move_brush(1.0f, {220, 20});
    const std::string path = folder / "stroke.dat";
    recorder.save(path);
    return path;
  }

  // The window under the effect, white, with the effect drawn over it.
  std::unique_ptr<Gleam::MemoryImage> frame(BasicScreen& screen) {
    std::unique_ptr<Gleam::MemoryImage> window = testing_support::MakeFilled(1024, 768, kBelow);
    Gleam::Graphics g(window.get());
    screen.push_screen_effect()->draw(g);
    return window;
  }
  // Whether two colours differ by at most one step a channel, as the triangles' blending may.
  static bool near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 1) return false;
    return true;
  }
  // The pixel at a place of the screen.
  static uint32_t at(Gleam::MemoryImage& window, const BasicScreen& screen, int x, int y) {
    const math::Point2<int> p = screen.control().position();
    return window.GetBits()[static_cast<size_t>((p.y + y) * 1024 + p.x + x)] | 0xFF000000u;
  }

  testing_support::TempFolder folder;
};

// Half-way, the part of the screen the stroke has passed shows, the part ahead of it and the part
// it never reaches show the background, and the brush picture rides the stroke; a fade would show
// the same mix everywhere. At the end the whole stroke's track shows. Each way of drawing the
// picture does the same.
TEST_F(BrushPushScreenEffectTest, ThePictureIsPaintedInAlongTheStroke) {
  const char* const types[] = {"", "from_parts", "regular_triangles"};
  for (const char* type : types) {
    SCOPED_TRACE(type);
    common.values[{"menu/BrushPushScreenEffect", "image_type"}] = type;
    app.sounds.clear();
    LogCapture log;
    PaintedScreen screen(system, "brushed");
    auto* brush = dynamic_cast<BrushPushScreenEffect*>(screen.push_screen_effect());
    ASSERT_NE(brush, nullptr);
    system.push_modal(screen);
    for (int i = 0; i < 5; ++i) system.calculate();  // the push's update and four more
    ASSERT_NE(screen.push_effect(), nullptr);
    EXPECT_EQ(app.sounds, std::vector<std::string>{"data/sound/game/BrushPushScreenEffect/start"});
    EXPECT_NEAR(brush->played_time(), 0.16f, 1e-4f);
    EXPECT_FLOAT_EQ(brush->total_time(), 0.3f);
    EXPECT_EQ(brush->brush().image_type(), std::string(type).empty() ? 0 : std::string(type) == "from_parts" ? 1 : 2);
    {
      std::unique_ptr<Gleam::MemoryImage> window = frame(screen);
      EXPECT_PRED2(near, at(*window, screen, 30, 20), kPainted) << "passed";
      EXPECT_PRED2(near, at(*window, screen, 170, 20), kBackground) << "ahead";
      EXPECT_PRED2(near, at(*window, screen, 30, 80), kBackground) << "never reached";
      // The stroke eases between its two keys: 0.16 of its 0.3 s bring it to x 111. The brush
      // picture lies 5 right and 30 up of it.
      EXPECT_EQ(at(*window, screen, 117, -9), kBrushPicture);
      EXPECT_NE(at(*window, screen, 114, -9), kBrushPicture);
      // Beside the screen the window darkens with the time played, as far as the screen's dimming
      // (half) goes: 0.5 x 0.16 / 0.3 x 255.
      const uint32_t beside = window->GetBits()[0] & 0xFFu;
      EXPECT_EQ(beside, 255u - 68u);
    }
    int updates = 5;
    while (screen.push_effect() != nullptr && updates < 100) {
      if (updates == 9) {
        std::unique_ptr<Gleam::MemoryImage> window = frame(screen);
        EXPECT_PRED2(near, at(*window, screen, 170, 20), kPainted) << "the stroke's end at the last update but one";
      }
      system.calculate();
      ++updates;
    }
    EXPECT_EQ(updates, 10) << "0.3 s at 0.032 s an update";
    EXPECT_EQ(log.count("EXPECT"), 0) << log.text();
    system.pop();
    system.calculate();
  }
}

// A skin's play time or mesh width that is zero, negative, not a number or huge still brings the
// screen: the brush paints its whole stroke at once, or a mesh of the least size.
TEST_F(BrushPushScreenEffectTest, BadSkinTimesAndMeshWidthsStillBringTheScreen) {
  const struct {
    const char* time;
    const char* mesh_width;
  } cases[] = {{"0", "10"}, {"-1", "10"}, {"nan", "10"}, {"1e30", "10"}, {"0.3", "0"}, {"0.3", "-5"}, {"0.3", "100000"}};
  common.values[{"menu/BrushPushScreenEffect", "image_type"}] = "regular_triangles";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.time) + " " + c.mesh_width);
    common.values[{"brushed/BrushPushScreenEffect", "time"}] = c.time;
    common.values[{"menu/BrushPushScreenEffect", "regular_triangles_mesh_width"}] = c.mesh_width;
    LogCapture log;
    PaintedScreen screen(system, "brushed");
    system.push_modal(screen);
    int updates = 0;
    while (updates < 40 && (updates == 0 || screen.push_effect() != nullptr)) {
      system.calculate();
      frame(screen);
      ++updates;
    }
    // A huge time plays for ever as the skin asks; every other value ends within a few updates.
    if (std::string(c.time) != "1e30") EXPECT_LT(updates, 20);
    system.pop();
    system.calculate();
  }
}

// The box paints only its part of the screen, drawn where it lies; the stroke is scaled to it.
// The developer switches frame the box or outline the mesh in red, or take the transition away.
TEST_F(BrushPushScreenEffectTest, TheBoxAndTheDeveloperSwitches) {
  constexpr uint32_t kRed = 0xFFFF0000u;
  common.values[{"brushed/BrushPushScreenEffect/box_for_brush", "position"}] = "";
  common.positions["brushed/BrushPushScreenEffect/box_for_brush"] = {100, 0};
  common.sizes["brushed/BrushPushScreenEffect/box_for_brush"] = {100, 50};
  PaintedScreen screen(system, "brushed");
  system.push_modal(screen);
  for (int i = 0; i < 5; ++i) system.calculate();
  auto* brush = dynamic_cast<BrushPushScreenEffect*>(screen.push_screen_effect());
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(brush->brush().brush().size, 30.0f) << "halved with the stroke";
  std::unique_ptr<Gleam::MemoryImage> window = frame(screen);
  EXPECT_EQ(at(*window, screen, 30, 10), kBackground) << "outside the box";
  EXPECT_EQ(at(*window, screen, 120, 10), kPainted) << "passed, in the box";
  EXPECT_EQ(at(*window, screen, 185, 10), kBackground) << "ahead, in the box";
  EXPECT_EQ(at(*window, screen, 150, 45), kBackground) << "below the stroke, in the box";
  EXPECT_NE(at(*window, screen, 100, 25), kRed);
  gleam::app_config().set<bool>("debug/@draw_control_rect", true);
  window = frame(screen);
  for (const math::Point2<int> edge : {math::Point2<int>{100, 25}, {200, 25}, {150, 0}, {150, 50}})
    EXPECT_EQ(at(*window, screen, edge.x, edge.y), kRed) << edge.x << ", " << edge.y;
  EXPECT_NE(at(*window, screen, 150, 25), kRed);
  gleam::app_config().set<bool>("debug/@draw_control_rect", false);
  system.pop();
  system.calculate();

  // A mesh of one cell, two triangles, half a pixel into the screen: their edges run around the
  // screen and along its diagonal from the top left.
  common.values.erase({"brushed/BrushPushScreenEffect/box_for_brush", "position"});
  common.values[{"menu/BrushPushScreenEffect", "image_type"}] = "regular_triangles";
  common.values[{"menu/BrushPushScreenEffect", "regular_triangles_mesh_width"}] = "100";
  PaintedScreen meshed(system, "brushed");
  system.push_modal(meshed);
  system.calculate();
  gleam::app_config().set<bool>("debug/@debug_out", true);
  window = frame(meshed);
  gleam::app_config().set<bool>("debug/@debug_out", false);
  for (const math::Point2<int> edge : {math::Point2<int>{0, 50}, {100, 0}, {100, 50}, {50, 25}})
    EXPECT_PRED2(near, at(*window, meshed, edge.x, edge.y), kRed) << edge.x << ", " << edge.y;
  EXPECT_FALSE(near(at(*window, meshed, 30, 50), kRed));
  window = frame(meshed);
  EXPECT_FALSE(near(at(*window, meshed, 100, 50), kRed));
  system.pop();
  system.calculate();

  gleam::app_config().set<bool>("debug/@BrushPushScreenEffect_disable", true);
  app.sounds.clear();
  PaintedScreen off(system, "brushed");
  EXPECT_EQ(updates_of_effect(off), 1);
  EXPECT_TRUE(app.sounds.empty());
  system.pop();
  system.calculate();
}

// A stroke that cannot be read, or a box beyond the screen, is reported once; the screen then
// comes without the transition, and nothing is drawn for it.
TEST_F(BrushPushScreenEffectTest, AStrokeThatCannotBeReadIsReportedAndTheScreenComesAtOnce) {
  const std::string good = common.values[{"brushed/BrushPushScreenEffect", "brush_data_fname"}];
  std::string damaged;
  {
    std::ifstream in(good, std::ios::binary);
    damaged.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::ofstream(folder / "short.dat", std::ios::binary) << damaged.substr(0, damaged.size() / 2);
  std::ofstream(folder / "noise.dat", std::ios::binary) << std::string(64, '\xA7');
  struct Case {
    const char* name;
    std::string file;
    bool box;
    math::Point2<int> box_at;
    const char* report;
  };
  const char* const box_report = "EXPECT: m_box_for_brush.position().x()";
  const Case cases[] = {
      {"missing", folder / "none.dat", false, {}, "none.dat"},
      {"cut short", folder / "short.dat", false, {}, "EXPECT"},
      {"not a stroke", folder / "noise.dat", false, {}, "EXPECT"},
      {"box beyond the screen", good, true, {150, 0}, box_report},
      {"box left of the screen", good, true, {-10, 0}, box_report},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    common.values[{"brushed/BrushPushScreenEffect", "brush_data_fname"}] = c.file;
    if (c.box) {
      common.values[{"brushed/BrushPushScreenEffect/box_for_brush", "position"}] = "";
      common.positions["brushed/BrushPushScreenEffect/box_for_brush"] = c.box_at;
      common.sizes["brushed/BrushPushScreenEffect/box_for_brush"] = {100, 100};
    }
    app.sounds.clear();
    LogCapture log;
    PaintedScreen screen(system, "brushed");
    EXPECT_EQ(updates_of_effect(screen), 1);
    EXPECT_EQ(log.count("EXPECT"), 1) << log.text();
    EXPECT_EQ(log.count(c.report), 1) << log.text();
    EXPECT_TRUE(app.sounds.empty());
    EXPECT_EQ(frame(screen)->GetBits()[0], kBelow) << "nothing drawn";
    system.pop();
    system.calculate();
  }
}

TEST(FaderPushScreenEffectTest, FadesInOverItsTime) {
  test::TestGameApp game;
  testing_support::TestAppAccess app;
  gleam::ScreenSystem system{app.manager};
  BasicScreen screen(system, "");
  amber_vale::FaderPushScreenEffect fader(screen, 0.1f);
  fader.start();
  int updates = 1;
  while (fader.update()) ++updates;
  EXPECT_EQ(updates, 4);
  EXPECT_FLOAT_EQ(fader.progress(), 1.0f);
}

}  // namespace
}  // namespace varok::game::gui
