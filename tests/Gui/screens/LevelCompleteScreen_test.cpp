#include "Gui/screens/LevelCompleteScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Gui/editor/GameScreensHost.h"

namespace varok::game::gui {
namespace {

constexpr const char* kScreen = "menu/LevelCompleteScreen";

class LevelCompleteScreenTest : public test::GameScreensHost, public ::testing::Test {
 protected:
  LevelCompleteScreenTest() {
    base.control().set_dimensions({1024, 768});
    system.push(base);
    system.calculate();
    skin.positions[std::string(kScreen) + "/table_bonuses/column0"] = {100, 200};
    skin.positions[std::string(kScreen) + "/table_bonuses/column1"] = {400, 200};
    skin.sizes[std::string(kScreen) + "/table_bonuses/strings_interval"] = {5, 30};
    skin.texts[std::string(kScreen) + "/table_bonuses/title"] = u"Bonuses";
    skin.texts[std::string(kScreen) + "/result/top_rank/place10"] = u"Tenth";
  }
  std::unique_ptr<LevelCompleteScreen> Make() {
    return std::make_unique<LevelCompleteScreen>(system, StrDup("garden"), [] {});
  }

  BasicScreen base{system, "base"};
};

// The table's title always; then row i at the columns plus i row steps, caption and value.
TEST_F(LevelCompleteScreenTest, BonusRowsStandARowStepApart) {
  for (int rows = 0; rows <= 3; ++rows) {
    std::unique_ptr<LevelCompleteScreen> screen = Make();
    std::vector<LevelCompleteScreen::Bonus> bonuses;
    for (int i = 0; i < rows; ++i) bonuses.push_back({u"row" + std::u16string(1, char16_t(u'0' + i)), -5 + 10 * i});
    screen->set_bonuses(bonuses);
    screen->set_level_score(7);
    const std::vector<LevelCompleteScreen::Line> lines = screen->lines();
    // Caption and number of the level score, the table's title, two per row; no result yet.
    ASSERT_EQ(lines.size(), 3u + 2u * static_cast<size_t>(rows)) << rows;
    EXPECT_EQ(lines[1].text, u"7");
    EXPECT_EQ(lines[2].text, u"Bonuses");
    for (int i = 0; i < rows; ++i) {
      const LevelCompleteScreen::Line& caption = lines[3 + 2 * i];
      const LevelCompleteScreen::Line& value = lines[4 + 2 * i];
      EXPECT_EQ(caption.text, bonuses[i].text);
      EXPECT_EQ(caption.at, (math::Point2<int>{100 + 5 * i, 200 + 30 * i})) << i;
      EXPECT_EQ(value.at, (math::Point2<int>{400 + 5 * i, 200 + 30 * i})) << i;
      EXPECT_EQ(value.text, i == 0 ? u"-5" : i == 1 ? u"5" : u"15");
      EXPECT_EQ(caption.font_path, std::string(kScreen) + "/table_bonuses/font");
    }
  }
}

// The total shows once a result is set; the rank line only for the ten best places, with the
// text of its place.
TEST_F(LevelCompleteScreenTest, TheRankLineShowsForTheTenBestPlaces) {
  struct Case {
    bool result;
    int32_t place;
    bool shown;
  };
  for (const Case& c : {Case{false, 1, false}, Case{true, 1, true}, Case{true, 10, true}, Case{true, 11, false},
                        Case{true, 0, false}}) {
    std::unique_ptr<LevelCompleteScreen> screen = Make();
    if (c.result) screen->set_result(120, c.place);
    EXPECT_EQ(screen->rank_shown(), c.shown) << c.place;
    EXPECT_EQ(screen->lines().size(), c.result ? 5u : 3u) << c.place;
    if (c.result) EXPECT_EQ(screen->lines().back().text, u"120");
    if (c.shown && c.place == 10) EXPECT_EQ(screen->rank_line().text(), u"Tenth");
  }
}

// The restart button shows only with a play field to restart; the common skin may turn the
// screen off.
TEST_F(LevelCompleteScreenTest, RestartNeedsATargetAndTheSkinMayTurnTheScreenOff) {
  std::unique_ptr<LevelCompleteScreen> screen = Make();
  EXPECT_FALSE(screen->restart_button().is_visible());
  EXPECT_TRUE(screen->records_button().is_visible());
  screen->set_restart_target(nullptr);
  EXPECT_TRUE(screen->restart_button().is_visible());
  EXPECT_TRUE(LevelCompleteScreen::enable_flag());
  common.values[{kScreen, "enable"}] = "false";
  EXPECT_FALSE(LevelCompleteScreen::enable_flag());
}

TEST(Vector2iScaled, ScalesBothComponents) {
  EXPECT_EQ(vector2i_scaled({3, -4}, 0), (math::Point2<int>{0, 0}));
  EXPECT_EQ(vector2i_scaled({3, -4}, 2), (math::Point2<int>{6, -8}));
}

}  // namespace
}  // namespace varok::game::gui
