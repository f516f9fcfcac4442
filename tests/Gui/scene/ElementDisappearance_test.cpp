/*
 * Exercises the effects that bring interface elements in and take them out: alpha fades, lines
 * struck through with a cross picture, and a brush wipe. The fixture installs a test skin.
 * Parameters come either from that skin through read_params or straight from the test, an effect
 * is built from them, then update is fed seconds and the test looks at the state, the alpha or the
 * pixels drawn. Loops that wait for an effect to finish have an upper bound, so one that never
 * ends fails its test instead of hanging it.
 */
#include "Gui/scene/ElementDisappearance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "logic/LogCapture.h"
#include "Gui/scene/BrushEffect.h"
#include "Gui/scene/TaskListTestSkin.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "support/DataFolder.h"
#include "support/Pictures.h"
#include "support/TempFolder.h"

namespace varok::game::gui {
namespace {

using logic::test::LogCapture;

// The shared pointer takes over the picture that release() gives up, so the last holder deletes
// it.
ImagePtr filled(int w, int h, uint32_t argb = 0xFFFFFFFFu) {
  return std::shared_ptr<Gleam::MemoryImage>(testing_support::MakeFilled(w, h, argb).release());
}

// Pixels lie row by row: in a picture 40 wide, (5, 2) is index 85. Nothing checks the bounds, so
// the coordinates must lie inside the picture.
uint32_t pixel(Gleam::MemoryImage& image, int x, int y) { return image.GetBits()[x + y * image.Width()]; }

// The alpha drawing tints through white, which may leave a channel one step lower.
bool near(uint32_t a, uint32_t b) {
  // Each channel is compared by itself, because 0x00FF and 0x0100 are one apart as numbers but 255
  // apart in their lowest channel.
  for (int shift = 0; shift < 32; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d < -2 || d > 2) return false;
  }
  return true;
}

class EffectsTest : public ::testing::Test {
 protected:
  EffectsTest() {
    // DisappearanceByBrush::read_params takes no skin argument, so it can find the test's values
    // only through these global pointers.
    gleam::set_skin_access(&skin);
    gleam::set_common_skin_access(&skin);
  }
  ~EffectsTest() override {
    // The destructor body runs before the members are destroyed, so the globals are reset while
    // the skin still exists.
    gleam::set_skin_access(nullptr);
    gleam::set_common_skin_access(nullptr);
  }
  test::PanelSkin skin;
};

TEST_F(EffectsTest, FadeParametersNeedBothValues) {
  struct Case {
    const char* dst;
    const char* speed;
    bool read;
    float in_dst, out_dst;
  };
  for (const Case& c : {Case{"200", "100", true, 200, 200}, Case{nullptr, "100", false, 0, 0},
                        Case{"10", nullptr, false, 0, 0}}) {
    // The skin lives through the whole loop; without clearing, the first case's alpha_dst would
    // remain and the second case would read successfully.
    skin.values.clear();
    if (c.dst) skin.set("n", "alpha_dst", c.dst);
    if (c.speed) skin.set("n", "alpha_speed", c.speed);
    AlphaFadeParams in, out;
    EXPECT_EQ(AppearanceByAlpha::read_params(skin, "n", in), c.read);
    EXPECT_EQ(DisappearanceByAlpha::read_params(skin, "n", out), c.read);
    if (c.read) {
      EXPECT_EQ(in.alpha_dst, c.in_dst);
      EXPECT_EQ(out.alpha_speed, 100.f);
    }
  }
}

TEST_F(EffectsTest, FadesMoveTheirAlphaAndFinishAtTheTarget) {
  // The braces hold target and speed: at 510 a second the alpha is 127.5 after the first quarter
  // second and 255 after the next.
  AppearanceByAlpha in(filled(2, 2), 0, {255, 510});
  in.update(0.25f);
  EXPECT_FALSE(in.is_finished());
  in.update(0.25f);
  EXPECT_TRUE(in.is_finished());
  in.update(1);
  EXPECT_EQ(in.alpha(), 255.f);
  DisappearanceByAlpha out(filled(2, 2), 255, {0, 255});
  out.update(0.5f);
  EXPECT_FALSE(out.is_finished());
  // Unclamped, 255 - 255 * 1.1 would end at -25.5; the alpha must stop at the target, 0.
  out.update(0.6f);
  EXPECT_TRUE(out.is_finished());
  EXPECT_EQ(out.alpha(), 0.f);
}

// Targets beyond the alpha scale and fades without speed would never finish, and an element
// holding one would keep the panel from ever taking the next list.
TEST_F(EffectsTest, FadesThatCouldNeverFinishFinishAtOnce) {
  struct Case {
    float dst, speed;
  };
  for (const Case& c : {Case{300, 100}, Case{255, 0}, Case{-20, 100}, Case{0, 0}}) {
    SCOPED_TRACE(std::to_string(c.dst) + " " + std::to_string(c.speed));
    AppearanceByAlpha in(filled(2, 2), 0, {c.dst, c.speed});
    DisappearanceByAlpha out(filled(2, 2), 255, {c.dst, c.speed});
    // A hundred updates make 10 seconds, while crossing the whole scale at speed 100 takes 2.55
    // seconds, about 26 updates.
    for (int i = 0; i < 100 && !(in.is_finished() && out.is_finished()); ++i) {
      in.update(0.1f);
      out.update(0.1f);
    }
    EXPECT_TRUE(in.is_finished());
    EXPECT_TRUE(out.is_finished());
  }
}

// A skin's fade numbers past their ends are kept to them: read from the skin, every fade ends
// within the minute with its alpha on the scale, however slow or unreadable the speed.
TEST_F(EffectsTest, SkinFadesPastTheirEndsEndWithinTheMinute) {
  // The first case sits right on the limit: fading out from 255 to 0 at 4.25 a second takes
  // exactly 60 seconds.
  const struct {
    const char* dst;
    const char* speed;
  } cases[] = {{"0", "4.25"}, {"255", "0.001"}, {"300", "-5"}, {"-20", "1e30"}, {"nan", "nan"}, {"128", "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dst) + " " + c.speed);
    skin.values.clear();
    skin.set("n", "alpha_dst", c.dst);
    skin.set("n", "alpha_speed", c.speed);
    AlphaFadeParams in_params, out_params;
    // Reading succeeds when both values are present, even if their text is no usable number.
    ASSERT_TRUE(AppearanceByAlpha::read_params(skin, "n", in_params));
    ASSERT_TRUE(DisappearanceByAlpha::read_params(skin, "n", out_params));
    AppearanceByAlpha in(filled(2, 2), 0, in_params);
    DisappearanceByAlpha out(filled(2, 2), 255, out_params);
    int updates = 0;
    // The bound of 700 updates is 70 seconds, so a fade that is too slow leaves the loop with a
    // count the last check rejects.
    for (; updates < 700 && !(in.is_finished() && out.is_finished()); ++updates) {
      in.update(0.1f);
      out.update(0.1f);
      // Checked after every step, so an overshoot on the way is caught too; a NaN alpha also
      // fails, since it compares false with everything.
      ASSERT_GE(in.alpha(), 0.f);
      ASSERT_LE(in.alpha(), 255.f);
      ASSERT_GE(out.alpha(), 0.f);
      ASSERT_LE(out.alpha(), 255.f);
    }
    EXPECT_LE(updates, 601);
  }
}

TEST_F(EffectsTest, AFadeOutLandsUntranslatedAndAFadeInTranslated) {
  auto dest = filled(40, 40, 0);
  Gleam::Graphics g(dest.get());
  // With this shift, a draw at (5, 5) lands on (15, 15) if translated and on (5, 5) if not; the
  // checks look at both places.
  g.Translate(10, 10);
  DisappearanceByAlpha out(filled(2, 2), 255, {0, 100});
  out.draw(g, math::Point2<int>{5, 5});
  EXPECT_EQ(pixel(*dest, 5, 5) >> 24, 255u);
  EXPECT_EQ(pixel(*dest, 15, 15), 0u);
  // Starting at alpha 255 makes the picture opaque without any update, so it shows at (20 + 10, 5
  // + 10).
  AppearanceByAlpha in(filled(2, 2), 255, {255, 100});
  in.draw(g, math::Point2<int>{20, 5});
  EXPECT_EQ(pixel(*dest, 30, 15) >> 24, 255u);
  EXPECT_EQ(pixel(*dest, 20, 5), 0u);
  in.draw_overlay(g, {0, 0}, true);  // draws nothing
}

// One second of striking, then fades that take one second from 255 to 0, for the cross and the
// instrument alike.
DisappearanceByCrossParams cross_params() {
  DisappearanceByCrossParams p;
  p.cross_time = 1;
  p.alpha_dst = 0;
  p.alpha_speed = 255;
  p.instrument_alpha_dst = 0;
  p.instrument_alpha_speed = 255;
  p.instrument_shift = {3, 4};
  return p;
}

TEST_F(EffectsTest, ACrossStrikesTheLinesOneAfterAnother) {
  std::vector<ImagePtr> lines{filled(40, 10, 0xFF000000u), filled(40, 10, 0xFF000000u), filled(40, 10, 0xFF000000u)};
  auto cross = filled(60, 4, 0xFFFF0000u);
  DisappearanceByCross effect({40, 30}, lines, cross, filled(2, 2), cross_params());
  // Half of the striking time covers one and a half of the three lines: the first whole and 20 of
  // the second's 40 pixels, hence the probes at x 18 and 21.
  effect.update(0.5f);
  auto dest = filled(100, 60, 0);
  Gleam::Graphics g(dest.get());
  effect.draw(g, math::Point2<int>{0, 0});
  EXPECT_TRUE(near(pixel(*dest, 39, 0), 0xFFFF0000u));   // first line crossed whole
  EXPECT_TRUE(near(pixel(*dest, 18, 10), 0xFFFF0000u));  // second half-way
  EXPECT_TRUE(near(pixel(*dest, 21, 10), 0xFF000000u));
  EXPECT_TRUE(near(pixel(*dest, 0, 20), 0xFF000000u));   // third not at all
  EXPECT_NEAR(effect.pen_position().x, 20.f, 1.f);
  EXPECT_FLOAT_EQ(effect.pen_position().y, 12.f);
  // At 1.1 seconds the striking is over and state 1, the fade, has begun, but the effect is not
  // finished yet.
  effect.update(0.6f);
  EXPECT_EQ(effect.state(), 1);
  EXPECT_FALSE(effect.is_finished());
  effect.update(1.1f);
  EXPECT_TRUE(effect.is_finished());
}

TEST_F(EffectsTest, CrossLinesTallerThanTheBoxStartAboveIt) {
  // The line is centred on the box: (10 - 30) / 2 is -10, so drawn at y 20 it begins at row 10 and
  // row 9 stays empty.
  DisappearanceByCross effect({10, 10}, {filled(10, 30, 0xFF00FF00u)}, nullptr, nullptr, cross_params());
  auto dest = filled(20, 60, 0);
  Gleam::Graphics g(dest.get());
  effect.draw(g, math::Point2<int>{0, 20});
  EXPECT_TRUE(near(pixel(*dest, 0, 10), 0xFF00FF00u));
  EXPECT_EQ(pixel(*dest, 0, 9), 0u);
}

TEST_F(EffectsTest, ACrossWithoutLinesOrPictureStillRunsOut) {
  LogCapture log;
  // The log capture must exist before the effect, because the message about the absent picture is
  // already there once the constructor returns.
  DisappearanceByCross effect({10, 10}, {}, nullptr, nullptr, cross_params());
  EXPECT_TRUE(log.has("cross_image"));
  for (int i = 0; i < 30 && !effect.is_finished(); ++i) effect.update(0.1f);
  EXPECT_TRUE(effect.is_finished());
}

// A striking of no time, or fades without speed, would keep the element for ever.
TEST_F(EffectsTest, ACrossOfNoTimeFinishesAtOnce) {
  for (float time : {0.f, -1.f}) {
    DisappearanceByCrossParams p = cross_params();
    p.cross_time = time;
    p.alpha_speed = 0;
    p.instrument_alpha_speed = 0;
    p.alpha_dst = 400;
    DisappearanceByCross effect({10, 10}, {filled(5, 5)}, filled(10, 2), nullptr, p);
    // Two tiny updates are allowed, enough to leave the striking in one and end the fades in the
    // next.
    effect.update(0.01f);
    effect.update(0.01f);
    EXPECT_TRUE(effect.is_finished()) << time;
  }
}

class BrushWipeTest : public EffectsTest {
 protected:
  // Puts the same stroke under both file names the effect may choose. The folder and parameters
  // are members, so they are ready before this body runs; copy_file throws if a target already
  // exists.
  BrushWipeTest() {
    const std::string stroke = testing_support::RepositoryData() + "/gui/effects/take_obj_brush/brush_data.dat";
    for (const char* name : {"/brush_data__element_text.dat", "/brush_data__element_image.dat"})
      std::filesystem::copy_file(stroke, folder.path() + name);
    params.brush_path_fname = folder.path();
    params.playing_time = 0.5f;
    params.image1_appear_time = 0;
  }
  testing_support::TempFolder folder;
  DisappearanceByBrushParams params;
};

TEST_F(BrushWipeTest, TheStrokeFileFollowsTheAppearPicture) {
  // Without an appear picture there is nothing to fade in, so the effect starts in state 1, the
  // stroke; with one it starts in state 0.
  DisappearanceByBrush text(filled(40, 20), nullptr, params);
  EXPECT_EQ(text.state(), 1);
  EXPECT_EQ(text.stroke_file(), folder.path() + "/brush_data__element_text.dat");
  DisappearanceByBrush image(filled(40, 20), filled(40, 20), params);
  EXPECT_EQ(image.state(), 0);
  EXPECT_EQ(image.stroke_file(), folder.path() + "/brush_data__element_image.dat");
}

TEST_F(BrushWipeTest, WithoutAppearTimeTheStrokeStartsAtTheFirstUpdateAndPlaysOut) {
  // The test keeps its own pointer to the picture, because the effect changes that very picture
  // and the check below reads it.
  auto picture = filled(40, 20, 0xFF0000FFu);
  DisappearanceByBrush effect(picture, filled(40, 20, 0xFFFF0000u), params);
  effect.update(0.01f);
  EXPECT_EQ(effect.state(), 1);
  EXPECT_EQ(pixel(*picture, 5, 5), 0xFFFF0000u);  // the appear picture was drawn into the picture
  // Up to 2 seconds of updates for a stroke that plays for half a second.
  for (int i = 0; i < 100 && !effect.is_finished(); ++i) effect.update(0.02f);
  EXPECT_TRUE(effect.is_finished());
}

TEST_F(BrushWipeTest, AppearTimeFadesTheSecondPictureInFirst) {
  params.image1_appear_time = 0.5f;
  DisappearanceByBrush effect(filled(40, 20), filled(40, 20), params);
  // Half of the appear time gives half of the alpha scale, 127.5; the second quarter second
  // completes it and starts the stroke.
  effect.update(0.25f);
  EXPECT_EQ(effect.state(), 0);
  EXPECT_NEAR(effect.appear_alpha(), 127.5f, 0.01f);
  effect.update(0.25f);
  EXPECT_EQ(effect.state(), 1);
}

// A stroke of no time, or a stroke file that is missing, would leave the element wiping for ever.
TEST_F(BrushWipeTest, AStrokeThatCannotPlayFinishesAtOnce) {
  params.playing_time = 0;
  DisappearanceByBrush no_time(filled(40, 20), nullptr, params);
  EXPECT_TRUE(no_time.is_finished());
  // A playing time above zero leaves the missing file as the reason for finishing at once.
  params.playing_time = 1;
  params.brush_path_fname = folder.path() + "/missing";
  LogCapture log;
  DisappearanceByBrush no_file(filled(40, 20), nullptr, params);
  EXPECT_TRUE(no_file.is_finished());
}

TEST_F(EffectsTest, BrushParametersNeedTheirThreeValues) {
  DisappearanceByBrushParams p;
  EXPECT_FALSE(DisappearanceByBrush::read_params("b", p));
  skin.set("b", "brush_path_fname", "data/gui/effects/x");
  skin.set("b", "playing_time", "1.5");
  skin.set("b", "image1_appear_time", "0.25");
  // The shift is written as x;y and is not one of the three required values.
  skin.set("b", "brush_shift", "-3;4");
  ASSERT_TRUE(DisappearanceByBrush::read_params("b", p));
  EXPECT_EQ(p.playing_time, 1.5f);
  EXPECT_EQ(p.brush_shift, (math::Point2<int>{-3, 4}));
  DisappearanceByCrossParams c;
  skin.set("c", "cross_time", "2");
  skin.set("c", "alpha_dst", "10");
  skin.set("c", "alpha_speed", "50");
  // The skin gives no instrument values here, so the instrument takes over the cross's own target
  // and speed, 10 and 50, and its shift stays at zero.
  ASSERT_TRUE(DisappearanceByCross::read_params(skin, "c", c));
  EXPECT_EQ(c.instrument_alpha_dst, 10.f);
  EXPECT_EQ(c.instrument_alpha_speed, 50.f);
  EXPECT_EQ(c.instrument_shift, (math::Point2<int>{0, 0}));
}

}  // namespace
}  // namespace varok::game::gui
