/*
 * Shows message boxes as SDL dialogs. Installing puts a lambda into the message-box handler, which
 * finds a parent window and passes the box on; the type is then turned into a layout of buttons,
 * answers and icon, the layout into SDL's structures, and SDL's result back into a Win32 answer. A
 * request to quit is looked for before and after the dialog and overrides its result. Since the
 * handler is set only when a display is found, SDL's video must be up before installing.
 */
#include "platform/MessageBoxSdl.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <thread>

#include "platform/Debug.h"
#include "platform/MessageBox.h"
#include "platform/QuitSignals.h"
#include "platform/Text.h"
#include "platform/WindowSdl.h"

namespace platform {
namespace {

constexpr unsigned kButtonSetMask = 0xF;
constexpr unsigned kIconMask = 0xF0;
constexpr unsigned kIconHand = 0x10;
constexpr unsigned kIconExclamation = 0x30;
constexpr unsigned kIconAsterisk = 0x40;
constexpr unsigned kIconQuestion = 0x20;

// Boxes are logged before they are shown, in the same form as the headless ones, so the log holds
// the text even when the dialog fails.
void Log(std::string_view text, std::string_view caption) {
  std::string line = "[message box] ";
  line.append(caption);
  line += ": ";
  line.append(text);
  if (line.back() != '\n') line += '\n';
  debug_output(line);
}

int ShowDesktopBox(std::string_view text, std::string_view caption, unsigned type, SDL_Window* parent) {
  Log(text, caption);
  MessageBoxLayout layout = message_box_layout(type);
  // A program asked to end from outside asks no more: the box answers as if closed.
  const int closed = layout.close_answer;
  if (quit_requested()) {
    debug_output("[message box] not shown: the program is ending\n");
    return closed;
  }

  // SDL gets bare pointers to the labels, so layout must stay alive and its buttons unchanged
  // until the dialog returns.
  std::vector<SDL_MessageBoxButtonData> buttons;
  for (const MessageBoxButtonDesc& button : layout.buttons) {
    Uint32 flags = 0;
    // Both flags may land on one button: a lone OK answers Return and Escape alike. With an
    // escape_answer of 0 no button gets the Escape flag, as no answer is 0.
    if (button.answer == layout.default_answer) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (button.answer == layout.escape_answer) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    buttons.push_back({flags, button.answer, button.label.c_str()});
  }
  Uint32 flags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  switch (layout.icon) {
    case MessageBoxLayout::Icon::Error: flags |= SDL_MESSAGEBOX_ERROR; break;
    case MessageBoxLayout::Icon::Warning: flags |= SDL_MESSAGEBOX_WARNING; break;
    case MessageBoxLayout::Icon::Information: flags |= SDL_MESSAGEBOX_INFORMATION; break;
    case MessageBoxLayout::Icon::None: break;
  }
  // SDL shows UTF-8; the product's narrow text is windows-1251.
  std::string title = readable_utf8(caption);
  // Kept in locals because data holds only their c_str pointers while the dialog is open.
  std::string message = readable_utf8(text);
  SDL_MessageBoxData data{};
  data.flags = flags;
  data.window = parent;
  data.title = title.c_str();
  data.message = message.c_str();
  data.numbuttons = static_cast<int>(buttons.size());
  data.buttons = buttons.data();

  // Answers start at 1, so -1 can't be mistaken for a button.
  int pressed = -1;
  int failed = 0;
  {
    // On X the box runs in a forked copy of the program, which must not outlive it: it would
    // hold the program's display connection, and so its window on the screen.
    const BoundChildren bound;
    failed = SDL_ShowMessageBox(&data, &pressed);
  }
  // Tested before the error and the pressed button, so that a box ended by a quit request gives
  // the close answer. For a Yes/No box (0x4) that is No, whereas the failure path below would
  // answer Yes, its default.
  if (quit_requested()) {
    debug_output("[message box] closed: the program is ending\n");
    return closed;
  }
  // A dialog that could not be shown answers like a headless box, with the default button.
  if (failed != 0) {
    debug_output(std::string("[message box] not shown: ") + SDL_GetError() + "\n");
    return layout.default_answer;
  }
  // Closed through the window frame rather than a button.
  if (pressed < 0) return closed;
  return pressed;
}

}  // namespace

// The buttons must stand in the same order as the rows of default_answer, which picks the default
// by position: type 0x102 makes Retry, the second of Abort, Retry and Ignore, the default. A set
// above 6 becomes a lone OK in both places.
MessageBoxLayout message_box_layout(unsigned type) {
  MessageBoxLayout layout;
  auto add = [&](int answer, const char* label) { layout.buttons.push_back({answer, label}); };
  switch (type & kButtonSetMask) {
    case kMbOkCancel:
      add(kIdOk, "OK");
      add(kIdCancel, "Cancel");
      layout.escape_answer = kIdCancel;
      break;
    case kMbAbortRetryIgnore:
      add(kIdAbort, "Abort");
      add(kIdRetry, "Retry");
      add(kIdIgnore, "Ignore");
      break;
    case kMbYesNoCancel:
      add(kIdYes, "Yes");
      add(kIdNo, "No");
      add(kIdCancel, "Cancel");
      layout.escape_answer = kIdCancel;
      break;
    case kMbYesNo:
      add(kIdYes, "Yes");
      add(kIdNo, "No");
      break;
    case kMbRetryCancel:
      add(kIdRetry, "Retry");
      add(kIdCancel, "Cancel");
      layout.escape_answer = kIdCancel;
      break;
    case kMbCancelTryContinue:
      add(kIdCancel, "Cancel");
      add(kIdTryAgain, "Try Again");
      add(kIdContinue, "Continue");
      layout.escape_answer = kIdCancel;
      break;
    default:
      // A lone OK also answers Escape, as the system's box does.
      add(kIdOk, "OK");
      layout.escape_answer = kIdOk;
      break;
  }
  layout.default_answer = default_answer(type);
  const bool asks_no = std::any_of(layout.buttons.begin(), layout.buttons.end(),
                                   [](const MessageBoxButtonDesc& b) { return b.answer == kIdNo; });
  // Retry/Cancel (0x5) closes as Cancel through its Escape answer, Yes/No (0x4) as No, and
  // Abort/Retry/Ignore (0x2) as its default, Abort.
  layout.close_answer = layout.escape_answer != 0 ? layout.escape_answer : asks_no ? kIdNo : layout.default_answer;
  switch (type & kIconMask) {
    case kIconHand: layout.icon = MessageBoxLayout::Icon::Error; break;
    case kIconExclamation: layout.icon = MessageBoxLayout::Icon::Warning; break;
    // SDL has no question icon, so a question shares the information one.
    case kIconAsterisk:
    case kIconQuestion: layout.icon = MessageBoxLayout::Icon::Information; break;
    default: break;
  }
  return layout;
}

bool desktop_message_boxes_available() {
  if (!video_available()) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  // These two drivers run without a screen; a box on them would wait for a click that nobody can
  // make.
  if (driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) return false;
  return SDL_GetNumVideoDisplays() > 0;
}

bool install_desktop_message_boxes(std::function<WindowId()> owner) {
  if (!desktop_message_boxes_available()) return false;
  // The installing thread is taken to be the one that owns the window, so install from that
  // thread. On others owner isn't even called.
  std::thread::id installer = std::this_thread::get_id();
  set_message_box_handler([owner = std::move(owner), installer](std::string_view text, std::string_view caption,
                                                               unsigned type) {
    // A box may only belong to a window of the thread that made the window; boxes of other
    // threads stand on their own.
    SDL_Window* parent = nullptr;
    if (owner && std::this_thread::get_id() == installer) parent = sdl_window_of(owner());
    return ShowDesktopBox(text, caption, type, parent);
  });
  return true;
}

}  // namespace platform
