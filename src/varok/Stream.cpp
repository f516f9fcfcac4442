/*
 * Moves values, strings, objects and raw blocks between a stream buffer and memory in
 * little-endian form, and keeps failures in state bits that throw when the exception mask names
 * them. Objects and blocks start with a key from the registry, which decides whether a body
 * follows; a body may read or write further objects through the same stream. While reading, a Book
 * notes the keys and count blocks registered, so that discard can undo an object, after which no
 * more objects are read until the maps are cleared. read_header replaces the registry, so it must
 * run before objects are read.
 */
#include "src/varok/Stream.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <streambuf>
#include <vector>

#include "platform/Debug.h"
#include "src/varok/AddressMap.h"
#include "src/varok/Allocator.h"
#include "src/varok/FileBuf.h"
#include "src/varok/Log.h"
#include "src/varok/MemBuf.h"
#include "src/varok/PtrRefs.h"
#include "src/varok/Registry1.h"
#include "src/varok/Registry2.h"

namespace varok::io {

namespace {

// Storage for data whose size a buffer cannot tell grows by at most this much per step, so that
// a damaged count costs no more memory than the bytes that really arrive.
constexpr size_t blind_chunk = 64 * 1024;

// The fewest bytes a record that registers a key takes: the key and a factory id.
constexpr size_t min_keyed_record = 8;

void stream_log_text(LogCategory& category, std::string_view text) {
  LogLine line = category.begin_line();
  if (!line.active()) return;
  line << text;
  line.end();
}

// The trace of written objects goes to a sink without a file; it costs nothing unless someone
// gives that sink somewhere to write.
void trace_object(const char* type_name) {
  LogLine line = log_discarding_information().begin_line();
  // Tested before the tag is built, so an inactive sink costs no string. Angle brackets, as in
  // template names, are escaped because the line is itself written as a tag.
  if (!line.active()) return;
  std::string tag;
  for (const char* c = type_name ? type_name : ""; *c; ++c) {
    if (*c == '<') {
      tag += "&lt;";
    } else if (*c == '>') {
      tag += "&gt;";
    } else {
      tag += *c;
    }
  }
  line << "<object tag=\"" << tag << "\">";
  line.end();
}

void trace_text(const char* text) { stream_log_text(log_discarding_information(), text); }

std::string number(uint64_t n) { return std::to_string(n); }

// The bookkeeping that a stream lets go of is kept for the next stream, one of each kind: its
// tables are then grown and in memory already, where new ones cost their growth and fresh pages
// again for every save, snapshot and level state (on a virtual machine a fresh page can cost
// more than the values written into it). Tables beyond `max_kept_bytes` are let go. The slot is
// never destroyed, so that a stream destroyed by a static destructor still finds it.
constexpr size_t max_kept_bytes = 4 << 20;

template <class T>
class Spare {
 public:
  // The kept one, or null.
  static T* take() {
    Spare& spare = instance();
    std::lock_guard<std::mutex> hold(spare.m_lock);
    // Takes the pointer out under the lock, so two streams never get the same one. The taker owns
    // it; null tells it to make its own.
    return std::exchange(spare.m_kept, nullptr);
  }
  // Keeps `used` (emptied by the caller) when nothing is kept; deletes it otherwise.
  static void give(T* used) {
    if (used->table_bytes() <= max_kept_bytes) {
      Spare& spare = instance();
      std::lock_guard<std::mutex> hold(spare.m_lock);
      if (!spare.m_kept) {
        spare.m_kept = used;
        return;
      }
    }
    // Reached when the tables are too large or one is kept already. The lock is released by now,
    // so the destructor runs outside it.
    delete used;
  }

 private:
  static Spare& instance() {
    static auto* spare = new Spare;
    return *spare;
  }

  std::mutex m_lock;
  T* m_kept = nullptr;
};

void let_go_of_owned(Registry* registry) {
  // Only use_default_registry makes registries that a stream owns.
  auto* own = static_cast<Registry2*>(registry);
  // The reset must come before giving it away: old keys would otherwise resolve to this stream's
  // objects in the next one.
  own->reset();
  Spare<Registry2>::give(own);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Failure and Stream::Error

Failure::Failure(const char* text) : Exception(text && *text ? text : "i/o error") {}

Failure::Failure(const ErrorInfo& info) : Exception(info) {}

Stream::Error::Error(int code, const Stream& stream, const char* text, const ErrorInfo* inner)
    : ErrorInfo(text, inner), m_code(code), m_stream(stream) {}

// Joins the text for the code, the buffer's own error and the base text, in that order. n is the
// length so far and stays below size, so there is room for the terminator.
size_t Stream::Error::format(char* buffer, size_t size) const {
  static const char* const texts[] = {"",
                                      "reading rw1 header failed",
                                      "g1rw streams packed with dkpack are not supported",
                                      "Encrypted g1rw streams are not supported",
                                      "Unknown g1rw stream packer type",
                                      "z_uncompress() failed while opening g1rw stream"};
  if (!buffer || size == 0) return 0;
  size_t n = 0;
  buffer[0] = 0;
  auto put = [&](const char* text) {
    if (n + 1 >= size) return;
    int written = std::snprintf(buffer + n, size - n, "%s", text);
    // snprintf reports the uncut length. With 10 bytes left and a text of 30 characters, n grows
    // by 9.
    if (written > 0) n += std::min(static_cast<size_t>(written), size - n - 1);
  };
  if (m_code != 0) {
    put(" ");
    put(m_code >= 1 && m_code <= 5 ? texts[m_code] : "");
  }
  if (const StreamBufEx* ex = m_stream.buffer_ex()) {
    if (const ErrorInfo* own = ex->error_info()) {
      if (n + 1 < size) n += own->format(buffer + n, size - n);
    }
  }
  if (n + 1 < size) n += format_base(buffer + n, size - n);
  return n;
}

// ---------------------------------------------------------------------------------------------
// Stream

Stream::Stream() = default;

// The derived part is gone by now, so on_clear_maps can no longer reach the Book; ~IStream
// releases it itself. A registry that was passed in is left alone.
Stream::~Stream() {
  delete m_boost_registry;
  delete m_object_map;
  if (m_owns_registry) let_go_of_owned(m_registry);
}

void Stream::init(std::streambuf* buffer, Registry* registry) {
  // Runs while the old registry is still attached, because clear_maps resets it.
  clear_maps();
  if (m_owns_registry) let_go_of_owned(m_registry);
  m_registry = registry;
  m_owns_registry = false;
  set_buffer(buffer);
  // Assigned directly, so a null buffer marks the stream bad without throwing here.
  m_state = buffer ? 0 : badbit;
  m_exceptions = default_exceptions;
  m_flags = object_lengths;
}

// The casts are done once per buffer: m_memory opens the direct paths for memory, m_buffer_ex
// tells the bytes left and the buffer's error. Both are null for a plain streambuf. The state is
// not changed.
std::streambuf* Stream::set_buffer(std::streambuf* buffer) {
  std::streambuf* previous = m_buffer;
  m_buffer = buffer;
  m_buffer_ex = dynamic_cast<StreamBufEx*>(buffer);
  m_memory = dynamic_cast<MemBuf*>(buffer);
  return previous;
}

void Stream::set_registry(Registry* registry) {
  // Setting the same registry again keeps its keys. A different one drops the maps, since keys
  // have a meaning only within one registry.
  if (registry == m_registry) return;
  clear_maps();
  if (m_owns_registry) let_go_of_owned(m_registry);
  m_registry = registry;
  m_owns_registry = false;
}

// The object and block calls start with this. A registry that is already there is kept, so the
// default one comes in only when none was set.
void Stream::use_default_registry() {
  if (m_registry) return;
  m_registry = Spare<Registry2>::take();
  if (!m_registry) m_registry = new Registry2;
  m_owns_registry = true;
}

// Bits are only added, and badbit joins whenever there is no buffer. The whole state is tested
// against the mask, so a call can also throw for a bit set earlier.
void Stream::set_state(uint32_t bits, const ErrorInfo* description) {
  m_state |= bits | (m_buffer ? 0 : badbit);
  if (m_state & m_exceptions) throw_failure_(description);
}

// Replaces the state instead of adding to it. Without a buffer even clear(0) leaves badbit, and
// may throw for it.
void Stream::clear(uint32_t state) {
  m_state = state | (m_buffer ? 0 : badbit);
  if (m_state & m_exceptions) throw_failure_();
}

void Stream::set_exceptions(uint32_t mask) {
  m_exceptions = mask;
  if (!m_buffer) m_state |= badbit;
  // A bit that is already set throws at once when the new mask names it.
  if (m_state & m_exceptions) throw_failure_();
}

std::string Stream::description() const {
  if (m_buffer_ex) return m_buffer_ex->name();
  if (m_buffer) {
    const char* type = find_type_name(typeid(*m_buffer));
    if (*type) return type;
  }
  return m_name;
}

stream::BoostRegistry& Stream::boost_registry() {
  if (!m_boost_registry) m_boost_registry = new stream::BoostRegistry;
  return *m_boost_registry;
}

ObjectMap& Stream::object_map() {
  if (!m_object_map) m_object_map = new ObjectMap;
  return *m_object_map;
}

void Stream::clear_maps() {
  // Releasing may destroy objects; the stream is consistent before that happens.
  stream::BoostRegistry* shared = std::exchange(m_boost_registry, nullptr);
  ObjectMap* objects = std::exchange(m_object_map, nullptr);
  // The registry forgets its keys before anything is released, so that no key leads to an object
  // destroyed below.
  if (m_registry) m_registry->reset();
  on_clear_maps();
  if (shared) {
    // Its tables serve the stream again, unless releasing made a new one meanwhile.
    shared->clear();
    if (m_boost_registry) {
      delete shared;
    } else {
      m_boost_registry = shared;
    }
  }
  delete objects;
}

void Stream::throw_failure_(const ErrorInfo* info) {
  TextualErrorInfo io_error("i/o error");
  const ErrorInfo* inner = info ? info : &io_error;
  std::string context;
  // An error with a text of its own needs no context. Otherwise the stream's description becomes
  // the outer text, unless that is empty too.
  bool own_text = inner->text() && *inner->text();
  if (!own_text) context = description();
  ErrorInfo outer(own_text || context.empty() ? nullptr : context.c_str(), inner);
  Failure failure(outer);
  if (report_at(SourcePlace{"..\\src\\varok\\stream", 75, "varok::io::Stream::throw_failure_"},
                failure)) {
    platform::debug_break();
  }
  throw failure;
}

// Returns normally when the mask does not name the state, so callers must still leave with a
// failure value of their own.
void Stream::fail_corrupt(const std::string& text) {
  stream_log_text(log_io_error(), text);
  TextualErrorInfo info(text.c_str());
  set_state(failbit, &info);
}

// ---------------------------------------------------------------------------------------------
// IStream

// What an input stream remembers beside its registry: the keys and shared blocks registered
// while an object is being read (so that a body that fails can be undone), and the count block
// of every object read through a shared reference (so that a damaged stream cannot give one
// object two owners).
struct IStream::Book {
  // An object whose body is being read, and the hold the stream keeps on its count block
  // meanwhile: handles read inside the body that are dropped again (a failing child, a
  // temporary that unwinds) must not destroy it halfway.
  struct InProgress {
    const void* identity;
    // Null until a count block for this identity is noted during the body; then it holds one
    // counted reference, dropped when the body ends.
    PtrRefs* pin;
  };

  // The keys registered, as runs of consecutive keys: a writer gives them in turn, so a whole
  // stream is usually one run.
  struct KeyRun {
    uint32_t first;
    uint32_t count;
  };
  std::vector<KeyRun> key_runs;
  size_t key_count = 0;
  // Identities in the order in which their blocks were noted. A Mark keeps the length of this
  // list, so discard can tell what came after it.
  std::vector<const void*> owners;
  // The count block by its object's full address; a null block was taken out again.
  AddressMap<PtrRefs*> blocks;
  std::vector<InProgress> in_progress;
  // Set by discard, cleared by release; while it is set, read_object and read_shared_block refuse.
  bool broken = false;

  Book() = default;
  Book(const Book&) = delete;
  Book& operator=(const Book&) = delete;
  ~Book() { release(); }

  size_t table_bytes() const {
    return blocks.table_bytes() + key_runs.capacity() * sizeof(KeyRun) +
           owners.capacity() * sizeof(const void*) + in_progress.capacity() * sizeof(InProgress);
  }

  // The blocks are swapped out first, because releasing one may note another in this Book while
  // the walk is under way. in_progress is left alone, as it belongs to reads still running.
  void release() {
    AddressMap<PtrRefs*> held;
    held.swap(blocks);
    clear_keys();
    owners.clear();
    broken = false;
    held.for_each([](const void*, PtrRefs* block) {
      if (block) block->release_weak();
    });
    // The table serves the stream again, unless releasing noted a block meanwhile.
    held.clear();
    if (blocks.size() == 0) blocks.swap(held);
  }

  void add_key(uint32_t key) {
    if (!key_runs.empty()) {
      KeyRun& last = key_runs.back();
      // Keys 2, 3, 4, 9 give the runs (2, 3) and (9, 1). The sum is taken in 64 bits, so a run
      // that ends at 4294967295 does not wrap round to accept key 0.
      if (uint64_t{last.first} + last.count == key && last.count != UINT32_MAX) {
        ++last.count;
        ++key_count;
        return;
      }
    }
    key_runs.push_back(KeyRun{key, 1});
    ++key_count;
  }

  // Calls forget(key) for every key after the first `kept`, latest first, and drops them.
  template <class F>
  void drop_keys_after(size_t kept, F forget) {
    while (key_count > kept) {
      KeyRun& last = key_runs.back();
      // With runs (20, 3) last, 8 keys in all and 6 to keep, drop is 2: keys 22 and 21 are
      // forgotten and 20 stays.
      const auto drop = static_cast<uint32_t>(std::min<size_t>(last.count, key_count - kept));
      for (uint32_t i = last.count; i > last.count - drop; --i) forget(last.first + (i - 1));
      last.count -= drop;
      key_count -= drop;
      if (last.count == 0) key_runs.pop_back();
    }
  }

  void clear_keys() {
    key_runs.clear();
    key_count = 0;
  }

  // Searches from the innermost object outwards. One reference per object is enough, so an entry
  // that already has a pin is left as it is, and an identity that is not being read gets none.
  void pin(const void* identity, PtrRefs* block) {
    for (auto it = in_progress.rbegin(); it != in_progress.rend(); ++it) {
      if (it->identity != identity) continue;
      if (!it->pin) {
        block->add_ref();
        it->pin = block;
      }
      return;
    }
  }
};

IStream::IStream() = default;

IStream::IStream(std::streambuf* buffer) { init(buffer); }

IStream::~IStream() {
  if (Book* book = std::exchange(m_book, nullptr)) {
    // The Book must be empty before Spare keeps it, as the next stream takes it over with its
    // tables.
    book->release();
    book->in_progress.clear();
    Spare<Book>::give(book);
  }
  // The legacy registry is owned through its own pointer. It is detached first, so the base
  // destructor is not left with a pointer to a deleted registry.
  if (m_registry == m_legacy_registry) m_registry = nullptr;
  delete m_legacy_registry;
}

void IStream::on_clear_maps() {
  // The next registration then estimates the table size anew from the bytes left at that time.
  m_keys_expected = false;
  if (m_book) m_book->release();
}

IStream::Book& IStream::book() {
  if (!m_book) m_book = Spare<Book>::take();
  if (!m_book) m_book = new Book;
  return *m_book;
}

// A point to roll back to: the number of keys and owners noted so far. It holds within one
// top-level read, as both lists are emptied at its end.
IStream::Mark IStream::mark() {
  Book& b = book();
  return Mark{b.key_count, b.owners.size()};
}

void IStream::end_top_level_read() {
  // Depth 0 means that no body is being read, so nothing noted can be rolled back any more and the
  // lists need not grow with the stream. The blocks stay, since later references may still need
  // them.
  if (m_depth == 0 && m_book) {
    m_book->clear_keys();
    m_book->owners.clear();
  }
}

// Clearing the state bits is not enough to go on after a discard; the mark goes away only when the
// maps are cleared.
bool IStream::refuse_when_broken() {
  if (!m_book || !m_book->broken) return false;
  set_state(failbit);
  return true;
}

void IStream::register_loaded(const Loaded& loaded, uint32_t key) {
  use_default_registry();
  if (!m_keys_expected) {
    // Every key read came in a record of at least a key and a factory id, and a shared object
    // in two (its own and its count's). Set aside, the tables are not copied as they grow.
    m_keys_expected = true;
    const int64_t left = bytes_left();
    if (left > 0) {
      // With 800 bytes left this expects 101 keys and sets aside room for 50 owners.
      const size_t keys = std::min(static_cast<size_t>(left) / min_keyed_record + 1, BasicRegistry::max_expected_keys);
      m_registry->expect_keys(keys);
      book().owners.reserve(keys / 2);
    }
  }
  m_registry->register_loaded(loaded, key);
  // The registry keeps nothing for key 1, so there is nothing to undo for it.
  if (key != 1) book().add_key(key);
}

// Undoes what was registered since the mark and destroys the object. Keys and count blocks go
// first and the storage last, so that no key or block still leads to the object while its
// destructor runs.
void IStream::discard(const Mark& mark, Object* object, void* storage, AbstractFactory& factory) {
  Book& b = book();
  // Both callers take the mark before the object's own key is registered, so that key is forgotten
  // along with those of its children.
  b.drop_keys_after(mark.keys, [this](uint32_t key) { m_registry->forget_loaded(key); });

  // Every block that holds the object lets go of it first: a reference to itself made while
  // it read itself would destroy it a second time when its own destructor drops that
  // reference.
  const void* identity = full_address(object);
  auto in_progress = [&](const void* id) {
    for (const Book::InProgress& entry : b.in_progress) {
      if (entry.identity == id) return true;
    }
    return false;
  };
  for (Book::InProgress& entry : b.in_progress) {
    if (entry.identity == identity && entry.pin) entry.pin->detach();
  }
  if (PtrRefs** own = b.blocks.find(identity); own && *own) {
    // Taken out of the map before it is released, so that a lookup made meanwhile does not find
    // it.
    PtrRefs* block = std::exchange(*own, nullptr);
    block->detach();
    block->release_weak();
  }
  // Blocks noted since the mark belong to objects that go with this one, or that were read
  // before it; objects still being read around it keep theirs, so they stay one block each.
  for (size_t i = mark.owners; i < b.owners.size(); ++i) {
    const void* id = b.owners[i];
    if (id == identity || in_progress(id)) continue;
    PtrRefs** held = b.blocks.find(id);
    if (!held || !*held) continue;
    std::exchange(*held, nullptr)->release_weak();
  }
  // The lists may have been emptied since the mark was taken; the smaller size keeps resize from
  // adding null entries.
  b.owners.resize(std::min(mark.owners, b.owners.size()));
  b.broken = true;
  factory.destroy(storage);
}

void IStream::read_header() {
  int64_t start = tell();
  // Without positions the lengths of bodies cannot be checked, so they are switched off unless the
  // header's flags bring them back.
  if (start == -1) m_flags &= ~object_lengths;
  Registry* legacy = std::exchange(m_legacy_registry, nullptr);
  // Resets and detaches the old registry, which makes it possible to delete a legacy one on the
  // next line.
  set_registry(nullptr);
  delete legacy;

  // The probe may only throw for a missing buffer: a short or empty file is a legacy stream.
  uint32_t saved_state = m_state;
  uint32_t saved_exceptions = m_exceptions;
  m_exceptions = badbit;
  unsigned char probe[4] = {};
  bool probed = false;
  try {
    probed = read_sentry() && read_bytes(probe, 4);
  } catch (...) {
    // The narrowed mask must not outlive the probe, even when the probe throws.
    m_exceptions = saved_exceptions;
    throw;
  }
  m_state = saved_state | (m_buffer ? 0 : badbit);
  m_exceptions = saved_exceptions;

  if (probed && std::memcmp(probe, header_text.data(), 4) == 0) {
    char rest[13];
    size_t got = read_partial(rest, sizeof rest);
    // Nothing came after the first four bytes. read_partial has set failbit, so this ends as a
    // failure and not as a legacy stream.
    if (got == 0) return;
    if (got == sizeof rest && std::memcmp(rest, header_text.data() + 4, sizeof rest) == 0) {
      uint32_t file_flags = read_u32();
      if (!ok()) return;
      // The file decides whether bodies carry lengths, so the stream's own bit is dropped first.
      // Bits in not_from_file are never taken from the file.
      m_flags = (m_flags & ~object_lengths) | (file_flags & ~not_from_file);
      int64_t now = tell();
      // For a readable position this is the 4 + 13 bytes of the mark and the 4 of the flags, 21 in
      // all.
      m_data_start = now >= 0 && start >= 0 ? now - start : 0;
      return;
    }
  }

  // The reads above may have left bits behind, and seek works only while ok() holds.
  clear(0);
  m_legacy_registry = new Registry1;
  set_registry(m_legacy_registry);
  m_flags &= ~object_lengths;
  m_data_start = 0;
  // A buffer that could not tell its position gives start -1, so it cannot be rewound and ends
  // here as a failure.
  if (seek(start) == -1) {
    TextualErrorInfo info("Failed to open legacy stream.");
    set_state(failbit, &info);
  }
}

bool IStream::read_sentry() {
  // objectbit alone does not stop reading. For other bits failbit is set once more, so each
  // further read can throw again under the mask.
  if (m_state & ~objectbit) {
    set_state(failbit);
    return false;
  }
  if (!m_buffer) {
    set_state(badbit | failbit);
    return false;
  }
  return true;
}

// Does not test the state; callers do that first. Reading 0 bytes succeeds even without a buffer.
bool IStream::read_bytes(void* destination, size_t n) {
  if (n == 0) return true;
  if (m_memory && m_memory->get_in_place(destination, n)) return true;
  if (!m_buffer) {
    set_state(badbit | failbit);
    return false;
  }
  std::streamsize got = 0;
  try {
    // Up to 16 bytes go through a local copy, so a short read leaves the destination as it was. A
    // longer one may leave it partly filled.
    if (n <= 16) {
      char bytes[16];
      got = m_buffer->sgetn(bytes, static_cast<std::streamsize>(n));
      if (got == static_cast<std::streamsize>(n)) std::memcpy(destination, bytes, n);
    } else {
      got = m_buffer->sgetn(static_cast<char*>(destination), static_cast<std::streamsize>(n));
    }
  } catch (...) {
    // Set directly, as set_state could throw a Failure in place of the buffer's own exception.
    m_state |= badbit | failbit;
    throw;
  }
  if (got != static_cast<std::streamsize>(n)) {
    set_state(eofbit | failbit);
    return false;
  }
  return true;
}

size_t IStream::read_partial(void* destination, size_t n) {
  if (!read_sentry()) return 0;
  std::streamsize got = 0;
  try {
    got = m_buffer->sgetn(static_cast<char*>(destination), static_cast<std::streamsize>(n));
  } catch (...) {
    m_state |= badbit | failbit;
    throw;
  }
  if (got < 0) got = 0;
  // Some bytes but too few give eofbit alone, so the caller can use what came; none at all adds
  // failbit.
  if (static_cast<size_t>(got) < n) set_state(got == 0 ? eofbit | failbit : eofbit);
  return static_cast<size_t>(got);
}

template <class T>
T IStream::read_little_endian() {
  // Decodes straight from the memory buffer when it holds enough bytes. Otherwise the general path
  // below runs, which sets the state bits and gives 0 on failure.
  if (m_memory && (m_state & ~objectbit) == 0) {
    if (const char* at = m_memory->take_in_place(sizeof(T))) {
      return detail::from_little_endian<T>(reinterpret_cast<const unsigned char*>(at));
    }
  }
  unsigned char b[sizeof(T)];
  return read_sentry() && read_bytes(b, sizeof(T)) ? detail::from_little_endian<T>(b) : T{};
}

uint8_t IStream::read_u8() { return read_little_endian<uint8_t>(); }
uint16_t IStream::read_u16() { return read_little_endian<uint16_t>(); }
uint32_t IStream::read_u32() { return read_little_endian<uint32_t>(); }
uint64_t IStream::read_u64() { return read_little_endian<uint64_t>(); }
float IStream::read_f32() { return read_little_endian<float>(); }
double IStream::read_f64() { return read_little_endian<double>(); }

namespace {

template <class T>
T checked_field(IStream& in, T value, Range<T> range, const char* what, void (*fail)(IStream&, const std::string&)) {
  // A failed read gives the low bound without a second report. A value outside, such as 12 for 0
  // to 10, fails the stream and comes back as 10 if that does not throw.
  if (!in.ok()) return range.low;
  if (range.contains(value)) return value;
  fail(in, std::string(what) + " " + (std::is_floating_point_v<T> ? std::to_string(static_cast<double>(value))
                                                                   : std::to_string(value)) +
               " is outside " + range_text(range));
  return range.clamp(value);
}

}  // namespace

int32_t IStream::read_i32_in(Range<int32_t> range, const char* what) {
  return checked_field<int32_t>(*this, read_i32(), range, what,
                                [](IStream& in, const std::string& text) { in.fail_corrupt(text); });
}

uint32_t IStream::read_u32_in(Range<uint32_t> range, const char* what) {
  return checked_field<uint32_t>(*this, read_u32(), range, what,
                                 [](IStream& in, const std::string& text) { in.fail_corrupt(text); });
}

float IStream::read_f32_in(Range<float> range, const char* what) {
  return checked_field<float>(*this, read_f32(), range, what,
                              [](IStream& in, const std::string& text) { in.fail_corrupt(text); });
}

int32_t IStream::read_i32_in(Range<int32_t> range, const char* what, Outside outside) {
  if (outside == Outside::refuse) return read_i32_in(range, what);
  const int32_t value = read_i32();
  if (!ok()) return range.low;
  return bounded_value<int32_t>(value, range, Outside::clamp,
                                ValueSource{name().empty() ? std::string_view("a stream") : std::string_view(name()), what});
}

// -1 means unknown, not empty. Callers then skip the check against the size and read in bounded
// steps or let the read itself fail.
int64_t IStream::bytes_left() const {
  if (!m_buffer) return -1;
  if (m_memory) return static_cast<int64_t>(m_memory->readable());
  if (m_buffer_ex) return m_buffer_ex->remaining();
  return -1;
}

bool IStream::read_count(uint32_t& n, size_t min_element_bytes) {
  n = 0;
  uint32_t count = read_u32();
  if (!ok()) return false;
  // This value is an escape: the real count follows in the next word.
  if (count == 0xFFFFFFFEu) {
    count = read_u32();
    if (!ok()) return false;
  }
  if (count != 0 && min_element_bytes != 0) {
    int64_t left = bytes_left();
    // Multiplied in 64 bits: 0x40000000 elements of 8 bytes would come to 0 in 32 bits and pass. A
    // minimum of 0 bytes switches the check off.
    if (left >= 0 && static_cast<uint64_t>(count) * min_element_bytes > static_cast<uint64_t>(left)) {
      fail_corrupt("Count " + number(count) + " of elements of at least " +
                   number(min_element_bytes) + " bytes exceeds the " + number(left) +
                   " bytes left");
      return false;
    }
  }
  n = count;
  return true;
}

bool IStream::read_string(std::string& text) {
  text.clear();
  uint32_t n = read_u32();
  if (!ok()) return false;
  // All ones reads as an empty string, just like 0, and no bytes follow.
  if (n == 0 || n == 0xFFFFFFFFu) return true;
  int64_t left = bytes_left();
  if (left >= 0 && n > left) {
    fail_corrupt("String of " + number(n) + " bytes exceeds the " + number(left) + " bytes left");
    return false;
  }
  if (m_memory) {
    if (const char* bytes = m_memory->take_in_place(n)) {
      text.assign(bytes, n);
      return true;
    }
  }
  size_t done = 0;
  while (done < n) {
    // A known size has already been checked, so one step will do. Otherwise 150000 bytes arrive as
    // 65536, 65536 and 18928.
    size_t step = left >= 0 ? n - done : std::min(blind_chunk, n - done);
    text.resize(done + step);
    if (!read_bytes(text.data() + done, step)) {
      text.clear();
      return false;
    }
    done += step;
  }
  return true;
}

bool IStream::read_wstring(std::u16string& text) {
  text.clear();
  uint32_t n = read_u32();
  if (!ok()) return false;
  if (n == 0 || n == 0xFFFFFFFFu) return true;
  int64_t left = bytes_left();
  if (left >= 0 && uint64_t{n} * 2 > static_cast<uint64_t>(left)) {
    fail_corrupt("Wide string of " + number(n) + " characters exceeds the " + number(left) +
                 " bytes left");
    return false;
  }
  size_t done = 0;
  while (done < n) {
    // n counts 16-bit units, so half the chunk gives the same 64 KiB per step.
    size_t step = left >= 0 ? n - done : std::min(blind_chunk / 2, n - done);
    text.resize(done + step);
    if (!read_bytes(text.data() + done, step * 2)) {
      text.clear();
      return false;
    }
    if constexpr (std::endian::native == std::endian::big) {
      for (size_t i = done; i < done + step; ++i) {
        // The bytes were read as they stand: 41 00 gives 0x4100 on a big-endian machine and is
        // swapped to 0x0041.
        text[i] = static_cast<char16_t>((text[i] >> 8) | (text[i] << 8));
      }
    }
    done += step;
  }
  return true;
}

void IStream::fail_unexpected_class(const char* what, const AbstractFactory* factory) {
  std::string text = what;
  if (factory && !factory->name().empty()) text += " (" + factory->name() + ")";
  fail_corrupt(text);
}

// Null comes back for a null reference, a skipped object or a failure; the state tells them apart.
// *fresh becomes true only when this call made the object, not for a back-reference.
Object* IStream::read_object(AbstractFactory* factory, ObjectCheck check, bool* fresh) {
  if (fresh) *fresh = false;
  use_default_registry();
  struct TopLevel {
    IStream& stream;
    // Runs on every way out, exceptions included, and after any discard below has used its mark.
    ~TopLevel() { stream.end_top_level_read(); }
  } top_level{*this};

  if (refuse_when_broken()) return nullptr;
  Mark start = mark();
  Loaded found;
  AbstractFactory* chosen = factory;
  uint32_t key = 0;
  if (!m_registry->read_reference(*this, found, chosen, key)) {
    if (found.kind == Loaded::Kind::block) {
      fail_corrupt("An object reference names a raw block");
      return nullptr;
    }
    if (found.object && check && !check(*found.object)) {
      fail_unexpected_class("A reference names an object of another class", nullptr);
      return nullptr;
    }
    return found.object;
  }
  if (!chosen) {
    if (skip_unknown_object()) {
      // Registered as skipped, so a later reference to this key gives null instead of being taken
      // for a new key with a record and body behind it.
      register_loaded(Loaded{}, key);
      stream_log_text(log_io_warning(), "Object skipped.");
      // Tells the caller that something was left out, while reading goes on.
      set_state(objectbit);
    }
    return nullptr;
  }
  Object* object = read_object_body(*chosen, key);
  if (object && check && !check(*object)) {
    // The factory gets back the storage it made, which need not have the same address as the
    // Object inside it.
    discard(start, object, m_last_storage, *chosen);
    fail_unexpected_class("An object of another class than expected", chosen);
    return nullptr;
  }
  if (object && fresh) *fresh = true;
  return object;
}

Object* IStream::read_object_body(AbstractFactory& factory, uint32_t key) {
  m_last_storage = nullptr;
  bool lengths = (m_flags & object_lengths) != 0;
  uint32_t length = 0;
  int64_t start = -1;
  if (lengths) {
    length = read_u32();
    if (!ok()) return nullptr;
    // A length that was never filled in stays all ones; the reader finds the mismatch later.
    int64_t left = bytes_left();
    if (length != 0xFFFFFFFFu && left >= 0 && length > left) {
      fail_corrupt("Object body of " + number(length) + " bytes exceeds the " + number(left) +
                   " bytes left");
      return nullptr;
    }
    start = tell();
  }
  // object->read may come back here for each nested object, so the limit bounds the stack that a
  // stream can use.
  if (m_depth >= max_object_depth) {
    fail_corrupt("Objects nested deeper than " + number(max_object_depth) + " levels");
    return nullptr;
  }
  void* storage = factory.create();
  Object* object = factory.as_object(storage);
  if (!object) {
    factory.destroy(storage);
    fail_unexpected_class("A factory that makes no stream objects", &factory);
    return nullptr;
  }

  // Taken before the object's own key is registered, so that discard forgets that key as well.
  Mark before = mark();
  // Registered before its body is read, so references inside the body, also to the object itself,
  // already resolve.
  register_loaded(Loaded{Loaded::Kind::object, storage, object, nullptr}, key);
  const void* identity = full_address(object);
  book().in_progress.push_back(Book::InProgress{identity, nullptr});
  auto unpin = [this](bool keep) {
    PtrRefs* pin = m_book->in_progress.back().pin;
    // Popped before the release, so the entry is gone if releasing runs other code. After a good
    // read the hold is dropped without destroying the object, which still goes to the caller.
    m_book->in_progress.pop_back();
    if (!pin) return;
    if (keep) {
      pin->release_keeping_object();
    } else {
      pin->release();
    }
  };
  ++m_depth;
  try {
    object->read(*this);
  } catch (...) {
    --m_depth;
    // The stream cannot go on after a body that ended halfway.
    m_state |= badbit | failbit;
    // Must come before unpin: discard finds the pin through the entry in in_progress and detaches
    // it.
    discard(before, object, storage, factory);
    unpin(false);
    throw;
  }
  --m_depth;
  unpin(true);

  if (lengths && ok()) {
    int64_t now = tell();
    // A body that starts at 100 with length 40 must end at 140. Any other position means that
    // reader and writer disagree about the fields.
    int64_t expected = start + static_cast<int64_t>(length);
    if (now != expected) {
      LogLine line = log_unnamed_error().begin_line();
      if (line.active()) {
        line << "Object: " << factory.name() << " - "
             << (now > expected ? "loaded more than must" : "loaded less than must");
        line.end();
      }
      // The caller never sees an object whose failure throws, so nobody else would free it.
      if ((m_state | badbit | failbit) & m_exceptions) discard(before, object, storage, factory);
      // Throws in just the cases where the line above discarded the object. Otherwise the caller
      // gets the object and a stream marked bad.
      set_state(badbit | failbit);
    }
  }
  m_last_storage = storage;
  return object;
}

bool IStream::skip_unknown_object() {
  uint32_t length = read_u32();
  if (!ok()) return false;
  return skip_object(length);
}

bool IStream::skip_object(uint32_t length) {
  // Without lengths nothing tells where the body ends, so the stream cannot continue behind it.
  if (!(m_flags & object_lengths)) {
    stream_log_text(log_io_error(), "Failed to skip object.");
    set_state(failbit);
    return false;
  }
  if (length == 0xFFFFFFFFu) {
    stream_log_text(log_io_error(), "Data length is not available for skipping.");
    set_state(failbit);
    return false;
  }
  int64_t left = bytes_left();
  bool moved = false;
  // When the bytes left are unknown, the seek itself decides whether the move is possible.
  if (m_buffer && (left < 0 || length <= left)) {
    moved = m_buffer->pubseekoff(length, std::ios_base::cur, std::ios_base::in) != std::streampos(-1);
  }
  if (!moved) {
    stream_log_text(log_io_error(), "Seek failed while skipping data.");
    set_state(failbit);
    return false;
  }
  return true;
}

void* IStream::read_shared_block(AbstractFactory* factory, BlockRead* info) {
  if (info) *info = BlockRead{};
  use_default_registry();
  struct TopLevel {
    IStream& stream;
    ~TopLevel() { stream.end_top_level_read(); }
  } top_level{*this};

  if (refuse_when_broken()) return nullptr;
  Loaded found;
  AbstractFactory* chosen = factory;
  uint32_t key = 0;
  if (!m_registry->read_reference(*this, found, chosen, key)) {
    if (found.kind == Loaded::Kind::object) {
      fail_corrupt("A raw block reference names an object");
      return nullptr;
    }
    // Compared only when the caller names a factory; without one a block of any kind is returned.
    // A skipped entry has no storage and gives null.
    if (found.kind == Loaded::Kind::block && factory && found.block_kind != factory->block_kind()) {
      fail_corrupt("A raw block reference names a block of another kind");
      return nullptr;
    }
    if (info) info->key = key;
    return found.storage;
  }
  void* storage = read_block(chosen, key);
  if (storage && info) {
    info->fresh = true;
    info->key = key;
  }
  return storage;
}

// Reads the size and bytes in one of three ways: into storage from the factory, into a growing
// vector when a large size cannot be checked, or straight into allocated memory. Storage is given
// back by whatever made it if the read fails.
void* IStream::read_block(AbstractFactory* factory, uint32_t key) {
  uint32_t n = read_u32();
  if (!ok()) return nullptr;
  int64_t left = bytes_left();
  if (left >= 0 && n > left) {
    fail_corrupt("Raw block of " + number(n) + " bytes exceeds the " + number(left) +
                 " bytes left");
    return nullptr;
  }
  void* storage = nullptr;
  bool read = false;
  if (factory) {
    size_t size = factory->block_size();
    // The bytes are copied over the factory's storage as they are, so the sizes must be equal, not
    // merely fit.
    if (size == 0 || n != size) {
      fail_corrupt("Raw block of " + number(n) + " bytes does not fit its class (" +
                   factory->name() + ", " + number(size) + " bytes)");
      return nullptr;
    }
    storage = factory->create();
    try {
      read = read_bytes(storage, n);
    } catch (...) {
      factory->destroy(storage);
      throw;
    }
    if (!read) {
      factory->destroy(storage);
      return nullptr;
    }
  } else if (left < 0 && n > blind_chunk) {
    std::vector<char> bytes;
    size_t done = 0;
    while (done < n) {
      size_t step = std::min(blind_chunk, n - done);
      bytes.resize(done + step);
      if (!read_bytes(bytes.data() + done, step)) return nullptr;
      done += step;
    }
    // Allocated only after all the bytes have arrived.
    storage = Allocator::allocate(n);
    std::memcpy(storage, bytes.data(), n);
  } else {
    storage = Allocator::allocate(n);
    try {
      read = read_bytes(storage, n);
    } catch (...) {
      Allocator::free(storage);
      throw;
    }
    if (!read) {
      Allocator::free(storage);
      return nullptr;
    }
  }
  // Unlike an object, a raw block reads no references, so it can be registered after it is
  // complete and a failed read leaves no key behind.
  register_loaded(
      Loaded{Loaded::Kind::block, storage, nullptr, factory ? factory->block_kind() : nullptr},
      key);
  return storage;
}

// A new count must be stored as 0, have an object and be the first for it; a back-reference must
// name the block of the same object. Otherwise the stream fails and null is returned.
PtrRefs* IStream::read_count_block(AbstractFactory& factory, const void* identity) {
  BlockRead info;
  void* count = read_shared_block(&factory, &info);
  if (!count) return nullptr;
  PtrRefs* block = PtrRefs::from_use_count(count);
  if (info.fresh) {
    const char* problem = nullptr;
    if (block->use_count() != 0) {
      problem = "A shared reference count is stored other than 0";
    } else if (!identity) {
      problem = "A shared reference count without its object";
    } else if (shared_block_of(identity)) {
      problem = "A second count for one shared object";
    }
    if (problem) {
      // Forgotten before the storage is destroyed, so the key cannot lead to freed memory.
      m_registry->forget_loaded(info.key);
      factory.destroy(count);
      fail_corrupt(problem);
      return nullptr;
    }
    note_shared_block(identity, block);
    return block;
  }
  if (!identity || block->identity() != identity) {
    fail_corrupt("A shared reference count belongs to another object");
    return nullptr;
  }
  return block;
}

PtrRefs* IStream::shared_block_of(const void* identity) const {
  if (!m_book || !identity) return nullptr;
  PtrRefs* const* held = m_book->blocks.find(identity);
  if (!held || !*held) return nullptr;
  // A block whose object is gone no longer stands for anything at this address.
  return (*held)->identity() == identity ? *held : nullptr;
}

// The map holds one weak reference per block, dropped by release or discard. Noting the same block
// twice changes nothing; another block for the same identity replaces the first.
void IStream::note_shared_block(const void* identity, PtrRefs* block) {
  if (!identity || !block) return;
  Book& b = book();
  bool fresh = false;
  PtrRefs*& held = b.blocks.find_or_add(identity, nullptr, fresh);
  if (held == block) return;
  PtrRefs* previous = std::exchange(held, block);
  if (previous) previous->release_weak();
  block->add_weak();
  b.owners.push_back(identity);
  // Has an effect only while the object's body is being read.
  b.pin(identity, block);
}

int64_t IStream::tell() {
  // A failed stream gives -1 too, even if the buffer could tell its position.
  if (!m_buffer || !ok()) return -1;
  if (m_memory) return static_cast<int64_t>(m_memory->get_offset());
  return m_buffer->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
}

int64_t IStream::seek(int64_t position) {
  // Position -1 is refused, so the result of a failed tell can be passed on without a check.
  if (!m_buffer || !ok() || position == -1) return -1;
  return m_buffer->pubseekpos(position, std::ios_base::in);
}

int64_t IStream::seek_data(int64_t offset, int origin) {
  if (!m_buffer || !ok()) return -1;
  std::ios_base::seekdir dir = std::ios_base::beg;
  if (origin == 0) {
    // With m_data_start at 21, offset 10 from the start goes to position 31, so callers need not
    // know about the header.
    offset += m_data_start;
  } else if (origin == 1) {
    dir = std::ios_base::cur;
  } else if (origin == 2) {
    dir = std::ios_base::end;
  } else {
    return -1;
  }
  return m_buffer->pubseekoff(offset, dir, std::ios_base::in);
}

// ---------------------------------------------------------------------------------------------
// OStream

OStream::OStream() = default;

OStream::OStream(std::streambuf* buffer) { init(buffer); }

OStream::~OStream() = default;

void OStream::write_header() {
  int64_t start = tell();
  // write_object goes back to fill in each length, which needs positions.
  if (start == -1) m_flags &= ~object_lengths;
  if ((m_state & ~objectbit) == 0) {
    if (!m_buffer) {
      set_state(badbit | failbit);
    } else {
      write_bytes(header_text.data(), header_text.size());
    }
  }
  // Written after the change above, so the reader learns from the flags whether bodies carry
  // lengths.
  write_u32(m_flags);
  int64_t now = tell();
  m_data_start = now >= 0 && start >= 0 ? now - start : 0;
}

bool OStream::write_sentry() {
  // Unlike read_sentry this leaves the state alone, so writing to a failed stream does nothing and
  // does not throw again.
  if (m_state & ~objectbit) return false;
  if (!m_buffer) {
    set_state(badbit | failbit);
    return false;
  }
  return true;
}

bool OStream::write_bytes(const void* source, size_t n) {
  if (n == 0) return true;
  if (m_memory && m_memory->put_in_place(source, n)) return true;
  if (!m_buffer) {
    set_state(badbit | failbit);
    return false;
  }
  std::streamsize put = 0;
  try {
    put = m_buffer->sputn(static_cast<const char*>(source), static_cast<std::streamsize>(n));
  } catch (...) {
    // Set directly, so the buffer's own exception goes on instead of a Failure.
    m_state |= badbit | failbit;
    throw;
  }
  if (put != static_cast<std::streamsize>(n)) {
    set_state(eofbit | failbit);
    return false;
  }
  return true;
}

template <class T>
OStream& OStream::write_little_endian(T value) {
  unsigned char bytes[sizeof(T)];
  detail::to_little_endian<T>(value, bytes);
  // The direct path is taken only in a good state; if the buffer does not accept the bytes there,
  // the general path writes them or sets the bits.
  if (m_memory && (m_state & ~objectbit) == 0 && m_memory->put_in_place(bytes, sizeof bytes)) {
    return *this;
  }
  if (write_sentry()) write_bytes(bytes, sizeof bytes);
  return *this;
}

OStream& OStream::write_u8(uint8_t value) { return write_little_endian(value); }
OStream& OStream::write_u16(uint16_t value) { return write_little_endian(value); }
OStream& OStream::write_u32(uint32_t value) { return write_little_endian(value); }
OStream& OStream::write_u64(uint64_t value) { return write_little_endian(value); }
OStream& OStream::write_f32(float value) { return write_little_endian(value); }
OStream& OStream::write_f64(double value) { return write_little_endian(value); }

OStream& OStream::write_string(const char* text, size_t n) {
  if (n > 0xFFFFFFFFu) {
    TextualErrorInfo info("String too long for a stream");
    set_state(failbit, &info);
    return *this;
  }
  write_u32(static_cast<uint32_t>(n));
  // Left out when the length could not be written, so no text follows without its length.
  if ((m_state & ~objectbit) == 0) write_bytes(text, n);
  return *this;
}

OStream& OStream::write_string(const char* text) {
  return write_string(text ? text : "", text ? std::strlen(text) : 0);
}

OStream& OStream::write_wstring(const char16_t* text, size_t n) {
  if (n > 0xFFFFFFFFu) {
    TextualErrorInfo info("String too long for a stream");
    set_state(failbit, &info);
    return *this;
  }
  write_u32(static_cast<uint32_t>(n));
  if ((m_state & ~objectbit) != 0) return *this;
  // Where memory already has the stream's byte order the units go out as one block; otherwise
  // write_u16 turns each one, until the first failure.
  if constexpr (std::endian::native == std::endian::little) {
    write_bytes(text, n * 2);
  } else {
    for (size_t i = 0; i < n && (m_state & ~objectbit) == 0; ++i) write_u16(text[i]);
  }
  return *this;
}

void OStream::write_body(const Object& object) {
  try {
    object.write(*this);
  } catch (...) {
    // An object that stops halfway leaves a partial body, so nothing more may be written after it.
    // The object's own exception goes on to the caller.
    m_state |= badbit | failbit;
    throw;
  }
}

void OStream::write_object(const Object* object, const char* type_name, bool untracked) {
  use_default_registry();
  if (!m_registry->write_reference(*this, object, type_name, untracked, ReferenceKind::object)) {
    trace_text("<reference/>");
    return;
  }
  trace_object(type_name);
  if (m_flags & object_lengths) {
    int64_t placeholder = tell();
    // The length is not known yet: all ones holds its place until the body is written.
    write_u32(0xFFFFFFFFu);
    if ((m_state & ~objectbit) == 0) {
      write_body(*object);
      int64_t end = tell();
      // In memory the length goes straight into its place, without a seek there and back.
      bool in_place = m_memory && placeholder >= 0 && end >= 0;
      if (!in_place && (placeholder < 0 || end < 0 || seek(placeholder) == -1)) {
        // The position is unknown or out of reach, so the length stays all ones. objectbit notes
        // this without stopping the stream.
        set_state(objectbit);
      } else {
        // The placeholder's own 4 bytes do not count: a placeholder at 100 and an end at 164 give
        // 60.
        int64_t length = end - placeholder - 4;
        if (length > 0xFFFFFFFFll) {
          TextualErrorInfo info("Object body longer than 4 GiB");
          set_state(failbit, &info);
        } else if (!in_place) {
          write_u32(static_cast<uint32_t>(length));
        } else if ((m_state & ~objectbit) == 0) {
          unsigned char bytes[4];
          detail::to_little_endian(static_cast<uint32_t>(length), bytes);
          m_memory->overwrite(static_cast<size_t>(placeholder), bytes, sizeof bytes);
        }
        // Back to the end, or the next write would land inside this body.
        if (!in_place && seek(end) == -1) set_state(failbit);
      }
    }
  } else {
    write_body(*object);
  }
  trace_text("</object>");
}

void OStream::write_shared_block(const void* block, uint32_t n, const char* type_name,
                                 bool untracked) {
  use_default_registry();
  if (!m_registry->write_reference(*this, block, type_name, untracked, ReferenceKind::block)) {
    return;
  }
  // Size and bytes follow the record in the order in which read_block expects them.
  write_u32(n);
  if ((m_state & ~objectbit) == 0) write_bytes(block, n);
}

int64_t OStream::tell() {
  if (!m_buffer || !ok()) return -1;
  if (m_memory) return static_cast<int64_t>(m_memory->put_offset());
  return m_buffer->pubseekoff(0, std::ios_base::cur, std::ios_base::out);
}

int64_t OStream::seek(int64_t position) {
  if (!m_buffer || !ok() || position == -1) return -1;
  return m_buffer->pubseekpos(position, std::ios_base::out);
}

}  // namespace varok::io
