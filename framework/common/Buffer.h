#pragma once
// A growable byte array written and read as a stream of bits: demo recordings, the registry
// values and texts they carry, and the marker list of a demo file.
//
// Bit n of the stream is bit n % 8 (0 = least significant) of byte n / 8; 16- and 32-bit
// numbers go least significant byte first. Records of odd bit lengths follow one another
// without padding.
#include <cstdint>
#include <string>
#include <vector>

namespace Gleam {

class Buffer {
 public:
  Buffer() = default;
  virtual ~Buffer() = default;
  Buffer(const Buffer&) = default;
  Buffer& operator=(const Buffer&) = default;
  Buffer(Buffer&&) = default;
  Buffer& operator=(Buffer&&) = default;

  void PutByte(uint8_t value);
  // The low `count` bits of value, lowest first.
  void PutBits(uint32_t value, int count);
  // A whole byte, not a bit.
  void PutBool(bool flag);
  void PutInt16(int16_t value);
  void PutInt32(int32_t value);
  // The low 16 bits of the length, then every byte (also beyond 65535).
  void PutText(const std::string& text);
  void PutBytes(const void* bytes, int count);
  // Replaces the contents; the read and write positions stay (call Reset first).
  void AssignBytes(const void* bytes, int count);

  // 0 at the end of the data, without moving the read position.
  uint8_t TakeByte();
  // Stops early at the end of the data; with signExtend, a last bit of 1 fills the bits above.
  uint32_t TakeBits(int count, bool signExtend);
  bool TakeBool();
  int16_t TakeInt16();
  int32_t TakeInt32();
  std::string TakeText();
  void TakeBytes(void* destination, int count);

  void RewindReading();
  void Reset();
  // Null when empty.
  const uint8_t* DataPointer() const;
  int ByteLength() const;
  // The readers test against the bytes held, so bits beyond the valid ones read as 0; callers
  // stop on this test instead.
  bool ReadExhausted() const;
  // The valid bits after the read position.
  int64_t ReadBitsLeft() const;

 private:
  void RaiseBitSize();

  std::vector<uint8_t> data;
  // Bit positions: a 32-bit count would overflow above 256 MB of data.
  int64_t bitSize = 0;
  int64_t readPos = 0;
  int64_t writePos = 0;
};

}  // namespace Gleam
