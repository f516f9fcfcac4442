#pragma once
// Moves a button between places with an animation: while a slide runs the button itself is
// hidden and its current state picture glides along the line between two places under an
// accelerated mover; when the mover arrives the button shows again at its new place. Every start
// goes on to the next place, after the last back to the first. Not a control: the owner updates
// it every frame and draws it after the controls.
#include <cstdint>
#include <vector>

#include "logic/Mover1D.h"
#include "src/varok/math/Rect.h"

namespace Gleam {
class Graphics;
}

namespace varok::gleam {
class ImageTextPushButton;
}

namespace varok::game::gui {

class SlidingButton {
 public:
  // Places are in the button's parent coordinates. In unit mode the mover runs from 0 to 1 and
  // the position is interpolated; otherwise it runs over the distance in pixels. A running slide
  // is abandoned without showing the button.
  void setup(gleam::ImageTextPushButton& control, math::Point2<int> second_place, const lib::Mover1DParams& params,
             bool unit_mode);
  void start();
  void update(float dt);
  void stop();
  void draw(Gleam::Graphics& g) const;
  bool is_moving() const { return m_state == 1; }

  // Where the sliding picture is drawn now.
  math::Vector2<float> position() const;
  uint32_t index() const { return m_index; }

 private:
  gleam::ImageTextPushButton* m_control = nullptr;
  std::vector<math::Point2<int>> m_places;
  int32_t m_state = 0;
  uint32_t m_index = 0;
  lib::Mover1D m_mover;
  lib::Mover1DParams m_params;
  bool m_unit_mode = true;
};

}  // namespace varok::game::gui
