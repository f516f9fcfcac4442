/*
 * Writes counted handles and shared pointers in one stream form, an object record followed by a
 * 4-byte count record, and keeps the per-stream registry behind the shared ones. A shared pointer
 * has no count block to write, so written_count lends each object a zero whose address stands for
 * it. Clearing the registry releases the objects it kept alive and lets the zeros be handed out
 * again.
 */
#include "src/varok/PtrRefs.h"

namespace varok {

const void* PtrRefs::count_block_kind() {
  // Only the address matters: it is the same for every handle type.
  static const char kind = 0;
  return &kind;
}

namespace io {

namespace stream {

BoostRegistry::~BoostRegistry() { clear(); }

void BoostRegistry::clear() {
  // Releasing may destroy objects whose destructors release further handles: empty the tables
  // before anything is released.
  auto entries = std::move(m_entries);
  // A moved-from map is not guaranteed to be empty.
  m_entries.clear();
  std::vector<std::shared_ptr<void>> written;
  written.swap(m_written);
  m_written_counts.clear();
  m_zeros_used = 0;
  entries.clear();
  written.clear();
  if (m_written.empty()) m_written.swap(written);
}

const int32_t* BoostRegistry::written_count(const std::shared_ptr<void>& shared) {
  bool fresh = false;
  const int32_t*& count = m_written_counts.find_or_add(shared.get(), nullptr, fresh);
  if (!fresh) return count;
  // With 4096 zeros per chunk, the 4097th object finds m_zeros_used at 4096, adds a second chunk
  // and gets its index 0.
  if (m_zeros_used == m_zeros.size() * zeros_per_chunk)
    m_zeros.push_back(std::make_unique<const Zero[]>(zeros_per_chunk));
  count = &m_zeros[m_zeros_used / zeros_per_chunk][m_zeros_used % zeros_per_chunk].count;
  ++m_zeros_used;
  m_written.push_back(shared);
  return count;
}

PtrRefsHandle<void> BoostRegistry::find(const void* address) const {
  auto it = m_entries.find(address);
  return it != m_entries.end() ? it->second.handle : PtrRefsHandle<void>();
}

std::shared_ptr<void> BoostRegistry::find_shared(const void* address) const {
  auto it = m_entries.find(address);
  return it != m_entries.end() ? it->second.shared : std::shared_ptr<void>();
}

void BoostRegistry::add(const std::shared_ptr<void>& shared, const PtrRefsHandle<void>& handle) {
  Entry& entry = m_entries[shared.get()];
  entry.shared = shared;
  entry.handle = handle;
}

}  // namespace stream

void write_counted_as(OStream& out, const Object* object, const char* type_name, const int32_t* zero_count) {
  out.write_object(object, type_name);
  out.write_shared_block(zero_count, sizeof(int32_t), "long");
}

void write_counted(OStream& out, const Object* object, const char* type_name, PtrRefs* block) {
  if (!block) {
    write_counted_as(out, object, type_name, nullptr);
    return;
  }
  out.write_object(object, type_name);
  // The count is stored as 0: a reader counts the handles it reads.
  struct Restore {
    PtrRefs* block;
    int32_t count;
    ~Restore() { block->m_use_count = count; }
  } restore{block, block->m_use_count};
  // Releasing a handle of this block while the count is 0 would dispose of the object, so the
  // object's own record is written before this. Restore puts the count back even when the write
  // throws.
  block->m_use_count = 0;
  out.write_shared_block(block->use_count_address(), sizeof(int32_t), "long");
}

}  // namespace io
}  // namespace varok
