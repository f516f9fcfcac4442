#include "platform/FileMapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Paths.h"

namespace platform {

MappedFile::~MappedFile() { close(); }

bool MappedFile::open(std::string_view path) {
  close();
  std::string resolved = resolve_path(path);
  // Without waiting: a FIFO in the place of an archive would hold open() for ever. The type is
  // checked on the descriptor below.
  int fd = ::open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int error = errno ? errno : EISDIR;
    ::close(fd);
    errno = error;
    return false;
  }
  size_t size = static_cast<size_t>(st.st_size);
  void* view = nullptr;
  if (size > 0) {
    view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (view == MAP_FAILED) {
      int error = errno;
      ::close(fd);
      errno = error;
      return false;
    }
  }
  // The mapping keeps the file's pages; the descriptor is not needed any more.
  ::close(fd);
  m_data = static_cast<const uint8_t*>(view);
  m_size = size;
  m_open = true;
  return true;
}

void MappedFile::close() {
  if (m_data) ::munmap(const_cast<uint8_t*>(m_data), m_size);
  m_data = nullptr;
  m_size = 0;
  m_open = false;
}

}  // namespace platform
