/*
 * Keeps a set of text keys as a value type over a heap-allocated std::set. Every constructor
 * allocates the set and moves only swap pointers, so the methods use m_keys without a null test.
 * The sorted order of the set also fixes the order of keys in the stream and in the dump.
 */
#include "logic/ObjKeys.h"

#include <algorithm>

#include "src/varok/Log.h"
#include "src/varok/Stream.h"

namespace varok::game::logic {

ObjKeys::ObjKeys() : m_keys(std::make_unique<Set>()) {}
ObjKeys::ObjKeys(const ObjKeys& other) : m_keys(std::make_unique<Set>(*other.m_keys)) {}
ObjKeys& ObjKeys::operator=(const ObjKeys& other) {
  if (this != &other) *m_keys = *other.m_keys;
  return *this;
}
ObjKeys::ObjKeys(ObjKeys&& other) noexcept : m_keys(std::make_unique<Set>()) { m_keys.swap(other.m_keys); }
// The swap hands this object's old keys to the other one instead of clearing it.
ObjKeys& ObjKeys::operator=(ObjKeys&& other) noexcept {
  if (this != &other) m_keys.swap(other.m_keys);
  return *this;
}
ObjKeys::~ObjKeys() = default;

void ObjKeys::add(const std::string& key) { m_keys->insert(key); }
bool ObjKeys::has(const std::string& key) const { return m_keys->count(key) != 0; }
bool ObjKeys::contains(const ObjKeys& other) const {
  // std::includes needs both ranges sorted the same way, which the two sets guarantee.
  return std::includes(m_keys->begin(), m_keys->end(), other.m_keys->begin(), other.m_keys->end());
}
bool ObjKeys::operator==(const ObjKeys& other) const { return *m_keys == *other.m_keys; }
void ObjKeys::clear() { m_keys->clear(); }

void ObjKeys::write(io::OStream& out) const {
  out.write_u8(0);
  write_body(out);
}

void ObjKeys::read(io::IStream& in) {
  // The version byte is skipped without being checked.
  in.read_u8();
  read_body(in);
}

void ObjKeys::write_body(io::OStream& out) const {
  out.write_u32(static_cast<uint32_t>(m_keys->size()));
  for (const std::string& key : *m_keys) out.write_string(key);
}

// Replaces the old keys. A bad count leaves the set empty, and a failing text keeps the keys read
// before it. Repeated texts merge, so the size may be below the count.
void ObjKeys::read_body(io::IStream& in) {
  m_keys->clear();
  uint32_t count = 0;
  // Each text takes at least its 4-byte length, so a damaged count cannot make us loop for ever.
  if (!in.read_count(count, 4)) return;
  for (uint32_t i = 0; i < count; ++i) {
    std::string key;
    if (!in.read_string(key)) return;
    m_keys->insert(std::move(key));
  }
}

void ObjKeys::dump() const {
  static LogCategory category("Logic.KeysHolder", log_information_bit);
  category.begin_line_with_text("Dumping keys...").end();
  for (const std::string& key : *m_keys) category.begin_line_with_text(key.c_str()).end();
}

}  // namespace varok::game::logic
