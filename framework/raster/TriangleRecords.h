#pragma once
// The records that the triangle front end hands to the span walkers, the walker entry point and
// the walker table. Positions and texel coordinates are 16.16 fixed point, colour channels 8.16.
#include <cstdint>

namespace Gleam {

// One corner of a clipped triangle in fixed point. The colour fields are filled only for vertex
// colours, u and v only for a textured draw; a walker reads only what its features need.
struct FixedTriangleVertex {
  int32_t x;
  int32_t y;
  int32_t alpha;
  int32_t red;
  int32_t green;
  int32_t blue;
  int32_t u;
  int32_t v;
};
static_assert(sizeof(FixedTriangleVertex) == 32);

// The texture of a draw: 32-bit 0xAARRGGBB texels, rows of `width` texels without a gap. Walkers
// address a texel as row x width + column and read it only when that index is below `texelCount`.
struct TriangleTexture {
  const uint32_t* texels;
  int32_t shift;
  int32_t uMask;
  int32_t vMask;
  int32_t width;
  uint32_t texelCount;
  int32_t height;
};

// The drawing colour of a call, channels 0 to 255, alpha first.
struct TriangleColor {
  int32_t alpha;
  int32_t red;
  int32_t green;
  int32_t blue;
};

// The pixels a walker may write: columns left to right - 1, rows top to bottom - 1. The front end
// hands its clip rectangle down, so that a span pushed astray by a truncated slope on a sliver is
// cut back to the clip instead of writing outside it.
struct TriangleClip {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

// Draws one triangle; pitch is in bytes, pixels points at row 0, column 0 of the destination.
using TriangleSpanWalker = void (*)(const FixedTriangleVertex* vertices, void* pixels, uint32_t pitch,
                                    const TriangleTexture* texture, const TriangleColor* colour,
                                    const TriangleClip* clip);

// Destination pixel formats of the triangle paths.
inline constexpr int32_t kRasterFormat8888 = 0x8888;
inline constexpr int32_t kRasterFormat888 = 0x888;
inline constexpr int32_t kRasterFormat565 = 0x565;
inline constexpr int32_t kRasterFormat555 = 0x555;

// The greatest whole number not above a 16.16 value, as 16.16.
constexpr int32_t FixedFloor(int32_t x) { return static_cast<int32_t>(static_cast<uint32_t>(x) & 0xFFFF0000u); }

}  // namespace Gleam
