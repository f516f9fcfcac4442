/*
 * Steps a 32-bit generator whose single state is shared without a lock, and separately fills
 * buffers from the kernel.
 */
#include "platform/Random.h"

#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace platform {
namespace {
// Process-wide, like the runtime's shared generator: every caller shifts the sequence.
std::atomic<uint32_t> g_random_state{1};
}  // namespace

void srand(unsigned seed) { g_random_state.store(seed, std::memory_order_relaxed); }

int rand() {
  uint32_t old = g_random_state.load(std::memory_order_relaxed);
  uint32_t next;
  do {
    next = old * 214013u + 2531011u;
  } while (!g_random_state.compare_exchange_weak(old, next, std::memory_order_relaxed));
  return static_cast<int>((next >> 16) & 0x7FFF);
}

bool random_bytes(void* buffer, size_t n) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  while (n > 0) {
    const ssize_t got = getrandom(bytes, n, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // The kernel may deliver fewer bytes than asked; the loop requests the rest.
    bytes += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace platform
