#pragma once
// The Direct3D textures of one image. An image of any size, up to full-screen backgrounds, is cut
// into a grid of power-of-two pieces within the device's texture limits; the piece sizes follow a
// fixed rule that leaves few texels unused. The pieces are uploaded in one of three formats chosen
// by the image's alpha and flags, refilled whenever the image's pixels change, and rebuilt only when
// its size, flags or format change. The grid also draws the image piece by piece and can give the
// pixels back when the image has dropped its own.
//
// The Direct3D device makes and deletes grids (D3DInterface); the image holds its grid as its
// textureData. Everything here runs on the main thread, which owns the device.
#include <cstdint>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "platform/D3D8.h"

namespace Gleam {

class Matrix3;
class MemoryImage;
struct TriangleVertex;

// A vertex colour under the drawing colour, channel by channel, as the software rasteriser
// tints vertex colours.
inline uint32_t ModulateColour(uint32_t vertex, uint32_t colour) {
  uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8)
    result |= (((vertex >> shift) & 0xFF) * ((colour >> shift) & 0xFF) / 255) << shift;
  return result;
}

// Texture formats of the pieces; the device's supported formats are a set of these bits.
enum TextureFormatCode : uint32_t {
  TextureFormatNone = 0,
  TextureFormatA8R8G8B8 = 1,
  TextureFormatA4R4G4B4 = 2,
  TextureFormatR5G6B5 = 4,
  TextureFormatP8 = 8,  // known, never enabled
};

// One texture piece of an image.
struct TexturePiece {
  platform::Direct3DTexture8* texture = nullptr;  // owned; may be null
  int32_t width = 0;
  int32_t height = 0;
};

// A piece's part of the texture, in texture coordinates.
struct TextureRect {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
};

class TextureGrid {
 public:
  TextureGrid() = default;
  TextureGrid(const TextureGrid&) = delete;
  TextureGrid& operator=(const TextureGrid&) = delete;
  // Releases the piece textures.
  ~TextureGrid();

  // Uploads when there is no format yet or the image's size, changeCount or flags changed.
  void UploadIfChanged(MemoryImage* image, platform::Direct3DDevice8* device);
  // Textures are made only when the layout changes; otherwise the existing pieces are refilled.
  // A texture the device refuses leaves the format at none, and the next upload tries again.
  void Upload(MemoryImage* image, platform::Direct3DDevice8* device);
  void LayOutPieces(MemoryImage* image);
  // The texture of the piece holding image point (x, y); the span is cut to the part inside that
  // piece, whose texture coordinates go to `part`.
  platform::Direct3DTexture8* PieceAt(int x, int y, int& spanWidth, int& spanHeight, TextureRect& part) const;
  // Fills the image's 32-bit pixels from the textures; false unless the textures were made from
  // the image's current changeCount and every piece could be read.
  bool ReadBack(MemoryImage* image) const;

  // Called after the device began the frame and set the draw mode and filter.
  void DrawRect(platform::Direct3DDevice8* device, float x, float y, const Rect& sourceRect, const Color& colour);
  void DrawTransformed(platform::Direct3DDevice8* device, const Matrix3& matrix, const Rect& sourceRect,
                       const Color& colour, const Rect* clip, float offsetX, float offsetY, bool centred);
  // Texture coordinates 0..1 cover the whole image; a vertex colour of 0 takes the default.
  void DrawTriangles(platform::Direct3DDevice8* device, const TriangleVertex (*triangles)[3], int count,
                     uint32_t defaultColour, float offsetX, float offsetY, float uOffset, float vOffset, float uScale,
                     float vScale);
  void ReleaseTextures();

  // Row-major: row 0 left to right, then row 1.
  std::vector<TexturePiece> pieces;
  // The image at the last upload.
  int32_t imageWidth = 0;
  int32_t imageHeight = 0;
  int32_t pieceColumns = 0;
  int32_t pieceRows = 0;
  // The grid step; edge pieces may have textures of other sizes.
  int32_t pieceWidth = 64;
  int32_t pieceHeight = 64;
  int changeCount = 0;
  // Memory of all piece textures.
  uint32_t textureBytes = 0;
  // The image's extent in piece units.
  float maxU = 0;
  float maxV = 0;
  // A TextureFormatCode; none means no usable textures.
  uint32_t format = TextureFormatNone;
  uint32_t flags = 0;
};

// The texture size for n texels (0 to 2047): either the power of two that wastes at most 64 of
// them, or a smaller one that splits n into equal pieces with a small or power-of-two remainder.
int32_t PieceSizeFor(int n);
// From (width, height) in, the texture size out, within the device's texture limits.
void ChoosePieceSize(int& width, int& height, bool edgePiece, uint32_t imageFlags);
uint32_t TextureFormatToD3D(uint32_t formatCode);
int TextureFormatBytes(uint32_t formatCode);
// Null when the device refuses.
platform::Direct3DTexture8* CreatePieceTexture(platform::Direct3DDevice8* device, int width, int height,
                                               uint32_t formatCode);
void CopyImageToPiece(platform::Direct3DTexture8* texture, MemoryImage* image, int x, int y, int textureWidth,
                      int textureHeight, uint32_t formatCode);
// One 32-bit colour as a texel of the format and back; the 16-bit formats keep each channel's top
// bits and give them back shifted up, without filling the low bits.
uint32_t ColourToTexel(uint32_t colour, uint32_t formatCode);
uint32_t TexelToColour(uint32_t texel, uint32_t formatCode);

}  // namespace Gleam
