#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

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

struct Walk {
  const uint32_t* words;
  const uint8_t* indices;
  int stride;
  // Source row of each destination row and source column of each destination column (already
  // including the source rectangle's offset).
  std::vector<int> rows;
  std::vector<int> columns;
};

template <typename Pixel, Rule R, bool Mirror, bool Palette>
void StretchRows(const surface::LockedSurface& s, const Rect& to, const Walk& w, const StretchRules& c) {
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

template <typename Pixel, Rule R>
void StretchWith(const surface::LockedSurface& s, const Rect& to, const Walk& w, const StretchRules& c, bool mirror) {
  const bool palette = w.indices != nullptr;
  if (mirror)
    palette ? StretchRows<Pixel, R, true, true>(s, to, w, c) : StretchRows<Pixel, R, true, false>(s, to, w, c);
  else
    palette ? StretchRows<Pixel, R, false, true>(s, to, w, c) : StretchRows<Pixel, R, false, false>(s, to, w, c);
}

template <typename Pixel>
void StretchLayout(const surface::LockedSurface& s, const Rect& to, const Walk& w, const StretchRules& c, bool add,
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
  Walk w{source->BuildNativeFormatBits(display), nullptr, source->width, {}, {}};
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
  if (s.Wide())
    StretchLayout<uint32_t>(s, to, w, c, add, white, mirrored);
  else
    StretchLayout<uint16_t>(s, to, w, c, add, white, mirrored);
  return true;
}

}  // namespace Gleam
