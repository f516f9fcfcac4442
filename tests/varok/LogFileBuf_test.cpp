/*
 * Checks the stream buffer behind the log: how it puts prefixes before lines and indents
 * continuations, when it passes text on to the file, and which file it ends up writing. Text
 * collects in the buffer until a flush, a full buffer, a change of category or level, or a change
 * of file sends it on, and the first such write creates the file. Most tests drive a LogFileBuf
 * through a std::ostream and call begin_line before the text. Others go through LogStream,
 * LogCategory and LogLine, with the filters opened so that no line is held back. The results are
 * read back from files in a scratch folder.
 */
#include "src/varok/LogFileBuf.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "src/varok/Log.h"
#include "varok/LogTestSupport.h"

namespace varok {
namespace {

// The mode of a normal log: writing to a file started anew.
constexpr int kWrite = File::out | File::trunc;

class LogFileBufTest : public ::testing::Test {
 protected:
  std::string path(const char* name) const { return m_scratch.file(name); }
  std::string text(const char* name) const { return test::read_text(path(name)); }

  // Destroyed after the locals of the test body, so the buffers have closed their files before the
  // folder is removed.
  test::ScratchFolder m_scratch;
};

// Level 0 adds "error: ", level 1 adds "warning: " and level 2 adds nothing. A null name leaves
// out the brackets, while an empty one keeps them as "[]".
TEST_F(LogFileBufTest, PrefixNamesTheCategoryAndTheLevel) {
  struct Case {
    const char* name;
    int level;
    const char* prefix;
  } cases[] = {
      {"exception", 0, "[exception] error: "},
      {"varok.io", 1, "[varok.io] warning: "},
      {"Core.Profiles", 2, "[Core.Profiles] "},
      {"", 2, "[] "},
      {"", 0, "[] error: "},
      {nullptr, 1, "warning: "},
      {nullptr, 2, ""},
  };
  LogFileBuf buffer;
  for (const Case& c : cases) {
    buffer.begin_line(c.name, c.level, 0);
    EXPECT_EQ(buffer.prefix(), c.prefix) << (c.name ? c.name : "(null)") << " " << c.level;
  }
}

TEST_F(LogFileBufTest, ContinuationLinesAlignUnderTheText) {
  LogStream sink(path("a.log").c_str(), kWrite);
  LogCategory category(sink, log_error_bit);
  test::OpenFilters open;
  LogLine line = category.begin_named_line("exception", 0);
  line << "first\nsecond\n\nthird";
  line.end();
  // "[exception] error: " is 19 characters long: 11 for the bracketed name, 6 for "error:" and two
  // spaces. The empty line in the middle gets the indent too.
  const std::string indent(19, ' ');
  EXPECT_EQ(text("a.log"), "[exception] error: first\n" + indent + "second\n" + indent + "\n" +
                               indent + "third\n");
}

// The indent, 11 characters for "[a] error: ", belongs to the first text after a line end, even
// when a flush lies between them. The flush after "y" ends no line, so "z" follows directly.
TEST_F(LogFileBufTest, TextAfterAFlushedLineEndIsIndented) {
  LogFileBuf buffer(path("c.log").c_str(), kWrite);
  std::ostream out(&buffer);
  buffer.begin_line("a", 0, 0);
  out << "x\n" << std::flush;
  out << "y" << std::flush << "z\n" << std::flush;
  EXPECT_EQ(text("c.log"), "[a] error: x\n           yz\n");
}

// The stream itself is not flushed here, so whatever is in the file was sent there by begin_line.
// Lines with the same name and level share one prefix, and the second is indented below the first.
TEST_F(LogFileBufTest, FlushesWhenNameOrLevelChanges) {
  LogFileBuf buffer(path("f.log").c_str(), kWrite);
  std::ostream out(&buffer);
  buffer.begin_line("a", 2, 0);
  out << "one\n";
  EXPECT_FALSE(test::exists(path("f.log")));  // the file is made by the first flush
  buffer.begin_line("a", 2, 5);                // same name and level: kept together
  out << "two\n";
  EXPECT_FALSE(test::exists(path("f.log")));
  buffer.begin_line("b", 2, 0);
  EXPECT_EQ(text("f.log"), "[a] one\n    two\n");
  out << "three\n";
  buffer.begin_line("b", 1, 0);
  EXPECT_EQ(text("f.log"), "[a] one\n    two\n[b] three\n");
  out << "four\n";
  buffer.begin_line(nullptr, 1, 0);  // an absent name counts as empty, which "b" is not
  EXPECT_EQ(text("f.log"), "[a] one\n    two\n[b] three\n[b] warning: four\n");
}

TEST_F(LogFileBufTest, FullBufferIsWrittenWithoutBreakingTheLine) {
  LogFileBuf buffer(path("big.log").c_str(), kWrite);
  std::ostream out(&buffer);
  buffer.begin_line("big", 2, 0);
  const std::string long_text(10000, 'x');
  out << long_text;
  // Two full loads of buffer_size - 2 characters have gone out, and the rest of the 10000 waits
  // for the flush. The prefix is counted once, because a full buffer does not begin a new line.
  EXPECT_EQ(text("big.log").size(), std::string("[big] ").size() + 2 * (LogFileBuf::buffer_size - 2));
  out << '\n' << std::flush;
  EXPECT_EQ(text("big.log"), "[big] " + long_text + "\n");
}

// The product's windows-1251 lines and the UTF-8 ones alike reach the file as UTF-8, also where a
// full buffer cuts a UTF-8 letter in two.
TEST_F(LogFileBufTest, TheFileIsWrittenInUtf8) {
  LogFileBuf buffer(path("ru.log").c_str(), kWrite);
  std::ostream out(&buffer);
  buffer.begin_line("ru", 2, 0);
  // "размер" in windows-1251, then in UTF-8.
  out << "\xF0\xE0\xE7\xEC\xE5\xF0 \xD1\x80\xD0\xB0\n" << std::flush;
  EXPECT_EQ(text("ru.log"), "[ru] \xD1\x80\xD0\xB0\xD0\xB7\xD0\xBC\xD0\xB5\xD1\x80 \xD1\x80\xD0\xB0\n");
  // A letter takes two bytes, so shifting the text by one byte makes the buffer's end fall inside
  // a letter in one of the two rounds, whatever the buffer size. The null name and level 2 give an
  // empty prefix, which would otherwise move the cut as well.
  for (size_t shift = 0; shift < 2; ++shift) {
    SCOPED_TRACE(shift);
    LogFileBuf cut(path("cut.log").c_str(), kWrite);
    std::ostream cut_out(&cut);
    cut.begin_line(nullptr, 2, 0);
    std::string letters(shift, 'x');
    while (letters.size() < 3 * LogFileBuf::buffer_size) letters += "\xD0\xB6";  // "ж" in UTF-8
    cut_out << letters << '\n' << std::flush;
    EXPECT_EQ(text("cut.log"), letters + "\n");
  }
}

// A stream without a file turns bad at the first write. One opened just for reading has a name but
// must not create the file, not even on a flush.
TEST_F(LogFileBufTest, SinkWithoutOutRefusesEveryWrite) {
  LogStream no_file;
  no_file << "lost";
  EXPECT_TRUE(no_file.bad());
  EXPECT_EQ(log_stream_file_name(no_file), "");

  LogStream reading(path("r.log").c_str(), File::in);
  reading << "lost" << std::flush;
  EXPECT_FALSE(test::exists(path("r.log")));
}

// Without a name the mode is set to 0 whatever was passed, and a null name is treated like an
// empty one.
TEST_F(LogFileBufTest, SetFileKeepsTheModeOnlyWithAName) {
  LogFileBuf buffer(path("s.log").c_str(), kWrite);
  EXPECT_EQ(buffer.open_mode(), kWrite);
  buffer.set_file("", kWrite);
  EXPECT_EQ(buffer.file_name(), "");
  EXPECT_EQ(buffer.open_mode(), 0);
  buffer.set_file(nullptr, kWrite);
  EXPECT_EQ(buffer.open_mode(), 0);
}

// The text was meant for the file in use when it was written, so set_file flushes before it
// switches. After the switch, begin_line writes a prefix again although name and level are
// unchanged.
TEST_F(LogFileBufTest, SetFileSendsBufferedTextToTheOldFile) {
  LogFileBuf buffer(path("old.log").c_str(), kWrite);
  std::ostream out(&buffer);
  buffer.begin_line("a", 2, 0);
  out << "before\n";
  buffer.set_file(path("new.log").c_str(), kWrite);
  buffer.begin_line("a", 2, 0);
  out << "after\n" << std::flush;
  EXPECT_EQ(text("old.log"), "[a] before\n");
  EXPECT_EQ(text("new.log"), "[a] after\n");
}

TEST_F(LogFileBufTest, PreviousRunIsKeptAsPrev) {
  test::write_text(path("x.log"), "last run\n");
  test::write_text(path("x.prev.log"), "older run\n");
  {
    LogFileBuf buffer(path("x.log").c_str(), kWrite);
    std::ostream out(&buffer);
    buffer.begin_line("a", 2, 0);
    out << "this run\n" << std::flush;
  }
  EXPECT_EQ(text("x.log"), "[a] this run\n");
  EXPECT_EQ(text("x.prev.log"), "last run\n");
}

// The first buffer keeps its file open between flushes, which is why the second cannot take the
// name and why "first again" still lands in x.log.
TEST_F(LogFileBufTest, SecondWriterOfTheSameNameGetsANumberedFile) {
  LogFileBuf first(path("x.log").c_str(), kWrite);
  LogFileBuf second(path("x.log").c_str(), kWrite);
  std::ostream first_out(&first);
  std::ostream second_out(&second);
  first.begin_line("a", 2, 0);
  first_out << "first\n" << std::flush;
  second.begin_line("a", 2, 0);
  second_out << "second\n" << std::flush;
  first_out << "first again\n" << std::flush;
  EXPECT_EQ(text("x.log"), "[a] first\n    first again\n");
  EXPECT_EQ(text("x_1.log"), "[a] second\n");
  // file_name() keeps the name that was asked for, not the numbered one in use.
  EXPECT_EQ(second.file_name(), path("x.log"));
}

// Whoever wants to read the log back needs readable_path(). It equals the requested name until a
// file is opened and then leads to the one really written, here the file holding "two".
TEST_F(LogFileBufTest, ReadablePathReachesTheFileActuallyWritten) {
  LogFileBuf first(path("y.log").c_str(), kWrite);
  LogFileBuf second(path("y.log").c_str(), kWrite);
  EXPECT_EQ(second.readable_path(), path("y.log"));  // nothing opened yet
  for (LogFileBuf* buffer : {&first, &second}) {
    std::ostream out(buffer);
    buffer->begin_line("a", 2, 0);
    out << (buffer == &first ? "one\n" : "two\n") << std::flush;
  }
  EXPECT_EQ(test::read_text(second.readable_path()), "[a] two\n");
}

// Threads share the category and its sink, so a LogLine has to keep other writers out from
// begin_named_line to end(). Mixed lines would lose their prefix or change the count of 4 * 200 =
// 800.
TEST_F(LogFileBufTest, LinesOfSeveralThreadsStayWhole) {
  // Created before the threads start and destroyed after they are joined, so the filters do not
  // change while lines are being written.
  test::OpenFilters open;
  {
    LogStream sink(path("threads.log").c_str(), kWrite);
    LogCategory category(sink, log_warning_bit);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&category, t] {
        for (int i = 0; i < 200; ++i) {
          LogLine line = category.begin_named_line(t % 2 ? "odd" : "even", 0);
          line << "thread " << t << " line " << i;
          line.end();
        }
      });
    for (std::thread& thread : threads) thread.join();
  }
  std::istringstream lines(text("threads.log"));
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    EXPECT_TRUE(line.starts_with("[odd] warning: thread ") ||
                line.starts_with("[even] warning: thread "))
        << line;
  }
  EXPECT_EQ(count, 800);
}

}  // namespace
}  // namespace varok
