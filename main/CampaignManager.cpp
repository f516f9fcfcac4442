/*
 * Carries the player through a campaign level, one action after another. next_action asks the
 * progress which action is current and opens its screen; the screen's callback leads to
 * action_done, which marks the action and calls next_action again, until none is left and
 * level_over closes the level. A game differs: its win is marked at once, and the level goes on
 * only when its screen reports that it is finished. Where the player stands is kept in the
 * progress, so it must be up to date before next_action runs; the manager itself remembers just
 * the running game and the screens requested ahead.
 */
#include "main/CampaignManager.h"

#include <algorithm>

#include "Core/Campaign.h"
#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Core/DialogsXml.h"
#include "Core/LevelActions.h"
#include "Core/LevelStateIo.h"
#include "Core/MiniGameType.h"
#include "Core/PlayResult.h"
#include "Core/Profile.h"
#include "Core/ProfilesList.h"
#include "Core/Session.h"
#include "Gui/screens/AnimationA3D_Screen.h"
#include "Gui/screens/ComicsScreen.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/ScreensDataCache.h"
#include "Gui/screens/SessionController.h"
#include "logic/GameAction.h"
#include "main/DialogScreen.h"
#include "main/GameScreen.h"
#include "main/MiniGameScreen.h"
#include "main/ScenarioActionScreen.h"
#include "main/ScreenData.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/Config.h"

namespace varok::game {

namespace {

constexpr const char* kGameSkin = "menu/game";
constexpr const char* kDialogSkin = "menu/quest_dialog";

// A key missing from the configuration counts as off.
bool debug_flag(const char* key) { return gleam::app_config().get<bool>(key, false); }

std::shared_ptr<const gui::LevelInfo> backdrop_level_info(const std::string& name) {
  return std::make_shared<gui::LevelInfo>(gui::LevelInfo::from_name(name));
}

}  // namespace

// The folder is what stands before the first slash of either kind: "garden/garden" gives "garden".
// A name without a slash is its own folder, since substr then takes all of it.
std::shared_ptr<const gui::LevelInfo> game_level_info(const core::LevelActionID& id, const std::string& fname) {
  const std::string folder = fname.substr(0, fname.find_first_of("/\\"));
  return std::make_shared<gui::LevelInfo>(gui::LevelInfo{id, folder, core::levels_folder() + "/" + fname});
}

// Wraps a member function for screens, which may outlive the manager. The lambda holds a plain
// this, so it first locks the weak pointer to the manager's flag; once that flag is gone, a late
// call does nothing.
template <class... Args>
std::function<void(Args...)> CampaignManager::bound(void (CampaignManager::*member)(Args...)) {
  return [this, member, alive = std::weak_ptr<bool>(m_alive)](Args... args) {
    if (alive.lock()) (this->*member)(args...);
  };
}

CampaignManager::CampaignManager(gui::SessionControllerBase& controller) : m_controller(&controller) {
  // Without a session there is nobody to send or receive messages, and the manager stays
  // unsubscribed.
  if (core::Session* s = session()) {
    m_endpoint.set_sender(&s->game_packet_sender());
    m_endpoint.subscribe(logic::game_action_level_action_done, [this](logic::GameAction& a) { on_level_result(a); });
    m_endpoint.subscribe(logic::game_action_level_action_starts, [this](logic::GameAction& a) { preload_actions(a); });
    m_endpoint.subscribe(logic::game_action_play_screen_gone, [this](logic::GameAction&) { on_play_screen_gone(); });
  }
  // Both settings are needed: cheating switched on and a start level named.
  if (debug_flag("debug/@cheating") &&
      !gleam::app_config().get<std::string>("debug/@start_level_id", std::string()).empty())
    reach_start_level();
}

CampaignManager::~CampaignManager() {
  *m_alive = false;
  // Withdraws the screens still requested ahead, which nobody would come to take.
  cancel_requests();
}

core::Session* CampaignManager::session() const { return m_controller->session(); }

const core::CampaignBase* CampaignManager::campaign() const {
  core::CampaignProgressBase* progress = campaign_progress();
  return progress ? progress->campaign() : nullptr;
}

// A missing progress is reported here, so callers only need to test for null and return.
core::CampaignProgressBase* CampaignManager::campaign_progress() const {
  core::Session* s = session();
  core::CampaignProgressBase* progress = s ? s->progress() : nullptr;
  if (!progress) expect_failed("player");
  return progress;
}

// Opens the way to the configured level without showing a screen. Each round reports all remaining
// actions of the open levels as done, then asks again which are open. If finishing A opens B, the
// first round plays out A and the second finds B. It stops on meeting the wanted level, without
// starting it; levels listed before it in that round have been played out by then.
void CampaignManager::reach_start_level() {
  const std::string wanted = gleam::app_config().get<std::string>("debug/@start_level_id", std::string());
  core::CampaignProgressBase* progress = campaign_progress();
  const core::CampaignBase* bound_campaign = campaign();
  if (!progress || !bound_campaign) return;
  // Every manager of the run reaches the level again (the map's, the trophy room's): once it has
  // been played to its end it never opens again, and going on would play out every level still
  // open and then stop the program.
  const std::vector<StrDup> all = bound_campaign->all_levels();
  // Looked up in the campaign first, so that level_info is not asked about an id the campaign does
  // not have.
  if (std::find(all.begin(), all.end(), StrDup(wanted)) != all.end() && progress->level_info(StrDup(wanted)).complete)
    return;
  std::vector<StrDup> open = progress->open_levels();
  while (!open.empty()) {
    for (StrDup id : open) {
      if (id.str() == wanted) return;
      progress->start_level(id);
      const auto count = static_cast<int32_t>(bound_campaign->level_actions(id).size());
      // Goes on from where the level stands: at index 1 of three actions, only 1 and 2 are
      // reported.
      for (int32_t i = progress->level_action_curr_index(id); i < count; ++i) {
        progress->on_level_action_start(id, i);
        progress->on_level_action_done(id, i);
      }
    }
    const std::vector<StrDup> next = progress->open_levels();
    // A level without actions never completes: once nothing moves, the wanted one never opens.
    if (next == open) break;
    open = next;
  }
  // Reached when no level is open any more, or when a round changed nothing.
  throw_runtime_error(SourcePlace{"CampaignManager", __LINE__, "varok::game::CampaignManager::CampaignManager"},
                      "Could not start level = " + wanted);
}

void CampaignManager::start_level(StrDup level_id) {
  if (level_id.empty()) return;
  core::CampaignProgressBase* progress = campaign_progress();
  if (!progress) return;
  progress->start_level(level_id);
  next_action();
}

// Opens the screen of the current action and returns; the callbacks given to the screen bring
// control back. If the action's data or its screen is missing, nothing is opened and the level
// stays at this action.
void CampaignManager::next_action() {
  core::CampaignProgressBase* progress = campaign_progress();
  const core::CampaignBase* bound_campaign = campaign();
  if (!progress || !bound_campaign) return;
  const StrDup level = progress->level_id_curr();
  const core::LevelActions& actions = bound_campaign->level_actions(level);
  const int32_t i = progress->level_action_curr_index(level);
  // With three actions, index 3 means that all are done. The level is then closed instead of
  // opening anything.
  if (i < 0 || static_cast<size_t>(i) >= actions.size()) return level_over(level);
  // Reported before the debug switches are looked at, so that a skipped action is also started
  // before it is done.
  progress->on_level_action_start(level, i);
  const core::LevelActionDescriptor& action = actions[static_cast<size_t>(i)];
  // With this switch dialogs, scenario actions, mini-games and comics are marked done unopened,
  // while games and a3d animations still open. Each skip calls next_action again from within
  // action_done, so a run of skipped actions nests until a screen opens or the level ends.
  const bool all_games = debug_flag("debug/@play_all_game_actions");
  gui::ScreenSystem& system = m_controller->screen_system();
  switch (action.type) {
    case core::level_action_dialog: {
      const auto* dialog = dynamic_cast<const core::LevelActionData_Dialog*>(action.data.get());
      if (debug_flag("debug/@skip_dialogs") || all_games) return action_done(true);
      if (VAROK_EXPECT(dialog)) show_dialog(*dialog);
      return;
    }
    case core::level_action_scenario_action: {
      const auto* scenario = dynamic_cast<const core::LevelActionData_ScenarioAction*>(action.data.get());
      if (all_games) return action_done(true);
      if (!VAROK_EXPECT(scenario)) return;
      auto screen = std::make_shared<amber_vale::ScenarioActionScreen>(system, core::load_dialogs_xml(scenario->id),
                                                                         scenario->image);
      screen->set_on_close([close = bound(&CampaignManager::close_and_done)] { close(false); });
      m_controller->push_modal_screen(screen);
      return;
    }
    case core::level_action_mini_game: {
      const auto* mini_game = dynamic_cast<const core::LevelActionData_MiniGame*>(action.data.get());
      if (all_games) return action_done(true);
      if (!VAROK_EXPECT(mini_game)) return;
      const auto screen = std::dynamic_pointer_cast<gui::MiniGameScreen>(take_screen(gui::make_mini_game_screen_data(
          gui::mini_game_type_from_name(mini_game->mini_game_type), mini_game->id)));
      if (!screen) return;
      // Two ways out with different results: completing marks the action and goes on to the next,
      // closing leaves the level with the action still undone.
      screen->set_on_complete(bound(&CampaignManager::on_screen_done));
      // The close button pops the screen itself.
      screen->set_on_close([leave = bound(&CampaignManager::leave_level)] { leave(false); });
      m_controller->push_modal_screen(screen);
      return;
    }
    case core::level_action_game: {
      const auto* game = dynamic_cast<const core::LevelActionData_Game*>(action.data.get());
      if (debug_flag("debug/@skip_level_game_actions")) return action_done(true);
      if (!VAROK_EXPECT(game)) return;
      const core::LevelActionID id(level, static_cast<uint32_t>(i));
      const auto screen = std::dynamic_pointer_cast<gui::GameScreen>(
          take_screen(std::make_shared<gui::GameScreenData>(system, kGameSkin, game_level_info(id, game->fname), 0)));
      if (!screen) return;
      // Winning marks the action, failing reports the failure, and neither opens anything. Only
      // the third callback, when the game is finished with, moves on to the next action.
      screen->set_on_level_complete(bound(&CampaignManager::on_game_won));
      screen->set_on_failed(bound(&CampaignManager::on_game_failed));
      screen->set_on_level_finished(bound(&CampaignManager::on_game_closed));
      // The play screen's own ways out (its leave, the break screen's exit, the failure's menu)
      // pop it; its going then leaves the level.
      m_game = screen;
      // m_game does not keep the screen alive, which is what lets on_play_screen_gone see that it
      // has gone. Level and index are kept so that it can also tell whether the progress has moved
      // on since.
      m_game_running = true;
      m_game_level = level;
      m_game_action = i;
      m_controller->push_screen(screen);
      return;
    }
    case core::level_action_comics: {
      const auto* comics = dynamic_cast<const core::LevelActionData_Comics*>(action.data.get());
      if (all_games) return action_done(true);
      if (!VAROK_EXPECT(comics)) return;
      m_controller->push_screen(gui::ComicsScreen::create(system, comics->images_folder, comics->fragments_skin_path,
                                                          bound(&CampaignManager::on_screen_done)));
      return;
    }
    case core::level_action_animation_a3d: {
      const auto* animation = dynamic_cast<const core::LevelActionData_animation_a3d*>(action.data.get());
      if (!VAROK_EXPECT(animation)) return;
      m_controller->push_screen(
          gui::AnimationA3D_Screen::create(system, animation->id, bound(&CampaignManager::on_screen_done)));
      return;
    }
    // An action of an unknown type is reported and not passed over: the level stays at it.
    default:
      expect_failed("action.type");
      return;
  }
}

// Pushes the background level first, so that the dialog lies over it. If that level's screen
// cannot be had, the dialog is shown without it.
void CampaignManager::show_dialog(const core::LevelActionData_Dialog& action) {
  gui::ScreenSystem& system = m_controller->screen_system();
  bool backdrop = false;
  if (!action.background_level.empty()) {
    if (std::shared_ptr<gui::BasicScreen> screen = take_screen(
            std::make_shared<gui::GameScreenData>(system, kGameSkin, backdrop_level_info(action.background_level), 0))) {
      // The level is only the dialog's backdrop: nothing in it may hold on to the mouse.
      screen->control().end_capture();
      m_controller->push_screen(screen);
      backdrop = true;
    }
  }
  const auto dialog = std::dynamic_pointer_cast<gui::DialogScreen>(
      take_screen(std::make_shared<gui::DialogScreenData>(system, kDialogSkin, action.id)));
  if (!dialog) return;
  if (backdrop) dialog->set_over_backdrop(true);
  dialog->set_on_text(bound(&CampaignManager::on_dialog_text));
  // The flag travels with the callback, so that closing pops a further screen only if a backdrop
  // was really pushed.
  dialog->set_notify([close = bound(&CampaignManager::close_and_done), backdrop] { close(backdrop); });
  m_controller->push_modal_screen(dialog);
}

// Called once next_action has found the progress and no action left. The level is finished and
// saved before the listeners hear of it. With no level open the campaign is over; otherwise play
// goes straight on to the next unfinished level of the same group, if the campaign has groups.
void CampaignManager::level_over(StrDup level) {
  core::CampaignProgressBase* progress = campaign_progress();
  progress->finish_level(level);
  // A level whose last action saves nothing of its own (a dialog after its game) would be kept
  // only at the next level's end: its completion goes to the players' file now, so that a kill
  // on the map does not take it back.
  session()->profiles().save();
  cancel_requests();
  if (progress->open_levels().empty()) {
    if (m_on_campaign_complete) m_on_campaign_complete();
    return;
  }
  if (m_on_level_complete) m_on_level_complete();
  const auto* groups = dynamic_cast<const core::campaign::CampaignLevelsGroupInterface*>(campaign());
  if (!groups) return;
  const std::vector<StrDup> levels = groups->group_levels(groups->group_of_level(level));
  auto unfinished = [progress](auto from, auto to) {
    return std::find_if(from, to, [progress](StrDup id) { return !progress->level_info(id).complete; });
  };
  // Looks from the finished level to the end of its group first, then from the start. In a group
  // A, B, C with B just finished and C complete, the first search finds nothing and the second
  // gives A, if that is still unfinished.
  auto next = unfinished(std::find(levels.begin(), levels.end(), level), levels.end());
  if (next == levels.end()) next = unfinished(levels.begin(), levels.end());
  if (next == levels.end() || next->empty()) return;
  progress->start_level(*next);
  next_action();
}

// mark is false when the action has already been reported done, as after a won game; marking again
// would then hit the action after it.
void CampaignManager::action_done(bool mark) {
  core::CampaignProgressBase* progress = campaign_progress();
  if (!progress) return;
  const StrDup level = progress->level_id_curr();
  // A saved game belongs to the action now over, and must not be resumed in a later one.
  session()->delete_saved_game(level.str());
  if (mark) progress->on_level_action_done(level, progress->level_action_curr_index(level));
  // No current level means that there is nothing to go on with.
  if (!progress->level_id_curr().empty()) next_action();
}

void CampaignManager::close_and_done(bool pop) {
  // Popped before action_done, which may push the next action's screen; the other way round, that
  // new screen would be the one removed.
  if (pop) m_controller->pop_screen();
  action_done(true);
}

void CampaignManager::on_dialog_text(const std::string& text) {
  core::Session* s = session();
  std::shared_ptr<core::CampaignPlayer> player = s ? s->campaign_player() : nullptr;
  if (!player) return (void)expect_failed("player");
  // Recorded before the listener is called, so that it finds the text already among the player's
  // dialogs.
  player->add_done_dialog(text);
  if (m_on_dialog_text) m_on_dialog_text();
}

void CampaignManager::on_screen_done() { action_done(true); }

// Marks the win as soon as it happens, while the play screen is still up. The next action has to
// wait for on_game_closed.
void CampaignManager::on_game_won() {
  core::CampaignProgressBase* progress = campaign_progress();
  if (!progress) return;
  // Read before the action is marked, as marking may change the current level and the saved game
  // to delete is this one's.
  const StrDup level = progress->level_id_curr();
  progress->on_level_action_done(level, progress->level_action_curr_index(level));
  session()->delete_saved_game(level.str());
  logic::GameAction moved_on(logic::game_action_campaign_moved_on);
  // Sent last, so that receivers find the progress already moved on.
  m_endpoint.send(moved_on);
}

void CampaignManager::on_game_failed() {
  core::CampaignProgressBase* progress = campaign_progress();
  if (!progress) return;
  const StrDup level = progress->level_id_curr();
  progress->on_level_action_failed(level, progress->level_action_curr_index(level));
  session()->delete_saved_game(level.str());
}

// Passes false because on_game_won has already marked the action; action_done then only goes on
// from the new index.
void CampaignManager::on_game_closed() { action_done(false); }

// Leaves the level without marking its action. pop is false where the screen takes itself away, as
// a mini-game's close button and the play screen do.
void CampaignManager::leave_level(bool pop) {
  core::CampaignProgressBase* progress = campaign_progress();
  if (!progress) return;
  progress->exit_level(progress->level_id_curr());
  cancel_requests();
  if (pop) m_controller->pop_screen();
}

void CampaignManager::on_play_screen_gone() {
  // Only the running game's screen counts, and only once it is really gone.
  if (!m_game_running || !m_game.expired()) return;
  // Cleared at once, so that later messages do not leave the level a second time for the same
  // game.
  m_game_running = false;
  // A won game moved its level on to the next action, which goes on. A won level begun again
  // ("Start again" puts the player's progress back as at its start) is at its game action once
  // more, and its screen going leaves the level as an unfinished game's does.
  core::CampaignProgressBase* progress = campaign_progress();
  if (!progress || progress->level_id_curr().empty()) return;
  // For a game at index 2, a win has moved the index to 3 and nothing is left to do here; a game
  // broken off still stands at 2, and its level is left.
  if (progress->level_id_curr() != m_game_level || progress->level_action_curr_index(m_game_level) != m_game_action) return;
  leave_level(false);
}

void CampaignManager::on_level_result(logic::GameAction& /*action*/) {
  core::CampaignProgressBase* progress = campaign_progress();
  core::Session* s = session();
  if (!progress || !s || !s->profile()) return;
  // The entry takes the score the progress holds for the game location and is filed under the
  // current profile's name.
  auto result = std::make_shared<core::GameScoreResult>(progress->score(logic::location_game));
  s->add_result_entry(core::ResultEntry(s->profile()->name(), result));
}

// Has the next action's screens prepared while the current one is played. When action 1 of three
// starts, action 2 is looked at; when the last one starts, there is nothing to prepare. Only
// dialogs, with their background level, and mini-games are requested ahead; the other kinds wait
// for their turn.
void CampaignManager::preload_actions(logic::GameAction& action) {
  const auto value = action.data<logic::GameActionData_Value<core::LevelActionID>>();
  if (!value) return (void)expect_failed("data");
  const core::CampaignBase* bound_campaign = campaign();
  if (!bound_campaign) return;
  const core::LevelActionID& started = value->value;
  const core::LevelActions& actions = bound_campaign->level_actions(started.level_id);
  const size_t n = started.action_index + 1;
  if (n >= actions.size()) return;
  gui::ScreenSystem& system = m_controller->screen_system();
  const core::LevelActionDescriptor& next = actions[n];
  if (next.type == core::level_action_dialog) {
    const auto* dialog = dynamic_cast<const core::LevelActionData_Dialog*>(next.data.get());
    if (!dialog) return (void)expect_failed("data");
    if (!dialog->background_level.empty())
      request(std::make_shared<gui::GameScreenData>(system, kGameSkin, backdrop_level_info(dialog->background_level), 1));
    request(std::make_shared<gui::DialogScreenData>(system, kDialogSkin, dialog->id));
  } else if (next.type == core::level_action_mini_game) {
    const auto* mini_game = dynamic_cast<const core::LevelActionData_MiniGame*>(next.data.get());
    if (!mini_game) return (void)expect_failed("data");
    request(gui::make_mini_game_screen_data(gui::mini_game_type_from_name(mini_game->mini_game_type), mini_game->id));
  }
}

// Gets a screen from the cache, whether it was requested ahead or not. Without a cache or data the
// result is null, which is reported here, so callers simply return.
std::shared_ptr<gui::BasicScreen> CampaignManager::take_screen(const std::shared_ptr<gui::ScreenDataBasic>& data) {
  gui::ScreensDataCache* cache = gui::screens_data_cache();
  std::shared_ptr<gui::BasicScreen> screen = cache && data ? cache->take_screen(data) : nullptr;
  // What the cache built from is no longer waiting to be taken.
  m_requested.erase(std::remove_if(m_requested.begin(), m_requested.end(),
                                   [cache](const auto& held) {
                                     // Requests the cache no longer holds are forgotten, so that
                                     // cancel_requests does not cancel them later; without a cache
                                     // all of them are.
                                     return !cache || !cache->holds(held);
                                   }),
                    m_requested.end());
  if (!screen) expect_failed("screen");
  return screen;
}

// Keeps the data as well as passing it on, because cancelling needs the same object again.
void CampaignManager::request(const std::shared_ptr<gui::ScreenDataBasic>& data) {
  gui::ScreensDataCache* cache = gui::screens_data_cache();
  if (!VAROK_EXPECT(cache) || !data) return;
  cache->request(data);
  m_requested.push_back(data);
}

// Runs when a level ends or is left and when the manager goes. The list is emptied, so a repeated
// call does nothing.
void CampaignManager::cancel_requests() {
  gui::ScreensDataCache* cache = gui::screens_data_cache();
  for (const auto& data : m_requested)
    if (cache) cache->cancel(data);
  m_requested.clear();
}

}  // namespace varok::game
