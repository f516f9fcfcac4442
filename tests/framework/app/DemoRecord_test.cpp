#include "framework/app/GleamAppBase.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "MessageWindowApp.h"
#include "framework/app/DemoFiles.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/CommandLine.h"
#include "platform/Crash.h"
#include "platform/Paths.h"
#include "platform/Random.h"
#include "platform/Settings.h"
#include "platform/Window.h"
#include "support/HeadlessRun.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

using namespace platform;
using Gleam::GleamAppBase;

// What reaches the program from outside goes into the demo as the live program takes it, and
// comes out of the demo at the same updates when it is played.

namespace {

using demo_files::Bytes;
using demo_files::ReadFile;
using testing_support::ScopedEnv;

// Covers the whole screen and a border around it, so that every position finds it; writes down
// what reaches it in screen positions.
class InputLog : public Gleam::Widget {
 public:
  InputLog() { Resize(-kBorder, -kBorder, 8192, 8192); }
  bool WantsFocus() override { return true; }
  void MouseMove(int px, int py) override { Add("move", px, py); }
  void MouseDrag(int px, int py) override { Add("drag", px, py); }
  void MouseDownCode(int px, int py, int code) override { Add("down", px, py, code); }
  void MouseUpCode(int px, int py, int code) override { Add("up", px, py, code); }
  void KeyDown(int key) override { events.push_back("keydown " + std::to_string(key)); }
  void KeyUp(int key) override { events.push_back("keyup " + std::to_string(key)); }
  void KeyChar(char16_t c) override { events.push_back("char " + std::to_string(static_cast<int>(c))); }
  void MouseWheel(int delta) override { events.push_back("wheel " + std::to_string(delta)); }

  std::vector<std::string> events;

 private:
  static constexpr int kBorder = 100;
  void Add(const char* what, int px, int py, int code = 0) {
    std::string text = std::string(what) + " " + std::to_string(px - kBorder) + "," + std::to_string(py - kBorder);
    if (code != 0) text += " " + std::to_string(code);
    events.push_back(text);
  }
};

// The window procedure's windows, taking messages only; the input goes to one logging widget.
class DemoApp : public testing_support::MessageWindowApp {
 public:
  // A client area of the screen's size: mouse positions reach the widgets as they were sent.
  DemoApp(const std::string& file, const char* mode) : MessageWindowApp(640, 480) {
    productVersion = "1.0";
    registryKey = "DemoRecordTest";
    demoFileName = file;
    HandleCommandLineParam(mode, "");
    GetWidgetManager()->AddWidget(&log);
    GetWidgetManager()->SetFocus(&log);
  }
  ~DemoApp() override { GetWidgetManager()->RemoveWidget(&log); }

  void ApplyCursor() override {}
  void OnCloseRequested() override {}

  void Send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
    Gleam::WindowProcedure(GetMainWindow(), message, wParam, lParam);
    while (GetQueuedMessageCount() > 0) HandleQueuedMessage(true);
  }
  void SendMouse(uint32_t message, int x, int y) {
    Send(message, 0, static_cast<intptr_t>((static_cast<uint32_t>(y) & 0xFFFF) << 16 | (static_cast<uint32_t>(x) & 0xFFFF)));
  }
  // The main loop's order: the due records first, then the update they were recorded before.
  void Step(int updates) {
    for (int i = 0; i < updates; ++i) {
      StepDemoPlayback();
      RunUpdate();
    }
  }

  InputLog log;
};

class DemoRecordTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void TearDown() override { clear_messages(); }

  std::string file() const { return temp / "input.dmo"; }

  testing_support::TempFolder temp;
  ScopedEnv config{"XDG_CONFIG_HOME", temp / "config"};
  ScopedEnv data{"XDG_DATA_HOME", temp / "data"};
};

}  // namespace

TEST_F(DemoRecordTest, InputReplaysAtTheUpdatesItWasRecordedAt) {
  std::vector<std::string> live;
  int recordedUpdates = 0;
  {
    DemoApp app(file(), "-record");
    app.SendMouse(WM_MOUSEMOVE, 31, 0);
    app.Step(3);
    app.SendMouse(WM_MOUSEMOVE, 63, 0);
    app.SendMouse(WM_LBUTTONDOWN, 63, 0);
    app.SendMouse(WM_LBUTTONUP, 60, 2);
    app.Step(20);
    app.SendMouse(WM_RBUTTONDBLCLK, 60, 2);
    app.SendMouse(WM_RBUTTONUP, 60, 2);
    app.SendMouse(WM_MOUSEMOVE, -5, 10);
    app.Send(WM_KEYDOWN, 'A');
    app.Send(WM_CHAR, 0x416);
    app.Send(WM_KEYUP, 'A');
    app.Step(1);
    app.Send(WM_MOUSEWHEEL, static_cast<uintptr_t>(240) << 16);
    app.Send(WM_MOUSEWHEEL, static_cast<uintptr_t>(static_cast<uint16_t>(-120)) << 16);
    app.Step(2);
    app.Send(WM_CLOSE);
    ASSERT_TRUE(app.IsShuttingDown());
    live = app.log.events;
    recordedUpdates = app.GetUpdateCount();
  }

  DemoApp play(file(), "-play");
  std::string error;
  ASSERT_TRUE(play.LoadDemoRecording(error)) << error;
  // A typed key and a click of the real user reach nothing while the demo plays.
  play.Send(WM_KEYDOWN, 'Q');
  play.Send(WM_CHAR, 'q');
  play.SendMouse(WM_LBUTTONDOWN, 5, 5);
  std::vector<std::vector<std::string>> perUpdate;
  for (int i = 0; i <= recordedUpdates; ++i) {
    size_t before = play.log.events.size();
    play.Step(1);
    perUpdate.emplace_back(play.log.events.begin() + static_cast<long>(before), play.log.events.end());
  }

  // Twelve bits hold no sign: the left of the window comes back from the far right. A button
  // that did not move the mouse brings no move, where the live program reported a drag on the
  // spot.
  const std::vector<std::string> expected = {
      "move 31,0",    "move 63,0",     "down 63,0 1", "drag 60,2", "up 60,2 1",  "down 60,2 -2", "up 60,2 -1",
      "move 4091,10", "keydown 65",    "char 1046",   "keyup 65",  "wheel 2",    "wheel -1"};
  EXPECT_EQ(play.log.events, expected);
  live.erase(std::remove(live.begin() + 6, live.begin() + 7, "drag 60,2"), live.begin() + 7);
  live[7] = "move 4091,10";
  EXPECT_EQ(live, expected);
  auto has = [](const std::vector<std::string>& events, const std::string& event) {
    return std::find(events.begin(), events.end(), event) != events.end();
  };
  EXPECT_EQ(perUpdate[0], std::vector<std::string>{"move 31,0"});
  EXPECT_TRUE(perUpdate[1].empty());
  EXPECT_TRUE(has(perUpdate[3], "move 63,0"));
  EXPECT_TRUE(has(perUpdate[23], "down 60,2 -2"));
  EXPECT_TRUE(has(perUpdate[24], "wheel 2"));
  // The recorded close ends the replay where the recording ended.
  EXPECT_TRUE(play.IsShuttingDown());
  EXPECT_EQ(play.GetUpdateCount(), recordedUpdates);
}

TEST_F(DemoRecordTest, SmallMovesAreRelativeAndLargeOnesAbsolute) {
  struct Case {
    int x;
    int y;
    size_t streamBytes;
  };
  // The mouse entering (10 bits) and then a header of 6 bits and 12 of deltas, or a header of 10
  // bits and 24 of position, or no move at all.
  for (Case c : {Case{31, 0, 4}, Case{0, -31, 4}, Case{32, 0, 6}, Case{0, -32, 6}, Case{0, 0, 2}}) {
    {
      DemoApp app(file(), "-record");
      app.SendMouse(WM_MOUSEMOVE, c.x, c.y);
    }
    Bytes bytes = ReadFile(file());
    // Magic, version, seed, "1.0", an empty marker block and the end update come first.
    ASSERT_GE(bytes.size(), 29u);
    EXPECT_EQ(bytes.size() - 29, c.streamBytes) << c.x << "," << c.y;
  }
}

TEST_F(DemoRecordTest, RegistryAnswersComeFromTheRecording) {
  std::string text = "a text longer than four bytes";
  {
    DemoApp app(file(), "-record");
    EXPECT_TRUE(app.WriteRegistryInt("Number", 42));
    EXPECT_TRUE(app.WriteRegistryString("Text", text));
    int32_t n = 0;
    EXPECT_TRUE(app.ReadRegistryInt("Number", n));
    uint32_t type = 0;
    char large[64];
    uint32_t size = sizeof large;
    EXPECT_TRUE(app.ReadRegistryValue("Text", type, large, size));
    EXPECT_FALSE(app.ReadRegistryInt("Missing", n));
    EXPECT_TRUE(app.ReadRegistryInt("Number", n));
  }
  // The store changes after the recording; the replay must not see it, nor change it.
  erase_setting("DemoRecordTest", "", "Number");

  DemoApp play(file(), "-play");
  std::string error;
  ASSERT_TRUE(play.LoadDemoRecording(error)) << error;
  EXPECT_TRUE(play.WriteRegistryInt("Number", 42));
  EXPECT_TRUE(play.WriteRegistryString("Text", text));
  EXPECT_FALSE(read_setting("DemoRecordTest", "", "Number").has_value());
  int32_t n = 0;
  EXPECT_TRUE(play.ReadRegistryInt("Number", n));
  EXPECT_EQ(n, 42);
  // Too long for this reader: false, and the value is still taken from the stream.
  uint32_t type = 0;
  char small[4];
  uint32_t size = sizeof small;
  EXPECT_FALSE(play.ReadRegistryValue("Text", type, small, size));
  EXPECT_EQ(size, text.size() + 1);
  EXPECT_FALSE(play.ReadRegistryInt("Missing", n));
  n = 0;
  EXPECT_TRUE(play.ReadRegistryInt("Number", n));
  EXPECT_EQ(n, 42);

  // Once the user closed the window the demo is no longer asked.
  play.Send(WM_CLOSE);
  EXPECT_TRUE(play.IsShuttingDown());
  EXPECT_FALSE(play.ReadRegistryInt("Number", n));
  EXPECT_TRUE(play.WriteRegistryInt("Number", 1));
  EXPECT_FALSE(read_setting("DemoRecordTest", "", "Number").has_value());
}

TEST_F(DemoRecordTest, ClipboardTextIsTheRecordedOne) {
  {
    DemoApp app(file(), "-record");
    set_clipboard_text(u"recorded");
    EXPECT_EQ(app.GetClipboardText(), "recorded");
  }
  set_clipboard_text(u"live");
  DemoApp play(file(), "-play");
  std::string error;
  ASSERT_TRUE(play.LoadDemoRecording(error)) << error;
  EXPECT_EQ(play.GetClipboardText(), "recorded");
}

// The start of a real program: the settings are read before the command line switches the
// recording on, so the first records are those of making the main window.
class DemoStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!video_available()) GTEST_SKIP() << "no video driver";
  }
  void TearDown() override {
    set_command_line_text("");
    clear_messages();
  }

  std::string file() const { return temp / "start.dmo"; }

  testing_support::TempFolder temp;
  testing_support::HeadlessRun headless{temp};
};

class StartApp : public GleamAppBase {
 public:
  StartApp() {
    productName = "DemoStartProduct";
    productVersion = "1.0";
    registryKey = "DemoStartTest";
    width = 160;
    height = 120;
    want3D = false;
  }
  bool KeepWorkingDirectory(const std::string& /*folder*/) override { return true; }
};

TEST_F(DemoStartTest, TheFileBeginsWithTheWindowsRecords) {
  set_command_line_text("game -record -demofile=" + file());
  int rate = 0;
  {
    StartApp app;
    app.Init();
    ASSERT_TRUE(app.IsDemoRecording());
    app.randomSeed = 1000;
    for (int i = 0; i < 500; ++i) app.RunUpdate();
    rate = app.refreshRate;
  }
  Bytes bytes = ReadFile(file());
  ASSERT_GE(bytes.size(), 40u);
  Bytes expected = {0x78, 0xEF, 0xBE, 0x42, 2, 0, 0, 0, 0xE8, 0x03, 0, 0, 3, 0, '1', '.', '0',
                    4, 0, 0, 0, 0, 0, 0, 0, 0xF4, 0x01, 0, 0};
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 29), expected);
  // The records, bit by bit from the lowest: four bits of update delta, a long header (0) and five
  // bits of type, then the fields.
  size_t bit = 29 * 8;
  auto take = [&](int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i, ++bit) value |= static_cast<uint32_t>((bytes[bit / 8] >> (bit % 8)) & 1) << i;
    return value;
  };
  auto header = [&] {
    EXPECT_EQ(take(4), 0u) << "at the first update";
    EXPECT_EQ(take(1), 0u) << "a long record";
    return take(5);
  };
  // The settings read at the start (the command line is known by then, so the demo keeps their
  // answers): seven values the fresh store lacks, and the "in progress" mark written.
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(header(), 11u) << "read " << i;
    EXPECT_EQ(take(1), 0u) << "read " << i << " found nothing";
  }
  EXPECT_EQ(header(), 12u);
  EXPECT_EQ(take(1), 1u) << "written";
  // The "Is3D" read that found nothing, then the windowed display and its rate.
  EXPECT_EQ(header(), 11u);
  EXPECT_EQ(take(1), 0u);
  EXPECT_EQ(header(), 23u);
  EXPECT_EQ(take(8), 1u) << "windowed";
  EXPECT_EQ(take(8), static_cast<uint32_t>(rate));
  EXPECT_EQ(rate, 60);
}

TEST_F(DemoStartTest, PlaybackTakesTheSeedAndTheDisplayFromTheFile) {
  set_command_line_text("game -record -demofile=" + file());
  {
    StartApp app;
    app.Init();
    app.randomSeed = 1234;
    app.windowedWanted = true;
  }
  set_command_line_text("game -play -demofile=" + file());
  StartApp play;
  play.windowedWanted = false;
  play.Init();
  ASSERT_TRUE(play.IsDemoPlaying());
  EXPECT_EQ(play.randomSeed, 1234u);
  EXPECT_TRUE(play.windowedWanted);
  const int first = platform::rand();
  platform::srand(1234);
  EXPECT_EQ(first, platform::rand());
}

TEST_F(DemoStartTest, AFileThatCannotBePlayedEndsTheProgramWithAFailureBeforeTheWindow) {
  set_command_line_text("game -play -demofile=" + (temp / "missing.dmo"));
  // Init ending normally would be "not reached" here: only the failed start's own exit counts.
  EXPECT_EXIT(
      {
        StartApp app;
        app.Init();
        std::exit(3);
      },
      ::testing::ExitedWithCode(1), "Demo file not found: .*missing.dmo");
}

// --- Where a recording ends ---

namespace {

// A record stream written bit by bit, as the recorder writes it.
class StreamWriter {
 public:
  StreamWriter& Long(int delta, int type) {
    bits.PutBits(static_cast<uint32_t>(delta), 4);
    bits.PutBits(0, 1);
    bits.PutBits(static_cast<uint32_t>(type), 5);
    return *this;
  }
  StreamWriter& Field(uint32_t value, int count) {
    bits.PutBits(value, count);
    return *this;
  }
  Bytes Done() const { return Bytes(bits.DataPointer(), bits.DataPointer() + bits.ByteLength()); }

 private:
  Gleam::Buffer bits;
};

constexpr int kMouseMoveTo = 0;
constexpr int kKeyDown = 3;
constexpr int kRegistryRead = 11;
constexpr int kRegistryWrite = 12;
constexpr int kDataBlock = 18;

}  // namespace

TEST_F(DemoRecordTest, ThePaddingOfTheLastByteIsNoRecord) {
  // 34 bits: the six zero bits after them would read as a move to 0,0.
  Bytes stream = StreamWriter().Long(1, kMouseMoveTo).Field(100, 12).Field(100, 12).Done();
  ASSERT_EQ(stream.size(), 5u);
  demo_files::WriteFile(file(), demo_files::MakeDemoFile(2, {0, 0, 0, 0}, stream));
  DemoApp play(file(), "-play");
  std::string error;
  ASSERT_TRUE(play.LoadDemoRecording(error)) << error;
  play.Step(10);
  EXPECT_EQ(play.log.events, std::vector<std::string>{"move 100,100"});
  // The recording ends at its last record: no update runs past it.
  EXPECT_EQ(play.GetUpdateCount(), 1);
}

TEST_F(DemoRecordTest, RecordsThatNobodyAsksForArePassedOverWithTheirFields) {
  StreamWriter writer;
  writer.Long(1, kRegistryRead).Field(1, 1).Field(1, 32).Field(3, 32).Field('a', 8).Field('b', 8).Field(0, 8);
  writer.Long(0, kRegistryWrite).Field(1, 1);
  writer.Long(0, kDataBlock).Field(2, 32).Field(0xFF, 8).Field(0xFF, 8);
  writer.Long(0, kRegistryRead).Field(0, 1);
  writer.Long(1, kKeyDown).Field('K', 8);
  demo_files::WriteFile(file(), demo_files::MakeDemoFile(2, {0, 0, 0, 0}, writer.Done()));
  DemoApp play(file(), "-play");
  std::string error;
  ASSERT_TRUE(play.LoadDemoRecording(error)) << error;
  play.Step(10);
  EXPECT_EQ(play.log.events, std::vector<std::string>{"keydown 75"});
  EXPECT_EQ(play.GetUpdateCount(), 2);
}

// A recording that a fault or a fatal signal ended: the crash report saves it, and its playback
// stops at the update where the run ended, with nothing made up after it.
class DemoEndedByFault : public DemoRecordTest, public ::testing::WithParamInterface<int> {};

TEST_P(DemoEndedByFault, PlaysToWhereTheRunEnded) {
  const int signal = GetParam();
  EXPECT_DEATH(
      {
        platform::set_current_folder(temp.path());
        DemoApp app(file(), "-record");
        app.SendMouse(WM_MOUSEMOVE, 200, 100);
        app.Step(2);
        app.Send(WM_KEYDOWN, 'A');
        app.Step(3);
        app.SendMouse(WM_MOUSEMOVE, 201, 100);
        if (signal == SIGSEGV) platform::raise_access_violation();
        // Sent from outside the program's own code, as another process would.
        ::kill(::getpid(), signal);
      },
      "");
  DemoApp play(file(), "-play");
  std::string error;
  ASSERT_TRUE(play.LoadDemoRecording(error)) << error;
  play.Step(40);
  EXPECT_EQ(play.log.events, (std::vector<std::string>{"move 200,100", "keydown 65", "move 201,100"}));
  EXPECT_EQ(play.GetUpdateCount(), 5);
}

INSTANTIATE_TEST_SUITE_P(Signals, DemoEndedByFault, ::testing::Values(SIGSEGV, SIGABRT, SIGBUS));
