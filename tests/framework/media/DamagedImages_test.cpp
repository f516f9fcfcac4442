// Damaged and hostile files: each gives a clear reason and no image (never a crash or a huge
// allocation), and a GIF whose codes stop early still gives its picture with the rest zero.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/media/ImageLib.h"
#include "support/PakFiles.h"
#include "support/ReferenceDecoders.h"

namespace {

using ImageLib::Image;
using testing_support::ImageDataFolder;
using testing_support::ReadBytes;

using Decoder = Image* (*)(const uint8_t*, size_t);

std::unique_ptr<Image> Decode(Decoder decode, const std::string& bytes) {
  return std::unique_ptr<Image>(decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::string Le16(unsigned v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

// Packs LZW codes least significant bit first, with the widths a GIF decoder expects: the width
// grows after the entry that reaches the next power of two, resets at a clear code, and a full
// table keeps twelve bits.
std::string PackCodes(const std::vector<int>& codes, int minimumCodeSize) {
  const int clear = 1 << minimumCodeSize;
  int width = minimumCodeSize + 1, nextFree = clear + 2;
  bool first = true;
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (int code : codes) {
    bits |= static_cast<uint32_t>(code) << count;
    count += width;
    while (count >= 8) {
      out += static_cast<char>(bits & 0xFF);
      bits >>= 8;
      count -= 8;
    }
    if (code == clear) {
      width = minimumCodeSize + 1;
      nextFree = clear + 2;
      first = true;
    } else if (first) {
      first = false;
    } else if (nextFree < 4096) {
      ++nextFree;
      if (nextFree == (1 << width) && nextFree < 4096) ++width;
    }
  }
  if (count > 0) out += static_cast<char>(bits & 0xFF);
  return out;
}

std::string SubBlocks(const std::string& data) {
  std::string out;
  for (size_t at = 0; at < data.size(); at += 255) {
    std::string part = data.substr(at, 255);
    out += static_cast<char>(part.size());
    out += part;
  }
  return out + '\0';
}

// A GIF87a of one image with a global table of `colours` entries (index i is grey i * 16).
std::string MakeGif(int width, int height, int colours, int minimumCodeSize, const std::string& codeBytes) {
  int bits = 0;
  while ((2 << bits) < colours) ++bits;
  std::string gif = "GIF87a" + Le16(static_cast<unsigned>(width)) + Le16(static_cast<unsigned>(height));
  gif += static_cast<char>(0x80 | bits);
  gif += std::string("\0\0", 2);
  for (int i = 0; i < (2 << bits); ++i) gif += std::string(3, static_cast<char>(i * 16));
  gif += ',' + Le16(0) + Le16(0) + Le16(static_cast<unsigned>(width)) + Le16(static_cast<unsigned>(height));
  gif += '\0';
  gif += static_cast<char>(minimumCodeSize);
  return gif + SubBlocks(codeBytes) + ';';
}

uint32_t Grey(int index) { return 0xFF000000u | 0x010101u * static_cast<uint32_t>(index * 16); }

TEST(GifLzw, AStringMadeFromItselfIsDecoded) {
  // 4 colours, minimum code size 2: clear 4, end 5. Codes 1, 6 (= "1 1", made from itself),
  // 7 (= "1 1 1"), 2, 5.
  auto image = Decode(ImageLib::DecodeGif, MakeGif(7, 1, 4, 2, PackCodes({4, 1, 6, 7, 2, 5}, 2)));
  ASSERT_NE(image, nullptr) << ImageLib::GetLastError();
  const int want[] = {1, 1, 1, 1, 1, 1, 2};
  for (int x = 0; x < 7; ++x) EXPECT_EQ(image->GetBits()[x], Grey(want[x])) << x;
}

TEST(GifLzw, AShortGifLeavesTheRestTransparentBlack) {
  // Ends after three pixels of twelve: by its end code, by a code the table does not hold yet,
  // and by running out of data.
  for (const std::vector<int>& codes : {std::vector<int>{4, 1, 2, 3, 5, 1, 1}, std::vector<int>{4, 1, 2, 3, 15, 1},
                                        std::vector<int>{4, 1, 2, 3}}) {
    auto image = Decode(ImageLib::DecodeGif, MakeGif(4, 3, 4, 2, PackCodes(codes, 2)));
    ASSERT_NE(image, nullptr) << ImageLib::GetLastError();
    EXPECT_EQ(image->GetBits()[0], Grey(1));
    EXPECT_EQ(image->GetBits()[2], Grey(3));
    // Data that runs out in the middle of a byte may still hold one more code of zero bits.
    for (int i = 4; i < 12; ++i) EXPECT_EQ(image->GetBits()[i], 0u) << i;
  }
}

TEST(GifLzw, AFullTableKeepsDecodingUntilTheEncoderClearsIt) {
  // Literals only: each adds an entry until the table is full at 4096, and the encoder goes on
  // without a clear code, as GIF allows. Every pixel must come out.
  const int count = 5000;
  std::vector<int> codes{256};
  for (int i = 0; i < count; ++i) codes.push_back((i * 7) % 256);
  codes.push_back(257);
  int width = 100, height = count / width;
  std::string gif = MakeGif(width, height, 256, 8, PackCodes(codes, 8));
  auto image = Decode(ImageLib::DecodeGif, gif);
  ASSERT_NE(image, nullptr) << ImageLib::GetLastError();
  for (int i = 0; i < count; ++i) {
    const int index = (i * 7) % 256;
    ASSERT_EQ(image->GetBits()[i], 0xFF000000u | 0x010101u * static_cast<uint32_t>((index * 16) & 0xFF)) << i;
  }
}

TEST(GifLzw, AnIndexBeyondTheColourTableIsTransparentBlack) {
  // A table of two colours, codes for index 3.
  auto image = Decode(ImageLib::DecodeGif, MakeGif(2, 1, 2, 2, PackCodes({4, 1, 3, 5}, 2)));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetBits()[0], Grey(1));
  EXPECT_EQ(image->GetBits()[1], 0u);
}

struct DamageCase {
  const char* name;
  Decoder decode;
  std::function<std::string()> bytes;
  const char* reason;  // a word the reason must hold
};

std::string Patched(std::string bytes, size_t at, const std::string& with) { return bytes.replace(at, with.size(), with); }

std::string DataBytes(const char* file) { return ReadBytes(ImageDataFolder() + "/" + file); }

// The offset of the first start-of-frame marker's height field.
size_t JpegSizeAt(const std::string& jpeg) {
  for (size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (static_cast<uint8_t>(jpeg[i]) == 0xFF && (static_cast<uint8_t>(jpeg[i + 1]) & 0xF0) == 0xC0 &&
        static_cast<uint8_t>(jpeg[i + 1]) != 0xC4 && static_cast<uint8_t>(jpeg[i + 1]) != 0xCC)
      return i + 5;
  return 0;
}

uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (char c : bytes) {
    crc ^= static_cast<uint8_t>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

std::string Be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The PNG with the size in its header changed, and the header's check sum made to fit.
std::string PngWithSize(std::string png, uint32_t width, uint32_t height) {
  png = Patched(png, 16, Be32(width) + Be32(height));
  return Patched(png, 29, Be32(Crc32(png.substr(12, 17))));
}

std::string Tga() { return DataBytes("top_down.tga"); }
std::string Gif() { return DataBytes("plain87a.gif"); }
std::string Png() { return DataBytes("rgb.png"); }
std::string Jpeg() { return DataBytes("colour.jpg"); }
std::string J2k() { return DataBytes("lossless.j2k"); }

// The code stream with the size in its header (and its one tile) made width x height.
std::string J2kWithSize(uint32_t width, uint32_t height) {
  std::string j2k = J2k();
  return Patched(Patched(j2k, 8, Be32(width) + Be32(height)), 24, Be32(width) + Be32(height));
}

// The code stream's header made to declare `count` components, each like its first.
std::string J2kWithComponents(unsigned count) {
  std::string j2k = J2k();
  const unsigned had = static_cast<uint8_t>(j2k[40]) << 8 | static_cast<uint8_t>(j2k[41]);
  std::string components;
  for (unsigned c = 0; c < count; ++c) components += j2k.substr(42, 3);
  j2k.replace(42, 3 * had, components);
  const unsigned length = 38 + 3 * count;
  return Patched(Patched(j2k, 4, std::string{static_cast<char>(length >> 8), static_cast<char>(length)}), 40,
                 std::string{static_cast<char>(count >> 8), static_cast<char>(count)});
}

// The data files are read when a case runs, not when the cases are listed.
std::vector<DamageCase> DamageCases() {
  return {
      {"TgaHeaderCut", ImageLib::DecodeTga, [] { return std::string(Tga().substr(0, 10)); }, "header"},
      {"TgaPixelsCut", ImageLib::DecodeTga, [] { return std::string(Tga().substr(0, Tga().size() - 100)); }, "cut short"},
      {"TgaHugeSizeTinyData", ImageLib::DecodeTga, [] { return std::string(Patched(Tga(), 12, "\xFF\xFF\xFF\xFF")); }, "cut short"},
      {"TgaCompressed", ImageLib::DecodeTga, [] { return std::string(Patched(Tga(), 2, "\x0A")); }, "type"},
      {"TgaNoPixels", ImageLib::DecodeTga, [] { return std::string(Patched(Tga(), 12, std::string("\0\0", 2))); }, "without pixels"},
      {"GifNoSignature", ImageLib::DecodeGif, [] { return std::string("GIF88a" + Gif().substr(6)); }, "not a GIF"},
      {"GifScreenCut", ImageLib::DecodeGif, [] { return std::string(Gif().substr(0, 9)); }, "cut short"},
      {"GifTableCut", ImageLib::DecodeGif, [] { return std::string(Gif().substr(0, 30)); }, "cut short"},
      {"GifNoImage", ImageLib::DecodeGif, [] { return std::string(Gif().substr(0, 13 + 48) + ";"); }, "no image"},
      {"GifEndsBeforeImage", ImageLib::DecodeGif, [] { return std::string(Gif().substr(0, 13 + 48) + "!\xFE\x05" "abc"); }, "extension"},
      {"GifHugeImageTinyData", ImageLib::DecodeGif, [] { return std::string(MakeGif(65535, 65535, 4, 2, PackCodes({4, 1, 5}, 2))); }, "larger than its data"},
      {"GifZeroWidth", ImageLib::DecodeGif, [] { return std::string(MakeGif(0, 5, 4, 2, PackCodes({4, 1, 5}, 2))); }, "without pixels"},
      {"GifCodeSizeTooLarge", ImageLib::DecodeGif, [] { return std::string(MakeGif(2, 2, 4, 12, "\x01\x02")); }, "code size"},
      {"GifCodeSizeZero", ImageLib::DecodeGif, [] { return std::string(MakeGif(2, 2, 4, 0, "\x01\x02")); }, "code size"},
      {"PngCut", ImageLib::DecodePng, [] { return std::string(Png().substr(0, Png().size() / 2)); }, "PNG"},
      {"PngNoSignature", ImageLib::DecodePng, [] { return std::string("\x89PNX" + Png().substr(4)); }, "PNG"},
      {"PngHugeSize", ImageLib::DecodePng, [] { return std::string(PngWithSize(Png(), 60000, 60000)); }, "too large"},
      {"PngSizeItsDataCannotFill", ImageLib::DecodePng, [] { return std::string(PngWithSize(Png(), 4000, 4000)); }, "larger than its data"},
      {"JpegEmpty", ImageLib::DecodeJpeg, [] { return std::string(""); }, "JPEG"},
      {"JpegNoMarker", ImageLib::DecodeJpeg, [] { return std::string("this is no JPEG file at all"); }, "JPEG"},
      {"JpegHugeSize", ImageLib::DecodeJpeg, [] { return std::string(Patched(Jpeg(), JpegSizeAt(Jpeg()), std::string("\x7F\xFF\x7F\xFF", 4))); }, "too large"},
      {"J2kNoSignature", ImageLib::DecodeJ2k, [] { return std::string("\xFF\x4F\xFF"); }, "not a JPEG-2000"},
      {"J2kCut", ImageLib::DecodeJ2k, [] { return std::string(J2k().substr(0, 60)); }, "JPEG-2000"},
      // Sizes and component counts that a file of a few hundred bytes cannot fill.
      {"JpegSizeItsDataCannotFill", ImageLib::DecodeJpeg, [] { return std::string(Patched(Jpeg(), JpegSizeAt(Jpeg()), std::string("\x20\x00\x20\x00", 4))); }, "larger than its data"},
      {"J2kSizeItsDataCannotFill", ImageLib::DecodeJ2k, [] { return J2kWithSize(8192, 8192); }, "larger than its data"},
      {"J2kManyComponents", ImageLib::DecodeJ2k, [] { return J2kWithComponents(200); }, "200 components"},
  };
}

class DamagedFiles : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFiles, GiveNoImageAndSayWhy) {
  const DamageCase& c = GetParam();
  ImageLib::ClearLastError();
  EXPECT_EQ(Decode(c.decode, c.bytes()), nullptr);
  EXPECT_NE(ImageLib::GetLastError().find(c.reason), std::string::npos) << ImageLib::GetLastError();
}

INSTANTIATE_TEST_SUITE_P(ImageLib, DamagedFiles, ::testing::ValuesIn(DamageCases()),
                         [](const ::testing::TestParamInfo<DamageCase>& param) { return std::string(param.param.name); });

TEST(DamagedFiles, ASizeJustWithinTheLimitIsAllowedAndOneBeyondIsNot) {
  std::unique_ptr<Image> largest(ImageLib::NewImage(8192, 8192));
  EXPECT_NE(largest, nullptr);
  EXPECT_EQ(std::unique_ptr<Image>(ImageLib::NewImage(8192, 8193)), nullptr);
  EXPECT_NE(ImageLib::GetLastError().find("too large"), std::string::npos);
  EXPECT_EQ(std::unique_ptr<Image>(ImageLib::NewImage(0, 10)), nullptr);
}

}  // namespace
