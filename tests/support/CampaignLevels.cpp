#include "support/CampaignLevels.h"

#include <memory>
#include <utility>

#include "Core/Campaign.h"
#include "Core/CampaignProgressBase.h"
#include "Core/LevelActions.h"
#include "Core/LevelStateIo.h"
#include "Core/Session.h"
#include "Gui/screens/ScreenSystem.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/Mission.h"
#include "main/CampaignManager.h"
#include "main/GameScreen.h"

namespace varok::game::gui {

namespace {

// The folder a game action's level lies in: "garden" of "garden/garden".
std::string folder_of(const std::string& fname) { return fname.substr(0, fname.find_first_of("/\\")); }

// One campaign level's game played again, from its start in the progress to the
// end of its screen. It lives in its own listener on the session's bus and lets go of it when the
// screen goes.
class LevelRun {
 public:
  static void watch(core::Session& session, const std::shared_ptr<GameScreen>& screen, const core::LevelActionID& id) {
    auto run = std::shared_ptr<LevelRun>(new LevelRun(session, screen, id));
    logic::GamePacketSender& bus = session.game_packet_sender();
    run->m_subscription = bus.subscribe(logic::game_action_play_screen_gone, [run](logic::GameAction&) {
      run->on_screen_gone();
    });
  }

 private:
  LevelRun(core::Session& session, const std::shared_ptr<GameScreen>& screen, const core::LevelActionID& id)
      : m_session(&session), m_screen(screen), m_screen_raw(screen.get()), m_id(id) {}

  // Every game screen announces its end; only this run's screen is expired while it does.
  void on_screen_gone() {
    if (!m_screen.expired()) return;
    m_session->game_packet_sender().unsubscribe(m_subscription);
    // A restart or a failure may have put a copy of the progress in place: the current one counts.
    core::CampaignProgressBase* progress = m_session->progress();
    if (!progress || progress->level_id_curr() != m_id.level_id) return;
    const StrDup level = m_id.level_id;
    const std::shared_ptr<logic::Mission>& mission = m_screen_raw->desktop().game().mission();
    if (!mission || mission->status() != logic::Mission::completed) {
      progress->exit_level(level);
      return;
    }
    // The game was played again: the level does not move on.
    progress->finish_level(level);
  }

  core::Session* m_session;
  std::weak_ptr<GameScreen> m_screen;
  // Still whole while its destructor announces its end.
  GameScreen* m_screen_raw;
  core::LevelActionID m_id;
  logic::GamePacketSender::Subscription m_subscription;
};

struct GameLevel {
  core::LevelActionID id;
  std::string fname;
};

GameLevel find_game_level(const core::CampaignBase& campaign, const std::string& level_name) {
  for (StrDup level : campaign.all_levels()) {
    const core::LevelActions& actions = campaign.level_actions(level);
    const uint32_t index = core::level_first_game_action(actions);
    if (index >= actions.size()) continue;
    const auto* game = dynamic_cast<const core::LevelActionData_Game*>(actions[index].data.get());
    if (game && folder_of(game->fname) == level_name) return {core::LevelActionID(level, index), game->fname};
  }
  return {};
}

}  // namespace

core::LevelActionID campaign_game_action(const core::CampaignBase& campaign, const std::string& level_name) {
  return find_game_level(campaign, level_name).id;
}

std::shared_ptr<GameScreen> open_campaign_level(ScreenSystem& system, CampaignManager& manager,
                                                const std::string& level_name) {
  core::Session* session = gui::session();
  const core::CampaignBase* campaign = session ? session->campaign() : nullptr;
  const GameLevel found = campaign ? find_game_level(*campaign, level_name) : GameLevel();
  const core::LevelActionID& id = found.id;
  core::CampaignProgressBase* progress = session ? session->progress() : nullptr;
  if (id.level_id.empty() || !progress) return make_game_screen(demo_level_data(system, level_name));
  const StrDup level = id.level_id;
  const auto index = static_cast<int32_t>(id.action_index);
  if (!progress->level_info(level).complete && progress->level_action_curr_index(level) <= index) {
    progress->start_level(level);
    for (int32_t i = progress->level_action_curr_index(level); i < index; ++i) {
      progress->on_level_action_start(level, i);
      progress->on_level_action_done(level, i);
    }
    manager.next_action();
    return nullptr;
  }
  std::shared_ptr<GameScreen> screen = make_game_screen(GameScreenData(system, game_level_info(id, found.fname)));
  if (!screen) return nullptr;
  progress->start_level(id.level_id);
  progress->on_level_action_start(id.level_id, static_cast<int32_t>(id.action_index));
  LevelRun::watch(*session, screen, id);
  return screen;
}

}  // namespace varok::game::gui
