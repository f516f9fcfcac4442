#pragma once
// The game's own small controls: the head-up display's tip button with its buy look, an
// invisible control that hands keys and clicks to callbacks, the any-key cover of the pause
// screen, and the button of one level on the campaign map, which fades in and out.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "src/varok/gleam/Buttons.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"

namespace Gleam {
class Image;
class MemoryImage;
}  // namespace Gleam

namespace varok::gleam::a3d {
class AnimationRender;
}

namespace varok::game::gui {

class GameAppAccess;
class GameDesktop;

// "menu/game@tip_buy" of the common skin.
bool tip_buy_enabled();

class GameTipButton : public gleam::ImageTextPushButton {
 public:
  GameTipButton(gleam::Control& parent, const std::string& skin_path, GameDesktop& desktop);
  ~GameTipButton() override;

  void set_on_tip(std::function<void()> callback);
  // The buy look while the tip is not charged and tips are sold.
  bool buy_look() const;
  // Puts on the look of the charge as it stands, pictures and click mask; the head-up display
  // calls it at each of its updates.
  void follow_charge();

 private:
  void on_click();
  struct Impl;
  std::unique_ptr<Impl> m;
};

class InputControl : public gleam::Control {
 public:
  InputControl() = default;
  void attach_to(gleam::Control& parent) { parent.add_child(*this); }
  void set_on_key_press(std::function<void(int)> callback) { m_on_key_press = std::move(callback); }
  void set_on_select_press(std::function<void()> callback) { m_on_select_press = std::move(callback); }
  void set_on_select_release(std::function<void()> callback) { m_on_select_release = std::move(callback); }

  void accept_event(gleam::CaptureResult& result, const gleam::events::Event& event) override;
  // Forwards but never consumes, so that every input control of a screen sees the same event.
  void process_event(gleam::ProcessResult& result, const gleam::events::Event& event) override;

 private:
  std::function<void(int)> m_on_key_press;
  std::function<void()> m_on_select_press;
  std::function<void()> m_on_select_release;
};

class DummyAnyKeyScreenControl : public gleam::Control {
 public:
  explicit DummyAnyKeyScreenControl(gleam::Control& parent) : gleam::Control(parent, std::string()) {}
  void set_on_any_key(std::function<void()> callback) { m_on_any_key = std::move(callback); }

  void accept_event(gleam::CaptureResult& result, const gleam::events::Event& event) override;
  // A click or Space; other keys are taken and dropped.
  void process_event(gleam::ProcessResult& result, const gleam::events::Event& event) override;

 private:
  std::function<void()> m_on_any_key;
};

class LevelButton : public gleam::BasicButton {
 public:
  LevelButton(gleam::Control& parent, const std::string& skin_path, std::string level_id, int level_index);
  ~LevelButton() override;

  const std::string& level_id() const { return m_level_id; }
  int level_index() const { return m_level_index; }
  void set_shown(bool shown);
  bool shown() const { return m_shown; }
  // Fades in or out over one second.
  void fade(float dt);
  float alpha() const { return m_alpha; }
  void set_alpha(float alpha) { m_alpha = alpha; }
  void draw(Gleam::Graphics& g);

  bool is_visually_editable() const override { return !is_multi_instance(); }
  // Over the current state's animation, its visible pixels.
  bool contains_point(math::Point2<int> p) const override;
  void on_update(float seconds) override;
  // A button still fading in stays silent under the cursor; a hidden one ignores it.
  void on_selected() override;
  void on_deselected() override;
  void on_activated() override;
  void on_deactivated() override;

 private:
  std::string m_level_id;
  int m_level_index;
  std::shared_ptr<Gleam::Image> m_picture;
  std::shared_ptr<Gleam::Image> m_picture_active;
  // By visual state: normal, active, selected, disabled; each may be empty.
  std::array<std::shared_ptr<gleam::a3d::AnimationRender>, 4> m_animations;
  gleam::a3d::AnimationRender* state_animation() const;
  bool m_shown = false;
  float m_alpha = 0;
};

// The game application's access; reported when there is none.
GameAppAccess* game_app();

}  // namespace varok::game::gui
