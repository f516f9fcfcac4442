#pragma once
// The tests' way into the demo campaign's mini-game actions: action N of a campaign level opened
// through the map's campaign manager. A level that has not reached the action yet jumps to it
// (the actions before it done unseen) and the manager plays on, pushing the mini-game's screen as
// it does from the map. A level past it (or complete) shows the mini-game again alone, outside
// the player's progress.
#include <cstdint>
#include <memory>
#include <string>

namespace varok::game {
class CampaignManager;
}

namespace varok::game::gui {

class MiniGameScreen;
class ScreenSystem;

// The screen to push for a mini-game shown again alone; null when the manager plays the action
// (it pushes the screen itself) or the action is no mini-game or none could be made.
std::shared_ptr<MiniGameScreen> open_mini_game_action(ScreenSystem& system, CampaignManager& manager,
                                                      const std::string& level_id, uint32_t action_index);

}  // namespace varok::game::gui
