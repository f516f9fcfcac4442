/*
 * Checks pop-up texts that rise and fade over three seconds, and whether such a text keeps the
 * level from ending. The fixture's font records each drawn line with its place and colour, so the
 * tests compare these records and not pixels.
 */
#include "Gui/scene/TextRenderer.h"

#include <gtest/gtest.h>

#include <memory>

#include "Core/ImagesCache.h"
#include "Gui/play/GameDesktop.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LevelFixture.h"
#include "Gui/scene/SceneTestSupport.h"
#include "support/SpotTestFont.h"

namespace varok::game::gui {
namespace {

class TextRendererTest : public ::testing::Test {
 protected:
  TextRendererTest() { font.height = 20; }
  bool level_may_end() { return test::level_may_end(level.sender); }
  logic::test::LevelFixture level;
  lib::ImagesCache images;
  // The host is given pointers to the level and the images, so it is declared after them and
  // destroyed before them.
  GameDesktop host{GameDesktop::Services{&level.game, &level.sender, &images, "objects"}};
  testing_support::SpotTestFont font{10};
};

// Three lines at y = 300 in a font 20 high: baselines 260, 280 and 300, each centred; after a
// second 15 pixels higher and at alpha 170.
TEST_F(TextRendererTest, PopUpBaselinesRiseAndFade) {
  TextRenderer text(&host, {u"a", u"bb", u"ccc"}, {100, 300}, &font, 250, 200, 40, 10);
  EXPECT_EQ(text.level(), levels_drawing::texts);
  EXPECT_EQ(text.plane_index(), -1);
  EXPECT_TRUE(text.draw_when_paused());
  Gleam::MemoryImage target;
  target.CreateBlank(8, 8);
  Gleam::Graphics g(&target);
  struct Line {
    std::u16string text;
    int x, y;
  };
  auto expect_lines = [&](int rise, int alpha) {
    // The lines are drawn from the bottom up, the last one at the given y. A character is 10 wide,
    // so "ccc" is 30 wide and starts 15 left of 100, at 85.
    const Line expected[] = {{u"ccc", 85, 300 - rise}, {u"bb", 90, 280 - rise}, {u"a", 95, 260 - rise}};
    ASSERT_EQ(font.drawn.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(font.drawn[i].text, expected[i].text);
      EXPECT_EQ(font.drawn[i].x, expected[i].x) << i;
      EXPECT_EQ(font.drawn[i].y, expected[i].y) << i;
      EXPECT_EQ(font.drawn[i].colour.alpha, alpha) << i;
      EXPECT_EQ(font.drawn[i].colour.red, 250);
    }
    font.drawn.clear();
  };
  text.draw(g);
  expect_lines(0, 255);
  text.update(0.5f);
  // The fade takes 85 a second: 170 is left after one second, 85 after two and 0 after three, when
  // the text is finished.
  text.update(0.5f);
  text.draw(g);
  expect_lines(15, 170);
  text.update(1.0f);
  EXPECT_FALSE(text.is_finished());
  text.update(1.0f);
  EXPECT_TRUE(text.is_finished()) << "three seconds";
  EXPECT_NEAR(text.alpha(), 0.0f, 1e-3);
}

// A pop-up of a coin's arrival holds the level for its three seconds; others do not.
TEST_F(TextRendererTest, OnlyAHeldTextKeepsTheLevelFromEnding) {
  // Kept alive to the end of the test, so the level may end although a text still exists; the held
  // text blocks it until its block closes and destroys it.
  auto free = std::make_unique<TextRenderer>(&host, std::vector<std::u16string>{u"+10"}, math::Vector2<float>{0, 0},
                                             &font, 255, 255, 255, 255);
  EXPECT_TRUE(level_may_end());
  {
    TextRenderer held(&host, {u"+5"}, {0, 0}, &font, 255, 255, 255, 255);
    held.set_lets_level_end(false);
    EXPECT_FALSE(level_may_end());
  }
  EXPECT_TRUE(level_may_end());
}

}  // namespace
}  // namespace varok::game::gui
