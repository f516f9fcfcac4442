#pragma once
// The triangle walk that every span walker shares: sort by y, split at the middle vertex, step the
// long and the short edge row by row in 16.16 fixed point, and run the walker's pixel stage along
// each span with the interpolants stepped by one horizontal gradient per triangle.
//
// A pixel is drawn when its integer coordinate lies on or right of the left edge and left of the
// right edge, on or below the top edge and above the bottom edge, so two triangles that share an
// edge never both draw a pixel of it.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "framework/raster/TriangleRecords.h"

namespace Gleam::raster {

__extension__ using Int128 = __int128;

// 1/d with 32 fraction bits for a non-zero 16.16 extent d.
inline int64_t Reciprocal(int64_t d) { return (int64_t{1} << 48) / d; }

// A step: difference times reciprocal, shifted by 32 and kept as 32 bits. The 128-bit product
// gives the same low bits as a wrapping 64-bit one without its overflow.
inline int32_t StepOf(int64_t difference, int64_t reciprocal) {
  return static_cast<int32_t>((static_cast<Int128>(difference) * reciprocal) >> 32);
}

// A step times a 16.16 distance.
inline int32_t Scaled(int32_t step, int64_t distance) {
  return static_cast<int32_t>((static_cast<Int128>(step) * distance) >> 16);
}

inline int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint64_t>(value)); }
[[gnu::always_inline]] inline int32_t Add32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Row or column number of the ceiling of a 16.16 value.
inline int64_t CeilWhole(int32_t p) { return (static_cast<int64_t>(p) + 0xFFFF) >> 16; }

// The interpolated fields of a vertex record, in record order.
enum class Carry { None, Colour, Texel, ColourTexel };

template <Carry kCarry>
struct Fields;
template <>
struct Fields<Carry::None> {
  static constexpr std::array<int32_t FixedTriangleVertex::*, 0> list{};
};
template <>
struct Fields<Carry::Colour> {
  static constexpr std::array list{&FixedTriangleVertex::alpha, &FixedTriangleVertex::red,
                                   &FixedTriangleVertex::green, &FixedTriangleVertex::blue};
};
template <>
struct Fields<Carry::Texel> {
  static constexpr std::array list{&FixedTriangleVertex::u, &FixedTriangleVertex::v};
};
template <>
struct Fields<Carry::ColourTexel> {
  static constexpr std::array list{&FixedTriangleVertex::alpha, &FixedTriangleVertex::red,
                                   &FixedTriangleVertex::green, &FixedTriangleVertex::blue,
                                   &FixedTriangleVertex::u,     &FixedTriangleVertex::v};
};

// The running values handed to a pixel stage, already held to their valid range: truncated
// gradients can carry a value a few units below zero beside an edge where a vertex holds zero,
// which taken as unsigned would read as nearly opaque or as a texel 65535 columns away.
struct Interpolants {
  uint32_t a = 0, r = 0, g = 0, b = 0, u = 0, v = 0;
};

// The per-pixel helpers are always inlined and take and give values, not references: under the
// sanitizers an outlined helper or a reference to a local keeps the span's running values in
// memory, each read and write checked, and that doubled the cost of a pixel in the test build.
[[gnu::always_inline]] inline uint32_t Channel(int32_t value) {
  return value < 0 ? 0u : value > 0xFFFFFF ? 0xFFFFFFu : static_cast<uint32_t>(value);
}
[[gnu::always_inline]] inline uint32_t Coordinate(int32_t value) { return value < 0 ? 0u : static_cast<uint32_t>(value); }

template <Carry kCarry, size_t N>
[[gnu::always_inline]] inline Interpolants Current(const std::array<int32_t, N>& values) {
  Interpolants out;
  if constexpr (kCarry == Carry::Colour || kCarry == Carry::ColourTexel) {
    out.a = Channel(values[0]);
    out.r = Channel(values[1]);
    out.g = Channel(values[2]);
    out.b = Channel(values[3]);
  }
  if constexpr (kCarry == Carry::Texel) {
    out.u = Coordinate(values[0]);
    out.v = Coordinate(values[1]);
  }
  if constexpr (kCarry == Carry::ColourTexel) {
    out.u = Coordinate(values[4]);
    out.v = Coordinate(values[5]);
  }
  return out;
}

// Walks one triangle. Stage is called as stage(Pixel* pixel, const Interpolants& values).
template <typename Pixel, Carry kCarry, typename Stage>
void WalkTriangle(const FixedTriangleVertex* vertices, void* pixels, uint32_t pitch, const TriangleClip& clip,
                  const Stage& stage) {
  constexpr auto& kFields = Fields<kCarry>::list;
  constexpr size_t kCount = kFields.size();
  using Values = std::array<int32_t, kCount>;

  const FixedTriangleVertex* t = &vertices[0];
  const FixedTriangleVertex* m = &vertices[1];
  const FixedTriangleVertex* b = &vertices[2];
  if (t->y > m->y) std::swap(t, m);
  if (m->y > b->y) std::swap(m, b);
  if (t->y > m->y) std::swap(t, m);

  const int64_t firstRow = CeilWhole(t->y);
  const int64_t endRow = CeilWhole(b->y);
  if (firstRow == endRow) return;
  const int64_t midRow = CeilWhole(m->y);

  const int64_t longReciprocal = Reciprocal(static_cast<int64_t>(b->y) - t->y);
  const int32_t longStep = StepOf(static_cast<int64_t>(b->x) - t->x, longReciprocal);
  Values rowSteps{};
  for (size_t i = 0; i < kCount; ++i) {
    rowSteps[i] = StepOf(static_cast<int64_t>(b->*kFields[i]) - t->*kFields[i], longReciprocal);
  }

  const int64_t dyMid = static_cast<int64_t>(m->y) - t->y;
  const int32_t xLongAtMid = Wrap(static_cast<int64_t>(t->x) + Scaled(longStep, dyMid));
  if (xLongAtMid == m->x) return;

  const int64_t preTop = firstRow * 65536 - t->y;
  int32_t longX = Wrap(static_cast<int64_t>(t->x) + Scaled(longStep, preTop));
  Values longValues{};
  Values gradients{};
  const int64_t widthReciprocal = Reciprocal(static_cast<int64_t>(m->x) - xLongAtMid);
  for (size_t i = 0; i < kCount; ++i) {
    longValues[i] = Wrap(static_cast<int64_t>(t->*kFields[i]) + Scaled(rowSteps[i], preTop));
    const int64_t atMid =
        static_cast<int64_t>(t->*kFields[i]) + static_cast<int64_t>((static_cast<Int128>(rowSteps[i]) * dyMid) >> 16);
    gradients[i] = StepOf(static_cast<int64_t>(m->*kFields[i]) - atMid, widthReciprocal);
  }
  const bool longOnLeft = xLongAtMid < m->x;

  // Spans are held to the clip and to the triangle's own columns: a slope truncated on an edge
  // that crosses a row boundary within a sliver of a pixel could otherwise throw a span far off.
  const int64_t lowX = std::min({t->x, m->x, b->x});
  const int64_t highX = std::max({t->x, m->x, b->x});
  const int64_t columnFrom = std::max<int64_t>(clip.left, (lowX + 0xFFFF) >> 16);
  const int64_t columnTo = std::min<int64_t>(clip.right, (highX + 0xFFFF) >> 16);
  const size_t pitchPixels = pitch / sizeof(Pixel);
  auto* base = static_cast<Pixel*>(pixels);

  auto walkRows = [&](int64_t rowFrom, int64_t rowTo, int32_t shortX, int32_t shortStep) {
    for (int64_t row = rowFrom; row < rowTo; ++row) {
      if (row >= clip.top && row < clip.bottom) {
        const int32_t left = longOnLeft ? longX : shortX;
        const int32_t right = longOnLeft ? shortX : longX;
        const int64_t first = std::max(CeilWhole(left), columnFrom);
        const int64_t last = std::min(CeilWhole(right), columnTo);
        if (first < last) {
          // The span's own copies of the stage and the gradients: what the pixel loop reads from
          // the caller's records would be loaded again after every pixel written (a pixel store
          // may alias them), and under the address sanitizer checked again each time.
          const Stage spanStage = stage;
          const Values steps = gradients;
          Values values{};
          const int64_t distance = first * 65536 - longX;
          for (size_t i = 0; i < kCount; ++i) values[i] = Add32(longValues[i], Scaled(steps[i], distance));
          Pixel* pixel = base + static_cast<size_t>(row) * pitchPixels + static_cast<size_t>(first);
          for (int64_t n = last - first; n > 0; --n, ++pixel) {
            spanStage(pixel, Current<kCarry>(values));
            for (size_t i = 0; i < kCount; ++i) values[i] = Add32(values[i], steps[i]);
          }
        }
      }
      longX = Add32(longX, longStep);
      shortX = Add32(shortX, shortStep);
      for (size_t i = 0; i < kCount; ++i) longValues[i] = Add32(longValues[i], rowSteps[i]);
    }
  };

  if (midRow > firstRow) {
    const int32_t shortStep = StepOf(static_cast<int64_t>(m->x) - t->x, Reciprocal(dyMid));
    walkRows(firstRow, midRow, Wrap(static_cast<int64_t>(t->x) + Scaled(shortStep, preTop)), shortStep);
  }
  if (endRow > midRow) {
    const int32_t shortStep = StepOf(static_cast<int64_t>(b->x) - m->x, Reciprocal(static_cast<int64_t>(b->y) - m->y));
    const int64_t preMid = midRow * 65536 - m->y;
    walkRows(midRow, endRow, Wrap(static_cast<int64_t>(m->x) + Scaled(shortStep, preMid)), shortStep);
  }
}

}  // namespace Gleam::raster
