/*
 * Checks how a message box type becomes a layout of buttons, keys and icon, and that no desktop
 * boxes are installed under the offscreen driver. The layout's default has to agree with
 * default_answer, so that a box gives the same answer whether Return is pressed or nobody is there
 * to press it.
 */
#include "platform/MessageBoxSdl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/MessageBox.h"

using namespace platform;

TEST(MessageBoxSdl, EveryButtonSetHasItsButtonsAndKeys) {
  using Icon = MessageBoxLayout::Icon;
  struct Case {
    unsigned type;
    std::vector<int> answers;
    // An onEscape of 0 means that the key gives no answer, as in the sets without a Cancel or a
    // lone OK. Closing the box still has to answer something: Abort for abort, retry, ignore and
    // No for yes, no.
    int onReturn, onEscape, onClose;
    Icon icon;
  } cases[] = {
      {kMbOk, {kIdOk}, kIdOk, kIdOk, kIdOk, Icon::None},
      {kMbOkCancel | kMbDefButton2 | kMbIconQuestion, {kIdOk, kIdCancel}, kIdCancel, kIdCancel, kIdCancel, Icon::Information},
      {kMbAbortRetryIgnore | kMbIconError, {kIdAbort, kIdRetry, kIdIgnore}, kIdAbort, 0, kIdAbort, Icon::Error},
      {kMbYesNoCancel | kMbDefButton3, {kIdYes, kIdNo, kIdCancel}, kIdCancel, kIdCancel, kIdCancel, Icon::None},
      {kMbYesNo | kMbIconWarning, {kIdYes, kIdNo}, kIdYes, 0, kIdNo, Icon::Warning},
      {kMbRetryCancel | kMbIconInformation, {kIdRetry, kIdCancel}, kIdRetry, kIdCancel, kIdCancel, Icon::Information},
      {kMbCancelTryContinue | kMbDefButton2, {kIdCancel, kIdTryAgain, kIdContinue}, kIdTryAgain, kIdCancel, kIdCancel, Icon::None},
      // An unknown button set shows OK, as the headless answer assumes.
      {0xE, {kIdOk}, kIdOk, kIdOk, kIdOk, Icon::None},
  };
  for (const Case& c : cases) {
    MessageBoxLayout layout = message_box_layout(c.type);
    std::vector<int> answers;
    for (const auto& button : layout.buttons) {
      answers.push_back(button.answer);
      EXPECT_FALSE(button.label.empty());
    }
    EXPECT_EQ(answers, c.answers) << std::hex << c.type;
    EXPECT_EQ(layout.default_answer, c.onReturn) << std::hex << c.type;
    EXPECT_EQ(layout.default_answer, default_answer(c.type)) << std::hex << c.type;
    EXPECT_EQ(layout.escape_answer, c.onEscape) << std::hex << c.type;
    EXPECT_EQ(layout.close_answer, c.onClose) << std::hex << c.type;
    EXPECT_EQ(layout.icon, c.icon) << std::hex << c.type;
  }
}

TEST(MessageBoxSdl, WithoutADisplayTheBoxesStayHeadless) {
  std::optional<std::string> previous;
  // Copied into a string, because the pointer from getenv may no longer hold the old value after
  // setenv.
  if (const char* old = std::getenv("SDL_VIDEODRIVER")) previous = old;
  // The video services stay up for the rest of the binary, as the window tests leave them.
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);

  EXPECT_FALSE(desktop_message_boxes_available());
  EXPECT_FALSE(install_desktop_message_boxes());
  // Nothing was installed: the box is answered with its default button.
  EXPECT_EQ(message_box("text", "caption", kMbYesNo | kMbDefButton2), kIdNo);

  // An unset variable is removed again, not set to an empty text, so later tests find the
  // environment as it was.
  if (previous)
    ::setenv("SDL_VIDEODRIVER", previous->c_str(), 1);
  else
    ::unsetenv("SDL_VIDEODRIVER");
}
