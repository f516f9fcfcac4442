/*
 * Runs the pause and break screens and the break menu used between levels. A key on the pause
 * screen only sets a flag; the next on_calculate() pops the screen and notifies. The break screen
 * just reports a button's code, and the callback does the popping. Update sleep is switched on
 * when the pause screen's transition ends and off when the screen is deactivated.
 */
#include "Gui/screens/PauseScreens.h"

#include "Gui/scene/GameAppAccess.h"
#include "Gui/play/GameControls.h"
#include "Gui/screens/OptionsScreen.h"
#include "Gui/play/PushScreenEffects.h"
#include "Gui/screens/SessionController.h"
#include "framework/graphics/Image.h"
#include "src/varok/gleam/InputEvents.h"
#include "src/varok/gleam/gui/ScreenSystem.h"

namespace varok::game::gui {

namespace {

constexpr const char* kPause = "menu/game-pause";
constexpr const char* kBreak = "menu/game-break";

void set_update_sleep(bool sleep) {
  if (GameAppAccess* app = find_game_app_access()) app->set_update_sleep(sleep);
}

}  // namespace

// --- Pause ---

std::shared_ptr<GamePauseScreen> GamePauseScreen::create(gleam::ScreenSystem& system) {
  return std::make_shared<GamePauseScreen>(system);
}

GamePauseScreen::GamePauseScreen(gleam::ScreenSystem& system) : ModalScreenWithText(system, kPause) {
  auto any_key = std::make_unique<DummyAnyKeyScreenControl>(control());
  // Input only counts while this screen is on top, and the pop is left to on_calculate() instead
  // of happening inside the control's own handler.
  any_key->set_on_any_key([this] {
    if (is_top()) m_resume = true;
  });
  m_any_key = std::move(any_key);
  m_any_key->set_position({0, 0});
  // The key control covers the background picture, or the whole screen control when there is none.
  const math::Dimensions2 size =
      background() ? math::Dimensions2{background()->width, background()->height} : control().dimensions();
  m_any_key->set_dimensions(size);
  m_push_effect = make_push_screen_effect(*this, kPause);
}

GamePauseScreen::~GamePauseScreen() = default;

// Sleep is ended here and not at the resume, so it also ends when the screen is deactivated some
// other way.
void GamePauseScreen::on_deactivated() {
  ModalScreenWithText::on_deactivated();
  set_update_sleep(false);
}

void GamePauseScreen::on_calculate() {
  ModalScreenWithText::on_calculate();
  if (!m_resume) return;
  // The flag stays: the screen is leaving, and the pop runs before it could come here again.
  system().pop();
  if (m_notify) m_notify();
}

void GamePauseScreen::on_push_effect_finished() {
  ModalScreenWithText::on_push_effect_finished();
  // If another screen has come on top during the transition, the application keeps its normal
  // pace.
  if (is_top()) set_update_sleep(true);
}

// --- Break ---

std::shared_ptr<GameBreakScreen> GameBreakScreen::create(gleam::ScreenSystem& system) {
  return std::make_shared<GameBreakScreen>(system);
}

GameBreakScreen::GameBreakScreen(gleam::ScreenSystem& system) : ModalScreenWithText(system, kBreak) {
  const std::string key = kBreak;
  const std::pair<const char*, int32_t> buttons[] = {{"/exit", kExit}, {"/continue", kContinue}, {"/options", kOptions}};
  for (const auto& [suffix, code] : buttons) {
    // The code doubles as the array index, so codes must stay within 0 to 2.
    m_buttons[code] = std::make_unique<gleam::ImageTextPushButton>(control(), key + suffix);
    m_buttons[code]->set_on_click([this, answer_code = code] { answer(answer_code); });
  }
  m_push_effect = make_push_screen_effect(*this, kBreak);
}

GameBreakScreen::~GameBreakScreen() = default;

void GameBreakScreen::on_cancel() { answer(kContinue); }

void GameBreakScreen::answer(int32_t code) {
  if (notify_code()) notify_code()(code);
}

// The first pop removes the menu, so a second one for exit removes the screen beneath it, and the
// options open directly over that screen.
void answer_break_menu_between_levels(gleam::ScreenSystem& system, SessionControllerBase* controller, int32_t code) {
  system.pop();
  if (code == GameBreakScreen::kExit) {
    system.pop();
  } else if (code == GameBreakScreen::kOptions && controller != nullptr) {
    push_options_screen(*controller, system, [&system](int32_t /*code*/) { system.pop(); });
  }
}

void open_break_menu_between_levels(gleam::ScreenSystem& system, SessionControllerBase* controller) {
  if (controller == nullptr) return;
  std::shared_ptr<GameBreakScreen> ask = GameBreakScreen::create(system);
  // The callback keeps a reference to the system and the bare controller pointer, so both must
  // outlive the menu.
  ask->set_notify([&system, controller](int32_t code) { answer_break_menu_between_levels(system, controller, code); });
  controller->push_modal_screen(ask);
}

}  // namespace varok::game::gui
