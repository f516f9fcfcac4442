#pragma once
// Raw storage for stream blocks that have no factory. Allocators form a process-wide stack: a
// caller that wants such blocks from a pool of its own constructs its allocator for the time
// it reads, and destroys it afterwards.
#include <cstddef>

namespace varok {

class Allocator {
 public:
  // Pushes the allocator (making sure the default one lies below it).
  Allocator();
  Allocator(const Allocator&) = delete;
  Allocator& operator=(const Allocator&) = delete;
  // Pops it: the top becomes its lower neighbour.
  virtual ~Allocator();

  // Storage from the allocator on top of the stack; reports and throws varok::Exception
  // ("Allocator: Memory allocation failed.") when it gives none.
  static void* allocate(size_t bytes);
  // Gives storage back to the allocator on top of the stack; null is ignored.
  static void free(void* storage);

  Allocator* below() const { return m_below; }
  static Allocator& top();

 protected:
  // Storage or null.
  virtual void* do_allocate(size_t bytes) = 0;
  virtual void do_free(void* storage) = 0;

 private:
  struct DefaultTag {};
  explicit Allocator(DefaultTag);
  friend class DefaultAllocator;

  Allocator* m_below = nullptr;
};

}  // namespace varok
