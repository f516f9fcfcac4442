#pragma once
// Arrays for pictures' pixels and the per-pixel data made from them. Pictures are decoded,
// converted for the display and dropped again as screens and levels come and go, mostly at the
// same few sizes. A large array that is let go waits in a bounded pool for the next one of about
// its size, which then reuses memory the process already has: fresh memory from the system costs
// a page fault for every 4 KiB the picture fills, which for a full-screen picture is more than
// decoding it. Small arrays come from the heap as always.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

// Under AddressSanitizer the pool poisons what waits in it (see PooledArray.cpp).
#if defined(__SANITIZE_ADDRESS__)
#define GLEAM_POOL_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLEAM_POOL_POISONS 1
#endif
#endif

namespace Gleam {

namespace array_pool {
// At least `bytes` bytes; throws std::bad_alloc when the memory cannot be had. `capacity` is
// what the block holds, 0 for a small one from the heap; Give wants it back.
void* Take(size_t bytes, size_t& capacity);
void Give(void* block, size_t capacity) noexcept;
// What the pool holds while nobody uses it.
size_t PooledBytes();
// Everything at least this large is pooled; the pool holds at most kMostBytes.
inline constexpr size_t kLeastBytes = size_t{128} * 1024;
inline constexpr size_t kMostBytes = size_t{64} * 1024 * 1024;
#ifdef GLEAM_POOL_POISONS
inline constexpr bool kPoisons = true;
#else
inline constexpr bool kPoisons = false;
#endif
}  // namespace array_pool

template <class T>
struct PooledRelease {
  size_t capacity = 0;
  void operator()(T* items) const noexcept { array_pool::Give(items, capacity); }
};

// Owns `count` items of a trivial type (pixel words, alpha runs, palette indices).
template <class T>
using PooledArray = std::unique_ptr<T[], PooledRelease<T>>;
using PixelArray = PooledArray<uint32_t>;

// Throws std::bad_alloc as new does. Uncleared items hold whatever the last user left.
template <class T>
PooledArray<T> NewPooledArray(size_t count, bool cleared = false) {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  if (count > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
  const size_t bytes = (count == 0 ? 1 : count) * sizeof(T);
  size_t capacity = 0;
  void* block = array_pool::Take(bytes, capacity);
  if (cleared) std::memset(block, 0, bytes);
  return PooledArray<T>(static_cast<T*>(block), PooledRelease<T>{capacity});
}

// A copy of the first `count` items, or null when there is no source.
template <class T>
PooledArray<T> CopyPooledArray(const PooledArray<T>& source, size_t count) {
  if (!source) return nullptr;
  PooledArray<T> copy = NewPooledArray<T>(count);
  if (count > 0) std::memcpy(copy.get(), source.get(), count * sizeof(T));
  return copy;
}

}  // namespace Gleam
