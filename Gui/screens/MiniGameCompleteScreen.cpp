/*
 * Builds the mini-game's closing dialog from a single skin path, which supplies the texts, the
 * button and the push effect.
 */
#include "Gui/screens/MiniGameCompleteScreen.h"

#include "Gui/play/PushScreenEffects.h"

namespace varok::game::gui {

namespace {
constexpr const char* kMiniGameCompleteScreen = "menu/MiniGameCompleteScreen";
}

MiniGameCompleteScreen::MiniGameCompleteScreen(gleam::ScreenSystem& system, std::function<void()> on_continue)
    : ModalScreenWithText(system, kMiniGameCompleteScreen),
      m_continue(control(), std::string(kMiniGameCompleteScreen) + "/continue"),
      m_push_effect(make_push_screen_effect(*this, kMiniGameCompleteScreen)) {
  // The skin path must name a dialog type, because the title's layout expects one.
  set_title_and_text(kMiniGameCompleteScreen);
  m_continue.set_on_click(std::move(on_continue));
}

MiniGameCompleteScreen::~MiniGameCompleteScreen() = default;

}  // namespace varok::game::gui
