#pragma once
// Counted ownership of heap objects that must be shared and persisted. A handle is the object
// and a count block; copies share the block, the last strong holder disposes of the object and
// the last holder of any kind frees the block. Because the block has an identity of its own, a
// stream stores which handles shared one block and restores exactly that sharing. Counts are
// plain integers: a handle and all that share its block belong to one thread at a time.
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "src/varok/AbstractFactory.h"
#include "src/varok/AddressMap.h"
#include "src/varok/Stream.h"

namespace varok {

// The full address of an object: the same for every base through which it is seen.
template <class T>
const void* full_address(const T* object) {
  if constexpr (std::is_polymorphic_v<T>) {
    return object ? dynamic_cast<const void*>(object) : nullptr;
  } else {
    return object;
  }
}

struct PtrRefsData {
  int32_t m_use_count;   // strong holders
  int32_t m_weak_count;  // strong holders plus any other holders of the block
};

// The count block.
class PtrRefs : public PtrRefsData {
 public:
  PtrRefs(int32_t use_count, int32_t weak_count) : PtrRefsData{use_count, weak_count} {}
  PtrRefs(const PtrRefs&) = delete;
  PtrRefs& operator=(const PtrRefs&) = delete;

  // Destroys the object.
  virtual void dispose() = 0;
  // Deletes the block itself.
  virtual void destroy() { delete this; }
  virtual ~PtrRefs() = default;
  // The full address of the object held, null once disposed of (or detached).
  virtual const void* identity() const = 0;
  // Lets go of the object without destroying it.
  virtual void detach() = 0;

  int32_t use_count() const { return m_use_count; }
  int32_t weak_count() const { return m_weak_count; }
  void add_ref() {
    ++m_use_count;
    ++m_weak_count;
  }
  void release() {
    if (--m_use_count <= 0) dispose();
    if (--m_weak_count <= 0) destroy();
  }
  void add_weak() { ++m_weak_count; }
  void release_weak() {
    if (--m_weak_count <= 0) destroy();
  }
  // Frees a block that no handle holds yet, leaving its object alone.
  void discard() {
    detach();
    destroy();
  }
  // Lets go of one strong hold; when it was the last one the object is let go of, not
  // destroyed (its owner is then whoever holds it otherwise).
  void release_keeping_object() {
    if (m_use_count <= 1) detach();
    release();
  }

  // The part a stream reads and writes.
  int32_t* use_count_address() { return &m_use_count; }
  static PtrRefs* from_use_count(void* count) {
    return static_cast<PtrRefs*>(reinterpret_cast<PtrRefsData*>(count));
  }
  // The block kind shared by every count-block factory.
  static const void* count_block_kind();
};

template <class T>
struct CheckedDeleter {
  void operator()(T* object) const {
    static_assert(sizeof(T) > 0, "cannot delete an incomplete type");
    delete object;
  }
};

template <class T, class Deleter = CheckedDeleter<T>>
class PtrRefsImpl final : public PtrRefs {
 public:
  PtrRefsImpl(T* object, int32_t use_count, int32_t weak_count)
      : PtrRefs(use_count, weak_count), m_object(object) {}

  void dispose() override {
    // Cleared first: the object's destructor may release a handle to itself.
    T* object = m_object;
    m_object = nullptr;
    if (object) Deleter()(object);
  }
  const void* identity() const override { return full_address(m_object); }
  void detach() override { m_object = nullptr; }
  T* object() const { return m_object; }

 private:
  T* m_object;
};

// A block that holds a std::shared_ptr instead of owning the object: how shared pointers are
// written as counted handles without a second owner.
template <class T>
class PtrRefsShared final : public PtrRefs {
 public:
  explicit PtrRefsShared(std::shared_ptr<T> object)
      : PtrRefs(1, 1), m_object(std::move(object)) {}
  void dispose() override { m_object.reset(); }
  const void* identity() const override { return full_address(m_object.get()); }
  void detach() override { m_object.reset(); }

 private:
  std::shared_ptr<T> m_object;
};

// The counted handle.
template <class T>
class PtrRefsHandle {
 public:
  using element_type = T;
  // Two keys in a stream.
  static constexpr size_t min_stored_size = 8;

  PtrRefsHandle() noexcept = default;
  // A new block (counts 1 and 1) for a new object; none gives an empty handle.
  explicit PtrRefsHandle(T* object) {
    if (object) {
      m_refs = new PtrRefsImpl<T>(object, 1, 1);
      m_object = object;
    }
  }
  // Holds the object with an existing block, which counts the handle.
  PtrRefsHandle(T* object, PtrRefs* refs) { assign(object, refs); }
  PtrRefsHandle(const PtrRefsHandle& other) noexcept : m_object(other.m_object), m_refs(other.m_refs) {
    if (m_refs) m_refs->add_ref();
  }
  PtrRefsHandle(PtrRefsHandle&& other) noexcept
      : m_object(std::exchange(other.m_object, nullptr)), m_refs(std::exchange(other.m_refs, nullptr)) {}
  template <class U>
    requires std::convertible_to<U*, T*>
  PtrRefsHandle(const PtrRefsHandle<U>& other) noexcept  // NOLINT(google-explicit-constructor)
      : m_object(other.m_object), m_refs(other.m_refs) {
    if (m_refs) m_refs->add_ref();
  }
  template <class U>
    requires std::convertible_to<U*, T*>
  PtrRefsHandle(PtrRefsHandle<U>&& other) noexcept  // NOLINT(google-explicit-constructor)
      : m_object(std::exchange(other.m_object, nullptr)), m_refs(std::exchange(other.m_refs, nullptr)) {}
  PtrRefsHandle& operator=(PtrRefsHandle other) noexcept {
    swap(other);
    return *this;
  }
  ~PtrRefsHandle() { release(); }

  // Takes over a block made for this holder (its counts already include it).
  static PtrRefsHandle adopt(T* object, PtrRefs* refs) {
    PtrRefsHandle handle;
    handle.m_object = object;
    handle.m_refs = refs;
    return handle;
  }

  // Lets go: the last strong holder disposes of the object, the last holder frees the block.
  void release() {
    // The fields are cleared first: disposing may run code that looks at this handle.
    PtrRefs* refs = std::exchange(m_refs, nullptr);
    m_object = nullptr;
    if (refs) refs->release();
  }
  void reset() { release(); }
  void reset(T* object) { *this = PtrRefsHandle(object); }
  // Holds `object` with `refs` (which then counts this handle) or, without a block, with a new
  // one. Holding the object already held changes nothing.
  void assign(T* object, PtrRefs* refs) {
    if (object == m_object) return;
    release();
    if (!object) return;
    if (refs) {
      refs->add_ref();
    } else {
      refs = new PtrRefsImpl<T>(object, 1, 1);
    }
    m_object = object;
    m_refs = refs;
  }

  T* get() const noexcept { return m_object; }
  T* operator->() const noexcept { return m_object; }
  std::add_lvalue_reference_t<T> operator*() const noexcept
    requires(!std::is_void_v<T>)
  {
    return *m_object;
  }
  explicit operator bool() const noexcept { return m_object != nullptr; }
  PtrRefs* refs() const noexcept { return m_refs; }
  int32_t use_count() const noexcept { return m_refs ? m_refs->use_count() : 0; }

  void swap(PtrRefsHandle& other) noexcept {
    std::swap(m_object, other.m_object);
    std::swap(m_refs, other.m_refs);
  }

  template <class U>
  friend class PtrRefsHandle;
  template <class A, class B>
  friend PtrRefsHandle<A> dynamic_handle_cast(const PtrRefsHandle<B>& handle);
  template <class A, class B>
  friend PtrRefsHandle<A> static_handle_cast(const PtrRefsHandle<B>& handle);

 private:
  T* m_object = nullptr;
  PtrRefs* m_refs = nullptr;
};

template <class T, class U>
bool operator==(const PtrRefsHandle<T>& a, const PtrRefsHandle<U>& b) {
  return a.get() == b.get();
}

// A handle of the same block for the object seen as A; empty when it is not an A.
template <class A, class B>
PtrRefsHandle<A> dynamic_handle_cast(const PtrRefsHandle<B>& handle) {
  A* object = dynamic_cast<A*>(handle.get());
  return object ? PtrRefsHandle<A>(object, handle.refs()) : PtrRefsHandle<A>();
}
template <class A, class B>
PtrRefsHandle<A> static_handle_cast(const PtrRefsHandle<B>& handle) {
  A* object = static_cast<A*>(handle.get());
  return object ? PtrRefsHandle<A>(object, handle.refs()) : PtrRefsHandle<A>();
}

template <class T, class... Args>
PtrRefsHandle<T> make_refs(Args&&... args) {
  return PtrRefsHandle<T>(new T(std::forward<Args>(args)...));
}

// Makes the count block of a handle being read, for the object read just before it. Never
// registered: it lives for the one read.
template <class T>
class RefsIoFactory final : public AbstractFactory {
 public:
  explicit RefsIoFactory(T* object) : m_object(object) {}

  void* allocate() override { return ::operator new(sizeof(PtrRefsImpl<T>)); }
  // The address of the new block's use count (both counts 0).
  void* create() override { return (new PtrRefsImpl<T>(m_object, 0, 0))->use_count_address(); }
  // Frees a block that no handle took, leaving the object to whoever holds it.
  void destroy(void* count) override {
    if (count) PtrRefs::from_use_count(count)->discard();
  }
  void uninitialized_copy(void* /*storage*/, const void* /*source*/) override {
    throw_factory_exception(
        "v::Factory::uninitialized_copy(): The factory does not support this method.");
  }
  size_t block_size() const override { return sizeof(int32_t); }
  const void* block_kind() const override { return PtrRefs::count_block_kind(); }

 private:
  T* m_object;
};

namespace io {

// Objects read for weak pointers, kept alive as long as the stream.
class ObjectMap : public std::set<std::shared_ptr<void>> {};

namespace stream {

// One identity per stream for each object read or written through a std::shared_ptr: its
// shared pointer and the counted handle that stands for it in the stream.
class BoostRegistry {
 public:
  BoostRegistry() = default;
  BoostRegistry(const BoostRegistry&) = delete;
  BoostRegistry& operator=(const BoostRegistry&) = delete;
  virtual ~BoostRegistry();

  // Copies of the entry's holders for the full address, or empty ones.
  PtrRefsHandle<void> find(const void* address) const;
  std::shared_ptr<void> find_shared(const void* address) const;
  // Stores both under the address the shared pointer holds, replacing an earlier entry.
  void add(const std::shared_ptr<void>& shared, const PtrRefsHandle<void>& handle);

  // Writing: the count that stands in the stream for the object the shared pointer holds (its
  // full address), the same for every shared pointer of it and always 0. The registry keeps the
  // object alive, so that its address names no other object while the stream lives.
  const int32_t* written_count(const std::shared_ptr<void>& shared);

  // Releases every object held, keeping the tables for the stream's next use.
  void clear();

 private:
  struct Entry {
    std::shared_ptr<void> shared;
    PtrRefsHandle<void> handle;
  };
  static constexpr size_t zeros_per_chunk = 4096;
  // A count apart from its neighbours by an object's least size, as the written keys expect.
  struct alignas(16) Zero {
    int32_t count = 0;
  };

  std::unordered_map<const void*, Entry> m_entries;
  // The written counts: zeros in chunks that never move, handed out in turn.
  AddressMap<const int32_t*> m_written_counts;
  std::vector<std::unique_ptr<const Zero[]>> m_zeros;
  size_t m_zeros_used = 0;
  std::vector<std::shared_ptr<void>> m_written;
};

}  // namespace stream

// The stream form of a counted handle: an object record, then a raw block record of the use
// count ("long", 4 bytes, stored as 0). An empty handle is two zero keys.
void write_counted(OStream& out, const Object* object, const char* type_name, PtrRefs* block);
// The same with the count block given by the 0 that stands for it.
void write_counted_as(OStream& out, const Object* object, const char* type_name, const int32_t* zero_count);

template <class T>
  requires std::derived_from<T, Object>
void write_value(OStream& out, const PtrRefsHandle<T>& handle) {
  const T* object = handle.get();
  write_counted(out, object, object ? type_name_of_object(*object) : type_name<T>(),
                handle.refs());
}

// Reads a counted handle. Handles that shared a block when written share one block again. On a
// damaged stream the handle still ends up the one owner of an object nobody else holds, so
// that nothing is freed twice or lost.
template <class T>
  requires std::derived_from<T, Object>
void read_value(IStream& in, PtrRefsHandle<T>& handle) {
  T* object = read_ptr<T>(in);
  const void* identity = full_address(object);
  auto adopt = [&](PtrRefs* block) {
    if (!block && object) block = in.shared_block_of(identity);
    handle.assign(object, block);
    if (object && !in.shared_block_of(identity)) in.note_shared_block(identity, handle.refs());
  };
  RefsIoFactory<T> factory(object);
  PtrRefs* block = nullptr;
  try {
    block = in.read_count_block(factory, identity);
  } catch (...) {
    adopt(nullptr);
    throw;
  }
  adopt(block);
}

template <class T>
  requires std::derived_from<T, Object>
void write_value(OStream& out, const std::shared_ptr<T>& shared) {
  if (!shared) {
    write_counted(out, nullptr, type_name<T>(), nullptr);
    return;
  }
  const void* address = full_address(shared.get());
  const int32_t* count = out.boost_registry().written_count(std::shared_ptr<void>(shared, const_cast<void*>(address)));
  write_counted_as(out, shared.get(), type_name_of_object(*shared), count);
}

// All shared pointers read for one object share one count; the object lives while either they
// or the counted handles read for it are held, and is destroyed once.
template <class T>
  requires std::derived_from<T, Object>
void read_value(IStream& in, std::shared_ptr<T>& shared) {
  PtrRefsHandle<T> handle;
  read_value(in, handle);
  if (!handle) {
    shared.reset();
    return;
  }
  stream::BoostRegistry& registry = in.boost_registry();
  const void* address = full_address(handle.get());
  if (std::shared_ptr<void> existing = registry.find_shared(address)) {
    shared = std::shared_ptr<T>(existing, handle.get());
    return;
  }
  std::shared_ptr<T> made(handle.get(), [keep = handle](T*) mutable { keep.reset(); });
  registry.add(std::shared_ptr<void>(made, const_cast<void*>(address)), PtrRefsHandle<void>(handle));
  shared = std::move(made);
}

template <class T>
  requires std::derived_from<T, Object>
void write_value(OStream& out, const std::weak_ptr<T>& weak) {
  write_value(out, weak.lock());
}

// The object is kept alive by the stream at least as long as the stream lives.
template <class T>
  requires std::derived_from<T, Object>
void read_value(IStream& in, std::weak_ptr<T>& weak) {
  std::shared_ptr<T> shared;
  read_value(in, shared);
  if (shared) {
    in.object_map().insert(std::shared_ptr<void>(shared, const_cast<void*>(full_address(shared.get()))));
  }
  weak = shared;
}

}  // namespace io

// Deep copies of stream objects (their classes' copy constructors call these for members).
// Inside a running deep copy an object already copied gives its copy, so shared structure stays
// shared and cycles end; otherwise a context is made for this one copy.
template <class T>
  requires std::derived_from<T, io::Object>
T* clone_ptr(const T* source) {
  if (!source) return nullptr;
  const void* full = full_address(source);
  const char* name = io::type_name_of_object(*source);
  AbstractFactory* factory = nullptr;
  void* copy = nullptr;
  if (CopyContext* running = current_copy_context()) {
    copy = clone_object_in(full, name, *running, &factory);
  } else {
    copy = clone_object(full, name, &factory);
  }
  io::Object* object = factory ? factory->as_object(copy) : nullptr;
  // A copy still under construction (a reference back to it) must not be asked for its type.
  return static_cast<T*>(object);
}

template <class T>
  requires std::derived_from<T, io::Object>
PtrRefsHandle<T> clone_shared(const PtrRefsHandle<T>& source) {
  if (!source) return {};
  std::optional<CopyContext> own;
  CopyContext* context = current_copy_context();
  if (!context) context = &own.emplace();
  const void* full = full_address(source.get());
  auto [object, block] = context->shared_copy(full);
  if (block) return PtrRefsHandle<T>(static_cast<T*>(object), block);
  PtrRefsHandle<T> copy(clone_ptr(source.get()));
  context->record(full, copy.get(), copy.refs());
  return copy;
}

}  // namespace varok
