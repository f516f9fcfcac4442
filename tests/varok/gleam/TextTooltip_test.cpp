/*
 * Checks where a text tooltip gets its text and font, how it sizes itself around the wrapped text,
 * and when it takes a click. The skin objects supply texts and fonts by key, and events are handed
 * straight to the tooltip, whose answer is read from the result object passed along.
 */
#include "src/varok/gleam/TextTooltip.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/media/SysFont.h"
#include "src/varok/gleam/Statics.h"
#include "src/varok/gleam/TextSpot.h"
#include "support/ScreenTestApp.h"
#include "support/SpotTestFont.h"

using namespace varok::gleam;
using varok::math::Point2;

namespace {

class TextTooltipTest : public ::testing::Test {
 protected:
  testing_support::TestAppAccess app;
  testing_support::TestSkin skin;
  testing_support::TestSkin common{true};
};

TEST_F(TextTooltipTest, TextTooltipsWrapTheirTextAndTakeClicksOnlyWithACallback) {
  testing_support::SpotTestFont font;
  skin.fonts["tip/font"] = &font;
  skin.texts["tip/text"] = u"from the skin";
  skin.texts["tips/key"] = u"a keyed text";
  // An empty text falls back to the skin's "tip/text"; a given one is looked up as a key first and
  // stands as it is when the skin has no such key.
  auto plain = TextTooltip::create("tip", u"");
  EXPECT_EQ(plain->text(), u"from the skin");
  EXPECT_EQ(TextTooltip::create("tip", u"tips/key")->text(), u"a keyed text");
  EXPECT_EQ(TextTooltip::create("tip", u"just words")->text(), u"just words");

  std::u16string long_text;
  for (int i = 0; i < 20; ++i) long_text += u"word ";
  plain->set_text(long_text);
  // Seven words with six spaces are 34 characters, 340 wide; an eighth word would pass 341.
  EXPECT_EQ(plain->text_control().spot().text_extent().width, 340) << "wrapped at 1024 / 3 = 341";
  plain->set_extra_padding(1, 2, 3, 4);
  EXPECT_EQ(plain->text_control().position(), (Point2<int>{1, 2}));
  EXPECT_EQ(plain->dimensions().width, 340 + 1 + 3);
  plain->set_layout_value(100);
  // Two words fit on a line, "word word", 90 wide; the last line ends with the text's own space,
  // which no wrap removes, and makes 100.
  EXPECT_EQ(plain->text_control().dimensions().width, 100) << "the last line keeps its closing space";

  Input input;
  input.set_position({5, 5});
  SelectPressEvent press(input);
  CaptureResult accepted;
  plain->accept_event(accepted, press);
  EXPECT_TRUE(accepted.get());
  ProcessResult unhandled;
  plain->process_event(unhandled, press);
  EXPECT_FALSE(unhandled.get()) << "no callback: the click goes on to what lies below";
  int clicks = 0;
  plain->set_on_click([&clicks] { ++clicks; });
  ProcessResult handled;
  plain->process_event(handled, press);
  EXPECT_TRUE(handled.get());
  Control other;
  // A press already processed by another control is left alone even with a callback set, so the
  // click count stays at 1.
  press.set_processed(&other);
  ProcessResult taken_before;
  plain->process_event(taken_before, press);
  EXPECT_FALSE(taken_before.get());
  EXPECT_EQ(clicks, 1);
}

TEST_F(TextTooltipTest, WithoutASkinFontTheTooltipUsesSansSerif14) {
  auto tip = TextTooltip::create("tip", u"Hi");
  ASSERT_NE(tip->fallback_font(), nullptr);
  EXPECT_EQ(tip->text_control().spot().font(), tip->fallback_font());
  EXPECT_GT(tip->fallback_font()->GetHeight(), 14);
  // rfind gives the last slash, so the check holds wherever the system keeps its fonts.
  const std::string face = Gleam::SysFont::FaceFile("SansSerif", false, false);
  EXPECT_EQ(face.substr(face.rfind('/') + 1), "DejaVuSans.ttf");
}

}  // namespace
