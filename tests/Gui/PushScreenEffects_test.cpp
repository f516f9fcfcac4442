/*
 * Checks the effects that play while a screen is being pushed: which one a skin path yields, how
 * many updates each takes and what figures the wave passes through. The fixture fills the skin
 * tables and pushes a base screen; the timing tests push a second screen over it and step
 * system.calculate(), which carries out the push, until push_effect() is null. Settings have to be
 * in the tables before the screen that uses them is built. The fader alone is driven directly,
 * through start() and update().
 */
#include "Gui/PushScreenEffects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GameScreensHost.h"
#include "Gui/BasicScreen.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LogCapture.h"

namespace varok::game::gui {
namespace {

using logic::test::LogCapture;

// The screen system comes from a base class, so it exists before the member base is built from it
// and is still there when that member is destroyed.
class PushScreenEffectsTest : public test::GameScreensHost, public ::testing::Test {
 protected:
  PushScreenEffectsTest() {
    // At 0.032 s an update, 0.5 / 0.032 = 15.6, so the wave needs 16 updates, each covering 0.032
    // / 0.5 = 0.064 of its course.
    common.values[{"menu/wave_push_screen_effect", "fade_time"}] = "0.5";
    common.values[{"menu/wave_push_screen_effect", "segment_height"}] = "8";
    common.values[{"menu/wave_push_screen_effect", "wave_speed"}] = "10";
    common.values[{"menu/wave_push_screen_effect", "wave_amplitude_max"}] = "40";
    // Stretching turns a row's height into phase: row 16 gets 16 * 0.05 = 0.8 added, the figure in
    // the strip_x check.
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
    // The first calculate runs in the loop's initialiser, before anything is counted, hence the 1
    // added to the result. The limit of 1000 makes an effect that does not end fail a comparison
    // instead of hanging the test.
    for (system.calculate(); screen.push_effect() != nullptr && updates < 1000; system.calculate()) ++updates;
    return updates + 1;
  }

  std::shared_ptr<Gleam::MemoryImage> background = std::make_shared<Gleam::MemoryImage>();
  BasicScreen base{system, "base"};
};

TEST_F(PushScreenEffectsTest, TheWaveEndsAfterSixteenUpdatesItsSwingShrinkingLinearly) {
  BasicScreen screen(system, "waving");
  // The pointer is still read after push_effect() has become null, so the test relies on the
  // screen keeping the effect object beyond its run.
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
    // Stops the loop if the wave outlasts its time.
    ASSERT_LE(updates, 16);
    // The swing lags one step behind the progress: update n shows 40 * (1 - 0.064 * (n - 1)), so
    // the first has the full 40 and the sixteenth still has 1.6. The phase checked below already
    // includes the current step.
    EXPECT_NEAR(previous - wave->amplitude(), 40.0f * 0.064f, 1e-3f) << "update " << updates;
    previous = wave->amplitude();
    EXPECT_NEAR(wave->phase(), 10.0f * 0.032f * static_cast<float>(updates), 1e-4f);
  }
  EXPECT_EQ(updates, 16);
  // Sixteen steps add up to 16 * 0.064 = 1.024, so this also shows that progress is held at 1.
  EXPECT_FLOAT_EQ(wave->progress(), 1.0f);
}

TEST_F(PushScreenEffectsTest, WaveAndBrushEndAtTheirFirstUpdateWithout3D) {
  game.with_3d = false;
  BasicScreen waving(system, "waving");
  EXPECT_EQ(updates_of_effect(waving), 1);
  // The finished screen is taken off, with one calculate after the pop, before the next one is
  // pushed and counted.
  system.pop();
  system.calculate();
  BasicScreen brushed(system, "brushed");
  ASSERT_NE(dynamic_cast<BrushPushScreenEffect*>(brushed.push_screen_effect()), nullptr);
  EXPECT_EQ(updates_of_effect(brushed), 1);
  system.pop();
  system.calculate();
  game.with_3d = true;
  BasicScreen brushed_3d(system, "brushed");
  // 0.2 / 0.032 = 6.25, so the seventh update is the one that completes the stroke.
  EXPECT_EQ(updates_of_effect(brushed_3d), 7) << "0.2 s of stroke at 0.032 s an update";
  system.pop();
  system.calculate();
}

TEST_F(PushScreenEffectsTest, EffectsByName) {
  // This path names no effect itself: its type "frame" leads to the entry under
  // menu/dialogs/frame, which does.
  skin.values[{"typed", "type"}] = "frame";
  common.values[{"menu/dialogs/frame", "push_screen_effect_type"}] = "WavePushScreenEffect";
  common.values[{"own", "push_screen_effect_type"}] = "BrushPushScreenEffect";
  common.values[{"moved", "push_screen_effect_type"}] = "BrushPushScreenEffect";
  // Replaces the default place of the brush's settings, which is the screen's own path followed by
  // /BrushPushScreenEffect, as the "own" case shows.
  common.values[{"moved", "BrushPushScreenEffect_skin_path"}] = "menu/strokes/one";
  // The fader exists as a class, but this lookup does not make it from its name: the result is
  // null and one report.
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
    // The count above takes in any EXPECT report; this one pins the single report to the name that
    // was not recognised.
    if (c.reports != 0) EXPECT_EQ(log.count("EXPECT: effect_type.empty()"), 1);
  }
}

TEST_F(PushScreenEffectsTest, AWaveWithoutTimeEndsAtOnceAndSaysSo) {
  // Overrides the fixture's 0.5 before the screen is built. The report is expected straight after
  // construction, with nothing pushed yet, so the log capture has to start before the screen too.
  common.values[{"menu/wave_push_screen_effect", "fade_time"}] = "0";
  LogCapture log;
  BasicScreen screen(system, "waving");
  EXPECT_EQ(log.count("EXPECT: fade_time() > 0"), 1);
  EXPECT_EQ(updates_of_effect(screen), 1);
  system.pop();
  system.calculate();
}

TEST(FaderPushScreenEffectTest, FadesInOverItsTime) {
  test::TestGameApp game;
  testing_support::TestAppAccess app;
  gleam::ScreenSystem system{app.manager};
  BasicScreen screen(system, "");
  amber_vale::FaderPushScreenEffect fader(screen, 0.1f);
  fader.start();
  // Starts at 1 because the update that returns false also counts but does not enter the loop
  // body.
  int updates = 1;
  while (fader.update()) ++updates;
  EXPECT_EQ(updates, 4);
  EXPECT_FLOAT_EQ(fader.progress(), 1.0f);
}

}  // namespace
}  // namespace varok::game::gui
