#pragma once
// Windows and their messages. A window is named by a small number (0 names none). Input and window
// events arrive as messages with Windows numbering (see WinMessages.h) through `next_message`, and
// `dispatch_message` hands them to the window procedure of the window's class, so that a message
// pump reads as it would on Windows:
//
//   platform::Message msg;
//   while (platform::next_message(msg)) platform::dispatch_message(msg);
//
// A full-screen window is a borderless window as large as the desktop; everything the window
// layer reports about it (client size, mouse positions, size messages) is in the logical size it
// was opened with, and the display scales and letter-boxes the picture into it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WinMessages.h"

namespace platform {

using WindowId = std::uintptr_t;
inline constexpr WindowId kNoWindowId = 0;

struct Message {
  WindowId window = kNoWindowId;
  uint32_t message = WM_NULL;
  uintptr_t wparam = 0;
  intptr_t lparam = 0;
  uint32_t time = 0;  // tick count when it arrived
};

using WindowProc = intptr_t (*)(WindowId window, uint32_t message, uintptr_t wparam, intptr_t lparam);

struct WindowRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The video and event services start on first use; false when there is no usable video driver.
bool video_available();
// Stops the video services once every window is closed (tests call it between cases).
void video_shutdown();

// Window classes: a name, whether button presses in quick succession become double clicks, and
// the procedure that receives the class's messages. Registering a name again replaces it.
bool register_window_class(std::string_view name, bool double_clicks, WindowProc procedure);

// A window icon: width x height pixels 0xAARRGGBB, row by row from the top.
struct WindowIcon {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};
// The icon of a class's windows, those open now and those opened later (registering the class
// again forgets it). False for an unknown class or a size outside 1..4096 (a size of 0 x 0
// takes the icon away).
bool set_class_icon(std::string_view class_name, int width, int height, const uint32_t* argb);
// The icon the window shows; null when it has none.
const WindowIcon* window_icon(WindowId window);

struct WindowDesc {
  std::string class_name;
  std::u16string title;
  int client_width = 640;
  int client_height = 480;
  // Outer top-left corner of the frame; kDefaultPosition lets the system choose.
  static constexpr int kDefaultPosition = INT32_MIN;
  int x = kDefaultPosition;
  int y = kDefaultPosition;
  bool caption = true;       // frame with title bar and system menu
  bool minimize_box = true;  // may be minimised from the frame
  bool full_screen = false;  // borderless and desktop-sized, always on top
  bool visible = true;
};

// Opens a window; kNoWindowId when the class is unknown or the system refuses. A hidden window
// of size 0 x 0 only receives messages (posted, sent, timers) and needs no video driver.
WindowId open_window(const WindowDesc& desc);
// Destroys a window: its procedure receives WM_DESTROY at once; the id is not reused.
void close_window(WindowId window);
bool is_window(WindowId window);

// Per-window value kept for the procedure (the application object).
void set_window_user_data(WindowId window, void* data);
void* window_user_data(WindowId window);

void set_window_title(WindowId window, std::u16string_view title);
void set_window_title_utf8(WindowId window, std::string_view title);

// Show commands with Windows numbering (SW_SHOWNORMAL, SW_MINIMIZE, SW_RESTORE, SW_HIDE...).
void show_window(WindowId window, int command);
// SW_HIDE, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED or SW_SHOWNORMAL.
int window_show_state(WindowId window);
// Moves the frame's top-left corner; the client area keeps its size.
void move_window(WindowId window, int x, int y);
// Sets the client size (logical size for a full-screen window).
void resize_window(WindowId window, int client_width, int client_height);
// Outer frame rectangle in screen coordinates; for a minimised window its normal position.
WindowRect window_rect(WindowId window);
// Client area size in logical pixels (x and y are 0).
WindowRect client_rect(WindowId window);
// Converts a point between client (logical) and screen coordinates.
void client_to_screen(WindowId window, int& x, int& y);
void screen_to_client(WindowId window, int& x, int& y);
// The frame's size around a client rectangle of a captioned window: what the window manager
// added to the last framed window, else nothing.
WindowRect adjust_window_rect(const WindowRect& client, bool caption);
// Where the logical client area lands in the window's real pixels (scaled and letter-boxed when
// full screen), and the window's real pixel size: what the display needs to present.
WindowRect client_viewport(WindowId window);
WindowRect window_pixel_size(WindowId window);

// Desktop of the primary display, its usable part (without panels) and its refresh rate in Hz
// (0 when it cannot be read).
WindowRect screen_size();
WindowRect work_area();
int refresh_rate(WindowId window);

// Focus and activation.
WindowId active_window();
WindowId foreground_window();
bool set_foreground_window(WindowId window);
// Enabling sends WM_ENABLE at once; a disabled window gets no input messages.
void enable_window(WindowId window, bool enable);
bool is_window_enabled(WindowId window);

// Mouse: the cursor in screen coordinates, the window under a screen point, and capture (a
// captured window gets the mouse messages also from outside its client area).
bool cursor_position(int& x, int& y);
WindowId window_from_point(int x, int y);
void set_capture(WindowId window);
void release_capture();
WindowId capture_window();

// Mouse tracking, as the system offers it: TME_LEAVE posts WM_MOUSELEAVE once the pointer leaves
// the window's client area (at once when it is not there); TME_HOVER posts WM_MOUSEHOVER (held
// buttons and keys in wParam, the client position in lParam) once the pointer has rested within
// a few pixels for the hover time (HOVER_DEFAULT: the system's). Each notice is given once and
// ends its request; a leave ends both. TME_CANCEL with either flag withdraws that request. False
// for an unknown window.
bool track_mouse_event(WindowId window, uint32_t flags, uint32_t hover_time_ms);
// The requests still waiting (TME_HOVER, TME_LEAVE bits).
uint32_t tracked_mouse_events(WindowId window);
inline constexpr uint32_t kSystemHoverTimeMs = 400;
// The pointer stays "at rest" while it keeps within this many pixels of where it settled.
inline constexpr int kHoverHalfSize = 2;

// Repeating timers: WM_TIMER with the id in wParam, coalesced like the system's (one pending per
// timer) and delivered only when no other message waits. Setting an id again restarts it.
bool set_timer(WindowId window, uintptr_t id, uint32_t interval_ms);
void kill_timer(WindowId window, uintptr_t id);
// Asks for one WM_PAINT, delivered when no other message waits.
void invalidate_window(WindowId window);

// Message queue. `next_message` takes the next message without waiting (false when none);
// `wait_message` sleeps until one arrives or the time runs out.
bool next_message(Message& msg);
bool wait_message(uint32_t timeout_ms);
// Calls the procedure of the message's window (nothing and 0 for an unknown window).
intptr_t dispatch_message(const Message& msg);
intptr_t send_message(WindowId window, uint32_t message, uintptr_t wparam, intptr_t lparam);
bool post_message(WindowId window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Replaces the procedure of one window (its class keeps its own) and answers the one it had, so
// that the new procedure can hand messages on to it; null for an unknown window.
WindowProc set_window_procedure(WindowId window, WindowProc procedure);
WindowProc window_procedure(WindowId window);

// What the system does with a message nobody handled: Alt+F4 closes, WM_CLOSE destroys the
// window, WM_SYSCOMMAND carries out the command, WM_QUERYOPEN allows; everything else 0.
intptr_t default_window_proc(WindowId window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// A message number of our own for a name; the same name gives the same number in every process.
uint32_t register_window_message(std::string_view name);

// Input as the keyboard, mouse and window system deliver it, before translation into messages.
// The window layer turns each system event into one of these; tests inject them directly.
struct RawEvent {
  enum class Kind {
    KeyDown,     // key: physical key (USB HID usage), symbol: layout character or 0, repeat
    KeyUp,
    Text,        // text: UTF-8 typed text
    MouseMove,   // x, y: client position in real pixels
    ButtonDown,  // button 1 left, 2 middle, 3 right, 4 and 5 extra; clicks: 1, 2...
    ButtonUp,
    Wheel,       // wheel_x, wheel_y: notches (up and right positive)
    Enter,       // mouse entered the window
    Leave,       // mouse left the window
    FocusGained,
    FocusLost,
    Moved,       // x, y: client origin in screen coordinates
    Resized,     // x, y: client size in real pixels
    Minimized,
    Maximized,
    Restored,
    Exposed,
    CloseRequest,
    DisplayChanged,
    Quit,        // the session or the process is asked to end
  };
  Kind kind = Kind::KeyDown;
  WindowId window = kNoWindowId;
  uint32_t key = 0;
  char32_t symbol = 0;
  bool repeat = false;
  // Modifier state at the time of the event: kModShift, kModCtrl, kModAlt bits.
  uint32_t modifiers = 0;
  std::string text;
  int x = 0;
  int y = 0;
  int button = 0;
  int clicks = 1;
  int wheel_x = 0;
  int wheel_y = 0;
};
inline constexpr uint32_t kModShift = 1;
inline constexpr uint32_t kModCtrl = 2;
inline constexpr uint32_t kModAlt = 4;

// Translates a raw event into messages at the end of the queue, as a system event would be.
void inject(const RawEvent& event);
// Appends a message as it is; for tests and for replayed input.
void inject(const Message& msg);
// Drops every waiting message and raw event (tests).
void clear_messages();

// Translation tables, exposed for tests: the virtual-key code and the scan code (bit 8 marks an
// extended key) of a physical key, 0 when it has none.
uint32_t virtual_key_for(uint32_t key, char32_t symbol);
uint32_t scan_code_for(uint32_t key);

// Clipboard text in UTF-16; empty when the clipboard holds no text.
bool set_clipboard_text(std::u16string_view text);
std::optional<std::u16string> clipboard_text();

}  // namespace platform
