/*
 * Drives the trophy purchase dialog through a real screen stack with a fake skin and a one-record
 * campaign progress. One test sets purse and price, builds the dialog, sends it a key and looks at
 * the stack, the notifications and the purse; the other draws the dialog into a picture with and
 * without its icon. The skin's texts and positions have to be in place before a dialog is built,
 * so the fixture's constructor sets them.
 */
#include "Gui/screens/TrophyBuyScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Gui/editor/GameScreensHost.h"
#include "Gui/screens/TestCampaignProgress.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/CampaignProgressData.h"
#include "logic/LogCapture.h"
#include "platform/WinMessages.h"

namespace varok::game::gui {
namespace {

constexpr int kTrophyBuyScreenEnter = 13;
constexpr int kTrophyBuyScreenEscape = 27;

using PurseProgress = test::TestCampaignProgress;

class TrophyBuyScreenTest : public test::GameScreensHost, public ::testing::Test {
 protected:
  TrophyBuyScreenTest() {
    base.control().set_dimensions({1024, 768});
    system.push(base);
    system.calculate();
    skin.values[{"menu/TrophyBuyScreen", "type"}] = "frame";
    skin.texts["menu/TrophyBuyScreen/@text"] = u"It costs %cost% points.";
    skin.texts["menu/trophies/@anchor"] = u"Anchor";
    skin.positions["menu/TrophyBuyScreen/icon"] = {4, 6};
    // The name is part of two lookups: the title text "menu/trophies/@anchor" and the icon file
    // "data/gui/trophy/icons/anchor".
    trophy.fname = "anchor";
    player->set_campaign_progress(progress);
    progress->start_level(StrDup("garden"));
  }
  // Moves the purse to the score by its difference from the current value, because the progress
  // only adds or charges amounts. Going from 30 to 29 charges 1, from 29 to 100 adds 71; an equal
  // score does neither.
  void SetPurse(int score) {
    const int change = score - progress->score(logic::location_purse);
    if (change > 0) progress->inc_score(change, logic::score_coin);
    if (change < 0) progress->dec_score(-change, logic::score_trophy_buy);
    ASSERT_EQ(progress->score(logic::location_purse), score);
  }

  BasicScreen base{system, "base"};
  core::Trophy trophy;
  std::shared_ptr<PurseProgress> progress = std::make_shared<PurseProgress>();
  std::shared_ptr<core::CampaignPlayer> player = std::make_shared<core::CampaignPlayer>();
};

// The title, a line break and the price; OK is enabled while the purse covers the price; OK or
// Enter hands the trophy on (also over a disabled OK: the trophy room checks the purse), cancel
// only pops; nothing is charged here.
TEST_F(TrophyBuyScreenTest, ThePurseEnablesOkAndTheAnswerPops) {
  struct Case {
    const char* name;
    int price, purse;
    int key;
    bool enabled;
    std::u16string text;
    int notified;
  };
  const Case cases[] = {
      {"purse equal to the price", 30, 30, kTrophyBuyScreenEnter, true, u"Anchor\nIt costs 30 points.", 1},
      {"purse one below the price", 30, 29, kTrophyBuyScreenEnter, false, u"Anchor\nIt costs 30 points.", 1},
      {"cancel", 30, 100, kTrophyBuyScreenEscape, true, u"Anchor\nIt costs 30 points.", 0},
      {"a price of nothing", 0, 0, kTrophyBuyScreenEnter, true, u"Anchor\nIt costs 0 points.", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetPurse(c.purse);
    // Price and purse must be set before the dialog is made: its text and OK button are checked
    // straight after construction.
    trophy.price = c.price;
    auto screen = std::make_shared<TrophyBuyScreen>(system, trophy, player);
    std::vector<std::string> notified;
    screen->set_notify([&](const core::Trophy& bought) { notified.push_back(bought.fname); });
    EXPECT_EQ(screen->ok_button().is_enabled(), c.enabled);
    EXPECT_EQ(screen->text().text(), c.text);
    system.push_modal(*screen);
    system.calculate();
    ASSERT_EQ(system.top_screen(), screen.get());
    system.translate_message(platform::WM_KEYDOWN, static_cast<uint32_t>(c.key), 0);
    system.calculate();
    EXPECT_EQ(system.top_screen(), &base);
    EXPECT_EQ(notified.size(), static_cast<size_t>(c.notified));
    // Even after Enter the purse is unchanged, since paying is left to whoever receives the
    // notification.
    EXPECT_EQ(progress->score(logic::location_purse), c.purse);
  }
}

// A missing icon is reported at every draw and leaves its place empty; a present one is drawn at
// the skin's place.
TEST_F(TrophyBuyScreenTest, AMissingIconIsReportedAtEveryDraw) {
  // The capture has to exist before the first draw, or its report would not be counted.
  logic::test::LogCapture log;
  TrophyBuyScreen missing(system, trophy, player);
  Gleam::MemoryImage frame;
  frame.CreateBlank(64, 64);
  frame.ClearAll();
  Gleam::Graphics g(&frame);
  missing.on_draw(g);
  missing.on_draw(g);
  EXPECT_EQ(log.count("EXPECT: Could not load image: data/gui/trophy/icons/anchor"), 2);
  // The 2 x 2 icon placed at (4, 6) covers x 4 to 5 and y 6 to 7, so (5, 7) is its far corner.
  EXPECT_EQ(frame.GetPixel(5, 7).alpha, 0) << "no icon drawn";
  auto icon = std::make_shared<Gleam::MemoryImage>();
  icon->CreateBlank(2, 2);
  icon->FillRect(Gleam::Rect(0, 0, 2, 2), Gleam::Color(200, 10, 10, 255), 0);
  skin.files["data/gui/trophy/icons/anchor"] = icon;
  TrophyBuyScreen present(system, trophy, player);
  present.on_draw(g);
  // Still the two reports from the first dialog: drawing the present icon adds none.
  EXPECT_EQ(log.count("Could not load image"), 2);
  EXPECT_EQ(frame.GetPixel(5, 7).alpha, 255) << "the icon at its place";
}

}  // namespace
}  // namespace varok::game::gui
