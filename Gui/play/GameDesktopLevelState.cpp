// The play field's level run: its start (from the autosave or anew), the autosave when it is
// left, the restart copy of the player's files, the ten default results of a level never played,
// and the ambient sounds that go with the run.
#include <memory>
#include <string>

#include "Core/CampaignPlayer.h"
#include "Core/ObjsDataReader.h"
#include "Core/PlayResult.h"
#include "Core/RestartCopy.h"
#include "Core/ResultsManager.h"
#include "Gui/play/GameDesktopLevelState.h"
#include "Gui/play/HudInterface.h"
#include "Gui/scene/ObjRenderer.h"
#include "Gui/play/TaskListContours.h"
#include "framework/app/GleamAppBase.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/LevelMarking.h"
#include "logic/Mission.h"
#include "logic/NecessaryObjects.h"
#include "logic/PlayParams.h"
#include "platform/FileSystem.h"
#include "src/varok/Log.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/Sound.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

namespace {

LogCategory& level_log() {
  static LogCategory category("Gui.GameDesktop", log_error_bit);
  return category;
}

constexpr int kDefaultResults = 10;

}  // namespace

void GameDesktop::start_level() {
  if (!creator()) return;
  LevelState& s = *m_level;
  scene().clear();
  clear_loading_list();
  set_game_input(true);
  s.complete_effect.reset();
  s.completion_handled = false;
  s.complete_screen_shown = false;
  s.failure_handled = false;
  s.left = false;
  if (core::ObjsDataReader* reader = objs_data_reader()) {
    const LevelDataFiles files = logic::LevelMarking::level_data_files(level_info().level_dir);
    reader->try_load_level_objs(files.objs_data_file_path, files.shadows_data_file_path,
                                files.light_sources_data_file_path);
  }

  bool restored = false;
  const std::string save = autosave_path();
  if (!save.empty() && platform::file_info(save)) {
    game().reset();
    restored = restore_level();
    // A save is read once: the next start of the level begins anew. One that does not read is
    // kept aside already; one whose level could not start from it stays for a later start.
    if (restored) core::delete_level_save(save);
  }
  start_new_game(restored);
}

// A level whose numbers ask for nothing (a count of 0, or "nan" read as 0) is won before the first
// move, and one that asks for more than it holds can never be won: a data error of the level's
// document, refused with its key rather than played.
void GameDesktop::note_unplayable_level() {
  LevelState& s = *m_level;
  if (!is_playing_level() || game().edit_mode() != 0) return;
  const std::string shortfall = game().task_list_shortfall();
  if (shortfall.empty()) return;
  const std::shared_ptr<logic::NecessaryObjects>& asked = game().play_params().necessary_objects();
  s.unplayable = ValueError("A level that cannot be played (" + shortfall + ")",
                            ValueSource{level_info().level_dir + ".xml", "play_params/necessary_objects/@num"},
                            asked ? std::to_string(asked->num) : std::string());
}

void GameDesktop::refuse_unplayable_level() const {
  if (m_level->unplayable) throw *m_level->unplayable;
}

void GameDesktop::start_new_game(bool restored) {
  LevelState& s = *m_level;
  s.unplayable.reset();
  if (!restored) {
    game().reset();
    if (is_playing_level()) {
      const std::shared_ptr<core::CampaignPlayer> player = campaign_player();
      if (player && s.results) core::save_restart_copy(restart_paths(), *player, *s.results);
    }
    creator()->start_game();
    note_unplayable_level();
    // Not played: nothing of it loads, and its screen refuses it (refuse_unplayable_level).
    if (s.unplayable) return;
  }
  add_default_results();
  set_level_running(true);
  if (!restored) s.blots.reset_count();
  init_level_lighting();
  logic::GameAction started(logic::game_action_level_started);
  if (game_packet_sender()) game_packet_sender()->send(started);
  if (Interface* hud = interface_()) hud->hide_buttons();
  if (!game().marking().sounds_list().empty()) s.ambient.load(game().marking().sounds_list());
  std::vector<std::shared_ptr<BasicGameRenderer>> pictures = loading_list();
  clear_loading_list();
  if (is_playing_level() && s.on_loading) {
    set_enabled(false);
    s.on_loading(std::move(pictures), [this] { begin_play(); });
    return;
  }
  for (const std::shared_ptr<BasicGameRenderer>& renderer : pictures) {
    if (auto* obj_renderer = dynamic_cast<ObjRenderer*>(renderer.get())) obj_renderer->create_images_cache();
  }
  begin_play();
}

void GameDesktop::begin_play() {
  set_enabled(true);
  if (is_playing_level()) gleam::play_sound("data//sound//game//start_level", false, false);
  if (gleam::app_config().get<bool>("debug/@create_task_list_contours", false) && interface_() && objs_data_reader())
    export_task_list_contours(game(), *interface_()->task_list(), *objs_data_reader(), Gleam::GetAppDataFolder());
}

void GameDesktop::set_on_loading(LoadingHook callback) { m_level->on_loading = std::move(callback); }

std::string GameDesktop::autosave_path() const {
  if (!is_playing_level() || m_level->player_folder.empty()) return std::string();
  return game::saved_game_path(m_level->player_folder, level_info().level_action_id.level_id.str());
}

core::RestartPaths GameDesktop::restart_paths() const {
  if (!m_level->results) return {};
  return core::restart_paths(m_level->player_folder, level_info().level_action_id.level_id.str(), *m_level->results);
}

bool GameDesktop::restore_level() {
  const std::string path = autosave_path();
  if (path.empty() || !platform::file_info(path)) return false;
  const LevelInfo kept = level_info();
  scene().clear();
  clear_loading_list();
  LevelInfo read = kept;
  LevelStateIo record(read, game(), m_level->blots, path);
  // The save names its level; only the level the campaign asked for is taken from it, so a save
  // cannot lead the game to another level's files.
  record.expect_level(kept);
  std::string error;
  const LevelFileOutcome outcome = restore_level_file(record, *creator(), &error);
  set_level_info(kept);
  if (outcome == LevelFileOutcome::restored) return true;
  game().reset();
  return false;
}

bool GameDesktop::save_level() {
  const std::string path = autosave_path();
  if (path.empty()) return false;
  LevelInfo info = level_info();
  LevelStateIo record(info, game(), m_level->blots, path);
  std::string error;
  if (save_level_file(record, &error)) return true;
  LogLine line = level_log().begin_line();
  line << error;
  line.end();
  return false;
}

void GameDesktop::save_if_running() {
  const std::shared_ptr<logic::Mission>& mission = game().mission();
  if (level_running() && can_save_level() && mission && mission->status() == logic::Mission::in_progress) save_level();
}

void GameDesktop::restart_level() {
  restore_restart_copy();
  reset_game();
  if (Interface* hud = interface_()) hud->reset_panels();
  start_level();
}

void GameDesktop::restore_restart_copy() {
  const std::shared_ptr<core::CampaignPlayer> player = campaign_player();
  if (!player || !m_level->results) return;
  core::restore_restart_copy(restart_paths(), *player, *m_level->results);
  // The copy brings the player's progress back as a new object: the level must not go on
  // counting fouls and score in the one it replaced.
  game().set_campaign_data(campaign_progress());
}

void GameDesktop::add_default_results() {
  core::ResultsManager* results = m_level->results;
  if (!results || !is_playing_level()) return;
  const StrDup level = level_info().level_action_id.level_id;
  if (!results->records_list(level, 1).empty()) return;
  const logic::LevelMarking& marking = game().marking();
  for (int i = 1; i <= kDefaultResults; ++i) {
    const std::string name = to_narrow(gleam::skin_access().text("menu/best-results/default/player" + std::to_string(i)));
    const int32_t score = marking.result_default() + marking.result_default_delta() * (i - 1);
    results->add_result(std::make_shared<core::ScoreLevelResult>(StrDup(name), level, score));
  }
}

FoulBlots& GameDesktop::foul_blots() { return m_level->blots; }
AmbientSounds& GameDesktop::ambient_sounds() { return m_level->ambient; }

}  // namespace varok::game::gui
