// The mini-game screen in the real program, headless on the software path, over the campaign map:
// kinds of the tests' own (placed in a type's row) show what the screen gives a game and posts
// for it, the pause count through pauses, lessons and the window's focus, the cursor requests,
// the buttons held across a covering screen and the progress bar of the match-lines kind; games
// that cannot run are refused before any frame of them runs.
#include "main/MiniGameScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Core/CampaignProgressBase.h"
#include "Core/MiniGameType.h"
#include "Core/MiniGamesXml.h"
#include "Core/Session.h"
#include "Gui/screens/MiniGameCompleteScreen.h"
#include "Gui/screens/PauseScreens.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/LogCapture.h"
#include "main/EmptyScreen.h"
#include "main/MiniGameKinds.h"
#include "main/ScreenData.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/gleam/Buttons.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/MiniGameProgress.h"
#include "src/varok/gleam/Sound.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "support/FakeMiniGame.h"
#include "support/GameProgram.h"
#include "support/MiniGameRun.h"
#include "support/ProgramData.h"

namespace {

namespace gui = varok::game::gui;
namespace logic = varok::game::logic;
using testing_support::FakeMiniGame;

// The actions a mini-game screen posts.
constexpr int kPosted[] = {16, 17, 18, 19, 20, 21, 22, 47, 48, 49, 50, 51, 52, 53};

// A kind's settings that keep what the screen's row gave it.
struct FakeSettings : varok::gleam::MiniGameSettingsBase {
  gui::MiniGameEvents events;
  int read_rows = -1;
};

// The match-lines kind's share of what it has done, as the bar reads it.
class FakeProgressGame : public FakeMiniGame, public varok::gleam::MiniGameProgress {
 public:
  uint32_t consumed_count() const override { return consumed; }
  uint32_t consume_for_complete() const override { return needed; }
  uint32_t consumed = 0;
  uint32_t needed = 4;
};

// The demo campaign's key of each kind: a kind that reads settings of its own runs on its own key.
std::string DemoKeyOf(int type) {
  switch (type) {
    case gui::mini_game_gears: return "attic_gears";
    case gui::mini_game_match_lines: return "orchard_match_lines";
    case gui::mini_game_puzzle: return "pantry_puzzle";
    case gui::mini_game_pipe: return "cellar_pipes";
    case gui::mini_game_combination_lock: return "attic_lock";
    case gui::mini_game_board_recovery: return "loft_board";
    case gui::mini_game_walk: return "loft_walk";
    case gui::mini_game_pipe_move: return "cellar_pipe_move";
    case gui::mini_game_radio: return "study_radio";
    case gui::mini_game_associations: return "study_associations";
    case gui::mini_game_carving: return "twins_carving";
    case gui::mini_game_pick_lock: return "twins_pick_lock";
    case gui::mini_game_puzzle_rotation: return "orchard_rotation";
    default: return "pantry_places";
  }
}

class MiniGameScreenTest : public testing_support::MiniGameRun {
 protected:
  // The program at the campaign map, every action of a mini-game screen counted.
  void Start() {
    app = std::make_unique<testing_support::ProgramInItsFolder>();
    PastTheLogos(*app);
    screens = app->game_screen_system();
    session = screens->session_controller()->session();
    listener.set_sender(&session->game_packet_sender());
    for (int id : kPosted) listener.subscribe(id, [this, id](logic::GameAction&) { ++posted[id]; });
  }
  // The row of the type makes the test's kind (of class T), its settings keeping the row's events.
  template <class T = FakeMiniGame>
  std::unique_ptr<gui::ScopedMiniGameKind> Fake(int type) {
    return std::make_unique<gui::ScopedMiniGameKind>(type, [this](const gui::MiniGameMaking& making) {
      auto settings = std::make_shared<FakeSettings>();
      settings->events = making.events;
      auto game = std::make_unique<T>();
      made = game.get();
      made_settings = settings.get();
      return gui::MadeMiniGame{std::move(game), settings};
    });
  }
  // The screen of the type pushed over the map as the campaign pushes it, past the lesson its
  // kind teaches first.
  std::shared_ptr<gui::MiniGameScreen> Push(int type, const std::string& key = "pantry_puzzle") {
    std::shared_ptr<gui::MiniGameScreen> screen = gui::make_mini_game_screen(gui::make_mini_game_screen_data(type, key));
    if (!screen) return nullptr;
    screen->set_on_complete([this] { ++completed; });
    screen->set_on_close([this] { ++closed; });
    screens->session_controller()->push_modal_screen(screen);
    Step(*app, 2);
    PastTheLesson(*app);
    return screen;
  }
  std::vector<int> Posted() const {
    std::vector<int> ids;
    for (const auto& [id, count] : posted)
      for (int i = 0; i < count; ++i) ids.push_back(id);
    return ids;
  }
  gui::MiniGameCompleteScreen* ContinueWhenComplete() {
    auto* complete = WaitFor<gui::MiniGameCompleteScreen>(*app, 10);
    if (complete != nullptr) ContinueFromComplete(*app, *complete);
    return complete;
  }
  float CampaignPlayTime() { return session->progress()->play_time(); }

  std::unique_ptr<testing_support::ProgramInItsFolder> app;
  gui::ScreenSystem* screens = nullptr;
  varok::game::core::Session* session = nullptr;
  logic::GamePacketClient listener;
  std::map<int, int> posted;
  FakeMiniGame* made = nullptr;
  FakeSettings* made_settings = nullptr;
  int completed = 0;
  int closed = 0;
};

// Every event that a type's row gives its kind, fired once by the kind, is posted once: 17 to 20
// and 48 to 53 by the kinds that have them, 21 and 22 through the base's callbacks of the kinds
// that take them, 47 by the test switch of the pipe-move game while it is not won, 16 once at
// the completion; nothing else.
TEST_F(MiniGameScreenTest, EachEventOfAKindIsPostedOnce) {
  const struct {
    int type;
    std::vector<int> events;  // fired by the kind
  } cases[] = {
      {gui::mini_game_gears, {17}},
      {gui::mini_game_match_lines, {20}},
      {gui::mini_game_puzzle, {18, 21, 22}},
      {gui::mini_game_pipe, {19}},
      {gui::mini_game_combination_lock, {21, 22}},
      {gui::mini_game_board_recovery, {21, 22}},
      {gui::mini_game_walk, {21, 22}},
      {gui::mini_game_painter, {21, 22}},
      {gui::mini_game_pipe_move, {21, 22, 47}},
      {gui::mini_game_radio, {21, 22}},
      {gui::mini_game_associations, {21, 22}},
      {gui::mini_game_carving, {21, 22}},
      {gui::mini_game_pick_lock, {21, 22, 48, 49, 50, 51, 52, 53}},
      {gui::mini_game_puzzle_rotation, {21, 22}},
      {gui::mini_game_restore_places, {21, 22}},
  };
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(gui::mini_game_type_name(c.type));
    auto kind = Fake<FakeProgressGame>(c.type);
    std::shared_ptr<gui::MiniGameScreen> screen = Push(c.type);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(Top<gui::MiniGameScreen>(*app), screen.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->calls.front(), "create");
    posted.clear();
    const gui::MiniGameEvents& events = made_settings->events;
    for (const auto& simple : {events.on_attach, events.on_piece_attached, events.on_turn, events.on_consumed,
                               events.on_success_click, events.on_foul})
      if (simple) simple();
    // Actions 0 and 1 have events; any other is none.
    for (const auto& with_action : {events.on_action_changed, events.on_warning})
      if (with_action)
        for (int action : {0, 1, 2}) with_action(action);
    if (made_settings->on_event) made_settings->on_event();
    if (made_settings->on_second_event) made_settings->on_second_event();
    EXPECT_EQ(static_cast<bool>(made_settings->mouse_position), gui::mini_game_takes_base_callbacks(c.type));
    // The lock's events teach their lessons.
    Step(*app, 2);
    PastTheLesson(*app);
    // The test switch, where the screen's skin would place it.
    varok::gleam::ImageCheckButton& test = screen->test_check_button();
    test.set_position({40, 300});
    test.set_dimensions({40, 40});
    ClickControl(*app, test);
    std::vector<int> expected = c.events;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Posted(), expected);

    posted.clear();
    made->finished = true;
    static_cast<FakeProgressGame*>(made)->consumed = 4;  // the match-lines bar full
    auto* complete = WaitFor<gui::MiniGameCompleteScreen>(*app, 200);
    ASSERT_NE(complete, nullptr);
    ClickControl(*app, test);
    EXPECT_EQ(Posted(), std::vector<int>{16}) << "the completion alone; no test switch of a won game";
    const int before = completed;
    ContinueFromComplete(*app, *complete);
    Step(*app, 2);
    EXPECT_EQ(completed, before + 1);
    EXPECT_TRUE(screen->removed());
  }
}

// A puzzle made whole (the jigsaw, the rotation puzzle) shows its words under "menu/ObjectComplete",
// every other kind its own under "menu/LockOpen", with the complete sound; the continue takes both
// screens away before the callback runs.
TEST_F(MiniGameScreenTest, TheCompleteScreenHasItsKindsWordsAndSound) {
  Start();
  for (const auto& [type, title] : {std::pair{gui::mini_game_puzzle, u"The picture is whole"},
                                    std::pair{gui::mini_game_puzzle_rotation, u"The orchard stands upright"},
                                    std::pair{gui::mini_game_walk, u"Past the watchmen"}}) {
    SCOPED_TRACE(type);
    auto kind = Fake(type);
    std::shared_ptr<gui::MiniGameScreen> screen = Push(type);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->complete_sound(), varok::gleam::no_sound_id);
    Click(*app, 300, 400);
    made->finished = true;
    auto* complete = WaitFor<gui::MiniGameCompleteScreen>(*app, 10);
    ASSERT_NE(complete, nullptr);
    EXPECT_EQ(complete->title().text(), title);
    EXPECT_NE(screen->complete_sound(), varok::gleam::no_sound_id);
    EXPECT_NE(varok::gleam::load_sound("data//sound//game//mini_game_complete", false), varok::gleam::invalid_sound_id)
        << "the complete sound is part of the data";
    const int before = completed;
    Settle(*app, 30);
    EXPECT_EQ(Top<gui::MiniGameCompleteScreen>(*app), complete) << "the completion does not repeat";
    EXPECT_EQ(posted[16], 1);
    ContinueFromComplete(*app, *complete);
    EXPECT_EQ(completed, before + 1);
    EXPECT_NE(MapShown(*app), nullptr);
    EXPECT_EQ(Top<gui::CampaignScreen>(*app), MapShown(*app)) << "both screens gone";
    posted.clear();
  }
}

// With automatic completion off a won game stays on its screen; the close button calls the close
// callback and pops the screen.
TEST_F(MiniGameScreenTest, AWonGameWaitsWithoutAutomaticCompletionAndTheCloseButtonLeaves) {
  Start();
  auto kind = Fake(gui::mini_game_radio);
  std::shared_ptr<gui::MiniGameScreen> screen = Push(gui::mini_game_radio);
  ASSERT_NE(screen, nullptr);
  varok::gleam::app_config().set<bool>("debug/@disable_auto_mission_complete", true);
  Click(*app, 300, 400);
  made->finished = true;
  Settle(*app, 20);
  varok::gleam::app_config().set<bool>("debug/@disable_auto_mission_complete", false);
  EXPECT_EQ(Top<gui::MiniGameScreen>(*app), screen.get());
  EXPECT_EQ(posted[16], 0);
  made->finished = false;
  CloseMiniGame(*app);
  Step(*app, 2);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(completed, 0);
  EXPECT_TRUE(screen->removed());
}

// Random pauses, keys, focus losses, lessons and clicks over many seeds: whenever the screen is on
// top the game runs (its count at 0) and whenever another screen covers it the game is paused,
// never below 0; the campaign's play time runs also while the game is paused, the game's only
// while it runs.
TEST_F(MiniGameScreenTest, PausesBalanceWhateverCoversTheScreen) {
  Start();
  for (unsigned seed = 1; seed <= 16; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    const int type = static_cast<int>(random() % gui::mini_game_types_num);
    if (type == gui::mini_game_painter) continue;
    std::shared_ptr<gui::MiniGameScreen> screen = Push(type, DemoKeyOf(type));
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(Top<gui::MiniGameScreen>(*app), screen.get()) << TopName(*app) << " type " << type << " enter "
        << screens->input().key_down(13);
    varok::gleam::MiniGameBase& game = *screen->mini_game();
    bool focus = true;
    for (int op = 0; op < 30; ++op) {
      const float campaign_before = CampaignPlayTime();
      const float game_before = game.play_time();
      switch (random() % 7) {
        case 0:
          Press(*app, platform::VK_SPACE);
          break;
        case 1:
          Click(*app, 500, 400);  // the pause screen's "any key"; a click on the game otherwise
          break;
        case 2:
          focus = !focus;
          if (focus) screens->clear_focus_lost();
          else screens->set_focus_lost();
          break;
        case 3:
          screen->post(21);  // the lesson's reminder may come again
          break;
        case 4:
          if (auto* veil = Top<gui::EmptyScreen>(*app); veil && !veil->tooltips().empty())
            ClickControl(*app, veil->tooltips()[0]->ok_button());
          break;
        default:
          break;
      }
      Step(*app, 1 + static_cast<int>(random() % 3));
      const bool top = Top<gui::MiniGameScreen>(*app) == screen.get();
      ASSERT_GE(game.pause_count(), 0) << "op " << op;
      ASSERT_LE(game.pause_count(), 2) << "op " << op;
      if (!screens->commands_pending()) {
        EXPECT_EQ(top, !game.paused()) << "op " << op << ", on top: " << TopName(*app);
        if (top) EXPECT_TRUE(focus) << "op " << op << ", focus " << screens->has_focus();
      }
      EXPECT_GT(CampaignPlayTime(), campaign_before) << "op " << op;
      EXPECT_GE(game.play_time(), game_before);
    }
    screens->clear_focus_lost();
    // Back on top with the focus, then left.
    for (int i = 0; i < 10 && Top<gui::MiniGameScreen>(*app) != screen.get(); ++i) {
      if (auto* veil = Top<gui::EmptyScreen>(*app); veil && !veil->tooltips().empty())
        ClickControl(*app, veil->tooltips()[0]->ok_button());
      else
        Click(*app, 500, 400);
      Step(*app, 2);
    }
    ASSERT_EQ(Top<gui::MiniGameScreen>(*app), screen.get());
    EXPECT_EQ(game.pause_count(), 0);
    const float played = game.play_time();
    Step(*app, 3);
    EXPECT_GT(game.play_time(), played) << "it runs again";
    CloseMiniGame(*app);
    Step(*app, 2);
    ASSERT_NE(Top<gui::CampaignScreen>(*app), nullptr) << TopName(*app);
  }
}

// The game's cursor request is turned into the cursor manager's type when it changes, and only
// then; the puzzle's 3 is "attach", any other kind's the pointer.
TEST_F(MiniGameScreenTest, CursorRequestsAreAppliedWhenTheyChange) {
  Start();
  varok::game::CursorManager& cursors = screens->cursor_manager();
  for (int type : {gui::mini_game_puzzle, gui::mini_game_gears}) {
    SCOPED_TRACE(type);
    auto kind = Fake(type);
    std::shared_ptr<gui::MiniGameScreen> screen = Push(type);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->last_cursor_request(), 0) << "the first frame applies the game's request, none";
    const struct {
      int request, cursor;
    } steps[] = {{1, 11}, {2, 12}, {11, -1}, {3, type == gui::mini_game_puzzle ? 6 : 0}, {7, 0}, {0, 0}};
    for (const auto& s : steps) {
      made->request_in_update = s.request;
      Step(*app);
      EXPECT_EQ(screen->last_cursor_request(), s.request);
      EXPECT_EQ(cursors.cursor_type(), s.cursor) << s.request;
    }
    made->request_in_update = 1;
    Step(*app);
    cursors.set_cursor(5);
    Step(*app, 3);
    EXPECT_EQ(cursors.cursor_type(), 5) << "an unchanged request is not applied again";
    made->request_in_update = 0;
    Step(*app);
    EXPECT_EQ(cursors.cursor_type(), 0);
    CloseMiniGame(*app);
    Step(*app, 2);
  }
}

// Mouse buttons reach the game without a position, only while it is not won; a button held while
// a screen covers it is released for the game once.
TEST_F(MiniGameScreenTest, ButtonsReachTheGameAndAreReleasedWhenCovered) {
  Start();
  auto kind = Fake(gui::mini_game_walk);
  std::shared_ptr<gui::MiniGameScreen> screen = Push(gui::mini_game_walk);
  ASSERT_NE(screen, nullptr);
  made->calls.clear();
  Click(*app, 300, 400);
  const auto at = static_cast<uint32_t>((400 << 16) | 300);
  platform::send_message(app->GetMainWindow(), platform::WM_RBUTTONDOWN, 2, at);
  Step(*app);
  platform::send_message(app->GetMainWindow(), platform::WM_RBUTTONUP, 0, at);
  Step(*app);
  EXPECT_EQ(made->calls, (std::vector<std::string>{"select press, down", "select release, up",
                                                    "context press, down", "context release, up"}));
  ASSERT_TRUE(made_settings->mouse_position);
  EXPECT_EQ(made_settings->mouse_position().x, 300);
  EXPECT_EQ(made_settings->mouse_position().y, 400);

  made->calls.clear();
  platform::send_message(app->GetMainWindow(), platform::WM_LBUTTONDOWN, 1, at);
  Step(*app);
  Press(*app, platform::VK_SPACE);
  Step(*app, 2);
  ASSERT_NE(Top<gui::GamePauseScreen>(*app), nullptr);
  platform::send_message(app->GetMainWindow(), platform::WM_LBUTTONUP, 0, at);
  Step(*app, 2);
  EXPECT_EQ(made->calls, (std::vector<std::string>{"select press, down", "select release, up"}));
  EXPECT_FALSE(made->select_down());

  Press(*app, platform::VK_SPACE);
  Settle(*app, 30);
  ASSERT_EQ(Top<gui::MiniGameScreen>(*app), screen.get());
  made->finished = true;
  made->calls.clear();
  Click(*app, 300, 400);
  EXPECT_TRUE(made->calls.empty()) << "a won game gets no buttons";
  ASSERT_NE(ContinueWhenComplete(), nullptr);
}

// The match-lines kind's bar slides towards its share done in float (1 of 4 is a quarter, not 0)
// and the game completes only once the bar shows exactly all of it, not when the count is
// reached; a game that needs nothing is refused.
TEST_F(MiniGameScreenTest, TheProgressBarArrivesBeforeTheMatchLinesGameCompletes) {
  Start();
  auto kind = Fake<FakeProgressGame>(gui::mini_game_match_lines);
  std::shared_ptr<gui::MiniGameScreen> screen = Push(gui::mini_game_match_lines);
  ASSERT_NE(screen, nullptr);
  auto* game = static_cast<FakeProgressGame*>(made);
  EXPECT_EQ(screen->progress_shown(), 0.0f);
  Click(*app, 300, 400);
  game->consumed = 1;
  float shown = 0;
  for (int i = 0; i < 200 && screen->progress_shown() < 0.25f; ++i) {
    Step(*app);
    ASSERT_GE(screen->progress_shown(), shown);
    shown = screen->progress_shown();
  }
  EXPECT_EQ(screen->progress_shown(), 0.25f) << "it rests on a quarter";
  game->consumed = 4;
  game->finished = true;
  Step(*app);
  EXPECT_LT(screen->progress_shown(), 1.0f);
  EXPECT_EQ(Top<gui::MiniGameScreen>(*app), screen.get()) << "won, but the bar still slides";
  int frames = 0;
  for (; frames < 400 && Top<gui::MiniGameScreen>(*app) == screen.get(); ++frames) {
    ASSERT_GE(screen->progress_shown(), shown);
    shown = screen->progress_shown();
    Step(*app);
  }
  EXPECT_GT(frames, 1);
  EXPECT_EQ(screen->progress_shown(), 1.0f);
  ASSERT_NE(ContinueWhenComplete(), nullptr);
  EXPECT_EQ(posted[16], 1);

  varok::game::logic::test::LogCapture log;
  auto nothing = std::make_unique<gui::ScopedMiniGameKind>(gui::mini_game_match_lines, [](const gui::MiniGameMaking&) {
    auto game = std::make_unique<FakeProgressGame>();
    game->needed = 0;
    return gui::MadeMiniGame{std::move(game), std::make_shared<FakeSettings>()};
  });
  EXPECT_EQ(gui::make_mini_game_screen(gui::make_mini_game_screen_data(gui::mini_game_match_lines, "orchard")), nullptr);
  EXPECT_TRUE(log.has("orchard/@num_consume_for_complete = \"0\"")) << log.text();
}

// A skin whose bar would never fill (a negative speed, no acceleration) is reported and clamped:
// the bar still reaches the end and the game completes.
TEST_F(MiniGameScreenTest, TheBarFillsWhateverItsSkinSays) {
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(testing_support::EditProgramData(program.path(), "skin_en.xml",
                                                 "<progress speed_max=\"0.8\" accel=\"2\"",
                                                 "<progress speed_max=\"-0.8\" accel=\"0\""));
  varok::game::logic::test::LogCapture log;
  Start();
  auto kind = Fake<FakeProgressGame>(gui::mini_game_match_lines);
  std::shared_ptr<gui::MiniGameScreen> screen = Push(gui::mini_game_match_lines);
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(log.has("speed_max")) << log.text();
  Click(*app, 300, 400);
  auto* game = static_cast<FakeProgressGame*>(made);
  game->consumed = 4;
  game->finished = true;
  auto* complete = WaitFor<gui::MiniGameCompleteScreen>(*app, 400);
  ASSERT_NE(complete, nullptr) << "the bar shows " << screen->progress_shown();
  EXPECT_EQ(screen->progress_shown(), 1.0f);
  EXPECT_EQ(posted[16], 1);
  ContinueFromComplete(*app, *complete);
}

// A type outside the table, the painter (its finished test raises) and settings whose number does
// not convert give no screen: the cause is reported with the key, and nothing of the game ran (no
// action posted, the campaign's clock untouched).
TEST_F(MiniGameScreenTest, GamesThatCannotRunAreRefusedWhenTheScreenIsBuilt) {
  ASSERT_TRUE(testing_support::EditProgramData(program.path(), "logic/levels/mini_games.xml",
                                               "<pantry_places screen_skin_name=\"MiniGameScreen\"",
                                               "<pantry_places screen_skin_name=\"MiniGameScreen\" rows=\"3x\""));
  ASSERT_TRUE(testing_support::EditProgramData(program.path(), "logic/levels/mini_games.xml",
                                               "<study_radio screen_skin_name=\"RadioScreen\"",
                                               "<study_radio screen_skin_name=\"RadioScreen\" rows=\"3\""));
  Start();
  auto reading = std::make_unique<gui::ScopedMiniGameKind>(gui::mini_game_walk, [this](const gui::MiniGameMaking& making) {
    auto settings = std::make_shared<FakeSettings>();
    settings->read_rows = gui::attr_int(*making.reader, making.key + "/@rows", {0, 100});
    made_settings = settings.get();
    return gui::MadeMiniGame{std::make_unique<FakeMiniGame>(), settings};
  });
  const struct {
    int type;
    const char* key;
    const char* reported;
  } cases[] = {
      {gui::mini_game_types_num, "pantry_puzzle", "Incorrect mini-game type"},
      {gui::mini_game_painter, "pantry_puzzle", "NOT IMPLEMENTED"},
      {gui::mini_game_walk, "pantry_places", "Cannot convert value to Int: pantry_places/@rows = \"3x\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reported);
    varok::game::logic::test::LogCapture log;
    const float clock = CampaignPlayTime();
    posted.clear();
    EXPECT_EQ(gui::make_mini_game_screen(gui::make_mini_game_screen_data(c.type, c.key)), nullptr);
    EXPECT_TRUE(log.has(std::string("The mini-game \"") + c.key + "\"")) << log.text();
    EXPECT_TRUE(log.has(c.reported)) << log.text();
    Step(*app, 2);
    EXPECT_NE(Top<gui::CampaignScreen>(*app), nullptr) << TopName(*app);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(CampaignPlayTime(), clock) << "no frame of the game ran";
  }
  // The same key read whole: the walk's settings take the good row count.
  auto good = gui::make_mini_game_screen(gui::make_mini_game_screen_data(gui::mini_game_walk, "study_radio"));
  ASSERT_NE(good, nullptr);
  ASSERT_NE(made_settings, nullptr);
  EXPECT_EQ(made_settings->read_rows, 3);
}

// A game won before the player's first press is no game: won when it is made, the screen is
// refused; won on a frame before any press, the screen closes through the close callback (the
// action stays open), the fault named with the key, no completion posted. Won after a press, it
// completes.
TEST_F(MiniGameScreenTest, AGameWonBeforeAnyMoveIsRefused) {
  Start();
  {
    varok::game::logic::test::LogCapture log;
    auto won = std::make_unique<gui::ScopedMiniGameKind>(gui::mini_game_walk, [](const gui::MiniGameMaking&) {
      auto game = std::make_unique<FakeMiniGame>();
      game->finished = true;
      return gui::MadeMiniGame{std::move(game), std::make_shared<FakeSettings>()};
    });
    EXPECT_EQ(gui::make_mini_game_screen(gui::make_mini_game_screen_data(gui::mini_game_walk, "loft_walk")), nullptr);
    EXPECT_TRUE(log.has("won before any move: loft_walk")) << log.text();
  }
  const struct {
    const char* what;
    bool press_first;
  } cases[] = {{"won on a frame of its own", false}, {"won after a press", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto kind = Fake(gui::mini_game_walk);
    std::shared_ptr<gui::MiniGameScreen> screen = Push(gui::mini_game_walk, "loft_walk");
    ASSERT_NE(screen, nullptr);
    posted.clear();
    const int completed_before = completed, closed_before = closed;
    if (c.press_first) Click(*app, 300, 400);
    varok::game::logic::test::LogCapture log;
    made->on_each_update = [this] { made->finished = true; };
    Step(*app, 3);
    if (c.press_first) {
      ASSERT_NE(ContinueWhenComplete(), nullptr);
      EXPECT_EQ(completed, completed_before + 1);
      EXPECT_EQ(posted[16], 1);
      EXPECT_FALSE(log.has("before any move")) << log.text();
    } else {
      Settle(*app, 30);
      EXPECT_TRUE(log.has("The mini-game \"loft_walk\" reports itself won before any move")) << log.text();
      EXPECT_EQ(closed, closed_before + 1);
      EXPECT_EQ(completed, completed_before);
      EXPECT_EQ(posted[16], 0);
      EXPECT_EQ(Top<gui::MiniGameCompleteScreen>(*app), nullptr);
      EXPECT_TRUE(screen->removed());
    }
  }
}

}  // namespace
