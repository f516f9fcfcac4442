#pragma once
// A growable block of memory that streams write into and read back from (undo snapshots, tests,
// anything kept in memory). Reading sees exactly what has been written up to the put position.
#include <cstddef>
#include <streambuf>

namespace varok::io {

class MemBuf : public std::streambuf {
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
  size_t readable() const;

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

  char* m_block = nullptr;
};

}  // namespace varok::io
