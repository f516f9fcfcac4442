#include "src/varok/LogFileBuf.h"

#include <cstring>
#include <string_view>

#include "platform/Debug.h"
#include "platform/OpenFileAlias.h"
#include "platform/Text.h"
#include "src/varok/Folder.h"
#include "src/varok/Log.h"

namespace varok {
namespace {

// Two bytes stay free behind the put area: the character that overflowed and a terminator.
constexpr size_t put_area_size = LogFileBuf::buffer_size - 2;

}  // namespace

LogFileBuf::LogFileBuf() : m_debugger(platform::debugger_present()) {}

LogFileBuf::LogFileBuf(const char* file_name, int open_mode) : LogFileBuf() {
  set_file(file_name, open_mode);
}

LogFileBuf::~LogFileBuf() {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  flush_text();
}

void LogFileBuf::set_file(const char* file_name, int open_mode) {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  flush_text();
  if (m_file.is_open()) m_file.close();
  if (file_name && *file_name) {
    m_file_name = file_name;
    m_open_mode = open_mode;
  } else {
    m_file_name.clear();
    m_open_mode = 0;
  }
}

std::string LogFileBuf::file_name() const {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  return m_file_name;
}

int LogFileBuf::open_mode() const {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  return m_open_mode;
}

bool LogFileBuf::file_open() const {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  return m_file.is_open();
}

std::string LogFileBuf::readable_path() const {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  if (m_file.is_open()) return platform::open_file_alias(m_file.handle());
  return m_file_name;
}

std::string LogFileBuf::prefix() const {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  return m_prefix;
}

void LogFileBuf::begin_line(const char* name, int level_index, int32_t verbosity) {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  const char* text = name ? name : "";
  if (pbase() != pptr() && (level_index != m_line_level || m_line_name != text)) flush_text();
  m_line_name = text;
  m_line_named = name != nullptr;
  m_line_level = level_index;
  m_line_verbosity = verbosity;
  make_prefix();
  m_continuation_pending = false;
  m_prefix_pending = true;
}

void LogFileBuf::make_prefix() {
  m_prefix.clear();
  if (m_line_named) {
    m_prefix += '[';
    m_prefix += m_line_name;
    m_prefix += "] ";
  }
  if (m_line_level == 0)
    m_prefix += "error: ";
  else if (m_line_level == 1)
    m_prefix += "warning: ";
}

LogFileBuf::int_type LogFileBuf::overflow(int_type c) {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  if (!(m_open_mode & AbstractFile::out)) return traits_type::eof();
  if (!m_buffer) {
    m_buffer = std::make_unique<char[]>(buffer_size);
    setp(m_buffer.get(), m_buffer.get() + put_area_size);
  } else if (pptr() == epptr()) {
    flush_text(true);
  }
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int LogFileBuf::sync() {
  std::lock_guard<std::recursive_mutex> hold(m_lock);
  flush_text();
  return 0;
}

void LogFileBuf::flush_text(bool buffer_full) {
  char* const begin = pbase();
  char* const full_end = pptr();
  if (!begin || begin == full_end) return;
  // A full buffer may end inside a UTF-8 sequence: its start waits for the rest, so that the whole
  // sequence is kept rather than read as windows-1251.
  const size_t kept =
      buffer_full ? platform::unfinished_utf8_tail(std::string_view(begin, static_cast<size_t>(full_end - begin))) : 0;
  char* const end = full_end - kept;
  if (begin == end) return;
  // The file layer logs its own opens and failures; they must not land in the middle of this.
  LogQuietScope quiet;
  if (!m_file.is_open() && !m_file_name.empty()) {
    // Cleared on failure so that later flushes do not try every folder again.
    if (!open_anywhere(m_file, m_file_name, m_open_mode)) m_file_name.clear();
  }

  std::string text;
  text.reserve(static_cast<size_t>(end - begin) + m_prefix.size() * 2);
  if (m_prefix_pending) {
    text += m_prefix;
    m_prefix_pending = false;
  } else if (m_continuation_pending) {
    text.append(m_prefix.size(), ' ');
    m_continuation_pending = false;
  }
  for (const char* p = begin; p != end; ++p) {
    text += *p;
    // Continuation lines align under the text of the first line.
    if (*p == '\n' && p + 1 != end) text.append(m_prefix.size(), ' ');
  }
  if (end[-1] == '\n') m_continuation_pending = true;

  // The log is read in terminals and editors that expect UTF-8, not the product's windows-1251.
  text = platform::readable_utf8(text);
  if (m_debugger && m_line_level < 2) platform::debug_output(text);
  if (m_file.is_open()) m_file.write_all(text.data(), text.size());
  setp(begin, begin + put_area_size);
  if (kept != 0) {
    std::memmove(begin, end, kept);
    pbump(static_cast<int>(kept));
  }
}

LogStream::Sentry::Sentry(LogStream& stream)
    : m_lock(stream.buffer().lock()),
      // A line starts clean: one failed write must not silence the sink for good.
      m_sentry((stream.clear(), stream)) {}

LogStream::LogStream() : std::ostream(nullptr) { rdbuf(&m_buffer); }

LogStream::LogStream(const char* file_name, int open_mode) : std::ostream(nullptr) {
  m_buffer.set_file(file_name, open_mode);
  rdbuf(&m_buffer);
}

LogStream::~LogStream() = default;

}  // namespace varok
