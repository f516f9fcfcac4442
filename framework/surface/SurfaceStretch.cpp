#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "framework/graphics/Color.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "framework/surface/SurfacePixels.h"
#include "framework/surface/SurfaceSoftware.h"

namespace Gleam {

namespace {

// 16.16 fixed point, truncated toward zero like every conversion of the software loops.
int32_t Fixed(double v) { return static_cast<int32_t>(std::trunc(v * 65536.0)); }

struct StretchRules {
  uint32_t mask[3];
  uint32_t shift[3];
  const std::vector<uint32_t>* table[3];
  // The colour's channels already scaled by its alpha, and the alpha itself.
  uint32_t tint[3];
  uint32_t alpha;
  // 8-bit channels at their usual places: two multiplications weigh all three.
  bool pairs;
};

enum class Rule { NormalWhite, NormalTinted, AddWhite, AddTinted };

template <Rule R>
inline bool Blend(uint32_t& d, uint32_t s, const StretchRules& c) {
  if constexpr (R == Rule::NormalWhite) {
    const uint32_t as = s >> 24;
    if (as == 0) return false;
    const uint32_t keep = 256 - as;
    if (c.pairs) {
      d = (((d & 0xFF00FF) * keep >> 8) & 0xFF00FF) + (((d & 0xFF00) * keep >> 8) & 0xFF00) + s;
      return true;
    }
    uint32_t v = s;
    for (int ch = 0; ch < 3; ++ch) v += static_cast<uint32_t>(((static_cast<uint64_t>(d & c.mask[ch]) * keep) >> 8) & c.mask[ch]);
    d = v;
    return true;
  } else if constexpr (R == Rule::NormalTinted) {
    const uint32_t a = (s >> 24) * c.alpha / 255;
    if (a == 0) return false;
    const uint32_t keep = 256 - a;
    uint32_t v = 0;
    // Wide products: the kept destination and the tinted source together may pass 32 bits.
    for (int ch = 0; ch < 3; ++ch) {
      const uint64_t m = c.mask[ch];
      v += static_cast<uint32_t>((((d & m) * keep + (s & m) * c.tint[ch]) >> 8) & m);
    }
    d = v;
    return true;
  } else {
    if (s == 0) return false;
    uint32_t v = 0;
    for (int ch = 0; ch < 3; ++ch) {
      const uint32_t m = c.mask[ch];
      const uint32_t sh = c.shift[ch];
      const std::vector<uint32_t>& table = *c.table[ch];
      size_t index;
      if constexpr (R == Rule::AddWhite)
        index = ((d & m) + (s & m)) >> sh;
      else
        index = ((d & m) >> sh) + ((((s & m) >> sh) * c.tint[ch]) >> 8);
      // A layout whose masks disagree with the display's widths is held at the table's last
      // entry instead of read past it.
      v |= table[std::min(index, table.size() - 1)] << sh;
    }
    d = v;
    return true;
  }
}

struct SurfaceStretchWalk {
  const uint32_t* words;
  const uint8_t* indices;
  int stride;
  // Source row of each destination row and source column of each destination column (already
  // including the source rectangle's offset).
  std::vector<int> rows;
  std::vector<int> columns;
};

template <typename Pixel, Rule R, bool Mirror, bool Palette>
void StretchRows(const surface::LockedSurface& s, const Rect& to, const SurfaceStretchWalk& w, const StretchRules& c) {
  const int n = to.width;
  for (int r = 0; r < to.height; ++r) {
    Pixel* out;
    if constexpr (sizeof(Pixel) == 2)
      out = s.Row16(to.y + r) + to.x;
    else
      out = s.Row32(to.y + r) + to.x;
    const size_t rowStart = static_cast<size_t>(w.rows[static_cast<size_t>(r)]) * static_cast<size_t>(w.stride);
    for (int i = 0; i < n; ++i) {
      const size_t at = rowStart + static_cast<size_t>(w.columns[static_cast<size_t>(i)]);
      const uint32_t sw = Palette ? w.words[w.indices[at]] : w.words[at];
      Pixel& target = Mirror ? out[n - 1 - i] : out[i];
      uint32_t d = target;
      if (Blend<R>(d, sw, c)) target = static_cast<Pixel>(d);
    }
  }
}

// The white normal rule on 8-bit channels at their usual places over a row of gathered source
// words, four at a time where the processor has SSE2. A transparent word leaves its destination
// whole (its top byte too), an opaque one replaces it.
void BlendGatheredPairs(uint32_t* d, const uint32_t* s, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi32(256);
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  for (; i + 4 <= n; i += 4) {
    const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i alpha = _mm_srli_epi32(source, 24);
    const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
    const int clearLanes = _mm_movemask_ps(_mm_castsi128_ps(clear));
    if (clearLanes == 0xF) continue;
    const int solidLanes = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(alpha, _mm_set1_epi32(255))));
    if (solidLanes == 0xF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), source);
      continue;
    }
    const __m128i dest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    __m128i keep = _mm_sub_epi32(full, alpha);
    keep = _mm_or_si128(keep, _mm_slli_epi32(keep, 16));
    const __m128i low = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dest, zero), _mm_unpacklo_epi32(keep, keep)), 8);
    const __m128i high =
        _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dest, zero), _mm_unpackhi_epi32(keep, keep)), 8);
    const __m128i blended = _mm_add_epi32(_mm_and_si128(_mm_packus_epi16(low, high), colour), source);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                     _mm_or_si128(_mm_and_si128(clear, dest), _mm_andnot_si128(clear, blended)));
  }
#endif
  for (; i < n; ++i) {
    const uint32_t keep = 256 - (s[i] >> 24);
    if (keep == 256) continue;
    const uint32_t v = d[i];
    d[i] = (((v & 0xFF00FF) * keep >> 8) & 0xFF00FF) + (((v & 0xFF00) * keep >> 8) & 0xFF00) + s[i];
  }
}

// The common white normal draw onto an ordered 32-bit surface: each row's samples gathered (in
// mirrored order when mirrored), then blended in one pass.
void StretchGatheredPairs(const surface::LockedSurface& s, const Rect& to, const SurfaceStretchWalk& w, bool mirror) {
  const int n = to.width;
  std::vector<uint32_t> gathered(static_cast<size_t>(n));
  int gatheredRow = -1;
  for (int r = 0; r < to.height; ++r) {
    const int sourceRow = w.rows[static_cast<size_t>(r)];
    // Rows that repeat a source row (a stretch upwards) gather it once.
    if (sourceRow != gatheredRow) {
      const size_t rowStart = static_cast<size_t>(sourceRow) * static_cast<size_t>(w.stride);
      const int* columns = w.columns.data();
      uint32_t* into = gathered.data();
      if (w.indices != nullptr) {
        const uint8_t* from = w.indices + rowStart;
        for (int i = 0; i < n; ++i) into[mirror ? n - 1 - i : i] = w.words[from[columns[i]]];
      } else if (mirror) {
        const uint32_t* from = w.words + rowStart;
        for (int i = 0; i < n; ++i) into[n - 1 - i] = from[columns[i]];
      } else {
        const uint32_t* from = w.words + rowStart;
        for (int i = 0; i < n; ++i) into[i] = from[columns[i]];
      }
      gatheredRow = sourceRow;
    }
    BlendGatheredPairs(s.Row32(to.y + r) + to.x, gathered.data(), n);
  }
}

template <typename Pixel, Rule R>
void StretchWith(const surface::LockedSurface& s, const Rect& to, const SurfaceStretchWalk& w, const StretchRules& c, bool mirror) {
  const bool palette = w.indices != nullptr;
  if (mirror)
    palette ? StretchRows<Pixel, R, true, true>(s, to, w, c) : StretchRows<Pixel, R, true, false>(s, to, w, c);
  else
    palette ? StretchRows<Pixel, R, false, true>(s, to, w, c) : StretchRows<Pixel, R, false, false>(s, to, w, c);
}

template <typename Pixel>
void StretchLayout(const surface::LockedSurface& s, const Rect& to, const SurfaceStretchWalk& w, const StretchRules& c, bool add,
                   bool white, bool mirror) {
  if (!add)
    white ? StretchWith<Pixel, Rule::NormalWhite>(s, to, w, c, mirror)
          : StretchWith<Pixel, Rule::NormalTinted>(s, to, w, c, mirror);
  else
    white ? StretchWith<Pixel, Rule::AddWhite>(s, to, w, c, mirror)
          : StretchWith<Pixel, Rule::AddTinted>(s, to, w, c, mirror);
}

}  // namespace

bool SurfaceStretchNearest(DDImage& target, Image* sourceImage, const Rect& to, const RectD& from,
                           const Color& colour, int drawMode, bool mirrored) {
  if (target.ddInterface == nullptr) return false;
  surface::LockedSurface s(target);
  if (!s.Drawable()) return false;
  // Any other source, or a request the loops cannot place, draws nothing (but the surface was
  // reached, so the memory copies still go).
  auto* source = dynamic_cast<MemoryImage*>(sourceImage);
  if (source == nullptr || to.width <= 0 || to.height <= 0 || !s.Contains(to.x, to.y, to.width, to.height))
    return true;
  if (source->width <= 0 || source->height <= 0 || !(from.width > 0) || !(from.height > 0)) return true;
  const DDInterface& display = *target.ddInterface;
  const bool add = drawMode != 0;
  if (add && (display.redAddTable.empty() || display.greenAddTable.empty() || display.blueAddTable.empty()))
    return true;
  source->AnalyseBits();
  SurfaceStretchWalk w{source->BuildNativeFormatBits(display), nullptr, source->width, {}, {}};
  if (w.words == nullptr) return true;
  if (source->colourTable && source->colourIndices) w.indices = source->colourIndices.get();

  // The steps walk within the source rectangle; the clamp only guards rounding at its far edge.
  const auto xStep = static_cast<int32_t>(std::trunc(from.width * 65536.0 / to.width));
  const auto yStep = static_cast<int32_t>(std::trunc(from.height * 65536.0 / to.height));
  w.columns.resize(static_cast<size_t>(to.width));
  int32_t srcX = Fixed(from.x);
  for (int& column : w.columns) {
    column = std::clamp(srcX >> 16, 0, source->width - 1);
    srcX += xStep;
  }
  w.rows.resize(static_cast<size_t>(to.height));
  int32_t srcY = Fixed(from.y);
  for (int& row : w.rows) {
    row = std::clamp(srcY >> 16, 0, source->height - 1);
    srcY += yStep;
  }

  StretchRules c{{s.red, s.green, s.blue},
                 {std::min(display.redShift, 31u), std::min(display.greenShift, 31u), std::min(display.blueShift, 31u)},
                 {&display.redAddTable, &display.greenAddTable, &display.blueAddTable},
                 {static_cast<uint32_t>(colour.red * colour.alpha / 255),
                  static_cast<uint32_t>(colour.green * colour.alpha / 255),
                  static_cast<uint32_t>(colour.blue * colour.alpha / 255)},
                 static_cast<uint32_t>(colour.alpha),
                 s.Wide() && s.red == 0xFF0000 && s.green == 0xFF00 && s.blue == 0xFF};
  const bool white = colour == Color::White;
  if (s.Wide() && c.pairs && white && !add)
    StretchGatheredPairs(s, to, w, mirrored);
  else if (s.Wide())
    StretchLayout<uint32_t>(s, to, w, c, add, white, mirrored);
  else
    StretchLayout<uint16_t>(s, to, w, c, add, white, mirrored);
  return true;
}

}  // namespace Gleam
