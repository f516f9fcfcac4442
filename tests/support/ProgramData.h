#pragma once
// Files of the program's copy of the data, read and changed in place by the tests that run the
// program on a variant of the demo's data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/FileContent.h"

namespace testing_support {

// A file's bytes; empty when it cannot be read.
inline std::string ReadText(const std::filesystem::path& path) {
  return FileContent(path);
}

// The text as the file's whole content, its folder made first.
inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The first `from` in `file` of the data under the program's folder replaced by `to`. A data
// file that no longer holds `from` would leave the test running on the demo's own data, so that
// fails the test (and returns false) instead.
inline bool EditProgramData(const std::filesystem::path& program, const std::string& file, const std::string& from,
                            const std::string& to) {
  const std::filesystem::path path = program / "data" / file;
  std::string text = ReadText(path);
  const size_t at = text.find(from);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no " << from << " in " << path;
    return false;
  }
  text.replace(at, from.size(), to);
  WriteText(path, text);
  return true;
}

}  // namespace testing_support
