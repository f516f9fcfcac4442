#include "src/varok/Stream.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "src/varok/Allocator.h"
#include "src/varok/MemBuf.h"
#include "src/varok/PtrRefs.h"
#include "src/varok/Registry1.h"
#include "src/varok/Registry2.h"
#include "varok/StreamTestSupport.h"

namespace varok::test {
namespace {

using io::IStream;
using io::MemBuf;
using io::OStream;
using io::Stream;

const std::string golden_name = "class varok::test::GoldenStaticItem";

// Reads `bytes` through a MemBuf with the header.
struct Reader {
  MemBuf buffer;
  IStream in;
  explicit Reader(const Bytes& bytes, bool header = true, uint32_t mask = Stream::default_exceptions)
      : in(&buffer) {
    fill(buffer, bytes);
    in.set_exceptions(mask);
    if (header) in.read_header();
  }
};

// ---------------------------------------------------------------------------------------------
// The format, byte by byte

TEST(StreamFormat, CompleteStreamOfOneObjectReferencedTwice) {
  ASSERT_EQ(golden_name.size(), 35u);
  GoldenStaticItem p;
  p.value = 0x44332211;
  Bytes written = write_stream([&](OStream& out) {
    io::write_ptr(out, &p);
    io::write_ptr(out, &p);
  });

  const Bytes expected = Bytes{'v', 'a', 'r', 'o', 'k', ':', ':', 'i', 'o', ':', ':', 'S', 't', 'r', 'e', 'a', 'm',
                               0x02, 0x00, 0x00, 0x00,   // flags: object lengths
                               0x02, 0x00, 0x00, 0x00,   // key of P, first occurrence
                               0x00, 0x00, 0x00, 0x00,   // a new factory name follows
                               0x23, 0x00, 0x00, 0x00} + // name length 35
                         text(golden_name) +
                         Bytes{0x05, 0x00, 0x00, 0x00,   // body length
                               0x00, 0x11, 0x22, 0x33, 0x44,  // P's body: version, value
                               0x02, 0x00, 0x00, 0x00};  // back-reference
  ASSERT_EQ(written.size(), 81u);
  EXPECT_EQ(written, expected);

  Reader r(written);
  EXPECT_EQ(r.in.flags(), Stream::object_lengths);
  EXPECT_EQ(r.in.data_start(), 21);
  io::Object* first = r.in.read_object();
  io::Object* second = r.in.read_object();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(dynamic_cast<GoldenStaticItem*>(first)->value, 0x44332211u);
  EXPECT_TRUE(r.in.good());
  delete first;
}

TEST(StreamFormat, SecondObjectOfAClassCarriesItsFactoryId) {
  GoldenStaticItem a, b;
  Bytes written = write_stream([&](OStream& out) {
    io::write_ptr(out, &a);
    io::write_ptr(out, &b);
  });
  Bytes second = Bytes(written.end() - 17, written.end());
  EXPECT_EQ(second, u32le(3) + u32le(1) + u32le(5) + Bytes(5, 0));
}

// Keys are numbers of first appearance, but a reader takes whatever keys a stream holds: one far
// ahead of the objects read so far, read before the keys below it and referred back to after
// them, still names its own object.
TEST(StreamFormat, KeysFarAheadAndOutOfOrderStillNameTheirObjects) {
  Bytes bytes = header_bytes();
  auto body = [](uint32_t value) { return u32le(5) + Bytes{0} + u32le(value); };
  bytes = bytes + u32le(1000) + u32le(0) + name_record(golden_name) + body(1000);
  for (uint32_t key = 2; key < 602; ++key) bytes = bytes + u32le(key) + u32le(1) + body(key);
  bytes = bytes + u32le(1000) + u32le(300) + u32le(70000);

  Reader r(bytes, true, 0);
  std::vector<std::unique_ptr<io::Object>> read;
  for (int i = 0; i < 601; ++i) read.emplace_back(r.in.read_object());
  ASSERT_TRUE(r.in.good());
  auto value = [](const io::Object* object) {
    auto* item = dynamic_cast<const GoldenStaticItem*>(object);
    return item ? item->value : 0u;
  };
  EXPECT_EQ(value(read[0].get()), 1000u);
  EXPECT_EQ(value(read[600].get()), 601u);
  EXPECT_EQ(r.in.read_object(), read[0].get());
  EXPECT_EQ(r.in.read_object(), read[299].get());
  // A key never given is a new record, whose factory record is missing here.
  EXPECT_EQ(r.in.read_object(), nullptr);
  EXPECT_FALSE(r.in.ok());
}

TEST(StreamFormat, NoObjectIsFourZeroBytes) {
  Bytes written = write_stream([](OStream& out) { io::write_ptr<GoldenStaticItem>(out, nullptr); });
  EXPECT_EQ(written, header_bytes() + u32le(0));
  Reader r(written);
  EXPECT_EQ(r.in.read_object(), nullptr);
  EXPECT_TRUE(r.in.good());
}

TEST(StreamFormat, UntrackedObjectIsStoredEveryTimeAndReadAsNewObjects) {
  GoldenStaticItem p;
  p.value = 9;
  Bytes written = write_stream([&](OStream& out) {
    io::write_ptr(out, &p, true);
    io::write_ptr(out, &p, true);
  });
  Bytes body = u32le(5) + Bytes{0, 9, 0, 0, 0};
  EXPECT_EQ(written, header_bytes() + u32le(1) + u32le(0) + name_record(golden_name) + body +
                         u32le(1) + u32le(1) + body);
  Reader r(written);
  std::unique_ptr<io::Object> a(r.in.read_object());
  std::unique_ptr<io::Object> b(r.in.read_object());
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
}

TEST(StreamFormat, TrackedThenUntrackedWritesTheBodyAgain) {
  GoldenStaticItem p;
  Bytes written = write_stream([&](OStream& out) {
    io::write_ptr(out, &p);
    io::write_ptr(out, &p, true);
  });
  Bytes body = u32le(5) + Bytes{0, 0, 0, 0, 0};
  EXPECT_EQ(written, header_bytes() + u32le(2) + u32le(0) + name_record(golden_name) + body +
                         u32le(1) + u32le(1) + body);
}

TEST(StreamFormat, FactoryRecordsOfBothForms) {
  // Classes A, B, A: the current form names A, names B, then gives A's id.
  GoldenStaticItem a1, a2;
  LongReader b;
  Bytes current = write_stream([&](OStream& out) {
    io::write_ptr(out, &a1);
    io::write_ptr(out, &b);
    io::write_ptr(out, &a2);
  }, false);
  const std::string b_name = "class varok::test::LongReader";
  Bytes body_a = u32le(5) + Bytes{0, 0, 0, 0, 0};
  Bytes body_b = u32le(1) + Bytes{7};
  EXPECT_EQ(current, u32le(2) + u32le(0) + name_record(golden_name) + body_a +  //
                         u32le(3) + u32le(0) + name_record(b_name) + body_b +     //
                         u32le(4) + u32le(1) + body_a);

  // The legacy form names A by its length and bytes, and then gives 0 and the id.
  MemBuf buffer;
  io::Registry1 legacy;
  OStream out(&buffer);
  out.set_registry(&legacy);
  out.set_flags(0);
  io::write_ptr(out, &a1);
  io::write_ptr(out, &a2);
  EXPECT_EQ(contents(buffer), u32le(2) + name_record(golden_name) + Bytes(5, 0) +  //
                                  u32le(3) + u32le(0) + u32le(1) + Bytes(5, 0));
}

TEST(StreamFormat, ValuesAndContainers) {
  Bytes written = write_stream([](OStream& out) {
    out.write_u8(0xAB).write_bool(true).write_u16(0x1234).write_i32(-2).write_f32(1.0f);
    out.write_u64(0x0102030405060708ull).write_f64(-2.0);
    out.write_string("ab").write_string(static_cast<const char*>(nullptr)).write_wstring(u"\u0416z");
    enum class Colour { red = 3 };
    out << Colour::red;
    io::write_value(out, std::map<std::string, int32_t>{{"k", 5}});
    io::write_value(out, std::vector<std::vector<uint8_t>>{{1, 2}, {}});
  }, false);
  const Bytes expected{0xAB, 0x01, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F,
                           0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,
                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0,
                           0x02, 0x00, 0x00, 0x00, 'a', 'b',
                           0x00, 0x00, 0x00, 0x00,
                           0x02, 0x00, 0x00, 0x00, 0x16, 0x04, 'z', 0x00,
                           0x03, 0x00, 0x00, 0x00,
                           0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 'k', 0x05, 0x00, 0x00, 0x00,
                           0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x02,
                           0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(written, expected);
}

TEST(StreamFormat, CountEscapesOnReading) {
  // A string count of all ones reads as empty and takes only the count; a container count of
  // FE FF FF FF is followed by the real count.
  Bytes bytes = u32le(0xFFFFFFFF) + u32le(0xFFFFFFFE) + u32le(2) + Bytes{1, 0, 0, 0, 2, 0, 0, 0} +
                u32le(0xFFFFFFFF);
  Reader r(bytes, false);
  std::string s = "old";
  std::u16string w = u"old";
  std::vector<int32_t> v;
  EXPECT_TRUE(r.in.read_string(s));
  io::read_value(r.in, v);
  EXPECT_TRUE(r.in.read_wstring(w));
  EXPECT_EQ(s, "");
  EXPECT_EQ(v, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(w, u"");
  EXPECT_TRUE(r.in.good());
}

// ---------------------------------------------------------------------------------------------
// The header

struct HeaderCase {
  const char* what;
  Bytes bytes;
  bool throws;
  bool legacy;
  uint32_t flags;
};

TEST(StreamHeader, BeginningsOfAStream) {
  const HeaderCase cases[] = {
      {"empty file: legacy, no failure", {}, false, true, 0},
      {"only the first four characters", text("varo"), true, false, 0},
      {"first four match, nine bytes in all", text("varok::io"), false, true, 0},
      {"the next thirteen differ", text("varok::IO::Stream") + u32le(2), false, true, 0},
      {"text without flags", text("varok::io::Stream") + Bytes{2, 0}, true, false, 0},
      {"flags 0: no lengths", text("varok::io::Stream") + u32le(0), false, false, 0},
      {"flag 1 of a file is dropped", text("varok::io::Stream") + u32le(3), false, false, 2},
      {"other bits are carried", text("varok::io::Stream") + u32le(0x102), false, false, 0x102},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    MemBuf buffer;
    fill(buffer, c.bytes);
    IStream in(&buffer);
    if (c.throws) {
      EXPECT_THROW(in.read_header(), io::Failure);
      continue;
    }
    ASSERT_NO_THROW(in.read_header());
    EXPECT_TRUE(in.good());
    if (c.legacy) {
      EXPECT_EQ(in.data_start(), 0);
      EXPECT_EQ(in.tell(), 0);
      EXPECT_NE(dynamic_cast<io::Registry1*>(in.registry()), nullptr);
      EXPECT_EQ(in.flags() & Stream::object_lengths, 0u);
    } else {
      EXPECT_EQ(in.data_start(), 21);
      EXPECT_EQ(in.flags(), c.flags);
    }
  }
}

TEST(StreamHeader, ReaderKeepsItsOwnNotFromFileBit) {
  MemBuf buffer;
  fill(buffer, header_bytes());
  IStream in(&buffer);
  in.set_flags(Stream::object_lengths | Stream::not_from_file);
  in.read_header();
  EXPECT_EQ(in.flags(), Stream::object_lengths | Stream::not_from_file);
}

TEST(StreamHeader, EmptyLegacyStreamFailsOnItsFirstRead) {
  Reader r(Bytes{});
  EXPECT_TRUE(r.in.good());
  EXPECT_THROW(r.in.read_object(), io::Failure);
}

TEST(StreamHeader, LegacyStreamReadsObjectsWithoutLengths) {
  GoldenStaticItem a, b;
  a.value = 1;
  b.value = 2;
  MemBuf buffer;
  io::Registry1 legacy;
  OStream out(&buffer);
  out.set_registry(&legacy);
  out.set_flags(0);
  io::write_ptr(out, &a);
  io::write_ptr(out, &b);
  io::write_ptr(out, &a);

  Reader r(contents(buffer));
  std::unique_ptr<GoldenStaticItem> ra(io::read_ptr<GoldenStaticItem>(r.in));
  std::unique_ptr<GoldenStaticItem> rb(io::read_ptr<GoldenStaticItem>(r.in));
  EXPECT_EQ(io::read_ptr<GoldenStaticItem>(r.in), ra.get());
  ASSERT_TRUE(ra && rb);
  EXPECT_EQ(ra->value, 1u);
  EXPECT_EQ(rb->value, 2u);
}

// ---------------------------------------------------------------------------------------------
// Objects: identity, skipping, lengths

TEST(StreamObjects, GraphWithSharingAndCyclesRoundTrips) {
  {
    auto root = make_refs<Node>();
    root->name = "root";
    root->title = u"Wurzel \u00e4";
    root->values = {1, -2, 3};
    root->weights = {{"a", 0.5f}, {"b", 2.0f}};
    root->flag = true;
    root->ratio = 0.25;
    auto shared = make_refs<Node>();
    shared->name = "shared";
    shared->parent = root.get();  // a cycle through a plain pointer
    auto item = std::make_shared<GoldenStaticItem>();
    item->value = 77;
    for (int i = 0; i < 3; ++i) {
      auto child = make_refs<Node>();
      child->name = "child" + std::to_string(i);
      child->parent = root.get();
      child->next = shared;  // shared by every child
      child->item = item;    // one shared_ptr object for all
      root->children.push_back(child);
    }
    root->next = root->children[0];  // the same block as the first child's handle

    Bytes written = write_stream([&](OStream& out) { io::write_value(out, root); });

    Reader r(written);
    PtrRefsHandle<Node> copy;
    io::read_value(r.in, copy);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(r.in.good());
    EXPECT_EQ(copy->name, "root");
    EXPECT_EQ(copy->title, u"Wurzel \u00e4");
    EXPECT_EQ(copy->values, (std::vector<int32_t>{1, -2, 3}));
    EXPECT_EQ(copy->weights, (std::map<std::string, float>{{"a", 0.5f}, {"b", 2.0f}}));
    EXPECT_TRUE(copy->flag);
    EXPECT_EQ(copy->ratio, 0.25);
    ASSERT_EQ(copy->children.size(), 3u);
    Node* read_shared = copy->children[0]->next.get();
    EXPECT_EQ(read_shared->name, "shared");
    EXPECT_EQ(read_shared->parent, copy.get());
    for (const auto& child : copy->children) {
      EXPECT_EQ(child->parent, copy.get());
      EXPECT_EQ(child->next.get(), read_shared);
      EXPECT_EQ(child->next.refs(), copy->children[0]->next.refs());
      EXPECT_EQ(child->item.get(), copy->children[0]->item.get());
    }
    EXPECT_EQ(copy->children[0]->item->value, 77u);
    // Three handles from the children: one block counting three.
    EXPECT_EQ(read_shared->name, "shared");
    EXPECT_EQ(copy->children[0]->next.use_count(), 3);
    EXPECT_EQ(copy->next.refs(), copy->children[0].refs());
    EXPECT_EQ(copy->children[0].use_count(), 2);
    // Written again, the copy gives the same bytes.
    EXPECT_EQ(write_stream([&](OStream& out) { io::write_value(out, copy); }), written);
  }
  EXPECT_EQ(Node::live, 0);
  EXPECT_EQ(GoldenStaticItem::live, 0);
}

TEST(StreamObjects, ObjectReferringToItselfReadsBackAsItself) {
  struct Selfish : io::Object {
    Selfish* me = nullptr;
    void write(OStream& out) const override { io::write_ptr(out, me); }
    void read(IStream& in) override { me = io::read_ptr<Selfish>(in); }
  };
  Factory<Selfish> factory("struct varok::test::Selfish");
  Selfish s;
  s.me = &s;
  Bytes written = write_stream([&](OStream& out) { io::write_ptr(out, &s); });
  EXPECT_EQ(written, header_bytes() + u32le(2) + u32le(0) + name_record("struct varok::test::Selfish") +
                         u32le(4) + u32le(2));
  Reader r(written);
  std::unique_ptr<Selfish> copy(io::read_ptr<Selfish>(r.in));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->me, copy.get());
}

Bytes stream_with_unknown_then_known() {
  Unregistered unknown;
  GoldenStaticItem known;
  known.value = 5;
  return write_stream([&](OStream& out) {
    io::write_ptr(out, &unknown);
    io::write_ptr(out, &known);
    io::write_ptr(out, &unknown);
  });
}

TEST(StreamObjects, UnknownClassThrowsUnderTheDefaultMask) {
  Reader r(stream_with_unknown_then_known());
  EXPECT_EQ(failure_text([&] { r.in.read_object(); }), "i/o error ('class varok::io::MemBuf')");
  EXPECT_EQ(r.in.state(), Stream::objectbit);
}

TEST(StreamObjects, UnknownClassIsSkippedWhenTheMaskAllows) {
  Reader r(stream_with_unknown_then_known(), true, Stream::badbit | Stream::failbit);
  EXPECT_EQ(r.in.read_object(), nullptr);
  EXPECT_EQ(r.in.state(), Stream::objectbit);
  std::unique_ptr<GoldenStaticItem> known(io::read_ptr<GoldenStaticItem>(r.in));
  ASSERT_TRUE(known);
  EXPECT_EQ(known->value, 5u);
  // A back-reference to the skipped object reads as none.
  EXPECT_EQ(r.in.read_object(), nullptr);
  EXPECT_TRUE(r.in.ok());
}

TEST(StreamObjects, UnknownClassCannotBeSkippedWithoutLengths) {
  Unregistered unknown;
  MemBuf buffer;
  OStream out(&buffer);
  out.set_flags(0);
  out.write_header();
  io::write_ptr(out, &unknown);
  Reader r(contents(buffer), true, Stream::badbit | Stream::failbit);
  EXPECT_THROW(r.in.read_object(), io::Failure);
  EXPECT_FALSE(r.in.ok());
}

TEST(StreamObjects, BodyLengthMismatch) {
  for (bool shorter : {true, false}) {
    SCOPED_TRACE(shorter ? "reads less" : "reads more");
    Bytes written = write_stream([&](OStream& out) {
      if (shorter) {
        ShortReader s;
        io::write_ptr(out, &s);
      } else {
        LongReader l;
        io::write_ptr(out, &l);
      }
      out.write_u32(0xCAFEF00D);
    });
    {
      Reader r(written);
      EXPECT_THROW(r.in.read_object(), io::Failure);
      EXPECT_EQ(r.in.state() & (Stream::badbit | Stream::failbit), Stream::badbit | Stream::failbit);
    }
    EXPECT_EQ(ShortReader::live + LongReader::live, 0);
    // Without bad and failure in the mask the object is returned; reading went on from where
    // the object's reader stopped.
    Reader r(written, true, Stream::objectbit);
    std::unique_ptr<io::Object> object(r.in.read_object());
    EXPECT_NE(object, nullptr);
    EXPECT_EQ(r.in.state(), Stream::badbit | Stream::failbit);
  }
}

TEST(StreamObjects, CallerFactoryOverridesTheRecordButTheNameTakesItsId) {
  Unregistered unknown;
  Bytes written = write_stream([&](OStream& out) {
    io::write_ptr(out, &unknown);
    io::write_ptr(out, &unknown, true);
  });
  // Makes Unregistered objects without entering any name.
  class MakeUnregistered final : public AbstractFactory {
   public:
    void* allocate() override { return ::operator new(sizeof(Unregistered)); }
    void destroy(void* object) override { delete static_cast<Unregistered*>(object); }
    void* create() override { return new Unregistered; }
    void uninitialized_copy(void*, const void*) override {}
    io::Object* as_object(void* created) const override { return static_cast<Unregistered*>(created); }
  } factory;
  Reader r(written);
  std::unique_ptr<io::Object> first(r.in.read_object(&factory));
  ASSERT_NE(first, nullptr);
  // Without the caller's factory the name's id still leads to no factory.
  r.in.set_exceptions(Stream::badbit | Stream::failbit);
  EXPECT_EQ(r.in.read_object(), nullptr);
  EXPECT_EQ(r.in.state(), Stream::objectbit);
}

TEST(StreamObjects, TemplateInstancesAreNamedByTheirRegisteredNames) {
  Holder<float> f;
  f.value = 1.5f;
  Holder<std::vector<std::string>> s;
  s.value = {"x", "yz"};
  Bytes written = write_stream([&](OStream& out) {
    io::write_ptr(out, &f);
    io::write_ptr(out, &s);
  });
  const std::string name = "class varok::test::Holder<float>";
  EXPECT_EQ(Bytes(written.begin() + 21, written.begin() + 33 + name.size()),
            u32le(2) + u32le(0) + name_record(name));
  Reader r(written);
  std::unique_ptr<Holder<float>> rf(io::read_ptr<Holder<float>>(r.in));
  std::unique_ptr<Holder<std::vector<std::string>>> rs(io::read_ptr<Holder<std::vector<std::string>>>(r.in));
  ASSERT_TRUE(rf && rs);
  EXPECT_EQ(rf->value, 1.5f);
  EXPECT_EQ(rs->value, (std::vector<std::string>{"x", "yz"}));
}

TEST(StreamObjects, UnregisteredClassCannotBeWritten) {
  struct Nameless : io::Object {
    void write(OStream&) const override {}
    void read(IStream&) override {}
  } nameless;
  MemBuf buffer;
  OStream out(&buffer);
  try {
    io::write_ptr(out, &nameless);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Invalid attempt to store empty factory name.");
  }
}

// ---------------------------------------------------------------------------------------------
// Failures and their texts

TEST(StreamFailure, ShortReadNamesTheBuffer) {
  Reader r(u32le(1));
  EXPECT_EQ(r.in.read_u32(), 1u);
  EXPECT_EQ(failure_text([&] { r.in.read_u32(); }), "i/o error ('class varok::io::MemBuf')");
  EXPECT_EQ(r.in.state(), Stream::eofbit | Stream::failbit);
}

TEST(StreamFailure, MaskZeroNeverThrowsAndFailureSticks) {
  Reader r(u32le(7), false, 0);
  EXPECT_EQ(r.in.read_u32(), 7u);
  EXPECT_EQ(r.in.read_u32(), 0u);
  EXPECT_FALSE(r.in.ok());
  // Reads in a failed state transfer nothing even when bytes would be there.
  r.buffer.sputn("\x01\x00\x00\x00", 4);
  EXPECT_EQ(r.in.read_u32(), 0u);
  EXPECT_EQ(r.in.tell(), -1);
}

TEST(StreamFailure, EndOfDataAloneDoesNotThrowOnPartialReads) {
  Reader r(Bytes{1, 2}, false);
  char bytes[4];
  EXPECT_EQ(r.in.read_partial(bytes, 4), 2u);
  EXPECT_EQ(r.in.state(), Stream::eofbit);
}

TEST(StreamFailure, NoBufferIsBad) {
  IStream in;
  EXPECT_EQ(in.state(), Stream::badbit);
  EXPECT_THROW(in.read_u8(), io::Failure);
  OStream out;
  out.set_exceptions(0);
  out.write_u32(5);
  EXPECT_EQ(out.state() & Stream::badbit, Stream::badbit);
}

struct FactoryRecordCase {
  const char* what;
  Bytes record;  // after the key
  std::string message;
};

TEST(StreamFailure, FactoryRecordErrors) {
  const std::string where = " ('class varok::io::MemBuf')";
  const FactoryRecordCase cases[] = {
      {"id beyond the table", u32le(7),
       "Invalid factory id (7) while loading object. There are 0 factories loaded at this time." + where},
      {"name length 0", u32le(0) + u32le(0), "Invalid factory name length (0)." + where},
      {"name length 4097", u32le(0) + u32le(4097), "Invalid factory name length (4097)." + where},
  };
  for (const FactoryRecordCase& c : cases) {
    SCOPED_TRACE(c.what);
    Reader r(header_bytes() + u32le(2) + c.record + Bytes(5000, 'x'));
    EXPECT_EQ(failure_text([&] { r.in.read_object(); }), c.message);
  }
  // 4096 bytes are a valid (unknown) name.
  Reader r(header_bytes() + u32le(2) + u32le(0) + u32le(4096) + Bytes(4096, 'n') + u32le(1) + Bytes{0},
           true, Stream::badbit | Stream::failbit);
  EXPECT_EQ(r.in.read_object(), nullptr);
  EXPECT_EQ(r.in.state(), Stream::objectbit);
}

TEST(StreamFailure, LegacyIdZeroIsInvalid) {
  MemBuf buffer;
  fill(buffer, u32le(2) + u32le(0) + u32le(0));
  IStream in(&buffer);
  in.read_header();
  EXPECT_EQ(failure_text([&] { in.read_object(); }),
            "Invalid factory id (0) while loading object. There are 0 factories loaded at this time. "
            "('class varok::io::MemBuf')");
}

// ---------------------------------------------------------------------------------------------
// Damaged streams: counts and sizes are checked before anything is allocated

// Records what it was asked for; refuses nothing.
class RecordingAllocator : public Allocator {
 public:
  size_t largest = 0;

 protected:
  void* do_allocate(size_t bytes) override {
    largest = std::max(largest, bytes);
    return ::operator new(bytes);
  }
  void do_free(void* storage) override { ::operator delete(storage); }
};

// A buffer that cannot tell how much it holds.
std::unique_ptr<std::stringbuf> blind_buffer(const Bytes& bytes) {
  return std::make_unique<std::stringbuf>(std::string(bytes.begin(), bytes.end()));
}

TEST(StreamDamage, StringCountBeyondTheBytesLeftFailsBeforeAllocating) {
  Reader r(u32le(0xFFFFFF00) + text("abc"), false);
  std::string s;
  EXPECT_EQ(failure_text([&] { r.in.read_string(s); }),
            "String of 4294967040 bytes exceeds the 3 bytes left ('class varok::io::MemBuf')");
  EXPECT_TRUE(s.empty());
  std::u16string w;
  Reader r2(u32le(0x80000000) + text("abcd"), false);
  EXPECT_THROW(r2.in.read_wstring(w), io::Failure);
}

TEST(StreamDamage, StringFromABlindBufferGrowsOnlyWithTheBytesThatCome) {
  auto buffer = blind_buffer(u32le(0xFFFFFF00) + Bytes(100000, 'a'));
  IStream in(buffer.get());
  std::string s;
  EXPECT_THROW(in.read_string(s), io::Failure);
  EXPECT_EQ(in.state() & Stream::eofbit, Stream::eofbit);
  EXPECT_LT(s.capacity(), 1000000u);
  // A string that is all there reads whole.
  auto whole = blind_buffer(u32le(70000) + Bytes(70000, 'b'));
  IStream in2(whole.get());
  EXPECT_TRUE(in2.read_string(s));
  EXPECT_EQ(s, std::string(70000, 'b'));
}

TEST(StreamDamage, ContainerCountIsCheckedBeforeReserving) {
  Reader r(u32le(0x7FFFFFFF) + Bytes(16, 0), false);
  std::vector<uint64_t> v;
  EXPECT_EQ(failure_text([&] { io::read_value(r.in, v); }),
            "Count 2147483647 of elements of at least 8 bytes exceeds the 16 bytes left "
            "('class varok::io::MemBuf')");
  EXPECT_EQ(v.capacity(), 0u);
  // The escape form is checked the same way.
  Reader r2(u32le(0xFFFFFFFE) + u32le(0xFFFFFFFE) + Bytes(16, 0), false);
  EXPECT_THROW(io::read_value(r2.in, v), io::Failure);
  // A blind buffer reserves a bounded number of elements and fails when the bytes run out.
  auto blind = blind_buffer(u32le(0x7FFFFFFF) + Bytes(16, 0));
  IStream in(blind.get());
  EXPECT_THROW(io::read_value(in, v), io::Failure);
  EXPECT_LE(v.capacity(), io::blind_reserve_limit);
}

TEST(StreamDamage, RawBlockSizeIsCheckedBeforeAllocating) {
  RecordingAllocator allocator;
  Reader r(header_bytes() + u32le(2) + u32le(0) + name_record("block") + u32le(0xFFFFFFF0) + Bytes(64, 0));
  EXPECT_EQ(failure_text([&] { r.in.read_shared_block(); }),
            "Raw block of 4294967280 bytes exceeds the 64 bytes left ('class varok::io::MemBuf')");
  EXPECT_EQ(allocator.largest, 0u);

  auto blind = blind_buffer(header_bytes() + u32le(2) + u32le(0) + name_record("block") +
                            u32le(0xFFFFFFF0) + Bytes(200000, 0));
  IStream in(blind.get());
  in.read_header();
  EXPECT_THROW(in.read_shared_block(), io::Failure);
  EXPECT_EQ(allocator.largest, 0u);
}

TEST(StreamDamage, RawBlockRoundTripAndBackReference) {
  RecordingAllocator allocator;
  const char bytes[6] = "abcde";
  Bytes written = write_stream([&](OStream& out) {
    out.write_shared_block(bytes, 5, "char");
    out.write_shared_block(bytes, 5, "char");
  });
  EXPECT_EQ(written, header_bytes() + u32le(2) + u32le(0) + name_record("char") + u32le(5) + text("abcde") +
                         u32le(2));
  Reader r(written);
  void* first = r.in.read_shared_block();
  void* second = r.in.read_shared_block();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(std::memcmp(first, "abcde", 5), 0);
  EXPECT_EQ(allocator.largest, 5u);
  Allocator::free(first);
}

TEST(StreamDamage, ObjectBodyLengthBeyondTheBytesLeft) {
  Reader r(header_bytes() + u32le(2) + u32le(0) + name_record(golden_name) + u32le(1000) + Bytes(5, 0));
  EXPECT_EQ(failure_text([&] { r.in.read_object(); }),
            "Object body of 1000 bytes exceeds the 5 bytes left ('class varok::io::MemBuf')");
  EXPECT_EQ(GoldenStaticItem::live, 0);
}

TEST(StreamDamage, DeepNestingEndsInAFailureNotInTheStack) {
  // Each level is a new SelfHolder whose handle holds the next level. The buffer cannot tell
  // its size, so the huge body lengths pass the first check.
  Bytes bytes = header_bytes();
  for (uint32_t level = 0; level < 2000; ++level) {
    bytes = bytes + u32le(level + 2) +
            (level == 0 ? u32le(0) + name_record("struct varok::test::SelfHolder") : u32le(1)) +
            u32le(0x7FFFFFFF);
  }
  {
    auto blind = blind_buffer(bytes);
    IStream in(blind.get());
    in.read_header();
    PtrRefsHandle<SelfHolder> handle;
    EXPECT_NE(failure_text([&] { io::read_value(in, handle); }).find("nested deeper than 512 levels"),
              std::string::npos);
  }
  EXPECT_EQ(SelfHolder::live, 0);
}

TEST(StreamDamage, WrongClassWhereAnotherIsExpected) {
  GoldenStaticItem item;
  Bytes written = write_stream([&](OStream& out) {
    io::write_ptr(out, &item);
    io::write_ptr(out, &item);
  });
  {
    Reader r(written);
    EXPECT_NE(failure_text([&] { io::read_ptr<Node>(r.in); }).find("another class"), std::string::npos);
  }
  EXPECT_EQ(GoldenStaticItem::live, 1);
  // A back-reference of the wrong class is refused as well.
  Reader r(written, true, 0);
  std::unique_ptr<GoldenStaticItem> first(io::read_ptr<GoldenStaticItem>(r.in));
  EXPECT_EQ(io::read_ptr<Node>(r.in), nullptr);
  EXPECT_FALSE(r.in.ok());
}

TEST(StreamDamage, NoObjectRecordsAfterABodyWasDiscarded) {
  // Objects read before a discarded body may have gone with it; clearing the state does not
  // make their keys good again.
  GoldenStaticItem item;
  Bytes written = write_stream([&](OStream& out) {
    io::write_ptr(out, &item);
    io::write_ptr(out, &item);
  });
  Reader r(written, true, 0);
  EXPECT_EQ(io::read_ptr<Node>(r.in), nullptr);
  r.in.clear();
  EXPECT_EQ(r.in.read_object(), nullptr);
  EXPECT_FALSE(r.in.ok());
  r.in.clear_maps();
  r.in.clear();
  r.in.seek_data(0, 0);
  std::unique_ptr<io::Object> fresh(r.in.read_object());
  EXPECT_NE(fresh, nullptr);
}

TEST(StreamDamage, ObjectAndBlockKeysAreNotInterchangeable) {
  Bytes block = u32le(2) + u32le(0) + name_record("long") + u32le(4) + u32le(0);
  {
    Reader r(header_bytes() + block + u32le(2));
    void* storage = r.in.read_shared_block();
    EXPECT_NE(failure_text([&] { r.in.read_object(); }).find("names a raw block"), std::string::npos);
    Allocator::free(storage);
  }
  GoldenStaticItem item;
  Bytes object = write_stream([&](OStream& out) { io::write_ptr(out, &item); });
  Reader r(object + u32le(2));
  std::unique_ptr<io::Object> read(r.in.read_object());
  EXPECT_NE(failure_text([&] { r.in.read_shared_block(); }).find("names an object"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Positions

TEST(StreamPositions, TellSeekAndDataStart) {
  Reader r(header_bytes() + u32le(10) + u32le(20));
  EXPECT_EQ(r.in.tell(), 21);
  EXPECT_EQ(r.in.seek_data(4, 0), 25);
  EXPECT_EQ(r.in.read_u32(), 20u);
  EXPECT_EQ(r.in.seek(-1), -1);
  EXPECT_EQ(r.in.seek_data(-8, 1), 21);
  EXPECT_EQ(r.in.read_u32(), 10u);
}

// ---------------------------------------------------------------------------------------------
// The tables: a reader sets its key table aside from the bytes it holds, and the tables are kept
// from one stream for the next, so each stream may find them larger or smaller than it needs.

// n nodes under a root, each a child of the one before it by a third; every fourth node's
// `next` is the node before it, shared with that node's parent's list.
PtrRefsHandle<Node> make_tree(int n) {
  auto root = make_refs<Node>();
  root->name = "root";
  std::vector<PtrRefsHandle<Node>> made{root};
  for (int i = 1; i < n; ++i) {
    auto node = make_refs<Node>();
    node->name = "node" + std::to_string(i);
    node->values.assign(static_cast<size_t>(i % 3), i);
    const PtrRefsHandle<Node>& parent = made[static_cast<size_t>(i / 3)];
    node->parent = parent.get();
    parent->children.push_back(node);
    if (i % 4 == 0) node->next = made.back();
    made.push_back(node);
  }
  return root;
}

// The read tree has the written one's shape: names, values, the parent pointers and the shared
// `next` handles naming nodes of the read tree itself.
void expect_same_tree(const Node& written, const Node& read, const Node* read_parent) {
  ASSERT_EQ(read.name, written.name);
  EXPECT_EQ(read.values, written.values);
  EXPECT_EQ(read.parent, read_parent);
  ASSERT_EQ(read.children.size(), written.children.size());
  for (size_t i = 0; i < written.children.size(); ++i) {
    expect_same_tree(*written.children[i], *read.children[i], &read);
  }
  ASSERT_EQ(static_cast<bool>(read.next), static_cast<bool>(written.next));
  if (written.next) {
    EXPECT_EQ(read.next->name, written.next->name);
  }
}

// Every `next` is one of the tree's own nodes, and held by it as well (one block per node).
void expect_next_shared(const Node& node, std::set<const Node*>& seen) {
  seen.insert(&node);
  for (const auto& child : node.children) expect_next_shared(*child, seen);
  if (node.next) {
    EXPECT_TRUE(seen.count(node.next.get())) << node.name;
    EXPECT_GE(node.next.use_count(), 2) << node.name;
  }
}

TEST(StreamTables, GraphsReadBackExactlyWhateverTheTablesHeldBefore) {
  struct Case {
    const char* what;
    std::vector<int> sizes;  // read one after another, each by a new stream
    bool blind;              // through a buffer that cannot tell the bytes it holds
  };
  const Case cases[] = {
      {"small, then large", {3, 3000}, false},
      {"large, then small, then larger", {3000, 2, 5000}, false},
      {"without the size", {3000, 40}, true},
  };
  const int live_before = Counted<Node>::live;
  for (const Case& c : cases) {
    for (int n : c.sizes) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(n) + " nodes");
      auto tree = make_tree(n);
      MemBuf memory;
      std::stringbuf other(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
      std::streambuf& buffer = c.blind ? static_cast<std::streambuf&>(other) : memory;
      {
        OStream out(&buffer);
        out.write_header();
        io::write_value(out, tree);
        ASSERT_TRUE(out.good());
      }
      PtrRefsHandle<Node> copy;
      {
        IStream in(&buffer);
        ASSERT_EQ(in.bytes_left() < 0, c.blind);
        in.read_header();
        io::read_value(in, copy);
        ASSERT_TRUE(in.good());
      }
      ASSERT_TRUE(copy);
      expect_same_tree(*tree, *copy, nullptr);
      std::set<const Node*> seen;
      expect_next_shared(*copy, seen);
      EXPECT_EQ(seen.size(), static_cast<size_t>(n));
    }
  }
  EXPECT_EQ(Counted<Node>::live, live_before);
}

// A key inside the table a reader set aside, past every key registered, names nothing yet: a
// reference to it is a new record, here without its factory record.
TEST(StreamTables, KeyPastTheRegisteredOnesInsideTheSetAsideTableIsNew) {
  Bytes bytes = header_bytes();
  auto body = [](uint32_t value) { return u32le(5) + Bytes{0} + u32le(value); };
  bytes = bytes + u32le(2) + u32le(0) + name_record(golden_name) + body(7);
  for (uint32_t key = 3; key < 40; ++key) bytes = bytes + u32le(key) + u32le(1) + body(key);
  const Bytes rest = u32le(45) + u32le(2);
  Reader r(bytes + rest, true, 0);
  std::vector<std::unique_ptr<io::Object>> read;
  for (int i = 0; i < 38; ++i) read.emplace_back(r.in.read_object());
  ASSERT_TRUE(r.in.good());
  EXPECT_EQ(r.in.read_object(), nullptr);
  EXPECT_FALSE(r.in.ok());
}

// A body that fails after the objects inside it registered keys out of order (a damaged
// stream's, kept by the reader as runs of keys) lets go of every object it made, once.
TEST(StreamTables, BodiesFailingAfterKeysOutOfOrderFreeWhatTheyMade) {
  const std::string node_name = "class varok::test::Node";
  // A Node whose parent is the given record: version, name, title, values, weights, children,
  // next (two null keys), the parent, item (two null keys), flag and ratio.
  auto node = [&](uint32_t key, bool first_of_class, const Bytes& parent, int length_error) {
    Bytes body = Bytes{1} + u32le(0) + u32le(0) + u32le(0) + u32le(0) + u32le(0) + u32le(0) + u32le(0) + parent +
                 u32le(0) + u32le(0) + Bytes{0} + Bytes(8, 0);
    Bytes factory = first_of_class ? u32le(0) + name_record(node_name) : u32le(1);
    const auto length = static_cast<uint32_t>(static_cast<int>(body.size()) + length_error);
    return u32le(key) + factory + u32le(length) + body;
  };
  const Bytes no_parent = u32le(0);
  for (const std::vector<uint32_t>& keys :
       {std::vector<uint32_t>{10, 3, 4, 2}, std::vector<uint32_t>{2, 3, 4, 5}, std::vector<uint32_t>{5, 4, 3, 2}}) {
    // The innermost body is one byte longer than its length says; each outer one holds the next.
    Bytes record = node(keys[3], false, no_parent, -1);
    record = node(keys[2], false, record, 0);
    record = node(keys[1], false, record, 0);
    record = node(keys[0], true, record, 0);
    const int live_before = Counted<Node>::live;
    {
      Reader r(header_bytes() + record);
      EXPECT_THROW(io::read_ptr<Node>(r.in), io::Failure);
      EXPECT_FALSE(r.in.ok());
    }
    EXPECT_EQ(Counted<Node>::live, live_before) << keys[0] << " " << keys[1] << " " << keys[2] << " " << keys[3];
  }
}

TEST(StreamPositions, ClearMapsForgetsKeysAndFactoryIds) {
  GoldenStaticItem item;
  MemBuf buffer;
  OStream out(&buffer);
  io::write_ptr(out, &item);
  out.clear_maps();
  io::write_ptr(out, &item);
  Bytes one = u32le(2) + u32le(0) + name_record(golden_name) + u32le(5) + Bytes(5, 0);
  EXPECT_EQ(contents(buffer), one + one);
}

// A memory buffer is written and read in place, any other buffer through its virtual calls and
// seeks: both must give and take the same bytes, also where values straddle the block's growth
// and where the reader follows the writer on one buffer.
TEST(StreamPositions, MemoryBufferMovesTheSameBytesAsAnyOther) {
  auto root = make_refs<Node>();
  root->name = std::string(6000, 'r');
  auto item = std::make_shared<GoldenStaticItem>();
  for (int i = 0; i < 300; ++i) {
    auto child = make_refs<Node>();
    child->name = "child" + std::to_string(i);
    child->title = u"Kind";
    child->values.assign(static_cast<size_t>(i % 7), i);
    child->parent = root.get();
    child->item = item;
    root->children.push_back(child);
  }
  auto write_graph = [&](std::streambuf& buffer) {
    OStream out(&buffer);
    out.write_header();
    io::write_value(out, root);
    EXPECT_TRUE(out.good());
  };
  std::stringbuf other(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
  write_graph(other);
  MemBuf memory;
  write_graph(memory);
  const std::string bytes = other.str();
  ASSERT_EQ(std::string(memory.data(), memory.size()), bytes);

  for (std::streambuf* buffer : {static_cast<std::streambuf*>(&memory), static_cast<std::streambuf*>(&other)}) {
    IStream in(buffer);
    in.read_header();
    PtrRefsHandle<Node> copy;
    io::read_value(in, copy);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(in.good());
    EXPECT_EQ(copy->name, root->name);
    ASSERT_EQ(copy->children.size(), 300u);
    EXPECT_EQ(copy->children[299]->name, "child299");
    EXPECT_EQ(copy->children[6]->values, std::vector<int32_t>(6, 6));
    EXPECT_EQ(copy->children[299]->parent, copy.get());
    EXPECT_EQ(in.tell(), static_cast<int64_t>(bytes.size()));
  }
}

}  // namespace
}  // namespace varok::test
