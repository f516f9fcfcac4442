/*
 * Puts each confirmation screen modally over a base screen, sends it Enter or Escape as a window
 * message, and compares what was reported with an expected log. Every report goes through one
 * write function that also notes whether a command was already queued, so one log checks both what
 * is reported and whether it comes before or after the screen queues its own pop. Pushes and pops
 * wait in that queue until system.calculate() runs them. The later tests only create screens and
 * read their buttons, texts and positions, without pushing them.
 */
#include "Gui/screens/ConfirmationScreens.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Gui/editor/GameScreensHost.h"
#include "logic/GameAction.h"
#include "platform/WinMessages.h"
#include "support/SpotTestFont.h"

namespace varok::game::gui {
namespace {

using Log = std::vector<std::string>;

class ConfirmationScreensTest : public test::GameScreensHost, public ::testing::Test {
 protected:
  ConfirmationScreensTest() {
    base.control().set_dimensions({1024, 768});
    system.push(base);
    // Runs the push now, since write() would take any command still waiting for a pop.
    system.calculate();
    // The take question answers with a game action instead of a callback, so it is logged from
    // here; an action without bool data counts as "false".
    game.sender.subscribe(logic::game_action_confirm_take_answer, [this](const logic::GameAction& action) {
      auto answer = action.data<logic::GameActionData_Bool>();
      write(std::string("action 31 ") + (answer && answer->value ? "true" : "false"));
    });
  }
  // What happened, and whether the screen's pop was already queued then.
  void write(const std::string& what) { log.push_back(what + (system.commands_empty() ? "" : " (pop queued)")); }

  BasicScreen base{system, "base"};
  Log log;
};

TEST_F(ConfirmationScreensTest, EachAnswerPopsAndReportsInItsOrder) {
  struct Case {
    const char* screen;
    std::function<std::shared_ptr<ConfirmationScreen>()> make;
    int key;
    Log expected;
  };
  // Returns the same pointer type it was given, so close_game can still call set_on_cancel, which
  // it needs before the pointer becomes a ConfirmationScreen.
  auto notified = [this](auto screen) {
    screen->set_notify([this] { write("notify"); });
    return screen;
  };
  auto close_game = [&] {
    auto screen = notified(ConfirmCloseGameScreen::create(system));
    screen->set_on_cancel([this] { write("cancel"); });
    return screen;
  };
  auto restart = [&] { return notified(ConfirmLevelRestartScreen::create(system, [this] { write("restart"); })); };
  auto player = [&] { return notified(ConfirmRemovePlayerScreen::create(system, "Ann")); };
  auto results = [&] { return notified(ConfirmRemoveResultsScreen::create(system)); };
  auto shuffle = [&] { return notified(MatchLinesNeedShuffleScreen::create(system)); };
  auto take = [&] { return notified(ConfirmTakeObjScreen::create(system, 5)); };
  // Leaves notify unset: Enter must still pop the screen and run the restart callback.
  auto unset_restart = [&] { return ConfirmLevelRestartScreen::create(system, [this] { write("restart"); }); };
  const int enter = 13;
  const int escape = 27;
  // Level restart on Enter queues the pop, then calls notify, then restart, so both entries carry
  // the suffix. The take question sends its action before queuing the pop, so its entries have
  // none. An empty log means Escape pops without a report.
  const Case cases[] = {
      {"close game", close_game, enter, {"notify (pop queued)"}},
      {"close game", close_game, escape, {"cancel (pop queued)"}},
      {"level restart", restart, enter, {"notify (pop queued)", "restart (pop queued)"}},
      {"level restart", restart, escape, {}},
      {"level restart without notify", unset_restart, enter, {"restart (pop queued)"}},
      {"remove player", player, enter, {"notify (pop queued)"}},
      {"remove player", player, escape, {}},
      {"remove results", results, enter, {"notify (pop queued)"}},
      {"remove results", results, escape, {}},
      {"shuffle", shuffle, enter, {"notify (pop queued)"}},
      {"shuffle", shuffle, escape, {}},
      {"take object", take, enter, {"action 31 true"}},
      {"take object", take, escape, {"action 31 false"}},
  };
  for (const Case& c : cases) {
    log.clear();
    // Holds the screen until after its pop, because removed() is read from it at the end.
    std::shared_ptr<ConfirmationScreen> screen = c.make();
    system.push_modal(*screen);
    system.calculate();
    ASSERT_EQ(system.top_screen(), screen.get()) << c.screen;
    system.translate_message(platform::WM_KEYDOWN, static_cast<uint32_t>(c.key), 0);
    EXPECT_EQ(log, c.expected) << c.screen << (c.key == enter ? " Enter" : " Escape");
    EXPECT_FALSE(system.commands_empty()) << c.screen << ": pops itself";
    system.calculate();
    EXPECT_EQ(system.top_screen(), &base) << c.screen;
    EXPECT_TRUE(screen->removed());
  }
}

TEST_F(ConfirmationScreensTest, ButtonsOnTheKeyAndTheShuffleQuestionWithoutCancel) {
  skin.positions["menu/confirm-close-game/ok"] = {40, 200};
  EXPECT_EQ(ConfirmCloseGameScreen::create(system)->ok_button().position(), (math::Point2<int>{40, 200}));
  EXPECT_NE(ConfirmRemoveResultsScreen::create(system)->cancel_button(), nullptr);
  // Escape still pops this question, as the table above shows, though there is no button for it.
  EXPECT_EQ(MatchLinesNeedShuffleScreen::create(system)->cancel_button(), nullptr);
  EXPECT_EQ(ConfirmTakeObjScreen::create(system, 7)->value(), 7);
}

TEST_F(ConfirmationScreensTest, TheTakeAndRestartQuestionsShowTheirKeysTextTheRemovePlayerQuestionTheName) {
  skin.values[{"menu/ConfirmTakeObjScreen", "type"}] = "frame";
  skin.values[{"menu/ConfirmLevelRestartScreen", "type"}] = "frame";
  skin.texts["menu/ConfirmTakeObjScreen/@text"] = u"Take it?";
  skin.texts["menu/ConfirmLevelRestartScreen/@text"] = u"Again?";
  EXPECT_EQ(ConfirmTakeObjScreen::create(system, 0)->text().text(), u"Take it?");
  EXPECT_EQ(ConfirmLevelRestartScreen::create(system, nullptr)->text().text(), u"Again?");

  testing_support::SpotTestFont font(10);
  skin.fonts["NAME"] = &font;
  skin.values[{"menu/confirm-remove-player/name/font", "id"}] = "NAME";
  skin.positions["menu/confirm-remove-player/name"] = {0, 90};
  skin.sizes["menu/confirm-remove-player"] = {400, 300};
  auto player = ConfirmRemovePlayerScreen::create(system, "Ann");
  EXPECT_EQ(player->name_line().text(), u"Ann");
  // Centred in the question's width: "Ann" is 50 wide in this font, so x is (400 - 50) / 2 = 175
  // and not the skin's 0, while y stays the skin's 90.
  EXPECT_EQ(player->name_line().position(), (math::Point2<int>{(400 - 50) / 2, 90}));
}

}  // namespace
}  // namespace varok::game::gui
