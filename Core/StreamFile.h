#pragma once
// Whole object-stream files that must survive a crash: written in memory, then through a
// temporary file beside the target that is renamed over it; read whole, and a file that does not
// read is kept aside as "<file>.damaged" so that the next write cannot lose what it still holds.
#include <functional>
#include <memory>
#include <string>

namespace varok::io {
class IStream;
class OStream;
}  // namespace varok::io

namespace varok::game::core {

// The header, then what `write` writes. False with the reason when the stream failed or the file
// could not be replaced; the previous file is then intact. Never throws.
bool write_stream_file(const std::string& path, const std::function<void(io::OStream&)>& write,
                       std::string& error);

// Writes one file again and again (the results after every completed level): the memory of one
// write, its bytes and the stream's tables, serves the next. Holds no object between writes.
class StreamFileWriter {
 public:
  StreamFileWriter();
  ~StreamFileWriter();
  StreamFileWriter(const StreamFileWriter&) = delete;
  StreamFileWriter& operator=(const StreamFileWriter&) = delete;

  // As write_stream_file.
  bool write(const std::string& path, const std::function<void(io::OStream&)>& write, std::string& error);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// The bytes write_stream_file would write.
std::string stream_bytes(const std::function<void(io::OStream&)>& write);

enum class StreamFileRead { read, missing, damaged };

// Reads the header and lets `read` read the rest from the bytes; a failure of the stream or a
// std::exception is damage. Throws nothing. `name` (the file the bytes came from) is the stream's
// name, for the readers' reports.
bool read_stream_bytes(const std::string& bytes, const std::function<void(io::IStream&)>& read,
                       std::string& error, const std::string& name = std::string());

// Reads the file whole through read_stream_bytes. A damaged file (or one that exists and cannot be
// read) is moved aside; `error` says why and where it went. A folder or device at the path is
// damage too, left where it is.
StreamFileRead read_stream_file(const std::string& path, const std::function<void(io::IStream&)>& read,
                                std::string& error);

}  // namespace varok::game::core
