#pragma once
// The process command line as one text, the way Windows hands it to a program: the program path
// in double quotes, then every argument after a space. The program entry registers its arguments
// here; until it does, the line is empty and the program has no options (a test binary's own
// arguments never reach the application this way).
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The program path first. An argument with a space or a tab, or an empty one, is enclosed in
// double quotes as a whole, so that it stays one parameter.
std::string build_command_line(const std::vector<std::string>& arguments);

void set_command_line(int argc, const char* const* argv);
// Replaces the line as a whole (tests; "" forgets it).
void set_command_line_text(std::string_view line);
std::string command_line();

}  // namespace platform
