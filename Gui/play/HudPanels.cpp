/*
 * Stands between the scene and the head-up display's panels. The upper image is drawn only while
 * the display is active, whereas the task-list renderer passes its calls straight to the panel
 * without asking.
 */
#include "Gui/play/HudPanels.h"

#include "Gui/play/GameDesktop.h"
#include "Gui/play/HudInterface.h"
#include "Gui/play/TaskListInterface.h"
#include "framework/graphics/Graphics.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

bool skin_flag_tip_if_click_on_task_element() {
  return gleam::common_skin_access().bool_value("menu/game", "tip_if_click_on_task_element", false);
}

void InterfaceElementBasicRenderer::check_interface() const {
  if (!game_desktop() || !game_desktop()->interface_()) expect_failed("game_desktop().interface_()");
}

// Tests both pointers again after the check, so even if expect_failed returns, a lacking display
// counts as inactive and is not dereferenced.
bool InterfaceElementBasicRenderer::interface_active() const {
  check_interface();
  return game_desktop() && game_desktop()->interface_() && game_desktop()->interface_()->is_active();
}

void InterfaceUpper::draw(Gleam::Graphics& g) {
  if (interface_active()) g.DrawImage(m_image.get(), m_x, m_y);
}

// The base is built before m_panel, so plane and level are read before the move empties panel,
// which must not be null.
TaskListPanelRenderer::TaskListPanelRenderer(GameDesktop* desktop, std::shared_ptr<TaskListInterface> panel)
    : InterfaceElementBasicRenderer(desktop, panel->plane_index(), panel->level()), m_panel(std::move(panel)) {}

void TaskListPanelRenderer::draw(Gleam::Graphics& g) { m_panel->draw(g); }
void TaskListPanelRenderer::draw_shadow(Gleam::Graphics& g) { m_panel->draw_shadow(g); }
void TaskListPanelRenderer::update(float dt) { m_panel->update(dt); }

}  // namespace varok::game::gui
