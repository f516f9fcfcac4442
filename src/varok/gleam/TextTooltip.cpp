/*
 * Builds a tooltip around one text label and keeps its size equal to the label plus padding. The
 * constructor picks text, font and colour from the skin; it and the setters that affect the size
 * end in layout(), which wraps the label, fits it and sizes the tooltip from the result. Presses
 * matter only once a click callback is set.
 */
#include "src/varok/gleam/TextTooltip.h"

#include "framework/media/MediaHost.h"
#include "framework/media/SysFont.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/AppAccess.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/Statics.h"

namespace varok::gleam {

namespace {
constexpr const char* kFallbackFace = "SansSerif";
constexpr int kFallbackSize = 14;
constexpr int kAnsiCharset = 0;
}  // namespace

// A skin may leave a tooltip's font out on purpose: the system font is then an ordinary choice,
// found without raising (and logging) an error.
Gleam::Font* tooltip_font(const std::string& path, std::unique_ptr<Gleam::SysFont>& fallback) {
  if (Gleam::Font* font = skin_access().find_font(path + "/font")) return font;
  // The returned pointer lives only as long as `fallback` holds the font; a font it held before is
  // destroyed here.
  fallback = std::make_unique<Gleam::SysFont>(Gleam::GetMediaHost(), kFallbackFace, kFallbackSize, kAnsiCharset, false,
                                              false, false);
  return fallback.get();
}

int default_tooltip_text_width() {
  const AppAccess* app = find_app_access();
  // Whole-number division, so a width of 1024 gives 341. Without an application the result is 0.
  return (app != nullptr ? app->size().width : 0) / 3;
}

struct TextTooltip::Impl {
  TextTooltip* owner = nullptr;
  std::shared_ptr<StaticText> text = std::make_shared<StaticText>();
  std::unique_ptr<Gleam::SysFont> fallback_font;
  int extra_left = 0;
  int extra_top = 0;
  int extra_right = 0;
  int extra_bottom = 0;
  int width = 0;
  std::function<void()> on_click;
};

TextTooltip::TextTooltip(const std::string& path, const std::u16string& text)
    : Tooltip(path), m_impl(std::make_unique<Impl>()) {
  m_impl->owner = this;
  StaticText& label = *m_impl->text;
  label.set_position({padding_left(), padding_top()});
  SkinAccess& skin = skin_access();
  if (text.empty()) {
    label.set_text(skin.text(path + "/text"));
  } else {
    const std::string key = to_narrow(text);
    label.set_text(skin.text_exist(key) ? skin.text(key) : text);
  }
  label.set_font(tooltip_font(path, m_impl->fallback_font));
  label.set_color(skin.color(path + "/text"));
  // Comes last because fitting needs the label's text and font in place.
  layout();
}

TextTooltip::~TextTooltip() = default;

std::shared_ptr<TextTooltip> TextTooltip::create(const std::string& path, const std::u16string& text) {
  return std::make_shared<TextTooltip>(path, text);
}

void TextTooltip::layout() {
  Impl& d = *m_impl;
  // The wrap width is given anew on each call, before the fit, so that a size left by an earlier
  // fit does not decide where the text breaks.
  d.text->set_dimensions({d.width != 0 ? d.width : default_tooltip_text_width(), 0});
  d.text->fit_to_text();
  set_content(d.text);
  const int left = padding_left() + d.extra_left;
  const int top = padding_top() + d.extra_top;
  const int right = padding_right() + d.extra_right;
  const int bottom = padding_bottom() + d.extra_bottom;
  d.text->set_position({left, top});
  const math::Dimensions2 inner = d.text->dimensions();
  // With a label of 120 by 40, padding of 8 on all sides and an extra left padding of 4, the label
  // sits at x = 12 and the tooltip is 140 by 56.
  set_dimensions({inner.width + left + right, inner.height + top + bottom});
}

void TextTooltip::accept_event(CaptureResult& result, const events::Event& event) {
  // Looks at the event's type alone; position, earlier handling and the callback are checked in
  // process_event().
  result.set(dynamic_cast<const SelectPressEvent*>(&event) != nullptr);
}

void TextTooltip::process_event(ProcessResult& result, const events::Event& event) {
  const auto* press = dynamic_cast<const SelectPressEvent*>(&event);
  const bool take =
      press != nullptr && event.processed() == nullptr && contains_point(press->position()) && m_impl->on_click;
  // The result is recorded before the callback runs.
  result.set(take);
  if (take) m_impl->on_click();
}

const std::u16string& TextTooltip::text() const { return m_impl->text->text(); }

void TextTooltip::set_text(const std::u16string& text) {
  // The lookup of text keys belongs to the constructor; here the text goes to the label as given.
  m_impl->text->set_text(text);
  layout();
}

void TextTooltip::set_extra_padding(int left, int top, int right, int bottom) {
  // Replaces the earlier extra padding instead of adding to it; the skin's own padding still
  // counts on top.
  m_impl->extra_left = left;
  m_impl->extra_top = top;
  m_impl->extra_right = right;
  m_impl->extra_bottom = bottom;
  layout();
}

void TextTooltip::set_layout_value(int width) {
  m_impl->width = width;
  layout();
}

void TextTooltip::set_on_click(std::function<void()> callback) { m_impl->on_click = std::move(callback); }
// Changes made through this reference do not run layout() here; a later set_text() or padding
// change does.
StaticText& TextTooltip::text_control() const { return *m_impl->text; }
Gleam::Font* TextTooltip::fallback_font() const { return m_impl->fallback_font.get(); }

}  // namespace varok::gleam
