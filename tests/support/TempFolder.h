#pragma once
// A fresh folder under the temporary folder for one test, removed with everything in it.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace testing_support {

// Makes this process's atomic writes of `file` fail: every temporary name the writer tries beside
// it is taken by a folder, which refuses the write even to root, where a read-only folder does not.
inline void BlockAtomicWrites(const std::string& file) {
  for (int n = 0; n < 100; ++n)
    std::filesystem::create_directory(file + ".tmp" + std::to_string(::getpid()) + (n > 0 ? "." + std::to_string(n) : ""));
}

class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "varok-test-XXXXXX").string();
    m_path = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return m_path; }
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

}  // namespace testing_support
