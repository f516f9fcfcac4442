/*
 * Hands the play field to the base as scene host and casts it back on request.
 */
#include "Gui/play/PlayFieldRenderer.h"

#include "Gui/play/GameDesktop.h"

namespace varok::game::gui {

PlayFieldRenderer::PlayFieldRenderer(GameDesktop* desktop, int32_t level) : BasicGameRenderer(desktop, level) {}

// The cast is unchecked and relies on the constructor taking only a GameDesktop.
GameDesktop* PlayFieldRenderer::game_desktop() const { return static_cast<GameDesktop*>(scene_host()); }

}  // namespace varok::game::gui
