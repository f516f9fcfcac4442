/*
 * Covers what is drawn over a screen that is not on top: a grey copy of its picture that fades in,
 * along with the effect classes and the alpha drawing helper. A drawer is made only when the
 * common skin enables it under the screen's own path. It then depends on the screen stack: once
 * the screen is covered, its updates raise the alpha, and once the screen is on top again the
 * picture is dropped. Pushes and pops take effect at the next calculate(), so that call comes
 * before each check that relies on them.
 */
#include "src/varok/gleam/gui/ScreenEffect.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/gleam/gui/BasicScreen.h"
#include "src/varok/gleam/gui/ScreenSystem.h"
#include "support/ScreenTestApp.h"

using namespace varok::gleam;

namespace {

class EffectTest : public ::testing::Test {
 protected:
  testing_support::TestAppAccess app{64, 32};
  testing_support::TestSkin skin;
  // The common skin, filled by the tests through pairs of path and value name; the drawer's
  // settings are read from here and not from the plain skin above.
  testing_support::TestSkin common{true};
  ScreenSystem system{app.manager};
};

TEST_F(EffectTest, GreyIsTheTruncatedMeanWithAlphaKept) {
  Gleam::MemoryImage image;
  // The first pixel gives (10 + 20 + 31) / 3 = 20, or 0x14, where the exact mean is 20.33. In the
  // last one a lone red of 1 truncates to 0. The alpha bytes, 0xC8, 0xFF and 0x00, come through
  // unchanged.
  const uint32_t pixels[3] = {0xC80A141Fu, 0xFFFFFFFFu, 0x00010000u};  // (10, 20, 31) alpha 200
  image.SetBits(pixels, 3, 1, false);
  InactiveScreenDrawer_BlackAndWhite::convert_to_grey(image);
  EXPECT_EQ(image.GetBits()[0], 0xC8141414u);
  EXPECT_EQ(image.GetBits()[1], 0xFFFFFFFFu);
  EXPECT_EQ(image.GetBits()[2], 0x00000000u);
}

TEST_F(EffectTest, APlainEffectEndsOnItsFirstUpdate) {
  BasicScreen screen(system, "");
  ScreenEffect effect(screen);
  EXPECT_FALSE(effect.update());
  EXPECT_FALSE(effect.is_running());
  EXPECT_EQ(&effect.screen(), &screen);
}

// Both answers must be true although no effect was set, so the control holds back input by itself.
TEST_F(EffectTest, TheEffectControlConsumesEveryEventEvenWithoutAnEffect) {
  ScreenEffectControl control;
  Input input;
  CaptureResult take;
  ProcessResult consumed;
  control.accept_event(take, WheelEvent(input, 120));
  control.process_event(consumed, CharEvent(input, 'x', false));
  EXPECT_TRUE(take.get());
  EXPECT_TRUE(consumed.get());
}

TEST_F(EffectTest, NoDrawerUnlessTheCommonSkinEnablesIt) {
  BasicScreen screen(system, "menu/a");
  // A missing value counts as disabled, just like "false"; only the third call, after "true" is
  // stored, returns a drawer.
  EXPECT_EQ(create_inactive_screen_drawer(screen), nullptr);
  common.values[{"menu/a/InactiveScreenDrawer/BlackAndWhite", "enabled"}] = "false";
  EXPECT_EQ(create_inactive_screen_drawer(screen), nullptr);
  common.values[{"menu/a/InactiveScreenDrawer/BlackAndWhite", "enabled"}] = "true";
  auto drawer = create_inactive_screen_drawer(screen);
  ASSERT_NE(drawer, nullptr);
  EXPECT_EQ(drawer->parent(), &screen.control());
}

// A screen painted one colour, to see its grey copy.
class PaintedScreen : public BasicScreen {
 public:
  PaintedScreen(ScreenSystem& system, const std::string& path) : BasicScreen(system, path) {
    // The same size as the application's 64 by 32, so the paint fills the whole picture.
    control().set_dimensions({64, 32});
  }
  void on_draw(Gleam::Graphics& g) override {
    g.SetColor(Gleam::Color(30, 60, 90));
    g.FillRect(0, 0, 64, 32);
  }
};

TEST_F(EffectTest, ACoveredScreenFadesInItsGreyPictureOverTheSkinTime) {
  common.values[{"menu/a/InactiveScreenDrawer/BlackAndWhite", "enabled"}] = "true";
  common.values[{"menu/a/InactiveScreenDrawer/BlackAndWhite", "alpha_inc_time"}] = "1.0";
  PaintedScreen screen(system, "menu/a");
  system.push(screen);
  system.calculate();
  app.manager.UpdateFrame();  // the drawer is asked for
  auto* drawer = dynamic_cast<InactiveScreenDrawer_BlackAndWhite*>(
      static_cast<ScreenControl&>(screen.control()).inactive_drawer());
  ASSERT_NE(drawer, nullptr);
  drawer->update_grey(0.1f);
  EXPECT_EQ(drawer->grey_image(), nullptr);  // on top: no picture

  BasicScreen modal(system, "");
  system.push_modal(modal);
  system.calculate();
  // Nine steps add up to 0.9 of the fade time of 1.0, so the alpha is still below 255.
  for (int i = 0; i < 9; ++i) drawer->update_grey(0.1f);
  ASSERT_NE(drawer->grey_image(), nullptr);
  EXPECT_LT(drawer->alpha(), 255.0f);
  // The painted colour averages to (30 + 60 + 90) / 3 = 60, which is 0x3C in each channel.
  EXPECT_EQ(drawer->grey_image()->GetBits()[0], 0xFF3C3C3Cu);
  // Two more steps, 1.1 in total, pass the end of the fade whatever the rounding of 0.1f, and the
  // alpha is held at 255.
  drawer->update_grey(0.1f);
  drawer->update_grey(0.1f);
  EXPECT_FLOAT_EQ(drawer->alpha(), 255.0f);

  system.pop();
  system.calculate();
  drawer->update_grey(0.1f);
  EXPECT_EQ(drawer->grey_image(), nullptr);
  system.pop();
  system.calculate();
}

TEST_F(EffectTest, AZeroFadeTimeFromTheSkinShowsTheGreyPictureAtOnce) {
  common.values[{"menu/z/InactiveScreenDrawer/BlackAndWhite", "enabled"}] = "true";
  // With a time of zero there is no rate to compute, so the full alpha must come from the first
  // update, however short.
  common.values[{"menu/z/InactiveScreenDrawer/BlackAndWhite", "alpha_inc_time"}] = "0";
  PaintedScreen screen(system, "menu/z");
  auto drawer = std::dynamic_pointer_cast<InactiveScreenDrawer_BlackAndWhite>(create_inactive_screen_drawer(screen));
  ASSERT_NE(drawer, nullptr);
  drawer->update_grey(0.01f);  // not on the stack: not the top, so covered
  EXPECT_FLOAT_EQ(drawer->alpha(), 255.0f);
}

TEST_F(EffectTest, DrawingWithAlphaRestoresTheContext) {
  Gleam::MemoryImage target, white;
  target.CreateBlank(2, 1);
  target.ClearAll();
  const uint32_t pixel = 0xFFFFFFFFu;
  white.SetBits(&pixel, 1, 1, false);
  Gleam::Graphics g(&target);
  g.SetColor(Gleam::Color(1, 2, 3, 4));
  // Drawn at x = 1, so pixel 0 stays clear. The alpha 127.9 is truncated to 127, where rounding
  // would give 128. The context's colour was set to an unusual value beforehand so that a missing
  // restore would show.
  draw_image_with_alpha(g, white, {1, 0}, 127.9f);
  EXPECT_EQ(g.GetColor().ToArgb(), Gleam::Color(1, 2, 3, 4).ToArgb());
  EXPECT_FALSE(g.GetTintImages());
  EXPECT_EQ(target.GetBits()[0], 0u);
  EXPECT_EQ(target.GetBits()[1] >> 24, 127u);
}

}  // namespace
