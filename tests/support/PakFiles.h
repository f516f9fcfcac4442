#pragma once
// Pak archives and data files for tests, and a fresh process-wide pak interface for one test.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/media/PakFormat.h"
#include "framework/media/PakInterface.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "support/ScopedCurrentFolder.h"

namespace testing_support {

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
  return platform::read_whole_file(path).value_or(std::string());
}

// Writes a pak of (name, data) pairs; the names are stored exactly as given.
inline void WritePak(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<PakSource> sources;
  for (const auto& [name, data] : entries) sources.push_back({name, data, 0x01D0000000000000ull});
  std::string pak, error;
  if (!BuildPak(sources, pak, error)) throw std::runtime_error(error);
  WriteBytes(path, pak);
}

// Replaces the published interface with a new, empty one for the life of the test, and leaves
// a fresh one published afterwards.
class FreshPakInterface {
 public:
  FreshPakInterface() { Replace(); }
  ~FreshPakInterface() { Replace(); }
  FreshPakInterface(const FreshPakInterface&) = delete;
  FreshPakInterface& operator=(const FreshPakInterface&) = delete;
  PakInterface& operator*() const { return *gPakInterface; }
  PakInterface* operator->() const { return gPakInterface; }

 private:
  static void Replace() {
    delete gPakInterface;
    gPakInterface = new PakInterface();
  }
};

}  // namespace testing_support
