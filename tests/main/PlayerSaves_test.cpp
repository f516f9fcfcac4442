// The players and results kept from one run of the real program to the next. The program, started
// headless, logs in a new "Player" and fills the best results with the skin's rows; the garden is
// then played through the running level with that player's progress as its campaign data (no menu
// leads to a level yet), its record handed in and both files saved as the play screen will; the
// next run finds the same player with the same progress.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "Core/BestResults.h"
#include "Core/ProfilesList.h"
#include "Core/ResultsManager.h"
#include "Core/Campaign.h"
#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Core/DemoLevel.h"
#include "Core/LevelActions.h"
#include "logic/Mission.h"
#include "logic/TaskListTitles.h"
#include "support/DataFolder.h"
#include "support/HeadlessRun.h"
#include "support/RunProgram.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace varok::game {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

fs::path find_file(const std::string& folder, const std::string& name) {
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.path().filename() == name) return entry.path();
  return {};
}

class PlayerSavesTest : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::LinkOrCopyProgram(VAROK_GAME_PROGRAM, program / "game");
    fs::copy(testing_support::RepositoryData(), program / "data", fs::copy_options::recursive);
    std::ofstream(program / "game.log.ini") << "[!]\n+*\n[*]\n+*\n";
  }

  // One run to its first logo frame; the information log it wrote.
  std::string run() {
    const testing_support::ProgramRun ran = testing_support::RunProgram({program / "game"}, true);
    EXPECT_EQ(ran.exitCode, 0) << ran.output;
    return read_file(program / "game.log");
  }

  testing_support::TempFolder program;
  testing_support::TempFolder user;
  testing_support::HeadlessRun headless{user};
  testing_support::ScopedEnv first_frame{"VAROK_EXIT_AFTER_FIRST_LOGO_FRAME", "1"};
};

// Plays the garden to its end with the player's progress, as the play screen will: the pier is
// taken as done, the garden's game action is started and marked done when the mission completes,
// and the level's score is handed in as its record; the letter that follows is taken as read.
// The rank the level-complete screen would show.
uint32_t play_garden(core::CampaignPlayer& player, const std::string& name, core::ResultsManager& results) {
  gleam::XmlAttributesReader xml;
  EXPECT_TRUE(xml.load("data/logic/levels/campaign.xml"));
  const std::unique_ptr<core::CampaignBase> campaign = core::make_campaign(core::campaign_type_graph, xml);
  logic::GamePacketSender sender;
  player.set_packets_sender(&sender);
  EXPECT_TRUE(player.init_campaign(*campaign));
  core::CampaignProgressBase& progress = *player.campaign_progress();
  for (int32_t action = 0; action < 3; ++action) progress.on_level_action_done(StrDup("0;0"), action);

  const StrDup garden("0;1");
  progress.start_level(garden);
  progress.on_level_action_start(garden, 0);
  gleam::app_config().sync_values();
  core::ObjsDataReader reader;
  reader.reread(false);
  logic::Game game;
  test::DemoCreator creator(reader, sender, game, &progress, "data/logic/levels/garden/garden");
  platform::srand(27);
  game.init(creator);
  game.update(0.01f);
  auto& list = dynamic_cast<logic::TaskListTitles&>(*game.task_list());
  list.fill_output_group();
  int completions = 0;
  sender.subscribe(logic::game_action_mission_complete, [&](logic::GameAction&) { ++completions; });
  for (const auto& element : list.elements())
    test::click_at(game, test::where_title(game, static_cast<logic::TaskElementObjByTitle&>(*element).title_key));
  EXPECT_EQ(game.mission()->status(), logic::Mission::completed);
  EXPECT_EQ(completions, 1);
  progress.inc_score(120, logic::score_coin);
  progress.on_level_action_done(garden, 0);
  progress.on_level_action_done(garden, 1);
  const auto record = std::make_shared<core::ScoreLevelResult>(StrDup(name.c_str()), garden,
                                                               progress.score(logic::location_level));
  EXPECT_TRUE(results.add_result(record));
  player.set_packets_sender(nullptr);
  return results.best_rank(record) + 1;
}

// The first run stops at its first logo frame, before the main menu logs anyone in: the player is
// made here as the menu makes a first run's player.
TEST_F(PlayerSavesTest, APlayerAndTheGardensRecordAreFoundByTheNextRun) {
  run();
  const fs::path stats_path = find_file(user.path(), "stats.dat");
  ASSERT_FALSE(stats_path.empty()) << "no per-user saves folder was written";
  const fs::path profiles_path = stats_path.parent_path() / "profiles.dat";
  const std::string results_path = (profiles_path.parent_path() / "results.bin").string();

  std::string id;
  {
    const fs::path before = fs::current_path();
    fs::current_path(program.path());
    core::ProfilesList profiles;
    profiles.open(profiles_path.string());
    ASSERT_EQ(profiles.profiles().size(), 0u);
    profiles.add_unique(std::make_shared<core::Profile>("Player"));
    const auto& profile = profiles.profiles()[0];
    {
      gleam::XmlAttributesReader xml;
      ASSERT_TRUE(xml.load("data/logic/levels/campaign.xml"));
      auto player = std::make_shared<core::CampaignPlayer>();
      player->new_campaign(*core::make_campaign(core::campaign_type_graph, xml));
      profile->set_campaign_player(player);
    }
    core::ResultsManager results(results_path, core::best_results_limit);
    EXPECT_TRUE(results.error().empty()) << results.error();

    EXPECT_EQ(play_garden(*profile->campaign_player(), profile->name(), results), 1u);
    id = profile->campaign_player()->make_id();
    EXPECT_TRUE(profiles.save());
    fs::current_path(before);
  }

  run();
  core::ProfilesList profiles;
  profiles.open(profiles_path.string());
  ASSERT_EQ(profiles.profiles().size(), 1u);
  const std::shared_ptr<core::CampaignPlayer> player = profiles.profiles()[0]->campaign_player();
  ASSERT_TRUE(player);
  EXPECT_EQ(player->make_id(), id);
  EXPECT_EQ(player->campaign_progress()->done_level_actions().size(), 5u);
  core::ResultsManager results(results_path, core::best_results_limit);
  EXPECT_EQ(results.records_list(StrDup("0;1"), 5).size(), 1u);
}

}  // namespace
}  // namespace varok::game
