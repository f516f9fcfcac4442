#include "framework/media/J2kHeaders.h"

#include <gtest/gtest.h>

#include <algorithm>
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

std::string Big16(uint32_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }
std::string Big32(uint32_t v) { return Big16(v >> 16) + Big16(v & 0xFFFF); }
std::string Segment(uint32_t marker, const std::string& body) { return Big16(marker) + Big16(static_cast<uint32_t>(body.size() + 2)) + body; }

// A coding style's SPcod / SPcoc: decompositions, code-block size, no code-block options, the
// reversible wavelet, and one precinct size for every resolution when `precinct` is not -1.
std::string Style(unsigned levels, unsigned block, int precinct) {
  std::string s{static_cast<char>(levels), static_cast<char>(block - 2), static_cast<char>(block - 2), 0, 1};
  if (precinct >= 0) s += std::string(levels + 1, static_cast<char>(precinct | precinct << 4));
  return s;
}

// A code stream of 8-bit unsigned components whose packets are all empty, built by hand so that
// each field of its headers can be what a hostile file makes it.
struct CodeStream {
  uint32_t width = 16, height = 16;
  uint32_t tileWidth = 0, tileHeight = 0;  // 0: one tile
  unsigned components = 1;
  unsigned levels = 2, block = 6, layers = 1;
  int precinct = -1;           // an exponent of two, or -1 for the largest
  std::string mainSegments;    // more marker segments at the end of the main header
  std::string tileSegments;    // marker segments in every tile-part header
  std::string packetBytes = std::string(16, '\0');
  uint32_t tilePartsWritten = UINT32_MAX;  // the first tiles' parts only, when fewer than all

  std::string Bytes() const {
    const uint32_t tw = tileWidth ? tileWidth : width, th = tileHeight ? tileHeight : height;
    std::string siz = Big16(0) + Big32(width) + Big32(height) + Big32(0) + Big32(0) + Big32(tw) + Big32(th) + Big32(0) +
                      Big32(0) + Big16(components);
    for (unsigned c = 0; c < components; ++c) siz += std::string{7, 1, 1};
    std::string out = "\xFF\x4F" + Segment(0xFF51, siz);
    out += Segment(0xFF52, std::string{static_cast<char>(precinct >= 0 ? 1 : 0), 0} + Big16(layers) + '\0' +
                               Style(levels, block, precinct));
    // No quantisation: one exponent for each sub-band.
    out += Segment(0xFF5C, '\x40' + std::string(1 + 3 * levels, static_cast<char>(9 << 3)));
    out += mainSegments;
    const uint32_t tiles = ((width + tw - 1) / tw) * ((height + th - 1) / th);
    for (uint32_t t = 0; t < std::min(tiles, tilePartsWritten); ++t) {
      const std::string body = tileSegments + "\xFF\x93" + packetBytes;
      out += "\xFF\x90" + Big16(10) + Big16(t) + Big32(static_cast<uint32_t>(12 + body.size())) + '\0' + '\1' + body;
    }
    return out + "\xFF\xD9";
  }
};

std::string Box(const char* type, const std::string& contents) {
  return Big32(static_cast<uint32_t>(8 + contents.size())) + type + contents;
}

// A JP2 file around the code stream; `header` adds boxes to its header box.
std::string Jp2(const CodeStream& stream, const std::string& header = {}) {
  const std::string ihdr = Big32(stream.height) + Big32(stream.width) + Big16(stream.components) + std::string("\x07\x07\0\0", 4);
  const std::string colr = std::string{1, 0, 0} + Big32(stream.components == 1 ? 17 : 16);
  return Box("jP  ", "\x0D\x0A\x87\x0A") + Box("ftyp", "jp2 " + Big32(0) + "jp2 ") +
         Box("jp2h", Box("ihdr", ihdr) + Box("colr", colr) + header) + Box("jp2c", stream.Bytes());
}

bool IsJp2(const std::string& bytes) { return bytes.size() > 4 && bytes.compare(4, 4, "jP  ") == 0; }

std::unique_ptr<Image> Decode(const std::string& bytes) {
  return std::unique_ptr<Image>(ImageLib::DecodeJ2k(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::string Refusal(const std::string& bytes) {
  return ImageLib::J2kRefusal(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), IsJp2(bytes));
}

struct CostlyCase {
  const char* name;
  std::function<std::string()> bytes;
  const char* reason;  // a word the refusal must hold
};

CodeStream With(const std::function<void(CodeStream&)>& change) {
  CodeStream stream;
  change(stream);
  return stream;
}

// Each file is under a kilobyte; without its headers read first, OpenJPEG spends hundreds of
// megabytes (and seconds) on it before it refuses it, or decodes it.
std::vector<CostlyCase> CostlyCases() {
  // 255 x 255 tiles of one pixel: OpenJPEG keeps a record of kilobytes for each.
  auto onePixelTiles = [](CodeStream& s) { s.width = s.height = 255, s.tileWidth = s.tileHeight = 1, s.levels = 0;
    s.tilePartsWritten = 1;
  };
  return {
      {"OnePixelTiles", [=] { return With(onePixelTiles).Bytes(); }, "65025 tiles"},
      {"OnePixelTilesInAJp2File", [=] { return Jp2(With(onePixelTiles)); }, "65025 tiles"},
      {"SixteenComponentsInOnePixelTiles",
       [=] { return With([&](CodeStream& s) { onePixelTiles(s), s.components = 16; }).Bytes(); }, "16 components"},
      // Precincts of two samples with code blocks of one, over a picture the samples' limit
      // still lets through.
      {"OneSampleCodeBlocks",
       [] { return With([](CodeStream& s) { s.width = s.height = 400, s.levels = 1, s.block = 2, s.precinct = 1; }).Bytes(); },
       "code blocks"},
      {"FourSampleCodeBlocks",
       [] { return With([](CodeStream& s) { s.width = s.height = 400, s.levels = 0, s.block = 2; }).Bytes(); },
       "code blocks"},
      // The main header is harmless; the tile's own header asks for the code blocks.
      {"TileHeaderCodingStyle",
       [] {
         return With([](CodeStream& s) {
                  s.width = s.height = 400;
                  s.tileSegments = Segment(0xFF52, std::string{1, 0} + Big16(1) + '\0' + Style(1, 2, 1));
                }).Bytes();
       },
       "code blocks"},
      {"TileHeaderComponentCodingStyle",
       [] {
         return With([](CodeStream& s) {
                  s.width = s.height = 250, s.components = 3;
                  s.tileSegments = Segment(0xFF53, std::string{2, 1} + Style(2, 2, 1));
                }).Bytes();
       },
       "code blocks"},
      {"MainHeaderComponentCodingStyle",
       [] {
         return With([](CodeStream& s) {
                  s.width = s.height = 400;
                  s.mainSegments = Segment(0xFF53, std::string{0, 1} + Style(3, 2, 1));
                }).Bytes();
       },
       "code blocks"},
      // 65535 layers of the few packets each.
      {"ManyLayers", [] { return With([](CodeStream& s) { s.width = s.height = 400, s.layers = 65535, s.levels = 5; }).Bytes(); },
       "packets"},
      // A palette of sixteen channels, each a whole picture, made from one component.
      {"Jp2PaletteOfManyChannels",
       [] {
         const CodeStream grey = With([](CodeStream& s) { s.width = s.height = 200; });
         std::string pclr = Big16(1) + '\x10' + std::string(16, '\x07') + std::string(16, '\x55');
         std::string cmap;
         for (char c = 0; c < 16; ++c) cmap += Big16(0) + '\x01' + c;
         return Jp2(grey, Box("pclr", pclr) + Box("cmap", cmap));
       },
       "palette of 16 channels"},
      // OpenJPEG hunts for the next marker it knows inside a segment it does not: the header it
      // would read is not the one walked here.
      {"UnknownMarkerSegment",
       [] { return With([](CodeStream& s) { s.mainSegments = Segment(0xFF30, "\xFF\x52\x00\x02"); }).Bytes(); }, "damaged"},
      {"TilePartLengthOffTheNextTilePart",
       [] {
         std::string bytes = With([](CodeStream& s) { s.width = 32, s.tileWidth = 16; }).Bytes();
         const size_t second = bytes.rfind("\xFF\x90");
         return bytes.replace(bytes.rfind("\xFF\x90", second - 1) + 6, 4, Big32(20));
       },
       "damaged"},
      {"Jp2BoxPastTheEnd", [] { std::string bytes = Jp2(CodeStream{}); return bytes.substr(0, bytes.size() - 1); }, "past the end"},
      {"Jp2WithoutCodeStream", [] { return Box("jP  ", "\x0D\x0A\x87\x0A") + Box("ftyp", "jp2 " + Big32(0) + "jp2 "); }, "no code stream"},
  };
}

class CostlyJ2kFiles : public ::testing::TestWithParam<CostlyCase> {};

TEST_P(CostlyJ2kFiles, AreRefusedFromTheirHeadersAlone) {
  const CostlyCase& c = GetParam();
  const std::string bytes = c.bytes();
  ASSERT_LT(bytes.size(), 1024u);
  EXPECT_NE(Refusal(bytes).find(c.reason), std::string::npos) << Refusal(bytes);
  ImageLib::ClearLastError();
  EXPECT_EQ(Decode(bytes), nullptr);
  EXPECT_NE(ImageLib::GetLastError().find(c.reason), std::string::npos) << ImageLib::GetLastError();
}

INSTANTIATE_TEST_SUITE_P(J2kHeaders, CostlyJ2kFiles, ::testing::ValuesIn(CostlyCases()),
                         [](const ::testing::TestParamInfo<CostlyCase>& param) { return std::string(param.param.name); });

// Files within the limits decode as before: every sample 0 with the unsigned samples' offset
// is mid grey.
TEST(J2kHeaders, HandMadeFilesWithinTheLimitsDecode) {
  const CodeStream cases[] = {
      CodeStream{},
      With([](CodeStream& s) { s.width = 64, s.height = 48, s.tileWidth = s.tileHeight = 16, s.components = 3; }),
      With([](CodeStream& s) {
        s.width = s.height = 40, s.block = 4, s.precinct = 3, s.layers = 3;
        s.packetBytes = std::string(128, '\0');
      }),
      With([](CodeStream& s) {
        s.width = s.height = 100;
        s.tileSegments = Segment(0xFF53, std::string{0, 0} + Style(2, 5, -1));
      }),
  };
  for (const CodeStream& stream : cases) {
    for (const std::string& bytes : {stream.Bytes(), Jp2(stream)}) {
      EXPECT_EQ(Refusal(bytes), "");
      auto image = Decode(bytes);
      ASSERT_NE(image, nullptr) << ImageLib::GetLastError();
      ASSERT_EQ(image->GetWidth(), static_cast<int>(stream.width));
      ASSERT_EQ(image->GetHeight(), static_cast<int>(stream.height));
      for (int i = 0; i < image->GetWidth() * image->GetHeight(); ++i) ASSERT_EQ(image->GetBits()[i], 0xFF808080u) << i;
    }
  }
}

TEST(J2kHeaders, TheEncodersFilesArePassed) {
  for (const char* file : {"lossless.j2k", "lossless.jp2", "grey.j2k"})
    EXPECT_EQ(Refusal(testing_support::ReadBytes(testing_support::ImageDataFolder() + "/" + file)), "") << file;
}

}  // namespace
