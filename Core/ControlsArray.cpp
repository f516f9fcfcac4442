/*
 * Adopts a control as a child, shares its ownership, and enlarges the array where needed before
 * placing it.
 */
#include "Core/ControlsArray.h"

#include <algorithm>

#include "src/varok/Error.h"

namespace varok::game::lib {

void ControlsArray::add(std::shared_ptr<gleam::Control> control, const math::Rect2<int>& rect) {
  if (!control) {
    expect_failed("control");
    return;
  }
  add_child(*control);
  m_controls.push_back(control);
  const math::Dimensions2 size = dimensions();
  if (rect.right > size.width || rect.bottom > size.height)
    set_dimensions({std::max(rect.right, size.width), std::max(rect.bottom, size.height)});
  const math::Dimensions2 own = control->dimensions();
  // A control 40 wide in a rectangle from 10 to 110 gets x = 10 + (100 - 40) / 2 = 40; a larger
  // one overhangs both sides.
  control->set_position({rect.left + (rect.width() - own.width) / 2, rect.top + (rect.height() - own.height) / 2});
}

}  // namespace varok::game::lib
