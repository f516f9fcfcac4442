#pragma once
// The renderers of the play field's own parts (coins, the purse, the fairy, ghosts, the head-up
// display's panels) reach the whole play field: its prizes, sounds, head-up display and ghosts,
// which the scene's renderers, knowing only their scene host, do not see.
#include <cstdint>

#include "Gui/scene/BasicRenderer.h"

namespace varok::game::gui {

class GameDesktop;

class PlayFieldRenderer : public BasicGameRenderer {
 public:
  PlayFieldRenderer(GameDesktop* desktop, int32_t level);

  // The scene host it was made with, which is this play field.
  GameDesktop* game_desktop() const;
};

}  // namespace varok::game::gui
