/*
 * Runs the application layer without a game and checks its configuration, its update steps, its
 * window messages and its end. The fixture gives each test its own program folder, user folder and
 * hand-moved clock; a test writes the configuration, creates a TestApp, calls Init and then drives
 * it with Update or with messages sent to the window. Steps are measured by the calls that reach
 * the counting screen system. Input takes two stages: HandleQueuedMessage passes on what the
 * player did, and the next update hands the queue to the screens. Tests that need a real window
 * are skipped where there is no video driver.
 */
#include "src/varok/gleam/gui/App.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/widgets/WidgetManager.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/QuitSignals.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/gleam/DamagedFiles.h"
#include "src/varok/gleam/GleamVisualHoldersManager.h"
#include "src/varok/gleam/PropertyWindow.h"
#include "src/varok/gleam/RectanglePropertyHolder.h"
#include "src/varok/gleam/ResourcePaths.h"
#include "src/varok/gleam/gui/ScreenSystem.h"
#include "support/FakePropertyWindow.h"
#include "support/HeadlessRun.h"
#include "support/ManualClock.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

class CountingScreens : public varok::gleam::ScreenSystem {
 public:
  using varok::gleam::ScreenSystem::ScreenSystem;
  // Called once for each step the application runs; Update below reads the difference.
  void on_calculate() override { ++calculations; }
  int calculations = 0;
};

// The application layer without a game: a screen system that counts its steps and a close
// answer the test chooses.
class TestApp : public varok::gleam::App {
 public:
  // With false no window is created, so the tests of steps and files run without a video driver.
  explicit TestApp(bool window) : m_window(window) {}
  // The window goes while this object is still a complete TestApp, so a message sent during its
  // destruction still finds the overrides and the screens.
  ~TestApp() override { DestroyAppWindow(GetMainWindow()); }
  void CreateMainWindow() override {
    if (m_window) varok::gleam::App::CreateMainWindow();
  }
  // The fixture has already made the temporary program folder current, and relative names such as
  // data/config/config.cfg.xml must keep leading there.
  bool KeepWorkingDirectory(const std::string& /*folder*/) override { return true; }
  bool want_shutdown() override { return false; }
  varok::gleam::ScreenSystem* create_screen_system() override {
    // The application receives a plain pointer and this class keeps the ownership. The screens
    // exist from Init on, so Update must not be called earlier.
    screens = std::make_unique<CountingScreens>(*GetWidgetManager());
    return screens.get();
  }
  bool close_request() override {
    ++close_requests;
    // The answer is no unless a test changes it, so a close that was asked about leaves the
    // application running.
    return allow_close;
  }

  std::unique_ptr<CountingScreens> screens;
  int close_requests = 0;
  bool allow_close = false;

 private:
  bool m_window;
};

// The order of the members matters. The folder is noted before the constructor's body changes it,
// and the user folder exists before the headless run that refers to it. The destructor's body
// takes the clock out of use and leaves the program folder before those members are destroyed.
class AppTest : public ::testing::Test {
 protected:
  AppTest() {
    platform::set_current_folder(program.path());
    platform::set_clock(&clock);
    varok::gleam::reset_paths();
  }
  ~AppTest() override {
    platform::set_clock(nullptr);
    platform::set_current_folder(folder);
    varok::gleam::reset_paths();
  }

  void WriteConfig(const std::string& app_element) {
    fs::create_directories(program / "data/config");
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // Init reads it. A second call replaces the first file.
    std::ofstream(program / "data/config/config.cfg.xml") << "<root>" << app_element << "</root>";
  }

  // Moves the clock and runs one update; the steps the tick ran.
  int Update(TestApp& app, uint32_t ms) {
    // The count before is taken first because one update may run no step, one or several.
    const int before = app.screens->calculations;
    clock.ms += ms;
    app.RunUpdate();
    return app.screens->calculations - before;
  }

  std::string folder = platform::current_folder();
  testing_support::TempFolder program;
  testing_support::TempFolder user;
  testing_support::HeadlessRun headless{user};
  testing_support::ManualClock clock{5000, testing_support::ManualClock::Sleep::StandsStill};
};

TEST_F(AppTest, TheStepComesFromTheConfigurationAndIsNeverZero) {
  struct Case {
    const char* dt;
    uint64_t step;
  };
  // The seconds are rounded to whole milliseconds: 49.6 becomes 50. 0.4 would round to 0, a step
  // that never uses up any time, so it is raised to 1.
  for (const Case& c : {Case{"0.032", 32}, Case{"0.0004", 1}, Case{"0.0496", 50}}) {
    WriteConfig(std::string("<app dt=\"") + c.dt + "\"/>");
    TestApp app(false);
    app.Init();
    EXPECT_EQ(app.update_step_ms(), c.step) << c.dt;
  }
}

TEST_F(AppTest, AStallRunsAtMostThreeStepsAndForgetsTheRest) {
  WriteConfig("<app dt=\"0.032\" dt_fixed=\"true\"/>");
  TestApp app(false);
  app.Init();
  // A fixed step runs when 32 ms have gathered, and the remainder is kept: 20 gives none, 40 gives
  // one and leaves 8, and 8 + 24 = 32 gives the next.
  EXPECT_EQ(Update(app, 20), 0);
  EXPECT_EQ(Update(app, 20), 1) << "40 ms: one step, 8 ms carried";
  EXPECT_EQ(Update(app, 24), 1) << "32 ms with the carry";
  // 1000 ms would be 31 steps. Three run and the rest is forgotten, so the following 31 ms are not
  // enough and one more millisecond is.
  EXPECT_EQ(Update(app, 1000), 3);
  EXPECT_EQ(Update(app, 31), 0) << "the backlog was dropped";
  EXPECT_EQ(Update(app, 1), 1);
}

TEST_F(AppTest, AVariableStepRunsOnceWithTheWholeTime) {
  WriteConfig("<app dt=\"0.032\" dt_fixed=\"false\"/>");
  TestApp app(false);
  app.Init();
  EXPECT_EQ(Update(app, 20), 0);
  // The configured 32 ms are merely the least time to wait here. After 20 + 20 ms one step covers
  // the whole 40, and a stall of 500 ms is again one long step, neither split nor cut.
  EXPECT_EQ(Update(app, 20), 1);
  EXPECT_EQ(app.update_step_ms(), 40u);
  EXPECT_EQ(Update(app, 500), 1);
  EXPECT_EQ(app.update_step_ms(), 500u);
}

TEST_F(AppTest, TheUserConfigurationIsWrittenToTheUsersFolderAndTheProgramsIsLeftAlone) {
  const std::string text = "<root><app dt=\"0.05\"/></root>";
  fs::create_directories(program / "data/config");
  std::ofstream(program / "data/config/config.cfg.xml") << text;
  // The program's folder holds the default user settings; the user's folder has none yet, so the
  // volume found there later can have come from this file alone.
  std::ofstream(program / "data/config/config_user.cfg.xml") << "<root><sound volume=\"40\"/></root>";
  // The postfix is part of the user's path, so it is set before Init and before user_data_path is
  // asked.
  varok::gleam::set_path_postfix("Vantorel41/AppTest");
  {
    // The application is gone before the files are read, so whatever it writes at its start or its
    // end is on disk.
    TestApp app(false);
    app.Init();
  }
  std::ifstream in(program / "data/config/config.cfg.xml");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text) << "keys it lacks are not written back";
  const std::string user_file = varok::gleam::user_data_path("config/config_user.cfg.xml");
  ASSERT_TRUE(fs::exists(user_file)) << user_file;
  std::ifstream copy(user_file);
  EXPECT_NE(std::string(std::istreambuf_iterator<char>(copy), {}).find("volume=\"40\""), std::string::npos);
}

TEST_F(AppTest, DamagedConfigurationsAreReportedAndOnlyTheUsersOwnIsMovedAside) {
  // Three kinds of damage: here the root is never closed, in the default file the sound element is
  // not closed, and the user's file stops in the middle of a tag.
  const std::string app_text = "<root><app dt=\"0.05\"/>";
  const std::string default_text = "<root><sound volume=\"40\"></root>";
  fs::create_directories(program / "data/config");
  std::ofstream(program / "data/config/config.cfg.xml") << app_text;
  std::ofstream(program / "data/config/config_user.cfg.xml") << default_text;
  varok::gleam::set_path_postfix("Vantorel41/AppTest");
  const std::string user_file = varok::gleam::user_data_path("config/config_user.cfg.xml");
  fs::create_directories(fs::path(user_file).parent_path());
  std::ofstream(user_file) << "<root><sound";
  ::testing::internal::CaptureStderr();
  {
    TestApp app(false);
    app.Init();
    // The 0.05 stands before the damage and could be read, yet the step is 32: a damaged file is
    // dropped whole, not used up to the fault.
    EXPECT_EQ(app.update_step_ms(), 32u) << "the defaults apply";
  }
  const std::string printed = ::testing::internal::GetCapturedStderr();
  for (const std::string& file :
       {std::string("data/config/config.cfg.xml"), std::string("data/config/config_user.cfg.xml"), user_file})
    EXPECT_NE(printed.find(file + " is damaged at line 1: "), std::string::npos) << file << "\n" << printed;
  std::ifstream app_in(program / "data/config/config.cfg.xml");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(app_in), {}), app_text);
  std::ifstream default_in(program / "data/config/config_user.cfg.xml");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(default_in), {}), default_text);
  // Two entries are the two files written above: nothing was put aside or added in the program's
  // folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(program / "data/config"), fs::directory_iterator()), 2);
  // The damaged text is kept byte for byte under the new name, so the user's settings can still be
  // rescued by hand.
  std::ifstream aside(user_file + ".damaged");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), "<root><sound");
  EXPECT_TRUE(fs::exists(user_file)) << "written afresh with the defaults";
}

// The program asked to end from outside (SIGTERM) while the box that tells of damaged files
// shows: the signal closes the box, and the end begins as the box returns, before the step that
// showed it runs the screens. The signal's handlers are the process's own: the run plays in a
// child process.
TEST_F(AppTest, ASignalUnderTheDamagedFilesBoxEndsTheRunBeforeTheStepGoesOn) {
  WriteConfig("<app dt=\"0.032\" dt_fixed=\"true\"/>");
  const auto run = [this] {
    TestApp app(false);
    app.Init();
    platform::install_quit_signals(600000);
    int boxes = 0;
    // The handler stands in for the user at the box: it raises the signal while the box is open,
    // then gives the default answer. Boxes with another caption do not count.
    platform::set_message_box_handler([&boxes](std::string_view, std::string_view caption, unsigned type) {
      boxes += caption == varok::gleam::damaged_files_caption;
      ::raise(SIGTERM);
      return platform::default_answer(type);
    });
    // This only notes the damage; the box appears during the update below.
    varok::gleam::tell_damaged_file({"saves/profiles.dat", "saves/profiles.dat.damaged", "cut short"});
    // 100 ms are enough for three steps of 32, so a result of 0 means the steps were held back and
    // not that too little time had passed.
    const int steps = Update(app, 100);
    platform::set_message_box_handler({});
    platform::quit_finished();
    // The death test compares its pattern with the child's stderr, so the outcome is printed
    // there.
    std::fprintf(stderr, "boxes %d, steps %d, %s\n", boxes, steps, app.IsShuttingDown() ? "ending" : "running");
    // Leaves at once without running destructors, so the child does not tear down the application
    // or the fixture's folders.
    std::_Exit(boxes == 1 && steps == 0 && app.IsShuttingDown() ? 0 : 1);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "boxes 1, steps 0, ending");
}

TEST(AppInputQueueTest, MouseKeyAndApplicationMessagesAreQueued) {
  using namespace platform;
  struct Case {
    uint32_t message;
    bool queued;
  };
  // Neighbouring values mark where the accepted ranges end: 0x20D is queued and 0x20E is not,
  // 0x108 is and 0x109 is not. Hover and leave are mouse messages too, but stay out of the queue.
  for (const Case& c : {Case{WM_MOUSEMOVE, true}, Case{0x20D, true}, Case{0x20E, false}, Case{WM_KEYDOWN, true},
                        Case{0x108, true}, Case{0x109, false}, Case{WM_NCMOUSEMOVE, true}, Case{0x8000, true},
                        Case{0xC123, true}, Case{WM_MOUSEHOVER, false}, Case{WM_MOUSELEAVE, false},
                        Case{WM_PAINT, false}, Case{WM_CLOSE, false}}) {
    EXPECT_EQ(varok::gleam::is_input_queue_message(c.message), c.queued) << std::hex << c.message;
  }
}

TEST_F(AppTest, TheHookedWindowQueuesInputAndAsksBeforeClosing) {
  if (!platform::video_available()) GTEST_SKIP() << "no video driver";
  WriteConfig("<app dt=\"0.032\"/>");
  TestApp app(true);
  app.Init();
  const Gleam::WindowHandle window = app.GetMainWindow();
  ASSERT_NE(window, Gleam::kNoWindow);
  // The position is packed as in Win32, x in the low 16 bits and y in the high ones: x 10, y 20.
  platform::send_message(window, platform::WM_MOUSEMOVE, 0, (20 << 16) | 10);
  platform::send_message(window, platform::WM_KEYDOWN, platform::VK_SPACE, 0);
  platform::send_message(window, platform::WM_NCMOUSEMOVE, 0, (20 << 16) | 10);
  // Three messages were sent and one is queued: the move outside the client area goes in directly,
  // while the mouse move and the key wait for HandleQueuedMessage.
  EXPECT_EQ(app.queued_input_count(), 1u) << "the player's input waits for the framework's loop";
  // The loop hands the player's input on (the same way a played demo brings it back).
  app.HandleQueuedMessage(false);
  EXPECT_EQ(app.queued_input_count(), 3u);
  // 32 ms make one step, and with it the queue is emptied.
  Update(app, 32);
  EXPECT_EQ(app.queued_input_count(), 0u) << "handed to the screen system";

  // With wParam 0 the application is asked, and its refusal leaves both the window and the run as
  // they were.
  platform::send_message(window, platform::WM_CLOSE, 0, 0);
  EXPECT_EQ(app.close_requests, 1);
  EXPECT_FALSE(app.IsShuttingDown());
  EXPECT_TRUE(platform::is_window(window));
  // A close that is not the user's (wParam set) is never asked about.
  platform::send_message(window, platform::WM_CLOSE, 1, 0);
  EXPECT_EQ(app.close_requests, 1);
  // Messages left over here would otherwise reach the next test that uses a window.
  platform::clear_messages();
}

TEST_F(AppTest, TheHookedWindowAsksForHoverAfterEveryMoveWithTheConfiguredTime) {
  if (!platform::video_available()) GTEST_SKIP() << "no video driver";
  WriteConfig("<app dt=\"0.032\" mouse_hover_time=\"120\"/>");
  TestApp app(true);
  app.Init();
  const Gleam::WindowHandle window = app.GetMainWindow();
  ASSERT_NE(window, Gleam::kNoWindow);
  // Dispatches whatever is waiting and returns the message numbers in order, so a test can see
  // what reached the window.
  auto pump = [&] {
    std::vector<uint32_t> seen;
    platform::Message msg;
    while (platform::next_message(msg)) {
      seen.push_back(msg.message);
      platform::dispatch_message(msg);
    }
    return seen;
  };
  // Clears the messages from the window's creation, so that what follows comes from the injected
  // move.
  pump();
  platform::RawEvent move;
  move.kind = platform::RawEvent::Kind::MouseMove;
  move.window = window;
  move.x = 30;
  move.y = 40;
  platform::inject(move);
  pump();
  // The window asked for the hover while the move was dispatched; from that moment the 120 ms run.
  EXPECT_EQ(platform::tracked_mouse_events(window), platform::TME_HOVER);
  const size_t queued = app.queued_input_count();
  // 119 ms are one short of the configured time. The next millisecond completes it, and a single
  // hover arrives.
  clock.ms += 119;
  std::vector<uint32_t> seen = pump();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), platform::WM_MOUSEHOVER), 0);
  clock.ms += 1;
  seen = pump();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), platform::WM_MOUSEHOVER), 1);
  EXPECT_EQ(app.queued_input_count(), queued) << "a hover is handed over at once, never queued";
  platform::clear_messages();
}

}  // namespace

namespace {

// Notes what the visual editor hands a selected holder.
class TypingListener : public varok::gleam::GleamVisualHoldersEventListener {
 public:
  void on_key_down(varok::gleam::RectanglePropertyHolderBase&, int key) override {
    typed.push_back("key " + std::to_string(key));
  }
  void on_char(varok::gleam::RectanglePropertyHolderBase&, char16_t c) override {
    // Narrowing to char is enough for the plain letters typed here.
    typed.push_back(std::string("char ") + static_cast<char>(c));
  }
  std::vector<std::string> typed;
};

// A player's setup has no property panel: F9 opens nothing (and so can write nothing), and the
// screens still get the key.
TEST_F(AppTest, WithoutTheDevelopersSwitchF9OpensNoPropertyWindow) {
  if (!platform::video_available()) GTEST_SKIP() << "no video driver";
  WriteConfig("<app dt=\"0.032\" use_visual_property_holders=\"false\"/>");
  TestApp app(true);
  app.Init();
  platform::send_message(app.GetMainWindow(), platform::WM_KEYDOWN, platform::VK_F9, 0);
  // The key waits until this call, so the checks of the property window have to come after it.
  app.HandleQueuedMessage(false);
  // An assertion, because the next lines use the pointer.
  ASSERT_NE(varok::gleam::find_property_window(), nullptr) << "F9 asked for the window";
  EXPECT_FALSE(varok::gleam::find_property_window()->is_shown());
  EXPECT_EQ(varok::gleam::find_property_window()->window(), nullptr);
  EXPECT_EQ(varok::gleam::visual_holders_manager(), nullptr);
  EXPECT_EQ(app.queued_input_count(), 1u);
  platform::clear_messages();
}

TEST_F(AppTest, WhileTheVisualEditorIsShownTypingGoesToItsSelectedHolderAndToNoScreen) {
  if (!platform::video_available()) GTEST_SKIP() << "no video driver";
  WriteConfig("<app dt=\"0.032\"/>");
  TestApp app(true);
  app.Init();
  testing_support::ScopedPropertyWindow window;
  const Gleam::WindowHandle window_id = app.GetMainWindow();
  // The manager is a local that is made known globally by its address, so it must be taken back
  // before the test ends.
  varok::gleam::GleamVisualHoldersManager holders;
  varok::gleam::visual_holders_manager_set(&holders);
  {
    // The holder's scope lies inside the manager's, so the manager is still there when the holder
    // is destroyed.
    varok::gleam::RectanglePropertyHolder caption("menu/caption", {0, 0}, {50, 50}, false);
    auto listener = std::make_shared<TypingListener>();
    holders.add_listener(&caption, listener);
    holders.show();
    holders.select(&caption);
    platform::send_message(window_id, platform::WM_CHAR, 'x', 0);
    platform::send_message(window_id, platform::WM_KEYDOWN, 0x25, 0);
    platform::send_message(window_id, platform::WM_KEYUP, 0x25, 0);
    app.HandleQueuedMessage(false);
    // The code 0x25 is 37 in decimal. The release of the key is noted nowhere: the listener has no
    // entry for it, and the queue stays empty because the editor keeps typing from the screens.
    EXPECT_EQ(listener->typed, (std::vector<std::string>{"char x", "key 37"}));
    EXPECT_EQ(app.queued_input_count(), 0u);
    holders.hide();
    platform::send_message(window_id, platform::WM_CHAR, 'y', 0);
    app.HandleQueuedMessage(false);
    // The holder was selected before the editor was hidden, yet it hears nothing of the y: being
    // shown decides who gets the typing.
    EXPECT_EQ(listener->typed.size(), 2u);
    EXPECT_EQ(app.queued_input_count(), 1u) << "with the editor hidden, the screens have it";
  }
  varok::gleam::visual_holders_manager_set(nullptr);
  platform::clear_messages();
}

}  // namespace
