#pragma once
// Comparing the surface loops with pixman: the pixman format of a layout, pixman's premultiplied
// pixels, a copy of a surface in pixman's terms to composite onto, and how far apart two
// surface pixels are in steps of their fields.
#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "SurfaceDisplay.h"

namespace surface_testing {

inline pixman_format_code_t PixmanFormat(const Layout& layout) {
  if (layout.bits == 32) return PIXMAN_x8r8g8b8;
  if (layout.green == 0x3E0) return PIXMAN_x1r5g5b5;
  return layout.red == 0xF800 ? PIXMAN_r5g6b5 : PIXMAN_b5g6r5;
}

inline uint32_t Premultiplied(uint32_t argb) {
  const uint32_t a = argb >> 24;
  auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
  return a << 24 | scale(argb >> 16 & 0xFF) << 16 | scale(argb >> 8 & 0xFF) << 8 | scale(argb & 0xFF);
}

// The largest difference of any channel between two surface pixels, in steps of that channel's
// field.
inline int StepsApart(const Layout& layout, uint32_t a, uint32_t b) {
  int worst = 0;
  for (uint32_t mask : {layout.red, layout.green, layout.blue}) {
    const int shift = __builtin_ctz(mask);
    worst = std::max(worst, std::abs(static_cast<int>((a & mask) >> shift) - static_cast<int>((b & mask) >> shift)));
  }
  return worst;
}

// The top-left w x h pixels of a surface image, in rows of whole words as pixman wants them.
struct PixmanCopy {
  PixmanCopy(const Layout& layout, const Gleam::DDImage& from, int w, int h)
      : bytes(static_cast<int>(layout.bits / 8)), stride((w * bytes + 3) / 4 * 4), width(w), height(h),
        pixels(static_cast<size_t>(stride) * static_cast<size_t>(h)) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t v = SurfaceDisplay::Pixel(from, x, y);
        std::memcpy(At(x, y), &v, static_cast<size_t>(bytes));
      }
  }

  uint8_t* At(int x, int y) { return pixels.data() + static_cast<ptrdiff_t>(y) * stride + x * bytes; }
  uint32_t Pixel(int x, int y) const {
    uint32_t v = 0;
    std::memcpy(&v, pixels.data() + static_cast<ptrdiff_t>(y) * stride + x * bytes, static_cast<size_t>(bytes));
    return v;
  }
  uint32_t* Words() { return reinterpret_cast<uint32_t*>(pixels.data()); }

  // The largest StepsApart between this copy and the same pixels of a surface image.
  int WorstFrom(const Layout& layout, const Gleam::DDImage& ours) const {
    int worst = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        worst = std::max(worst, StepsApart(layout, SurfaceDisplay::Pixel(ours, x, y), Pixel(x, y)));
      }
    return worst;
  }

  int bytes;
  int stride;
  int width;
  int height;
  std::vector<uint8_t> pixels;
};

}  // namespace surface_testing
