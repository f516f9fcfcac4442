#pragma once
// A whole file read at once. Read character by character through stream iterators, the data
// folder's snapshots took a third of the real-program tests' time under the sanitizers.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testing_support {

// What is left of the stream, read in blocks.
inline std::string RestOfStream(std::istream& in) {
  std::ostringstream out;
  if (in.peek() != std::char_traits<char>::eof()) out << in.rdbuf();
  return std::move(out).str();
}

// The file's bytes; empty when it cannot be read.
inline std::string FileContent(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return RestOfStream(in);
}

}  // namespace testing_support
