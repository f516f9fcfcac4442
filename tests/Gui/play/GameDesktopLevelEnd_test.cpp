// The play field's end of a level: what a completed mission books and when it leaves, what a
// failed one resets, and when a level is autosaved.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgress.h"
#include "Core/PlayResult.h"
#include "Core/ResultsManager.h"
#include "Gui/scene/GameAppAccess.h"
#include "Gui/play/GameDesktop.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/LogCapture.h"
#include "logic/Mission.h"
#include "Gui/play/HudTestSkin.h"
#include "support/DataFolder.h"
#include "support/ScopedCurrentFolder.h"
#include "support/TempFolder.h"

namespace varok::game::gui {
namespace {

struct LevelField {
  LevelField() {
    GameDesktop::Setup setup;
    setup.level_info = std::make_shared<LevelInfo>(LevelInfo{core::LevelActionID(StrDup("garden"), 0), "garden", "data/garden"});
    setup.bus = &sender;
    setup.player = player;
    setup.results = &results;
    setup.player_name = "Ann";
    setup.player_folder = temp.path();
    player->set_campaign_progress(std::make_shared<core::CampaignGraphProgress>());
    desktop = std::make_unique<GameDesktop>(root, std::move(setup));
    desktop->game().set_mission(mission);
    desktop->set_on_level_finished([this] { ++finished; });
    desktop->set_on_level_complete([this] { ++completed; });
    desktop->set_on_mission_failed([this] { ++failed; });
  }
  // A campaign level builds its head-up display, which reads the skin.
  test::HudSkin skin;
  testing_support::TempFolder temp;
  // The end of a level is driven by hand here: none of the program's data (the level's files, the
  // complete effect) may be found, wherever the test runs.
  testing_support::ScopedCurrentFolder in_temp{temp.path()};
  gleam::Control root;
  logic::GamePacketSender sender;
  core::ResultsManager results{"", 10};
  std::shared_ptr<core::CampaignPlayer> player = std::make_shared<core::CampaignPlayer>();
  std::shared_ptr<logic::Mission> mission = std::make_shared<logic::Mission>();
  std::unique_ptr<GameDesktop> desktop;
  int finished = 0;
  int completed = 0;
  int failed = 0;
};

// The level's prize row is always there; a bonus's row only when it filled in a prize. The result
// is stored once whatever the number of updates, and the level is left once.
TEST(GameDesktopLevelEndTest, BonusRowsOnlyForPrizesAndOneResult) {
  const struct {
    int good_clicks, without_tips;
    size_t rows;
  } cases[] = {{0, 0, 1}, {30, 0, 2}, {0, 20, 2}, {30, 20, 3}};
  for (const auto& c : cases) {
    LevelField f;
    f.sender.subscribe(logic::game_action_bonus_good_clicks, [&c](logic::GameAction& a) {
      a.data<logic::GameActionData_BonusGoodClicks>()->result = c.good_clicks;
    });
    f.sender.subscribe(logic::game_action_bonus_without_tips, [&c](logic::GameAction& a) {
      a.data<logic::GameActionData_BonusWithoutTips>()->result = c.without_tips;
    });
    f.mission->force_complete();
    for (int i = 0; i < 3; ++i) f.desktop->on_mission_end(logic::Mission::completed);
    ASSERT_EQ(f.desktop->bonus_rows().size(), c.rows) << c.good_clicks << " " << c.without_tips;
    EXPECT_EQ(f.desktop->bonus_rows().back().value,
              c.without_tips ? c.without_tips : c.good_clicks ? c.good_clicks : 0);
    EXPECT_EQ(f.results.records_list(StrDup("garden"), 10).size(), 1u);
    EXPECT_EQ(f.completed, 1);
    EXPECT_EQ(f.finished, 1);
    EXPECT_TRUE(f.player->player_state_flag()) << "the lives and points are carried on";
  }
}

// A listener of game action 27 holds the end back until it lets go.
TEST(GameDesktopLevelEndTest, ActionTwentySevenHoldsTheEndBack) {
  LevelField f;
  bool hold = true;
  f.sender.subscribe(logic::game_action_effects_finished, [&hold](logic::GameAction& a) {
    if (hold) a.data<logic::GameActionData_Bool>()->value = false;
  });
  int shown = 0;
  f.desktop->set_on_show_complete_screen([&shown](const GameDesktop::LevelResult& r) {
    ++shown;
    EXPECT_EQ(r.rank, 1);
  });
  f.mission->force_complete();
  for (int i = 0; i < 5; ++i) f.desktop->on_mission_end(logic::Mission::completed);
  EXPECT_EQ(shown, 0);
  hold = false;
  for (int i = 0; i < 5; ++i) f.desktop->on_mission_end(logic::Mission::completed);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(f.finished, 0) << "the level-complete screen leaves when it closes";
  f.desktop->leave_completed_level();
  EXPECT_EQ(f.finished, 1);
}

// Prizes still flying to the score when the last object is found pay at once: the place's own
// score, the stored result and the total then agree.
TEST(GameDesktopLevelEndTest, PrizesInFlightPayBeforeTheLevelIsScored) {
  LevelField f;
  // A level outside any campaign graph keeps no score of its own: this one does.
  struct KeptScore : core::CampaignGraphProgress {
    core::CampaignLevelInfo& level_info(StrDup) override { return kept; }
    core::CampaignLevelInfo kept;
  };
  f.player->set_campaign_progress(std::make_shared<KeptScore>());
  f.player->campaign_progress()->start_level(StrDup("garden"));
  f.sender.subscribe(logic::game_action_level_ends, [&f](logic::GameAction&) {
    f.desktop->campaign_progress()->inc_score(87, logic::score_coin);
  });
  GameDesktop::LevelResult shown;
  f.desktop->set_on_show_complete_screen([&shown](const GameDesktop::LevelResult& r) { shown = r; });
  f.mission->force_complete();
  f.desktop->on_mission_end(logic::Mission::completed);
  int32_t bonuses = 0;
  for (const GameDesktop::BonusRow& row : shown.bonus_rows) bonuses += row.value;
  EXPECT_EQ(shown.previous_score, 87);
  EXPECT_EQ(shown.score, 87 + bonuses);
  const core::ResultsManager::Records records = f.results.records_list(StrDup("garden"), 10);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(std::static_pointer_cast<core::ScoreLevelResult>(records[0])->score(), shown.score);
}

// The level-complete effect is the play field's own: a texture it lacks is no news for the player
// or the log, the effect plays without it.
TEST(GameDesktopLevelEndTest, TheCompleteEffectLoadsWithoutReportingAMissingTexture) {
  LevelField f;
  const std::filesystem::path effect = f.temp.path() + "/data/gui/game/LevelCompleteEffect";
  std::filesystem::create_directories(effect);
  std::filesystem::copy_file(testing_support::RepositoryData() + "/anim/card.a3d", effect / "animation.a3d");
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(f.temp.path());
  logic::test::LogCapture log;
  f.mission->force_complete();
  f.desktop->on_mission_end(logic::Mission::completed);
  std::filesystem::current_path(old);
  EXPECT_GE(f.desktop->complete_effect_time(), 0.0f) << "the effect is playing";
  EXPECT_FALSE(log.has("not found")) << log.text();
}

// The end of the mission waits while the game is paused: the screens it opens and the level's
// leaving would otherwise meet the pause or break screen on top. Play on, and it comes.
TEST(GameDesktopLevelEndTest, TheEndWaitsWhileTheGameIsPaused) {
  for (const bool complete : {true, false}) {
    LevelField f;
    int shown = 0;
    f.desktop->set_on_show_complete_screen([&shown](const GameDesktop::LevelResult&) { ++shown; });
    f.desktop->game().set_running(true);
    f.desktop->set_level_running(true);
    if (complete) {
      f.mission->force_complete();
    } else {
      f.mission->fail();
    }
    f.desktop->pause();
    for (int i = 0; i < 5; ++i) f.desktop->update();
    EXPECT_EQ(f.completed + f.failed + shown, 0) << complete;
    f.desktop->resume();
    f.desktop->update();
    EXPECT_EQ(f.completed, complete ? 1 : 0);
    EXPECT_EQ(shown, complete ? 1 : 0) << "no effect to wait for";
    EXPECT_EQ(f.failed, complete ? 0 : 1);
  }
}

TEST(GameDesktopLevelEndTest, AFailureResetsTheCarriedStateOnce) {
  LevelField f;
  f.player->set_player_state_flag(true);
  f.player->mode_record().first = 7;
  f.mission->fail();
  for (int i = 0; i < 3; ++i) f.desktop->on_mission_end(logic::Mission::failed);
  EXPECT_EQ(f.failed, 1);
  EXPECT_FALSE(f.player->player_state_flag());
  EXPECT_EQ(f.player->mode_record().first, 0);
}

// A penalty ghost on the field holds a failed mission's end back until it is gone.
TEST(GameDesktopLevelEndTest, AFailureWaitsForTheLiveGhost) {
  class LiveGhost : public ClickGhost {
   public:
    bool is_alive() const override { return alive; }
    void on_click(math::Point2<int>) override {}
    bool alive = true;
  };
  LevelField f;
  auto ghost = std::make_shared<LiveGhost>();
  f.desktop->add_ghost(ghost);
  f.mission->fail();
  for (int i = 0; i < 3; ++i) f.desktop->on_mission_end(logic::Mission::failed);
  EXPECT_EQ(f.failed, 0);
  ghost->alive = false;
  f.desktop->on_mission_end(logic::Mission::failed);
  EXPECT_EQ(f.failed, 1);
  ghost->alive = true;
  f.desktop->on_mission_end(logic::Mission::failed);
  EXPECT_EQ(f.failed, 1);
}

// Only a running level whose mission is in progress is saved when it is left.
TEST(GameDesktopLevelEndTest, NoAutosaveUnlessRunning) {
  const struct {
    bool started;
    int status;
    bool saved;
  } cases[] = {{false, logic::Mission::in_progress, false},
               {true, logic::Mission::completed, false},
               {true, logic::Mission::failed, false},
               {true, logic::Mission::in_progress, true}};
  for (const auto& c : cases) {
    LevelField f;
    if (c.started) f.desktop->set_level_running(true);
    if (c.status == logic::Mission::completed) f.mission->force_complete();
    if (c.status == logic::Mission::failed) f.mission->fail();
    f.desktop->save_if_running();
    EXPECT_EQ(std::filesystem::exists(f.temp / "level_garden"), c.saved) << c.started << " " << c.status;
  }
}

// The first completed level left in a run of the program writes the start's profile line; later
// ones, and a play field outside any program, write nothing.
TEST(GameDesktopLevelEndTest, TheFirstLevelLeftReportsTheStartOnce) {
  struct Program : GameAppAccess {
    void play_music_playlist(const std::string&, bool) override {}
    void set_update_sleep(bool) override {}
    float update_step_seconds() const override { return 0.01f; }
    bool app_3d_enabled() const override { return false; }
    logic::GamePacketSender* game_packet_sender() override { return nullptr; }
    float elapsed_seconds() const override { return 2.5f; }
  };
  logic::test::LogCapture log;
  LevelField().desktop->leave_completed_level();
  EXPECT_FALSE(log.has("ProfileBlock::clean_results()"));
  Program program;
  set_game_app_access(&program);
  for (int i = 0; i < 2; ++i) LevelField().desktop->leave_completed_level();
  set_game_app_access(nullptr);
  EXPECT_EQ(log.count("ProfileBlock::clean_results() time = 2.5"), 1);
}

}  // namespace
}  // namespace varok::game::gui
