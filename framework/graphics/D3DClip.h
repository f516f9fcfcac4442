#pragma once
// Clipping for the Direct3D drawing. The device gets screen-space vertices that it does not clip
// to our clip rectangles, so polygons are cut before the draw call; and triangles drawn across a
// grid of texture pieces are cut to each piece's [0, 1) texture square. One Sutherland-Hodgman
// stage cuts against one limit on one component and interpolates position, texture coordinates
// and colour at every crossing.
#include <cstdint>
#include <memory>

#include "framework/graphics/ScreenVertex.h"

namespace platform {
class Direct3DDevice8;
}

namespace Gleam {

class Rect;

// Components by number; any other number reads as 0.
enum VertexComponent : int {
  ComponentX = 0,
  ComponentY = 1,
  ComponentZ = 2,
  ComponentU = 3,
  ComponentV = 4,
};
float ComponentOf(const ScreenVertex& vertex, int component);

// A polygon's vertices. The first 100 live inside the list, which covers every clipped quad (at
// most 8 vertices) and triangle (at most 7) without touching the heap.
class VertexList {
 public:
  static constexpr int kInlineCapacity = 100;

  VertexList() = default;
  VertexList(const VertexList&) = delete;
  VertexList& operator=(const VertexList&) = delete;
  ~VertexList() = default;

  // Grows to twice the room when full; a vertex that finds no room is dropped.
  void Append(const ScreenVertex& vertex);
  // False when the room cannot be had (0x8000000 vertices or more count as such); the list is
  // then left as it was.
  bool Reserve(int wanted);
  void Assign(const VertexList& other);
  void Clear() { count = 0; }

  ScreenVertex* Data() { return storage; }
  const ScreenVertex* Data() const { return storage; }
  ScreenVertex& operator[](int i) { return storage[i]; }
  const ScreenVertex& operator[](int i) const { return storage[i]; }

  int count = 0;
  int capacity = kInlineCapacity;

 private:
  ScreenVertex inside[kInlineCapacity];
  std::unique_ptr<ScreenVertex[]> heap;
  ScreenVertex* storage = inside;
};

// Appends to `out` the part of the polygon where the component is at least the limit, or where
// it is below it; a vertex exactly on an upper limit is outside, so that neighbouring pieces
// share no pixel row.
void ClipPolygonAtLeast(int component, float limit, const VertexList& in, VertexList& out);
void ClipPolygonBelow(int component, float limit, const VertexList& in, VertexList& out);

// The vertex at fraction t from `from` to `to`: position and texture coordinates interpolated,
// each colour channel too (truncated) when the colours differ; z, rhw and specular are `from`'s.
ScreenVertex InterpolateScreenVertex(const ScreenVertex& from, const ScreenVertex& to, long double t);

// Cuts the polygon to the rectangle and draws what is left as a fan, with the current texture
// and states. Failed calls are recorded as every Direct3D failure is.
void DrawPolygonClipped(platform::Direct3DDevice8* device, const Rect& clip, const ScreenVertex* polygon,
                        int count);

// Cuts the list in place to 0 <= u < 1 and 0 <= v < 1.
void ClipToTextureSquare(VertexList& list);

}  // namespace Gleam
