#pragma once
// Logging by category. Nothing is logged unless the ".log.ini" beside the executable switches
// levels on; a line that does not pass costs only the filter test.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace varok {

class LogStream;

// Level selection bits; the level index is 0 error, 1 warning, 2 information.
inline constexpr unsigned log_error_bit = 1;
inline constexpr unsigned log_warning_bit = 2;
inline constexpr unsigned log_information_bit = 4;
inline constexpr unsigned log_all_levels = 7;

struct LogLevelFilter {
  int32_t suspend_count = 0;
  int32_t max_verbosity[3] = {2147483647, 2147483647, 2147483647};

  // For each selected level: maximum = max(maximum, n).
  void raise(unsigned level_mask, int32_t n);
  // For each selected level: maximum = min(maximum, n - 1).
  void lower(unsigned level_mask, int32_t n);
  bool passes(int level_index, int32_t verbosity) const {
    return suspend_count <= 0 && max_verbosity[level_index] >= verbosity;
  }
};

// "!" gates every line; "*" serves every category without a filter of its own.
LogLevelFilter& log_global_filter();
LogLevelFilter& log_default_filter();
// "!" and "*" give the two global filters; any other name its named filter, created as a copy of
// "*" when missing.
LogLevelFilter& log_filter_for(std::string_view name);
// The named filter, or null when none exists (none is created).
LogLevelFilter* log_find_filter(std::string_view name);
bool log_filter_passes(const LogLevelFilter* own, int level_index, int32_t verbosity);
void log_set_global_levels(unsigned level_mask, int32_t n);

// A copy of every filter, for code (tests above all) that changes filters and must put them back.
// Named filters created after the copy are reset to the restored "*" rather than removed, since
// categories keep pointers to them.
class LogFilterSnapshot {
 public:
  LogFilterSnapshot();
  ~LogFilterSnapshot();
  LogFilterSnapshot(const LogFilterSnapshot&) = delete;
  LogFilterSnapshot& operator=(const LogFilterSnapshot&) = delete;
  void restore() const;

 private:
  struct Data;
  std::unique_ptr<Data> m_data;
};

// While one exists, the calling thread's lines are inactive. The log's own file work (opening
// the log, reading it back for a report) runs under it, so that the file layer's lines cannot
// re-enter the sink being served.
class LogQuietScope {
 public:
  LogQuietScope();
  ~LogQuietScope();
  LogQuietScope(const LogQuietScope&) = delete;
  LogQuietScope& operator=(const LogQuietScope&) = delete;
  static bool active();
};

// A line in progress. Copies share the hold on the sink's lock, released with the last copy.
// Every write to an inactive line does nothing.
class LogLine {
 public:
  LogLine() = default;
  LogLine(LogStream* stream, std::shared_ptr<void> sentry);

  bool active() const { return m_stream != nullptr; }

  LogLine& operator<<(const char* text);
  LogLine& operator<<(std::string_view text);
  LogLine& operator<<(const std::string& text) { return *this << std::string_view(text); }
  LogLine& operator<<(char c);
  LogLine& operator<<(int value);
  LogLine& operator<<(unsigned value);
  LogLine& operator<<(long value);
  LogLine& operator<<(unsigned long value);
  LogLine& operator<<(long long value);
  LogLine& operator<<(unsigned long long value);
  LogLine& operator<<(double value);
  // Ends the line: a line feed and a flush of the stream.
  void end();

 private:
  LogStream* m_stream = nullptr;
  std::shared_ptr<void> m_sentry;
};

class LogCategory {
 public:
  // On the default sink; the filter is log_filter_for(name). A null name makes an unnamed
  // category, whose lines are prefixed "[] " and which has no filter of its own.
  LogCategory(const char* name, unsigned level_bit, int32_t verbosity = 0);
  // On an explicit sink, without a name or filter of its own.
  LogCategory(LogStream& sink, unsigned level_bit, int32_t verbosity = 0);
  LogCategory(const LogCategory&) = delete;
  LogCategory& operator=(const LogCategory&) = delete;

  LogLine begin_line();
  LogLine begin_line_at(int32_t verbosity);
  LogLine begin_line_with_text(std::string_view text);
  // Filtered by "!" and the named filter of `name` (or "*"), prefixed with `name`.
  LogLine begin_named_line(const char* name, int32_t verbosity);

  // Whether the category has its sink: always on an explicit sink, else once a line passed.
  bool bound() const;
  // Null for a category on an explicit sink; "" for an unnamed one.
  const char* name() const { return m_name; }
  int level_index() const { return m_level_index; }
  int32_t verbosity() const { return m_verbosity; }

 private:
  LogLine open_line(const char* name, int32_t verbosity);

  LogStream* m_sink = nullptr;
  LogStream& (*m_sink_getter)() = nullptr;
  const char* m_name = nullptr;
  LogLevelFilter* m_filter = nullptr;
  int m_level_index = 2;
  int32_t m_verbosity = 0;
};

// The built-in categories.
LogCategory& log_unnamed_error();        // also takes every "EXPECT: " line
LogCategory& log_unnamed_warning();
LogCategory& log_unnamed_information();
LogCategory& log_exception();            // "exception", error level
LogCategory& log_io_information();       // "varok.io"
LogCategory& log_io_warning();
LogCategory& log_io_error();
LogCategory& log_assertion_error();      // "assertion"
LogCategory& log_assertion_information();
// Categories writing into sinks without a file: everything written is discarded. The object
// streams trace into the first.
LogCategory& log_discarding_information();
LogCategory& log_spare_discarding_information();

// The default sink, created on first use (file: log_file_name(), open mode out | trunc).
LogStream& default_log_stream();
// The file name of the sink, "" when it has none (or it could not be created).
std::string log_stream_file_name(LogStream& stream);
// Whether the unnamed information category has been bound to the default sink.
bool log_unnamed_information_bound();

// The executable's name without folder and extension, then ".log" or ".log.ini"; "_varok" when
// the executable's path is unknown.
const char* log_file_name();
const char* log_ini_file_name();

// Parses the text of a ".log.ini" and applies it to the filters. A "+=" or "-=", which has no
// meaning, is skipped with one warning instead of ending the reading, so that a typo does not
// switch all logging off.
void log_parse_ini(std::string_view text);
// Reads the ".log.ini" beside the executable (once per run, from the first line begun). Never
// throws, and whatever happens the suspend count of "!" it raised is lowered again.
void log_read_ini();
// The same for a named file (through open_anywhere: a bare name is looked for beside the
// executable only).
void log_read_ini_from(const char* file_name);

}  // namespace varok
