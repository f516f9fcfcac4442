// The demo levels the title opens, found as the game actions of the demo campaign's levels.
#include "main/CampaignLevels.h"

#include <gtest/gtest.h>

#include <string>

#include "Core/Campaign.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game::gui {
namespace {

TEST(CampaignLevelsTest, EachDemoLevelIsTheGameActionOfItsCampaignLevel) {
  gleam::XmlAttributesReader xml;
  ASSERT_TRUE(xml.load(std::string(VAROK_REPOSITORY) + "/data/logic/levels/campaign.xml"));
  const core::CampaignGraph campaign(xml);
  const struct {
    const char* name;
    const char* level_id;  // "" outside the campaign
    uint32_t action_index;
  } cases[] = {
      {"pier", "0;0", 1},  {"garden", "0;1", 0}, {"pantry", "1;0", 0}, {"study", "1;1", 1},
      {"orchard", "1;2", 0}, {"attic", "2;0", 0}, {"twins", "2;1", 0},  {"cellar", "", 0},
      {"gard", "", 0},     {"", "", 0},
  };
  for (const auto& c : cases) {
    const core::LevelActionID id = campaign_game_action(campaign, c.name);
    EXPECT_EQ(id.level_id.str(), c.level_id) << c.name;
    EXPECT_EQ(id.action_index, c.action_index) << c.name;
  }
}

}  // namespace
}  // namespace varok::game::gui
