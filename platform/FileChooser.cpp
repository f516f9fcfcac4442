/*
 * Holds one process-wide handler under a mutex and forwards requests for files to it, a counter
 * telling installations apart.
 */
#include "platform/FileChooser.h"

#include <mutex>
#include <utility>

#include "platform/Debug.h"

namespace platform {
namespace {

std::mutex g_chooser_mutex;
FileChooserHandler g_chooser_handler;
FileChooserToken g_chooser_token = 0;

}  // namespace

std::optional<std::vector<std::string>> choose_files(std::string_view title,
                                                     const std::vector<std::string>& extensions) {
  FileChooserHandler handler;
  {
    std::lock_guard<std::mutex> lock(g_chooser_mutex);
    // Copied so that the call below runs unlocked: a handler that installs or clears a chooser
    // would otherwise deadlock on this mutex.
    handler = g_chooser_handler;
  }
  if (handler) return handler(title, extensions);
  std::string line = "[file chooser] ";
  line.append(title);
  line += ": nobody to choose, cancelled\n";
  debug_output(line);
  return std::nullopt;
}

FileChooserToken set_file_chooser_handler(FileChooserHandler handler) {
  std::lock_guard<std::mutex> lock(g_chooser_mutex);
  g_chooser_handler = std::move(handler);
  // Counts empty handlers too, so every earlier token goes stale.
  return ++g_chooser_token;
}

void clear_file_chooser_handler(FileChooserToken token) {
  std::lock_guard<std::mutex> lock(g_chooser_mutex);
  // After installations 1 and 2, clearing with 1 changes nothing.
  if (token == g_chooser_token) g_chooser_handler = nullptr;
}

}  // namespace platform
