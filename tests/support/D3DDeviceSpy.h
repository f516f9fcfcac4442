#pragma once
// Counts the 3D device's calls and fails the chosen ones, through the platform's test hooks.
#include <functional>
#include <map>

#include "platform/D3D8.h"

namespace testing_support {

// Counts the device calls and fails the ones a test names, through the platform's seam.
class DeviceSpy {
 public:
  DeviceSpy() {
    platform::set_d3d_test_hooks({[this](platform::D3DCall call) {
                                    ++calls[call];
                                    auto failure = failures.find(call);
                                    return failure == failures.end() ? platform::D3D_OK : failure->second;
                                  },
                                  [this](platform::D3DCaps8& caps) {
                                    if (editCaps) editCaps(caps);
                                  }});
  }
  ~DeviceSpy() { platform::set_d3d_test_hooks({}); }
  DeviceSpy(const DeviceSpy&) = delete;
  DeviceSpy& operator=(const DeviceSpy&) = delete;

  int Count(platform::D3DCall call) const {
    auto found = calls.find(call);
    return found == calls.end() ? 0 : found->second;
  }

  std::map<platform::D3DCall, int> calls;
  std::map<platform::D3DCall, platform::D3DResult> failures;
  std::function<void(platform::D3DCaps8&)> editCaps;
};

}  // namespace testing_support
