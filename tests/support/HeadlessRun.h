#pragma once
// What a test needs to run the whole application on any machine: display and sound drivers that
// need no hardware, and user folders of its own.
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/UserFolders.h"

namespace testing_support {

struct HeadlessRun {
  // Declare the folder before this: its path is read here.
  explicit HeadlessRun(const TempFolder& temp) : folders(temp) {}

  ScopedEnv video{"SDL_VIDEODRIVER", "offscreen"};
  ScopedEnv audio{"SDL_AUDIODRIVER", "dummy"};
  UserFolders folders;
};

}  // namespace testing_support
