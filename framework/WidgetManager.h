#pragma once
// The root of the widget tree and the one object through which the application reaches the
// widgets: it receives all input in application coordinates and draws the widgets into the
// screen image.
#include <array>

#include "framework/Rect.h"
#include "framework/WidgetContainer.h"

namespace Gleam {

class DDImage;
class GleamAppBase;

class WidgetManager : public WidgetContainer {
 public:
  explicit WidgetManager(GleamAppBase* application);
  ~WidgetManager() override;

  // Stores both rectangles; the manager then covers the application area with its margins.
  void SetMouseMapping(const Rect& appRect, const Rect& windowRect);
  // From window to application coordinates, in integers.
  void MapWindowToApp(int& mouseX, int& mouseY) const;

  GleamAppBase* app;
  // The image drawn into; set after every display initialisation.
  DDImage* screenImage = nullptr;
  Rect appRect;
  Rect windowRect;
  // Indexed by virtual-key code; Shift is 16, Ctrl 17, Alt 18.
  std::array<bool, 255> keyDown{};
  // Buttons pressed on the widget that holds the mouse: 1 left, 2 right, 4 middle.
  int heldOnCapture = 0;
  bool hasFocus = true;
  bool mouseInWindow = false;
  int lastMouseX = 0;
  int lastMouseY = 0;
};

}  // namespace Gleam
