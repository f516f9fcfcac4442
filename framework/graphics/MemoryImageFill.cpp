// Fills, lines and coverage spans of the memory image, drawn in software into its 32-bit pixels.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "framework/graphics/GraphicsHost.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SoftwareBlend.h"

#pragma GCC diagnostic ignored "-Wpsabi"

namespace Gleam {

namespace blend {

const uint8_t* SaturatingAddTableOf(const MemoryImage& image) {
  return image.app != nullptr ? image.app->GetSaturatingAddTable() : kSaturatingAdd.values;
}

bool IsPlainSaturatingAdd(const uint8_t* table) {
  return table == kSaturatingAdd.values || std::memcmp(table, kSaturatingAdd.values, 512) == 0;
}

namespace {

VectorLevel ProcessorLevel() {
#if GLEAM_HAS_VECTOR_LEVELS
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512dq") &&
      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
      __builtin_cpu_supports("fma")) {
    return VectorLevel::Avx512;
  }
  if (__builtin_cpu_supports("avx2")) {
    return VectorLevel::Avx2;
  }
  return VectorLevel::Sse2;
#else
  return VectorLevel::Plain;
#endif
}

std::atomic<int>& ActiveLevel() {
  static std::atomic<int> level{static_cast<int>(ProcessorLevel())};
  return level;
}

// x * 0x8081 >> 23 must be floor(x / 255) for every product of two channels.
constexpr bool DivideBy255IsExact() {
  for (uint32_t x = 0; x <= 255 * 255; ++x) {
    if (DivideBy255(x) != x / 255) {
      return false;
    }
  }
  return true;
}
static_assert(DivideBy255IsExact());

}  // namespace

VectorLevel BestVectorLevel() {
  static const VectorLevel best = ProcessorLevel();
  return best;
}

VectorLevel ActiveVectorLevel() { return static_cast<VectorLevel>(ActiveLevel().load(std::memory_order_relaxed)); }

void SetVectorLevel(VectorLevel level) {
  ActiveLevel().store(std::min(static_cast<int>(level), static_cast<int>(BestVectorLevel())),
                      std::memory_order_relaxed);
}

}  // namespace blend

namespace {

using blend::DivideByChannel;
using blend::Trunc;
using blend::V4;
using blend::Vec16;
using blend::Vec4;

// Blends the fill colour c of alpha ca into one pixel. A pixel that stays fully transparent
// (na = 0) is cleared to 0 rather than dividing by zero.
inline uint32_t FillPixel(uint32_t d, uint32_t c, uint32_t ca) {
  const uint32_t da = d >> 24;
  const uint32_t na = da + (255 - da) * ca / 255;
  if (na == 0) {
    return 0;
  }
  const uint32_t w = DivideByChannel(ca * 255, na);
  const uint32_t v = 256 - w;
  return na << 24 | (((v * (d & 0xFF00FF) + w * (c & 0xFF00FF)) >> 8) & 0xFF00FF) |
         ((((d & 0xFF00) * v + (c & 0xFF00) * w) >> 8) & 0xFF00);
}

[[gnu::always_inline]] inline void FillRowPlain(uint32_t* row, int count, uint32_t c, uint32_t ca) {
  for (int i = 0; i < count; ++i) {
    row[i] = FillPixel(row[i], c, ca);
  }
}

// Over an opaque pixel the weights do not depend on the pixel (na = 255, w = ca), so a cache
// line of opaque pixels blends at once; a line with any other pixel takes the exact per-pixel
// path. The first and last lines are worked out from the pixels as they were and stored after
// the aligned lines in between, which they may overlap with the same values.
//
// Each 16-bit half of a lane holds one channel's sum d · v + c · w, below 2^16 as v + w = 256:
// red and blue as they lie, shifted down in their halves; green from the high half of its
// product with v · 256 (exact for v up to 255), whose upper half adds 0 to the colour's upper
// half, which carries the opaque alpha.
template <typename V>
[[gnu::always_inline]] inline void FillLine(const uint32_t* from, uint32_t* to, typename V::U32 v2,
                                            typename V::U32 vHigh, typename V::U32 colourRedBlue,
                                            typename V::U32 colourGreen, uint32_t c, uint32_t ca) {
  using U = typename V::U32;
  constexpr int kVectors = blend::kLinePixels / V::kPixels;
  U d[kVectors];
  U opaque = U{} + 0xFF000000u;
  for (int k = 0; k < kVectors; ++k) {
    d[k] = V::Load(from + k * V::kPixels);
    opaque &= d[k];
  }
  if (!blend::AllAlphasOpaque(opaque)) {
    for (int k = 0; k < blend::kLinePixels; ++k) {
      to[k] = FillPixel(from[k], c, ca);
    }
    return;
  }
  for (int k = 0; k < kVectors; ++k) {
    const U redBlue = V::ShiftRight16(V::Mul16(d[k] & 0xFF00FF, v2) + colourRedBlue, 8);
    const U greenAlpha = (V::MulHigh16(d[k] & 0xFF00, vHigh) + colourGreen) & 0xFF00FF00u;
    V::Store(to + k * V::kPixels, redBlue | greenAlpha);
  }
}

template <typename V>
[[gnu::always_inline]] inline void FillRowVector(uint32_t* row, int count, uint32_t c, uint32_t ca) {
  constexpr int kLine = blend::kLinePixels;
  // A colour of alpha 0 (v = 256) changes no opaque pixel and is not worth a fast path.
  if (count < kLine || ca == 0) {
    FillRowPlain(row, count, c, ca);
    return;
  }
  using U = typename V::U32;
  const uint32_t w = ca;
  const uint32_t v = 256 - w;
  const U v2 = U{} + (v | v << 16);
  const U vHigh = U{} + (v << 8);
  const U colourRedBlue = U{} + w * (c & 0xFF00FF);
  const U colourGreen = U{} + (0xFF000000u | ((c >> 8) & 0xFF) * w);
  uint32_t firstScratch[kLine];
  uint32_t lastScratch[kLine];
  const int end = count - kLine;
  FillLine<V>(row, firstScratch, v2, vHigh, colourRedBlue, colourGreen, c, ca);
  FillLine<V>(row + end, lastScratch, v2, vHigh, colourRedBlue, colourGreen, c, ca);
  for (int i = blend::PixelsToAlignment<blend::Vec<64>>(row); i <= end; i += kLine) {
    FillLine<V>(row + i, row + i, v2, vHigh, colourRedBlue, colourGreen, c, ca);
  }
  std::memcpy(row, firstScratch, sizeof firstScratch);
  std::memcpy(row + end, lastScratch, sizeof lastScratch);
}

GLEAM_VECTOR_VARIANTS(FillRow, FillRowPlain, FillRowVector,
                      (uint32_t * row, int count, uint32_t c, uint32_t ca), (row, count, c, ca));

[[gnu::always_inline]] inline void FillRowOpaquePlain(uint32_t* row, int count, uint32_t c) { std::fill_n(row, count, c); }

#if GLEAM_HAS_VECTOR_LEVELS
// A run longer than the level-2 cache is stored with the processor's string store, which writes
// whole cache lines without reading them in first; vector stores fetch every line before they
// overwrite it, and from the next cache level on that fetch is what limits them (a 1024 x 768
// frame fills 15 to 20% faster). Shorter runs usually lie in the level-2 cache, where vector
// stores are faster. The run goes in pieces because one very long string store turned out a
// third slower than the same bytes in pieces of a quarter megabyte.
constexpr int kStringStorePixels = 1 << 18;
constexpr int kStringPiecePixels = 1 << 16;

inline void StoreString(uint32_t* row, int count, uint32_t c) {
  for (int i = 0; i < count; i += kStringPiecePixels) {
    uint32_t* p = row + i;
    size_t n = static_cast<size_t>(std::min(kStringPiecePixels, count - i));
    asm volatile("rep stosl" : "+D"(p), "+c"(n) : "a"(c) : "memory");
  }
}
#endif

// Opaque colours are stored as they are: whole cache lines at a time, which keeps the narrower
// levels at the store bandwidth too, between unaligned stores at both ends that may overlap them.
template <typename V>
[[gnu::always_inline]] inline void FillRowOpaqueVector(uint32_t* row, int count, uint32_t c) {
#if GLEAM_HAS_VECTOR_LEVELS
  if (count >= kStringStorePixels) {
    StoreString(row, count, c);
    return;
  }
#endif
  if (count < V::kPixels) {
    std::fill_n(row, count, c);
    return;
  }
  const typename V::U32 value = typename V::U32{} + c;
  V::Store(row, value);
  V::Store(row + count - V::kPixels, value);
  if (count < blend::kLinePixels) {
    for (int i = V::kPixels; i < count - V::kPixels; i += V::kPixels) {
      V::Store(row + i, value);
    }
    return;
  }
  const int head = blend::PixelsToAlignment<blend::Vec<64>>(row);
  int i = 0;
  for (; i < head; i += V::kPixels) {
    V::Store(row + i, value);
  }
  i = head;
  for (; i + blend::kLinePixels <= count; i += blend::kLinePixels) {
    for (int k = 0; k < blend::kLinePixels; k += V::kPixels) {
      V::Store(row + i + k, value);
    }
  }
  for (; i < count - V::kPixels; i += V::kPixels) {
    V::Store(row + i, value);
  }
}

GLEAM_VECTOR_VARIANTS(FillRowOpaque, FillRowOpaquePlain, FillRowOpaqueVector,
                      (uint32_t * row, int count, uint32_t c), (row, count, c));

// The colour of a normal line, packed with the rounding that stores 255 as 254.
inline uint32_t PackLineChannels(uint32_t r, uint32_t g, uint32_t b) {
  return (((r * 0xFF0000u + 0x7F8000u) >> 8) & 0xFF0000u) | (((g * 0xFF00u + 0x7F80u) >> 8) & 0xFF00u) |
         (((b * 0xFFu + 0x7Fu) >> 8) & 0xFFu);
}

// The two Bresenham walks of the normal and additive lines; they differ only in how the
// error term starts and in the plot.
template <typename Plot>
void WalkLine(double x1, double y1, double x2, double y2, bool withFraction, Plot plot) {
  const double minX = std::min(x1, x2);
  const double maxX = std::max(x1, x2);
  const double minY = std::min(y1, y2);
  const double maxY = std::max(y1, y2);
  double dx = x2 - x1;
  double dy = y2 - y1;
  if (std::fabs(dx) > std::fabs(dy)) {
    if (dx < 0) {
      std::swap(x1, x2);
      std::swap(y1, y2);
      dx = -dx;
      dy = -dy;
    }
    int yStep = 1;
    if (dy < 0) {
      yStep = -1;
      dy = -dy;
    }
    int x = Trunc(x1);
    int y = Trunc(y1);
    plot(x, y);
    int err = withFraction ? Trunc(Trunc(2 * dy) * (y1 - Trunc(y1)) + Trunc(2 * dy - dx)) : Trunc(2 * dy - dx);
    const int up = Trunc(2 * (dy - dx));
    const int flat = Trunc(2 * dy);
    for (int step = Trunc(x1 + 1); step <= x2; ++step) {
      ++x;
      if (err < 1) {
        err += flat;
      } else {
        if (x < minX) {
          return;
        }
        y += yStep;
        if (y < minY || x > maxX || y > maxY) {
          return;
        }
        err += up;
      }
      plot(x, y);
    }
  } else {
    if (dy < 0) {
      std::swap(x1, x2);
      std::swap(y1, y2);
      dx = -dx;
      dy = -dy;
    }
    int xStep = 1;
    if (dx < 0) {
      xStep = -1;
      dx = -dx;
    }
    int x = Trunc(x1);
    int y = Trunc(y1);
    plot(x, y);
    int err = withFraction ? Trunc(Trunc(2 * dx) * (x1 - Trunc(x1)) + Trunc(2 * dx - dy)) : Trunc(2 * dx - dy);
    const int up = Trunc(2 * (dx - dy));
    const int flat = Trunc(2 * dx);
    for (int step = Trunc(y1 + 1); step <= y2; ++step) {
      ++y;
      if (err < 1) {
        err += flat;
      } else {
        x += xStep;
        if (x < minX || y < minY || x > maxX || y > maxY) {
          return;
        }
        err += up;
      }
      plot(x, y);
    }
  }
}

}  // namespace

void MemoryImage::FillRect(const Rect& rect, const Color& colour, int /*drawMode*/) {
  uint32_t* pixels = GetBits();
  // The context clips every request; a request from elsewhere still never writes outside.
  const Rect area = rect.Intersection(Rect(0, 0, width, height));
  const uint32_t c = colour.ToArgb();
  const uint32_t ca = c >> 24;
  if (area.width > 0) {
    const auto fillOpaque = FillRowOpaque.Pick();
    const auto fill = FillRow.Pick();
    if (ca == 255 && area.width == width &&
        static_cast<int64_t>(area.width) * area.height <= std::numeric_limits<int>::max()) {
      // Whole rows lie end to end: one run.
      fillOpaque(pixels + static_cast<ptrdiff_t>(area.y) * width, area.width * area.height, c);
      MarkBitsChanged();
      return;
    }
    for (int y = area.y; y < area.y + area.height; ++y) {
      uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * width + area.x;
      if (ca == 255) {
        fillOpaque(row, area.width, c);
      } else {
        fill(row, area.width, c, ca);
      }
    }
  }
  MarkBitsChanged();
}

void MemoryImage::DrawLine(double x1, double y1, double x2, double y2, const Color& colour, int drawMode) {
  if (y1 == y2) {
    const int left = Trunc(std::min(x1, x2));
    FillRect(Rect(left, Trunc(y1), Trunc(std::max(x1, x2)) - left + 1, 1), colour, drawMode);
    return;
  }
  if (x1 == x2) {
    const int top = Trunc(std::min(y1, y2));
    FillRect(Rect(Trunc(x1), top, 1, Trunc(std::max(y1, y2)) - top + 1), colour, drawMode);
    return;
  }
  uint32_t* pixels = GetBits();
  auto inside = [this](int x, int y) { return x >= 0 && y >= 0 && x < width && y < height; };
  if (drawMode == 0) {
    const uint32_t ca = static_cast<uint32_t>(colour.alpha) & 0xFF;
    const uint32_t r = static_cast<uint32_t>(colour.red) & 0xFF;
    const uint32_t g = static_cast<uint32_t>(colour.green) & 0xFF;
    const uint32_t b = static_cast<uint32_t>(colour.blue) & 0xFF;
    if (ca == 255) {
      const uint32_t value = 0xFF000000u | PackLineChannels(r, g, b);
      WalkLine(x1, y1, x2, y2, true, [&](int x, int y) {
        if (inside(x, y)) {
          pixels[static_cast<ptrdiff_t>(y) * width + x] = value;
        }
      });
    } else {
      const uint32_t packed =
          PackLineChannels((ca * r + 128) >> 8, (ca * g + 128) >> 8, (ca * b + 128) >> 8);
      const uint32_t keep = 256 - ca;
      WalkLine(x1, y1, x2, y2, true, [&](int x, int y) {
        if (!inside(x, y)) {
          return;
        }
        uint32_t& d = pixels[static_cast<ptrdiff_t>(y) * width + x];
        // No channel sum exceeds 255, so adding the packed colour never carries.
        d = 0xFF000000u | (((((d & 0xFF0000u) * keep + 0x7F8000u) >> 8) & 0xFF0000u) +
                           ((((d & 0xFF00u) * keep + 0x7F80u) >> 8) & 0xFF00u) +
                           ((((d & 0xFFu) * keep + 0x7Fu) >> 8) & 0xFFu) + packed);
      });
    }
  } else if (drawMode == 1) {
    const uint8_t* add = blend::SaturatingAddTableOf(*this);
    const uint32_t ca = static_cast<uint32_t>(colour.alpha) & 0xFF;
    const uint32_t kr = (static_cast<uint32_t>(colour.red) & 0xFF) * ca / 255;
    const uint32_t kg = (static_cast<uint32_t>(colour.green) & 0xFF) * ca / 255;
    const uint32_t kb = (static_cast<uint32_t>(colour.blue) & 0xFF) * ca / 255;
    WalkLine(x1, y1, x2, y2, false, [&](int x, int y) {
      if (!inside(x, y)) {
        return;
      }
      uint32_t& d = pixels[static_cast<ptrdiff_t>(y) * width + x];
      d = 0xFF000000u | static_cast<uint32_t>(add[((d >> 16) & 0xFF) + kr]) << 16 |
          static_cast<uint32_t>(add[((d >> 8) & 0xFF) + kg]) << 8 | add[(d & 0xFF) + kb];
    });
  }
  MarkBitsChanged();
}

void MemoryImage::DrawLineAntiAliased(double x1, double y1, double x2, double y2, const Color& colour,
                                      int drawMode) {
  if (y1 == y2) {
    const int left = Trunc(std::min(x1, x2));
    FillRect(Rect(left, Trunc(y1), Trunc(std::max(x1, x2)) - left + 1, 1), colour, drawMode);
    return;
  }
  if (x1 == x2) {
    const int top = Trunc(std::min(y1, y2));
    FillRect(Rect(Trunc(x1), top, 1, Trunc(std::max(y1, y2)) - top + 1), colour, drawMode);
    return;
  }
  if (drawMode != 0) {
    MarkBitsChanged();
    return;
  }
  uint32_t* pixels = GetBits();
  const uint32_t rgb = colour.ToArgb() & 0xFFFFFF;
  const uint32_t ca = static_cast<uint32_t>(colour.alpha) & 0xFF;
  auto plot = [&](int x, int y, uint32_t g) {
    if (x < 0 || y < 0 || x >= width || y >= height) {
      return;
    }
    uint32_t& d = pixels[static_cast<ptrdiff_t>(y) * width + x];
    const uint32_t k = g * (ca + 1) >> 8;
    const uint32_t da = d >> 24;
    const uint32_t na = (255 - da) * k / 255 + da;
    if (na == 0) {
      return;
    }
    const uint32_t w = DivideByChannel(k * 255, na);
    const uint32_t v = 256 - w;
    const uint32_t red = (((rgb >> 16) & 0xFF) * w + ((d >> 16) & 0xFF) * v) >> 8;
    const uint32_t green = (((rgb >> 8) & 0xFF) * w + ((d >> 8) & 0xFF) * v) >> 8;
    const uint32_t blue = ((rgb & 0xFF) * w + (d & 0xFF) * v) >> 8;
    d = na << 24 | red << 16 | green << 8 | blue;
  };

  int ix1 = Trunc(x1);
  int iy1 = Trunc(y1);
  int ix2 = Trunc(x2);
  int iy2 = Trunc(y2);
  if (iy2 < iy1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
    std::swap(ix1, ix2);
    std::swap(iy1, iy2);
  }
  int n = ix2 - ix1;
  int xStep = 1;
  double fdx = x2 - x1;
  if (n < 0) {
    n = -n;
    xStep = -1;
    fdx = -fdx;
  }
  const int m = iy2 - iy1;
  const double fdy = y2 - y1;
  // The accumulator is the fraction of the minor axis in 16.16; its overflow past 0xFFFF moves
  // the walk to the next pixel.
  uint32_t f = static_cast<uint32_t>(Trunc(std::fabs(y1 - iy1) * std::fabs(x1 - ix1) * 65536));
  plot(ix1, iy1, 255 - ((f >> 8) & 0xFF));
  int x = ix1;
  int y = iy1;
  if (n < m) {
    if (m > 1) {
      const uint32_t step = static_cast<uint32_t>(Trunc(fdx / fdy * 65536));
      for (int i = 0; i < m - 1; ++i) {
        f += step;
        if (f >= 0x10000) {
          f &= 0xFFFF;
          x += xStep;
        }
        ++y;
        const uint32_t q = (f >> 8) & 0xFF;
        plot(x, y, 255 - q);
        if (x + xStep >= 0 && x + xStep < width) {
          plot(x + xStep, y, q);
        }
      }
    }
  } else if (n > 1) {
    const uint32_t step = static_cast<uint32_t>(Trunc(fdy / fdx * 65536));
    for (int i = 0; i < n - 1; ++i) {
      f += step;
      if (f >= 0x10000) {
        f &= 0xFFFF;
        ++y;
      }
      x += xStep;
      const uint32_t q = (f >> 8) & 0xFF;
      plot(x, y, 255 - q);
      if (y < height - 1) {
        plot(x, y + 1, q);
      }
    }
  }
  plot(ix2, iy2, 255 - ((f >> 8) & 0xFF));
  MarkBitsChanged();
}

void MemoryImage::FillSpansWithCoverage(const SpanRect* spans, int count, const Color& colour, int /*drawMode*/,
                                        const uint8_t* coverage, int coverageX, int coverageY, int coverageStride,
                                        int /*spare*/) {
  uint32_t* pixels = GetBits();
  const uint32_t c = colour.ToArgb();
  const uint32_t ca = static_cast<uint32_t>(colour.alpha) & 0xFF;
  const uint32_t cb = c & 0xFF;
  for (int s = 0; s < count; ++s) {
    const SpanRect& span = spans[s];
    if (span.y < 0 || span.y >= height) {
      continue;
    }
    const int first = std::max(span.x, 0);
    const int end = std::min(span.x + span.width, width);
    const uint8_t* cover = coverage + static_cast<ptrdiff_t>(span.y - coverageY) * coverageStride - coverageX;
    uint32_t* row = pixels + static_cast<ptrdiff_t>(span.y) * width;
    for (int x = first; x < end; ++x) {
      const uint32_t k = ca * (cover[x] + 1u) >> 8;
      if (k == 0) {
        continue;
      }
      const uint32_t d = row[x];
      const uint32_t da = d >> 24;
      const uint32_t na = da + (255 - da) * k / 255;
      const uint32_t w = DivideByChannel(k * 255, na);
      const uint32_t v = 256 - w;
      const uint32_t blue = ((w * cb + v * (d & 0xFF)) >> 8) & 0xFF;
      const uint32_t green = (((d & 0xFF00) * v + (c & 0xFF00) * w) >> 8) & 0xFF00;
      const uint32_t red = (((d & 0xFF0000) * v + (c & 0xFF0000) * w) >> 8) & 0xFF0000;
      row[x] = na << 24 | red | green | blue;
    }
  }
  MarkBitsChanged();
}

}  // namespace Gleam
