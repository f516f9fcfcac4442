/*
 * Checks a set of text keys: membership, subset and equality, copying, and its saved form. The
 * first tests work on sets built from short lists, the later ones write a set to a memory buffer
 * or place raw bytes there and read them back. A reader starts from the front of the buffer, so
 * the position is set to 0 before each read.
 */
#include "logic/ObjKeys.h"

#include <gtest/gtest.h>

#include "src/varok/MemBuf.h"
#include "src/varok/Stream.h"

namespace varok::game::logic {
namespace {

// Goes through add() for each text, so repeats collapse: "a", "b", "a" gives a set of size 2.
ObjKeys keys_of(std::initializer_list<const char*> texts) {
  ObjKeys keys;
  for (const char* t : texts) keys.add(t);
  return keys;
}

TEST(ObjKeys, SetOperations) {
  const ObjKeys ab = keys_of({"a", "b", "a"});
  EXPECT_EQ(ab.size(), 2u);
  EXPECT_TRUE(ab.has("a"));
  EXPECT_FALSE(ab.has("c"));
  EXPECT_TRUE(ab.contains(keys_of({"a"})));
  EXPECT_FALSE(ab.contains(keys_of({"a", "c"})));
  EXPECT_TRUE(ab.contains(ObjKeys()));
  EXPECT_TRUE(ab == keys_of({"b", "a"}));
  EXPECT_FALSE(ab == keys_of({"a"}));
}

TEST(ObjKeys, CopiesAreIndependentAndSelfAssignmentKeepsTheKeys) {
  ObjKeys a = keys_of({"x", "y"});
  ObjKeys b = a;
  b.add("z");
  EXPECT_EQ(a.size(), 2u);
  ObjKeys& same = a;  // through a reference, as a self-assignment happens in real code
  a = same;
  EXPECT_EQ(a.size(), 2u);
  a = b;
  EXPECT_TRUE(a == b);
  a.clear();
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(b.size(), 3u);
}

}  // namespace
}  // namespace varok::game::logic

namespace varok::game::logic {
namespace {

TEST(ObjKeys, StreamBodyRoundTripsAndBytesAreTheListForm) {
  io::MemBuf buffer;
  {
    io::OStream out(&buffer);
    keys_of({"rose", "ab"}).write(out);
  }
  const std::string bytes(buffer.data(), buffer.data() + buffer.size());
  // The length 19 is passed because the bytes hold zeros: 1 leading byte, 4 for the count, 4 + 2
  // for "ab", 4 + 4 for "rose".
  EXPECT_EQ(bytes, std::string("\0\2\0\0\0\2\0\0\0ab\4\0\0\0rose", 19));
  buffer.pubseekpos(0, std::ios_base::in);
  io::IStream in(&buffer);
  ObjKeys back = keys_of({"old"});
  back.read(in);
  EXPECT_TRUE(back == keys_of({"ab", "rose"}));
}

TEST(ObjKeys, TruncatedBodyKeepsWhatWasReadAndHugeCountIsRefused) {
  // The second count is 0x0FFFFFFF, so even the complete text "a" after it is not kept.
  const std::string cases[] = {
      std::string("\0\2\0\0\0\2\0\0\0ab\4\0\0\0ro", 17),   // second text cut
      std::string("\0\xff\xff\xff\x0f\1\0\0\0a", 10),      // count far beyond the bytes
  };
  const size_t expected[] = {1, 0};
  for (size_t i = 0; i < 2; ++i) {
    io::MemBuf buffer;
    buffer.sputn(cases[i].data(), static_cast<std::streamsize>(cases[i].size()));
    buffer.pubseekpos(0, std::ios_base::in);
    io::IStream in(&buffer);
    in.set_exceptions(0);
    ObjKeys keys;
    keys.read(in);
    EXPECT_EQ(keys.size(), expected[i]) << i;
    EXPECT_FALSE(in.ok()) << i;
  }
}

}  // namespace
}  // namespace varok::game::logic
