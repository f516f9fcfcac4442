#pragma once
// A map from addresses to small values for the bookkeeping of object streams: one flat table,
// open addressing with linear probing, so that a stream of many records pays one probe per
// record instead of a node allocation and the rehashing of a node-based map.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "src/varok/ZeroedTable.h"

namespace varok::io {

template <class Value>
class AddressMap {
 public:
  // The value stored for the address, made from `made` when the address is new; `fresh` tells
  // which. The reference holds until the next insertion. Null addresses are never stored.
  Value& find_or_add(const void* address, const Value& made, bool& fresh) {
    // Up to two thirds full: probes stay short, and a stream's table grows (and is touched)
    // once less often than at half.
    if ((m_count + 1) * 3 > m_slots.size() * 2) grow();
    size_t at = slot_of(address);
    while (m_slots[at].address) {
      if (m_slots[at].address == address) {
        fresh = false;
        return m_slots[at].value;
      }
      at = (at + 1) & (m_slots.size() - 1);
    }
    fresh = true;
    ++m_count;
    m_slots[at] = Slot{address, made};
    return m_slots[at].value;
  }

  Value* find(const void* address) {
    if (m_count == 0) return nullptr;
    for (size_t at = slot_of(address); m_slots[at].address; at = (at + 1) & (m_slots.size() - 1)) {
      if (m_slots[at].address == address) return &m_slots[at].value;
    }
    return nullptr;
  }

  size_t size() const { return m_count; }
  size_t table_bytes() const { return m_slots.size() * sizeof(Slot); }

  // Calls f(address, value) for every entry, in no particular order.
  template <class F>
  void for_each(F f) {
    for (Slot& slot : m_slots) {
      if (slot.address) f(slot.address, slot.value);
    }
  }

  void swap(AddressMap& other) noexcept {
    m_slots.swap(other.m_slots);
    std::swap(m_count, other.m_count);
    std::swap(m_shift, other.m_shift);
  }

  // Keeps the table: a stream that is used again fills it again.
  void clear() {
    if (m_count != 0) m_slots.clear_first(m_slots.size());
    m_count = 0;
  }

 private:
  // All zero bytes when empty.
  struct Slot {
    const void* address;
    Value value;
  };

  size_t slot_of(const void* address) const {
    // Pages land anywhere (Fibonacci hashing of the page number), the addresses of one page on
    // neighbouring slots: objects made one after another (a file's records as they were read)
    // are looked up one after another, and their slots then share cache lines instead of
    // missing the cache once each.
    const auto value = reinterpret_cast<uintptr_t>(address);
    const uint64_t page = (uint64_t{value} >> 12) * uint64_t{0x9E3779B97F4A7C15};
    return static_cast<size_t>((page >> (64 - m_shift)) + ((value >> 4) & 255)) & (m_slots.size() - 1);
  }

  void grow() {
    ZeroedTable<Slot> old;
    old.swap(m_slots);
    m_slots.resize(old.size() == 0 ? 64 : old.size() * 2, 0);
    // Hashing spreads the entries over the whole table, and looking up a new address reads its
    // slot before writing it: zeroed now, every page is touched once instead of read and then
    // written.
    m_slots.clear_first(m_slots.size());
    m_shift = static_cast<unsigned>(std::countr_zero(m_slots.size()));
    for (const Slot& slot : old) {
      if (!slot.address) continue;
      size_t at = slot_of(slot.address);
      while (m_slots[at].address) at = (at + 1) & (m_slots.size() - 1);
      m_slots[at] = slot;
    }
  }

  ZeroedTable<Slot> m_slots;
  size_t m_count = 0;
  unsigned m_shift = 0;
};

}  // namespace varok::io
