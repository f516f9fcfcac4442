#pragma once
// Stream buffers over the core library's files. They tell the stream their name (the path) and
// the file's last error, so that a failure names the file and the system's reason.
#include <cstddef>
#include <cstdint>
#include <streambuf>
#include <string>
#include <string_view>

#include "src/varok/File.h"

namespace varok {
class ErrorInfo;
}

namespace varok::io {

// A stream buffer that can describe itself.
class StreamBufEx : public std::streambuf {
 public:
  // The description of the underlying file's last failure, or null.
  virtual const ErrorInfo* error_info() const = 0;
  // For a file, its path.
  virtual const std::string& name() const = 0;
  // The bytes a reader can still get (an upper bound), or -1 when unknown. Readers check
  // counts against it before they allocate.
  virtual int64_t remaining() { return -1; }
};

// A buffered stream buffer over an AbstractFile that it does not own. It either reads or
// writes; switching between the two takes a seek.
class BasicFileBuf : public StreamBufEx {
 public:
  BasicFileBuf();
  BasicFileBuf(AbstractFile* file, const char* name);
  BasicFileBuf(const BasicFileBuf&) = delete;
  BasicFileBuf& operator=(const BasicFileBuf&) = delete;
  // Writes what is pending; the file stays as it is.
  ~BasicFileBuf() override;

  // Sets the file and the name (an absent name becomes empty).
  void attach(AbstractFile* file, const char* name);
  AbstractFile* file() const { return m_file; }
  // A file is attached and open.
  bool is_open() const;
  // Flushes, closes the file, drops what is buffered; true when both the flush and the close
  // succeeded.
  bool close();
  // A write to the file fell short: the buffer neither reads nor writes until it is closed or
  // seeks successfully.
  bool has_error() const { return m_error; }

  const ErrorInfo* error_info() const override;
  const std::string& name() const override { return m_name; }
  int64_t remaining() override;

 protected:
  int_type overflow(int_type c) override;
  int_type pbackfail(int_type c) override;
  std::streamsize showmanyc() override;
  int_type underflow() override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir dir,
                   std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
  // Only before first use: a given buffer and size are used as they are (not owned); no buffer
  // and size 0 makes the buffer unbuffered.
  std::streambuf* setbuf(char_type* buffer, std::streamsize size) override;
  int sync() override;

 private:
  enum class Mode { idle, reading, writing };

  bool binary() const;
  // Writes are in place (seeks inside the pending bytes only move the put position) unless the
  // file translates line ends or appends.
  bool in_place_writes() const;
  bool ensure_buffer();
  bool flush_output();
  void end_putback();
  void go_idle();
  // The file's own position (cached), or -1.
  int64_t file_position();
  // Where the next byte read or written lies, or -1.
  int64_t current_position();
  pos_type seek_to(int64_t target);
  pos_type seek_from_end(int64_t offset);

  AbstractFile* m_file = nullptr;
  std::string m_name;
  char* m_buffer = nullptr;
  size_t m_size = 0;
  bool m_owns_buffer = false;
  char m_single = 0;  // the buffer of an unbuffered file buffer
  Mode m_mode = Mode::idle;
  bool m_error = false;

  char m_putback = 0;
  bool m_putback_active = false;
  char* m_saved_eback = nullptr;
  char* m_saved_gptr = nullptr;
  char* m_saved_egptr = nullptr;

  int64_t m_file_pos = -1;   // the file's position as last known
  int64_t m_file_size = -1;  // known while reading
  int64_t m_put_base = -1;   // the file position of the start of the pending bytes
  char* m_put_high = nullptr;  // the end of the pending bytes, when the put position moved back
};

// A BasicFileBuf with a File of its own; the destructor closes it.
class FileBuf : public BasicFileBuf {
 public:
  // Unopened.
  FileBuf();
  // Opened on the path with the mode (the open is logged by the file).
  FileBuf(std::string_view path, int mode);
  // Adopts a system handle without owning it.
  explicit FileBuf(File::Handle handle, int mode = AbstractFile::in | AbstractFile::binary);
  ~FileBuf() override;

  // Opens the file and returns the buffer, or null on failure.
  FileBuf* open(std::string_view path, int mode);
  File& file_object() { return m_file; }

 private:
  File m_file;
};

}  // namespace varok::io
