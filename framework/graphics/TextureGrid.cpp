/*
 * Cuts an image into power-of-two Direct3D textures, keeps them filled from its pixels, draws
 * through them and reads them back. Upload picks a format, has LayOutPieces size the grid when the
 * size, format or flags differ, then creates and fills each piece. The rectangle draws walk the
 * grid through WalkPieces and PieceAt, while DrawTriangles cuts its triangles against the pieces
 * itself. They all rely on the piece list, grid step and format left by the last Upload, so an
 * upload has to succeed before drawing or reading back. A failed creation sets the format to none,
 * which stops ReadBack and makes the next upload start over.
 */
#include "framework/graphics/TextureGrid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "framework/graphics/D3DClip.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/Matrix3.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/ScreenVertex.h"
#include "framework/graphics/TriangleVertex.h"

namespace Gleam {

namespace {

using platform::D3DLockedRect;
using platform::Direct3DDevice8;
using platform::Direct3DTexture8;

// The table answers for 0 to 2047 texels; FitDimension sends larger sizes to NextPowerOfTwo
// instead.
constexpr int kPieceTableSize = 2048;
// Unused texels a rounded-up piece may carry before the size is split instead.
constexpr int kAllowedWaste = 64;
// Counted in triangles, so the shared vertex batch holds 300 vertices.
constexpr int kTriangleBatch = 100;

// The smallest power of two not below n: 300 gives 512, 512 stays 512, and zero or a negative n
// gives 1.
int32_t NextPowerOfTwo(int64_t n) {
  // Doubling in 64 bits lets p pass the int32 range without overflow; the return then caps it, so
  // n above 2^30 gives INT32_MAX rather than a negative number.
  int64_t p = 1;
  while (p < n) p *= 2;
  return static_cast<int32_t>(std::min<int64_t>(p, INT32_MAX));
}

// n & (n - 1) clears the lowest set bit, so only a single-bit number leaves zero: 128 & 127 is 0,
// but 88 & 87 is 80. Zero has to be excluded separately because it would pass the bit test.
bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// For 1000 the next power, 1024, wastes 24 and is taken. For 640 it would waste 384, so 512 is
// tried, and its remainder of 128 is itself a power of two. For 600 the trials 512, 256 and 128
// each leave 88, which is neither small nor a power of two, and 64 leaves 24, so the answer is 64.
std::array<int32_t, kPieceTableSize> BuildPieceTable() {
  std::array<int32_t, kPieceTableSize> table{};
  for (int n = 0; n < kPieceTableSize; ++n) {
    const int32_t p = NextPowerOfTwo(n);
    // A size that is already a power of two wastes nothing and ends here, as does every n up to
    // 64, so the halving below starts only for larger sizes.
    if (p - n <= kAllowedWaste) {
      table[n] = p;
      continue;
    }
    // p - n > 64 means p >= 128, so d starts at 64 or more, and n mod 64 always ends the halving.
    int32_t d = p / 2;
    while (n % d >= kAllowedWaste && !IsPowerOfTwo(n % d)) d /= 2;
    table[n] = d;
  }
  return table;
}

// The rounding every dimension of a piece takes: the device's maximum when it is reached, else the
// size table or, for edge pieces and "as few pieces as possible", the next power of two.
int32_t FitDimension(int n, uint32_t maximum, bool roundUp) {
  // A negative size counts as zero, which also keeps the unsigned comparison below from reading it
  // as a huge number.
  n = std::max(n, 0);
  // Reaching the limit means the image is split into pieces of the maximum size. Below a
  // power-of-two limit, rounding up can at most arrive at the limit, so the later branches stay
  // within it.
  if (static_cast<uint32_t>(n) >= maximum) return static_cast<int32_t>(maximum);
  if (roundUp || n >= kPieceTableSize) return NextPowerOfTwo(n);
  return PieceSizeFor(n);
}

// Texels are little-endian words of the format's width, rows `pitch` bytes apart; memcpy keeps the
// access legal whatever the buffer's declared type.
void StoreTexel(uint8_t* row, int i, uint32_t texel, int bytes) {
  // Callers admit only widths of 2 and 4 bytes, so everything that is not 4 is handled as a 16-bit
  // texel.
  if (bytes == 4) {
    std::memcpy(row + static_cast<size_t>(i) * 4, &texel, 4);
  } else {
    const auto half = static_cast<uint16_t>(texel);
    std::memcpy(row + static_cast<size_t>(i) * 2, &half, 2);
  }
}

// The counterpart of StoreTexel; a 16-bit texel comes back with its upper half zero, as
// TexelToColour expects.
uint32_t LoadTexel(const uint8_t* row, int i, int bytes) {
  if (bytes == 4) {
    uint32_t texel = 0;
    std::memcpy(&texel, row + static_cast<size_t>(i) * 4, 4);
    return texel;
  }
  uint16_t half = 0;
  std::memcpy(&half, row + static_cast<size_t>(i) * 2, 2);
  return half;
}

// The right and bottom edges are exclusive: with a clip from 0 to 640, x = 639.5 is inside and x =
// 640 is not. A corner exactly on the far edge therefore sends its piece to the clipper.
bool Inside(const Rect& clip, const ScreenVertex& v) {
  return v.x >= static_cast<float>(clip.x) && v.x < static_cast<float>(clip.x + clip.width) &&
         v.y >= static_cast<float>(clip.y) && v.y < static_cast<float>(clip.y + clip.height);
}

ScreenVertex MakeVertex(float x, float y, float u, float v, uint32_t colour) {
  ScreenVertex vertex;
  vertex.x = x;
  vertex.y = y;
  vertex.diffuse = colour;
  vertex.u = u;
  vertex.v = v;
  return vertex;
}

// Walks the pieces a source rectangle covers, row by row, handing each part's size and texture
// rectangle to `visit`. A rectangle reaching outside the image is cut to it first, and the
// destination origin moves with the cut, so that no span can fall outside the grid.
template <typename Visit>
void WalkPieces(const TextureGrid& grid, const Rect& sourceRect, Visit visit) {
  // An empty or inverted rectangle is refused before Intersection sees it.
  if (sourceRect.width <= 0 || sourceRect.height <= 0) return;
  const Rect source = sourceRect.Intersection(Rect(0, 0, grid.imageWidth, grid.imageHeight));
  if (source.width <= 0 || source.height <= 0 || grid.pieces.empty()) return;
  // The distance cut off at the left and top. A source starting at x = -10 is cut to 0 and its
  // first part gets localX 10, so the visible part stays where it would have been drawn.
  const int skipX = source.x - sourceRect.x;
  const int skipY = source.y - sourceRect.y;
  const int right = source.x + source.width;
  const int bottom = source.y + source.height;
  float localY = static_cast<float>(skipY);
  for (int row = source.y; row < bottom;) {
    float localX = static_cast<float>(skipX);
    int rowHeight = 0;
    for (int column = source.x; column < right;) {
      // Each request asks for all that is left, and PieceAt shortens w and h to what the piece
      // holds. With a step of 512, source columns 500 to 600 arrive as one span of 12 and one of
      // 88.
      int w = right - column;
      int h = bottom - row;
      TextureRect part;
      Direct3DTexture8* texture = grid.PieceAt(column, row, w, h, part);
      // A piece whose texture is smaller than the grid step cannot cover the span; stop rather
      // than loop on it.
      if (w <= 0 || h <= 0) return;
      visit(texture, localX, localY, w, h, part);
      column += w;
      localX += static_cast<float>(w);
      // The spans of one row start at the same image row and are cut by the same grid row, so the
      // last one's height can advance the walk.
      rowHeight = h;
    }
    row += rowHeight;
    localY += static_cast<float>(rowHeight);
  }
}

}  // namespace

int32_t PieceSizeFor(int n) {
  // Built on the first call and reused afterwards; the language makes the initialisation of a
  // local static happen once.
  static const std::array<int32_t, kPieceTableSize> table = BuildPieceTable();
  // Clamping keeps the index in the table: negative sizes read entry 0, which is 1, and sizes
  // above 2047 read the last entry, which is 2048.
  return table[static_cast<size_t>(std::clamp(n, 0, kPieceTableSize - 1))];
}

// Both dimensions are read and then overwritten, so callers pass copies of the image size. The
// steps must stay in order: fit each side, raise it to the minimum, then correct the proportions,
// since the first two can change the ratio.
void ChoosePieceSize(int& width, int& height, bool edgePiece, uint32_t imageFlags) {
  // The fixed 64 by 64 size applies to edge pieces too and is chosen before the device limits are
  // looked at.
  if ((imageFlags & MemoryImage::FlagPieces64) != 0) {
    width = 64;
    height = 64;
    return;
  }
  const TextureLimits& limits = gTextureLimits;
  const bool roundUp = edgePiece || (imageFlags & MemoryImage::FlagMinSubdivide) != 0;
  int64_t w = FitDimension(width, limits.maxWidth, roundUp);
  int64_t h = FitDimension(height, limits.maxHeight, roundUp);
  // A zero minimum would let the aspect loop below double nothing forever.
  w = std::max<int64_t>(w, std::max<uint32_t>(limits.minWidth, 1));
  h = std::max<int64_t>(h, std::max<uint32_t>(limits.minHeight, 1));
  // An aspect of 0 is a device without a limit.
  if (limits.maxAspect != 0) {
    // The shorter side grows, so the longer one still covers its texels. With an aspect of 8, 1024
    // by 16 becomes 1024 by 128 after three doublings. The 64-bit type keeps the products out of
    // 32-bit overflow.
    const int64_t aspect = limits.maxAspect;
    if (w > h) {
      while (w > h * aspect) h *= 2;
    } else if (h > w) {
      while (h > w * aspect) w *= 2;
    }
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);
}

uint32_t TextureFormatToD3D(uint32_t formatCode) {
  switch (formatCode) {
    case TextureFormatA8R8G8B8:
      return platform::D3DFMT_A8R8G8B8;
    case TextureFormatA4R4G4B4:
      return platform::D3DFMT_A4R4G4B4;
    case TextureFormatR5G6B5:
      return platform::D3DFMT_R5G6B5;
    case TextureFormatP8:
      return platform::D3DFMT_P8;
    default:
      return platform::D3DFMT_UNKNOWN;
  }
}

// Zero marks a code without a known width. CopyImageToPiece and ReadBack go on only for 2 or 4, so
// one-byte and unknown formats are refused there.
int TextureFormatBytes(uint32_t formatCode) {
  switch (formatCode) {
    case TextureFormatA8R8G8B8:
      return 4;
    case TextureFormatA4R4G4B4:
    case TextureFormatR5G6B5:
      return 2;
    case TextureFormatP8:
      return 1;
    default:
      return 0;
  }
}

// The input has alpha in the top byte, then red, green and blue. 0xFF8844CC becomes 0xF84C in
// A4R4G4B4 and 0x8A39 in R5G6B5, which drops alpha; other formats pass through unchanged.
uint32_t ColourToTexel(uint32_t c, uint32_t formatCode) {
  switch (formatCode) {
    case TextureFormatA4R4G4B4:
      return ((c >> 16) & 0xF000) | ((c >> 12) & 0x0F00) | ((c >> 8) & 0x00F0) | ((c >> 4) & 0x000F);
    case TextureFormatR5G6B5:
      return ((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F);
    default:
      return c;
  }
}

// The way back loses the dropped bits: 0xF84C gives 0xF08040C0 and 0x8A39 gives 0xFF8844C8. R5G6B5
// has no alpha, so it is returned as fully opaque.
uint32_t TexelToColour(uint32_t t, uint32_t formatCode) {
  switch (formatCode) {
    case TextureFormatA4R4G4B4:
      return ((t & 0xF000) << 16) | ((t & 0x0F00) << 12) | ((t & 0x00F0) << 8) | ((t & 0x000F) << 4);
    case TextureFormatR5G6B5:
      return 0xFF000000u | ((t & 0xF800) << 8) | ((t & 0x07E0) << 5) | ((t & 0x001F) << 3);
    default:
      return t;
  }
}

// The caller owns the returned reference and has to release it; TextureGrid does so in
// ReleaseTextures.
Direct3DTexture8* CreatePieceTexture(Direct3DDevice8* device, int width, int height, uint32_t formatCode) {
  if (device == nullptr || width <= 0 || height <= 0) return nullptr;
  // A texture still bound to stage 0 must not be in use while the device makes another.
  if (CheckD3DResult(device->SetTexture(0, nullptr), "SetTexture NULL")) return nullptr;
  Direct3DTexture8* texture = nullptr;
  // One mip level, so only level 0 is ever locked. In the managed pool Direct3D keeps a
  // system-memory copy, which allows locking and lets the texture survive a device reset.
  const platform::D3DResult result =
      device->CreateTexture(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1, 0,
                            TextureFormatToD3D(formatCode), platform::D3DPOOL_MANAGED, &texture);
  if (platform::D3DFailed(result)) {
    if (texture != nullptr) texture->Release();
    return nullptr;
  }
  return texture;
}

// (x, y) is the piece's top-left corner in the image, and the texture size must be the one the
// texture was created with, because it bounds the writes into the locked memory.
void CopyImageToPiece(Direct3DTexture8* texture, MemoryImage* image, int x, int y, int textureWidth, int textureHeight,
                      uint32_t formatCode) {
  if (texture == nullptr || image == nullptr) return;
  const int bytes = TextureFormatBytes(formatCode);
  // The palette format has no conversion; nothing ever asks for it.
  if (bytes != 2 && bytes != 4) return;
  D3DLockedRect locked;
  if (CheckD3DResult(texture->LockRect(0, &locked, nullptr, 0), "Lock Texture")) return;
  // An edge piece can be larger than what is left of the image. At x = 256 in a 300-wide image, a
  // 64-wide piece copies 44 texels, and texel 44 then repeats texel 43.
  const int cw = std::min(textureWidth, image->Width() - x);
  int ch = std::min(textureHeight, image->Height() - y);
  if (cw > 0 && ch > 0 && locked.bits != nullptr) {
    auto* base = static_cast<uint8_t*>(locked.bits);
    // The pitch may be larger than the width times the texel size, so rows are found by pitch
    // alone.
    const size_t pitch = static_cast<size_t>(locked.pitch);
    const size_t imageWidth = static_cast<size_t>(image->Width());
    // A palette image keeps its palette; asking for the pixels would undo it.
    const bool palette = image->colourTable && image->colourIndices;
    const uint32_t* pixels = palette ? nullptr : image->GetBits();
    // A surface image whose surface is for the device only has no pixels to give.
    if (!palette && pixels == nullptr) ch = 0;
    for (int row = 0; row < ch; ++row) {
      uint8_t* out = base + static_cast<size_t>(row) * pitch;
      // Source rows are a full image width apart, not a piece width, since the piece is a window
      // into the whole picture.
      const size_t start = static_cast<size_t>(y + row) * imageWidth + static_cast<size_t>(x);
      for (int column = 0; column < cw; ++column) {
        const size_t i = start + static_cast<size_t>(column);
        const uint32_t colour = palette ? image->colourTable[image->colourIndices[i]] : pixels[i];
        StoreTexel(out, column, ColourToTexel(colour, formatCode), bytes);
      }
      // Filtering at the picture's edge reads one texel beyond it; repeating the edge keeps
      // whatever the texture held there out of the picture.
      if (cw < textureWidth) StoreTexel(out, cw, LoadTexel(out, cw - 1, bytes), bytes);
    }
    // Whole rows are copied after the columns are done, so the repeated edge texel goes along and
    // the corner beyond the picture is filled too. With no rows copied there is no last row to
    // repeat.
    if (ch > 0 && ch < textureHeight)
      std::memcpy(base + static_cast<size_t>(ch) * pitch, base + static_cast<size_t>(ch - 1) * pitch, pitch);
  }
  // Every path after a successful lock comes through here, including the ones that copied nothing,
  // so the lock is always given back.
  CheckD3DResult(texture->UnlockRect(0), "Texture Unlock");
}

TextureGrid::~TextureGrid() { ReleaseTextures(); }

// Pointers are cleared as they are released, so repeated calls, as from Upload followed by
// LayOutPieces, release nothing twice. The piece list and its sizes stay.
void TextureGrid::ReleaseTextures() {
  for (TexturePiece& piece : pieces) {
    if (piece.texture != nullptr) {
      piece.texture->Release();
      piece.texture = nullptr;
    }
  }
  textureBytes = 0;
}

void TextureGrid::UploadIfChanged(MemoryImage* image, Direct3DDevice8* device) {
  // The format test comes first to catch a new grid and one whose last creation failed; neither
  // can be recognised by size or changeCount alone.
  if (format == TextureFormatNone || image->Width() != imageWidth || image->Height() != imageHeight ||
      image->changeCount != changeCount || image->flags != flags) {
    Upload(image, device);
  }
}

void TextureGrid::Upload(MemoryImage* image, Direct3DDevice8* device) {
  image->FreeDerivedBuffers();
  // The format choice below reads hasAlpha and hasTransparency, so the analysis has to come before
  // it.
  image->AnalyseBits();

  // The 32-bit format is the fallback. An opaque image moves to R5G6B5 if the device supports it
  // and the image does not ask for 32 bits; whatever is still 32-bit then moves to A4R4G4B4 if the
  // image asks for that and the device supports it.
  uint32_t wanted = TextureFormatA8R8G8B8;
  if (!image->hasAlpha && !image->hasTransparency && (gSupportedTextureFormats & TextureFormatR5G6B5) != 0 &&
      (image->flags & MemoryImage::FlagA8R8G8B8) == 0) {
    wanted = TextureFormatR5G6B5;
  }
  if (wanted == TextureFormatA8R8G8B8 && (image->flags & MemoryImage::FlagA4R4G4B4) != 0 &&
      (gSupportedTextureFormats & TextureFormatA4R4G4B4) != 0) {
    wanted = TextureFormatA4R4G4B4;
  }

  // A grid left without a format by a failed creation always lands here, so the next upload
  // makes its textures again.
  bool fresh = false;
  // A change of pixels alone skips this block, and the existing textures are refilled in place.
  if (image->Width() != imageWidth || image->Height() != imageHeight || wanted != format || image->flags != flags) {
    ReleaseTextures();
    format = wanted;
    flags = image->flags;
    LayOutPieces(image);
    fresh = true;
  }

  const int bytes = TextureFormatBytes(format);
  for (int row = 0; row < pieceRows; ++row) {
    for (int column = 0; column < pieceColumns; ++column) {
      TexturePiece& piece =
          pieces[static_cast<size_t>(row) * static_cast<size_t>(pieceColumns) + static_cast<size_t>(column)];
      if (fresh) {
        piece.texture = CreatePieceTexture(device, piece.width, piece.height, format);
        // Returning here leaves the recorded image size and changeCount untouched. Pieces already
        // made stay owned by the grid until the next upload or the destructor releases them.
        if (piece.texture == nullptr) {
          format = TextureFormatNone;
          return;
        }
        // Counted only when a texture is made, so refilling does not add to it. A 256 by 256 piece
        // in a 16-bit format adds 131072 bytes.
        textureBytes +=
            static_cast<uint32_t>(piece.width) * static_cast<uint32_t>(piece.height) * static_cast<uint32_t>(bytes);
      }
      // The image position comes from the grid step, while the size is the piece's own, which may
      // differ at the edges.
      CopyImageToPiece(piece.texture, image, column * pieceWidth, row * pieceHeight, piece.width, piece.height, format);
    }
  }
  // Recorded only after all pieces are filled, so UploadIfChanged and ReadBack never take a
  // half-finished upload for a current one.
  imageWidth = image->Width();
  imageHeight = image->Height();
  changeCount = image->changeCount;
  format = wanted;
}

// With no special flags and roomy device limits, 640 by 480 gets a step of 512 by 512, hence two
// columns and one row. The last column holds 128 texels and stays 128 wide, the 480 rows round up
// to 512, and maxU and maxV become 1.25 and 0.9375.
void TextureGrid::LayOutPieces(MemoryImage* image) {
  // A new layout never keeps textures of the old one.
  ReleaseTextures();
  const int imageW = image->Width();
  const int imageH = image->Height();
  int stepW = imageW;
  int stepH = imageH;
  // The step comes back as at least 1 in each direction, so the remainders and divisions below are
  // defined even for an empty image.
  ChoosePieceSize(stepW, stepH, false, image->flags);
  pieceWidth = stepW;
  pieceHeight = stepH;

  int lastColumnW = stepW;
  int lastColumnH = stepH;
  // Without a remainder the last column is a full step and keeps the regular size; the last row is
  // handled the same way.
  if (imageW % stepW > 0) {
    lastColumnW = imageW % stepW;
    ChoosePieceSize(lastColumnW, lastColumnH, true, image->flags);
  }
  int lastRowW = stepW;
  int lastRowH = stepH;
  if (imageH % stepH > 0) {
    lastRowH = imageH % stepH;
    ChoosePieceSize(lastRowW, lastRowH, true, image->flags);
  }
  // The corner combines the last column's width with the last row's height, a pairing not yet
  // checked against the aspect limit, so it is fitted once more.
  int cornerW = lastColumnW;
  int cornerH = lastRowH;
  ChoosePieceSize(cornerW, cornerH, true, image->flags);

  // Rounding up gives the partial piece its own column: (640 + 511) / 512 is 2. An empty image
  // gets no columns or rows, and so no pieces.
  pieceColumns = imageW > 0 ? (imageW + stepW - 1) / stepW : 0;
  pieceRows = imageH > 0 ? (imageH + stepH - 1) / stepH : 0;
  pieces.assign(static_cast<size_t>(pieceColumns) * static_cast<size_t>(pieceRows),
                TexturePiece{nullptr, stepW, stepH});
  if (!pieces.empty()) {
    auto at = [this](int row, int column) -> TexturePiece& {
      return pieces[static_cast<size_t>(row) * static_cast<size_t>(pieceColumns) + static_cast<size_t>(column)];
    };
    for (int row = 0; row < pieceRows; ++row) {
      at(row, pieceColumns - 1).width = lastColumnW;
      at(row, pieceColumns - 1).height = lastColumnH;
    }
    for (int column = 0; column < pieceColumns; ++column) {
      at(pieceRows - 1, column).width = lastRowW;
      at(pieceRows - 1, column).height = lastRowH;
    }
    // The corner is written last because both loops have put their own size there. With a single
    // row, the row loop has even replaced the last column's width.
    pieces.back().width = cornerW;
    pieces.back().height = cornerH;
  }
  maxU = static_cast<float>(imageW) / static_cast<float>(stepW);
  maxV = static_cast<float>(imageH) / static_cast<float>(stepH);
}

Direct3DTexture8* TextureGrid::PieceAt(int x, int y, int& spanWidth, int& spanHeight, TextureRect& part) const {
  // x must lie within the grid's columns, since a larger one would index into the next row;
  // WalkPieces cuts its rectangle to the image first. A negative point is caught by the sign tests
  // below.
  const size_t index = static_cast<size_t>(x / pieceWidth + (y / pieceHeight) * pieceColumns);
  if (x < 0 || y < 0 || index >= pieces.size()) {
    spanWidth = 0;
    spanHeight = 0;
    part = {};
    return nullptr;
  }
  const TexturePiece& piece = pieces[index];
  const int localX = x % pieceWidth;
  const int localY = y % pieceHeight;
  // The span ends at its requested length or at the texture's edge, whichever comes first. Asking
  // for 100 texels at x = 500 in a 512-wide piece gives a span of 12.
  const int right = std::min(localX + spanWidth, piece.width);
  const int bottom = std::min(localY + spanHeight, piece.height);
  spanWidth = right - localX;
  spanHeight = bottom - localY;
  // Coordinates are relative to this piece's own texture, not the grid step: 88 texels of a
  // 128-wide edge piece end at 0.6875.
  const auto textureW = static_cast<float>(piece.width);
  const auto textureH = static_cast<float>(piece.height);
  part = {static_cast<float>(localX) / textureW, static_cast<float>(localY) / textureH,
          static_cast<float>(right) / textureW, static_cast<float>(bottom) / textureH};
  return piece.texture;
}

// A false result can come after earlier pieces were already written, so the image's pixels may
// then be partly overwritten.
bool TextureGrid::ReadBack(MemoryImage* image) const {
  if (image == nullptr || changeCount != image->changeCount || format == TextureFormatNone) return false;
  const int bytes = TextureFormatBytes(format);
  if (bytes != 2 && bytes != 4) return false;
  uint32_t* pixels = image->bits ? image->bits.get() : image->GetBits();
  if (pixels == nullptr) return false;
  // The smaller of the two sizes keeps both the texture reads and the pixel writes within bounds
  // if the image has been resized since the upload.
  const int imageW = std::min(image->Width(), imageWidth);
  const int imageH = std::min(image->Height(), imageHeight);
  for (int row = 0; row < pieceRows; ++row) {
    for (int column = 0; column < pieceColumns; ++column) {
      const TexturePiece& piece =
          pieces[static_cast<size_t>(row) * static_cast<size_t>(pieceColumns) + static_cast<size_t>(column)];
      if (piece.texture == nullptr) return false;
      D3DLockedRect locked;
      // A read-only lock tells Direct3D that the contents stay the same, so the managed texture
      // need not be sent to the device again.
      if (CheckD3DResult(piece.texture->LockRect(0, &locked, nullptr, platform::D3DLOCK_READONLY), "Lock Texture") ||
          locked.bits == nullptr) {
        return false;
      }
      const int x = column * pieceWidth;
      const int y = row * pieceHeight;
      // Leaves out the padding and the repeated edge texels of edge pieces. A piece wholly beyond
      // the size gives zero or less, and the loops do nothing.
      const int cw = std::min(piece.width, imageW - x);
      const int ch = std::min(piece.height, imageH - y);
      const auto* base = static_cast<const uint8_t*>(locked.bits);
      for (int r = 0; r < ch; ++r) {
        const uint8_t* in = base + static_cast<size_t>(r) * static_cast<size_t>(locked.pitch);
        uint32_t* out =
            pixels + static_cast<size_t>(y + r) * static_cast<size_t>(image->Width()) + static_cast<size_t>(x);
        // Pixels that went through a 16-bit format come back with their low bits zero, so they may
        // differ from the ones uploaded.
        for (int c = 0; c < cw; ++c) out[c] = TexelToColour(LoadTexel(in, c, bytes), format);
      }
      CheckD3DResult(piece.texture->UnlockRect(0), "Texture Unlock");
    }
  }
  return true;
}

void TextureGrid::DrawRect(Direct3DDevice8* device, float x, float y, const Rect& sourceRect, const Color& colour) {
  const uint32_t diffuse = D3DColor(colour);
  // Direct3D samples pixel centres at integer positions: the half-texel shift lines texels up
  // with pixels one to one.
  const float left = x - 0.5f;
  const float top = y - 0.5f;
  auto drawPiece = [&](Direct3DTexture8* texture, float localX, float localY, int w, int h, const TextureRect& part) {
    const float x0 = left + localX;
    const float y0 = top + localY;
    const float x1 = x0 + static_cast<float>(w);
    const float y1 = y0 + static_cast<float>(h);
    // The order of a triangle strip: top left, top right, bottom left, bottom right, giving two
    // triangles that share the diagonal. Positions advance by the span in texels, so the picture
    // is drawn unscaled.
    const ScreenVertex quad[4] = {
        MakeVertex(x0, y0, part.left, part.top, diffuse), MakeVertex(x1, y0, part.right, part.top, diffuse),
        MakeVertex(x0, y1, part.left, part.bottom, diffuse), MakeVertex(x1, y1, part.right, part.bottom, diffuse)};
    CheckD3DResult(device->SetTexture(0, texture), "SetTexture gTexture");
    // In Direct3D 8 this call also takes a vertex format code, which tells the device how to read
    // the ScreenVertex array passed below.
    device->SetVertexShader(kScreenVertexFormat);
    CheckD3DResult(device->DrawPrimitiveUP(platform::D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)),
                   "DrawPrimitive (Tri) 1");
  };
  WalkPieces(*this, sourceRect, drawPiece);
}

void TextureGrid::DrawTransformed(Direct3DDevice8* device, const Matrix3& matrix, const Rect& sourceRect,
                                  const Color& colour, const Rect* clip, float offsetX, float offsetY, bool centred) {
  const uint32_t diffuse = D3DColor(colour);
  float originX = 0;
  float originY = 0;
  // A centred picture turns about its middle, where no half-pixel shift belongs.
  float shift = 0.5f;
  if (centred) {
    // Uses the rectangle as requested, before WalkPieces cuts it, so the turning point stays in
    // the middle of the whole request. A 640 by 480 source starts at (-320, -240).
    originX = -static_cast<float>(sourceRect.width) / 2;
    originY = -static_cast<float>(sourceRect.height) / 2;
    shift = 0;
  }
  // The offset is added after the matrix, so rotation and scaling do not affect it.
  const float moveX = offsetX - shift;
  const float moveY = offsetY - shift;
  auto corner = [&](float lx, float ly, float u, float v) {
    const Vector2 p = matrix.TransformPoint(Vector2{lx, ly});
    return MakeVertex(p.x + moveX, p.y + moveY, u, v, diffuse);
  };
  auto drawPiece = [&](Direct3DTexture8* texture, float localX, float localY, int w, int h, const TextureRect& part) {
    const float x0 = originX + localX;
    const float y0 = originY + localY;
    const float x1 = x0 + static_cast<float>(w);
    const float y1 = y0 + static_cast<float>(h);
    const ScreenVertex topLeft = corner(x0, y0, part.left, part.top);
    const ScreenVertex bottomLeft = corner(x0, y1, part.left, part.bottom);
    const ScreenVertex topRight = corner(x1, y0, part.right, part.top);
    const ScreenVertex bottomRight = corner(x1, y1, part.right, part.bottom);
    CheckD3DResult(device->SetTexture(0, texture), "SetTexture gTexture");
    // A clip rectangle is convex, so four corners inside mean the whole piece is inside and needs
    // no cutting. One corner outside is enough to take the clipped path.
    if (clip != nullptr && !(Inside(*clip, topLeft) && Inside(*clip, bottomLeft) && Inside(*clip, topRight) &&
                             Inside(*clip, bottomRight))) {
      // The clipper gets the corners in order around the outline; the zigzag order of the strip
      // below would make a polygon that crosses itself.
      const ScreenVertex polygon[4] = {topLeft, bottomLeft, bottomRight, topRight};
      DrawPolygonClipped(device, *clip, polygon, 4);
      return;
    }
    const ScreenVertex strip[4] = {topLeft, bottomLeft, topRight, bottomRight};
    // A matrix that mirrors the picture reverses the winding of its triangles, which culling could
    // then drop.
    device->SetRenderState(platform::D3DRS_CULLMODE, platform::D3DCULL_NONE);
    device->SetVertexShader(kScreenVertexFormat);
    CheckD3DResult(device->DrawPrimitiveUP(platform::D3DPT_TRIANGLESTRIP, 2, strip, sizeof(ScreenVertex)),
                   "DrawPrimitive (Tri) 1");
    device->SetRenderState(platform::D3DRS_CULLMODE, platform::D3DCULL_NONE);
  };
  WalkPieces(*this, sourceRect, drawPiece);
}

void TextureGrid::DrawTriangles(Direct3DDevice8* device, const TriangleVertex (*triangles)[3], int count,
                                uint32_t defaultColour, float offsetX, float offsetY, float uOffset, float vOffset,
                                float uScale, float vScale) {
  if (pieces.empty() || triangles == nullptr || count <= 0) return;
  auto toScreen = [&](const TriangleVertex& in) {
    // u and v count in piece units, so that 0..1 of the image spans maxU by maxV pieces.
    const uint32_t diffuse = in.color != 0 ? ModulateColour(in.color, defaultColour) : defaultColour;
    // For a 640-wide image with a step of 512, u = 1 becomes 1.25: one full piece and a quarter
    // step of the next. The texture offset and scale apply before this, in whole-image units, and
    // positions get no half-pixel shift.
    return MakeVertex(offsetX + in.x, offsetY + in.y, (uOffset + uScale * in.u) * maxU,
                      (vOffset + vScale * in.v) * maxV, diffuse);
  };

  if (maxU <= 1 && maxV <= 1) {
    // One piece holds the image: no cutting, and triangles go to the device in batches. The
    // batch is shared by all grids; only the main thread draws.
    static std::array<ScreenVertex, kTriangleBatch * 3> batch;
    int batched = 0;
    auto flush = [&] {
      // Makes the final call harmless when the count is a multiple of the batch size and nothing
      // is left over.
      if (batched == 0) return;
      // The device expects the number of triangles, while the array holds three vertices for each.
      CheckD3DResult(device->DrawPrimitiveUP(platform::D3DPT_TRIANGLELIST, static_cast<uint32_t>(batched), batch.data(),
                                             sizeof(ScreenVertex)),
                     "DrawPrimitive (Tri) 1");
      batched = 0;
    };
    // Coordinates outside 0 to 1 repeat the texture, which the piece-by-piece path below does not
    // do.
    device->SetTextureStageState(0, platform::D3DTSS_ADDRESSU, platform::D3DTADDRESS_WRAP);
    device->SetTextureStageState(0, platform::D3DTSS_ADDRESSV, platform::D3DTADDRESS_WRAP);
    // Texture and vertex format are set once, before the first flush, because all batches share
    // them.
    CheckD3DResult(device->SetTexture(0, pieces.front().texture), "SetTexture gTexture");
    device->SetVertexShader(kScreenVertexFormat);
    for (int t = 0; t < count; ++t) {
      for (int k = 0; k < 3; ++k) batch[static_cast<size_t>(batched * 3 + k)] = toScreen(triangles[t][k]);
      // 250 triangles go out as 100, 100 and a last 50 from the flush after the loop.
      if (++batched == kTriangleBatch) flush();
    }
    flush();
    return;
  }

  // Kept across calls so that their storage is reused; emptied by every call.
  static std::vector<std::vector<ScreenVertex>> perPiece;
  // The outer list only grows, so a smaller grid may find more lists than it has pieces; all are
  // emptied, and the final loop reads just the grid's own.
  if (perPiece.size() < pieces.size()) perPiece.resize(pieces.size());
  for (auto& list : perPiece) list.clear();
  // Clamping stops filtering at a piece's edge from blending in texels of its opposite side.
  device->SetTextureStageState(0, platform::D3DTSS_ADDRESSU, platform::D3DTADDRESS_CLAMP);
  device->SetTextureStageState(0, platform::D3DTSS_ADDRESSV, platform::D3DTADDRESS_CLAMP);

  VertexList clipped;
  const auto firstW = static_cast<float>(pieces.front().width);
  const auto firstH = static_cast<float>(pieces.front().height);
  for (int t = 0; t < count; ++t) {
    const ScreenVertex corners[3] = {toScreen(triangles[t][0]), toScreen(triangles[t][1]), toScreen(triangles[t][2])};
    // The range starts inverted, so the corners can only widen it, and low never exceeds maxU nor
    // high drops below 0.
    float lowU = maxU;
    float lowV = maxV;
    float highU = 0;
    float highV = 0;
    for (const ScreenVertex& c : corners) {
      lowU = std::min(lowU, c.u);
      lowV = std::min(lowV, c.v);
      highU = std::max(highU, c.u);
      highV = std::max(highV, c.v);
    }
    // Finds the pieces the triangle's bounding box touches: u from 0.3 to 1.2 gives columns 0 and
    // 1. Limiting the range to the grid drops whatever lies outside the image.
    const int firstColumn = std::max(0, static_cast<int>(std::floor(lowU)));
    const int firstRow = std::max(0, static_cast<int>(std::floor(lowV)));
    const int endColumn = std::min(static_cast<int>(std::ceil(highU)), pieceColumns);
    const int endRow = std::min(static_cast<int>(std::ceil(highV)), pieceRows);
    for (int row = firstRow; row < endRow; ++row) {
      for (int column = firstColumn; column < endColumn; ++column) {
        const size_t index = static_cast<size_t>(row) * static_cast<size_t>(pieceColumns) + static_cast<size_t>(column);
        const TexturePiece& piece = pieces[index];
        // Edge pieces may have textures of other sizes than the grid step: piece units become
        // the edge texture's own units there.
        const float scaleU = column == pieceColumns - 1 ? firstW / static_cast<float>(piece.width) : 1.0f;
        const float scaleV = row == pieceRows - 1 ? firstH / static_cast<float>(piece.height) : 1.0f;
        clipped.Clear();
        // Each corner is copied, so converting it for one piece leaves the original intact for the
        // next.
        for (ScreenVertex c : corners) {
          // Moves the piece's origin to 0 and stretches it to its own texture. With a step of 512
          // and a last piece 128 wide, u = 1.25 in column 1 becomes 0.25 * 4 = 1.
          c.u = (c.u - static_cast<float>(column)) * scaleU;
          c.v = (c.v - static_cast<float>(row)) * scaleV;
          clipped.Append(c);
        }
        ClipToTextureSquare(clipped);
        std::vector<ScreenVertex>& list = perPiece[index];
        // The cut triangle is a convex polygon and is split as a fan around its first vertex: five
        // corners give three triangles. Fewer than three corners mean the triangle misses this
        // piece, and nothing is added.
        for (int k = 2; k < clipped.count; ++k) {
          list.push_back(clipped[0]);
          list.push_back(clipped[k - 1]);
          list.push_back(clipped[k]);
        }
      }
    }
  }
  // Drawing by piece needs one texture change for each piece in use. Triangles keep their given
  // order within a piece, but across pieces the grid order decides.
  for (size_t index = 0; index < pieces.size(); ++index) {
    const std::vector<ScreenVertex>& list = perPiece[index];
    if (list.empty()) continue;
    CheckD3DResult(device->SetTexture(0, pieces[index].texture), "SetTexture gTexture");
    device->SetVertexShader(kScreenVertexFormat);
    CheckD3DResult(device->DrawPrimitiveUP(platform::D3DPT_TRIANGLELIST, static_cast<uint32_t>(list.size() / 3),
                                           list.data(), sizeof(ScreenVertex)),
                   "DrawPrimitive (Tri) 1");
  }
}

// An image without a grid gives false, like a failed read, so the caller needs only one test.
bool D3DInterface::ReadBackImageBits(MemoryImage* image) {
  return image != nullptr && image->textureData != nullptr && image->textureData->ReadBack(image);
}

}  // namespace Gleam
