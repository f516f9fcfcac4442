/*
 * Converts UTF-8 text to the ANSI code page by way of UTF-16 before it goes to the error log,
 * while questions reach the message box unconverted.
 */
#include "logic/Report.h"

#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "src/varok/Error.h"

namespace varok::game::logic {

std::string ansi(const std::string& utf8_text) {
  const auto wide = platform::to_utf16(utf8_text, platform::kCodePageUtf8);
  // Failure at either step gives the input back.
  if (!wide) return utf8_text;
  return platform::from_utf16(*wide, platform::kCodePageAnsi).value_or(utf8_text);
}

void report(const std::string& utf8_text) { expect_failed(ansi(utf8_text).c_str()); }

int ask(const std::string& utf8_text, const std::string& caption, unsigned type) {
  return platform::message_box(utf8_text, caption, type);
}

}  // namespace varok::game::logic
