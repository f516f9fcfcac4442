#pragma once
// Files with the standard open-mode bits. Without `binary`, reading turns CR LF into LF and stops
// at byte 26, as text files of the product are read. Every open, and every failure with the
// system's text, is logged under "varok.io". Nothing here throws.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace varok {

class SystemErrorInfo;

class AbstractFile {
 public:
  // The size by which file buffers size theirs.
  static constexpr size_t page_size = 4096;

  // Open-mode bits.
  static constexpr int in = 0x01;
  static constexpr int out = 0x02;
  static constexpr int ate = 0x04;     // to the end right after opening
  static constexpr int app = 0x08;     // every write goes to the end
  static constexpr int trunc = 0x10;   // emptied after opening
  static constexpr int binary = 0x20;  // no line-end translation

  AbstractFile() = default;
  AbstractFile(const AbstractFile&) = delete;
  AbstractFile& operator=(const AbstractFile&) = delete;
  virtual ~AbstractFile() = default;

  // On success the mode is recorded.
  bool open(std::string_view path, int mode);
  // False when the file is not open or the system close fails.
  bool close();
  bool is_open() const { return m_mode != 0; }
  // The mode the file was opened with; 0 while closed.
  int mode() const { return m_mode; }
  // The bytes the run occupies in the file: its length, plus one per line feed in text mode.
  size_t text_extent(const char* begin, const char* end) const;

  // The low 32 bits of the size; 0 when it cannot be read.
  virtual uint32_t size() = 0;
  virtual bool flush() = 0;
  // The number of bytes delivered.
  virtual size_t read(void* buffer, size_t count) = 0;
  // The number of bytes written.
  virtual size_t write_all(const void* data, size_t count) = 0;
  // origin 0 start, 1 current position, 2 end; the new position, or -1 without moving. Files
  // of the product stay far below 2 GB, where positions would stop fitting.
  virtual int32_t seek(int32_t offset, int origin) = 0;
  // The cause of the last failure.
  virtual const SystemErrorInfo& error_info() const = 0;

 protected:
  virtual bool open_normal(std::string_view path, int mode) = 0;
  virtual bool close_handle() = 0;
  void set_mode(int mode) { m_mode = mode; }

 private:
  int m_mode = 0;
};

class File : public AbstractFile {
 public:
  // The system file handle (a POSIX descriptor).
  using Handle = int;
  static constexpr Handle invalid_handle = -1;
  // Attributes of a file that an open creates; only the normal attributes exist here.
  static constexpr unsigned attribute_normal = 0x80;

  File();
  ~File() override;

  using AbstractFile::open;
  // A file that is already open refuses a second open without a message.
  bool open(std::string_view path, int mode, unsigned attributes);
  // Adopts a handle without owning it: close() forgets it and leaves it open. Refused when the
  // file is open or the handle is invalid.
  bool attach(Handle handle, int mode);
  Handle handle() const { return m_handle; }

  uint32_t size() override;
  bool flush() override;
  size_t read(void* buffer, size_t count) override;
  size_t write_all(const void* data, size_t count) override;
  // Writes the run and returns where it stopped (the end when all was written).
  const char* write_range(const char* begin, const char* end);
  int32_t seek(int32_t offset, int origin) override;
  const SystemErrorInfo& error_info() const override;

 protected:
  bool open_normal(std::string_view path, int mode) override;
  bool close_handle() override;

 private:
  // Stores the last system error and logs "<what>: <error text>" at the error level.
  void record_failure(const char* what);

  Handle m_handle = invalid_handle;
  bool m_owns_handle = false;
  std::unique_ptr<SystemErrorInfo> m_error;
};

// Each true on success.
bool delete_file(std::string_view path);
// Creates the folders leading to the target first; fails when the target exists.
bool move_file(std::string_view from, std::string_view to);
// Creates the folders leading to the target first; without overwrite, fails when it exists.
bool copy_file(std::string_view from, std::string_view to, bool overwrite);
// True for anything the system knows at the path, folders included.
bool file_exists(std::string_view path);

}  // namespace varok
