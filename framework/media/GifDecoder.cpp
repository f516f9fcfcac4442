// GIF: the first image of the file, LZW decoded here. Codes are expanded straight into a buffer
// of colour indices (each table entry knows its length, so its string is written back to front
// in place); the indices then go through the colour table into the rows, interlaced or not.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/media/ImageLib.h"

namespace ImageLib {

namespace {

constexpr int kTableSize = 4096;

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool Has(size_t n) const { return m_size - m_position >= n; }
  size_t Left() const { return m_size - m_position; }
  uint8_t Byte() { return m_data[m_position++]; }
  unsigned Word() {
    unsigned w = static_cast<unsigned>(m_data[m_position]) | static_cast<unsigned>(m_data[m_position + 1]) << 8;
    m_position += 2;
    return w;
  }
  const uint8_t* Here() const { return m_data + m_position; }
  void Skip(size_t n) { m_position += n; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_position = 0;
};

// Entries beyond the table stay 0: an index the file has no colour for gives transparent black.
bool ReadColourTable(ByteReader& in, unsigned flags, uint32_t (&table)[256]) {
  const size_t entries = size_t{2} << (flags & 7);
  if (!in.Has(entries * 3)) return false;
  std::fill(std::begin(table), std::end(table), 0u);
  const uint8_t* p = in.Here();
  for (size_t i = 0; i < entries; ++i, p += 3) {
    table[i] = 0xFF000000u | static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  }
  in.Skip(entries * 3);
  return true;
}

// Gathers a chain of sub-blocks. False when the file ends inside the chain; what was read is kept.
bool ReadSubBlocks(ByteReader& in, std::vector<uint8_t>* out) {
  while (in.Has(1)) {
    const size_t length = in.Byte();
    if (length == 0) return true;
    if (!in.Has(length)) {
      if (out != nullptr) out->insert(out->end(), in.Here(), in.Here() + in.Left());
      in.Skip(in.Left());
      return false;
    }
    if (out != nullptr) out->insert(out->end(), in.Here(), in.Here() + length);
    in.Skip(length);
  }
  return false;
}

// Expands the code stream into at most `total` indices; gives how many were made. Decoding ends
// at the end code, at a code the table cannot hold yet, or when the data runs out.
size_t DecodeLzw(const std::vector<uint8_t>& data, int minimumCodeSize, uint8_t* out, size_t total) {
  uint16_t prefix[kTableSize];
  uint8_t suffix[kTableSize];
  uint8_t first[kTableSize];
  uint16_t length[kTableSize];
  uint8_t stack[kTableSize + 1];

  const int clear = 1 << minimumCodeSize;
  const int end = clear + 1;
  for (int i = 0; i < clear; ++i) {
    prefix[i] = 0;
    suffix[i] = first[i] = static_cast<uint8_t>(i);
    length[i] = 1;
  }
  int codeSize = minimumCodeSize + 1;
  int nextFree = clear + 2;
  int previous = -1;
  uint8_t firstChar = 0;

  uint64_t bits = 0;
  int bitCount = 0;
  size_t in = 0;
  size_t made = 0;
  const uint8_t* source = data.data();
  const size_t size = data.size();

  while (made < total) {
    while (bitCount < codeSize) {
      if (in == size) return made;
      bits |= static_cast<uint64_t>(source[in++]) << bitCount;
      bitCount += 8;
    }
    const int code = static_cast<int>(bits & ((1u << codeSize) - 1));
    bits >>= codeSize;
    bitCount -= codeSize;

    if (code == clear) {
      codeSize = minimumCodeSize + 1;
      nextFree = clear + 2;
      previous = -1;
      continue;
    }
    if (code == end || code > nextFree) return made;
    if (previous < 0) {
      // After a clear only a literal can come: there is no string yet to build on.
      if (code >= clear) return made;
      out[made++] = static_cast<uint8_t>(code);
      firstChar = static_cast<uint8_t>(code);
      previous = code;
      continue;
    }

    // The string of the code, or for the code about to be made, the previous string and its own
    // first character.
    const bool pending = code == nextFree;
    const int chain = pending ? previous : code;
    const size_t chainLength = length[chain];
    const size_t stringLength = chainLength + (pending ? 1 : 0);
    const uint8_t newFirst = first[chain];
    if (made + stringLength <= total) {
      uint8_t* p = out + made + chainLength;
      if (pending) *p = firstChar;
      int c = chain;
      for (; c >= clear; c = prefix[c]) *--p = suffix[c];
      *--p = static_cast<uint8_t>(c);
      made += stringLength;
    } else {
      // The last string runs past the picture: build it aside and keep what fits.
      size_t top = 0;
      if (pending) stack[top++] = firstChar;
      int c = chain;
      for (; c >= clear; c = prefix[c]) stack[top++] = suffix[c];
      stack[top++] = static_cast<uint8_t>(c);
      while (made < total && top > 0) out[made++] = stack[--top];
    }
    firstChar = newFirst;

    // A full table stays as it is until the encoder clears it; the codes go on meaning what
    // they meant.
    if (nextFree < kTableSize) {
      prefix[nextFree] = static_cast<uint16_t>(previous);
      suffix[nextFree] = firstChar;
      first[nextFree] = first[previous];
      length[nextFree] = static_cast<uint16_t>(length[previous] + 1);
      ++nextFree;
      if (nextFree == (1 << codeSize) && nextFree < kTableSize) ++codeSize;
    }
    previous = code;
  }
  return made;
}

}  // namespace

Image* DecodeGif(const uint8_t* data, size_t size) {
  ByteReader in(data, size);
  if (!in.Has(6) || (std::memcmp(data, "GIF87", 5) != 0 && std::memcmp(data, "GIF89", 5) != 0)) {
    return Fail("not a GIF file");
  }
  in.Skip(6);
  if (!in.Has(7)) return Fail("GIF screen descriptor is cut short");
  in.Skip(4);  // the logical screen's size is not the image's
  const unsigned screenFlags = in.Byte();
  in.Skip(2);
  uint32_t global[256] = {};
  if ((screenFlags & 0x80) != 0 && !ReadColourTable(in, screenFlags, global)) {
    return Fail("GIF colour table is cut short");
  }

  int transparent = -1;
  for (;;) {
    if (!in.Has(1)) return Fail("GIF file ends before its first image");
    const uint8_t block = in.Byte();
    if (block == ';') return Fail("GIF file has no image");
    if (block == ',') break;
    if (block != '!') continue;
    if (!in.Has(1)) return Fail("GIF extension is cut short");
    const uint8_t label = in.Byte();
    if (label == 0xF9 && in.Has(5) && in.Here()[0] >= 4) {
      const uint8_t* control = in.Here() + 1;
      if ((control[0] & 1) != 0) transparent = control[3];
    }
    if (!ReadSubBlocks(in, nullptr)) return Fail("GIF extension is cut short");
  }

  if (!in.Has(9)) return Fail("GIF image descriptor is cut short");
  in.Skip(4);  // left and top
  const int width = static_cast<int>(in.Word());
  const int height = static_cast<int>(in.Word());
  const unsigned flags = in.Byte();
  if (width == 0 || height == 0) return Fail("GIF image without pixels");
  uint32_t local[256];
  const uint32_t* table = global;
  if ((flags & 0x80) != 0) {
    if (!ReadColourTable(in, flags, local)) return Fail("GIF colour table is cut short");
    table = local;
  }
  uint32_t colours[256];
  std::copy(table, table + 256, colours);
  if (transparent >= 0) colours[transparent] = 0;

  if (!in.Has(1)) return Fail("GIF image data is missing");
  const int minimumCodeSize = in.Byte();
  if (minimumCodeSize < 1 || minimumCodeSize > 11) {
    return Fail("GIF minimum code size " + std::to_string(minimumCodeSize) + " is out of range");
  }
  // No code gives more than a table's length of indices, and codes take two bits at least; a
  // picture that its data could never fill is refused before the memory is taken.
  const size_t total = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (total / kTableSize / 4 > in.Left()) return Fail("GIF image is larger than its data could fill");

  std::vector<uint8_t> codes;
  ReadSubBlocks(in, &codes);  // a chain cut short decodes as far as it goes

  Image* image = NewImage(width, height);
  if (image == nullptr) return nullptr;
  std::vector<uint8_t> indices(total);
  const size_t made = DecodeLzw(codes, minimumCodeSize, indices.data(), total);

  // Rows in the order they were stored; pixels decoding did not reach stay transparent black.
  const bool interlaced = (flags & 0x40) != 0;
  static constexpr int kStart[] = {0, 4, 2, 1};
  static constexpr int kStep[] = {8, 8, 4, 2};
  int pass = 0, row = 0;
  for (size_t done = 0; done < made; done += static_cast<size_t>(width)) {
    const size_t count = std::min(static_cast<size_t>(width), made - done);
    uint32_t* target = image->pixels + static_cast<size_t>(row) * static_cast<size_t>(width);
    const uint8_t* source = indices.data() + done;
    for (size_t x = 0; x < count; ++x) target[x] = colours[source[x]];
    if (!interlaced) {
      ++row;
      continue;
    }
    row += kStep[pass];
    while (row >= height && pass < 3) row = kStart[++pass];
  }
  return image;
}

}  // namespace ImageLib
