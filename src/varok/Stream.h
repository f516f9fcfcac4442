#pragma once
// Binary object streams: the format of saves, profiles, level state, property files and undo
// snapshots. Values are little-endian with fixed widths; objects are written by reference, once
// per stream, named by their factory's type name and framed by their body length so that a
// reader can check each body and skip classes it does not know.
//
// A reader never trusts a count: every count and size is checked against the bytes the buffer
// still holds before anything is allocated, and where a buffer cannot tell, storage grows in
// bounded steps while the bytes arrive. A damaged stream ends in io::Failure, never in a crash.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

#include "src/varok/AbstractFactory.h"
#include "src/varok/Bounded.h"
#include "src/varok/Error.h"

namespace varok {

template <class Char, class Traits>
class BasicStrDup;

namespace io {

class IStream;
class MemBuf;
class OStream;
class Registry;
class StreamBufEx;
struct Loaded;
class ObjectMap;
namespace stream {
class BoostRegistry;
}

// The base of every persisted class. Each class level writes a version of its own and then its
// fields; read mirrors write field by field.
class Object {
 public:
  Object() = default;
  Object(const Object&) = default;
  Object& operator=(const Object&) = default;
  virtual void write(OStream& out) const = 0;
  virtual void read(IStream& in) = 0;
  virtual ~Object() = default;
};

// Every stream failure.
class Failure : public Exception {
 public:
  // An absent or empty text becomes "i/o error".
  explicit Failure(const char* text = nullptr);
  explicit Failure(const ErrorInfo& info);
};

class Stream {
 public:
  // State bits.
  static constexpr uint32_t badbit = 1;     // no buffer, or a body length did not match
  static constexpr uint32_t eofbit = 2;     // fewer bytes moved than asked
  static constexpr uint32_t failbit = 4;    // an operation failed
  static constexpr uint32_t objectbit = 8;  // an object was skipped or its length not filled in
  static constexpr uint32_t default_exceptions = badbit | failbit | objectbit;

  // Format flags, stored in the header.
  static constexpr uint32_t not_from_file = 1;   // a reader keeps its own value of this bit
  static constexpr uint32_t object_lengths = 2;  // every object body follows its length
  static constexpr uint32_t raw = 4;             // opening neither reads nor writes a header

  // The header text, without terminator.
  static constexpr std::string_view header_text{"varok::io::Stream"};

  // How deep object bodies may nest while reading; deeper means a damaged (or hostile) file,
  // which would otherwise run the reader out of stack.
  static constexpr int max_object_depth = 512;

  // Describes a stream failure by code and stream. Codes 1 to 5 name packed stream kinds that
  // are not read here.
  class Error : public ErrorInfo {
   public:
    Error(int code, const Stream& stream, const char* text = nullptr,
          const ErrorInfo* inner = nullptr);
    size_t format(char* buffer, size_t size) const override;
    int code() const { return m_code; }

   private:
    int m_code;
    const Stream& m_stream;
  };

  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  virtual ~Stream();

  // Binds the stream: clears the maps, state bad without a buffer else 0, exception mask 13,
  // flags 2, registry not owned. Binding does not begin the stream.
  void init(std::streambuf* buffer, Registry* registry = nullptr);
  // Returns the previous buffer. The state is left as it is.
  std::streambuf* set_buffer(std::streambuf* buffer);
  std::streambuf* buffer() const { return m_buffer; }
  // The buffer as a file or archive buffer, or null.
  StreamBufEx* buffer_ex() const { return m_buffer_ex; }

  // Installs a registry that the stream does not own (null detaches).
  void set_registry(Registry* registry);
  Registry* registry() const { return m_registry; }
  // Creates an owned current-form registry when there is none.
  void use_default_registry();

  uint32_t state() const { return m_state; }
  bool ok() const { return (m_state & failbit) == 0; }
  bool good() const { return m_state == 0; }
  // ORs the bits in (plus bad without a buffer) and throws when the state meets the mask; the
  // failure is described by `description` when given.
  void set_state(uint32_t bits, const ErrorInfo* description = nullptr);
  // Replaces the state (plus bad without a buffer) and throws when it meets the mask.
  void clear(uint32_t state = 0);
  uint32_t exceptions() const { return m_exceptions; }
  // Stores the mask, sets bad again without a buffer and throws when the state meets it.
  void set_exceptions(uint32_t mask);

  uint32_t flags() const { return m_flags; }
  void set_flags(uint32_t flags) { m_flags = flags; }
  bool is_raw() const { return (m_flags & raw) != 0; }

  const std::string& name() const { return m_name; }
  void set_name(std::string name) { m_name = std::move(name); }
  // What a failure names: the file or archive buffer's name; else the literal type name of the
  // buffer's class; else the stream's name.
  std::string description() const;

  // The per-stream maps of shared pointers, created on first use.
  stream::BoostRegistry& boost_registry();
  ObjectMap& object_map();
  // Forgets every object key and factory id and releases the shared objects the stream holds.
  void clear_maps();

  // Reports and throws the failure: `description` or "i/o error", with the stream's
  // description around it.
  [[noreturn]] void throw_failure_(const ErrorInfo* description = nullptr);

 protected:
  Stream();
  // Input streams release their own bookkeeping with the maps.
  virtual void on_clear_maps() {}
  // Sets failure with a description of what was wrong with the data; logged on "varok.io".
  void fail_corrupt(const std::string& text);

  std::streambuf* m_buffer = nullptr;
  StreamBufEx* m_buffer_ex = nullptr;
  MemBuf* m_memory = nullptr;
  Registry* m_registry = nullptr;
  bool m_owns_registry = false;
  uint32_t m_state = badbit;
  uint32_t m_exceptions = default_exceptions;
  uint32_t m_flags = object_lengths;
  std::string m_name;
  stream::BoostRegistry* m_boost_registry = nullptr;
  ObjectMap* m_object_map = nullptr;
};

// How much a stored value takes at least; readers bound element counts with it.
template <class T>
constexpr size_t min_stored_size();

class IStream : public virtual Stream {
 public:
  // Checks an object read where a given class is expected.
  using ObjectCheck = bool (*)(const Object& object);

  // What read_shared_block tells about the block it gave.
  struct BlockRead {
    bool fresh = false;  // read in this call (not a back-reference)
    uint32_t key = 0;
  };

  IStream();
  // Bound to the buffer; not begun.
  explicit IStream(std::streambuf* buffer);
  ~IStream() override;

  // Begins the stream: reads the header or, when there is none, falls back to the legacy form
  // from the first byte.
  void read_header();
  int64_t data_start() const { return m_data_start; }
  void set_data_start(int64_t start) { m_data_start = start; }

  // Reads n bytes; a short read sets end of data and failure (the destination of a short read
  // of up to 16 bytes is left as it was).
  bool read_bytes(void* destination, size_t n);
  // Behind the read sentry: up to n bytes; failure only when nothing came.
  size_t read_partial(void* destination, size_t n);

  // Primitive reads behind the read sentry; 0 (or false) on failure.
  uint8_t read_u8();
  int8_t read_i8() { return static_cast<int8_t>(read_u8()); }
  char read_char() { return static_cast<char>(read_u8()); }
  bool read_bool() { return read_u8() != 0; }
  uint16_t read_u16();
  int16_t read_i16() { return static_cast<int16_t>(read_u16()); }
  uint32_t read_u32();
  int32_t read_i32() { return static_cast<int32_t>(read_u32()); }
  uint64_t read_u64();
  int64_t read_i64() { return static_cast<int64_t>(read_u64()); }
  float read_f32();
  double read_f64();

  // Fields with two ends: a value outside the range fails the stream as damaged data, named by
  // `what` ("fouls left"), and the nearer end of the range is given; a read that failed gives
  // the range's low end.
  int32_t read_i32_in(Range<int32_t> range, const char* what);
  uint32_t read_u32_in(Range<uint32_t> range, const char* what);
  float read_f32_in(Range<float> range, const char* what);
  // The same with the reader's choice: Outside::clamp is for the files that hold a player's whole
  // history, which one stray number must not cost: the value is reported with the stream's name
  // and `what`, the nearer end (NaN: the low end) is given and the stream stays good.
  int32_t read_i32_in(Range<int32_t> range, const char* what, Outside outside);

  // Arithmetic values and enumerations (4 bytes); the target is left as it was on failure.
  template <class T>
    requires std::is_arithmetic_v<T> || std::is_enum_v<T>
  IStream& operator>>(T& value);

  // A container count: uint32, where 0xFFFFFFFE is followed by the real count. A count that
  // cannot fit into the bytes left (each element taking at least `min_element_bytes`) fails the
  // stream. False (and n = 0) on failure.
  bool read_count(uint32_t& n, size_t min_element_bytes = 1);
  // The bytes the buffer still holds, or -1 when it cannot tell.
  int64_t bytes_left() const;

  // Strings: uint32 count, then the bytes (wide: 16-bit units); a count of 0xFFFFFFFF reads as
  // empty. The target is emptied first; false on failure.
  bool read_string(std::string& text);
  bool read_wstring(std::u16string& text);
  // Interns what was read; a failed read leaves the target as it was.
  template <class Char, class Traits>
  bool read_string(BasicStrDup<Char, Traits>& text);

  // One object record: the object, null for no object, or the earlier object for a
  // back-reference. With a factory the object is made by it whatever class the record names.
  // An object that fails `check` fails the stream (and a new one is destroyed again).
  // `fresh` tells whether the object was made by this call.
  Object* read_object(AbstractFactory* factory = nullptr, ObjectCheck check = nullptr,
                      bool* fresh = nullptr);
  // Reads the length (with lengths on), creates the object, registers it under the key, lets it
  // read itself and checks the length.
  Object* read_object_body(AbstractFactory& factory, uint32_t key);
  // Skips a body of the given length; false (and failure) when it cannot.
  bool skip_object(uint32_t length);
  bool skip_unknown_object();

  // One raw block record: its storage, null, or the earlier storage for a back-reference. With a
  // factory the storage is made by it, else by the current Allocator (the caller frees it with
  // Allocator::free).
  void* read_shared_block(AbstractFactory* factory = nullptr, BlockRead* info = nullptr);
  // Reads the byte count and the bytes of a new block.
  void* read_block(AbstractFactory* factory, uint32_t key);

  // The read position; -1 without buffer or after a failure.
  int64_t tell();
  int64_t seek(int64_t position);
  // origin 0 counts from the data start (after the header), 1 from the current position, 2
  // from the end.
  int64_t seek_data(int64_t offset, int origin);

  // Shared references (PtrRefs.h). The count block read for the object whose full address is
  // `identity`: a new block must hold a zero count and be the object's only one; a
  // back-reference must be the block of that same object. Null (and failure) otherwise.
  PtrRefs* read_count_block(AbstractFactory& factory, const void* identity);
  // The count block this stream read or made for the object, or null.
  PtrRefs* shared_block_of(const void* identity) const;
  // Remembers the block as the object's (holding the block, not the object, until the maps
  // are cleared).
  void note_shared_block(const void* identity, PtrRefs* block);

 protected:
  void on_clear_maps() override;

 private:
  struct Book;
  struct Mark {
    size_t keys = 0;
    size_t owners = 0;
  };

  bool read_sentry();
  // One little-endian number; 0 when the stream cannot give its bytes.
  template <class T>
  T read_little_endian();
  Book& book();
  Mark mark();
  void register_loaded(const Loaded& loaded, uint32_t key);
  // Undoes every registration since the mark and destroys the object made after it.
  void discard(const Mark& mark, Object* object, void* storage, AbstractFactory& factory);
  void fail_unexpected_class(const char* what, const AbstractFactory* factory);
  void end_top_level_read();
  // Refuses object and block records after a body was discarded: objects registered before it
  // may have gone with it.
  bool refuse_when_broken();

  int64_t m_data_start = 0;
  Registry* m_legacy_registry = nullptr;
  Book* m_book = nullptr;
  bool m_keys_expected = false;  // the registry was told how many keys may come
  int m_depth = 0;
  void* m_last_storage = nullptr;  // what the factory made for the last object body
};

class OStream : public virtual Stream {
 public:
  OStream();
  // Bound to the buffer; not begun.
  explicit OStream(std::streambuf* buffer);
  ~OStream() override;

  // Begins the stream: the header text and the flags.
  void write_header();
  int64_t data_start() const { return m_data_start; }
  void set_data_start(int64_t start) { m_data_start = start; }

  // n bytes; a short write sets end of data and failure; n = 0 writes nothing.
  bool write_bytes(const void* source, size_t n);

  // Primitive writes behind the write sentry.
  OStream& write_u8(uint8_t value);
  OStream& write_i8(int8_t value) { return write_u8(static_cast<uint8_t>(value)); }
  OStream& write_char(char value) { return write_u8(static_cast<uint8_t>(value)); }
  OStream& write_bool(bool value) { return write_u8(value ? 1 : 0); }
  OStream& write_u16(uint16_t value);
  OStream& write_i16(int16_t value) { return write_u16(static_cast<uint16_t>(value)); }
  OStream& write_u32(uint32_t value);
  OStream& write_i32(int32_t value) { return write_u32(static_cast<uint32_t>(value)); }
  OStream& write_u64(uint64_t value);
  OStream& write_i64(int64_t value) { return write_u64(static_cast<uint64_t>(value)); }
  OStream& write_f32(float value);
  OStream& write_f64(double value);

  // Arithmetic values and enumerations (4 bytes).
  template <class T>
    requires std::is_arithmetic_v<T> || std::is_enum_v<T>
  OStream& operator<<(T value);

  // The count as uint32, then (while the state is still good) the bytes.
  OStream& write_string(const char* text, size_t n);
  OStream& write_string(std::string_view text) { return write_string(text.data(), text.size()); }
  // A C string; null is written as count 0.
  OStream& write_string(const char* text);
  OStream& write_string(const std::string& text) { return write_string(text.data(), text.size()); }
  template <class Char, class Traits>
  OStream& write_string(const BasicStrDup<Char, Traits>& text) {
    return write_string(text.c_str());
  }
  // The count of 16-bit units, then 2n bytes.
  OStream& write_wstring(const char16_t* text, size_t n);
  OStream& write_wstring(std::u16string_view text) {
    return write_wstring(text.data(), text.size());
  }

  // One object record: key, factory record and body for a first (or untracked) reference, the
  // key alone for a back-reference. `type_name` is the factory name of the object's class.
  void write_object(const Object* object, const char* type_name, bool untracked = false);
  // One raw block record: key, factory record (the type name), byte count and bytes.
  void write_shared_block(const void* block, uint32_t n, const char* type_name,
                          bool untracked = false);

  int64_t tell();
  int64_t seek(int64_t position);

 private:
  bool write_sentry();
  template <class T>
  OStream& write_little_endian(T value);
  void write_body(const Object& object);

  int64_t m_data_start = 0;
};

// The factory name of a stream object's dynamic type (Factory<T> and TypeNameRegistration
// enter them).
inline const char* type_name_of_object(const Object& object) { return find_type_name(typeid(object)); }

// Writes an object pointer as an object record, named by its dynamic type.
template <class T>
  requires std::derived_from<T, Object>
void write_ptr(OStream& out, const T* object, bool untracked = false) {
  out.write_object(object, object ? type_name_of_object(*object) : type_name<T>(), untracked);
}

// Reads an object record that must hold a T (or nothing). The stream fails on another class.
template <class T>
  requires std::derived_from<T, Object>
T* read_ptr(IStream& in, AbstractFactory* factory = nullptr, bool* fresh = nullptr) {
  // Any object is an Object: the test only narrows for a derived T. An object of exactly T (the
  // usual case) is told by its type alone, without the search of a dynamic cast.
  constexpr bool direct = requires(Object* o) { static_cast<T*>(o); };
  Object* object = in.read_object(
      factory,
      [](const Object& o) {
        if constexpr (std::is_same_v<T, Object>) {
          return true;
        } else {
          if constexpr (direct) {
            if (typeid(o) == typeid(T)) return true;
          }
          return dynamic_cast<const T*>(&o) != nullptr;
        }
      },
      fresh);
  if (!object) return nullptr;
  if constexpr (direct) {
    if (typeid(*object) == typeid(T)) return static_cast<T*>(object);
  }
  return dynamic_cast<T*>(object);
}

// ---------------------------------------------------------------------------------------------
// Values and containers. read_value / write_value are found by argument-dependent lookup, so a
// header that adds a persisted kind (PtrRefs.h) extends every container reader.

template <class T>
  requires std::is_arithmetic_v<T> || std::is_enum_v<T>
void write_value(OStream& out, const T& value) {
  out << value;
}
template <class T>
  requires std::is_arithmetic_v<T> || std::is_enum_v<T>
void read_value(IStream& in, T& value) {
  in >> value;
}
inline void write_value(OStream& out, const std::string& text) { out.write_string(text); }
inline void read_value(IStream& in, std::string& text) { in.read_string(text); }
inline void write_value(OStream& out, const std::u16string& text) { out.write_wstring(text); }
inline void read_value(IStream& in, std::u16string& text) { in.read_wstring(text); }
template <class Char, class Traits>
void write_value(OStream& out, const BasicStrDup<Char, Traits>& text) {
  out.write_string(text);
}
template <class Char, class Traits>
void read_value(IStream& in, BasicStrDup<Char, Traits>& text) {
  in.read_string(text);
}
template <class T>
  requires std::derived_from<T, Object>
void write_value(OStream& out, T* const& object) {
  write_ptr<T>(out, object);
}
template <class T>
  requires std::derived_from<T, Object>
void read_value(IStream& in, T*& object) {
  object = read_ptr<T>(in);
}

template <class C>
concept MapContainer = requires { typename C::key_type; typename C::mapped_type; };
template <class C>
concept SetContainer = requires { typename C::key_type; } && !MapContainer<C>;
template <class C>
concept SequenceContainer =
    requires(C c, typename C::value_type v) {
      c.push_back(std::move(v));
      c.clear();
    } && !std::same_as<C, std::string> && !std::same_as<C, std::u16string>;
template <class C>
concept Container = MapContainer<C> || SetContainer<C> || SequenceContainer<C>;

// uint32 count, then the elements in container order (a map element is its key, then its
// value); stops at the first failure.
template <Container C>
void write_value(OStream& out, const C& container) {
  out.write_u32(static_cast<uint32_t>(container.size()));
  if (!out.ok()) return;
  for (const auto& element : container) {
    if constexpr (MapContainer<C>) {
      write_value(out, element.first);
      if (!out.ok()) return;
      write_value(out, element.second);
    } else {
      write_value(out, element);
    }
    if (!out.ok()) return;
  }
}

template <class T>
constexpr size_t min_stored_size() {
  if constexpr (std::is_enum_v<T>) {
    return 4;
  } else if constexpr (std::is_arithmetic_v<T>) {
    return sizeof(T);
  } else if constexpr (std::is_pointer_v<T> || Container<T> || std::same_as<T, std::string> ||
                       std::same_as<T, std::u16string>) {
    return 4;
  } else if constexpr (requires { T::min_stored_size; }) {
    return T::min_stored_size;
  } else {
    return 1;
  }
}

// Elements reserved ahead while the bytes left cannot be told.
inline constexpr uint32_t blind_reserve_limit = 4096;

// Empties the container and reads it back; false on failure (the elements read so far stay).
template <Container C>
bool read_container(IStream& in, C& container) {
  container.clear();
  using Element = typename C::value_type;
  size_t min_size;
  if constexpr (MapContainer<C>) {
    min_size = min_stored_size<std::remove_const_t<typename C::key_type>>() +
               min_stored_size<typename C::mapped_type>();
  } else {
    min_size = min_stored_size<Element>();
  }
  uint32_t n = 0;
  if (!in.read_count(n, min_size)) return false;
  if constexpr (requires { container.reserve(size_t{}); }) {
    // The count was checked against the bytes left when they are known.
    container.reserve(in.bytes_left() >= 0 || n < blind_reserve_limit ? n : blind_reserve_limit);
  }
  for (uint32_t i = 0; i < n; ++i) {
    if constexpr (MapContainer<C>) {
      typename C::key_type key{};
      read_value(in, key);
      if (!in.ok()) return false;
      typename C::mapped_type value{};
      read_value(in, value);
      if (!in.ok()) return false;
      container.insert_or_assign(std::move(key), std::move(value));
    } else if constexpr (SetContainer<C>) {
      Element element{};
      read_value(in, element);
      if (!in.ok()) return false;
      container.insert(std::move(element));
    } else {
      Element element{};
      read_value(in, element);
      if (!in.ok()) return false;
      container.push_back(std::move(element));
    }
  }
  return true;
}

template <Container C>
void read_value(IStream& in, C& container) {
  read_container(in, container);
}

// ---------------------------------------------------------------------------------------------
// Template members.

namespace detail {
template <size_t N>
using UnsignedOfSize =
    std::conditional_t<N == 1, uint8_t,
                       std::conditional_t<N == 2, uint16_t, std::conditional_t<N == 4, uint32_t, uint64_t>>>;
template <class T>
T from_little_endian(const unsigned char* bytes);
template <class T>
void to_little_endian(T value, unsigned char* bytes);
}  // namespace detail

template <class T>
  requires std::is_arithmetic_v<T> || std::is_enum_v<T>
IStream& IStream::operator>>(T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    unsigned char b = 0;
    if (read_sentry() && read_bytes(&b, 1)) value = b != 0;
  } else if constexpr (std::is_enum_v<T>) {
    uint32_t v = read_u32();
    if (ok()) value = static_cast<T>(v);
  } else {
    // Through the sized reads, which take the value in place from a memory buffer.
    using U = detail::UnsignedOfSize<sizeof(T)>;
    static_assert(sizeof(T) == sizeof(U), "fixed-width values only");
    U v;
    if constexpr (sizeof(T) == 1) {
      v = read_u8();
    } else if constexpr (sizeof(T) == 2) {
      v = read_u16();
    } else if constexpr (sizeof(T) == 4) {
      v = read_u32();
    } else {
      v = read_u64();
    }
    if (ok()) value = __builtin_bit_cast(T, v);
  }
  return *this;
}

template <class T>
  requires std::is_arithmetic_v<T> || std::is_enum_v<T>
OStream& OStream::operator<<(T value) {
  if constexpr (std::is_same_v<T, bool>) {
    return write_bool(value);
  } else if constexpr (std::is_enum_v<T>) {
    return write_u32(static_cast<uint32_t>(value));
  } else {
    using U = detail::UnsignedOfSize<sizeof(T)>;
    static_assert(sizeof(T) == sizeof(U), "fixed-width values only");
    const U v = __builtin_bit_cast(U, value);
    if constexpr (sizeof(T) == 1) {
      return write_u8(v);
    } else if constexpr (sizeof(T) == 2) {
      return write_u16(v);
    } else if constexpr (sizeof(T) == 4) {
      return write_u32(v);
    } else {
      return write_u64(v);
    }
  }
}

template <class Char, class Traits>
bool IStream::read_string(BasicStrDup<Char, Traits>& text) {
  static_assert(sizeof(Char) == 1, "interned strings are narrow");
  std::string read;
  if (!read_string(read)) return false;
  text = BasicStrDup<Char, Traits>(read.data(), read.size());
  return true;
}

namespace detail {
template <class T>
T from_little_endian(const unsigned char* bytes) {
  using U = std::conditional_t<sizeof(T) == 1, uint8_t,
                               std::conditional_t<sizeof(T) == 2, uint16_t,
                                                  std::conditional_t<sizeof(T) == 4, uint32_t,
                                                                     uint64_t>>>;
  static_assert(sizeof(T) == sizeof(U), "fixed-width values only");
  U u = 0;
  for (size_t i = 0; i < sizeof(U); ++i) u |= static_cast<U>(static_cast<U>(bytes[i]) << (8 * i));
  return __builtin_bit_cast(T, u);
}
template <class T>
void to_little_endian(T value, unsigned char* bytes) {
  using U = std::conditional_t<sizeof(T) == 1, uint8_t,
                               std::conditional_t<sizeof(T) == 2, uint16_t,
                                                  std::conditional_t<sizeof(T) == 4, uint32_t,
                                                                     uint64_t>>>;
  static_assert(sizeof(T) == sizeof(U), "fixed-width values only");
  U u = __builtin_bit_cast(U, value);
  for (size_t i = 0; i < sizeof(U); ++i) bytes[i] = static_cast<unsigned char>(u >> (8 * i));
}
}  // namespace detail

}  // namespace io
}  // namespace varok
