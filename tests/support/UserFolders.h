#pragma once
// Points the user folders (settings, saved data and the single-instance lock) into a test's own
// folder, so that a test neither reads what the user or another test left nor leaves anything.
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace testing_support {

struct UserFolders {
  // Declare the folder before this: its path is read here.
  explicit UserFolders(const TempFolder& temp)
      : config{"XDG_CONFIG_HOME", temp / "config"},
        data{"XDG_DATA_HOME", temp / "data"},
        runtime{"XDG_RUNTIME_DIR", temp.path()} {}

  ScopedEnv config;
  ScopedEnv data;
  ScopedEnv runtime;
};

}  // namespace testing_support
