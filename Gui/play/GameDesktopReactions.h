#pragma once
// The small rules of the play field's input and reactions, apart so that they can be checked on
// their own.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "logic/Shape.h"

namespace varok::game::gui {

class GameDesktop;
struct PlayInput;

std::shared_ptr<PlayInput> make_play_input(GameDesktop& desktop);

// The prize of a campaign score group (low, high): low for equal bounds, else low up to but not
// including high.
int score_prize(int low, int high);
// The index of the state just left when the object now stands in `current` of `count` states.
int left_state_index(int current, int count);
// How far the view scrolls to centre the boxes on a screen of the width; none without a box.
std::optional<float> tip_scroll_distance(const std::vector<logic::RectF>& boxes, float screen_width);
// The index of a mini-game kind's name; -1 for a name that is none.
int mini_game_type(const std::string& name);

}  // namespace varok::game::gui
