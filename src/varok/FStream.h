#pragma once
// Object streams over files. Opening begins the stream (reads or writes the header unless the
// stream is raw); closing forgets every object key and factory id, so a stream reopened on
// another file starts as fresh as a new one.
#include <string_view>

#include "src/varok/File.h"
#include "src/varok/FileBuf.h"
#include "src/varok/Stream.h"

namespace varok::io {

// Holds the file buffer of a file stream.
class FStreamMixin {
 public:
  FStreamMixin() = default;
  FStreamMixin(const FStreamMixin&) = delete;
  FStreamMixin& operator=(const FStreamMixin&) = delete;

  // Whether the stream's file buffer is open.
  bool is_open() const { return m_file_buffer.is_open(); }
  FileBuf& file_buffer() { return m_file_buffer; }

 protected:
  ~FStreamMixin() = default;

  FileBuf m_file_buffer;
};

class IFStream : public IStream, public FStreamMixin {
 public:
  IFStream();
  // Opens at once; see open.
  explicit IFStream(std::string_view path, int mode = 0,
                    uint32_t exceptions = Stream::default_exceptions);
  ~IFStream() override;

  // Closes what is open, opens the file for binary reading (the mode adds to in | binary) and
  // reads the header unless the stream is raw. A file that cannot be opened sets failure and
  // throws when the mask says so, named by its path and the system's reason.
  void open(std::string_view path, int mode = 0,
            uint32_t exceptions = Stream::default_exceptions);
  // Closes the file and resets the per-file state; true when the file buffer closed cleanly.
  bool close();
};

class OFStream : public OStream, public FStreamMixin {
 public:
  OFStream();
  // Opens at once; see open.
  explicit OFStream(std::string_view path, int mode = AbstractFile::trunc,
                    uint32_t exceptions = Stream::default_exceptions);
  // Closes the file; a failure to write what was pending is only logged by the file.
  ~OFStream() override;

  // Closes what is open, opens the file for binary writing (the mode adds to out | binary) and
  // writes the header unless the stream is raw. Without trunc or app the file keeps whatever
  // lies beyond what is written.
  void open(std::string_view path, int mode = AbstractFile::trunc,
            uint32_t exceptions = Stream::default_exceptions);
  // Creates the folders leading to the path first.
  void open_creating_folders(std::string_view path, int mode = AbstractFile::trunc,
                             uint32_t exceptions = Stream::default_exceptions);
  // Writes what is pending to the disk (flush and fsync); sets failure when that fails.
  bool commit();
  // Closes the file and resets the per-file state. Pending bytes that cannot be written set
  // failure (throwing when the mask says so) after the reset; false then.
  bool close();

 private:
  bool close_quietly();
};

}  // namespace varok::io
