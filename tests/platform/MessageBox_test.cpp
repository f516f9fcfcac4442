/*
 * Checks who answers a message box: without a handler it is the button that the type marks as
 * default, the first one if none is marked, and with a handler it is whatever the handler returns.
 * The handler outlasts the call that sets it, so the second test removes its own.
 */
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <string>

TEST(MessageBox, HeadlessBoxesGiveTheirDefaultButton) {
  using namespace platform;
  struct Case {
    unsigned type;
    int answer;
  } cases[] = {
      {kMbOk, kIdOk},
      {kMbOkCancel | kMbDefButton2, kIdCancel},
      {kMbAbortRetryIgnore | kMbDefButton2, kIdRetry},
      {kMbAbortRetryIgnore | kMbDefButton3 | kMbIconError, kIdIgnore},
      {kMbYesNo, kIdYes},
      {kMbYesNoCancel | kMbDefButton3, kIdCancel},
      {kMbRetryCancel | kMbTopmost, kIdRetry},
  };
  for (const Case& c : cases) EXPECT_EQ(message_box("text", "caption", c.type), c.answer) << c.type;
}

TEST(MessageBox, AnInstalledHandlerAnswers) {
  std::string seen;
  platform::set_message_box_handler([&](std::string_view text, std::string_view caption, unsigned) {
    seen = std::string(caption) + "|" + std::string(text);
    return platform::kIdNo;
  });
  EXPECT_EQ(platform::message_box("Quit?", "Game", platform::kMbYesNo), platform::kIdNo);
  EXPECT_EQ(seen, "Game|Quit?");
  // The lambda refers to the local seen, so it has to go before this test returns.
  platform::set_message_box_handler({});
  EXPECT_EQ(platform::message_box("Quit?", "Game", platform::kMbYesNo), platform::kIdYes);
}
