/*
 * Finds factories by type name and uses them to copy objects whose type is known only by that
 * name. Factories enter themselves in a process-wide table where the latest registration of a name
 * wins and the earlier ones wait behind it in a chain. A second table maps type descriptors to
 * names. Cloning looks up the factory, allocates storage and records it in a copy context before
 * copying, so that shared and circular references inside the object lead to one copy.
 */
#include "src/varok/AbstractFactory.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <typeindex>
#include <unordered_map>

#include "platform/Debug.h"
#include "src/varok/PtrRefs.h"

namespace varok {

namespace {

// Both tables are filled from static constructors in any order and read until the last static
// destructor, so they are never destroyed.
using FactoryTable = std::map<std::string, AbstractFactory*, std::less<>>;

FactoryTable& factory_table() {
  static FactoryTable* table = new FactoryTable;
  return *table;
}

// Every stream object written looks its name up, so the usual lookup goes by the address of the
// type's descriptor; the lookup by type index (which hashes the mangled name) is only the
// fallback for a type whose descriptor exists twice. Names never move once entered.
struct TypeNameTable {
  std::deque<std::string> names;
  std::unordered_map<const std::type_info*, const char*> by_address;
  std::unordered_map<std::type_index, const char*> by_index;
};

TypeNameTable& type_name_table() {
  static auto* table = new TypeNameTable;
  return *table;
}

// The innermost living context. Contexts form a stack through m_enclosing, so they have to end in
// the reverse order of their creation.
CopyContext* g_current_copy_context = nullptr;

}  // namespace

// The table holds plain pointers, so a factory must leave it before it dies.
AbstractFactory::~AbstractFactory() { unregister(); }

io::Object* AbstractFactory::as_object(void* /*created*/) const { return nullptr; }

size_t AbstractFactory::block_size() const { return 0; }

// A factory has one name at a time: the old one is given up first, and a null or empty name leaves
// it unregistered. If A and then B register "x", the table points to B and B remembers A; when B
// leaves, "x" finds A again.
void AbstractFactory::register_as(const char* name) {
  unregister();
  m_name = name ? name : "";
  if (m_name.empty()) return;
  FactoryTable& table = factory_table();
  auto [it, inserted] = table.try_emplace(m_name, this);
  m_shadowed = inserted ? nullptr : it->second;
  it->second = this;
}

void AbstractFactory::unregister() {
  if (m_name.empty()) return;
  FactoryTable& table = factory_table();
  auto it = table.find(m_name);
  if (it != table.end()) {
    if (it->second == this) {
      if (m_shadowed) {
        it->second = m_shadowed;
      } else {
        table.erase(it);
      }
    } else {
      // Destroyed out of the usual reverse order: unlink it from the chain of its name.
      for (AbstractFactory* f = it->second; f; f = f->m_shadowed) {
        if (f->m_shadowed == this) {
          f->m_shadowed = m_shadowed;
          break;
        }
      }
    }
  }
  m_shadowed = nullptr;
  m_name.clear();
}

// The exact name goes first, so a factory registered under a long form is still found. Only then
// is "windows::Button" tried as "win::Button"; null when neither is known.
AbstractFactory* find_factory(const std::string& name) {
  FactoryTable& table = factory_table();
  auto it = table.find(name);
  if (it != table.end()) return it->second;
  std::string shortened = name;
  if (!normalize_factory_name(shortened)) return nullptr;
  it = table.find(shortened);
  return it != table.end() ? it->second : nullptr;
}

AbstractFactory* find_factory_by_name(const char* name) {
  return find_factory(std::string(name ? name : ""));
}

// Shortens the name in place wherever a long form occurs, also inside template arguments:
// "Ptr<graphics::Image>" becomes "Ptr<g::Image>". The result tells whether anything changed, which
// spares the caller a second identical lookup.
bool normalize_factory_name(std::string& name) {
  static constexpr std::pair<std::string_view, std::string_view> forms[] = {
      {"windows::", "win::"},   {"graphics::", "g::"},   {"mathematics::", "math::"},
      {"scene_graph::", "sg::"}, {"direct3d::", "d3d::"},
  };
  bool changed = false;
  for (const auto& [long_form, short_form] : forms) {
    size_t at = name.find(long_form);
    while (at != std::string::npos) {
      name.replace(at, long_form.size(), short_form);
      changed = true;
      at = name.find(long_form, at);
    }
  }
  return changed;
}

FactoryExc::FactoryExc(std::string name, int code) : m_name(std::move(name)), m_code(code) {}

void FactoryExc::describe(char* buffer, size_t size) const {
  if (!buffer || size == 0) return;
  std::snprintf(buffer, size, "Factory<%s> not found", m_name.c_str());
}

namespace {

// The report's answer only decides whether to break into the debugger; the exception is thrown
// either way, as callers rely on this not returning.
[[noreturn]] void raise_factory_exception(const std::string& name, int32_t line) {
  FactoryExc e(name);
  if (report_at(SourcePlace{"..\\src\\varok\\AbstractFactory", line,
                            "varok::throw_factory_exception"},
                e)) {
    platform::debug_break();
  }
  throw FactoryExc(e);
}

}  // namespace

void throw_factory_exception(const std::string& name) { raise_factory_exception(name, 302); }

void throw_factory_exception(const char* text) {
  raise_factory_exception(text ? text : "", 297);
}

void register_type_name(const std::type_info& type, const char* name) {
  TypeNameTable& table = type_name_table();
  // A deque keeps its elements in place when it grows, so the pointers in both maps stay valid
  // even for short strings stored inside the string object. Registering a type again adds a new
  // text and leaves the old one alive for whoever still holds it.
  const char* text = table.names.emplace_back(name ? name : "").c_str();
  table.by_address[&type] = text;
  table.by_index[std::type_index(type)] = text;
}

// An unknown type gives an empty string, never null.
const char* find_type_name(const std::type_info& type) {
  const TypeNameTable& table = type_name_table();
  auto at = table.by_address.find(&type);
  if (at != table.by_address.end()) return at->second;
  auto it = table.by_index.find(std::type_index(type));
  return it != table.by_index.end() ? it->second : "";
}

// `copies` only notes addresses and owns nothing, while each entry in `shared` holds one reference
// on its block until it is replaced or the context ends.
struct CopyContext::Impl {
  struct Copy {
    void* copy;
    AbstractFactory* factory;
  };
  struct Shared {
    io::Object* object;
    PtrRefs* block;
  };
  std::unordered_map<const void*, Copy> copies;
  std::unordered_map<const void*, Shared> shared;
};

CopyContext::CopyContext() : m_impl(new Impl), m_enclosing(g_current_copy_context) {
  g_current_copy_context = this;
}

CopyContext::~CopyContext() {
  if (g_current_copy_context == this) g_current_copy_context = m_enclosing;
  // Releasing may destroy copies whose destructors look at the context: take the map first.
  auto shared = std::move(m_impl->shared);
  // A moved-from map has no guaranteed content, so it is emptied explicitly. m_impl is deleted
  // only after the releases, because destructors run by them may still query this context.
  m_impl->shared.clear();
  for (auto& [source, held] : shared) held.block->release();
  delete m_impl;
}

void* CopyContext::find_copy(const void* source, AbstractFactory** factory) const {
  auto it = m_impl->copies.find(source);
  if (it == m_impl->copies.end()) return nullptr;
  if (factory) *factory = it->second.factory;
  return it->second.copy;
}

// A null copy withdraws the entry, which is how a failed clone is undone.
void CopyContext::record_copy(const void* source, void* copy, AbstractFactory* factory) {
  if (!copy) {
    m_impl->copies.erase(source);
    return;
  }
  m_impl->copies[source] = Impl::Copy{copy, factory};
}

// The pair comes without a reference of its own; the block is held by the context's.
std::pair<io::Object*, PtrRefs*> CopyContext::shared_copy(const void* source) const {
  auto it = m_impl->shared.find(source);
  if (it == m_impl->shared.end()) return {nullptr, nullptr};
  return {it->second.object, it->second.block};
}

void CopyContext::record(const void* source, io::Object* copy, PtrRefs* block) {
  if (!block) return;
  // The new reference is taken before the previous one is released, so recording the same block
  // again cannot drop its count to zero in between.
  block->add_ref();
  auto [it, inserted] = m_impl->shared.try_emplace(source, Impl::Shared{copy, block});
  if (!inserted) {
    PtrRefs* previous = it->second.block;
    it->second = Impl::Shared{copy, block};
    previous->release();
  }
}

CopyContext* current_copy_context() { return g_current_copy_context; }

// A source already copied in this context gives the same copy again, with its factory. A null
// source gives null and leaves factory_out alone. The caller receives the storage; the context
// does not free it.
void* clone_object_in(const void* source, const char* type_name, CopyContext& context,
                      AbstractFactory** factory_out) {
  if (!source) return nullptr;
  if (void* copy = context.find_copy(source, factory_out)) return copy;
  AbstractFactory* factory = find_factory_by_name(type_name);
  if (!factory) throw_factory_exception(type_name ? type_name : "");
  void* storage = factory->allocate();
  if (!storage) throw_factory_exception(factory->name());
  // Recorded before the copy is made, so that references back to the source inside the
  // copy resolve to the new object.
  context.record_copy(source, storage, factory);
  try {
    factory->uninitialized_copy(storage, source);
  } catch (...) {
    // The entry goes before the storage does, so that no later lookup finds freed memory.
    context.record_copy(source, nullptr, nullptr);
    factory->deallocate(storage);
    throw;
  }
  if (factory_out) *factory_out = factory;
  return storage;
}

// The context lives for this one call, so two calls with the same source give two separate copies.
void* clone_object(const void* source, const char* type_name, AbstractFactory** factory) {
  CopyContext context;
  return clone_object_in(source, type_name, context, factory);
}

}  // namespace varok
