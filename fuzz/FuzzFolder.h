#pragma once
// A scratch folder for targets that must hand their input to code that reads files; made once
// per run and removed when the run ends.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

class FuzzFolder {
 public:
  FuzzFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varok-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) __builtin_trap();
    m_path = pattern;
  }
  ~FuzzFolder() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  FuzzFolder(const FuzzFolder&) = delete;
  FuzzFolder& operator=(const FuzzFolder&) = delete;

  const std::string& path() const { return m_path; }

  // Writes the bytes to a file of the folder and gives its path.
  std::string Write(const std::string& name, const uint8_t* data, size_t size) const {
    std::string file = m_path + "/" + name;
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    return file;
  }

 private:
  std::string m_path;
};
