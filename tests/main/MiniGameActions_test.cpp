// The demo campaign's fourteen mini-game actions in the real program, headless on the software
// path, opened from the campaign map through its campaign manager: each shows the real mini-game
// screen of its kind and key; the pantry's puzzle solved (action 16, the complete screen
// with its words and sound, the action done) and left by the close button (the action stays open
// and is played again from the map's button); an action whose kind cannot run stays open.
#include "support/MiniGameActions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Core/Campaign.h"
#include "Core/CampaignProgressBase.h"
#include "Core/LevelActionID.h"
#include "Core/MiniGameType.h"
#include "Core/Session.h"
#include "Gui/screens/ConfirmationScreens.h"
#include "Gui/screens/MiniGameCompleteScreen.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "Gui/scene/SpotRenderer.h"
#include "Gui/tutor/TutorTooltip.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/LogCapture.h"
#include "main/CampaignScreen.h"
#include "main/MiniGameScreen.h"
#include "minigames/Gears/Gears.h"
#include "minigames/associations/Associations.h"
#include "minigames/board_recovery/BoardRecovery.h"
#include "minigames/carving/Carving.h"
#include "minigames/combination_lock/CombinationLock.h"
#include "minigames/match_lines/MatchLines.h"
#include "minigames/match_lines/MatchLinesLine.h"
#include "minigames/pick_lock/PickLock.h"
#include "minigames/pipe/PipeConnection.h"
#include "minigames/pipe_move/PipeLeak.h"
#include "minigames/pipe_move/PipeMove.h"
#include "minigames/puzzle/Puzzle.h"
#include "minigames/puzzle_rotation/PuzzleRotation.h"
#include "minigames/radio/Radio.h"
#include "minigames/restore_places/RestorePlaces.h"
#include "minigames/walk/Walk.h"
#include "minigames/walk/WalkCollisions.h"
#include "minigames/walk/WalkPerson.h"
#include "minigames/walk/WalkVision.h"
#include "platform/Random.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/MiniGameBase.h"
#include "src/varok/gleam/Sound.h"
#include "src/varok/gleam/Statics.h"
#include "support/GameProgram.h"
#include "support/MiniGameRun.h"
#include "support/ProgramData.h"

namespace {

namespace core = varok::game::core;
namespace gui = varok::game::gui;
namespace logic = varok::game::logic;
using varok::StrDup;

class MiniGameActionsTest : public testing_support::MiniGameRun {
 protected:
  // A test that edits the campaign has it read afresh, and the next test too.
  void TearDown() override {
    app.reset();
    core::forget_campaign_xml();
    MiniGameRun::TearDown();
  }
  // The program on the map; with `town` the harbour's levels are done and the map shows the town.
  void Start(bool town = false) {
    app = std::make_unique<testing_support::ProgramInItsFolder>();
    ToTheMainMenu(*app);
    PlayThroughProgress(*app, town ? std::initializer_list<const char*>{"0;0", "0;1"}
                                   : std::initializer_list<const char*>{"0;0"});
    PlayToTheMap(*app);
    session = app->game_screen_system()->session_controller()->session();
    listener.set_sender(&session->game_packet_sender());
    listener.subscribe(16, [this](logic::GameAction&) { ++completions; });
  }
  core::CampaignProgressBase& Progress() { return *session->progress(); }
  bool Done(const char* level, uint32_t index) {
    const std::vector<core::LevelActionID>& done = Progress().done_level_actions();
    return std::find(done.begin(), done.end(), core::LevelActionID(StrDup(level), index)) != done.end();
  }

  std::unique_ptr<testing_support::ProgramInItsFolder> app;
  core::Session* session = nullptr;
  logic::GamePacketClient listener;
  int completions = 0;
};

template <class Kind>
bool OfKind(varok::gleam::MiniGameBase* game) {
  return dynamic_cast<Kind*>(game) != nullptr;
}

// Every mini-game action of the demo campaign, opened from the map, shows the real screen of its
// kind and key, with the game of its kind; its close button leaves it open.
TEST_F(MiniGameActionsTest, EachOfTheFourteenActionsOpensTheRealScreen) {
  const struct {
    const char* level;
    uint32_t index;
    int type;
    const char* key;
    bool (*of_kind)(varok::gleam::MiniGameBase*);
  } cases[] = {
      {"1;0", 1, gui::mini_game_puzzle, "pantry_puzzle", OfKind<varok::puzzle::Puzzle>},
      {"1;0", 2, gui::mini_game_restore_places, "pantry_places", OfKind<varok::restore_places::RestorePlaces>},
      {"1;1", 2, gui::mini_game_radio, "study_radio", OfKind<varok::radio::Radio>},
      {"1;1", 3, gui::mini_game_associations, "study_associations", OfKind<varok::associations::Associations>},
      {"1;2", 1, gui::mini_game_match_lines, "orchard_match_lines", OfKind<varok::match_lines::MatchLines>},
      {"1;2", 2, gui::mini_game_puzzle_rotation, "orchard_rotation", OfKind<varok::puzzle_rotation::PuzzleRotation>},
      {"1;3", 1, gui::mini_game_pipe, "cellar_pipes", OfKind<varok::pipe::PipeConnection>},
      {"1;3", 2, gui::mini_game_pipe_move, "cellar_pipe_move", OfKind<varok::pipe_move::PipeMove>},
      {"2;0", 1, gui::mini_game_gears, "attic_gears", OfKind<varok::gears::Gears>},
      {"2;0", 2, gui::mini_game_combination_lock, "attic_lock", OfKind<varok::combination_lock::CombinationLock>},
      {"2;1", 1, gui::mini_game_pick_lock, "twins_pick_lock", OfKind<varok::pick_lock::PickLock>},
      {"2;1", 2, gui::mini_game_carving, "twins_carving", OfKind<varok::carving::Carving>},
      {"2;2", 1, gui::mini_game_walk, "loft_walk", OfKind<varok::walk::Walk>},
      {"2;2", 2, gui::mini_game_board_recovery, "loft_board", OfKind<varok::board_recovery::BoardRecovery>},
  };
  varok::game::logic::test::LogCapture log;
  Start();
  std::vector<int> types;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    gui::MiniGameScreen* screen = OpenMiniGameAction(*app, c.level, c.index);
    ASSERT_NE(screen, nullptr) << TopName(*app);
    EXPECT_EQ(screen->mini_game_type(), c.type);
    EXPECT_EQ(screen->key(), c.key);
    // The jigsaw's pieces scatter to the screen's edges, so its close button lies apart; the lock
    // and the associations place their check buttons on screens of their own, the carving its
    // instruments and its fresh tablet's button.
    EXPECT_EQ(screen->skin_path(), c.type == gui::mini_game_puzzle             ? "menu/PuzzleScreen"
                                   : c.type == gui::mini_game_combination_lock ? "menu/LockScreen"
                                   : c.type == gui::mini_game_associations     ? "menu/AssociationsScreen"
                                   : c.type == gui::mini_game_radio            ? "menu/RadioScreen"
                                   : c.type == gui::mini_game_carving          ? "menu/CarvingScreen"
                                   : c.type == gui::mini_game_pipe_move        ? "menu/PipeMoveScreen"
                                                                               : "menu/MiniGameScreen");
    EXPECT_TRUE(c.of_kind(screen->mini_game())) << "the game of its type's row";
    EXPECT_EQ(Progress().level_id_curr().str(), c.level);
    EXPECT_EQ(Progress().level_action_curr_index(StrDup(c.level)), static_cast<int32_t>(c.index));
    types.push_back(c.type);
    CloseMiniGame(*app);
    Step(*app, 2);
    ASSERT_NE(Top<gui::CampaignScreen>(*app), nullptr) << TopName(*app);
    EXPECT_FALSE(Done(c.level, c.index));
    EXPECT_TRUE(Progress().level_id_curr().empty()) << "the level is left";
  }
  std::sort(types.begin(), types.end());
  types.erase(std::unique(types.begin(), types.end()), types.end());
  EXPECT_EQ(types.size(), 14u) << "every kind but the painter";
  EXPECT_EQ(completions, 0);
  for (const char* fault : {"Not exists", "No normal.font", "cannot run", "Could not load"})
    EXPECT_FALSE(log.has(fault)) << fault;
}

// The pantry's puzzle: the jigsaw's screen (its table, close button, no bar); solved by dragging
// every piece home: action 16 once, the complete screen with "menu/ObjectComplete"'s words and the
// complete sound; its continue marks the action done and the level goes on to its restore places.
TEST_F(MiniGameActionsTest, ThePantrysPuzzleSolved) {
  Start();
  platform::srand(1);
  gui::MiniGameScreen* puzzle = OpenMiniGameAction(*app, "1;0", 1);
  ASSERT_NE(puzzle, nullptr) << TopName(*app);
  EXPECT_TRUE(Done("1;0", 0)) << "the game before it";
  EXPECT_EQ(puzzle->progress_shown(), 0.0f);
  Step(*app, 4);
  ExpectGolden(Area{"mini_game_pantry_puzzle", 0, 0, kWidth, kHeight});
  EXPECT_EQ(completions, 0);

  gui::MiniGameCompleteScreen* complete = SolveMiniGame(*app);
  ASSERT_NE(complete, nullptr) << TopName(*app);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(complete->title().text(), u"The picture is whole");
  EXPECT_EQ(complete->text().text(), u"Every piece sits where it belongs: the pantry's old painting is itself again.");
  EXPECT_NE(puzzle->complete_sound(), varok::gleam::no_sound_id);
  EXPECT_FALSE(Done("1;0", 1)) << "done once the complete screen is confirmed";
  Settle(*app, 20);
  ExpectGolden(Area{"mini_game_pantry_complete", 0, 0, kWidth, kHeight});
  ClickControl(*app, complete->continue_button());
  Step(*app, 2);
  EXPECT_TRUE(Done("1;0", 1));
  EXPECT_EQ(completions, 1);
  auto* places = Top<gui::MiniGameScreen>(*app);
  PastTheLesson(*app);
  places = Top<gui::MiniGameScreen>(*app);
  ASSERT_NE(places, nullptr) << TopName(*app);
  EXPECT_EQ(places->key(), "pantry_places");
  EXPECT_EQ(places->mini_game()->pause_count(), 0);
  CloseMiniGame(*app);
  Step(*app, 2);
  ASSERT_NE(Top<gui::CampaignScreen>(*app), nullptr) << TopName(*app);
  EXPECT_FALSE(Done("1;0", 2));
  EXPECT_FALSE(Progress().level_info(StrDup("1;0")).complete);
}

// Left by its close button the puzzle is not done, nothing is posted, and the pantry's button on
// the map plays it again.
TEST_F(MiniGameActionsTest, ThePantrysPuzzleClosedStaysOpen) {
  Start(true);
  gui::MiniGameScreen* puzzle = OpenMiniGameAction(*app, "1;0", 1);
  ASSERT_NE(puzzle, nullptr) << TopName(*app);
  Settle(*app, 10);
  const float played = puzzle->mini_game()->play_time();
  EXPECT_GT(played, 0.0f);
  CloseMiniGame(*app);
  Step(*app, 2);
  gui::CampaignScreen* map = Top<gui::CampaignScreen>(*app);
  ASSERT_NE(map, nullptr) << TopName(*app);
  EXPECT_FALSE(Done("1;0", 1));
  EXPECT_TRUE(Done("1;0", 0));
  EXPECT_EQ(completions, 0);
  ExpectGolden(Area{"mini_game_pantry_closed", 0, 0, kWidth, kHeight});

  Choose(*app, "1;0");
  Step(*app, 2);
  PastTheLesson(*app);
  auto* again = Top<gui::MiniGameScreen>(*app);
  ASSERT_NE(again, nullptr) << TopName(*app);
  EXPECT_EQ(again->key(), "pantry_puzzle");
  EXPECT_EQ(Progress().level_action_curr_index(StrDup("1;0")), 1);
}

// The orchard's match-lines game (1;2, action 1) starts from this seed on the board of the golden
// table's seed 4 (tests/data/match_lines/fills.txt), whose moves, as the hint scan finds them,
// consume three elements each, none of them a cascade.
constexpr unsigned kMatchLinesSeed = 4;

std::vector<int> BoardTypes(const varok::match_lines::MatchLines& game) {
  std::vector<int> types;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) types.push_back(game.type_at({x, y}));
  return types;
}

// The orchard's match-lines game with the generator seeded: the board against its golden frame;
// the hint scan's move dragged by whole cells: the run vanishes (game action 20), the elements
// above fall and new ones drop in, the bar glides after the count; thirty fruits fill it, five
// moves and eight consumptions here, and the complete screen comes once it stands at 1; its
// continue marks the action done.
TEST_F(MiniGameActionsTest, TheOrchardsMatchLinesFilledBySeveralMoves) {
  Start();
  int consumptions = 0;
  listener.subscribe(20, [&consumptions](logic::GameAction&) { ++consumptions; });
  platform::srand(kMatchLinesSeed);
  gui::MiniGameScreen* screen = OpenMiniGameAction(*app, "1;2", 1);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  EXPECT_TRUE(Done("1;2", 0)) << "the game before it";
  auto* game = dynamic_cast<varok::match_lines::MatchLines*>(screen->mini_game());
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(BoardTypes(*game), (std::vector<int>{3, 3, 2, 3, 0, 1, 2, 2, 0, 3, 2, 3, 1, 3, 1, 2, 0, 3,
                                                  2, 0, 3, 2, 2, 0, 0, 2, 0, 0, 1, 3, 3, 0, 0, 1, 3, 1}));
  ExpectGolden(Area{"match_lines_board", 280, 152, 464, 464});
  // The lesson speaks of the bar before a fruit is gathered: its casing stands empty on the
  // screen, every opaque pixel of the picture drawn over the bar there as it is.
  {
    EXPECT_EQ(game->consumed_count(), 0u);
    const testing_support::PngPicture patch = testing_support::ReadPng(program / "data/gui/MiniGames/progress_patch.png");
    ASSERT_EQ(patch.width, kWidth);
    ASSERT_EQ(patch.height, kHeight);
    const std::unique_ptr<Gleam::MemoryImage> frame = Frame();
    int opaque = 0, shown = 0;
    for (size_t i = 0; i < patch.pixels.size(); ++i) {
      if ((patch.pixels[i] >> 24) != 0xFF) continue;
      ++opaque;
      shown += (frame->GetBits()[i] | 0xFF000000u) == patch.pixels[i];
    }
    EXPECT_GT(opaque, 1000);
    EXPECT_EQ(shown, opaque) << "the empty bar's casing";
  }

  const std::optional<testing_support::MiniGameDrag> drag = testing_support::MatchLinesMoveDrag(*game);
  ASSERT_TRUE(drag.has_value());
  const auto origin = screen->control().absolute_position();
  Drag(*app, origin.x + drag->from_x, origin.y + drag->from_y, origin.x + drag->to_x, origin.y + drag->to_y, 4);
  EXPECT_TRUE(game->consuming()) << "the released line came to rest on a run";
  bool fell = false;
  for (int i = 0; i < 60 && game->consumed_count() == 0; ++i) Step(*app);
  EXPECT_EQ(game->consumed_count(), 3u);
  EXPECT_EQ(consumptions, 1);
  for (const auto& line : game->lines()) fell = fell || !line->user_line();
  EXPECT_TRUE(fell) << "the elements above fall";
  Step(*app, 2);
  EXPECT_GT(screen->progress_shown(), 0.0f);
  EXPECT_LT(screen->progress_shown(), 3.0f / 30) << "the bar glides";
  WaitAtRest(*app);
  for (int v : BoardTypes(*game)) EXPECT_GE(v, 0) << "the board is full again";

  EXPECT_EQ(PlayMatchLines(*app, *screen), 4);
  EXPECT_EQ(game->consumed_count(), 30u);
  EXPECT_EQ(consumptions, 8);
  auto* complete = WaitFor<gui::MiniGameCompleteScreen>(*app, 10);
  ASSERT_NE(complete, nullptr) << TopName(*app);
  EXPECT_EQ(screen->progress_shown(), 1.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(Done("1;2", 1));
  ContinueFromComplete(*app, *complete);
  Step(*app, 2);
  EXPECT_TRUE(Done("1;2", 1));
}

// Drags that make no run, half a cell past a cell along a row and back along a column, slide back
// with the settling sound and leave the board and the bar as they were. A board without a move
// brings the shuffle question over the paused game; its OK fills the board anew and the game runs
// on. The close button leaves the action open.
TEST_F(MiniGameActionsTest, TheOrchardsMatchLinesDragsWithoutARunSlideBackAndAStuckBoardIsShuffled) {
  Start();
  platform::srand(kMatchLinesSeed);
  gui::MiniGameScreen* screen = OpenMiniGameAction(*app, "1;2", 1);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* game = dynamic_cast<varok::match_lines::MatchLines*>(screen->mini_game());
  ASSERT_NE(game, nullptr);
  std::vector<std::string> heard;
  game->set_sound_player([&heard](const std::string& path) {
    heard.push_back(path);
    varok::gleam::play_sound(path, false, true);
  });
  const std::vector<int> before = BoardTypes(*game);
  const int cell = game->cell_size().x;
  const int x = 296 + cell / 2;
  const int y = 168 + 2 * cell + cell / 2;
  for (const testing_support::MiniGameDrag drag : {testing_support::MiniGameDrag{x, y, x + cell + cell / 2, y},
                                                   testing_support::MiniGameDrag{x, y, x, y - 2 * cell - cell / 2}}) {
    heard.clear();
    DragInGame(*app, drag);
    EXPECT_EQ(BoardTypes(*game), before);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "data//sound//game//match_lines//line_attaching"), 1);
  }
  Step(*app, 5);
  EXPECT_EQ(game->consumed_count(), 0u);
  EXPECT_EQ(screen->progress_shown(), 0.0f);

  std::vector<int> stuck;
  // Each kind alternates with another along both axes: no slide makes a run.
  for (int row = 0; row < 6; ++row)
    for (int column = 0; column < 6; ++column) stuck.push_back(column % 2 + 2 * (row % 2));
  game->set_board(stuck);
  Step(*app, 2);
  auto* question = Top<gui::MatchLinesNeedShuffleScreen>(*app);
  ASSERT_NE(question, nullptr) << TopName(*app);
  EXPECT_TRUE(game->paused());
  Settle(*app, 20);
  ClickControl(*app, question->ok_button());
  Step(*app, 2);
  EXPECT_EQ(Top<gui::MiniGameScreen>(*app), screen);
  EXPECT_EQ(game->pause_count(), 0);
  EXPECT_NE(BoardTypes(*game), stuck);
  EXPECT_TRUE(game->find_move().has_value());
  CloseMiniGame(*app);
  Step(*app, 2);
  ASSERT_NE(Top<gui::CampaignScreen>(*app), nullptr) << TopName(*app);
  EXPECT_FALSE(Done("1;2", 1));
  EXPECT_EQ(completions, 0);
}

// An action whose kind cannot run, the painter or a type the table lacks, shows no screen: the
// refusal is reported, the map stays, and the action stays open.
TEST_F(MiniGameActionsTest, AnActionWhoseKindCannotRunStaysOpen) {
  for (const char* kind : {"painter", "chess"}) {
    SCOPED_TRACE(kind);
    ASSERT_TRUE(testing_support::EditProgramData(program.path(), "logic/levels/campaign.xml",
                                                 kind == std::string("painter") ? "mini_game_type=\"puzzle\""
                                                                                : "mini_game_type=\"painter\"",
                                                 std::string("mini_game_type=\"") + kind + "\""));
    core::forget_campaign_xml();
    varok::game::logic::test::LogCapture log;
    Start();
    EXPECT_EQ(OpenMiniGameAction(*app, "1;0", 1), nullptr);
    ASSERT_NE(Top<gui::CampaignScreen>(*app), nullptr) << TopName(*app);
    EXPECT_TRUE(log.has("The mini-game \"pantry_puzzle\"")) << log.text();
    EXPECT_TRUE(Done("1;0", 0));
    EXPECT_FALSE(Done("1;0", 1));
    EXPECT_EQ(completions, 0);
    listener.disconnect_all();
    app.reset();
  }
}

// The cellar's pipe move from the map: the begin and end pieces in place, the five loose pieces
// scattered by the seed; each laid home and welded, the test switched on: no leak, action 16 and
// the complete screen, whose continue marks the action done.
TEST_F(MiniGameActionsTest, TheCellarsPipeMoveWeldedAndTested) {
  varok::game::logic::test::LogCapture log;
  Start();
  platform::srand(1);
  gui::MiniGameScreen* screen = OpenMiniGameAction(*app, "1;3", 2);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* pipe = dynamic_cast<varok::pipe_move::PipeMove*>(screen->mini_game());
  ASSERT_NE(pipe, nullptr);
  ASSERT_EQ(pipe->elements().size(), 7u);
  ASSERT_TRUE(pipe->begin_element() && pipe->end_element());
  EXPECT_TRUE(pipe->begin_element()->fixed() && pipe->end_element()->fixed());
  EXPECT_EQ(std::count_if(pipe->elements().begin(), pipe->elements().end(), [](const auto& e) { return e->attached(); }),
            2);
  Step(*app, 2);
  ExpectGolden(Area{"mini_game_cellar_pipe_move", 0, 0, kWidth, kHeight});

  gui::MiniGameCompleteScreen* complete = SolveMiniGame(*app);
  ASSERT_NE(complete, nullptr) << TopName(*app) << PipeStates(*pipe);
  EXPECT_TRUE(pipe->leaks().empty());
  EXPECT_EQ(completions, 1);
  ExpectCompleteWords(*complete, u"The bucket fills",
                      u"Every pipe is welded from the cistern to the tap, and the water runs into the bucket.");
  ClickControl(*app, complete->continue_button());
  Step(*app, 2);
  EXPECT_TRUE(Done("1;3", 2));
  EXPECT_FALSE(log.has("EXPECT")) << log.text();
}

// The test with the piece next to the end left out: action 47 and the pipe-test lesson, water
// dripping from the one open end; switched off, the drops are gone; closed, the action stays open.
TEST_F(MiniGameActionsTest, TheCellarsPipeMoveWithAPieceMissingLeaks) {
  varok::game::logic::test::LogCapture log;
  Start();
  platform::srand(1);
  int tests = 0;
  listener.subscribe(47, [&tests](logic::GameAction&) { ++tests; });
  // The lessons keep ten seconds of play apart; the welds take four, and waiting out the rest
  // would only cost frames.
  const char* kInterval = "tutor/@teach_time_interval_min";
  const float interval = varok::gleam::app_config().get<float>(kInterval, 10.0f);
  varok::gleam::app_config().set<float>(kInterval, 1.0f);
  varok::gleam::app_config().sync_values();
  gui::MiniGameScreen* screen = OpenMiniGameAction(*app, "1;3", 2);
  varok::gleam::app_config().set<float>(kInterval, interval);
  varok::gleam::app_config().sync_values();
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* pipe = dynamic_cast<varok::pipe_move::PipeMove*>(screen->mini_game());
  ASSERT_NE(pipe, nullptr);
  const auto homes = testing_support::PipeHomes(*pipe);
  const varok::pipe_move::PipeMoveElement* left_out = nullptr;
  for (const auto& [piece, home] : homes)
    if (home.joints == 1) left_out = piece;  // the last one found: the end's neighbour
  ASSERT_NE(left_out, nullptr);
  WeldPipePieces(*app, *screen, *pipe, left_out);
  ClickControl(*app, screen->test_check_button());
  EXPECT_TRUE(pipe->testing());
  EXPECT_FALSE(pipe->is_finished());
  EXPECT_EQ(tests, 1);
  ASSERT_EQ(pipe->leaks().size(), 1u) << "the open end of the welded chain";
  for (int i = 0; i < 10 && Top<gui::EmptyScreen>(*app) == nullptr; ++i) Step(*app);
  auto* veil = Top<gui::EmptyScreen>(*app);
  ASSERT_NE(veil, nullptr) << "the pipe-test lesson: " << TopName(*app);
  ASSERT_FALSE(veil->tooltips().empty());
  EXPECT_EQ(veil->tooltips()[0]->text_control().text(),
            u"Water leaks where the pipe is open. A dull piece is loose, even where it looks in place: pick it up "
            u"and set it down beside its shining neighbour.");
  PastTheLesson(*app);
  Step(*app, 6);
  EXPECT_FALSE(pipe->leaks().front()->drops().empty());
  const varok::pipe_move::Point2I open = pipe->leaks().front()->start();
  ExpectGolden(Area{"mini_game_cellar_pipe_move_leak", open.x - 60, open.y - 80, 160, 160});

  ClickControl(*app, screen->test_check_button());
  EXPECT_FALSE(pipe->testing());
  EXPECT_TRUE(pipe->leaks().empty());
  CloseMiniGame(*app);
  Step(*app, 2);
  ASSERT_NE(Top<gui::CampaignScreen>(*app), nullptr) << TopName(*app);
  EXPECT_FALSE(Done("1;3", 2));
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(log.has("EXPECT")) << log.text();
}

// The pipe's two fixed ends, the cistern it leaves and the tap it ends in, lie well inside the
// window: nothing of either is cut by the screen's edge.
TEST_F(MiniGameActionsTest, TheCellarsPipeBeginsAndEndsInsideTheWindow) {
  Start();
  gui::MiniGameScreen* screen = OpenMiniGameAction(*app, "1;3", 2);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* pipe = dynamic_cast<varok::pipe_move::PipeMove*>(screen->mini_game());
  ASSERT_NE(pipe, nullptr);
  const auto origin = screen->control().absolute_position();
  constexpr int kMargin = 32;
  for (const auto& end : {pipe->begin_element(), pipe->end_element()}) {
    ASSERT_TRUE(end && end->image());
    Gleam::MemoryImage& image = *end->image();
    int left = kWidth, top = kHeight, right = 0, bottom = 0;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x)
        if ((image.GetBits()[y * image.Width() + x] >> 24) >= 10) {
          const varok::pipe_move::Point2I at = end->screen_position() + varok::pipe_move::Point2I{x, y};
          left = std::min(left, origin.x + at.x);
          top = std::min(top, origin.y + at.y);
          right = std::max(right, origin.x + at.x + 1);
          bottom = std::max(bottom, origin.y + at.y + 1);
        }
    const char* which = end == pipe->begin_element() ? "the begin" : "the end";
    EXPECT_GE(left, kMargin) << which;
    EXPECT_GE(top, kMargin) << which;
    EXPECT_LE(right, kWidth - kMargin) << which;
    EXPECT_LE(bottom, kHeight - kMargin) << which;
  }
}

// A piece set down a few pixels off its place before its neighbour is welded stays loose when the
// neighbour comes (only a piece lying exactly in place is welded with it), and shows it: it is
// drawn dull, at most two thirds as bright as the welded neighbour beside it, until it is set
// down again where it glides in.
TEST_F(MiniGameActionsTest, TheCellarsPieceNearItsPlaceStaysLooseAndLooksIt) {
  Start();
  platform::srand(1);
  gui::MiniGameScreen* screen = OpenMiniGameAction(*app, "1;3", 2);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* pipe = dynamic_cast<varok::pipe_move::PipeMove*>(screen->mini_game());
  ASSERT_NE(pipe, nullptr);
  using varok::pipe_move::PipeMoveElement;
  using varok::pipe_move::Point2I;
  const auto homes = testing_support::PipeHomes(*pipe);
  // A piece two joints from a fixed end and the one between them, next to the fixed end.
  const PipeMoveElement* far = nullptr;
  const PipeMoveElement* near = nullptr;
  Point2I far_home, near_home;
  const auto touching = [](const PipeMoveElement& a, Point2I at, const PipeMoveElement& b, Point2I bt) {
    return at.x <= bt.x + b.image()->Width() && bt.x <= at.x + a.image()->Width() &&
           at.y <= bt.y + b.image()->Height() && bt.y <= at.y + a.image()->Height();
  };
  for (const auto& [p, home] : homes)
    for (const auto& [q, next] : homes)
      if (far == nullptr && home.joints == 2 && next.joints == 1 && touching(*p, home.corner, *q, next.corner)) {
        far = p;
        far_home = home.corner;
        near = q;
        near_home = next.corner;
      }
  ASSERT_NE(far, nullptr);
  // Set down three pixels off its place, away from the neighbour's.
  const Point2I off{far_home.x < near_home.x ? -3 : 3, 2};
  DragPipePiece(*app, *screen, *pipe, *far, far_home + off);
  ASSERT_EQ(far->screen_position(), far_home + off);
  DragPipePiece(*app, *screen, *pipe, *near, near_home);
  WaitForPipeWelds(*app, *pipe);
  ASSERT_TRUE(near->attached()) << PipeStates(*pipe);
  EXPECT_FALSE(far->attached()) << "not lying exactly in place";
  Step(*app, 30);  // the tints' fades

  // How bright a piece is drawn against its own picture: the middle of the shares of its opaque
  // pixels' channels in the frame.
  const auto origin = screen->control().absolute_position();
  const auto brightness = [&origin](const PipeMoveElement& piece, Gleam::MemoryImage& frame) {
    std::vector<float> shares;
    Gleam::MemoryImage& image = *piece.image();
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) {
        const uint32_t own = image.GetBits()[y * image.Width() + x];
        const Point2I at = piece.screen_position() + Point2I{x, y};
        if ((own >> 24) != 0xFF || at.x < 0 || at.y < 0 || at.x >= kWidth || at.y >= kHeight) continue;
        const uint32_t drawn = frame.GetBits()[(origin.y + at.y) * kWidth + origin.x + at.x];
        int own_sum = 0, drawn_sum = 0;
        for (int shift : {0, 8, 16}) {
          own_sum += static_cast<int>(own >> shift & 0xFF);
          drawn_sum += static_cast<int>(drawn >> shift & 0xFF);
        }
        if (own_sum > 0) shares.push_back(static_cast<float>(drawn_sum) / static_cast<float>(own_sum));
      }
    if (shares.empty()) return 0.0f;
    std::nth_element(shares.begin(), shares.begin() + static_cast<std::ptrdiff_t>(shares.size() / 2), shares.end());
    return shares[shares.size() / 2];
  };
  const std::unique_ptr<Gleam::MemoryImage> frame = Frame();
  const float loose = brightness(*far, *frame);
  const float welded = brightness(*near, *frame);
  EXPECT_GT(welded, 0.85f);
  EXPECT_LE(loose, welded * 2 / 3) << "loose " << loose << ", welded " << welded;

  // Picked up and set down by its place again, it glides in, is welded and shines.
  DragPipePiece(*app, *screen, *pipe, *far, far_home);
  WaitForPipeWelds(*app, *pipe);
  EXPECT_TRUE(far->attached()) << PipeStates(*pipe);
  Step(*app, 30);
  EXPECT_GT(brightness(*far, *Frame()), 0.85f);
}

// The loft's walk from the map: the room with the hero at its start and the two guards on their
// patrols, each field of view cut by a wall; the button held with the mouse on the way round the
// partition's end leads the hero along the walls to the goal: action 16, the complete screen, and
// its continue marks the action done.
TEST_F(MiniGameActionsTest, TheLoftsWalkLedToTheGoal) {
  Start();
  gui::MiniGameScreen* screen = OpenMiniGameAction(*app, "2;2", 1);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* walk = dynamic_cast<varok::walk::Walk*>(screen->mini_game());
  ASSERT_NE(walk, nullptr);
  ASSERT_EQ(walk->persons().size(), 3u) << "the hero and two guards";
  EXPECT_EQ(walk->hero()->position(), (varok::walk::Vec2{140, 620}));
  for (size_t i = 1; i < 3; ++i) {
    const varok::walk::WalkPerson& guard = *walk->persons()[i];
    EXPECT_GT(varok::walk::WalkVision::build_triangles(guard.position(), guard.angle(), 280, 260,
                                                       walk->collisions().segments()),
              3)
        << "guard " << i << "'s field is cut";
  }
  ExpectGolden(Area{"mini_game_loft_walk", 0, 0, kWidth, kHeight});

  gui::MiniGameCompleteScreen* complete = SolveMiniGame(*app);
  ASSERT_NE(complete, nullptr) << TopName(*app);
  EXPECT_EQ(completions, 1);
  Settle(*app, 20);
  ExpectGolden(Area{"mini_game_loft_walk_complete", 0, 0, kWidth, kHeight});
  ClickControl(*app, complete->continue_button());
  Step(*app, 2);
  EXPECT_TRUE(Done("2;2", 1));
}

// The loft's walk teaches first that a guard's sight sends the hero back. The guards watch the
// short way through the doorway: led along it without waiting, the hero is seen, sent back to
// the start with a ring where it was seen and the words that say so, and never arrives; the way
// round the guards, up the left room and through the top gap, wins.
TEST_F(MiniGameActionsTest, TheLoftsShortWayIsSeenAndTheWayRoundTheGuardsWins) {
  Start();
  gui::ScreenSystem& screens = *app->game_screen_system();
  if (auto opened = gui::open_mini_game_action(screens, MapOnTop(*app).campaign_manager(), "2;2", 1))
    screens.session_controller()->push_modal_screen(opened);
  for (int i = 0; i < 10 && Top<gui::EmptyScreen>(*app) == nullptr; ++i) Step(*app);
  auto* veil = Top<gui::EmptyScreen>(*app);
  ASSERT_NE(veil, nullptr) << "the walk's lesson: " << TopName(*app);
  ASSERT_FALSE(veil->tooltips().empty());
  EXPECT_NE(veil->tooltips()[0]->text_control().text().find(u"sends you back to the start"), std::u16string::npos);
  ExpectGolden(Area{"mini_game_loft_walk_lesson", 0, 0, kWidth, kHeight});
  PastTheLesson(*app);
  gui::MiniGameScreen* screen = Top<gui::MiniGameScreen>(*app);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* walk = dynamic_cast<varok::walk::Walk*>(screen->mini_game());
  ASSERT_NE(walk, nullptr);
  using varok::walk::Vec2;
  const Vec2 start = walk->hero()->position();
  const std::vector<Vec2> short_way = testing_support::WalkRoute(*walk);
  const testing_support::WalkWatchedCells watched = testing_support::WalkWatched(*walk);
  const std::vector<Vec2> round = testing_support::WalkRoute(*walk, &watched);
  ASSERT_FALSE(short_way.empty());
  ASSERT_FALSE(round.empty()) << "a way no guard can see";
  auto length = [&start](const std::vector<Vec2>& way) {
    float total = 0;
    Vec2 at = start;
    for (const Vec2& p : way) {
      total += (p - at).length();
      at = p;
    }
    return total;
  };
  EXPECT_LT(length(short_way) + 50, length(round)) << "the short way is the one a player tries first";

  WalkTheRoute(*app, *walk, short_way, 200, [walk] { return walk->times_sent_back() > 0; });
  ASSERT_EQ(walk->times_sent_back(), 1) << "seen on the short way";
  EXPECT_EQ(walk->hero()->position(), start);
  Step(*app, 3);
  ExpectGolden(Area{"mini_game_loft_walk_seen", 0, 0, kWidth, kHeight});
  EXPECT_FALSE(walk->is_finished());
  EXPECT_EQ(Top<gui::MiniGameScreen>(*app), screen);

  const int seen_before = walk->times_sent_back();
  WalkTheRoute(*app, *walk, round);
  EXPECT_EQ(walk->times_sent_back(), seen_before) << "nobody saw the way round";
  ASSERT_NE(Top<gui::MiniGameCompleteScreen>(*app), nullptr) << TopName(*app);
  EXPECT_EQ(completions, 1);
}

// With cheating on, the arrow keys steer the walker (injected key messages read from the screen's
// input): up walks him the way he faces, left turns him counterclockwise on the screen. Then the
// button held with the mouse behind the partition: he stops on the wall's edge, short of the
// goal, and the game goes on; the close button leaves the action open.
TEST_F(MiniGameActionsTest, TheLoftsWalkSteeredThenHeldBehindAWallThenClosed) {
  Start();
  gui::MiniGameScreen* screen = OpenMiniGameAction(*app, "2;2", 1);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* walk = dynamic_cast<varok::walk::Walk*>(screen->mini_game());
  ASSERT_NE(walk, nullptr);
  const varok::walk::WalkHero& hero = *walk->hero();
  varok::gleam::app_config().set<bool>("debug/@cheating", true);
  const float facing = hero.angle();
  EXPECT_NEAR(facing, 3 * 1.5707964f, 1e-3f) << "up the screen";
  HoldKey(*app, platform::VK_UP, 4);
  EXPECT_NEAR(hero.position().x, 140, 0.05f);
  EXPECT_LT(hero.position().y, 620 - 30) << "a few steps up";
  HoldKey(*app, platform::VK_LEFT, 4);
  varok::gleam::app_config().set<bool>("debug/@cheating", false);
  EXPECT_LT(hero.angle(), facing - 0.1f);
  EXPECT_GT(hero.angle(), facing - 0.66f * 3.1415927f * 0.032f * 6);

  const float y = hero.position().y;
  const auto origin = screen->control().absolute_position();
  const uint32_t behind = static_cast<uint32_t>(((origin.y + static_cast<int>(y)) << 16) | (origin.x + 700));
  platform::send_message(app->GetMainWindow(), platform::WM_MOUSEMOVE, 0, behind);
  platform::send_message(app->GetMainWindow(), platform::WM_LBUTTONDOWN, 1, behind);
  Settle(*app, 40);
  EXPECT_NEAR(hero.position().x, 480 - hero.radius(), 0.01f) << "on the partition's edge";
  EXPECT_NEAR(hero.position().y, static_cast<float>(static_cast<int>(y)), 0.5f) << "level with the mouse";
  platform::send_message(app->GetMainWindow(), platform::WM_LBUTTONUP, 0, behind);
  Step(*app, 2);
  EXPECT_FALSE(walk->is_finished());
  EXPECT_EQ(Top<gui::MiniGameScreen>(*app), screen);
  CloseMiniGame(*app);
  Step(*app, 2);
  ASSERT_NE(Top<gui::CampaignScreen>(*app), nullptr) << TopName(*app);
  EXPECT_FALSE(Done("2;2", 1));
  EXPECT_EQ(completions, 0);
}

// A marking mask of another size than the pipe picture, in the program's own document: the pieces
// cannot be marked, the refusal names the key and the mask when the screen is to be built (from
// the data made on the loader thread too), no screen opens and the action stays open.
TEST_F(MiniGameActionsTest, TheCellarsPipeMoveWithAMaskOfAnotherSizeIsRefused) {
  ASSERT_TRUE(testing_support::EditProgramData(program.path(), "logic/levels/mini_games.xml",
                                               "marking_mask_relative_path=\"marking_mask\"",
                                               "marking_mask_relative_path=\"background\""));
  Start();
  ExpectRefusedFromTheMap(*app, "1;3", 2, gui::mini_game_pipe_move, "cellar_pipe_move",
                          "cellar_pipe_move/@marking_mask_relative_path = \"background\"");
  EXPECT_FALSE(Done("1;3", 2));
  EXPECT_EQ(completions, 0);
}

// A damaged patrols file: the walk cannot run; the refusal names the key and the file, the map
// stays and the action stays open.
TEST_F(MiniGameActionsTest, TheLoftsWalkWithDamagedPatrolsStaysOpen) {
  const std::filesystem::path patrols = std::filesystem::path(program.path()) / "data/gui/MiniGames/walk/enemies.dat";
  std::filesystem::resize_file(patrols, std::filesystem::file_size(patrols) - 9);
  varok::game::logic::test::LogCapture log;
  Start();
  EXPECT_EQ(OpenMiniGameAction(*app, "2;2", 1), nullptr);
  ASSERT_NE(Top<gui::CampaignScreen>(*app), nullptr) << TopName(*app);
  EXPECT_TRUE(log.has("The mini-game \"loft_walk\"")) << log.text();
  EXPECT_TRUE(log.has("enemies.dat: the patrols are cut short")) << log.text();
  EXPECT_FALSE(Done("2;2", 1));
  EXPECT_EQ(completions, 0);
}


}  // namespace
