#include "main/MiniGameScreen.h"

#include "Core/MiniGameType.h"
#include "Gui/GameControls.h"
#include "Gui/MiniGameCompleteScreen.h"
#include "Gui/PauseScreens.h"
#include "Gui/ScreenSystem.h"
#include "Gui/SessionController.h"
#include "framework/graphics/Graphics.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "main/EmptyScreen.h"
#include "main/ScreenData.h"
#include "platform/WinMessages.h"
#include "src/varok/Error.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

namespace {
constexpr const char* kSkin = "menu/mini_game";
}

MiniGameScreen::MiniGameScreen(ScreenSystem& system, int mini_game_type, std::string key)
    : BasicScreen(system, kSkin), m_system(system), m_type(mini_game_type), m_key(std::move(key)) {
  m_keep_running_without_focus = gleam::app_config().get<bool>("debug/@disable_pause_if_lost_focus", false);
  fill_screen(control());
  if (SessionControllerBase* controller = system.session_controller().get()) {
    m_session = std::make_unique<ScreenTutorSession>(*controller);
    m_tutor = std::make_unique<Tutor>(*m_session, *static_cast<TutorMiniGameHost*>(this));
  }
  m_solve = std::make_unique<gleam::ImageTextPushButton>(control(), std::string(kSkin) + "/solve");
  m_solve->set_on_click([this] { solve(); });
  m_keys = std::make_unique<InputControl>();
  m_keys->attach_to(control());
  m_keys->set_on_key_press([this](int key_code) {
    if (key_code == static_cast<int>(platform::VK_SPACE)) open_pause_screen();
  });
}

MiniGameScreen::~MiniGameScreen() = default;

void MiniGameScreen::on_calculate() {
  BasicScreen::on_calculate();
  if (!m_system.has_focus() && m_system.top_screen() == this && !m_keep_running_without_focus) open_pause_screen();
  // The tutor first: a lesson due now pauses the mini-game before it moves. A won or paused game
  // (under a hint among others) is not taught.
  if (m_tutor && !m_solved && !m_game->is_paused()) m_tutor->update();
  m_game->update(m_system.step_seconds());
}

// A slate board with the kind and the key, until the mini-games draw themselves.
void MiniGameScreen::on_draw(Gleam::Graphics& g) {
  const math::Dimensions2 size = control().dimensions();
  g.SetColor(Gleam::Color(40, 52, 64));
  g.FillRect(0, 0, size.width, size.height);
  g.SetColor(Gleam::Color(64, 80, 96));
  g.FillRect(112, 84, size.width - 224, size.height - 168);
  g.SetColor(Gleam::Color(236, 240, 244));
  g.SetFont(gleam::skin_access().find_font("FONT_TEXT"));
  g.DrawString(to_wide("mini-game " + std::string(mini_game_type_name(m_type)) + " \"" + m_key + "\""), 136, 100);
}

void MiniGameScreen::solve() {
  if (m_solved) return;
  m_solved = true;
  m_game->pause();
  auto complete = std::make_shared<MiniGameCompleteScreen>(m_system, [this] { on_continue(); });
  push_over(complete);
}

void MiniGameScreen::push_over(std::shared_ptr<BasicScreen> screen) {
  m_over = screen;
  if (SessionControllerBase* controller = m_system.session_controller().get())
    controller->push_modal_screen(std::move(screen));
  else
    m_system.push_modal(*screen);
}

void MiniGameScreen::on_continue() {
  // Both go: the complete screen and this one; the callback runs with the pops queued.
  m_system.pop();
  m_system.pop();
  if (m_on_complete) m_on_complete();
}

void MiniGameScreen::leave() {
  if (m_solved) return;
  m_system.pop();
  if (m_on_close) m_on_close(false);
}

void MiniGameScreen::open_pause_screen() {
  if (m_game->is_paused() || m_system.top_screen() != this) return;
  m_game->pause();
  std::shared_ptr<GamePauseScreen> pause = GamePauseScreen::create(m_system);
  pause->set_notify([this] { m_game->resume(); });
  push_over(pause);
}

void MiniGameScreen::on_popped() {
  BasicScreen::on_popped();
  if (m_on_removed) m_on_removed();
}

void MiniGameScreen::post(int action_id) {
  if (!m_session) return;
  logic::GameAction action(action_id);
  m_session->game_packet_sender().send(action);
}

std::shared_ptr<MiniGameScreen> make_mini_game_screen(const std::shared_ptr<ScreenDataBasic>& data) {
  const auto* mini_game = dynamic_cast<const MiniGameBasicScreenData*>(data.get());
  if (mini_game == nullptr) {
    expect_failed("mini_game_data");
    return nullptr;
  }
  return std::make_shared<MiniGameScreen>(*mini_game->screen_system, mini_game->mini_game_type, mini_game->key);
}

}  // namespace varok::game::gui
