#pragma once
// The log sink: a stream buffer that prefixes each line with its category and level, indents
// continuation lines under the text, and writes whole buffers, in UTF-8, to a file opened at the
// first flush. Errors and warnings are mirrored to the debugger output when a debugger was attached.
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>

#include "src/varok/File.h"

namespace varok {

class LogFileBuf : public std::streambuf {
 public:
  static constexpr size_t buffer_size = AbstractFile::page_size;

  // Without a file: everything written is refused.
  LogFileBuf();
  LogFileBuf(const char* file_name, int open_mode);
  ~LogFileBuf() override;
  LogFileBuf(const LogFileBuf&) = delete;
  LogFileBuf& operator=(const LogFileBuf&) = delete;

  // An empty or absent name clears the name and the mode. Text still buffered goes to the old
  // file first; the new one is opened at the next flush.
  void set_file(const char* file_name, int open_mode);
  std::string file_name() const;
  int open_mode() const;
  bool file_open() const;
  // A path through which the file this buffer writes can be read back, wherever the fallbacks
  // put it; the file name while none is open.
  std::string readable_path() const;

  // Starts a line: flushes text of a line with another name or level, then builds the prefix.
  // A null name writes no "[...] " part; an empty one writes "[] ".
  void begin_line(const char* name, int level_index, int32_t verbosity);
  std::string prefix() const;

  // The sink lock; a line holds it from its beginning until its last copy goes away.
  std::recursive_mutex& lock() const { return m_lock; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  void make_prefix();
  // With `buffer_full`, an unfinished UTF-8 sequence at the end stays for the next flush.
  void flush_text(bool buffer_full = false);

  mutable std::recursive_mutex m_lock;
  bool m_debugger = false;
  File m_file;
  int m_open_mode = 0;
  std::string m_file_name;
  std::unique_ptr<char[]> m_buffer;
  // A copy, not the caller's pointer: a named line's name may be a temporary.
  std::string m_line_name;
  bool m_line_named = false;
  int m_line_level = 2;
  int32_t m_line_verbosity = 0;
  std::string m_prefix;
  bool m_prefix_pending = true;
  bool m_continuation_pending = false;
};

class LogStream : public std::ostream {
 public:
  // The stream's sentry together with a hold on the sink lock.
  class Sentry {
   public:
    explicit Sentry(LogStream& stream);
    explicit operator bool() const { return static_cast<bool>(m_sentry); }

   private:
    std::unique_lock<std::recursive_mutex> m_lock;  // before the sentry: taken first, left last
    std::ostream::sentry m_sentry;
  };

  LogStream();
  LogStream(const char* file_name, int open_mode);
  ~LogStream() override;
  LogStream(const LogStream&) = delete;
  LogStream& operator=(const LogStream&) = delete;

  LogFileBuf& buffer() { return m_buffer; }
  const LogFileBuf& buffer() const { return m_buffer; }

 private:
  LogFileBuf m_buffer;
};

}  // namespace varok
