#pragma once
// A one-line text entry of the framework placed, coloured and given its font and background by
// the skin, reporting through callbacks: every change once per update, and the text when the
// player presses Return. It lives in the framework widget container that it is given.
#include <functional>
#include <string>

#include "framework/widgets/EditListener.h"
#include "framework/widgets/EditWidget.h"

namespace Gleam {
class Color;
class Font;
class Image;
}  // namespace Gleam

namespace varok::gleam {

class EditBox;

namespace impl {
class EBListener : public Gleam::EditListener {
 public:
  void OnEditText(int id, const std::u16string& text) override;
  bool AcceptsKey(int id, int virtualKey) override;
  bool AcceptsChar(int id, char16_t character) override;
  bool AcceptsText(int id, const std::u16string& text) override;
};
}  // namespace impl

class EditBox : public Gleam::EditWidget {
 public:
  // Skinned from the path; adds itself to the parent.
  EditBox(Gleam::WidgetContainer& host, const std::string& path);
  // Unskinned.
  explicit EditBox(Gleam::WidgetContainer& host);
  ~EditBox() override;

  virtual bool accepts_key(int /*key*/) { return true; }
  virtual bool accepts_char(char16_t /*character*/) { return true; }
  virtual bool accepts_text(const std::u16string& /*text*/) { return true; }

  void Update() override;
  void Draw(Gleam::Graphics* g) override;

  int id() const { return Gleam::EditWidget::id; }
  const std::u16string& text() const { return Gleam::EditWidget::text; }
  // The caret goes to the end, the view back to the start.
  void set_text(const std::u16string& text);
  void focus();
  // The box keeps a copy; null leaves it without a font.
  void set_font(Gleam::Font* new_font);
  // -1: no limit.
  void set_max_length(int characters) { maxChars = characters; }
  void set_max_text_width(int pixels) { maxPixelWidth = pixels; }
  void set_background(Gleam::Image* image) { m_background = image; }
  void set_background_color(const Gleam::Color& colour) { SetColor(0, colour); }
  void set_border_color(const Gleam::Color& colour) { SetColor(1, colour); }
  void set_text_color(const Gleam::Color& colour) { SetColor(2, colour); }
  void set_hilite_color(const Gleam::Color& colour) { SetColor(3, colour); }
  void set_hilite_text_color(const Gleam::Color& colour) { SetColor(4, colour); }
  void set_on_change(std::function<void()> callback) { m_on_change = std::move(callback); }
  void set_on_enter(std::function<void(const std::u16string&)> callback) { m_on_enter = std::move(callback); }

 private:
  friend class impl::EBListener;
  void apply_skin(const std::string& path);

  Gleam::Image* m_background;
  std::function<void(const std::u16string&)> m_on_enter;
  std::function<void()> m_on_change;
  std::u16string m_last_text;
};

}  // namespace varok::gleam
