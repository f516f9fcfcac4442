/*
 * Packs and unpacks values at bit granularity in one byte vector. Writing and reading keep
 * separate bit positions, so a value may start in the middle of a byte; the number, text and block
 * methods are built on PutByte and TakeByte, which do the shifting. Values carry no type marks, so
 * they must be taken in the order and widths in which they were put. bitSize marks the end of the
 * valid bits, while the readers stop at the end of the bytes held.
 */
#include "framework/common/Buffer.h"

namespace Gleam {

// The size only grows here: when writing starts behind the end of assigned bytes, the larger count
// stays.
void Buffer::RaiseBitSize() {
  if (writePos > bitSize) bitSize = writePos;
}

void Buffer::PutByte(uint8_t value) {
  int shift = static_cast<int>(writePos % 8);
  if (shift == 0) {
    data.push_back(value);
  } else {
    size_t last = static_cast<size_t>(writePos / 8);
    // Only AssignBytes without Reset can leave the write position past the data.
    if (data.size() <= last) data.resize(last + 1);
    // With writePos at 3 and value 0xFF, the low five bits fill the top of this byte (0xF8) and
    // the other three start the next one (0x07).
    data[last] = static_cast<uint8_t>(data[last] | (value << shift));
    data.push_back(static_cast<uint8_t>(value >> (8 - shift)));
  }
  writePos += 8;
  RaiseBitSize();
}

void Buffer::PutBits(uint32_t value, int count) {
  for (int i = 0; i < count; ++i) {
    if (writePos % 8 == 0) data.push_back(0);
    size_t index = static_cast<size_t>(writePos / 8);
    if (data.size() <= index) data.resize(index + 1);
    // Positions past 31 are written as 0, since shifting a 32-bit value that far is undefined.
    if (i < 32 && ((value >> i) & 1u) != 0)
      data[index] = static_cast<uint8_t>(data[index] | (1u << (writePos % 8)));
    ++writePos;
  }
  RaiseBitSize();
}

void Buffer::PutBool(bool flag) { PutByte(flag ? 1 : 0); }

void Buffer::PutInt16(int16_t value) {
  uint16_t bits = static_cast<uint16_t>(value);
  PutByte(static_cast<uint8_t>(bits));
  PutByte(static_cast<uint8_t>(bits >> 8));
}

void Buffer::PutInt32(int32_t value) {
  uint32_t bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) PutByte(static_cast<uint8_t>(bits >> (8 * i)));
}

void Buffer::PutText(const std::string& text) {
  // Only the low 16 bits of a longer length survive; the reader then stops early.
  PutInt16(static_cast<int16_t>(static_cast<uint16_t>(text.size())));
  for (char c : text) PutByte(static_cast<uint8_t>(c));
}

void Buffer::PutBytes(const void* bytes, int count) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  for (int i = 0; i < count; ++i) PutByte(p[i]);
}

void Buffer::AssignBytes(const void* bytes, int count) {
  if (count <= 0) {
    data.clear();
    bitSize = 0;
    return;
  }
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  data.assign(p, p + count);
  bitSize = 8 * static_cast<int64_t>(count);
}

uint8_t Buffer::TakeByte() {
  // An unaligned read needs two bytes, hence the rounding up: at bit 3 with one byte held, (3 + 7)
  // / 8 is 1 and the result is 0.
  if (static_cast<size_t>((readPos + 7) / 8) >= data.size()) return 0;
  size_t index = static_cast<size_t>(readPos / 8);
  int shift = static_cast<int>(readPos % 8);
  readPos += 8;
  if (shift == 0) return data[index];
  return static_cast<uint8_t>((data[index] >> shift) | (data[index + 1] << (8 - shift)));
}

uint32_t Buffer::TakeBits(int count, bool signExtend) {
  uint32_t result = 0;
  bool lastBit = false;
  for (int i = 0; i < count; ++i) {
    size_t index = static_cast<size_t>(readPos / 8);
    if (index >= data.size()) break;
    lastBit = ((data[index] >> (readPos % 8)) & 1) != 0;
    ++readPos;
    if (lastBit && i < 32) result |= 1u << i;
  }
  // Taking the three bits 101 with signExtend gives 5 | 0xFFFFFFF8, which is -3 as a signed
  // number. At 32 bits nothing is left to fill, and the shift would be undefined.
  if (signExtend && lastBit && count < 32) result |= ~0u << count;
  return result;
}

bool Buffer::TakeBool() { return TakeByte() != 0; }

int16_t Buffer::TakeInt16() {
  uint16_t low = TakeByte();
  uint16_t high = TakeByte();
  return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

int32_t Buffer::TakeInt32() {
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(TakeByte()) << (8 * i);
  return static_cast<int32_t>(bits);
}

std::string Buffer::TakeText() {
  uint16_t length = static_cast<uint16_t>(TakeInt16());
  // If the data ends first, the text still has its full length, filled up with zero characters.
  std::string text(length, '\0');
  for (char& c : text) c = static_cast<char>(TakeByte());
  return text;
}

void Buffer::TakeBytes(void* destination, int count) {
  uint8_t* p = static_cast<uint8_t*>(destination);
  for (int i = 0; i < count; ++i) p[i] = TakeByte();
}

void Buffer::RewindReading() { readPos = 0; }

void Buffer::Reset() {
  data.clear();
  bitSize = 0;
  readPos = 0;
  writePos = 0;
}

const uint8_t* Buffer::DataPointer() const { return data.empty() ? nullptr : data.data(); }

// Rounds up: 9 bits take 2 bytes.
int Buffer::ByteLength() const { return static_cast<int>((bitSize + 7) / 8); }

bool Buffer::ReadExhausted() const { return readPos >= bitSize; }

int64_t Buffer::ReadBitsLeft() const { return readPos >= bitSize ? 0 : bitSize - readPos; }

}  // namespace Gleam
