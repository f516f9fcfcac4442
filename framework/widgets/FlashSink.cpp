/*
 * Links a Flash widget to its control's events: Connect subscribes the sink, Invoke picks the
 * movie's commands out of the event calls, and ForwardCommand hands them to the widget's listener.
 * The reference count starts at 0, so whoever creates a sink must take a reference before others
 * can release it. Neither widget nor control is owned; Disconnect must run while the control still
 * exists.
 */
#include "framework/widgets/FlashSink.h"

#include "framework/widgets/FlashWidget.h"
#include "platform/Text.h"

namespace Gleam {

using namespace ole;

FlashSink::FlashSink(FlashWidget* owner) : widget(owner) {
  if (widget != nullptr) ++widget->liveObjects;
}

FlashSink::~FlashSink() {
  // After Detach the widget is null, so a sink that outlives it leaves its counter alone.
  if (widget != nullptr) --widget->liveObjects;
}

HResult FlashSink::QueryInterface(InterfaceId iid, void** out) {
  if (out == nullptr) return kInvalidArg;
  if (iid != InterfaceId::Unknown && iid != InterfaceId::Dispatch && iid != InterfaceId::FlashEvents) {
    *out = nullptr;
    return kNotImpl;
  }
  *out = static_cast<Dispatch*>(this);
  AddRef();
  return kOk;
}

uint32_t FlashSink::AddRef() { return ++refCount; }

uint32_t FlashSink::Release() {
  // Kept in a local because no member may be read once the object has deleted itself.
  const uint32_t left = --refCount;
  if (left == 0) delete this;
  return left;
}

HResult FlashSink::GetTypeInfoCount(uint32_t* /*count*/) { return kNotImpl; }

HResult FlashSink::GetTypeInfo(uint32_t /*index*/, uint32_t /*locale*/, void** /*info*/) { return kNotImpl; }

HResult FlashSink::GetIDsOfNames(const std::vector<std::u16string>& /*names*/, uint32_t /*locale*/, int32_t* /*ids*/) {
  return kNotImpl;
}

HResult FlashSink::Invoke(int32_t dispatchId, const std::vector<Variant>& arguments) {
  switch (dispatchId) {
    case kReadyStateChange:
    case kProgress:
      return kOk;
    case kFsCommand: {
      // Arguments come last first: a command "quit" with argument "now" arrives as "now", "quit".
      // Calls of another shape are ignored yet still answered with success.
      if (arguments.size() != 2) return kOk;
      const auto* arg = std::get_if<std::u16string>(&arguments[0]);
      const auto* command = std::get_if<std::u16string>(&arguments[1]);
      if (command == nullptr || arg == nullptr) return kOk;
      // The movie's texts reach the game in its code page.
      ForwardCommand(platform::from_utf16(*command, platform::kCodePageAnsi).value_or(""),
                     platform::from_utf16(*arg, platform::kCodePageAnsi).value_or(""));
      return kOk;
    }
    default:
      return kMemberNotFound;
  }
}

HResult FlashSink::Connect(FlashControl* control) {
  if (control == nullptr) return kFail;
  connectionPoint = control;
  const HResult advised = control->Advise(this, &cookie);
  // A cookie of 0 stands for no subscription, which makes Disconnect skip Unadvise.
  if (advised != kOk) cookie = 0;
  return advised;
}

void FlashSink::Disconnect() {
  if (connectionPoint != nullptr && cookie != 0) connectionPoint->Unadvise(cookie);
  cookie = 0;
  connectionPoint = nullptr;
}

void FlashSink::ForwardCommand(const std::string& command, const std::string& arguments) {
  if (widget != nullptr && widget->listener != nullptr)
    widget->listener->OnMovieCommand(widget->id, command, arguments);
}

}  // namespace Gleam
