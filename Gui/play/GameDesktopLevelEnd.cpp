// The end of a level: a completed mission books the level's prize and the bonuses, stores the
// result and the players, plays the level-complete animation, sound and screen and leaves; a
// failed one puts the player's files back as at the level's start.
#include <memory>
#include <string>

#include "Core/CampaignPlayer.h"
#include "Core/PlayResult.h"
#include "Core/ProfilesList.h"
#include "Core/ResultsManager.h"
#include "Gui/scene/GameAppAccess.h"
#include "Gui/play/GameDesktopLevelState.h"
#include "framework/graphics/Graphics.h"
#include "logic/CampaignProgressData.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/LevelMarking.h"
#include "logic/Mission.h"
#include "src/varok/Error.h"
#include "src/varok/Log.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/SoundVariant.h"
#include "src/varok/gleam/a3d/Animation.h"
#include "src/varok/gleam/a3d/AnimationIo.h"

namespace varok::game::gui {

namespace {

constexpr const char* kBonuses = "menu/LevelCompleteScreen/table_bonuses/";
constexpr const char* kEffect = "data/gui/game/LevelCompleteEffect/animation.a3d";

bool check_level_complete_ability() {
  return gleam::app_config().get<bool>("debug/@check_level_complete_ability", false);
}

}  // namespace

void GameDesktop::update_mission_end() {
  const std::shared_ptr<logic::Mission>& mission = game().mission();
  if (!is_playing_level() || !level_running() || !mission || mission->status() == logic::Mission::in_progress) return;
  on_mission_end(mission->status());
}

void GameDesktop::advance_complete_effect(float dt) {
  if (m_level->complete_effect) m_level->complete_effect->add_time(dt);
}

float GameDesktop::complete_effect_time() const {
  return m_level->complete_effect ? m_level->complete_effect->time() : -1.0f;
}

void GameDesktop::update_ambient_sounds() { m_level->ambient.update(!game().is_paused() && belongs_to_active_screen()); }

void GameDesktop::on_mission_end(int status) {
  LevelState& s = *m_level;
  const std::shared_ptr<core::CampaignPlayer> player = campaign_player();
  if (status == logic::Mission::undefined || status == logic::Mission::in_progress) {
    expect_failed(status == logic::Mission::undefined ? "Mission::undefined" : "Mission::in_progress");
    return;
  }
  if (status == logic::Mission::failed) {
    // The player sees the penalty out before the level ends.
    if (s.failure_handled || has_live_ghost()) return;
    if (player) {
      if (player->mode() == core::CampaignPlayer::campaign_mode) player->set_player_state_flag(false);
      core::ModeRecord& record = player->mode_record();
      record.first = record.second = record.third = 0;
      record.fourth = false;
    }
    if (on_mission_failed()) on_mission_failed()();
    s.failure_handled = true;
    if (s.profiles) s.profiles->save();
    restore_restart_copy();
    return;
  }

  if (!s.completion_handled) {
    if (on_level_complete()) on_level_complete()();
    if (player && player->mode() == core::CampaignPlayer::campaign_mode) {
      player->set_player_state_flag(true);
      player->set_player_state_value(game().lives(), game().points());
    }
    // Coins still on their way and a purse still full belong to this place's score: they pay now,
    // or the place's row, the stored result and the total would disagree.
    pay_out_prizes();
    logic::CampaignProgressData* progress = campaign_progress();
    s.level_score_before = progress ? progress->score(logic::location_level) : 0;
    s.bonus_rows.clear();
    // A row and its score; the level's prize has its row even when it is 0, a bonus only when it
    // filled in a prize.
    auto book = [&s, progress](const char* key, int32_t value, int kind) {
      s.bonus_rows.push_back({gleam::skin_access().text(std::string(kBonuses) + key), value});
      if (progress) progress->inc_score(value, kind);
    };
    book("level_complete", game().marking().prize(), logic::score_level_complete);
    auto good = std::make_shared<logic::GameActionData_BonusGoodClicks>();
    logic::GameAction good_clicks(logic::game_action_bonus_good_clicks, good);
    if (game_packet_sender()) game_packet_sender()->send(good_clicks);
    if (good->result != 0) book("BonusGoodClicks", good->result, logic::score_bonus_good_clicks);
    auto tips = std::make_shared<logic::GameActionData_BonusWithoutTips>();
    logic::GameAction without_tips(logic::game_action_bonus_without_tips, tips);
    if (game_packet_sender()) game_packet_sender()->send(without_tips);
    if (tips->result != 0) book("BonusWithoutTips", tips->result, logic::score_bonus_without_tips);
    if (s.results) {
      const int32_t score = progress ? progress->score(logic::location_level) : 0;
      auto result = std::make_shared<core::ScoreLevelResult>(StrDup(s.player_name), level_info().level_action_id.level_id,
                                                             score);
      s.results->add_result(result);
      s.best_rank = static_cast<int32_t>(s.results->best_rank(result)) + 1;
    }
    if (s.profiles) s.profiles->save();
    s.completion_handled = true;
  }
  if (check_level_complete_ability()) {
    leave_completed_level();
    return;
  }
  if (!s.complete_effect && effects_finished()) {
    // Mode 2: a texture the effect lacks is reported nowhere; the effect plays without it.
    if (std::shared_ptr<gleam::a3d::Animation> animation = gleam::a3d::load_animation(kEffect, 2)) {
      s.complete_effect = std::make_unique<gleam::a3d::AnimationRender>(animation);
      // The effect is drawn about the middle of the play field.
      s.complete_effect->set_position(static_cast<float>(dimensions().width) / 2,
                                      static_cast<float>(dimensions().height) / 2);
      set_game_input(false);
    }
  }
  if (s.complete_screen_shown || !effects_finished()) return;
  if (s.complete_effect && s.complete_effect->time() < s.complete_effect->animation()->duration() - 0.05f) return;
  s.complete_screen_shown = true;
  if (s.on_show_complete_screen) {
    LevelResult result;
    result.bonus_rows = s.bonus_rows;
    result.previous_score = s.level_score_before;
    logic::CampaignProgressData* progress = campaign_progress();
    result.score = progress ? progress->score(logic::location_level) : 0;
    result.rank = s.best_rank;
    s.on_show_complete_screen(result);
  } else {
    leave_completed_level();
  }
  play_random_sound_variant("data//sound//game//game_level_complete");
  if (GameAppAccess* app = find_game_app_access()) app->stop_music();
}

void GameDesktop::leave_completed_level() {
  LevelState& s = *m_level;
  // The level is over: nothing of it is saved any more, and a second leave does nothing.
  set_level_running(false);
  if (s.left) return;
  s.left = true;
  report_start_profile();
  if (s.on_leave_through_scaling && leaves_through_scaling()) return s.on_leave_through_scaling(on_level_finished());
  if (s.on_leave) s.on_leave();
  if (on_level_finished()) on_level_finished()();
}

void GameDesktop::report_start_profile() {
  // The first level of a run measures the program's start with it; the profiler starts afresh
  // from there, once a run.
  GameAppAccess* app = find_game_app_access();
  if (!app || !app->first_level_left()) return;
  LogLine line = log_unnamed_information().begin_line();
  if (line.active()) {
    line << "ProfileBlock::clean_results() time = " << static_cast<double>(app->elapsed_seconds());
    line.end();
  }
  ProfileBlock::clean_results();
}

void GameDesktop::draw_level_end(Gleam::Graphics& g) {
  LevelState& s = *m_level;
  if (!s.complete_effect) return;
  s.complete_effect->render(g);
}

const std::vector<GameDesktop::BonusRow>& GameDesktop::bonus_rows() const { return m_level->bonus_rows; }
void GameDesktop::set_on_leave(std::function<void()> callback) { m_level->on_leave = std::move(callback); }
void GameDesktop::set_on_show_complete_screen(std::function<void(const LevelResult&)> callback) {
  m_level->on_show_complete_screen = std::move(callback);
}

}  // namespace varok::game::gui
