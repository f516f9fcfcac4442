#pragma once
// The control shown as a tooltip. The screen system places it by its offset; the tooltip's frame
// and text come with the tooltip controls.
#include "src/varok/gleam/Control.h"

namespace varok::gleam {

class Tooltip : public Control {
 public:
  using Control::Control;
  // Subtracted from the placed position.
  virtual math::Point2<int> offset() const { return {}; }
};

}  // namespace varok::gleam
