#pragma once
// The picture in main memory: 32-bit 0xAARRGGBB pixels with straight alpha, rows top first, no
// padding, and one element after the last pixel that always holds kSentinel, so that pixel loops
// may read one past the end.
//
// The same picture may also live in cheaper forms: a palette of up to 256 colours with an index
// byte per pixel, a copy in the display's pixel format, a Direct3D texture. Any of them may hold
// the picture while the 32-bit pixels are dropped; GetBits rebuilds them on demand. The display
// copy and the run-length bytes are derived from the pixels and go whenever the pixels change:
// code that writes `bits` directly calls MarkBitsChanged afterwards (or uses SetBits).
//
// Every memory image registers with its application so that the application can free and
// restore the derived data of all images when the display changes. An image made without an
// application (there is none yet, or a test) simply stays unregistered.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/common/PooledArray.h"
#include "framework/graphics/Image.h"

namespace Gleam {

class GraphicsHost;
class NativeDisplay;
class TextureGrid;

// A lock on a rectangle of an image's pixels.
struct LockedRect {
  // Modes 0, 2 and 3 write, and the unlock then treats the pixels as changed; mode 1 only reads.
  bool Writes() const { return mode == 0 || mode == 2 || mode == 3; }

  Rect rect;
  int mode = 0;
  // The first locked pixel.
  void* bits = nullptr;
  // Bytes from one row to the next.
  int pitch = 0;
};

class MemoryImage : public Image {
 public:
  static constexpr uint32_t kSentinel = 0x4BEEFADE;

  // Texture wishes in `flags`, named after the resource attributes that ask for them.
  enum Flags : uint32_t {
    FlagMinSubdivide = 1,  // as few texture pieces as possible, each a power of two
    FlagPieces64 = 2,      // texture pieces of a fixed 64 x 64
    FlagA4R4G4B4 = 4,      // the texture may use A4R4G4B4
    FlagA8R8G8B8 = 8,      // the texture keeps A8R8G8B8, never reduced to R5G6B5
  };

  // Bound to the program's graphics host, if there is one.
  MemoryImage();
  explicit MemoryImage(GraphicsHost* application);
  // Copies every form the source holds, but not its texture. A source held only as a display
  // copy or a texture makes its pixels for the copy and drops them again.
  MemoryImage(const MemoryImage& other);
  MemoryImage& operator=(const MemoryImage&) = delete;
  ~MemoryImage() override;

  // The caller stores the mode in the record; the memory image does not look at it here.
  void LockBits(LockedRect& record, const Rect& rect, int mode) override;
  void UnlockBits(LockedRect& record) override;
  // Straight from `bits`: the caller has made them (GetBits) and keeps x and y inside.
  Color GetPixel(int x, int y) override;
  // Clipped to the image.
  void ClearRect(const Rect& rect) override;

  // Software drawing into the pixels; every operation that changes them ends with
  // MarkBitsChanged.
  void FillRect(const Rect& rect, const Color& colour, int drawMode) override;
  void DrawLine(double x1, double y1, double x2, double y2, const Color& colour, int drawMode) override;
  void DrawLineAntiAliased(double x1, double y1, double x2, double y2, const Color& colour, int drawMode) override;
  void FillSpansWithCoverage(const SpanRect* spans, int count, const Color& colour, int drawMode,
                             const uint8_t* coverage, int coverageX, int coverageY, int coverageStride,
                             int spare) override;
  void DrawImage(Image* source, int x, int y, const Rect& sourceRect, const Color& colour, int drawMode) override;
  void DrawImageSubpixel(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                         const Color& colour, int drawMode) override;
  void DrawImageRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                        const Color& colour, int drawMode, double angle, float centreX, float centreY) override;
  void DrawImageStretched(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
                          const Color& colour, int drawMode, bool fastStretch) override;
  void DrawImageTransformed(Image* source, float x, float y, const Matrix3& matrix, const Rect& clip,
                            const Color& colour, int drawMode, const Rect& sourceRect, bool linearBlend) override;
  void DrawTexturedTriangles(Image* source, const TriangleVertex (*triangles)[3], int count, const Rect& clip,
                             const Color& colour, int drawMode, float translateX, float translateY,
                             bool linearBlend) override;
  void DrawImageMirrored(Image* source, int x, int y, const Rect& sourceRect, const Color& colour,
                         int drawMode) override;
  void DrawImageStretchedMirrored(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
                                  const Color& colour, int drawMode, bool fastStretch) override;

  // A stretched request cut to the clip: the destination rectangle intersected with it and the
  // source rectangle shrunk in proportion, as doubles. False when no source is left.
  static bool ClipStretchRects(const Rect& sourceRect, const Rect& clip, const Rect& destRect, RectD& sourceOut,
                               Rect& destOut);
  // The same for a picture drawn mirrored: what the clip cuts off the right of the destination
  // comes off the left of the source.
  static bool ClipStretchRectsMirrored(const Rect& sourceRect, const Rect& clip, const Rect& destRect,
                                       RectD& sourceOut, Rect& destOut);
  // The bounding box of the source rectangle turned by the angle about the centre (relative to
  // the rectangle's top-left corner) and placed at (x, y), cut to the clip; false when empty.
  static bool ClipBltRectF(float x, float y, const Rect& sourceRect, const Rect& clip, double angle, RectD& out,
                           float centreX, float centreY);
  // The area-weighted stretch of an already clipped request; tint and mode are not used.
  void StretchBlitFiltered(MemoryImage* source, const Rect& destRect, const RectD& sourceRect, const Color& colour,
                           int drawMode, bool mirrored = false);
  // The source rectangle through the matrix as a strip of two textured triangles, drawn by the
  // software rasteriser into the given pixels (this image's own, or a locked surface's).
  void DrawTransformedSoftware(MemoryImage* source, float x, float y, const Matrix3& matrix, const Rect& clip,
                               const Color& colour, int drawMode, const Rect& sourceRect, uint32_t* pixels, int pitch,
                               int format, bool linearBlend);
  // Each triangle moved by the translation, its texture coordinates placed by scale and offset
  // (an atlas window inside its parent), handed to the software rasteriser.
  void DrawTrianglesSoftware(MemoryImage* texture, const TriangleVertex (*triangles)[3], int count, const Rect& clip,
                             const Color& colour, int drawMode, uint32_t* pixels, int pitch, int format,
                             float translateX, float translateY, bool linearBlend, float uOffset, float vOffset,
                             float uScale, float vScale);
  // Where triangles take their texels from: an atlas window is drawn from its parent, its
  // texture coordinates placed inside it by scale and offset. Marks the images drawn. No source
  // gives no texture (untextured triangles); a source that is not a memory image cannot be drawn.
  struct TexelSource {
    MemoryImage* texture = nullptr;
    float uOffset = 0;
    float vOffset = 0;
    float uScale = 1;
    float vScale = 1;
    bool drawable = true;
  };
  static TexelSource TexelSourceOf(Image* source);
  // The rasteriser's pixel format for this image: 0x888 when its flags were forced to say the
  // picture is opaque, so that its alpha byte is left alone; else 0x8888.
  int TriangleFormat() const;

  // The picture in the display's format, each colour premultiplied by (alpha + 1) / 256 and cut
  // to the channel's width, alpha kept in the top byte: 256 entries for a palette image, else
  // one per pixel. Built once and kept until the pixels change.
  virtual uint32_t* BuildNativeFormatBits(const NativeDisplay& format);
  // One byte per pixel: how many pixels, itself included, remain in its row's run of equal
  // class (transparent, opaque, partial), capped at 255. The blitters skip or copy a whole run
  // after one test.
  virtual uint8_t* BuildAlphaRunLengths();
  // The same over the classes black and coloured of the display-format copy.
  virtual uint8_t* BuildAdditiveRunLengths(const NativeDisplay& format);
  // Frees the 32-bit pixels once another form holds the picture; remembered and asked again
  // after a display change.
  virtual void DropBitsIfCopied();
  virtual void FreeDerivedBuffers();
  virtual void FreeTextureData();
  virtual void FreeDerivedAndTextureData();
  // Repeats the palette reduction and the dropping of pixels that the image asked for.
  virtual void RestoreAfterModeChange();
  virtual void MarkBitsChanged();
  // Recomputes hasTransparency and hasAlpha when the pixels changed, unless they were forced.
  virtual void AnalyseBits();
  virtual void FreeNativeData();
  virtual void ClearAll();
  // Copies width · height pixels; does nothing when given the image's own pixels.
  virtual void SetBits(const uint32_t* pixels, int newWidth, int newHeight, bool analyse);
  // As SetBits, keeping the pixels instead of copying them: a decoded picture needs no copy.
  // They hold newWidth x newHeight words and one spare word after them for the sentinel.
  void TakeBits(PixelArray pixels, int newWidth, int newHeight, bool analyse);
  // The pixels are made, all zero, by the next GetBits.
  virtual void CreateBlank(int newWidth, int newHeight);
  virtual uint32_t* GetBits();
  virtual void ForceAlphaFlags(bool transparency, bool alpha);
  virtual void SetLockedFlag(bool value);
  // Palette form when the picture has at most 256 colours; no colour is approximated.
  virtual bool ReduceToPalette();

  // Null while the picture lives only in another form.
  PixelArray bits;
  // Counts MarkBitsChanged; the texture compares it with the count it was made from.
  int changeCount = 0;
  // Made and deleted by the Direct3D device; the image only holds it.
  TextureGrid* textureData = nullptr;
  uint32_t flags = FlagA8R8G8B8;
  // 256 entries; exists together with colourIndices.
  std::unique_ptr<uint32_t[]> colourTable;
  PooledArray<uint8_t> colourIndices;
  // hasTransparency and hasAlpha were set by hand; analysis leaves them alone.
  bool alphaFlagsForced = false;
  // Some pixel has alpha 0.
  bool hasTransparency = false;
  // Some pixel has an alpha from 1 to 254.
  bool hasAlpha = false;
  // Read by the surface image before it copies this image with a plain surface blit.
  bool surfaceBlitFlag = false;
  bool wantsBitsDropped = false;
  bool wantsPalette = false;
  PixelArray nativeData;
  PooledArray<uint8_t> alphaRuns;
  PooledArray<uint8_t> additiveRuns;
  // The pixels changed since the flags were last analysed.
  bool bitsChanged = false;
  GraphicsHost* app = nullptr;
  // What each pixel adds in an untinted additive draw, every colour channel weighed by the
  // pixel's alpha ((c · a) >> 8), so that drawing a picture with partial alpha additively is one
  // saturating add per pixel; after them, each row's busy spans, outside which the drawing
  // touches nothing.
  // Made by the first such draw and valid while changeCount still equals additiveAddendsChange.
  PixelArray additiveAddends;
  int additiveAddendsChange = -1;

 private:
  size_t PixelCount() const;
  void AllocateBits();
  // The display's format, or null without an application or display device.
  const NativeDisplay* DisplayFormat() const;
  // The format the display-format copy was built in, so that GetBits can undo it even when the
  // display has changed or there is none.
  std::unique_ptr<NativeDisplay> nativeFormat;
};

// Builds a palette that holds every colour of the pixels exactly, in order of first appearance,
// and an index per pixel; false when there are more than 256 colours. Table entries beyond the
// colours found repeat the first colour, so the table never shows a colour the picture lacks.
bool BuildExactPalette(const uint32_t* pixels, int width, int height, uint8_t* indices, uint32_t* table);

}  // namespace Gleam
