#pragma once
// Which pictures the galleries show: the hidden-object games already won, each once, in the
// order they were first won, whose level shows one room as large as the screen.
#include <functional>
#include <string>
#include <vector>

#include "Core/LevelActionID.h"

namespace varok::game::core {
class CampaignBase;
}

namespace varok::game::gui {

// Whether the named level (a game action's "fname") shows one full screen.
using ScreenSizedLevel = std::function<bool(const std::string& level_name)>;

// The n-th done action (from 0) that is a game of the chapter (any chapter when negative) on a
// screen-sized level; an empty id when there is none. Actions outside their level's list are
// reported and passed over.
core::LevelActionID gallery_picture(const core::CampaignBase& campaign, const std::vector<core::LevelActionID>& done,
                                    int chapter, int n, const ScreenSizedLevel& screen_sized);
// The game's level name; empty for an empty id or an action that is not a game (reported).
std::string gallery_level_name(const core::CampaignBase& campaign, const core::LevelActionID& id);
// The level document's first window against the screen size of the configuration
// ("screen/@lx", "screen/@ly", 1024 x 768 by default); a level of two or more windows instead
// by its first plane, which its windows share.
bool level_document_fills_screen(const std::string& document_path);
// The same for the document of the named level.
bool level_fills_screen(const std::string& level_name);

}  // namespace varok::game::gui
