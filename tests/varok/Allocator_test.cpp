/*
 * Checks that allocators form a stack: constructing one puts it on top, destroying it uncovers the
 * one below, and the static allocate and free go to whichever is on top. Storage should therefore
 * be freed while the allocator that served it is still on top, as the nested scopes here ensure.
 */
#include "src/varok/Allocator.h"

#include <gtest/gtest.h>

#include <new>

#include "src/varok/Error.h"

namespace varok {
namespace {

class Counting : public Allocator {
 public:
  int allocations = 0;
  int frees = 0;

 protected:
  void* do_allocate(size_t bytes) override {
    ++allocations;
    return ::operator new(bytes);
  }
  void do_free(void* storage) override {
    ++frees;
    ::operator delete(storage);
  }
};

class Refusing : public Allocator {
 protected:
  void* do_allocate(size_t) override { return nullptr; }
  void do_free(void*) override {}
};

TEST(Allocator, TheTopOfTheStackServes) {
  Allocator& bottom = Allocator::top();
  {
    Counting outer;
    EXPECT_EQ(&Allocator::top(), &outer);
    EXPECT_EQ(outer.below(), &bottom);
    {
      Counting inner;
      Allocator::free(Allocator::allocate(8));
      EXPECT_EQ(inner.allocations, 1);
      EXPECT_EQ(inner.frees, 1);
    }
    EXPECT_EQ(&Allocator::top(), &outer);
    Allocator::free(Allocator::allocate(8));
    // One, not two: the earlier allocation went to inner and was not passed down.
    EXPECT_EQ(outer.allocations, 1);
  }
  EXPECT_EQ(&Allocator::top(), &bottom);
  Allocator::free(nullptr);
}

TEST(Allocator, RefusedStorageIsReportedAndThrown) {
  // Being constructed is enough to make it serve; its null result must turn into an exception
  // rather than reach the caller.
  Refusing refusing;
  try {
    Allocator::allocate(16);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Allocator: Memory allocation failed.");
    EXPECT_EQ(last_report_place().file, "..\\src\\varok\\Allocator");
    EXPECT_EQ(last_report_place().line, 25);
    EXPECT_EQ(last_report_place().function, "varok::Allocator::allocate");
  }
}

}  // namespace
}  // namespace varok
