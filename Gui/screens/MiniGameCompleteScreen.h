#pragma once
// The modal screen over a solved mini-game: the title and text of its skin path and one
// "continue" button. It does nothing by itself (it neither pops itself nor answers keys): the
// button's click is the mini-game screen's, which decides what follows.
#include <functional>
#include <memory>

#include "Gui/screens/ModalScreenWithText.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"

namespace varok::game::gui {

class MiniGameCompleteScreen : public ModalScreenWithText {
 public:
  MiniGameCompleteScreen(gleam::ScreenSystem& system, std::function<void()> on_continue);
  ~MiniGameCompleteScreen() override;

  gleam::PushScreenEffect* push_screen_effect() override { return m_push_effect.get(); }
  gleam::ImageTextPushButton& continue_button() { return m_continue; }

 private:
  gleam::ImageTextPushButton m_continue;
  std::unique_ptr<gleam::PushScreenEffect> m_push_effect;
};

}  // namespace varok::game::gui
