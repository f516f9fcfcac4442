#pragma once
// A growable block of memory that streams write into and read back from (undo snapshots, tests,
// anything kept in memory). Reading sees exactly what has been written up to the put position.
#include <cstddef>
#include <cstring>
#include <streambuf>

namespace varok::io {

class MemBuf final : public std::streambuf {
 public:
  MemBuf() = default;
  MemBuf(const MemBuf&) = delete;
  MemBuf& operator=(const MemBuf&) = delete;
  ~MemBuf() override;

  // The block (null while empty).
  const char* data() const { return m_block; }
  // The put position: the bytes written so far when nothing was moved back.
  size_t size() const;
  size_t capacity() const;
  // The bytes a reader still gets: from the read position to the put position.
  size_t readable() const {
    if (!m_block || pptr() <= gptr()) return 0;
    return static_cast<size_t>(pptr() - gptr());
  }

  // What the object streams move value by value, without a virtual call and a copy loop each:
  // the same as sputn and sgetn while the bytes fit the block as it stands (or the bytes
  // already readable); false, with nothing moved, when they do not.
  bool put_in_place(const void* source, size_t n) {
    if (n > static_cast<size_t>(epptr() - pptr()) || n > max_in_place) return false;
    if (n != 0) std::memcpy(pptr(), source, n);
    pbump(static_cast<int>(n));
    return true;
  }
  // The n bytes at the read position, which moves past them; null when fewer are readable.
  const char* take_in_place(size_t n) {
    if (n > static_cast<size_t>(egptr() - gptr())) {
      // Bytes written since the get area was last set are readable too (as underflow finds).
      if (!m_block || gptr() >= pptr() || n > static_cast<size_t>(pptr() - gptr())) return nullptr;
      setg(eback(), gptr(), pptr());
    }
    if (n > max_in_place) return nullptr;
    const char* at = gptr();
    gbump(static_cast<int>(n));
    return at;
  }
  bool get_in_place(void* destination, size_t n) {
    const char* at = take_in_place(n);
    if (!at) return false;
    if (n != 0) std::memcpy(destination, at, n);
    return true;
  }
  // The offsets of the put and read positions, as seekoff(0, cur, ...) tells them.
  size_t put_offset() const { return size(); }
  size_t get_offset() const { return m_block ? static_cast<size_t>(gptr() - m_block) : 0; }
  // Overwrites bytes already written (a length filled in after its body), without moving the
  // put position there and back; false when they lie beyond the put position.
  bool overwrite(size_t offset, const void* source, size_t n) {
    if (offset > size() || n > size() - offset) return false;
    if (n != 0) std::memcpy(m_block + offset, source, n);
    return true;
  }

 protected:
  // Doubles the block (at least 4096 bytes); a failed growth empties the buffer.
  int_type overflow(int_type c) override;
  int_type underflow() override;
  // Positions run from 0 to the capacity (not the written bytes).
  pos_type seekoff(off_type offset, std::ios_base::seekdir dir,
                   std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

 private:
  // A put area over the block up to `end`, with the put position at `offset`.
  void set_put(char* end, size_t offset);

  // Positions move by int steps.
  static constexpr size_t max_in_place = 1u << 30;

  char* m_block = nullptr;
};

}  // namespace varok::io
