#pragma once
// A path through which an open file can be opened again for reading, whatever name and folder it
// was finally created under (the log falls back to other folders and numbered names).
#include <string>

#include "platform/FileSystem.h"

namespace platform {

// "" for an invalid handle.
inline std::string open_file_alias(FileHandle file) {
  if (file == kInvalidFile) return {};
  return "/proc/self/fd/" + std::to_string(file);
}

}  // namespace platform
