/*
 * Decides which log lines pass, opens them on a sink and reads the settings that steer this. A
 * category's begin_line reads the settings file once per process, asks the quiet scope, the global
 * filter and then its own or the default filter, and only for a passing line lets open_line bind
 * the sink. The returned LogLine holds the sink until it is destroyed, so lines do not mix. The
 * filters and the streams made here are never destroyed, because categories keep pointers to them.
 * The logging lock comes before a sink lock; named_lock guards the map of named filters.
 */
#include "src/varok/Log.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Debug.h"
#include "src/varok/File.h"
#include "src/varok/Folder.h"
#include "src/varok/LogFileBuf.h"
#include "src/varok/Strings.h"

namespace varok {
namespace {

// What "+*" stands for, and the ceiling at which value_number stops counting.
constexpr int32_t verbosity_max = INT32_MAX;
// "-*": the level is switched off.
constexpr int32_t verbosity_off = -INT32_MAX;

// Together with std::equal_to<> this lets find take a string_view without building a std::string
// first.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
};

// The map holds its filters by value in nodes, so the pointers categories keep stay valid while
// it grows.
using NamedFilters = std::unordered_map<std::string, LogLevelFilter, NameHash, std::equal_to<>>;

// global answers to "!" and has to pass every line; fallback answers to "*", serves categories
// without a filter of their own and is the model for new named ones. named_lock covers finding and
// inserting, while the filters handed out are used after it is released.
struct FilterRegistry {
  LogLevelFilter global;
  LogLevelFilter fallback;
  std::mutex named_lock;
  NamedFilters named;
};

// Never destroyed: categories and static destructors may still log during exit.
FilterRegistry& filters() {
  static FilterRegistry* registry = new FilterRegistry;
  return *registry;
}

// Recursive because open_line holds it while default_log_stream takes it again.
std::recursive_mutex& logging_lock() {
  static auto* lock = new std::recursive_mutex;
  return *lock;
}

// Cleared by the first line begun; that line reads the ".log.ini".
std::atomic<bool> g_first_line{true};

// A depth, not a flag, so that nested quiet scopes end only with the outermost; each thread has
// its own.
thread_local int t_quiet_depth = 0;

// The index picks the entry in max_verbosity. Error wins over warning when both bits are set, and
// any other value counts as information.
int level_index_of(unsigned level_bit) {
  if (level_bit & log_error_bit) return 0;
  if (level_bit & log_warning_bit) return 1;
  return 2;
}

bool is_global_name(std::string_view name) { return name == "!" || name == "*"; }

// n - 1 without leaving the 32-bit range.
int32_t one_less(int32_t n) { return n == INT32_MIN ? INT32_MIN : n - 1; }

// A "*" value reaches the filters that exist already and so wipes what an earlier section set:
// "[*]" belongs before the named sections whose values should last.
void overwrite_named_with_default() {
  FilterRegistry& r = filters();
  std::lock_guard<std::mutex> hold(r.named_lock);
  for (auto& entry : r.named) entry.second = r.fallback;
}

// The kind nothing stands for characters without meaning; unlike a comment, it makes parse_ini
// forget a level just named.
enum class IniToken { end, header, level, value, comment, directive, nothing };

struct IniItem {
  IniToken kind = IniToken::end;
  // The section name of a header, or a value in the form value_number reads: "5", "-12", "+*" or
  // "*".
  std::string text;
  int level_index = 2;
  bool meaningless = false;  // "+=" or "-=": skipped with a warning
};

// Cuts the text into tokens and reports no errors: unknown characters come out as nothing, and at
// the end each further call gives the end again. Line breaks count as space, so a value may stand
// on the line after its level. It only views the text, which has to outlive it.
class IniReader {
 public:
  explicit IniReader(std::string_view text) : m_text(text) {}

  IniItem next() {
    skip_space();
    IniItem item;
    int c = get();
    switch (c) {
      case -1:
        return item;
      case '[':
        item.kind = IniToken::header;
        item.text = section_name();
        return item;
      // Only the lower-case first letter decides; the letters behind it are consumed unchecked.
      case 'e':
      case 'w':
      case 'i':
        // "e", "err" and "errors" all mean the error level.
        while (is_letter(peek())) get();
        item.kind = IniToken::level;
        item.level_index = c == 'e' ? 0 : c == 'w' ? 1 : 2;
        return item;
      case '=': {
        skip_space();
        char sign = 0;
        // No sign and a plus end up alike: "=5" and "=+5" both raise the limit to at least 5.
        if (peek() == '+' || peek() == '-') sign = static_cast<char>(get());
        item.kind = IniToken::value;
        item.text = value_text(sign);
        return item;
      }
      case '+':
      case '-':
        skip_space();
        // A sign at the very end of the text has no value and is reported as the end.
        if (peek() == -1) return item;
        if (peek() == '=') {
          // The sign and its "=" have no meaning; the value after them goes with them.
          get();
          skip_space();
          (void)value_text(0);
          item.kind = IniToken::nothing;
          item.meaningless = true;
          return item;
        }
        item.kind = IniToken::value;
        item.text = value_text(static_cast<char>(c));
        return item;
      // A star on its own means "+*", with no "=" needed.
      case '*':
        item.kind = IniToken::value;
        item.text = "+*";
        return item;
      case ';':
        skip_line();
        item.kind = IniToken::comment;
        return item;
      case '/':
        if (peek() == '/') {
          skip_line();
          item.kind = IniToken::comment;
          return item;
        }
        get();
        item.kind = IniToken::nothing;
        return item;
      case '#':
        while (is_letter(peek())) get();
        // Only blanks: a directive with no text must not swallow the next line.
        while (peek() == ' ' || peek() == '\t') get();
        // The directive's text is dropped, not acted on.
        skip_line();
        item.kind = IniToken::directive;
        return item;
      // A digit lands here too: a number counts only behind "=" or a sign, so the 5 of "error 5"
      // is nothing and also cancels the level.
      default:
        item.kind = IniToken::nothing;
        return item;
    }
  }

 private:
  static bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool is_digit(int c) { return c >= '0' && c <= '9'; }
  static bool is_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  }

  int peek() const {
    // The cast keeps a byte of 0xFF at 255; as a signed char it would read as -1, the mark for the
    // end.
    return m_pos < m_text.size() ? static_cast<unsigned char>(m_text[m_pos]) : -1;
  }
  int get() {
    int c = peek();
    if (c != -1) ++m_pos;
    return c;
  }
  void skip_space() {
    while (is_space(peek())) get();
  }
  // Stops in front of the line break, which the next skip_space takes.
  void skip_line() {
    while (peek() != -1 && peek() != '\n' && peek() != '\r') get();
  }

  // After the sign: "*", or the digits appended to the sign, or "*" appended when neither
  // follows (a bare "=" reads "*", which counts as 0; a bare "+" reads "+*").
  std::string value_text(char sign) {
    skip_space();
    std::string text;
    if (peek() == '*') {
      get();
      return sign == '-' ? "-*" : "+*";
    }
    if (sign) text += sign;
    if (is_digit(peek())) {
      while (is_digit(peek())) text += static_cast<char>(get());
    } else {
      text += '*';
    }
    return text;
  }

  // Returns -1 at the end of the text, where the escaped character is missing.
  int escaped() {
    int c = get();
    switch (c) {
      case 'a': return '\a';
      case 'b': return '\b';
      case 'f': return '\f';
      case 'n': return '\n';
      case 'r': return '\r';
      case 't': return '\t';
      case 'v': return '\v';
      default: return c;
    }
  }

  // A "]" ends the name even inside quotes unless it is escaped: "a\]b" is read as a]b. Leading
  // space is skipped, but space before the "]" of an unquoted name belongs to the name. A name cut
  // off by the end of the text is kept as far as it went.
  std::string section_name() {
    skip_space();
    std::string name;
    int quote = peek();
    if (quote == '"' || quote == '\'') {
      get();
      int c;
      while ((c = get()) != -1 && c != quote && c != ']') {
        if (c == '\\' && (c = escaped()) == -1) break;
        name += static_cast<char>(c);
      }
      // Only a quote still leaves the "]" to consume; taking any other character would eat
      // the start of the next token.
      if (c == quote) {
        skip_space();
        if (peek() == ']') get();
      }
      return name;
    }
    int c;
    while ((c = get()) != -1 && c != ']') {
      if (c == '\\' && (c = escaped()) == -1) break;
      name += static_cast<char>(c);
    }
    return name;
  }

  std::string_view m_text;
  size_t m_pos = 0;
};

// A lone "*" has no digits and gives 0. A saturated negative number is -INT32_MAX, the same as
// verbosity_off, so "-99999999999" switches the level off.
int32_t value_number(const std::string& text) {
  if (text == "+*") return verbosity_max;
  if (text == "-*") return verbosity_off;
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t n = 0;
  // Saturates: a number beyond the range means its end.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    n = std::min<int64_t>(n * 10 + (text[i] - '0'), verbosity_max);
  return static_cast<int32_t>(negative ? -n : n);
}

// Starting from a limit of 5: "+8" raises it to 8, "+3" leaves it, "-3" lowers it to 2, a bare "="
// sets exactly 0, and "-*" lowers it to -1.
void apply_value(LogLevelFilter& filter, unsigned mask, int32_t n) {
  if (n > 0) {
    filter.raise(mask, n);
  } else if (n == 0) {
    for (int i = 0; i < 3; ++i)
      if (mask & (1u << i)) filter.max_verbosity[i] = 0;
  } else if (n == verbosity_off) {
    filter.lower(mask, 0);
  } else {
    filter.lower(mask, -n);
  }
}

// Applies the text to the filters; returns the number of meaningless values skipped.
unsigned parse_ini(std::string_view text) {
  IniReader reader(text);
  std::string section;
  // A level narrows the mask for the next value only: with "error +5 -2" the errors are first
  // raised to at least 5, then every level is cut to at most 1.
  unsigned mask = log_all_levels;
  unsigned skipped = 0;
  for (;;) {
    IniItem item = reader.next();
    switch (item.kind) {
      case IniToken::end:
        return skipped;
      case IniToken::comment:
        // Comments do not count as tokens: "error ; note" and a value below still pick errors.
        break;
      case IniToken::header:
        section = std::move(item.text);
        // A header without values still creates its filter, as a copy of "*" at this point; a
        // category made later under that name shares it.
        if (!is_global_name(section)) log_filter_for(section);
        mask = log_all_levels;
        break;
      case IniToken::level:
        mask = 1u << item.level_index;
        break;
      case IniToken::value:
        apply_value(log_filter_for(section), mask, value_number(item.text));
        // A "!" section has no such effect: it changes the global filter alone and leaves the
        // named ones.
        if (section == "*") overwrite_named_with_default();
        mask = log_all_levels;
        break;
      case IniToken::directive:
      case IniToken::nothing:
        if (item.meaningless) ++skipped;
        mask = log_all_levels;
        break;
    }
  }
}

// Once per reading, after it, so that the line can pass; the debugger output shows it even when
// warnings are off.
void warn_skipped(const char* source, unsigned skipped, const char* failure) {
  // A failure takes the place of the count; the two are not reported together.
  if (skipped == 0 && !failure) return;
  std::string text = source;
  if (failure) {
    text += ": reading stopped: ";
    text += failure;
  } else {
    text += ": \"+=\" and \"-=\" have no meaning; ";
    text += std::to_string(skipped);
    text += skipped == 1 ? " value skipped" : " values skipped";
  }
  platform::debug_output(text + '\n');
  LogLine line = log_unnamed_warning().begin_line_with_text(text);
  line.end();
}

// Plain arrays need no destructor, so the pointers that log_file_name and log_ini_file_name return
// hold until the process ends.
struct LogFileNames {
  char log[260];
  char ini[260];
};

LogFileNames make_file_names() {
  LogFileNames names{};
  std::string base;
  FixedPath module;
  // The folder and the extension go: "/opt/app/tool.bin" leads to "tool.log" and "tool.log.ini".
  if (module_file_path(module) > 0) base = split_path(module).name.str();
  if (base.empty()) base = "_varok";
  // sizeof ".log.ini" is 9 with its final null, so at most 251 characters stay and the longer of
  // the two names just fills its 260 bytes. Shortening here keeps both names on the same base.
  base.resize(std::min(base.size(), sizeof names.ini - sizeof ".log.ini"));
  std::snprintf(names.log, sizeof names.log, "%s.log", base.c_str());
  std::snprintf(names.ini, sizeof names.ini, "%s.log.ini", base.c_str());
  return names;
}

const LogFileNames& file_names() {
  static const LogFileNames names = make_file_names();
  return names;
}

// Sinks live for the whole process: static destructors may still log.
LogStream& discarding_stream() {
  static auto* stream = new LogStream;
  return *stream;
}

LogStream& spare_discarding_stream() {
  static auto* stream = new LogStream;
  return *stream;
}

static_assert(std::is_trivially_destructible_v<LogCategory>,
              "categories are used by static destructors after their own end");

// What matters is the constructor, which creates the named filter. The list has no lock; the calls
// come from the static start-up below.
LogCategory& named_information(const char* name) {
  // Kept in a list only so that they are made at start-up; nothing reads them through it.
  static std::vector<LogCategory*>* list = new std::vector<LogCategory*>;
  list->push_back(new LogCategory(name, log_information_bit));
  return *list->back();
}

}  // namespace

// Only widens: a limit already above n stays.
void LogLevelFilter::raise(unsigned level_mask, int32_t n) {
  for (int i = 0; i < 3; ++i)
    if (level_mask & (1u << i)) max_verbosity[i] = std::max(max_verbosity[i], n);
}

// n is the first verbosity cut off, hence one less as the limit: lowering with 3 turns 5 into 2
// and leaves 1 alone.
void LogLevelFilter::lower(unsigned level_mask, int32_t n) {
  for (int i = 0; i < 3; ++i)
    if (level_mask & (1u << i)) max_verbosity[i] = std::min(max_verbosity[i], one_less(n));
}

LogLevelFilter& log_global_filter() { return filters().global; }
LogLevelFilter& log_default_filter() { return filters().fallback; }

// Creates a missing filter as a copy of the default as it is now; later changes to the default
// reach it only through a "*" section or a restored snapshot. The reference stays good after the
// lock is released because map nodes do not move and none is erased.
LogLevelFilter& log_filter_for(std::string_view name) {
  FilterRegistry& r = filters();
  if (name == "!") return r.global;
  if (name == "*") return r.fallback;
  std::lock_guard<std::mutex> hold(r.named_lock);
  auto found = r.named.find(name);
  if (found == r.named.end()) found = r.named.emplace(std::string(name), r.fallback).first;
  return found->second;
}

// Does not create, so asking for names made up at run time does not grow the map.
LogLevelFilter* log_find_filter(std::string_view name) {
  FilterRegistry& r = filters();
  if (name == "!") return &r.global;
  if (name == "*") return &r.fallback;
  std::lock_guard<std::mutex> hold(r.named_lock);
  auto found = r.named.find(name);
  return found == r.named.end() ? nullptr : &found->second;
}

// Both filters have to agree, so a named filter cannot let out more than the global one allows. A
// null own means the default filter as it is at the time of the call.
bool log_filter_passes(const LogLevelFilter* own, int level_index, int32_t verbosity) {
  FilterRegistry& r = filters();
  if (!r.global.passes(level_index, verbosity)) return false;
  return (own ? *own : r.fallback).passes(level_index, verbosity);
}

// Named filters keep their limits, but the lowered global filter holds their lines back all the
// same. This can only lower; raising takes the filters themselves or the settings text.
void log_set_global_levels(unsigned level_mask, int32_t n) {
  std::lock_guard<std::recursive_mutex> hold(logging_lock());
  log_global_filter().lower(level_mask, n);
  log_default_filter().lower(level_mask, n);
}

struct LogFilterSnapshot::Data {
  LogLevelFilter global;
  LogLevelFilter fallback;
  std::vector<std::pair<std::string, LogLevelFilter>> named;
};

LogFilterSnapshot::LogFilterSnapshot() : m_data(std::make_unique<Data>()) {
  FilterRegistry& r = filters();
  m_data->global = r.global;
  m_data->fallback = r.fallback;
  std::lock_guard<std::mutex> hold(r.named_lock);
  m_data->named.assign(r.named.begin(), r.named.end());
}

LogFilterSnapshot::~LogFilterSnapshot() = default;

void LogFilterSnapshot::restore() const {
  FilterRegistry& r = filters();
  r.global = m_data->global;
  r.fallback = m_data->fallback;
  std::lock_guard<std::mutex> hold(r.named_lock);
  // Filters made since the snapshot cannot be erased, since categories hold pointers to them; they
  // get the saved default instead. The saved ones are then written over it in place, so the order
  // of the two loops matters.
  for (auto& entry : r.named) entry.second = m_data->fallback;
  for (const auto& [name, filter] : m_data->named) r.named[name] = filter;
}

// The count belongs to the thread, so a scope has to end on the thread where it began.
LogQuietScope::LogQuietScope() { ++t_quiet_depth; }
LogQuietScope::~LogQuietScope() { --t_quiet_depth; }
bool LogQuietScope::active() { return t_quiet_depth > 0; }

// A null stream makes a silent line: each << and end() then do nothing, and callers need not ask
// first.
LogLine::LogLine(LogStream* stream, std::shared_ptr<void> sentry)
    : m_stream(stream), m_sentry(std::move(sentry)) {}

LogLine& LogLine::operator<<(const char* text) {
  // Streaming a null character pointer is undefined, so a null text writes nothing.
  if (m_stream && text) *m_stream << text;
  return *this;
}

LogLine& LogLine::operator<<(std::string_view text) {
  if (m_stream) *m_stream << text;
  return *this;
}

LogLine& LogLine::operator<<(char c) {
  if (m_stream) *m_stream << c;
  return *this;
}

LogLine& LogLine::operator<<(int value) {
  if (m_stream) *m_stream << value;
  return *this;
}

LogLine& LogLine::operator<<(unsigned value) {
  if (m_stream) *m_stream << value;
  return *this;
}

LogLine& LogLine::operator<<(long value) {
  if (m_stream) *m_stream << value;
  return *this;
}

LogLine& LogLine::operator<<(unsigned long value) {
  if (m_stream) *m_stream << value;
  return *this;
}

LogLine& LogLine::operator<<(long long value) {
  if (m_stream) *m_stream << value;
  return *this;
}

LogLine& LogLine::operator<<(unsigned long long value) {
  if (m_stream) *m_stream << value;
  return *this;
}

LogLine& LogLine::operator<<(double value) {
  if (m_stream) *m_stream << value;
  return *this;
}

// Flushes but does not release the sink; that happens when the LogLine is destroyed, so its scope
// should be short.
void LogLine::end() {
  if (!m_stream) return;
  *m_stream << '\n';
  m_stream->flush();
}

// The name is not copied and has to outlive the category. A null or empty name gets no filter of
// its own and follows the default; any other name finds or creates its filter here, before a line
// is begun. The sink stays unbound, so making a category opens no file.
LogCategory::LogCategory(const char* name, unsigned level_bit, int32_t verbosity)
    : m_sink_getter(&default_log_stream),
      m_name(name ? name : ""),
      m_filter(name && *name ? &log_filter_for(name) : nullptr),
      m_level_index(level_index_of(level_bit)),
      m_verbosity(verbosity) {}

// The sink is bound from the start and is not owned.
LogCategory::LogCategory(LogStream& sink, unsigned level_bit, int32_t verbosity)
    : m_sink(&sink), m_level_index(level_index_of(level_bit)), m_verbosity(verbosity) {}

bool LogCategory::bound() const {
  // open_line binds the sink under this lock, possibly on another thread.
  std::lock_guard<std::recursive_mutex> hold(logging_lock());
  return m_sink != nullptr;
}

LogLine LogCategory::begin_line() { return begin_line_at(m_verbosity); }

LogLine LogCategory::begin_line_at(int32_t verbosity) {
  // The exchange lets one thread in, once. The flag is down before the reading starts, so lines
  // begun during it do not start another; other threads go on without waiting for the settings.
  if (g_first_line.exchange(false)) log_read_ini();
  // A line that fails here takes no lock and leaves the log file unopened.
  if (LogQuietScope::active() || !log_filter_passes(m_filter, m_level_index, verbosity))
    return LogLine();
  return open_line(m_name, verbosity);
}

LogLine LogCategory::begin_line_with_text(std::string_view text) {
  LogLine line = begin_line();
  line << text;
  return line;
}

// For names known only at the call: the filter is looked up each time instead of kept, and a name
// without one is judged by the default filter. The category itself supplies just the level and the
// sink.
LogLine LogCategory::begin_named_line(const char* name, int32_t verbosity) {
  if (g_first_line.exchange(false)) log_read_ini();
  if (LogQuietScope::active()) return LogLine();
  {
    std::lock_guard<std::recursive_mutex> hold(logging_lock());
    if (!log_global_filter().passes(m_level_index, verbosity)) return LogLine();
  }
  const char* text = name ? name : "";
  const LogLevelFilter* own = log_find_filter(text);
  if (!(own ? *own : log_default_filter()).passes(m_level_index, verbosity)) return LogLine();
  return open_line(text, verbosity);
}

// Called once the filters have let the line pass; the first such line binds the sink. The logging
// lock ends with this method, while the sentry travels on in the LogLine and keeps the sink for it
// until the line is destroyed.
LogLine LogCategory::open_line(const char* name, int32_t verbosity) {
  std::lock_guard<std::recursive_mutex> hold(logging_lock());
  if (!m_sink && m_sink_getter) m_sink = &m_sink_getter();
  if (!m_sink) return LogLine();
  // Taken under the logging lock, so the lock order is always logging lock, then sink lock.
  auto sentry = std::make_shared<LogStream::Sentry>(*m_sink);
  m_sink->buffer().begin_line(name, m_level_index, verbosity);
  return LogLine(m_sink, std::move(sentry));
}

LogCategory& log_unnamed_error() {
  static LogCategory category(nullptr, log_error_bit);
  return category;
}

LogCategory& log_unnamed_warning() {
  static LogCategory category(nullptr, log_warning_bit);
  return category;
}

LogCategory& log_unnamed_information() {
  static LogCategory category(nullptr, log_information_bit);
  return category;
}

LogCategory& log_exception() {
  static LogCategory category("exception", log_error_bit);
  return category;
}

// This and the next two share the one filter named "varok.io" and differ in level alone, so a
// section of that name steers all three.
LogCategory& log_io_information() {
  static LogCategory category("varok.io", log_information_bit);
  return category;
}

LogCategory& log_io_warning() {
  static LogCategory category("varok.io", log_warning_bit);
  return category;
}

LogCategory& log_io_error() {
  static LogCategory category("varok.io", log_error_bit);
  return category;
}

LogCategory& log_assertion_error() {
  static LogCategory category("assertion", log_error_bit);
  return category;
}

LogCategory& log_assertion_information() {
  static LogCategory category("assertion", log_information_bit);
  return category;
}

// Its lines go through the same checks as others and then to a stream that was given no file.
LogCategory& log_discarding_information() {
  static LogCategory category(discarding_stream(), log_information_bit);
  return category;
}

LogCategory& log_spare_discarding_information() {
  static LogCategory category(spare_discarding_stream(), log_information_bit);
  return category;
}

namespace {

// The built-in categories exist from static start-up, so their named filters start as copies of
// "*" as it is then (everything passes), before the program entry switches the log off.
const bool g_builtin_categories_made = [] {
  // Each name creates a filter under exactly this spelling, "::" or "." included; a settings
  // section has to match it to the letter.
  for (const char* name :
       {"Orvik.SessionController", "Orvik.SingleSessionController", "Orvik.ScreenSystem",
        "Feldra.AnimationRenderer", "Feldra.BrushRenderer", "Feldra.PersonRenderer",
        "Feldra.PlaceRenderer", "Feldra.TipLoupeRenderer", "Feldra.DisappearanceByBrushRenderer",
        "Feldra.DisappearanceByBrushWithContourRenderer", "Feldra.ObjDisappearanceBasicRenderer",
        "Game::ObjRenderer", "Game.CompoundOutPartDrawer", "Game.ObjDrawer", "Game::ObjFireDrawer",
        "Game::ObjLightSourceDrawer", "Game.PresentationDrawer", "Game::ObjInterface",
        "Game::ObjInterfaceByObj", "Game::ObjInterfaceByPlace"})
    named_information(name);
  // Calling the accessor is enough: its static category is built on the first call.
  log_exception();
  log_io_information();
  log_io_warning();
  log_io_error();
  log_assertion_error();
  log_assertion_information();
  for (const char* name : {"ScreenSystem", "GleamWrapper.PathManager", "GleamWrapper.MessageEntry",
                           "Logic.KeysHolder", "Core.Profiles", "Core.Session_Impl_"})
    named_information(name);
  log_unnamed_error();
  log_unnamed_warning();
  log_unnamed_information();
  log_discarding_information();
  log_spare_discarding_information();
  return true;
}();

}  // namespace

// Opened on the first call, with the lock keeping other threads out until the stream is there. It
// is never destroyed, so what is written relies on LogLine::end to be flushed.
LogStream& default_log_stream() {
  std::lock_guard<std::recursive_mutex> hold(logging_lock());
  static LogStream* stream = new LogStream(log_file_name(), File::out | File::trunc);
  return *stream;
}

std::string log_stream_file_name(LogStream& stream) { return stream.buffer().file_name(); }

bool log_unnamed_information_bound() { return log_unnamed_information().bound(); }

const char* log_file_name() { return file_names().log; }
const char* log_ini_file_name() { return file_names().ini; }

// Works on top of the current filters: nothing is reset first, and logging stays on meanwhile.
void log_parse_ini(std::string_view text) {
  warn_skipped("log settings", parse_ini(text), nullptr);
}

void log_read_ini() { log_read_ini_from(log_ini_file_name()); }

// Collects the whole file before parsing, so a read that throws leaves the filters as they were. A
// file that cannot be opened is no failure here: nothing is skipped and no warning follows.
void log_read_ini_from(const char* file_name) {
  const char* source = file_name && *file_name ? file_name : "log settings";
  unsigned skipped = 0;
  std::string failure;
  {
    // The suspension sits in the global filter because each line has to pass it. This block ends
    // before warn_skipped, whose warning has to get through the same gate.
    LogLevelFilter& gate = log_global_filter();
    // Nothing the reading does is logged, and the gate always comes down again.
    struct Suspension {
      LogLevelFilter& gate;
      // Counted, so that a nested reading does not lift the outer one's suspension when it ends.
      explicit Suspension(LogLevelFilter& g) : gate(g) { ++gate.suspend_count; }
      ~Suspension() { --gate.suspend_count; }
    } suspension(gate);
    try {
      File file;
      if (file_name && *file_name && open_anywhere(file, file_name, File::in)) {
        std::string text;
        char chunk[1024];
        // The chunks are joined first because a token may lie across a border between two of them.
        for (size_t n; (n = file.read(chunk, sizeof chunk)) > 0;) text.append(chunk, n);
        skipped = parse_ini(text);
      }
    } catch (const std::exception& e) {
      failure = e.what();
    } catch (...) {
      failure = "unknown exception";
    }
  }
  warn_skipped(source, skipped, failure.empty() ? nullptr : failure.c_str());
}

}  // namespace varok
