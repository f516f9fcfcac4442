#pragma once
// The game program in a test: the repository's data, the game application that stays in the
// folder the test made current, and a fresh program folder with a copy of the data.
#include <filesystem>
#include <string>

#include "main/GameApp.h"
#include "main/StartFiles.h"
#include "platform/Paths.h"
#include "src/varok/gleam/ResourcePaths.h"
#include "support/DataFolder.h"
#include "support/ProgramData.h"
#include "support/TempFolder.h"

namespace testing_support {

// The program moves to its executable's folder; here the test's folder, holding data/, stands in.
class ProgramInItsFolder : public varok::game::GameApp {
 public:
  bool KeepWorkingDirectory(const std::string& /*folder*/) override { return true; }
};

// Copies the repository's data into `program` and makes it the current folder. The start files
// and the per-user folders that an earlier test read are forgotten.
inline void MakeProgramFolder(const TempFolder& program) {
  std::filesystem::copy(RepositoryData(), program / "data", std::filesystem::copy_options::recursive);
  platform::set_current_folder(program.path());
  varok::game::forget_start_files();
  Gleam::SetAppDataFolder("");
  varok::gleam::reset_paths();
}

}  // namespace testing_support
