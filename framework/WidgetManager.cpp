/*
 * Keeps the application and window rectangles and converts mouse positions from one to the other.
 */
#include "framework/WidgetManager.h"

namespace Gleam {

WidgetManager::WidgetManager(GleamAppBase* application) : app(application) {}

WidgetManager::~WidgetManager() = default;

void WidgetManager::SetMouseMapping(const Rect& application, const Rect& window) {
  appRect = application;
  windowRect = window;
  // The margin counts on both sides: x 10 and width 800 give 820.
  width = 2 * appRect.x + appRect.width;
  height = 2 * appRect.y + appRect.height;
}

void WidgetManager::MapWindowToApp(int& mouseX, int& mouseY) const {
  // A window without area leaves the position as it was; the divisions below need a nonzero size.
  if (windowRect.width == 0 || windowRect.height == 0) return;
  mouseX = (mouseX - windowRect.x) * appRect.width / windowRect.width + appRect.x;
  mouseY = (mouseY - windowRect.y) * appRect.height / windowRect.height + appRect.y;
}

}  // namespace Gleam
