#pragma once
// The current folder changed for the life of a test, and put back after it.
#include <string>

#include "platform/Paths.h"

namespace testing_support {

// Makes the folder the current one for the life of the test.
class ScopedCurrentFolder {
 public:
  explicit ScopedCurrentFolder(const std::string& folder) : m_previous(platform::current_folder()) {
    platform::set_current_folder(folder);
  }
  ~ScopedCurrentFolder() { platform::set_current_folder(m_previous); }
  ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
  ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

 private:
  std::string m_previous;
};

}  // namespace testing_support
