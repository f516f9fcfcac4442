/*
 * Keeps a std::streambuf over one heap block with separate put and get positions. Writing past the
 * block ends in overflow, which reallocates and rebuilds both areas from saved offsets, as the
 * block may have moved. The get area lags behind the put position until underflow stretches it.
 * seekoff turns a request into an absolute offset for seekpos, which checks it and resets the
 * areas.
 */
#include "src/varok/MemBuf.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "src/varok/AbstractFactory.h"

namespace varok::io {

namespace {
// Failures name the buffer by its class.
const TypeNameRegistration<MemBuf> registration("class varok::io::MemBuf");
}  // namespace

MemBuf::~MemBuf() { std::free(m_block); }

size_t MemBuf::size() const { return m_block ? static_cast<size_t>(pptr() - m_block) : 0; }

size_t MemBuf::capacity() const { return m_block ? static_cast<size_t>(epptr() - m_block) : 0; }

void MemBuf::set_put(char* end, size_t offset) {
  setp(m_block, end);
  // pbump takes an int, so a larger offset is covered in several steps from the start that setp
  // restored.
  while (offset > static_cast<size_t>(INT_MAX)) {
    pbump(INT_MAX);
    offset -= static_cast<size_t>(INT_MAX);
  }
  pbump(static_cast<int>(offset));
}

MemBuf::int_type MemBuf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::eof();
  size_t old_size = capacity();
  size_t put = size();
  size_t get = m_block ? static_cast<size_t>(gptr() - m_block) : 0;
  size_t new_size = std::max<size_t>(old_size * 2, 4096);
  auto* grown = static_cast<char*>(std::realloc(m_block, new_size));
  // A failed realloc leaves the old block allocated, so it is freed here and each pointer into it
  // cleared.
  if (!grown) {
    std::free(m_block);
    m_block = nullptr;
    setp(nullptr, nullptr);
    setg(nullptr, nullptr, nullptr);
    return traits_type::eof();
  }
  m_block = grown;
  set_put(m_block + new_size, put);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  setg(m_block, m_block + get, pptr());
  return c;
}

MemBuf::int_type MemBuf::underflow() {
  if (!m_block || gptr() >= pptr()) return traits_type::eof();
  setg(eback(), gptr(), pptr());
  return traits_type::to_int_type(*gptr());
}

MemBuf::pos_type MemBuf::seekpos(pos_type position, std::ios_base::openmode which) {
  auto p = static_cast<off_type>(position);
  if (p < 0 || static_cast<size_t>(p) > capacity()) return pos_type(off_type(-1));
  auto offset = static_cast<size_t>(p);
  if (which & std::ios_base::out) {
    set_put(epptr(), offset);
    // Bytes behind the put position are not written yet as far as a reader is concerned.
    if (gptr() > pptr()) {
      setg(eback(), gptr(), gptr());
    } else if (egptr() > pptr()) {
      // With the read position at 20 and the put position moved back from 100 to 50, 30 bytes stay
      // readable.
      setg(eback(), gptr(), pptr());
    }
  }
  if (which & std::ios_base::in) {
    size_t end = std::max(offset, size());
    setg(m_block, m_block + offset, m_block + end);
  }
  return position;
}

MemBuf::pos_type MemBuf::seekoff(off_type offset, std::ios_base::seekdir dir,
                                 std::ios_base::openmode which) {
  off_type base = 0;
  if (dir == std::ios_base::beg) {
    base = 0;
  } else if (dir == std::ios_base::cur) {
    if (which & std::ios_base::in) {
      base = m_block ? gptr() - m_block : 0;
      // When both directions are asked for, a relative seek follows the read position and leaves
      // the put position alone.
      which = std::ios_base::in;
    } else if (which & std::ios_base::out) {
      base = static_cast<off_type>(size());
    } else {
      return pos_type(off_type(-1));
    }
  } else if (dir == std::ios_base::end) {
    // With 10 bytes written into a 4096-byte block, offset -6 from the end leads to 4090, not 4.
    base = static_cast<off_type>(capacity());
  } else {
    return pos_type(off_type(-1));
  }
  return seekpos(pos_type(base + offset), which);
}

}  // namespace varok::io
