#pragma once
// The tests' quick way into one demo level: it is opened at the game action of its campaign level
// through a campaign manager. A level that has not reached that action yet jumps to it (the
// actions before it done unseen) and plays on through the campaign manager. A level past it (or
// complete) plays its game again alone: started in the player's progress and left there
// afterwards, the coins still held paid in when it is left unfinished.
#include <memory>
#include <string>

#include "Core/LevelActionID.h"

namespace varok::game::core {
class CampaignBase;
}

namespace varok::game {
class CampaignManager;
}

namespace varok::game::gui {

class GameScreen;
class ScreenSystem;

// The campaign level whose game action plays the demo level of that folder name ("garden" for
// "garden/garden"), with the index of that action; an empty id when the campaign has none.
core::LevelActionID campaign_game_action(const core::CampaignBase& campaign, const std::string& level_name);

// The game screen to push for the demo level: its game played again, or a level the campaign
// lacks opened as a level of its own, outside the progress. Null when the manager plays it on
// (it pushes its screens itself) or no screen could be made.
std::shared_ptr<GameScreen> open_campaign_level(ScreenSystem& system, CampaignManager& manager,
                                                const std::string& level_name);

}  // namespace varok::game::gui
