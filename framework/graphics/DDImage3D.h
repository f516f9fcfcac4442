#pragma once
// How the surface image that is the Direct3D screen image hands its drawing to the display's
// Direct3D device: each function takes the surface image's own arguments, follows an atlas window
// to its atlas image, and calls the device's operation of the same kind.
#include <cstdint>

namespace Gleam {

class Color;
class DDImage;
class Image;
class Matrix3;
class Point;
class Rect;
struct SpanRect;
struct TriangleVertex;

bool FillPolygon3D(DDImage& target, const Point* points, int count, const Rect& clip, const Color& colour,
                   int drawMode, int translateX, int translateY);
void FillRect3D(DDImage& target, const Rect& rect, const Color& colour, int drawMode);
void DrawLine3D(DDImage& target, double x1, double y1, double x2, double y2, const Color& colour, int drawMode);
// Fills the spans into a picture of their bounding box, which is then drawn as an image.
void FillSpansWithCoverage3D(DDImage& target, const SpanRect* spans, int count, const Color& colour, int drawMode,
                             const uint8_t* coverage, int coverageX, int coverageY, int coverageStride);
void DrawImage3D(DDImage& target, Image* source, int x, int y, const Rect& sourceRect, const Color& colour,
                 int drawMode);
void DrawImageMirrored3D(DDImage& target, Image* source, int x, int y, const Rect& sourceRect, const Color& colour,
                         int drawMode);
void DrawImageSubpixel3D(DDImage& target, Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                         const Color& colour, int drawMode);
void DrawImageRotated3D(DDImage& target, Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                        const Color& colour, int drawMode, double angle, float centreX, float centreY);
void DrawImageStretched3D(DDImage& target, Image* source, const Rect& destRect, const Rect& sourceRect,
                          const Rect& clip, const Color& colour, int drawMode, bool fastStretch, bool mirror);
void DrawImageTransformed3D(DDImage& target, Image* source, float x, float y, const Matrix3& matrix, const Rect& clip,
                            const Color& colour, int drawMode, const Rect& sourceRect, bool linearBlend);
bool DrawTexturedTriangles3D(DDImage& target, Image* texture, const TriangleVertex (*triangles)[3], int count,
                             const Color& colour, int drawMode, float translateX, float translateY, bool linearBlend);

}  // namespace Gleam
