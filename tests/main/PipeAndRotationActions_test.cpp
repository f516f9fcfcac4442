// The cellar's pipe game (level 1;3, action 1) and the orchard's rotation puzzle (level 1;2,
// action 2) in the real program, headless on the software path, opened from the campaign map with
// the generator seeded and played with the mouse as a player plays them (past the tutor's lesson
// of each kind, which the win ends): the boards and their turns against golden frames, each
// turn's game action and sound, the complete screen and the action done; one press short leaves each game unfinished, and the close button leaves the
// action open.
#include "minigames/pipe/PipeConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Core/MiniGameType.h"
#include "Core/Session.h"
#include "Gui/screens/MiniGameCompleteScreen.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "Gui/tutor/Tutor.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "main/CampaignScreen.h"
#include "main/MiniGameScreen.h"
#include "main/ScreenData.h"
#include "minigames/pipe/PipeElement.h"
#include "platform/Audio.h"
#include "platform/Random.h"
#include "minigames/puzzle_rotation/PuzzleRotation.h"
#include "minigames/puzzle_rotation/PuzzleRotationElement.h"
#include "logic/LogCapture.h"
#include "support/GameProgram.h"
#include "support/MiniGameRun.h"
#include "support/MiniGameSolutions.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/Sound.h"
#include "support/MixedLoudness.h"
#include "support/ProgramData.h"
#include "support/ScopedEnv.h"

namespace {

namespace gui = varok::game::gui;
namespace core = varok::game::core;
using testing_support::MiniGamePress;

constexpr const char* kCellar = "1;3";
constexpr const char* kOrchard = "1;2";
// The seeds with which the boards below start: the cellar's needs kPipeTurns turns, one of them on
// the middle column's corner at the top; the orchard's is the 3 x 3 grid of seed 7 in the
// scramble's golden table (tests/data/puzzle_rotation/scramble.txt).
constexpr unsigned kPipeSeed = 50;
constexpr size_t kPipeTurns = 5;
constexpr unsigned kRotationSeed = 7;

class PipeAndRotationActionsTest : public testing_support::MiniGameRun {
 protected:
  // The pipe board (4 x 5 pieces of 64 at 352;256) and the rotation grid (3 x 3 cells of 160 at
  // 272;156), each with a margin.
  static constexpr Area kPipeBoard{"pipe_board", 320, 224, 384, 320};
  static constexpr Area kPipeTurning{"pipe_turning", 320, 224, 384, 320};
  static constexpr Area kPipeJoined{"pipe_joined", 320, 224, 384, 320};
  // The complete screen's panel over the board.
  static constexpr Area kPipeComplete{"pipe_complete", 200, 220, 624, 330};
  static constexpr Area kRotationBoard{"rotation_board", 232, 116, 560, 560};
  // The turning cell's quarter of the grid.
  static constexpr Area kRotationTurning{"rotation_turning", 232, 116, 320, 320};

  void TearDown() override {
    // What a test switched for itself goes back for the tests after it in this process.
    varok::gleam::app_config().set<bool>("debug/@disable_auto_mission_complete", false);
    if (music_volume >= 0) varok::gleam::set_music_volume_percent(music_volume);
    platform::AudioDevice::pause(false);
    MiniGameRun::TearDown();
  }

  void Start() {
    app = std::make_unique<testing_support::ProgramInItsFolder>();
    PastTheLogos(*app);
    session = app->game_screen_system()->session_controller()->session();
    listener.set_sender(&session->game_packet_sender());
    for (int id : {16, 19, 21, 22}) listener.subscribe(id, [this, id](varok::game::logic::GameAction&) { ++posted[id]; });
  }
  gui::MiniGameScreen* Open(const char* level, uint32_t action, unsigned seed) {
    platform::srand(seed);
    gui::MiniGameScreen* screen = OpenMiniGameAction(*app, level, action);
    if (screen != nullptr) posted.clear();
    return screen;
  }
  // The tutor's lesson of the kind, taught to its end over the real game.
  bool LessonTaught(int type) {
    return session->campaign_player()->tutor_record_shown(
        static_cast<size_t>(varok::game::tutor_lesson_id::first_mini_game + type));
  }
  bool ActionDone(const char* level, int32_t action) {
    for (const core::LevelActionID& id : session->progress()->done_level_actions())
      if (id.level_id == varok::StrDup(level) && static_cast<int32_t>(id.action_index) == action) return true;
    return false;
  }
  // The presses on the cell under a point first, in their order; the others after.
  static std::vector<MiniGamePress> FirstAt(std::vector<MiniGamePress> presses, int x, int y) {
    std::stable_partition(presses.begin(), presses.end(),
                          [x, y](const MiniGamePress& p) { return p.x == x && p.y == y; });
    return presses;
  }

  std::unique_ptr<testing_support::ProgramInItsFolder> app;
  core::Session* session = nullptr;
  varok::game::logic::GamePacketClient listener;
  std::map<int, int> posted;
  int music_volume = -1;
};

TEST_F(PipeAndRotationActionsTest, TheCellarsPipesAreJoinedTurnByTurn) {
  Start();
  gui::MiniGameScreen* screen = Open(kCellar, 1, kPipeSeed);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* pipes = dynamic_cast<varok::pipe::PipeConnection*>(screen->mini_game());
  ASSERT_NE(pipes, nullptr);
  EXPECT_FALSE(pipes->is_finished());
  ExpectGolden(kPipeBoard);

  // The middle column's corner at the top (row 0, column 2) first.
  const int middle_x = 352 + 2 * 64 + 32;
  const int middle_y = 256 + 32;
  const std::vector<MiniGamePress> presses = FirstAt(testing_support::PipeSolution(*pipes), middle_x, middle_y);
  ASSERT_EQ(presses.size(), kPipeTurns) << "the board's fewest turns";
  ASSERT_EQ(presses[0].x, middle_x);
  ASSERT_EQ(presses[0].y, middle_y);
  // The music silenced, so that what is heard is the game's; the device's own thread would
  // otherwise take the turn's sound before the test listens when a frame runs long.
  music_volume = varok::gleam::music_volume_percent();
  varok::gleam::set_music_volume_percent(0);
  platform::AudioDevice::pause(true);
  for (int i = 0; i < 20; ++i) testing_support::MixedLoudness(2205);
  EXPECT_LT(testing_support::MixedLoudness(2205), 1.0) << "silence before the turn";
  PressAt(*app, presses[0]);
  varok::pipe::PipeElement* middle = pipes->element_at({2, 0});
  EXPECT_EQ(middle->state(), varok::pipe::PipeElement::turning) << "no lift without the 3D device";
  EXPECT_EQ(posted[19], 1) << "game action 19 as the turn starts";
  EXPECT_GT(testing_support::MixedLoudness(2205), 5.0) << "the turn's sound";
  Step(*app, 2);
  ExpectGolden(kPipeTurning);
  WaitAtRest(*app);

  for (size_t i = 1; i < presses.size(); ++i) {
    EXPECT_FALSE(pipes->is_finished()) << i << " turns";
    // Held before the last turn, so that the joined board is seen before the complete screen
    // covers it.
    if (i + 1 == presses.size()) varok::gleam::app_config().set<bool>("debug/@disable_auto_mission_complete", true);
    PressAt(*app, presses[i]);
    EXPECT_EQ(posted[19], static_cast<int>(i) + 1);
    WaitAtRest(*app);
  }
  EXPECT_TRUE(pipes->is_finished());
  // The far tap lights at once, the way's pieces fade in; the tee beside the way stays dark.
  EXPECT_EQ(pipes->element_at({4, 3})->activation(), 255.0f);
  Settle(*app, 15);
  ExpectGolden(kPipeJoined);
  for (const varok::math::Point2<int> way : {varok::math::Point2<int>{1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2},
                                             {0, 3}, {1, 3}, {2, 3}, {3, 3}})
    EXPECT_EQ(pipes->element_at(way)->activation(), 255.0f) << way.x << ";" << way.y;
  EXPECT_EQ(pipes->element_at({3, 0})->activation(), 0.0f);
  EXPECT_EQ(pipes->element_at({0, 0})->activation(), 0.0f) << "the flow never comes back to the first tap";
  varok::gleam::app_config().set<bool>("debug/@disable_auto_mission_complete", false);
  auto* complete = WaitFor<gui::MiniGameCompleteScreen>(*app, 10);
  ASSERT_NE(complete, nullptr) << TopName(*app);
  EXPECT_EQ(posted[16], 1);
  EXPECT_TRUE(LessonTaught(gui::mini_game_pipe));
  Settle(*app, 20);
  ExpectGolden(kPipeComplete);
  ContinueFromComplete(*app, *complete);
  Step(*app, 3);
  EXPECT_TRUE(ActionDone(kCellar, 1));
  // The cellar's next action follows; once it is played the map is back.
  PastTheLesson(*app);
  if (Top<gui::MiniGameScreen>(*app) != nullptr) {
    auto* next = SolveMiniGame(*app);
    ASSERT_NE(next, nullptr);
    ContinueFromComplete(*app, *next);
  }
  EXPECT_NE(WaitFor<gui::CampaignScreen>(*app, 60), nullptr) << TopName(*app);
}

// However the turning pieces start, the cellar's board asks for several turns read from the way,
// never one or two, and can always be joined.
TEST_F(PipeAndRotationActionsTest, TheCellarsBoardNeedsSeveralTurnsWhateverItsStart) {
  Start();
  size_t fewest = SIZE_MAX;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    platform::srand(seed);
    std::shared_ptr<gui::MiniGameScreen> screen =
        gui::make_mini_game_screen(gui::make_mini_game_screen_data(gui::mini_game_pipe, "cellar_pipes"));
    ASSERT_NE(screen, nullptr);
    auto* pipes = dynamic_cast<varok::pipe::PipeConnection*>(screen->mini_game());
    ASSERT_NE(pipes, nullptr);
    ASSERT_FALSE(pipes->is_finished());
    const size_t turns = testing_support::PipeSolution(*pipes).size();
    EXPECT_GE(turns, 4u);
    fewest = std::min(fewest, turns);
  }
  RecordProperty("fewest_turns", static_cast<int>(fewest));
}

TEST_F(PipeAndRotationActionsTest, ThePipesOneTurnShortStayOpenAndCloseLeavesTheActionOpen) {
  Start();
  gui::MiniGameScreen* screen = Open(kCellar, 1, kPipeSeed);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* pipes = dynamic_cast<varok::pipe::PipeConnection*>(screen->mini_game());
  ASSERT_NE(pipes, nullptr);
  std::vector<MiniGamePress> presses = testing_support::PipeSolution(*pipes);
  ASSERT_FALSE(presses.empty());
  presses.pop_back();
  PlayPresses(*app, presses);
  Settle(*app, 30);
  EXPECT_FALSE(pipes->is_finished());
  EXPECT_EQ(Top<gui::MiniGameScreen>(*app), screen);
  EXPECT_EQ(posted[16], 0);
  EXPECT_EQ(posted[19], static_cast<int>(presses.size()));
  CloseMiniGame(*app);
  EXPECT_NE(WaitFor<gui::CampaignScreen>(*app, 60), nullptr) << TopName(*app);
  EXPECT_FALSE(ActionDone(kCellar, 1));
  EXPECT_EQ(session->progress()->level_action_curr_index(varok::StrDup(kCellar)), 1);
  EXPECT_FALSE(LessonTaught(gui::mini_game_pipe)) << "the lesson comes again";
}

TEST_F(PipeAndRotationActionsTest, TheOrchardsPictureIsTurnedUpright) {
  Start();
  gui::MiniGameScreen* screen = Open(kOrchard, 2, kRotationSeed);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* puzzle = dynamic_cast<varok::puzzle_rotation::PuzzleRotation*>(screen->mini_game());
  ASSERT_NE(puzzle, nullptr);
  ExpectGolden(kRotationBoard);
  std::vector<int> rotations;
  for (const auto& cell : puzzle->elements()) rotations.push_back(cell->rotation());
  EXPECT_EQ(rotations, (std::vector<int>{1, 2, 3, 0, 1, 0, 0, 2, 3}));
  const std::vector<MiniGamePress> presses = testing_support::RotationSolution(*puzzle);
  int needed = 0;
  for (const auto& cell : puzzle->elements()) needed += (4 - cell->rotation()) % 4;
  ASSERT_EQ(static_cast<int>(presses.size()), needed);
  ASSERT_GT(needed, 1);
  PressAt(*app, presses[0]);
  Step(*app, 2);
  ExpectGolden(kRotationTurning);
  WaitAtRest(*app);
  EXPECT_EQ(posted[21], 1) << "each press counts as activity";
  for (size_t i = 1; i < presses.size(); ++i) {
    EXPECT_FALSE(puzzle->is_finished());
    PressAt(*app, presses[i]);
    WaitAtRest(*app);
  }
  EXPECT_EQ(posted[21], needed);
  auto* complete = WaitFor<gui::MiniGameCompleteScreen>(*app, 10);
  ASSERT_NE(complete, nullptr) << TopName(*app);
  EXPECT_EQ(posted[16], 1);
  ExpectCompleteWords(*complete, u"The orchard stands upright",
                      u"Every tile is turned the right way: the apple tree and the autumn tree stand in the sun again.");
  EXPECT_TRUE(LessonTaught(gui::mini_game_puzzle_rotation));
  ContinueFromComplete(*app, *complete);
  EXPECT_NE(WaitFor<gui::CampaignScreen>(*app, 60), nullptr) << TopName(*app);
  EXPECT_TRUE(ActionDone(kOrchard, 2));
}

TEST_F(PipeAndRotationActionsTest, ThePictureOnePressShortStaysOpenAndCloseLeavesTheActionOpen) {
  Start();
  gui::MiniGameScreen* screen = Open(kOrchard, 2, kRotationSeed);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* puzzle = dynamic_cast<varok::puzzle_rotation::PuzzleRotation*>(screen->mini_game());
  ASSERT_NE(puzzle, nullptr);
  std::vector<MiniGamePress> presses = testing_support::RotationSolution(*puzzle);
  ASSERT_FALSE(presses.empty());
  presses.pop_back();
  PlayPresses(*app, presses);
  Settle(*app, 30);
  EXPECT_FALSE(puzzle->is_finished());
  EXPECT_EQ(Top<gui::MiniGameScreen>(*app), screen);
  EXPECT_EQ(posted[16], 0);
  CloseMiniGame(*app);
  EXPECT_NE(WaitFor<gui::CampaignScreen>(*app, 60), nullptr) << TopName(*app);
  EXPECT_FALSE(ActionDone(kOrchard, 2));
  EXPECT_EQ(session->progress()->level_action_curr_index(varok::StrDup(kOrchard)), 2);
}

// On the 3D device (GleamAppBase::Is3DAccelerated) a pipe piece lifts before its turn and lowers
// after it, and a picture's cell lifts and settles; on the software path above they turn flat.
TEST_F(PipeAndRotationActionsTest, OnTheDeviceTurnsLiftAndLower) {
  const testing_support::ScopedEnv device = OnTheDevice();
  Start();
  ASSERT_TRUE(app->Is3DAccelerated());
  gui::MiniGameScreen* screen = Open(kCellar, 1, kPipeSeed);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* pipes = dynamic_cast<varok::pipe::PipeConnection*>(screen->mini_game());
  ASSERT_NE(pipes, nullptr);
  varok::pipe::PipeElement& middle = *pipes->element_at({2, 1});
  PressAt(*app, testing_support::MiniGamePress{352 + 2 * 64 + 32, 256 + 64 + 32, false});
  // The states the piece shows, each once, until it rests.
  auto shown = [this](const char* letters, const std::function<int()>& state) {
    std::string seen(1, letters[state()]);
    for (int i = 0; i < 60 && seen.back() != 'I'; ++i) {
      Step(*app);
      if (seen.back() != letters[state()]) seen += letters[state()];
    }
    return seen;
  };
  EXPECT_EQ(shown("IUTD", [&middle] { return middle.state(); }), "UTDI");
  CloseMiniGame(*app);
  ASSERT_NE(WaitFor<gui::CampaignScreen>(*app, 60), nullptr) << TopName(*app);

  screen = Open(kOrchard, 2, kRotationSeed);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* puzzle = dynamic_cast<varok::puzzle_rotation::PuzzleRotation*>(screen->mini_game());
  ASSERT_NE(puzzle, nullptr);
  varok::puzzle_rotation::PuzzleRotationElement& corner = *puzzle->elements()[0];
  PressAt(*app, testing_support::MiniGamePress{272 + 80, 156 + 80, false});
  EXPECT_EQ(shown("IUTS", [&corner] { return corner.state(); }), "UTSI");
  EXPECT_EQ(corner.rotation(), 2) << "from 1, a quarter on";
}

// Settings the games cannot run with, in the program's own document, are reported with their key
// and value when the screen is to be built; no screen opens and the action stays open.
TEST_F(PipeAndRotationActionsTest, SettingsTheGamesCannotRunWithAreRefused) {
  ASSERT_TRUE(testing_support::EditProgramData(program.path(), "logic/levels/mini_games.xml",
                                               "<elements size=\"64;64\"", "<elements"));
  ASSERT_TRUE(testing_support::EditProgramData(program.path(), "logic/levels/mini_games.xml",
                                               "cell_size=\"160;160\"", "cell_size=\"0;160\""));
  Start();
  const struct {
    const char* level;
    uint32_t action;
    int type;
    const char* key;
    const char* reported;
  } cases[] = {
      {kCellar, 1, gui::mini_game_pipe, "cellar_pipes", "pipe/elements/@size = \"\""},
      {kOrchard, 2, gui::mini_game_puzzle_rotation, "orchard_rotation", "orchard_rotation/@cell_size = \"0;160\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    ExpectRefusedFromTheMap(*app, c.level, c.action, c.type, c.key, c.reported);
    EXPECT_FALSE(ActionDone(c.level, static_cast<int32_t>(c.action)));
  }
}

}  // namespace
