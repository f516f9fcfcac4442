/*
 * Turns pixel coordinates and ARGB colours into the fixed-point records that a span walker takes,
 * and runs the walker on memory owned by the test. Canvas draws a triangle of separate corners and
 * keeps the whole picture for inspection, while WalkerPixel holds every input constant and returns
 * one pixel. Both work for any pixel type, because the row pitch is computed from its size.
 * Texture lends its texels to the record instead of copying them, so it has to outlive the walker
 * call.
 */
#pragma once
// Calls one span walker on a small destination, vertices given in pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "framework/raster/TriangleRecords.h"

namespace raster_test {

struct Corner {
  double x, y;
  double u = 0, v = 0;        // texels
  uint32_t argb = 0;          // vertex colour
};

// Positions become 16.16, truncated towards zero, and must stay within the 16-bit whole part. Each
// colour byte is moved to bits 16 to 23, which makes it 8.16: alpha 0x80 becomes 0x800000, or
// 128.0.
inline Gleam::FixedTriangleVertex Fixed(const Corner& c) {
  Gleam::FixedTriangleVertex f{};
  f.x = static_cast<int32_t>(c.x * 65536.0);
  f.y = static_cast<int32_t>(c.y * 65536.0);
  f.u = static_cast<int32_t>(c.u * 65536.0);
  f.v = static_cast<int32_t>(c.v * 65536.0);
  f.alpha = static_cast<int32_t>((c.argb >> 8) & 0xFF0000u);
  f.red = static_cast<int32_t>(c.argb & 0xFF0000u);
  f.green = static_cast<int32_t>((c.argb << 8) & 0xFF0000u);
  f.blue = static_cast<int32_t>((c.argb << 16) & 0xFF0000u);
  return f;
}

struct Texture {
  int width = 1, height = 1;
  std::vector<uint32_t> texels{0xFFFFFFFFu};
  Gleam::TriangleTexture Record() const {
    // The two shifted values are the last column and row in 16.16, so a texture 2 texels wide
    // gives 0x10000. The pointer goes stale if texels is resized or destroyed.
    return {texels.data(), 16, (width - 1) << 16, (height - 1) << 16, width,
            static_cast<uint32_t>(width * height), height};
  }
};

template <typename Pixel = uint32_t>
struct Canvas {
  int width, height;
  std::vector<Pixel> pixels;
  Canvas(int w, int h, Pixel fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w * h), fill) {}
  // There is no bounds check; x and y must lie inside the canvas.
  Pixel& At(int x, int y) { return pixels[static_cast<size_t>(y * width + x)]; }
  Gleam::TriangleClip Whole() const { return {0, 0, width, height}; }

  // The walker receives a bare pointer with no count, so the list must hold at least the three
  // corners of a triangle.
  void Draw(Gleam::TriangleSpanWalker walker, std::initializer_list<Corner> corners, const Texture& texture = {},
            Gleam::TriangleColor colour = {255, 255, 255, 255}) {
    std::vector<Gleam::FixedTriangleVertex> fixed;
    for (const Corner& c : corners) fixed.push_back(Fixed(c));
    const Gleam::TriangleTexture record = texture.Record();
    const Gleam::TriangleClip clip = Whole();
    walker(fixed.data(), pixels.data(), static_cast<uint32_t>(width * sizeof(Pixel)), &record, &colour, &clip);
  }
  // Compares values, so a pixel that was rewritten with the fill value is not counted.
  int Changed(Pixel fill) const {
    int n = 0;
    for (Pixel p : pixels) n += p != fill;
    return n;
  }
};

// The 8.16 channels every vertex of a test triangle carries.
struct Channels {
  // 0xFF0000 is 255.0, so an empty initialiser means opaque white.
  int32_t a = 0xFF0000, r = 0xFF0000, g = 0xFF0000, b = 0xFF0000;
};
inline Channels Argb(uint32_t argb) {
  return {static_cast<int32_t>((argb >> 8) & 0xFF0000), static_cast<int32_t>(argb & 0xFF0000),
          static_cast<int32_t>((argb << 8) & 0xFF0000), static_cast<int32_t>((argb << 16) & 0xFF0000)};
}

// One pixel drawn by a walker: a triangle over a 4 x 4 destination filled with `dest`, every
// vertex with the same texel coordinates (16.16) and channels, read back at (1, 1). The vertex
// records must come back unchanged.
template <typename Pixel>
Pixel WalkerPixel(Gleam::TriangleSpanWalker walker, Pixel dest, const Texture& texture, int32_t u, int32_t v,
                  Channels channels, Gleam::TriangleColor colour) {
  std::vector<Pixel> pixels(16, dest);
  Gleam::FixedTriangleVertex vertices[3];
  // The pixel read back, (1, 1), lies well inside this triangle, so edge rules do not affect the
  // result.
  const int32_t corners[3][2] = {{0, 0}, {4, 0}, {0, 4}};
  for (int i = 0; i < 3; ++i) {
    vertices[i] = {corners[i][0] << 16, corners[i][1] << 16, channels.a, channels.r, channels.g, channels.b, u, v};
  }
  // A byte copy taken before the call, to catch a walker that sorts or steps its vertices in
  // place.
  Gleam::FixedTriangleVertex before[3];
  std::memcpy(before, vertices, sizeof vertices);
  const Gleam::TriangleTexture record = texture.Record();
  const Gleam::TriangleClip clip{0, 0, 4, 4};
  walker(vertices, pixels.data(), 4 * sizeof(Pixel), &record, &colour, &clip);
  EXPECT_EQ(std::memcmp(before, vertices, sizeof vertices), 0) << "vertex records changed";
  // Index 5 is row 1, column 1 of the 4-pixel-wide destination.
  return pixels[5];
}

}  // namespace raster_test
