/*
 * Checks a growing in-memory stream buffer through the std::streambuf interface. The put position
 * decides how much can be read and what size() gives, while the capacity follows the storage;
 * seeking can move either side alone.
 */
#include "src/varok/MemBuf.h"

#include <gtest/gtest.h>

#include <string>

namespace varok::io {
namespace {

TEST(MemBuf, GrowsByDoublingAndReadsBackWhatWasWritten) {
  MemBuf buffer;
  EXPECT_EQ(buffer.capacity(), 0u);
  // 5000 bytes cross one step of growth: the first write makes room for 4096, and the write at i =
  // 4096 no longer fits and doubles it to 8192.
  for (int i = 0; i < 5000; ++i) {
    char c = static_cast<char>(i);
    ASSERT_EQ(buffer.sputc(c), std::char_traits<char>::to_int_type(c));
    if (i == 0 || i == 4095) {
      EXPECT_EQ(buffer.capacity(), 4096u);
    } else if (i == 4096) {
      EXPECT_EQ(buffer.capacity(), 8192u);
    }
  }
  EXPECT_EQ(buffer.pubseekpos(0, std::ios_base::in), 0);
  std::string back(6000, '\0');
  EXPECT_EQ(buffer.sgetn(back.data(), 6000), 5000);
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(back[static_cast<size_t>(i)], static_cast<char>(i));
}

TEST(MemBuf, ReadingSeesOnlyWhatIsWritten) {
  MemBuf buffer;
  buffer.sputn("abc", 3);
  EXPECT_EQ(buffer.sgetc(), 'a');  // the read position starts where writing began
  EXPECT_EQ(buffer.readable(), 3u);
  char bytes[8];
  EXPECT_EQ(buffer.sgetn(bytes, 8), 3);
  EXPECT_EQ(buffer.sgetc(), std::char_traits<char>::eof());
  // Meeting the end is not final: a byte written later can be read at once.
  buffer.sputc('d');
  EXPECT_EQ(buffer.sbumpc(), 'd');
}

TEST(MemBuf, Seeking) {
  MemBuf buffer;
  buffer.sputn("0123456789", 10);
  EXPECT_EQ(buffer.pubseekpos(4, std::ios_base::in), 4);
  EXPECT_EQ(buffer.sbumpc(), '4');
  // A negative position fails and moves nothing.
  EXPECT_EQ(buffer.pubseekpos(-1, std::ios_base::in), -1);
  EXPECT_EQ(buffer.sbumpc(), '5');
  // The end is the capacity, beyond the written bytes.
  EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::end, std::ios_base::in), 4096);
  EXPECT_EQ(buffer.pubseekoff(1, std::ios_base::end, std::ios_base::in), -1);
  // From the current position with both sides asked only the read side moves.
  buffer.pubseekpos(2, std::ios_base::in);
  EXPECT_EQ(buffer.pubseekoff(3, std::ios_base::cur, std::ios_base::in | std::ios_base::out), 5);
  EXPECT_EQ(buffer.size(), 10u);
  // Two back from 10 is 8, so "xy" replaces "89" and the size is 10 again.
  EXPECT_EQ(buffer.pubseekoff(-2, std::ios_base::cur, std::ios_base::out), 8);
  buffer.sputn("xy", 2);
  EXPECT_EQ(std::string(buffer.data(), buffer.size()), "01234567xy");
}

TEST(MemBuf, PutPositionMovedBackHidesTheRestFromReaders) {
  MemBuf buffer;
  buffer.sputn("abcdef", 6);
  // Readers stop at the put position, so only "ab" is left to them.
  buffer.pubseekpos(2, std::ios_base::out);
  char bytes[8];
  EXPECT_EQ(buffer.sgetn(bytes, 8), 2);
}

}  // namespace
}  // namespace varok::io
