#pragma once
// The sprite the software drawing benchmarks draw, as games draw them, and pixman's
// premultiplied form of its pixels.
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace bench_support {

// A quarter of the pixels fully transparent, a quarter opaque and half of partial alpha, in runs
// along each row (a transparent margin, a soft edge, an opaque core).
inline std::vector<uint32_t> GameSprite(int width, int height) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Distance from the row's centre in eighths of the width: margin 1/8 each side, edge 2/8
      // each side, core 2/8 in the middle.
      const int d = std::abs(2 * x - width + 1) * 4 / width;  // 0..3
      uint32_t alpha;
      if (d == 3 && std::abs(2 * x - width + 1) >= width * 3 / 4) {
        alpha = 0;
      } else if (d == 0) {
        alpha = 255;
      } else {
        alpha = 1 + static_cast<uint32_t>((x * 7 + y * 3) % 254);
      }
      const auto r = static_cast<uint32_t>(x * 255 / width);
      const auto g = static_cast<uint32_t>(y * 255 / height);
      const auto b = static_cast<uint32_t>((x ^ y) & 0xFF);
      pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          alpha << 24 | r << 16 | g << 8 | b;
    }
  }
  return pixels;
}

inline uint32_t Premultiply(uint32_t p) {
  const uint32_t a = p >> 24;
  auto channel = [&](int shift) { return (((p >> shift) & 0xFF) * a + 127) / 255 << shift; };
  return a << 24 | channel(16) | channel(8) | channel(0);
}

inline std::vector<uint32_t> Premultiplied(std::vector<uint32_t> pixels) {
  for (uint32_t& p : pixels) p = Premultiply(p);
  return pixels;
}

}  // namespace bench_support
