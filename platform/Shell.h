#pragma once
// Handing a web address to the desktop: its opener program runs with the address as its one
// argument, never through a shell, so nothing in the address is interpreted.
#include <string>

namespace platform {

// The address of an internet shortcut file's text (its "URL=" line, any letter case); empty
// without one.
std::string shortcut_address(const std::string& text);
// Only "http://" and "https://" addresses (scheme case ignored) without control characters.
bool is_web_address(const std::string& url);
// True when the opener was started; false for a refused address or when it could not be run.
// The opener is not waited for: a browser may stay up for as long as the user likes.
bool open_web_address(const std::string& url);
// The program run to open addresses ("xdg-open" unless replaced, found through PATH); tests put
// a recorder of their own in its place. Answers the previous one.
std::string set_web_opener(const std::string& program);

}  // namespace platform
