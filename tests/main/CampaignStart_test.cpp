// The real program started headless on a copy of the data folder whose campaign document is
// good, missing or faulty: a good one is built and listed in the information log; a faulty one
// ends the start with its error in the error box and a failure code.
#include "Core/Session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "support/DataFolder.h"
#include "support/HeadlessRun.h"
#include "support/RunProgram.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFailureStatus = 255;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(CampaignStartTest, TheDemoCampaignIsBuiltAndABadOneEndsTheStart) {
  const struct {
    const char* document;  // null: no document
    const char* message;   // on standard error, or in the log when the program goes on
  } cases[] = {
      {"", "[Game.Campaign] campaign graph: 9 levels\n[Game.Campaign] level 0;0 pier_button: dialog game dialog scenario_action\n"},
      {R"(<root><campaign type="empty"/></root>)", "[message box] std::runtime_error: campaign_empty"},
      {R"(<root><campaign type=""/></root>)", "[message box] std::runtime_error: campaign_empty"},
      {R"(<root><campaign type="harbour"/></root>)", "[message box] std::runtime_error: campaign_empty"},
      {R"(<root><campaign type="graph"><chapter0 background="b"><level0 level_button_id="l">
            <action0 type="Dialog" id="intro"/></level0></chapter0></campaign></root>)",
       "[message box] std::runtime_error: Did not find type: Dialog LevelAction::path = campaign/chapter0/level0/action0"},
      {nullptr, "[message box] std::runtime_error: Cannot open campaign file"},
  };
  testing_support::TempFolder program;
  testing_support::LinkOrCopyProgram(VAROK_GAME_PROGRAM, program / "game");
  std::ofstream(program / "game.log.ini") << "[!]\n+*\n[*]\n+*\n";
  testing_support::ScopedEnv first_frame{"VAROK_EXIT_AFTER_FIRST_LOGO_FRAME", "1"};

  for (const auto& c : cases) {
    SCOPED_TRACE(c.document ? c.document : "no document");
    fs::remove_all(program / "data");
    fs::copy(testing_support::RepositoryData(), program / "data", fs::copy_options::recursive);
    const fs::path document = program / "data/logic/levels/campaign.xml";
    if (!c.document)
      fs::remove(document);
    else if (*c.document != 0)
      std::ofstream(document, std::ios::trunc) << c.document;
    const bool goes_on = c.document && *c.document == 0;

    testing_support::TempFolder user;
    testing_support::HeadlessRun headless{user};
    const testing_support::ProgramRun run = testing_support::RunProgram({program / "game"}, true);

    EXPECT_EQ(run.exitCode, goes_on ? 0 : kFailureStatus) << run.output;
    const std::string said = goes_on ? read_file(program / "game.log") : run.output;
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
  }
}

}  // namespace
