/*
 * Shows the player's options and puts each change into effect at once: a control's callback stores
 * the value in m_options and calls apply(). set_controls() carries the values the other way, from
 * m_options to the controls, at construction and again on activation. Both ways out meet in
 * close(), which saves and then hands a code to the owner's callback.
 */
#include "Gui/screens/OptionsScreen.h"

#include <string>

#include "Gui/screens/CreditsScreen.h"
#include "Gui/scene/GameAppAccess.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "Gui/screens/UserOptions.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "src/varok/gleam/AppAccess.h"
#include "src/varok/gleam/Buttons.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "src/varok/gleam/gui/ScreenSystem.h"
#include "src/varok/gleam/gui/Slidebar.h"

namespace varok::game::gui {

namespace {

constexpr const char* kOptions = "menu/options-screen";

// The suffix brings its own slash: "/ok" gives "menu/options-screen/ok".
std::string key(const char* suffix) { return std::string(kOptions) + suffix; }

}  // namespace

std::shared_ptr<OptionsScreen> OptionsScreen::create(gleam::ScreenSystem& system) {
  return std::make_shared<OptionsScreen>(system);
}

OptionsScreen::OptionsScreen(gleam::ScreenSystem& system)
    : BasicModalScreen(system, kOptions), m_options(std::make_unique<UserOptions>(system)) {
  m_ok = std::make_unique<gleam::ImageTextPushButton>(control(), key("/ok"));
  m_ok->set_on_click([this] { close(0); });
  m_cancel = std::make_unique<gleam::ImageTextPushButton>(control(), key("/cancel"));
  m_cancel->set_on_click([this] { close(1); });
  m_credits = std::make_unique<gleam::ImageTextPushButton>(control(), key("/credits"));
  m_credits->set_on_click([this] { open_credits(); });
  m_music = std::make_unique<gleam::Slidebar>(control().impl(), key("/music"));
  m_music->set_on_change([this](int value) {
    m_options->set_music_volume(value);
    m_options->apply();
  });
  m_sound = std::make_unique<gleam::Slidebar>(control().impl(), key("/sound"));
  m_sound->set_on_change([this](int value) {
    m_options->set_sound_volume(value);
    // The player hears the new volume once the thumb rests, not at every step of a drag.
    if (!m_sound->dragging) gleam::app_access().play_sound(gleam::skin_access().path(key("/measuring-sound")));
    m_options->apply();
  });
  m_full_screen = std::make_unique<gleam::ImageCheckButton>(control(), key("/full-screen"));
  m_full_screen->set_on_check_changed([this](bool checked) {
    m_options->set_full_screen_flag(checked);
    m_options->apply();
  });
  m_acceleration = std::make_unique<gleam::ImageCheckButton>(control(), key("/acceleration"));
  m_acceleration->set_on_check_changed([this](bool checked) {
    m_options->set_acceleration_3d_flag(checked);
    m_options->apply();
  });
  m_custom_cursors = std::make_unique<gleam::ImageCheckButton>(control(), key("/custom-cursors"));
  m_custom_cursors->set_on_check_changed([this](bool checked) {
    m_options->set_custom_cursors(checked);
    m_options->apply();
  });
  // The button exists but stays hidden; code 1 is still reached through on_cancel().
  m_cancel->hide();
  // Comes last because it writes to the check boxes and sliders, which must all exist by now.
  set_controls();
}

OptionsScreen::~OptionsScreen() = default;

void OptionsScreen::set_controls() {
  m_full_screen->set_checked(m_options->full_screen_flag());
  if (screen_system().acceleration_3d_available()) {
    m_acceleration->set_checked(m_options->acceleration_3d_flag());
  } else {
    // Without 3D acceleration the box shows unchecked whatever the stored flag says.
    m_acceleration->set_checked(false);
    m_acceleration->disable();
  }
  m_custom_cursors->set_checked(m_options->custom_cursors_flag());
  m_music->set_value(m_options->music_volume());
  m_sound->set_value(m_options->sound_volume());
}

void OptionsScreen::on_activated() {
  BasicModalScreen::on_activated();
  // Reads the values again, so the controls show what m_options holds now and not what it held at
  // construction.
  set_controls();
}

// The code is 0 for ok and 1 for cancel. Saving comes before the callback, so the options are
// written whatever the owner does next; without an app nothing is saved, and without a callback
// nothing follows.
void OptionsScreen::close(int32_t code) {
  // Every change is applied at once and kept by either way out; it is written now, not only at
  // exit, so that a kill after the options closed does not lose it.
  if (GameAppAccess* app = find_game_app_access()) app->save_user_options();
  if (m_on_close) m_on_close(code);
}

void OptionsScreen::on_cancel() { close(1); }

void OptionsScreen::open_credits() {
  // Without a session controller the click does nothing.
  if (SessionControllerBase* controller = session_controller())
    controller->push_screen(CreditsScreen::create(screen_system()));
}

void OptionsScreen::on_draw(Gleam::Graphics& g) {
  BasicModalScreen::on_draw(g);
  gleam::SkinAccess& skin = gleam::skin_access();
  // A null font here skips only the volume titles, while a null check box font further down ends
  // the drawing.
  if (Gleam::Font* font = skin.font_at(key("/volumes_titles/font"))) {
    g.SetFont(font);
    for (const char* volume : {"/sound", "/music"}) {
      // The "/title" entry gives place and colour; the words come from the slider's own key.
      const std::string title = key(volume) + "/title";
      const math::Point2<int> at = skin.position(title);
      g.SetColor(skin.color(title));
      g.DrawString(skin.text(key(volume)), at.x, at.y);
    }
  }
  Gleam::Font* font = skin.font_at(key("/check_boxes_titles/font"));
  if (font == nullptr) return;
  g.SetFont(font);
  g.SetColor(skin.color(key("/check_boxes_titles")));
  const int x = skin.int_value_in(key("/check_boxes_titles"), "x", 0, bounds::place);
  // The caption keys are skin entries of their own, spelled differently from some of the boxes'
  // keys ("/custom_cursors" beside "/custom-cursors"), so renaming one does not rename the other.
  const std::pair<const gleam::ImageCheckButton*, const char*> captions[] = {
      {m_full_screen.get(), "/full-screen"}, {m_acceleration.get(), "/acceleration_3d"}, {m_custom_cursors.get(), "/custom_cursors"}};
  // Captions share one x from the skin, but each y follows its box: a box at y 200 with a font 18
  // high puts the caption at 218.
  for (const auto& [box, caption] : captions) g.DrawString(skin.text(key(caption)), x, box->position().y + font->GetHeight());
}

// The callback is installed before the push, so it is in place once the screen can be closed.
// close() pops nothing itself, which leaves removing the screen to on_close.
void push_options_screen(SessionControllerBase& controller, gleam::ScreenSystem& system,
                         std::function<void(int32_t)> on_close) {
  std::shared_ptr<OptionsScreen> options = OptionsScreen::create(system);
  options->set_on_close(std::move(on_close));
  controller.push_modal_screen(options);
}

}  // namespace varok::game::gui
