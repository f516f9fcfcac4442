#include "Gui/play/PlayFieldRenderer.h"

#include "Gui/play/GameDesktop.h"

namespace varok::game::gui {

PlayFieldRenderer::PlayFieldRenderer(GameDesktop* desktop, int32_t level)
    : BasicGameRenderer(desktop, level), m_game_desktop(desktop) {}

}  // namespace varok::game::gui
