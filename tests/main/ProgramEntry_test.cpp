/*
 * Runs the program's entry functions inside the test process and checks what they return, show and
 * leave on disk. The base fixture makes a temporary folder the current one, points the per-user
 * folders into it and collects message boxes, so a test can read what the player would have been
 * told. Tests hand the entry a factory for an application whose overrides throw in Init, note
 * state in Start or play the game from there. The entry owns that application and destroys it, so
 * findings travel back through pointers and captured references to the test's locals. Later tests
 * call the shortcut reader and the publisher's exit actions directly, with scripts that leave
 * files as their trace.
 */
#include "main/ProgramEntry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Gui/screens/ConfirmationScreens.h"
#include "Gui/screens/LogoScreen.h"
#include "Gui/screens/PauseScreens.h"
#include "main/GameApp.h"
#include "main/GameScreen.h"
#include "Gui/screens/ScreenSystem.h"
#include "framework/graphics/DDInterface.h"
#include "Gui/screens/SessionController.h"
#include "main/StartFiles.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Shell.h"
#include "platform/Window.h"
#include "src/varok/gleam/GleamPropertyHolder.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/gleam/gui/App.h"
#include "src/varok/gleam/gui/LogoFaderScreen.h"
#include "src/varok/gleam/gui/Skin.h"
#include "src/varok/Error.h"
#include "src/varok/Log.h"
#include "src/varok/Profiler.h"
#include "support/DataFolder.h"
#include "support/GameProgram.h"
#include "support/NoDirect3D.h"
#include "support/ScopedEnv.h"
#include "support/SoftwareGameRun.h"
#include "support/TempFolder.h"
#include "varok/LogTestSupport.h"

namespace {

using testing_support::ProgramInItsFolder;
using testing_support::RepositoryData;
using testing_support::ScopedEnv;

// Filled by the fixture's message box handler. Each new box overwrites the text and caption of the
// one before, so a count of 1 is what shows that the text belongs to the only box.
struct Box {
  int shown = 0;
  std::string text;
  std::string caption;
};

class ProgramEntryTest : public ::testing::Test {
 protected:
  ProgramEntryTest() {
    // Relative paths such as data/properties.xml are looked up from here, so a test supplies its
    // data by writing below temp.
    platform::set_current_folder(temp.path());
    // The tests share one process but each has its own data folder, so start files read earlier
    // must not carry over.
    varok::game::forget_start_files();
    // The handler answers at once, so no box waits for a person. It holds this fixture's address
    // and therefore must be taken away before the fixture is gone.
    platform::set_message_box_handler([this](std::string_view text, std::string_view caption, unsigned) {
      ++box.shown;
      box.text = text;
      box.caption = caption;
      return platform::kIdOk;
    });
  }
  // The body runs before the members are destroyed: the handler goes while box still exists, and
  // the current folder moves out of temp before temp itself goes.
  ~ProgramEntryTest() override {
    platform::set_message_box_handler({});
    platform::set_current_folder(folder);
  }

  // Member initialisers run before the constructor's body, so this is the folder from before the
  // fixture changed it, kept for the destructor.
  std::string folder = platform::current_folder();
  // Declared ahead of the environment settings because their values are built from its path; it is
  // also destroyed after them.
  testing_support::TempFolder temp;
  ScopedEnv config{"XDG_CONFIG_HOME", temp / "config"};
  ScopedEnv data{"XDG_DATA_HOME", temp / "data-home"};
  ScopedEnv runtime{"XDG_RUNTIME_DIR", temp.path()};
  Box box;
};

// A type of its own, because the test expects the box's caption to be the readable name of the
// type that was thrown.
class NoDisplayError : public std::runtime_error {
 public:
  NoDisplayError() : std::runtime_error("no display for the window") {}
};

// Fails in Init, after opening a profiler scope of its own.
class FailingApp : public Gleam::GleamAppBase {
 public:
  // The flag belongs to the test and must outlive the application. It is set in the destructor,
  // which is how a test sees that the application was destroyed although Init threw.
  explicit FailingApp(bool* deleted) : m_deleted(deleted) {}
  ~FailingApp() override { *m_deleted = true; }
  void Init() override {
    // The exception closes this scope while it unwinds, so the scope still reaches the profiler's
    // report.
    varok::ProfileBlock block("ProgramEntryTest.Init");
    throw NoDisplayError();
  }

 private:
  bool* m_deleted;
};

// The entry must catch what Init throws, destroy the application, return -1 and show a single box:
// the error's text first, then the recent lines of the log.
TEST_F(ProgramEntryTest, AnEscapingErrorIsReportedWithTheRecentLogLines) {
  varok::test::ScratchFolder scratch;
  const std::string log = scratch.file("entry.log");
  // Sends the default log to the scratch file. The box quotes the path of that file, which is why
  // the expected text below is built from it.
  varok::test::DefaultSinkRedirect redirect(log);
  varok::test::OpenFilters open;  // also puts back what the entry switches off
  varok::LogLine line = varok::log_unnamed_information().begin_line_with_text("the data folder was read");
  line.end();

  bool deleted = false;
  const int result = varok::game::RunApplication([&] { return std::make_unique<FailingApp>(&deleted); });

  EXPECT_EQ(result, -1);
  EXPECT_TRUE(deleted);
  ASSERT_EQ(box.shown, 1);
  EXPECT_EQ(box.caption, varok::readable_type_name(NoDisplayError()));
  const std::string expected_start = "no display for the window\n\nRecent log entries (\"" + log + "\"):\n";
  // Only the beginning is compared, since the log lines that follow also hold things the test does
  // not fix.
  EXPECT_EQ(box.text.substr(0, expected_start.size()), expected_start) << box.text;
  // The line came from the unnamed log, so the brackets before its text are empty.
  EXPECT_NE(box.text.find("[] the data folder was read\n"), std::string::npos) << box.text;
}

TEST_F(ProgramEntryTest, TheRunIsMeasuredUnderTheRootScopeMain) {
  varok::test::OpenFilters open;
  bool deleted = false;
  varok::game::RunApplication([&] { return std::make_unique<FailingApp>(&deleted); });
  const std::string report = varok::ProfileBlock::report_text(0.0f);
  // The line break and the exact indentation are part of the match: Main stands two spaces in and
  // the scope opened by Init four, which shows it nested directly below Main.
  EXPECT_NE(report.find("\n  Main: "), std::string::npos) << report;
  EXPECT_NE(report.find("\n    ProgramEntryTest.Init: "), std::string::npos) << report;
}

TEST_F(ProgramEntryTest, EverythingIsSwitchedOffUntilTheIniSwitchesItOn) {
  // Everything passes at first, so the refusals below can only come from the run itself; the
  // temporary folder holds no settings that would switch anything on.
  varok::test::OpenFilters open;
  bool deleted = false;
  varok::game::RunApplication([&] { return std::make_unique<FailingApp>(&deleted); });
  EXPECT_FALSE(varok::log_filter_passes(nullptr, 0, 0));
  EXPECT_FALSE(varok::log_filter_passes(nullptr, 2, -2147483647));
}

// Makes the parent folders and replaces a file that is already there. Binary mode keeps line ends
// as given, which matters for the shortcut texts with \r\n.
void WriteFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The temporary folder is left empty, so the first file the game needs is absent. The error must
// come out as one box and the failure exit code.
TEST_F(ProgramEntryTest, AMissingPropertiesFileIsReportedAndEndsWithAFailure) {
  const int result = varok::game::RunProgram([] { return std::make_unique<varok::game::GameApp>(); });
  EXPECT_EQ(result, varok::game::kFailureExitCode);
  ASSERT_EQ(box.shown, 1);
  // The compared part, line break included, is exactly 32 characters long.
  EXPECT_EQ(box.text.substr(0, 32), "Cannot open data/properties.xml\n") << box.text;
}

// The publisher's file names a folder that does not exist here. The entry must find this out
// before it calls the factory, so made stays false.
TEST_F(ProgramEntryTest, APublisherWithoutItsFilesEndsWithAFailureBeforeAnythingIsMade) {
  WriteFile(temp / "data/publisher.xml", "<path folder=\"TESSARY\"/>");
  bool made = false;
  const int result = varok::game::RunProgram([&] {
    made = true;
    return std::unique_ptr<Gleam::GleamAppBase>();
  });
  EXPECT_NE(result, 0);
  EXPECT_FALSE(made);
  ASSERT_EQ(box.shown, 1);
  EXPECT_EQ(box.text, "Some files are corrupt. The game may not run. Please reinstall the game");
  EXPECT_EQ(box.caption, "Error");
}

// The product and publisher names become parts of the per-user path. The cases climb with a bare
// "..", with climbs hidden behind a folder ("a/../../.." goes up two levels in the end), with
// backslashes, and with an absolute path.
TEST_F(ProgramEntryTest, ANameFromTheDataThatLeadsOutOfThePerUserFolderStopsTheStart) {
  struct Case {
    const char* product;
    const char* publisher;
    // The text the box must begin with; it quotes the name as it stands in the data, and also
    // labels the case in a failure.
    const char* named;
  } cases[] = {
      {"..", "Harbourlight", "The product name \"..\" in data/properties.xml"},
      {"Hidden Harbour", "..", "The publisher folder \"..\" in Data/publisher.xml"},
      {"Hidden Harbour", "a/../../..", "The publisher folder \"a/../../..\""},
      {"Hidden Harbour", "..\\..\\elsewhere", "The publisher folder \"..\\..\\elsewhere\""},
      {"/etc/Hidden Harbour", "Harbourlight", "The product name \"/etc/Hidden Harbour\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    // The cases rewrite the same two files in one process, so what was read for the previous case
    // has to be dropped first.
    varok::game::forget_start_files();
    // Resets the count too, so that the check for one box concerns this case alone.
    box = Box();
    WriteFile(temp / "data/properties.xml",
              std::string("<app ProdName=\"") + c.product + "\" ProductVersion=\"1\"/>");
    WriteFile(temp / "data/publisher.xml", std::string("<path folder=\"") + c.publisher + "\"/>");
    const int result = varok::game::RunProgram([] { return std::make_unique<varok::game::GameApp>(); });
    EXPECT_EQ(result, varok::game::kFailureExitCode);
    ASSERT_EQ(box.shown, 1);
    // Position 0 means that the text begins with the expected words; finding them further on would
    // fail.
    EXPECT_EQ(box.text.find(c.named), 0u) << box.text;
    EXPECT_NE(box.text.find("would lead out of the per-user folder"), std::string::npos) << box.text;
  }
  // Nothing was made for the user: no folder, no settings.
  EXPECT_FALSE(std::filesystem::exists(temp / "data-home"));
  EXPECT_FALSE(std::filesystem::exists(temp / "config"));
  // Names that only look alike are names like any other.
  for (const char* publisher : {"a..b", "..."}) {
    varok::game::forget_start_files();
    WriteFile(temp / "data/publisher.xml", std::string("<path folder=\"") + publisher + "\"/>");
    WriteFile(temp / "data/properties.xml", "<app ProdName=\"Hidden Harbour\" ProductVersion=\"1\"/>");
    // Building the application is enough to have the names checked, so no window or loop is
    // needed. "a..b" and "..." contain dots, but neither is the parent folder "..".
    EXPECT_NO_THROW(varok::game::GameApp()) << publisher;
  }
}

// What the program's window looks like when the loop would begin.
struct WindowAtStart {
  // The window right after Init. Compared with at_start it tells whether the entry made the window
  // again in between.
  Gleam::WindowHandle made_by_init = Gleam::kNoWindow;
  Gleam::WindowHandle at_start = Gleam::kNoWindow;
  // Stays 0 when the window has no icon.
  int icon_width = 0;
  bool hooked = false;
  int windows_made = 0;
  // Display set-ups begun (failed ones included) and completed.
  int set_ups_tried = 0;
  int set_ups_done = 0;
};

// Notes the window's state where the loop would run. Start does not call the base, so it returns
// at once and the run ends normally. The notes go to the test's own struct because the application
// is gone when RunApplication returns.
class GameWithoutLoop : public varok::game::GameApp {
 public:
  explicit GameWithoutLoop(WindowAtStart* seen) : m_seen(seen) {}
  bool KeepWorkingDirectory(const std::string& /*folder*/) override { return true; }
  void Init() override {
    varok::game::GameApp::Init();
    m_seen->made_by_init = GetMainWindow();
  }
  void CreateMainWindow() override {
    // Counted before the base call, so a call that fails part way is counted as well.
    ++m_seen->windows_made;
    varok::game::GameApp::CreateMainWindow();
  }
  void OnBeforeDisplayInit() override {
    ++m_seen->set_ups_tried;
    varok::game::GameApp::OnBeforeDisplayInit();
  }
  void Start() override {
    m_seen->at_start = GetMainWindow();
    // The device counts its completed set-ups; the difference from set_ups_tried is the number of
    // refused ones.
    m_seen->set_ups_done = GetDisplayDevice()->initCount;
    if (const platform::WindowIcon* icon = platform::window_icon(GetMainWindow())) m_seen->icon_width = icon->width;
    m_seen->hooked = platform::window_procedure(GetMainWindow()) == &varok::gleam::App::window_proc;
  }

 private:
  WindowAtStart* m_seen;
};

// The game started headless in software from a copy of the data folder.
class ProgramEntryWithDataTest : public ProgramEntryTest {
 protected:
  // The fixture's members are built before SetUp, so the video driver is already chosen when its
  // availability is asked. The data is copied whole, so a test may change it freely.
  void SetUp() override {
    if (!platform::video_available()) GTEST_SKIP() << "no video driver";
    std::filesystem::copy(RepositoryData(), temp / "data", std::filesystem::copy_options::recursive);
  }
  // Messages left in the queue would otherwise be met by the next test in this process.
  void TearDown() override { platform::clear_messages(); }

  // Makes the try of 3D fail, so the game falls back to drawing in software.
  testing_support::NoDirect3D no_direct3d;
  ScopedEnv video{"SDL_VIDEODRIVER", "offscreen"};
  ScopedEnv audio{"SDL_AUDIODRIVER", "dummy"};
};

TEST_F(ProgramEntryWithDataTest, TheFirstWindowHasTheIconAndIsHookedAndTheDisplayIsSetUpOnce) {
  WindowAtStart seen;
  EXPECT_EQ(varok::game::RunApplication([&] { return std::make_unique<GameWithoutLoop>(&seen); }), 0);
  EXPECT_EQ(box.shown, 0) << box.text;
  ASSERT_NE(seen.made_by_init, Gleam::kNoWindow);
  EXPECT_EQ(seen.at_start, seen.made_by_init);
  EXPECT_EQ(seen.icon_width, 48);
  EXPECT_TRUE(seen.hooked);
  // One window, one display set-up, after a single try of 3D that this machine refuses;
  // switching to the options' mode on the same window sets up nothing.
  EXPECT_EQ(seen.windows_made, 1);
  EXPECT_EQ(seen.set_ups_done, 1);
  EXPECT_EQ(seen.set_ups_tried, 2);
}

// Makes its first window before the entry's icon is at hand, as an application with a start of
// its own might.
class GameWithItsOwnWindowStart : public GameWithoutLoop {
 public:
  using GameWithoutLoop::GameWithoutLoop;
  void Init() override {
    // Takes away the callback that gives the first window its icon. This has to come before the
    // base Init, which makes that window.
    SetBeforeFirstMainWindow({});
    GameWithoutLoop::Init();
  }
};

// The entry must notice the window without an icon, destroy it and make another, so the two
// handles differ and the first no longer names a window.
TEST_F(ProgramEntryWithDataTest, AWindowMadeBeforeTheIconWasGivenIsMadeAgainWithIt) {
  WindowAtStart seen;
  EXPECT_EQ(varok::game::RunApplication([&] { return std::make_unique<GameWithItsOwnWindowStart>(&seen); }), 0);
  EXPECT_EQ(box.shown, 0) << box.text;
  ASSERT_NE(seen.made_by_init, Gleam::kNoWindow);
  ASSERT_NE(seen.at_start, Gleam::kNoWindow);
  EXPECT_NE(seen.at_start, seen.made_by_init);
  EXPECT_FALSE(platform::is_window(seen.made_by_init));
  EXPECT_EQ(seen.icon_width, 48);
  EXPECT_TRUE(seen.hooked);
  EXPECT_EQ(seen.windows_made, 2);
  EXPECT_EQ(seen.set_ups_done, seen.windows_made);
  // Two windows give two completed set-ups and three begun: the one refused try of 3D is not
  // repeated for the second window.
  EXPECT_EQ(seen.set_ups_tried, seen.windows_made + 1);
}

// Reads a look value of a developer's text spot, as the text-spot editor would, instead of
// running the loop.
class GameReadingATextSpot : public varok::game::GameApp {
 public:
  bool KeepWorkingDirectory(const std::string& /*folder*/) override { return true; }
  void Start() override { varok::gleam::skin().string("spots/intro", "position", "10; 20"); }
};

// The data names "spots" as the developer's path, and the application reads a value under it.
// Dropping those groups at the end must not count as a change to the language's properties, so the
// file keeps its bytes and its time.
TEST_F(ProgramEntryWithDataTest, RemovingTheTextSpotGroupsAtTheEndWritesNoPropertiesFile) {
  WriteFile(temp / "data/common_skin.xml", "<menu><textspotprop_path value=\"spots\"/></menu>");
  const std::string properties = temp / "data/properties_en.xml";
  // The time is compared as well as the bytes, because saving the same content again would leave
  // the bytes equal.
  const auto written = std::filesystem::last_write_time(properties);
  std::ifstream before_in(properties, std::ios::binary);
  const std::string before(std::istreambuf_iterator<char>(before_in), {});

  EXPECT_EQ(varok::game::RunApplication([] { return std::make_unique<GameReadingATextSpot>(); }), 0);
  std::ifstream after_in(properties, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after_in), {}), before);
  EXPECT_EQ(std::filesystem::last_write_time(properties), written);
  EXPECT_FALSE(std::filesystem::exists(properties + ".bak"));
}

// Publishes the developer's text-spot path in the common store, as the task list's entries do,
// reads a text spot's look under it, and changes another look value so that the language store
// is saved at the end.
class GamePublishingATextSpotPath : public varok::game::GameApp {
 public:
  bool KeepWorkingDirectory(const std::string& /*folder*/) override { return true; }
  void Start() override {
    // The second argument chooses the store: true for the common one, false for the language's, as
    // with the changed value below.
    varok::gleam::GleamPropertyHolder("menu/textspotprop_path", true).value("value", "spots/");
    varok::gleam::skin().string("spots/intro", "position", "10; 20");
    varok::gleam::GleamPropertyHolder("menu/changed", false).value("colour", "1; 2; 3");
    // Needs the line before it: the group and its key must already exist, as both lookups are used
    // without a check. The new value differs from the first, which makes the store due for saving.
    varok::gleam::lang_property_manager()->find_properties("menu/changed")->find("colour")->set_value("4; 5; 6");
  }
};

TEST_F(ProgramEntryWithDataTest, TheTextSpotGroupsUnderThePublishedPathAreNotSaved) {
  EXPECT_EQ(varok::game::RunApplication([] { return std::make_unique<GamePublishingATextSpotPath>(); }), 0);
  std::ifstream in(temp / "data/properties_en.xml", std::ios::binary);
  const std::string saved(std::istreambuf_iterator<char>(in), {});
  // Shows first that a save took place; without it, the absence of "spots" in the next check would
  // prove nothing.
  EXPECT_NE(saved.find("changed"), std::string::npos) << "the language store was saved";
  EXPECT_EQ(saved.find("spots"), std::string::npos) << saved;
}

// The start-up timing ends at the first frame that shows the logos, not at the black one the
// window's first paint presents before any screen drew.
TEST_F(ProgramEntryTest, TheFirstLogoFrameHookSeesTheLogosDrawn) {
  // This test uses the plain fixture, so it sets the drivers itself, and does so before asking
  // whether video is available.
  ScopedEnv video{"SDL_VIDEODRIVER", "offscreen"};
  ScopedEnv audio{"SDL_AUDIODRIVER", "dummy"};
  if (!platform::video_available()) GTEST_SKIP() << "no video driver";
  std::filesystem::copy(RepositoryData(), temp / "data", std::filesystem::copy_options::recursive);
  int calls = 0;
  bool logos_drawn = false;
  EXPECT_EQ(varok::game::RunApplication([&] {
              auto app = std::make_unique<ProgramInItsFolder>();
              // Taken before ownership passes to the entry. The hook is kept by the application
              // itself, so the pointer is good whenever the hook runs.
              varok::game::GameApp* game = app.get();
              app->set_first_logo_frame_hook([&, game] {
                ++calls;
                auto* top = game->game_screen_system()->top_screen();
                // All three are needed: the logo screen on top, its picture drawn, and at least
                // one frame counted. A black first frame may have the right screen on top with
                // nothing drawn.
                logos_drawn = dynamic_cast<varok::gleam::LogoFaderScreen*>(top) != nullptr &&
                              varok::game::gui::logo_screen_drawn() && game->GetDrawCount() > 0;
                // Start is not replaced here, so the real loop runs and the hook has to end it.
                game->Shutdown();
              });
              return app;
            }),
            0);
  EXPECT_EQ(box.shown, 0) << box.text;
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(logos_drawn);
  platform::clear_messages();
}

TEST(ShortcutAddressTest, TheUrlLineOfTheShortcut) {
  struct Case {
    const char* text;
    const char* address;
  };
  for (const Case& c : {Case{"[InternetShortcut]\r\nURL=https://example.org/play\r\n", "https://example.org/play"},
                        Case{"[InternetShortcut]\nurl=http://a.b/c?d=e", "http://a.b/c?d=e"},
                        Case{"[InternetShortcut]\nIconFile=x\n", ""}, Case{"", ""}}) {
    EXPECT_EQ(varok::game::shortcut_address(c.text), c.address) << c.text;
  }
}

// The desktop's opener replaced by a script that writes its arguments down.
class ExitActionsTest : public ProgramEntryTest {
 protected:
  ExitActionsTest() {
    // Written whole, then renamed into place, so that the file is never seen half written.
    WriteFile(temp / "opener.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (temp / "opening.txt") + "' && mv '" +
                                      (temp / "opening.txt") + "' '" + (temp / "opened.txt") + "'\n");
    // A newly written file is not executable, and the opener is started as a program.
    std::filesystem::permissions(temp / "opener.sh", std::filesystem::perms::owner_all);
    previous = platform::set_web_opener(temp / "opener.sh");
    // Leaves ran.txt behind if it is ever started, which is how the test would notice.
    WriteFile(temp / "fscommand/wgame.exe", "#!/bin/sh\ntouch '" + (temp / "ran.txt") + "'\n");
    std::filesystem::permissions(temp / "fscommand/wgame.exe", std::filesystem::perms::owner_all);
  }
  // The opener is a setting of the whole process and the script goes with temp, so the former one
  // is put back.
  ~ExitActionsTest() override { platform::set_web_opener(previous); }

  // The opener runs on its own; wait for its record, however long the machine takes.
  std::string Opened() {
    // At most 6000 waits of 10 ms, about a minute. If the record never appears, the read below
    // yields an empty string and the caller's comparison fails.
    for (int i = 0; i < 6000 && !std::filesystem::exists(temp / "opened.txt"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(temp / "opened.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string previous;
};

TEST_F(ExitActionsTest, AWebAddressIsOpenedAndAProgramNamedByDataNeverRuns) {
  WriteFile(temp / "play.url", "[InternetShortcut]\r\nURL=https://example.org/more games\r\n");
  varok::game::run_publisher_exit_actions("brightwell");
  // The script prints each argument on a line of its own, so an address split at its space would
  // give two lines instead of one.
  EXPECT_EQ(Opened(), "https://example.org/more games\n") << "one argument, no shell";
  // Something that should not happen cannot be waited for, so a program started by mistake is
  // given a moment to leave its trace.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(std::filesystem::exists(temp / "ran.txt"));
}

TEST_F(ExitActionsTest, AnythingButAWebAddressIsNotOpened) {
  for (const char* address : {"file:///etc/passwd", "fscommand\\wgame.exe", "javascript:alert(1)"}) {
    WriteFile(temp / "play.url", std::string("[InternetShortcut]\nURL=") + address + "\n");
    varok::game::run_publisher_exit_actions("tessary");
  }
  // An unlisted publisher name, with play.url still holding the last address of the loop.
  varok::game::run_publisher_exit_actions("other");
  // One pause serves all four calls, because a record written by any of them would stay in the
  // folder.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(std::filesystem::exists(temp / "opened.txt"));
}

// The game that the program entry starts and ends, played by the test where the loop would run.
class PlayedGame : public ProgramInItsFolder {
 public:
  explicit PlayedGame(std::function<void(varok::game::GameApp&)> play) : m_play(std::move(play)) {}
  // The entry starts the game; the test's way to the menu asks again and finds it started.
  void Init() override {
    if (m_started) return;
    // Set before the base Init, so that a call arriving while it is still running returns as well.
    m_started = true;
    ProgramInItsFolder::Init();
  }
  // The run lasts as long as the callback; when it returns, the entry goes on to its normal end.
  void Start() override { m_play(*this); }

 private:
  std::function<void(varok::game::GameApp&)> m_play;
  bool m_started = false;
};

// Adds nothing of its own; the steps used below, such as Settle, Press and Click, come from the
// base fixture.
class PlayedRunTest : public testing_support::SoftwareGameRun {};

// The files that differ between two pictures of a folder: changed, added or gone.
std::vector<std::string> Differing(const std::map<std::string, std::string>& before,
                                   const std::map<std::string, std::string>& after) {
  // Added and changed names come first in the order of the map, then those gone. With a=1, b=2
  // before and b=3, c=4 after, the result is "changed b", "added c", "gone a".
  std::vector<std::string> names;
  for (const auto& [name, bytes] : after) {
    const auto was = before.find(name);
    if (was == before.end()) names.push_back("added " + name);
    else if (was->second != bytes) names.push_back("changed " + name);
  }
  // The first pass walks only the later picture and cannot meet a file that has disappeared, hence
  // a second one over the earlier picture.
  for (const auto& [name, bytes] : before)
    if (after.count(name) == 0) names.push_back("gone " + name);
  return names;
}

// A whole run, from the logos through the menu into a level, its break screen and options, a few
// clicks, and out through the close question, reads the program's folder and writes nothing there:
// what a run keeps goes to the per-user folders.
TEST_F(PlayedRunTest, APlayedRunLeavesTheProgramFolderAsItWas) {
  // Taken before the application exists, so that files written during its start would show up too.
  const std::map<std::string, std::string> before = testing_support::Snapshot(program.path());
  bool asked_to_close = false;
  const int result = varok::game::RunApplication([&] {
    // The callback refers to the test's locals, which is sound because it runs to its end before
    // RunApplication returns.
    return std::make_unique<PlayedGame>([&](varok::game::GameApp& app) {
      varok::game::gui::GameScreen& game = OpenLevelByKey(app, '2', 7);
      Settle(app, 20);
      for (const auto& [x, y] : {std::pair{640, 480}, std::pair{300, 200}, std::pair{800, 300}}) Click(app, x, y);
      game.open_break_screen();
      Settle(app, 30);
      game.on_break_button(varok::game::gui::GameBreakScreen::kOptions);
      Settle(app, 30);
      Press(app, platform::VK_ESCAPE);
      Settle(app, 10);
      platform::send_message(app.GetMainWindow(), platform::WM_CLOSE, 0, 0);
      Settle(app, 30);
      // Noted before the question is answered, since the answer takes the screen away. The cast
      // gives null for another screen, so the flag then stays false.
      asked_to_close = dynamic_cast<varok::game::gui::ConfirmCloseGameScreen*>(
                           app.game_screen_system()->top_screen()) != nullptr;
      Press(app, platform::VK_RETURN);
      Step(app, 4);
    });
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(asked_to_close);
  // Compared with an empty list rather than by its size, so that a failure prints the names of the
  // files.
  EXPECT_EQ(Differing(before, testing_support::Snapshot(program.path())), std::vector<std::string>{});
  // A run that saved nothing would pass the comparison above as well; this shows that the players
  // were saved, and where.
  EXPECT_TRUE(std::filesystem::exists(user / "data/Vantorel41/Hidden Harbour/Harbourlight/saves/profiles.dat"));
}

}  // namespace
