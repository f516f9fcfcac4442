#pragma once
// Spots that show text in a font they do not own. A string spot renders its one line into an
// image once and draws the image; a text spot breaks its text into lines by line breaks and by
// its width, aligns them and draws them, showing a leading part in its colour and the characters
// after it faded (the statics reveal text that way).
#include <functional>
#include <memory>
#include <string>

#include "framework/graphics/Color.h"
#include "src/varok/gleam/BasicSpot.h"

namespace Gleam {
class Font;
}

namespace varok::gleam {

class StringSpot : public BasicSpot {
 public:
  StringSpot();
  ~StringSpot() override;

  void on_draw(Gleam::Graphics& g) override;

  void set_text(const std::u16string& text);
  const std::u16string& text() const;
  void set_font(Gleam::Font* font);
  Gleam::Font* font() const;
  void set_color(const Gleam::Color& colour);
  const Gleam::Color& color() const;
  // Radians, about the rendered image's centre.
  void set_angle(float angle);
  // Centred horizontally on the spot's x from now on.
  void set_centered();
  bool centered() const;
  // The rendered image's size: the text's width plus 20, and the font's height.
  math::Dimensions2 text_size() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

class TextSpot : public BasicSpot {
 public:
  struct Line {
    std::u16string text;
    math::Point2<int> offset;
  };

  TextSpot();
  ~TextSpot() override;

  void on_draw(Gleam::Graphics& g) override;
  // The text is laid out again at the new width.
  void on_dimensions_changed() override;

  // "\n" (backslash, n) becomes a line break, "&quot;" a double quote, "\t" four spaces. All of
  // the text shows.
  void set_text(const std::u16string& text);
  const std::u16string& text() const;
  void set_font(Gleam::Font* font);
  Gleam::Font* font() const;
  void set_color(const Gleam::Color& colour);
  const Gleam::Color& color() const;
  // Each line: 0 left, 1 centre, 2 right.
  void set_align(int align);
  // The block of left-aligned lines in the spot: 0 left or top, 1 centre, 2 right or bottom.
  void set_rect_alignment_hor(int align);
  void set_rect_alignment_ver(int align);
  // These two act at the next layout.
  void set_word_break(bool on);
  // x indents the first line and every line after a line break; y is extra space above every
  // line after a line break.
  void set_line_offset(int x, int y);
  void set_shown_count(int count);
  // The count characters after the shown ones are drawn with their alpha times factor.
  void set_fading(int count, float factor);
  void set_on_text_changed(std::function<void()> callback);

  // The spot takes the laid-out text's size.
  void fit_to_text();
  math::Dimensions2 text_extent();
  int line_count();
  // Empty past the end.
  std::u16string line_text(int index);
  math::Point2<int> line_offset(int index);
  // How often the text was laid out since the spot was made.
  int layout_count() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace varok::gleam
