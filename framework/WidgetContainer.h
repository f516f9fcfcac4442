#pragma once
// A node of the widget tree: the widget manager at the root, widgets everywhere else. The tree is
// torn down through this class's virtual destructor, which is also how objects handed to the
// application's deferred deletion go away.

namespace Gleam {

class WidgetContainer {
 public:
  WidgetContainer() = default;
  WidgetContainer(const WidgetContainer&) = delete;
  WidgetContainer& operator=(const WidgetContainer&) = delete;
  virtual ~WidgetContainer() = default;

  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

}  // namespace Gleam
