// Rotated, sub-pixel, stretched, transformed and triangle drawing into a memory image.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "framework/graphics/Matrix3.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SoftwareBlend.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/graphics/TriangleVertex.h"

#pragma GCC diagnostic ignored "-Wpsabi"

namespace Gleam {

namespace {

using blend::DivideByChannel;
using blend::Trunc;
using blend::Vec16;

// The pixels of a source rectangle as plain rows; a palette source is expanded once.
class SourcePixels {
 public:
  SourcePixels(MemoryImage& source, const Rect& area) {
    if (source.colourTable) {
      expanded_.resize(static_cast<size_t>(area.width) * static_cast<size_t>(area.height));
      for (int y = 0; y < area.height; ++y) {
        const uint8_t* indices = source.colourIndices.get() + static_cast<ptrdiff_t>(area.y + y) * source.width + area.x;
        for (int x = 0; x < area.width; ++x) {
          expanded_[static_cast<size_t>(y) * static_cast<size_t>(area.width) + static_cast<size_t>(x)] =
              source.colourTable[indices[x]];
        }
      }
      origin_ = expanded_.data();
      pitch_ = area.width;
    } else {
      origin_ = source.GetBits() + static_cast<ptrdiff_t>(area.y) * source.width + area.x;
      pitch_ = source.width;
    }
  }

  // (x, y) relative to the rectangle's corner.
  const uint32_t* Row(int y) const { return origin_ + static_cast<ptrdiff_t>(y) * pitch_; }
  uint32_t At(int x, int y) const { return Row(y)[x]; }

 private:
  std::vector<uint32_t> expanded_;
  const uint32_t* origin_ = nullptr;
  ptrdiff_t pitch_ = 0;
};

bool TintChannelsInRange(const Color& tint) {
  auto inRange = [](int32_t value) { return value >= 0 && value <= 255; };
  return inRange(tint.red) && inRange(tint.green) && inRange(tint.blue) && inRange(tint.alpha);
}

// Source rectangles outside their image are cut to it; the drawing context never asks for one.
Rect InsideImage(const Rect& rect, const Image& image) { return rect.Intersection(Rect(0, 0, image.width, image.height)); }

// A straight-alpha pixel s of alpha sa over any destination with white tint, as the plain blit
// blends it; see the normal blit for the formula.
inline uint32_t BlendWhite(uint32_t d, uint32_t s) {
  const uint32_t e = s >> 24;
  const uint32_t da = d >> 24;
  const uint32_t na = da == 255 ? 255 : (255 - da) * e / 255 + da;
  const uint32_t w = da == 255 ? e : DivideByChannel(e * 255, na);
  const uint32_t v = 256 - w;
  return na << 24 | ((((d & 0xFF00FF) * v >> 8) + (s & 0xFF00FF) * w / 256) & 0xFF00FF) |
         ((((w * ((s >> 8) & 0xFF) + v * ((d >> 8) & 0xFF)) >> 8) & 0xFF) << 8);
}

// One destination row of the rotated path: the source position (sx, sy) in 16.16 for the
// row's first drawn column, its steps, and the bilinear blend by mode and tint.
struct RotateRow {
  const SourcePixels* source;
  uint32_t* dest;
  int count;
  int sx;
  int sy;
  int stepX;
  int stepY;
};

// The tint as the rotated blends take it: its channels, and for the additive mode each channel
// times its alpha.
struct RotateTint {
  uint32_t ca;
  uint32_t cr;
  uint32_t cg;
  uint32_t cb;
  uint32_t kr;
  uint32_t kg;
  uint32_t kb;
  const uint8_t* add;
};

// One destination pixel of the rotated path from its four source taps and the source position.
// Returns false when the pixel is left alone (no coverage).
template <bool kAdditive, bool kWhite>
inline bool RotatePixel(uint32_t& d, uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, int sx, int sy,
                        const RotateTint& tint) {
  // Odd fractions keep every weight above zero, so no product below reaches 2^32.
  const uint32_t fx = (static_cast<uint32_t>(sx) & 0xFFFE) | 1;
  const uint32_t fy = (static_cast<uint32_t>(sy) & 0xFFFE) | 1;
  uint32_t h00 = ((65536 - fx) * (65536 - fy) / 65536 * (p00 >> 24)) >> 16;
  uint32_t h10 = (p10 >> 24) * ((65536 - fy) * fx >> 16) >> 16;
  uint32_t h01 = (p01 >> 24) * ((65536 - fx) * fy >> 16) >> 16;
  uint32_t h11 = (fx * fy / 65536 * (p11 >> 24)) >> 16;
  if (!kAdditive && !kWhite) {
    h00 = tint.ca * h00 >> 8;
    h10 = tint.ca * h10 >> 8;
    h01 = tint.ca * h01 >> 8;
    h11 = tint.ca * h11 >> 8;
  }
  const uint32_t q = h00 + h10 + h01 + h11;
  if (q == 0) {
    return false;
  }
  auto sum = [&](int shift) {
    return (((p00 >> shift) & 0xFF) * h00 + ((p10 >> shift) & 0xFF) * h10 + ((p01 >> shift) & 0xFF) * h01 +
            ((p11 >> shift) & 0xFF) * h11) >>
           8;
  };
  uint32_t pr = sum(16);
  uint32_t pg = sum(8);
  uint32_t pb = sum(0);
  if constexpr (kAdditive) {
    if (!kWhite) {
      pr = tint.kr * pr >> 8;
      pg = tint.kg * pg >> 8;
      pb = tint.kb * pb >> 8;
    }
    const uint8_t* add = tint.add;
    d = (d & 0xFF000000u) | static_cast<uint32_t>(add[((d >> 16) & 0xFF) + pr]) << 16 |
        static_cast<uint32_t>(add[((d >> 8) & 0xFF) + pg]) << 8 | add[(d & 0xFF) + pb];
  } else {
    if (!kWhite) {
      pr = pr * (tint.cr + 1) >> 8;
      pg = pg * (tint.cg + 1) >> 8;
      pb = pb * (tint.cb + 1) >> 8;
    }
    if (q >= 251) {
      // Close enough to opaque to be written as such.
      d = 0xFF000000u | pr << 16 | pg << 8 | pb;
      return true;
    }
    const uint32_t da = d >> 24;
    const uint32_t v = 256 - q;
    const uint32_t z = 256 - v * (256 - da) / 256;
    auto channel = [&](uint32_t p, int shift) {
      return DivideByChannel(p * 256 + v * ((((d >> shift) & 0xFF) * da) >> 8), z) & 0xFF;
    };
    d = (z - 1) << 24 | channel(pr, 16) << 16 | channel(pg, 8) << 8 | channel(pb, 0);
  }
  return true;
}

// The row's columns one by one.
template <bool kAdditive, bool kWhite>
[[gnu::always_inline]] inline void RotatedRowPlain(const RotateRow& row, const RotateTint& tint) {
  int sx = row.sx;
  int sy = row.sy;
  for (int i = 0; i < row.count; ++i, sx += row.stepX, sy += row.stepY) {
    const uint32_t* top = row.source->Row(sy >> 16) + (sx >> 16);
    const uint32_t* bottom = row.source->Row((sy >> 16) + 1) + (sx >> 16);
    RotatePixel<kAdditive, kWhite>(row.dest[i], top[0], top[1], bottom[0], bottom[1], sx, sy, tint);
  }
}

// Sixteen columns at a time: the taps are gathered, then weighed and blended together. Over an
// opaque destination the blend's divisor z is 256, a shift; a block where some pixel needs the
// division (a partly covered pixel over a translucent one) is done pixel by pixel. Products of
// a channel and a weight fit 16-bit lanes, and red and blue are summed in one pair of them (a
// sum of four weights stays below 256, so the blue half never carries into red).
template <typename V, bool kAdditive, bool kWhite>
[[gnu::always_inline]] inline void RotatedRowVector(const RotateRow& row, const RotateTint& tint) {
  using U = typename V::U32;
  constexpr int kLanes = V::kPixels;
  int sx = row.sx;
  int sy = row.sy;
  int i = 0;
  for (; i + kLanes <= row.count; i += kLanes) {
    alignas(64) uint32_t taps[4][kLanes];
    alignas(64) uint32_t xs[kLanes];
    alignas(64) uint32_t ys[kLanes];
    int x = sx;
    int y = sy;
    for (int k = 0; k < kLanes; ++k, x += row.stepX, y += row.stepY) {
      const uint32_t* top = row.source->Row(y >> 16) + (x >> 16);
      const uint32_t* bottom = row.source->Row((y >> 16) + 1) + (x >> 16);
      taps[0][k] = top[0];
      taps[1][k] = top[1];
      taps[2][k] = bottom[0];
      taps[3][k] = bottom[1];
      xs[k] = static_cast<uint32_t>(x);
      ys[k] = static_cast<uint32_t>(y);
    }
    const U p00 = V::Load(taps[0]);
    const U p10 = V::Load(taps[1]);
    const U p01 = V::Load(taps[2]);
    const U p11 = V::Load(taps[3]);
    uint32_t* out = row.dest + i;
    if (!blend::AnyBitSet((p00 | p10 | p01 | p11) & 0xFF000000u)) {
      sx = x;
      sy = y;
      continue;
    }
    const U fx = (V::Load(xs) & 0xFFFE) | 1;
    const U fy = (V::Load(ys) & 0xFFFE) | 1;
    const U ifx = 65536 - fx;
    const U ify = 65536 - fy;
    U h00 = (((ifx * ify) >> 16) * (p00 >> 24)) >> 16;
    U h10 = ((p10 >> 24) * ((ify * fx) >> 16)) >> 16;
    U h01 = ((p01 >> 24) * ((ifx * fy) >> 16)) >> 16;
    U h11 = (((fx * fy) >> 16) * (p11 >> 24)) >> 16;
    if constexpr (!kAdditive && !kWhite) {
      const U ca = U{} + tint.ca;
      h00 = V::Mul16(ca, h00) >> 8;
      h10 = V::Mul16(ca, h10) >> 8;
      h01 = V::Mul16(ca, h01) >> 8;
      h11 = V::Mul16(ca, h11) >> 8;
    }
    const U q = h00 + h10 + h01 + h11;
    const U redBlue = V::Mul16(p00 & 0xFF00FF, h00 | h00 << 16) + V::Mul16(p10 & 0xFF00FF, h10 | h10 << 16) +
                      V::Mul16(p01 & 0xFF00FF, h01 | h01 << 16) + V::Mul16(p11 & 0xFF00FF, h11 | h11 << 16);
    const U greens = V::Mul16((p00 >> 8) & 0xFF, h00) + V::Mul16((p10 >> 8) & 0xFF, h10) +
                     V::Mul16((p01 >> 8) & 0xFF, h01) + V::Mul16((p11 >> 8) & 0xFF, h11);
    U pr = redBlue >> 24;
    U pg = greens >> 8;
    U pb = (redBlue & 0xFFFF) >> 8;
    const U d = V::Load(out);
    const U covered = ~V::Mask(q, 0);
    U result;
    if constexpr (kAdditive) {
      if constexpr (!kWhite) {
        pr = V::Mul16(U{} + tint.kr, pr) >> 8;
        pg = V::Mul16(U{} + tint.kg, pg) >> 8;
        pb = V::Mul16(U{} + tint.kb, pb) >> 8;
      }
      result = V::AddSaturate(d, pr << 16 | pg << 8 | pb);
    } else {
      if constexpr (!kWhite) {
        pr = V::Mul16(pr, U{} + (tint.cr + 1)) >> 8;
        pg = V::Mul16(pg, U{} + (tint.cg + 1)) >> 8;
        pb = V::Mul16(pb, U{} + (tint.cb + 1)) >> 8;
      }
      const U opaque = (U)(q >= 251);
      if (blend::AnyBitSet(covered & ~opaque & ~d & 0xFF000000u)) {
        RotatedRowPlain<kAdditive, kWhite>(RotateRow{row.source, out, kLanes, sx, sy, row.stepX, row.stepY}, tint);
        sx = x;
        sy = y;
        continue;
      }
      const U v = 256 - q;
      const U mixed =
          0xFF000000u | ((((pr << 8) + V::Mul16(v, V::Mul16((d >> 16) & 0xFF, U{} + 255) >> 8)) >> 8) & 0xFF) << 16 |
          ((((pg << 8) + V::Mul16(v, V::Mul16((d >> 8) & 0xFF, U{} + 255) >> 8)) >> 8) & 0xFF) << 8 |
          ((((pb << 8) + V::Mul16(v, V::Mul16(d & 0xFF, U{} + 255) >> 8)) >> 8) & 0xFF);
      const U whole = 0xFF000000u | pr << 16 | pg << 8 | pb;
      result = (whole & opaque) | (mixed & ~opaque);
    }
    V::Store(out, (result & covered) | (d & ~covered));
    sx = x;
    sy = y;
  }
  RotatedRowPlain<kAdditive, kWhite>(RotateRow{row.source, row.dest + i, row.count - i, sx, sy, row.stepX, row.stepY},
                                     tint);
}

GLEAM_VECTOR_VARIANTS(RotatedRowNormalWhite, (RotatedRowPlain<false, true>), RotatedRowVector,
                      (const RotateRow& row, const RotateTint& tint), (row, tint), false, true);
GLEAM_VECTOR_VARIANTS(RotatedRowNormalTinted, (RotatedRowPlain<false, false>), RotatedRowVector,
                      (const RotateRow& row, const RotateTint& tint), (row, tint), false, false);
GLEAM_VECTOR_VARIANTS(RotatedRowAddWhite, (RotatedRowPlain<true, true>), RotatedRowVector,
                      (const RotateRow& row, const RotateTint& tint), (row, tint), true, true);
GLEAM_VECTOR_VARIANTS(RotatedRowAddTinted, (RotatedRowPlain<true, false>), RotatedRowVector,
                      (const RotateRow& row, const RotateTint& tint), (row, tint), true, false);

// The columns of a rotated row whose 2 x 2 neighbourhood lies inside the source rectangle, by
// the position's steps C (x) and D (y) along the row. False when the row draws nothing.
bool NarrowRotatedRow(int& sx, int& sy, int c, int d, int w, int h, int& first, int& last) {
  first = 0;
  if (c > 0) {
    if ((sx >> 16) >= w - 1) {
      return false;
    }
    first = std::max(0, (65536 - sx) / c);
    last = std::min(last, (w * 65536 - sx - 98303) / c);
  } else if (c < 0) {
    if (sx < 0) {
      return false;
    }
    first = std::max(0, (w * 65536 - sx - 163839) / c);
    last = std::min(last, (32767 - sx) / c);
  } else if (sx < 0 || sx >= (w - 1) * 65536) {
    return false;
  }
  if (d > 0) {
    if ((sy >> 16) >= h - 1) {
      return false;
    }
    first = std::max(first, (65536 - sy) / d);
    last = std::min(last, (h * 65536 - sy - 98303) / d);
  } else if (d < 0) {
    if (sy < 0) {
      return false;
    }
    first = std::max(first, (h * 65536 - sy - 163839) / d);
    last = std::min(last, -sy / d);
  } else if (sy < 0 || sy >= (h - 1) * 65536) {
    return false;
  }
  sx += first * c;
  sy += first * d;
  return first <= last;
}

// The two passes of the area-weighted stretch share this: a source line of `count` samples
// (columns or rows) starting at integer position `start`, resampled onto `cells` destination
// cells of which cell 1 is the first destination column or row. `full` is the weight of a whole
// source sample (257 across, 256 down, so that a full pixel sums to 65792 and >> 16 gives 255).
struct AreaTap {
  int cell;
  int index;
  uint32_t weight;
};

std::vector<AreaTap> AreaTaps(double sourceStart, double sourceSize, int start, int count, int destSize,
                              uint32_t full) {
  std::vector<AreaTap> taps;
  if (destSize <= sourceSize) {
    const double k = destSize / sourceSize;
    const auto inside = static_cast<uint32_t>(Trunc(k * full));
    for (int i = 0; i < count; ++i) {
      const double from = (start + i - sourceStart) * k + 1;
      const double to = from + k;
      const int cell = static_cast<int>(std::floor(from));
      const double border = cell + 1;
      if (to <= border) {
        taps.push_back({cell, i, inside});
      } else {
        taps.push_back({cell, i, static_cast<uint32_t>(Trunc((border - from) * full))});
        taps.push_back({cell + 1, i, static_cast<uint32_t>(Trunc((to - border) * full))});
      }
    }
  } else {
    const double u = destSize == 1 ? sourceSize : (sourceSize - 1) / (destSize - 1);
    for (int cell = 1; cell <= destSize + 2; ++cell) {
      const double p = sourceStart + (cell - 1) * u;
      const int whole = Trunc(p);
      const auto near = static_cast<uint32_t>(Trunc((1 - (p - whole)) * full));
      // Past the window's end the last sample stands in for the next one.
      const int index = std::clamp(whole - start, 0, count - 1);
      taps.push_back({cell, index, near});
      taps.push_back({cell, std::min(index + 1, count - 1), full - near});
    }
  }
  return taps;
}

#if GLEAM_X86_VECTORS
// The taps of one destination line regrouped by cell, for cells 1 to `cells`: `slots` taps per
// cell, padded with taps of weight 0, laid out slot by slot so that the cells of one slot lie
// side by side. The sums are taken modulo 2^32 like the ungrouped ones, so the order in which a
// cell's taps are added changes nothing.
struct GroupedTaps {
  int cells = 0;
  int slots = 0;
  uint32_t heaviest = 0;
  // The largest sum of one cell's weights.
  uint64_t heaviestCell = 0;
  std::vector<int> index;
  std::vector<uint32_t> weight;

  size_t At(int slot, int cell) const {
    return static_cast<size_t>(slot) * static_cast<size_t>(cells) + static_cast<size_t>(cell);
  }
};

GroupedTaps GroupTaps(const std::vector<AreaTap>& taps, int cells) {
  GroupedTaps grouped;
  grouped.cells = cells;
  std::vector<int> filled(static_cast<size_t>(cells), 0);
  for (const AreaTap& tap : taps) {
    if (tap.cell >= 1 && tap.cell <= cells) {
      grouped.slots = std::max(grouped.slots, ++filled[static_cast<size_t>(tap.cell - 1)]);
    }
  }
  const size_t size = static_cast<size_t>(grouped.slots) * static_cast<size_t>(cells);
  grouped.index.assign(size, 0);
  grouped.weight.assign(size, 0);
  std::fill(filled.begin(), filled.end(), 0);
  for (const AreaTap& tap : taps) {
    if (tap.cell >= 1 && tap.cell <= cells) {
      const auto cell = static_cast<size_t>(tap.cell - 1);
      const size_t at = static_cast<size_t>(filled[cell]++) * static_cast<size_t>(cells) + cell;
      grouped.index[at] = tap.index;
      grouped.weight[at] = tap.weight;
      grouped.heaviest = std::max(grouped.heaviest, tap.weight);
    }
  }
  for (int cell = 0; cell < cells; ++cell) {
    uint64_t sum = 0;
    for (int slot = 0; slot < grouped.slots; ++slot) {
      sum += grouped.weight[grouped.At(slot, cell)];
    }
    grouped.heaviestCell = std::max(grouped.heaviestCell, sum);
  }
  return grouped;
}
#endif

// A vector of pixels by their indices, put together in registers: a vector read back from sixteen
// single stores would wait for all of them, and the gather instructions are slower still on
// processors that guard them against side channels.
template <typename V>
[[gnu::always_inline]] inline typename V::U32 Gather(const uint32_t* base, const int* index) {
  if constexpr (V::kPixels == 16) {
    return typename V::U32{base[index[0]],  base[index[1]],  base[index[2]],  base[index[3]],
                           base[index[4]],  base[index[5]],  base[index[6]],  base[index[7]],
                           base[index[8]],  base[index[9]],  base[index[10]], base[index[11]],
                           base[index[12]], base[index[13]], base[index[14]], base[index[15]]};
  } else if constexpr (V::kPixels == 8) {
    return typename V::U32{base[index[0]], base[index[1]], base[index[2]], base[index[3]],
                           base[index[4]], base[index[5]], base[index[6]], base[index[7]]};
  } else {
    return typename V::U32{base[index[0]], base[index[1]], base[index[2]], base[index[3]]};
  }
}

#if GLEAM_X86_VECTORS

// The in-lane instructions of SSE2 that the filtered stretch is built on (interleaving, packing,
// the pairwise multiply-add), at each vector width. The wider forms work on each 128-bit lane
// apart, so the data they take is laid out a lane at a time.
//
// The SSE2 width takes the processor's instructions by their builtins under both compilers:
// SSE2 is part of every x86-64 processor, so clang takes them in a helper without a target of its
// own. The wider forms need AVX2 or AVX-512, which clang checks against the helper itself (GCC
// against the function it is inlined into); there they are written as shuffles, conversions and
// lane arithmetic that clang turns into the same instructions (the byte pack at the AVX-512
// width into the pack and the clamps it makes itself), and the multiply-add as SSE2's on each
// 128-bit lane.
template <int kBytes>
struct Lanes {
  using U = typename blend::Vec<kBytes>::U32;
  typedef char B16 __attribute__((vector_size(16)));
  typedef short S16 __attribute__((vector_size(16)));
  typedef int I16 __attribute__((vector_size(16)));
#if GLEAM_GCC_VECTOR_BUILTINS
  typedef char B32 __attribute__((vector_size(32)));
  typedef char B64 __attribute__((vector_size(64)));
  typedef short S32 __attribute__((vector_size(32)));
  typedef short S64 __attribute__((vector_size(64)));
  typedef int I32 __attribute__((vector_size(32)));
  typedef int I64 __attribute__((vector_size(64)));
  typedef long long L16 __attribute__((vector_size(16)));
  typedef long long L32 __attribute__((vector_size(32)));
  typedef long long L64 __attribute__((vector_size(64)));
#else
  // Lanes of each size at this width, and twice as many lanes of a quarter (half) the size.
  typedef uint8_t B __attribute__((vector_size(kBytes)));
  typedef int16_t S __attribute__((vector_size(kBytes)));
  typedef int32_t I __attribute__((vector_size(kBytes)));
  typedef uint64_t Q __attribute__((vector_size(kBytes)));
  typedef int16_t SWide __attribute__((vector_size(2 * kBytes)));

  // Interleaves the low (kHigh: high) halves of each 128-bit lane of a and b, element by element
  // (kSwapped: b's first), for kCount elements of kPerLane a lane.
  template <int kCount, int kPerLane, bool kHigh, bool kSwapped>
  struct Interleave {
    static constexpr int At(size_t j) {
      const int lane = static_cast<int>(j) / kPerLane;
      const int k = static_cast<int>(j) % kPerLane;
      const int from = lane * kPerLane + (kHigh ? kPerLane / 2 : 0) + k / 2;
      return (k % 2 == 1) != kSwapped ? kCount + from : from;
    }
  };
  // Each 128-bit lane of a, then the same lane of b, kPerLane elements of each a lane: the order
  // of the processor's packs.
  template <int kCount, int kPerLane>
  struct LaneByLane {
    static constexpr int At(size_t j) {
      const int lane = static_cast<int>(j) / (2 * kPerLane);
      const int k = static_cast<int>(j) % (2 * kPerLane);
      return k < kPerLane ? lane * kPerLane + k : kCount + lane * kPerLane + k - kPerLane;
    }
  };
  // The odd 16-bit words (the high halves of 32-bit lanes) of each 128-bit lane of a, then of the
  // same lane of b.
  struct OddWordsLaneByLane {
    static constexpr int At(size_t j) {
      const int lane = static_cast<int>(j) / 8;
      const int k = static_cast<int>(j) % 8;
      return k < 4 ? 2 * (lane * 4 + k) + 1 : kBytes / 2 + 2 * (lane * 4 + k - 4) + 1;
    }
  };
  // The even bytes (the low halves of 16-bit words) of each 128-bit lane of a, then of b.
  struct EvenBytesLaneByLane {
    static constexpr int At(size_t j) {
      const int lane = static_cast<int>(j) / 16;
      const int k = static_cast<int>(j) % 16;
      return k < 8 ? 2 * (lane * 8 + k) : kBytes + 2 * (lane * 8 + k - 8);
    }
  };
  // The fourth word of each group of four.
  struct FourthOfFour {
    static constexpr int At(size_t j) { return static_cast<int>(j) / 4 * 4 + 3; }
  };

  // The elements of a and b (a's first) at Order::At(j) for each element j of a result of
  // kCount elements.
  template <typename Order, size_t kCount, typename T>
  [[gnu::always_inline]] static auto Shuffle(T a, T b) {
    return ShuffleAt<Order>(a, b, std::make_index_sequence<kCount>{});
  }
  template <typename Order, typename T, size_t... J>
  [[gnu::always_inline]] static auto ShuffleAt(T a, T b, std::index_sequence<J...> /*unused*/) {
    return __builtin_shufflevector(a, b, Order::At(J)...);
  }
#endif

  // The bytes of the low (high) half of each lane widened to 16 bits.
  [[gnu::always_inline]] static U WidenLow(U a) {
#if GLEAM_GCC_VECTOR_BUILTINS
    if constexpr (kBytes == 16) {
      return (U)__builtin_ia32_punpcklbw128((B16)a, B16{});
    } else if constexpr (kBytes == 32) {
      return (U)__builtin_ia32_punpcklbw256((B32)a, B32{});
    } else {
      return (U)__builtin_ia32_punpcklbw512_mask((B64)a, B64{}, B64{}, ~0ull);
    }
#else
    return (U)Shuffle<Interleave<kBytes, 16, false, false>, kBytes>((B)a, B{});
#endif
  }
  [[gnu::always_inline]] static U WidenHigh(U a) {
#if GLEAM_GCC_VECTOR_BUILTINS
    if constexpr (kBytes == 16) {
      return (U)__builtin_ia32_punpckhbw128((B16)a, B16{});
    } else if constexpr (kBytes == 32) {
      return (U)__builtin_ia32_punpckhbw256((B32)a, B32{});
    } else {
      return (U)__builtin_ia32_punpckhbw512_mask((B64)a, B64{}, B64{}, ~0ull);
    }
#else
    return (U)Shuffle<Interleave<kBytes, 16, true, false>, kBytes>((B)a, B{});
#endif
  }

  // The same, each byte in the high half of its word.
  [[gnu::always_inline]] static U WidenLowShifted(U a) {
#if GLEAM_GCC_VECTOR_BUILTINS
    if constexpr (kBytes == 16) {
      return (U)__builtin_ia32_punpcklbw128(B16{}, (B16)a);
    } else if constexpr (kBytes == 32) {
      return (U)__builtin_ia32_punpcklbw256(B32{}, (B32)a);
    } else {
      return (U)__builtin_ia32_punpcklbw512_mask(B64{}, (B64)a, B64{}, ~0ull);
    }
#else
    return (U)Shuffle<Interleave<kBytes, 16, false, true>, kBytes>((B)a, B{});
#endif
  }
  [[gnu::always_inline]] static U WidenHighShifted(U a) {
#if GLEAM_GCC_VECTOR_BUILTINS
    if constexpr (kBytes == 16) {
      return (U)__builtin_ia32_punpckhbw128(B16{}, (B16)a);
    } else if constexpr (kBytes == 32) {
      return (U)__builtin_ia32_punpckhbw256(B32{}, (B32)a);
    } else {
      return (U)__builtin_ia32_punpckhbw512_mask(B64{}, (B64)a, B64{}, ~0ull);
    }
#else
    return (U)Shuffle<Interleave<kBytes, 16, true, true>, kBytes>((B)a, B{});
#endif
  }

  // The 16-bit words of the low (high) halves of a and b, alternately.
  [[gnu::always_inline]] static U WordsLow(U a, U b) {
#if GLEAM_GCC_VECTOR_BUILTINS
    if constexpr (kBytes == 16) {
      return (U)__builtin_ia32_punpcklwd128((S16)a, (S16)b);
    } else if constexpr (kBytes == 32) {
      return (U)__builtin_ia32_punpcklwd256((S32)a, (S32)b);
    } else {
      return (U)__builtin_ia32_punpcklwd512_mask((S64)a, (S64)b, S64{}, ~0u);
    }
#else
    return (U)Shuffle<Interleave<kBytes / 2, 8, false, false>, kBytes / 2>((S)a, (S)b);
#endif
  }
  [[gnu::always_inline]] static U WordsHigh(U a, U b) {
#if GLEAM_GCC_VECTOR_BUILTINS
    if constexpr (kBytes == 16) {
      return (U)__builtin_ia32_punpckhwd128((S16)a, (S16)b);
    } else if constexpr (kBytes == 32) {
      return (U)__builtin_ia32_punpckhwd256((S32)a, (S32)b);
    } else {
      return (U)__builtin_ia32_punpckhwd512_mask((S64)a, (S64)b, S64{}, ~0u);
    }
#else
    return (U)Shuffle<Interleave<kBytes / 2, 8, true, false>, kBytes / 2>((S)a, (S)b);
#endif
  }

  // The low (high) 64-bit halves of each lane of a and b, side by side.
  [[gnu::always_inline]] static U HalvesLow(U a, U b) {
#if GLEAM_GCC_VECTOR_BUILTINS
    if constexpr (kBytes == 16) {
      return (U)__builtin_ia32_punpcklqdq128((L16)a, (L16)b);
    } else if constexpr (kBytes == 32) {
      return (U)__builtin_ia32_punpcklqdq256((L32)a, (L32)b);
    } else {
      return (U)__builtin_ia32_punpcklqdq512_mask((L64)a, (L64)b, L64{}, 0xFF);
    }
#else
    return (U)Shuffle<Interleave<kBytes / 8, 2, false, false>, kBytes / 8>((Q)a, (Q)b);
#endif
  }
  [[gnu::always_inline]] static U HalvesHigh(U a, U b) {
#if GLEAM_GCC_VECTOR_BUILTINS
    if constexpr (kBytes == 16) {
      return (U)__builtin_ia32_punpckhqdq128((L16)a, (L16)b);
    } else if constexpr (kBytes == 32) {
      return (U)__builtin_ia32_punpckhqdq256((L32)a, (L32)b);
    } else {
      return (U)__builtin_ia32_punpckhqdq512_mask((L64)a, (L64)b, L64{}, 0xFF);
    }
#else
    return (U)Shuffle<Interleave<kBytes / 8, 2, true, false>, kBytes / 8>((Q)a, (Q)b);
#endif
  }

  // Signed 16-bit products of a and b, each neighbouring pair added into a 32-bit lane.
  [[gnu::always_inline]] static U MulAddPairs(U a, U b) {
    if constexpr (kBytes == 16) {
      return (U)__builtin_ia32_pmaddwd128((S16)a, (S16)b);
    } else {
#if GLEAM_GCC_VECTOR_BUILTINS
      if constexpr (kBytes == 32) {
        return (U)__builtin_ia32_pmaddwd256((S32)a, (S32)b);
      } else {
        return (U)__builtin_ia32_pmaddwd512_mask((S64)a, (S64)b, I64{}, 0xFFFF);
      }
#else
      // SSE2's instruction on each 128-bit lane: written as lane arithmetic, clang merges the
      // interleaving before it into 32-bit products of each row's words, which cost more.
      typedef short Quarter __attribute__((vector_size(16)));
      typedef int QuarterSums __attribute__((vector_size(16)));
      typedef int Sums __attribute__((vector_size(kBytes)));
      Sums out;
      for (int q = 0; q < kBytes / 16; ++q) {
        Quarter x;
        Quarter y;
        std::memcpy(&x, reinterpret_cast<const char*>(&a) + 16 * q, 16);
        std::memcpy(&y, reinterpret_cast<const char*>(&b) + 16 * q, 16);
        const QuarterSums sums = __builtin_ia32_pmaddwd128(x, y);
        std::memcpy(reinterpret_cast<char*>(&out) + 16 * q, &sums, 16);
      }
      return (U)out;
#endif
    }
  }

  // The high 16-bit words of the 32-bit lanes of a, then of b, a lane at a time: their
  // arithmetic shift by 16, narrowed with the signed pack, which it always fits.
  [[gnu::always_inline]] static U HighWords(U a, U b) {
    if constexpr (kBytes == 16) {
      return (U)__builtin_ia32_packssdw128((I16)ShiftRightSigned(a, 16), (I16)ShiftRightSigned(b, 16));
    } else {
#if GLEAM_GCC_VECTOR_BUILTINS
      if constexpr (kBytes == 32) {
        return (U)__builtin_ia32_packssdw256((I32)ShiftRightSigned(a, 16), (I32)ShiftRightSigned(b, 16));
      } else {
        return (U)__builtin_ia32_packssdw512_mask((I64)ShiftRightSigned(a, 16), (I64)ShiftRightSigned(b, 16), S64{},
                                                  ~0u);
      }
#else
      // Picked out as they are: clang does not see that the pack cannot saturate here.
      return (U)Shuffle<OddWordsLaneByLane, kBytes / 2>((S)a, (S)b);
#endif
    }
  }

  // 16-bit words of a, then of b, narrowed to bytes (unsigned, saturating), a lane at a time.
  [[gnu::always_inline]] static U NarrowToBytes(U a, U b) {
    if constexpr (kBytes == 16) {
      return (U)__builtin_ia32_packuswb128((S16)a, (S16)b);
    } else {
#if GLEAM_GCC_VECTOR_BUILTINS
      if constexpr (kBytes == 32) {
        return (U)__builtin_ia32_packuswb256((S32)a, (S32)b);
      } else {
        return (U)__builtin_ia32_packuswb512_mask((S64)a, (S64)b, B64{}, ~0ull);
      }
#else
      if constexpr (kBytes == 32) {
        SWide both = Shuffle<LaneByLane<kBytes / 2, 8>, kBytes>((S)a, (S)b);
        both = both < 0 ? SWide{} : both;
        both = both > 255 ? SWide{} + 255 : both;
        return (U)__builtin_convertvector(both, B);
      } else {
        // Clang takes the narrowing above across the whole vector at this width, with moves
        // between lanes; held to the bytes' range first, the low bytes make the pack itself.
        S x = (S)a;
        S y = (S)b;
        x = x < 0 ? S{} : x;
        x = x > 255 ? S{} + 255 : x;
        y = y < 0 ? S{} : y;
        y = y > 255 ? S{} + 255 : y;
        return (U)Shuffle<EvenBytesLaneByLane, kBytes>((B)x, (B)y);
      }
#endif
    }
  }

  // The fourth word of each group of four in all four of its words.
  [[gnu::always_inline]] static U SpreadFourthWord(U a) {
#if GLEAM_GCC_VECTOR_BUILTINS
    if constexpr (kBytes == 16) {
      return (U)__builtin_ia32_pshufhw(__builtin_ia32_pshuflw((S16)a, 0xFF), 0xFF);
    } else if constexpr (kBytes == 32) {
      return (U)__builtin_ia32_pshufhw256(__builtin_ia32_pshuflw256((S32)a, 0xFF), 0xFF);
    } else {
      return (U)__builtin_ia32_pshufhw512_mask(__builtin_ia32_pshuflw512_mask((S64)a, 0xFF, S64{}, ~0u), 0xFF, S64{},
                                               ~0u);
    }
#else
    return (U)Shuffle<FourthOfFour, kBytes / 2>((S)a, (S)a);
#endif
  }

  // True when any bit of a is set.
  [[gnu::always_inline]] static bool AnySet(U a) {
    if constexpr (kBytes == 16) {
      return __builtin_ia32_pmovmskb128((B16)a == B16{}) != 0xFFFF;
    } else {
#if GLEAM_GCC_VECTOR_BUILTINS
      if constexpr (kBytes == 32) {
        return __builtin_ia32_pmovmskb256((B32)a == B32{}) != -1;
      } else {
        return __builtin_ia32_pcmpeqb512_mask((B64)a, B64{}, ~0ull) != ~0ull;
      }
#else
      return blend::AnyBitSet(a);
#endif
    }
  }

  // True when every pixel's alpha is 255.
  [[gnu::always_inline]] static bool AllOpaque(U a) {
    if constexpr (kBytes == 16) {
      return (__builtin_ia32_pmovmskb128((B16)a == (B16)(U{} - 1)) & 0x8888) == 0x8888;
    } else {
#if GLEAM_GCC_VECTOR_BUILTINS
      if constexpr (kBytes == 32) {
        return (static_cast<uint32_t>(__builtin_ia32_pmovmskb256((B32)a == (B32)(U{} - 1))) & 0x88888888u) ==
               0x88888888u;
      } else {
        return (__builtin_ia32_pcmpeqb512_mask((B64)a, (B64)(U{} - 1), ~0ull) & 0x8888888888888888ull) ==
               0x8888888888888888ull;
      }
#else
      return !blend::AnyBitSet(~a & 0xFF000000u);
#endif
    }
  }

  [[gnu::always_inline]] static U ShiftRightSigned(U a, int bits) {
    typedef int32_t Signed __attribute__((vector_size(kBytes)));
    return (U)((Signed)a >> bits);
  }

  [[gnu::always_inline]] static U AddWords(U a, U b) {
    typedef uint16_t W __attribute__((vector_size(kBytes)));
    return (U)((W)a + (W)b);
  }

  [[gnu::always_inline]] static U LoadWords(const uint16_t* p) {
    U v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }

  [[gnu::always_inline]] static void StoreWords(uint16_t* p, U v) { std::memcpy(p, &v, sizeof v); }
};

// Each index's pixel and its right neighbour, one 64-bit value per pair.
template <typename V>
[[gnu::always_inline]] inline typename V::U32 GatherNeighbours(const uint32_t* base, const int* index) {
  using U = typename V::U32;
  typedef uint64_t U64 __attribute__((vector_size(sizeof(U))));
  auto pair = [&](int k) {
    uint64_t value;
    std::memcpy(&value, base + index[k], sizeof value);
    return value;
  };
  if constexpr (V::kPixels == 16) {
    return (U)U64{pair(0), pair(1), pair(2), pair(3), pair(4), pair(5), pair(6), pair(7)};
  } else if constexpr (V::kPixels == 8) {
    return (U)U64{pair(0), pair(1), pair(2), pair(3)};
  } else {
    return (U)U64{pair(0), pair(1)};
  }
}

// The horizontal pass of the vector form, laid out for one vector width. Destination columns go
// a block of P at a time (P the vector's pixels). A block's sums are kept as two vectors of 16-bit
// channels (blue, green, red, alpha a column): the first holds columns 4q and 4q + 1 in its
// 128-bit lane q, the second 4q + 2 and 4q + 3. That is the order in which the block's destination
// pixels come out when they are widened to 16-bit channels in their lanes, so nothing has to move
// across lanes. A column's sums reach 255 · 257 at most and fill the words; they are stored less
// 32768, as the signed words the vertical pass's multiply-add takes. A mirrored stretch is mirrored
// here, in which column's taps go to which place.
struct AcrossPlan {
  int pixels = 0;
  int blocks = 0;
  int slots = 0;
  // Every column reads two neighbouring source pixels at most: one 64-bit read serves both.
  bool pairs = false;
  std::vector<int> index;
  std::vector<uint16_t> weight;
};

AcrossPlan PlanAcross(const GroupedTaps& taps, int width, int count, int pixels, bool mirrored) {
  AcrossPlan plan;
  plan.pixels = pixels;
  plan.blocks = (width + pixels - 1) / pixels;
  plan.slots = taps.slots;
  const auto positions = static_cast<size_t>(plan.blocks) * static_cast<size_t>(pixels);
  const auto cellAt = [&](size_t k) { return mirrored ? width - 1 - static_cast<int>(k) : static_cast<int>(k); };
  // Each column's taps folded onto a pair of neighbours where they fit one.
  std::vector<int> first(positions, 0);
  std::vector<uint32_t> weights[2] = {std::vector<uint32_t>(positions, 0), std::vector<uint32_t>(positions, 0)};
  plan.pairs = count >= 2;
  for (size_t k = 0; k < static_cast<size_t>(width) && plan.pairs; ++k) {
    const int cell = cellAt(k);
    int low = count;
    int high = -1;
    for (int t = 0; t < taps.slots; ++t) {
      if (taps.weight[taps.At(t, cell)] != 0) {
        low = std::min(low, taps.index[taps.At(t, cell)]);
        high = std::max(high, taps.index[taps.At(t, cell)]);
      }
    }
    if (high < 0) {
      continue;
    }
    if (high - low > 1) {
      plan.pairs = false;
      break;
    }
    first[k] = std::min(low, count - 2);
    for (int t = 0; t < taps.slots; ++t) {
      const size_t at = taps.At(t, cell);
      if (taps.weight[at] != 0) {
        weights[taps.index[at] - first[k]][k] += taps.weight[at];
      }
    }
  }
  const auto p = static_cast<size_t>(pixels);
  // Words in one vector.
  const size_t words = 2 * p;
  if (plan.pairs) {
    // A block reads its first vector's columns, then its second's, in the lanes' order; each
    // read is widened into two vectors (its lanes' first columns, then their second ones), and
    // each of those has its vector of weights, the left pixel's four times, then the right one's.
    plan.index.resize(positions);
    plan.weight.resize(positions * 8);
    for (size_t b = 0; b < static_cast<size_t>(plan.blocks); ++b) {
      for (size_t e = 0; e < p; ++e) {
        const size_t half = e / (p / 2);
        const size_t within = e % (p / 2);
        const size_t k = b * p + 4 * (within / 2) + 2 * half + within % 2;
        plan.index[b * p + e] = first[k];
        uint16_t* lane = plan.weight.data() + (b * 4 + half * 2 + within % 2) * words + (within / 2) * 8;
        for (size_t i = 0; i < 4; ++i) {
          lane[i] = static_cast<uint16_t>(weights[0][k]);
          lane[4 + i] = static_cast<uint16_t>(weights[1][k]);
        }
      }
    }
    return plan;
  }
  // Otherwise a vector of pixels a slot, in the columns' order, widened into the block's two
  // halves, each with its weights.
  const auto slots = static_cast<size_t>(taps.slots);
  plan.index.assign(slots * positions, 0);
  plan.weight.assign(slots * positions * 4, 0);
  for (size_t t = 0; t < slots; ++t) {
    for (size_t k = 0; k < static_cast<size_t>(width); ++k) {
      const size_t at = taps.At(static_cast<int>(t), cellAt(k));
      plan.index[t * positions + k] = taps.index[at];
      const size_t b = k / p;
      const size_t j = k % p;
      uint16_t* lane = plan.weight.data() + ((t * static_cast<size_t>(plan.blocks) + b) * 2 + (j % 4) / 2) * words +
                       (j / 4) * 8 + (j % 2) * 4;
      for (size_t i = 0; i < 4; ++i) {
        lane[i] = static_cast<uint16_t>(taps.weight[at]);
      }
    }
  }
  return plan;
}

struct AcrossRun {
  const uint32_t* source;
  const AcrossPlan* plan;
  uint16_t* sums;
  // One a block: whether any of its columns has some alpha. A block without any, in every row a
  // destination row reads, leaves its pixels as they are.
  uint8_t* covered;
};

// A block's two vectors of sums, offset, and whether any has alpha.
template <typename V>
[[gnu::always_inline]] inline void StoreAcrossBlock(uint16_t* sums, uint8_t* covered, const typename V::U32* halves) {
  using U = typename V::U32;
  using L = Lanes<sizeof(U)>;
  typedef uint64_t Q __attribute__((vector_size(sizeof(U))));
  const U bias = U{} + 0x80008000u;
  L::StoreWords(sums, halves[0] ^ bias);
  L::StoreWords(sums + sizeof(U) / 2, halves[1] ^ bias);
  *covered = L::AnySet((halves[0] | halves[1]) & (U)(Q{} + 0xFFFF000000000000ull));
}

// Products of a channel and a weight, and their sums, stay below 2^16 (the caller holds a
// column's weights to 257 at most), so 16-bit lanes take them exactly.
template <typename V>
[[gnu::always_inline]] inline void AcrossRowVector(const AcrossRun& run) {
  using U = typename V::U32;
  using L = Lanes<sizeof(U)>;
  constexpr size_t kWords = sizeof(U) / 2;
  constexpr size_t kPixels = V::kPixels;
  const AcrossPlan& plan = *run.plan;
  // Held apart from the run and the plan, which the stores might otherwise be taken to change.
  const auto blocks = static_cast<size_t>(plan.blocks);
  const auto slots = static_cast<size_t>(plan.slots);
  const int* const indices = plan.index.data();
  // Both come from operator new, whose blocks are aligned to 16 bytes, and every vector in them
  // starts at a multiple of 16 bytes: SSE2 may then take them as memory operands.
  const auto* const weights = static_cast<const uint16_t*>(__builtin_assume_aligned(plan.weight.data(), 16));
  const uint32_t* const source = run.source;
  uint16_t* const sums = run.sums;
  uint8_t* const covered = run.covered;
  if (plan.pairs) {
    for (size_t b = 0; b < blocks; ++b) {
      const int* index = indices + b * kPixels;
      const uint16_t* weight = weights + b * 4 * kWords;
      U halves[2];
      for (size_t half = 0; half < 2; ++half) {
        const U both = GatherNeighbours<V>(source, index + half * kPixels / 2);
        const U left = V::Mul16(L::WidenLow(both), L::LoadWords(weight + 2 * half * kWords));
        const U right = V::Mul16(L::WidenHigh(both), L::LoadWords(weight + (2 * half + 1) * kWords));
        halves[half] = L::AddWords(L::HalvesLow(left, right), L::HalvesHigh(left, right));
      }
      StoreAcrossBlock<V>(sums + b * 2 * kWords, covered + b, halves);
    }
    return;
  }
  for (size_t b = 0; b < blocks; ++b) {
    U halves[2] = {U{}, U{}};
    for (size_t t = 0; t < slots; ++t) {
      const U pixels = Gather<V>(source, indices + t * blocks * kPixels + b * kPixels);
      const uint16_t* weight = weights + (t * blocks + b) * 2 * kWords;
      halves[0] = L::AddWords(halves[0], V::Mul16(L::WidenLow(pixels), L::LoadWords(weight)));
      halves[1] = L::AddWords(halves[1], V::Mul16(L::WidenHigh(pixels), L::LoadWords(weight + kWords)));
    }
    StoreAcrossBlock<V>(sums + b * 2 * kWords, covered + b, halves);
  }
}

// The plain level draws with the reference form, so its slot holds the SSE2 one.
GLEAM_VECTOR_VARIANTS(FilteredAcross, FilteredAcrossSse2, AcrossRowVector, (const AcrossRun& run), (run));

// The vertical pass of one destination row and its blend. The rows of sums come two at a time
// (a row with one stands beside itself at weight 0), their words interleaved so that one
// multiply-add weighs both; each row's weight is at most 256, so every product and sum fits.
struct DownRun {
  const uint16_t* const* rows;
  // The rows' blocks that have some alpha.
  const uint8_t* const* covered;
  // A pair's weights, the first row's in the low half.
  const uint32_t* weights;
  int pairs;
  // The sum of the weights, which the sums' offset of 32768 takes 32768 times from the total.
  uint32_t total;
  int width;
  uint32_t* out;
};

// A block of destination pixels and the block's channel sums (in 16-bit words, in the order of
// the pixels widened a lane at a time), blended as the plain form blends a pixel. Over an opaque
// pixel the blend keeps alpha 255; a sum of alpha 0 leaves the pixel as it was.
template <typename V, bool kOpaque>
[[gnu::always_inline]] inline typename V::U32 BlendSumsVector(typename V::U32 d, typename V::U32 first,
                                                              typename V::U32 second) {
  using U = typename V::U32;
  using L = Lanes<sizeof(U)>;
  const U firstAlpha = L::SpreadFourthWord(first);
  const U secondAlpha = L::SpreadFourthWord(second);
  const U whole = U{} + 0x01000100u;
  // (x · y) >> 8 is the high half of (x << 8) · y, and the destination's channels come out of
  // their widening already shifted.
  const U firstMixed = V::MulHigh16(L::WidenLowShifted(d), whole - firstAlpha) +
                       V::ShiftRight16(V::Mul16(first, firstAlpha), 8);
  const U secondMixed = V::MulHigh16(L::WidenHighShifted(d), whole - secondAlpha) +
                        V::ShiftRight16(V::Mul16(second, secondAlpha), 8);
  const U mixed = L::NarrowToBytes(firstMixed, secondMixed);
  if (kOpaque || L::AllOpaque(d)) {
    return mixed | 0xFF000000u;
  }
  const U a = L::NarrowToBytes(first, second) >> 24;
  const U da = d >> 24;
  return (mixed & 0xFFFFFFu) | (da + blend::DivideBy255(V::Mul16(255 - da, a))) << 24;
}

// A destination row's rows of sums and their weights, held apart from the run, which the stores
// might otherwise be taken to change. kPairs is the number of pairs when it is known (one for
// every enlargement), which keeps the rows and weights in registers; 0 takes it from the run.
template <typename V, int kPairs>
struct DownRows {
  using U = typename V::U32;

  [[gnu::always_inline]] explicit DownRows(const DownRun& run)
      : pairs(kPairs == 0 ? run.pairs : kPairs),
        rows(run.rows),
        covered(run.covered),
        weights(run.weights),
        fixedRows{run.rows[0], run.rows[1]},
        fixedCovered{run.covered[0], run.covered[1]},
        fixedWeights(U{} + run.weights[0]) {}

  [[gnu::always_inline]] bool Covered(size_t block) const {
    if constexpr (kPairs == 1) {
      return (fixedCovered[0][block] | fixedCovered[1][block]) != 0;
    } else {
      uint8_t any = 0;
      for (int i = 0; i < 2 * pairs; ++i) {
        any |= covered[i][block];
      }
      return any != 0;
    }
  }

  const int pairs;
  const uint16_t* const* const rows;
  const uint8_t* const* const covered;
  const uint32_t* const weights;
  const uint16_t* const fixedRows[2];
  const uint8_t* const fixedCovered[2];
  const U fixedWeights;
};

// The sums of a block of columns, in the vertical pass. The sums' offset adds up to 32768 times
// the weights' sum W, which is taken back as W / 2 after the shift by 16 (in 16-bit words, half
// as many lanes) and, for an odd W, 32768 before it (kOdd).
template <typename V, int kPairs, bool kOdd>
[[gnu::always_inline]] inline void BlockSums(const DownRows<V, kPairs>& rows, size_t block, typename V::U32 half,
                                             typename V::U32& first, typename V::U32& second) {
  using U = typename V::U32;
  using L = Lanes<sizeof(U)>;
  constexpr size_t kWords = sizeof(U) / 2;
  const size_t at = block * V::kPixels * 4;
  U sums[4] = {U{}, U{}, U{}, U{}};
  if constexpr (kOdd) {
    for (U& sum : sums) {
      sum += 32768u;
    }
  }
  for (int i = 0; i < rows.pairs; ++i) {
    // The kept rows come from operator new, aligned to 16 bytes, and their blocks are whole
    // multiples of that: SSE2 may then take them as memory operands.
    const auto* top = static_cast<const uint16_t*>(
        __builtin_assume_aligned((kPairs == 1 ? rows.fixedRows[0] : rows.rows[2 * i]) + at, 16));
    const auto* bottom = static_cast<const uint16_t*>(
        __builtin_assume_aligned((kPairs == 1 ? rows.fixedRows[1] : rows.rows[2 * i + 1]) + at, 16));
    const U weights = kPairs == 1 ? rows.fixedWeights : U{} + rows.weights[i];
    for (size_t k = 0; k < 2; ++k) {
      const U upper = L::LoadWords(top + k * kWords);
      const U lower = L::LoadWords(bottom + k * kWords);
      sums[2 * k] += L::MulAddPairs(L::WordsLow(upper, lower), weights);
      sums[2 * k + 1] += L::MulAddPairs(L::WordsHigh(upper, lower), weights);
    }
  }
  first = L::AddWords(L::HighWords(sums[0], sums[1]), half);
  second = L::AddWords(L::HighWords(sums[2], sums[3]), half);
}

// kOpaque: every pixel of the row is opaque. Whole blocks go two at a time, which halves the
// loop's own work.
template <typename V, int kPairs, bool kOdd, bool kOpaque>
[[gnu::always_inline]] inline void DownAndBlendRowAs(const DownRun& run) {
  using U = typename V::U32;
  constexpr int kPixels = V::kPixels;
  const DownRows<V, kPairs> rows(run);
  const int width = run.width;
  uint32_t* const pixels = run.out;
  const U half = U{} + (run.total / 2) * 0x10001u;
  const auto whole = static_cast<size_t>(width / kPixels);
  size_t b = 0;
  for (; b + 2 <= whole; b += 2) {
    for (size_t k = 0; k < 2; ++k) {
      if (rows.Covered(b + k)) {
        U first;
        U second;
        BlockSums<V, kPairs, kOdd>(rows, b + k, half, first, second);
        uint32_t* out = pixels + (b + k) * kPixels;
        V::Store(out, BlendSumsVector<V, kOpaque>(V::Load(out), first, second));
      }
    }
  }
  for (; b < whole; ++b) {
    if (rows.Covered(b)) {
      U first;
      U second;
      BlockSums<V, kPairs, kOdd>(rows, b, half, first, second);
      uint32_t* out = pixels + b * kPixels;
      V::Store(out, BlendSumsVector<V, kOpaque>(V::Load(out), first, second));
    }
  }
  if (whole * kPixels < static_cast<size_t>(width) && rows.Covered(whole)) {
    // The row's last pixels: the block's columns past its end have no weight.
    U first;
    U second;
    BlockSums<V, kPairs, kOdd>(rows, whole, half, first, second);
    alignas(64) uint32_t tail[kPixels] = {};
    const size_t rest = static_cast<size_t>(width) - whole * kPixels;
    uint32_t* out = pixels + whole * kPixels;
    std::memcpy(tail, out, rest * sizeof(uint32_t));
    V::Store(tail, BlendSumsVector<V, kOpaque>(V::Load(tail), first, second));
    std::memcpy(out, tail, rest * sizeof(uint32_t));
  }
}

// Picks the form for the run's pairs, weights and destination row.
template <typename V>
[[gnu::always_inline]] inline void DownAndBlendRowVector(const DownRun& run) {
  using U = typename V::U32;
  U all = U{} + 0xFF000000u;
  int c = 0;
  // A cache line a turn.
  for (; c + blend::kLinePixels <= run.width; c += blend::kLinePixels) {
    for (int k = 0; k < blend::kLinePixels; k += V::kPixels) {
      all &= V::Load(run.out + c + k);
    }
  }
  for (; c + V::kPixels <= run.width; c += V::kPixels) {
    all &= V::Load(run.out + c);
  }
  uint32_t rest = 0xFF000000u;
  for (; c < run.width; ++c) {
    rest &= run.out[c];
  }
  const bool opaque = rest == 0xFF000000u && !blend::AnyBitSet(~all & 0xFF000000u);
  const bool odd = run.total % 2 == 1;
  if (run.pairs == 1) {
    if (odd) {
      opaque ? DownAndBlendRowAs<V, 1, true, true>(run) : DownAndBlendRowAs<V, 1, true, false>(run);
    } else {
      opaque ? DownAndBlendRowAs<V, 1, false, true>(run) : DownAndBlendRowAs<V, 1, false, false>(run);
    }
  } else if (odd) {
    opaque ? DownAndBlendRowAs<V, 0, true, true>(run) : DownAndBlendRowAs<V, 0, true, false>(run);
  } else {
    opaque ? DownAndBlendRowAs<V, 0, false, true>(run) : DownAndBlendRowAs<V, 0, false, false>(run);
  }
}

GLEAM_VECTOR_VARIANTS(FilteredDown, FilteredDownSse2, DownAndBlendRowVector, (const DownRun& run), (run));

// The filtered stretch a destination row at a time: the horizontal sums of a source row are made
// when a destination row first needs them and kept while the next rows may (an enlarged picture
// reads each source row for several destination rows), so no buffer of the whole picture is made.
// The caller holds a column's horizontal weights to 257 and a row's vertical ones to 256.
void StretchFilteredByRows(MemoryImage& dest, const SourcePixels& window, int columnCount, const Rect& destRect,
                           const GroupedTaps& across, const GroupedTaps& down, bool mirrored) {
  const blend::VectorLevel level = blend::ActiveVectorLevel();
  const int pixels = level == blend::VectorLevel::Avx512 ? 16 : level == blend::VectorLevel::Avx2 ? 8 : 4;
  const AcrossPlan plan = PlanAcross(across, destRect.width, columnCount, pixels, mirrored);
  const auto acrossRow = FilteredAcross.Pick();
  const auto downRow = FilteredDown.Pick();
  const size_t rowSize = static_cast<size_t>(plan.blocks) * static_cast<size_t>(pixels) * 4;
  // At least as many rows as one destination row reads, so that making one of them never
  // drops another that the same destination row holds.
  const auto keptCount = static_cast<size_t>(std::max(4, down.slots));
  // Every kept row is made before it is read.
  const std::unique_ptr<uint16_t[]> kept(new uint16_t[rowSize * keptCount]);
  const auto blocks = static_cast<size_t>(plan.blocks);
  std::vector<uint8_t> keptCovered(blocks * keptCount);
  std::vector<int> keptRow(keptCount, -1);
  std::vector<int> lastUse(keptCount, 0);
  int clock = 0;
  // The kept slot that holds a window row's sums, made when it holds none.
  auto slotOf = [&](int windowRow) {
    size_t slot = 0;
    for (size_t k = 0; k < keptCount; ++k) {
      if (keptRow[k] == windowRow) {
        lastUse[k] = ++clock;
        return k;
      }
      if (lastUse[k] < lastUse[slot]) {
        slot = k;
      }
    }
    acrossRow(AcrossRun{window.Row(windowRow), &plan, kept.get() + slot * rowSize, keptCovered.data() + slot * blocks});
    keptRow[slot] = windowRow;
    lastUse[slot] = ++clock;
    return slot;
  };
  const auto slots = static_cast<size_t>(down.slots);
  std::vector<const uint16_t*> rows(slots + 1);
  std::vector<const uint8_t*> covered(slots + 1);
  std::vector<uint32_t> weights(slots + 1);
  std::vector<uint32_t> pairWeights(slots / 2 + 1);
  uint32_t* pixelsOut = dest.GetBits();
  for (int r = 0; r < destRect.height; ++r) {
    size_t count = 0;
    uint32_t total = 0;
    for (int t = 0; t < down.slots; ++t) {
      // Padding, and taps that add nothing; a row without any draws nothing.
      const uint32_t weight = down.weight[down.At(t, r)];
      if (weight != 0) {
        const size_t slot = slotOf(down.index[down.At(t, r)]);
        rows[count] = kept.get() + slot * rowSize;
        covered[count] = keptCovered.data() + slot * blocks;
        weights[count] = weight;
        total += weight;
        ++count;
      }
    }
    if (count == 0) {
      continue;
    }
    if (count % 2 == 1) {
      rows[count] = rows[count - 1];
      covered[count] = covered[count - 1];
      weights[count] = 0;
      ++count;
    }
    for (size_t i = 0; i < count / 2; ++i) {
      pairWeights[i] = weights[2 * i] | weights[2 * i + 1] << 16;
    }
    downRow(DownRun{rows.data(), covered.data(), pairWeights.data(), static_cast<int>(count / 2), total,
                    destRect.width, pixelsOut + static_cast<ptrdiff_t>(destRect.y + r) * dest.width + destRect.x});
  }
}

#endif

// A source row's pixels at the given columns.
[[gnu::always_inline]] inline void SpreadRowPlain(uint32_t* out, const uint32_t* src, const int* columns, int count) {
  for (int c = 0; c < count; ++c) {
    out[c] = src[columns[c]];
  }
}

// How the columns of whole vectors of destination pixels read the source: any way, as a run of
// neighbours, or as a run of neighbours each read twice (an enlargement by two).
enum class Spread : uint8_t { Any, Along, Doubled };

struct SpreadRun {
  Spread spread;
  // Whole vectors of destination pixels.
  int vectors;
};

std::vector<SpreadRun> SpreadsOf(const std::vector<int>& columns, int pixels) {
  std::vector<SpreadRun> runs;
  const size_t vectors = columns.size() / static_cast<size_t>(pixels);
  for (size_t v = 0; v < vectors; ++v) {
    const int* block = columns.data() + v * static_cast<size_t>(pixels);
    bool along = true;
    bool doubled = true;
    for (int k = 0; k < pixels; ++k) {
      along = along && block[k] == block[0] + k;
      doubled = doubled && block[k] == block[0] + k / 2;
    }
    const Spread spread = along ? Spread::Along : doubled ? Spread::Doubled : Spread::Any;
    // A run goes on only where its reads go on from the last vector's.
    const bool joins = !runs.empty() && runs.back().spread == spread &&
                       (spread == Spread::Any || block[0] == block[-1] + 1);
    if (joins) {
      ++runs.back().vectors;
    } else {
      runs.push_back({spread, 1});
    }
  }
  return runs;
}

struct SpreadArgs {
  uint32_t* out;
  const uint32_t* src;
  const int* columns;
  const SpreadRun* runs;
  size_t runCount;
  int count;
};

[[gnu::always_inline]] inline void SpreadRowPlainArgs(const SpreadArgs& args) {
  SpreadRowPlain(args.out, args.src, args.columns, args.count);
}

// Whole vectors of them put together in registers and stored at once: single stores, one a
// pixel, wait on every load before them. Runs of neighbours are read as runs.
template <typename V>
[[gnu::always_inline]] inline void SpreadRowVector(const SpreadArgs& args) {
  using U = typename V::U32;
  constexpr int kPixels = V::kPixels;
  uint32_t* const out = args.out;
  const uint32_t* const src = args.src;
  const int* const columns = args.columns;
  int c = 0;
  for (size_t r = 0; r < args.runCount; ++r) {
    const int end = c + args.runs[r].vectors * kPixels;
    switch (args.runs[r].spread) {
      case Spread::Along:
        for (const uint32_t* from = src + columns[c]; c < end; c += kPixels, from += kPixels) {
          V::Store(out + c, V::Load(from));
        }
        break;
      case Spread::Doubled: {
        const uint32_t* from = src + columns[c];
        // A vector read fills two.
        for (; c + 2 * kPixels <= end; c += 2 * kPixels, from += kPixels) {
          const U both = V::Load(from);
          if constexpr (kPixels == 16) {
            V::Store(out + c, GLEAM_SHUFFLE(both, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7));
            V::Store(out + c + kPixels,
                     GLEAM_SHUFFLE(both, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15));
          } else if constexpr (kPixels == 8) {
            V::Store(out + c, GLEAM_SHUFFLE(both, 0, 0, 1, 1, 2, 2, 3, 3));
            V::Store(out + c + kPixels, GLEAM_SHUFFLE(both, 4, 4, 5, 5, 6, 6, 7, 7));
          } else {
            V::Store(out + c, GLEAM_SHUFFLE(both, 0, 0, 1, 1));
            V::Store(out + c + kPixels, GLEAM_SHUFFLE(both, 2, 2, 3, 3));
          }
        }
        if (c < end) {
          SpreadRowPlain(out + c, src, columns + c, end - c);
          c = end;
        }
        break;
      }
      case Spread::Any:
        for (; c < end; c += kPixels) {
          V::Store(out + c, Gather<V>(src, columns + c));
        }
        break;
    }
  }
  SpreadRowPlain(out + c, src, columns + c, args.count - c);
}

GLEAM_VECTOR_VARIANTS(SpreadRow, SpreadRowPlainArgs, SpreadRowVector, (const SpreadArgs& args), (args));

void StretchNearest(MemoryImage& dest, MemoryImage& source, const Rect& destRect, const RectD& sourceRect,
                    bool mirrored) {
  uint32_t* pixels = dest.GetBits();
  const Rect whole(0, 0, source.width, source.height);
  const SourcePixels rows(source, whole);
  const bool overOpaque = !dest.hasAlpha && !dest.hasTransparency;
  // Every row starts at the same source x and takes the same steps, so the columns are found once.
  std::vector<int> columns(static_cast<size_t>(destRect.width));
  double x = sourceRect.x;
  const double stepX = sourceRect.width / destRect.width;
  for (int& column : columns) {
    column = std::clamp(Trunc(x), 0, source.width - 1);
    x += stepX;
  }
  if (mirrored) {
    std::reverse(columns.begin(), columns.end());
  }
  const auto spreadRow = SpreadRow.Pick();
  const blend::VectorLevel level = blend::ActiveVectorLevel();
  const std::vector<SpreadRun> spreads = SpreadsOf(
      columns, level == blend::VectorLevel::Avx512 ? 16 : level == blend::VectorLevel::Avx2 ? 8 : 4);
  double y = sourceRect.y;
  const double stepY = sourceRect.height / destRect.height;
  // The source pixels of a row in destination order, made again only when the source row
  // changes (an enlarged picture repeats its rows).
  std::vector<uint32_t> spread(static_cast<size_t>(destRect.width));
  int spreadRowIndex = -1;
  const auto width = static_cast<size_t>(destRect.width);
  for (int r = 0; r < destRect.height; ++r, y += stepY) {
    const int sourceRow = std::clamp(Trunc(y), 0, source.height - 1);
    if (sourceRow != spreadRowIndex) {
      spreadRow(SpreadArgs{spread.data(), rows.Row(sourceRow), columns.data(), spreads.data(), spreads.size(),
                           destRect.width});
      spreadRowIndex = sourceRow;
    }
    uint32_t* out = pixels + static_cast<ptrdiff_t>(destRect.y + r) * dest.width + destRect.x;
    if (overOpaque) {
      blend::BlendOrCopyRow(out, spread.data(), destRect.width);
      continue;
    }
    for (size_t c = 0; c < width; ++c) {
      const uint32_t s = spread[c];
      if ((s >> 24) != 0) {
        out[c] = BlendWhite(out[c], s);
      }
    }
  }
}

}  // namespace

bool MemoryImage::ClipBltRectF(float x, float y, const Rect& sourceRect, const Rect& clip, double angle, RectD& out,
                               float centreX, float centreY) {
  const float a = static_cast<float>(angle);
  const float cosA = std::cos(a);
  const float sinA = std::sin(a);
  double minX = 10000000;
  double minY = 10000000;
  double maxX = -10000000;
  double maxY = -10000000;
  const auto w = static_cast<float>(sourceRect.width);
  const auto h = static_cast<float>(sourceRect.height);
  for (const auto& [px, py] : {std::pair{0.0f, 0.0f}, std::pair{w, 0.0f}, std::pair{w, h}, std::pair{0.0f, h}}) {
    const float cornerX = x + centreX + (px - centreX) * cosA + (py - centreY) * sinA;
    const float cornerY = y + centreY + (py - centreY) * cosA - (px - centreX) * sinA;
    minX = std::min<double>(minX, cornerX);
    maxX = std::max<double>(maxX, cornerX);
    minY = std::min<double>(minY, cornerY);
    maxY = std::max<double>(maxY, cornerY);
  }
  const RectD box = RectD(minX, minY, maxX - minX, maxY - minY).Intersection(RectD(clip.x, clip.y, clip.width, clip.height));
  if (box.width <= 0 || box.height <= 0) {
    return false;
  }
  out = box;
  return true;
}

void MemoryImage::DrawImageSubpixel(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                                    const Color& colour, int drawMode) {
  DrawImageRotated(source, x, y, sourceRect, clip, colour, drawMode, 0.0, 0.0f, 0.0f);
}

void MemoryImage::DrawImageRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                                   const Color& colour, int drawMode, double angle, float centreX, float centreY) {
  Rect area = sourceRect;
  auto* image = dynamic_cast<MemoryImage*>(Image::ResolveAtlasSource(source, area));
  RectD box;
  const Rect clipInside = clip.Intersection(Rect(0, 0, width, height));
  if (image != nullptr && area == InsideImage(area, *image) && area.width > 0 && area.height > 0 &&
      ClipBltRectF(x, y, area, clipInside, angle, box, centreX, centreY)) {
    const float a = static_cast<float>(angle);
    const float cosA = std::cos(a);
    const float sinA = std::sin(a);
    const int stepX = Trunc(cosA * 65536.0f);
    const int stepY = Trunc(sinA * 65536.0f);
    const SourcePixels pixelsOf(*image, area);
    uint32_t* pixels = GetBits();
    const bool white = colour == Color::White;
    const auto ca = static_cast<uint32_t>(colour.alpha);
    const auto cr = static_cast<uint32_t>(colour.red);
    const auto cg = static_cast<uint32_t>(colour.green);
    const auto cb = static_cast<uint32_t>(colour.blue);
    // The additive path scales the premultiplied sums by the tint's channels times its alpha.
    const RotateTint tint{ca, cr, cg, cb, ca * cr / 255, ca * cg / 255, ca * cb / 255,
                          blend::SaturatingAddTableOf(*this)};
    // The vector forms take the tint's channels as bytes, and add with saturation only where
    // the table says nothing else.
    const bool vectors = TintChannelsInRange(colour) && (drawMode == 0 || blend::IsPlainSaturatingAdd(tint.add));
    const auto& variants = drawMode == 0 ? (white ? RotatedRowNormalWhite : RotatedRowNormalTinted)
                                         : (white ? RotatedRowAddWhite : RotatedRowAddTinted);
    const auto drawRow = vectors ? variants.Pick() : variants.plain;
    const int firstColumn = Trunc(box.x);
    const int firstRow = Trunc(box.y);
    for (int i = 0; i < box.height; ++i) {
      const int row = firstRow + i;
      if (row < 0 || row >= height) {
        continue;
      }
      const float dy = static_cast<float>(row) - centreY - y;
      const float dx = static_cast<float>(firstColumn) - centreX - x;
      int sy = Trunc((centreY + cosA * dy + sinA * dx) * 65536.0f);
      int sx = Trunc((centreX + cosA * dx - sinA * dy) * 65536.0f);
      int first = 0;
      int last = Trunc(box.width - 1);
      if (!NarrowRotatedRow(sx, sy, stepX, stepY, area.width, area.height, first, last)) {
        continue;
      }
      // The clip lies inside the image; these only guard a request from elsewhere.
      if (firstColumn + first < 0 || firstColumn + last >= width) {
        continue;
      }
      drawRow(RotateRow{&pixelsOf, pixels + static_cast<ptrdiff_t>(row) * width + firstColumn + first,
                        last - first + 1, sx, sy, stepX, stepY},
              tint);
    }
  }
  MarkBitsChanged();
}

bool MemoryImage::ClipStretchRects(const Rect& sourceRect, const Rect& clip, const Rect& destRect, RectD& sourceOut,
                                   Rect& destOut) {
  if (destRect.width <= 0 || destRect.height <= 0) {
    return false;
  }
  destOut = destRect.Intersection(clip);
  const double sx = static_cast<double>(sourceRect.width) / destRect.width;
  const double sy = static_cast<double>(sourceRect.height) / destRect.height;
  sourceOut = RectD(sourceRect.x + (destOut.x - destRect.x) * sx, sourceRect.y + (destOut.y - destRect.y) * sy,
                    sourceRect.width + (destOut.width - destRect.width) * sx,
                    sourceRect.height + (destOut.height - destRect.height) * sy);
  return sourceOut.width > 0 && sourceOut.height > 0;
}

bool MemoryImage::ClipStretchRectsMirrored(const Rect& sourceRect, const Rect& clip, const Rect& destRect,
                                           RectD& sourceOut, Rect& destOut) {
  if (destRect.width <= 0 || destRect.height <= 0) {
    return false;
  }
  destOut = destRect.Intersection(clip);
  const double sx = static_cast<double>(sourceRect.width) / destRect.width;
  const double sy = static_cast<double>(sourceRect.height) / destRect.height;
  const int cutRight = (destRect.x + destRect.width) - (destOut.x + destOut.width);
  sourceOut = RectD(sourceRect.x + cutRight * sx, sourceRect.y + (destOut.y - destRect.y) * sy,
                    sourceRect.width + (destOut.width - destRect.width) * sx,
                    sourceRect.height + (destOut.height - destRect.height) * sy);
  return sourceOut.width > 0 && sourceOut.height > 0;
}

void MemoryImage::StretchBlitFiltered(MemoryImage* source, const Rect& destRect, const RectD& sourceRect,
                                      const Color& /*colour*/, int /*drawMode*/, bool mirrored) {
  const int x0 = static_cast<int>(std::floor(sourceRect.x));
  const int y0 = static_cast<int>(std::floor(sourceRect.y));
  const int left = std::max(x0, 0);
  const int top = std::max(y0, 0);
  const int columnCount = std::min(static_cast<int>(std::ceil(sourceRect.width + (sourceRect.x - x0))), source->width - x0) - (left - x0);
  const int rowCount = std::min(static_cast<int>(std::ceil(sourceRect.height + (sourceRect.y - y0))), source->height - y0) - (top - y0);
  const Rect target = destRect.Intersection(Rect(0, 0, width, height));
  if (columnCount <= 0 || rowCount <= 0 || target != destRect || destRect.width <= 0 || destRect.height <= 0) {
    return;
  }
  const SourcePixels window(*source, Rect(left, top, columnCount, rowCount));
#if GLEAM_X86_VECTORS
  if (blend::ActiveVectorLevel() != blend::VectorLevel::Plain) {
    const GroupedTaps across =
        GroupTaps(AreaTaps(sourceRect.x, sourceRect.width, left, columnCount, destRect.width, 257), destRect.width);
    const GroupedTaps down =
        GroupTaps(AreaTaps(sourceRect.y, sourceRect.height, top, rowCount, destRect.height, 256), destRect.height);
    // The vector form keeps a column's horizontal sums in 16 bits and weighs rows by signed
    // words; taps heavier than a whole pixel, which the areas never make, go the plain way.
    if (across.heaviestCell <= 257 && down.heaviestCell <= 256) {
      StretchFilteredByRows(*this, window, columnCount, destRect, across, down, mirrored);
      return;
    }
  }
#endif
  // The plain form, kept as the reference of the one above: both passes over the whole window.
  const int cells = destRect.width + 4;
  // Four channel sums per cell, blue, green, red, alpha.
  std::vector<uint32_t> across(static_cast<size_t>(rowCount) * static_cast<size_t>(cells) * 4, 0);
  const std::vector<AreaTap> columnTaps =
      AreaTaps(sourceRect.x, sourceRect.width, left, columnCount, destRect.width, 257);
  for (int r = 0; r < rowCount; ++r) {
    const uint32_t* src = window.Row(r);
    uint32_t* sums = across.data() + static_cast<size_t>(r) * static_cast<size_t>(cells) * 4;
    for (const AreaTap& tap : columnTaps) {
      const uint32_t s = src[tap.index];
      uint32_t* cell = sums + static_cast<size_t>(tap.cell) * 4;
      cell[0] += (s & 0xFF) * tap.weight;
      cell[1] += ((s >> 8) & 0xFF) * tap.weight;
      cell[2] += ((s >> 16) & 0xFF) * tap.weight;
      cell[3] += (s >> 24) * tap.weight;
    }
  }
  const size_t rowSize = static_cast<size_t>(cells) * 4;
  std::vector<uint32_t> down(static_cast<size_t>(destRect.height + 4) * rowSize, 0);
  for (const AreaTap& tap : AreaTaps(sourceRect.y, sourceRect.height, top, rowCount, destRect.height, 256)) {
    const uint32_t* from = across.data() + static_cast<size_t>(tap.index) * rowSize;
    uint32_t* to = down.data() + static_cast<size_t>(tap.cell) * rowSize;
    for (size_t i = 4; i < static_cast<size_t>(destRect.width + 1) * 4; ++i) {
      to[i] += from[i] * tap.weight;
    }
  }
  uint32_t* pixels = GetBits();
  for (int r = 0; r < destRect.height; ++r) {
    const uint32_t* sums = down.data() + static_cast<size_t>(r + 1) * rowSize;
    uint32_t* out = pixels + static_cast<ptrdiff_t>(destRect.y + r) * width + destRect.x;
    for (int c = 0; c < destRect.width; ++c) {
      const uint32_t* cell = sums + static_cast<size_t>(c + 1) * 4;
      const uint32_t a = cell[3] >> 16;
      if (a == 0) {
        continue;
      }
      uint32_t& d = out[mirrored ? destRect.width - 1 - c : c];
      const uint32_t da = d >> 24;
      auto channel = [&](int index, int shift) {
        return ((((d >> shift) & 0xFF) * (256 - a)) >> 8) + (((cell[index] >> 16) * a) >> 8);
      };
      d = (da + (255 - da) * a / 255) << 24 | channel(2, 16) << 16 | channel(1, 8) << 8 | channel(0, 0);
    }
  }
}

void MemoryImage::DrawImageStretched(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
                                     const Color& colour, int drawMode, bool fastStretch) {
  Rect area = sourceRect;
  auto* image = dynamic_cast<MemoryImage*>(Image::ResolveAtlasSource(source, area));
  RectD from;
  Rect to;
  if (image != nullptr && area == InsideImage(area, *image) &&
      ClipStretchRects(area, clip.Intersection(Rect(0, 0, width, height)), destRect, from, to)) {
    if (!fastStretch) {
      StretchBlitFiltered(image, to, from, colour, drawMode);
    } else if (colour == Color::White) {
      StretchNearest(*this, *image, to, from, false);
    }
  }
  MarkBitsChanged();
}

void MemoryImage::DrawImageStretchedMirrored(Image* source, const Rect& destRect, const Rect& sourceRect,
                                             const Rect& clip, const Color& colour, int drawMode, bool fastStretch) {
  Rect area = sourceRect;
  auto* image = dynamic_cast<MemoryImage*>(Image::ResolveAtlasSource(source, area));
  RectD from;
  Rect to;
  if (image != nullptr && area == InsideImage(area, *image) &&
      ClipStretchRectsMirrored(area, clip.Intersection(Rect(0, 0, width, height)), destRect, from, to)) {
    if (!fastStretch) {
      StretchBlitFiltered(image, to, from, colour, drawMode, true);
    } else if (colour == Color::White) {
      StretchNearest(*this, *image, to, from, true);
    }
  }
  MarkBitsChanged();
}

int MemoryImage::TriangleFormat() const {
  return alphaFlagsForced && !hasAlpha && !hasTransparency ? kTriangleFormat888 : kTriangleFormat8888;
}

void MemoryImage::DrawTransformedSoftware(MemoryImage* source, float x, float y, const Matrix3& matrix,
                                          const Rect& clip, const Color& colour, int drawMode, const Rect& sourceRect,
                                          uint32_t* pixels, int pitch, int format, bool linearBlend) {
  const float hw = sourceRect.width / 2.0f;
  const float hh = sourceRect.height / 2.0f;
  const auto sourceWidth = static_cast<float>(source->width);
  const auto sourceHeight = static_cast<float>(source->height);
  const float u0 = static_cast<float>(sourceRect.x) / sourceWidth;
  const float u1 = static_cast<float>(sourceRect.x + sourceRect.width) / sourceWidth;
  const float v0 = static_cast<float>(sourceRect.y) / sourceHeight;
  const float v1 = static_cast<float>(sourceRect.y + sourceRect.height) / sourceHeight;
  // Strip order: top-left, top-right, bottom-left, bottom-right. The half-pixel shift puts the
  // rasteriser's sample points on the pixel centres.
  TriangleVertex quad[4] = {{-hw, -hh, u0, v0, 0xFFFFFFFF},
                            {hw, -hh, u1, v0, 0xFFFFFFFF},
                            {-hw, hh, u0, v1, 0xFFFFFFFF},
                            {hw, hh, u1, v1, 0xFFFFFFFF}};
  for (TriangleVertex& vertex : quad) {
    const Vector3 p = matrix.TransformVector({vertex.x, vertex.y, 1.0f});
    vertex.x = p.x + x - 0.5f;
    vertex.y = p.y + y - 0.5f;
  }
  Gleam::DrawTrianglesSoftware(quad, 4, source, colour, drawMode, clip, pixels, pitch, format, linearBlend, false);
}

void MemoryImage::DrawImageTransformed(Image* source, float x, float y, const Matrix3& matrix, const Rect& clip,
                                       const Color& colour, int drawMode, const Rect& sourceRect, bool linearBlend) {
  Rect area = sourceRect;
  auto* image = dynamic_cast<MemoryImage*>(Image::ResolveAtlasSource(source, area));
  // The additive mode too: the rasteriser adds light as the additive blit does.
  if (image != nullptr) {
    DrawTransformedSoftware(image, x, y, matrix, clip, colour, drawMode, area, GetBits(), width * 4, TriangleFormat(),
                            linearBlend);
  }
  MarkBitsChanged();
}

void MemoryImage::DrawTrianglesSoftware(MemoryImage* texture, const TriangleVertex (*triangles)[3], int count,
                                        const Rect& clip, const Color& colour, int drawMode, uint32_t* pixels,
                                        int pitch, int format, float translateX, float translateY, bool linearBlend,
                                        float uOffset, float vOffset, float uScale, float vScale) {
  for (int t = 0; t < count; ++t) {
    TriangleVertex corners[3];
    bool vertexColours = false;
    for (int k = 0; k < 3; ++k) {
      const TriangleVertex& from = triangles[t][k];
      corners[k] = {from.x + translateX, from.y + translateY, from.u * uScale + uOffset, from.v * vScale + vOffset,
                    from.color};
      vertexColours = vertexColours || from.color != 0;
    }
    Gleam::DrawTrianglesSoftware(corners, 3, texture, colour, drawMode, clip, pixels, pitch, format, linearBlend,
                                 vertexColours);
  }
}

MemoryImage::TexelSource MemoryImage::TexelSourceOf(Image* source) {
  TexelSource texels;
  if (source == nullptr) return texels;
  source->drawn = true;
  Image* drawnFrom = source;
  if (Image* parent = source->atlasParent) {
    const auto parentWidth = static_cast<float>(parent->width);
    const auto parentHeight = static_cast<float>(parent->height);
    texels.uScale = static_cast<float>(source->width) / parentWidth;
    texels.vScale = static_cast<float>(source->height) / parentHeight;
    texels.uOffset = static_cast<float>(source->atlasRect.x) / parentWidth;
    texels.vOffset = static_cast<float>(source->atlasRect.y) / parentHeight;
    parent->drawn = true;
    drawnFrom = parent;
  }
  texels.texture = dynamic_cast<MemoryImage*>(drawnFrom);
  texels.drawable = texels.texture != nullptr;
  return texels;
}

void MemoryImage::DrawTexturedTriangles(Image* source, const TriangleVertex (*triangles)[3], int count,
                                        const Rect& clip, const Color& colour, int drawMode, float translateX,
                                        float translateY, bool linearBlend) {
  const TexelSource texels = TexelSourceOf(source);
  if (texels.drawable) {
    DrawTrianglesSoftware(texels.texture, triangles, count, clip, colour, drawMode, GetBits(), width * 4,
                          TriangleFormat(), translateX, translateY, linearBlend, texels.uOffset, texels.vOffset,
                          texels.uScale, texels.vScale);
  }
  MarkBitsChanged();
}

}  // namespace Gleam
