// The widget manager's input routing: hover, mouse capture, focus and keys.
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

namespace Gleam {

namespace {

constexpr int kTabKey = 9;
constexpr int kControlKey = 17;

int ButtonBit(int clickCode) {
  if (clickCode < 0) return 2;
  if (clickCode == 3) return 4;
  return 1;
}

bool InKeyTable(int virtualKey) { return virtualKey >= 0 && virtualKey < 255; }

}  // namespace

void WidgetManager::MousePosition(int px, int py) {
  const bool moved = px != lastMouseX || py != lastMouseY;
  lastMouseX = px;
  lastMouseY = py;
  int localX = 0;
  int localY = 0;
  Widget* widget = GetEnabledWidgetAt(px, py, &localX, &localY);
  if (widget == overWidget) {
    if (widget != nullptr && moved) widget->MouseMove(localX, localY);
    return;
  }
  if (Widget* old = overWidget) {
    overWidget = nullptr;
    LeaveWidget(old);
    // A leave handler may have taken the new widget out of the tree.
    if (widget != nullptr && widget->manager != this) widget = nullptr;
  }
  overWidget = widget;
  if (widget == nullptr) return;
  EnterWidget(widget);
  if (overWidget == widget) widget->MouseMove(localX, localY);
}

void WidgetManager::RetestMouseOver() {
  if (lastDownWidget != nullptr) {
    // While a button is held only the capturing widget may be hovered, and it is entered again
    // by the drag, not here.
    if (overWidget != nullptr && GetEnabledWidgetAt(lastMouseX, lastMouseY) != lastDownWidget) {
      Widget* old = overWidget;
      overWidget = nullptr;
      LeaveWidget(old);
    }
  } else if (mouseInWindow) {
    MousePosition(lastMouseX, lastMouseY);
  }
}

bool WidgetManager::OnMouseDown(int px, int py, int clickCode) {
  const int bit = ButtonBit(clickCode);
  buttonsDown |= bit;
  MousePosition(px, py);
  if (transientPopup != nullptr && !transientPopup->Contains(px, py)) RemoveTransientPopup();

  int localX = 0;
  int localY = 0;
  Widget* target = GetEnabledWidgetAt(px, py, &localX, &localY);
  if (lastDownWidget != nullptr) {
    // Every button pressed while one is held goes to the widget that took the first.
    target = lastDownWidget;
    const Point origin = target->GetManagerPosition();
    localX = px - origin.x;
    localY = py - origin.y;
  }
  heldOnCapture |= bit;
  lastDownWidget = target;
  if (target == nullptr) return true;
  if (target->WantsFocus()) {
    SetFocus(target);
    // Losing the focus may have taken the target out of the tree.
    if (lastDownWidget != target) return true;
  }
  target->isDown = true;
  target->MouseDownCode(localX, localY, clickCode);
  return true;
}

bool WidgetManager::OnMouseUp(int px, int py, int clickCode) {
  const int bit = ButtonBit(clickCode);
  buttonsDown &= ~bit;
  if (lastDownWidget != nullptr && (heldOnCapture & bit) != 0) {
    heldOnCapture &= ~bit;
    Widget* widget = lastDownWidget;
    if (heldOnCapture == 0) lastDownWidget = nullptr;
    widget->isDown = false;
    const Point origin = widget->GetManagerPosition();
    widget->MouseUpCode(px - origin.x, py - origin.y, clickCode);
  } else {
    heldOnCapture &= ~bit;
  }
  MousePosition(px, py);
  return true;
}

bool WidgetManager::OnMouseMove(int px, int py) {
  if (heldOnCapture != 0) return OnMouseDrag(px, py);
  mouseInWindow = true;
  MousePosition(px, py);
  return true;
}

bool WidgetManager::OnMouseDrag(int px, int py) {
  mouseInWindow = true;
  lastMouseX = px;
  lastMouseY = py;
  if (overWidget != nullptr && overWidget != lastDownWidget) {
    Widget* old = overWidget;
    overWidget = nullptr;
    LeaveWidget(old);
  }
  Widget* widget = lastDownWidget;
  if (widget == nullptr) return true;
  const Point origin = widget->GetManagerPosition();
  widget->MouseDrag(px - origin.x, py - origin.y);
  // The drag may have ended the capture (the widget left the tree or was disabled).
  if (lastDownWidget != widget) return true;
  const bool onCapturing = GetEnabledWidgetAt(px, py) == widget;
  if (onCapturing && overWidget == nullptr) {
    overWidget = widget;
    EnterWidget(widget);
  } else if (!onCapturing && overWidget != nullptr) {
    Widget* old = overWidget;
    overWidget = nullptr;
    LeaveWidget(old);
  }
  return true;
}

bool WidgetManager::OnMouseExit() {
  mouseInWindow = false;
  if (Widget* old = overWidget) {
    overWidget = nullptr;
    LeaveWidget(old);
  }
  return true;
}

void WidgetManager::OnMouseWheel(int delta) {
  lastWheelSteps = delta;
  if (focusWidget != nullptr) focusWidget->MouseWheel(delta);
}

bool WidgetManager::OnKeyChar(char16_t character) {
  lastKeyChar = character;
  // Ctrl+Tab belongs to the application, not to the text under the focus.
  if (character == kTabKey && keyDown[kControlKey]) return true;
  if (focusWidget != nullptr) focusWidget->KeyChar(character);
  return true;
}

bool WidgetManager::OnKeyDown(int virtualKey) {
  if (InKeyTable(virtualKey)) keyDown[static_cast<size_t>(virtualKey)] = true;
  if (focusWidget != nullptr) focusWidget->KeyDown(virtualKey);
  return true;
}

bool WidgetManager::OnKeyUp(int virtualKey) {
  if (InKeyTable(virtualKey)) keyDown[static_cast<size_t>(virtualKey)] = false;
  if (virtualKey == kTabKey && keyDown[kControlKey]) return true;
  if (focusWidget != nullptr) focusWidget->KeyUp(virtualKey);
  return true;
}

}  // namespace Gleam
