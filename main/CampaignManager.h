#pragma once
// Plays the campaign's levels: the current player's progress names a level's next action, the
// manager turns it into its screen (dialog, scenario action, mini-game, hidden-object game, comics
// or 3D cut-scene) and, when the screen reports back, records it and plays the next one. After the
// last action the level ends; in a campaign of groups the next unfinished level of the group
// follows by itself. While a game runs, the data of the action after it is prepared in the
// screen-data cache; a level left unfinished lets go of what was prepared for it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "logic/GamePacketSender.h"
#include "src/varok/Strings.h"

namespace varok::game::core {
struct LevelActionID;
class CampaignBase;
class CampaignProgressBase;
class LevelActionData_Dialog;
class Session;
}  // namespace varok::game::core

namespace varok::game::gui {
class BasicScreen;
class GameScreen;
struct LevelInfo;
class ScreenDataBasic;
class SessionControllerBase;
}  // namespace varok::game::gui

namespace varok::game {

// The level a game action plays: known by its folder's name ("garden" for "garden/garden") in its
// saves and on its screens, read from the fname under the levels folder.
std::shared_ptr<const gui::LevelInfo> game_level_info(const core::LevelActionID& id, const std::string& fname);

class CampaignManager {
 public:
  // "debug/@start_level_id", under "debug/@cheating", is reached at once: every level opened on
  // the way there is played out in the progress. Throws std::runtime_error when it never opens.
  explicit CampaignManager(gui::SessionControllerBase& controller);
  ~CampaignManager();
  CampaignManager(const CampaignManager&) = delete;
  CampaignManager& operator=(const CampaignManager&) = delete;

  // Makes the level current and plays its next action; an empty id does nothing.
  void start_level(StrDup level_id);
  // The current level's next action, or the end of the level after its last.
  void next_action();
  // The saved game of the level goes; `mark` records the current action done; the next follows
  // while the level is still current.
  void action_done(bool mark);
  // Null (reported) without a current player.
  core::CampaignProgressBase* campaign_progress() const;

  // Game action 26: the campaign's final score filed in the best results.
  void on_level_result(logic::GameAction& action);
  // Game action 66: the data of the action after the one started is requested from the cache.
  void preload_actions(logic::GameAction& action);

  void set_on_level_complete(std::function<void()> callback) { m_on_level_complete = std::move(callback); }
  void set_on_dialog_text(std::function<void()> callback) { m_on_dialog_text = std::move(callback); }

  // The screens' callbacks.
  void close_and_done(bool pop);
  void on_dialog_text(const std::string& text);
  void on_screen_done();
  void on_game_won();
  void on_game_failed();
  void on_game_closed();
  // The level left unfinished: the progress's exit_level, then (with `pop`) the top screen goes.
  void leave_level(bool pop);

  // The data requested for the current level's coming actions and not taken yet.
  const std::vector<std::shared_ptr<gui::ScreenDataBasic>>& requested() const { return m_requested; }

 private:
  core::Session* session() const;
  const core::CampaignBase* campaign() const;
  void reach_start_level();
  void show_dialog(const core::LevelActionData_Dialog& action);
  // The screen the cache builds from the data; null, reported "screen", when it builds none.
  std::shared_ptr<gui::BasicScreen> take_screen(const std::shared_ptr<gui::ScreenDataBasic>& data);
  void request(const std::shared_ptr<gui::ScreenDataBasic>& data);
  // Lets the cache go of the requests not taken: their data and groups are not held on.
  void cancel_requests();
  void level_over(StrDup level);
  // A game screen that goes without its game won left the level.
  void on_play_screen_gone();
  // The callback, bound to this manager, that does nothing once the manager is gone.
  template <class... Args>
  std::function<void(Args...)> bound(void (CampaignManager::*member)(Args...));

  gui::SessionControllerBase* m_controller;
  logic::GamePacketClient m_endpoint;
  std::function<void()> m_on_campaign_complete;
  std::function<void()> m_on_level_complete;
  std::function<void()> m_on_dialog_text;
  std::vector<std::shared_ptr<gui::ScreenDataBasic>> m_requested;
  // The game screen of the running game action, and that action's place in its level.
  std::weak_ptr<gui::GameScreen> m_game;
  bool m_game_running = false;
  StrDup m_game_level;
  int32_t m_game_action = -1;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace varok::game
