/*
 * Opens, reads, writes, seeks and closes system files through the platform layer, and adds the
 * mode rules and text-mode reading on top. AbstractFile::open calls open_normal, which File routes
 * to its three-argument open, and records the mode once that succeeds; a nonzero mode is what
 * counts as open. Reads and writes then work on m_handle, and a failed system call leaves its code
 * in m_error for error_info. The free functions at the end work on paths and need no File.
 */
#include "src/varok/File.h"

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/FileSystem.h"
#include "src/varok/Error.h"
#include "src/varok/Folder.h"
#include "src/varok/Log.h"

namespace varok {
namespace {

// File.h spells out its own invalid value, while the code below compares handles with either
// constant, so the two must stay equal.
static_assert(File::invalid_handle == platform::kInvalidFile);

constexpr char text_end = 26;
constexpr char carriage_return = 13;
constexpr char line_feed = 10;

// The platform arguments that access_of derives from an open mode, for example out | trunc |
// binary gives write access with CreateAlways.
struct Access {
  unsigned access = 0;
  platform::Disposition disposition = platform::Disposition::OpenExisting;
};

// The access and disposition of an open mode (ate and binary do not count); false for a
// combination that has no meaning.
bool access_of(int mode, Access& result) {
  using platform::Disposition;
  const int in = AbstractFile::in, out = AbstractFile::out, app = AbstractFile::app,
            trunc = AbstractFile::trunc;
  // ate and binary are masked off first because they do not affect how the system opens the file.
  // A mode such as in | app or trunc alone matches no case and makes the open fail before the
  // system is asked.
  switch (mode & ~(AbstractFile::ate | AbstractFile::binary)) {
    case in: result = {platform::kAccessRead, Disposition::OpenExisting}; return true;
    case out:
    case out | app: result = {platform::kAccessWrite, Disposition::OpenAlways}; return true;
    case out | trunc: result = {platform::kAccessWrite, Disposition::CreateAlways}; return true;
    case in | out:
    case in | out | trunc:
      result = {platform::kAccessRead | platform::kAccessWrite, Disposition::OpenAlways};
      return true;
    default: return false;
  }
}

// Holds the formatted message in its own array, so the text stays valid for as long as the object
// that a log line reads from.
struct ErrorText {
  char text[512];
  explicit ErrorText(const SystemErrorInfo& info) { info.format(text, sizeof text); }
};

}  // namespace

bool AbstractFile::open(std::string_view path, int mode) {
  if (!open_normal(path, mode)) return false;
  m_mode = mode;
  return true;
}

bool AbstractFile::close() {
  if (m_mode == 0 || !close_handle()) return false;
  m_mode = 0;
  return true;
}

// Counts two bytes for a line feed in text mode, where reading turned CR LF into LF: the run "a",
// LF, "b" has length 3 and extent 4. BasicFileBuf uses this to turn buffered characters back into
// file offsets.
size_t AbstractFile::text_extent(const char* begin, const char* end) const {
  if (!begin || end <= begin) return 0;
  size_t extent = static_cast<size_t>(end - begin);
  if (!(m_mode & binary))
    for (const char* p = begin; p != end; ++p)
      if (*p == line_feed) ++extent;
  return extent;
}

File::File() : m_error(std::make_unique<SystemErrorInfo>(0u)) {}

File::~File() {
  // Closed here rather than in the base: the virtual close must still reach this class.
  close();
  // close() does nothing while the mode is 0, which is the case after a direct call of the
  // three-argument open, since that records no mode. The handle is released here then.
  if (m_handle != invalid_handle) close_handle();
}

bool File::open_normal(std::string_view path, int mode) {
  return open(path, mode, attribute_normal);
}

// Opening, emptying and moving to the end succeed or fail as one: m_handle is set after the last
// step, so a failure leaves this object closed.
bool File::open(std::string_view path, int mode, unsigned /*attributes*/) {
  if (m_handle != invalid_handle) return false;
  Access access;
  if (!access_of(mode, access)) return false;

  Handle handle = platform::kInvalidFile;
  bool ok = false;
  // System calls end a path at its first zero byte, so a longer view would open a different file
  // than the one named.
  if (path.find('\0') != std::string_view::npos) {
    platform::set_last_error(EINVAL);
  } else {
    handle = platform::open_file(path, access.access, access.disposition);
    ok = handle != platform::kInvalidFile;
    // in | out and in | out | trunc share one disposition, so this step is what empties the file
    // for the second.
    if (ok && (mode & trunc)) ok = platform::set_file_end(handle, 0);
    if (ok && (mode & ate)) ok = platform::seek_file(handle, 0, 2) >= 0;
  }

  if (ok) {
    m_handle = handle;
    m_owns_handle = true;
    LogLine line = log_io_information().begin_line_at(5);
    if (line.active()) {
      line << "'" << path << "' file opened.";
      line.end();
    }
    return true;
  }

  // The code must be fetched before the handle is closed, because closing may replace the last
  // system error.
  m_error->set_code(static_cast<uint32_t>(platform::last_error()));
  if (handle != platform::kInvalidFile) platform::close_file(handle);
  // A missing file to read is an ordinary event; a file that cannot be written is not.
  LogCategory& category = (mode & in) ? log_io_warning() : log_io_error();
  LogLine line = category.begin_line_at(1);
  if (line.active()) {
    ErrorText error(*m_error);
    line << "'" << path << "' open failed: " << error.text;
    line.end();
  }
  return false;
}

bool File::attach(Handle handle, int mode) {
  if (m_handle != invalid_handle || handle == invalid_handle) return false;
  m_handle = handle;
  m_owns_handle = false;
  set_mode(mode);
  return true;
}

// The handle is forgotten even when the system close fails, so it is not closed twice. An attached
// handle is dropped without closing, which counts as success.
bool File::close_handle() {
  if (m_handle == invalid_handle) return false;
  bool ok = true;
  if (m_owns_handle) {
    ok = platform::close_file(m_handle);
    if (!ok) m_error->set_code(static_cast<uint32_t>(platform::last_error()));
  }
  m_handle = invalid_handle;
  m_owns_handle = false;
  return ok;
}

uint32_t File::size() {
  int64_t size = platform::file_size(m_handle);
  if (size < 0) {
    m_error->set_code(static_cast<uint32_t>(platform::last_error()));
    return 0;
  }
  return static_cast<uint32_t>(size);
}

int32_t File::seek(int32_t offset, int origin) {
  if (origin == 0) {
    if (offset < 0) return -1;
  } else if (origin == 2) {
    if (offset < 0) {
      // A negative offset may not reach before the start: -20 in a file of 12 bytes gives 12 < 20
      // and returns -1 with the position unchanged. This refusal leaves m_error as it was.
      int64_t size = platform::file_size(m_handle);
      if (size < 0 || size < -static_cast<int64_t>(offset)) return -1;
    }
  } else if (origin != 1) {
    return -1;
  }
  int64_t position = platform::seek_file(m_handle, offset, origin);
  if (position < 0) {
    m_error->set_code(static_cast<uint32_t>(platform::last_error()));
    return -1;
  }
  return static_cast<int32_t>(static_cast<uint32_t>(position));
}

// Call this straight after the failing step, before another system call can change the last error.
// The code is stored even when the log line is inactive.
void File::record_failure(const char* what) {
  m_error->set_code(static_cast<uint32_t>(platform::last_error()));
  LogLine line = log_io_error().begin_line();
  if (!line.active()) return;
  ErrorText error(*m_error);
  line << what << ": " << error.text;
  line.end();
}

// Binary reads return what one system read delivers. Text reads filter the bytes in place and go
// round again when a read yields nothing but a dropped CR, so 0 means the end of the text or a
// failure.
size_t File::read(void* buffer, size_t count) {
  if (count == 0) return 0;
  if (!buffer) {
    platform::set_last_error(EINVAL);
    record_failure("reading failed");
    return 0;
  }
  char* bytes = static_cast<char*>(buffer);
  for (;;) {
    int64_t got = platform::read_file(m_handle, bytes, count);
    if (got < 0) {
      record_failure("reading failed");
      return 0;
    }
    if ((mode() & binary) || got == 0) return static_cast<size_t>(got);

    const size_t n = static_cast<size_t>(got);
    size_t delivered = 0;
    bool stopped = false;
    for (size_t i = 0; i < n; ++i) {
      const char c = bytes[i];
      // With 10 bytes read and byte 26 at index 4, the seek goes back 6 bytes and the file stands
      // on that byte again.
      if (c == text_end) {
        // The text ends here: a later read meets the same byte again and delivers nothing.
        platform::seek_file(m_handle, -static_cast<int64_t>(n - i), 1);
        stopped = true;
        break;
      }
      // A CR is dropped just when an LF follows; a lone CR is delivered like other bytes.
      if (c == carriage_return) {
        if (i + 1 < n) {
          if (bytes[i + 1] == line_feed) continue;
        } else {
          // The pair may be split by the end of the read: look at the next byte and put it back.
          char next = 0;
          if (platform::read_file(m_handle, &next, 1) == 1) {
            platform::seek_file(m_handle, -1, 1);
            if (next == line_feed) continue;
          }
        }
      }
      // delivered never passes i, so compacting in place overwrites no unread byte: "a", CR, LF,
      // "b" becomes "a", LF, "b" and 3 is returned.
      bytes[delivered++] = c;
    }
    // A read of a lone CR whose LF follows delivers nothing, which a caller would take for the
    // end of the file: read on, the LF comes next.
    if (delivered > 0 || stopped) return delivered;
  }
}

// The system may accept part of the run, so the loop continues from the first unwritten byte until
// the run is done or a write fails.
const char* File::write_range(const char* begin, const char* end) {
  if (!begin || end <= begin) return begin;
  const char* p = begin;
  while (p < end) {
    // The open passes no append flag to the platform, so the move to the end is repeated before
    // each partial write.
    if (mode() & app) platform::seek_file(m_handle, 0, 2);
    int64_t written = platform::write_file(m_handle, p, static_cast<size_t>(end - p));
    if (written <= 0) {
      // A write of 0 bytes sets no error of its own and would repeat forever; it is treated as a
      // full disk so that the log has a cause.
      if (written == 0) platform::set_last_error(ENOSPC);
      record_failure("writing failed");
      break;
    }
    p += written;
  }
  return p;
}

// A result below count is the sign of failure; flush_output in FileBuf.cpp relies on that
// comparison.
size_t File::write_all(const void* data, size_t count) {
  const char* begin = static_cast<const char*>(data);
  if (!begin || count == 0) return 0;
  return static_cast<size_t>(write_range(begin, begin + count) - begin);
}

bool File::flush() {
  if (m_handle == invalid_handle) return false;
  if (platform::flush_file(m_handle)) return true;
  record_failure("flush failed");
  return false;
}

const SystemErrorInfo& File::error_info() const { return *m_error; }

bool delete_file(std::string_view path) { return platform::delete_file(path); }

// Folders created for the target remain even if the move then fails.
bool move_file(std::string_view from, std::string_view to) {
  create_path(to);
  return platform::move_file(from, to);
}

bool copy_file(std::string_view from, std::string_view to, bool overwrite) {
  create_path(to);
  return platform::copy_file(from, to, overwrite);
}

bool file_exists(std::string_view path) { return platform::file_info(path).has_value(); }

}  // namespace varok
