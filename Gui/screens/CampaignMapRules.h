#pragma once
// The campaign map's decisions, apart from its controls: which level buttons a refresh keeps and
// makes, whether the play field may offer the way back to the map, and which levels an activation
// of the map starts, in which order.
#include <functional>
#include <string>
#include <vector>

#include "src/varok/Strings.h"

namespace varok::game::gui {

struct ShownLevelButton {
  StrDup level_id;
  std::string button_id;
};

// The buttons after a refresh: those of levels still open keep their place, in front; then one
// for every open level in order whose button id is not empty and not shown yet. A button id met
// twice among the shown buttons is reported. `created` counts the new ones at the end.
struct LevelButtonsPlan {
  std::vector<ShownLevelButton> buttons;
  size_t created = 0;
};
LevelButtonsPlan plan_level_buttons(const std::vector<ShownLevelButton>& shown, const std::vector<StrDup>& open_levels,
                                    const std::function<std::string(StrDup)>& button_id);

// Whether the player may leave a level for the map: not with no level open, not while the
// chapter's automatic start level is open; a missing chapter (with levels open) is reported and
// allows it.
bool can_choose_level(const std::vector<StrDup>& open_levels, bool has_chapter, StrDup start_level_auto);

// What one activation of the map reads and changes.
struct MapActivation {
  bool resume_level = false;
  bool start_first_open_level = false;
  StrDup level_curr;  // empty: no level in progress
  std::vector<StrDup> open_levels;
  StrDup start_level_auto;
  bool cheating = false;
  std::string start_level_id;
  bool play_all_game_actions = false;
  // Set by the first start of the developer's start level in the process.
  bool* start_level_id_used = nullptr;
  // After the activation: whether the map refreshes, and whether it deactivated itself.
  bool refresh = false;
  bool deactivated = false;
};

// Runs the activation's starts in their order. A start answers the level in progress after it:
// its own while its screens play, none when it ended at once (a level the developer's start left
// complete), so that later steps find the level in progress as it is. The map deactivates itself
// only for a resumed level that goes on above it.
void run_map_activation(MapActivation& state, const std::function<StrDup(StrDup)>& start_level);

}  // namespace varok::game::gui
