#pragma once
// The surface image: a memory image that can also live on a DirectDraw surface of the display.
// Without 3D it gets its surface the first time something needs it: the 32-bit pixels are
// converted once into the display's format, transparent pixels become a colour key, and from
// then on drawing onto the image writes straight into the locked surface, which then holds the
// only current pixels. An image with partly transparent pixels never gets a surface and is drawn
// as a memory image. The display device's screen image and cursor areas are surface images on
// surfaces of the display's own (attached).
//
// It enters the display device's set of surface images on construction and leaves it on
// destruction. One made without a display device (or outliving it) is a plain memory image.
#include <cstdint>

#include "framework/graphics/DirectDraw.h"
#include "framework/graphics/MemoryImage.h"

namespace Gleam {

class DDInterface;
struct SurfaceLoops;

class DDImage : public MemoryImage {
 public:
  // Bound to the application's display device.
  DDImage();
  explicit DDImage(DDInterface* device);
  DDImage(const DDImage&) = delete;
  DDImage& operator=(const DDImage&) = delete;
  ~DDImage() override;

  // Slots the memory image already has.
  bool FillPolygonAccelerated(const Point* points, int count, const Rect& clip, const Color& colour, int drawMode,
                              int translateX, int translateY) override;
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
  void DropBitsIfCopied() override;
  void FreeDerivedAndTextureData() override;
  void RestoreAfterModeChange() override;
  // Also drops the surface, so that the next use converts the changed pixels; an attached
  // surface instead takes the changed pixels.
  void MarkBitsChanged() override;
  // Only while there is no surface; with one the flags keep their values.
  void AnalyseBits() override;
  void FreeNativeData() override;
  void CreateBlank(int newWidth, int newHeight) override;
  // Reads the pixels back from the surface when only the surface holds them; null when that is
  // not allowed (hardwareOnly) or the lock fails.
  uint32_t* GetBits() override;
  bool ReduceToPalette() override;

  // Slots of the surface image.
  virtual void SetSurfaceInVideoMemory(bool inVideoMemory);
  virtual void CreateSurface();
  // The per-draw-mode loops on the locked surface (SurfaceLoops.h); each answers whether it
  // reached the surface. Only the dispatchers call them.
  virtual bool FillRectNormal(const Rect& rect, const Color& colour);
  virtual bool FillRectAdditive(const Rect& rect, const Color& colour);
  virtual bool DrawImageNormal(Image* source, int x, int y, const Rect& sourceRect, const Color& colour);
  virtual bool DrawImageAdditive(Image* source, int x, int y, const Rect& sourceRect, const Color& colour);
  virtual bool DrawImageMultiply(Image* source, int x, int y, const Rect& sourceRect, const Color& colour);
  virtual bool DrawImageMirroredNormal(Image* source, int x, int y, const Rect& sourceRect, const Color& colour);
  virtual bool DrawImageMirroredAdditive(Image* source, int x, int y, const Rect& sourceRect, const Color& colour);
  virtual bool DrawImageMirroredMultiply(Image* source, int x, int y, const Rect& sourceRect, const Color& colour);
  virtual bool DrawLineNormal(double x1, double y1, double x2, double y2, const Color& colour);
  virtual bool DrawLineAdditive(double x1, double y1, double x2, double y2, const Color& colour);
  virtual bool DrawLineAntiAliasedNormal(double x1, double y1, double x2, double y2, const Color& colour);
  // Nested locks lock the surface once; lockedDesc describes it while locked.
  virtual bool LockSurface();
  virtual bool UnlockSurface();
  // Adopts a surface made elsewhere, with a reference of its own; the image takes its size.
  virtual void AttachSurface(DirectDrawSurface* attached);

  // The surface, built when there is none; null when it cannot be built.
  DirectDrawSurface* GetSurface();
  bool BuildSurface();
  // Reads the pixels back when nothing else holds them, then lets the surface go.
  void ReleaseSurface();
  bool IsDrawnBy3D() const;
  // After drawing on the surface only the surface holds the current picture.
  void DropMemoryCopies();
  // DirectDraw's block transfer of sourceRect of the source's surface to (x, y) of this one,
  // leaving out the source's key colour when it has transparent pixels; a lock held on this
  // surface is let go around it. False when this image has no surface.
  bool BlitFromSurface(const DDImage& source, int x, int y, const Rect& sourceRect);
  // One of the display's two software-cursor images, which the cursor thread draws on even in 3D.
  bool IsCursorImage() const;

  DDInterface* ddInterface = nullptr;
  DirectDrawSurface* surface = nullptr;
  // The surface came from AttachSurface: dropping and freeing leave it alone.
  bool surfaceAttached = false;
  // The processor must not draw on or read the surface.
  bool hardwareOnly = false;
  bool wantVideoMemory = false;
  // The surface was built from the pixels and is built again after a display change.
  bool surfaceFromBits = false;
  int32_t lockCount = 0;
  DDSurfaceDesc lockedDesc;
  // The colour key the build gave the surface, in the surface's layout: reading back turns
  // pixels of that value into transparent ones again.
  bool surfaceKeyed = false;
  uint32_t surfaceKey = 0;

 private:
  // Whether drawing goes onto the surface rather than into the 32-bit pixels.
  bool UsesSurface();
  bool WriteSurfaceFromBits();
  bool LockedBitsOk() const;
  // The stretched draw once Direct3D and the memory image are ruled out: a filtered stretch
  // through a temporary picture, DirectDraw's stretching block transfer, or the nearest-pixel
  // loop on the locked surface.
  void DrawStretchedOnSurface(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
                              const Color& colour, int drawMode, bool fastStretch, bool mirrored);
  // A horizontal or vertical line (or a point) is a one-pixel fill; true when it was one.
  bool LineAsFill(double x1, double y1, double x2, double y2, const Color& colour, int drawMode);
  // Until every operation has a loop of its own on the surface, it draws on a memory copy of the
  // part it touches, which then goes back onto the surface.
  // True when it reached the surface.
  template <typename Draw>
  bool DrawThroughMemory(const Rect& area, Draw draw);
  using SurfaceBlit = bool (*)(DDImage&, Image*, int, int, const Rect&, const Color&);
  bool BlitByMode(SurfaceBlit SurfaceLoops::*slot, bool mirrored, int drawMode, Image* source, int x, int y,
                  const Rect& sourceRect, const Color& colour);
};

// Whether the image is the screen image of a display that draws through Direct3D.
bool IsImageDrawnBy3D(const Image* image);

}  // namespace Gleam
