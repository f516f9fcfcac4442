#pragma once
// Counts how often a file is replaced by a rename into its name (an atomic write) from the moment
// the counter is made: the kernel's notices of its folder, read when asked.
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testing_support {

class FileReplacements {
 public:
  // The file's folder must exist.
  explicit FileReplacements(const std::filesystem::path& file) : name(file.filename().string()) {
    watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The temporary file's moves out are watched too: the kernel folds a notice into the unread
    // one before it when they are alike, and a move out always stands between two moves in.
    if (watch >= 0 && ::inotify_add_watch(watch, file.parent_path().c_str(), IN_MOVED_FROM | IN_MOVED_TO) < 0) {
      ::close(watch);
      watch = -1;
    }
  }
  ~FileReplacements() {
    if (watch >= 0) ::close(watch);
  }
  FileReplacements(const FileReplacements&) = delete;
  FileReplacements& operator=(const FileReplacements&) = delete;

  bool watching() const { return watch >= 0; }

  // The replacements since the last call (or since the counter was made).
  int count() {
    int replaced = 0;
    alignas(inotify_event) char events[64 * 1024];
    for (ssize_t got; watch >= 0 && (got = ::read(watch, events, sizeof events)) > 0;) {
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        if ((event->mask & IN_MOVED_TO) != 0 && event->len > 0 && name == event->name) ++replaced;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return replaced;
  }

 private:
  std::string name;
  int watch = -1;
};

}  // namespace testing_support
