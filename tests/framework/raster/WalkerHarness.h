#pragma once
// Calls one span walker on a small destination, vertices given in pixels.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "framework/raster/TriangleRecords.h"

namespace raster_test {

struct Corner {
  double x, y;
  double u = 0, v = 0;        // texels
  uint32_t argb = 0;          // vertex colour
};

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
    return {texels.data(), 16, (width - 1) << 16, (height - 1) << 16, width,
            static_cast<uint32_t>(width * height), height};
  }
};

template <typename Pixel = uint32_t>
struct Canvas {
  int width, height;
  std::vector<Pixel> pixels;
  Canvas(int w, int h, Pixel fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w * h), fill) {}
  Pixel& At(int x, int y) { return pixels[static_cast<size_t>(y * width + x)]; }
  Gleam::TriangleClip Whole() const { return {0, 0, width, height}; }

  void Draw(Gleam::TriangleSpanWalker walker, std::initializer_list<Corner> corners, const Texture& texture = {},
            Gleam::TriangleColor colour = {255, 255, 255, 255}) {
    std::vector<Gleam::FixedTriangleVertex> fixed;
    for (const Corner& c : corners) fixed.push_back(Fixed(c));
    const Gleam::TriangleTexture record = texture.Record();
    const Gleam::TriangleClip clip = Whole();
    walker(fixed.data(), pixels.data(), static_cast<uint32_t>(width * sizeof(Pixel)), &record, &colour, &clip);
  }
  int Changed(Pixel fill) const {
    int n = 0;
    for (Pixel p : pixels) n += p != fill;
    return n;
  }
};

}  // namespace raster_test
