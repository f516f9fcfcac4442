#include "src/varok/gleam/DamagedFiles.h"

#include <mutex>
#include <set>
#include <utility>

namespace varok::gleam {

struct DamagedFilesInbox::Impl {
  std::mutex mutex;
  std::vector<DamagedFile> files;
  // Told already, by path and copy: a file left where it is (a folder at its path) is found again
  // by every read of it.
  std::set<std::pair<std::string, std::string>> told;
};

namespace {

std::mutex g_inbox_mutex;
// Weak: a worker that tells while the application goes finds nothing rather than a freed inbox.
std::weak_ptr<DamagedFilesInbox::Impl> g_inbox;

}  // namespace

void tell_damaged_file(DamagedFile file) {
  std::shared_ptr<DamagedFilesInbox::Impl> inbox;
  {
    std::lock_guard<std::mutex> lock(g_inbox_mutex);
    inbox = g_inbox.lock();
  }
  if (!inbox) return;
  std::lock_guard<std::mutex> lock(inbox->mutex);
  inbox->files.push_back(std::move(file));
}

DamagedFilesInbox::DamagedFilesInbox() : m_impl(std::make_shared<Impl>()) {
  std::lock_guard<std::mutex> lock(g_inbox_mutex);
  g_inbox = m_impl;
}

DamagedFilesInbox::~DamagedFilesInbox() {
  std::lock_guard<std::mutex> lock(g_inbox_mutex);
  if (g_inbox.lock() == m_impl) g_inbox.reset();
}

std::vector<DamagedFile> DamagedFilesInbox::take() {
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  std::vector<DamagedFile> once;
  for (DamagedFile& file : m_impl->files)
    if (m_impl->told.emplace(file.path, file.aside).second) once.push_back(std::move(file));
  m_impl->files.clear();
  return once;
}

std::string damaged_file_log_line(const DamagedFile& file) {
  return "Damaged file " + file.path + ": " + file.reason +
         (file.aside.empty() ? std::string("; it could not be moved aside") : "; it is kept as " + file.aside);
}

std::string damaged_files_message(const std::vector<DamagedFile>& files) {
  std::string text = files.size() == 1 ? "A saved file could not be read. The game goes on without what it held."
                                       : "Some saved files could not be read. The game goes on without what they held.";
  for (const DamagedFile& file : files) {
    text += "\n\n" + file.path + "\n";
    text += file.aside.empty() ? "It could not be moved aside." : "A copy is kept as " + file.aside;
  }
  return text;
}

}  // namespace varok::gleam
