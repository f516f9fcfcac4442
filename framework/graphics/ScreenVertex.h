#pragma once
// The vertex of every Direct3D draw: already in screen pixels (x, y with z = 0 and rhw = 1), a
// diffuse colour that tints or fills, and one pair of texture coordinates. Its layout is the
// vertex format kScreenVertexFormat, 32 bytes, so arrays of it go to the device as they are.
#include <cstdint>

namespace Gleam {

struct ScreenVertex {
  float x = 0;
  float y = 0;
  float z = 0;
  float rhw = 1;
  // 0xAARRGGBB.
  uint32_t diffuse = 0;
  uint32_t specular = 0;
  float u = 0;
  float v = 0;
};
static_assert(sizeof(ScreenVertex) == 32);

// Position with rhw, diffuse, specular, one texture-coordinate pair.
inline constexpr uint32_t kScreenVertexFormat = 0x1C4;

}  // namespace Gleam
