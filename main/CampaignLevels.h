#pragma once
// Stands in for the campaign manager's level cycle until it is built: a demo level is opened as
// the game action of its campaign level, started in the current player's progress, reported done
// there when the level is won, and left (the coins still held paid in) when the player leaves it
// unfinished.
#include <memory>
#include <string>

#include "Core/LevelActionID.h"

namespace varok::game::core {
class CampaignBase;
}

namespace varok::game::gui {

class GameScreen;
class ScreenSystem;

// The campaign level whose game action plays the demo level of that folder name ("garden" for
// "garden/garden"), with the index of that action; an empty id when the campaign has none.
core::LevelActionID campaign_game_action(const core::CampaignBase& campaign, const std::string& level_name);

// The game screen of the demo level as its campaign level's game action, started in the current
// player's progress; a level the campaign lacks is opened as a level of its own, outside the
// progress.
std::shared_ptr<GameScreen> open_campaign_level(ScreenSystem& system, const std::string& level_name);

}  // namespace varok::game::gui
