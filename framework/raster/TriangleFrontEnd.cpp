/*
 * Turns a float vertex strip into fixed-point triangles and sends them to span walkers. The set-up
 * happens once per call: the mode and format are checked, the clip is narrowed, and the colour,
 * texture and any additive walker are prepared. Each strip triangle then passes through four clip
 * stages that hand vertex pointers from polygon to polygon, and the result is converted and drawn
 * as a fan. The clipped pointers refer to the caller's vertices or to the pool, so both must
 * outlive the conversion. Input that cannot be drawn is skipped without an error.
 */
#include "framework/raster/TriangleFrontEnd.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "framework/graphics/Color.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/raster/AdditiveWalkers.h"
#include "framework/raster/TriangleDispatch.h"
#include "framework/raster/TriangleRecords.h"

namespace Gleam {

namespace {

// 16.16 positions hold at most this many whole pixels.
constexpr int kLargestCoordinate = 32767;

uint32_t LerpColour(uint32_t outside, uint32_t inside, float t) {
  uint32_t packed = 0;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto o = static_cast<float>((outside >> shift) & 0xFF);
    const auto i = static_cast<float>((inside >> shift) & 0xFF);
    const float value = o + (i - o) * t;
    // Truncated toward zero; held to a byte should a wild t carry it out.
    const int channel = std::isfinite(value) ? static_cast<int>(std::clamp(value, 0.0f, 255.0f)) : 0;
    packed |= static_cast<uint32_t>(channel) << shift;
  }
  return packed;
}

// Runs from the outside vertex (t = 0) to the inside one (t = 1). Texel coordinates and colour
// move by the same t as the position, linearly in screen space.
void Interpolate(TriangleVertex& result, const TriangleVertex& inside, const TriangleVertex& outside, float t) {
  result.x = outside.x + (inside.x - outside.x) * t;
  result.y = outside.y + (inside.y - outside.y) * t;
  result.u = outside.u + (inside.u - outside.u) * t;
  result.v = outside.v + (inside.v - outside.v) * t;
  result.color = LerpColour(outside.color, inside.color, t);
}

// One Sutherland-Hodgman stage; Outside(vertex) says whether a vertex lies strictly beyond.
template <typename Outside, typename Cut>
int ClipStage(const ClipPolygon& in, ClipPolygon& out, ClipPool& pool, Outside outside, Cut cut) {
  // The stage reads in while it writes out, so the two must be different polygons.
  out.count = 0;
  auto emit = [&](const TriangleVertex* v) {
    if (out.count < ClipPolygon::kMaxVertices) out.vertices[out.count++] = v;
  };
  // New vertices live in the pool because the polygons hold only pointers. A full pool yields null
  // and the point is left out; one triangle makes at most eight, far below the pool's size.
  auto intersection = [&](const TriangleVertex& inside, const TriangleVertex& outsider) -> const TriangleVertex* {
    if (pool.used >= ClipPool::kSize) return nullptr;
    TriangleVertex& made = pool.records[pool.used++];
    cut(made, inside, outsider);
    return &made;
  };
  // Walks the closed outline, the last edge leading back to vertex 0. An empty polygon never
  // enters the loop, so the remainder is never taken by zero.
  for (int i = 0; i < in.count; ++i) {
    const TriangleVertex* current = in.vertices[i];
    const TriangleVertex* next = in.vertices[(i + 1) % in.count];
    // A coordinate that is not a number compares false and counts as inside; Drawable rejects it
    // later.
    const bool currentOut = outside(*current);
    const bool nextOut = outside(*next);
    if (!currentOut) emit(current);
    // Emitting the current vertex before the crossing keeps the outline in order. With A inside
    // and B and C outside, the output is A, the cut on AB, then the cut on CA.
    if (currentOut != nextOut) {
      // The inside vertex goes first whichever way the edge is walked, so a neighbour that walks
      // it in the opposite direction computes the same cut.
      const TriangleVertex* made = currentOut ? intersection(*next, *current) : intersection(*current, *next);
      if (made != nullptr) emit(made);
    }
  }
  return out.count;
}

// A float position or texel coordinate in 16.16, truncated toward zero; values that do not fit
// (or are not numbers) saturate instead of being undefined.
int32_t ToFixed(float value) {
  // Worked in double, where both int32 limits are exact and the scaling loses nothing: 1.5 becomes
  // 98304. In float the upper limit would round up to 2147483648, which does not fit.
  const double scaled = static_cast<double>(value) * 65536.0;
  if (!(scaled == scaled)) return 0;
  return static_cast<int32_t>(std::clamp(scaled, -2147483648.0, 2147483647.0));
}

// False for NaN as well, since the comparison fails. 32767 x 65536 is 2147418112, which still fits
// in an int32_t.
bool Drawable(const TriangleVertex& v) {
  return std::fabs(v.x) <= kLargestCoordinate && std::fabs(v.y) <= kLargestCoordinate;
}

int32_t ColourChannel(int32_t value) { return std::clamp(value, 0, 255); }

}  // namespace

// The divisor cannot be zero for a real crossing, as one vertex lies strictly beyond the limit and
// the other does not. With outside.x = -10, inside.x = 30 and limit 0, t is 10 / 40 = 0.25.
void InterpolateVertexAtX(TriangleVertex& result, const TriangleVertex& inside, const TriangleVertex& outside,
                          float limit) {
  Interpolate(result, inside, outside, (limit - outside.x) / (inside.x - outside.x));
}

void InterpolateVertexAtY(TriangleVertex& result, const TriangleVertex& inside, const TriangleVertex& outside,
                          float limit) {
  Interpolate(result, inside, outside, (limit - outside.y) / (inside.y - outside.y));
}

int ClipPolygonMinX(const ClipPolygon& in, ClipPolygon& out, float limit, ClipPool& pool) {
  return ClipStage(
      in, out, pool, [limit](const TriangleVertex& v) { return v.x < limit; },
      [limit](TriangleVertex& r, const TriangleVertex& i, const TriangleVertex& o) {
        InterpolateVertexAtX(r, i, o, limit);
      });
}

int ClipPolygonMaxX(const ClipPolygon& in, ClipPolygon& out, float limit, ClipPool& pool) {
  return ClipStage(
      in, out, pool, [limit](const TriangleVertex& v) { return v.x > limit; },
      [limit](TriangleVertex& r, const TriangleVertex& i, const TriangleVertex& o) {
        InterpolateVertexAtX(r, i, o, limit);
      });
}

int ClipPolygonMinY(const ClipPolygon& in, ClipPolygon& out, float limit, ClipPool& pool) {
  return ClipStage(
      in, out, pool, [limit](const TriangleVertex& v) { return v.y < limit; },
      [limit](TriangleVertex& r, const TriangleVertex& i, const TriangleVertex& o) {
        InterpolateVertexAtY(r, i, o, limit);
      });
}

int ClipPolygonMaxY(const ClipPolygon& in, ClipPolygon& out, float limit, ClipPool& pool) {
  return ClipStage(
      in, out, pool, [limit](const TriangleVertex& v) { return v.y > limit; },
      [limit](TriangleVertex& r, const TriangleVertex& i, const TriangleVertex& o) {
        InterpolateVertexAtY(r, i, o, limit);
      });
}

// The stages alternate between scratch and out, so that none reads the polygon it writes. The
// output's pointers stay valid only until the pool is used for the next triangle.
int ClipPolygonToRect(ClipPolygon& out, const TriangleVertex* const triangle[3], float left, float right, float top,
                      float bottom, ClipPool& pool) {
  pool.used = 0;
  ClipPolygon first;
  first.count = 3;
  std::copy(triangle, triangle + 3, first.vertices);
  ClipPolygon scratch;
  // Fewer than three vertices enclose no area. The count of out is reset too, so that a caller
  // reading it does not see the last triangle's polygon.
  if (ClipPolygonMinX(first, scratch, left, pool) < 3) return out.count = 0;
  if (ClipPolygonMaxX(scratch, out, right, pool) < 3) return out.count = 0;
  if (ClipPolygonMinY(out, scratch, top, pool) < 3) return out.count = 0;
  return ClipPolygonMaxY(scratch, out, bottom, pool);
}

void RasteriseTriangleStrip(const TriangleVertex* vertices, int count, MemoryImage* texture, const Color& colour,
                            int drawMode, const Rect& clip, uint32_t* pixels, int pitch, int format, bool linearBlend,
                            bool vertexColours) {
  // The normal mode goes through the walker table; the additive mode (32-bit destinations) adds
  // light by the memory image's additive rule; the multiply mode has no triangle drawing.
  if ((drawMode != 0 && drawMode != 1) || vertices == nullptr || pixels == nullptr || pitch <= 0 || count < 3) return;
  int pixelBytes = 4;
  if (format == kRasterFormat565 || format == kRasterFormat555) {
    pixelBytes = 2;
  } else if (format != kRasterFormat8888 && format != kRasterFormat888) {
    // A layout without walkers of its own: the 32-bit walkers would write past its pixels.
    return;
  }

  // The clip's true edges: a triangle covering it paints its last column and row too.
  const int64_t rowLength = std::min<int64_t>(pitch / pixelBytes, kLargestCoordinate);
  // The sums are made in 64 bits so that a large x + width cannot overflow. A clip at x = -5 with
  // width 20 becomes columns 0 to 14, and a 32-bit row of 2560 bytes caps right at 640. The
  // destination's height is not known here, so the caller must keep the bottom within it.
  TriangleClip limits{};
  limits.left = std::max(clip.x, 0);
  limits.top = std::max(clip.y, 0);
  limits.right = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(clip.x) + clip.width, rowLength));
  limits.bottom =
      static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(clip.y) + clip.height, kLargestCoordinate));
  if (limits.left >= limits.right || limits.top >= limits.bottom) return;

  TriangleColor record{ColourChannel(colour.alpha), ColourChannel(colour.red), ColourChannel(colour.green),
                       ColourChannel(colour.blue)};
  // Tested after clamping, so a channel above 255 counts as 255. Opaque white changes nothing and
  // takes the walkers without a drawing colour.
  const bool global = record.alpha != 255 || record.red != 255 || record.green != 255 || record.blue != 255;

  TriangleTexture description{};
  bool textureAlpha = false;
  float textureWidth = 0;
  float textureHeight = 0;
  if (texture != nullptr) {
    // Keep this call ahead of the reads of hasTransparency and hasAlpha below.
    texture->AnalyseBits();
    const uint32_t* texels = texture->GetBits();
    // A texture without texels or with an empty size ends the whole call; it does not fall back to
    // an untextured draw.
    if (texels == nullptr || texture->width <= 0 || texture->height <= 0) return;
    // Linear blend alone is enough to select the texture-alpha walkers, so a linear draw from here
    // does not use the plain linear copy.
    textureAlpha = texture->hasTransparency || texture->hasAlpha || linearBlend;
    description.texels = texels;
    // For a width of 256, bit_width is 9 and the shift is 8: a 16.16 row number moved right by 8
    // is row x 256, the index of that row's first texel. The column mask is then 255 << 16, which
    // keeps whole columns 0 to 255.
    description.shift = 16 - std::bit_width(static_cast<uint32_t>(texture->width)) + 1;
    description.uMask = static_cast<int32_t>(static_cast<uint32_t>(texture->width - 1) << 16);
    description.vMask = static_cast<int32_t>(static_cast<uint32_t>(texture->height - 1) << 16);
    description.width = texture->width;
    description.texelCount = static_cast<uint32_t>(texture->width) * static_cast<uint32_t>(texture->height);
    description.height = texture->height;
    textureWidth = static_cast<float>(texture->width);
    textureHeight = static_cast<float>(texture->height);
  }

  TriangleSpanWalker additive = nullptr;
  // Looked up once for the whole strip, since its features do not change from triangle to
  // triangle. It writes 32-bit pixels, hence the check on the pixel size.
  if (drawMode == 1) {
    if (pixelBytes != 4) return;
    additive = AdditiveSpanWalker(texture != nullptr, linearBlend, vertexColours, !global,
                                  texture != nullptr && texture->hasAlpha);
    if (additive == nullptr) return;
  }

  const auto left = static_cast<float>(limits.left);
  const auto right = static_cast<float>(limits.right);
  const auto top = static_cast<float>(limits.top);
  const auto bottom = static_cast<float>(limits.bottom);
  ClipPool pool;
  ClipPolygon polygon;
  FixedTriangleVertex fixed[ClipPolygon::kMaxVertices];
  bool odd = false;
  // Odd triangles swap their last two corners so that all keep the same winding: (0, 1, 2), (1, 3,
  // 2), (2, 3, 4). The flag flips in the loop header, so a skipped triangle does not put it out of
  // step.
  for (int i = 0; i + 3 <= count; ++i, odd = !odd) {
    const TriangleVertex* triangle[3] = {&vertices[i], &vertices[odd ? i + 2 : i + 1],
                                         &vertices[odd ? i + 1 : i + 2]};
    const int n = ClipPolygonToRect(polygon, triangle, left, right, top, bottom, pool);
    if (n < 3 || !std::all_of(polygon.vertices, polygon.vertices + n, [](auto* v) { return Drawable(*v); })) continue;
    for (int k = 0; k < n; ++k) {
      const TriangleVertex& v = *polygon.vertices[k];
      FixedTriangleVertex& f = fixed[k];
      // Cleared first, so that coordinates or colours the draw does not use are zero and not left
      // over from the previous triangle.
      f = {};
      f.x = ToFixed(v.x);
      f.y = ToFixed(v.y);
      if (texture != nullptr) {
        // Coordinates are fractions of the texture: u = 0.5 on a width of 256 becomes column 128,
        // stored as 0x800000.
        f.u = ToFixed(textureWidth * v.u);
        f.v = ToFixed(textureHeight * v.v);
      }
      if (vertexColours) {
        // Moves each byte of 0xAARRGGBB to bits 16 to 23, its whole part in 8.16. 0x80402010 gives
        // alpha 0x800000, red 0x400000, green 0x200000 and blue 0x100000.
        f.alpha = static_cast<int32_t>((v.color >> 8) & 0xFF0000u);
        f.red = static_cast<int32_t>(v.color & 0xFF0000u);
        f.green = static_cast<int32_t>((v.color << 8) & 0xFF0000u);
        f.blue = static_cast<int32_t>((v.color << 16) & 0xFF0000u);
      }
    }
    // The fan (0, m, m + 1) through the first three slots: the walkers leave the records as they are.
    auto draw = [&] {
      if (additive != nullptr) {
        additive(fixed, pixels, static_cast<uint32_t>(pitch), &description, &record, &limits);
      } else {
        DispatchTriangleRasteriser(texture != nullptr, textureAlpha, vertexColours, global, fixed, pixels,
                                   static_cast<uint32_t>(pitch), &description, &record, format, linearBlend, &limits);
      }
    };
    draw();
    // A polygon of five corners draws (0, 1, 2), (0, 2, 3) and (0, 3, 4). Slot 1 must be written
    // before slot 2, because at m = 2 it takes the old content of slot 2; the slots from 3 on are
    // never overwritten.
    for (int m = 2; m < n - 1; ++m) {
      fixed[1] = fixed[m];
      fixed[2] = fixed[m + 1];
      draw();
    }
  }
}

// The table is filled before the hook is set, so the first triangle through it already finds its
// 32-bit walker.
void InstallTriangleRasteriser() {
  FillTriangleRasteriserTable();
  SetTriangleRasteriser(&RasteriseTriangleStrip);
}

}  // namespace Gleam
