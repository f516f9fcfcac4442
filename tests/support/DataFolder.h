#pragma once
// The repository's data folder, which tests copy to run the program on, and a picture of a
// folder's files to tell whether a run changed any of them.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/FileContent.h"

namespace testing_support {

inline std::string RepositoryData() {
  const std::string here = __FILE__;
  const char* tests = std::getenv("VAROK_TEST_DATA");
  return (tests ? std::string(tests) + "/../.." : here.substr(0, here.rfind('/')) + "/../..") + "/data";
}

// Every regular file below the folder, by its path relative to it, with its bytes.
inline std::map<std::string, std::string> Snapshot(const std::string& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    files[fs::relative(entry.path(), folder).string()] = FileContent(entry.path());
  }
  return files;
}

}  // namespace testing_support
