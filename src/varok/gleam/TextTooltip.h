#pragma once
// A tooltip whose content is a static text from the language skin, wrapped to a width (a third
// of the application's width unless set). Given a click callback it acts as a button.
#include <functional>
#include <memory>
#include <string>

#include "src/varok/gleam/Tooltip.h"

namespace Gleam {
class Font;
class SysFont;
}  // namespace Gleam

namespace varok::gleam {

class StaticText;

// The language skin's font of path + "/font"; when reading it fails in any way, a SansSerif 14
// system font is made into `fallback` (the caller keeps it) and used instead.
Gleam::Font* tooltip_font(const std::string& path, std::unique_ptr<Gleam::SysFont>& fallback);
// The width tooltip texts wrap at unless told otherwise: a third of the application's width.
int default_tooltip_text_width();

class TextTooltip : public Tooltip {
 public:
  // An empty text takes the language text of path + "/text"; a text that is a text key takes
  // that key's text; any other shows as it is.
  TextTooltip(const std::string& path, const std::u16string& text);
  ~TextTooltip() override;
  static std::shared_ptr<TextTooltip> create(const std::string& path, const std::u16string& text);

  void accept_event(CaptureResult& result, const events::Event& event) override;
  // A press inside that no control took before calls the click callback and is taken; without a
  // callback it passes on.
  void process_event(ProcessResult& result, const events::Event& event) override;

  const std::u16string& text() const;
  void set_text(const std::u16string& text);
  void set_extra_padding(int left, int top, int right, int bottom);
  // 0 wraps at a third of the application's width.
  void set_layout_value(int width);
  void set_on_click(std::function<void()> callback);
  StaticText& text_control() const;
  // The system font used when the skin has none for the tooltip; null otherwise.
  Gleam::Font* fallback_font() const;

 private:
  void layout();

  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace varok::gleam
