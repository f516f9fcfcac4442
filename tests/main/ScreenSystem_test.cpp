// The game's screen system and its session controller in the real program, run headless: the
// start through the controller, the screens it keeps alive while they are stacked, and the system
// cursor kept in step with custom cursors.
#include "Gui/screens/ScreenSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/Session.h"
#include "Gui/play/BasicScreen.h"
#include "Gui/screens/LogoScreen.h"
#include "Gui/screens/SessionController.h"
#include "main/GameApp.h"
#include "Gui/screens/LoadingScreen.h"
#include "platform/Cursor.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/gleam/Config.h"
#include "support/GameProgram.h"
#include "support/SoftwareGameRun.h"

namespace {

using testing_support::ProgramInItsFolder;
namespace gui = varok::game::gui;

class ScreenSystemTest : public testing_support::SoftwareGameRun {};

// Adds nothing to its base, so the lifetime test below sees only what the controller and the stack
// do with a screen.
class PlainScreen : public gui::BasicScreen {
 public:
  explicit PlainScreen(gui::ScreenSystem& system) : gui::BasicScreen(system, "menu/plain") {}
};

TEST_F(ScreenSystemTest, TheStartRunsThroughTheControllerAndThePoppedLogoGoesWithTheNextStep) {
  ProgramInItsFolder app;
  app.Init();
  gui::ScreenSystem& screens = *app.game_screen_system();
  // Fatal, because the next line dereferences the controller.
  ASSERT_TRUE(screens.session_controller());
  EXPECT_EQ(gui::session(), screens.session_controller()->session());
  EXPECT_NE(gui::campaign(), nullptr);
  EXPECT_FALSE(gui::session()->logged_in()) << "the main menu logs the player in";
  EXPECT_EQ(gui::screen_system(), &screens);
  EXPECT_NE(gui::screens_data_loader(), nullptr);
  EXPECT_FALSE(screens.controller_started());
  EXPECT_TRUE(screens.stack_empty());
  EXPECT_FALSE(app.want_shutdown()) << "an empty stack before the first calculate";
  Update(app);
  EXPECT_TRUE(screens.controller_started());
  EXPECT_TRUE(screens.stack_empty()) << "the logos are queued by the start";
  // The start has run but the stack is still empty, since the logos are only queued. An empty
  // stack must not count as the end of the game here, or the program would quit before its first
  // screen.
  EXPECT_FALSE(app.want_shutdown());
  Update(app);
  const varok::screens::Screen* logo = gui::current_logo_screen();
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(screens.top_screen(), logo);

  // The last argument packs the position as the window message does, y in the high word and x in
  // the low one: a press at x = 200, y = 300. The 1 says that the left button is down.
  platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONDOWN, 1, (300 << 16) | 200);
  int updates = 0;
  // Stops at the first update that leaves a command queued, which is the moment between the logo's
  // request to leave and its removal. The limit of 20 turns a logo that never leaves into a failed
  // assertion instead of an endless loop.
  while (screens.commands_empty() && updates < 20) {
    Update(app);
    ++updates;
  }
  ASSERT_FALSE(screens.commands_empty()) << "the logo asked to leave";
  EXPECT_EQ(gui::current_logo_screen(), logo) << "and still lives";
  EXPECT_EQ(screens.top_screen(), logo);
  Update(app);
  // From here `logo` points to a deleted screen, so the checks ask for the current one again.
  EXPECT_EQ(gui::current_logo_screen(), nullptr) << "deleted in the next step";
  EXPECT_NE(dynamic_cast<gui::LoadingScreen*>(screens.top_screen()), nullptr) << "the loading follows";
  EXPECT_EQ(screens.stack_size(), 1u);
  ASSERT_EQ(screens.session_controller()->screens().size(), 1u);
  // The stack gives out a plain pointer while the controller's list holds the owning one; both
  // must name the same screen.
  EXPECT_EQ(screens.session_controller()->screens()[0].get(), screens.top_screen());
}

// The pointer's display count is the process's. A program ended over the logos (which hide the
// pointer until the loading closes) or while it loads leaves it as it found it: the next program
// of the process asked for a name with the pointer hidden.
TEST_F(ScreenSystemTest, AProgramEndedOverTheLogosOrWhileLoadingLeavesThePointersCountAsItFoundIt) {
  // Read before any program exists. The later checks compare with this value, so the test does not
  // depend on the count the process started with.
  const int found = platform::cursor_display_count();
  for (const bool loading : {false, true}) {
    {
      // The inner scope destroys the program before the count is compared again. The second round
      // starts in the same process, so a count left too low by the first would show.
      ProgramInItsFolder app;
      app.Init();
      Update(app, 2);
      ASSERT_NE(gui::current_logo_screen(), nullptr);
      EXPECT_LT(platform::cursor_display_count(), found) << "hidden over the logos";
      if (loading) {
        platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONDOWN, 1, (300 << 16) | 200);
        // Ends as soon as the logo is gone, which leaves the loading screen on top, or after 20
        // updates, when the assertion below fails.
        for (int i = 0; i < 20 && gui::current_logo_screen() != nullptr; ++i) Update(app);
        ASSERT_NE(dynamic_cast<gui::LoadingScreen*>(app.game_screen_system()->top_screen()), nullptr);
        EXPECT_LT(platform::cursor_display_count(), found) << "hidden while loading";
      }
    }
    EXPECT_EQ(platform::cursor_display_count(), found) << loading;
  }
}

TEST_F(ScreenSystemTest, AKeptScreenLivesWhileStackedAndOneScreenPushedTwiceIsKeptTwice) {
  ProgramInItsFolder app;
  app.Init();
  gui::ScreenSystem& screens = *app.game_screen_system();
  gui::SessionControllerBase& controller = *screens.session_controller();
  Update(app, 2);
  // The start already keeps screens of its own, so the counts below are relative to this one.
  const size_t kept_before = controller.screens().size();

  std::weak_ptr<PlainScreen> watched;
  for (int pushes : {1, 2}) {
    SCOPED_TRACE(pushes);
    {
      // The local owner ends with this block. After that `watched` can only stay alive through
      // what the controller keeps.
      auto screen = std::make_shared<PlainScreen>(screens);
      watched = screen;
      for (int i = 0; i < pushes; ++i) controller.push_screen(screen);
    }
    // The entries are added by the push itself, before any update runs, one for each push even
    // when the screen is the same: two pushes give kept_before + 2.
    EXPECT_EQ(controller.screens().size(), kept_before + static_cast<size_t>(pushes));
    Update(app);
    ASSERT_FALSE(watched.expired());
    // The pointer from lock() is a temporary that ends with this statement, so the check does not
    // prolong the screen's life.
    EXPECT_EQ(screens.top_screen(), watched.lock().get());
    Update(app, 3);
    EXPECT_FALSE(watched.expired()) << "kept by the controller alone";
    // One pop is enough for both rounds: after two pushes the count falls from kept_before + 2
    // straight to kept_before, and the screen is freed.
    controller.pop_screen();
    EXPECT_FALSE(watched.expired()) << "until its pop runs";
    Update(app);
    EXPECT_TRUE(watched.expired()) << "freed in the calculate of its pop";
    EXPECT_EQ(controller.screens().size(), kept_before);
  }
}

TEST_F(ScreenSystemTest, WithCustomCursorsTheSystemCursorShowsOnlyBeyondTheWindowsEdges) {
  ProgramInItsFolder app;
  app.Init();
  gui::ScreenSystem& screens = *app.game_screen_system();
  varok::gleam::user_config().set<bool>("screen/@custom_cursors", true);
  const platform::WindowId window = app.GetMainWindow();
  // The edges belong to the window: x = 1024 and y = 768 still hide the system cursor, while 1025,
  // 769 and -1 show it. One program runs through the whole list, so the cursor has to change in
  // both directions.
  const struct {
    int x, y;
    bool shown;
  } cases[] = {{512, 384, false}, {1024, 384, false}, {1025, 384, true}, {512, 768, false},
               {512, 769, true},   {1024, 768, false}, {-1, 100, true},   {0, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    platform::RawEvent move;
    move.kind = platform::RawEvent::Kind::MouseMove;
    move.window = window;
    move.x = c.x;
    move.y = c.y;
    platform::inject(move);
    Update(app);
    EXPECT_TRUE(screens.cursor_manager().custom_cursors());
    EXPECT_EQ(screens.system_cursor_shown(), c.shown);
  }
  // Custom cursors switched off show the system cursor over the window in the next frame.
  varok::gleam::user_config().set<bool>("screen/@custom_cursors", false);
  // The last case left the pointer at 0, 0 with the system cursor hidden, so only the changed
  // setting can bring it back.
  Update(app);
  EXPECT_TRUE(screens.system_cursor_shown());
}

}  // namespace
