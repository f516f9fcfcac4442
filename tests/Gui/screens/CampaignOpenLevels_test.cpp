#include "Gui/screens/CampaignOpenLevels.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Core/Campaign.h"
#include "Core/CampaignProgressBase.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "support/TempFolder.h"

namespace varok::game::gui {
namespace {

std::string joined(const std::vector<StrDup>& ids) {
  std::string text;
  for (StrDup id : ids) text += (text.empty() ? "" : " ") + id.str();
  return text;
}

// A player going through a campaign of two chapters: 0;1 opens after 0;0, chapter 1 after both.
// Each step wins a level ("w0;0") or notes a change of the campaign ("n"); after each, the levels
// given are those the campaign had open at the last note.
TEST(CampaignOpenLevelsTest, GivesTheLevelsOpenAtTheLastNotedChange) {
  testing_support::TempFolder folder;
  std::ofstream(folder / "campaign.xml") << R"(<root><campaign type="graph" num_fouls_for_level="1">
      <chapter0 background="a">
        <level0 level_button_id="a"><action0 type="game" fname="x"/></level0>
        <level1 level_button_id="b" level_for_activation_0="0"><action0 type="game" fname="x"/></level1>
      </chapter0>
      <chapter1 background="b">
        <level0 level_button_id="c"><action0 type="game" fname="x"/></level0>
      </chapter1>
    </campaign></root>)";
  gleam::XmlAttributesReader xml;
  ASSERT_TRUE(xml.load(folder / "campaign.xml"));
  const std::unique_ptr<core::CampaignBase> campaign =
      core::make_campaign(core::campaign_type_from_string(xml.value("campaign/@type")), xml);
  ASSERT_TRUE(campaign);

  struct Step {
    const char* step;
    const char* given;
  };
  const std::vector<std::vector<Step>> runs = {
      {{"n", "0;0"}, {"w0;0", "0;0"}, {"n", "0;1"}, {"w0;1", "0;1"}, {"n", "1;0"}, {"w1;0", "1;0"}, {"n", ""}},
      {{"w0;0", "0;1"}, {"w0;1", "0;1"}, {"n", "1;0"}},
      {{"n", "0;0"}, {"n", "0;0"}, {"w0;0", "0;0"}, {"w0;1", "0;0"}, {"w1;0", "0;0"}, {"n", ""}},
  };
  for (size_t r = 0; r < runs.size(); ++r) {
    SCOPED_TRACE(r);
    const std::unique_ptr<core::CampaignProgressBase> progress = campaign->create_progress();
    progress->init(*campaign);
    CampaignOpenLevels levels([&progress] { return progress->open_levels(); });
    for (const Step& s : runs[r]) {
      const std::string step = s.step;
      if (step == "n")
        levels.changed();
      else
        progress->level_info(StrDup(step.substr(1))).complete = true;
      EXPECT_EQ(joined(levels.levels()), s.given) << step;
    }
  }
}

}  // namespace
}  // namespace varok::game::gui
