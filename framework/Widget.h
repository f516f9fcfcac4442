#pragma once
// An on-screen element of the widget tree.
#include "framework/WidgetContainer.h"

namespace Gleam {

class Widget : public WidgetContainer {
 public:
  Widget() = default;
};

}  // namespace Gleam
