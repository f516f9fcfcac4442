#pragma once
// Failure conventions of the core library: hard errors are reported to the log with the place
// that raised them and then thrown; soft checks ("EXPECT: ") only log; the object streams and
// factories throw varok::Exception, whose text can be built from a chain of ErrorInfo links.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <iosfwd>
#include <string>

namespace varok {

struct SourcePlace {
  const char* file = "";      // the source path as the compiler gives it; may be empty
  int32_t line = 0;           // 0 when not given
  const char* function = "";  // the qualified function name; may be empty
};

#define VAROK_PLACE (::varok::SourcePlace{__FILE__, __LINE__, __PRETTY_FUNCTION__})

// The place of the most recent report (copies of the three fields).
struct ReportedPlace {
  std::string file;
  int32_t line = 0;
  std::string function;
};
ReportedPlace last_report_place();

// Nothing in the system sets it: reports only log and never break or abort.
extern bool assertion_dialog_enabled;

// A link of a description chain; formats its inner link first, then " ('" text "')".
class ErrorInfo {
 public:
  explicit ErrorInfo(const char* text = nullptr, const ErrorInfo* inner = nullptr)
      : m_text(text), m_inner(inner) {}
  virtual ~ErrorInfo() = default;
  // Writes the zero-terminated description into buffer (size characters with the terminator);
  // returns the number of characters written.
  virtual size_t format(char* buffer, size_t size) const;

  const char* text() const { return m_text; }
  const ErrorInfo* inner() const { return m_inner; }
  void set_text(const char* text) { m_text = text; }
  void set_inner(const ErrorInfo* inner) { m_inner = inner; }

 protected:
  // The base part: the inner link, then the context text.
  size_t format_base(char* buffer, size_t size) const;

 private:
  const char* m_text;
  const ErrorInfo* m_inner;
};

// A fixed message ("i/o error") before the base part.
class TextualErrorInfo : public ErrorInfo {
 public:
  explicit TextualErrorInfo(const char* message, const char* text = nullptr,
                            const ErrorInfo* inner = nullptr)
      : ErrorInfo(text, inner), m_message(message) {}
  size_t format(char* buffer, size_t size) const override;

 private:
  const char* m_message;
};

// The system's text for an error code before the base part. Code 0 stands for the calling
// thread's last error.
class SystemErrorInfo : public ErrorInfo {
 public:
  explicit SystemErrorInfo(uint32_t code = 0, const char* text = nullptr,
                           const ErrorInfo* inner = nullptr);
  void set_code(uint32_t code = 0);
  uint32_t code() const { return m_code; }
  size_t format(char* buffer, size_t size) const override;

 private:
  uint32_t m_code;
};

class Exception : public std::exception {
 public:
  static constexpr size_t message_size = 2048;

  Exception();
  // Copied and cut to 2047 characters; an absent or empty text leaves the message empty.
  explicit Exception(const char* text);
  explicit Exception(const ErrorInfo& info);
  Exception(const Exception& other);
  Exception& operator=(const Exception& other);
  ~Exception() override;

  // The message; an empty one is first filled through describe.
  const char* what() const noexcept override;
  // The base writes the readable name of the dynamic type.
  virtual void describe(char* buffer, size_t size) const;

 protected:
  mutable char m_message[message_size];
};

// The readable name of an exception's dynamic type, namespaces included.
std::string readable_type_name(const std::exception& e);

// Logs the report on "exception"; true asks the caller to break into the debugger.
bool report_at(const SourcePlace& place, const std::exception& e);
[[noreturn]] void throw_logic_error(const SourcePlace& place, const std::string& message);
[[noreturn]] void throw_domain_error(const SourcePlace& place, const std::string& message);
[[noreturn]] void throw_runtime_error(const SourcePlace& place, const std::string& message);
// Throws varok::Exception carrying the text, without a report.
[[noreturn]] void throw_exception(const char* text);

// file "(" line ") : " when the file is not empty, then function " : " when it is not empty.
void format_location(std::ostream& out, const SourcePlace& place);

// Button codes of the error box.
inline constexpr int report_ok = 0;
inline constexpr int report_retry_cancel = 3;
inline constexpr int report_abort_retry_ignore = 7;
// Returns 0 (OK or closed), 1 (Abort or Cancel, and every failure inside), 2 (Retry or Try
// again) or 4 (Ignore or Continue). The owner window is opaque to the core library.
int report_error(const char* text, const char* caption, int button_code, void* owner,
                 const char* extra_text);
int report_exception(const std::exception& e, int button_code, void* owner,
                     const char* extra_text);
// The last lines of a log file as the error box quotes them, oldest first, each ending with a
// line end: at most the nine most recent lines; a line longer than 258 characters ends the
// collection and is shown cut, as the last one. Empty when the file cannot be read.
std::string recent_log_entries(const std::string& path);

// The assertion dialog: 0 break into the debugger, 1 go on, 2 abort.
int show_assertion_message(const SourcePlace& place, const char* message);

// A failed expectation: "EXPECT: " and the expression's text on the unnamed error category.
void expect_failed(const char* expression);

// A missing or damaged data file that the program reads past or ends on: the text goes to the
// unnamed error category and, as one line, to standard error, which shows it also while the
// log is switched off.
void report_data_fault(const std::string& text);

}  // namespace varok

// A soft check: logs the expression when it does not hold and lets the caller go on.
#define VAROK_EXPECT(expr) \
  ((expr) ? true : (::varok::expect_failed(#expr), false))
