#pragma once
// The Flash widget's side of windowless hosting: the site the control calls back. It has no
// window, no frame and no device context to lend; what the control invalidates becomes the
// widget's pending area. Reference counted: the last release deletes it.
#include <cstdint>

#include "framework/widgets/FlashControl.h"

namespace Gleam {

class FlashWidget;

class ControlSite final : public ole::OleInPlaceSiteWindowless, public ole::OleClientSite {
 public:
  // Counts itself among the widget's live objects.
  explicit ControlSite(FlashWidget* owner);
  ControlSite(const ControlSite&) = delete;
  ControlSite& operator=(const ControlSite&) = delete;

  ole::HResult QueryInterface(ole::InterfaceId iid, void** out) override;
  uint32_t AddRef() override;
  uint32_t Release() override;

  ole::HResult GetWindow(uintptr_t* window) override;
  ole::HResult ContextSensitiveHelp(bool enterMode) override;
  ole::HResult CanInPlaceActivate() override;
  ole::HResult OnInPlaceActivate() override;
  ole::HResult OnUIActivate() override;
  ole::HResult GetWindowContext(void** frame, void** document, ole::WinRect* position, ole::WinRect* clip,
                                ole::FrameInfo* frameInfo) override;
  ole::HResult Scroll(int32_t dx, int32_t dy) override;
  ole::HResult OnUIDeactivate(bool undoable) override;
  ole::HResult OnInPlaceDeactivate() override;
  ole::HResult DiscardUndoState() override;
  ole::HResult DeactivateAndUndo() override;
  ole::HResult OnPosRectChange(const ole::WinRect* position) override;
  ole::HResult OnInPlaceActivateEx(bool* noRedraw, uint32_t flags) override;
  ole::HResult OnInPlaceDeactivateEx(bool noRedraw) override;
  ole::HResult RequestUIActivate() override;
  ole::HResult CanWindowlessActivate() override;
  ole::HResult GetCapture() override;
  ole::HResult SetCapture(bool capture) override;
  ole::HResult GetFocus() override;
  ole::HResult SetFocus(bool focus) override;
  ole::HResult GetDC(const ole::WinRect* rect, uint32_t flags, uintptr_t* dc) override;
  ole::HResult ReleaseDC(uintptr_t dc) override;
  ole::HResult InvalidateRect(const ole::WinRect* rect, bool erase) override;
  ole::HResult InvalidateRgn(uintptr_t region, bool erase) override;
  ole::HResult ScrollRect(int32_t dx, int32_t dy, const ole::WinRect* scroll, const ole::WinRect* clip) override;
  ole::HResult AdjustRect(ole::WinRect* rect) override;
  ole::HResult OnDefWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t* result) override;

  ole::HResult SaveObject() override;
  ole::HResult GetMoniker(uint32_t assign, uint32_t which, void** moniker) override;
  ole::HResult GetContainer(void** container) override;
  ole::HResult ShowObject() override;
  ole::HResult OnShowWindow(bool show) override;
  ole::HResult RequestNewObjectLayout() override;

  // The widget is going away; a control that still holds the site must not reach it.
  void Detach() { widget = nullptr; }

  uint32_t refCount = 0;
  FlashWidget* widget;

 private:
  ~ControlSite() override;
};

}  // namespace Gleam
