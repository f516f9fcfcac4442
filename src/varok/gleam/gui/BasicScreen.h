#pragma once
// The base of every real screen: a skin path (also the name of the resource group it keeps loaded
// for its lifetime), one control that stands for it in the widget tree, a dimming rectangle for
// modal screens and a control that plays a push effect when the screen arrives.
//
// ScreenControl draws the screen's background and then the screen's own drawing, and turns
// unclaimed clicks and the Enter and Escape keys into screen hooks.
#include <memory>
#include <string>

#include "src/varok/gleam/Control.h"
#include "src/varok/screens/Screen.h"

namespace Gleam {
class Graphics;
class Image;
}  // namespace Gleam

namespace varok::gleam {

namespace a3d {
class AnimationRender;
}
class ScreenSystem;
class ScreenEffect;
class ScreenControl;
struct BasicScreen_Impl_;

class BasicScreen : public screens::Screen {
 public:
  BasicScreen(ScreenSystem& system, const std::string& skin_path);
  // Installs the given control as the screen control instead of a new ScreenControl.
  BasicScreen(ScreenSystem& system, const std::string& skin_path, std::unique_ptr<Control> control);
  ~BasicScreen() override;

  void activate() override;
  void deactivate() override;
  void on_command_queued_nonmodal() override {}
  void on_activated() override;
  void on_deactivated() override {}
  void on_command_queued() override {}
  void on_calculate() override;
  void on_reserved() override {}

  virtual void attach_auxiliary_controls();
  virtual void start_push_effect();
  virtual void detach_auxiliary_controls();
  // After the screen left the widget manager.
  virtual void on_popped() {}
  virtual void on_escape() {}
  virtual void on_enter() {}
  // A select press on the top screen that no control consumed.
  virtual void on_click() {}
  // The screen's own drawing over its background.
  virtual void on_draw(Gleam::Graphics& /*g*/) {}
  virtual void on_mouse_move(int /*x*/, int /*y*/) {}
  // The screen runs and then deletes the effect; null: no push effect.
  virtual std::unique_ptr<ScreenEffect> create_push_effect();
  virtual void on_push_effect_finished() {}
  virtual std::unique_ptr<ScreenEffect> create_closing_effect();
  virtual void on_closing_effect_finished() {}

  ScreenSystem& screen_system() const;
  // A logic error when no control is installed.
  Control& control() const;
  const std::string& skin_path() const;
  math::Point2<int> size() const;
  void set_alpha(float alpha);
  float alpha() const;
  void set_controls_visible(bool visible);
  void hide_controls() { set_controls_visible(false); }
  // The running push effect, or null.
  ScreenEffect* push_effect() const;
  // The dimmer's colour, 0xAARRGGBB, and whether it shows.
  uint32_t dimmer_colour() const;
  bool dimmer_visible() const;

 private:
  void end_push_effect(bool finished);
  BasicScreen_Impl_* m_impl;
};

class InactiveScreenDrawer;

class ScreenControl : public Control {
 public:
  ScreenControl(const std::string& skin_path, BasicScreen& screen);
  ~ScreenControl() override;

  void accept_event(CaptureResult& result, const events::Event& event) override;
  void process_event(ProcessResult& result, const events::Event& event) override;
  void on_update(float seconds) override;
  void on_draw(Gleam::Graphics& g) override;
  void on_mouse_move(int x, int y) override;
  screens::Screen* represented_screen() const override;

  BasicScreen& screen() const { return *m_screen; }
  void set_centred(bool centred);
  void set_background_image(Gleam::Image* image);
  Gleam::Image* background_image() const { return m_background; }
  // Always made; it has an animation when the screen's background is an a3d file.
  a3d::AnimationRender* background_animation() const { return m_render.get(); }
  void disable_inactive_drawer();
  InactiveScreenDrawer* inactive_drawer() const { return m_drawer.get(); }
  // While a picture of the covered screen is taken, the screen draws itself rather than leaving
  // the place to its drawer, or the picture would lack the screen.
  void set_drawing_picture(bool on) { m_drawing_picture = on; }
  // Where the select press that the screen's on_click answers was made.
  math::Point2<int> last_press() const { return m_last_press; }

 private:
  BasicScreen* m_screen;
  math::Point2<int> m_last_press{};
  Gleam::Image* m_background = nullptr;
  std::shared_ptr<Gleam::Image> m_background_holder;
  std::shared_ptr<a3d::AnimationRender> m_render;
  bool m_centred = false;
  std::shared_ptr<InactiveScreenDrawer> m_drawer;
  bool m_drawer_enabled = true;
  bool m_drawing_picture = false;
};

// A picture of the screen's control, drawn even when hidden.
std::unique_ptr<Gleam::MemoryImage> create_screen_image(BasicScreen& screen);

}  // namespace varok::gleam
