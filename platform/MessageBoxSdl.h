#pragma once
// Message boxes as real dialogs of the desktop. Installed as the message-box handler
// (MessageBox.h) when the program runs on a display; without one the boxes stay headless (logged
// and answered with their default button). Texts are UTF-8.
#include <functional>
#include <string>
#include <vector>

#include "platform/Window.h"

namespace platform {

struct MessageBoxButtonDesc {
  int answer = 0;
  std::string label;
};

// The buttons of a Win32 box type, left to right, and what Return, Escape and the window's close
// button answer. A set of buttons without Cancel (Yes/No, Abort/Retry/Ignore) has no Escape
// answer (0); closing such a box gives its default answer.
struct MessageBoxLayout {
  enum class Icon { None, Error, Warning, Information };
  std::vector<MessageBoxButtonDesc> buttons;
  int default_answer = 0;
  int escape_answer = 0;
  // What a box closed without a button answers (its frame's close button, or the program asked to
  // end): Escape's answer, else No where the box asks Yes or No, else the default. A question
  // closed unanswered never says Yes for the user.
  int close_answer = 0;
  Icon icon = Icon::None;
};

MessageBoxLayout message_box_layout(unsigned type);

// True when a display is there to show dialogs on (a video driver other than the headless ones).
bool desktop_message_boxes_available();

// Installs the desktop handler when a display is present and answers whether it did. The owner
// names the window the boxes belong to (asked at every box; none gives free-standing boxes).
bool install_desktop_message_boxes(std::function<WindowId()> owner = {});

}  // namespace platform
