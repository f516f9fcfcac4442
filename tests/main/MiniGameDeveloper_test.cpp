// The mini-game screen's developer side in the real program, headless, opened from the campaign
// map. With debug/@cheating on: F4 on the loft's walk opens its editor, a wall end dragged and a
// patrol point added with its turns are saved with S into the per-user folder (read back by
// Python's struct readers, the room's data untouched), and the next run of the action plays the
// changed room (its editor a golden frame); picking a patrol point, or clicking its loop box,
// keeps its turns exactly; E and G on the attic's gears show edit mode and teeth
// (a golden frame), S writes the points document (xmllint), P the profiler's report, C completes
// the game whatever its state; the pick lock's plane buttons tilt the twins' plate. Without
// cheating no key and no button does anything.
#include "main/MiniGameScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "Core/CampaignProgressBase.h"
#include "Core/MiniGameType.h"
#include "Core/Session.h"
#include "minigames/Gears/Gears.h"
#include "Gui/screens/MiniGameCompleteScreen.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "framework/app/GleamAppBase.h"
#include "main/CampaignScreen.h"
#include "main/MiniGameDeveloperControls.h"
#include "main/ScreenData.h"
#include "logic/LogCapture.h"
#include "minigames/pick_lock/PickLock.h"
#include "minigames/pick_lock/PickLockSettings.h"
#include "minigames/pick_lock/Projection.h"
#include "platform/WinMessages.h"
#include "src/varok/gleam/Buttons.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/gui/EditBox.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "support/GameProgram.h"
#include "support/MiniGameRun.h"
#include "support/RunProgram.h"
#include "minigames/walk/Walk.h"
#include "minigames/walk/WalkCollisions.h"
#include "minigames/walk/WalkEditor.h"

namespace {

namespace gui = varok::game::gui;
namespace core = varok::game::core;
using varok::walk::Vec2;

constexpr const char* kEditedLoft = "2;2";
constexpr const char* kEditedAttic = "2;0";
constexpr const char* kTiltedTwins = "2;1";
constexpr uint32_t kAllDeveloperKeys[] = {'C', 'E', 'G', 'P', 'S', platform::VK_F4};

// The saved room's files decoded by the struct readers of the room files' check and packed
// again byte for byte; the dragged wall and the added point with its turn are in them.
constexpr const char* kSavedRoomStructCheck = R"(
import sys
sys.path.insert(0, sys.argv[1])
import check_room_files as c
walls_bytes = open(sys.argv[2], "rb").read()
patrols_bytes = open(sys.argv[3], "rb").read()
walls = c.decode(walls_bytes)
patrols = c.decode_patrols(patrols_bytes)
assert c.pack(walls) == walls_bytes, "the walls pack again differently"
assert c.pack_patrols(patrols) == patrols_bytes, "the patrols pack again differently"
assert (480.0, 400.0, 480.0, 708.0, True) in walls, walls
assert patrols[0][1][-1] == ((700.0, 680.0), [(1.5, 2.0)]), patrols
)";

class MiniGameDeveloperTest : public testing_support::MiniGameRun {
 protected:
  void TearDown() override {
    varok::gleam::app_config().set<bool>("debug/@cheating", false);
    varok::gleam::app_config().set<bool>("debug/@disable_auto_mission_complete", false);
    MiniGameRun::TearDown();
  }
  // The switch is set once the program has read its configuration.
  void Start(bool cheating) {
    app = std::make_unique<testing_support::ProgramInItsFolder>();
    PastTheLogos(*app);
    varok::gleam::app_config().set<bool>("debug/@cheating", cheating);
    session = app->game_screen_system()->session_controller()->session();
  }
  bool Done(const char* level, uint32_t action) {
    for (const core::LevelActionID& id : session->progress()->done_level_actions())
      if (id.level_id == varok::StrDup(level) && id.action_index == action) return true;
    return false;
  }
  std::filesystem::path UserFolder() const { return Gleam::GetAppDataFolder(); }
  void PressInGame(Vec2 p, bool context) { PressAt(*app, {static_cast<int>(p.x), static_cast<int>(p.y), context}); }
  // Held down over the control for `frames` updates, then let go.
  void HoldControl(const varok::gleam::Control& control, int frames) {
    const auto at = control.absolute_position();
    const auto size = control.dimensions();
    const uint32_t p = static_cast<uint32_t>(((at.y + size.height / 2) << 16) | (at.x + size.width / 2));
    platform::send_message(app->GetMainWindow(), platform::WM_MOUSEMOVE, 0, p);
    Step(*app);
    platform::send_message(app->GetMainWindow(), platform::WM_LBUTTONDOWN, 1, p);
    Step(*app, frames);
    platform::send_message(app->GetMainWindow(), platform::WM_LBUTTONUP, 0, p);
    Step(*app);
  }
  static std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::unique_ptr<testing_support::ProgramInItsFolder> app;
  core::Session* session = nullptr;
};

TEST_F(MiniGameDeveloperTest, TheLoftsRoomEditedSavedAndPlayedAgain) {
  Start(true);
  const std::filesystem::path data = std::filesystem::path(program.path()) / "data/gui/MiniGames/walk";
  const std::string walls_before = Bytes(data / "obstacles.dat"), patrols_before = Bytes(data / "enemies.dat");
  gui::MiniGameScreen* screen = OpenMiniGameAction(*app, kEditedLoft, 1);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* walk = dynamic_cast<varok::walk::Walk*>(screen->mini_game());
  ASSERT_NE(walk, nullptr);
  HoldKey(*app, platform::VK_F4);
  ASSERT_EQ(walk->mode(), varok::walk::Walk::edit);
  gui::WalkEditorControls* controls = screen->walk_editor_controls();
  ASSERT_NE(controls, nullptr);
  EXPECT_FALSE(controls->rotations_box().visible) << "among the walls";
  EXPECT_TRUE(walk->editor().blocks_sight()) << "the box's first words change nothing";

  // The free end of the lower partition dragged up by 50.
  DragInGame(*app, {481, 451, 481, 401});
  EXPECT_EQ(walk->collisions().segments()[5].segment.p0, (Vec2{480, 400}));

  // Among the patrols: the first guard's start shows its turns; a right click extends its patrol,
  // and the new point's turn is typed into the box.
  HoldKey(*app, 'E');
  ASSERT_EQ(walk->editor().mode(), varok::walk::WalkEditor::enemies);
  PressInGame({601, 651}, false);
  Step(*app);
  EXPECT_TRUE(controls->rotations_box().visible);
  EXPECT_EQ(controls->rotations_box().text(), u"(1.5708; 0.6),(0.01; 1.2),(-1.5708; 0.6),");
  EXPECT_FALSE(walk->editor().changed()) << "showing a point's turns leaves them";
  PressInGame({700, 680}, true);
  Step(*app);
  ASSERT_EQ(walk->paths()[0]->points.size(), 3u);
  EXPECT_EQ(controls->rotations_box().text(), u"") << "the new point has no turns";
  controls->rotations_box().set_text(u"(1.5; 2),");
  Step(*app, 2);
  EXPECT_EQ(walk->paths()[0]->points[2].rotations, (std::vector<varok::walk::Rotation>{{1.5f, 2}}));

  HoldKey(*app, 'S');
  const std::filesystem::path copy = UserFolder() / "data/gui/MiniGames/walk";
  ASSERT_TRUE(std::filesystem::exists(copy / "obstacles.dat"));
  ASSERT_TRUE(std::filesystem::exists(copy / "enemies.dat"));
  EXPECT_TRUE(std::filesystem::exists(UserFolder() / "hero.txt"));
  EXPECT_EQ(Bytes(data / "obstacles.dat"), walls_before) << "nothing writes into the data";
  EXPECT_EQ(Bytes(data / "enemies.dat"), patrols_before);
  const testing_support::ProgramRun check = testing_support::RunProgram(
      {"/usr/bin/python3", "-c", kSavedRoomStructCheck, std::string(VAROK_REPOSITORY) + "/tests/minigames/walk",
       (copy / "obstacles.dat").string(), (copy / "enemies.dat").string()},
      true);
  EXPECT_EQ(check.exitCode, 0) << check.output;

  // The next run of the action plays the changed room.
  CloseMiniGame(*app);
  Step(*app, 2);
  screen = OpenMiniGameAction(*app, kEditedLoft, 1);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  walk = dynamic_cast<varok::walk::Walk*>(screen->mini_game());
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->collisions().segments()[5].segment.p0, (Vec2{480, 400}));
  ASSERT_EQ(walk->paths()[0]->points.size(), 3u);
  EXPECT_EQ(walk->paths()[0]->points[2].pos, (Vec2{700, 680}));
  HoldKey(*app, platform::VK_F4);
  HoldKey(*app, 'E');
  PressInGame({700, 680}, false);
  Step(*app);
  ExpectGolden(Area{"mini_game_loft_walk_editor", 0, 0, kWidth, kHeight});

  // Copies that no longer read are reported, and the room's own files played.
  CloseMiniGame(*app);
  Step(*app, 2);
  for (const char* file : {"obstacles.dat", "enemies.dat"})
    std::filesystem::resize_file(copy / file, std::filesystem::file_size(copy / file) - 5);
  varok::game::logic::test::LogCapture log;
  screen = OpenMiniGameAction(*app, kEditedLoft, 1);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  walk = dynamic_cast<varok::walk::Walk*>(screen->mini_game());
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->collisions().segments()[5].segment.p0, (Vec2{480, 450}));
  EXPECT_EQ(walk->paths()[0]->points.size(), 2u);
  EXPECT_TRUE(log.has("The saved walls")) << log.text();
  EXPECT_TRUE(log.has("The saved patrols do not read")) << log.text();
}

// Picking a patrol point shows its turns and its loop and changes neither: a turn that six digits
// cannot write stays exactly as it was, also when the loop box is clicked, which makes the patrol
// loop.
TEST_F(MiniGameDeveloperTest, PickingAPatrolPointKeepsItsTurnsExactly) {
  Start(true);
  gui::MiniGameScreen* screen = OpenMiniGameAction(*app, kEditedLoft, 1);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* walk = dynamic_cast<varok::walk::Walk*>(screen->mini_game());
  ASSERT_NE(walk, nullptr);
  HoldKey(*app, platform::VK_F4);
  gui::WalkEditorControls* controls = screen->walk_editor_controls();
  ASSERT_NE(controls, nullptr);
  EXPECT_TRUE(controls->closed_button().is_checked()) << "among the walls: they block sight";
  HoldKey(*app, 'E');
  const std::shared_ptr<varok::walk::WalkEnemyPath> patrol = walk->paths()[0];
  ASSERT_FALSE(patrol->closed) << "the first guard's patrol does not loop, so picking it unticks the box";
  const std::vector<varok::walk::Rotation> turns{{0.7853982f, 0.8f}};
  patrol->points[0].rotations = turns;
  PressInGame({601, 651}, false);
  Step(*app);
  EXPECT_EQ(controls->rotations_box().text(), u"(0.785398; 0.8),");
  EXPECT_FALSE(controls->closed_button().is_checked());
  EXPECT_EQ(patrol->points[0].rotations, turns);
  EXPECT_FALSE(walk->editor().changed());
  HoldControl(controls->closed_button(), 1);
  EXPECT_TRUE(patrol->closed);
  EXPECT_EQ(patrol->points[0].rotations, turns);
  EXPECT_TRUE(walk->editor().changed());
}

// E, G, S and P on the attic's gears; then C completes a game that is won but held on its screen,
// and one that is not won.
TEST_F(MiniGameDeveloperTest, TheAtticsGearsEditedAndCompletedByC) {
  Start(true);
  gui::MiniGameScreen* screen = OpenMiniGameAction(*app, kEditedAttic, 1);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* gears = dynamic_cast<varok::gears::Gears*>(screen->mini_game());
  ASSERT_NE(gears, nullptr);
  HoldKey(*app, 'E');
  HoldKey(*app, 'G');
  EXPECT_EQ(gears->mode(), 1);
  EXPECT_TRUE(gears->show_teeth());
  ExpectGolden(Area{"mini_game_attic_gears_edit_teeth", 0, 0, kWidth, kHeight});
  HoldKey(*app, 'S');
  const std::filesystem::path points = UserFolder() / "gears_points.xml";
  ASSERT_TRUE(std::filesystem::exists(points));
  // The document is the game's points and ends, to be pasted under its key: pasted so into the
  // mini-games document, that is well formed.
  std::string document = Bytes(std::filesystem::path(program.path()) / "data/logic/levels/mini_games.xml");
  const size_t from = document.find("<points", document.find("<attic_gears"));
  const size_t to = document.find("</ends>", from) + 7;
  ASSERT_NE(from, std::string::npos);
  document.replace(from, to - from, Bytes(points));
  const std::filesystem::path pasted = UserFolder() / "pasted_mini_games.xml";
  std::ofstream(pasted) << document;
  const testing_support::ProgramRun lint = testing_support::XmllintNoout(pasted.string());
  ASSERT_NE(lint.exitCode, -1) << "xmllint is missing: install libxml2-utils (scripts/deps.sh)";
  EXPECT_EQ(lint.exitCode, 0) << lint.output << Bytes(points);
  std::filesystem::remove(pasted);
  HoldKey(*app, 'P');
  EXPECT_TRUE(std::filesystem::exists(UserFolder() / "profile.log"));
  EXPECT_EQ(gears->mode(), 0) << "P leaves edit mode";
  for (const char* file : {"gears_points.xml", "profile.log"})
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(program.path()) / file)) << file;
  CloseMiniGame(*app);
  Step(*app, 2);

  // Won, but held on its screen by the switch (a screen of the gears outside the campaign): C
  // completes it all the same.
  varok::gleam::app_config().set<bool>("debug/@disable_auto_mission_complete", true);
  std::shared_ptr<gui::MiniGameScreen> alone =
      gui::make_mini_game_screen(gui::make_mini_game_screen_data(gui::mini_game_gears, "attic_gears"));
  ASSERT_NE(alone, nullptr);
  app->game_screen_system()->session_controller()->push_modal_screen(alone);
  Step(*app, 3);
  PastTheLesson(*app);
  auto* won = dynamic_cast<varok::gears::Gears*>(alone->mini_game());
  ASSERT_NE(won, nullptr);
  LayGears(*app, *won);
  ASSERT_TRUE(won->is_finished());
  EXPECT_EQ(Top<gui::MiniGameCompleteScreen>(*app), nullptr);
  HoldKey(*app, 'C');
  auto* complete = WaitFor<gui::MiniGameCompleteScreen>(*app, 10);
  ASSERT_NE(complete, nullptr) << TopName(*app);
  ContinueFromComplete(*app, *complete);
  Step(*app, 3);
  varok::gleam::app_config().set<bool>("debug/@disable_auto_mission_complete", false);
  EXPECT_FALSE(Done(kEditedAttic, 1));

  // Not won: C shows the complete screen, and its continue marks the action done.
  screen = OpenMiniGameAction(*app, kEditedAttic, 1);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  ASSERT_FALSE(screen->mini_game()->is_finished());
  HoldKey(*app, 'C');
  complete = WaitFor<gui::MiniGameCompleteScreen>(*app, 10);
  ASSERT_NE(complete, nullptr) << TopName(*app);
  ContinueFromComplete(*app, *complete);
  Step(*app, 3);
  EXPECT_TRUE(Done(kEditedAttic, 1));
}

// The plane buttons tilt the twins' plate toward their axes; F4 on a game that is not the walk
// does nothing. Then, without cheating, on the pick lock and on the walk: the buttons are hidden
// and still, and no key does anything or writes a file.
TEST_F(MiniGameDeveloperTest, PlaneButtonsTiltTheTwinsPlateAndNothingAnswersWithoutCheating) {
  Start(true);
  gui::MiniGameScreen* screen = OpenMiniGameAction(*app, kTiltedTwins, 1);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* lock = dynamic_cast<varok::pick_lock::PickLock*>(screen->mini_game());
  ASSERT_NE(lock, nullptr);
  gui::PickLockPlaneControls* plane = screen->plane_controls();
  ASSERT_NE(plane, nullptr);
  varok::pick_lock::Projection& projection = lock->settings()->pick_lock_plane;
  const varok::math::Vector3 before = projection.normal, u = projection.axis_u();
  EXPECT_TRUE(plane->button(gui::PickLockPlaneControls::inc_along_x).is_visible());
  HoldControl(plane->button(gui::PickLockPlaneControls::inc_along_x), 8);
  EXPECT_GT(varok::pick_lock::dot(projection.normal, u), varok::pick_lock::dot(before, u) + 0.1f)
      << "swung toward its sideways axis";
  EXPECT_NEAR(projection.normal.length(), 1, 1e-5f);
  ExpectGolden(Area{"mini_game_twins_pick_lock_tilted", 312, 160, 520, 420});
  const varok::math::Vector3 tilted = projection.normal;
  HoldKey(*app, platform::VK_F4);
  EXPECT_EQ(screen->walk_editor_controls(), nullptr);
  EXPECT_EQ(Top<gui::MiniGameScreen>(*app), screen);
  CloseMiniGame(*app);
  Step(*app, 2);

  varok::gleam::app_config().set<bool>("debug/@cheating", false);
  screen = OpenMiniGameAction(*app, kTiltedTwins, 1);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  lock = dynamic_cast<varok::pick_lock::PickLock*>(screen->mini_game());
  ASSERT_NE(lock, nullptr);
  plane = screen->plane_controls();
  ASSERT_NE(plane, nullptr);
  const varok::math::Vector3 plain = lock->settings()->pick_lock_plane.normal;
  EXPECT_FALSE(plane->button(gui::PickLockPlaneControls::inc_along_x).is_visible());
  HoldControl(plane->button(gui::PickLockPlaneControls::inc_along_x), 4);
  EXPECT_EQ(lock->settings()->pick_lock_plane.normal.x, plain.x);
  EXPECT_NE(plain.x, tilted.x) << "each run starts from the document's plate";
  CloseMiniGame(*app);
  Step(*app, 2);

  screen = OpenMiniGameAction(*app, kEditedLoft, 1);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* walk = dynamic_cast<varok::walk::Walk*>(screen->mini_game());
  ASSERT_NE(walk, nullptr);
  for (const uint32_t key : kAllDeveloperKeys) HoldKey(*app, key, 1);
  EXPECT_EQ(walk->mode(), varok::walk::Walk::play);
  EXPECT_EQ(screen->walk_editor_controls(), nullptr);
  EXPECT_EQ(walk->editor().mode(), varok::walk::WalkEditor::obstacles);
  EXPECT_EQ(Top<gui::MiniGameScreen>(*app), screen) << "not completed";
  for (const char* file : {"profile.log", "hero.txt", "gears_points.xml", "data"})
    EXPECT_FALSE(std::filesystem::exists(UserFolder() / file)) << file;
  CloseMiniGame(*app);
  Step(*app, 2);
  EXPECT_FALSE(Done(kEditedLoft, 1));
}

// A held button swings the plate on and on about the eye's axis; it stops short of edge on, and
// of lying along the light, where its projections would not exist.
TEST(PlateTiltTest, StopsShortOfEdgeOnAndOfTheLight) {
  const varok::math::Vector3 light{0, 0, 1};
  varok::math::Vector3 n{0, 0, 1};
  for (int frame = 0; frame < 400; ++frame) {
    // The sideways axis in the plate, as the projection gives it.
    const varok::math::Vector3 u = varok::pick_lock::cross({0, -1, 0}, n).normalized();
    if (const auto next = gui::tilted_plate_normal(n, u, light, 0.032f)) n = *next;
    ASSERT_NEAR(n.length(), 1, 1e-5f);
    ASSERT_GE(std::fabs(n.z), 0.2f) << frame;
  }
  EXPECT_LT(n.z, 0.3f) << "it went as far as it may";
  EXPECT_FALSE(gui::tilted_plate_normal({0, 0, 1}, {0, 0, 1}, light, 0.032f) == std::nullopt);
  EXPECT_EQ(gui::tilted_plate_normal({0, 0, 1}, {0, 0, -1}, light, 0.5f), std::nullopt) << "no length";
  EXPECT_EQ(gui::tilted_plate_normal({0, 0, 1}, {1, 0, 0}, {1, 0, 0}, 0.01f), std::nullopt) << "the light along the plate";
}

}  // namespace
