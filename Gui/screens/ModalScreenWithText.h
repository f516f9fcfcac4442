#pragma once
// A modal screen with a one-line title and a body text, laid out from a dialog type of the skin
// ("menu/dialogs/<type>", named by the screen's "type"): the type gives the frame, the music, the
// transition and the fonts and colours, the screen's own key its texts and background. The
// confirmations, the pause and break screens and the other small questions are made of it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Gui/play/BasicScreen.h"
#include "src/varok/gleam/TextSpot.h"
#include "src/varok/gleam/gui/TextSpotProp.h"

namespace Gleam {
class Image;
}

namespace varok::game::gui {

class ModalScreenWithText : public BasicModalScreen {
 public:
  ModalScreenWithText(gleam::ScreenSystem& system, const std::string& skin_path);
  ~ModalScreenWithText() override;

  void on_draw(Gleam::Graphics& g) override;

  // The language texts "<key>/@title" and "<key>/@text"; a missing one shows its key.
  void set_title_and_text(const std::string& key);
  void set_text(const std::u16string& text);

  // The answer of a screen of one choice, and of a screen whose answers are codes.
  void set_notify(std::function<void()> notify) { m_notify = std::move(notify); }
  void set_notify(std::function<void(int32_t)> notify) { m_notify_code = std::move(notify); }

  const std::string& screen_skin_path() const { return m_screen_skin_path; }
  const std::string& screen_type_skin_path() const { return m_screen_type_skin_path; }
  const gleam::StringSpot& title() const { return m_title; }
  const gleam::TextSpot& text() const;
  const std::shared_ptr<Gleam::Image>& background() const { return m_background; }

 protected:
  // Empty when none was set.
  const std::function<void()>& notify() const { return m_notify; }
  const std::function<void(int32_t)>& notify_code() const { return m_notify_code; }
  // Queues the pop of the top screen (this one, while it is on top).
  void pop_self();

 private:
  void layout_title();

  std::shared_ptr<Gleam::Image> m_background;
  gleam::StringSpot m_title;
  std::unique_ptr<gleam::TextSpotProp> m_text;
  std::string m_screen_skin_path;
  std::string m_screen_type_skin_path;
  std::function<void()> m_notify;
  std::function<void(int32_t)> m_notify_code;
};

// Loads a developer's font for a text spot property by resource id through the language skin.
std::shared_ptr<gleam::TextSpotProp::FontLoader> skin_font_loader();

// "menu/dialogs/" and the language skin's "type" at the path, or the path itself without one.
std::string dialog_base_path(const std::string& skin_path);

}  // namespace varok::game::gui
