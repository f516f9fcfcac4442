#pragma once
// A read-only view of a whole file, mapped once and shared by every reader (pak archives are
// read straight out of their mapping, with no system call per read).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Maps the file named by the path (through resolve_path). False, with errno set and nothing
  // mapped, when the file cannot be opened or mapped. An empty file maps to an empty view.
  bool open(std::string_view path);
  void close();

  bool is_open() const { return m_open; }
  const uint8_t* data() const { return m_data; }
  size_t size() const { return m_size; }

 private:
  const uint8_t* m_data = nullptr;
  size_t m_size = 0;
  bool m_open = false;
};

}  // namespace platform
