#pragma once
// The options: the sound and music volumes, full screen, 3D drawing and custom cursors. Every
// change goes to the user options and is applied at once, so closing the screen keeps it, and
// closing writes them to the user's file; the credits open from here. The screen never pops
// itself: OK (code 0) and Escape (code 1) call the close callback, which does.
#include <cstdint>
#include <functional>
#include <memory>

#include "Gui/play/BasicScreen.h"

namespace Gleam {
class Graphics;
}

namespace varok::gleam {
class ImageCheckButton;
class ImageTextPushButton;
class Slidebar;
}  // namespace varok::gleam

namespace varok::game::gui {

class SessionControllerBase;
class UserOptions;

class OptionsScreen : public BasicModalScreen {
 public:
  static std::shared_ptr<OptionsScreen> create(gleam::ScreenSystem& system);
  explicit OptionsScreen(gleam::ScreenSystem& system);
  ~OptionsScreen() override;

  void set_on_close(std::function<void(int32_t)> callback) { m_on_close = std::move(callback); }

  void on_activated() override;
  void on_cancel() override;
  void on_draw(Gleam::Graphics& g) override;

  gleam::ImageTextPushButton& ok_button() const { return *m_ok; }
  gleam::ImageTextPushButton& cancel_button() const { return *m_cancel; }
  gleam::ImageTextPushButton& credits_button() const { return *m_credits; }
  gleam::Slidebar& music_slider() const { return *m_music; }
  gleam::Slidebar& sound_slider() const { return *m_sound; }
  gleam::ImageCheckButton& full_screen_box() const { return *m_full_screen; }
  gleam::ImageCheckButton& acceleration_box() const { return *m_acceleration; }
  gleam::ImageCheckButton& custom_cursors_box() const { return *m_custom_cursors; }

 private:
  void close(int32_t code);
  void open_credits();
  void set_controls();

  std::unique_ptr<UserOptions> m_options;
  std::function<void(int32_t)> m_on_close;
  std::unique_ptr<gleam::ImageTextPushButton> m_ok;
  std::unique_ptr<gleam::ImageTextPushButton> m_cancel;
  std::unique_ptr<gleam::ImageTextPushButton> m_credits;
  std::unique_ptr<gleam::Slidebar> m_music;
  std::unique_ptr<gleam::Slidebar> m_sound;
  std::unique_ptr<gleam::ImageCheckButton> m_full_screen;
  std::unique_ptr<gleam::ImageCheckButton> m_acceleration;
  std::unique_ptr<gleam::ImageCheckButton> m_custom_cursors;
};

// Pushes the options over the current screen; the close callback gets the closing button's code
// and must pop them.
void push_options_screen(SessionControllerBase& controller, gleam::ScreenSystem& system,
                         std::function<void(int32_t)> on_close);

}  // namespace varok::game::gui
