#include "framework/media/J2kHeaders.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "framework/media/ImageLib.h"

namespace ImageLib {

namespace {

// A picture that claims more samples than this per byte of its file is not believed: a code
// stream can leave whole code blocks empty at about a bit per block, but decoding holds about ten
// bytes per sample and takes about 0.14 microseconds of processor time for each: a file of a
// kilobyte stays near 20 MB and 0.3 s (measured with the other limits at their worst).
constexpr uint64_t kMaxSamplesPerByte = 2048;
// OpenJPEG numbers tiles with 16 bits and refuses more.
constexpr uint64_t kMaxTiles = 65535;
// Every tile has a tile-part of its own: a start-of-tile segment and a start-of-data marker.
constexpr uint64_t kTilePartBytes = 14;
// OpenJPEG keeps a few hundred bytes for every code block and precinct of the tile it decodes
// (measured: about 570 for a code block of its own precinct) and visits each. A code block or
// precinct that the encoder meant costs it a few bits of packet header at least.
constexpr uint64_t kMaxBlocksPerByte = 8;
// Its packet iterator keeps two bytes for every layer, resolution, component and precinct of a
// tile, and visits each. A packet the encoder wrote takes a byte at least.
constexpr uint64_t kMaxPacketSlotsPerByte = 256;
// The most resolutions a component may have (32 decompositions).
constexpr uint32_t kMaxResolutions = 33;

constexpr uint32_t kSot = 0xFF90, kSod = 0xFF93, kEoc = 0xFFD9, kCod = 0xFF52, kCoc = 0xFF53;

// The marker segments OpenJPEG skips or reads by their length. At any other marker it hunts
// for the next marker it knows two bytes at a time, so a header walked by lengths would no
// longer be the header it reads: such a file is refused.
bool IsKnownSegment(uint32_t marker) {
  switch (marker) {
    case 0xFF51: case 0xFF52: case 0xFF53: case 0xFF55: case 0xFF57: case 0xFF58: case 0xFF5C:
    case 0xFF5D: case 0xFF5E: case 0xFF5F: case 0xFF60: case 0xFF61: case 0xFF63: case 0xFF64:
    case 0xFF74: case 0xFF75: case 0xFF77: case 0xFF78:
      return true;
    default:
      return false;
  }
}

struct BigEndian {
  const uint8_t* data;
  uint32_t U8(size_t at) const { return data[at]; }
  uint32_t U16(size_t at) const { return uint32_t{data[at]} << 8 | data[at + 1]; }
  uint32_t U32(size_t at) const { return U16(at) << 16 | U16(at + 2); }
  uint64_t U64(size_t at) const { return uint64_t{U32(at)} << 32 | U32(at + 4); }
};

int64_t CeilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }
// Arithmetic shifts: the sub-band edges of the first columns and rows go below zero.
int64_t FloorShift(int64_t a, uint32_t n) { return a >> n; }
int64_t CeilShift(int64_t a, uint32_t n) { return -((-a) >> n); }

// One component's coding style in one tile, as its COD and COC segments leave it.
struct CodingStyle {
  uint32_t resolutions = 0;
  uint32_t blockWidth = 0;  // exponents of two
  uint32_t blockHeight = 0;
  std::array<uint8_t, kMaxResolutions> precinctWidth{};  // exponents of two, per resolution
  std::array<uint8_t, kMaxResolutions> precinctHeight{};
};

struct Picture {
  int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int64_t tileX0 = 0, tileY0 = 0, tileWidth = 0, tileHeight = 0;
  uint64_t tilesAcross = 0, tilesDown = 0;
  std::vector<std::pair<uint32_t, uint32_t>> sampling;  // per component
  std::vector<CodingStyle> styles;                      // per component, from the main header
  uint32_t layers = 0;
  bool hasCodingStyle = false;
};

// A tile whose own header changes its coding.
struct TileStyle {
  std::vector<CodingStyle> styles;
  uint32_t layers = 0;
};

// Reads SPcod / SPcoc (decompositions, code-block size, precinct sizes) at `at`, within `end`.
std::string ReadStyle(BigEndian in, size_t at, size_t end, bool precincts, CodingStyle& style) {
  if (end < at + 5) return "a coding style segment is cut short";
  const uint32_t decompositions = in.U8(at);
  style.resolutions = decompositions + 1;
  style.blockWidth = in.U8(at + 1) + 2;
  style.blockHeight = in.U8(at + 2) + 2;
  if (style.resolutions > kMaxResolutions || style.blockWidth > 10 || style.blockHeight > 10 ||
      style.blockWidth + style.blockHeight > 12)
    return "the coding style is not valid";
  if (precincts && end < at + 5 + style.resolutions) return "a coding style segment is cut short";
  for (uint32_t r = 0; r < style.resolutions; ++r) {
    const uint32_t sizes = precincts ? in.U8(at + 5 + r) : 0xFF;
    style.precinctWidth[r] = static_cast<uint8_t>(std::min<uint32_t>(sizes & 0x0F, 15));
    style.precinctHeight[r] = static_cast<uint8_t>(std::min<uint32_t>(sizes >> 4, 15));
    // Below the lowest resolution a precinct is split between the sub-bands, so it needs two
    // samples each way.
    if (r > 0 && (style.precinctWidth[r] == 0 || style.precinctHeight[r] == 0)) return "the coding style is not valid";
  }
  return {};
}

// Applies a COD or COC segment (its contents [at, end)) to the components' styles, in the order
// the decoder meets them: a COD sets every component, a COC one.
std::string ApplyStyleSegment(BigEndian in, uint32_t marker, size_t at, size_t end, std::vector<CodingStyle>& styles,
                              uint32_t& layers) {
  if (marker == kCod) {
    if (end < at + 5) return "a coding style segment is cut short";
    layers = in.U16(at + 2);
    if (layers == 0) return "the coding style is not valid";
    CodingStyle style;
    if (std::string why = ReadStyle(in, at + 5, end, (in.U8(at) & 1) != 0, style); !why.empty()) return why;
    std::fill(styles.begin(), styles.end(), style);
    return {};
  }
  const size_t indexBytes = styles.size() > 256 ? 2 : 1;
  if (end < at + indexBytes + 1) return "a coding style segment is cut short";
  const uint32_t component = indexBytes == 2 ? in.U16(at) : in.U8(at);
  if (component >= styles.size()) return "a coding style names a component the picture does not have";
  return ReadStyle(in, at + indexBytes + 1, end, (in.U8(at + indexBytes) & 1) != 0, styles[component]);
}

// What OpenJPEG will allocate and visit for one tile, added to the totals.
void AddTileCost(const Picture& picture, uint64_t tile, const std::vector<CodingStyle>& styles, uint32_t layers,
                 uint64_t& blocks, uint64_t& slots) {
  const int64_t column = static_cast<int64_t>(tile % picture.tilesAcross);
  const int64_t row = static_cast<int64_t>(tile / picture.tilesAcross);
  const int64_t tx0 = std::max(picture.tileX0 + column * picture.tileWidth, picture.x0);
  const int64_t ty0 = std::max(picture.tileY0 + row * picture.tileHeight, picture.y0);
  const int64_t tx1 = std::min(picture.tileX0 + (column + 1) * picture.tileWidth, picture.x1);
  const int64_t ty1 = std::min(picture.tileY0 + (row + 1) * picture.tileHeight, picture.y1);
  uint64_t mostResolutions = 0, mostPrecincts = 0;
  for (size_t c = 0; c < styles.size(); ++c) {
    const CodingStyle& style = styles[c];
    const auto [dx, dy] = picture.sampling[c];
    const int64_t cx0 = CeilDiv(tx0, dx), cy0 = CeilDiv(ty0, dy), cx1 = CeilDiv(tx1, dx), cy1 = CeilDiv(ty1, dy);
    mostResolutions = std::max<uint64_t>(mostResolutions, style.resolutions);
    for (uint32_t r = 0; r < style.resolutions; ++r) {
      const uint32_t level = style.resolutions - 1 - r;
      const int64_t rx0 = CeilShift(cx0, level), ry0 = CeilShift(cy0, level);
      const int64_t rx1 = CeilShift(cx1, level), ry1 = CeilShift(cy1, level);
      const uint32_t px = style.precinctWidth[r], py = style.precinctHeight[r];
      const uint64_t across = rx1 > rx0 ? static_cast<uint64_t>(CeilShift(rx1, px) - FloorShift(rx0, px)) : 0;
      const uint64_t down = ry1 > ry0 ? static_cast<uint64_t>(CeilShift(ry1, py) - FloorShift(ry0, py)) : 0;
      const uint64_t precincts = across * down;
      mostPrecincts = std::max(mostPrecincts, precincts);
      const uint32_t bw = std::min(style.blockWidth, r == 0 ? px : px - 1u);
      const uint32_t bh = std::min(style.blockHeight, r == 0 ? py : py - 1u);
      // The lowest resolution is one band; each finer one has three, offset by half a sample
      // of the band's own grid.
      const int bands = r == 0 ? 1 : 3;
      for (int b = 0; b < bands; ++b) {
        int64_t bx0 = rx0, by0 = ry0, bx1 = rx1, by1 = ry1;
        if (r > 0) {
          const uint32_t shift = level + 1;
          const int64_t ox = b == 1 ? 0 : int64_t{1} << level, oy = b == 0 ? 0 : int64_t{1} << level;
          bx0 = CeilShift(cx0 - ox, shift), bx1 = CeilShift(cx1 - ox, shift);
          by0 = CeilShift(cy0 - oy, shift), by1 = CeilShift(cy1 - oy, shift);
        }
        // Every precinct of the resolution has its record in each band, and may add a partial
        // code block at its edges.
        blocks += precincts * 2;
        if (bx1 > bx0 && by1 > by0)
          blocks += static_cast<uint64_t>(CeilShift(bx1, bw) - FloorShift(bx0, bw)) *
                    static_cast<uint64_t>(CeilShift(by1, bh) - FloorShift(by0, bh));
      }
    }
  }
  slots += (uint64_t{layers} + 1) * mostResolutions * styles.size() * mostPrecincts;
}

// The code stream [0, size) of a file of `fileSize` bytes; `paletteChannels` components more
// are made from the first by a JP2 palette.
std::string CodeStreamRefusal(BigEndian in, size_t size, size_t fileSize, uint32_t paletteChannels) {
  if (size < 4 || in.U16(0) != 0xFF4F || in.U16(2) != 0xFF51) return "the code stream does not begin with its size";
  if (size < 44) return "the header is cut short";
  const size_t sizEnd = 4 + in.U16(4);
  Picture picture;
  picture.x1 = in.U32(8), picture.y1 = in.U32(12), picture.x0 = in.U32(16), picture.y0 = in.U32(20);
  picture.tileWidth = in.U32(24), picture.tileHeight = in.U32(28);
  picture.tileX0 = in.U32(32), picture.tileY0 = in.U32(36);
  const uint32_t components = in.U16(40);
  const int64_t width = picture.x1 - picture.x0, height = picture.y1 - picture.y0;
  if (width <= 0 || height <= 0 || width > kMaxPixels / height)
    return "the picture's size is empty or too large";
  if (components == 0) return "JPEG-2000 without components";
  if (components > kMaxJ2kComponents)
    return "a picture of " + std::to_string(components) + " components is not supported";
  if (sizEnd != 42 + 3 * size_t{components} || sizEnd > size) return "the size segment is damaged";
  if (picture.tileWidth == 0 || picture.tileHeight == 0 || picture.tileX0 > picture.x0 ||
      picture.tileY0 > picture.y0 || picture.tileX0 + picture.tileWidth <= picture.x0 ||
      picture.tileY0 + picture.tileHeight <= picture.y0)
    return "the tiles do not cover the picture";
  picture.tilesAcross = static_cast<uint64_t>(CeilDiv(picture.x1 - picture.tileX0, picture.tileWidth));
  picture.tilesDown = static_cast<uint64_t>(CeilDiv(picture.y1 - picture.tileY0, picture.tileHeight));
  const uint64_t tiles = picture.tilesAcross * picture.tilesDown;
  if (tiles > kMaxTiles || tiles * kTilePartBytes > fileSize)
    return "a picture of " + std::to_string(tiles) + " tiles is larger than its data";

  uint64_t samples = 0, largest = 0;
  for (uint32_t c = 0; c < components; ++c) {
    const uint32_t dx = in.U8(43 + 3 * c), dy = in.U8(44 + 3 * c);
    if (dx == 0 || dy == 0) return "the size segment is damaged";
    picture.sampling.emplace_back(dx, dy);
    const uint64_t count = static_cast<uint64_t>((CeilDiv(picture.x1, dx) - CeilDiv(picture.x0, dx)) *
                                                 (CeilDiv(picture.y1, dy) - CeilDiv(picture.y0, dy)));
    samples += count;
    largest = std::max(largest, count);
  }
  samples += largest * paletteChannels;
  if (samples > uint64_t{fileSize} * kMaxSamplesPerByte) return "the picture is larger than its data";

  // The main header, up to the first tile-part.
  picture.styles.resize(components);
  size_t at = sizEnd;
  for (;;) {
    if (at + 4 > size) return "the header is cut short";
    const uint32_t marker = in.U16(at);
    if (marker == kSot) break;
    if (!IsKnownSegment(marker)) return "the header is damaged";
    const size_t end = at + 2 + in.U16(at + 2);
    if (end < at + 4 || end > size) return "the header is cut short";
    if (marker == kCod || marker == kCoc) {
      if (std::string why = ApplyStyleSegment(in, marker, at + 4, end, picture.styles, picture.layers); !why.empty())
        return why;
      picture.hasCodingStyle |= marker == kCod;
    }
    at = end;
  }
  if (!picture.hasCodingStyle) return "the header has no coding style";

  // The tile-parts, from each start-of-tile to the next by its length. Only their headers are
  // read; a tile whose header changes its coding is costed with its own.
  std::map<uint64_t, TileStyle> tileStyles;
  while (at + 12 <= size && in.U16(at) == kSot) {
    const uint64_t tile = in.U16(at + 4);
    const uint64_t length = in.U32(at + 6);
    if (in.U16(at + 2) != 10 || tile >= tiles || (length != 0 && length < 12)) return "a tile-part header is damaged";
    const size_t partEnd = length == 0 || length > size - at ? size : at + static_cast<size_t>(length);
    for (size_t h = at + 12; h + 4 <= partEnd;) {
      const uint32_t marker = in.U16(h);
      if (marker == kSod) break;
      if (!IsKnownSegment(marker)) return "a tile-part header is damaged";
      const size_t end = h + 2 + in.U16(h + 2);
      if (end < h + 4 || end > size) return "a tile-part header is cut short";
      if (marker == kCod || marker == kCoc) {
        auto [it, fresh] = tileStyles.try_emplace(tile);
        if (fresh) it->second = TileStyle{picture.styles, picture.layers};
        if (std::string why = ApplyStyleSegment(in, marker, h + 4, end, it->second.styles, it->second.layers);
            !why.empty())
          return why;
      }
      h = end;
    }
    if (length == 0) break;
    at = partEnd;
  }
  if (at + 2 <= size && in.U16(at) != kSot && in.U16(at) != kEoc) return "a tile-part's length is damaged";

  const uint64_t blockLimit = uint64_t{fileSize} * kMaxBlocksPerByte;
  const uint64_t slotLimit = uint64_t{fileSize} * kMaxPacketSlotsPerByte;
  uint64_t blocks = 0, slots = 0;
  for (uint64_t tile = 0; tile < tiles && blocks <= blockLimit && slots <= slotLimit; ++tile) {
    auto own = tileStyles.find(tile);
    if (own == tileStyles.end()) {
      AddTileCost(picture, tile, picture.styles, picture.layers, blocks, slots);
    } else {
      AddTileCost(picture, tile, own->second.styles, own->second.layers, blocks, slots);
    }
  }
  if (blocks > blockLimit) return "the picture has more code blocks and precincts than its data";
  if (slots > slotLimit) return "the picture has more packets than its data";
  return {};
}

constexpr uint32_t BoxType(const char (&name)[5]) {
  return uint32_t{static_cast<uint8_t>(name[0])} << 24 | uint32_t{static_cast<uint8_t>(name[1])} << 16 |
         uint32_t{static_cast<uint8_t>(name[2])} << 8 | static_cast<uint8_t>(name[3]);
}

// One box of a JP2 file: its type and contents.
struct Box {
  uint32_t type = 0;
  size_t begin = 0;
  size_t end = 0;
};

// The box at `at` within [at, limit); false when it does not fit there.
bool ReadBox(BigEndian in, size_t at, size_t limit, Box& box) {
  if (limit - at < 8) return false;
  uint64_t length = in.U32(at);
  box.type = in.U32(at + 4);
  size_t header = 8;
  if (length == 1) {
    if (limit - at < 16) return false;
    length = in.U64(at + 8);
    header = 16;
  } else if (length == 0) {
    length = limit - at;
  }
  if (length < header || length > limit - at) return false;
  box.begin = at + header;
  box.end = at + static_cast<size_t>(length);
  return true;
}

}  // namespace

std::string J2kRefusal(const uint8_t* data, size_t size, bool jp2) {
  const BigEndian in{data};
  if (!jp2) return CodeStreamRefusal(in, size, size, 0);
  // The boxes up to the code stream; a palette makes its channels from one component, each as
  // large as that component, and only the channels its mapping names are made.
  uint32_t paletteChannels = 0;
  bool palette = false;
  Box box;
  for (size_t at = 0; at < size; at = box.end) {
    if (!ReadBox(in, at, size, box)) return "a box runs past the end of the file";
    if (box.type == BoxType("jp2c")) {
      if (palette && paletteChannels > kMaxJ2kComponents)
        return "a palette of " + std::to_string(paletteChannels) + " channels is not supported";
      return CodeStreamRefusal(BigEndian{data + box.begin}, box.end - box.begin, size, palette ? paletteChannels : 0);
    }
    if (box.type != BoxType("jp2h")) continue;
    Box inner;
    for (size_t h = box.begin; h < box.end; h = inner.end) {
      if (!ReadBox(in, h, box.end, inner)) return "a box runs past the end of its header box";
      if (inner.type == BoxType("pclr")) {
        if (inner.end - inner.begin < 3) return "the palette is cut short";
        palette = true;
        paletteChannels = std::max(paletteChannels, in.U8(inner.begin + 2));
      } else if (inner.type == BoxType("cmap")) {
        paletteChannels = std::max(paletteChannels, static_cast<uint32_t>((inner.end - inner.begin) / 4));
      }
    }
  }
  return "the file has no code stream";
}

}  // namespace ImageLib
