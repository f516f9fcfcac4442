#include "main/TrophyScreen.h"

#include "Gui/ScreenSystem.h"
#include "Gui/SessionController.h"
#include "framework/graphics/Graphics.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "main/EmptyScreen.h"

namespace varok::game::gui {

TrophyScreen::TrophyScreen(ScreenSystem& system) : BasicScreen(system, "menu/trophy_screen") {
  fill_screen(control());
  if (SessionControllerBase* controller = system.session_controller().get()) {
    m_session = std::make_unique<ScreenTutorSession>(*controller);
    m_tutor = std::make_unique<Tutor>(*m_session, *static_cast<TutorTrophyHost*>(this));
  }
}

TrophyScreen::~TrophyScreen() = default;

void TrophyScreen::on_calculate() {
  BasicScreen::on_calculate();
  if (m_tutor) m_tutor->update();
}

// A dark wood panelling, until the room has its own pictures.
void TrophyScreen::on_draw(Gleam::Graphics& g) {
  const math::Dimensions2 size = control().dimensions();
  for (int x = 0; x < size.width; x += 64) {
    g.SetColor((x / 64) % 2 == 0 ? Gleam::Color(74, 46, 28) : Gleam::Color(86, 54, 32));
    g.FillRect(x, 0, 64, size.height);
  }
}

}  // namespace varok::game::gui
