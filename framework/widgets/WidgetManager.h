#pragma once
// The root of the widget tree and the one object through which the application reaches the
// widgets. It routes input (already in application coordinates) to the widget under the mouse,
// to the widget holding a pressed button or to the focus widget; keeps hover, mouse capture,
// keyboard focus and the key table; stacks modal layers that shut the widgets below a modal
// widget off from mouse and focus; drops a transient popup when a click lands outside it; and
// draws the dirty top-level widgets into the screen image.
#include <array>
#include <vector>

#include "framework/graphics/Rect.h"
#include "framework/widgets/WidgetContainer.h"

namespace Gleam {

class WidgetHost;
class Image;

class WidgetManager : public WidgetContainer {
 public:
  struct ModalLayer {
    // The widget the layer was pushed for; compared only, never followed.
    Widget* widget = nullptr;
    // What was in force before the push; cleared when those widgets leave the tree.
    Widget* previousBaseModal = nullptr;
    Widget* previousFocus = nullptr;
    WidgetFlagModifier previousModifier;
  };

  explicit WidgetManager(WidgetHost* application);
  // Unlinks the widgets still attached; they belong to others.
  ~WidgetManager() override;

  // Drops every reference to the widget: hover, capture (with button-ups), focus, base modal.
  void ForgetWidget(Widget* widget) override;
  // Null, or a widget of another manager, clears the focus.
  void SetFocus(Widget* widget) override;

  int GetEffectiveFlags() const;
  WidgetFlagMasks GetTopFlagMasks() const;
  // In application coordinates; the local position is written only when a widget is found.
  Widget* GetWidgetAt(int px, int py, int* localX = nullptr, int* localY = nullptr);
  // Null when the widget there is disabled: it still hides what lies under it.
  Widget* GetEnabledWidgetAt(int px, int py, int* localX = nullptr, int* localY = nullptr);
  bool IsLeftButtonHeld() const;
  void EnterWidget(Widget* widget);
  void LeaveWidget(Widget* widget);
  // Button bits 1 left, 2 right, 4 middle; at the last mouse position.
  void SendButtonUps(Widget* widget, int buttonBits);
  // Ends the mouse capture, telling the capturing widget its buttons went up.
  void ReleaseCapturedButtons();

  void ApplyModalLayer(Widget* baseModal, const WidgetFlagModifier& modifier);
  void PushModalLayer(Widget* baseModal, const WidgetFlagModifier& modifier);
  // Widgets below take neither mouse nor focus.
  void PushModalLayerDefault(Widget* baseModal);
  // Only the topmost layer, and only when it was pushed for this widget.
  void PopModalLayer(Widget* baseModal);

  // Stores both rectangles; the manager then covers the application area with its margins.
  void SetMouseMapping(const Rect& applicationRect, const Rect& windowArea);
  // From window to application coordinates, in integers.
  void MapWindowToApp(int& mouseX, int& mouseY) const;

  void OnAppGotFocus();
  // Sends a key-up for every key still down, then takes the focus widget's focus.
  void OnAppLostFocus();
  void SetTransientPopup(Widget* popup);
  void RemoveTransientPopup();
  // Hover tracking at a new position.
  void MousePosition(int px, int py);
  // After the tree changed under a still mouse.
  void RetestMouseOver();

  // Input in application coordinates. Click codes: left 1, left double 2, right -1, right
  // double -2, middle 3. Each answers true.
  bool OnMouseDown(int px, int py, int clickCode);
  bool OnMouseUp(int px, int py, int clickCode);
  bool OnMouseMove(int px, int py);
  bool OnMouseDrag(int px, int py);
  bool OnMouseExit();
  // In notches.
  void OnMouseWheel(int delta);
  bool OnKeyChar(char16_t character);
  bool OnKeyDown(int virtualKey);
  bool OnKeyUp(int virtualKey);

  // One fixed update of every widget; answers whether anything was ever marked dirty.
  bool UpdateFrame();
  // A fraction of an update, for smooth movement between fixed updates; answers the same.
  bool UpdateFrameFraction(float fraction);
  // Draws the dirty top-level widgets into the screen image; answers whether any was drawn.
  bool DrawScreen();
  // Every visible top-level widget, dirty or not, into the given context.
  void RenderWidgetsToImage(Graphics* g);

  WidgetHost* app;
  // The image drawn into; set by the application after every display initialisation.
  Image* screenImage = nullptr;
  // Removed by a click outside it.
  Widget* transientPopup = nullptr;
  bool appHasFocus = true;
  Widget* focusWidget = nullptr;
  // Took the press of a button that is still held: the mouse capture.
  Widget* lastDownWidget = nullptr;
  Widget* overWidget = nullptr;
  Widget* baseModalWidget = nullptr;
  WidgetFlagModifier belowModalModifier;
  WidgetFlagModifier defaultModalModifier{0, WidgetFlagMouse | WidgetFlagFocus};
  std::vector<ModalLayer> modalLayers;
  Rect appRect;
  Rect windowRect;
  bool mouseInWindow = false;
  int lastMouseX = 0;
  int lastMouseY = 0;
  // Buttons pressed on the capturing widget and not yet released: 1 left, 2 right, 4 middle.
  int heldOnCapture = 0;
  // The same bits for every button down.
  int buttonsDown = 0;
  // Indexed by virtual-key code; Shift is 16, Ctrl 17, Alt 18.
  std::array<bool, 255> keyDown{};
  int defaultFlags = WidgetFlagsDefault;
  // The last character and wheel turn passed on, for the application's own checks.
  char16_t lastKeyChar = 0;
  int lastWheelSteps = 0;
};

}  // namespace Gleam
