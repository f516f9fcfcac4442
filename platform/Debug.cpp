#include "platform/Debug.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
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
  // One write keeps a line whole when several threads report at once.
  ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
  (void)ignored;
}

void debug_break() {
  if (debugger_present()) std::raise(SIGTRAP);
}

}  // namespace platform
