#pragma once
// The application as the program makes it, 3D wanted unless told otherwise, with a window of the
// given size: the tests draw on its display device and read its frames back.
#include <string>

#include "support/HeadlessDisplayApp.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace testing_support {

// Headless video and silent audio, GL kept even where it rasterises in software, and user
// folders of the test's own, for as long as it lives.
struct DeviceTestEnvironment {
  ScopedEnv video{"SDL_VIDEODRIVER", "offscreen"};
  ScopedEnv audio{"SDL_AUDIODRIVER", "dummy"};
  ScopedEnv forced{"VAROK_FORCE_GL", "1"};
  TempFolder temp;
  ScopedEnv config{"XDG_CONFIG_HOME", temp / "config"};
  ScopedEnv data{"XDG_DATA_HOME", temp / "data"};
};

class ThreeDApp : public HeadlessDisplayApp {
 public:
  ThreeDApp(int client_width, int client_height, const std::string& registry_key)
      : HeadlessDisplayApp(client_width, client_height) {
    registryKey = registry_key;
  }
};

}  // namespace testing_support
