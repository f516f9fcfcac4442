/*
 * Reads and sets last-write times with stat and utimensat, on the path that resolve_path makes of
 * the caller's.
 */
#include "platform/FileTime.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "platform/Paths.h"

namespace platform {

std::optional<int64_t> file_modified_time(std::string_view path) {
  std::string resolved = resolve_path(path);
  if (resolved.empty()) return std::nullopt;
  struct stat st {};
  if (::stat(resolved.c_str(), &st) != 0 && ::lstat(resolved.c_str(), &st) != 0)
    return std::nullopt;
  return static_cast<int64_t>(st.st_mtim.tv_sec);
}

bool set_file_modified_time(std::string_view path, int64_t seconds) {
  std::string resolved = resolve_path(path);
  if (resolved.empty()) return false;
  struct timespec times[2] {};
  // A zeroed entry would set the access time to 1970; UTIME_OMIT tells utimensat to leave that one
  // alone.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(seconds);
  return ::utimensat(AT_FDCWD, resolved.c_str(), times, 0) == 0;
}

}  // namespace platform
