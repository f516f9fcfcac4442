#pragma once
// A table of slots whose empty state is all zero bytes, taken zeroed from the allocator: memory
// fresh from the system is zero already, so a large table costs no page until a slot in it is
// written. The object streams' tables are made this way, so that a stream's first use touches
// the memory its entries take rather than the whole table (and on a virtual machine a fresh page
// can cost more than the values written into it).
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace varok::io {

template <class Slot>
class ZeroedTable {
  static_assert(std::is_trivially_copyable_v<Slot> && std::is_trivially_destructible_v<Slot>,
                "slots are moved as bytes");

 public:
  ZeroedTable() = default;
  ZeroedTable(const ZeroedTable&) = delete;
  ZeroedTable& operator=(const ZeroedTable&) = delete;
  ~ZeroedTable() { std::free(m_slots); }

  size_t size() const { return m_size; }
  Slot& operator[](size_t i) { return m_slots[i]; }
  const Slot& operator[](size_t i) const { return m_slots[i]; }
  Slot* begin() { return m_slots; }
  Slot* end() { return m_slots + m_size; }

  // A table of n empty slots that starts with the first `kept` slots of this one.
  void resize(size_t n, size_t kept) {
    auto* made = static_cast<Slot*>(std::calloc(n, sizeof(Slot)));
    if (!made) throw std::bad_alloc();
    kept = std::min(kept, std::min(n, m_size));
    if (kept != 0) std::memcpy(static_cast<void*>(made), m_slots, kept * sizeof(Slot));
    std::free(std::exchange(m_slots, made));
    m_size = n;
  }

  // Empties the first n slots.
  void clear_first(size_t n) {
    if (n != 0) std::memset(static_cast<void*>(m_slots), 0, std::min(n, m_size) * sizeof(Slot));
  }

  void swap(ZeroedTable& other) noexcept {
    std::swap(m_slots, other.m_slots);
    std::swap(m_size, other.m_size);
  }

 private:
  Slot* m_slots = nullptr;
  size_t m_size = 0;
};

}  // namespace varok::io
