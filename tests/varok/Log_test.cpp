/*
 * Checks the filters that decide which log lines are written, the reader of their ini text, and
 * the categories, lines and sinks that use them. A filter holds a suspend count and a highest
 * verbosity for each of three levels; a line must pass the gate "!" and then its own named filter,
 * or "*" when it has none. Filters are shared by the whole process, so the fixture sets "!" and
 * "*" before a test and restores a snapshot after it. Ini tests parse a text or a file and then
 * look at the filters. Sink tests write to a scratch file and read it back.
 */
#include "src/varok/Log.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>

#include "src/varok/LogFileBuf.h"
#include "varok/LogTestSupport.h"

namespace varok {
namespace {

// A line passes when its verbosity is at most the maximum of its level. kMax therefore lets
// everything through, and kMin stops everything above kMin itself, which is what "closed" means in
// these tests.
constexpr int32_t kMax = INT32_MAX;
constexpr int32_t kMin = INT32_MIN;

// The order of the fields is the order of the indices in max_verbosity: 0 error, 1 warning, 2
// information.
struct Levels {
  int32_t error, warning, information;
};

// The context is printed with a failure, so that a test looping over a table tells which row went
// wrong.
void expect_levels(const LogLevelFilter& f, Levels expected, const std::string& context) {
  EXPECT_EQ(f.max_verbosity[0], expected.error) << context;
  EXPECT_EQ(f.max_verbosity[1], expected.warning) << context;
  EXPECT_EQ(f.max_verbosity[2], expected.information) << context;
}

// Assigning the result to a live filter replaces its suspend count too, so with the default of 0
// it also ends a suspension.
LogLevelFilter make_filter(Levels levels, int32_t suspend = 0) {
  LogLevelFilter f;
  f.suspend_count = suspend;
  f.max_verbosity[0] = levels.error;
  f.max_verbosity[1] = levels.warning;
  f.max_verbosity[2] = levels.information;
  return f;
}

// Named filters outlive the test that made them, so tests that need a new one take a new name;
// "%" in a text stands for the suffix that makes it new.
std::string fresh(std::string text) {
  // The counter is shared by all calls in the process, so no two calls get the same suffix; the
  // first one turns "Test.Made%" into "Test.Made_1".
  static int runs = 0;
  const std::string suffix = "_" + std::to_string(++runs);
  // Each "%" of one text gets the same suffix. The loop ends because the suffix contains no "%" of
  // its own.
  for (size_t at; (at = text.find('%')) != std::string::npos;) text.replace(at, 1, suffix);
  return text;
}

// As the program entry leaves them: "!" and "*" closed; the test's named filters then copy "*".
class LogIniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With "!" at its highest and "*" at its lowest, a value that lowers shows on "!" and a value
    // that raises shows on "*".
    log_global_filter() = make_filter({kMax, kMax, kMax});
    log_default_filter() = make_filter({kMin, kMin, kMin});
  }
  // Constructed with the fixture, so before SetUp changes the two filters.
  LogFilterSnapshot m_saved;
  void TearDown() override { m_saved.restore(); }
};

// raise() lifts a selected level to at least n and does not bring one down: with n = 5 the error
// level stays 10 while information goes from -3 to 5. lower() shuts out n itself, so the highest
// verbosity left is n - 1: with n = 3 both 10 and kMax become 2, and a level already at 2 stays.
TEST(LogLevelFilter, RaiseAndLowerTouchOnlyTheSelectedLevels) {
  struct Case {
    Levels before;
    bool raise;
    unsigned mask;
    int32_t n;
    Levels after;
  } cases[] = {
      {{10, 2, -3}, true, log_error_bit | log_information_bit, 5, {10, 2, 5}},
      {{10, 2, kMax}, false, log_all_levels, 3, {2, 2, 2}},
      {{10, 2, 7}, false, log_warning_bit, 3, {10, 2, 7}},
      {{0, 0, 0}, false, log_error_bit, kMin, {kMin, 0, 0}},  // n - 1 must not wrap around
      {{kMin, kMin, kMin}, true, log_all_levels, kMax, {kMax, kMax, kMax}},
  };
  for (const Case& c : cases) {
    LogLevelFilter f = make_filter(c.before);
    if (c.raise)
      f.raise(c.mask, c.n);
    else
      f.lower(c.mask, c.n);
    expect_levels(f, c.after, "mask " + std::to_string(c.mask) + " n " + std::to_string(c.n));
  }
}

// The limit is inclusive: a maximum of 2 admits 2 and stops 3, and a negative verbosity passes a
// maximum of 0. A suspend count of 1 then stops even verbosity 0, which the levels alone would
// admit.
TEST(LogLevelFilter, PassesByVerbosityUnlessSuspended) {
  LogLevelFilter f = make_filter({2, kMin, 0});
  EXPECT_TRUE(f.passes(0, 2));
  EXPECT_FALSE(f.passes(0, 3));
  EXPECT_FALSE(f.passes(1, kMin + 1));
  EXPECT_TRUE(f.passes(2, -5));
  f.suspend_count = 1;
  EXPECT_FALSE(f.passes(0, 0));
}

// A filter of its own replaces "*" instead of adding to it, so own passes although "*" is closed.
// A null filter means the line has none and falls back to "*". Suspending the gate then stops even
// the wide open filter.
TEST_F(LogIniTest, LineMustPassTheGateAndItsOwnFilterOrTheDefault) {
  LogLevelFilter own = make_filter({kMax, kMax, kMax});
  EXPECT_TRUE(log_filter_passes(&own, 2, 0));
  EXPECT_FALSE(log_filter_passes(nullptr, 2, 0));  // "*" is closed
  log_global_filter().suspend_count = 1;
  EXPECT_FALSE(log_filter_passes(&own, 2, 0));
}

TEST_F(LogIniTest, FilterForNameCopiesTheCurrentDefaultOnce) {
  EXPECT_EQ(&log_filter_for("!"), &log_global_filter());
  EXPECT_EQ(&log_filter_for("*"), &log_default_filter());
  const std::string name = fresh("Test.Made%");
  EXPECT_EQ(log_find_filter(name), nullptr);  // looking does not create
  log_default_filter() = make_filter({1, 2, 3});
  // The copy is taken when the name is first asked for. Later changes of "*" do not reach it, and
  // asking again gives the same object.
  LogLevelFilter& made = log_filter_for(name);
  expect_levels(made, {1, 2, 3}, "copy of *");
  log_default_filter() = make_filter({7, 7, 7});
  EXPECT_EQ(&log_filter_for(name), &made);
  EXPECT_EQ(log_find_filter(name), &made);
  expect_levels(made, {1, 2, 3}, "kept");
}

TEST_F(LogIniTest, GlobalLevelsSwitchOffBothGlobalFiltersOnly) {
  log_default_filter() = make_filter({kMax, kMax, kMax});
  LogLevelFilter& named = log_filter_for(fresh("Test.Global%"));
  // The number is kMin + 1. As with lower(), the highest verbosity left is one less, so both
  // filters end at kMin. The named filter was copied from "*" before this call and keeps its open
  // levels.
  log_set_global_levels(log_all_levels, -2147483647);
  expect_levels(log_global_filter(), {kMin, kMin, kMin}, "!");
  expect_levels(log_default_filter(), {kMin, kMin, kMin}, "*");
  expect_levels(named, {kMax, kMax, kMax}, "named");
}

TEST(LogCategory, LevelComesFromTheFirstBitSet) {
  // No line is begun here, so a sink without a file is enough.
  LogStream sink;
  struct Case {
    unsigned bit;
    // The lowest bit decides: 3 has bits 1 and 2 and gives level 0, 6 has bits 2 and 4 and gives
    // level 1. No bit at all counts as information, level 2.
    int index;
  } cases[] = {{1, 0}, {2, 1}, {4, 2}, {3, 0}, {6, 1}, {0, 2}};
  for (const Case& c : cases) EXPECT_EQ(LogCategory(sink, c.bit).level_index(), c.index) << c.bit;
}

TEST(LogCategory, BuiltInCategoriesExistWithTheirFilters) {
  // The lookup does not create filters, so each name must have been registered before the test
  // runs. Whether a name is written with "." or "::" matters, since it is looked up as spelled
  // here.
  for (const char* name :
       {"Orvik.SessionController", "Orvik.SingleSessionController", "Orvik.ScreenSystem",
        "Feldra.AnimationRenderer", "Feldra.BrushRenderer", "Feldra.PersonRenderer",
        "Feldra.PlaceRenderer", "Feldra.TipLoupeRenderer", "Feldra.DisappearanceByBrushRenderer",
        "Feldra.DisappearanceByBrushWithContourRenderer", "Feldra.ObjDisappearanceBasicRenderer",
        "Game::ObjRenderer", "Game.CompoundOutPartDrawer", "Game.ObjDrawer", "Game::ObjFireDrawer",
        "Game::ObjLightSourceDrawer", "Game.PresentationDrawer", "Game::ObjInterface",
        "Game::ObjInterfaceByObj", "Game::ObjInterfaceByPlace", "exception", "varok.io",
        "assertion", "ScreenSystem", "GleamWrapper.PathManager", "GleamWrapper.MessageEntry",
        "Logic.KeysHolder", "Core.Profiles", "Core.Session_Impl_"})
    EXPECT_NE(log_find_filter(name), nullptr) << name;
  EXPECT_STREQ(log_exception().name(), "exception");
  EXPECT_EQ(log_exception().level_index(), 0);
  EXPECT_EQ(log_io_warning().level_index(), 1);
  EXPECT_EQ(log_assertion_information().level_index(), 2);
  EXPECT_STREQ(log_unnamed_error().name(), "");
  EXPECT_EQ(log_stream_file_name(default_log_stream()), log_file_name());
}

TEST(LogCategory, FileNamesComeFromTheExecutable) {
  EXPECT_STREQ(log_file_name(), "varok_test.log");
  // The ini name is the whole log file name, extension included, with ".ini" added.
  EXPECT_STREQ(log_ini_file_name(), "varok_test.log.ini");
}

TEST(LogCategory, VerbosityDecidesWhetherALineIsActive) {
  test::OpenFilters open;
  test::ScratchFolder scratch;
  LogStream sink(scratch.file("v.log").c_str(), File::out | File::trunc);
  // The last argument is the verbosity that begin_line() uses. This category has no name, so "*"
  // decides: 3 is above the maximum of 2 set below, while begin_line_at(2) brings its own
  // verbosity and just passes.
  LogCategory chatty(sink, log_information_bit, 3);
  log_default_filter().max_verbosity[2] = 2;
  EXPECT_FALSE(chatty.begin_line().active());
  EXPECT_TRUE(chatty.begin_line_at(2).active());
}

TEST(LogCategory, NamedLineUsesTheFilterOfThatNameWithoutMakingOne) {
  test::OpenFilters open;
  test::ScratchFolder scratch;
  LogStream sink(scratch.file("named.log").c_str(), File::out | File::trunc);
  LogCategory category(sink, log_information_bit);
  // A maximum of -1 stops verbosity 0. "*" stays open, so only the filter found by name can make
  // the first line inactive.
  log_filter_for("Test.NamedOff").max_verbosity[2] = -1;
  EXPECT_FALSE(category.begin_named_line("Test.NamedOff", 0).active());
  {
    // No filter has this name, so "*" decides and the line is active. The name still goes into the
    // brackets.
    LogLine line = category.begin_named_line("UndoBug", 0);
    ASSERT_TRUE(line.active());
    line << "state " << 3;
    line.end();
  }
  EXPECT_EQ(log_find_filter("UndoBug"), nullptr);
  // The sink is still open here, so the text of a finished line must already have reached the
  // file.
  EXPECT_EQ(test::read_text(scratch.file("named.log")), "[UndoBug] state 3\n");
}

TEST(LogCategory, UnnamedLinesOnTheDefaultSinkHaveAnEmptyName) {
  test::OpenFilters open;
  test::ScratchFolder scratch;
  test::DefaultSinkRedirect redirect(scratch.file("default.log"));
  log_unnamed_information().begin_line_with_text("hello").end();
  log_unnamed_warning().begin_line_with_text("careful").end();
  LogLine line = log_io_error().begin_line_with_text("'x' open failed: ");
  line << "No such file or directory";
  line.end();
  // Warnings and errors carry their level as a word after the name; information carries none. An
  // unnamed category still prints its brackets, empty.
  EXPECT_EQ(test::read_text(scratch.file("default.log")),
            "[] hello\n[] warning: careful\n[varok.io] error: 'x' open failed: No such file or "
            "directory\n");
  EXPECT_TRUE(log_unnamed_information_bound());
}

TEST(LogCategory, DiscardingSinksHaveNoFile) {
  test::OpenFilters open;
  for (LogCategory* category :
       {&log_discarding_information(), &log_spare_discarding_information()}) {
    LogLine line = category->begin_line_with_text("<object tag=\"x\">");
    line.end();
    // bound() tells that a category has a sink, not that its text ends up in a file.
    EXPECT_TRUE(category->bound());
  }
}

TEST(LogLine, InactiveLineIgnoresEveryWrite) {
  // A line made without a category is inactive. Writing to it and ending it must do nothing, so
  // callers can use a line without asking active() first.
  LogLine line;
  EXPECT_FALSE(line.active());
  line << "text" << 1 << 2u << 3L << 4.5 << 'c' << std::string("s");
  line.end();
}

TEST(LogLine, LastCopyReleasesTheSinkLock) {
  test::OpenFilters open;
  test::ScratchFolder scratch;
  LogStream sink(scratch.file("lock.log").c_str(), File::out | File::trunc);
  LogCategory category(sink, log_information_bit);
  // The question has to come from another thread. The owner of a lock cannot learn from try_lock
  // whether it is held: a recursive lock would let it in, and on a std::mutex the call is
  // undefined.
  auto held_elsewhere = [&] {
    bool free = false;
    std::thread probe([&] {
      free = sink.buffer().lock().try_lock();
      // The probe gives back what it took, so asking does not change the answer to the next
      // question.
      if (free) sink.buffer().lock().unlock();
    });
    probe.join();
    return !free;
  };
  LogLine first = category.begin_line();
  {
    LogLine copy = first;
    // Copies share one hold on the lock. Overwriting first drops its share, but copy keeps the
    // sink locked until the inner block ends.
    first = LogLine();
    EXPECT_TRUE(held_elsewhere());
  }
  EXPECT_FALSE(held_elsewhere());
}

using LogRun = LogIniTest;

TEST_F(LogRun, WithoutIniNothingIsLogged) {
  test::ScratchFolder scratch;
  log_set_global_levels(log_all_levels, -2147483647);  // what the program entry does
  log_read_ini_from(scratch.file("missing.log.ini").c_str());
  // Reading suspends the gate while it runs; a file that cannot be opened must not leave it
  // suspended.
  EXPECT_EQ(log_global_filter().suspend_count, 0);
  {
    LogStream sink(scratch.file("run.log").c_str(), File::out | File::trunc);
    for (unsigned bit : {log_error_bit, log_warning_bit, log_information_bit}) {
      LogCategory category(sink, bit);
      EXPECT_FALSE(category.begin_line_with_text("x").active());
    }
    EXPECT_FALSE(log_exception().begin_line().active());
    EXPECT_FALSE(LogCategory("Core.Profiles", log_information_bit).begin_line().active());
  }
  // The sink was made with trunc and is gone by now, yet there is no file: building a sink does
  // not create one as long as no active line was written.
  EXPECT_FALSE(test::exists(scratch.file("run.log")));
}

// One row of a table: the ini text to read, the filter to look at afterwards and the levels it
// should then have.
struct IniCase {
  const char* text;
  const char* filter;
  Levels expected;
};

// A value acts on the level named just before it, or on all three when none is. "+n" raises to at
// least n, "-n" lowers to n - 1 and "=n" sets exactly n. A level word serves one value only: in
// "error +* +5" the 5 goes to all three levels, and error stays at kMax because that is higher.
TEST_F(LogIniTest, ValuesApplyToTheSelectedLevels) {
  // An unknown token between the word and its value makes the word forgotten, so "error x -3"
  // takes all three levels from kMax to 2. "=-4" works like "-4" and gives 4 - 1 = 3. "-*" ends at
  // -1, so verbosities below 0 still pass.
  const IniCase cases[] = {
      {"[*] error +*", "*", {kMax, kMin, kMin}},
      {"[*] error +* +5", "*", {kMax, 5, 5}},  // the second value has no level word
      {"[*] e +* w +*", "*", {kMax, kMax, kMin}},
      {"[*] errors ; a comment\n +4", "*", {4, kMin, kMin}},
      {"[*] warning // a comment\n =7", "*", {kMin, 7, kMin}},
      {"[*] information\n\t+\t3", "*", {kMin, kMin, 3}},
      {"[*] error warning +2", "*", {kMin, 2, kMin}},
      {"[*] warning + ; bare", "*", {kMin, kMax, kMin}},  // a bare "+" is "+*"
      {"[*] warning +", "*", {kMin, kMin, kMin}},        // but at the end it is nothing
      {"[*] info *", "*", {kMin, kMin, kMax}},
      {"[!] info =0", "!", {kMax, kMax, 0}},          // exactly 0, also downwards
      {"[!] =", "!", {0, 0, 0}},                      // a bare "=" reads as 0
      {"[!] -3", "!", {2, 2, 2}},
      {"[!] =-4", "!", {3, 3, 3}},
      {"[!] warning -*", "!", {kMax, -1, kMax}},
      {"[!] error -\n[!]", "!", {-1, kMax, kMax}},    // a bare "-" is "-*"
      {"[!] -99999999999", "!", {-1, -1, -1}},        // saturates to "-*"
      {"[!] error #define x\n -3", "!", {2, 2, 2}},    // a directive is a token
      {"[!] error x -3", "!", {2, 2, 2}},             // so is a stray character
      {"[!] error / -3", "!", {2, 2, 2}},
      {"[!] error 5", "!", {kMax, kMax, kMax}},       // digits alone are no value
      {"+5", "*", {kMin, kMin, kMin}},                // before any header: the empty section
  };
  for (const IniCase& c : cases) {
    // Each row counts from the same start; without this the levels raised or lowered by one row
    // would carry over into the next.
    SetUp();
    log_parse_ini(c.text);
    expect_levels(*log_find_filter(c.filter), c.expected, c.text);
    EXPECT_EQ(log_global_filter().suspend_count, 0) << c.text;
  }
}

TEST_F(LogIniTest, SectionNames) {
  // Blanks before a name are skipped, those inside quotes are kept, and an unquoted name also
  // keeps the blanks before its "]". What is left over after an early "]" counts as stray tokens,
  // so the +2 still applies to all levels. A new filter starts as a copy of the closed "*", hence
  // kMin wherever a row raises nothing.
  const IniCase cases[] = {
      {"[\"Test.Quoted name%\"] info +3", "Test.Quoted name%", {kMin, kMin, 3}},
      {"[ '  Test.Spaced%' ] +2", "  Test.Spaced%", {2, 2, 2}},
      {"[\"Test.a%]b\"] +2", "Test.a%", {2, 2, 2}},  // "]" ends a name even inside quotes
      {"[\"Test.a%\\]b\"] +2", "Test.a%]b", {2, 2, 2}},
      {"[\"Test.q%\\\"\"] +2", "Test.q%\"", {2, 2, 2}},
      {"[Test.esc%\\tx\\n\\\\] +2", "Test.esc%\tx\n\\", {2, 2, 2}},
      {"[  Test.Unquoted name% ] +2", "Test.Unquoted name% ", {2, 2, 2}},
      {"[\"Test.Unclosed%", "Test.Unclosed%", {kMin, kMin, kMin}},  // made by the header alone
  };
  for (const IniCase& c : cases) {
    SetUp();
    // One suffix for the text and the name it should make.
    const std::string both = fresh(std::string(c.text) + '\x01' + c.filter);
    // No row contains '\x01' itself, so the first one found is the seam between the text and the
    // name.
    const std::string text = both.substr(0, both.find('\x01'));
    const std::string name = both.substr(both.find('\x01') + 1);
    log_parse_ini(text);
    LogLevelFilter* f = log_find_filter(name);
    ASSERT_NE(f, nullptr) << text;
    expect_levels(*f, c.expected, text);
  }
}

TEST_F(LogIniTest, DefaultSectionOverwritesEarlierNamedSettings) {
  // The value under "[*]" brings Test.Early to the state of "*", and its 3 is lost. Test.Late is
  // made afterwards, starts as a copy of "*" and adds its own 3. In an ini file "[*]" therefore
  // has to stand above the named sections whose values are to last.
  log_parse_ini("[Test.Early] info +3 [*] error +* [Test.Late] info +3");
  expect_levels(*log_find_filter("Test.Early"), {kMax, kMin, kMin}, "early");
  expect_levels(*log_find_filter("Test.Late"), {kMax, kMin, 3}, "late");
}

TEST_F(LogIniTest, OpenGateAloneLetsOnlyStartUpNamedFiltersPass) {
  // At start-up "*" let everything pass; "Test.Startup" was made as a copy of it then.
  log_default_filter() = make_filter({kMax, kMax, kMax});
  LogLevelFilter& startup = log_filter_for(fresh("Test.Startup%"));
  log_set_global_levels(log_all_levels, -2147483647);
  log_parse_ini("[!] +*");
  // The named filter still has the open levels it copied, so opening the gate is enough for it. A
  // line without a filter falls back to "*", which was closed above.
  EXPECT_TRUE(log_filter_passes(&startup, 2, 0));
  EXPECT_FALSE(log_filter_passes(nullptr, 0, 0));
}

TEST_F(LogIniTest, ExampleFileOpensErrorsWarningsAndOneCategory) {
  log_set_global_levels(log_all_levels, -2147483647);
  // Blanks may stand between a sign and its number, as in "info = 3". varok.io has no section here
  // and takes what "[*]" says: warnings of any verbosity, but no information even at 0.
  log_parse_ini(
      "[!]\n+*\n[*]\nerror +*\nwarning +*\n[Core.Profiles]\ninfo = 3\n");
  LogLevelFilter* profiles = log_find_filter("Core.Profiles");
  EXPECT_TRUE(log_filter_passes(profiles, 2, 3));
  EXPECT_FALSE(log_filter_passes(profiles, 2, 4));
  EXPECT_TRUE(log_filter_passes(log_find_filter("varok.io"), 1, 1000));
  EXPECT_FALSE(log_filter_passes(log_find_filter("varok.io"), 2, 0));
}

// A "+=" used to end the reading with an exception out of the first logging call and leave the
// gate suspended for the rest of the run.
TEST_F(LogIniTest, PlusEqualsIsSkippedAndTheReadingGoesOn) {
  // The pair of signs is dropped together with its number. Read piece by piece, "+= 3" would be a
  // bare "+" and then "=3", leaving warning at 3, and "-= 9" would set "!" to 9.
  log_parse_ini("[*] error +* warning += 3 info +2 [!] -= 9");
  expect_levels(log_default_filter(), {kMax, kMin, 2}, "*");
  expect_levels(log_global_filter(), {kMax, kMax, kMax}, "!");
  EXPECT_EQ(log_global_filter().suspend_count, 0);
}

TEST_F(LogIniTest, ReadingWithPlusEqualsLowersTheGateAndWarnsOnce) {
  test::ScratchFolder scratch;
  test::DefaultSinkRedirect redirect(scratch.file("warn.log"));
  const std::string ini = scratch.file("typo.log.ini");
  // The file opens "!" and "*" itself, or the warning about it would be filtered out. Test.Typo
  // starts as a copy of the open "*", and its "-2" leaves 2 - 1 = 1.
  test::write_text(ini, "[!] +*\n[*] +*\nwarning += 3\n[Test.Typo] info -= 1 info -2\n");
  log_read_ini_from(ini.c_str());
  EXPECT_EQ(log_global_filter().suspend_count, 0);
  expect_levels(log_default_filter(), {kMax, kMax, kMax}, "*");
  expect_levels(*log_find_filter("Test.Typo"), {kMax, kMax, 1}, "Test.Typo");
  // Two skipped values in different sections make one line with a count. Nothing passes a
  // suspended gate, so this line has to be written after the suspension has ended.
  EXPECT_EQ(test::read_text(scratch.file("warn.log")),
            "[] warning: " + ini + ": \"+=\" and \"-=\" have no meaning; 2 values skipped\n");
}

TEST_F(LogIniTest, ReadingAFileAppliesItAndLowersTheGate) {
  test::ScratchFolder scratch;
  const std::string ini = scratch.file("good.log.ini");
  // The "\r" before each "\n" must neither get into a section name nor disturb a value.
  test::write_text(ini, "[!]\r\n+*\r\n[*]\r\nerror +*\r\n");
  log_read_ini_from(ini.c_str());
  EXPECT_EQ(log_global_filter().suspend_count, 0);
  expect_levels(log_default_filter(), {kMax, kMin, kMin}, "*");
}

}  // namespace
}  // namespace varok
