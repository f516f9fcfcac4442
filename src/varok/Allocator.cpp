#include "src/varok/Allocator.h"

#include <new>

#include "platform/Debug.h"
#include "src/varok/Error.h"

namespace varok {

namespace {
Allocator* g_top = nullptr;
}

// The bottom of the stack, made on first use and never destroyed, so that blocks freed by
// static destructors still find it.
class DefaultAllocator final : public Allocator {
 public:
  DefaultAllocator() : Allocator(DefaultTag{}) {}

 protected:
  void* do_allocate(size_t bytes) override { return ::operator new(bytes, std::nothrow); }
  void do_free(void* storage) override { ::operator delete(storage); }
};

namespace {
Allocator& default_allocator() {
  static Allocator* allocator = new DefaultAllocator;
  return *allocator;
}
}  // namespace

Allocator::Allocator(DefaultTag) { g_top = this; }

Allocator::Allocator() {
  default_allocator();
  m_below = g_top;
  g_top = this;
}

Allocator::~Allocator() {
  if (g_top == this) {
    if (m_below) g_top = m_below;
    return;
  }
  // Destroyed out of order: take it out of the chain.
  for (Allocator* a = g_top; a; a = a->m_below) {
    if (a->m_below == this) {
      a->m_below = m_below;
      break;
    }
  }
}

Allocator& Allocator::top() {
  default_allocator();
  return *g_top;
}

void* Allocator::allocate(size_t bytes) {
  void* storage = top().do_allocate(bytes);
  if (!storage) {
    Exception e("Allocator: Memory allocation failed.");
    if (report_at(SourcePlace{"..\\src\\varok\\Allocator", 25, "varok::Allocator::allocate"}, e)) {
      platform::debug_break();
    }
    throw Exception(e);
  }
  return storage;
}

void Allocator::free(void* storage) {
  if (storage) top().do_free(storage);
}

}  // namespace varok
