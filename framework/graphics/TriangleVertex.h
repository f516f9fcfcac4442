#pragma once
// A corner of a textured triangle as the drawing code hands it to the rasterisers.
#include <cstdint>

namespace Gleam {

struct TriangleVertex {
  float x = 0;
  float y = 0;
  float u = 0;
  float v = 0;
  // Packed 0xAARRGGBB; 0 means the vertex carries no colour of its own.
  uint32_t color = 0;
};

}  // namespace Gleam
