/*
 * Splits a request for a campaign action by the player's progress: one not yet passed goes to the
 * campaign manager, and a passed one gets a screen from the cache with progress left alone.
 */
#include "support/MiniGameActions.h"

#include "Core/Campaign.h"
#include "Core/CampaignProgressBase.h"
#include "Core/LevelActions.h"
#include "Core/MiniGameType.h"
#include "Core/Session.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/ScreensDataCache.h"
#include "main/CampaignManager.h"
#include "main/MiniGameScreen.h"
#include "main/ScreenData.h"

namespace varok::game::gui {

std::shared_ptr<MiniGameScreen> open_mini_game_action(ScreenSystem& /*system*/, CampaignManager& manager,
                                                      const std::string& level_id, uint32_t action_index) {
  core::Session* session = gui::session();
  const core::CampaignBase* campaign = session ? session->campaign() : nullptr;
  core::CampaignProgressBase* progress = session ? session->progress() : nullptr;
  if (!campaign || !progress) return nullptr;
  const StrDup level(level_id);
  const core::LevelActions& actions = campaign->level_actions(level);
  if (action_index >= actions.size()) return nullptr;
  // The cast gives null for another kind of action and for empty data alike, so both leave before
  // any progress is changed.
  const auto* mini_game = dynamic_cast<const core::LevelActionData_MiniGame*>(actions[action_index].data.get());
  if (mini_game == nullptr) return nullptr;
  const auto index = static_cast<int32_t>(action_index);
  if (!progress->level_info(level).complete && progress->level_action_curr_index(level) <= index) {
    progress->start_level(level);
    // The index is read once, after start_level; from 1 with action 3 wanted, actions 1 and 2 are
    // started and done, and 3 is left for next_action.
    for (int32_t i = progress->level_action_curr_index(level); i < index; ++i) {
      progress->on_level_action_start(level, i);
      progress->on_level_action_done(level, i);
    }
    manager.next_action();
    return nullptr;
  }
  ScreensDataCache* cache = screens_data_cache();
  if (cache == nullptr) return nullptr;
  // Null too when the cache yields nothing or a screen of another type.
  return std::dynamic_pointer_cast<MiniGameScreen>(cache->take_screen(
      make_mini_game_screen_data(mini_game_type_from_name(mini_game->mini_game_type), mini_game->id)));
}

}  // namespace varok::game::gui
