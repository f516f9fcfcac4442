#include "Gui/screens/TipBuyScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/CampaignProgressBase.h"
#include "Core/CampaignPlayer.h"
#include "Gui/editor/GameScreensHost.h"
#include "Gui/screens/TestCampaignProgress.h"
#include "logic/CampaignProgressData.h"
#include "logic/Game.h"
#include "platform/WinMessages.h"

namespace varok::game::gui {
namespace {

constexpr int kEnter = 13;

using OneLevelProgress = test::TestCampaignProgress;
constexpr int kEscape = 27;

class TipBuyScreenTest : public test::GameScreensHost, public ::testing::Test {
 protected:
  TipBuyScreenTest() {
    base.control().set_dimensions({1024, 768});
    system.push(base);
    system.calculate();
    skin.values[{"menu/TipBuyScreen", "type"}] = "frame";
    skin.texts["menu/TipBuyScreen/@text"] = u"A tip for %cost% points (%cost%)";
    player->set_campaign_progress(progress);
    progress->start_level(StrDup("garden"));
  }
  // A price of nothing makes "one below" a debt, which a charged foul can leave.
  void SetLevelScore(int score) {
    const int change = score - progress->score(logic::location_level);
    if (change > 0) progress->inc_score(change, logic::score_coin);
    if (change < 0) progress->dec_score(-change, logic::score_foul);
    ASSERT_EQ(progress->score(logic::location_level), score);
  }

  BasicScreen base{system, "base"};
  logic::Game level;
  std::shared_ptr<OneLevelProgress> progress = std::make_shared<OneLevelProgress>();
  std::shared_ptr<core::CampaignPlayer> player = std::make_shared<core::CampaignPlayer>();
};

// The price stands for every "%cost%" of the text, in decimal; a price of nothing shows "0".
TEST_F(TipBuyScreenTest, TheTextNamesThePrice) {
  const int cost = level.tip_buy_cost();
  TipBuyScreen screen(system, level, player.get());
  const std::u16string price = to_wide(std::to_string(cost));
  EXPECT_EQ(screen.text().text(), u"A tip for " + price + u" points (" + price + u")");
}

// OK is enabled only while the level score covers the price; OK or Enter buys then, and Enter
// over a disabled OK buys nothing; either answer pops the screen, and cancel does nothing else.
TEST_F(TipBuyScreenTest, TheLevelScoreBuysTheTipAndEveryAnswerPops) {
  const int cost = level.tip_buy_cost();
  struct Case {
    const char* name;
    int score;
    bool with_player;
    int key;
    bool enabled;
    int score_after;
    float charge_after;
  };
  const Case cases[] = {
      {"score equal to the price", cost, true, kEnter, true, 0, 1.0f},
      {"score above the price", cost + 7, true, kEnter, true, 7, 1.0f},
      {"score one below the price", cost - 1, true, kEnter, false, cost - 1, 0.0f},
      {"cancel", cost + 7, true, kEscape, true, cost + 7, 0.0f},
      {"no player", cost + 7, false, kEnter, false, cost + 7, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLevelScore(c.score);
    level.add_tip_charge(-level.tip_charge());
    auto screen = std::make_shared<TipBuyScreen>(system, level, c.with_player ? player.get() : nullptr);
    EXPECT_EQ(screen->ok_button().is_enabled(), c.enabled);
    system.push_modal(*screen);
    system.calculate();
    ASSERT_EQ(system.top_screen(), screen.get());
    system.translate_message(platform::WM_KEYDOWN, static_cast<uint32_t>(c.key), 0);
    system.calculate();
    EXPECT_EQ(system.top_screen(), &base);
    EXPECT_EQ(progress->score(logic::location_level), c.score_after);
    EXPECT_EQ(level.tip_charge(), c.charge_after);
  }
}

}  // namespace
}  // namespace varok::game::gui
