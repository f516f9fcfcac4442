/*
 * Drives a fake mini game through pauses, updates and button events and checks the state the base
 * class keeps for it. Pause and resume move one counter, and that counter decides whether an
 * update adds play time, reaches the game and clears the cursor request. Button events go past the
 * counter. The last test covers the starting values and the callbacks held by the settings.
 */
#include "src/varok/gleam/MiniGameBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FakeMiniGame.h"

namespace varok::gleam {
namespace {

using testing_support::FakeMiniGame;

// Pause and resume in the orders the screen, the tutor's veil and the pause screen give them:
// the game runs only while the count is at 0 or below, and then gains play time and updates.
TEST(MiniGameBaseTest, PausesNestAndOnlyARunningGameUpdates) {
  // Each string is played from left to right on a fresh game. "uprpu" updates once at count 0,
  // goes to 1, 0 and 1 again, and its second update is skipped: 0.5 s and one update.
  const struct {
    const char* calls;  // p pause, r resume, u update by 0.5 s
    int pause_count;
    float play_time;
    size_t updates;
  } cases[] = {
      {"u", 0, 0.5f, 1},
      {"pu", 1, 0, 0},
      {"ppru", 1, 0, 0},
      {"pprru", 0, 0.5f, 1},
      {"uprpu", 1, 0.5f, 1},
      {"pruupru", 0, 1.5f, 3},
      // An unbalanced resume leaves the count below 0: the game counts as running.
      {"ru", -1, 0.5f, 1},
      {"rpu", 0, 0.5f, 1},
  };
  for (const auto& c : cases) {
    FakeMiniGame game;
    for (const char* call = c.calls; *call != '\0'; ++call) {
      if (*call == 'p') game.pause();
      if (*call == 'r') game.resume();
      if (*call == 'u') game.update(0.5f);
    }
    EXPECT_EQ(game.pause_count(), c.pause_count) << c.calls;
    EXPECT_EQ(game.paused(), c.pause_count > 0) << c.calls;
    EXPECT_FLOAT_EQ(game.play_time(), c.play_time) << c.calls;
    EXPECT_EQ(game.updates.size(), c.updates) << c.calls;
  }
}

TEST(MiniGameBaseTest, EachUpdateClearsTheCursorRequestBeforeTheKindAsks) {
  FakeMiniGame game;
  EXPECT_EQ(game.cursor_request(), 0);
  game.request_in_update = mini_game_cursor_hand;
  game.update(0.1f);
  EXPECT_EQ(game.cursor_request(), mini_game_cursor_hand);
  // With nothing asked for in the next update, the hand must vanish, which shows that the base
  // clears the request and does not merely overwrite it.
  game.request_in_update = 0;
  game.update(0.1f);
  EXPECT_EQ(game.cursor_request(), 0) << "a game that stops asking gets no cursor";
  game.set_cursor_request(mini_game_cursor_dragging);
  game.pause();
  // The clearing belongs to a running update, so this paused one must leave the request set by
  // hand in place.
  game.update(0.1f);
  EXPECT_EQ(game.cursor_request(), mini_game_cursor_dragging) << "a paused game keeps its last request";
  // The last request of a frame wins.
  game.resume();
  game.on_each_update = [&game] {
    game.set_cursor_request(mini_game_cursor_hand);
    game.set_cursor_request(mini_game_cursor_hidden);
  };
  game.update(0.1f);
  EXPECT_EQ(game.cursor_request(), mini_game_cursor_hidden);
}

TEST(MiniGameBaseTest, ButtonFlagsChangeBeforeTheHandlersRunAndPausesDoNotStopThem) {
  FakeMiniGame game;
  // Paused for the whole test: the handlers and flags below must work all the same.
  game.pause();
  game.select_press();
  EXPECT_TRUE(game.select_down());
  game.context_press();
  game.select_release();
  EXPECT_FALSE(game.select_down());
  EXPECT_TRUE(game.context_down());
  game.context_release();
  EXPECT_FALSE(game.context_down());
  // Each noted text holds the flag as the handler saw it, so "down" on a press and "up" on a
  // release prove that the flag changed first.
  EXPECT_EQ(game.calls, (std::vector<std::string>{"select press, down", "context press, down", "select release, up",
                                                   "context release, up"}));
}

TEST(MiniGameBaseTest, FreshStateTutorKeyAndCallbacks) {
  FakeMiniGame game;
  EXPECT_EQ(game.play_time(), 0.0f);
  EXPECT_EQ(game.pause_count(), 0);
  EXPECT_FALSE(game.select_down());
  EXPECT_FALSE(game.context_down());
  EXPECT_EQ(game.input(), nullptr);
  EXPECT_EQ(game.state(), 0);
  EXPECT_EQ(game.tutor_key("gears"), "menu/tutor/gears");

  MiniGameSettingsBase settings;
  EXPECT_FALSE(settings.mouse_position);
  EXPECT_FALSE(settings.on_event);
  EXPECT_FALSE(settings.on_second_event);
  std::vector<std::string> heard;
  settings.set_callbacks([] { return math::Point2<int>{3, 4}; }, [&] { heard.push_back("event"); },
                         [&] { heard.push_back("second"); });
  ASSERT_TRUE(settings.mouse_position && settings.on_event && settings.on_second_event);
  EXPECT_EQ(settings.mouse_position().x, 3);
  EXPECT_EQ(settings.mouse_position().y, 4);
  // Called in reverse order, so two swapped callbacks would show in the list.
  settings.on_second_event();
  settings.on_event();
  EXPECT_EQ(heard, (std::vector<std::string>{"second", "event"}));
}

}  // namespace
}  // namespace varok::gleam
