#include "main/MiniGameScreen.h"

#include "Gui/ScreenSystem.h"
#include "Gui/SessionController.h"
#include "framework/graphics/Graphics.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "main/EmptyScreen.h"

namespace varok::game::gui {

MiniGameScreen::MiniGameScreen(ScreenSystem& system, int mini_game_type)
    : BasicScreen(system, "menu/mini_game"), m_system(system), m_type(mini_game_type) {
  fill_screen(control());
  if (SessionControllerBase* controller = system.session_controller().get()) {
    m_session = std::make_unique<ScreenTutorSession>(*controller);
    m_tutor = std::make_unique<Tutor>(*m_session, *static_cast<TutorMiniGameHost*>(this));
  }
}

MiniGameScreen::~MiniGameScreen() = default;

void MiniGameScreen::on_calculate() {
  BasicScreen::on_calculate();
  // The tutor first: a lesson due now pauses the mini-game before it moves.
  if (m_tutor) m_tutor->update();
  m_game->update(m_system.step_seconds());
}

// A slate board, until the mini-games draw themselves.
void MiniGameScreen::on_draw(Gleam::Graphics& g) {
  const math::Dimensions2 size = control().dimensions();
  g.SetColor(Gleam::Color(40, 52, 64));
  g.FillRect(0, 0, size.width, size.height);
  g.SetColor(Gleam::Color(64, 80, 96));
  g.FillRect(112, 84, size.width - 224, size.height - 168);
}

void MiniGameScreen::post(int action_id) {
  if (!m_session) return;
  logic::GameAction action(action_id);
  m_session->game_packet_sender().send(action);
}

}  // namespace varok::game::gui
