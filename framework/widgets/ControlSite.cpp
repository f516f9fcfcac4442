/*
 * Answers the calls a hosted Flash control makes to its site, mostly with fixed results.
 * Invalidations go on to the widget, and GetWindowContext reports the widget's rectangle as the
 * place to draw. The site can outlive the widget: after Detach the pointer is null, and the
 * methods that use it check it first and carry on without it.
 */
#include "framework/widgets/ControlSite.h"

#include "framework/widgets/FlashWidget.h"

namespace Gleam {

using namespace ole;

namespace {

// Position and size become edges: x 10, y 20, width 100, height 50 gives 10, 20, 110, 70.
// InvalidateRect converts the other way.
WinRect EdgesOf(const Rect& r) { return WinRect{r.x, r.y, r.x + r.width, r.y + r.height}; }

}  // namespace

ControlSite::ControlSite(FlashWidget* owner) : widget(owner) {
  // The destructor takes this back only while the widget is still attached, so a late release does
  // not touch a widget that has gone.
  if (widget != nullptr) ++widget->liveObjects;
}

ControlSite::~ControlSite() {
  if (widget != nullptr) --widget->liveObjects;
}

HResult ControlSite::QueryInterface(InterfaceId iid, void** out) {
  if (out == nullptr) return kInvalidArg;
  // The two bases have different addresses inside the object, and a void pointer loses that
  // difference, so each case must cast to the base that the caller will use.
  switch (iid) {
    case InterfaceId::Unknown:
    case InterfaceId::OleWindow:
    case InterfaceId::OleInPlaceSite:
    case InterfaceId::OleInPlaceSiteEx:
    case InterfaceId::OleInPlaceSiteWindowless:
    case InterfaceId::FlashEvents:
      *out = static_cast<OleInPlaceSiteWindowless*>(this);
      break;
    case InterfaceId::OleClientSite:
      *out = static_cast<OleClientSite*>(this);
      break;
    default:
      *out = nullptr;
      return kNotImpl;
  }
  // The pointer handed out carries its own reference, which the caller has to release. The failing
  // paths add none.
  AddRef();
  return kOk;
}

// The count starts at 0, so whoever creates the site must take a reference first; otherwise a
// passing AddRef and Release pair would delete it.
uint32_t ControlSite::AddRef() { return ++refCount; }

uint32_t ControlSite::Release() {
  // Kept in a local because refCount is gone once the object is deleted.
  const uint32_t left = --refCount;
  if (left == 0) delete this;
  return left;
}

HResult ControlSite::GetWindow(uintptr_t* /*window*/) { return kFail; }
HResult ControlSite::ContextSensitiveHelp(bool /*enterMode*/) { return kOk; }
HResult ControlSite::CanInPlaceActivate() { return kOk; }
HResult ControlSite::OnInPlaceActivate() { return kOk; }
HResult ControlSite::OnUIActivate() { return kOk; }

HResult ControlSite::GetWindowContext(void** frame, void** document, WinRect* position, WinRect* clip,
                                      FrameInfo* frameInfo) {
  if (frame != nullptr) *frame = nullptr;
  if (document != nullptr) *document = nullptr;
  // Position and clip are the same rectangle, so the control may draw over the whole widget; after
  // Detach both are empty. Any of the out pointers may be null.
  const WinRect bounds = widget != nullptr ? EdgesOf(widget->GetRect()) : WinRect{};
  if (position != nullptr) *position = bounds;
  if (clip != nullptr) *clip = bounds;
  // The size field is read back and kept as the caller filled it; the other fields are cleared.
  if (frameInfo != nullptr) *frameInfo = FrameInfo{frameInfo->size, false, 0, 0, 0};
  return kOk;
}

HResult ControlSite::Scroll(int32_t /*dx*/, int32_t /*dy*/) { return kOk; }
HResult ControlSite::OnUIDeactivate(bool /*undoable*/) { return kOk; }
HResult ControlSite::OnInPlaceDeactivate() { return kOk; }
HResult ControlSite::DiscardUndoState() { return kOk; }
HResult ControlSite::DeactivateAndUndo() { return kOk; }
HResult ControlSite::OnPosRectChange(const WinRect* /*position*/) { return kOk; }
HResult ControlSite::OnInPlaceActivateEx(bool* /*noRedraw*/, uint32_t /*flags*/) { return kOk; }
HResult ControlSite::OnInPlaceDeactivateEx(bool /*noRedraw*/) { return kOk; }
HResult ControlSite::RequestUIActivate() { return kFalse; }
HResult ControlSite::CanWindowlessActivate() { return kOk; }
// The mouse capture is neither held nor granted.
HResult ControlSite::GetCapture() { return kFalse; }
HResult ControlSite::SetCapture(bool /*capture*/) { return kFalse; }
HResult ControlSite::GetFocus() { return kOk; }
HResult ControlSite::SetFocus(bool /*focus*/) { return kOk; }
HResult ControlSite::GetDC(const WinRect* /*rect*/, uint32_t /*flags*/, uintptr_t* /*dc*/) { return kInvalidArg; }
HResult ControlSite::ReleaseDC(uintptr_t /*dc*/) { return kInvalidArg; }

HResult ControlSite::InvalidateRect(const WinRect* rect, bool /*erase*/) {
  if (widget == nullptr) return kOk;
  // No rectangle means the whole widget.
  if (rect == nullptr) {
    widget->InvalidateWhole();
  } else {
    widget->Invalidate(Rect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
  }
  return kOk;
}

// The region is not examined, so the whole widget is repainted: perhaps more than was asked for,
// never less.
HResult ControlSite::InvalidateRgn(uintptr_t /*region*/, bool /*erase*/) {
  if (widget != nullptr) widget->InvalidateWhole();
  return kOk;
}

HResult ControlSite::ScrollRect(int32_t /*dx*/, int32_t /*dy*/, const WinRect* /*scroll*/, const WinRect* /*clip*/) {
  return kOk;
}

// Accepts the rectangle as it stands, without clipping it.
HResult ControlSite::AdjustRect(WinRect* rect) { return rect != nullptr ? kOk : kInvalidArg; }

HResult ControlSite::OnDefWindowMessage(uint32_t /*message*/, uintptr_t /*wParam*/, intptr_t /*lParam*/,
                                        intptr_t* /*result*/) {
  return kFalse;
}

HResult ControlSite::SaveObject() { return kOk; }

HResult ControlSite::GetMoniker(uint32_t /*assign*/, uint32_t /*which*/, void** moniker) {
  // Cleared so that a caller who overlooks the failure finds null rather than a stale pointer.
  if (moniker != nullptr) *moniker = nullptr;
  return kNotImpl;
}

HResult ControlSite::GetContainer(void** /*container*/) { return kNoInterface; }
HResult ControlSite::ShowObject() { return kNotImpl; }
HResult ControlSite::OnShowWindow(bool /*show*/) { return kNotImpl; }
HResult ControlSite::RequestNewObjectLayout() { return kNotImpl; }

}  // namespace Gleam
