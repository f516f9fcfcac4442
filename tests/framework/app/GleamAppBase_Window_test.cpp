/*
 * Follows window messages through the application in two stages: the window procedure either
 * answers a message at once or puts it in the application's queue, and handling the queue then
 * changes the widgets, the focus, the muting or the shutdown state. The tests mostly send messages
 * straight to the procedure and look at the queue, then drain it and look at the effects, so a
 * change can be pinned to one stage. WindowApp notes window mode changes, cursor changes, close
 * requests and message boxes, so nothing appears on screen or waits for an answer. The fixture
 * clears the platform's messages after a test, because those outlive the application object.
 */
#include "framework/app/GleamAppBase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "MessageWindowApp.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/TextureGrid.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"

using namespace platform;
using Gleam::kNoWindow;
using Gleam::WindowHandle;

namespace {

// An application with the window procedure's two windows, both only taking messages, and the
// reactions that reach beyond this code recorded instead of carried out.
class WindowApp : public testing_support::MessageWindowApp {
 public:
  void UseRealMainWindow() {
    // The window that the application already has must go first, because OpenMainWindow supplies
    // the one that GetMainWindow answers from then on.
    DestroyAppWindow(GetMainWindow());
    WindowDesc desc;
    desc.client_width = 320;
    desc.client_height = 200;
    OpenMainWindow(desc);
  }

  // Notes the wanted mode and switches nothing, so false in windowedCalls means that full screen
  // was asked for.
  void SetWindowed(bool windowed) override { windowedCalls.push_back(windowed); }
  void ApplyCursor() override { ++cursorApplied; }
  void OnGotFocus() override { ++gotFocus; }
  void OnLostFocus() override { ++lostFocus; }
  // Notes the call even when the key is then taken. The starting value of takenByEx, -1, equals
  // none of the key codes sent here, so without a choice by the test the key goes on to its usual
  // handling.
  bool HandleDeveloperKeyEx(int key, bool ctrl, bool alt) override {
    exCalls.emplace_back(key, ctrl, alt);
    return key == takenByEx;
  }
  void OnCloseRequested() override { ++closeRequests; }
  // Answers OK at once, so a test cannot hang on a box. Caption and text are joined so that one
  // string shows both.
  int ShowMessageBoxA(const std::string& text, const std::string& caption, unsigned /*type*/) override {
    boxes.push_back(caption + ": " + text);
    return kIdOk;
  }

  // Bypasses the platform's message pump, so the return value is the procedure's own answer and
  // queued work waits until a test asks for it.
  intptr_t Send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
    return Gleam::WindowProcedure(GetMainWindow(), message, wParam, lParam);
  }
  // Goes by the count because HandleQueuedMessage(true) already returns false for the last message
  // it handles. Messages that are queued during the handling are taken as well.
  void HandleAll() {
    while (GetQueuedMessageCount() > 0) HandleQueuedMessage(true);
  }
  Gleam::WidgetManager& Widgets() { return *GetWidgetManager(); }

  std::vector<bool> windowedCalls;
  int cursorApplied = 0;
  int gotFocus = 0;
  int lostFocus = 0;
  int closeRequests = 0;
  int takenByEx = -1;
  std::vector<std::tuple<int, bool, bool>> exCalls;
  std::vector<std::string> boxes;
};

class AppWindowTest : public ::testing::Test {
 protected:
  // SDL reads the driver names when its subsystems start, so they have to be in the environment
  // before the first test makes an application. The final 1 replaces values that are already set.
  static void SetUpTestSuite() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  // A message left behind would otherwise turn up in the pump loop of a later test.
  void TearDown() override { clear_messages(); }
};

}  // namespace

TEST_F(AppWindowTest, TheProcedureQueuesInputAndWindowMessagesAndHandlesTheRestAtOnce) {
  struct Row {
    const char* what;
    uint32_t message;
    uintptr_t wParam;
    bool queued;
    intptr_t result;
  };
  // The two results of 1 matter to the system: for WM_SETCURSOR it stops further cursor handling,
  // and for WM_ERASEBKGND it says that the background is dealt with. The WM_SYSCHAR rows must be
  // answered here, since the default procedure beeps for an Alt key that matches no menu.
  const std::vector<Row> rows = {
      {"move", WM_MOVE, 0, true, 0},
      {"size", WM_SIZE, SIZE_RESTORED, true, 0},
      {"activation", WM_ACTIVATEAPP, 1, true, 0},
      {"close stays with the loop", WM_CLOSE, 0, true, 0},
      {"colours", WM_SYSCOLORCHANGE, 0, true, 0},
      {"display", WM_DISPLAYCHANGE, 32, true, 0},
      {"key down", WM_KEYDOWN, 'A', true, 0},
      {"key up", WM_KEYUP, 'A', true, 0},
      {"character", WM_CHAR, 'a', true, 0},
      {"system key", WM_SYSKEYDOWN, 'X', true, 0},
      {"system key up", WM_SYSKEYUP, 'X', true, 0},
      {"timer", WM_TIMER, 100, true, 0},
      {"mouse move", WM_MOUSEMOVE, 0, true, 0},
      {"left", WM_LBUTTONDOWN, MK_LBUTTON, true, 0},
      {"left double", WM_LBUTTONDBLCLK, MK_LBUTTON, true, 0},
      {"right double", WM_RBUTTONDBLCLK, MK_RBUTTON, true, 0},
      {"middle", WM_MBUTTONDOWN, MK_MBUTTON, true, 0},
      {"middle up", WM_MBUTTONUP, 0, true, 0},
      {"middle double is not queued", WM_MBUTTONDBLCLK, MK_MBUTTON, false, 0},
      {"wheel", WM_MOUSEWHEEL, make_wparam(0, 120), true, 0},
      {"cursor", WM_SETCURSOR, 0, false, 1},
      {"background", WM_ERASEBKGND, 0, false, 1},
      {"paint before Init", WM_PAINT, 0, false, 0},
      {"enable", WM_ENABLE, 1, false, 0},
      {"Alt+Return does not beep", WM_SYSCHAR, '\r', false, 0},
      {"Alt+R does not beep", WM_SYSCHAR, 'R', false, 0},
      {"screen saver refused while loading", WM_SYSCOMMAND, SC_SCREENSAVE, false, 0},
      {"horizontal wheel", WM_MOUSEHWHEEL, 0, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A new application for each row keeps the expected count at 0 or 1, and a close in one row
    // cannot shut the queue for the next.
    WindowApp app;
    intptr_t result = app.Send(row.message, row.wParam, 0);
    EXPECT_EQ(app.GetQueuedMessageCount(), row.queued ? 1u : 0u);
    EXPECT_EQ(result, row.result);
    // The close hook runs inside the procedure, before the queue is handled, which is why it can
    // be checked without HandleAll.
    EXPECT_EQ(app.closeRequests, row.message == WM_CLOSE ? 1 : 0);
  }
}

TEST_F(AppWindowTest, RepeatedMessagesAreQueuedOnceAndNothingFollowsAClose) {
  struct Row {
    const char* what;
    std::vector<uint32_t> sent;
    size_t queued;
  };
  // A timer is dropped only when the last queued message is a timer too. Display and colour
  // changes share one place wherever it is in the queue: of the four messages in the third row,
  // the first display change and the key stay, which makes 2. After a close nothing more is taken,
  // so the last row keeps the first key and the close.
  const std::vector<Row> rows = {
      {"two timers in a row", {WM_TIMER, WM_TIMER}, 1},
      {"timers apart", {WM_TIMER, WM_KEYDOWN, WM_TIMER}, 3},
      {"colour changes anywhere in the queue", {WM_DISPLAYCHANGE, WM_KEYDOWN, WM_SYSCOLORCHANGE, WM_DISPLAYCHANGE}, 2},
      {"after a close", {WM_KEYDOWN, WM_CLOSE, WM_KEYDOWN, WM_TIMER, WM_CLOSE}, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    WindowApp app;
    for (uint32_t message : row.sent) app.Send(message);
    EXPECT_EQ(app.GetQueuedMessageCount(), row.queued);
  }
}

TEST_F(AppWindowTest, QueuedMessagesAreHandledInOrderOneAtATime) {
  WindowApp app;
  app.Send(WM_KEYDOWN, 'A');
  // A character above 255 shows that the whole UTF-16 unit travels through the queue and is not
  // cut to a byte.
  app.Send(WM_CHAR, 0x0436);
  app.Send(WM_KEYUP, 'A');
  EXPECT_TRUE(app.HandleQueuedMessage(true));
  EXPECT_TRUE(app.Widgets().keyDown['A']);
  EXPECT_EQ(app.Widgets().lastKeyChar, 0);
  EXPECT_TRUE(app.HandleQueuedMessage(true));
  EXPECT_EQ(app.Widgets().lastKeyChar, u'\u0436');
  // The return value says whether more is waiting: with three messages it is true, true and then
  // false, although the third was handled as well.
  EXPECT_FALSE(app.HandleQueuedMessage(true));
  EXPECT_FALSE(app.Widgets().keyDown['A']);

  app.Send(WM_KEYDOWN, 'B');
  app.Send(WM_KEYDOWN, 'C');
  EXPECT_FALSE(app.HandleQueuedMessage(false)) << "without the flag the whole queue goes";
  EXPECT_TRUE(app.Widgets().keyDown['C']);
}

TEST_F(AppWindowTest, AltReturnTogglesTheWindowModeAndForgetsTheKeys) {
  WindowApp app;
  // Starting from windowed makes the toggle ask for full screen, the false expected below.
  app.windowedWanted = true;
  // Control goes down first so that a key is held when the mode changes. Its release may never
  // arrive after the switch, and the key would stay down for good.
  app.Send(WM_KEYDOWN, VK_CONTROL);
  app.Send(WM_SYSKEYDOWN, VK_RETURN);
  app.HandleAll();
  EXPECT_EQ(app.windowedCalls, std::vector<bool>{false});
  EXPECT_FALSE(app.Widgets().keyDown[VK_CONTROL]) << "the keys are forgotten after the switch";
  EXPECT_FALSE(app.Widgets().keyDown[VK_RETURN]) << "Alt+Return does not reach the widgets";
}

TEST_F(AppWindowTest, AltF4ClosesThroughTheQueueAndEndsTheProgram) {
  WindowApp app;
  // In this lParam bit 29 is set, which says that Alt is held, and the low word gives a repeat
  // count of 1.
  intptr_t altF4 = 0x203E0001;
  EXPECT_EQ(app.Send(WM_SYSKEYDOWN, VK_F4, altF4), 0);
  EXPECT_EQ(app.closeRequests, 1);
  EXPECT_TRUE(is_window(app.GetMainWindow())) << "the window outlives the close request";
  // The two entries are the key press and the close it leads to. The program ends only when the
  // close is taken from the queue, so the shutdown flag is still false at this point.
  EXPECT_EQ(app.GetQueuedMessageCount(), 2u);
  EXPECT_FALSE(app.IsShuttingDown());
  app.HandleAll();
  EXPECT_TRUE(app.IsShuttingDown());
}

TEST_F(AppWindowTest, ClosingTheInvisibleWindowAlsoEndsTheProgram) {
  WindowApp app;
  Gleam::WindowProcedure(app.GetInvisibleWindow(), WM_CLOSE, 0, 0);
  app.HandleAll();
  EXPECT_TRUE(app.IsShuttingDown());
}

TEST_F(AppWindowTest, OtherAltKeysNeverOpenTheSystemMenu) {
  WindowApp app;
  // Passed on to the default procedure, Alt+Space and F10 would open the menu and hold up the
  // loop; the answer 0 says that they were dealt with.
  EXPECT_EQ(app.Send(WM_SYSKEYDOWN, VK_SPACE, 0x20390001), 0);
  // F10 arrives as a system key even without Alt, so bit 29 of this lParam is clear.
  EXPECT_EQ(app.Send(WM_SYSKEYDOWN, VK_F10, 0x00440001), 0);
  EXPECT_EQ(app.closeRequests, 0);
}

TEST_F(AppWindowTest, TheExtendedDeveloperHookSeesCtrlAndAltAndMayTakeAKey) {
  WindowApp app;
  app.takenByEx = 'Q';
  app.Send(WM_KEYDOWN, VK_CONTROL);
  app.Send(WM_SYSKEYDOWN, VK_MENU);
  // Nothing is drained in this test, so the state of Ctrl and Alt must be tracked as the messages
  // arrive and not when they are handled.
  size_t queued = app.GetQueuedMessageCount();
  EXPECT_EQ(app.Send(WM_KEYDOWN, 'Q'), 0);
  EXPECT_EQ(app.GetQueuedMessageCount(), queued) << "a taken key is not queued";
  // Ctrl and Alt pass through the hook as keys of their own, which makes three calls with Q.
  ASSERT_EQ(app.exCalls.size(), 3u);
  EXPECT_EQ(app.exCalls.back(), std::make_tuple(int{'Q'}, true, true));
  app.Send(WM_KEYUP, VK_CONTROL);
  app.Send(WM_KEYDOWN, 'W');
  // The release of Ctrl has cleared its flag, while Alt was not released and still counts as held.
  EXPECT_EQ(app.exCalls.back(), std::make_tuple(int{'W'}, false, true));
}

TEST_F(AppWindowTest, CtrlAltDTurnsTheDeveloperKeysOnAndOff) {
  WindowApp app;
  // Sends no key up, so Ctrl and Alt stay held from their first press to the end of the test. That
  // is what makes the later F10 and the second D key combinations.
  auto press = [&](int key) {
    app.Send(WM_KEYDOWN, static_cast<uintptr_t>(key));
    app.HandleAll();
  };
  press(VK_F10);
  EXPECT_TRUE(app.Widgets().keyDown[VK_F10]) << "without developer keys F10 is the game's";
  app.Send(WM_KEYUP, VK_F10);
  press(VK_CONTROL);
  press(VK_MENU);
  press('D');
  EXPECT_TRUE(app.AreDeveloperKeysEnabled());
  app.HandleAll();
  app.updateMultiplier = 1.0;
  press(VK_F10);
  EXPECT_EQ(app.updateMultiplier, 0.25) << "Ctrl+F10 slows updates down";
  EXPECT_FALSE(app.Widgets().keyDown[VK_F10]) << "a taken developer key does not reach the widgets";
  press(VK_F10);
  EXPECT_EQ(app.updateMultiplier, 1.0);
  press(VK_F8);
  ASSERT_EQ(app.boxes.size(), 1u);
  // Searching backwards from position 0 can only match at the start, so this compares the
  // beginning and leaves the number of images open.
  EXPECT_EQ(app.boxes[0].rfind("Video Stats: 3D-Mode is Off (3D is Recommended on this system)\r\n\r\nNum Images: ", 0), 0u)
      << app.boxes[0];
  EXPECT_NE(app.boxes[0].find("Video Memory: 0/0 KB\r\n"), std::string::npos);
  press('D');
  EXPECT_FALSE(app.AreDeveloperKeysEnabled());
}

TEST_F(AppWindowTest, VideoStatsCountTheTexturesOfTheRegisteredImages) {
  WindowApp app;
  struct Textured {
    uint32_t format;
    uint32_t bytes;
  };
  // Two 32-bit images of 1 MB each, one 16-bit image of 40 KB, one image that holds no texture.
  const Textured made[] = {{Gleam::TextureFormatA8R8G8B8, 1u << 20},
                           {Gleam::TextureFormatA8R8G8B8, 1u << 20},
                           {Gleam::TextureFormatR5G6B5, 40u * 1024 + 1000},
                           {Gleam::TextureFormatNone, 0}};
  std::vector<std::unique_ptr<Gleam::MemoryImage>> images;
  for (const Textured& t : made) {
    images.push_back(std::make_unique<Gleam::MemoryImage>(&app));
    images.back()->textureData = new Gleam::TextureGrid;
    images.back()->textureData->format = t.format;
    images.back()->textureData->textureBytes = t.bytes;
  }
  // An image built with a null application is in no set. Were it counted, the R5G6B5 line would
  // read 2 images and 1,064 KB.
  Gleam::MemoryImage unregistered(nullptr);
  unregistered.textureData = new Gleam::TextureGrid;
  unregistered.textureData->format = Gleam::TextureFormatR5G6B5;
  unregistered.textureData->textureBytes = 1u << 20;

  app.BuildPerformanceInfo();
  ASSERT_EQ(app.boxes.size(), 1u);
  const std::string& box = app.boxes[0];
  // Sizes are cut down to whole KB: 40 x 1024 + 1000 bytes is 41,960, shown as 40. With two images
  // of 1,024 KB the total is 2,088.
  for (const char* line : {"Texture Memory: 2,088 KB\r\n", "A8R8G8B8: 2 - 2,048 KB\r\n", "A4R4G4B4: 0 - 0 KB\r\n",
                           "R5G6B5: 1 - 40 KB\r\n", "Palette8: 0 - 0 KB\r\n"}) {
    EXPECT_NE(box.find(line), std::string::npos) << line << " in\n" << box;
  }
  for (auto& image : images) {
    delete image->textureData;
    // The images are destroyed after this, and their destructors must not find a pointer to a grid
    // that is already gone.
    image->textureData = nullptr;
  }
  delete unregistered.textureData;
  unregistered.textureData = nullptr;
}

TEST_F(AppWindowTest, MinimisingAndLosingTheFocusMuteAndRestoringUnmutes) {
  struct Step {
    uint32_t message;
    uintptr_t wParam;
    bool muted;
    bool focus;
  };
  struct Row {
    const char* what;
    bool muteOnLostFocus;
    std::vector<Step> steps;
  };
  // In the interleaved row the window is restored while another program has the focus, so it stays
  // muted until the activation arrives. In the last row the focus changes as usual and only the
  // muting is left out.
  const std::vector<Row> rows = {
      {"minimise and restore", true, {{WM_SIZE, SIZE_MINIMIZED, true, false}, {WM_SIZE, SIZE_RESTORED, false, true}}},
      {"focus away and back", true, {{WM_ACTIVATEAPP, 0, true, false}, {WM_ACTIVATEAPP, 1, false, true}}},
      {"both, interleaved",
       true,
       {{WM_SIZE, SIZE_MINIMIZED, true, false},
        {WM_ACTIVATEAPP, 0, true, false},
        {WM_SIZE, SIZE_RESTORED, true, false},
        {WM_ACTIVATEAPP, 1, false, true}}},
      {"muting switched off", false, {{WM_ACTIVATEAPP, 0, false, false}, {WM_ACTIVATEAPP, 1, false, true}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    WindowApp app;
    app.muteOnLostFocus = row.muteOnLostFocus;
    for (const Step& step : row.steps) {
      app.Send(step.message, step.wParam);
      app.HandleAll();
      EXPECT_EQ(app.IsMuted(), step.muted) << step.message << " " << step.wParam;
      EXPECT_EQ(app.HasFocus(), step.focus);
    }
    // Each row ends with the focus back, so losses and returns must pair up, also where minimising
    // and deactivation both report the same loss.
    EXPECT_EQ(app.gotFocus, app.lostFocus);
  }
}

TEST_F(AppWindowTest, SwitchingMutingOffWhileAwayStillUnmutesOnReturn) {
  WindowApp app;
  app.Send(WM_ACTIVATEAPP, 0);
  app.HandleAll();
  ASSERT_TRUE(app.IsMuted());
  // The return has to undo the muting that was really applied. If it looked at the current option
  // instead, the sound would stay off.
  app.muteOnLostFocus = false;
  app.Send(WM_ACTIVATEAPP, 1);
  app.HandleAll();
  EXPECT_FALSE(app.IsMuted());
}

TEST_F(AppWindowTest, MaximisingSwitchesToFullScreen) {
  WindowApp app;
  app.Send(WM_SIZE, SIZE_MAXIMIZED);
  app.HandleAll();
  EXPECT_EQ(app.windowedCalls, std::vector<bool>{false});
}

TEST_F(AppWindowTest, MouseMessagesReachTheWidgetsAndHoldTheCaptureWhileAButtonIsDown) {
  WindowApp app;
  WindowHandle window = app.GetMainWindow();
  app.Send(WM_LBUTTONDOWN, MK_LBUTTON, make_lparam(30, 40));
  app.HandleAll();
  EXPECT_EQ(app.cursorApplied, 1) << "the mouse came in";
  EXPECT_EQ(capture_window(), window);
  EXPECT_EQ(app.Widgets().heldOnCapture, 1);
  EXPECT_EQ(app.Widgets().lastMouseX, 30);
  EXPECT_EQ(app.Widgets().lastMouseY, 40);

  app.Send(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, make_lparam(-5, 7));
  // The wParam holds the buttons still down after the event, so the release of the left one
  // carries the right one alone. The x of -5 lies left of the window, where a captured mouse can
  // be, and must be read as signed.
  app.Send(WM_LBUTTONUP, MK_RBUTTON, make_lparam(-5, 7));
  app.HandleAll();
  EXPECT_EQ(capture_window(), window) << "the right button still holds it";
  EXPECT_EQ(app.Widgets().heldOnCapture, 2);
  EXPECT_EQ(app.Widgets().lastMouseX, -5);
  app.Send(WM_RBUTTONUP, 0, make_lparam(1, 2));
  app.HandleAll();
  EXPECT_EQ(capture_window(), kNoWindowId);
  EXPECT_EQ(app.Widgets().heldOnCapture, 0);

  // One wheel step is 120, so -240 gives -2 steps with the sign kept.
  app.Send(WM_MOUSEWHEEL, make_wparam(0, -240), 0);
  app.HandleAll();
  EXPECT_EQ(app.Widgets().lastWheelSteps, -2);
  EXPECT_EQ(app.cursorApplied, 1);
}

TEST_F(AppWindowTest, LosingTheFocusLetsGoOfTheButtonsAndTheCapture) {
  WindowApp app;
  app.Send(WM_LBUTTONDOWN, MK_LBUTTON, make_lparam(3, 4));
  app.Send(WM_KEYDOWN, 'K');
  // The releases of the button and the key would go to another window, so the loss of focus has to
  // let go of both itself.
  app.Send(WM_ACTIVATEAPP, 0);
  app.HandleAll();
  EXPECT_EQ(capture_window(), kNoWindowId);
  EXPECT_EQ(app.Widgets().heldOnCapture, 0);
  EXPECT_FALSE(app.Widgets().keyDown['K']);
  EXPECT_EQ(app.lostFocus, 1);
}

TEST_F(AppWindowTest, InputFromTheSystemArrivesThroughThePump) {
  WindowApp app;
  RawEvent key;
  key.kind = RawEvent::Kind::KeyDown;
  key.window = app.GetMainWindow();
  key.key = 4;
  key.symbol = U'a';
  inject(key);
  RawEvent text;
  text.kind = RawEvent::Kind::Text;
  text.window = app.GetMainWindow();
  text.text = "a";
  inject(text);
  // The loop takes both injected events through the platform to the window procedure, which queues
  // a key down and a character. The key code is the capital 'A', the character the small one.
  Message msg;
  while (next_message(msg)) dispatch_message(msg);
  EXPECT_EQ(app.GetQueuedMessageCount(), 2u);
  app.HandleAll();
  EXPECT_TRUE(app.Widgets().keyDown['A']);
  EXPECT_EQ(app.Widgets().lastKeyChar, u'a');
}

TEST_F(AppWindowTest, ASecondInstanceRestoresAndRaisesAMinimisedMainWindow) {
  if (!video_available()) GTEST_SKIP() << "no video driver";
  WindowApp app;
  // A window that only takes messages cannot be minimised, so this test needs a real one.
  app.UseRealMainWindow();
  WindowHandle window = app.GetMainWindow();
  ASSERT_NE(window, kNoWindow);
  show_window(window, SW_MINIMIZE);
  ASSERT_EQ(window_show_state(window), SW_SHOWMINIMIZED);
  app.HandleNotifyMessage(1, 0);
  EXPECT_EQ(window_show_state(window), SW_SHOWMINIMIZED) << "only wParam 0 is the second instance's";
  app.HandleNotifyMessage(0, 0);
  EXPECT_EQ(window_show_state(window), SW_SHOWNORMAL);
  EXPECT_EQ(active_window(), window);
}

TEST_F(AppWindowTest, ClipboardTextIsAnsiOnOurSide) {
  WindowApp app;
  const std::string privet = "\xCF\xF0\xE8\xE2\xE5\xF2";  // in windows-1251
  app.CopyToClipboard(privet);
  auto wide = clipboard_text();
  ASSERT_TRUE(wide.has_value());
  // The text is converted on its way out and back: byte CF becomes U+041F on the clipboard and has
  // to return as CF.
  EXPECT_EQ(*wide, u"\u041F\u0440\u0438\u0432\u0435\u0442");
  EXPECT_EQ(app.GetClipboardText(), privet);
}

TEST_F(AppWindowTest, ReservedAltKeysAreReturnAndR) {
  WindowApp app;
  // Both cases of R count because WM_SYSCHAR carries a character, which depends on Shift and Caps
  // Lock, and not a key code.
  for (int c : {'\r', 'r', 'R'}) EXPECT_TRUE(app.IsReservedAltKey(c)) << c;
  for (int c : {int{'\n'}, int{'x'}, int{'F'}, 0}) EXPECT_FALSE(app.IsReservedAltKey(c)) << c;
}
