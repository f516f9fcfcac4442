/*
 * Builds a tooltip from a wrapped text and a push button, both held in a private `Impl`. The
 * constructor takes text, font and colour from the skin, then `relayout` measures the text and
 * sizes the tooltip around both parts. Changing the text or its width runs `relayout` again.
 */
#include "logic/Tooltip_Text_Button.h"

#include <algorithm>

#include "framework/media/SysFont.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/Statics.h"
#include "src/varok/gleam/TextTooltip.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"

namespace varok::game::lib {

struct Tooltip_Text_Button::Impl {
  Impl(Tooltip_Text_Button& tooltip, const std::string& path) : owner(&tooltip), button(tooltip, path + "/button") {}

  Tooltip_Text_Button* owner;
  std::shared_ptr<gleam::StaticText> text = std::make_shared<gleam::StaticText>();
  std::unique_ptr<Gleam::SysFont> fallback_font;
  gleam::ImageTextPushButton button;
  int text_width = 0;
  std::function<void()> on_button;
};

Tooltip_Text_Button::Tooltip_Text_Button(const std::string& path)
    : Tooltip(path), m(std::make_unique<Impl>(*this, path)) {
  // `on_button` is looked up at the press, so a callback set later still works, and with none set
  // a press does nothing.
  m->button.set_on_click([this] {
    if (m->on_button) m->on_button();
  });
  gleam::StaticText& text = *m->text;
  text.set_position({padding_left(), padding_top()});
  gleam::SkinAccess& skin = gleam::skin_access();
  text.set_text(skin.text(path + "/text"));
  text.set_font(gleam::tooltip_font(path, m->fallback_font));
  text.set_color(skin.color(path + "/text"));
  relayout();
}

// Defaulted here because `unique_ptr` needs the complete `Impl` to delete it.
Tooltip_Text_Button::~Tooltip_Text_Button() = default;

void Tooltip_Text_Button::relayout() {
  gleam::StaticText& text = *m->text;
  text.set_dimensions({m->text_width != 0 ? m->text_width : gleam::default_tooltip_text_width(), 0});
  text.fit_to_text();
  set_content(m->text);
  const int left = padding_left(), top = padding_top(), right = padding_right(), bottom = padding_bottom();
  text.set_position({left, top});
  const math::Dimensions2 text_size = text.dimensions();
  const math::Dimensions2 button_size = m->button.dimensions();
  const int width = std::max(text_size.width, button_size.width) + left + right;
  // With paddings of 10, a 200 by 40 text and an 80 by 20 button, the tooltip is 220 by 90 and the
  // button sits at (70, 60): one bottom padding separates it from the text, the other lies below
  // it.
  set_dimensions({width, text_size.height + button_size.height + top + 2 * bottom});
  m->button.set_position({(width - button_size.width) / 2, top + text_size.height + bottom});
}

void Tooltip_Text_Button::set_text(const std::u16string& text) {
  m->text->set_text(text);
  relayout();
}

void Tooltip_Text_Button::set_text_width(int width) {
  m->text_width = width;
  relayout();
}

void Tooltip_Text_Button::set_on_button(std::function<void()> callback) { m->on_button = std::move(callback); }
gleam::StaticText& Tooltip_Text_Button::text_control() const { return *m->text; }
gleam::ImageTextPushButton& Tooltip_Text_Button::button() const { return m->button; }
Gleam::Font* Tooltip_Text_Button::fallback_font() const { return m->fallback_font.get(); }

}  // namespace varok::game::lib
