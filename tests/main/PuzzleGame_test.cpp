// The pantry's jigsaw in the real program, headless on the software path: opened as the pantry's
// second action from the map, its pieces scattered by the seeded draw, one carried with its
// shadow, dropped near its place to glide home (action 18 ends the puzzle lesson), every piece
// home bringing the complete screen, the action done and the pantry's next action; pieces dropped far
// away stay, and closing leaves the action open; pictures that cannot make a game give no screen
// and leave the action open; and the data made on the loader thread equal to the data made on the
// main thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/CampaignProgressBase.h"
#include "Core/LevelActionID.h"
#include "Core/MiniGameType.h"
#include "Core/Session.h"
#include "Gui/screens/MiniGameCompleteScreen.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/ScreensDataCache.h"
#include "Gui/screens/SessionController.h"
#include "Gui/tutor/TutorScreenLessons.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "main/MiniGameScreen.h"
#include "main/ScreenData.h"
#include "minigames/puzzle/Puzzle.h"
#include "minigames/puzzle/PuzzlePrecomputeData.h"
#include "platform/Random.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "support/GameProgram.h"
#include "support/MiniGameRun.h"
#include "support/PngFile.h"
#include "support/ProgramData.h"

namespace {

namespace gui = varok::game::gui;
namespace logic = varok::game::logic;
using varok::puzzle::Point2I;
using varok::puzzle::Puzzle;

constexpr const char* kPantry = "1;0";
constexpr uint32_t kPuzzleAction = 1;

class PuzzleGameTest : public testing_support::MiniGameRun {
 protected:
  void Start() {
    app = std::make_unique<testing_support::ProgramInItsFolder>();
    PastTheLogos(*app);
    session = app->game_screen_system()->session_controller()->session();
    listener.set_sender(&session->game_packet_sender());
    for (int id : {16, 18}) listener.subscribe(id, [this, id](logic::GameAction&) { ++posted[id]; });
  }
  gui::MiniGameScreen* Open(unsigned seed) {
    platform::srand(seed);
    return OpenMiniGameAction(*app, kPantry, kPuzzleAction);
  }
  varok::game::core::CampaignProgressBase& Progress() { return *session->progress(); }
  bool Done(uint32_t index) {
    const std::vector<varok::game::core::LevelActionID>& done = Progress().done_level_actions();
    return std::find(done.begin(), done.end(), varok::game::core::LevelActionID(varok::StrDup(kPantry), index)) !=
           done.end();
  }
  varok::game::TutorLesson_MiniGame* PuzzleLesson(gui::MiniGameScreen& screen) {
    if (screen.tutor() == nullptr) return nullptr;
    for (const auto& lesson : screen.tutor()->lessons())
      if (auto* mini = dynamic_cast<varok::game::TutorLesson_MiniGame*>(lesson.get()))
        if (mini->mini_game_type() == gui::mini_game_puzzle) return mini;
    return nullptr;
  }
  void MouseAt(const Point2I& at, bool held) {
    platform::send_message(app->GetMainWindow(), platform::WM_MOUSEMOVE, held ? 1 : 0,
                           static_cast<uint32_t>((at.y << 16) | at.x));
    Step(*app);
  }

  std::unique_ptr<testing_support::ProgramInItsFolder> app;
  varok::game::core::Session* session = nullptr;
  logic::GamePacketClient listener;
  std::map<int, int> posted;
};

TEST_F(PuzzleGameTest, ThePantrysPuzzleIsSolvedByDraggingEveryPieceHome) {
  Start();
  gui::MiniGameScreen* screen = Open(21);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* jigsaw = dynamic_cast<Puzzle*>(screen->mini_game());
  ASSERT_NE(jigsaw, nullptr);
  ASSERT_EQ(jigsaw->pieces().size(), 12u) << "the pantry's twelve regions";
  for (const auto& piece : jigsaw->pieces()) EXPECT_FALSE(piece->attached());
  varok::game::TutorLesson_MiniGame* lesson = PuzzleLesson(*screen);
  ASSERT_NE(lesson, nullptr);
  EXPECT_TRUE(lesson->enabled());
  MouseAt({1000, 740}, false);
  Step(*app, 2);
  ExpectGolden(Area{"puzzle_scattered", 0, 0, kWidth, kHeight});

  // The first piece taken and carried over the table: its shadow goes with it.
  varok::puzzle::Piece& piece = *jigsaw->pieces()[0];
  Point2I grip;
  ASSERT_TRUE(testing_support::JigsawGrip(*jigsaw, piece, grip));
  const Point2I offset = grip - piece.position();
  MouseAt(grip, false);
  EXPECT_EQ(screen->last_cursor_request(), varok::gleam::mini_game_cursor_hand);
  platform::send_message(app->GetMainWindow(), platform::WM_LBUTTONDOWN, 1, static_cast<uint32_t>((grip.y << 16) | grip.x));
  Step(*app);
  ASSERT_TRUE(piece.dragged());
  MouseAt({500, 640}, true);
  EXPECT_EQ(piece.position(), (Point2I{500, 640} - offset));
  EXPECT_EQ(screen->last_cursor_request(), varok::gleam::mini_game_cursor_dragging);
  ExpectGolden(Area{"puzzle_dragged", 300, 440, 500, 328});

  // Near its place the attach cursor; let go there, it glides home and the lesson ends.
  const Point2I near_home = piece.target() + Point2I{9, -5} + offset;
  MouseAt(near_home, true);
  EXPECT_EQ(screen->last_cursor_request(), varok::gleam::mini_game_cursor_attach);
  platform::send_message(app->GetMainWindow(), platform::WM_LBUTTONUP, 0,
                         static_cast<uint32_t>((near_home.y << 16) | near_home.x));
  Step(*app);
  EXPECT_TRUE(piece.attached());
  EXPECT_EQ(posted[18], 1);
  EXPECT_FALSE(lesson->enabled()) << "the puzzle lesson ends with the first piece attached";
  Settle(*app, 20);
  EXPECT_TRUE(piece.settled());

  // The rest home: the complete screen of a whole picture, then the map with the pantry done.
  auto* complete = SolveMiniGame(*app);
  ASSERT_NE(complete, nullptr) << TopName(*app);
  EXPECT_EQ(posted[18], 12);
  EXPECT_EQ(posted[16], 1);
  Settle(*app, 20);
  ExpectGolden(Area{"puzzle_complete", 0, 0, kWidth, kHeight});
  ContinueFromComplete(*app, *complete);
  // The pantry goes on to its next action, the restore places; left, the map is back.
  auto* places = Top<gui::MiniGameScreen>(*app);
  ASSERT_NE(places, nullptr) << TopName(*app);
  EXPECT_EQ(places->key(), "pantry_places");
  CloseMiniGame(*app);
  ASSERT_NE(WaitFor<gui::CampaignScreen>(*app, 10), nullptr) << TopName(*app);
  EXPECT_TRUE(Done(kPuzzleAction));
}

TEST_F(PuzzleGameTest, PiecesDroppedFarAwayStayAndClosingLeavesTheActionOpen) {
  Start();
  gui::MiniGameScreen* screen = Open(5);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* jigsaw = dynamic_cast<Puzzle*>(screen->mini_game());
  ASSERT_NE(jigsaw, nullptr);
  for (size_t i = 0; i < 4; ++i) {
    const varok::puzzle::Piece& piece = *jigsaw->pieces()[i];
    // Along the table's bottom, far below the picture.
    const Point2I corner{80 + 200 * static_cast<int>(i), 580};
    DragJigsawPiece(*app, *screen, *jigsaw, piece, corner);
    EXPECT_EQ(piece.position(), corner);
    EXPECT_FALSE(piece.attached());
  }
  Settle(*app, 40);
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(jigsaw->pieces()[i]->position(), (Point2I{80 + 200 * static_cast<int>(i), 580})) << "they stay";
  EXPECT_EQ(posted[18], 0);
  EXPECT_FALSE(jigsaw->is_finished());
  EXPECT_EQ(Top<gui::MiniGameScreen>(*app), screen) << "the game stays open";
  CloseMiniGame(*app);
  ASSERT_NE(WaitFor<gui::CampaignScreen>(*app, 10), nullptr) << TopName(*app);
  EXPECT_EQ(posted[16], 0);
  EXPECT_FALSE(Done(kPuzzleAction));
  EXPECT_FALSE(Progress().level_info(varok::StrDup(kPantry)).complete);
}

// A picture, mask or back that is missing, or a mask with no piece to move: the action gives no
// screen (the settings error is reported with the key) and stays open, never a puzzle won at once.
TEST_F(PuzzleGameTest, PicturesThatCannotMakeAGameLeaveTheActionOpen) {
  const struct {
    const char* what;
    const char* from;
    const char* to;
  } cases[] = {
      {"a missing picture", "puzzle/pantry\"", "puzzle/nothing\""},
      {"a missing mask", "puzzle/pantry_mask\"", "puzzle/nothing\""},
      {"a missing back", "puzzle/pantry_back\"", "puzzle/nothing\""},
      {"a mask of another size", "puzzle/pantry_mask\"", "progress\""},
      {"a mask all black", "puzzle/pantry_mask\"", "puzzle/black\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    app.reset();
    ASSERT_TRUE(testing_support::EditProgramData(program.path(), "logic/levels/mini_games.xml",
                                                 std::string("data/gui/MiniGames/") + c.from,
                                                 std::string("data/gui/MiniGames/") + c.to));
    std::vector<uint32_t> black(480 * 360, 0xFF000000u);
    ASSERT_TRUE(testing_support::WritePng(program / "data/gui/MiniGames/puzzle/black.png", 480, 360, black.data()));
    Start();
    EXPECT_EQ(Open(3), nullptr);
    EXPECT_NE(Top<gui::CampaignScreen>(*app), nullptr) << TopName(*app);
    EXPECT_EQ(Progress().level_action_curr_index(varok::StrDup(kPantry)), static_cast<int32_t>(kPuzzleAction));
    EXPECT_FALSE(Progress().level_info(varok::StrDup(kPantry)).complete);
    app.reset();
    std::filesystem::remove_all(program / "data");
    MakeProgramFolder(program);
  }
}

// The screen data's load on the cache's loader thread and on the main thread cut the same
// pieces, pixel for pixel, in the same order.
TEST_F(PuzzleGameTest, TheDataMadeOnTheLoaderThreadEqualsTheDataMadeOnTheMainThread) {
  Start();
  gui::ScreensDataLoader& loader = gui::screens_data_cache()->loader();
  const auto threaded = gui::make_mini_game_screen_data(gui::mini_game_puzzle, "pantry_puzzle");
  const int32_t id = loader.add_request(threaded);
  loader.pump();
  EXPECT_TRUE(loader.loading()) << "on a thread of its own";
  ASSERT_EQ(loader.get(id), threaded);
  const auto here = gui::make_mini_game_screen_data(gui::mini_game_puzzle, "pantry_puzzle");
  here->load();
  const auto* a = dynamic_cast<const varok::puzzle::PuzzlePrecomputeData*>(threaded->precompute_data.get());
  const auto* b = dynamic_cast<const varok::puzzle::PuzzlePrecomputeData*>(here->precompute_data.get());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_FALSE(a->fault());
  ASSERT_EQ(a->pieces.size(), 12u);
  ASSERT_EQ(a->pieces.size(), b->pieces.size());
  for (size_t i = 0; i < a->pieces.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a->pieces[i].pos, b->pieces[i].pos);
    EXPECT_EQ(a->pieces[i].color, b->pieces[i].color);
    for (const auto& [x, y] : {std::pair{a->pieces[i].image, b->pieces[i].image}, {a->pieces[i].shadow, b->pieces[i].shadow}}) {
      ASSERT_EQ(x->Width(), y->Width());
      ASSERT_EQ(x->Height(), y->Height());
      const size_t n = static_cast<size_t>(x->Width()) * static_cast<size_t>(x->Height());
      EXPECT_TRUE(std::equal(x->GetBits(), x->GetBits() + n, y->GetBits()));
    }
  }
}

}  // namespace
