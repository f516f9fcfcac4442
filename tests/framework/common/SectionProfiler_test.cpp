/*
 * Checks the cycle rate measurement and the life of a profiling run. The profiler is used through
 * static calls, so its running state and last total outlive a test. The fixture therefore stops a
 * run left open and collects message boxes in a list instead of showing them.
 */
#include "framework/common/SectionProfiler.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/MessageBox.h"

namespace {

struct Box {
  std::string text;
  std::string caption;
  unsigned type;
};

class SectionProfilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::set_message_box_handler([this](std::string_view text, std::string_view caption, unsigned type) {
      boxes.push_back({std::string(text), std::string(caption), type});
      return platform::kIdOk;
    });
  }
  void TearDown() override {
    // A test that fails between Start and Stop would otherwise hand its open run to the next one.
    if (Gleam::SectionProfiler::IsRunning()) Gleam::SectionProfiler::Stop();
    platform::set_message_box_handler(nullptr);
  }
  std::vector<Box> boxes;
};

// A frequency of zero plays a machine that has no performance counter.
class StoppedClock final : public platform::Clock {
 public:
  uint32_t tick_count_ms() override { return 0; }
  int64_t performance_counter() override { return 0; }
  int64_t performance_frequency() override { return 0; }
  void sleep_ms(uint32_t) override {}
};

// regex_match needs the whole text to fit, so a report with a further line for a section would
// fail.
const std::regex one_line_report(R"(Total Time: \d+\.\d\d\n)");

}  // namespace

TEST(CyclesPerSecond, MeasuredOnceAndNeverZero) {
  const int64_t first = Gleam::GetCyclesPerSecond();
  EXPECT_GT(first, 0);
  // Two separate measurements would hardly agree to the last cycle, so equality shows that the
  // first result is kept.
  EXPECT_EQ(Gleam::GetCyclesPerSecond(), first);
}

TEST(CyclesPerSecond, NoPerformanceCounterMeasuresZero) {
  StoppedClock stopped;
  platform::set_clock(&stopped);
  // Measured directly, because GetCyclesPerSecond may hand back the value it kept from an earlier
  // call.
  const int64_t measured = Gleam::MeasureCyclesPerSecond();
  platform::set_clock(nullptr);
  EXPECT_EQ(measured, 0);
}

TEST_F(SectionProfilerTest, AnEmptyRunReportsOneLineWithTwoDecimals) {
  Gleam::SectionProfiler::Start();
  EXPECT_TRUE(Gleam::SectionProfiler::IsRunning());
  Gleam::SectionProfiler::Stop();
  EXPECT_FALSE(Gleam::SectionProfiler::IsRunning());
  const std::string report = Gleam::SectionProfiler::BuildReport();
  EXPECT_TRUE(std::regex_match(report, one_line_report)) << report;
}

TEST_F(SectionProfilerTest, StoppingWithoutARunKeepsTheLastTotal) {
  Gleam::SectionProfiler::Start();
  Gleam::SectionProfiler::Stop();
  const std::string last = Gleam::SectionProfiler::BuildReport();
  Gleam::SectionProfiler::Stop();
  EXPECT_EQ(Gleam::SectionProfiler::BuildReport(), last);
}

TEST_F(SectionProfilerTest, TheKeyStartsARunThenStopsItAndShowsTheResult) {
  EXPECT_TRUE(Gleam::SectionProfiler::Toggle());
  EXPECT_TRUE(Gleam::SectionProfiler::IsRunning());
  EXPECT_TRUE(boxes.empty());

  EXPECT_FALSE(Gleam::SectionProfiler::Toggle());
  EXPECT_FALSE(Gleam::SectionProfiler::IsRunning());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Perf Results");
  // Building the report again after the box gives the same text, so showing the result does not
  // use it up.
  EXPECT_EQ(boxes[0].text, Gleam::SectionProfiler::BuildReport());
  EXPECT_TRUE(std::regex_match(boxes[0].text, one_line_report)) << boxes[0].text;
  EXPECT_EQ(boxes[0].type, platform::kMbOk);
}
