#pragma once
// The six buttons with which the mini-game screen plays the radio: four that tune the player's
// wave, one that submits it, and the transmitter switch. The tuning buttons hide once the match
// effect's second background starts to show, the switch appears when transmitting begins, and
// each press and release of the switch is one signal.
#include <array>
#include <memory>
#include <string>

namespace Gleam {
class Graphics;
}

namespace varok::gleam {
class Control;
class ImageTextPushButton;
}  // namespace varok::gleam

namespace varok::radio {

class Radio;

class RadioControls {
 public:
  enum Button : size_t { inc_length, dec_length, inc_amplitude, dec_amplitude, submit, transmitter_switch };

  RadioControls(gleam::Control& root, Radio& radio, const std::string& skin_path);
  ~RadioControls();
  RadioControls(const RadioControls&) = delete;
  RadioControls& operator=(const RadioControls&) = delete;

  void update();
  // While the match effect runs: the switch fades in over the tuning buttons, which fade out.
  void draw(Gleam::Graphics& g);

  gleam::ImageTextPushButton& button(Button which) const;

 private:
  Radio& m_radio;
  std::array<std::unique_ptr<gleam::ImageTextPushButton>, 6> m_buttons;
  int m_switch_state = 0;
};

}  // namespace varok::radio
