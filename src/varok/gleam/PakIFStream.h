#pragma once
// Object input streams over files of the pak file system, so that object-stream data (animations,
// level and object data, brush strokes) can come from main.pak as well as from the disk.
#include <cstdint>
#include <string>
#include <string_view>

#include "src/varok/FileBuf.h"
#include "src/varok/Stream.h"

struct PakFile;

namespace varok::gleam {

// A stream buffer without a buffer of its own: block reads and relative seeks go straight to
// the pak file functions; single-character reads report the end, absolute seeks and writes fail.
// It tells the object stream how many bytes are left, so that counts read from a damaged file
// are refused before anything is allocated.
class PakIFStreamBuf : public io::StreamBufEx {
 public:
  PakIFStreamBuf() = default;
  ~PakIFStreamBuf() override;
  PakIFStreamBuf(const PakIFStreamBuf&) = delete;
  PakIFStreamBuf& operator=(const PakIFStreamBuf&) = delete;

  // Opens the file for binary reading; the handle stays null when it cannot be opened.
  void open(std::string_view name);
  void close();
  bool is_open() const { return m_file != nullptr; }

  const ErrorInfo* error_info() const override { return nullptr; }
  const std::string& name() const override { return m_name; }
  int64_t remaining() override;

 protected:
  // n when all n bytes were read, else 0 (what was there is copied, the position ends at the
  // end of the file).
  std::streamsize xsgetn(char* buffer, std::streamsize n) override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode mode) override;

 private:
  PakFile* m_file = nullptr;
  std::string m_name;
  int64_t m_size = 0;
};

class PakIFStream : public io::IStream {
 public:
  PakIFStream();
  // Opens at once; see open.
  explicit PakIFStream(std::string_view name);
  ~PakIFStream() override;

  // Opens the file and reads the stream header (or falls back to the legacy form). A file that
  // is neither in a pak nor on disk leaves the stream closed, without an exception.
  void open(std::string_view name);
  bool is_open() const { return m_file_buffer.is_open(); }
  // Closes the file and forgets the objects read, so that a reopened stream starts fresh.
  void close();

 private:
  PakIFStreamBuf m_file_buffer;
};

}  // namespace varok::gleam
