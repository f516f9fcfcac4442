/*
 * Keeps the hover, capture and focus widgets of one widget tree consistent while widgets leave it,
 * modal layers open and close, and the application gains or loses focus. State fields are mostly
 * changed before the widget concerned is told, because its handler may call back into the manager.
 * Modal layers form a stack: a push saves what was in force and a pop puts it back. Each update or
 * draw starts from fresh flag masks, which switch from the restricted word to the normal one when
 * the walk reaches the base modal widget.
 */
#include "framework/widgets/WidgetManager.h"

#include <memory>

#include "framework/graphics/DDImage.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"

namespace Gleam {

namespace {

// Clears the manager pointer at every depth by plain assignment, without running the widgets'
// detach callbacks.
void DetachSubtree(WidgetContainer* node) {
  for (Widget* child : node->children) {
    child->manager = nullptr;
    DetachSubtree(child);
  }
}

}  // namespace

WidgetManager::WidgetManager(WidgetHost* application) : app(application) { manager = this; }

WidgetManager::~WidgetManager() {
  // Widgets that outlive the manager must not follow a pointer to it.
  DetachSubtree(this);
  // Only direct children point at the manager as parent; deeper widgets keep their parent links,
  // so a detached subtree stays whole.
  for (Widget* child : children) child->parent = nullptr;
  children.clear();
}

void WidgetManager::ForgetWidget(Widget* widget) {
  if (widget == nullptr) return;
  // Each reference is cleared before its callback runs, so a handler that looks at the manager no
  // longer finds the departing widget there. The held bits are copied first because the button-ups
  // still need them.
  if (overWidget == widget) {
    overWidget = nullptr;
    LeaveWidget(widget);
  }
  if (lastDownWidget == widget) {
    lastDownWidget = nullptr;
    const int held = heldOnCapture;
    heldOnCapture = 0;
    SendButtonUps(widget, held);
  }
  if (focusWidget == widget) {
    focusWidget = nullptr;
    widget->LostFocus();
  }
  if (baseModalWidget == widget) baseModalWidget = nullptr;
}

void WidgetManager::SetFocus(Widget* widget) {
  if (widget == focusWidget) return;
  // The old widget hears of its loss while no widget has the focus, and before the new one gains
  // it.
  if (Widget* old = focusWidget) {
    focusWidget = nullptr;
    old->LostFocus();
  }
  if (widget != nullptr && widget->manager == this) {
    focusWidget = widget;
    // While the application is inactive the widget is only recorded; OnAppGotFocus delivers the
    // GotFocus call later.
    if (appHasFocus) widget->GotFocus();
  }
}

int WidgetManager::GetEffectiveFlags() const { return defaultFlags; }

WidgetFlagMasks WidgetManager::GetTopFlagMasks() const {
  WidgetFlagMasks masks;
  masks.normalFlags = GetEffectiveFlags();
  // With default flags 0x3D and a modifier removing mouse and focus (0x30), widgets below the
  // modal one get 0x0D: they still update, draw and clip.
  masks.belowModalFlags = belowModalModifier.Apply(masks.normalFlags);
  masks.pastBaseModal = baseModalWidget == nullptr;
  return masks;
}

Widget* WidgetManager::GetWidgetAt(int px, int py, int* localX, int* localY) {
  return FindWidgetAt(px, py, GetEffectiveFlags(), localX, localY);
}

Widget* WidgetManager::GetEnabledWidgetAt(int px, int py, int* localX, int* localY) {
  int foundX = 0;
  int foundY = 0;
  Widget* widget = GetWidgetAt(px, py, &foundX, &foundY);
  // The outputs stay untouched on this path too, so callers must not read them after a null
  // result.
  if (widget == nullptr || widget->disabled) return nullptr;
  if (localX != nullptr) *localX = foundX;
  if (localY != nullptr) *localY = foundY;
  return widget;
}

bool WidgetManager::IsLeftButtonHeld() const { return (buttonsDown & 1) != 0; }

void WidgetManager::EnterWidget(Widget* widget) {
  widget->isOver = true;
  widget->MouseEnter();
  if (widget->wantsHandCursor) widget->ShowHandCursor(true);
}

void WidgetManager::LeaveWidget(Widget* widget) {
  widget->isOver = false;
  widget->MouseLeave();
  if (widget->wantsHandCursor) widget->ShowHandCursor(false);
}

void WidgetManager::SendButtonUps(Widget* widget, int buttonBits) {
  // Pairs each held bit with the click code its release reports: bits 5 (left and middle) send
  // code 1, then code 3.
  static constexpr struct {
    int bit;
    int clickCode;
  } kButtons[] = {{1, 1}, {2, -1}, {4, 3}};
  for (const auto& button : kButtons) {
    if ((buttonBits & button.bit) == 0) continue;
    widget->isDown = false;
    // Read again for every button, since the previous release handler may have moved the widget.
    const Point origin = widget->GetManagerPosition();
    widget->MouseUpCode(lastMouseX - origin.x, lastMouseY - origin.y, button.clickCode);
  }
}

void WidgetManager::ReleaseCapturedButtons() {
  Widget* widget = lastDownWidget;
  const int held = heldOnCapture;
  // Bits held without a capturing widget (a press outside every widget) go too: their releases
  // will not come once the window has let the mouse go, and every later move would be a drag.
  heldOnCapture = 0;
  lastDownWidget = nullptr;
  if (widget != nullptr && held != 0) SendButtonUps(widget, held);
}

void WidgetManager::ApplyModalLayer(Widget* baseModal, const WidgetFlagModifier& modifier) {
  baseModalWidget = baseModal;
  belowModalModifier = modifier;
  // Without a base modal widget nothing lies below it.
  if (baseModal == nullptr) return;
  if (modifier.removeFlags & WidgetFlagMouse) {
    // Only widgets earlier in drawing order lose their state; the modal widget itself and anything
    // drawn after it keep hover, capture and focus.
    if (overWidget != nullptr && IsBelow(overWidget, baseModal)) {
      Widget* old = overWidget;
      overWidget = nullptr;
      LeaveWidget(old);
    }
    if (lastDownWidget != nullptr && IsBelow(lastDownWidget, baseModal)) {
      Widget* old = lastDownWidget;
      const int held = heldOnCapture;
      heldOnCapture = 0;
      lastDownWidget = nullptr;
      SendButtonUps(old, held);
    }
  }
  if ((modifier.removeFlags & WidgetFlagFocus) && focusWidget != nullptr && IsBelow(focusWidget, baseModal)) {
    Widget* old = focusWidget;
    focusWidget = nullptr;
    old->LostFocus();
  }
}

void WidgetManager::PushModalLayer(Widget* baseModal, const WidgetFlagModifier& modifier) {
  // The current state must be saved before ApplyModalLayer runs, which overwrites the base modal
  // widget and modifier and may clear the focus.
  modalLayers.push_back(ModalLayer{baseModal, baseModalWidget, focusWidget, belowModalModifier});
  ApplyModalLayer(baseModal, modifier);
}

void WidgetManager::PushModalLayerDefault(Widget* baseModal) { PushModalLayer(baseModal, defaultModalModifier); }

void WidgetManager::PopModalLayer(Widget* baseModal) {
  if (modalLayers.empty() || modalLayers.back().widget != baseModal) return;
  for (;;) {
    // Copied by value, so the saved state stays valid whatever the callbacks below do to the
    // stack.
    const ModalLayer layer = modalLayers.back();
    ApplyModalLayer(layer.previousBaseModal, layer.previousModifier);
    // Focus goes back only if nothing holds it now; a widget that took it meanwhile keeps it.
    if (focusWidget == nullptr && layer.previousFocus != nullptr) {
      focusWidget = layer.previousFocus;
      focusWidget->GotFocus();
    }
    modalLayers.pop_back();
    // A layer whose base modal widget has left the tree cannot be popped by it: it goes with
    // the one above.
    if (layer.previousBaseModal != nullptr || modalLayers.empty()) break;
  }
}

void WidgetManager::SetMouseMapping(const Rect& applicationRect, const Rect& windowArea) {
  appRect = applicationRect;
  windowRect = windowArea;
  // Counts the left margin twice, for both sides: an application area at x 10 and 800 wide gives a
  // width of 820.
  width = appRect.width + 2 * appRect.x;
  height = appRect.height + 2 * appRect.y;
}

void WidgetManager::MapWindowToApp(int& mouseX, int& mouseY) const {
  // Before the window has a size there is nothing to scale by.
  if (windowRect.width == 0 || windowRect.height == 0) return;
  // Multiplying before dividing matters in integers: with an 800-wide area at 0 in a 1600-wide
  // window, 401 becomes 401 * 800 / 1600 = 200, whereas 800 / 1600 first would give 0.
  mouseX = (mouseX - windowRect.x) * appRect.width / windowRect.width + appRect.x;
  mouseY = (mouseY - windowRect.y) * appRect.height / windowRect.height + appRect.y;
}

void WidgetManager::OnAppGotFocus() {
  if (appHasFocus) return;
  appHasFocus = true;
  if (focusWidget != nullptr) focusWidget->GotFocus();
}

void WidgetManager::OnAppLostFocus() {
  if (!appHasFocus) return;
  buttonsDown = 0;
  // Key-ups go out while the application still counts as focused and before the focus widget is
  // told of its loss. The focus widget stays recorded so that OnAppGotFocus can return the focus
  // to it.
  for (int key = 0; key < static_cast<int>(keyDown.size()); ++key)
    if (keyDown[static_cast<size_t>(key)]) OnKeyUp(key);
  appHasFocus = false;
  if (focusWidget != nullptr) focusWidget->LostFocus();
}

void WidgetManager::SetTransientPopup(Widget* popup) {
  transientPopup = popup;
  AddWidget(popup);
}

void WidgetManager::RemoveTransientPopup() {
  Widget* popup = transientPopup;
  if (popup == nullptr) return;
  // Cleared before the removal, so a nested call during RemoveWidget finds no popup and returns.
  transientPopup = nullptr;
  RemoveWidget(popup);
}

bool WidgetManager::UpdateFrame() {
  WidgetFlagMasks masks = GetTopFlagMasks();
  ++updateCount;
  // The manager's own Update is not part of its walk.
  lastUpdateCount = updateCount;
  UpdateAll(masks);
  return dirty;
}

bool WidgetManager::UpdateFrameFraction(float fraction) {
  WidgetFlagMasks masks = GetTopFlagMasks();
  UpdateFractionAll(masks, fraction);
  return dirty;
}

bool WidgetManager::DrawScreen() {
  WidgetFlagMasks masks = GetTopFlagMasks();
  int dirtyCount = 0;
  for (const Widget* widget : children)
    if (widget->dirty) ++dirtyCount;

  Graphics screen(screenImage);
  // Every blit of the frame goes to one locked surface rather than locking once per blit.
  auto* surfaceImage = dynamic_cast<DDImage*>(screenImage);
  // The cast gives null for other image kinds; those are drawn without the lock, and only a lock
  // that succeeded is released at the end.
  const bool locked = surfaceImage != nullptr && surfaceImage->LockSurface();

  bool drawn = false;
  if (dirtyCount > 0) {
    Graphics base(screen);
    base.Translate(-appRect.x, -appRect.y);
    const bool drawsIn3D = app != nullptr && app->Is3DAccelerated();
    for (Widget* widget : children) {
      // Clean and hidden children are walked as well, because the masks must switch at the base
      // modal widget even when it is not drawn itself.
      if (widget == baseModalWidget) masks.pastBaseModal = true;
      if (widget->dirty && widget->visible) {
        // A copy per widget keeps one widget's translation and drawing state from reaching the
        // next.
        Graphics context(base);
        if (drawsIn3D)
          context.SetBilinearFiltering(true);
        else
          context.SetNearestStretch(true);
        context.Translate(widget->x, widget->y);
        widget->DrawAll(masks, &context);
        drawn = true;
      }
      // Cleared for hidden widgets too, so one must be marked dirty again when it is shown.
      widget->dirty = false;
    }
  }

  if (locked) surfaceImage->UnlockSurface();
  return drawn;
}

// Leaves the dirty flags as they are, so the next DrawScreen still draws what it owes, and applies
// no application-area offset.
void WidgetManager::RenderWidgetsToImage(Graphics* g) {
  WidgetFlagMasks masks = GetTopFlagMasks();
  for (Widget* widget : children) {
    if (widget == baseModalWidget) masks.pastBaseModal = true;
    if (!widget->visible) continue;
    Graphics context(*g);
    context.SetNearestStretch(true);
    context.Translate(widget->x, widget->y);
    widget->DrawAll(masks, &context);
  }
}

}  // namespace Gleam
