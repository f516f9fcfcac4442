#pragma once
// Factories by type name. Every persisted class registers one under its literal type name
// ("class varok::game::core::Profile") before the program's main work begins; object streams
// create what they read through it and deep copies find the factory of each object's dynamic
// type. Names are given explicitly: the compiler's own type names differ between platforms and
// would make files unportable.
#include <cstddef>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "src/varok/Error.h"

namespace varok {

namespace io {
class Object;
}
class PtrRefs;

class AbstractFactory {
 public:
  AbstractFactory() = default;
  AbstractFactory(const AbstractFactory&) = delete;
  AbstractFactory& operator=(const AbstractFactory&) = delete;
  // Unregisters.
  virtual ~AbstractFactory();

  // Raw storage for one object, not constructed.
  virtual void* allocate() = 0;
  // Destroys what create made; null is ignored.
  virtual void destroy(void* object) = 0;
  virtual void* create() = 0;
  // Constructs a copy of `source` in storage from allocate.
  virtual void uninitialized_copy(void* storage, const void* source) = 0;
  // Gives back storage from allocate that holds no object.
  virtual void deallocate(void* storage) { ::operator delete(storage); }

  // What create made, seen as a stream object; null when the class is not one.
  virtual io::Object* as_object(void* created) const;
  // The number of bytes a raw stream block may copy into what create made; 0 when its bytes
  // must not be overwritten (anything that is not trivially copyable).
  virtual size_t block_size() const;
  // Blocks made by factories of one kind are interchangeable; a back-reference to a block of
  // another kind is a corrupt stream.
  virtual const void* block_kind() const { return this; }

  // Enters the factory under the name; the newest registration of a name wins.
  void register_as(const char* name);
  // Takes the factory out again; an earlier factory of its name becomes visible. Called by
  // the destructor.
  void unregister();

  const std::string& name() const { return m_name; }
  AbstractFactory* shadowed() const { return m_shadowed; }

 private:
  std::string m_name;
  AbstractFactory* m_shadowed = nullptr;
};

// The factory registered under the name, also trying the short namespace forms; or null.
AbstractFactory* find_factory(const std::string& name);
AbstractFactory* find_factory_by_name(const char* name);
// Shortens the long namespace forms ("direct3d::" to "d3d::" ...); true when it changed the name.
bool normalize_factory_name(std::string& name);

// A factory missing (or unable to do what was asked); what() reads "Factory<" name "> not found".
class FactoryExc : public Exception {
 public:
  explicit FactoryExc(std::string name, int code = 0);
  const std::string& name() const { return m_name; }
  int code() const { return m_code; }
  void describe(char* buffer, size_t size) const override;

 private:
  std::string m_name;
  int m_code;
};

// Report and throw FactoryExc: for a factory's name, and for a text.
[[noreturn]] void throw_factory_exception(const std::string& name);
[[noreturn]] void throw_factory_exception(const char* text);

// The literal type names of classes, by their run-time type. Factory<T> enters T; classes
// without a factory of their own (abstract bases) enter themselves with TypeNameRegistration.
void register_type_name(const std::type_info& type, const char* name);
// "" when the type was never entered.
const char* find_type_name(const std::type_info& type);

template <class T>
const char* type_name() {
  return find_type_name(typeid(T));
}
// The name of the object's dynamic type.
template <class T>
const char* type_name_of(const T& object) {
  return find_type_name(typeid(object));
}

template <class T>
struct TypeNameRegistration {
  explicit TypeNameRegistration(const char* name) { register_type_name(typeid(T), name); }
};

// One static instance per persisted class, made during static initialisation. Every factory of
// the system is declared with the second argument 3; it has no meaning of its own here.
template <class T, int Kind = 3>
class Factory final : public AbstractFactory {
 public:
  explicit Factory(const char* name) {
    register_type_name(typeid(T), name);
    register_as(name);
  }
  ~Factory() override = default;

  void* allocate() override { return ::operator new(sizeof(T)); }
  void destroy(void* object) override { delete static_cast<T*>(object); }
  void* create() override { return new T(); }
  void uninitialized_copy(void* storage, const void* source) override {
    if constexpr (std::is_copy_constructible_v<T>) {
      ::new (storage) T(*static_cast<const T*>(source));
    } else {
      throw_factory_exception(
          "v::Factory::uninitialized_copy(): The factory does not support this method.");
    }
  }
  io::Object* as_object(void* created) const override {
    if constexpr (std::is_base_of_v<io::Object, T>) {
      return static_cast<T*>(created);
    } else {
      return nullptr;
    }
  }
  size_t block_size() const override {
    if constexpr (std::is_trivially_copyable_v<T>) {
      return sizeof(T);
    } else {
      return 0;
    }
  }
};

// The scope of one deep copy: what was copied already, so that shared structure stays shared
// and cycles end. Contexts nest; the innermost is current.
class CopyContext {
 public:
  CopyContext();
  CopyContext(const CopyContext&) = delete;
  CopyContext& operator=(const CopyContext&) = delete;
  // Pops itself and releases the shared copies it recorded.
  ~CopyContext();

  // The copy made of `source` (its full address) in this context, or null.
  void* find_copy(const void* source, AbstractFactory** factory = nullptr) const;
  void record_copy(const void* source, void* copy, AbstractFactory* factory);

  // The counted handle recorded for the copy of `source`: its object and block (whose counts
  // the caller raises when it keeps them), or two nulls.
  std::pair<io::Object*, PtrRefs*> shared_copy(const void* source) const;
  // Keeps one hold on the block until the context ends.
  void record(const void* source, io::Object* copy, PtrRefs* block);

  CopyContext* enclosing() const { return m_enclosing; }

 private:
  struct Impl;
  Impl* m_impl;
  CopyContext* m_enclosing;
};

CopyContext* current_copy_context();

// A deep copy of a polymorphic object in a fresh context. `source` is the object's full address, `type_name` the name of its dynamic type;
// the result is the copy's full address, made by the factory of that name (optionally handed
// back). Typed forms are in PtrRefs.h.
void* clone_object(const void* source, const char* type_name, AbstractFactory** factory = nullptr);
// The copy step inside a context: the recorded copy when there is one, else a new copy.
void* clone_object_in(const void* source, const char* type_name, CopyContext& context,
                      AbstractFactory** factory = nullptr);

}  // namespace varok
