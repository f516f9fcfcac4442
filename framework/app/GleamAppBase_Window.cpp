// The application object's windows: the window classes, the window procedure that serves both
// windows, the queue of window messages that the main loop hands back one at a time, focus and
// muting, the developer keys and the clipboard.
#include "framework/app/GleamAppBase.h"

#include "framework/app/GleamAppBaseImpl.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "framework/common/Common.h"
#include "framework/graphics/DDInterface.h"
#include "framework/media/DSoundManager.h"
#include "framework/common/ModValReparse.h"
#include "framework/graphics/Rect.h"
#include "framework/common/SectionProfiler.h"
#include "framework/graphics/TextureGrid.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Clock.h"
#include "platform/Debug.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "platform/Window.h"

namespace Gleam {

using namespace platform;  // the WM_, VK_, SW_ and SC_ numbers and the window calls

namespace {

// The timer checks count a gap in the frame timer's messages as a sign that the system held the
// program (a drag, a modal loop); URL opening waits for the program to run freely again.
constexpr uint32_t kTimerGapMs = 500;
// A frame timer gap restarts this wait: WM_TIMER reaches no verdict on an opening URL until this
// long after the last gap.
constexpr uint32_t kUrlSettleMs = 5000;
// Past this age, a program that is no longer active counts as proof that the URL opened.
constexpr uint32_t kUrlOpenedMs = 8000;
// Past this age, a program that is still active counts as proof that the opening failed.
constexpr uint32_t kUrlFailedMs = 12000;

// Picks the messages that WindowProcedure copies into the queue for HandleQueuedMessage; the
// others are answered on arrival or left to the default procedure.
bool IsQueuedMessage(uint32_t message) {
  switch (message) {
    case WM_MOVE:
    case WM_SIZE:
    case WM_ACTIVATEAPP:
    case WM_CLOSE:
    case WM_SYSCOLORCHANGE:
    case WM_DISPLAYCHANGE:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_TIMER:
    case WM_MOUSEWHEEL:
      return true;
    default:
      // The mouse moves and button messages, up to the middle button's release; a middle double
      // click is not among them.
      return message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP;
  }
}

bool IsKeyMessage(uint32_t message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

// The sign and size tell button and clicks apart: left 1 or 2, right -1 or -2, middle 3, and 0 for
// a plain move. A release has the same code as a single press, so callers must test for releases
// themselves.
int ClickCode(uint32_t message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: return 1;
    case WM_LBUTTONDBLCLK: return 2;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: return -1;
    case WM_RBUTTONDBLCLK: return -2;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: return 3;
    default: return 0;
  }
}

void SetWidgetWindowRect(WidgetManager* widgets, WindowHandle mainWindow) {
  if (widgets == nullptr) return;
  WindowRect client = client_rect(mainWindow);
  widgets->windowRect = Rect(client.x, client.y, client.width, client.height);
}

}  // namespace

// Answers on arrival what cannot wait, then copies the messages of IsQueuedMessage to the queue,
// where HandleQueuedMessage later does the real work. A queued message still goes on to the
// default procedure unless a branch returns first. Setting handledAtOnce only skips the queue; it
// does not skip the default procedure.
intptr_t WindowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (gApp != nullptr && gApp->IsScreenSaverMode()) {
    intptr_t result = 0;
    if (FilterScreenSaverMessage(window, message, wParam, lParam, result)) return result;
  }

  // Null while the window is still being created and again once DestroyAppWindow has cleared it,
  // so every use of app or impl below has to be guarded.
  auto* app = static_cast<GleamAppBase*>(window_user_data(window));
  GleamAppBase::Impl* impl = app != nullptr ? app->impl.get() : nullptr;
  bool handledAtOnce = false;

  switch (message) {
    case WM_DESTROY:
      debug_trace(FormatString("DESTROYED HWND: %d\r\n", static_cast<int>(window)));
      handledAtOnce = true;
      break;
    // The widgets' rectangle is brought up to date on arrival; the message is also queued, and
    // minimising is dealt with there.
    case WM_SIZE:
      if (app != nullptr) SetWidgetWindowRect(impl->widgetManager.get(), impl->mainWindow);
      break;
    case WM_ACTIVATEAPP:
      // Only the flag changes here; RecomputeFocus acts on it when the queued copy is handled.
      // During demo playback the real activation is ignored, so that it cannot disturb the played
      // one.
      if (app != nullptr && !app->IsDemoPlaying() && window == impl->mainWindow) impl->active = wParam != 0;
      if (app != nullptr) SetWidgetWindowRect(impl->widgetManager.get(), impl->mainWindow);
      break;
    case WM_SETCURSOR:
      if (app != nullptr && !impl->hidden) app->ApplyCursor();
      // A non-zero result ends the processing, so the system does not put the class cursor back
      // over the one just applied.
      return 1;
    case WM_ERASEBKGND:
      // Claims that the background is erased, which keeps the system from painting it between two
      // frames.
      return 1;
    case WM_PAINT:
      // Before initialisation, or while hidden, there is no frame to show and the default
      // procedure deals with the paint.
      if (app != nullptr && impl->initialised && !impl->hidden) {
        if (impl->mainLoopRunning) app->PresentFrame(nullptr);
        return 0;
      }
      handledAtOnce = true;
      break;
    case WM_ENABLE:
      // AllowRestoreFromIcon reads this flag, so a window disabled by a modal box refuses
      // WM_QUERYOPEN and stays an icon.
      if (app != nullptr) impl->disabled = wParam == 0;
      handledAtOnce = true;
      break;
    case WM_QUERYOPEN:
      if (app != nullptr && !app->AllowRestoreFromIcon()) return 0;
      handledAtOnce = true;
      break;
    case WM_ENDSESSION:
      if (app != nullptr) app->Shutdown();
      handledAtOnce = true;
      break;
    case WM_NCLBUTTONDOWN:
      if (app != nullptr) {
        // Returns only when the drag of the caption ends; the time it took is not to be caught up.
        intptr_t result = default_window_proc(window, message, wParam, lParam);
        app->ResetFrameTimer();
        return result;
      }
      handledAtOnce = true;
      break;
    case WM_SYSCHAR:
      // Alt+Return and Alt+R belong to the program: no beep for them.
      if (app != nullptr && app->IsReservedAltKey(static_cast<int>(wParam))) return 0;
      handledAtOnce = true;
      break;
    case WM_SYSCOMMAND:
      if (app != nullptr) {
        // The system uses the low four bits of the command for itself, so they are masked before
        // comparing: 0xF012 becomes 0xF010.
        uintptr_t command = wParam & 0xFFF0;
        // Returning 0 refuses the command. Monitor power saving is refused until loading
        // completion has been handled; the screen saver is refused until then too, and also
        // whenever the program is not windowed.
        if (command == SC_MONITORPOWER) {
          impl->monitorPowerTick = tick_count_ms();
          if (!impl->loadingCompletionHandled) return 0;
        } else if (command == SC_SCREENSAVE) {
          if (!impl->loadingCompletionHandled || !impl->windowedNow) return 0;
        }
      }
      handledAtOnce = true;
      break;
    default:
      break;
  }

  // While a system popup is showing, nothing is queued and no key is tracked; the messages go to
  // the default procedure.
  if (!handledAtOnce && IsQueuedMessage(message) && app != nullptr && !app->IsSystemPopupShowing()) {
    bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    // These flags follow the keys as they arrive, whereas the widget manager's keyDown table lags
    // behind until the queue is handled. HandleDeveloperKeyEx needs the present state.
    if (IsKeyMessage(message)) {
      if (wParam == VK_CONTROL) impl->ctrlHeld = down;
      if (wParam == VK_MENU) impl->altHeld = down;
    }
    // A key taken here is neither queued nor given to the default procedure.
    if (down && app->HandleDeveloperKeyEx(static_cast<int>(wParam), impl->ctrlHeld, impl->altHeld)) return 0;
    // HandleQueuedMessage passes no keys on during playback, so the developer keys have to be
    // served here.
    if (app->IsDemoPlaying() && message == WM_KEYDOWN) app->HandleDeveloperKey(static_cast<int>(wParam));
    // Typed characters steer the playback; they reach no widget.
    if (app->IsDemoPlaying() && message == WM_CHAR) app->HandleDemoControlKey(static_cast<char16_t>(wParam));

    auto& queue = impl->messageQueue;
    // Keeps the queue short. Nothing joins behind a WM_CLOSE. A timer message is dropped only if
    // another is last: after TIMER, MOVE a new TIMER is kept, after MOVE, TIMER it is not. Of
    // colour and display changes one in the whole queue is enough, since both get the same
    // handling.
    bool keep = true;
    if (!queue.empty() && queue.back().message == WM_CLOSE) {
      keep = false;
    } else if (message == WM_TIMER && !queue.empty() && queue.back().message == WM_TIMER) {
      keep = false;
    } else if (message == WM_SYSCOLORCHANGE || message == WM_DISPLAYCHANGE) {
      for (const auto& queued : queue)
        if (queued.message == WM_SYSCOLORCHANGE || queued.message == WM_DISPLAYCHANGE) keep = false;
    }
    if (keep) queue.push_back({window, message, wParam, lParam});

    // Set on arrival, ahead of impl->minimised, which changes only when the queued message is
    // handled.
    if (message == WM_SIZE) impl->windowMinimisedForDrawing = wParam == SIZE_MINIMIZED;

    if (message == WM_CLOSE) {
      // The loop ends the program; the window must outlive the message.
      app->OnCloseRequested();
      return 0;
    }
    // The system menu never opens; Alt+F4 goes on to close the window.
    if (message == WM_SYSKEYDOWN && wParam != VK_F4) return 0;
  }

  // The test for 0 keeps a null message from matching while notifyMessage is still 0.
  if (app != nullptr && message != 0 && message == impl->notifyMessage && window == impl->mainWindow) {
    app->HandleNotifyMessage(wParam, lParam);
    return 0;
  }
  return default_window_proc(window, message, wParam, lParam);
}

// What a demo keeps of the player's input, and so all that the application layer is handed.
bool IsPlayerInputMessage(uint32_t message) {
  // Timer, move, size, activation and close messages are left out: they report the state of the
  // window, not what the player did.
  return IsKeyMessage(message) || message == WM_CHAR || message == WM_MOUSEWHEEL ||
         (message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP);
}

// Registers both classes, then opens the invisible window, whose class must exist first. A further
// call finds that window and opens no second one.
void GleamAppBase::RegisterWindowClasses() {
  // Only the main window tells double clicks apart.
  register_window_class(kMainWindowClass, true, &WindowProcedure);
  register_window_class(kInvisibleWindowClass, false, &WindowProcedure);
  if (impl->invisibleWindow != kNoWindow) return;
  WindowDesc desc;
  desc.class_name = kInvisibleWindowClass;
  desc.title = windowTitle;
  desc.client_width = 0;
  desc.client_height = 0;
  desc.caption = false;
  desc.visible = false;
  impl->invisibleWindow = open_window(desc);
  // Messages sent while open_window runs come before this and find no application object. From
  // here on the window holds a bare pointer, so DestroyAppWindow must clear it before the object
  // goes away.
  set_window_user_data(impl->invisibleWindow, this);
}

void GleamAppBase::SetBeforeFirstMainWindow(std::function<void()> work) { impl->beforeFirstMainWindow = std::move(work); }

bool GleamAppBase::RanBeforeFirstMainWindow() const { return impl->ranBeforeFirstMainWindow; }

// The user data is cleared before closing, so that messages sent during the destruction find no
// application object. Forgetting the handle afterwards also makes queued messages of the old
// window fail the comparisons with mainWindow in HandleQueuedMessage.
void GleamAppBase::DestroyAppWindow(WindowHandle window) {
  if (window == kNoWindow) return;
  set_window_user_data(window, nullptr);
  close_window(window);
  if (impl->mainWindow == window) impl->mainWindow = kNoWindow;
  if (impl->invisibleWindow == window) impl->invisibleWindow = kNoWindow;
}

// Handles one message or drains the queue, and returns whether any are left. Each message is
// recorded, then offered to OnInputMessage, then handled for the widgets, and last checked for a
// close. While a demo plays, messages are still taken off, but only a close has an effect.
bool GleamAppBase::HandleQueuedMessage(bool oneOnly) {
  auto& queue = impl->messageQueue;
  WidgetManager* widgets = impl->widgetManager.get();
  while (!queue.empty()) {
    // Taken off first: a handler may run a modal loop that comes back here.
    Impl::QueuedMessage msg = queue.front();
    queue.pop_front();
    uint32_t message = msg.message;
    int key = static_cast<int>(msg.wParam);
    // Recorded before it is handled, so that a record the handling adds, such as MouseEntered,
    // follows that of its message.
    if (IsDemoRecording() && !IsShuttingDown()) RecordDemoMessage(msg.window, message, msg.wParam, msg.lParam);
    // The application layer gets the raw parameters: mouse positions are still in window
    // coordinates, as MapWindowToApp runs only later.
    if (!IsDemoPlaying() && IsPlayerInputMessage(message)) OnInputMessage(message, msg.wParam, msg.lParam);

    if (!IsDemoPlaying() && widgets != nullptr) {
      switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
          // Input is dated by the last handled timer message, not by the clock, so these times are
          // only as fine as the timer.
          impl->lastInputTime = impl->lastTimerTick;
          // Alt+Return switches between window and full screen. It never reaches the widgets, even
          // when a forced mode forbids the switch.
          if (message == WM_SYSKEYDOWN && msg.wParam == VK_RETURN) {
            if (!impl->forcedFullScreen && !impl->forcedWindowed) {
              SetWindowed(!windowedWanted);
              // If the release of Alt were lost during the switch, the key would otherwise go on
              // counting as held.
              ClearKeyStates();
            }
            break;
          }
          // Ctrl+Alt+D turns the developer keys on or off; the D itself still goes on to the
          // widgets.
          if (key == 'D' && widgets->keyDown[VK_CONTROL] && widgets->keyDown[VK_MENU])
            impl->developerKeysEnabled = !impl->developerKeysEnabled;
          // Only a key for which HandleDeveloperKey returns true is kept from the widgets; F2, F3
          // and R act and are passed on as well.
          if (!(impl->developerKeysEnabled && HandleDeveloperKey(key))) widgets->OnKeyDown(key);
          break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
          impl->lastInputTime = impl->lastTimerTick;
          widgets->OnKeyUp(key);
          break;
        case WM_CHAR:
          impl->lastInputTime = impl->lastTimerTick;
          widgets->OnKeyChar(static_cast<char16_t>(msg.wParam));
          break;
        case WM_MOVE:
          if (msg.window == impl->mainWindow && windowedWanted) {
            int state = window_show_state(msg.window);
            // A minimised or maximised window reports a position that is no use for reopening it,
            // so only a normally shown one is remembered.
            if (state == SW_SHOW || state == SW_SHOWNORMAL) {
              WindowRect placed = window_rect(msg.window);
              preferredX = placed.x;
              preferredY = placed.y;
            }
          }
          break;
        case WM_SIZE: {
          bool minimisedNow = msg.wParam == SIZE_MINIMIZED;
          // Only a change counts, so repeated size messages cannot mute twice.
          if (msg.window == impl->mainWindow && !IsShuttingDown() && minimisedNow != impl->minimised) {
            impl->minimised = minimisedNow;
            if (!minimisedNow) {
              // Undoes only a mute made for minimising, even if muteOnLostFocus was changed in
              // between.
              if (impl->mutedForMinimise) Unmute(true);
              impl->mutedForMinimise = false;
              widgets->MarkAllDirty();
            } else if (muteOnLostFocus) {
              Mute(true);
              impl->mutedForMinimise = true;
            }
          }
          // Minimising also takes the focus, which mutes on its own account. With muteOnLostFocus
          // set, an active window adds 1 for minimising and 1 for the focus, so the mute count
          // rises by 2; restoring it while active takes back both.
          RecomputeFocus();
          // Maximising the window is taken as a wish for full screen.
          if (msg.wParam == SIZE_MAXIMIZED) SetWindowed(false);
          break;
        }
        case WM_ACTIVATEAPP:
          if (msg.window == impl->mainWindow && !impl->hidden && !IsShuttingDown()) {
            // The flag was set on arrival, so with several activations queued the first handled
            // already sees the latest state, and RecomputeFocus ignores the rest unless it changed
            // again.
            RecomputeFocus();
            if (impl->active && !windowedWanted) widgets->MarkAllDirty();
            // Losing activation while a URL is being opened is taken as the browser coming to the
            // front.
            if (impl->openingUrl && !impl->active) OnUrlOpened(impl->urlBeingOpened);
          }
          break;
        case WM_SYSCOLORCHANGE:
        case WM_DISPLAYCHANGE:
          widgets->NotifyColourSchemeChangedAll();
          widgets->MarkAllDirty();
          break;
        case WM_TIMER:
          if (!impl->hidden && impl->mainLoopRunning) {
            uint32_t now = tick_count_ms();
            // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to
            // 0x00000100 gives 0x200, or 512 ms, which counts as a gap.
            if (now - impl->lastTimerTick > kTimerGapMs) impl->lastTimerGap = now;
            impl->lastTimerTick = now;
            if (impl->openingUrl && now - impl->lastTimerGap > kUrlSettleMs) {
              // With the last gap at 1 s after opening, a check at 9 s reports success if the
              // program is inactive. If it is active, the wait goes on until more than 12 s have
              // passed and then reports failure.
              uint32_t since = now - impl->urlOpenedTime;
              if (since > kUrlOpenedMs && !impl->active)
                OnUrlOpened(impl->urlBeingOpened);
              else if (since > kUrlFailedMs && impl->active)
                OnUrlOpenFailed(impl->urlBeingOpened);
            }
            int left = 0;
            int top = 0;
            WindowRect client = client_rect(msg.window);
            int right = client.width;
            int bottom = client.height;
            // The display's own size, where known, takes the place of the client area's.
            if (impl->displayDevice && impl->displayDevice->displayWidth > 0) {
              right = impl->displayDevice->displayWidth;
              bottom = impl->displayDevice->displayHeight;
            }
            // The cursor position is in screen coordinates, so both corners are converted in place
            // before comparing. The right and bottom edges lie outside the area.
            client_to_screen(msg.window, left, top);
            client_to_screen(msg.window, right, bottom);
            int cx = 0;
            int cy = 0;
            // A spot covered by another window does not count as inside, even within the bounds.
            bool inside = cursor_position(cx, cy) && window_from_point(cx, cy) == msg.window && cx >= left &&
                          cy >= top && cx < right && cy < bottom;
            // Once the cursor has left, no more mouse messages may come, so the exit is noticed by
            // this polling. An entry can be noticed here or by a mouse message, whichever is
            // first; mouseInWindow keeps it from being reported twice.
            if (inside != impl->mouseInWindow) {
              if (IsDemoRecording() && !IsShuttingDown()) BeginDemoRecord(inside ? DemoLongRecord::MouseEntered : DemoLongRecord::MouseLeft);
              if (!inside) widgets->OnMouseExit();
              impl->mouseInWindow = inside;
              ApplyCursor();
            }
          }
          break;
        case WM_MOUSEWHEEL:
          // The high word holds the signed distance in units of WHEEL_DELTA, 120 a notch: 240
          // gives 2, -120 gives -1.
          widgets->OnMouseWheel(static_cast<int8_t>(high_word_signed(msg.wParam) / WHEEL_DELTA));
          break;
        default:
          if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP && !impl->hidden) {
            // The words must be read as signed: with the mouse captured, the cursor can be left of
            // or above the window, and 0xFFFF then means -1.
            int x = low_word_signed(static_cast<uintptr_t>(msg.lParam));
            int y = high_word_signed(static_cast<uintptr_t>(msg.lParam));
            widgets->MapWindowToApp(x, y);
            impl->lastInputTime = impl->lastTimerTick;
            // Button messages move the mouse too, so that the press or release happens where the
            // cursor now is.
            widgets->OnMouseMove(x, y);
            if (!impl->mouseInWindow) {
              if (IsDemoRecording() && !IsShuttingDown()) BeginDemoRecord(DemoLongRecord::MouseEntered);
              impl->mouseInWindow = true;
              ApplyCursor();
            }
            int code = ClickCode(message);
            bool release = message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP;
            if (code != 0 && !release) {
              // With the capture set, the release arrives even if the cursor has left the window
              // by then.
              set_capture(msg.window);
              widgets->OnMouseDown(x, y, code);
            } else if (release) {
              // A bit mask of held buttons: 1 left, 2 right, 4 middle. It is read before
              // OnMouseUp, and the capture is given up only if no other button is held. With 3,
              // releasing the left button keeps the capture (3 is not below 2); with 2 left,
              // releasing the right one ends it (2 & ~2 is 0).
              int held = widgets->heldOnCapture;
              bool lastHeld = message == WM_LBUTTONUP   ? held < 2
                              : message == WM_RBUTTONUP ? (held & ~2) == 0
                                                        : (held & ~4) == 0;
              if (lastHeld) release_capture();
              widgets->OnMouseUp(x, y, code);
            }
          }
          break;
      }
    }

    // Stands outside the widget handling, so that closing works during demo playback and without a
    // widget manager.
    if (message == WM_CLOSE && (msg.window == impl->mainWindow || msg.window == impl->invisibleWindow)) {
      impl->closedByUser = true;
      Shutdown();
    }
    if (oneOnly) break;
  }
  return !queue.empty();
}

size_t GleamAppBase::GetQueuedMessageCount() const { return impl->messageQueue.size(); }

// The program has the focus when it is active and not minimised. Both WM_SIZE and WM_ACTIVATEAPP
// lead here in either order, and only a change of the result has an effect.
void GleamAppBase::RecomputeFocus() {
  bool focus = impl->active && !impl->minimised;
  if (focus == impl->hasFocus) return;
  // Set before the notifications, so that a handler asking HasFocus gets the new answer.
  impl->hasFocus = focus;
  WidgetManager* widgets = impl->widgetManager.get();
  if (focus) {
    // Paired with the mute made below, so losing the focus with muteOnLostFocus off leads to no
    // unmute here.
    if (impl->mutedForFocus) Unmute(true);
    impl->mutedForFocus = false;
    if (widgets != nullptr) widgets->OnAppGotFocus();
    OnGotFocus();
  } else {
    if (muteOnLostFocus) {
      Mute(true);
      impl->mutedForFocus = true;
    }
    if (widgets != nullptr) widgets->OnAppLostFocus();
    OnLostFocus();
    // The button releases may now go to another program, so the capture is given up and the held
    // buttons are let go; a widget would otherwise stay pressed.
    release_capture();
    if (widgets != nullptr) widgets->ReleaseCapturedButtons();
  }
}

bool GleamAppBase::HasFocus() const { return impl->hasFocus; }

// Called straight from WindowProcedure, not through the queue. Only a wParam of 0 asks for the
// window to be brought forward.
void GleamAppBase::HandleNotifyMessage(uintptr_t wParam, intptr_t /*lParam*/) {
  if (wParam != 0 || impl->mainWindow == kNoWindow) return;
  // Bringing a window to the foreground does not restore it from an icon, so this has to come
  // first.
  if (window_show_state(impl->mainWindow) == SW_SHOWMINIMIZED) show_window(impl->mainWindow, SW_RESTORE);
  set_foreground_window(impl->mainWindow);
}

bool GleamAppBase::IsReservedAltKey(int character) {
  // Folds capitals to small letters: 'R' is 82 - 65 + 97 = 114, which is 'r'. Alt with Shift or
  // Caps Lock is thus recognised too.
  int c = (character >= 'A' && character <= 'Z') ? character - 'A' + 'a' : character;
  return c == '\r' || c == 'r';
}

// Key state is held twice, in the widget manager's table and in the two flags kept by
// WindowProcedure; clearing only one would leave them at odds.
void GleamAppBase::ClearKeyStates() {
  if (impl->widgetManager) impl->widgetManager->keyDown.fill(false);
  impl->ctrlHeld = false;
  impl->altHeld = false;
}

bool GleamAppBase::AreDeveloperKeysEnabled() const { return impl->developerKeysEnabled; }

bool GleamAppBase::AllowRestoreFromIcon() { return !impl->disabled; }

// Returns true if the key is used up; false may also mean that it acted but should still reach the
// widgets. Modifiers come from the widget manager's table, so without one nothing is done. Whether
// developer keys are enabled is for the caller to test.
bool GleamAppBase::HandleDeveloperKey(int virtualKey) {
  WidgetManager* widgets = impl->widgetManager.get();
  if (widgets == nullptr) return false;
  bool shift = widgets->keyDown[VK_SHIFT];
  bool ctrl = widgets->keyDown[VK_CONTROL];
  bool alt = widgets->keyDown[VK_MENU];

  switch (static_cast<uint32_t>(virtualKey)) {
    case 'R':
      // A failed re-read may have left the modifiers down behind a message box.
      if (alt && !ModValReparse()) widgets->keyDown.fill(false);
      return false;
    case VK_F2:
      if (SectionProfiler::IsRunning()) {
        SectionProfiler::Stop();
        ShowMessageBoxA(SectionProfiler::BuildReport(), "Perf Results", kMbOk);
        // The time the box was open must not be caught up as missed frames.
        ResetFrameTimer();
      } else {
        ResetFrameTimer();
        SectionProfiler::Start();
      }
      return false;
    case VK_F3:
      if (shift) {
        int kind = impl->overlayKind == 0 ? 1 : 0;
        // Already shown: off and on again, so the measurement starts afresh for the new kind.
        if (impl->debugOverlayShown) SetDebugOverlay(false, kind);
        SetDebugOverlay(true, kind);
      } else {
        SetDebugOverlay(!impl->debugOverlayShown, impl->overlayKind);
      }
      return false;
    case VK_F8:
      if (shift) {
        Set3DAcceleration(!Is3DAccelerated(), true);
        // Asks again instead of assuming the switch worked, so the box shows the mode really in
        // force.
        ShowMessageBoxA(FormatString("3D-Mode: %s", Is3DAccelerated() ? "ON" : "OFF"), "Mode Switch", kMbOk);
      } else {
        BuildPerformanceInfo();
      }
      return true;
    case VK_F10:
      if (ctrl) {
        // 0.25 is exact in binary, so the comparison is reliable. Any other speed goes to a
        // quarter first: 2.0 becomes 0.25, then 1.0.
        updateMultiplier = updateMultiplier == 0.25 ? 1.0 : 0.25;
      } else if (shift) {
        // Leaves the stepping mode; the timer is reset so that the time spent in it is not made
        // up.
        impl->frameStepMode = 0;
        ResetFrameTimer();
      } else {
        impl->frameStepMode = 1;
      }
      return true;
    case VK_F11:
      shift ? WriteImageListDump() : TakeScreenshot();
      return true;
    default:
      return false;
  }
}

void GleamAppBase::BuildPerformanceInfo() {
  auto kb = [](int32_t value) { return WideToString(FormatWithThousands(value)); };
  int sounds = impl->soundManager ? impl->soundManager->GetSoundCount() : 0;
  // The display's surfaces live in system memory: there is no video memory to report.
  int32_t videoTotal = 0;
  int32_t videoFree = 0;
  // What the texture grids of the registered images hold, in total and per format.
  struct FormatUse {
    uint32_t code;
    const char* name;
    int images = 0;
    uint64_t bytes = 0;
  } formats[] = {{TextureFormatA8R8G8B8, "A8R8G8B8"},
                 {TextureFormatA4R4G4B4, "A4R4G4B4"},
                 {TextureFormatR5G6B5, "R5G6B5"},
                 {TextureFormatP8, "Palette8"}};
  uint64_t textureBytes = 0;
  impl->displayLock.Enter();  // the image set and texture creation are guarded by it
  for (const MemoryImage* image : impl->images) {
    const TextureGrid* grid = image->textureData;
    if (grid == nullptr || grid->format == TextureFormatNone) continue;
    // Counted before the format is looked up, so the total also covers formats that the table does
    // not list.
    textureBytes += grid->textureBytes;
    for (FormatUse& use : formats) {
      if (use.code != grid->format) continue;
      ++use.images;
      use.bytes += grid->textureBytes;
    }
  }
  // Released before the text is built and the modal box opens; holding it there would block other
  // users of the display for as long as the box stays up.
  impl->displayLock.Leave();
  // Rounds down, so 1536 bytes give 1 KB, and caps the value to fit the 32-bit formatter. Since
  // each format is rounded by itself, the lines may add up to less than the total.
  auto toKb = [](uint64_t bytes) { return static_cast<int32_t>(std::min<uint64_t>(bytes / 1024, INT32_MAX)); };
  std::string text = FormatString("3D-Mode is %s (3D is %s on this system)\r\n\r\n", Is3DAccelerated() ? "On" : "Off",
                                  "Recommended");
  text += FormatString("Num Images: %d\r\n", static_cast<int>(GetMemoryImageCount()));
  text += FormatString("Num Sounds: %d\r\n", sounds);
  text += FormatString("Video Memory: %s/%s KB\r\n", kb(videoTotal - videoFree).c_str(), kb(videoTotal).c_str());
  text += FormatString("Texture Memory: %s KB\r\n", kb(toKb(textureBytes)).c_str());
  for (const FormatUse& use : formats)
    text += FormatString("%s: %d - %s KB\r\n", use.name, use.images, kb(toKb(use.bytes)).c_str());
  ShowMessageBoxA(text, "Video Stats", kMbOk);
}

// A played demo leaves the user's clipboard alone, and text that cannot be converted leaves its
// contents unchanged.
void GleamAppBase::CopyToClipboard(const std::string& text) {
  if (IsDemoPlaying()) return;
  if (auto wide = to_utf16(text, kCodePageAnsi)) set_clipboard_text(*wide);
}

std::string GleamAppBase::GetClipboardText() {
  std::string text;
  if (!IsDemoPlaying()) {
    // An empty clipboard or a failed conversion yields an empty string.
    if (auto wide = clipboard_text()) text = from_utf16(*wide, kCodePageAnsi).value_or("");
  }
  // A played demo pastes what the recording pasted.
  return ExchangeDemoText(text);
}

// Writes one message as a record start followed by its bit fields. The order and width of the
// fields are the demo format, so playback must read them exactly alike. Queued messages with no
// case here and outside the mouse range leave no record.
void GleamAppBase::RecordDemoMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  Buffer& demo = impl->demoBuffer;
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      BeginDemoRecord(DemoLongRecord::KeyDown);
      // Virtual key codes fit in one byte.
      demo.PutBits(static_cast<uint32_t>(wParam & 0xFF), 8);
      return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      BeginDemoRecord(DemoLongRecord::KeyUp);
      demo.PutBits(static_cast<uint32_t>(wParam & 0xFF), 8);
      return;
    case WM_CHAR:
      // Always the wide form, so that characters beyond one byte survive.
      BeginDemoRecord(DemoLongRecord::Character);
      // This bit marks the wide form, and 16 bits of character follow.
      demo.PutBits(1, 1);
      demo.PutBits(static_cast<uint32_t>(wParam & 0xFFFF), 16);
      return;
    case WM_MOUSEWHEEL:
      BeginDemoRecord(DemoLongRecord::Wheel);
      demo.PutBits(static_cast<uint32_t>(high_word_signed(wParam) / WHEEL_DELTA), 8);
      return;
    case WM_SIZE:
      BeginDemoRecord(DemoLongRecord::Minimised);
      // Only whether the window was minimised is kept, not its size.
      demo.PutBool(wParam == SIZE_MINIMIZED);
      return;
    case WM_CLOSE:
      if (window == impl->mainWindow || window == impl->invisibleWindow) BeginDemoRecord(DemoLongRecord::Close);
      return;
    case WM_ACTIVATEAPP:
      if (window == impl->mainWindow) {
        BeginDemoRecord(DemoLongRecord::Activation);
        demo.PutBits(wParam != 0 ? 1 : 0, 1);
      }
      return;
    default:
      break;
  }
  if (message < WM_MOUSEMOVE || message > WM_MBUTTONUP) return;
  int x = low_word_signed(static_cast<uintptr_t>(lParam));
  int y = high_word_signed(static_cast<uintptr_t>(lParam));
  int dx = x - impl->demoMouseX;
  int dy = y - impl->demoMouseY;
  // Six bits hold -32 to 31 in two's complement, so steps of up to 31 either way take the short
  // form: dx 5 and dy -3 are stored as 5 and 61. A step of 40 is written as an absolute position
  // of 12 bits an axis.
  if (dx >= 32 || dx <= -32 || dy >= 32 || dy <= -32) {
    BeginDemoRecord(DemoLongRecord::MouseMoveTo);
    demo.PutBits(static_cast<uint32_t>(x) & 0xFFF, 12);
    demo.PutBits(static_cast<uint32_t>(y) & 0xFFF, 12);
  } else if (dx != 0 || dy != 0) {
    BeginDemoRecord(DemoShortRecord::MouseMoveBy);
    demo.PutBits(static_cast<uint32_t>(dx) & 0x3F, 6);
    demo.PutBits(static_cast<uint32_t>(dy) & 0x3F, 6);
  }
  // The button follows the movement, so playback presses at the new position.
  int code = ClickCode(message);
  if (code != 0) {
    bool down = message != WM_LBUTTONUP && message != WM_RBUTTONUP && message != WM_MBUTTONUP;
    BeginDemoRecord(DemoShortRecord::MouseButton);
    demo.PutBits(down ? 1 : 0, 1);
    // Three bits keep the codes distinct: -1 becomes 7, -2 becomes 6, and 1, 2 and 3 stay as they
    // are.
    demo.PutBits(static_cast<uint32_t>(code) & 0x7, 3);
  }
  // The next step is measured from here, so this must be updated after every mouse message,
  // whichever form was written.
  impl->demoMouseX = x;
  impl->demoMouseY = y;
}

}  // namespace Gleam
