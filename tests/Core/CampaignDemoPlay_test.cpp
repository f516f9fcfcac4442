// The demo campaign's garden played through the real running level with the real progress of
// the campaign as its campaign data: the level reads the fouls left from the progress, which
// loses one per foul as the play screen's penalty takes it, and keeps the count for the next level.
#include <gtest/gtest.h>

#include "Core/Campaign.h"
#include "Core/CampaignProgress.h"
#include "DemoLevel.h"
#include "logic/Mission.h"
#include "logic/TaskListTitles.h"
#include "platform/Random.h"

namespace varok::game {
namespace {

using logic::location_level;

class CampaignDemoPlayTest : public test::DemoFixture {
 protected:
  void SetUp() override {
    DemoFixture::SetUp();
    ASSERT_TRUE(xml.load(core::levels_folder() + "/campaign.xml"));
    campaign = std::make_unique<core::CampaignGraph>(xml);
    progress = campaign->create_progress();
    ASSERT_TRUE(progress->attach(*campaign, &sender));
    progress->init(*campaign);
    sender.subscribe(logic::game_action_foul, [this](logic::GameAction&) {
      if (progress->num_fouls(location_level) > 0) progress->dec_fouls(location_level, 1);
    });
  }

  // Starts the level's game action in the progress and in the running level.
  void play(const char* level_id) {
    const StrDup level(level_id);
    const core::LevelActions& actions = campaign->level_actions(level);
    const uint32_t index = core::level_first_game_action(actions);
    ASSERT_LT(index, actions.size());
    const auto& game_action = dynamic_cast<const core::LevelActionData_Game&>(*actions[index].data);
    progress->start_level(level);
    progress->on_level_action_start(level, static_cast<int32_t>(index));
    platform::srand(27);
    creator = std::make_unique<test::DemoCreator>(reader, sender, game, progress.get(),
                                                  core::levels_folder() + "/" + game_action.fname);
    game.init(*creator);
    game.update(0.01f);
    dynamic_cast<logic::TaskListTitles&>(*game.task_list()).fill_output_group();
  }

  gleam::XmlAttributesReader xml;
  std::unique_ptr<core::CampaignBase> campaign;
  std::unique_ptr<core::CampaignProgressBase> progress;
};

// Three bad clicks in a row make a foul.
void foul(logic::Game& game) {
  for (int i = 0; i < 3; ++i) test::click_at(game, {5, 5});
}

TEST_F(CampaignDemoPlayTest, TheGardenSpendsTheCampaignsFoulsAndTheRestCarryOn) {
  play("0;1");
  EXPECT_EQ(game.fouls_left(), 3);
  foul(game);
  EXPECT_EQ(progress->num_fouls(location_level), 2);
  EXPECT_EQ(game.mission()->status(), logic::Mission::in_progress);
  progress->exit_level(StrDup("0;1"));
  // The orchard starts with what the garden left.
  play("1;2");
  EXPECT_EQ(game.fouls_left(), 2);
  foul(game);
  EXPECT_EQ(game.mission()->status(), logic::Mission::in_progress);
  foul(game);
  EXPECT_EQ(progress->num_fouls(location_level), 0);
  EXPECT_EQ(game.mission()->status(), logic::Mission::failed);
}

}  // namespace
}  // namespace varok::game
