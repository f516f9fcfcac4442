#pragma once
// The player's files that did not read and were moved out of the way of the next save. Whoever
// keeps one aside tells it here; the running application tells the player once, with where the
// copy lies, and writes it to the error log. Without an application nothing is collected: the
// reader's own report is all there is.
#include <memory>
#include <string>
#include <vector>

namespace varok::gleam {

struct DamagedFile {
  std::string path;
  // Where the file now lies; empty when it could not be moved.
  std::string aside;
  std::string reason;
};

// Any thread.
void tell_damaged_file(DamagedFile file);

// Collects what tell_damaged_file hands over while it lives; the latest made collects.
class DamagedFilesInbox {
 public:
  DamagedFilesInbox();
  ~DamagedFilesInbox();
  DamagedFilesInbox(const DamagedFilesInbox&) = delete;
  DamagedFilesInbox& operator=(const DamagedFilesInbox&) = delete;

  // What came since the last take, in order, without what was taken before (the same file at
  // the same copy).
  std::vector<DamagedFile> take();

  // Reached by tell_damaged_file.
  struct Impl;

 private:
  std::shared_ptr<Impl> m_impl;
};

// The error log's line for one file.
std::string damaged_file_log_line(const DamagedFile& file);
// What the player reads: every file and where its copy lies.
std::string damaged_files_message(const std::vector<DamagedFile>& files);
inline constexpr const char* damaged_files_caption = "Damaged files";

}  // namespace varok::gleam
