/*
 * Checks error descriptions, exceptions, and the ways a failure is reported: the log, the message
 * box and the assertion dialog. ErrorInfo objects are chained and formatted into the text an
 * Exception carries; report_at writes type, place and message to the log, and report_error shows a
 * box that can quote the log's last lines. Three pieces of process-wide state run through it all:
 * the default log sink, the message box handler and the last reported place. The helpers redirect
 * the first two into the test and put them back, so a test that sets a handler by hand has to
 * clear it itself.
 */
#include "src/varok/Error.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "src/varok/Log.h"
#include "varok/LogTestSupport.h"

namespace varok_error_test {
// Lives outside varok and passes no message, so its description shows whether the derived type's
// full name is found.
struct StreamTrouble : varok::Exception {};
}  // namespace varok_error_test

namespace varok {
namespace {

// The filler makes a missing terminator visible: strlen would then run on through the '#'
// characters and disagree with the returned length. That length counts the characters written,
// without the terminator.
std::string formatted(const ErrorInfo& info, size_t size = 512) {
  std::string buffer(size, '#');
  size_t n = info.format(buffer.data(), size);
  EXPECT_EQ(std::strlen(buffer.c_str()), n);
  return buffer.c_str();
}

// Shows boxes to the test instead of standard error.
class BoxCapture {
 public:
  // The handler is one for the whole process and captures this object's address. Copying is
  // therefore forbidden, and the destructor must clear the handler before the address goes stale.
  // A second capture would replace the first, so the loops below create one per case.
  explicit BoxCapture(int answer = platform::kIdOk) : m_answer(answer) {
    platform::set_message_box_handler(
        [this](std::string_view shown, std::string_view title, unsigned kind) {
          ++count;
          text = shown;
          caption = title;
          type = kind;
          return m_answer;
        });
  }
  ~BoxCapture() { platform::set_message_box_handler(nullptr); }
  BoxCapture(const BoxCapture&) = delete;
  BoxCapture& operator=(const BoxCapture&) = delete;

  int count = 0;
  std::string text;
  std::string caption;
  unsigned type = 0;

 private:
  int m_answer;
};

// The default sink writes a scratch file and every filter is open.
class ReportTest : public ::testing::Test {
 protected:
  std::string log_text() const { return test::read_text(m_log); }

  // The order of these members matters: m_log is made from m_scratch and m_redirect from m_log.
  // Destruction runs backwards, so the sink leaves the log file before its folder is removed.
  test::OpenFilters m_open;
  test::ScratchFolder m_scratch;
  std::string m_log = m_scratch.file("report.log");
  test::DefaultSinkRedirect m_redirect{m_log};
};

TEST(ErrorInfo, ChainsFormatInnerFirst) {
  SystemErrorInfo system(2, "data/level.xml");
  // The chain is held by pointer, so system has to outlive stream. The innermost text comes first
  // and each outer one is appended in brackets.
  ErrorInfo stream("level stream", &system);
  EXPECT_EQ(formatted(stream), "No such file or directory ('data/level.xml') ('level stream')");
  EXPECT_STREQ(Exception(stream).what(),
               "No such file or directory ('data/level.xml') ('level stream')");

  TextualErrorInfo io("i/o error", "save.dat");
  EXPECT_EQ(formatted(io), "i/o error ('save.dat')");
  // An outer link with empty text adds nothing, not even empty brackets.
  EXPECT_EQ(formatted(ErrorInfo("", &io)), "i/o error ('save.dat')");
  EXPECT_EQ(formatted(ErrorInfo()), "");
  EXPECT_EQ(formatted(SystemErrorInfo(999999, "p")), " ('p')");  // no system text for the code
}

TEST(ErrorInfo, CutsToTheBuffer) {
  TextualErrorInfo io("i/o error", "abc");
  // The size includes the terminator: 10 holds the nine characters of "i/o error", and 15 holds
  // fourteen, which cuts the path after "('ab".
  EXPECT_EQ(formatted(io, 10), "i/o error");
  EXPECT_EQ(formatted(io, 5), "i/o ");
  EXPECT_EQ(formatted(io, 15), "i/o error ('ab");
  // A null buffer or a size of 0 gives length 0 and writes nothing; with size 0 there is not even
  // room for a terminator, so the character must stay as it was.
  EXPECT_EQ(io.format(nullptr, 10), 0u);
  char untouched = 'u';
  EXPECT_EQ(io.format(&untouched, 0), 0u);
  EXPECT_EQ(untouched, 'u');
}

// The last error is fetched at the moment of construction or of set_code(), not when the text is
// formatted. A code other than 0 is taken as given, so 5 stays 5 although the last error is still
// 2.
TEST(ErrorInfo, CodeZeroTakesTheLastError) {
  platform::set_last_error(13);
  SystemErrorInfo info;
  EXPECT_EQ(info.code(), 13u);
  platform::set_last_error(2);
  info.set_code();
  EXPECT_EQ(info.code(), 2u);
  info.set_code(5);
  EXPECT_EQ(info.code(), 5u);
}

TEST(Exception, MessageIsCutAt2047) {
  const std::string long_text(3000, 'x');
  Exception e(long_text.c_str());
  // 2047 characters and a terminator make 2048. Longer text is cut without an error, and the copy
  // carries the same cut text.
  EXPECT_EQ(std::strlen(e.what()), 2047u);
  Exception copy(e);
  EXPECT_STREQ(copy.what(), e.what());

  // The info's text is just as long, so the path in brackets falls behind the cut and is lost.
  TextualErrorInfo info(long_text.c_str(), "path");
  EXPECT_EQ(std::strlen(Exception(info).what()), 2047u);
}

TEST(Exception, EmptyMessageDescribesTheType) {
  EXPECT_STREQ(Exception().what(), "varok::Exception");
  EXPECT_STREQ(Exception(static_cast<const char*>(nullptr)).what(), "varok::Exception");
  // The derived name cannot be found while the base constructor runs, since the object's dynamic
  // type is still Exception then. It has to be worked out after construction.
  EXPECT_STREQ(varok_error_test::StreamTrouble().what(), "varok_error_test::StreamTrouble");
  EXPECT_EQ(readable_type_name(std::runtime_error("x")), "std::runtime_error");
}

TEST(Exception, ThrowExceptionCarriesTheText) {
  try {
    throw_exception("Bad header");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Bad header");
  }
}

TEST(Report, FormatLocation) {
  struct Case {
    SourcePlace place;
    const char* text;
  } cases[] = {
      {{"src/varok/gleam/gui/Skin.cpp", 12, "varok::gleam::Skin::font"},
       "src/varok/gleam/gui/Skin.cpp(12) : varok::gleam::Skin::font : "},
      {{"", 0, "f"}, "f : "},
      {{"a.cpp", 3, ""}, "a.cpp(3) : "},
      {{"", 7, ""}, ""},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    format_location(out, c.place);
    EXPECT_EQ(out.str(), c.text);
  }
}

TEST_F(ReportTest, ReportLogsTypePlaceAndMessage) {
  const SourcePlace place{"src/x.cpp", 42, "ns::f"};
  // The result tells whether to break into the debugger; with the dialog off it is false.
  EXPECT_FALSE(report_at(place, std::runtime_error("Cannot open data.xml")));
  // "[exception] error: " is 19 characters long, so the further lines start under the type name,
  // and the report adds four more blanks of its own.
  const std::string indent(19, ' ');
  EXPECT_EQ(log_text(), "[exception] error: std::runtime_error\n" + indent +
                            "    src/x.cpp(42) : ns::f : \n" + indent +
                            "    Cannot open data.xml\n");
  ReportedPlace last = last_report_place();
  EXPECT_EQ(last.file, "src/x.cpp");
  EXPECT_EQ(last.line, 42);
  EXPECT_EQ(last.function, "ns::f");
}

TEST_F(ReportTest, EmptyPlaceLeavesAnIndentedEmptyLine) {
  // The line for the place is written even when the place is empty: 19 blanks of indent and 4 of
  // the report make the 23.
  report_at(SourcePlace{}, std::runtime_error("boom"));
  EXPECT_EQ(log_text(), "[exception] error: std::runtime_error\n" + std::string(23, ' ') + "\n" +
                            std::string(19, ' ') + "    boom\n");
}

// Each function must log before it throws, since nothing after the throw runs. The exact type is
// compared, because a catch by base class would not tell a domain_error from the logic_error it
// derives from.
TEST_F(ReportTest, RaisingFunctionsLogThenThrowTheirKind) {
  struct Case {
    void (*raise)(const SourcePlace&, const std::string&);
    const std::type_info& type;
    const char* name;
  } cases[] = {
      {throw_logic_error, typeid(std::logic_error), "std::logic_error"},
      {throw_domain_error, typeid(std::domain_error), "std::domain_error"},
      {throw_runtime_error, typeid(std::runtime_error), "std::runtime_error"},
  };
  for (const Case& c : cases) {
    try {
      c.raise(VAROK_PLACE, "Cannot convert value to Int");
      ADD_FAILURE() << c.name << " did not throw";
    } catch (const std::exception& e) {
      EXPECT_EQ(typeid(e), c.type);
      EXPECT_STREQ(e.what(), "Cannot convert value to Int");
    }
    EXPECT_NE(log_text().find(std::string("[exception] error: ") + c.name + "\n"),
              std::string::npos);
  }
  EXPECT_NE(log_text().find("Error_test.cpp("), std::string::npos);
  // VAROK_PLACE takes its position where it is written, so the report names the caller and not the
  // raising function.
  EXPECT_TRUE(last_report_place().file.ends_with("Error_test.cpp"));
}

TEST_F(ReportTest, ExpectLogsTheExpressionAndGoesOn) {
  int levels = 0;
  EXPECT_TRUE(VAROK_EXPECT(levels == 0));
  // A failed expectation logs its own source text and hands the false back, so it can stand inside
  // a condition without ending the program.
  EXPECT_FALSE(VAROK_EXPECT(levels > 0));
  EXPECT_EQ(log_text(), "[] error: EXPECT: levels > 0\n");
}

TEST_F(ReportTest, AssertionDialogIsOffSoReportsOnlyLog) {
  BoxCapture box;
  EXPECT_FALSE(assertion_dialog_enabled);
  EXPECT_FALSE(report_at(VAROK_PLACE, std::logic_error("x")));
  EXPECT_EQ(box.count, 0);
}

TEST_F(ReportTest, EnabledDialogDecidesTheBreak) {
  BoxCapture box(platform::kIdRetry);
  // The switch is shared by the whole process, so it is turned off again right after the one call
  // that needs it.
  assertion_dialog_enabled = true;
  bool breaks = report_at(SourcePlace{"a.cpp", 7, "f"}, std::logic_error("broken"));
  assertion_dialog_enabled = false;
  // Retry is the answer that asks for the debugger, and it comes back as true.
  EXPECT_TRUE(breaks);
  EXPECT_EQ(box.caption, "Assertion failed!");
}

TEST(RecentLogEntries, ShowsAtMostTheNineNewestLines) {
  test::ScratchFolder scratch;
  auto lines = [](int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
  };
  struct Case {
    std::string file;
    std::string shown;
  } cases[] = {
      {lines(1, 20), lines(12, 20)},
      {lines(1, 5), lines(1, 5)},
      {lines(1, 9), lines(1, 9)},
      {lines(1, 10), lines(2, 10)},
      {lines(1, 19) + "no line end", lines(12, 19) + "no line end\n"},
      {"a\n\nb\n", "a\nb\n"},  // empty lines are not shown
      {"", ""},
  };
  for (const Case& c : cases) {
    const std::string path = scratch.file("tail.log");
    test::write_text(path, c.file);
    EXPECT_EQ(recent_log_entries(path), c.shown) << c.file;
  }
  // A missing log gives empty text and no error, as this runs while another failure is being
  // reported.
  EXPECT_EQ(recent_log_entries(scratch.file("missing.log")), "");
}

TEST(RecentLogEntries, TooLongLineEndsTheCollection) {
  test::ScratchFolder scratch;
  std::string file;
  for (int i = 1; i <= 20; ++i)
    file += (i == 15 ? std::string(300, 'L') : "line " + std::to_string(i)) + "\n";
  test::write_text(scratch.file("long.log"), file);
  std::string shown;
  for (int i = 6; i <= 14; ++i) shown += "line " + std::to_string(i) + "\n";
  shown += std::string(258, 'L') + "\n";
  EXPECT_EQ(recent_log_entries(scratch.file("long.log")), shown);

  // A line of exactly 258 characters still fits.
  test::write_text(scratch.file("fits.log"), std::string(258, 'F') + "\nlast\n");
  EXPECT_EQ(recent_log_entries(scratch.file("fits.log")), std::string(258, 'F') + "\nlast\n");
}

// Twenty lines go through the real log first, so the box is checked against what the sink has
// actually written. The message, the quoted section with the log's path and the extra text must
// follow one another in that order.
TEST_F(ReportTest, BoxQuotesTheRecentLogEntries) {
  for (int i = 1; i <= 20; ++i) {
    LogLine line = log_unnamed_information().begin_line_with_text("line ");
    line << i;
    line.end();
  }
  BoxCapture box;
  EXPECT_EQ(report_error("Cannot start.", "Vantorel41", report_ok, nullptr, "Extra text"), 0);
  std::string recent;
  for (int i = 12; i <= 20; ++i) recent += "[] line " + std::to_string(i) + "\n";
  EXPECT_EQ(box.text,
            "Cannot start.\n\nRecent log entries (\"" + m_log + "\"):\n" + recent + "Extra text");
  EXPECT_EQ(box.caption, "Vantorel41");
  // Reading the log back for the box did not log into it.
  EXPECT_EQ(recent_log_entries(m_log), recent);
}

TEST(ReportError, WithoutUnnamedInformationThereIsNoLogSection) {
  // Only a fresh process has never bound the unnamed information category.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child process can only answer through its exit code: 0 means that the category was still
  // unbound and the box text ended after the message's empty line.
  EXPECT_EXIT(
      {
        BoxCapture box;
        report_error("Text", "Caption", report_ok, nullptr, nullptr);
        bool ok = !log_unnamed_information_bound() && box.text == "Text\n\n";
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The pressed button is reduced to four results: 0 for Ok and unexpected answers, 1 for Cancel or
// Abort, 2 for Retry or Try Again, 4 for Ignore or Continue. An unknown button code, such as 5,
// shows a plain Ok box.
TEST(ReportError, ButtonsAndAnswers) {
  const unsigned common = platform::kMbIconError | platform::kMbTopmost | platform::kMbSetForeground;
  struct Case {
    int code;
    unsigned buttons;
    int answer;
    int result;
  } cases[] = {
      {report_ok, platform::kMbOk, platform::kIdOk, 0},
      {1, platform::kMbOk, platform::kIdOk, 0},
      {5, platform::kMbOk, platform::kIdOk, 0},
      {report_retry_cancel, platform::kMbRetryCancel, platform::kIdRetry, 2},
      {report_retry_cancel, platform::kMbRetryCancel, platform::kIdCancel, 1},
      {report_abort_retry_ignore, platform::kMbAbortRetryIgnore | platform::kMbDefButton2,
       platform::kIdAbort, 1},
      {report_abort_retry_ignore, platform::kMbAbortRetryIgnore | platform::kMbDefButton2,
       platform::kIdIgnore, 4},
      {report_abort_retry_ignore, platform::kMbAbortRetryIgnore | platform::kMbDefButton2,
       platform::kIdTryAgain, 2},
      {report_ok, platform::kMbOk, platform::kIdContinue, 4},
      {report_ok, platform::kMbOk, platform::kIdNo, 0},
  };
  for (const Case& c : cases) {
    BoxCapture box(c.answer);
    EXPECT_EQ(report_error("t", "c", c.code, nullptr, nullptr), c.result) << c.code;
    // The whole type is compared, so the error icon and the topmost and foreground flags must be
    // there for every set of buttons.
    EXPECT_EQ(box.type, c.buttons | common) << c.code;
  }
}

TEST(ReportError, HeadlessBoxGivesTheDefaultAnswer) {
  // No handler is set here. The second button is the default one for abort, retry and ignore, so
  // the answer is Retry, which gives 2.
  EXPECT_EQ(report_error("headless", "c", report_abort_retry_ignore, nullptr, nullptr), 2);
}

TEST(ReportError, ExceptionUsesItsTypeAsCaption) {
  BoxCapture box;
  report_exception(std::out_of_range("index 7"), report_ok, nullptr, nullptr);
  EXPECT_EQ(box.caption, "std::out_of_range");
  // rfind with position 0 tests whether the text starts this way. What follows is left open, as a
  // log section appears only if the unnamed information category is already bound.
  EXPECT_EQ(box.text.rfind("index 7\n\n", 0), 0u);
}

// Reporting an error must not raise another one. Whatever the box throws, an std::exception or a
// bare int, ends in one log line and the result 1; only the first kind has a text to add.
TEST_F(ReportTest, FailureInsideTheBoxIsLoggedAndGivesOne) {
  platform::set_message_box_handler(
      [](std::string_view, std::string_view, unsigned) -> int { throw std::runtime_error("gone"); });
  EXPECT_EQ(report_error("t", "c", report_ok, nullptr, nullptr), 1);
  platform::set_message_box_handler(
      [](std::string_view, std::string_view, unsigned) -> int { throw 5; });
  EXPECT_EQ(report_error("t", "c", report_ok, nullptr, nullptr), 1);
  platform::set_message_box_handler(nullptr);
  EXPECT_EQ(log_text(),
            "[] error: v::report_error() failed with std::exception: gone\n"
            "[] error: v::report_error() failed\n");
}

// The numbers differ from those of report_error: Ignore gives 1, Retry 0 and Abort 2.
TEST_F(ReportTest, AssertionDialogAnswers) {
  struct Case {
    int answer;
    int result;
  } cases[] = {{platform::kIdIgnore, 1}, {platform::kIdRetry, 0}, {platform::kIdAbort, 2}};
  for (const Case& c : cases) {
    BoxCapture box(c.answer);
    EXPECT_EQ(show_assertion_message(SourcePlace{"a.cpp", 7, "ns::f"}, "x > 0"), c.result);
    EXPECT_EQ(box.caption, "Assertion failed!");
    // The button set sits in the lowest four bits of the type; the mask removes the icon and the
    // other flags.
    EXPECT_EQ(box.type & 0xFu, platform::kMbAbortRetryIgnore);
    EXPECT_EQ(box.text.rfind("x > 0\n\n", 0), 0u);
    const std::string details =
        "File:     a.cpp\nLine:     7\nFunction: ns::f\n\nPress 'Abort'  to stop program "
        "execution\nPress 'Retry'  to debug program\nPress 'Ignore' to continue program "
        "execution\n";
    // Only the start and the end of the text are compared, because recent log entries may stand
    // between them.
    EXPECT_EQ(box.text.substr(box.text.size() - details.size()), details);
  }
}

TEST_F(ReportTest, NestedAssertionOnlyLogs) {
  int inner = -1;
  // The handler raises a second assertion while the first one's box is open. If that one showed a
  // box too, the handler would call itself without end.
  platform::set_message_box_handler([&](std::string_view, std::string_view, unsigned) {
    inner = show_assertion_message(SourcePlace{"b.cpp", 9, ""}, "inner");
    return platform::kIdIgnore;
  });
  EXPECT_EQ(show_assertion_message(SourcePlace{"a.cpp", 7, "f"}, "outer"), 1);
  platform::set_message_box_handler(nullptr);
  // The nested assertion answers 1, the same as Ignore, so the program goes on. It is logged with
  // its place, which ends after the line number because the function is empty.
  EXPECT_EQ(inner, 1);
  EXPECT_EQ(log_text(), "[assertion] error: Nested failed assertion: \n" + std::string(19, ' ') +
                            "    b.cpp(9) : inner\n");
}

}  // namespace
}  // namespace varok
