/*
 * Gives the objects of one stream numeric keys and its factory names numeric ids, and resolves
 * both again on reading. write_reference writes a key and says whether a body must follow;
 * read_reference takes the same decisions from the bytes, and its caller hands what it made to
 * register_loaded so that later keys resolve. Names get ids in order of first appearance, so
 * reader and writer agree only if both record them in the same order. The format methods put error
 * texts into a caller's buffer.
 */
#include "src/varok/Registry.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "src/varok/AbstractFactory.h"
#include "src/varok/Log.h"
#include "src/varok/Stream.h"

namespace varok::io {

namespace {

void log_text(LogCategory& category, std::string_view text) {
  LogLine line = category.begin_line();
  if (!line.active()) return;
  line << text;
  line.end();
}

// Writes `text` cut to the buffer; the length written.
size_t put_text(char* buffer, size_t size, const char* text) {
  // snprintf returns the length the whole text would have: 20 characters into a size of 8 give 20,
  // and 7 is returned. The size must not be 0, as size - 1 would wrap.
  int written = std::snprintf(buffer, size, "%s", text);
  size_t n = written < 0 ? 0 : static_cast<size_t>(written);
  return n >= size ? size - 1 : n;
}

}  // namespace

// The own text comes first and format_base continues at its terminator. n is at most size - 1, so
// at least one byte is left for that call.
size_t InvalidFactoryIdError::format(char* buffer, size_t size) const {
  char text[160];
  std::snprintf(text, sizeof text,
                "Invalid factory id (%u) while loading object. There are %u factories loaded at "
                "this time.",
                m_id, m_factories);
  if (!buffer || size == 0) return 0;
  size_t n = put_text(buffer, size, text);
  return n + format_base(buffer + n, size - n);
}

size_t InvalidFactoryNameLengthError::format(char* buffer, size_t size) const {
  char text[64];
  std::snprintf(text, sizeof text, "Invalid factory name length (%u).", m_length);
  if (!buffer || size == 0) return 0;
  size_t n = put_text(buffer, size, text);
  return n + format_base(buffer + n, size - n);
}

size_t ZipError::format(char* buffer, size_t size) const {
  // zlib's own texts, indexed by 2 - code.
  static const char* const messages[] = {"need dictionary",     "stream end",   "",
                                         "file error",          "stream error", "data error",
                                         "insufficient memory", "buffer error",
                                         "incompatible version"};
  const char* message = "";
  // Codes 2 down to -6 map to indexes 0 to 8; -3 gives index 5, "data error". Other codes keep the
  // empty message.
  if (m_code <= 2 && m_code >= -6) message = messages[2 - m_code];
  char text[64];
  std::snprintf(text, sizeof text, ": %s", message);
  if (!buffer || size == 0) return 0;
  size_t n = put_text(buffer, size, text);
  return n + format_base(buffer + n, size - n);
}

// LoadedSlot compares the addresses of these marks, not their values. An address is never null, so
// a marked slot counts as present even when its pointer is null.
const char BasicRegistry::LoadedSlot::object_mark = 1;
const char BasicRegistry::LoadedSlot::skipped_mark = 2;
const char BasicRegistry::LoadedSlot::no_kind_mark = 3;

void Registry::reset() {
  clear_objects();
  clear_factories();
}

void BasicRegistry::clear_objects() {
  // The table keeps its storage for the stream's next use.
  m_loaded_by_key.clear_first(m_loaded_high);
  m_loaded_high = 0;
  m_loaded_registered = 0;
  m_loaded.clear();
  m_written_objects.clear();
  m_written_blocks.clear();
  // 0 stands for a null reference and 1 for an untracked one, so tracked keys start at 2.
  m_next_key = 2;
}

// The keys of m_ids are views of the strings in m_names, so the two must be emptied together.
void BasicRegistry::clear_factories() {
  m_factories.clear();
  m_ids.clear();
  m_names.clear();
}

bool BasicRegistry::write_reference(OStream& out, const void* object, const char* factory_name,
                                    bool untracked, ReferenceKind kind) {
  // Keys are numbers given in order of first appearance, not addresses: 0 and 1 are taken,
  // and a key must fit into 32 bits on any machine.
  uint32_t key = 0;
  Written* entry = nullptr;
  if (object) {
    if (untracked) {
      key = 1;
    } else {
      auto& written = kind == ReferenceKind::object ? m_written_objects : m_written_blocks;
      // After key 4294967295 the counter wraps to 0, which means no keys are left. Addresses that
      // already have a key can still be written.
      if (m_next_key == 0 && !written.find(object)) {
        static const TextualErrorInfo full("More than 4294967293 objects in one stream");
        out.set_state(Stream::failbit, &full);
        return false;
      }
      bool fresh = false;
      entry = &written.find_or_add(object, Written{m_next_key, false}, fresh);
      if (fresh) ++m_next_key;
      key = entry->key;
    }
  }
  out.write_u32(key);
  if ((out.state() & ~Stream::objectbit) != 0) return false;
  // Null and already written objects need the key alone. An untracked object has no entry, so its
  // record and body are written each time.
  if (!object || (entry && entry->written)) return false;
  if (!write_factory(out, factory_name)) return false;
  // Set only after the record went out, so a failed record does not turn the next reference into a
  // back-reference.
  if (entry) entry->written = true;
  return true;
}

bool BasicRegistry::read_reference(IStream& in, Loaded& object, AbstractFactory*& factory,
                                   uint32_t& key) {
  key = 0;
  object = Loaded{};
  uint32_t read = in.read_u32();
  if (!in.ok() || read == 0) return false;
  key = read;
  if (key != 1 && find_loaded(key, object)) return false;
  // The record is read even when the caller brings a factory, since its bytes are in the stream
  // and a new name must take its id. A name without a factory is reported only when the record has
  // to decide.
  AbstractFactory* named = read_factory(in, factory == nullptr);
  if (!factory) factory = named;
  return true;
}

// Keys 0 and 1 wrap to the far end of the table's range, so they never index it.
bool BasicRegistry::find_loaded(uint32_t key, Loaded& found) const {
  uint32_t at = key - 2u;
  if (at < m_loaded_by_key.size()) {
    // No slot past the last one filled is in use; not reading them leaves their memory
    // untouched until a key is written there (a read of a fresh page and the write after it
    // would cost two faults).
    if (at >= m_loaded_high) return false;
    const LoadedSlot& slot = m_loaded_by_key[at];
    if (!slot.present()) return false;
    found = slot.loaded();
    return true;
  }
  if (m_loaded.empty()) return false;
  auto it = m_loaded.find(key);
  if (it == m_loaded.end()) return false;
  found = it->second;
  return true;
}

void BasicRegistry::register_loaded(const Loaded& object, uint32_t key) {
  // No later reference can name key 1, so nothing is kept for it.
  if (key == 1) return;
  ++m_loaded_registered;
  uint32_t at = key - 2u;
  // The first entry gives a limit of 66: key 67 (slot 65) still grows the table, key 68 goes to
  // the map.
  size_t limit = 2 * (m_loaded_registered + 32);
  if (at >= m_loaded_by_key.size() && at < limit) {
    // An empty table starts with 64 slots; when key 66 arrives as the 65th entry, it doubles to
    // 128.
    m_loaded_by_key.resize(std::max({size_t{at} + 1, std::min(2 * m_loaded_by_key.size(), limit), size_t{64}}),
                           m_loaded_high);
    // Keys that went to the map while the table was short come into it.
    for (auto it = m_loaded.begin(); it != m_loaded.end();) {
      uint32_t moved = it->first - 2u;
      if (moved < m_loaded_by_key.size()) {
        m_loaded_by_key[moved] = LoadedSlot::of(it->second);
        m_loaded_high = std::max(m_loaded_high, size_t{moved} + 1);
        it = m_loaded.erase(it);
      } else {
        ++it;
      }
    }
  }
  if (at < m_loaded_by_key.size()) {
    m_loaded_by_key[at] = LoadedSlot::of(object);
    m_loaded_high = std::max(m_loaded_high, size_t{at} + 1);
  } else {
    m_loaded[key] = object;
  }
}

void BasicRegistry::expect_keys(size_t keys) {
  keys = std::min(keys, max_expected_keys);
  if (keys > m_loaded_by_key.size()) m_loaded_by_key.resize(keys, m_loaded_high);
}

// The key counts as new afterwards. The high mark and the registered count stay, so they are upper
// bounds rather than exact numbers.
void BasicRegistry::forget_loaded(uint32_t key) {
  if (key == 1) return;
  uint32_t at = key - 2u;
  if (at < m_loaded_by_key.size()) {
    m_loaded_by_key[at] = LoadedSlot{nullptr, nullptr};
  } else {
    m_loaded.erase(key);
  }
}

bool BasicRegistry::skip_reference(IStream& in) {
  uint32_t key = in.read_u32();
  if (!in.ok() || key == 0) return false;
  Loaded found;
  if (key != 1 && find_loaded(key, found)) return true;
  read_factory(in, false);
  return true;
}

size_t BasicRegistry::table_bytes() const {
  return m_loaded_by_key.size() * sizeof(LoadedSlot) + m_written_objects.table_bytes() +
         m_written_blocks.table_bytes() + m_factories.capacity() * sizeof(AbstractFactory*);
}

// A new name gets name_count() + 1, which is how the caller tells it from a known one.
uint32_t BasicRegistry::factory_id(std::string_view name) const {
  auto it = m_ids.find(name);
  if (it != m_ids.end()) return it->second;
  return static_cast<uint32_t>(m_names.size() + 1);
}

bool BasicRegistry::write_factory_name(OStream& out, const char* name, uint32_t length) {
  if ((out.state() & ~Stream::objectbit) == 0) out.write_bytes(name, length);
  if ((out.state() & ~Stream::objectbit) != 0) return false;
  m_names.emplace_back(name, length);
  // The view points into the stored string. A deque does not move its elements when it grows at
  // the end, so the view stays valid.
  m_ids.emplace(std::string_view(m_names.back()), static_cast<uint32_t>(m_names.size()));
  return true;
}

AbstractFactory* BasicRegistry::read_factory_name(IStream& in, uint32_t length,
                                                  bool report_missing) {
  if (length == 0 || length > max_factory_name_length) {
    LogLine line = log_io_error().begin_line();
    if (line.active()) {
      line << "Invalid factory name length (" << length << ").";
      line.end();
    }
    InvalidFactoryNameLengthError error(length);
    in.set_state(Stream::failbit, &error);
    return nullptr;
  }
  // The length check above keeps the read within this buffer, with one byte left for the
  // terminator.
  char name[max_factory_name_length + 1];
  if (!in.read_bytes(name, length)) {
    log_text(log_io_error(), "Reading factory name failed.");
    return nullptr;
  }
  name[length] = 0;
  std::string text(name, length);
  AbstractFactory* factory = find_factory(text);
  // A name without a factory takes its place as null; otherwise the ids of all later names would
  // be off by one.
  m_factories.push_back(factory);
  if (!factory && report_missing) {
    LogLine line = log_io_warning().begin_line();
    if (line.active()) {
      line << "`" << text << "' factory not found.";
      line.end();
    }
  }
  return factory;
}

AbstractFactory* BasicRegistry::factory_by_id(uint32_t id) const {
  if (id == 0 || id > m_factories.size()) return nullptr;
  return m_factories[id - 1];
}

void BasicRegistry::report_invalid_factory_id(IStream& in, uint32_t id) {
  auto count = static_cast<uint32_t>(m_factories.size());
  // Logged before set_state, which may throw.
  LogLine line = log_io_error().begin_line();
  if (line.active()) {
    line << "Invalid factory id (" << id << ") while loading object. There are " << count
         << " factories loaded at the time.";
    line.end();
  }
  InvalidFactoryIdError error(id, count);
  in.set_state(Stream::failbit, &error);
}

}  // namespace varok::io
