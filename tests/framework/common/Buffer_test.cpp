/*
 * Exercises a bit-granular buffer by writing values and reading them back, with expectations on
 * the stored bytes, the values returned and the end-of-data flag. Writing and reading keep
 * separate positions counted in bits, so a value may straddle bytes and a reader has to ask for
 * the same widths in the same order as the writer. Running out of data raises no error: reads give
 * zero or a partial value, and ReadExhausted tells the end. RewindReading moves the read position
 * back to the start, while Reset drops the data and both positions.
 */
#include "framework/common/Buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Copies out the written bytes, including a partly filled last one. An empty buffer has a null
// data pointer, which becomes an empty vector here.
std::vector<uint8_t> Bytes(const Gleam::Buffer& buffer) {
  const uint8_t* p = buffer.DataPointer();
  return p ? std::vector<uint8_t>(p, p + buffer.ByteLength()) : std::vector<uint8_t>();
}

}  // namespace

TEST(Buffer, NewBufferIsEmpty) {
  Gleam::Buffer buffer;
  EXPECT_EQ(buffer.DataPointer(), nullptr);
  EXPECT_EQ(buffer.ByteLength(), 0);
  EXPECT_TRUE(buffer.ReadExhausted());
  EXPECT_EQ(buffer.TakeByte(), 0);
}

// The expected bytes are spelled out because a write-and-read-back test would not notice a changed
// layout. For three bits then a byte, 101 fills bits 0 to 2, five ones of 0xFF complete the first
// byte as 11111101 (0xFD), and the other three land at the low end of the second as 0x07.
TEST(Buffer, BitsFillEachByteFromTheLowestBitAndNumbersGoLowByteFirst) {
  struct Case {
    const char* what;
    void (*write)(Gleam::Buffer&);
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"three bits", [](Gleam::Buffer& b) { b.PutBits(0b101, 3); }, {0x05}},
      {"bit then byte", [](Gleam::Buffer& b) { b.PutBits(1, 1); b.PutByte(0x81); }, {0x03, 0x01}},
      {"three bits then byte", [](Gleam::Buffer& b) { b.PutBits(0b101, 3); b.PutByte(0xFF); }, {0xFD, 0x07}},
      {"int16", [](Gleam::Buffer& b) { b.PutInt16(0x1234); }, {0x34, 0x12}},
      {"int32", [](Gleam::Buffer& b) { b.PutInt32(0x12345678); }, {0x78, 0x56, 0x34, 0x12}},
      {"bool", [](Gleam::Buffer& b) { b.PutBool(true); b.PutBool(false); }, {0x01, 0x00}},
      {"text", [](Gleam::Buffer& b) { b.PutText("ab"); }, {0x02, 0x00, 'a', 'b'}},
      {"twelve bits", [](Gleam::Buffer& b) { b.PutBits(0xABC, 12); }, {0xBC, 0x0A}},
  };
  for (const Case& c : cases) {
    Gleam::Buffer buffer;
    c.write(buffer);
    EXPECT_EQ(Bytes(buffer), c.bytes) << c.what;
  }
}

TEST(Buffer, ThreeBitsAndAByteMakeElevenBitsInTwoBytes) {
  Gleam::Buffer buffer;
  buffer.PutBits(6, 3);
  buffer.PutByte(0xA5);
  EXPECT_EQ(buffer.ByteLength(), 2);
  EXPECT_EQ(buffer.TakeBits(3, false), 6u);
  EXPECT_FALSE(buffer.ReadExhausted());
  EXPECT_EQ(buffer.TakeByte(), 0xA5);
  EXPECT_TRUE(buffer.ReadExhausted());  // exactly 11 valid bits
}

// Of the 12 bits of 0xABC, the low nine are 0x0BC and the remaining three are 101. A byte read is
// all or nothing, unlike TakeBits, which hands over whatever is left.
TEST(Buffer, TakeByteAtTheEndGivesZeroAndStays) {
  Gleam::Buffer buffer;
  buffer.PutBits(0xABC, 12);
  EXPECT_EQ(buffer.TakeBits(9, false), 0x0BCu);
  // Fewer than 8 bits are left: nothing is taken, so the next reader still finds them.
  EXPECT_EQ(buffer.TakeByte(), 0);
  EXPECT_EQ(buffer.TakeBits(3, false), 0b101u);
}

TEST(Buffer, TakeBitsAtTheEndGivesTheBitsTakenSoFar) {
  Gleam::Buffer buffer;
  buffer.PutBits(0b11, 2);
  EXPECT_EQ(buffer.TakeBits(20, false), 0b11u);
  EXPECT_EQ(buffer.TakeBits(4, false), 0u);
}

TEST(Buffer, BitsPastTheValidOnesReadAsZeroAndReadExhaustedSaysStop) {
  Gleam::Buffer buffer;
  buffer.PutBits(1, 1);
  EXPECT_EQ(buffer.TakeBits(1, false), 1u);
  EXPECT_TRUE(buffer.ReadExhausted());
  EXPECT_EQ(buffer.TakeBits(7, false), 0u);
}

// The top bit of the field decides: -5 in 6 bits is 111011, whose set top bit fills the upper 26
// bits, while 5 is 000101 and stays 5. Without extension, -5 in 12 bits reads as 4096 - 5 = 4091.
TEST(Buffer, SignExtensionFollowsTheLastBitTaken) {
  struct Case {
    int32_t written;
    int bits;
    bool extend;
    uint32_t read;
  } cases[] = {
      {-5, 6, true, static_cast<uint32_t>(-5)},
      {-5, 12, false, 4091},
      {5, 6, true, 5},
      {-1, 1, true, 0xFFFFFFFF},
      {-2000000000, 32, true, static_cast<uint32_t>(-2000000000)},
  };
  for (const Case& c : cases) {
    Gleam::Buffer buffer;
    buffer.PutBits(1, 3);  // start off a byte boundary
    buffer.PutBits(static_cast<uint32_t>(c.written), c.bits);
    buffer.TakeBits(3, false);
    EXPECT_EQ(buffer.TakeBits(c.bits, c.extend), c.read) << c.written << " in " << c.bits;
  }
}

// Eight bits for the flag plus one more make nine, hence two bytes.
TEST(Buffer, AFlagTakesAWholeByte) {
  Gleam::Buffer buffer;
  buffer.PutBool(true);
  buffer.PutBits(1, 1);
  EXPECT_EQ(buffer.ByteLength(), 2);
  EXPECT_TRUE(buffer.TakeBool());
  EXPECT_EQ(buffer.TakeBits(1, false), 1u);
}

// No padding goes between values: the flag starts at bit 3, the 16-bit number at bit 11, and so on
// up to 197 bits in all. A reader that skips or resizes one field misreads what follows.
TEST(Buffer, ReadingMirrorsWritingAtOddBitOffsets) {
  const uint8_t raw[] = {0, 0x80, 0xFF, 7};
  Gleam::Buffer buffer;
  buffer.PutBits(5, 3);
  buffer.PutBool(true);
  buffer.PutInt16(-2);
  buffer.PutBits(0, 1);
  buffer.PutInt32(-123456789);
  buffer.PutText("hello\xE9");
  buffer.PutBits(0x1FFFF, 17);
  buffer.PutBytes(raw, 4);
  buffer.PutText("");
  buffer.PutByte(0x5A);

  buffer.RewindReading();
  EXPECT_EQ(buffer.TakeBits(3, false), 5u);
  EXPECT_TRUE(buffer.TakeBool());
  EXPECT_EQ(buffer.TakeInt16(), -2);
  EXPECT_EQ(buffer.TakeBits(1, false), 0u);
  EXPECT_EQ(buffer.TakeInt32(), -123456789);
  EXPECT_EQ(buffer.TakeText(), "hello\xE9");
  EXPECT_EQ(buffer.TakeBits(17, false), 0x1FFFFu);
  uint8_t back[4] = {};
  buffer.TakeBytes(back, 4);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 4), std::vector<uint8_t>(raw, raw + 4));
  EXPECT_EQ(buffer.TakeText(), "");
  EXPECT_EQ(buffer.TakeByte(), 0x5A);
  EXPECT_TRUE(buffer.ReadExhausted());
}

TEST(Buffer, TextLongerThan65535KeepsOnlyTheLow16BitsOfItsLength) {
  std::string text(70000, 'q');
  // A repeating alphabet lets the comparison notice text taken from the wrong place.
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  Gleam::Buffer buffer;
  buffer.PutText(text);
  EXPECT_EQ(buffer.ByteLength(), 2 + 70000);
  // 70000 - 65536 = 4464. The length prefix wraps although all 70000 bytes are stored.
  EXPECT_EQ(static_cast<uint16_t>(buffer.TakeInt16()), 4464);
  buffer.RewindReading();
  EXPECT_EQ(buffer.TakeText(), text.substr(0, 4464));
}

TEST(Buffer, TextLengthIsReadAsUnsigned) {
  // As a signed 16-bit number this length would come back as -25536.
  std::string text(40000, 'z');
  Gleam::Buffer buffer;
  buffer.PutText(text);
  EXPECT_EQ(buffer.TakeText(), text);
  EXPECT_TRUE(buffer.ReadExhausted());
}

TEST(Buffer, AssignBytesReplacesTheDataButKeepsThePositions) {
  Gleam::Buffer buffer;
  buffer.PutInt16(0x0909);
  EXPECT_EQ(buffer.TakeByte(), 9);
  const uint8_t bytes[] = {1, 2, 3};
  buffer.AssignBytes(bytes, 3);
  EXPECT_EQ(buffer.ByteLength(), 3);
  EXPECT_EQ(buffer.TakeByte(), 2);  // the read position stayed at 8

  buffer.Reset();
  buffer.AssignBytes(bytes, 3);
  EXPECT_EQ(buffer.TakeByte(), 1);
  EXPECT_EQ(buffer.TakeByte(), 2);
  EXPECT_EQ(buffer.TakeByte(), 3);
  EXPECT_TRUE(buffer.ReadExhausted());
}

TEST(Buffer, ResetEmptiesEverything) {
  Gleam::Buffer buffer;
  buffer.PutInt32(42);
  buffer.TakeByte();
  buffer.Reset();
  EXPECT_EQ(buffer.DataPointer(), nullptr);
  EXPECT_EQ(buffer.ByteLength(), 0);
  EXPECT_TRUE(buffer.ReadExhausted());
  // Writing starts at bit 0 again; a leftover write position would put the 7 behind the old 32
  // bits.
  buffer.PutByte(7);
  EXPECT_EQ(Bytes(buffer), std::vector<uint8_t>{7});
  EXPECT_EQ(buffer.TakeByte(), 7);
}

TEST(Buffer, MoreThan256MegabytesAreCountedWithoutOverflow) {
  // 2^31 bits is 256 MB: a 32-bit count of bits would turn negative here and read as empty.
  const std::vector<uint8_t> bytes((size_t{256} << 20) + 1, 0xA5);
  Gleam::Buffer buffer;
  buffer.AssignBytes(bytes.data(), static_cast<int>(bytes.size()));
  buffer.RewindReading();
  EXPECT_EQ(buffer.ByteLength(), static_cast<int>(bytes.size()));
  EXPECT_FALSE(buffer.ReadExhausted());
  // The 268435457 bytes fit an int, but their 2147483656 bits do not, so the count left has to be
  // 64 bits wide.
  EXPECT_EQ(buffer.ReadBitsLeft(), static_cast<int64_t>(bytes.size()) * 8);
  EXPECT_EQ(buffer.TakeByte(), 0xA5);
}
