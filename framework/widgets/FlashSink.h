#pragma once
// Receives the Flash control's events and passes the movie's commands to the widget's listener.
// Reference counted: the last release deletes it.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/widgets/FlashControl.h"

namespace Gleam {

class FlashWidget;

class FlashSink final : public ole::Dispatch {
 public:
  static constexpr int32_t kFsCommand = 150;
  static constexpr int32_t kReadyStateChange = -609;
  static constexpr int32_t kProgress = 1958;

  // Counts itself among the widget's live objects.
  explicit FlashSink(FlashWidget* owner);
  FlashSink(const FlashSink&) = delete;
  FlashSink& operator=(const FlashSink&) = delete;

  ole::HResult QueryInterface(ole::InterfaceId iid, void** out) override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  ole::HResult GetTypeInfoCount(uint32_t* count) override;
  ole::HResult GetTypeInfo(uint32_t index, uint32_t locale, void** info) override;
  ole::HResult GetIDsOfNames(const std::vector<std::u16string>& names, uint32_t locale, int32_t* ids) override;
  ole::HResult Invoke(int32_t dispatchId, const std::vector<ole::Variant>& arguments) override;

  // Subscribes to the control's events.
  ole::HResult Connect(FlashControl* control);
  void Disconnect();
  void ForwardCommand(const std::string& command, const std::string& arguments);
  void Detach() { widget = nullptr; }

  FlashControl* connectionPoint = nullptr;
  uint32_t cookie = 0;
  uint32_t refCount = 0;
  FlashWidget* widget;

 private:
  ~FlashSink() override;
};

}  // namespace Gleam
