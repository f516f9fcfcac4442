#pragma once
// Controls that show something and take no input of their own: a laid-out text with an optional
// typewriter reveal, one image, and a filled rectangle. They keep the control's event defaults,
// so the screen system never gives them events.
#include <memory>
#include <string>

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "src/varok/gleam/Control.h"

namespace Gleam {
class Font;
class Image;
}  // namespace Gleam

namespace varok::gleam {

class ImageSpot;
class SkinAccess;
class TextSpot;

class BasicStatic : public Control {
 public:
  using Control::Control;
};

class StaticText : public BasicStatic {
 public:
  StaticText();
  explicit StaticText(Control& parent);
  explicit StaticText(const std::string& skin_path);
  StaticText(Control& parent, const std::string& skin_path);
  ~StaticText() override;

  void on_draw(Gleam::Graphics& g) override;
  // The spot takes the requested size too.
  void correct_dimensions(math::Dimensions2& size) override;

  // Restarts a running reveal.
  void set_text(const std::u16string& text);
  const std::u16string& text() const;
  void set_font(Gleam::Font* font);
  void set_color(const Gleam::Color& colour);
  TextSpot& spot() const;
  // The control takes the size of its text laid out at its current width.
  void fit_to_text();

  // Every step of `seconds` shows `per_step` more characters, fading in over the step; a step
  // time at or below 0 turns the reveal off. A step of no characters or of endless seconds is
  // refused with a report: the reveal is off and the whole text shows. The owner advances it with
  // update_reveal.
  void start_reveal(int per_step, float seconds);
  void update_reveal(float seconds);
  bool is_revealed() const;
  int shown_count() const;

  // Size, text, font and colour of the skin path; a missing font leaves the font as it was.
  void load_from_skin(const std::string& path);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// The reveal step time in seconds that the skin gives at path/@attribute, or `fallback` when it
// has none. A value that is negative or not finite is reported with its key and turns the reveal
// off (0 seconds).
float reveal_step_seconds(SkinAccess& skin, const std::string& path, const std::string& attribute, float fallback);

class StaticImage : public BasicStatic {
 public:
  explicit StaticImage(const std::string& skin_path);
  explicit StaticImage(Control& parent);
  StaticImage(Control& parent, const std::string& skin_path);
  ~StaticImage() override;

  bool is_visually_editable() const override { return true; }
  void on_draw(Gleam::Graphics& g) override;
  void on_dimensions_changed() override;

  const std::string& image_path() const;
  // Loads again when the path differs.
  void set_image_path(const std::string& path);
  Gleam::Image* image() const;
  // With an image the control takes the image's size.
  void set_image(Gleam::Image* image);
  void set_scale(float scale);
  float scale() const;
  math::Dimensions2 image_size() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

class StaticFillRect : public BasicStatic {
 public:
  explicit StaticFillRect(const std::string& skin_path);
  explicit StaticFillRect(Control& parent);
  StaticFillRect(Control& parent, const std::string& skin_path);

  void on_draw(Gleam::Graphics& g) override;
  void on_dimensions_changed() override { Control::on_dimensions_changed(); }

  void set_color(const Gleam::Color& colour);
  // x and y are relative to the control, which takes the width and height and stays where it is;
  // the fill is not clipped to the control.
  void set_rect(const Gleam::Rect& rect);
  math::Dimensions2 rect_size() const;

 private:
  Gleam::Color m_colour{0, 0, 0, 255};
  Gleam::Rect m_rect;
};

}  // namespace varok::gleam
