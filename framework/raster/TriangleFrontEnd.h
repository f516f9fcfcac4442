#pragma once
// The software triangle front end: reads a vertex list as a strip, clips each triangle to the
// clip rectangle (Sutherland-Hodgman in single precision), splits the polygon into a fan,
// converts it to fixed point and hands each fan triangle to the walker that the destination's
// format and the draw's features select.
#include <cstdint>

#include "framework/graphics/TriangleVertex.h"

namespace Gleam {

class Color;
class MemoryImage;
class Rect;

// Vertices made by clipping; one triangle clipped by four edges gains at most eight.
struct ClipPool {
  static constexpr int kSize = 64;
  TriangleVertex records[kSize];
  int used = 0;
};

// A polygon: vertex pointers in order. Each clip stage adds at most one vertex.
struct ClipPolygon {
  static constexpr int kMaxVertices = 64;
  const TriangleVertex* vertices[kMaxVertices];
  int count = 0;
};

// The point of the edge from the outside vertex to the inside one at x (or y) = limit. Always
// taken from the outside vertex, so an edge shared by two triangles is cut at the same point.
void InterpolateVertexAtX(TriangleVertex& result, const TriangleVertex& inside, const TriangleVertex& outside,
                          float limit);
void InterpolateVertexAtY(TriangleVertex& result, const TriangleVertex& inside, const TriangleVertex& outside,
                          float limit);

// One stage each: keep x >= limit, x <= limit, y >= limit, y <= limit (on the limit is inside).
int ClipPolygonMinX(const ClipPolygon& in, ClipPolygon& out, float limit, ClipPool& pool);
int ClipPolygonMaxX(const ClipPolygon& in, ClipPolygon& out, float limit, ClipPool& pool);
int ClipPolygonMinY(const ClipPolygon& in, ClipPolygon& out, float limit, ClipPool& pool);
int ClipPolygonMaxY(const ClipPolygon& in, ClipPolygon& out, float limit, ClipPool& pool);

// The triangle clipped to left <= x <= right, top <= y <= bottom; returns the vertex count of
// the output (0 when nothing is left, else at least 3). The pool is emptied first.
int ClipPolygonToRect(ClipPolygon& out, const TriangleVertex* const triangle[3], float left, float right, float top,
                      float bottom, ClipPool& pool);

// The front end, in the shape of the graphics core's triangle hook (SetTriangleRasteriser).
// The clip must lie inside the destination; it is also held to the row length the pitch gives.
void RasteriseTriangleStrip(const TriangleVertex* vertices, int count, MemoryImage* texture, const Color& colour,
                            int drawMode, const Rect& clip, uint32_t* pixels, int pitch, int format, bool linearBlend,
                            bool vertexColours);

// Fills the walker table and installs the front end in the graphics core.
void InstallTriangleRasteriser();

}  // namespace Gleam
