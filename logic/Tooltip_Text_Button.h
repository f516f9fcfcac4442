#pragma once
// A tooltip holding a text from the language skin with a push button centred under it (a
// question with an "OK", a hint with "Close"). The text wraps at a third of the application's
// width unless a width is given; a skin without the tooltip's font gets a SansSerif 14 instead.
#include <functional>
#include <memory>
#include <string>

#include "src/varok/gleam/Tooltip.h"

namespace Gleam {
class Font;
}

namespace varok::gleam {
class ImageTextPushButton;
class StaticText;
}  // namespace varok::gleam

namespace varok::game::lib {

class Tooltip_Text_Button : public gleam::Tooltip {
 public:
  // The button is the push button of path + "/button".
  explicit Tooltip_Text_Button(const std::string& path);
  ~Tooltip_Text_Button() override;

  void set_text(const std::u16string& text);
  // 0 wraps at the default width.
  void set_text_width(int width);
  // Called when the button is pressed.
  void set_on_button(std::function<void()> callback);
  // Text at the top-left paddings, the button centred under it, the tooltip around both.
  void relayout();

  gleam::StaticText& text_control() const;
  gleam::ImageTextPushButton& button() const;
  // The system font used when the skin has none for the tooltip; null otherwise.
  Gleam::Font* fallback_font() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace varok::game::lib
