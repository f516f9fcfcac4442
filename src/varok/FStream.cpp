#include "src/varok/FStream.h"

#include <string>

#include "src/varok/Error.h"
#include "src/varok/Folder.h"

namespace varok::io {

namespace {

// The state a fresh open starts from: a file stream always has its buffer, so nothing is left
// but the bad bit a stream without buffer would keep.
void begin_open(Stream& stream, uint32_t exceptions) {
  stream.clear(stream.buffer() ? 0 : Stream::badbit);
  stream.set_exceptions(exceptions);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// IFStream

IFStream::IFStream() { init(&m_file_buffer); }

IFStream::IFStream(std::string_view path, int mode, uint32_t exceptions) : IFStream() {
  open(path, mode, exceptions);
}

IFStream::~IFStream() {
  m_file_buffer.close();
  clear_maps();
}

void IFStream::open(std::string_view path, int mode, uint32_t exceptions) {
  if (is_open()) close();
  begin_open(*this, exceptions);
  if (!m_file_buffer.open(path, mode | AbstractFile::in | AbstractFile::binary)) {
    const std::string name(path);
    ErrorInfo info(name.c_str(), &m_file_buffer.file_object().error_info());
    set_state(failbit, &info);
    return;
  }
  if (!is_raw()) read_header();
}

bool IFStream::close() {
  bool closed = m_file_buffer.close();
  clear_maps();
  set_data_start(0);
  return closed;
}

// ---------------------------------------------------------------------------------------------
// OFStream

OFStream::OFStream() { init(&m_file_buffer); }

OFStream::OFStream(std::string_view path, int mode, uint32_t exceptions) : OFStream() {
  open(path, mode, exceptions);
}

OFStream::~OFStream() { close_quietly(); }

void OFStream::open(std::string_view path, int mode, uint32_t exceptions) {
  if (is_open()) close_quietly();
  begin_open(*this, exceptions);
  if (!m_file_buffer.open(path, mode | AbstractFile::out | AbstractFile::binary)) {
    const std::string name(path);
    ErrorInfo info(name.c_str(), &m_file_buffer.file_object().error_info());
    set_state(failbit, &info);
    return;
  }
  if (!is_raw()) write_header();
}

void OFStream::open_creating_folders(std::string_view path, int mode, uint32_t exceptions) {
  // A chain that cannot be made shows in the open's own failure, which names the reason.
  create_folder_chain(std::string(path));
  open(path, mode, exceptions);
}

bool OFStream::commit() {
  if (!is_open()) return false;
  if (m_file_buffer.pubsync() == 0 && m_file_buffer.file_object().flush()) return true;
  set_state(failbit, m_file_buffer.error_info());
  return false;
}

bool OFStream::close_quietly() {
  bool closed = m_file_buffer.close();
  clear_maps();
  set_data_start(0);
  return closed;
}

bool OFStream::close() {
  bool was_open = is_open();
  bool closed = close_quietly();
  // Bytes that never reached the file are lost data, not a detail of closing.
  if (was_open && !closed) set_state(failbit, m_file_buffer.error_info());
  return closed;
}

}  // namespace varok::io
