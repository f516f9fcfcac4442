/*
 * Checks the block profiler on a clock moved by hand, so that reports can be compared as exact
 * text. A ProfileBlock measures from its construction to stop() or its end and becomes a node
 * under the block open on the same thread; report_text() prints one section per thread. Scenarios
 * run on fresh threads, whose section is then the last. The clock, the tick source and the
 * measured cost of a block are shared by all tests, so the fixture sets them up and puts them back
 * in a fixed order.
 */
#include "src/varok/Profiler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/Clock.h"
#include "support/TempFolder.h"

namespace {

using varok::HiResTimer;
using varok::ProfileBlock;
using varok::TickSource;

// At 1000 counts per second one tick is one millisecond; the clock stands still unless a test
// moves it (or gives it a step, added after every reading).
class ProfilerManualClock final : public platform::Clock {
 public:
  // Atomic because a profiling thread and a reporting thread may read the clock at the same
  // moment.
  std::atomic<int64_t> now{0};
  std::atomic<int64_t> step{0};
  uint32_t tick_count_ms() override { return static_cast<uint32_t>(now.load()); }
  // Gives the value before the step is added: from 0 with a step of 1, three readings give 0, 1
  // and 2.
  int64_t performance_counter() override { return now.fetch_add(step.load()); }
  int64_t performance_frequency() override { return 1000; }
  void sleep_ms(uint32_t ms) override { now += ms; }
};

// Returns only after the thread has ended, so the work may capture the caller's locals by
// reference.
void in_thread(const std::function<void()>& work) {
  std::thread thread(work);
  thread.join();
}

// Every thread has a section of its own; a thread made by the test is the newest, so the last.
std::string own_section(const std::string& report) {
  const size_t at = report.rfind("Time lost on profile:");
  return at == std::string::npos ? std::string() : report.substr(at);
}

class ProfilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)HiResTimer::frequency();  // the process settles its source on the real clock first
    // The clock must be in place before the cost of a block is measured, since that measurement
    // reads it.
    platform::set_clock(&clock);
    HiResTimer::use_tick_source(TickSource::performance_counter);
    // On a standing clock the hidden cost of a block measures 0, so times come out exact.
    in_thread(ProfileBlock::calibrate);
    // Comes after calibrating, because calibrating makes blocks of its own that would otherwise
    // stay in the results.
    ProfileBlock::clean_results();
  }
  void TearDown() override {
    // The real clock has to be back before calibrating again, or later users of the profiler would
    // keep the cost of 0 measured on the standing clock. It also ends the use of the clock member
    // before the fixture is destroyed.
    platform::set_clock(nullptr);
    HiResTimer::use_default_tick_source();
    in_thread(ProfileBlock::calibrate);
  }
  void advance(int64_t ms) { clock.now += ms; }

  // Runs the scenario on a fresh thread and returns that thread's part of the report.
  std::string profile(float threshold, const std::function<void()>& scenario) {
    std::string section;
    in_thread([&] {
      // Blocks local to the scenario have closed when it returns, so the report has their full
      // times.
      scenario();
      section = own_section(ProfileBlock::report_text(threshold));
    });
    return section;
  }

  ProfilerManualClock clock;
};

}  // namespace

TEST_F(ProfilerTest, BlocksNestTopLevelBlocksHangUnderAllAndCountsAverage) {
  // One array, so that the children's order (by the address of the name) is known.
  static const char names[][24] = {"Loader", "Main", "Walk::on_update()"};
  const std::string report = profile(1.0f, [&] {
    ProfileBlock main_block(names[1]);
    advance(10);
    for (int i = 0; i < 4; ++i) {
      ProfileBlock walk(names[2]);
      advance(5);
    }
    // The third argument hangs the block directly under "all" although Main is open. Its 70 ms
    // still pass inside Main as well, so Main gets 10 + 4 * 5 + 70 = 100 ms and "all" gets 100 +
    // 70 = 170.
    ProfileBlock loader(names[0], false, true);
    advance(70);
  });
  // The first percentage is the share of "all": 70 / 170 = 41.18%. The one in brackets is the part
  // of a node's own time spent in its children: 20 of Main's 100 ms. Times are in seconds and
  // averages in milliseconds per call: 20 / 4 = 5.00.
  EXPECT_EQ(report,
            "Time lost on profile: 0\n"
            "all: 100.00%[100.00]. time: 0.17\n"
            "  Loader: 41.18%. time: 0.07. n: 1. average: 70.00\n"
            "  Main: 58.82%[20.00]. time: 0.10. n: 1. average: 100.00\n"
            "    Walk::on_update(): 11.76%. time: 0.02. n: 4. average: 5.00\n");
}

TEST_F(ProfilerTest, ThresholdHidesSmallNodesUnlessForceListedOrAboveOne) {
  static const char names[][8] = {"Main", "Rare", "Deep", "Quiet", "Pinned"};
  const auto scenario = [&] {
    ProfileBlock main_block(names[0]);
    {
      ProfileBlock rare(names[1]);
      advance(1);
      ProfileBlock deep(names[2]);
      advance(4);
    }
    {
      ProfileBlock quiet(names[3]);
      advance(1);
      // The second argument lists the block whatever its share is. It gets 2 of 1000 ms, 0.20%,
      // which is below both thresholds used here.
      ProfileBlock pinned(names[4], true);
      advance(2);
    }
    advance(992);
  };
  std::string at_one;
  std::string at_quarter;
  in_thread([&] {
    scenario();
    at_one = own_section(ProfileBlock::report_text(1.0f));
    at_quarter = own_section(ProfileBlock::report_text(0.25f));
  });
  // Pinned keeps the indentation of its real depth although its parent Quiet is hidden. Hidden
  // children still count in the brackets: Main shows 0.80, which is Rare's 5 and Quiet's 3 of 1000
  // ms.
  EXPECT_EQ(at_one,
            "Time lost on profile: 0\n"
            "all: 100.00%[100.00]. time: 1.00\n"
            "  Main: 100.00%[0.80]. time: 1.00. n: 1. average: 1000.00\n"
            "      Pinned: 0.20%. time: 0.00. n: 1. average: 2.00\n");
  EXPECT_EQ(at_quarter,
            "Time lost on profile: 0\n"
            "all: 100.00%[100.00]. time: 1.00\n"
            "  Main: 100.00%[0.80]. time: 1.00. n: 1. average: 1000.00\n"
            "    Rare: 0.50%[80.00]. time: 0.00. n: 1. average: 5.00\n"
            "      Deep: 0.40%. time: 0.00. n: 1. average: 4.00\n"
            "    Quiet: 0.30%[66.67]. time: 0.00. n: 1. average: 3.00\n"
            "      Pinned: 0.20%. time: 0.00. n: 1. average: 2.00\n");
}

TEST_F(ProfilerTest, AReportWhileBlocksAreOpenCountsThemAndKeepsThemRunning) {
  std::string during;
  std::string after;
  in_thread([&] {
    {
      ProfileBlock main_block("Main");
      advance(30);
      // The open block is counted up to this moment, 30 ms. At the end it has 50 ms and still n:
      // 1, so a report neither closes the block nor counts it as a second call.
      during = own_section(ProfileBlock::report_text(0.0f));
      EXPECT_TRUE(main_block.is_open());
      advance(20);
    }
    after = own_section(ProfileBlock::report_text(0.0f));
  });
  EXPECT_EQ(during,
            "Time lost on profile: 0\n"
            "all: 100.00%[100.00]. time: 0.03\n"
            "  Main: 100.00%. time: 0.03. n: 1. average: 30.00\n");
  EXPECT_EQ(after,
            "Time lost on profile: 0\n"
            "all: 100.00%[100.00]. time: 0.05\n"
            "  Main: 100.00%. time: 0.05. n: 1. average: 50.00\n");
}

TEST_F(ProfilerTest, CleaningZeroesEverythingAndOpenBlocksStartAgainOnce) {
  static const char names[][8] = {"Main", "Inner"};
  const std::string report = profile(0.0f, [&] {
    ProfileBlock main_block(names[0]);
    for (int i = 0; i < 3; ++i) {
      ProfileBlock inner(names[1]);
      advance(1);
    }
    advance(10);
    // Main is open here: the 13 ms it had are dropped and it starts again as one call, so only the
    // 40 ms that follow remain. Inner is closed; its node stays, with zero time and without a
    // count or an average.
    ProfileBlock::clean_results();
    advance(40);
  });
  EXPECT_EQ(report,
            "Time lost on profile: 0\n"
            "all: 100.00%[100.00]. time: 0.04\n"
            "  Main: 100.00%[0.00]. time: 0.04. n: 1. average: 40.00\n"
            "    Inner: 0.00%. time: 0.00\n");
}

TEST_F(ProfilerTest, NodesAreKeyedByTheNameTextNotItsCharacters) {
  // The two "Same" entries have equal characters but different addresses, so they make two nodes,
  // with 10 and 30 of the 40 ms. Equal string literals might share one address, which the array
  // rules out.
  static const char names[][8] = {"Main", "Same", "Same"};
  const std::string report = profile(0.0f, [&] {
    ProfileBlock main_block(names[0]);
    {
      ProfileBlock a(names[1]);
      advance(10);
    }
    ProfileBlock b(names[2]);
    advance(30);
  });
  EXPECT_NE(report.find("    Same: 25.00%. time: 0.01. n: 1. average: 10.00\n"), std::string::npos) << report;
  EXPECT_NE(report.find("    Same: 75.00%. time: 0.03. n: 1. average: 30.00\n"), std::string::npos) << report;
}

TEST_F(ProfilerTest, CalibrationLeavesAHundredMeasuringBlocksUnderTheOpenBlock) {
  const std::string report = profile(0.0f, [&] {
    ProfileBlock main_block("Main");
    // The measuring blocks are opened on the calling thread and so land under whatever is open
    // there. The fixture calibrates on a separate thread and keeps them out of the scenarios'
    // trees.
    ProfileBlock::calibrate();
  });
  EXPECT_NE(report.find("\n    one_profile_time_measure: "), std::string::npos) << report;
  EXPECT_NE(report.find(". n: 100. "), std::string::npos) << report;
}

TEST_F(ProfilerTest, ABlockClosedOutOfOrderLeavesNoDanglingParent) {
  static const char names[][8] = {"Outer", "Inner", "After"};
  const std::string report = profile(0.0f, [&] {
    auto outer = std::make_unique<ProfileBlock>(names[0]);
    ProfileBlock inner(names[1]);
    // outer stops and is freed while inner, opened under it, is still running. When inner stops,
    // the freed block must not become the open one again, or the next block would be hung under
    // it.
    outer->stop();
    outer.reset();
    inner.stop();
    ProfileBlock after(names[2]);
    advance(10);
  });
  // An indentation of two blanks is the first level below "all".
  EXPECT_NE(report.find("\n  After: "), std::string::npos) << "opened with nothing open:\n" << report;
}

TEST_F(ProfilerTest, ASecondReportShowsTheSameTimesAndChargesTheProfilersOwnCost) {
  // Now each reading of the clock takes 1 ms, so the profiler's own readings cost measurable time.
  clock.step = 1;
  std::string first;
  std::string second;
  in_thread([&] {
    {
      ProfileBlock main_block("Main");
      for (int i = 0; i < 3; ++i) ProfileBlock child("Child");
    }
    first = own_section(ProfileBlock::report_text(0.0f));
    second = own_section(ProfileBlock::report_text(0.0f));
  });
  clock.step = 0;
  // Searching backwards from position 0 can match only at the very start, so npos means that the
  // section does not begin with a loss of 0.
  EXPECT_EQ(first.rfind("Time lost on profile: 0\n", 0), std::string::npos) << "the profiler's cost is counted:\n"
                                                                          << first;
  EXPECT_EQ(first, second) << "overhead is subtracted once, not once per report";
}

TEST_F(ProfilerTest, EveryThreadHasItsOwnTreeInOrderOfItsFirstBlock) {
  static const char names[][8] = {"Alpha", "Beta"};
  in_thread([&] {
    ProfileBlock alpha(names[0]);
    advance(10);
  });
  in_thread([&] {
    ProfileBlock beta(names[1]);
    advance(10);
  });
  // Both threads have ended by now; their trees are kept and reported all the same.
  const std::string report = ProfileBlock::report_text(0.0f);
  const size_t alpha = report.find("  Alpha: ");
  const size_t beta = report.find("  Beta: ");
  ASSERT_NE(alpha, std::string::npos) << report;
  ASSERT_NE(beta, std::string::npos) << report;
  EXPECT_LT(alpha, beta);
  // A header between the two names shows that Beta is not part of Alpha's section.
  EXPECT_NE(report.find("Time lost on profile:", alpha), std::string::npos) << "a section of its own";
  EXPECT_LT(report.find("Time lost on profile:", alpha), beta);
}

TEST_F(ProfilerTest, ReportAndCleaningMayRunWhileAnotherThreadProfiles) {
  static const char names[][8] = {"a", "b", "c", "d", "e", "f", "g", "h"};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    ProfileBlock root("Worker");
    for (int i = 0; i < 4000; ++i) {
      ProfileBlock outer(names[i % 8]);
      // The two indices run through all 64 pairs of names, so the first 64 rounds keep adding
      // nodes while the other thread reports and cleans; later rounds come back to nodes that
      // exist.
      ProfileBlock inner(names[(i / 8) % 8], i % 5 == 0);
    }
    done = true;
  });
  int reports = 0;
  // At least ten reports are made even if the worker has finished before the first.
  while (!done || reports < 10) {
    (void)ProfileBlock::report_text(0.0f);
    ProfileBlock::clean_results();
    ++reports;
  }
  worker.join();
  // Cleaning zeroes nodes without removing them, so Worker is listed at threshold 0 however often
  // it was cleaned.
  EXPECT_NE(ProfileBlock::report_text(0.0f).find("  Worker: "), std::string::npos);
}

TEST_F(ProfilerTest, TheReportGoesToTheFileGivenWrittenAnew) {
  testing_support::TempFolder folder;
  // Longer than the report, so that leftovers would show if the file were only overwritten from
  // its start.
  std::ofstream(folder / "profile.log") << std::string(4000, 'x');
  in_thread([&] {
    ProfileBlock main_block("Main");
    advance(25);
  });
  const bool written = ProfileBlock::report_to_log(0.0f, folder / "profile.log");
  // The clock stands still between the two calls, so both give the same text.
  const std::string expected = ProfileBlock::report_text(0.0f);
  // A folder that does not exist makes the call return false.
  EXPECT_FALSE(ProfileBlock::report_to_log(0.0f, folder / "missing/profile.log"));

  ASSERT_TRUE(written);
  std::ifstream in(folder / "profile.log", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), expected) << "written anew, nothing of the old file left";
  EXPECT_NE(text.str().find("  Main: 100.00%. time: 0.03. n: 1. average: 25.00\n"), std::string::npos)
      << text.str();
}
