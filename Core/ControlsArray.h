#pragma once
// A control that holds the controls laid into it, in the order they came, each centred in the
// rectangle it was given; the array grows to take in every rectangle.
#include <memory>
#include <vector>

#include "src/varok/gleam/Control.h"

namespace varok::game::lib {

class ControlsArray : public gleam::Control {
 public:
  using gleam::Control::Control;

  void add(std::shared_ptr<gleam::Control> control, const math::Rect2<int>& rect);
  const std::vector<std::shared_ptr<gleam::Control>>& controls() const { return m_controls; }

 private:
  std::vector<std::shared_ptr<gleam::Control>> m_controls;
};

}  // namespace varok::game::lib
