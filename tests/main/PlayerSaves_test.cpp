// The players and results kept from one run of the program to the next. The program, started
// headless, asks its first player's name at the main menu, logs in the new "Player" and fills the
// best results with the skin's rows; the garden is then played through the running level with
// that player's progress as its campaign data, its record handed in to the program's results as
// the play screen does, and the program ends, saving its players. The next run's main menu logs
// in the same player with the same progress, and the record is still there. And damaged player
// files: kept aside and told to the player once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "Core/BestResults.h"
#include "Core/ResultsManager.h"
#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Core/DemoLevel.h"
#include "Core/LevelActions.h"
#include "logic/Mission.h"
#include "logic/TaskListTitles.h"
#include "support/DataFolder.h"
#include "support/HeadlessRun.h"
#include "support/RunProgram.h"
#include "support/SoftwareGameRun.h"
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
  }

  // One run of the program to its first logo frame; what it wrote to standard output and error.
  std::string run() {
    const testing_support::ProgramRun ran = testing_support::RunProgram({program / "game"}, true);
    EXPECT_EQ(ran.exitCode, 0) << ran.output;
    return ran.output;
  }

  testing_support::TempFolder program;
  testing_support::TempFolder user;
  testing_support::HeadlessRun headless{user};
  testing_support::ScopedEnv first_frame{"VAROK_EXIT_AFTER_FIRST_LOGO_FRAME", "1"};
};

// Plays the garden to its end with the player's progress, as the play screen does: the pier is
// taken as done, the garden's game action is started and marked done when the mission completes,
// and the level's score is handed in as its record; the letter that follows is taken as read.
// The rank the level-complete screen would show.
uint32_t play_garden(core::CampaignPlayer& player, const std::string& name, core::ResultsManager& results,
                     logic::GamePacketSender* player_sender) {
  core::CampaignProgressBase& progress = *player.campaign_progress();
  // The level's own bus, so that nothing the test subscribes outlives it.
  logic::GamePacketSender sender;
  player.set_packets_sender(&sender);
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
  player.set_packets_sender(player_sender);
  return results.best_rank(record) + 1;
}

// The program in this process, run to its main menu and on: the players' question, the menu's
// log-in and the program's own saves are those of a player's run.
class PlayerSavesRunTest : public testing_support::SoftwareGameRun {
 protected:
  static core::Session& SessionOf(GameApp& app) {
    core::Session* session = app.game_screen_system()->session_controller()->session();
    if (session == nullptr) throw std::runtime_error("no session");
    return *session;
  }
};

TEST_F(PlayerSavesRunTest, APlayerAndTheGardensRecordAreFoundByTheNextRun) {
  std::string id;
  {
    testing_support::ProgramInItsFolder app;
    ToTheMainMenu(app, u"Player");
    ASSERT_TRUE(MenuOnTop(app));
    core::Session& session = SessionOf(app);
    ASSERT_TRUE(session.profile());
    EXPECT_EQ(session.profile()->name(), "Player");
    EXPECT_EQ(session.result_entry(100).size(), core::best_results_limit) << "the skin's rows";
    const std::shared_ptr<core::CampaignPlayer> player = session.campaign_player();
    ASSERT_TRUE(player);
    EXPECT_EQ(play_garden(*player, "Player", session.results_manager(), &session.game_packet_sender()), 1u);
    id = player->make_id();
  }

  // A name typed now would make another player: the menu must log in the one it found.
  testing_support::ProgramInItsFolder app;
  ToTheMainMenu(app, u"Stranger");
  ASSERT_TRUE(MenuOnTop(app));
  core::Session& session = SessionOf(app);
  ASSERT_EQ(session.profiles().profiles().size(), 1u);
  ASSERT_TRUE(session.profile());
  EXPECT_EQ(session.profile()->name(), "Player");
  const std::shared_ptr<core::CampaignPlayer> player = session.campaign_player();
  ASSERT_TRUE(player);
  EXPECT_EQ(player->make_id(), id);
  EXPECT_EQ(player->campaign_progress()->done_level_actions().size(), 5u);
  EXPECT_EQ(session.results_manager().records_list(StrDup("0;1"), 5).size(), 1u);
  EXPECT_EQ(session.result_entry(100).size(), core::best_results_limit);
}

// A players' file and a results file that do not read: the program keeps both aside and tells the
// player once, in one box naming each file and its copy, and writes each to the error log. The
// next run starts from fresh files and tells nothing.
TEST_F(PlayerSavesTest, DamagedPlayerFilesAreToldOnce) {
  run();
  const fs::path stats_path = find_file(user.path(), "stats.dat");
  ASSERT_FALSE(stats_path.empty()) << "no per-user saves folder was written";
  const fs::path saves = stats_path.parent_path();
  for (const char* name : {"profiles.dat", "results.bin"})
    std::ofstream(saves / name, std::ios::binary) << "varok::io::Stream but nothing after";

  const std::string told = run();
  size_t boxes = 0;
  for (size_t at = told.find("[message box]"); at != std::string::npos; at = told.find("[message box]", at + 1)) ++boxes;
  EXPECT_EQ(boxes, 1u) << told;
  EXPECT_NE(told.find("[message box] Damaged files: "), std::string::npos) << told;
  // The error log goes with the saves into the per-user folder; the program's folder stays as it was.
  const std::string errors = read_file(saves.parent_path() / "ScrError.txt");
  EXPECT_FALSE(fs::exists(program / "ScrError.txt"));
  for (const char* name : {"profiles.dat", "results.bin"}) {
    const fs::path copy = saves / (std::string(name) + ".damaged");
    EXPECT_TRUE(fs::exists(copy)) << copy;
    EXPECT_NE(told.find(copy.filename().string()), std::string::npos) << name << ": " << told;
    EXPECT_NE(errors.find(std::string(name) + ": "), std::string::npos) << name << ": " << errors;
    EXPECT_NE(errors.find(copy.filename().string()), std::string::npos) << name << ": " << errors;
  }

  const std::string again = run();
  EXPECT_EQ(again.find("[message box]"), std::string::npos) << again;
}

}  // namespace
}  // namespace varok::game
