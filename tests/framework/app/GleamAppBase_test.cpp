/*
 * Takes the application object through its whole life without a window: construction, Init, the
 * main loop, shutdown and destruction, and along the way its settings, volumes, muting, strings
 * and shared images. RecordingApp writes the name of each hook into one list and mostly passes the
 * call on to the base class, so the tests can compare the order of the steps while the real work
 * still happens. It also paces its own frames and asks for the shutdown, which lets Start return.
 * ImageApp adds an image loader that needs no image files. Settings go to folders made for the
 * single test, and many tests write them with one application and read them back through the store
 * or a second one.
 */
#include "framework/app/GleamAppBase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/media/BassMusicInterface.h"
#include "framework/common/Common.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/media/DSoundManager.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SharedImageHandle.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/SingleInstance.h"
#include "framework/media/PakInterface.h"
#include "support/PakFiles.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/UserFolders.h"

namespace fs = std::filesystem;
using Gleam::GleamAppBase;
using ::testing::ElementsAre;

namespace {

using testing_support::ScopedEnv;

// Every test runs with its own user folders, and leaves the process as it found it.
class AppTest : public ::testing::Test {
 protected:
  // All of these belong to the process and not to the application. Init can move the current
  // folder and sets the common data folder, and the next test would start with whatever was left.
  void TearDown() override {
    platform::set_current_folder(folder);
    Gleam::SetCommonAppDataFolder("");
    Gleam::SetAppDataFolder("");
    platform::set_message_box_handler({});
  }

  // Must stay above the user folders, which are built from it: members are constructed in the
  // order of their declaration.
  testing_support::TempFolder temp;
  testing_support::UserFolders folders{temp};
  // Read before the test body runs, while the folder is still the one to return to.
  std::string folder = platform::current_folder();
};

// Records the hooks in the order the application calls them and stands in for the window and
// display code, so that the whole life cycle runs headless.
class RecordingApp : public GleamAppBase {
 public:
  RecordingApp() {
    // The base constructor has finished by now, so this shows that it has already set the global
    // pointer, before any code of a derived class runs.
    constructedWithApp = Gleam::gApp == this;
    // The name decides more than the title of the run: the data folder and the mutex that detects
    // a second copy are both built from it.
    productName = "RecordingProduct";
  }

  void OnBeforeInit() override { calls.push_back("OnBeforeInit"); }
  void ReadSettingsFromRegistry() override {
    calls.push_back("ReadSettingsFromRegistry");
    GleamAppBase::ReadSettingsFromRegistry();
  }
  void WriteSettingsToRegistry() override {
    calls.push_back("WriteSettingsToRegistry");
    GleamAppBase::WriteSettingsToRegistry();
  }
  void ParseCommandLine() override {
    calls.push_back("ParseCommandLine");
    GleamAppBase::ParseCommandLine();
  }
  // True leaves the current folder alone and false lets Init move to the folder asked about, which
  // is kept for comparison.
  bool KeepWorkingDirectory(const std::string& folder) override {
    calls.push_back("KeepWorkingDirectory");
    askedFolder = folder;
    return keepWorkingDirectory;
  }
  void OnAlreadyRunning() override {
    calls.push_back("OnAlreadyRunning");
    GleamAppBase::OnAlreadyRunning();
  }
  void OnBeforeCreateWindow() override { calls.push_back("OnBeforeCreateWindow"); }
  // No window stands behind the handle 7; it only fills the place of one. The display device is
  // made here too, because later steps and the image tests expect Init to leave one behind.
  void CreateMainWindow() override {
    calls.push_back("CreateMainWindow");
    SetMainWindow(7);
    SetDisplayDevice(std::make_unique<Gleam::DDInterface>(this));
  }
  void SetSfxVolume(double volume) override {
    calls.push_back("SetSfxVolume");
    GleamAppBase::SetSfxVolume(volume);
  }
  Gleam::BassMusicInterface* CreateMusicInterface(Gleam::WindowHandle window) override {
    calls.push_back("CreateMusicInterface");
    return GleamAppBase::CreateMusicInterface(window);
  }
  void SetMusicVolume(double volume) override {
    calls.push_back("SetMusicVolume");
    GleamAppBase::SetMusicVolume(volume);
  }
  void OnInitCompleted() override { calls.push_back("OnInitCompleted"); }
  void OnShuttingDown() override { calls.push_back("OnShuttingDown"); }
  void OnBeforeExit() override { calls.push_back("OnBeforeExit"); }
  void RunMainLoop() override {
    calls.push_back("RunMainLoop");
    GleamAppBase::RunMainLoop();
  }
  void LoadingThreadWork() override { loadingWorkRan = true; }
  void OnLoadingThreadCompleted() override { calls.push_back("OnLoadingThreadCompleted"); }
  // One update per pacing step; the run ends after a few updates once the loading is done.
  bool PaceFrame(bool) override {
    RunUpdate();
    // Waits for both conditions, since the loading thread may need longer than three updates.
    // Ending on the count alone could finish the run before OnLoadingThreadCompleted is called.
    if (GetUpdateCount() >= 3 && IsLoadingCompletionHandled()) Shutdown();
    return true;
  }
  void OnButtonPress(int id) override { pressed.push_back(id); }
  void OnButtonDepress(int id) override { released.push_back(id); }

  std::vector<std::string> calls;
  std::vector<int> pressed;
  std::vector<int> released;
  std::string askedFolder;
  bool keepWorkingDirectory = true;
  bool constructedWithApp = false;
  // Written on the loading thread and read by the test's thread, hence atomic.
  std::atomic<bool> loadingWorkRan{false};
};

}  // namespace

TEST_F(AppTest, ConstructionSetsTheDefaultsAndThePointers) {
  {
    // The inner block ends the application's life early, so that the pointers can be checked again
    // after its destructor.
    RecordingApp app;
    EXPECT_TRUE(app.constructedWithApp);
    EXPECT_EQ(Gleam::gApp, &app);
    EXPECT_EQ(Gleam::gCrashApp, &app);
    EXPECT_EQ(app.productName, "RecordingProduct");
    EXPECT_EQ(app.windowTitle, u"GleamApp");
    EXPECT_EQ(app.width, 640);
    EXPECT_EQ(app.height, 480);
    EXPECT_EQ(app.preferredX, -1);
    EXPECT_EQ(app.demoFileName, "gleamapp.dmo");
    EXPECT_EQ(app.workingFolder, Gleam::GetFileDir(platform::executable_path()));
    EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.85);
    EXPECT_DOUBLE_EQ(app.GetSfxVolume(), 0.85);
    EXPECT_FALSE(app.IsMuted());
    EXPECT_NE(app.GetWidgetManager(), nullptr);
    EXPECT_NE(app.GetResourceManager(), nullptr);
    EXPECT_EQ(app.GetSoundManager(), nullptr);
    EXPECT_EQ(app.GetDisplayDevice(), nullptr);
    EXPECT_FALSE(app.IsInitialised());
    EXPECT_EQ(app.GetString("NEW_VERSION_TITLE", u""), u"New Version");
    EXPECT_EQ(app.GetString("DIALOG_BUTTON_CANCEL", u""), u"CANCEL");
  }
  EXPECT_EQ(Gleam::gApp, nullptr);
  EXPECT_EQ(Gleam::gCrashApp, nullptr) << "the crash report must not reach a deleted application";
}

TEST_F(AppTest, SaturatingAddTableClampsAt255) {
  RecordingApp app;
  const uint8_t* table = app.GetSaturatingAddTable();
  for (int i : {0, 1, 128, 254, 255}) EXPECT_EQ(table[i], i);
  // Two channels of up to 255 add up to at most 510, so the table has to go well past 255;
  // everything above that answers 255.
  for (int i : {256, 300, 510, 511}) EXPECT_EQ(table[i], 255);
  // Adding two channels is one look-up.
  EXPECT_EQ(table[200 + 100], 255);
  EXPECT_EQ(table[100 + 50], 150);
}

// The default comes back only when the key has no entry. Setting a key again replaces the text and
// adds no second entry.
TEST_F(AppTest, StringTableAnswersTheDefaultForUnknownKeysAndReplaces) {
  RecordingApp app;
  EXPECT_EQ(app.GetString("NEVER_SET", u"fallback"), u"fallback");
  app.SetString("DIALOG_BUTTON_OK", u"Fine");
  app.SetString("NEW_KEY", u"one");
  app.SetString("NEW_KEY", u"two");
  EXPECT_EQ(app.GetString("DIALOG_BUTTON_OK", u""), u"Fine");
  EXPECT_EQ(app.GetString("NEW_KEY", u""), u"two");
}

TEST_F(AppTest, InitRunsItsStepsInOrderHeadless) {
  RecordingApp app;
  // Without a key the settings are neither read nor written, and the InProgress mark checked at
  // the end would be missing.
  app.registryKey = "Vantorel41\\Recording";
  app.Init();
  // The settings are read once the command line is known: a demo keeps (or brings) their answers.
  EXPECT_THAT(app.calls, ElementsAre("OnBeforeInit", "ParseCommandLine", "KeepWorkingDirectory",
                                     "ReadSettingsFromRegistry", "OnBeforeCreateWindow", "CreateMainWindow", "SetSfxVolume",
                                     "CreateMusicInterface", "SetMusicVolume", "OnInitCompleted"));
  EXPECT_TRUE(app.IsInitialised());
  EXPECT_EQ(app.askedFolder, app.workingFolder);
  ASSERT_NE(app.GetSoundManager(), nullptr);
  ASSERT_NE(app.GetMusicInterface(), nullptr);
  EXPECT_DOUBLE_EQ(app.GetSoundManager()->GetVolume(), 0.85);
  EXPECT_DOUBLE_EQ(app.GetMusicInterface()->GetVolume(), 0.85);
  EXPECT_NE(app.GetNotifyMessage(), 0u);
  EXPECT_NE(app.GetPrimaryThreadId(), 0u);
  EXPECT_EQ(app.GetWidgetManager()->width, 640);
  EXPECT_EQ(app.GetWidgetManager()->height, 480);
  // The machine-wide folder of the product, and the demo file placed in it.
  EXPECT_EQ(Gleam::GetCommonAppDataFolder(), temp / "data//RecordingProduct/");
  EXPECT_EQ(app.demoFileName, Gleam::GetCommonAppDataFolder() + "gleamapp.dmo");
  // The run is marked as in progress until it ends normally.
  auto inProgress = platform::read_setting("Vantorel41\\Recording", "", "InProgress");
  ASSERT_TRUE(inProgress.has_value());
  // The mark is a 32-bit 1 with the low byte first. The length 4 is given because the text would
  // otherwise end at the first zero byte.
  EXPECT_EQ(inProgress->data, std::string("\1\0\0\0", 4));
}

TEST_F(AppTest, TheWorkBeforeTheFirstMainWindowRunsOnceRightBeforeIt) {
  RecordingApp app;
  app.registryKey = "Vantorel41\\Recording";
  EXPECT_FALSE(app.RanBeforeFirstMainWindow());
  // The work logs into the same list as the hooks, so its place between them can be read off
  // directly.
  app.SetBeforeFirstMainWindow([&] { app.calls.push_back("before first window"); });
  app.Init();
  const auto before = std::find(app.calls.begin(), app.calls.end(), "before first window");
  ASSERT_NE(before, app.calls.end());
  ASSERT_NE(before + 1, app.calls.end());
  EXPECT_EQ(*(before - 1), "OnBeforeCreateWindow");
  EXPECT_EQ(*(before + 1), "CreateMainWindow");
  EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "before first window"), 1);
  EXPECT_TRUE(app.RanBeforeFirstMainWindow());
}

TEST_F(AppTest, WithoutWorkBeforeTheFirstMainWindowInitSaysItRanNone) {
  RecordingApp app;
  app.registryKey = "Vantorel41\\Recording";
  app.Init();
  // The flag reports work that was really done, not that Init has passed the point where it would
  // have been.
  EXPECT_FALSE(app.RanBeforeFirstMainWindow());
}

TEST_F(AppTest, InitServesDataFilesFromTheArchiveInTheWorkingFolder) {
  // Starts with no archives open, so one added by another test cannot answer the request.
  testing_support::FreshPakInterface paks;
  testing_support::WritePak(temp / "main.pak", {{"data\\note.txt", "from the archive"}});
  std::filesystem::create_directories(temp / "data");
  // The same name with other contents on the disk shows which source wins; without this file the
  // test could not tell precedence from a plain find.
  testing_support::WriteBytes(temp / "data/note.txt", "from the disk");
  // RecordingApp keeps the current folder by default, so Init meets main.pak here and not next to
  // the test program.
  testing_support::ScopedCurrentFolder here(temp.path());
  RecordingApp app;
  app.registryKey = "Vantorel41\\Pak";
  app.Init();
  PakFile* file = p_fopen("data\\note.txt", "rb");
  ASSERT_NE(file, nullptr);
  char text[32] = {};
  const size_t read = p_fread(text, 1, sizeof text, file);
  p_fclose(file);
  EXPECT_EQ(std::string(text, read), "from the archive");
}

TEST_F(AppTest, DemoFileNamesWithAPlaceOfTheirOwnStayAsGiven) {
  // A drive, a leading parent folder and an absolute path each count as a place. A bare name such
  // as the default gleamapp.dmo is moved into the product's common data folder instead.
  for (std::string name : {"C:\\demos\\a.dmo", "..\\demo.dmo", "/tmp/demo.dmo"}) {
    RecordingApp app;
    app.demoFileName = name;
    app.Init();
    EXPECT_EQ(app.demoFileName, name);
  }
}

TEST_F(AppTest, InitMovesToTheWorkingFolderUnlessKeptOut) {
  {
    RecordingApp app;
    app.keepWorkingDirectory = true;
    app.workingFolder = temp.path();
    app.Init();
    EXPECT_EQ(platform::current_folder(), folder);
  }
  RecordingApp app;
  app.keepWorkingDirectory = false;
  app.workingFolder = temp.path();
  app.Init();
  // Both sides are resolved because the temporary folder may be reached through a symbolic link,
  // and the plain texts would then differ.
  EXPECT_EQ(fs::canonical(platform::current_folder()), fs::canonical(temp.path()));
}

TEST_F(AppTest, StartRunsTheLoopAndWritesTheSettingsOnEitherSideOfTheEnd) {
  RecordingApp app;
  app.registryKey = "Vantorel41\\Recording";
  app.Init();
  // Drops the steps of Init, so the list below begins with Start.
  app.calls.clear();
  app.Start();
  EXPECT_TRUE(app.loadingWorkRan);
  // The first write belongs to Shutdown, which PaceFrame calls from inside the loop. The second
  // follows OnBeforeExit, so settings changed in that hook are kept as well.
  EXPECT_THAT(app.calls, ElementsAre("RunMainLoop", "OnLoadingThreadCompleted", "OnShuttingDown",
                                     "WriteSettingsToRegistry", "OnBeforeExit", "WriteSettingsToRegistry"));
  EXPECT_TRUE(app.IsShuttingDown());
  EXPECT_FALSE(app.IsMainLoopRunning());
  EXPECT_DOUBLE_EQ(app.GetLoadingProgress(), 1.0);
  auto inProgress = platform::read_setting("Vantorel41\\Recording", "", "InProgress");
  ASSERT_TRUE(inProgress.has_value());
  // Four zero bytes are the number 0: a run that ended normally takes its mark back.
  EXPECT_EQ(inProgress->data, std::string(4, '\0'));
}

TEST_F(AppTest, ShutdownActsOnceAndStartAfterItRunsNothing) {
  RecordingApp app;
  app.Init();
  app.calls.clear();
  app.Shutdown();
  app.Shutdown();
  app.Start();
  app.Init();
  // One entry proves three things: the second Shutdown does nothing, Start runs no loop, and Init
  // does not begin again after the end. No registry key is set, so the writing of the settings
  // does not show up either.
  EXPECT_THAT(app.calls, ElementsAre("OnShuttingDown"));
  EXPECT_FALSE(app.loadingWorkRan);
}

TEST_F(AppTest, ShutdownFromAnotherThreadOnlyRaisesTheRequest) {
  RecordingApp app;
  app.Init();
  app.calls.clear();
  // The thread is joined before the checks, so they see the finished call and nothing touches the
  // list at the same time. The steps of the shutdown are left for the main thread, and only the
  // request is visible here.
  std::thread([&] { app.Shutdown(); }).join();
  EXPECT_TRUE(app.IsShutdownRequested());
  EXPECT_FALSE(app.IsShuttingDown());
  EXPECT_TRUE(app.calls.empty());
}

TEST_F(AppTest, DeferredDeletionLeavesWhatOuterStepsQueuedToThem) {
  struct Tracked : Gleam::Widget {
    explicit Tracked(std::vector<std::string>& log, std::string name) : deleted(log), label(std::move(name)) {}
    // Logging in the destructor gives the order of the real deletions, not of the requests.
    ~Tracked() override { deleted.push_back(label); }
    std::vector<std::string>& deleted;
    std::string label;
  };
  struct NestingApp : RecordingApp {
    bool PaceFrame(bool) override {
      // Depth 1 is the step called by the test. The step started inside it comes back to this
      // method at a greater depth and takes the other branch.
      if (GetUpdateNestingDepth() == 1) {
        DeleteLater(new Tracked(deleted, "outer"));
        // A modal loop inside the step: its own passes leave the outer object alone.
        PumpAndUpdateStep(nullptr);
        // A copy taken while the outer step is still running; the final list alone could not show
        // when the outer object went.
        deletedInsideNestedLoop = deleted;
      } else {
        DeleteLater(new Tracked(deleted, "inner"));
        // Called from the nested level, this may delete what was queued there but not the outer
        // object, which code further up the stack may still be using.
        DeleteDeferredObjects();
      }
      return true;
    }
    std::vector<std::string> deleted;
    std::vector<std::string> deletedInsideNestedLoop;
  };
  NestingApp app;
  app.PumpAndUpdateStep(nullptr);
  // The two calls together pace one outer frame, not two: the final list has one label of each
  // kind.
  app.PumpAndUpdateStep(nullptr);
  EXPECT_THAT(app.deletedInsideNestedLoop, ElementsAre("inner"));
  // With no step running, the outer object can go now. It has to happen before the application
  // ends, because the log is a member of NestingApp and is destroyed before the base class.
  app.DeleteDeferredObjects();
  EXPECT_THAT(app.deleted, ElementsAre("inner", "outer"));
}

TEST_F(AppTest, DialogButtonsBecomeApplicationButtons) {
  RecordingApp app;
  // Button 1000 adds 2000 to the dialog's number and button 1001 adds 3000, so dialog 5 gives 2005
  // and 3005 and dialog 0 gives 2000. The buttons 1002 and 999 lie outside the pair and reach no
  // hook, which leaves three results from five cases.
  struct Case {
    int dialog, button;
  } cases[] = {{5, 1000}, {5, 1001}, {5, 1002}, {0, 1000}, {12, 999}};
  for (const Case& c : cases) {
    app.OnDialogButtonPress(c.dialog, c.button);
    app.OnDialogButtonDepress(c.dialog, c.button);
  }
  EXPECT_THAT(app.pressed, ElementsAre(2005, 3005, 2000));
  EXPECT_THAT(app.released, ElementsAre(2005, 3005, 2000));
}

TEST_F(AppTest, SessionInfoNamesTheRun) {
  RecordingApp app;
  app.productVersion = "1.2.3";
  app.windowedWanted = false;
  app.Init();
  std::string info = app.BuildSessionInfo();
  // Compares only the beginning, and stops before the seconds, which depend on how long the run
  // has lasted.
  EXPECT_EQ(info.rfind("Product: RecordingProduct\r\nVersion: 1.2.3\r\nTime Loaded: 00:00:", 0), 0u) << info;
  EXPECT_NE(info.find("\r\nFullscreen: Yes\r\nPrimary ThreadId: " +
                      Gleam::FormatString("%X", app.GetPrimaryThreadId()) + "\r\n"),
            std::string::npos)
      << info;
}

TEST_F(AppTest, HidingSilencesTheMusic) {
  RecordingApp app;
  app.Init();
  app.HideMainWindow();
  EXPECT_DOUBLE_EQ(app.GetMusicInterface()->GetVolume(), 0.0);
}

TEST_F(AppTest, VolumesReachTheBackEndsAsZeroWhileMuted) {
  RecordingApp app;
  app.Init();
  app.Mute(false);
  app.SetMusicVolume(0.5);
  // The application keeps the wanted volume while the back ends get 0, so unmuting can apply a
  // value that was set during the silence.
  EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.5);
  EXPECT_DOUBLE_EQ(app.GetMusicInterface()->GetVolume(), 0.0);
  EXPECT_DOUBLE_EQ(app.GetSoundManager()->GetVolume(), 0.0);
  app.Unmute(false);
  EXPECT_DOUBLE_EQ(app.GetMusicInterface()->GetVolume(), 0.5);
  EXPECT_DOUBLE_EQ(app.GetSoundManager()->GetVolume(), 0.85);
  app.Unmute(false);  // at 0 nothing changes
  EXPECT_FALSE(app.IsMuted());
}

TEST_F(AppTest, ScreenSaverModeLetsASecondCopyRunAndHidesTheCursor) {
  // The name is the product name with "Mutex" added. Holding it here makes the application believe
  // that another copy is running.
  platform::SingleInstance first("RecordingProductMutex");
  ASSERT_TRUE(first.owns());
  RecordingApp app;
  app.screenSaverMode = true;
  app.Init();
  EXPECT_THAT(app.calls, ::testing::Contains("OnAlreadyRunning"));
  EXPECT_TRUE(app.IsInitialised());
  EXPECT_EQ(app.GetCursorType(), 11);
}

// It says so in a box naming the copy that runs, rather than ending without a word.
TEST_F(AppTest, ASecondCopyWakesTheFirstAndEndsSuccessfully) {
  platform::SingleInstance first("RecordingProductMutex");
  ASSERT_TRUE(first.owns());
  // The statement runs in a child process, so its exit does not end the test. The mutex stays with
  // the parent, whose process number the message must give, and the signal sent by the child can
  // be counted here afterwards.
  EXPECT_EXIT(
      {
        RecordingApp app;
        app.Init();
        std::exit(3);  // not reached: the copy ends in Init
      },
      ::testing::ExitedWithCode(0), "already running as process " + std::to_string(getpid()) + "\\.");
  EXPECT_EQ(first.take_signals(), 1);
}

TEST_F(AppTest, MissingDisplayOrSoundEndsWithAFailureCode) {
  struct NoSoundApp : RecordingApp {
    // Set in the constructor so that Init already finds the library missing.
    NoSoundApp() { soundLibraryLoaded = false; }
  };
  EXPECT_EXIT(
      {
        NoSoundApp app;
        app.Init();
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "You need DirectX");
}

// --- Registry settings ---

TEST_F(AppTest, WithoutARegistryKeyNothingIsWrittenOrRead) {
  RecordingApp app;
  EXPECT_FALSE(app.WriteRegistryInt("MusicVolume", 10));
  EXPECT_FALSE(app.WriteRegistryString("Text", "x"));
  // A value that no setting supplies: a read that fails must leave the caller's variable as it
  // was, so defaults can be filled in beforehand.
  int32_t value = 42;
  EXPECT_FALSE(app.ReadRegistryInt("MusicVolume", value));
  EXPECT_EQ(value, 42);
  app.ReadSettingsFromRegistry();
  app.WriteSettingsToRegistry();
  EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.85);
  // Even the attempt to write must not create the folder of the settings.
  EXPECT_FALSE(fs::exists(temp / "config"));
}

TEST_F(AppTest, EverySettingRoundTrips) {
  {
    RecordingApp app;
    // Written with a backslash at the end and read back below without one; both have to name the
    // same key.
    app.registryKey = "Vantorel41\\Settings\\";
    // 85.7 percent is stored as 86, so the value comes back as 0.86.
    app.SetMusicVolume(0.857);
    app.SetSfxVolume(0.3);
    app.Mute(false);
    app.Mute(false);
    app.Mute(true);
    // A negative position, possible with a second screen on the left, has to survive the trip
    // through the stored number.
    app.preferredX = -20;
    app.preferredY = 300;
    app.EnableCustomCursors(true);
    app.waitForVSync = true;
    app.WriteSettingsToRegistry();
  }
  RecordingApp app;
  app.registryKey = "Vantorel41\\Settings";
  app.ReadSettingsFromRegistry();
  // Kept in whole percent, rounded.
  EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.86);
  EXPECT_DOUBLE_EQ(app.GetSfxVolume(), 0.3);
  // Only whether the user muted is kept: a user mute count of 2 comes back as 1.
  EXPECT_TRUE(app.IsMuted());
  app.Unmute(false);
  EXPECT_FALSE(app.IsMuted());
  EXPECT_EQ(app.preferredX, -20);
  EXPECT_EQ(app.preferredY, 300);
  EXPECT_TRUE(app.AreCustomCursorsEnabled());
  EXPECT_TRUE(app.waitForVSync);
}

TEST_F(AppTest, VolumesAreStoredRoundedToTheNearestPercent) {
  // 0.29 x 100 is 28.999... in binary: cut off, every save would lose a percent.
  RecordingApp app;
  app.registryKey = "Vantorel41\\Rounding";
  app.SetMusicVolume(0.29);
  // 0.57 is a second such value: times 100 it falls just below 57 and would be cut to 56.
  app.SetSfxVolume(0.57);
  app.WriteSettingsToRegistry();
  int32_t music = -1;
  int32_t sfx = -1;
  ASSERT_TRUE(app.ReadRegistryInt("MusicVolume", music));
  ASSERT_TRUE(app.ReadRegistryInt("SfxVolume", sfx));
  EXPECT_EQ(music, 29);
  EXPECT_EQ(sfx, 57);
  // And what was read back is saved unchanged.
  app.ReadSettingsFromRegistry();
  app.WriteSettingsToRegistry();
  ASSERT_TRUE(app.ReadRegistryInt("MusicVolume", music));
  EXPECT_EQ(music, 29);
}

TEST_F(AppTest, AStoredMuteIsReadAsMutedOrNotWhateverTheNumber) {
  struct Case {
    int32_t stored;
    // Only numbers above 0 mean muted. Taken as a count, 1000000 would need as many calls to
    // unmute, and a negative one would upset the counting from the start.
    bool muted;
  } cases[] = {{0, false}, {1, true}, {-5, false}, {1000000, true}, {INT32_MIN, false}, {INT32_MAX, true}};
  for (const Case& c : cases) {
    RecordingApp app;
    app.registryKey = "Vantorel41\\StoredMute";
    ASSERT_TRUE(app.WriteRegistryInt("Muted", c.stored));
    app.ReadSettingsFromRegistry();
    EXPECT_EQ(app.IsMuted(), c.muted) << c.stored;
    // One unmute by the user is always enough.
    app.Unmute(false);
    EXPECT_FALSE(app.IsMuted()) << c.stored;
  }
}

TEST_F(AppTest, HidingKeepsTheUsersMusicVolume) {
  RecordingApp app;
  app.registryKey = "Vantorel41\\Hidden";
  app.Init();
  app.SetMusicVolume(0.6);
  app.HideMainWindow();
  EXPECT_DOUBLE_EQ(app.GetMusicInterface()->GetVolume(), 0.0);
  // The hiding lowers only what the back end plays. The user's 0.6 stays in the application, and
  // this is the value that Shutdown saves as 60.
  EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.6);
  // Muting and unmuting re-apply the volume; the hidden window stays silent.
  app.Mute(true);
  app.Unmute(true);
  EXPECT_DOUBLE_EQ(app.GetMusicInterface()->GetVolume(), 0.0);
  app.Shutdown();
  int32_t stored = -1;
  ASSERT_TRUE(app.ReadRegistryInt("MusicVolume", stored));
  EXPECT_EQ(stored, 60);
}

TEST_F(AppTest, MutedKeepsOnlyTheUsersMuting) {
  struct Case {
    int userMutes, automaticMutes, stored;
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 1}, {1, 1, 1}, {0, 1, 0}, {0, 2, 0}};
  // The stored value is 1 as soon as the user has muted at least once, whatever the automatic
  // mutes add. The cases 0, 1 and 0, 2 store 0, so a program closed while it was in the background
  // does not start silent.
  for (const Case& c : cases) {
    RecordingApp app;
    app.registryKey = "Vantorel41\\Muted";
    for (int i = 0; i < c.userMutes; ++i) app.Mute(false);
    for (int i = 0; i < c.automaticMutes; ++i) app.Mute(true);
    app.WriteSettingsToRegistry();
    int32_t muted = -1;
    EXPECT_TRUE(app.ReadRegistryInt("Muted", muted));
    EXPECT_EQ(muted, c.stored) << c.userMutes << " " << c.automaticMutes;
  }
}

TEST_F(AppTest, ScreenSaverDoesNotMarkTheRunInProgress) {
  RecordingApp app;
  app.registryKey = "Vantorel41\\Saver";
  app.screenSaverMode = true;
  app.ReadSettingsFromRegistry();
  int32_t value = -1;
  // In an ordinary run, reading the settings is what sets the mark. Here it is still missing after
  // the read, and the write then stores a plain 0.
  EXPECT_FALSE(app.ReadRegistryInt("InProgress", value));
  app.WriteSettingsToRegistry();
  EXPECT_TRUE(app.ReadRegistryInt("InProgress", value));
  EXPECT_EQ(value, 0);
}

TEST_F(AppTest, TheStringTableMayNameTheRegistryKey) {
  RecordingApp app;
  app.registryKey = "Vantorel41\\Default";
  // The entry wins over the key set in code, and it has to be looked up before the first value is
  // read. The mark under the new key shows that the rest of the read used it too.
  app.SetString("RegistryKey", u"Vantorel41\\FromTable");
  app.ReadSettingsFromRegistry();
  EXPECT_EQ(app.registryKey, "Vantorel41\\FromTable");
  EXPECT_TRUE(platform::read_setting("Vantorel41\\FromTable", "", "InProgress").has_value());
}

TEST_F(AppTest, TypedReadsTreatOtherTypesAsMissing) {
  RecordingApp app;
  app.registryKey = "Vantorel41\\Types";
  // Text that looks like a number is still text: the integer read fails and does not convert it.
  ASSERT_TRUE(app.WriteRegistryString("Text", "12"));
  ASSERT_TRUE(app.WriteRegistryBool("Flag", true));
  // The part before the backslash names a key below the application's own, so "Count" alone finds
  // nothing further down.
  ASSERT_TRUE(app.WriteRegistryInt("Test3D\\Count", -5));
  int32_t value = 99;
  EXPECT_FALSE(app.ReadRegistryInt("Text", value));
  EXPECT_EQ(value, 99);
  bool flag = false;
  EXPECT_TRUE(app.ReadRegistryBool("Flag", flag));
  EXPECT_TRUE(flag);
  EXPECT_TRUE(app.ReadRegistryInt("Test3D\\Count", value));
  EXPECT_EQ(value, -5);
  EXPECT_FALSE(app.ReadRegistryInt("Count", value));

  uint32_t type = 0;
  char buffer[8] = {};
  // Goes in as the room in the buffer and comes out as the length of the value, so it has to be
  // set again before each call. The text "12" takes 3 with its closing zero.
  uint32_t size = sizeof buffer;
  ASSERT_TRUE(app.ReadRegistryValue("Text", type, buffer, size));
  EXPECT_EQ(type, Gleam::kRegString);
  EXPECT_EQ(size, 3u);
  EXPECT_STREQ(buffer, "12");
  // Too small a buffer: no value, but the length it needs.
  char small[2] = {};
  size = sizeof small;
  EXPECT_FALSE(app.ReadRegistryValue("Text", type, small, size));
  EXPECT_EQ(size, 3u);
  size = sizeof buffer;
  // The same name under the machine's root is a different value, and nothing was written there.
  EXPECT_FALSE(app.ReadRegistryValue("Text", type, buffer, size, Gleam::RegistryRoot::LocalMachine));

  app.EraseRegistryValue(u"Flag");
  EXPECT_FALSE(app.ReadRegistryBool("Flag", flag));
}

TEST_F(AppTest, AFailedSettingsWriteIsReportedAsAFailure) {
  // A plain file stands where the settings would need a folder, so creating one fails whatever
  // rights the test runs with.
  std::ofstream(temp / "plain") << "x";
  ScopedEnv blocked("XDG_CONFIG_HOME", temp / "plain/config");
  RecordingApp app;
  app.registryKey = "Vantorel41\\Blocked";
  EXPECT_FALSE(app.WriteRegistryInt("MusicVolume", 10));
  EXPECT_FALSE(app.WriteRegistryString("Test3D\\RuntimeError", "lost"));
  const uint8_t blob[] = {1, 2, 3};
  EXPECT_FALSE(app.WriteRegistryValue("Blob", Gleam::kRegBinary, blob, sizeof blob));
}

TEST_F(AppTest, PerUserFolderIsTheDataFolderAndTheSubFolder) {
  // The backslashes become slashes and the result is joined to the user's data folder, but only
  // once an application exists.
  Gleam::SetAppDataFolder("\\Vantorel41\\Product\\publisher\\");
  EXPECT_EQ(Gleam::GetAppDataFolder(), "") << "no application yet";
  RecordingApp app;
  EXPECT_EQ(Gleam::GetAppDataFolder(), temp / "data/Vantorel41/Product/publisher/");
  // Computed once; the environment changing later does not move it.
  ScopedEnv moved("XDG_DATA_HOME", temp / "elsewhere");
  EXPECT_EQ(Gleam::GetAppDataFolder(), temp / "data/Vantorel41/Product/publisher/");
  Gleam::SetAppDataFolder("");
  EXPECT_EQ(Gleam::GetAppDataFolder(), "");
  EXPECT_FALSE(fs::exists(temp / "data/Vantorel41")) << "the folder is not made here";
}

// --- Images ---

namespace {

// Supplies images in place of the codecs and counts what it was asked for.
class ImageApp : public RecordingApp {
 public:
  // Hands back a new image without touching the disk, or null for a path that contains "missing".
  // The image needs the display device, so Init has to come first.
  Gleam::MemoryImage* LoadImageFromFile(const std::string& path, bool analyse) override {
    loads.push_back(path);
    // Stays true once a single load has asked for analysis, so one check at the end covers all
    // loads.
    analysed = analysed || analyse;
    if (path.find("missing") != std::string::npos) return nullptr;
    auto* image = new Gleam::DDImage(GetDisplayDevice());
    image->filePath = path;
    return image;
  }
  std::vector<std::string> loads;
  bool analysed = false;
};

}  // namespace

TEST_F(AppTest, MemoryImagesJoinAndLeaveTheSet) {
  RecordingApp app;
  {
    // Built without an argument, the image finds the application through the global pointer and
    // joins the set like the one that is given it.
    Gleam::MemoryImage a;
    Gleam::MemoryImage b(&app);
    EXPECT_EQ(app.GetMemoryImageCount(), 2u);
    EXPECT_TRUE(app.IsMemoryImageRegistered(&a));
    EXPECT_TRUE(app.IsMemoryImageRegistered(&b));
  }
  EXPECT_EQ(app.GetMemoryImageCount(), 0u);
  EXPECT_FALSE(app.Is3DAccelerated());
  EXPECT_TRUE(app.Is3DSupported());
}

TEST_F(AppTest, CopyImageRectHoldsThatPartAndTheCells) {
  RecordingApp app;
  Gleam::MemoryImage source(&app);
  std::vector<uint32_t> pixels(4 * 3);
  // The three low bits of the index switch blue, green and red: 5 is binary 101, which gives blue
  // and red, 0xFFFF00FF. The pattern repeats after 8 pixels, but the four pixels of the copied
  // part still differ from one another.
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = 0xFF000000u | ((i & 1) ? 0xFFu : 0u) | ((i & 2) ? 0xFF00u : 0u) | ((i & 4) ? 0xFF0000u : 0u);
  source.SetBits(pixels.data(), 4, 3, true);
  // Rows and columns differ, so a swap would show. The part below takes over both numbers
  // unchanged, although it covers only some of the pixels.
  source.rows = 3;
  source.columns = 2;
  // The copy is drawn with the normal blend onto a blank image, whose arithmetic may leave a full
  // channel one below 255.
  auto same = [](uint32_t got, uint32_t want) {
    // Compares channel by channel, since a difference of one in the whole number would mean
    // something else in each byte.
    for (int shift = 0; shift < 32; shift += 8) {
      int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((want >> shift) & 0xFF);
      if (std::abs(a - b) > 1) return false;
    }
    return true;
  };

  std::unique_ptr<Gleam::DDImage> part(app.CopyImageRect(&source, Gleam::Rect(1, 1, 2, 2)));
  ASSERT_EQ(part->Width(), 2);
  ASSERT_EQ(part->Height(), 2);
  const uint32_t* bits = part->GetBits();
  // The source is 4 wide, so row 1 from column 1 gives 4 + 1 = 5 and 6, and row 2 gives 8 + 1 = 9
  // and 10.
  const int from[] = {5, 6, 9, 10};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(same(bits[i], pixels[from[i]])) << i;
  EXPECT_EQ(part->rows, 3);
  EXPECT_EQ(part->columns, 2);

  std::unique_ptr<Gleam::DDImage> whole(app.CopyImage(&source));
  ASSERT_EQ(whole->Width(), 4);
  ASSERT_EQ(whole->Height(), 3);
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(same(whole->GetBits()[i], pixels[i])) << i;
}

TEST_F(AppTest, ImagesByPathAreSharedByPathAndVariantIgnoringCase) {
  ImageApp app;
  app.Init();
  bool created = false;
  Gleam::SharedImageHandle a = app.GetImageByPath("menu/bg.png", "", &created);
  EXPECT_TRUE(created);
  Gleam::SharedImageHandle b = app.GetImageByPath("MENU/BG.PNG", "", &created);
  EXPECT_FALSE(created);
  // The variant is part of the key, so the same file is loaded a second time and gets an image of
  // its own.
  Gleam::SharedImageHandle c = app.GetImageByPath("menu/bg.png", "dark", &created);
  EXPECT_TRUE(created);
  ASSERT_NE(a.GetMemoryImage(), nullptr);
  EXPECT_EQ(a.GetMemoryImage(), b.GetMemoryImage());
  EXPECT_NE(a.GetMemoryImage(), c.GetMemoryImage());
  // Loaded by the path as given, without analysis.
  EXPECT_THAT(app.loads, ElementsAre("menu/bg.png", "menu/bg.png"));
  EXPECT_FALSE(app.analysed);
  // The two handles whose paths differ only in case share one record and count as 2; the variant's
  // record is the second one in the set.
  EXPECT_EQ(app.GetSharedImageUseCount("Menu/Bg.png", ""), 2);
  EXPECT_EQ(app.GetSharedImageCount(), 2u);
}

TEST_F(AppTest, BangPathsGiveAnEmptySurfaceImage) {
  ImageApp app;
  app.Init();
  bool created = false;
  Gleam::SharedImageHandle first = app.GetImageByPath("!scratch", "", &created);
  EXPECT_TRUE(created);
  auto* image = first.GetDDImage();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->ddInterface, app.GetDisplayDevice());
  EXPECT_EQ(image->Width(), 0);
  Gleam::SharedImageHandle again = app.GetImageByPath("!SCRATCH", "", &created);
  EXPECT_FALSE(created);
  EXPECT_EQ(again.GetDDImage(), image);
  // A leading exclamation mark asks for an empty image under that name, so the loader must not be
  // called at all.
  EXPECT_TRUE(app.loads.empty());
}

TEST_F(AppTest, AnImageThatCannotBeLoadedIsNotTriedAgain) {
  ImageApp app;
  app.Init();
  Gleam::SharedImageHandle a = app.GetImageByPath("missing.png", "");
  // The first handle is still alive and keeps the record, which remembers the failure as an empty
  // image. One entry in the list shows that the second request did not go to the loader.
  Gleam::SharedImageHandle b = app.GetImageByPath("missing.png", "");
  EXPECT_EQ(a.GetMemoryImage(), nullptr);
  EXPECT_EQ(b.GetMemoryImage(), nullptr);
  EXPECT_THAT(app.loads, ElementsAre("missing.png"));
}

TEST_F(AppTest, AReleasedImageSurvivesUntilTheNextUpdate) {
  ImageApp app;
  app.Init();
  Gleam::MemoryImage* image = nullptr;
  {
    Gleam::SharedImageHandle handle = app.GetImageByPath("menu/bg.png", "");
    // Kept as a plain pointer so that it holds no use of its own. After the last update it is only
    // compared, because the image is gone by then.
    image = handle.GetMemoryImage();
  }
  EXPECT_TRUE(app.AreSharedImagesReleased());
  // No handle is left but the record is still there, and the next update decides about it.
  EXPECT_EQ(app.GetSharedImageUseCount("menu/bg.png", ""), 0);
  {
    // Asked for again before the update: the same image, not a new load.
    Gleam::SharedImageHandle handle = app.GetImageByPath("menu/bg.png", "");
    EXPECT_EQ(handle.GetMemoryImage(), image);
    // The handle taken meanwhile raises the count again, so this update must keep the image; the
    // one after the block finds no use and deletes it.
    app.UpdateOnce();
    EXPECT_EQ(app.GetSharedImageCount(), 1u);
  }
  EXPECT_TRUE(app.IsMemoryImageRegistered(image));
  app.UpdateOnce();
  EXPECT_EQ(app.GetSharedImageCount(), 0u);
  EXPECT_FALSE(app.IsMemoryImageRegistered(image));
  EXPECT_FALSE(app.AreSharedImagesReleased());
  EXPECT_EQ(app.loads.size(), 1u);
}

TEST_F(AppTest, ASecondCallerWaitsForTheImageBeingLoaded) {
  // The first caller's load finishes only after a second caller has asked for the same path;
  // that caller must come back with the image, not with the record still empty.
  struct SlowApp : ImageApp {
    Gleam::MemoryImage* LoadImageFromFile(const std::string& path, bool analyse) override {
      // Tells the main thread that the first caller is the one loading, so the later request
      // cannot become the loader by chance.
      started = true;
      while (GetSharedImageUseCount(path, "") < 2) std::this_thread::yield();
      // Reached only when both callers are counted. The second caller must therefore be counted
      // before it waits, and no lock needed for the count may be held during the load; otherwise
      // this test would hang.
      return ImageApp::LoadImageFromFile(path, analyse);
    }
    std::atomic<bool> started{false};
  };
  SlowApp app;
  app.Init();
  Gleam::MemoryImage* seenBySecond = nullptr;
  std::thread first([&] { Gleam::SharedImageHandle handle = app.GetImageByPath("level/scene.jpg", ""); });
  while (!app.started) std::this_thread::yield();
  // Held until the loader is done, so that the loader surely sees it.
  Gleam::SharedImageHandle second = app.GetImageByPath("level/scene.jpg", "");
  seenBySecond = second.GetMemoryImage();
  // The thread uses the application and must have ended before the application is destroyed.
  first.join();
  EXPECT_NE(seenBySecond, nullptr);
  EXPECT_EQ(app.loads.size(), 1u);
}

TEST_F(AppTest, TheApplicationDeletesTheSharedImagesLeftAtTheEnd) {
  auto app = std::make_unique<ImageApp>();
  app->Init();
  { Gleam::SharedImageHandle kept = app->GetImageByPath("a.png", ""); }
  // The handle is gone, but no update has run since, so the image still waits for deletion and the
  // destructor has to take care of it.
  EXPECT_EQ(app->GetMemoryImageCount(), 1u);
  app.reset();  // the sanitizer reports the image if it was left behind
  EXPECT_EQ(Gleam::gApp, nullptr);
}
