/*
 * Checks reference-counted handles whose count lives in a separate block that is written to the
 * stream as an object of its own. A stored handle is therefore two references, the object's key
 * and the block's key, and a record follows a key only where it first appears. The stream tests
 * compare written bytes with hand-built ones, read them back and check pointers, counts and the
 * live counters of the test classes. Two damage tests repeat the read with a throwing and a quiet
 * stream, and the copy tests check that a deep copy keeps the sharing found in its source.
 */
#include "src/varok/PtrRefs.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "src/varok/MemBuf.h"
#include "varok/StreamTestSupport.h"

namespace varok::test {
namespace {

using io::IStream;
using io::MemBuf;
using io::OStream;
using io::Stream;

const std::string item_name = "class varok::test::GoldenStaticItem";

// A class is spelled out once, as 0 and its name, and later given by its number; the item's class
// comes first and is 1. The body length 5 covers one zero byte and the four bytes of the value.
Bytes item_record(uint32_t key, bool named, uint32_t value) {
  return u32le(key) + (named ? u32le(0) + name_record(item_name) : u32le(1)) + u32le(5) +
         Bytes{0} + u32le(value);
}
// The block is stored as a "long" of four bytes. Its class is the second one named in these
// streams, so a later block refers to it as 2.
Bytes count_record(uint32_t key, bool named, uint32_t count = 0) {
  return u32le(key) + (named ? u32le(0) + name_record("long") : u32le(2)) + u32le(4) + u32le(count);
}

// A mask of 0 lets a failed read return normally instead of throwing, so the caller can look at
// what was left in the target. The stream is gone when this returns, and with it any holds it had
// on the objects read.
template <class T>
void read_from(const Bytes& bytes, T& target, uint32_t mask = Stream::default_exceptions) {
  MemBuf buffer;
  fill(buffer, bytes);
  IStream in(&buffer);
  in.set_exceptions(mask);
  in.read_header();
  io::read_value(in, target);
}

TEST(PtrRefsCounts, CopiesShareOneBlockAndTheLastReleaseFreesIt) {
  {
    PtrRefsHandle<GoldenStaticItem> a(new GoldenStaticItem);
    PtrRefs* block = a.refs();
    EXPECT_EQ(block->use_count(), 1);
    // Each handle counts in both numbers, so three handles give 3 and 3.
    EXPECT_EQ(block->weak_count(), 1);
    PtrRefsHandle<GoldenStaticItem> b = a;
    PtrRefsHandle<io::Object> base = b;  // a base handle shares the block
    EXPECT_EQ(base.refs(), block);
    EXPECT_EQ(block->use_count(), 3);
    EXPECT_EQ(block->weak_count(), 3);
    a.release();
    b.reset();
    EXPECT_FALSE(a);
    EXPECT_EQ(block->use_count(), 1);
    EXPECT_EQ(GoldenStaticItem::live, 1);
    block->add_weak();  // another holder of the block keeps it past the object
    base.reset();
    EXPECT_EQ(GoldenStaticItem::live, 0);
    EXPECT_EQ(block->use_count(), 0);
    EXPECT_EQ(block->weak_count(), 1);
    // The block outlives the object but no longer names it.
    EXPECT_EQ(block->identity(), nullptr);
    // Gives up the last hold, after which the block must not be touched.
    block->release_weak();
  }
  EXPECT_EQ(GoldenStaticItem::live, 0);
}

TEST(PtrRefsCounts, AssigningTheHeldObjectChangesNothing) {
  auto item = new GoldenStaticItem;
  PtrRefsHandle<GoldenStaticItem> a(item);
  PtrRefsHandle<GoldenStaticItem> b = a;
  // A bare pointer without its block normally calls for a new one. As the handle already holds
  // this object, it must keep the present block; a second one would delete the object a second
  // time.
  a.assign(item, nullptr);
  EXPECT_EQ(a.refs(), b.refs());
  EXPECT_EQ(a.use_count(), 2);
  a.assign(nullptr, nullptr);
  EXPECT_EQ(b.use_count(), 1);
}

TEST(PtrRefsStream, HandleWrittenTwiceStoresTheKeysTheSecondTime) {
  PtrRefsHandle<GoldenStaticItem> a(new GoldenStaticItem);
  a->value = 3;
  PtrRefsHandle<GoldenStaticItem> b = a;
  Bytes written = write_stream([&](OStream& out) {
    io::write_value(out, a);
    io::write_value(out, b);
  });
  // The item gets key 2 and its block key 3. The second handle adds just those two keys, eight
  // bytes in all.
  EXPECT_EQ(written, header_bytes() + item_record(2, true, 3) + count_record(3, true) + u32le(2) + u32le(3));
  // The count stored is 0; the handle's own count is untouched.
  EXPECT_EQ(a.use_count(), 2);

  MemBuf buffer;
  fill(buffer, written);
  IStream in(&buffer);
  in.read_header();
  PtrRefsHandle<GoldenStaticItem> ra, rb;
  io::read_value(in, ra);
  io::read_value(in, rb);
  ASSERT_TRUE(ra);
  EXPECT_EQ(ra.get(), rb.get());
  EXPECT_EQ(ra.refs(), rb.refs());
  EXPECT_EQ(ra.use_count(), 2);
  // Two handles and the stream make 3, while the use count stays at 2.
  EXPECT_EQ(ra.refs()->weak_count(), 3);  // the stream watches the block while it lives
  EXPECT_EQ(ra->value, 3u);
}

TEST(PtrRefsStream, EmptyHandleIsTwoZeroKeys) {
  PtrRefsHandle<GoldenStaticItem> empty;
  Bytes written = write_stream([&](OStream& out) { io::write_value(out, empty); });
  EXPECT_EQ(written, header_bytes() + Bytes(8, 0));
  // Starts out holding an object, so reading the empty handle also has to free what was there.
  PtrRefsHandle<GoldenStaticItem> read(new GoldenStaticItem);
  read_from(written, read);
  EXPECT_FALSE(read);
  EXPECT_EQ(GoldenStaticItem::live, 0);
}

TEST(PtrRefsStream, SharedPointersOfOneObjectShareOneCountWhenRead) {
  {
    auto item = std::make_shared<GoldenStaticItem>();
    item->value = 8;
    std::shared_ptr<GoldenStaticItem> same = item;
    Bytes written = write_stream([&](OStream& out) {
      io::write_value(out, item);
      io::write_value(out, same);
    });
    // Stored as counted handles: one object and one block.
    EXPECT_EQ(written, header_bytes() + item_record(2, true, 8) + count_record(3, true) + u32le(2) + u32le(3));
    // Writing a shared pointer takes temporary holds on it; what remains are item and same.
    EXPECT_EQ(item.use_count(), 2);  // the stream let go of its holders

    // Declared outside the block so they outlive the stream: the count of 2 below is then theirs
    // alone.
    std::shared_ptr<GoldenStaticItem> a, b;
    {
      MemBuf buffer;
      fill(buffer, written);
      IStream in(&buffer);
      in.read_header();
      io::read_value(in, a);
      io::read_value(in, b);
    }
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a.use_count(), 2);
    EXPECT_EQ(a->value, 8u);
    // The original and the one read object; two handles on the same object must not have produced
    // a third.
    EXPECT_EQ(GoldenStaticItem::live, 2);
    a.reset();
    EXPECT_EQ(GoldenStaticItem::live, 2);
    b.reset();
    EXPECT_EQ(GoldenStaticItem::live, 1);
  }
  EXPECT_EQ(GoldenStaticItem::live, 0);
}

TEST(PtrRefsStream, WeakPointerReadIsKeptAliveByTheStream) {
  auto item = std::make_shared<GoldenStaticItem>();
  std::weak_ptr<GoldenStaticItem> weak_item = item;
  Bytes written = write_stream([&](OStream& out) { io::write_value(out, weak_item); });
  // Frees the original, so the live count at the end speaks for the read object alone.
  item.reset();
  std::weak_ptr<GoldenStaticItem> weak;
  {
    MemBuf buffer;
    fill(buffer, written);
    IStream in(&buffer);
    in.read_header();
    io::read_value(in, weak);
    // Nobody but the stream owns the object here. A caller who wants to keep it must lock the
    // pointer before the stream goes.
    EXPECT_FALSE(weak.expired());
  }
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(GoldenStaticItem::live, 0);
}

// The mended fault: an object whose body failed after a reference to itself had made it the
// holder of its own count block was destroyed once by the stream and once more through that
// block.
TEST(PtrRefsDamage, BodyFailingAfterReferringToItselfIsFreedOnce) {
  Bytes written;
  {
    auto holder = make_refs<SelfHolder>();
    holder->self = holder;
    holder->tail = 0x11111111;
    MemBuf buffer;
    OStream out(&buffer);
    out.set_flags(0);  // without lengths a cut body is only noticed inside the object's read
    out.write_header();
    io::write_value(out, holder);
    written = contents(buffer);
    // Breaks the cycle, as an object holding itself would never be freed and would spoil the
    // counts below.
    holder->self.reset();
  }
  ASSERT_EQ(SelfHolder::live, 0);
  // Cut 8: the tail and the outer count's key are gone, so the tail read fails after the
  // object holds itself. Cut 10: the object's own count is cut as well.
  for (size_t cut : {8u, 10u}) {
    // Each cut is read twice: with exceptions the target must stay empty, without them it keeps
    // the partly read object.
    for (uint32_t mask : {Stream::default_exceptions, 0u}) {
      SCOPED_TRACE(std::to_string(cut) + " bytes cut, mask " + std::to_string(mask));
      Bytes bytes(written.begin(), written.end() - static_cast<std::ptrdiff_t>(cut));
      PtrRefsHandle<SelfHolder> read;
      if (mask) {
        EXPECT_THROW(read_from(bytes, read, mask), io::Failure);
        EXPECT_FALSE(read);
      } else {
        read_from(bytes, read, mask);
        ASSERT_TRUE(read);
        // The inner and the outer handle must agree on object and block, though the count's own
        // data may be cut off.
        EXPECT_EQ(read->self.get(), read.get());
        EXPECT_EQ(read.refs(), read->self.refs());
        read->self.reset();  // the object survives whole; break its cycle
      }
      read.reset();
      // A leak and a double destruction would both leave a number other than 0.
      EXPECT_EQ(SelfHolder::live, 0);
    }
  }
}

// A child whose body fails after it took the only handle to its parent, which is still being
// read: dropping the child must not destroy the parent halfway, and the parent's own failure
// then destroys it once.
struct Parent;
struct FailingChild : io::Object, Counted<FailingChild> {
  // Together with the parent's handle this forms a cycle, so a test has to reset it before the
  // objects can be freed.
  PtrRefsHandle<Parent> up;
  void write(OStream& out) const override;
  void read(IStream& in) override;
};
struct Parent : io::Object, Counted<Parent> {
  PtrRefsHandle<FailingChild> child;
  void write(OStream& out) const override { io::write_value(out, child); }
  void read(IStream& in) override { io::read_value(in, child); }
};
// Writes four bytes more than read() takes, so the stored body length and the amount read disagree
// and the child's read fails after up was filled.
void FailingChild::write(OStream& out) const {
  io::write_value(out, up);
  out.write_u32(0);
}
void FailingChild::read(IStream& in) { io::read_value(in, up); }  // four bytes short
Factory<Parent> parent_factory("struct varok::test::Parent");
Factory<FailingChild> failing_child_factory("struct varok::test::FailingChild");

TEST(PtrRefsDamage, ChildFailingAfterTakingItsParentLeavesTheParentToItsOwnRead) {
  Bytes written;
  {
    auto parent = make_refs<Parent>();
    parent->child = make_refs<FailingChild>();
    parent->child->up = parent;
    written = write_stream([&](OStream& out) { io::write_value(out, parent); });
    parent->child->up.reset();
  }
  for (uint32_t mask : {Stream::default_exceptions, 0u}) {
    SCOPED_TRACE(mask);
    {
      PtrRefsHandle<Parent> read;
      if (mask) {
        EXPECT_THROW(read_from(written, read, mask), io::Failure);
      } else {
        read_from(written, read, mask);
      }
      // A quiet read can leave both objects holding each other, and then the handle alone could
      // not free them. After an exception the handle may be empty, hence the checks.
      if (read && read->child) read->child->up.reset();
    }
    EXPECT_EQ(Parent::live, 0);
    EXPECT_EQ(FailingChild::live, 0);
  }
}

struct CountCase {
  const char* what;
  Bytes bytes;
  // A part of the expected failure text, looked for inside the whole message.
  const char* message;
};

TEST(PtrRefsDamage, CountBlocksThatWouldGiveAnObjectTwoOwners) {
  // Keys tell the cases apart. In the second case object 2 comes back with a new block 4 instead
  // of its block 3; in the third, object 4 claims block 3, which belongs to object 2. Accepting
  // either would let two counts decide over one object, or one count over two.
  const CountCase cases[] = {
      {"a count stored other than 0", item_record(2, true, 1) + count_record(3, true, 5),
       "A shared reference count is stored other than 0"},
      {"a second block for one object",
       item_record(2, true, 1) + count_record(3, true) + u32le(2) + count_record(4, false),
       "A second count for one shared object"},
      {"a block of another object",
       item_record(2, true, 1) + count_record(3, true) + item_record(4, false, 2) + u32le(3),
       "A shared reference count belongs to another object"},
      {"a count without an object", u32le(0) + count_record(3, true),
       "A shared reference count without its object"},
      {"a count of eight bytes",
       item_record(2, true, 1) + u32le(3) + u32le(0) + name_record("long") + u32le(8) + Bytes(8, 0),
       "Raw block of 8 bytes does not fit its class"},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.what);
    {
      // Declared outside the try block, so what was read before the failure is still held and can
      // be checked afterwards.
      PtrRefsHandle<GoldenStaticItem> first, second;
      // Stays empty if nothing is thrown, and the search below then fails the case.
      std::string message;
      try {
        MemBuf buffer;
        fill(buffer, header_bytes() + c.bytes);
        IStream in(&buffer);
        in.read_header();
        io::read_value(in, first);
        io::read_value(in, second);
      } catch (const io::Failure& e) {
        message = e.what();
      }
      EXPECT_NE(message.find(c.message), std::string::npos) << message;
      // Whatever was read is owned exactly once.
      if (first && second && first.get() == second.get()) {
        EXPECT_EQ(first.refs(), second.refs());
      }
    }
    EXPECT_EQ(GoldenStaticItem::live, 0);
  }
}

// ---------------------------------------------------------------------------------------------
// Deep copies

struct Leafy : io::Object, Counted<Leafy> {
  int value = 0;
  void write(OStream&) const override {}
  void read(IStream&) override {}
};
Factory<Leafy> leafy_factory("struct varok::test::Leafy");

struct Pair : io::Object, Counted<Pair> {
  PtrRefsHandle<Leafy> a, b;
  Pair() = default;
  // Cloning the two handles one by one must still give one new Leafy when both sources share one,
  // so the second clone has to find the copy made by the first.
  Pair(const Pair& other) : io::Object(other), Counted<Pair>(other), a(clone_shared(other.a)), b(clone_shared(other.b)) {}
  void write(OStream&) const override {}
  void read(IStream&) override {}
};
Factory<Pair> pair_factory("struct varok::test::Pair");

struct Loop : io::Object, Counted<Loop> {
  Loop* self = nullptr;
  Loop() = default;
  // Runs while the copy is still being built. The nested clone_ptr() must return the address of
  // that unfinished copy; cloning again would recurse without end.
  Loop(const Loop& other) : io::Object(other), Counted<Loop>(other), self(clone_ptr(other.self)) {}
  void write(OStream&) const override {}
  void read(IStream&) override {}
};
Factory<Loop> loop_factory("struct varok::test::Loop");

TEST(PtrRefsCopy, SharedMembersStaySharedInTheCopy) {
  {
    Pair pair;
    pair.a = make_refs<Leafy>();
    pair.a->value = 4;
    pair.b = pair.a;
    // The source lives on the stack and is only read; the copy is a new object that the caller
    // owns.
    std::unique_ptr<Pair> copy(clone_ptr(&pair));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->a.get(), pair.a.get());
    EXPECT_EQ(copy->a.get(), copy->b.get());
    EXPECT_EQ(copy->a.refs(), copy->b.refs());
    // Exactly the two members: the copying must leave no hold of its own behind.
    EXPECT_EQ(copy->a.use_count(), 2);
    EXPECT_EQ(copy->a->value, 4);
    EXPECT_EQ(Leafy::live, 2);
  }
  EXPECT_EQ(Leafy::live, 0);
  EXPECT_EQ(Pair::live, 0);
}

TEST(PtrRefsCopy, ObjectPointingToItselfIsCopiedOnce) {
  Loop loop;
  // A plain pointer that owns nothing, so unlike the handle cycles above it needs no breaking.
  loop.self = &loop;
  std::unique_ptr<Loop> copy(clone_ptr(&loop));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->self, copy.get());
  EXPECT_EQ(Loop::live, 2);
}

TEST(PtrRefsCopy, CountBlockFactoryCannotCopy) {
  RefsIoFactory<Leafy> factory(nullptr);
  try {
    // Null arguments will do, since the call has to throw before using them. The exception is
    // caught by hand because its full text is compared.
    factory.uninitialized_copy(nullptr, nullptr);
    FAIL() << "no exception";
  } catch (const FactoryExc& e) {
    EXPECT_STREQ(e.what(),
                 "Factory<v::Factory::uninitialized_copy(): The factory does not support this "
                 "method.> not found");
  }
}

}  // namespace
}  // namespace varok::test
