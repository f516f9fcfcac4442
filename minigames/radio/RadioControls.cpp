/*
 * Passes button presses on to the radio and cross-fades the button pictures during the match
 * effect. Five buttons call the radio from click handlers bound in the constructor; the switch is
 * polled in update() instead, since its press and its release are separate events. Both update()
 * and draw() read the radio's state anew, so the only state remembered here is the switch's last
 * index. The handlers use the radio by reference, so it must outlive the buttons.
 */
#include "minigames/radio/RadioControls.h"

#include "framework/graphics/Color.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "minigames/radio/Radio.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"

namespace varok::radio {

namespace {

// Indexed by Button: the order here must match the enum, or a picture would drive another button's
// action.
constexpr const char* kButtonNames[] = {"/inc_wave_user_length",    "/dec_wave_user_length", "/inc_wave_user_amplitude",
                                        "/dec_wave_user_amplitude", "/submit_wave_user",     "/transmitter_switch"};
// A button's state index while it is held down.
constexpr int kPressed = 2;

}  // namespace

RadioControls::RadioControls(gleam::Control& root, Radio& radio, const std::string& skin_path) : m_radio(radio) {
  for (size_t i = 0; i < m_buttons.size(); ++i)
    m_buttons[i] = std::make_unique<gleam::ImageTextPushButton>(root, skin_path + kButtonNames[i]);
  m_buttons[inc_length]->set_on_click([this] { m_radio.inc_wave_user_length(); });
  m_buttons[dec_length]->set_on_click([this] { m_radio.dec_wave_user_length(); });
  m_buttons[inc_amplitude]->set_on_click([this] { m_radio.inc_wave_user_amplitude(); });
  m_buttons[dec_amplitude]->set_on_click([this] { m_radio.dec_wave_user_amplitude(); });
  m_buttons[submit]->set_on_click([this] { m_radio.submit_wave_user(); });
  m_buttons[transmitter_switch]->hide();
  // The starting index is the baseline, so the first update() reports no signal for an untouched
  // switch.
  m_switch_state = m_buttons[transmitter_switch]->state_index();
  m_buttons[submit]->hide();
}

RadioControls::~RadioControls() = default;

gleam::ImageTextPushButton& RadioControls::button(Button which) const { return *m_buttons[which]; }

void RadioControls::update() {
  if (m_radio.state() == Radio::state_matched && m_radio.progress() > 0) {
    for (Button b : {inc_length, dec_length, inc_amplitude, dec_amplitude}) m_buttons[b]->hide();
  }
  gleam::ImageTextPushButton& toggle = *m_buttons[transmitter_switch];
  if (m_radio.state() == Radio::state_transmitting) toggle.set_visible(true);
  const int now = toggle.state_index();
  if (now == m_switch_state) return;
  // Entering the pressed index starts a signal and leaving it for another index ends it; a change
  // between two unpressed indices is only remembered.
  if (now == kPressed)
    m_radio.on_transmitter_on();
  else if (m_switch_state == kPressed)
    m_radio.on_transmitter_off();
  m_switch_state = now;
}

void RadioControls::draw(Gleam::Graphics& g) {
  if (m_radio.state() != Radio::state_matched) return;
  // At a progress of 64 the switch is drawn with alpha 64 and the tuning buttons with 191.
  const int opacity = static_cast<int>(m_radio.progress());
  auto draw_normal = [&g](const gleam::ImageTextPushButton& b, int alpha) {
    Gleam::Image* picture = b.state_image(0);
    if (picture == nullptr) {
      expect_failed("image");
      return;
    }
    g.SetColor(Gleam::Color(255, 255, 255, alpha));
    g.DrawImage(picture, b.position().x, b.position().y);
  };
  // The graphics object is the caller's, so its colour and tint flag are put back after the fade.
  const Gleam::Color colour = g.GetColor();
  const bool tint = g.GetTintImages();
  g.SetTintImages(true);
  draw_normal(*m_buttons[transmitter_switch], opacity);
  for (Button b : {inc_length, dec_length, inc_amplitude, dec_amplitude}) draw_normal(*m_buttons[b], 255 - opacity);
  g.SetTintImages(tint);
  g.SetColor(colour);
}

}  // namespace varok::radio
