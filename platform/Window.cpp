/*
 * Gives the program Windows-style windows, messages, timers and input on top of SDL. An SDL event
 * becomes a RawEvent in from_sdl, translate updates the shared state and pushes messages,
 * next_message hands them out, and dispatch_message calls the window's procedure or the default
 * one. Paint, hover and timer messages are not queued; next_message makes them from flags and due
 * times once nothing else waits. All state sits in one VideoState, of which the mutex guards just
 * the message queue, so everything else must stay on the thread that pumps. A class has to be
 * registered before a window of it can be opened. A window has a logical client size, which the
 * program sees, and a real one, and the mouse and screen functions convert between them.
 */
#include "platform/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "platform/Clock.h"
#include "platform/QuitSignals.h"
#include "platform/WindowSdl.h"

namespace platform {
namespace {

// What a window copies from its class when it opens. Registering the class again therefore leaves
// open windows with their old procedure, while set_class_icon updates them itself.
struct ClassInfo {
  bool double_clicks = false;
  WindowProc procedure = nullptr;
  std::shared_ptr<const WindowIcon> icon;
};

// Both fields are in milliseconds of tick_count_ms. The 32-bit count wraps, so due is compared
// through a signed difference: due at 0xFFFFFFF0 and now at 0x10 differ by +32, which means it has
// passed.
struct Timer {
  uint32_t interval = 0;
  uint32_t due = 0;
};

struct WindowState {
  WindowId id = kNoWindowId;
  // Null for a window that only receives messages, so each SDL call on it has to be guarded. The
  // window owns the handle, and close_window destroys it.
  SDL_Window* sdl = nullptr;
  std::string class_name;
  bool double_clicks = false;
  WindowProc procedure = nullptr;
  void* user_data = nullptr;
  std::shared_ptr<const WindowIcon> icon;
  bool full_screen = false;
  // False for a full-screen window, whatever its description asked for, so no frame is added to
  // its rectangle.
  bool caption = true;
  bool visible = false;
  bool enabled = true;
  bool minimized = false;
  bool maximized = false;
  // A flag instead of a queued message, so many invalidations lead to one WM_PAINT. It stays set
  // while the window is hidden or minimised and takes effect once the window can be seen.
  bool paint_pending = false;
  // The client size the program works with. In full screen it may differ from the real window, and
  // the picture is then scaled into the letterbox rectangle.
  int logical_width = 0;
  int logical_height = 0;
  // Frame position while shown normally, for placement queries of a minimised window.
  int normal_x = 0;
  int normal_y = 0;
  // Keyed by the number the program chose; setting the same number again replaces the timer.
  std::map<uintptr_t, Timer> timers;
  // Mouse tracking: the requests waiting, where the pointer last was in the client area, and
  // where and since when it rests for the hover notice.
  bool track_leave = false;
  bool track_hover = false;
  uint32_t hover_time = 0;
  uint32_t hover_since = 0;
  int hover_x = 0;
  int hover_y = 0;
  // In logical client coordinates, kept for starting a hover request and for the position in
  // WM_MOUSEHOVER.
  int mouse_x = 0;
  int mouse_y = 0;
};

struct VideoState {
  // Remembers a failed start too, so that it is not repeated on each call; video_shutdown clears
  // it.
  bool video_tried = false;
  bool video = false;
  bool headless = false;  // a driver without a window manager: no focus of its own
  bool gl_loaded = false;
  // The transparent comparison lets a string_view be looked up without building a string.
  std::map<std::string, ClassInfo, std::less<>> classes;
  // find hands out plain pointers into this map. They hold until close_window erases the entry, so
  // fetch the pointer again after calling a window procedure, which may close its own window.
  std::map<WindowId, std::unique_ptr<WindowState>> windows;
  // Leads from the window number in an SDL event to our id. Windows without an SDL window have no
  // entry.
  std::map<uint32_t, WindowId> by_sdl_id;
  // Counts up and is not reset by video_shutdown, so the id of a closed window does not come to
  // mean a newer one.
  WindowId next_id = 1;

  // Posted messages may come from any thread; the rest belongs to the thread that pumps.
  std::mutex queue_mutex;
  std::deque<Message> queue;

  WindowId focus = kNoWindowId;
  // The window the pointer is in, known from enter, move and leave events.
  WindowId mouse_window = kNoWindowId;
  WindowId capture = kNoWindowId;
  bool app_active = false;
  uint32_t modifiers = 0;
  uintptr_t buttons = 0;  // MK_ flags of the held buttons
  // The last pointer position in screen coordinates; it means something only while cursor_known is
  // set.
  int cursor_x = 0;
  int cursor_y = 0;
  bool cursor_known = false;
  // Indexed by virtual-key code, not by scan code, so the left and right Shift share one entry.
  std::array<bool, 256> keys_down{};
  // Bits 16 to 24 of the last key-down lParam. Text arrives in an event of its own without a scan
  // code, and translate_text borrows it from here.
  intptr_t last_key_scan_bits = 0;
  // Frame around the client area of a captioned window, as the window manager reported it.
  int frame_top = 0;
  // The four widths stay zero until a captioned window has reported a frame, and until then outer
  // and client rectangles are equal.
  int frame_left = 0;
  int frame_bottom = 0;
  int frame_right = 0;
  // Serves as the clipboard when there is no video.
  std::u16string local_clipboard;
  void (*closing_hook)(WindowId) = nullptr;
  // A quit signal reaches the windows once, the first time there are windows to reach.
  bool quit_signal_delivered = false;
};

// The state is built on first use, so it does not depend on the order in which globals are
// initialised.
VideoState& video_state() {
  static VideoState s;
  return s;
}

// Returns null for an id that was never given out or whose window is closed, which the public
// functions take as a request to do nothing or to return an empty result.
WindowState* find(WindowId id) {
  auto& s = video_state();
  auto it = s.windows.find(id);
  return it == s.windows.end() ? nullptr : it->second.get();
}

// Decodes strictly. A bad sequence costs one byte and gives one U+FFFD, then decoding resumes at
// the next byte: E2 82 41 becomes U+FFFD, U+FFFD, 'A', so the readable letter after the damage is
// not swallowed.
std::u16string utf8_to_utf16(std::string_view in) {
  std::u16string out;
  size_t i = 0;
  while (i < in.size()) {
    auto c = static_cast<unsigned char>(in[i]);
    char32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
    }
    if (len > 1) {
      // A sequence cut off by the end of the text must not be read past it.
      if (i + len > in.size()) {
        len = 1;
      } else {
        // Keeps the payload bits of the lead byte: the mask is 0x1F for two bytes, 0x0F for three
        // and 0x07 for four.
        char32_t v = c & (0x7F >> len);
        bool ok = true;
        for (size_t k = 1; k < len; ++k) {
          auto cc = static_cast<unsigned char>(in[i + k]);
          if ((cc & 0xC0) != 0x80) {
            ok = false;
            break;
          }
          v = (v << 6) | (cc & 0x3F);
        }
        // The smallest value that needs each length, indexed by length. It refuses overlong forms:
        // C0 80 decodes to 0, which is below 0x80. The test that follows also refuses surrogates
        // and values above 0x10FFFF.
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && v >= kMin[len] && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF)) {
          cp = v;
        } else {
          len = 1;
        }
      }
    }
    i += len;
    // Values beyond 16 bits become a surrogate pair: U+1F600 leaves 0xF600, which splits into
    // 0xD83D and 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// The way back for window titles and the clipboard. Nothing is refused; the output takes one to
// four bytes for each character.
std::string utf16_to_utf8(std::u16string_view in) {
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    char32_t cp = in[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      // Joins a pair and skips its second half: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // Half of a pair on its own has no valid UTF-8 form.
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      // Two bytes carry 5 and 6 bits: U+0416 becomes D0 96.
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

// Starts SDL's video on first need, so a program that opens just message-only windows does not
// start it. Later calls return the remembered result.
bool ensure_video() {
  auto& s = video_state();
  if (s.video_tried) return s.video;
  s.video_tried = true;
  // The program ends when its own window procedure says so, not when SDL thinks the last
  // window went away; and a full-screen window stays up when another one takes the focus.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // The click that brings a window to the front is also delivered to it as a click.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  s.video = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  if (s.video) {
    const char* driver = SDL_GetCurrentVideoDriver();
    // These drivers send no focus, minimise or restore notices of a window manager, so show_window
    // and focus_if_headless produce them.
    s.headless = driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    // SDL sends text events only while text input is on, and translate_text makes WM_CHAR from
    // them.
    SDL_StartTextInput();
  }
  return s.video;
}

// May be called from any thread. The mutex is not recursive, so no caller may hold queue_mutex
// here.
void push(Message msg) {
  auto& s = video_state();
  std::lock_guard lock(s.queue_mutex);
  s.queue.push_back(msg);
}

void push(WindowId window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  push(Message{window, message, wparam, lparam, tick_count_ms()});
}

// Real window size in SDL's window coordinates.
void real_size(const WindowState& w, int& width, int& height) {
  // The logical size stands in where there is no SDL window to ask.
  width = w.logical_width;
  height = w.logical_height;
  if (w.sdl != nullptr) SDL_GetWindowSize(w.sdl, &width, &height);
}

WindowRect viewport(const WindowState& w) {
  int rw = 0;
  int rh = 0;
  real_size(w, rw, rh);
  return letterbox(rw, rh, w.logical_width, w.logical_height);
}

// Division that rounds down instead of towards zero: -1 / 2 gives -1. With ordinary division a
// point just left of the picture would land on column 0 and seem to be inside it.
int floor_div(long long a, long long b) {
  long long q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return static_cast<int>(q);
}

// From the window's real pixels to its logical client coordinates.
void real_to_logical(const WindowState& w, int& x, int& y) {
  WindowRect vp = viewport(w);
  // There is nothing to divide by, so the point stays as it is.
  if (vp.width <= 0 || vp.height <= 0) return;
  // Without scaling, the shift alone is exact.
  if (vp.width == w.logical_width && vp.height == w.logical_height) {
    x -= vp.x;
    y -= vp.y;
    return;
  }
  // With 800x600 shown in 1920x1080 the picture is 1440 wide and starts at 240, so real x 960
  // gives 720 * 800 / 1440 = 400. A point in the left bar, x 100, gives -78, outside the client
  // area. The product is taken in 64 bits so that it cannot overflow.
  x = floor_div(static_cast<long long>(x - vp.x) * w.logical_width, vp.width);
  y = floor_div(static_cast<long long>(y - vp.y) * w.logical_height, vp.height);
}

void logical_to_real(const WindowState& w, int& x, int& y) {
  WindowRect vp = viewport(w);
  // The logical size is the divisor in this direction, and it is zero for a message-only window.
  if (w.logical_width <= 0 || w.logical_height <= 0) return;
  x = vp.x + floor_div(static_cast<long long>(x) * vp.width, w.logical_width);
  y = vp.y + floor_div(static_cast<long long>(y) * vp.height, w.logical_height);
}

// The code takes SDL's window position as the corner of the client area, without the frame;
// callers subtract the frame where they need the outer corner. Without an SDL window it is 0, 0.
void client_origin(const WindowState& w, int& x, int& y) {
  x = 0;
  y = 0;
  if (w.sdl != nullptr) SDL_GetWindowPosition(w.sdl, &x, &y);
}

// Stores the frame widths for all captioned windows. An answer of all zeros is ignored, so that a
// window manager that does not know yet cannot wipe out widths measured earlier.
void note_frame(const WindowState& w) {
  if (w.sdl == nullptr || !w.caption || w.full_screen) return;
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  if (SDL_GetWindowBordersSize(w.sdl, &top, &left, &bottom, &right) == 0 && (top | left | bottom | right) != 0) {
    auto& s = video_state();
    s.frame_top = top;
    s.frame_left = left;
    s.frame_bottom = bottom;
    s.frame_right = right;
  }
}

// Builds the low word of a mouse wParam from the held buttons, Shift and Ctrl. Alt has no MK_ flag
// and is left out.
uintptr_t modifier_flags() {
  auto& s = video_state();
  uintptr_t flags = s.buttons;
  if (s.modifiers & kModShift) flags |= MK_SHIFT;
  if (s.modifiers & kModCtrl) flags |= MK_CONTROL;
  return flags;
}

// Tells what a disabled window must not receive: keyboard and mouse messages. WM_SYSCOMMAND,
// timers and paint messages still reach it.
bool is_input(uint32_t message) {
  return (message >= WM_KEYDOWN && message <= WM_SYSDEADCHAR) || (message >= WM_MOUSEMOVE && message <= WM_MOUSEHWHEEL);
}

// Set-1 scan codes by USB HID usage; 0x100 marks the keys that carry the extended bit.
constexpr uint16_t kExt = 0x100;
// The low byte is the scan code and 0x100 the extended mark: key 4 gives 0x1E, key 79 gives 0x14D.
// Zero means a key without an entry.
uint16_t scan_table(uint32_t key) {
  static constexpr uint8_t kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                           0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                           0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (key >= 4 && key <= 29) return kLetters[key - 4];
  if (key >= 30 && key <= 39) return static_cast<uint16_t>(0x02 + (key - 30));  // 1..9, 0
  if (key >= 58 && key <= 67) return static_cast<uint16_t>(0x3B + (key - 58));  // F1..F10
  switch (key) {
    case 40: return 0x1C;
    case 41: return 0x01;
    case 42: return 0x0E;
    case 43: return 0x0F;
    case 44: return 0x39;
    case 45: return 0x0C;
    case 46: return 0x0D;
    case 47: return 0x1A;
    case 48: return 0x1B;
    case 49: return 0x2B;
    case 50: return 0x2B;
    case 51: return 0x27;
    case 52: return 0x28;
    case 53: return 0x29;
    case 54: return 0x33;
    case 55: return 0x34;
    case 56: return 0x35;
    case 57: return 0x3A;
    case 68: return 0x57;
    case 69: return 0x58;
    case 70: return kExt | 0x37;
    case 71: return 0x46;
    case 72: return 0x45;
    case 73: return kExt | 0x52;
    case 74: return kExt | 0x47;
    case 75: return kExt | 0x49;
    case 76: return kExt | 0x53;
    case 77: return kExt | 0x4F;
    case 78: return kExt | 0x51;
    case 79: return kExt | 0x4D;
    case 80: return kExt | 0x4B;
    case 81: return kExt | 0x50;
    case 82: return kExt | 0x48;
    case 83: return kExt | 0x45;
    case 84: return kExt | 0x35;
    case 85: return 0x37;
    case 86: return 0x4A;
    case 87: return 0x4E;
    case 88: return kExt | 0x1C;
    case 89: return 0x4F;
    case 90: return 0x50;
    case 91: return 0x51;
    case 92: return 0x4B;
    case 93: return 0x4C;
    case 94: return 0x4D;
    case 95: return 0x47;
    case 96: return 0x48;
    case 97: return 0x49;
    case 98: return 0x52;
    case 99: return 0x53;
    case 100: return 0x56;
    case 101: return kExt | 0x5D;
    case 224: return 0x1D;
    case 225: return 0x2A;
    case 226: return 0x38;
    case 227: return kExt | 0x5B;
    case 228: return kExt | 0x1D;
    case 229: return 0x36;
    case 230: return kExt | 0x38;
    case 231: return kExt | 0x5C;
    default: return 0;
  }
}

// Names keys by their place on the keyboard, with zero for a key that has no code. virtual_key_for
// asks it only when the key's symbol is not a Latin letter.
uint32_t key_table(uint32_t key) {
  if (key >= 4 && key <= 29) return 'A' + (key - 4);
  if (key >= 30 && key <= 38) return '1' + (key - 30);
  // 0 follows 9 on the keyboard but comes before 1 in ASCII, so it cannot share the formula above.
  if (key == 39) return '0';
  if (key >= 58 && key <= 69) return VK_F1 + (key - 58);
  if (key >= 89 && key <= 97) return VK_NUMPAD1 + (key - 89);
  switch (key) {
    case 40: return VK_RETURN;
    case 41: return VK_ESCAPE;
    case 42: return VK_BACK;
    case 43: return VK_TAB;
    case 44: return VK_SPACE;
    case 45: return VK_OEM_MINUS;
    case 46: return VK_OEM_PLUS;
    case 47: return VK_OEM_4;
    case 48: return VK_OEM_6;
    case 49: return VK_OEM_5;
    case 50: return VK_OEM_5;
    case 51: return VK_OEM_1;
    case 52: return VK_OEM_7;
    case 53: return VK_OEM_3;
    case 54: return VK_OEM_COMMA;
    case 55: return VK_OEM_PERIOD;
    case 56: return VK_OEM_2;
    case 57: return VK_CAPITAL;
    case 70: return VK_SNAPSHOT;
    case 71: return VK_SCROLL;
    case 72: return VK_PAUSE;
    case 73: return VK_INSERT;
    case 74: return VK_HOME;
    case 75: return VK_PRIOR;
    case 76: return VK_DELETE;
    case 77: return VK_END;
    case 78: return VK_NEXT;
    case 79: return VK_RIGHT;
    case 80: return VK_LEFT;
    case 81: return VK_DOWN;
    case 82: return VK_UP;
    case 83: return VK_NUMLOCK;
    case 84: return VK_DIVIDE;
    case 85: return VK_MULTIPLY;
    case 86: return VK_SUBTRACT;
    case 87: return VK_ADD;
    // The keypad's Enter has the code of the main one; the extended bit in lParam tells them
    // apart.
    case 88: return VK_RETURN;
    case 98: return VK_NUMPAD0;
    case 99: return VK_DECIMAL;
    case 100: return VK_OEM_102;
    case 101: return VK_APPS;
    // Left and right give the same code. For Ctrl and Alt the extended bit tells them apart, for
    // Shift the scan code, 0x2A or 0x36.
    case 224: case 228: return VK_CONTROL;
    case 225: case 229: return VK_SHIFT;
    case 226: case 230: return VK_MENU;
    case 227: return VK_LWIN;
    case 231: return VK_RWIN;
    default: return 0;
  }
}

constexpr uint32_t kHidRightAlt = 230;

// Builds the lParam of a key message. The first press of key 4 gives 0x001E0001; releasing key 79
// gives 0xC14D0001, with the extended, was-down and release bits set.
intptr_t key_lparam(uint32_t key, bool alt_context, bool was_down, bool up) {
  uint16_t scan = scan_table(key);
  // The repeat count is fixed at 1, because each repeat becomes a message of its own.
  intptr_t lp = 1 | (static_cast<intptr_t>(scan & 0xFF) << 16);
  if (scan & kExt) lp |= KF_EXTENDED_BIT;
  if (alt_context) lp |= KF_ALTDOWN_BIT;
  if (was_down) lp |= KF_REPEAT_BIT;
  if (up) lp |= KF_UP_BIT;
  return lp;
}

// The character a key gives with Alt held, as the system's translation makes WM_SYSCHAR.
char16_t alt_character(uint32_t vk, char32_t symbol, bool shift) {
  if (vk == VK_RETURN) return u'\r';
  if (vk == VK_ESCAPE) return 0x1B;
  if (vk == VK_BACK) return 0x08;
  if (vk == VK_TAB) return 0x09;
  // Symbols below 0xD800 fit one UTF-16 unit and cannot be a surrogate. Zero, for keys such as the
  // arrows, means no character.
  if (symbol >= 0x20 && symbol < 0xD800) {
    char32_t c = symbol;
    // The symbol is the one of the unshifted key, so Shift has to be applied here; it is done for
    // a to z only.
    if (shift && c >= 'a' && c <= 'z') c -= 'a' - 'A';
    return static_cast<char16_t>(c);
  }
  return 0;
}

// Characters that typing gives without a text event: the control keys and Ctrl+letter.
char16_t control_character(uint32_t vk, bool ctrl) {
  switch (vk) {
    case VK_RETURN: return u'\r';
    // Ctrl changes the character, as it does on Windows: Backspace gives 0x7F instead of 0x08.
    case VK_BACK: return ctrl ? 0x7F : 0x08;
    case VK_TAB: return ctrl ? 0 : 0x09;
    case VK_ESCAPE: return 0x1B;
    default: break;
  }
  // Ctrl+A to Ctrl+Z are the characters 1 to 26, so Ctrl+C gives 3.
  if (ctrl && vk >= 'A' && vk <= 'Z') return static_cast<char16_t>(vk - 'A' + 1);
  return 0;
}

// Turns one key event into its down or up message and, on the way down, the character that no text
// event will bring. The key message goes first, so the procedure sees the key before its
// character.
void translate_key(WindowState& w, const RawEvent& e) {
  auto& s = video_state();
  uint32_t vk = virtual_key_for(e.key, e.symbol);
  if (vk == 0) return;
  bool down = e.kind == RawEvent::Kind::KeyDown;
  // Right Alt is taken as AltGr, which composes characters and does not reach the system menu.
  bool left_alt_key = vk == VK_MENU && e.key != kHidRightAlt;
  bool alt = (e.modifiers & kModAlt) != 0;
  // For the Alt key itself the new state counts, not the modifiers sent with the event.
  if (left_alt_key) alt = down;
  bool ctrl = (e.modifiers & kModCtrl) != 0;
  // Three cases make a system key: a key with Alt but not Ctrl, F10, and the release of left Alt,
  // when Alt no longer counts as held. Ctrl excludes each of them, because Ctrl+Alt stands for
  // AltGr.
  bool system = (alt && !ctrl) || (vk == VK_F10 && !ctrl) || (left_alt_key && !down && !ctrl);
  // Read before the entry is overwritten in the next line. A release always reports the key as
  // having been down.
  bool was_down = !down || e.repeat || s.keys_down[vk];
  s.keys_down[vk] = down;
  // F10 alone is a system key without the Alt bit, which lets a procedure tell it from Alt+F10.
  intptr_t lp = key_lparam(e.key, system && alt, was_down, !down);
  uint32_t message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  push(w.id, message, vk, lp);
  if (!down) return;
  // The mask 0x1FF keeps the eight scan code bits and the extended bit next to them.
  s.last_key_scan_bits = lp & (intptr_t{0x1FF} << 16);
  if (system && alt) {
    if (char16_t c = alt_character(vk, e.symbol, (e.modifiers & kModShift) != 0)) push(w.id, WM_SYSCHAR, c, lp);
  } else if (char16_t c = control_character(vk, ctrl && !alt)) {
    push(w.id, WM_CHAR, c, lp);
  }
}

// Each UTF-16 unit gets a WM_CHAR of its own, so a character beyond 16 bits arrives as two
// messages, high surrogate first.
void translate_text(WindowState& w, const RawEvent& e) {
  // With Alt (not AltGr) or Ctrl alone held the key's character was made already, as WM_SYSCHAR
  // or a control character; the system would not type it a second time.
  bool alt = (e.modifiers & kModAlt) != 0;
  bool ctrl = (e.modifiers & kModCtrl) != 0;
  // Leaves when exactly one of the two is held. Neither means plain typing and both mean AltGr,
  // and in both cases the text is wanted.
  if (alt != ctrl) return;
  intptr_t lp = 1 | video_state().last_key_scan_bits;
  for (char16_t unit : utf8_to_utf16(e.text)) {
    // translate_key has already sent the control characters, so letting them through would type
    // them twice.
    if (unit < 0x20 || unit == 0x7F) continue;
    push(w.id, WM_CHAR, unit, lp);
  }
}

// Stores the pointer in screen coordinates, because wheel messages and cursor_position need it
// that way, and passes the client position on to note_pointer.
void note_cursor(WindowState& w, int logical_x, int logical_y) {
  auto& s = video_state();
  int sx = logical_x;
  int sy = logical_y;
  client_to_screen(w.id, sx, sy);
  s.cursor_x = sx;
  s.cursor_y = sy;
  s.cursor_known = true;
  note_pointer(w.id, logical_x, logical_y);
}

// Handles moves and buttons. The position is converted to logical coordinates first, since the
// hover test, the stored position and the message all use them.
void translate_mouse(WindowState& w, const RawEvent& e) {
  auto& s = video_state();
  int x = e.x;
  int y = e.y;
  real_to_logical(w, x, y);
  note_cursor(w, x, y);
  w.mouse_x = x;
  w.mouse_y = y;
  // Leaving the small square it rested in starts the hover time again from here.
  if (w.track_hover && (std::abs(x - w.hover_x) > kHoverHalfSize || std::abs(y - w.hover_y) > kHoverHalfSize)) {
    w.hover_x = x;
    w.hover_y = y;
    w.hover_since = tick_count_ms();
  }
  // A move can be the first sign that the pointer is in this window, so the cursor request is made
  // here as well as on Enter.
  if (s.mouse_window != w.id && e.kind == RawEvent::Kind::MouseMove) {
    s.mouse_window = w.id;
    push(w.id, WM_SETCURSOR, w.id, make_lparam(1, static_cast<int>(WM_MOUSEMOVE)));
  }
  intptr_t lp = make_lparam(x, y);
  switch (e.kind) {
    case RawEvent::Kind::MouseMove: {
      // Like the system, only the latest position waits in the queue.
      std::lock_guard lock(s.queue_mutex);
      // Only the newest queue entry is replaced. If a click lies between two moves, both moves
      // stay, and the order in which the program sees them is kept.
      if (!s.queue.empty() && s.queue.back().message == WM_MOUSEMOVE && s.queue.back().window == w.id) {
        s.queue.back().lparam = lp;
        s.queue.back().wparam = modifier_flags();
        s.queue.back().time = tick_count_ms();
        return;
      }
      // Leaving this block releases the queue lock, which the push at the end of the function
      // takes again.
      break;
    }
    case RawEvent::Kind::ButtonDown:
    case RawEvent::Kind::ButtonUp: {
      bool down = e.kind == RawEvent::Kind::ButtonDown;
      // Every second click in a quick series is a double click: counts 2 and 4 qualify, 1 and 3
      // are ordinary presses. A class that did not ask for double clicks gets ordinary presses
      // throughout.
      bool dbl = down && w.double_clicks && e.clicks >= 2 && e.clicks % 2 == 0;
      uint32_t base = 0;
      uintptr_t flag = 0;
      uintptr_t high = 0;
      switch (e.button) {
        // SDL numbers the middle button 2 and the right one 3, while the Windows messages put
        // right before middle.
        case 1: base = WM_LBUTTONDOWN; flag = MK_LBUTTON; break;
        case 2: base = WM_MBUTTONDOWN; flag = MK_MBUTTON; break;
        case 3: base = WM_RBUTTONDOWN; flag = MK_RBUTTON; break;
        // The two extra buttons share their messages, and the high word of wParam says which one
        // it was.
        case 4: base = WM_XBUTTONDOWN; flag = MK_XBUTTON1; high = XBUTTON1; break;
        case 5: base = WM_XBUTTONDOWN; flag = MK_XBUTTON2; high = XBUTTON2; break;
        default: return;
      }
      // The mask changes before the message is built, so a press carries its own flag and a
      // release no longer does.
      if (down) {
        s.buttons |= flag;
      } else {
        s.buttons &= ~flag;
      }
      uint32_t message = down ? (dbl ? base + 2 : base) : base + 1;
      push(w.id, message, modifier_flags() | (high << 16), lp);
      return;
    }
    default:
      return;
  }
  push(w.id, WM_MOUSEMOVE, modifier_flags(), lp);
}

// Horizontal and vertical turns in one event become two messages. A turn of -1 becomes -120 in the
// high word.
void translate_wheel(WindowState& w, const RawEvent& e) {
  auto& s = video_state();
  intptr_t lp = make_lparam(s.cursor_x, s.cursor_y);  // wheel messages carry screen coordinates
  if (e.wheel_y != 0) push(w.id, WM_MOUSEWHEEL, make_wparam(static_cast<int>(modifier_flags()), e.wheel_y * WHEEL_DELTA), lp);
  if (e.wheel_x != 0) push(w.id, WM_MOUSEHWHEEL, make_wparam(static_cast<int>(modifier_flags()), e.wheel_x * WHEEL_DELTA), lp);
}

// Makes the messages in the order of Windows: program active, window active, keyboard focus. A
// second notice for the same window does nothing, so show_window and SDL may both report it.
void focus_gained(WindowState& w) {
  auto& s = video_state();
  if (s.focus == w.id) return;
  if (!s.app_active) {
    s.app_active = true;
    push(w.id, WM_ACTIVATEAPP, 1, 0);
  }
  s.focus = w.id;
  // The high word is 1 when the window is activated while minimised.
  push(w.id, WM_ACTIVATE, w.minimized ? make_wparam(WA_ACTIVE, 1) : WA_ACTIVE, 0);
  push(w.id, WM_SETFOCUS, 0, 0);
}

void focus_lost(WindowState& w) {
  auto& s = video_state();
  // A late notice from a window that has already given up the focus must not take it from the
  // present one.
  if (s.focus != w.id) return;
  s.focus = kNoWindowId;
  // The releases of held keys and buttons go to another program, so forget them now. Otherwise the
  // next press of such a key would be marked as a repeat.
  s.keys_down.fill(false);
  s.buttons = 0;
  push(w.id, WM_ACTIVATE, w.minimized ? make_wparam(WA_INACTIVE, 1) : WA_INACTIVE, 0);
  if (s.app_active) {
    s.app_active = false;
    push(w.id, WM_ACTIVATEAPP, 0, 0);
  }
  push(w.id, WM_KILLFOCUS, 0, 0);
}

intptr_t client_size_lparam(const WindowState& w) {
  return make_lparam(w.logical_width, w.logical_height);
}

// The one place where events change state, whether they come from SDL, from inject or from this
// file itself. Quit and display changes go to all windows; other events need a known window and
// are dropped without one.
void translate(const RawEvent& e) {
  auto& s = video_state();
  if (e.kind == RawEvent::Kind::Quit || e.kind == RawEvent::Kind::DisplayChanged) {
    WindowRect screen = screen_size();
    for (auto& [id, w] : s.windows) {
      if (e.kind == RawEvent::Kind::Quit) {
        // A wParam of 1 says that the session really is ending.
        push(id, WM_ENDSESSION, 1, 0);
      } else {
        // wParam is the colour depth in bits per pixel, given as a fixed 32; the new size is in
        // lParam.
        push(id, WM_DISPLAYCHANGE, 32, make_lparam(screen.width, screen.height));
      }
    }
    return;
  }
  WindowState* w = find(e.window);
  if (w == nullptr) return;
  s.modifiers = e.modifiers;
  using K = RawEvent::Kind;
  switch (e.kind) {
    case K::KeyDown:
    case K::KeyUp:
      // Input for a disabled window is dropped before it is queued. send_message checks again, for
      // input queued before the window was disabled.
      if (w->enabled) translate_key(*w, e);
      break;
    case K::Text:
      if (w->enabled) translate_text(*w, e);
      break;
    case K::MouseMove:
    case K::ButtonDown:
    case K::ButtonUp:
      if (w->enabled) translate_mouse(*w, e);
      break;
    case K::Wheel:
      if (w->enabled) translate_wheel(*w, e);
      break;
    case K::Enter:
      s.mouse_window = w->id;
      push(w->id, WM_SETCURSOR, w->id, make_lparam(1, static_cast<int>(WM_MOUSEMOVE)));
      break;
    case K::Leave:
      if (s.mouse_window == w->id) s.mouse_window = kNoWindowId;
      // Only a window that asked is told, and the notice ends every request it had.
      if (w->track_leave) push(w->id, WM_MOUSELEAVE, 0, 0);
      w->track_leave = false;
      w->track_hover = false;
      break;
    case K::FocusGained:
      focus_gained(*w);
      break;
    case K::FocusLost:
      focus_lost(*w);
      break;
    case K::Moved: {
      int x = e.x;
      int y = e.y;
      // The place of a minimised or full-screen window is not its normal one, and storing it would
      // spoil what window_rect reports for a minimised window.
      if (!w->minimized && !w->full_screen) {
        w->normal_x = x - s.frame_left;
        w->normal_y = y - s.frame_top;
      }
      note_frame(*w);
      push(w->id, WM_MOVE, 0, make_lparam(x, y));
      break;
    }
    case K::Resized:
      // In full screen the program keeps its logical size, and a change of the real window alters
      // just the scaling.
      if (!w->full_screen) {
        w->logical_width = e.x;
        w->logical_height = e.y;
      }
      push(w->id, WM_SIZE, w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, client_size_lparam(*w));
      w->paint_pending = true;
      break;
    case K::Minimized:
      // Repeated notices are dropped, so the procedure gets one SIZE_MINIMIZED for one change.
      if (w->minimized) break;
      w->minimized = true;
      push(w->id, WM_SIZE, SIZE_MINIMIZED, 0);
      break;
    case K::Maximized:
      w->maximized = true;
      w->minimized = false;
      push(w->id, WM_SIZE, SIZE_MAXIMIZED, client_size_lparam(*w));
      break;
    case K::Restored:
      if (w->minimized) {
        // The window procedure may keep the window an icon (a disabled window must stay one).
        if (send_message(w->id, WM_QUERYOPEN, 0, 0) == 0) {
          // The system has already brought the window back, so it is sent down again. The
          // minimized flag was not touched and is still right.
          if (w->sdl != nullptr) SDL_MinimizeWindow(w->sdl);
          break;
        }
      }
      // A restore notice for a window that is already in its normal state says nothing new.
      if (!w->minimized && !w->maximized) break;
      w->minimized = false;
      w->maximized = false;
      push(w->id, WM_SIZE, SIZE_RESTORED, client_size_lparam(*w));
      w->paint_pending = true;
      break;
    case K::Exposed:
      w->paint_pending = true;
      break;
    case K::CloseRequest:
      // The close button takes the same way as Alt+F4: SC_CLOSE, then WM_CLOSE, and by default
      // close_window. The procedure can step in at either message.
      push(w->id, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    default:
      break;
  }
}

uint32_t modifiers_from_sdl(uint16_t mod) {
  uint32_t m = 0;
  if (mod & KMOD_SHIFT) m |= kModShift;
  if (mod & KMOD_CTRL) m |= kModCtrl;
  // Right Alt is left out on purpose: translate_text would refuse characters typed with it if it
  // counted as Alt alone.
  if (mod & KMOD_LALT) m |= kModAlt;
  return m;
}

// Fills the event from SDL's and returns false for kinds the program has no use for. Not every
// field is set for every kind, so a reader must go by kind.
bool from_sdl(const SDL_Event& ev, RawEvent& e) {
  auto& s = video_state();
  auto window_of = [&](uint32_t sdl_id) {
    auto it = s.by_sdl_id.find(sdl_id);
    return it == s.by_sdl_id.end() ? kNoWindowId : it->second;
  };
  using K = RawEvent::Kind;
  e.modifiers = modifiers_from_sdl(static_cast<uint16_t>(SDL_GetModState()));
  switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      e.kind = ev.type == SDL_KEYDOWN ? K::KeyDown : K::KeyUp;
      e.window = window_of(ev.key.windowID);
      // SDL's scancodes are the USB HID usage numbers, the same numbering that scan_table and
      // key_table expect.
      e.key = static_cast<uint32_t>(ev.key.keysym.scancode);
      // SDL marks keys without a character of their own, such as the arrows, with this bit; they
      // get symbol 0.
      e.symbol = (ev.key.keysym.sym & SDLK_SCANCODE_MASK) ? 0 : static_cast<char32_t>(ev.key.keysym.sym);
      e.repeat = ev.key.repeat != 0;
      // The modifiers stored with the key event replace the general state read above, because they
      // belong to the moment of the key press.
      e.modifiers = modifiers_from_sdl(ev.key.keysym.mod);
      return true;
    case SDL_TEXTINPUT:
      e.kind = K::Text;
      e.window = window_of(ev.text.windowID);
      e.text = ev.text.text;
      return true;
    case SDL_MOUSEMOTION:
      e.kind = K::MouseMove;
      e.window = window_of(ev.motion.windowID);
      e.x = ev.motion.x;
      e.y = ev.motion.y;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      e.kind = ev.type == SDL_MOUSEBUTTONDOWN ? K::ButtonDown : K::ButtonUp;
      e.window = window_of(ev.button.windowID);
      e.x = ev.button.x;
      e.y = ev.button.y;
      e.button = ev.button.button;
      e.clicks = ev.button.clicks;
      return true;
    case SDL_MOUSEWHEEL: {
      e.kind = K::Wheel;
      e.window = window_of(ev.wheel.windowID);
      // With reversed scrolling SDL swaps the signs and says so; this undoes it, so a positive
      // turn has one meaning.
      int flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
      e.wheel_x = ev.wheel.x * flip;
      e.wheel_y = ev.wheel.y * flip;
      return true;
    }
    case SDL_DISPLAYEVENT:
      e.kind = K::DisplayChanged;
      return true;
    case SDL_QUIT:
      e.kind = K::Quit;
      return true;
    case SDL_WINDOWEVENT:
      e.window = window_of(ev.window.windowID);
      // The meaning depends on the event: a position for a move, a size for a size change.
      e.x = ev.window.data1;
      e.y = ev.window.data2;
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED: e.kind = K::Exposed; return true;
        case SDL_WINDOWEVENT_MOVED: e.kind = K::Moved; return true;
        // SDL sends this one for changes made by the program as well as by the user, so
        // resize_window can rely on it for its WM_SIZE.
        case SDL_WINDOWEVENT_SIZE_CHANGED: e.kind = K::Resized; return true;
        case SDL_WINDOWEVENT_MINIMIZED: e.kind = K::Minimized; return true;
        case SDL_WINDOWEVENT_MAXIMIZED: e.kind = K::Maximized; return true;
        case SDL_WINDOWEVENT_RESTORED: e.kind = K::Restored; return true;
        case SDL_WINDOWEVENT_ENTER: e.kind = K::Enter; return true;
        case SDL_WINDOWEVENT_LEAVE: e.kind = K::Leave; return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED: e.kind = K::FocusGained; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: e.kind = K::FocusLost; return true;
        case SDL_WINDOWEVENT_CLOSE: e.kind = K::CloseRequest; return true;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: e.kind = K::DisplayChanged; return true;
        default: return false;
      }
    default:
      return false;
  }
}

// The window shares ownership of the pixels, so window_icon keeps working after the class gets
// another icon. With an empty pointer SDL is not called, and the system window keeps the picture
// it has.
void apply_icon(WindowState& w, const std::shared_ptr<const WindowIcon>& icon) {
  w.icon = icon;
  if (w.sdl == nullptr || !icon) return;
  // SDL copies the pixels; the surface only lends them for the call.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(icon->pixels.data()), icon->width,
                                                            icon->height, 32, icon->width * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(w.sdl, surface);
  SDL_FreeSurface(surface);
}

// The answer holds for the moment only, as another thread may post right after it.
bool queue_empty() {
  auto& s = video_state();
  std::lock_guard lock(s.queue_mutex);
  return s.queue.empty();
}

bool pop(Message& msg) {
  auto& s = video_state();
  std::lock_guard lock(s.queue_mutex);
  if (s.queue.empty()) return false;
  msg = s.queue.front();
  s.queue.pop_front();
  return true;
}

// Stops at the first SDL event that produces a message and leaves the rest with SDL. So the
// program handles that message before later input changes the focus, key and button state.
void pump_system() {
  auto& s = video_state();
  if (!s.video) return;
  SDL_Event ev;
  while (queue_empty() && SDL_PollEvent(&ev)) {
    RawEvent e;
    if (from_sdl(ev, e)) translate(e);
  }
}

// Builds the notice that a window manager would have sent; fields other than these two keep their
// defaults.
RawEvent window_event(RawEvent::Kind kind, WindowId window) {
  RawEvent e;
  e.kind = kind;
  e.window = window;
  return e;
}

// A window shown on a driver without a window manager takes the focus itself, as a newly
// shown top-level window does on a desktop.
void focus_if_headless(WindowState& w) {
  auto& s = video_state();
  if (s.headless && w.visible && !w.minimized && s.focus != w.id) {
    if (s.focus != kNoWindowId) {
      if (WindowState* old = find(s.focus)) {
        // Cleared by hand rather than through focus_lost: the program stays active while the focus
        // moves between its own windows, so no WM_ACTIVATEAPP is sent.
        s.focus = kNoWindowId;
        push(old->id, WM_ACTIVATE, WA_INACTIVE, 0);
        push(old->id, WM_KILLFOCUS, 0, 0);
      }
    }
    focus_gained(w);
  }
}

}  // namespace

// Finds the largest centred rectangle with the proportions of width by height. If a size is zero
// or negative, the whole outer area is returned.
WindowRect letterbox(int outer_width, int outer_height, int width, int height) {
  if (width <= 0 || height <= 0 || outer_width <= 0 || outer_height <= 0) return {0, 0, outer_width, outer_height};
  if (outer_width == width && outer_height == height) return {0, 0, width, height};
  // Compare the cross products rather than two rounded scales, so an exact fit has no bars.
  int w = outer_width;
  int h = outer_height;
  // For 800x600 in 1920x1080 it compares 1920 * 600 = 1152000 with 1080 * 800 = 864000. The outer
  // area is wider, so the height is filled, the width becomes 1440 and the bars are 240 on each
  // side.
  if (static_cast<long long>(outer_width) * height > static_cast<long long>(outer_height) * width) {
    w = static_cast<int>(static_cast<long long>(outer_height) * width / height);
  } else {
    h = static_cast<int>(static_cast<long long>(outer_width) * height / width);
  }
  // If the space left over is odd, the extra pixel goes to the right or bottom bar.
  return {(outer_width - w) / 2, (outer_height - h) / 2, w, h};
}

// There is room for one hook; setting another replaces it, and null removes it.
void set_window_closing_hook(void (*hook)(WindowId window)) { video_state().closing_hook = hook; }

SDL_Window* sdl_window_of(WindowId window) {
  WindowState* w = find(window);
  return w == nullptr ? nullptr : w->sdl;
}

bool video_available() { return ensure_video(); }

// Does nothing while a window is open, message-only ones included. Events are flushed while video
// is still marked as running, and GL and the cursors are released before SDL's video ends.
// Registered classes survive, and the next ensure_video starts afresh.
void video_shutdown() {
  auto& s = video_state();
  if (!s.windows.empty() || !s.video_tried) return;
  clear_messages();
  if (s.gl_loaded) SDL_GL_UnloadLibrary();
  s.gl_loaded = false;
  release_system_cursors();
  if (s.video) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  s.video = false;
  s.video_tried = false;
  s.focus = s.mouse_window = s.capture = kNoWindowId;
  s.app_active = false;
  s.buttons = 0;
  s.modifiers = 0;
  s.keys_down.fill(false);
}

// Registering a name again replaces the entry and drops its icon, so set the icon afterwards.
bool register_window_class(std::string_view name, bool double_clicks, WindowProc procedure) {
  if (name.empty()) return false;
  video_state().classes[std::string(name)] = ClassInfo{double_clicks, procedure, nullptr};
  return true;
}

// A size of 0 by 0 removes the icon, while a single zero is refused. The limit of 4096 keeps the
// byte and pixel counts well within an int.
bool set_class_icon(std::string_view class_name, int width, int height, const uint32_t* argb) {
  auto& s = video_state();
  auto cls = s.classes.find(class_name);
  if (cls == s.classes.end() || width < 0 || height < 0 || width > 4096 || height > 4096) return false;
  std::shared_ptr<WindowIcon> icon;
  if (width > 0 && height > 0) {
    if (argb == nullptr) return false;
    icon = std::make_shared<WindowIcon>();
    icon->width = width;
    icon->height = height;
    // The pixels are copied, so the caller may free its own after the call.
    icon->pixels.assign(argb, argb + static_cast<size_t>(width) * static_cast<size_t>(height));
  } else if (width != 0 || height != 0) {
    return false;
  }
  cls->second.icon = icon;
  // Each window holds its own pointer to the icon, so replacing the one in the class is not
  // enough.
  for (auto& [id, w] : s.windows)
    if (w->class_name == class_name) apply_icon(*w, icon);
  return true;
}

// The pixels stay owned by the window; the pointer must not be kept beyond a change of icon or the
// closing of the window.
const WindowIcon* window_icon(WindowId window) {
  WindowState* w = find(window);
  return w == nullptr ? nullptr : w->icon.get();
}

// Returns kNoWindowId for an unknown class, a size that is not positive, missing video or a failed
// SDL window. WM_CREATE is sent directly, so the procedure runs with the new id before the caller
// has it.
WindowId open_window(const WindowDesc& desc) {
  auto& s = video_state();
  auto cls = s.classes.find(desc.class_name);
  if (cls == s.classes.end()) return kNoWindowId;
  // A hidden window of no size only receives messages; it needs no system window.
  bool message_only = !desc.visible && !desc.full_screen && desc.client_width == 0 && desc.client_height == 0;
  // Video comes last in the test, so a request with a bad size does not start it.
  if (!message_only && (desc.client_width <= 0 || desc.client_height <= 0 || !ensure_video())) return kNoWindowId;

  auto w = std::make_unique<WindowState>();
  w->class_name = desc.class_name;
  w->double_clicks = cls->second.double_clicks;
  w->procedure = cls->second.procedure;
  w->full_screen = desc.full_screen;
  w->caption = desc.caption && !desc.full_screen;
  w->logical_width = desc.client_width;
  w->logical_height = desc.client_height;
  w->icon = cls->second.icon;

  if (message_only) {
    WindowId id = s.next_id++;
    w->id = id;
    // The window must be in the map before WM_CREATE, because send_message looks it up there.
    s.windows[id] = std::move(w);
    send_message(id, WM_CREATE, 0, 0);
    return id;
  }

  // Created hidden, so that nothing appears before the procedure has handled WM_CREATE;
  // show_window brings it up afterwards.
  uint32_t flags = SDL_WINDOW_HIDDEN;
  int x = SDL_WINDOWPOS_UNDEFINED;
  int y = SDL_WINDOWPOS_UNDEFINED;
  int width = desc.client_width;
  int height = desc.client_height;
  if (desc.full_screen) {
    // The desktop keeps its video mode. The window covers the screen, and the requested client
    // size lives on as the logical size.
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP;
    WindowRect screen = screen_size();
    if (screen.width > 0) {
      width = screen.width;
      height = screen.height;
    }
    x = 0;
    y = 0;
  } else {
    if (!desc.caption) flags |= SDL_WINDOW_BORDERLESS;
    // The description gives the corner of the outer frame, while SDL places the client area, so
    // the frame is added.
    if (desc.x != WindowDesc::kDefaultPosition) x = desc.x + s.frame_left;
    if (desc.y != WindowDesc::kDefaultPosition) y = desc.y + s.frame_top;
  }
  std::string title = utf16_to_utf8(desc.title);
  // OpenGL from the start, so that the display and the 3D device can draw into the window
  // without SDL re-creating it; a system without GL still gets a window. Where GL is known to
  // rasterise in software nothing would draw with it, and the window is made without.
  if (gl_forced_by_environment() || !gl_known_to_render_in_software()) {
    // Loaded with the first window that needs it (not with the video services: a start that
    // asks only whether there is video must not pay for the driver) and kept for the whole run:
    // loading it again for every re-created window is slow, and unloading it drops allocations
    // the driver still points at.
    if (!s.gl_loaded) s.gl_loaded = SDL_GL_LoadLibrary(nullptr) == 0;
    w->sdl = SDL_CreateWindow(title.c_str(), x, y, width, height, flags | SDL_WINDOW_OPENGL);
  }
  // Serves both when GL was passed over and when the GL window could not be made.
  if (w->sdl == nullptr) w->sdl = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
  if (w->sdl == nullptr) return kNoWindowId;

  WindowId id = s.next_id++;
  w->id = id;
  int cx = 0;
  int cy = 0;
  // Ask for the real place, since a default position leaves the choice to the system.
  SDL_GetWindowPosition(w->sdl, &cx, &cy);
  w->normal_x = cx - s.frame_left;
  w->normal_y = cy - s.frame_top;
  s.by_sdl_id[SDL_GetWindowID(w->sdl)] = id;
  apply_icon(*w, w->icon);
  // From here on w is empty and the map owns the state, so the code goes on with the id.
  s.windows[id] = std::move(w);
  send_message(id, WM_CREATE, 0, 0);
  // The procedure may have closed the window during WM_CREATE, so check before showing it.
  if (desc.visible && is_window(id)) show_window(id, SW_SHOWNORMAL);
  return id;
}

// WM_DESTROY goes out while everything still works, then all references to the window are removed,
// then the window itself. Unknown ids are ignored.
void close_window(WindowId window) {
  auto& s = video_state();
  WindowState* w = find(window);
  if (w == nullptr) return;
  send_message(window, WM_DESTROY, 0, 0);
  // The procedure may have closed the window inside WM_DESTROY, which would leave the old pointer
  // dangling.
  w = find(window);
  if (w == nullptr) return;
  if (s.capture == window) release_capture();
  if (s.focus == window) {
    s.focus = kNoWindowId;
    s.app_active = false;
  }
  if (s.mouse_window == window) s.mouse_window = kNoWindowId;
  // The hook runs while the SDL window still exists, so whoever draws into it can let go in time.
  if (w->sdl != nullptr && s.closing_hook != nullptr) s.closing_hook(window);
  if (w->sdl != nullptr) {
    s.by_sdl_id.erase(SDL_GetWindowID(w->sdl));
    SDL_DestroyWindow(w->sdl);
  }
  s.windows.erase(window);
  // Headless, the pointer is known only through our windows' events: with the last of them gone
  // nobody knows where it is, and a window opened later in the process (a test's next program)
  // must not find it where an earlier one's events left it.
  if (s.headless && s.windows.empty()) s.cursor_known = false;
  // Removes what is still queued for the window, including the WM_CAPTURECHANGED that
  // release_capture may just have pushed. The lock is taken this late because push takes the same
  // one.
  std::lock_guard lock(s.queue_mutex);
  s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(), [&](const Message& m) { return m.window == window; }),
                s.queue.end());
}

bool is_window(WindowId window) { return find(window) != nullptr; }

// The pointer is stored as it is and is not freed when the window closes.
void set_window_user_data(WindowId window, void* data) {
  if (WindowState* w = find(window)) w->user_data = data;
}

void* window_user_data(WindowId window) {
  WindowState* w = find(window);
  return w == nullptr ? nullptr : w->user_data;
}

void set_window_title(WindowId window, std::u16string_view title) { set_window_title_utf8(window, utf16_to_utf8(title)); }

void set_window_title_utf8(WindowId window, std::string_view title) {
  WindowState* w = find(window);
  if (w == nullptr || w->sdl == nullptr) return;
  // SDL needs a terminating zero, which a string_view does not promise.
  std::string text(title);
  SDL_SetWindowTitle(w->sdl, text.c_str());
}

// Asks SDL to show, hide or change the window. On a desktop the minimised and maximised flags
// follow from SDL's later events; on a headless driver the same events are made here.
void show_window(WindowId window, int command) {
  WindowState* w = find(window);
  if (w == nullptr || w->sdl == nullptr) return;
  switch (command) {
    case SW_HIDE:
      if (w->visible) {
        w->visible = false;
        SDL_HideWindow(w->sdl);
        // The focus is given up at once; a later notice from SDL then finds nothing to do.
        if (video_state().focus == window) focus_lost(*w);
      }
      return;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      if (!w->visible) {
        w->visible = true;
        SDL_ShowWindow(w->sdl);
      }
      SDL_MinimizeWindow(w->sdl);
      // Drivers without a window manager report nothing; say it ourselves.
      if (video_state().headless) translate(window_event(RawEvent::Kind::Minimized, window));
      if (video_state().focus == window) focus_lost(*w);
      return;
    case SW_MAXIMIZE:
      SDL_MaximizeWindow(w->sdl);
      if (video_state().headless) translate(window_event(RawEvent::Kind::Maximized, window));
      return;
    default:
      break;
  }
  bool activate = command != SW_SHOWNOACTIVATE && command != SW_SHOWNA;
  // The hint affects every window SDL shows, so it is set just around the call and put back below.
  if (!activate) SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
  if (!w->visible) {
    w->visible = true;
    SDL_ShowWindow(w->sdl);
    note_frame(*w);
  }
  if (!activate) SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "0");
  // SW_SHOW and the commands that do not activate leave a minimised window as it is.
  if (w->minimized && (command == SW_RESTORE || command == SW_SHOWNORMAL)) {
    SDL_RestoreWindow(w->sdl);
    if (video_state().headless) translate(window_event(RawEvent::Kind::Restored, window));
  }
  w->paint_pending = true;
  if (activate) focus_if_headless(*w);
}

// Hidden outranks minimised, and minimised outranks maximised. An unknown window counts as hidden.
int window_show_state(WindowId window) {
  WindowState* w = find(window);
  if (w == nullptr || !w->visible) return SW_HIDE;
  if (w->minimized) return SW_SHOWMINIMIZED;
  if (w->maximized) return SW_SHOWMAXIMIZED;
  return SW_SHOWNORMAL;
}

// Takes the outer corner, as window_rect returns it, and adds the frame of a captioned window for
// SDL. A full-screen window does not move.
void move_window(WindowId window, int x, int y) {
  auto& s = video_state();
  WindowState* w = find(window);
  if (w == nullptr || w->sdl == nullptr || w->full_screen) return;
  int fx = w->caption ? s.frame_left : 0;
  int fy = w->caption ? s.frame_top : 0;
  SDL_SetWindowPosition(w->sdl, x + fx, y + fy);
  if (!w->minimized) {
    w->normal_x = x;
    w->normal_y = y;
  }
}

void resize_window(WindowId window, int client_width, int client_height) {
  WindowState* w = find(window);
  if (w == nullptr || client_width <= 0 || client_height <= 0) return;
  // The real window stays as it is, so SDL will report nothing and WM_SIZE has to be pushed here.
  // In the other case SDL's size event brings it.
  if (w->full_screen) {
    w->logical_width = client_width;
    w->logical_height = client_height;
    push(window, WM_SIZE, SIZE_RESTORED, client_size_lparam(*w));
    w->paint_pending = true;
    return;
  }
  if (w->sdl != nullptr) SDL_SetWindowSize(w->sdl, client_width, client_height);
  w->logical_width = client_width;
  w->logical_height = client_height;
}

// The outer rectangle in screen coordinates. With a frame of 4 left, 4 right, 24 top and 4 bottom,
// a 640x480 client area at 104, 124 gives 100, 100, 648, 508.
WindowRect window_rect(WindowId window) {
  auto& s = video_state();
  WindowState* w = find(window);
  if (w == nullptr) return {};
  if (w->full_screen) {
    int rw = 0;
    int rh = 0;
    real_size(*w, rw, rh);
    int x = 0;
    int y = 0;
    client_origin(*w, x, y);
    return {x, y, rw, rh};
  }
  int fx = w->caption ? s.frame_left + s.frame_right : 0;
  int fy = w->caption ? s.frame_top + s.frame_bottom : 0;
  int x = w->normal_x;
  int y = w->normal_y;
  // A minimised window reports the place it had before, not where the system keeps its icon.
  if (!w->minimized) {
    client_origin(*w, x, y);
    x -= w->caption ? s.frame_left : 0;
    y -= w->caption ? s.frame_top : 0;
  }
  return {x, y, w->logical_width + fx, w->logical_height + fy};
}

WindowRect client_rect(WindowId window) {
  WindowState* w = find(window);
  if (w == nullptr) return {};
  return {0, 0, w->logical_width, w->logical_height};
}

// Scales to real pixels first and then adds the window's position. screen_to_client undoes the
// steps in the opposite order. With an unknown window both leave the point unchanged.
void client_to_screen(WindowId window, int& x, int& y) {
  WindowState* w = find(window);
  if (w == nullptr) return;
  logical_to_real(*w, x, y);
  int ox = 0;
  int oy = 0;
  client_origin(*w, ox, oy);
  x += ox;
  y += oy;
}

void screen_to_client(WindowId window, int& x, int& y) {
  WindowState* w = find(window);
  if (w == nullptr) return;
  int ox = 0;
  int oy = 0;
  client_origin(*w, ox, oy);
  x -= ox;
  y -= oy;
  real_to_logical(*w, x, y);
}

// Uses the frame widths last reported, so before any captioned window was shown it returns the
// client rectangle as it came.
WindowRect adjust_window_rect(const WindowRect& client, bool caption) {
  if (!caption) return client;
  auto& s = video_state();
  return {client.x - s.frame_left, client.y - s.frame_top, client.width + s.frame_left + s.frame_right,
          client.height + s.frame_top + s.frame_bottom};
}

WindowRect client_viewport(WindowId window) {
  WindowState* w = find(window);
  return w == nullptr ? WindowRect{} : viewport(*w);
}

WindowRect window_pixel_size(WindowId window) {
  WindowState* w = find(window);
  if (w == nullptr) return {};
  int rw = 0;
  int rh = 0;
  real_size(*w, rw, rh);
  return {0, 0, rw, rh};
}

// The bounds of the first display, or an empty rectangle if there is no video; open_window checks
// for that.
WindowRect screen_size() {
  if (!ensure_video()) return {};
  SDL_Rect r;
  if (SDL_GetDisplayBounds(0, &r) != 0) return {};
  return {r.x, r.y, r.w, r.h};
}

// The screen without panels and docks; if the system cannot tell, the whole screen.
WindowRect work_area() {
  if (!ensure_video()) return {};
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(0, &r) != 0) return screen_size();
  return {r.x, r.y, r.w, r.h};
}

int refresh_rate(WindowId window) {
  if (!ensure_video()) return 0;
  int display = 0;
  // SDL answers with a negative index on failure, which becomes the first display.
  if (WindowState* w = find(window); w != nullptr && w->sdl != nullptr) display = std::max(0, SDL_GetWindowDisplayIndex(w->sdl));
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

WindowId active_window() { return video_state().focus; }

WindowId foreground_window() { return video_state().app_active ? video_state().focus : kNoWindowId; }

// True means that the request was made; the system may still refuse to raise the window.
bool set_foreground_window(WindowId window) {
  WindowState* w = find(window);
  if (w == nullptr || w->sdl == nullptr) return false;
  SDL_RaiseWindow(w->sdl);
  focus_if_headless(*w);
  return true;
}

void enable_window(WindowId window, bool enable) {
  WindowState* w = find(window);
  if (w == nullptr || w->enabled == enable) return;
  // Stored before the message, so that a procedure asking is_window_enabled sees the new state.
  // Setting the same state again sends nothing.
  w->enabled = enable;
  send_message(window, WM_ENABLE, enable ? 1 : 0, 0);
}

bool is_window_enabled(WindowId window) {
  WindowState* w = find(window);
  return w != nullptr && w->enabled;
}

// Uses the position from mouse events while the pointer is over one of our windows and asks the
// system otherwise. A headless driver has no system pointer, so the call fails there until an
// event has set one.
bool cursor_position(int& x, int& y) {
  auto& s = video_state();
  if (!s.cursor_known) {
    if (!ensure_video() || s.headless) return false;
    SDL_GetGlobalMouseState(&s.cursor_x, &s.cursor_y);
  } else if (s.video && !s.headless && s.mouse_window == kNoWindowId) {
    // Outside our windows no events come; ask the system where the mouse went.
    SDL_GetGlobalMouseState(&s.cursor_x, &s.cursor_y);
  }
  x = s.cursor_x;
  y = s.cursor_y;
  return true;
}

// Checks just the window the pointer is known to be in, so a point over another of our windows
// gives none. The right and bottom edges lie outside.
WindowId window_from_point(int x, int y) {
  auto& s = video_state();
  WindowState* w = find(s.mouse_window);
  if (w == nullptr || !w->visible || w->minimized) return kNoWindowId;
  WindowRect r = w->full_screen ? window_rect(w->id) : WindowRect{};
  if (!w->full_screen) {
    client_origin(*w, r.x, r.y);
    real_size(*w, r.width, r.height);
  }
  if (x < r.x || y < r.y || x >= r.x + r.width || y >= r.y + r.height) return kNoWindowId;
  return w->id;
}

void set_capture(WindowId window) {
  auto& s = video_state();
  if (find(window) == nullptr) return;
  s.capture = window;
  // SDL then reports the mouse outside the window as well, which a drag needs.
  if (s.video) SDL_CaptureMouse(SDL_TRUE);
}

void release_capture() {
  auto& s = video_state();
  if (s.capture == kNoWindowId) return;
  WindowId old = s.capture;
  // Cleared before the notice is queued, so the old holder already finds no capture when it
  // handles the message. Without a capture the call does nothing.
  s.capture = kNoWindowId;
  if (s.video) SDL_CaptureMouse(SDL_FALSE);
  push(old, WM_CAPTURECHANGED, 0, 0);
}

WindowId capture_window() { return video_state().capture; }

// Each request is good for one notice. A hover request for a window the pointer is not in is
// ignored, but the call still returns true.
bool track_mouse_event(WindowId window, uint32_t flags, uint32_t hover_time_ms) {
  auto& s = video_state();
  WindowState* w = find(window);
  if (w == nullptr) return false;
  if ((flags & TME_CANCEL) != 0) {
    if ((flags & TME_HOVER) != 0) w->track_hover = false;
    if ((flags & TME_LEAVE) != 0) w->track_leave = false;
    return true;
  }
  const bool inside = s.mouse_window == window;
  if ((flags & TME_LEAVE) != 0) {
    // A pointer that is elsewhere already has left: the notice comes at once.
    if (inside) {
      w->track_leave = true;
    } else {
      w->track_leave = false;
      push(window, WM_MOUSELEAVE, 0, 0);
    }
  }
  if ((flags & TME_HOVER) != 0 && inside) {
    w->track_hover = true;
    // The cap keeps the due time within half the range of the counter, where the signed comparison
    // in next_message is still right.
    w->hover_time = hover_time_ms == HOVER_DEFAULT ? kSystemHoverTimeMs : std::min<uint32_t>(hover_time_ms, INT32_MAX);
    w->hover_x = w->mouse_x;
    w->hover_y = w->mouse_y;
    w->hover_since = tick_count_ms();
  }
  return true;
}

uint32_t tracked_mouse_events(WindowId window) {
  WindowState* w = find(window);
  if (w == nullptr) return 0;
  return (w->track_hover ? TME_HOVER : 0) | (w->track_leave ? TME_LEAVE : 0);
}

bool set_timer(WindowId window, uintptr_t id, uint32_t interval_ms) {
  WindowState* w = find(window);
  if (w == nullptr) return false;
  // A zero interval would flood the queue; the system takes the shortest it has instead.
  uint32_t interval = std::max<uint32_t>(interval_ms, 1);
  // Setting an existing timer starts its interval again from now.
  w->timers[id] = Timer{interval, tick_count_ms() + interval};
  return true;
}

void kill_timer(WindowId window, uintptr_t id) {
  if (WindowState* w = find(window)) w->timers.erase(id);
}

void invalidate_window(WindowId window) {
  if (WindowState* w = find(window)) w->paint_pending = true;
}

// Takes the first thing ready in a fixed order: queued messages, new system events, paint, hover,
// timers. So painting and timers wait while input is coming in. It returns false at once when
// nothing is ready; wait_message is there for sleeping.
bool next_message(Message& msg) {
  auto& s = video_state();
  if (!s.quit_signal_delivered && !s.windows.empty() && quit_requested()) {
    // Asked to end from outside (QuitSignals.h): the end of the desktop's session.
    s.quit_signal_delivered = true;
    translate(window_event(RawEvent::Kind::Quit, kNoWindowId));
  }
  if (pop(msg)) return true;
  pump_system();
  if (pop(msg)) return true;
  for (auto& [id, w] : s.windows) {
    if (w->paint_pending && w->visible && !w->minimized) {
      // Cleared before the message is handed out, so an invalidation made during painting leads to
      // another WM_PAINT.
      w->paint_pending = false;
      msg = Message{id, WM_PAINT, 0, 0, tick_count_ms()};
      return true;
    }
  }
  uint32_t now = tick_count_ms();
  for (auto& [id, w] : s.windows) {
    // The signed difference survives the wrap of the counter: resting since 0xFFFFFF00 for 400 ms
    // ends at 0x90, so at 0x80 the result is -16 and at 0x90 it is 0 and the notice is made.
    if (w->track_hover && s.mouse_window == id && static_cast<int32_t>(now - (w->hover_since + w->hover_time)) >= 0) {
      w->track_hover = false;
      msg = Message{id, WM_MOUSEHOVER, modifier_flags(), make_lparam(w->mouse_x, w->mouse_y), now};
      return true;
    }
  }
  for (auto& [id, w] : s.windows) {
    for (auto& [timer_id, t] : w->timers) {
      if (static_cast<int32_t>(now - t.due) >= 0) {
        // A late timer fires once, not once for every interval it missed.
        t.due = now + t.interval;
        msg = Message{id, WM_TIMER, timer_id, 0, now};
        return true;
      }
    }
  }
  return false;
}

// Sleeps until SDL has an event, a timer or hover is due, or the timeout ends. It takes no message
// itself; a false result can also mean that a timer has just run out, so call next_message in
// either case.
bool wait_message(uint32_t timeout_ms) {
  auto& s = video_state();
  if (!queue_empty()) return true;
  uint32_t now = tick_count_ms();
  uint32_t wait = timeout_ms;
  for (auto& [id, w] : s.windows) {
    if (w->paint_pending && w->visible && !w->minimized) return true;
    if (w->track_hover && s.mouse_window == id) {
      auto left = static_cast<int32_t>(w->hover_since + w->hover_time - now);
      if (left <= 0) return true;
      wait = std::min(wait, static_cast<uint32_t>(left));
    }
    for (auto& [timer_id, t] : w->timers) {
      auto left = static_cast<int32_t>(t.due - now);
      if (left <= 0) return true;
      wait = std::min(wait, static_cast<uint32_t>(left));
    }
  }
  // With a null pointer SDL leaves the event in its queue for pump_system. The cap keeps the cast
  // from turning a very long wait negative, which SDL would take as no limit.
  if (s.video) return SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<uint32_t>(wait, INT32_MAX))) == 1;
  // Without video there are no SDL events to wait for.
  sleep_ms(wait);
  return !queue_empty();
}

intptr_t dispatch_message(const Message& msg) { return send_message(msg.window, msg.message, msg.wparam, msg.lparam); }

// Calls the procedure directly, past the queue, and returns its answer. An unknown window or input
// to a disabled one gives 0.
intptr_t send_message(WindowId window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  WindowState* w = find(window);
  if (w == nullptr) return 0;
  if (!w->enabled && is_input(message)) return 0;
  if (w->procedure == nullptr) return default_window_proc(window, message, wparam, lparam);
  return w->procedure(window, message, wparam, lparam);
}

// Returns the old procedure so that the new one can pass messages on to it. Null is accepted and
// selects the default procedure.
WindowProc set_window_procedure(WindowId window, WindowProc procedure) {
  WindowState* w = find(window);
  if (w == nullptr) return nullptr;
  WindowProc previous = w->procedure;
  w->procedure = procedure;
  return previous;
}

WindowProc window_procedure(WindowId window) {
  WindowState* w = find(window);
  return w != nullptr ? w->procedure : nullptr;
}

// The window is not checked here, because the call may come from any thread and the map belongs to
// the pumping one. A message to an unknown window ends in send_message, which ignores it.
bool post_message(WindowId window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  push(Message{window, message, wparam, lparam, tick_count_ms()});
  return true;
}

// The steps go back through send_message rather than straight to the action, so the window's own
// procedure can stop any of them: Alt+F4 becomes SC_CLOSE, that becomes WM_CLOSE, and that closes
// the window.
intptr_t default_window_proc(WindowId window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  switch (message) {
    case WM_SYSKEYDOWN:
      if (wparam == VK_F4 && (lparam & KF_ALTDOWN_BIT) != 0) send_message(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSCOMMAND:
      switch (wparam & 0xFFF0) {
        case SC_CLOSE: send_message(window, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: show_window(window, SW_MINIMIZE); break;
        case SC_MAXIMIZE: show_window(window, SW_MAXIMIZE); break;
        case SC_RESTORE: show_window(window, SW_RESTORE); break;
        default: break;
      }
      return 0;
    case WM_CLOSE:
      close_window(window);
      return 0;
    case WM_QUERYOPEN:
    case WM_QUERYENDSESSION:
    case WM_ERASEBKGND:
      // 1 means consent: translate asks WM_QUERYOPEN before it lets a minimised window come back.
      return 1;
    default:
      return 0;
  }
}

uint32_t register_window_message(std::string_view name) {
  // FNV-1a over the lower-cased name into the registered range: stable across processes.
  uint32_t h = 2166136261u;
  for (char c : name) {
    auto b = static_cast<unsigned char>(c);
    // Only ASCII letters are folded, so the number does not depend on the locale.
    if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b + ('a' - 'A'));
    h = (h ^ b) * 16777619u;
  }
  // The remainder is at most 0x3FFE, so the numbers run from 0xC000 to 0xFFFE.
  return WM_REGISTERED_FIRST + (h % 0x3FFF);
}

// Takes the same way as an event from SDL and changes the same state, so it belongs on the pumping
// thread. The overload for a message only adds it to the queue.
void inject(const RawEvent& event) { translate(event); }

void inject(const Message& msg) { push(msg); }

// Drops both the events still with SDL and the messages already made. Paint flags and timers are
// not in a queue and remain.
void clear_messages() {
  auto& s = video_state();
  if (s.video) SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  std::lock_guard lock(s.queue_mutex);
  s.queue.clear();
}

// Letters go by what the layout types, other keys by their place. On a French layout key 20 types
// 'a' and gives 'A', where key_table alone would give 'Q'.
uint32_t virtual_key_for(uint32_t key, char32_t symbol) {
  if (symbol >= 'a' && symbol <= 'z') return static_cast<uint32_t>(symbol - 'a' + 'A');
  if (symbol >= 'A' && symbol <= 'Z') return static_cast<uint32_t>(symbol);
  return key_table(key);
}

uint32_t scan_code_for(uint32_t key) { return scan_table(key); }

bool set_clipboard_text(std::u16string_view text) {
  auto& s = video_state();
  // The local copy is made first, so the clipboard works within the program even without video.
  s.local_clipboard.assign(text);
  if (!ensure_video()) return true;
  std::string utf8 = utf16_to_utf8(text);
  return SDL_SetClipboardText(utf8.c_str()) == 0;
}

// Empty text means that the clipboard holds no text; nullopt means that SDL failed to deliver it.
std::optional<std::u16string> clipboard_text() {
  auto& s = video_state();
  if (!ensure_video()) return s.local_clipboard;
  if (!SDL_HasClipboardText()) return std::u16string();
  char* text = SDL_GetClipboardText();
  if (text == nullptr) return std::nullopt;
  std::u16string out = utf8_to_utf16(text);
  // The buffer belongs to the caller and must be freed with SDL's own function, after the
  // conversion has read it.
  SDL_free(text);
  return out;
}

}  // namespace platform
