#pragma once
// A file held in memory, read and positioned the way the decoders' file callbacks (fread, fseek,
// lseek) expect, so that sounds and songs decode straight from the bytes read through the pak.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace Gleam {

struct MemoryReader {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t at = 0;

  // Whole items of `itemSize` bytes, as fread counts them.
  size_t Read(void* out, size_t itemSize, size_t count) {
    if (itemSize == 0) return 0;
    const size_t items = std::min(count, (size - at) / itemSize);
    if (items > 0) std::memcpy(out, data + at, items * itemSize);
    at += items * itemSize;
    return items;
  }

  // The new position; -1, with the position unchanged, when it would leave the data.
  int64_t Seek(int64_t offset, int whence) {
    const int64_t base = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? static_cast<int64_t>(at)
                                              : static_cast<int64_t>(size);
    const int64_t to = base + offset;
    if (to < 0 || to > static_cast<int64_t>(size)) return -1;
    at = static_cast<size_t>(to);
    return to;
  }
};

}  // namespace Gleam
