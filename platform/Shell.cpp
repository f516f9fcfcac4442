#include "platform/Shell.h"

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace platform {

namespace {

std::mutex& OpenerMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string& Opener() {
  static std::string opener = "xdg-open";
  return opener;
}

bool StartsWithIgnoringCase(const std::string& text, const char* prefix) {
  size_t i = 0;
  for (; prefix[i] != '\0'; ++i) {
    if (i >= text.size()) return false;
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::string shortcut_address(const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 4 && StartsWithIgnoringCase(line, "url=")) return line.substr(4);
    at = end + 1;
  }
  return {};
}

bool is_web_address(const std::string& url) {
  size_t schemeLength = 0;
  if (StartsWithIgnoringCase(url, "http://")) {
    schemeLength = 7;
  } else if (StartsWithIgnoringCase(url, "https://")) {
    schemeLength = 8;
  } else {
    return false;
  }
  if (url.size() == schemeLength) return false;
  for (unsigned char c : url) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

std::string set_web_opener(const std::string& program) {
  std::lock_guard<std::mutex> lock(OpenerMutex());
  std::string previous = Opener();
  Opener() = program;
  return previous;
}

bool open_web_address(const std::string& url) {
  if (!is_web_address(url)) return false;
  std::string program;
  {
    std::lock_guard<std::mutex> lock(OpenerMutex());
    program = Opener();
  }
  // Everything the child needs is made before fork: only async-signal-safe calls follow it.
  char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  // The pipe closes on a successful exec and carries errno when exec fails, so the answer says
  // whether the opener really started.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return false;
  pid_t child = ::fork();
  if (child < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (child == 0) {
    // The middle process exits at once, so the opener is adopted by init and never left a
    // zombie of ours.
    pid_t opener = ::fork();
    if (opener == 0) {
      ::setsid();
      ::execvp(argv[0], argv);
      int code = errno;
      ssize_t ignored = ::write(report[1], &code, sizeof code);
      (void)ignored;
      ::_exit(127);
    }
    ::_exit(opener < 0 ? 1 : 0);
  }
  ::close(report[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int code = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &code, sizeof code);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  return got == 0;
}

}  // namespace platform
