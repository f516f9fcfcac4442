#pragma once
// Soft reports and developer questions of the level model. The texts live in the source as
// UTF-8; the log gets them in the product's code page, message boxes in UTF-8.
#include <string>

namespace varok::game::logic {

// The UTF-8 text in the product's code page (windows-1251); unchanged when it does not convert.
std::string ansi(const std::string& utf8_text);
// "EXPECT: " and the text on the error log; execution goes on.
void report(const std::string& utf8_text);
// A message box (Win32 button and icon bits); the answer, or the default one headless.
int ask(const std::string& utf8_text, const std::string& caption, unsigned type);

}  // namespace varok::game::logic
