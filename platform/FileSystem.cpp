#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "platform/QuitSignals.h"

namespace platform {
namespace {

// True when another open file description holds the write lock of the file.
bool held_by_writer(const std::string& resolved) {
  // Non-blocking, so that a FIFO without a writer does not hold the probe up.
  int fd = ::open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);  // closing releases a lock this probe took
  return held;
}

bool fail(int code) {
  errno = code;
  return false;
}

// Opens without waiting: a FIFO without a writer (or reader) would hold open() for ever. The
// caller looks at the type in `st`, taken from the open descriptor, so nothing can be swapped in
// between; the descriptor blocks again for its reads and writes.
int open_without_waiting(const std::string& resolved, int flags, struct stat& st) {
  int fd = ::open(resolved.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    int code = errno;
    ::close(fd);
    errno = code;
    return -1;
  }
  return fd;
}

// A folder, FIFO, device or socket: never read, so that nothing blocks or runs without end.
int refuse_irregular(int fd, const struct stat& st) {
  ::close(fd);
  errno = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
  return -1;
}

bool matches_wildcard(const char* pattern, const char* name) {
  for (;; ++pattern, ++name) {
    if (*pattern == '*') {
      while (*pattern == '*') ++pattern;
      if (!*pattern) return true;
      for (; *name; ++name)
        if (matches_wildcard(pattern, name)) return true;
      return false;
    }
    if (!*pattern) return !*name;
    if (!*name) return false;
    if (*pattern != '?' && std::tolower(static_cast<unsigned char>(*pattern)) !=
                               std::tolower(static_cast<unsigned char>(*name)))
      return false;
  }
}

bool matches_windows_pattern(const std::string& pattern, const std::string& name) {
  if (pattern == "*" || pattern == "*.*") return true;
  if (matches_wildcard(pattern.c_str(), name.c_str())) return true;
  // "name.*" finds "name" as well.
  if (pattern.size() > 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0)
    return matches_wildcard(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
  return false;
}

std::optional<FileInfo> info_of(const std::string& resolved, const std::string& name) {
  struct stat lst {};
  if (::lstat(resolved.c_str(), &lst) != 0) return std::nullopt;
  FileInfo info;
  info.link = S_ISLNK(lst.st_mode);
  struct stat st = lst;
  if (info.link && ::stat(resolved.c_str(), &st) != 0) st = lst;  // a dangling link
  info.folder = S_ISDIR(st.st_mode);
  info.read_only = (st.st_mode & S_IWUSR) == 0;
  info.hidden = !name.empty() && name[0] == '.' && name != "." && name != "..";
  info.size = static_cast<int64_t>(st.st_size);
  return info;
}

std::string name_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool write_all(int fd, const char* data, size_t count) {
  while (count > 0) {
    ssize_t n = ::write(fd, data, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

bool sync_folder_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Names tried for the temporary file of one atomic write before it gives up.
constexpr int kTemporaryAttempts = 100;

bool all_digits(std::string_view text, size_t most) {
  return !text.empty() && text.size() <= most &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process whose atomic write left the temporary file `name` ("<file>.tmp<pid>", or
// "<file>.tmp<pid>.<n>" when that name was taken); 0 for any other name.
pid_t temporary_owner(std::string_view name) {
  size_t at = name.rfind(".tmp");
  if (at == std::string_view::npos || at == 0) return 0;
  std::string_view rest = name.substr(at + 4);
  std::string_view digits = rest.substr(0, rest.find('.'));
  if (!all_digits(digits, 9)) return 0;
  if (digits.size() < rest.size() && !all_digits(rest.substr(digits.size() + 1), 2)) return 0;
  return static_cast<pid_t>(std::stol(std::string(digits)));
}

}  // namespace

FileHandle open_file(std::string_view path, unsigned access, Disposition disposition) {
  std::string resolved = resolve_path(path);
  if (resolved.empty()) {
    errno = ENOENT;
    return kInvalidFile;
  }
  int flags = 0;
  if ((access & kAccessRead) && (access & kAccessWrite))
    flags |= O_RDWR;
  else if (access & kAccessWrite)
    flags |= O_WRONLY;
  else
    flags |= O_RDONLY;
  if (disposition != Disposition::OpenExisting) flags |= O_CREAT;
  struct stat st {};
  int fd = open_without_waiting(resolved, flags, st);
  if (fd < 0) return kInvalidFile;
  // Only regular files are read; a write may still go to a device such as /dev/null.
  if (S_ISDIR(st.st_mode) || ((access & kAccessRead) && !S_ISREG(st.st_mode))) return refuse_irregular(fd, st);
  if (access & kAccessWrite) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      errno = EBUSY;
      return kInvalidFile;
    }
    // Emptied only once the lock is held, so a file another handle writes keeps its content.
    if (disposition == Disposition::CreateAlways && ::ftruncate(fd, 0) != 0) {
      int code = errno;
      ::close(fd);
      errno = code;
      return kInvalidFile;
    }
  }
  return fd;
}

bool close_file(FileHandle file) {
  if (file == kInvalidFile) return fail(EBADF);
  return ::close(file) == 0;
}

int64_t read_file(FileHandle file, void* buffer, size_t count) {
  for (;;) {
    ssize_t n = ::read(file, buffer, count);
    if (n >= 0) return n;
    if (errno != EINTR) return -1;
  }
}

int64_t write_file(FileHandle file, const void* data, size_t count) {
  for (;;) {
    ssize_t n = ::write(file, data, count);
    if (n >= 0) return n;
    if (errno != EINTR) return -1;
  }
}

int64_t seek_file(FileHandle file, int64_t offset, int origin) {
  int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
  if (whence < 0) {
    errno = EINVAL;
    return -1;
  }
  off_t r = ::lseek(file, static_cast<off_t>(offset), whence);
  return r < 0 ? -1 : static_cast<int64_t>(r);
}

int64_t file_size(FileHandle file) {
  struct stat st {};
  if (::fstat(file, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool set_file_end(FileHandle file, int64_t size) {
  return ::ftruncate(file, static_cast<off_t>(size)) == 0;
}

bool flush_file(FileHandle file) { return ::fsync(file) == 0; }

int last_error() { return errno; }
void set_last_error(int code) { errno = code; }

std::string error_text(int code) {
  if (code == 0) return {};
  char buf[256];
  // The GNU strerror_r returns its text, which may not be in buf.
  const char* text = ::strerror_r(code, buf, sizeof buf);
  if (!text || std::strncmp(text, "Unknown error", 13) == 0) return {};
  return text;
}

std::optional<FileInfo> file_info(std::string_view path) {
  std::string resolved = resolve_path(path);
  if (resolved.empty()) return std::nullopt;
  return info_of(resolved, name_of(resolved));
}

bool delete_file(std::string_view path) {
  std::string resolved = resolve_path(path);
  struct stat st {};
  if (::lstat(resolved.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return fail(EISDIR);
  if (S_ISREG(st.st_mode) && held_by_writer(resolved)) return fail(EBUSY);
  return ::unlink(resolved.c_str()) == 0;
}

bool move_file(std::string_view from, std::string_view to) {
  std::string src = resolve_path(from);
  std::string dst = resolve_path(to);
  struct stat st {};
  if (::lstat(src.c_str(), &st) != 0) return false;
  if (S_ISREG(st.st_mode) && held_by_writer(src)) return fail(EBUSY);
#ifdef SYS_renameat2
  if (::syscall(SYS_renameat2, AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), 1 /*NOREPLACE*/) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // A file system without the no-replace rename: check, then rename.
  struct stat target {};
  if (::lstat(dst.c_str(), &target) == 0) return fail(EEXIST);
  return ::rename(src.c_str(), dst.c_str()) == 0;
}

bool copy_file(std::string_view from, std::string_view to, bool overwrite) {
  std::string src = resolve_path(from);
  std::string dst = resolve_path(to);
  int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st {};
  if (::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(in);
    return fail(EISDIR);
  }
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? 0 : O_EXCL);
  int out = ::open(dst.c_str(), flags, st.st_mode & 0777);
  if (out < 0) {
    int code = errno;
    ::close(in);
    return fail(code);
  }
  if (::flock(out, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(out, 0) != 0) {
    ::close(in);
    ::close(out);
    return fail(EBUSY);
  }
  char buf[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (!write_all(out, buf, static_cast<size_t>(n))) {
      ok = false;
      break;
    }
  }
  int code = errno;
  ::close(in);
  if (::close(out) != 0) ok = false;
  if (!ok) return fail(code ? code : EIO);
  return true;
}

bool make_folder(std::string_view path) { return ::mkdir(resolve_path(path).c_str(), 0777) == 0; }

bool remove_folder(std::string_view path) { return ::rmdir(resolve_path(path).c_str()) == 0; }

bool set_read_only(std::string_view path, bool read_only) {
  std::string resolved = resolve_path(path);
  struct stat st {};
  if (::stat(resolved.c_str(), &st) != 0) return false;
  mode_t mode = st.st_mode & 07777;
  mode = read_only ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
  return ::chmod(resolved.c_str(), mode) == 0;
}

std::vector<FolderEntry> list_folder(std::string_view pattern) {
  std::string resolved = resolve_path(pattern);
  size_t slash = resolved.find_last_of('/');
  std::string folder = slash == std::string::npos ? "" : resolved.substr(0, slash + 1);
  std::string mask = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
  std::vector<FolderEntry> entries;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return entries;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (!matches_windows_pattern(mask, name)) continue;
    if (auto info = info_of(folder + name, name)) entries.push_back({name, *info});
  }
  ::closedir(dir);
  auto rank = [](const std::string& n) { return n == "." ? 0 : n == ".." ? 1 : 2; };
  std::sort(entries.begin(), entries.end(), [&](const FolderEntry& a, const FolderEntry& b) {
    if (rank(a.name) != rank(b.name)) return rank(a.name) < rank(b.name);
    int c = ::strcasecmp(a.name.c_str(), b.name.c_str());
    return c != 0 ? c < 0 : a.name < b.name;
  });
  errno = 0;
  return entries;
}

bool write_file_atomically(std::string_view path, std::string_view contents, const BeforeReplace& before_replace) {
  // A program ended from outside lets this write finish, or not begin.
  const WholeFileWrite whole;
  std::string target = resolve_path(path);
  if (target.empty()) return fail(ENOENT);
  std::string old;
  // Only a regular file of the same size can already hold the contents; anything else (a FIFO
  // above all) is not opened for the comparison, and a file that grew or shrank is not read.
  struct stat before {};
  if (::stat(target.c_str(), &before) == 0 && S_ISREG(before.st_mode) &&
      static_cast<uint64_t>(before.st_size) == contents.size() &&
      read_regular_file(target, contents.size(), old) == ReadOutcome::Read && old == contents)
    return true;
  if (held_by_writer(target)) return fail(EBUSY);
  remove_stale_temporaries(target);
  // A fresh file of our own under a name no one else uses: a link or file found under the name
  // (planted, or another thread's write in progress) is neither written through nor removed.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < kTemporaryAttempts && fd < 0; ++attempt) {
    temp = target + ".tmp" + std::to_string(::getpid());
    if (attempt > 0) temp += "." + std::to_string(attempt);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = write_all(fd, contents.data(), contents.size()) && ::fsync(fd) == 0;
  int code = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    code = errno;
  }
  if (ok && before_replace) {
    try {
      ok = before_replace(temp);
    } catch (...) {
      ::unlink(temp.c_str());
      throw;
    }
    code = ok ? code : ECANCELED;
  }
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    code = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return fail(code);
  }
  sync_folder_of(target);
  return true;
}

bool replace_file(std::string_view from, std::string_view to) {
  std::string src = resolve_path(from);
  std::string dst = resolve_path(to);
  if (src.empty() || dst.empty()) return fail(ENOENT);
  if (held_by_writer(src) || held_by_writer(dst)) return fail(EBUSY);
  if (::rename(src.c_str(), dst.c_str()) != 0) return false;
  sync_folder_of(dst);
  return true;
}

bool flush_folder(std::string_view path) {
  const std::string folder = resolve_path(path);
  if (folder.empty()) return fail(ENOENT);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  const int code = errno;
  ::close(fd);
  return ok || fail(code);
}

FILE* open_stream(std::string_view path, const char* mode) {
  if (mode == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  std::string resolved = resolve_path(path);
  if (mode[0] != 'r') return std::fopen(resolved.c_str(), mode);
  struct stat st {};
  int fd = open_without_waiting(resolved, std::strchr(mode, '+') ? O_RDWR : O_RDONLY, st);
  if (fd < 0) return nullptr;
  if (!S_ISREG(st.st_mode)) {
    refuse_irregular(fd, st);
    return nullptr;
  }
  FILE* stream = ::fdopen(fd, mode);
  if (stream == nullptr) {
    int code = errno;
    ::close(fd);
    errno = code;
  }
  return stream;
}

ReadOutcome read_regular_file(std::string_view path, size_t max_bytes, std::string& out) {
  out.clear();
  struct stat st {};
  int fd = open_without_waiting(resolve_path(path), O_RDONLY, st);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadOutcome::Missing : ReadOutcome::Failed;
  ReadOutcome outcome = ReadOutcome::Read;
  if (!S_ISREG(st.st_mode)) {
    outcome = ReadOutcome::NotRegular;
  } else if (static_cast<uint64_t>(st.st_size) > max_bytes) {
    outcome = ReadOutcome::TooLarge;
  }
  if (outcome != ReadOutcome::Read) {
    int code = errno;
    ::close(fd);
    errno = code;
    return outcome;
  }
  out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) {
      int code = errno;
      ::close(fd);
      out.clear();
      errno = code;
      return ReadOutcome::Failed;
    }
    if (n == 0) break;
    // A file that grows while it is read is still held to the limit.
    if (out.size() + static_cast<size_t>(n) > max_bytes) {
      ::close(fd);
      out.clear();
      return ReadOutcome::TooLarge;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return ReadOutcome::Read;
}

int remove_stale_temporaries(std::string_view path) {
  std::string target = resolve_path(path);
  size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  std::vector<std::string> stale;
  while (dirent* entry = ::readdir(dir)) {
    pid_t pid = temporary_owner(entry->d_name);
    if (pid <= 0) continue;
    // A writer that still runs may be in the middle of its write, and so may another thread of
    // this process; their files stay.
    bool running = pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM;
    if (!running) stale.push_back(folder + "/" + entry->d_name);
  }
  ::closedir(dir);
  int removed = 0;
  for (const std::string& file : stale) {
    struct stat st {};
    // Files and links go (unlinking a link leaves what it points at alone); a folder stays.
    if (::lstat(file.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && ::unlink(file.c_str()) == 0) ++removed;
  }
  return removed;
}

std::optional<std::string> read_whole_file(std::string_view path) {
  struct stat st {};
  int fd = open_without_waiting(resolve_path(path), O_RDONLY, st);
  if (fd < 0) return std::nullopt;
  if (!S_ISREG(st.st_mode)) {
    refuse_irregular(fd, st);
    return std::nullopt;
  }
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int code = errno;
      ::close(fd);
      errno = code;
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

}  // namespace platform
