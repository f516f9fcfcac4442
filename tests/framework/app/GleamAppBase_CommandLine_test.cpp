/*
 * Drives an application through its command line and its screen-saver message filter. The first
 * half feeds raw lines or single options to CommandLineApp, which records how the line was split
 * or lets the options act, and then reads the resulting fields, demo file names and files on disk.
 * The second half hands window messages to the filter for a real but inert window and reads back
 * what was posted, a WM_CLOSE being the sign that the screen saver ends. Current folder,
 * machine-wide folder, command line, clock and message queue are shared by the whole process, so
 * the fixtures set them up and put them back around each test.
 */
#include "framework/app/GleamAppBase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/common/Common.h"
#include "platform/Clock.h"
#include "platform/CommandLine.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/ScreenSaverPassword.h"
#include "platform/Settings.h"
#include "platform/Window.h"
#include "support/ManualClock.h"
#include "support/TempFolder.h"
#include "support/UserFolders.h"

namespace fs = std::filesystem;
using Gleam::GleamAppBase;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

// Watches the two stages of command-line handling: the text handed to the splitter, and the name
// and value pairs that come out of it.
class CommandLineApp : public GleamAppBase {
 public:
  // The text is noted and then passed on, so splitting still happens and leads to
  // HandleCommandLineParam below.
  void SplitCommandLine(const std::string& parameters) override {
    splitTexts.push_back(parameters);
    GleamAppBase::SplitCommandLine(parameters);
  }
  void HandleCommandLineParam(const std::string& name, const std::string& value) override {
    // Stopping here lets tests split names that are no options, such as "x" or "c"; the base class
    // would end the program on them.
    if (recordOnly) {
      params.emplace_back(name, value);
      return;
    }
    GleamAppBase::HandleCommandLineParam(name, value);
  }
  void Handle(const std::string& name, const std::string& value = "") { HandleCommandLineParam(name, value); }
  using GleamAppBase::SetMainWindow;

  bool recordOnly = false;
  std::vector<std::string> splitTexts;
  Params params;
};

// Every test works in a folder of its own with its own settings, and gives back the command line,
// the machine-wide folder and the current folder as it found them.
class CommandLineTest : public ::testing::Test {
 protected:
  // Bare file names in the tests, such as "gleamapp4.dmo", resolve inside the temporary folder
  // from here on.
  CommandLineTest() { platform::set_current_folder(temp.path()); }
  // The body runs before the members are destroyed, so the process has left the temporary folder
  // by the time that folder's object goes.
  ~CommandLineTest() override {
    platform::set_current_folder(folder);
    platform::set_command_line_text("");
    Gleam::SetCommonAppDataFolder("");
    platform::set_message_box_handler({});
  }

  // The stream is a temporary that closes at the end of the statement, so the file is complete on
  // disk when Touch returns.
  void Touch(const std::string& name) { std::ofstream(temp / name) << "demo"; }
  bool Exists(const std::string& name) const { return fs::exists(temp / name); }

  testing_support::TempFolder temp;
  // Built from temp, so it has to be declared after it.
  testing_support::UserFolders folders{temp};
  // Member initialisers run before the constructor body, so this holds the folder from before the
  // switch to the temporary one. Reading it in the body after the switch would make the destructor
  // "restore" the wrong folder.
  std::string folder = platform::current_folder();
};

}  // namespace

// --- Splitting and parsing ---

TEST_F(CommandLineTest, ParametersSplitAtSpacesOutsideQuotesAndDropQuotesAndEquals) {
  // The first equals sign outside the name ends it and later ones vanish: "-demofile=a=b.dmo"
  // gives the value "ab.dmo". Text that leaves no name, such as "=5", gives no parameter at all.
  struct Case {
    std::string text;
    Params params;
  } cases[] = {
      {R"(-demofile="C:\My Demos\a.dmo")", {{"-demofile", R"(C:\My Demos\a.dmo)"}}},
      {R"("-demofile=C:\My Demos\a.dmo")", {{"-demofile", R"(C:\My Demos\a.dmo)"}}},
      {"-demofile=a=b.dmo", {{"-demofile", "ab.dmo"}}},
      {"=5", {}},
      {"-play -recnum=3", {{"-play", ""}, {"-recnum", "3"}}},
      {"   -play    -record  ", {{"-play", ""}, {"-record", ""}}},
      // A closing quote ends the parameter even without a space after it.
      {R"(-x="a b"c)", {{"-x", "a b"}, {"c", ""}}},
      {R"("-a b" "")", {{"-a b", ""}}},
      {"x", {{"x", ""}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    // A new application per case, as params only ever grows.
    CommandLineApp app;
    app.recordOnly = true;
    app.SplitCommandLine(c.text);
    EXPECT_EQ(app.params, c.params) << c.text;
  }
}

TEST_F(CommandLineTest, TheParametersStartAfterTheProgramPath) {
  struct Case {
    std::string line;
    // One entry for each call of SplitCommandLine; an empty list means that the splitter was not
    // called.
    std::vector<std::string> split;
  } cases[] = {
      {R"("/opt/my game/game" -play -record)", {"-play -record"}},
      {R"("/opt/game/game")", {}},
      {R"("/opt/game/game" )", {""}},
      // A quoted program path that is never closed gives no parameters.
      {R"("/opt/game/game -play)", {}},
      {"game -screensaver", {"-screensaver"}},
      {"game", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    platform::set_command_line_text(c.line);
    CommandLineApp app;
    app.recordOnly = true;
    app.ParseCommandLine();
    EXPECT_EQ(app.splitTexts, c.split) << c.line;
  }
}

TEST_F(CommandLineTest, InitParsesTheLineThatTheEntryRegistered) {
  // The last argument holds a space. It has to come through registering and splitting as one
  // parameter, or workingFolder would end at "/opt/game/data".
  const char* argv[] = {"/opt/game/game", "-screensaver", "-changedir=/opt/game/data dir"};
  platform::set_command_line(3, argv);
  // With the window creation emptied, Init can run without opening a window. recordOnly stays
  // false, so the parsed options take effect.
  struct HeadlessApp : CommandLineApp {
    void CreateMainWindow() override {}
    bool KeepWorkingDirectory(const std::string&) override { return true; }
  } app;
  app.Init();
  EXPECT_TRUE(app.IsScreenSaverMode());
  EXPECT_EQ(app.workingFolder, "/opt/game/data dir");
  // Screen-saver copies may run side by side.
  EXPECT_FALSE(app.singleInstance);
}

// --- Options ---

TEST_F(CommandLineTest, DemoOptionsSwitchBetweenPlayingAndRecordingLastOneWinning) {
  // Playing and recording exclude each other: an option sets its own mode and clears the other,
  // and the numbered forms -recnum and -playnum do the same as the plain ones.
  struct Case {
    std::vector<std::string> options;
    bool playing, recording;
  } cases[] = {
      {{"-play"}, true, false},
      {{"-record"}, false, true},
      {{"-play", "-record"}, false, true},
      {{"-record", "-play"}, true, false},
      {{"-recnum"}, false, true},
      {{"-record", "-playnum"}, true, false},
  };
  for (const Case& c : cases) {
    CommandLineApp app;
    for (const std::string& option : c.options) app.Handle(option);
    EXPECT_EQ(app.IsDemoPlaying(), c.playing) << c.options.back();
    EXPECT_EQ(app.IsDemoRecording(), c.recording) << c.options.back();
  }
}

// A value with a slash or backslash in it is kept as given, while a bare name gets the
// machine-wide folder put in front. The two are simply joined, so the folder has to end in a
// slash: "/common/Vantorel41/Product/" and "a.dmo" give "/common/Vantorel41/Product/a.dmo". The
// folder need not exist for this.
TEST_F(CommandLineTest, DemoFileNamesWithoutAPlaceOfTheirOwnGoToTheMachineWideFolder) {
  Gleam::SetCommonAppDataFolder("/common/Vantorel41/Product/");
  struct Case {
    std::string value, fileName;
  } cases[] = {
      {R"(C:\demos\a.dmo)", R"(C:\demos\a.dmo)"},
      {R"(..\a.dmo)", R"(..\a.dmo)"},
      {"../a.dmo", "../a.dmo"},
      {"/home/u/a.dmo", "/home/u/a.dmo"},
      {"a.dmo", "/common/Vantorel41/Product/a.dmo"},
      {"x", "/common/Vantorel41/Product/x"},
  };
  for (const Case& c : cases) {
    CommandLineApp app;
    app.Handle("-demofile", c.value);
    EXPECT_EQ(app.demoFileName, c.fileName) << c.value;
  }
}

TEST_F(CommandLineTest, ScreenSaverAndFolderOptionsSetTheirFields) {
  CommandLineApp app;
  app.Handle("-screensaver");
  app.Handle("-changedir", "/srv/game");
  EXPECT_TRUE(app.IsScreenSaverMode());
  EXPECT_EQ(app.workingFolder, "/srv/game");
}

// The statements run in a child process, since the option ends the program. The std::exit(0) is
// reached only if Handle returns, and its code 0 then fails the check for code 1. The text is
// looked for in the child's error output.
TEST_F(CommandLineTest, AnUnknownOptionEndsTheProgramWithAFailureAndSaysWhich) {
  // Letter case counts: the capital form is not the option.
  EXPECT_EXIT(
      {
        CommandLineApp app;
        app.Handle("-PLAY");
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "FATAL ERROR: Invalid command line parameter: -PLAY");
  EXPECT_EXIT(
      {
        CommandLineApp app;
        app.SetString("INVALID_COMMANDLINE_PARAM", u"Bad option: ");
        app.Handle("--gtest_filter", "*");
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "Bad option: --gtest_filter");
}

// Runs in a child process as well. If Handle came back, the exit with code 0 would not count as a
// death and the test would fail.
TEST_F(CommandLineTest, TheCrashOptionFaultsAtOnce) {
  EXPECT_DEATH(
      {
        CommandLineApp app;
        app.Handle("-crash");
        std::exit(0);
      },
      "");
}

// --- Numbered demo files ---

TEST_F(CommandLineTest, RecordingByNumberDeletesTheOldestOnceEnoughAreKept) {
  // The newest number is 3, so the new recording becomes 4. Keeping three files, the new one
  // included, leaves 2, 3 and 4, and number 1 is deleted when the option is handled.
  for (const char* name : {"gleamapp1.dmo", "gleamapp2.dmo", "gleamapp3.dmo"}) Touch(name);
  CommandLineApp app;
  app.Handle("-recnum", "3");
  EXPECT_EQ(app.demoFileName, Gleam::GetCommonAppDataFolder() + "gleamapp4.dmo");
  EXPECT_FALSE(Exists("gleamapp1.dmo"));
  EXPECT_TRUE(Exists("gleamapp2.dmo"));
  EXPECT_TRUE(Exists("gleamapp3.dmo"));
}

TEST_F(CommandLineTest, RecordingByNumberKeepsFiveWithoutAUsableCount) {
  for (const char* name : {"gleamapp1.dmo", "gleamapp2.dmo", "gleamapp3.dmo"}) Touch(name);
  // Words, zero and negative counts all fall back to five. Three files and the new one make four,
  // so nothing is deleted yet.
  for (const char* value : {"", "abc", "0", "-2"}) {
    {
      // The inner block ends the application's life before the file is removed, because its
      // destructor writes the recording. Were gleamapp4.dmo left behind, the next value would find
      // 4 as the newest and name gleamapp5.dmo.
      CommandLineApp app;
      app.Handle("-recnum", value);
      EXPECT_EQ(app.demoFileName, "gleamapp4.dmo") << value;
      EXPECT_TRUE(Exists("gleamapp1.dmo")) << value;
    }
    // The recording that the application saved on its way out.
    EXPECT_TRUE(fs::remove(temp / "gleamapp4.dmo")) << value;
  }
}

TEST_F(CommandLineTest, PlayingByNumberCountsBackFromTheNewestInTheFolderRecordingWritesTo) {
  // The trailing slash matters, as the file name is appended to the folder directly.
  const std::string common = temp / "common/";
  fs::create_directory(common);
  Gleam::SetCommonAppDataFolder(common);
  for (const char* name : {"common/gleamapp1.dmo", "common/gleamapp2.dmo", "common/gleamapp3.dmo"}) Touch(name);
  // Files in the current folder are not the recorded ones.
  Touch("gleamapp9.dmo");
  // The number is newest - value + 1: with 3 as the newest, "1" gives 3, "2" gives 2 and "3" gives
  // 1. A value of "0" counts as 1.
  struct Case {
    std::string value, fileName;
  } cases[] = {
      {"1", "gleamapp3.dmo"}, {"2", "gleamapp2.dmo"}, {"3", "gleamapp1.dmo"},
      {"", "gleamapp3.dmo"},  {"0", "gleamapp3.dmo"},
  };
  for (const Case& c : cases) {
    CommandLineApp app;
    app.Handle("-playnum", c.value);
    EXPECT_EQ(app.demoFileName, common + c.fileName) << c.value;
  }
  // Playing by number deletes nothing, unlike recording by number.
  EXPECT_TRUE(Exists("common/gleamapp1.dmo"));
}

TEST_F(CommandLineTest, ThreeNumberedRecordingsPlayBackByTheirNumber) {
  // The per-user folder does not exist yet on a fresh machine: saving makes it.
  const std::string common = temp / "data/Vantorel41/Product/";
  Gleam::SetCommonAppDataFolder(common);
  // Each application is destroyed at the end of its turn and saves its recording then, so the next
  // turn finds one file more and takes the next number. A count of five keeps all three.
  for (int run = 1; run <= 3; ++run) {
    CommandLineApp app;
    app.productVersion = "1.0";
    app.Handle("-recnum", "5");
    ASSERT_TRUE(app.IsDemoRecording());
    // The exchange has to fall in the same update when recording and when playing, so both sides
    // run one update before it.
    app.RunUpdate();
    app.ExchangeDemoText("run " + std::to_string(run));
  }
  EXPECT_TRUE(fs::exists(common + "gleamapp3.dmo"));
  CommandLineApp play;
  play.productVersion = "1.0";
  // The newest is 3, so 2 names 3 - 2 + 1 = 2, the recording of the second run.
  play.Handle("-playnum", "2");
  std::string error;
  ASSERT_TRUE(play.LoadDemoRecording(error)) << error;
  // As recorded: the text was exchanged during the run's first update.
  play.RunUpdate();
  // While playing, the recorded text comes back in place of the one passed in.
  EXPECT_EQ(play.ExchangeDemoText("live"), "run 2");
}

// Without files the newest number is 0, and the same sum is used without a lower limit: 0 - 1 + 1
// = 0 and 0 - 3 + 1 = -2. The name is formed whether or not such a file exists.
TEST_F(CommandLineTest, PlayingByNumberWithoutFilesNamesANumberBelowOne) {
  Gleam::SetCommonAppDataFolder("/common/");
  CommandLineApp app;
  app.Handle("-playnum", "1");
  EXPECT_EQ(app.demoFileName, "/common/gleamapp0.dmo");
  app.Handle("-playnum", "3");
  EXPECT_EQ(app.demoFileName, "/common/gleamapp-2.dmo");
}

TEST_F(CommandLineTest, OnlyNamesOfThePrefixANumberAndDmoCount) {
  // Two of these count, numbers 2 and 7. Letter case is ignored; a name without digits, with
  // letters after the digits, with another prefix or with another extension is passed over.
  for (const char* name : {"gleamapp2.dmo", "GLEAMAPP7.DMO", "gleamappx.dmo", "gleamapp9x.dmo", "other40.dmo",
                           "gleamapp50.txt", "gleamapp.dmo"})
    Touch(name);
  // The name fits and its number would be the highest, but a folder is no recording.
  fs::create_directory(temp / "gleamapp60.dmo");
  CommandLineApp app;
  // The arguments are the prefix, the number of files to keep and whether older ones may be
  // deleted. Two files are well below ten, so gleamapp2.dmo survives even with deleting allowed.
  EXPECT_EQ(app.FindDemoFileNumber("gleamapp", 10, true), 7);
  EXPECT_TRUE(Exists("gleamapp2.dmo"));
  EXPECT_EQ(app.FindDemoFileNumber("nothing", 1, true), 0);
}

TEST_F(CommandLineTest, APrefixWithAFolderFindsAndDeletesInThatFolder) {
  fs::create_directory(temp / "demos");
  // Numbers compare as numbers: 11 is newer than 4, although it sorts before it as text. The 99
  // lies outside the prefix's folder and is not seen.
  for (const char* name : {"demos/run4.dmo", "demos/run11.dmo", "run99.dmo"}) Touch(name);
  CommandLineApp app;
  EXPECT_EQ(app.FindDemoFileNumber(temp / "demos/run", 2, false), 11);
  EXPECT_TRUE(Exists("demos/run4.dmo"));
  // Room is made for the recording to come: to keep two with the new one, just one of the present
  // two may stay, and the lower number goes. The call above with false returned the same number
  // and left both files.
  EXPECT_EQ(app.FindDemoFileNumber(temp / "demos/run", 2, true), 11);
  EXPECT_FALSE(Exists("demos/run4.dmo"));
  EXPECT_TRUE(Exists("demos/run11.dmo"));
}

// --- Screen-saver filter ---

namespace {

// Answers 0 and posts nothing, so a WM_CLOSE found in the queue comes from the filter.
intptr_t QuietProcedure(platform::WindowId, uint32_t, uintptr_t, intptr_t) { return 0; }

// A screen-saver application whose main window only takes messages, so that what the filter posts
// can be read back.
class ScreenSaverTest : public CommandLineTest {
 protected:
  // The order matters: the class is registered before its windows are opened, and the main window
  // exists before NewApp hands it to the application.
  ScreenSaverTest() {
    platform::register_window_class("ScreenSaverTestWindow", false, &QuietProcedure);
    platform::WindowDesc desc;
    desc.class_name = "ScreenSaverTestWindow";
    desc.client_width = 0;
    desc.client_height = 0;
    desc.visible = false;
    mainWindow = platform::open_window(desc);
    otherWindow = platform::open_window(desc);
    NewApp();
    platform::set_clock(&clock);
  }
  // The application goes first, while its window and clock are still there. The platform has to
  // let go of the clock, which is a member and is destroyed after this body. The last drain keeps
  // leftover messages out of the next test.
  ~ScreenSaverTest() override {
    app.reset();
    platform::set_clock(nullptr);
    platform::set_screen_saver_password_check({});
    platform::set_screen_saver_running(false);
    platform::close_window(mainWindow);
    platform::close_window(otherWindow);
    DrainMessages();
  }

  // A new run of the program: the filter starts afresh.
  void NewApp() {
    // Assigning the new pointer alone would construct the second application while the first still
    // lived, and run the first one's destructor afterwards.
    app.reset();
    app = std::make_unique<CommandLineApp>();
    app->screenSaverMode = true;
    app->SetMainWindow(mainWindow);
  }

  // Whether the message was taken, with the answer the filter gave.
  std::pair<bool, intptr_t> Filter(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0,
                                   Gleam::WindowHandle window = 0) {
    // Starts at -1, so that an answer of 0 is known to have been written by the filter.
    intptr_t result = -1;
    bool taken = Gleam::FilterScreenSaverMessage(window != 0 ? window : mainWindow, message, wParam, lParam, result);
    return {taken, result};
  }
  static intptr_t Position(int x, int y) {
    // Packs a position as mouse messages carry it, y in the upper and x in the lower 16 bits. The
    // masks keep negative values from spilling over: (10, -5) becomes 0xFFFB000A.
    return static_cast<intptr_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
  }
  // The windows and messages posted since the last look.
  std::vector<std::pair<Gleam::WindowHandle, uint32_t>> DrainMessages() {
    // Reading takes the messages off the queue, so two looks in a row never report the same one
    // twice.
    std::vector<std::pair<Gleam::WindowHandle, uint32_t>> posted;
    platform::Message msg;
    while (platform::next_message(msg)) posted.emplace_back(msg.window, msg.message);
    return posted;
  }
  void AskForPassword() {
    // A 32-bit 1 with its low byte first. The length is given because a string made from the
    // literal alone would stop at the first zero byte and hold one byte instead of four.
    platform::SettingValue yes{platform::kSettingInt32, std::string("\1\0\0\0", 4)};
    ASSERT_TRUE(platform::write_setting("Control Panel\\Desktop", "", "ScreenSaveUsePassword", yes));
  }

  testing_support::ManualClock clock{100000};
  std::unique_ptr<CommandLineApp> app;
  Gleam::WindowHandle mainWindow = 0;
  Gleam::WindowHandle otherWindow = 0;
};

}  // namespace

// The moves to (10, -5), (20, -10) and (30, -15) are swallowed with the answer 0, and repeats of a
// position are swallowed without being counted. The move to (40, 40) is the fourth: it is let
// through and WM_CLOSE is posted.
TEST_F(ScreenSaverTest, ThreeMouseMovesAreForgivenAndTheFourthCloses) {
  using namespace platform;
  Filter(WM_CREATE);
  DrainMessages();
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(Filter(WM_MOUSEMOVE, 0, Position(10 * i, -5 * i)), std::make_pair(true, intptr_t{0}));
    // Staying put is no move.
    EXPECT_EQ(Filter(WM_MOUSEMOVE, 0, Position(10 * i, -5 * i)), std::make_pair(true, intptr_t{0}));
  }
  EXPECT_THAT(DrainMessages(), IsEmpty());
  EXPECT_FALSE(Filter(WM_MOUSEMOVE, 0, Position(40, 40)).first);
  EXPECT_THAT(DrainMessages(), ElementsAre(Pair(mainWindow, WM_CLOSE)));
  // Once closing, the window procedure sees everything as usual.
  EXPECT_FALSE(Filter(WM_MOUSEMOVE, 0, Position(50, 50)).first);
  // Before closing began this command would have been swallowed.
  EXPECT_FALSE(Filter(WM_SYSCOMMAND, SC_CLOSE).first);
  EXPECT_THAT(DrainMessages(), IsEmpty());
}

TEST_F(ScreenSaverTest, RealInputClosesAtOnce) {
  using namespace platform;
  struct Case {
    uint32_t message;
    uintptr_t wParam;
    // For the three activation messages a wParam of 0 means losing the activation, which closes;
    // gaining it does not. Releases, characters and timers do not close either.
    bool closes;
  } cases[] = {
      {WM_KEYDOWN, 'A', true},         {WM_SYSKEYDOWN, VK_MENU, true}, {WM_LBUTTONDOWN, 0, true},
      {WM_RBUTTONDOWN, 0, true},       {WM_MBUTTONDOWN, 0, true},      {WM_CLOSE, 0, true},
      {WM_ACTIVATE, 0, true},          {WM_NCACTIVATE, 0, true},       {WM_ACTIVATEAPP, 0, true},
      {WM_ACTIVATE, WA_ACTIVE, false}, {WM_NCACTIVATE, 1, false},      {WM_ACTIVATEAPP, 1, false},
      {WM_KEYUP, 'A', false},          {WM_LBUTTONUP, 0, false},       {WM_CHAR, 'a', false},
      {WM_TIMER, 1, false},
  };
  for (const Case& c : cases) {
    // Once closing, the filter posts nothing more, so without a fresh start the closing cases
    // after the first would fail.
    NewApp();
    // Closing input is not taken: it still goes on to the window procedure, and the close request
    // is posted beside it.
    EXPECT_FALSE(Filter(c.message, c.wParam).first) << c.message;
    std::vector<std::pair<Gleam::WindowHandle, uint32_t>> posted = DrainMessages();
    if (c.closes) {
      EXPECT_THAT(posted, ElementsAre(Pair(mainWindow, WM_CLOSE))) << c.message << " " << c.wParam;
    } else {
      EXPECT_THAT(posted, IsEmpty()) << c.message << " " << c.wParam;
    }
  }
}

TEST_F(ScreenSaverTest, SystemCommandsThatWouldReplaceTheScreenSaverAreSwallowed) {
  using namespace platform;
  struct Case {
    uintptr_t command;
    bool taken;
  } cases[] = {
      {SC_SCREENSAVE, true}, {SC_CLOSE, true},       {0xF040, true},         {0xF050, true},
      {SC_CLOSE | 2, true},  {SC_MINIMIZE, false},   {SC_MONITORPOWER, false},
  };
  for (const Case& c : cases) {
    auto [taken, result] = Filter(WM_SYSCOMMAND, c.command);
    EXPECT_EQ(taken, c.taken) << std::hex << c.command;
    if (taken) {
      EXPECT_EQ(result, 0) << std::hex << c.command;
    }
  }
  EXPECT_THAT(DrainMessages(), IsEmpty());
}

TEST_F(ScreenSaverTest, InputToAnotherWindowClosesNothing) {
  using namespace platform;
  EXPECT_FALSE(Filter(WM_KEYDOWN, 'A', 0, otherWindow).first);
  EXPECT_THAT(DrainMessages(), IsEmpty());
  // The same key on the main window closes, which shows that the filter was active all along and
  // the window made the difference.
  EXPECT_FALSE(Filter(WM_KEYDOWN, 'A').first);
  EXPECT_THAT(DrainMessages(), ElementsAre(Pair(mainWindow, WM_CLOSE)));
}

TEST_F(ScreenSaverTest, ActivationJustAfterTheMonitorWokeDoesNotClose) {
  using namespace platform;
  Gleam::WindowHandle window = app->GetMainWindow();
  // The window procedure finds its application through the window's user data. It is attached just
  // for this one message and taken off again afterwards.
  set_window_user_data(window, app.get());
  // The window procedure notes when the monitor was switched.
  Gleam::WindowProcedure(window, WM_SYSCOMMAND, SC_MONITORPOWER, 2);
  set_window_user_data(window, nullptr);
  DrainMessages();

  // The monitor was switched at 100000 and it is now 100999, one millisecond inside the second of
  // grace.
  clock.ms += 999;
  for (uint32_t message : {WM_ACTIVATEAPP, WM_ACTIVATE, WM_NCACTIVATE, WM_CLOSE}) EXPECT_FALSE(Filter(message).first);
  // One move more than is forgiven otherwise, and still no close.
  for (int i = 1; i <= 4; ++i) Filter(WM_MOUSEMOVE, 0, Position(i, i));
  EXPECT_THAT(DrainMessages(), IsEmpty());
  // A key is never the monitor's doing.
  Filter(WM_KEYDOWN, 'A');
  EXPECT_THAT(DrainMessages(), ElementsAre(Pair(mainWindow, WM_CLOSE)));
}

TEST_F(ScreenSaverTest, ActivationASecondAfterTheMonitorWokeCloses) {
  using namespace platform;
  Gleam::WindowHandle window = app->GetMainWindow();
  set_window_user_data(window, app.get());
  Gleam::WindowProcedure(window, WM_SYSCOMMAND, SC_MONITORPOWER, 2);
  set_window_user_data(window, nullptr);
  DrainMessages();
  // The other side of the limit: at exactly 1000 milliseconds the grace is over.
  clock.ms += 1000;
  Filter(WM_ACTIVATEAPP, 0);
  EXPECT_THAT(DrainMessages(), ElementsAre(Pair(mainWindow, WM_CLOSE)));
}

TEST_F(ScreenSaverTest, AWrongPasswordKeepsTheScreenSaverRunningAndARightOneCloses) {
  using namespace platform;
  // The switch has to be on and the check in place before WM_CREATE, as that is when the filter
  // decides whether a password is needed.
  AskForPassword();
  std::vector<Gleam::WindowHandle> askedOver;
  bool answer = false;
  bool filterQuietWhileAsking = false;
  set_screen_saver_password_check([&](WindowId owner) {
    askedOver.push_back(owner);
    // The prompt's own messages pass the filter untouched.
    filterQuietWhileAsking = !Filter(WM_SYSCOMMAND, SC_CLOSE).first;
    return answer;
  });
  Filter(WM_CREATE);
  EXPECT_TRUE(screen_saver_running());

  // Uses up the three forgiven moves, so that the move after the wrong password would close if the
  // count were not reset.
  for (int i = 1; i <= 3; ++i) Filter(WM_MOUSEMOVE, 0, Position(i, 0));
  EXPECT_FALSE(Filter(WM_KEYDOWN, 'A').first);
  EXPECT_THAT(askedOver, ElementsAre(mainWindow));
  EXPECT_TRUE(filterQuietWhileAsking);
  EXPECT_THAT(DrainMessages(), IsEmpty());
  // The moves count afresh after a wrong password.
  EXPECT_TRUE(Filter(WM_MOUSEMOVE, 0, Position(200, 0)).first);
  EXPECT_TRUE(screen_saver_running());

  // The check captured the variable by reference, so the next prompt gets the right password.
  answer = true;
  EXPECT_FALSE(Filter(WM_LBUTTONDOWN).first);
  EXPECT_EQ(askedOver.size(), 2u);
  EXPECT_FALSE(screen_saver_running());
  EXPECT_THAT(DrainMessages(), ElementsAre(Pair(mainWindow, WM_CLOSE)));
}

TEST_F(ScreenSaverTest, WithoutThePasswordSwitchOrASystemCheckNobodyIsAsked) {
  using namespace platform;
  int asked = 0;
  set_screen_saver_password_check([&](WindowId) {
    ++asked;
    return false;
  });
  Filter(WM_CREATE);
  Filter(WM_KEYDOWN, 'A');
  EXPECT_EQ(asked, 0);
  EXPECT_THAT(DrainMessages(), ElementsAre(Pair(mainWindow, WM_CLOSE)));

  // The switch is on, but the system offers no check: no password.
  AskForPassword();
  set_screen_saver_password_check({});
  // The first application is already closing and has handled its WM_CREATE, so the second half
  // needs a new one.
  NewApp();
  Filter(WM_CREATE);
  EXPECT_FALSE(screen_saver_running());
  Filter(WM_KEYDOWN, 'A');
  EXPECT_THAT(DrainMessages(), ElementsAre(Pair(mainWindow, WM_CLOSE)));
}

TEST_F(ScreenSaverTest, ThePasswordSwitchIsReadOnlyAtTheFirstCreation) {
  using namespace platform;
  int asked = 0;
  set_screen_saver_password_check([&](WindowId) {
    ++asked;
    return true;
  });
  Filter(WM_CREATE);
  // Comes after the first WM_CREATE, and the second WM_CREATE does not read the setting again, so
  // the key closes without a question.
  AskForPassword();
  Filter(WM_CREATE);
  Filter(WM_KEYDOWN, 'A');
  EXPECT_EQ(asked, 0);
}

// --- Screen-saver mode and the boxes ---

TEST_F(ScreenSaverTest, BoxesGoToTheErrorLogInsteadOfTheScreen) {
  int shown = 0;
  platform::set_message_box_handler([&](std::string_view, std::string_view, unsigned) {
    ++shown;
    // Differs from the expected kIdOk, so that answer cannot have come from this handler.
    return platform::kIdCancel;
  });
  EXPECT_EQ(app->ShowMessageBoxA("Disk full", "Error", platform::kMbOkCancel), platform::kIdOk);
  app->ShowFatalErrorW(u"Invalid command line parameter: -x");
  EXPECT_EQ(shown, 0);
  // The log is written to the current folder, which the fixture has moved to the temporary one.
  std::ifstream log(temp / "ScrError.txt");
  std::string first, second;
  std::getline(log, first);
  std::getline(log, second);
  // The line holds the text, the time of day and the clock's milliseconds, here the manual clock's
  // starting value of 100000.
  EXPECT_THAT(first, ::testing::MatchesRegex("Disk full [0-9][0-9]:[0-9][0-9]:[0-9][0-9] 100000"));
  EXPECT_THAT(second, ::testing::StartsWith("Invalid command line parameter: -x "));
}

// --- The window procedure and the filter ---

TEST_F(ScreenSaverTest, TheWindowProcedureLetsTheFilterSeeEveryMessageFirst) {
  using namespace platform;
  Gleam::WindowProcedure(mainWindow, WM_CREATE, 0, 0);
  DrainMessages();
  // A forgiven mouse move is the filter's, and answered at once.
  EXPECT_EQ(Gleam::WindowProcedure(mainWindow, WM_MOUSEMOVE, 0, Position(7, 7)), 0);
  EXPECT_THAT(DrainMessages(), IsEmpty());
  // A key ends the screen saver even though this window is none of the application's.
  Gleam::WindowProcedure(mainWindow, WM_KEYDOWN, 'A', 0);
  EXPECT_THAT(DrainMessages(), ElementsAre(Pair(mainWindow, WM_CLOSE)));
}

TEST_F(ScreenSaverTest, OutsideScreenSaverModeTheWindowProcedureLeavesTheFilterOut) {
  using namespace platform;
  // The key is the same that closes in the test above; the mode alone keeps the filter from being
  // asked.
  app->screenSaverMode = false;
  Gleam::WindowProcedure(mainWindow, WM_KEYDOWN, 'A', 0);
  EXPECT_THAT(DrainMessages(), IsEmpty());
}
