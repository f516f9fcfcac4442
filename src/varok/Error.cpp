/*
 * Turns failures into log entries, message boxes and exceptions. A hard error passes through
 * report_at(), which stores the place, asks the user if the assertion dialog is enabled, and logs;
 * unless that ends the process, the exception is then thrown whatever the answer. The dialog is
 * built on report_error(), which quotes recent log lines and turns its own exceptions into a log
 * entry and a return code. Descriptions are written piece by piece into caller buffers and cut to
 * fit. The last place and the dialog's nesting depth are shared between threads, each under its
 * own lock.
 */
#include "src/varok/Error.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <typeinfo>

#include "platform/Debug.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "src/varok/File.h"
#include "src/varok/Log.h"
#include "src/varok/LogFileBuf.h"

namespace varok {

bool assertion_dialog_enabled = false;

namespace {

// Copies as much of the text as fits with its terminator; returns the characters copied.
size_t copy_cut(char* buffer, size_t size, std::string_view text) {
  // The size must be at least 1, or size - 1 wraps around. With size 8, a text of 9 characters is
  // cut to 7 plus the terminator.
  size_t n = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return n;
}

struct LastPlace {
  std::mutex lock;
  ReportedPlace place;
};

LastPlace& last_place() {
  // Allocated once and never deleted, so a report raised while static objects are being destroyed
  // still finds a live lock.
  static auto* last = new LastPlace;
  return *last;
}

std::string location_text(const SourcePlace& place) {
  std::ostringstream out;
  format_location(out, place);
  return out.str();
}

template <class E>
[[noreturn]] void report_and_throw(const SourcePlace& place, const std::string& message) {
  // A true result only adds a stop in the debugger; the throw below follows in either case.
  if (report_at(place, E(message))) platform::debug_break();
  throw E(message);
}

int box_type(int button_code) {
  unsigned type = platform::kMbIconError | platform::kMbTopmost | platform::kMbSetForeground;
  if (button_code == report_retry_cancel)
    type |= platform::kMbRetryCancel;
  else if (button_code == report_abort_retry_ignore)
    type |= platform::kMbAbortRetryIgnore | platform::kMbDefButton2;
  else
    type |= platform::kMbOk;
  return static_cast<int>(type);
}

int box_result(int answer) {
  switch (answer) {
    case platform::kIdAbort:
    case platform::kIdCancel:
      return 1;
    case platform::kIdRetry:
    case platform::kIdTryAgain:
      return 2;
    case platform::kIdIgnore:
    case platform::kIdContinue:
      return 4;
    default:
      return 0;
  }
}

// Reads a file byte by byte over a chunk buffer.
class ChunkReader {
 public:
  explicit ChunkReader(File& file) : m_file(file) {}
  int get() {
    // The buffer is refilled only when used up. An empty read leaves both positions at 0, so a
    // further call tries the file again.
    if (m_pos == m_size) {
      m_size = m_file.read(m_chunk, sizeof m_chunk);
      m_pos = 0;
      if (m_size == 0) return -1;
    }
    // The cast keeps a 0xFF byte at 255, distinct from the -1 that marks the end.
    return static_cast<unsigned char>(m_chunk[m_pos++]);
  }

 private:
  File& m_file;
  char m_chunk[4096];
  size_t m_pos = 0;
  size_t m_size = 0;
};

}  // namespace

ReportedPlace last_report_place() {
  LastPlace& last = last_place();
  std::lock_guard<std::mutex> hold(last.lock);
  return last.place;
}

size_t ErrorInfo::format(char* buffer, size_t size) const {
  if (!buffer || size == 0) return 0;
  return format_base(buffer, size);
}

size_t ErrorInfo::format_base(char* buffer, size_t size) const {
  if (!buffer || size == 0) return 0;
  buffer[0] = 0;
  // The call is virtual and recursive, so the innermost link is written first and the chain must
  // not loop back on itself. The clamp keeps room for the terminator whatever an override returns.
  size_t n = m_inner ? std::min(m_inner->format(buffer, size), size - 1) : 0;
  if (m_text && *m_text) {
    int written = std::snprintf(buffer + n, size - n, " ('%s')", m_text);
    // snprintf returns the full length even when it cuts. With size 16 and n at 10, the text "abc"
    // needs 8 characters, but only 5 fit before the terminator, so n becomes 15.
    if (written > 0) n += std::min(static_cast<size_t>(written), size - n - 1);
  }
  buffer[n] = 0;
  return n;
}

size_t TextualErrorInfo::format(char* buffer, size_t size) const {
  if (!buffer || size == 0) return 0;
  size_t n = copy_cut(buffer, size, m_message ? m_message : "");
  // copy_cut() leaves at least one character of space, so the base part can still terminate the
  // text when the message fills the buffer. "i/o error" with the text "a.dat" gives "i/o error
  // ('a.dat')".
  return n + format_base(buffer + n, size - n);
}

SystemErrorInfo::SystemErrorInfo(uint32_t code, const char* text, const ErrorInfo* inner)
    : ErrorInfo(text, inner), m_code(0) {
  set_code(code);
}

void SystemErrorInfo::set_code(uint32_t code) {
  // Code 0 is resolved here and not in format(), so the object keeps the error of this moment even
  // if later calls change the thread's last error.
  m_code = code != 0 ? code : static_cast<uint32_t>(platform::last_error());
}

size_t SystemErrorInfo::format(char* buffer, size_t size) const {
  if (!buffer || size == 0) return 0;
  std::string message = platform::error_text(static_cast<int>(m_code));
  while (!message.empty() && (message.back() == '\r' || message.back() == '\n')) message.pop_back();
  size_t n = copy_cut(buffer, size, message);
  return n + format_base(buffer + n, size - n);
}

Exception::Exception() { m_message[0] = 0; }

Exception::Exception(const char* text) { copy_cut(m_message, message_size, text ? text : ""); }

Exception::Exception(const ErrorInfo& info) {
  m_message[0] = 0;
  info.format(m_message, message_size);
}

Exception::Exception(const Exception& other) : std::exception(other) {
  std::memcpy(m_message, other.m_message, message_size);
}

Exception& Exception::operator=(const Exception& other) {
  std::exception::operator=(other);
  // Self-assignment is skipped because memcpy must not be given overlapping memory.
  if (this != &other) std::memcpy(m_message, other.m_message, message_size);
  return *this;
}

Exception::~Exception() = default;

const char* Exception::what() const noexcept {
  // The text is filled on demand because a virtual call from the base constructor would not reach
  // a derived describe(). Once filled, it is returned as it is by later calls.
  if (!m_message[0]) {
    try {
      describe(m_message, message_size);
    } catch (...) {
      // Without memory for the type name the message stays empty; what() must not throw.
      m_message[0] = 0;
    }
  }
  return m_message;
}

void Exception::describe(char* buffer, size_t size) const {
  if (!buffer || size == 0) return;
  copy_cut(buffer, size, readable_type_name(*this));
}

std::string readable_type_name(const std::exception& e) {
  const char* mangled = typeid(e).name();
  int status = 0;
  // The demangler allocates its result with malloc, hence the free below, which also accepts null.
  // When demangling fails the raw name is used.
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  return name;
}

void format_location(std::ostream& out, const SourcePlace& place) {
  if (place.file && *place.file) out << place.file << '(' << place.line << ") : ";
  if (place.function && *place.function) out << place.function << " : ";
}

bool report_at(const SourcePlace& place, const std::exception& e) {
  {
    // The lock is held only for this block. The dialog and the logging below may take long or
    // raise another report on this thread, which would block for good on this non-recursive mutex.
    LastPlace& last = last_place();
    std::lock_guard<std::mutex> hold(last.lock);
    last.place.file = place.file ? place.file : "";
    last.place.line = place.line;
    last.place.function = place.function ? place.function : "";
  }
  // With the dialog disabled the decision is 1, to go on. A decision to abort is carried out only
  // after the log entry is written.
  int decision = assertion_dialog_enabled ? show_assertion_message(place, e.what()) : 1;
  LogLine line = log_exception().begin_line();
  if (line.active()) {
    line << readable_type_name(e) << '\n'
         << "    " << location_text(place) << '\n'
         << "    " << e.what();
    line.end();
  }
  if (decision == 0) return true;
  if (decision == 1) return false;
  std::abort();
}

void throw_logic_error(const SourcePlace& place, const std::string& message) {
  report_and_throw<std::logic_error>(place, message);
}

void throw_domain_error(const SourcePlace& place, const std::string& message) {
  report_and_throw<std::domain_error>(place, message);
}

void throw_runtime_error(const SourcePlace& place, const std::string& message) {
  report_and_throw<std::runtime_error>(place, message);
}

void throw_exception(const char* text) { throw Exception(text); }

void expect_failed(const char* expression) {
  LogLine line = log_unnamed_error().begin_line_with_text("EXPECT: ");
  line << (expression ? expression : "");
  line.end();
}

void report_data_fault(const std::string& text) {
  LogLine line = log_unnamed_error().begin_line_with_text(text);
  line.end();
  platform::debug_output(text + "\n");
}

std::string recent_log_entries(const std::string& path) {
  constexpr size_t slots = 10;
  constexpr size_t slot_size = 258;
  // Opening the log to read it must not log into it.
  LogQuietScope quiet;
  File file;
  if (path.empty() || !file.open(path, File::in)) return {};

  std::string ring[slots];
  size_t slot = 0;
  ChunkReader reader(file);
  for (;;) {
    // The slot being filled is the newest entry, and the one after it is the oldest. Clearing it
    // on entry drops the line from ten lines earlier.
    std::string& text = ring[slot];
    text.clear();
    bool got_any = false;
    bool too_long = false;
    int c;
    while ((c = reader.get()) != -1 && c != '\n') {
      got_any = true;
      // Tested only when a further character arrives, so a line of exactly 258 characters followed
      // by a line end still fits.
      if (text.size() == slot_size) {
        too_long = true;
        break;
      }
      text += static_cast<char>(c);
    }
    // A line that does not fit ends the collection and is shown cut, as the newest.
    if (too_long) break;
    if (c == -1) {
      // The read that meets the end of the file fails and leaves its slot empty, so at most
      // nine lines are shown.
      if (got_any) {
        slot = (slot + 1) % slots;
        ring[slot].clear();
      }
      break;
    }
    slot = (slot + 1) % slots;
  }

  std::string lines;
  for (size_t i = 1; i <= slots; ++i) {
    const std::string& text = ring[(slot + i) % slots];
    if (text.empty()) continue;
    lines += text;
    lines += '\n';
  }
  return lines;
}

int report_error(const char* text, const char* caption, int button_code, void* owner,
                 const char* extra_text) {
  (void)owner;  // boxes have no owner window here
  // Whatever is thrown while the box is built or shown ends as a log entry and the result 1, so a
  // caller that is already handling a failure does not get a second one.
  try {
    std::string box;
    if (text && *text) {
      box += text;
      box += "\n\n";
    }
    if (log_unnamed_information_bound()) {
      LogStream& sink = default_log_stream();
      std::string name = log_stream_file_name(sink);
      // A sink whose file could not be created has no entries to quote.
      if (!name.empty()) {
        box += "Recent log entries (\"";
        box += name;
        box += "\"):\n";
        box += recent_log_entries(sink.buffer().readable_path());
      }
    }
    if (extra_text) box += extra_text;
    int answer = platform::message_box(box, caption ? caption : "Error",
                                       static_cast<unsigned>(box_type(button_code)));
    return box_result(answer);
  } catch (const std::exception& e) {
    LogLine line = log_unnamed_error().begin_line_with_text(
        "v::report_error() failed with std::exception: ");
    line << e.what();
    line.end();
  } catch (...) {
    LogLine line = log_unnamed_error().begin_line_with_text("v::report_error() failed");
    line.end();
  }
  return 1;
}

int report_exception(const std::exception& e, int button_code, void* owner,
                     const char* extra_text) {
  // The temporary name lives until the full expression ends, so its pointer stays valid throughout
  // the call.
  return report_error(e.what(), readable_type_name(e).c_str(), button_code, owner, extra_text);
}

int show_assertion_message(const SourcePlace& place, const char* message) {
  static auto* dialog_lock = new std::recursive_mutex;
  static int nesting = -1;
  // The mutex is recursive so that a failure raised by the dialog's own thread can enter again and
  // be seen as nested; other threads wait until the dialog is closed.
  std::lock_guard<std::recursive_mutex> hold(*dialog_lock);
  // The depth starts at -1: the first entry makes it 0 and shows the dialog, a nested one makes it
  // 1 and only logs. Each way out must decrement it, or later dialogs would be taken as nested.
  if (++nesting != 0) {
    // A failure raised while the dialog is shown only logs.
    --nesting;
    LogLine line = log_assertion_error().begin_line_with_text("Nested failed assertion: \n");
    line << "    " << location_text(place) << (message ? message : "");
    line.end();
    return 1;
  }
  int result;
  try {
    std::string details;
    if (place.file && *place.file) details += std::string("File:     ") + place.file + '\n';
    if (place.line != 0) details += "Line:     " + std::to_string(place.line) + '\n';
    if (place.function && *place.function)
      details += std::string("Function: ") + place.function + '\n';
    details +=
        "\nPress 'Abort'  to stop program execution\nPress 'Retry'  to debug program\n"
        "Press 'Ignore' to continue program execution\n";
    int answer = report_error(message, "Assertion failed!", report_abort_retry_ignore, nullptr,
                              details.c_str());
    // Ignore (4) becomes 1, go on; Retry (2) becomes 0, break into the debugger. Everything else
    // becomes 2, abort, including the 1 that report_error() returns when it fails itself.
    result = answer == 4 ? 1 : answer == 2 ? 0 : 2;
  } catch (...) {
    LogLine line = log_assertion_error().begin_line_with_text("\n    ");
    line << location_text(place) << "\n    Unexpected exception within v::show_assertion_message()";
    line.end();
    result = 2;
  }
  --nesting;
  return result;
}

}  // namespace varok
