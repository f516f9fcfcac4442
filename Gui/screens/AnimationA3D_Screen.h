#pragma once
// A 3D cut-scene of the level action "animation_a3d": the animation
// "data/Gui/LevelsActions/AnimationsA3D/<name>/animation.a3d" drawn full screen, with captions
// that appear one after another for a set time each, and a close button. It closes by itself once
// the last caption's time is over and the animation has played to its end, or at once on close.
// A missing animation never ends, so after the last caption only close ends the screen.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Gui/play/BasicScreen.h"
#include "framework/graphics/Rect.h"
#include "src/varok/gleam/Statics.h"
#include "src/varok/gleam/a3d/AnimationRender.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"

namespace varok::game::gui {

class AnimationA3D_Screen : public BasicScreen {
 public:
  struct TextFragment {
    std::u16string text;
    Gleam::Rect place;  // x, y, width, height
    float life_time = 0;
  };

  static std::shared_ptr<AnimationA3D_Screen> create(gleam::ScreenSystem& system, const std::string& name,
                                                     std::function<void()> on_close);
  AnimationA3D_Screen(gleam::ScreenSystem& system, const std::string& name, std::function<void()> on_close);
  ~AnimationA3D_Screen() override;

  void show_fragment(uint32_t index);
  void on_close_click();

  void start_push_effect() override;
  void on_calculate() override;
  void on_draw(Gleam::Graphics& g) override;

  const std::vector<TextFragment>& text_fragments() const { return m_text_fragments; }
  uint32_t current_fragment() const { return m_current_fragment; }
  float time_left() const { return m_time_left; }
  const gleam::StaticText& text() const { return m_text; }
  gleam::ImageTextPushButton& close_button() { return m_close; }
  gleam::a3d::AnimationRender& animation() { return m_animation; }

 private:
  void close();

  std::function<void()> m_on_close;
  gleam::ImageTextPushButton m_close;
  gleam::a3d::AnimationRender m_animation;
  gleam::StaticText m_text;
  std::vector<TextFragment> m_text_fragments;
  uint32_t m_current_fragment = 0;
  float m_time_left = 0;
  bool m_closed = false;
};

}  // namespace varok::game::gui
