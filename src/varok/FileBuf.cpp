/*
 * Buffers an AbstractFile behind the std::streambuf interface, using one buffer for either reading
 * or writing at a time. The first underflow or overflow takes the buffer from idle to reading or
 * writing, and go_idle, reached by a seek outside the buffer, a close or a failed flush, brings it
 * back. m_file_pos caches where the file itself stands, and m_put_base the file offset of the
 * first pending byte; -1 in either means unknown. Positions seen by callers are computed from
 * these and the buffer pointers. FileBuf supplies the File that the base class works on.
 */
#include "src/varok/FileBuf.h"

#include <algorithm>
#include <climits>

#include "src/varok/Error.h"

namespace varok::io {

namespace {

BasicFileBuf::pos_type bad_position() { return BasicFileBuf::pos_type(BasicFileBuf::off_type(-1)); }

}  // namespace

BasicFileBuf::BasicFileBuf() = default;

BasicFileBuf::BasicFileBuf(AbstractFile* file, const char* name) { attach(file, name); }

// Pending bytes are written, but the file is not closed here. A buffer given through setbuf stays
// with its giver.
BasicFileBuf::~BasicFileBuf() {
  if (m_mode == Mode::writing) flush_output();
  if (m_owns_buffer) delete[] m_buffer;
}

// The flush comes before m_file changes, since pending bytes belong to the old file. Both cached
// numbers are dropped because they describe that file too.
void BasicFileBuf::attach(AbstractFile* file, const char* name) {
  if (m_mode == Mode::writing) flush_output();
  go_idle();
  m_file = file;
  m_name = name ? name : "";
  m_error = false;
  m_file_pos = -1;
  m_file_size = -1;
}

bool BasicFileBuf::is_open() const { return m_file && m_file->is_open(); }

// A failed flush still lets the file close and the state reset, so the object can be used again;
// the result reports either failure. It is also false when there was no open file.
bool BasicFileBuf::close() {
  bool flushed = m_mode == Mode::writing ? flush_output() : true;
  bool closed = m_file ? m_file->close() : false;
  go_idle();
  m_error = false;
  m_file_pos = -1;
  m_file_size = -1;
  return flushed && closed;
}

const ErrorInfo* BasicFileBuf::error_info() const {
  return m_file ? &m_file->error_info() : nullptr;
}

bool BasicFileBuf::binary() const { return m_file && (m_file->mode() & AbstractFile::binary); }

// Holds when the byte at buffer offset k lands at file offset m_put_base + k. Append mode moves
// writes to the end and text mode counts line feeds double, so neither allows this arithmetic.
bool BasicFileBuf::in_place_writes() const {
  return binary() && !(m_file->mode() & AbstractFile::app);
}

// Allocation waits for the first transfer, which leaves setbuf the chance to supply a buffer
// before then.
bool BasicFileBuf::ensure_buffer() {
  if (m_buffer) return true;
  m_size = AbstractFile::page_size;
  m_buffer = new char[m_size];
  m_owns_buffer = true;
  return true;
}

void BasicFileBuf::end_putback() {
  if (!m_putback_active) return;
  m_putback_active = false;
  setg(m_saved_eback, m_saved_gptr, m_saved_egptr);
}

// Drops buffered bytes without writing them or moving the file back, so callers flush first where
// the bytes matter and set m_file_pos themselves.
void BasicFileBuf::go_idle() {
  m_putback_active = false;
  setg(nullptr, nullptr, nullptr);
  setp(nullptr, nullptr);
  m_put_high = nullptr;
  m_put_base = -1;
  m_mode = Mode::idle;
}

// Asks the file just when the cached value is unknown; a seek by 0 from the current position
// reports without moving.
int64_t BasicFileBuf::file_position() {
  if (m_file_pos < 0 && is_open()) m_file_pos = m_file->seek(0, 1);
  return m_file_pos;
}

// In reading, the file stands behind the buffered bytes, so the unread ones are subtracted: file
// position 8192 with 96 unread gives 8096. In writing, the pending ones are added.
int64_t BasicFileBuf::current_position() {
  if (!is_open()) return -1;
  if (m_mode == Mode::reading) {
    int64_t pos = file_position();
    if (pos < 0) return -1;
    char* gbegin = m_putback_active ? m_saved_gptr : gptr();
    char* gend = m_putback_active ? m_saved_egptr : egptr();
    int64_t buffered = binary() ? gend - gbegin
                                : static_cast<int64_t>(m_file->text_extent(gbegin, gend));
    // The put-back byte lies before the saved area: file position 8192, 4096 saved bytes unread
    // and 1 put back give 4095.
    if (m_putback_active) buffered += egptr() - gptr();
    return pos - buffered;
  }
  if (m_mode == Mode::writing) {
    if (in_place_writes() && m_put_base >= 0) return m_put_base + (pptr() - pbase());
    int64_t pos = file_position();
    if (pos < 0) return -1;
    return pos + static_cast<int64_t>(binary() ? pptr() - pbase() : m_file->text_extent(pbase(), pptr()));
  }
  return file_position();
}

// Leaves the putback area first, if active, and reads from the file once the real buffer is used
// up. A buffer in writing mode delivers nothing until it has gone idle.
BasicFileBuf::int_type BasicFileBuf::underflow() {
  if (m_putback_active) {
    end_putback();
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  }
  if (!is_open() || !(m_file->mode() & AbstractFile::in) || m_mode == Mode::writing || m_error) {
    return traits_type::eof();
  }
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  ensure_buffer();
  if (m_mode == Mode::idle) {
    m_mode = Mode::reading;
    // The position has to be known before the read, so that a binary read can simply add its byte
    // count below.
    file_position();
  }
  size_t got = m_file->read(m_buffer, m_size);
  if (m_file_pos >= 0 && binary()) {
    m_file_pos += static_cast<int64_t>(got);
  } else {
    m_file_pos = -1;  // line ends were translated: ask the file
  }
  setg(m_buffer, m_buffer, m_buffer + got);
  if (got == 0) return traits_type::eof();
  return traits_type::to_int_type(*gptr());
}

// Steps back within the buffer where possible, and a differing byte replaces the buffered one in
// memory, not in the file. At the buffer's start a single byte can be put back; a second is
// refused.
BasicFileBuf::int_type BasicFileBuf::pbackfail(int_type c) {
  if (m_mode != Mode::reading) return traits_type::eof();
  if (!m_putback_active && gptr() > eback()) {
    gbump(-1);
    if (!traits_type::eq_int_type(c, traits_type::eof())) *gptr() = traits_type::to_char_type(c);
    return traits_type::not_eof(c);
  }
  // At the very start of the buffer the byte goes to the one-byte putback area.
  if (m_putback_active || traits_type::eq_int_type(c, traits_type::eof())) {
    return traits_type::eof();
  }
  // The real get area is saved here and restored by end_putback, so the bytes after the put-back
  // one are not lost.
  m_saved_eback = eback();
  m_saved_gptr = gptr();
  m_saved_egptr = egptr();
  m_putback = traits_type::to_char_type(c);
  m_putback_active = true;
  setg(&m_putback, &m_putback, &m_putback + 1);
  return c;
}

std::streamsize BasicFileBuf::showmanyc() {
  if (!is_open() || m_mode == Mode::writing || m_error) return -1;
  if (m_putback_active) return egptr() - gptr();
  int64_t pos = file_position();
  int64_t size = m_file->size();
  if (pos < 0 || pos > size) return 0;
  return size - pos;
}

int64_t BasicFileBuf::remaining() {
  if (!is_open() || m_error || m_mode == Mode::writing || !(m_file->mode() & AbstractFile::in)) {
    return -1;
  }
  // The size is asked once and kept until writing, closing or attaching resets it, which makes
  // repeated calls cheap while reading.
  if (m_file_size < 0) m_file_size = m_file->size();
  int64_t pos = current_position();
  // A size below the position means the file's size cannot be trusted (or the position lies
  // beyond the end): say nothing rather than something wrong.
  if (pos < 0 || m_file_size < pos) return -1;
  return m_file_size - pos;
}

// Writes the pending bytes and stays in writing mode with an empty buffer. On failure the pending
// bytes are dropped and m_error blocks further transfers until a successful seek, a close or an
// attach clears it.
bool BasicFileBuf::flush_output() {
  if (m_mode != Mode::writing) return true;
  // After a seek back inside the buffer, pptr lies below bytes still waiting, so the higher of the
  // two marks ends the run.
  char* end = std::max(pptr(), m_put_high ? m_put_high : pptr());
  auto n = static_cast<size_t>(end - pbase());
  auto logical = static_cast<size_t>(pptr() - pbase());
  if (n > 0) {
    size_t written = m_file->write_all(pbase(), n);
    if (written != n) {
      m_error = true;
      go_idle();
      m_file_pos = -1;
      return false;
    }
  }
  m_file_size = -1;
  if (in_place_writes() && m_put_base >= 0) {
    m_file_pos = m_put_base + static_cast<int64_t>(n);
    // With base 100, 20 bytes pending and the put position moved back to offset 4, bytes 100 to
    // 119 are written, then the file returns to 104, which becomes the new base.
    if (logical < n) {
      // The put position had moved back over pending bytes: continue from there.
      int32_t back = m_file->seek(static_cast<int32_t>(m_put_base + static_cast<int64_t>(logical)), 0);
      if (back < 0) {
        m_error = true;
        go_idle();
        m_file_pos = -1;
        return false;
      }
      m_file_pos = back;
    }
    m_put_base = m_file_pos;
  } else {
    m_file_pos = -1;
    m_put_base = -1;
  }
  setp(m_buffer, m_buffer + m_size);
  m_put_high = nullptr;
  return true;
}

// Starts writing mode or makes room in a full buffer, then stores c. With eof as c it does the
// preparation alone.
BasicFileBuf::int_type BasicFileBuf::overflow(int_type c) {
  if (!is_open() || !(m_file->mode() & AbstractFile::out) || m_mode == Mode::reading || m_error) {
    return traits_type::eof();
  }
  ensure_buffer();
  if (m_mode == Mode::idle) {
    m_mode = Mode::writing;
    m_file_size = -1;
    // Later offsets count from here, so the file's position is fetched before the first byte is
    // buffered.
    m_put_base = in_place_writes() ? file_position() : -1;
    setp(m_buffer, m_buffer + m_size);
    m_put_high = nullptr;
  }
  if (pptr() == epptr() && !flush_output()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

// While reading, nothing happens: bytes read ahead stay in the buffer and the file is not moved
// back.
int BasicFileBuf::sync() {
  if (m_mode == Mode::writing) return flush_output() ? 0 : -1;
  return 0;
}

// Accepted only while idle and before a buffer exists. The given memory is not copied, so it must
// outlive its use here. Null with size 0 selects the one-byte buffer, which leaves at most one
// byte pending.
std::streambuf* BasicFileBuf::setbuf(char_type* buffer, std::streamsize size) {
  if (m_mode != Mode::idle || m_buffer || m_error) return nullptr;
  if (buffer && size > 0) {
    m_buffer = buffer;
    m_size = static_cast<size_t>(size);
    m_owns_buffer = false;
    return this;
  }
  if (!buffer && size == 0) {
    m_buffer = &m_single;
    m_size = 1;
    m_owns_buffer = false;
    return this;
  }
  return nullptr;
}

// The file takes 32-bit offsets, so larger targets are refused before state changes. Going idle
// discards read-ahead and is what lets a stream opened for both switch between reading and
// writing.
BasicFileBuf::pos_type BasicFileBuf::seek_to(int64_t target) {
  if (target < 0 || target > INT32_MAX) return bad_position();
  if (m_mode == Mode::writing && !flush_output()) return bad_position();
  go_idle();
  int32_t at = m_file->seek(static_cast<int32_t>(target), 0);
  if (at < 0) {
    m_file_pos = -1;
    return bad_position();
  }
  m_file_pos = at;
  m_error = false;
  return pos_type(off_type(at));
}

BasicFileBuf::pos_type BasicFileBuf::seek_from_end(int64_t offset) {
  if (offset < INT32_MIN || offset > INT32_MAX) return bad_position();
  // Pending bytes may lengthen the file, so they must be written before its end is used as the
  // origin.
  if (m_mode == Mode::writing && !flush_output()) return bad_position();
  go_idle();
  int32_t at = m_file->seek(static_cast<int32_t>(offset), 2);
  if (at < 0) {
    m_file_pos = -1;
    return bad_position();
  }
  m_file_pos = at;
  m_error = false;
  return pos_type(off_type(at));
}

BasicFileBuf::pos_type BasicFileBuf::seekoff(off_type offset, std::ios_base::seekdir dir,
                                             std::ios_base::openmode /*which*/) {
  if (!is_open()) return bad_position();
  if (dir == std::ios_base::end) return seek_from_end(offset);
  int64_t here = -1;
  if (dir == std::ios_base::cur) {
    here = current_position();
    // A plain position query returns here without flushing or discarding the buffer.
    if (offset == 0) return here < 0 ? bad_position() : pos_type(off_type(here));
    if (here < 0) return bad_position();
  }
  int64_t target = dir == std::ios_base::beg ? offset : here + offset;

  // Inside the bytes at hand only the position moves: reading backs up or skips within the
  // buffer, writing fills in a length written earlier without a round trip to the file.
  if (m_mode == Mode::reading && binary() && !m_putback_active && m_file_pos >= 0) {
    // With the file at 8192 and 4096 bytes buffered, first is 4096, so target 4106 sets the get
    // pointer to offset 10. A target equal to m_file_pos leaves nothing unread, and the next read
    // refills.
    int64_t first = m_file_pos - (egptr() - eback());
    if (target >= first && target <= m_file_pos) {
      setg(eback(), eback() + (target - first), egptr());
      return pos_type(off_type(target));
    }
  }
  if (m_mode == Mode::writing && in_place_writes() && m_put_base >= 0) {
    char* high = std::max(pptr(), m_put_high ? m_put_high : pptr());
    int64_t last = m_put_base + (high - pbase());
    if (target >= m_put_base && target <= last) {
      // The old end must be kept before pptr moves back, or flush_output would write too few
      // bytes. For base 100 with 20 bytes pending, a seek to 104 stores offset 20 as the high mark
      // and puts pptr at 4.
      m_put_high = high;
      auto put_at = static_cast<size_t>(target - m_put_base);
      // The pending bytes never exceed the buffer, so the offset fits an int.
      setp(pbase(), epptr());
      pbump(static_cast<int>(put_at));
      return pos_type(off_type(target));
    }
  }
  return seek_to(target);
}

BasicFileBuf::pos_type BasicFileBuf::seekpos(pos_type position, std::ios_base::openmode which) {
  return seekoff(off_type(position), std::ios_base::beg, which);
}

FileBuf::FileBuf() { attach(&m_file, nullptr); }

FileBuf::FileBuf(std::string_view path, int mode) {
  attach(&m_file, nullptr);
  open(path, mode);
}

// The handle is adopted without ownership, so closing this buffer flushes it but leaves the system
// handle open.
FileBuf::FileBuf(File::Handle handle, int mode) {
  m_file.attach(handle, mode);
  attach(&m_file, nullptr);
}

// m_file is destroyed before the base destructor runs, so pending bytes have to be written here;
// close() also leaves the mode idle, and the base then has nothing to flush.
FileBuf::~FileBuf() {
  if (is_open()) close();
}

// Returns null when the file cannot be opened or is already open, and leaves the buffer's state
// alone then. After success, attach clears the cached position, so a file opened with ate reports
// its true place when asked.
FileBuf* FileBuf::open(std::string_view path, int mode) {
  if (!m_file.open(path, mode)) return nullptr;
  attach(&m_file, std::string(path).c_str());
  return this;
}

}  // namespace varok::io
