#pragma once
// The bookkeeping of one object stream: object keys and back-references, and the per-stream
// factory ids. Registry2 writes the factory records of streams with a header, Registry1 those of
// legacy streams.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "src/varok/AddressMap.h"
#include "src/varok/ZeroedTable.h"
#include "src/varok/Error.h"

namespace varok {
class AbstractFactory;
}

namespace varok::io {

class IStream;
class OStream;
class Object;

// What a key read from a stream stands for.
struct Loaded {
  enum class Kind : uint8_t { skipped, object, block };
  Kind kind = Kind::skipped;
  void* storage = nullptr;            // what the factory (or the allocator) made
  Object* object = nullptr;           // objects only
  const void* block_kind = nullptr;   // blocks only: the kind of the factory that made it
};

enum class ReferenceKind : uint8_t { object, block };

class Registry {
 public:
  Registry() = default;
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;
  virtual ~Registry() = default;

  // Forgets all objects and all factory ids.
  virtual void reset();
  virtual void clear_objects() = 0;
  virtual void clear_factories() = 0;
  // Writes the key and, for a first (or untracked) reference, the factory record; true when a
  // body must follow. Objects and blocks at one address get keys of their own.
  virtual bool write_reference(OStream& out, const void* object, const char* factory_name,
                               bool untracked, ReferenceKind kind = ReferenceKind::object) = 0;
  // Reads the key and, for key 1 or a new key, the factory record; true when a body follows.
  // A back-reference gives the earlier entry in `object` (an object's without its storage). `factory` in: the caller's factory
  // or null; out: the caller's or else the record's.
  virtual bool read_reference(IStream& in, Loaded& object, AbstractFactory*& factory,
                              uint32_t& key) = 0;
  virtual void register_loaded(const Loaded& object, uint32_t key) = 0;
  virtual void forget_loaded(uint32_t key) = 0;
  // Tells how many keys a stream may still register at most, so that their table can be set
  // aside once instead of grown and copied.
  virtual void expect_keys(size_t /*keys*/) {}
  // Reads a key and its factory record without a body; false when none was read.
  virtual bool skip_reference(IStream& in) = 0;
};

class BasicRegistry : public Registry {
 public:
  static constexpr size_t key_size = 4;
  static constexpr uint32_t max_factory_name_length = 4096;

  void clear_objects() override;
  void clear_factories() override;
  bool write_reference(OStream& out, const void* object, const char* factory_name,
                       bool untracked, ReferenceKind kind = ReferenceKind::object) override;
  bool read_reference(IStream& in, Loaded& object, AbstractFactory*& factory,
                      uint32_t& key) override;
  void register_loaded(const Loaded& object, uint32_t key) override;
  void forget_loaded(uint32_t key) override;
  void expect_keys(size_t keys) override;
  bool skip_reference(IStream& in) override;

  // The most keys whose table expect_keys sets aside: a table this size is still kept for the
  // next stream.
  static constexpr size_t max_expected_keys = (size_t{4} << 20) / 16;

  // One factory record; the two forms differ only here.
  virtual bool write_factory(OStream& out, const char* name) = 0;
  virtual AbstractFactory* read_factory(IStream& in, bool report_missing) = 0;

  // The id of the name in this stream, or the next id when it is new.
  uint32_t factory_id(std::string_view name) const;
  // Writes the name's bytes and, while the stream is good, gives it the next id.
  bool write_factory_name(OStream& out, const char* name, uint32_t length);
  // Reads and resolves a name of `length` bytes; the result (also none) takes the next id.
  AbstractFactory* read_factory_name(IStream& in, uint32_t length, bool report_missing);
  // The table entry for 1 <= id <= table size, else null.
  AbstractFactory* factory_by_id(uint32_t id) const;
  void report_invalid_factory_id(IStream& in, uint32_t id);
  // The memory its tables hold (they keep it when cleared).
  size_t table_bytes() const;
  size_t factory_count() const { return m_factories.size(); }
  size_t name_count() const { return m_names.size(); }

 private:
  struct Written {
    uint32_t key = 0;
    bool written = false;
  };

  // A Loaded in two words, all zero when empty: an object's slot holds the object and a mark,
  // a block's its storage and kind (or a mark for none), a skipped one's nothing and a mark.
  // What a factory made for an object is not kept: a back-reference gives the object.
  struct LoadedSlot {
    const void* pointer;
    const void* kind;

    static const char object_mark;
    static const char skipped_mark;
    static const char no_kind_mark;

    bool present() const { return kind != nullptr; }
    static LoadedSlot of(const Loaded& loaded) {
      switch (loaded.kind) {
        case Loaded::Kind::object:
          return LoadedSlot{loaded.object, &object_mark};
        case Loaded::Kind::block:
          return LoadedSlot{loaded.storage, loaded.block_kind ? loaded.block_kind : &no_kind_mark};
        case Loaded::Kind::skipped:
          break;
      }
      return LoadedSlot{nullptr, &skipped_mark};
    }
    Loaded loaded() const {
      Loaded made;
      if (kind == &object_mark) {
        made.kind = Loaded::Kind::object;
        made.object = static_cast<Object*>(const_cast<void*>(pointer));
      } else if (kind != &skipped_mark) {
        made.kind = Loaded::Kind::block;
        made.storage = const_cast<void*>(pointer);
        made.block_kind = kind == &no_kind_mark ? nullptr : kind;
      }
      return made;
    }
  };
  static_assert(sizeof(LoadedSlot) * max_expected_keys <= (size_t{4} << 20));
  // The entry for the key, or false.
  bool find_loaded(uint32_t key, Loaded& found) const;

  // What the keys read stand for. A writer gives keys in turn from 2, so they index a table;
  // a key far past the entries made so far (a legacy stream's, a damaged one's) goes to the map,
  // which keeps the table within twice the entries registered. The table comes zeroed, so the
  // memory a stream touches in it is the memory its entries take, however far it was grown (or
  // set aside ahead).
  ZeroedTable<LoadedSlot> m_loaded_by_key;  // key - 2
  size_t m_loaded_high = 0;                  // past the last slot filled since clearing
  size_t m_loaded_registered = 0;
  std::unordered_map<uint32_t, Loaded> m_loaded;
  AddressMap<Written> m_written_objects;
  AddressMap<Written> m_written_blocks;
  uint32_t m_next_key = 2;
  std::vector<AbstractFactory*> m_factories;
  std::deque<std::string> m_names;
  std::unordered_map<std::string_view, uint32_t> m_ids;
};

// "Invalid factory id (" id ") while loading object. There are " n " factories loaded at this
// time."
class InvalidFactoryIdError : public ErrorInfo {
 public:
  InvalidFactoryIdError(uint32_t id, uint32_t factories, const char* text = nullptr,
                        const ErrorInfo* inner = nullptr)
      : ErrorInfo(text, inner), m_id(id), m_factories(factories) {}
  size_t format(char* buffer, size_t size) const override;

 private:
  uint32_t m_id;
  uint32_t m_factories;
};

// "Invalid factory name length (" n ")."
class InvalidFactoryNameLengthError : public ErrorInfo {
 public:
  explicit InvalidFactoryNameLengthError(uint32_t length, const char* text = nullptr,
                                         const ErrorInfo* inner = nullptr)
      : ErrorInfo(text, inner), m_length(length) {}
  size_t format(char* buffer, size_t size) const override;

 private:
  uint32_t m_length;
};

// zlib's text for a result code; nothing here raises it.
class ZipError : public ErrorInfo {
 public:
  explicit ZipError(int code, const char* text = nullptr, const ErrorInfo* inner = nullptr)
      : ErrorInfo(text, inner), m_code(code) {}
  size_t format(char* buffer, size_t size) const override;

 private:
  int m_code;
};

}  // namespace varok::io
