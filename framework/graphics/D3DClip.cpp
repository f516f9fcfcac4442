/*
 * Cuts polygons to half-open ranges and draws what is left. Each cut reads one vertex list and
 * appends to another, so callers alternate between two lists and empty the target before each
 * stage. Both kinds of cut share one edge walk and differ only in the inside test.
 * DrawPolygonClipped runs four cuts against a rectangle before its draw call; ClipToTextureSquare
 * runs four on the texture coordinates and leaves the result in the list it was given.
 */
#include "framework/graphics/D3DClip.h"

#include <algorithm>

#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/Rect.h"

namespace Gleam {

namespace {

// Beyond this a request is taken for a corrupt count rather than a polygon.
constexpr int kVertexLimit = 0x8000000;

// The input and output must be different lists: appending may move the output's storage while the
// walk still points into the input. Vertices go after whatever the output already holds.
template <typename Inside>
void ClipAgainst(int component, float limit, const VertexList& in, VertexList& out, Inside inside) {
  if (in.count < 2) return;
  // The edge from the last vertex to the first comes first, so that a polygon that starts inside
  // keeps its first vertex first.
  const ScreenVertex* from = &in[in.count - 1];
  bool fromInside = inside(ComponentOf(*from, component));
  for (int i = 0; i < in.count; ++i) {
    const ScreenVertex& to = in[i];
    const float toValue = ComponentOf(to, component);
    const bool toInside = inside(toValue);
    if (fromInside != toInside) {
      const long double fromValue = ComponentOf(*from, component);
      // The two ends lie on opposite sides of the limit, so the divisor is not zero. An edge from
      // x -10 to x 30 against limit 0 gives t = 10 / 40 = 0.25.
      const long double t = (static_cast<long double>(limit) - fromValue) / (static_cast<long double>(toValue) - fromValue);
      out.Append(InterpolateScreenVertex(*from, to, t));
    }
    // The crossing was added before the end vertex, which keeps the output in order around the
    // polygon.
    if (toInside) out.Append(to);
    from = &to;
    fromInside = toInside;
  }
}

}  // namespace

float ComponentOf(const ScreenVertex& vertex, int component) {
  switch (component) {
    case ComponentX: return vertex.x;
    case ComponentY: return vertex.y;
    case ComponentZ: return vertex.z;
    case ComponentU: return vertex.u;
    case ComponentV: return vertex.v;
    default: return 0;
  }
}

void VertexList::Append(const ScreenVertex& vertex) {
  // From the inline 100, doubling can reach 104857600; the next step would pass the limit in
  // Reserve.
  if (count == capacity && !Reserve(capacity * 2)) return;
  storage[count++] = vertex;
}

bool VertexList::Reserve(int wanted) {
  if (capacity >= wanted) return true;
  if (wanted >= kVertexLimit) return false;
  auto block = std::make_unique<ScreenVertex[]>(static_cast<size_t>(wanted));
  // The vertices are copied before the move below, because storage may point into the old heap
  // block that the move frees.
  std::copy(storage, storage + count, block.get());
  heap = std::move(block);
  storage = heap.get();
  capacity = wanted;
  return true;
}

void VertexList::Assign(const VertexList& other) {
  if (&other == this) return;
  if (!Reserve(other.count)) return;
  std::copy(other.storage, other.storage + other.count, storage);
  count = other.count;
}

ScreenVertex InterpolateScreenVertex(const ScreenVertex& from, const ScreenVertex& to, long double t) {
  ScreenVertex out = from;
  auto mix = [t](float a, float b) {
    return static_cast<float>(static_cast<long double>(a) + (static_cast<long double>(b) - a) * t);
  };
  out.x = mix(from.x, to.x);
  out.y = mix(from.y, to.y);
  out.u = mix(from.u, to.u);
  out.v = mix(from.v, to.v);
  // Equal colours skip the arithmetic and stay exact. Between 0xFF000000 and 0xFFFFFFFF at t 0.5
  // each colour channel is 127.5, cut to 127, which gives 0xFF7F7F7F.
  if (from.diffuse != to.diffuse) {
    uint32_t packed = 0;
    for (int shift : {24, 16, 8, 0}) {
      const long double a = (from.diffuse >> shift) & 0xFF;
      const long double b = (to.diffuse >> shift) & 0xFF;
      // Truncation toward zero; a channel never leaves 0..255 between two channels in it.
      const auto channel = static_cast<int32_t>(a + (b - a) * t);
      packed |= static_cast<uint32_t>(std::clamp(channel, 0, 255)) << shift;
    }
    out.diffuse = packed;
  }
  return out;
}

void ClipPolygonAtLeast(int component, float limit, const VertexList& in, VertexList& out) {
  ClipAgainst(component, limit, in, out, [limit](float value) { return value >= limit; });
}

void ClipPolygonBelow(int component, float limit, const VertexList& in, VertexList& out) {
  ClipAgainst(component, limit, in, out, [limit](float value) { return value < limit; });
}

void DrawPolygonClipped(platform::Direct3DDevice8* device, const Rect& clip, const ScreenVertex* polygon,
                        int count) {
  VertexList first;
  VertexList second;
  if (count <= 0 || !first.Reserve(count)) return;
  std::copy(polygon, polygon + count, first.Data());
  first.count = count;

  const auto left = static_cast<float>(clip.x);
  const auto top = static_cast<float>(clip.y);
  // A clip rectangle at x 10 and 20 wide keeps 10 <= x < 30.
  const auto right = static_cast<float>(clip.x + clip.width);
  const auto bottom = static_cast<float>(clip.y + clip.height);
  VertexList* current = &first;
  VertexList* other = &second;
  auto stage = [&](void (*clipper)(int, float, const VertexList&, VertexList&), int component, float limit) {
    other->Clear();
    clipper(component, limit, *current, *other);
    // After the swap current is the newest result and other is the list to reuse.
    std::swap(current, other);
  };
  stage(ClipPolygonAtLeast, ComponentX, left);
  stage(ClipPolygonAtLeast, ComponentY, top);
  stage(ClipPolygonBelow, ComponentX, right);
  stage(ClipPolygonBelow, ComponentY, bottom);
  // Fewer than three vertices enclose no area; five make a fan of three triangles.
  if (current->count <= 2) return;

  // Only the draw itself is checked: a state call that fails shows in the picture, not in the
  // error that turns 3D off.
  device->SetRenderState(platform::D3DRS_CULLMODE, platform::D3DCULL_NONE);
  device->SetVertexShader(kScreenVertexFormat);
  CheckD3DResult(device->DrawPrimitiveUP(platform::D3DPT_TRIANGLEFAN, static_cast<uint32_t>(current->count - 2),
                                         current->Data(), sizeof(ScreenVertex)),
                 "DrawPrimitive (Tri) 1");
  device->SetRenderState(platform::D3DRS_CULLMODE, platform::D3DCULL_NONE);
}

// Four stages are an even number, so the last one writes back into the caller's list.
void ClipToTextureSquare(VertexList& list) {
  VertexList work;
  if (!work.Reserve(list.count)) return;
  work.Clear();
  ClipPolygonAtLeast(ComponentU, 0.0f, list, work);
  list.Clear();
  ClipPolygonAtLeast(ComponentV, 0.0f, work, list);
  work.Clear();
  ClipPolygonBelow(ComponentU, 1.0f, list, work);
  list.Clear();
  ClipPolygonBelow(ComponentV, 1.0f, work, list);
}

}  // namespace Gleam
