#pragma once
// The two screens that interrupt play. The pause screen covers everything until a key or a click
// and then resumes at the next frame; while it is on top, its transition over, the application
// sleeps between updates. The break screen is the menu of continue (code 1, also Escape),
// options (2) and exit (0); its caller pops it.
#include <cstdint>
#include <functional>
#include <memory>

#include "Gui/screens/ModalScreenWithText.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"

namespace varok::game::gui {

class GamePauseScreen : public ModalScreenWithText {
 public:
  static std::shared_ptr<GamePauseScreen> create(gleam::ScreenSystem& system);
  explicit GamePauseScreen(gleam::ScreenSystem& system);
  ~GamePauseScreen() override;

  void set_notify(std::function<void()> notify) { m_notify = std::move(notify); }
  void on_deactivated() override;
  void on_calculate() override;
  gleam::PushScreenEffect* push_screen_effect() override { return m_push_effect.get(); }
  void on_push_effect_finished() override;
  bool resuming() const { return m_resume; }

 private:
  std::unique_ptr<gleam::Control> m_any_key;
  std::function<void()> m_notify;
  bool m_resume = false;
  std::unique_ptr<gleam::PushScreenEffect> m_push_effect;
};

class GameBreakScreen : public ModalScreenWithText {
 public:
  static constexpr int32_t kExit = 0;
  static constexpr int32_t kContinue = 1;
  static constexpr int32_t kOptions = 2;

  static std::shared_ptr<GameBreakScreen> create(gleam::ScreenSystem& system);
  explicit GameBreakScreen(gleam::ScreenSystem& system);
  ~GameBreakScreen() override;

  void on_cancel() override;
  gleam::PushScreenEffect* push_screen_effect() override { return m_push_effect.get(); }
  gleam::ImageTextPushButton& button(int32_t code) { return *m_buttons[code]; }

 private:
  void answer(int32_t code);
  std::unique_ptr<gleam::ImageTextPushButton> m_buttons[3];
  std::unique_ptr<gleam::PushScreenEffect> m_push_effect;
};

class SessionControllerBase;

// The break menu's answer on a screen between levels (the campaign map, the trophy room), the menu
// on top of it: continue closes the menu, exit also takes the screen off the stack, options opens
// the options over the screen (no controller: nothing opens).
void answer_break_menu_between_levels(gleam::ScreenSystem& system, SessionControllerBase* controller, int32_t code);
// Opens that break menu over the screen, answered so; no controller: nothing opens.
void open_break_menu_between_levels(gleam::ScreenSystem& system, SessionControllerBase* controller);

}  // namespace varok::game::gui
