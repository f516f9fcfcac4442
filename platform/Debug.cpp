#include "platform/Debug.h"

#include "platform/Text.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace platform {

bool debugger_present() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("TracerPid:", 0) == 0) return std::stol(line.substr(10)) != 0;
  }
  return false;
}

void debug_output(std::string_view text) {
  if (text.empty()) return;
  // A terminal expects UTF-8, not the product's windows-1251.
  const std::string readable = readable_utf8(text);
  // One write keeps a line whole when several threads report at once.
  ssize_t ignored = ::write(STDERR_FILENO, readable.data(), readable.size());
  (void)ignored;
}

bool debug_traces_on() {
  const char* switched = std::getenv("VAROK_DEBUG_OUTPUT");
  if (switched != nullptr && std::strcmp(switched, "1") == 0) return true;
  return debugger_present();
}

void debug_trace(std::string_view text) {
  if (debug_traces_on()) debug_output(text);
}

void debug_break() {
  if (debugger_present()) std::raise(SIGTRAP);
}

}  // namespace platform
