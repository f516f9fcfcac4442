#pragma once
// Input object streams that take their data by path from the process-wide archive formats
// manager instead of opening a file themselves. Every request is served from a plain file
// opened for binary reading; the manager is the one place where packed formats would come in.
#include <cstdint>
#include <memory>
#include <string_view>

#include "src/varok/FileBuf.h"
#include "src/varok/Stream.h"

class ArcFormatsManager {
 public:
  // Created on first use, destroyed at exit.
  static ArcFormatsManager& instance();

  ArcFormatsManager(const ArcFormatsManager&) = delete;
  ArcFormatsManager& operator=(const ArcFormatsManager&) = delete;

  // A buffer on the data at the path, or null when it cannot be opened (the file logs why, and
  // `system_error` receives the system's error code when given).
  std::unique_ptr<varok::io::StreamBufEx> open(std::string_view path,
                                               uint32_t* system_error = nullptr);

 private:
  struct Impl_;

  ArcFormatsManager();
  ~ArcFormatsManager();

  std::unique_ptr<Impl_> m_impl;
};

namespace varok::io {

// Holds the buffer the manager handed out; the stream owns it.
class ArcStreamMixin {
 public:
  ArcStreamMixin() = default;
  ArcStreamMixin(const ArcStreamMixin&) = delete;
  ArcStreamMixin& operator=(const ArcStreamMixin&) = delete;

  bool has_buffer() const { return m_arc_buffer != nullptr; }

 protected:
  ~ArcStreamMixin() = default;

  std::unique_ptr<StreamBufEx> m_arc_buffer;
};

class IArcStream : public IStream, public ArcStreamMixin {
 public:
  // Holds no buffer.
  IArcStream();
  ~IArcStream() override;

  // Obtains the buffer for the path and reads the header unless the stream is raw. The mode is
  // not used: data is always opened for binary reading. Without data the stream keeps no
  // buffer (bad set) and failure is set; either throws when the mask holds it, the failure
  // naming the path and the system's reason. The mask in force before the open decides first:
  // a stream that is to stay quiet about a missing file has its mask cleared beforehand.
  void open(std::string_view path, int mode = 0, uint32_t exceptions = Stream::default_exceptions);
  // Drops the buffer and forgets every object key and factory id.
  void close();

 private:
  void replace_buffer(std::unique_ptr<StreamBufEx> buffer);
};

}  // namespace varok::io
