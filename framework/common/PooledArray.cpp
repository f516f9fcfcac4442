#include "framework/common/PooledArray.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#ifdef GLEAM_POOL_POISONS
#include <sanitizer/asan_interface.h>
#endif

namespace Gleam::array_pool {

namespace {

// Blocks are sized in whole granules, so that pictures of nearly the same size share them.
constexpr size_t kGranule = size_t{64} * 1024;

// A waiting block is poisoned under AddressSanitizer, so that a use after the owner let it go
// is still reported; so is the part of a block beyond what its user asked for.
void Poison([[maybe_unused]] void* from, [[maybe_unused]] size_t bytes) {
#ifdef GLEAM_POOL_POISONS
  ASAN_POISON_MEMORY_REGION(from, bytes);
#endif
}

void Unpoison([[maybe_unused]] void* from, [[maybe_unused]] size_t bytes) {
#ifdef GLEAM_POOL_POISONS
  ASAN_UNPOISON_MEMORY_REGION(from, bytes);
#endif
}

struct Waiting {
  void* block;
  size_t capacity;
};

class Pool {
 public:
  // The block that fits best among those at most an eighth larger than asked, the latest let go
  // of equals; null when none does.
  void* TakeWaiting(size_t capacity, size_t& taken) {
    std::lock_guard lock(mutex_);
    const size_t most = capacity + capacity / 8;
    size_t best = waiting_.size();
    for (size_t i = waiting_.size(); i-- > 0;) {
      const size_t size = waiting_[i].capacity;
      if (size >= capacity && size <= most && (best == waiting_.size() || size < waiting_[best].capacity)) best = i;
    }
    if (best == waiting_.size()) return nullptr;
    void* block = waiting_[best].block;
    taken = waiting_[best].capacity;
    bytes_ -= taken;
    waiting_.erase(waiting_.begin() + static_cast<ptrdiff_t>(best));
    return block;
  }

  void Keep(void* block, size_t capacity) noexcept {
    if (capacity > kMostBytes) {
      Free(block, capacity);
      return;
    }
    Poison(block, capacity);
    bool kept = true;
    {
      std::lock_guard lock(mutex_);
      try {
        waiting_.push_back({block, capacity});
        bytes_ += capacity;
      } catch (...) {
        kept = false;
      }
      // The oldest go first: sizes nobody asked for again are not kept forever.
      size_t oldest = 0;
      while (bytes_ > kMostBytes) {
        bytes_ -= waiting_[oldest].capacity;
        Free(waiting_[oldest].block, waiting_[oldest].capacity);
        ++oldest;
      }
      waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<ptrdiff_t>(oldest));
    }
    if (!kept) Free(block, capacity);
  }

  size_t Bytes() {
    std::lock_guard lock(mutex_);
    return bytes_;
  }

 private:
  static void Free(void* block, size_t capacity) noexcept {
    Unpoison(block, capacity);
    ::operator delete[](block);
  }

  std::mutex mutex_;
  std::vector<Waiting> waiting_;
  size_t bytes_ = 0;
};

// Never destroyed: pictures held by static objects give their arrays back after every other
// destructor has run. What waits in it stays reachable, so the leak checker does not count it.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

}  // namespace

void* Take(size_t bytes, size_t& capacity) {
  if (bytes < kLeastBytes) {
    capacity = 0;
    return ::operator new[](bytes);
  }
  if (bytes > SIZE_MAX - kGranule) throw std::bad_alloc();
  const size_t wanted = (bytes + kGranule - 1) / kGranule * kGranule;
  size_t taken = 0;
  void* block = ThePool().TakeWaiting(wanted, taken);
  if (block == nullptr) {
    block = ::operator new[](wanted);
    taken = wanted;
  }
  Unpoison(block, bytes);
  Poison(static_cast<char*>(block) + bytes, taken - bytes);
  capacity = taken;
  return block;
}

void Give(void* block, size_t capacity) noexcept {
  if (block == nullptr) return;
  if (capacity == 0) {
    ::operator delete[](block);
    return;
  }
  ThePool().Keep(block, capacity);
}

size_t PooledBytes() { return ThePool().Bytes(); }

}  // namespace Gleam::array_pool
