#include "main/ProgramEntry.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "main/ShellApp.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "src/varok/Error.h"
#include "src/varok/Log.h"
#include "src/varok/Profiler.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "varok/LogTestSupport.h"

namespace {

using testing_support::ScopedEnv;

struct Box {
  int shown = 0;
  std::string text;
  std::string caption;
};

class ProgramEntryTest : public ::testing::Test {
 protected:
  ProgramEntryTest() {
    platform::set_current_folder(temp.path());
    platform::set_message_box_handler([this](std::string_view text, std::string_view caption, unsigned) {
      ++box.shown;
      box.text = text;
      box.caption = caption;
      return platform::kIdOk;
    });
  }
  ~ProgramEntryTest() override {
    platform::set_message_box_handler({});
    platform::set_current_folder(folder);
  }

  std::string folder = platform::current_folder();
  testing_support::TempFolder temp;
  ScopedEnv config{"XDG_CONFIG_HOME", temp / "config"};
  ScopedEnv data{"XDG_DATA_HOME", temp / "data-home"};
  ScopedEnv runtime{"XDG_RUNTIME_DIR", temp.path()};
  Box box;
};

class NoDisplayError : public std::runtime_error {
 public:
  NoDisplayError() : std::runtime_error("no display for the window") {}
};

// Fails in Init, after opening a profiler scope of its own.
class FailingApp : public varok::game::ShellApp {
 public:
  explicit FailingApp(bool* deleted) : m_deleted(deleted) {}
  ~FailingApp() override { *m_deleted = true; }
  void Init() override {
    varok::ProfileBlock block("ProgramEntryTest.Init");
    throw NoDisplayError();
  }

 private:
  bool* m_deleted;
};

TEST_F(ProgramEntryTest, AnEscapingErrorIsReportedWithTheRecentLogLines) {
  varok::test::ScratchFolder scratch;
  const std::string log = scratch.file("entry.log");
  varok::test::DefaultSinkRedirect redirect(log);
  varok::test::OpenFilters open;  // also puts back what the entry switches off
  varok::LogLine line = varok::log_unnamed_information().begin_line_with_text("the data folder was read");
  line.end();

  bool deleted = false;
  const int result = varok::game::RunApplication([&] { return std::make_unique<FailingApp>(&deleted); });

  EXPECT_EQ(result, -1);
  EXPECT_TRUE(deleted);
  ASSERT_EQ(box.shown, 1);
  EXPECT_EQ(box.caption, varok::readable_type_name(NoDisplayError()));
  const std::string expected_start = "no display for the window\n\nRecent log entries (\"" + log + "\"):\n";
  EXPECT_EQ(box.text.substr(0, expected_start.size()), expected_start) << box.text;
  EXPECT_NE(box.text.find("[] the data folder was read\n"), std::string::npos) << box.text;
}

TEST_F(ProgramEntryTest, TheRunIsMeasuredUnderTheRootScopeMain) {
  varok::test::OpenFilters open;
  bool deleted = false;
  varok::game::RunApplication([&] { return std::make_unique<FailingApp>(&deleted); });
  const std::string report = varok::ProfileBlock::report_text(0.0f);
  EXPECT_NE(report.find("\n  Main: "), std::string::npos) << report;
  EXPECT_NE(report.find("\n    ProgramEntryTest.Init: "), std::string::npos) << report;
}

TEST_F(ProgramEntryTest, EverythingIsSwitchedOffUntilTheIniSwitchesItOn) {
  varok::test::OpenFilters open;
  bool deleted = false;
  varok::game::RunApplication([&] { return std::make_unique<FailingApp>(&deleted); });
  EXPECT_FALSE(varok::log_filter_passes(nullptr, 0, 0));
  EXPECT_FALSE(varok::log_filter_passes(nullptr, 2, -2147483647));
}

}  // namespace
