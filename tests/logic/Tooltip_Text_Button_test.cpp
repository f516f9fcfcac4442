/*
 * Checks a tooltip that stacks a wrapped text over a push button, first with exact layout numbers
 * and then as a drawn picture. A shared fixture fills two skins under keys starting with "tip",
 * and each test adds its own fonts before it builds the tooltip. The first test gives the text a
 * font of fixed character size, so sizes and positions can be worked out by hand. The second
 * leaves that font out and compares the drawing with a stored image.
 */
#include "logic/Tooltip_Text_Button.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include <algorithm>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/media/MediaHost.h"
#include "framework/media/SysFont.h"
#include "src/varok/gleam/InputEvents.h"
#include "src/varok/gleam/Statics.h"
#include "src/varok/gleam/TextSpot.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "support/Pictures.h"
#include "support/ScreenTestApp.h"
#include "support/SpotTestFont.h"

namespace varok::game::lib {
namespace {

using math::Dimensions2;
using math::Point2;

constexpr const char* kWords =
    "Somewhere in this room a key is hidden. Find it before the candle burns down, then press the button.";

std::u16string words() {
  std::u16string text;
  // Widening char by char is enough because the text is plain ASCII, one unit per character.
  for (const char* c = kWords; *c != 0; ++c) text += static_cast<char16_t>(*c);
  return text;
}

class TooltipTextButtonTest : public ::testing::Test {
 protected:
  TooltipTextButtonTest() {
    // Four different paddings, so a mixed-up side changes the expected numbers.
    for (auto [side, value] : {std::pair{"left", "7"}, {"top", "5"}, {"right", "9"}, {"bottom", "4"}})
      common.values[{"tip/padding", side}] = value;
    skin.sizes["tip/button"] = {80, 24};
    skin.images["tip/button/normal"] = button_picture.get();
    skin.texts["tip/text"] = words();
  }

  testing_support::TestAppAccess app;
  testing_support::TestSkin skin;
  testing_support::TestSkin common{true};
  std::unique_ptr<Gleam::MemoryImage> button_picture = testing_support::MakeFilled(80, 24, 0xFF3060A0);
};

TEST_F(TooltipTextButtonTest, TextAboveTheCentredButtonInsideThePaddings) {
  testing_support::SpotTestFont font(10);
  skin.fonts["tip/font"] = &font;
  Tooltip_Text_Button tip("tip");
  EXPECT_EQ(tip.fallback_font(), nullptr);
  EXPECT_EQ(tip.text_control().text(), words());
  EXPECT_EQ(tip.content().get(), &tip.text_control());

  // The words are 100 characters long. The default 341 px fits 34 of them, giving three lines: 2 *
  // 14 + 12 = 40 high. At 100 px there are eleven lines, 10 * 14 + 12 = 152; at 2000 px one line,
  // 1000 wide.
  struct Case {
    int text_width;
    Dimensions2 text;
  };
  // 1024 / 3 = 341 by default; characters of 10 px, lines 12 px high and 14 px apart.
  for (const Case& c : {Case{0, {340, 40}}, Case{100, {100, 152}}, Case{2000, {1000, 12}}}) {
    tip.set_text_width(c.text_width);
    const Dimensions2 text = tip.text_control().dimensions();
    EXPECT_EQ(text, c.text) << c.text_width;
    EXPECT_EQ(tip.text_control().position(), (Point2<int>{7, 5}));
    const int width = std::max(text.width, 80) + 7 + 9;
    // The bottom padding counts twice, once between text and button and once under the button. For
    // the default width this gives 356 x 77, with the button at (138, 49).
    EXPECT_EQ(tip.dimensions(), (Dimensions2{width, text.height + 24 + 5 + 2 * 4})) << c.text_width;
    EXPECT_EQ(tip.button().position(), (Point2<int>{(width - 80) / 2, 5 + text.height + 4})) << c.text_width;
  }

  tip.set_text_width(0);
  // The text is now narrower than the button, so the button's 80 px set the width.
  tip.set_text(u"Short");
  EXPECT_EQ(tip.text_control().dimensions(), (Dimensions2{50, 12}));
  EXPECT_EQ(tip.dimensions(), (Dimensions2{80 + 16, 12 + 24 + 13}));

  // A press and release on the button calls back.
  int pressed = 0;
  tip.set_on_button([&pressed] { ++pressed; });
  gleam::Input input;
  const Point2<int> on_button = tip.button().absolute_position() + Point2<int>{10, 10};
  input.set_position(on_button);
  const gleam::SelectPressEvent press(input);
  const gleam::SelectReleaseEvent release(input);
  // The casts give both events one pointer type, which the braced list needs.
  for (const gleam::events::Event* event : {static_cast<const gleam::events::Event*>(&press),
                                            static_cast<const gleam::events::Event*>(&release)}) {
    gleam::ProcessResult result;
    tip.button().process_event(result, *event);
  }
  EXPECT_EQ(pressed, 1);
}

TEST_F(TooltipTextButtonTest, WithoutASkinFontTheTextTakesSansSerif14InAThirdOfTheWidth) {
  // A frame of 30 x 30: a dark 6 px border with cut corners around a pale centre.
  std::vector<uint32_t> pixels(30 * 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      // Distance to the nearest side, 0 on the outermost pixels; the corner test below clears six
      // pixels at each corner.
      const int edge = std::min(std::min(x, 29 - x), std::min(y, 29 - y));
      const bool corner = std::min(x, 29 - x) + std::min(y, 29 - y) < 3;
      pixels[static_cast<size_t>(y * 30 + x)] = corner ? 0 : edge < 2 ? 0xFF402010 : edge < 6 ? 0xFFA08050 : 0xF0F8F0E0;
    }
  auto frame = testing_support::MakePicture(30, 30, pixels);
  common.images["tip"] = frame.get();
  common.values[{"tip/border", "left"}] = "6";
  common.values[{"tip/border", "top"}] = "6";
  common.values[{"tip/border", "right"}] = "6";
  common.values[{"tip/border", "bottom"}] = "6";
  Gleam::SysFont button_font(Gleam::GetMediaHost(), "SansSerif", 12, 0, true, false, false);
  skin.fonts["tip/button/font"] = &button_font;
  skin.values[{"tip/button", "text_path"}] = "ok";
  skin.texts["menu/buttons/ok"] = u"OK";
  skin.colours["tip/text"] = Gleam::Color(20, 20, 40, 255);
  skin.colours["tip/button/normal"] = Gleam::Color(255, 255, 255, 255);

  Tooltip_Text_Button tip("tip");
  // Stops here on null, since two null fonts would pass the next comparison.
  ASSERT_NE(tip.fallback_font(), nullptr);
  EXPECT_EQ(tip.text_control().spot().font(), tip.fallback_font());
  EXPECT_LE(tip.text_control().dimensions().width, 341);
  // Real glyph widths vary, so the wrapped width is only bounded: near the 341 px limit, never
  // past it.
  EXPECT_GT(tip.text_control().dimensions().width, 300);

  Gleam::MemoryImage picture(nullptr);
  picture.CreateBlank(tip.dimensions().width, tip.dimensions().height);
  picture.GetBits();
  Gleam::Graphics g(&picture);
  tip.draw_to(g, 0, 0);
  testing_support::ExpectMatchesGoldenAt(picture, "logic/tooltip_text_button.png");
}

}  // namespace
}  // namespace varok::game::lib
