#pragma once
// The general menu button: per visual state an image stretched to the button, an optional 3D
// animation and a centred caption in the state's font and colour. When its skin element names a
// "type", the whole look comes from "menu/buttons/<type>", so that many buttons share one style
// and differ only in position and caption. A style of size 0, 0 makes the button take the size
// of its current content and keep its centre when the content changes.
#include <memory>
#include <string>

#include "framework/graphics/Color.h"
#include "src/varok/gleam/Buttons.h"

namespace Gleam {
class Font;
class Image;
}  // namespace Gleam

namespace varok::gleam {

namespace a3d {
class AnimationRender;
}

class ImageTextPushButton : public BasicButton {
 public:
  ImageTextPushButton(Control& parent, const std::string& skin_path);
  ~ImageTextPushButton() override;

  bool contains_point(math::Point2<int> p) const override;
  bool is_visually_editable() const override { return !is_multi_instance(); }
  void on_update(float seconds) override;
  void on_draw(Gleam::Graphics& g) override;
  // With fit set, the centre follows the new point; the point itself is not changed.
  void correct_position(math::Point2<int>& point) override;
  void correct_dimensions(math::Dimensions2& /*size*/) override {}
  void on_selected() override;
  void on_deselected() override;
  void on_activated() override;
  void on_deactivated() override;

  // With fit set, the new size takes effect at the next draw.
  void set_text(const std::u16string& text);
  const std::u16string& text() const;
  // States 0 normal, 1 active, 2 selected, 3 disabled; other indexes give none and set nothing.
  Gleam::Image* state_image(int index) const;
  void set_state_image(Gleam::Image* image, int index);
  Gleam::Font* state_font(int index) const;
  Gleam::Color state_colour(int index) const;
  std::shared_ptr<a3d::AnimationRender> state_animation(int index) const;
  bool fits_content() const;
  math::Point2<int> centre() const;

  // The animation of the state word's element under the path, or empty.
  static std::shared_ptr<a3d::AnimationRender> state_visual(const std::string& path, const std::string& state);
  // "menu/buttons/" and the element's "text_path", or empty without one.
  static std::string caption_key(const std::string& path);

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace varok::gleam
