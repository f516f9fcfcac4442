/*
 * Joins the arguments into one quoted text and keeps it in a global that a mutex guards. Readers
 * get a copy, so a later change cannot reach a line already handed out.
 */
#include "platform/CommandLine.h"

#include <mutex>

namespace platform {
namespace {

std::mutex g_command_line_mutex;
std::string g_line;

bool NeedsQuotes(const std::string& argument) {
  return argument.empty() || argument.find_first_of(" \t") != std::string::npos;
}

}  // namespace

std::string build_command_line(const std::vector<std::string>& arguments) {
  std::string line;
  // For example {"/bin/app", "a b", "-x"} becomes "/bin/app" "a b" -x, with quotes around the
  // first two.
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) line += ' ';
    // The program path is always quoted: the options start after the first space behind it.
    if (i == 0 || NeedsQuotes(arguments[i]))
      line += '"' + arguments[i] + '"';
    else
      line += arguments[i];
  }
  return line;
}

void set_command_line(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  // A null argv yields no arguments, hence an empty line.
  for (int i = 0; i < argc && argv != nullptr; ++i)
    if (argv[i] != nullptr) arguments.emplace_back(argv[i]);
  set_command_line_text(build_command_line(arguments));
}

void set_command_line_text(std::string_view line) {
  std::lock_guard lock(g_command_line_mutex);
  g_line = line;
}

std::string command_line() {
  std::lock_guard lock(g_command_line_mutex);
  return g_line;
}

}  // namespace platform
