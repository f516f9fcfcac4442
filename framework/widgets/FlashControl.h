#pragma once
// What the Flash widget sees of the Shockwave Flash control and of the object-embedding protocol
// that hosts it windowless: result codes, interface ids, the site and event interfaces the
// widget implements, and the control's operations it calls. The control itself is outside the
// program; CreateFlashControl is where a player would be found.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "framework/graphics/Rect.h"

namespace Gleam {

class Image;

namespace ole {

// Result codes with their Windows numbers.
using HResult = int32_t;
inline constexpr HResult kOk = 0;
inline constexpr HResult kFalse = 1;
inline constexpr HResult kNotImpl = static_cast<HResult>(0x80004001u);
inline constexpr HResult kNoInterface = static_cast<HResult>(0x80004002u);
inline constexpr HResult kFail = static_cast<HResult>(0x80004005u);
inline constexpr HResult kInvalidArg = static_cast<HResult>(0x80070057u);
inline constexpr HResult kMemberNotFound = static_cast<HResult>(0x80020003u);

enum class InterfaceId {
  Unknown,
  OleWindow,
  OleInPlaceSite,
  OleInPlaceSiteEx,
  OleInPlaceSiteWindowless,
  OleClientSite,
  OleInPlaceFrame,
  Dispatch,
  FlashEvents,  // {D27CDB6D-AE6D-11CF-96B8-444553540000}
  Other,
};

// Edges, as the protocol passes rectangles.
struct WinRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

struct FrameInfo {
  uint32_t size = 0;
  bool mdiApp = false;
  uintptr_t frameWindow = 0;
  uintptr_t accelerators = 0;
  uint32_t acceleratorCount = 0;
};

// An event argument: nothing, a number or a string.
using Variant = std::variant<std::monostate, int32_t, std::u16string>;

class Unknown {
 public:
  // On success *out is the interface asked for, with a reference taken.
  virtual HResult QueryInterface(InterfaceId iid, void** out) = 0;
  virtual uint32_t AddRef() = 0;
  // The last release deletes the object.
  virtual uint32_t Release() = 0;

 protected:
  virtual ~Unknown() = default;
};

// The in-place site of a windowless control, with its window, in-place and extended bases.
class OleInPlaceSiteWindowless : public Unknown {
 public:
  virtual HResult GetWindow(uintptr_t* window) = 0;
  virtual HResult ContextSensitiveHelp(bool enterMode) = 0;
  virtual HResult CanInPlaceActivate() = 0;
  virtual HResult OnInPlaceActivate() = 0;
  virtual HResult OnUIActivate() = 0;
  virtual HResult GetWindowContext(void** frame, void** document, WinRect* position, WinRect* clip,
                                   FrameInfo* frameInfo) = 0;
  virtual HResult Scroll(int32_t dx, int32_t dy) = 0;
  virtual HResult OnUIDeactivate(bool undoable) = 0;
  virtual HResult OnInPlaceDeactivate() = 0;
  virtual HResult DiscardUndoState() = 0;
  virtual HResult DeactivateAndUndo() = 0;
  virtual HResult OnPosRectChange(const WinRect* position) = 0;
  virtual HResult OnInPlaceActivateEx(bool* noRedraw, uint32_t flags) = 0;
  virtual HResult OnInPlaceDeactivateEx(bool noRedraw) = 0;
  virtual HResult RequestUIActivate() = 0;
  virtual HResult CanWindowlessActivate() = 0;
  virtual HResult GetCapture() = 0;
  virtual HResult SetCapture(bool capture) = 0;
  virtual HResult GetFocus() = 0;
  virtual HResult SetFocus(bool focus) = 0;
  virtual HResult GetDC(const WinRect* rect, uint32_t flags, uintptr_t* dc) = 0;
  virtual HResult ReleaseDC(uintptr_t dc) = 0;
  // Null: the whole control.
  virtual HResult InvalidateRect(const WinRect* rect, bool erase) = 0;
  virtual HResult InvalidateRgn(uintptr_t region, bool erase) = 0;
  virtual HResult ScrollRect(int32_t dx, int32_t dy, const WinRect* scroll, const WinRect* clip) = 0;
  virtual HResult AdjustRect(WinRect* rect) = 0;
  virtual HResult OnDefWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t* result) = 0;
};

class OleClientSite : public Unknown {
 public:
  virtual HResult SaveObject() = 0;
  virtual HResult GetMoniker(uint32_t assign, uint32_t which, void** moniker) = 0;
  virtual HResult GetContainer(void** container) = 0;
  virtual HResult ShowObject() = 0;
  virtual HResult OnShowWindow(bool show) = 0;
  virtual HResult RequestNewObjectLayout() = 0;
};

// Late-bound event calls. Arguments come last first, as the protocol passes them.
class Dispatch : public Unknown {
 public:
  virtual HResult GetTypeInfoCount(uint32_t* count) = 0;
  virtual HResult GetTypeInfo(uint32_t index, uint32_t locale, void** info) = 0;
  virtual HResult GetIDsOfNames(const std::vector<std::u16string>& names, uint32_t locale, int32_t* ids) = 0;
  virtual HResult Invoke(int32_t dispatchId, const std::vector<Variant>& arguments) = 0;
};

}  // namespace ole

// The control as the widget drives it, one object behind the interfaces it answers.
class FlashControl {
 public:
  static constexpr int32_t kVerbInPlaceActivate = -5;
  static constexpr uint32_t kAspectContent = 1;
  // What CursorKind answers.
  static constexpr int kNoCursor = 0;
  static constexpr int kArrowCursor = 1;
  static constexpr int kOwnCursor = 2;

  virtual ~FlashControl() = default;

  // The embedding object.
  virtual ole::HResult SetClientSite(ole::OleClientSite* site) = 0;
  virtual ole::HResult DoVerb(int32_t verb, ole::OleClientSite* site) = 0;
  virtual ole::HResult Close(bool save) = 0;
  // The player.
  virtual ole::HResult PutWindowMode(const std::u16string& mode) = 0;
  virtual ole::HResult PutMovie(const std::u16string& path) = 0;
  virtual ole::HResult Play() = 0;
  virtual ole::HResult StopPlay() = 0;
  virtual ole::HResult IsPlaying(bool* playing) = 0;
  // In place and windowless.
  virtual ole::HResult SetObjectRects(const ole::WinRect& position, const ole::WinRect& clip) = 0;
  virtual ole::HResult OnWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t* result) = 0;
  // Its view: whether it has one, and drawing into the target image, clipped, within bounds.
  virtual bool HasView() = 0;
  virtual ole::HResult Draw(uint32_t aspect, int32_t index, Image* target, const Rect& clip,
                            const ole::WinRect& bounds) = 0;
  // The connection point of its events.
  virtual ole::HResult Advise(ole::Dispatch* sink, uint32_t* cookie) = 0;
  virtual ole::HResult Unadvise(uint32_t cookie) = 0;
  // The cursor the control last asked for while the mouse was over it.
  virtual int CursorKind() = 0;
};

// Neither a player module beside the program nor a registered player exists on this system, so
// there is never a control: null.
std::unique_ptr<FlashControl> CreateFlashControl();

}  // namespace Gleam
