// The turned blit straight onto the locked surface: each destination pixel of the covered box is
// mapped back into the source in 16.16 fixed point, the four texels around it are weighted by
// their alpha and the bilinear factors, and the result is blended in the surface's own layout.
// Each row is cut in advance to the pixels whose four texels lie inside the source rectangle, so
// the pixel loops test nothing.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "framework/graphics/Color.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "framework/surface/SurfacePixels.h"
#include "framework/surface/SurfaceSoftware.h"

namespace Gleam {

namespace {

// Toward zero, held inside the 32-bit range (a far-away centre must not overflow the conversion).
int32_t Truncate32(double v) {
  if (!(v > -2147483648.0)) return std::numeric_limits<int32_t>::min();
  if (!(v < 2147483647.0)) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

// Narrows [first, last] along one axis so that the coordinate's whole part stays within 0 to
// size - 2 on every pixel; false when no pixel of the row is left. Wide arithmetic gives the
// 32-bit results wherever those do not overflow.
bool NarrowAxis(int32_t start, int32_t step, int size, bool fallingEndsAtZero, int64_t& first, int64_t& last) {
  const int64_t s = start;
  const int64_t span = static_cast<int64_t>(size) * 65536;
  if (step < 0) {
    if ((start >> 16) < 0) return false;
    first = std::max(first, (span - 0x27FFF - s) / step);
    last = std::min(last, ((fallingEndsAtZero ? 0 : 0x7FFF) - s) / step);
  } else if (step > 0) {
    if ((start >> 16) >= size - 1) return false;
    first = std::max(first, (0x10000 - s) / step);
    last = std::min(last, (span - 0x17FFF - s) / step);
  } else if (start < 0 || s >= span - 65536) {
    return false;
  }
  return first <= last;
}

// The four texels around a sample point and their weights: alpha times bilinear factor, 0 to 254
// each, at most 254 together.
struct Sample {
  uint32_t c[4];
  uint32_t a[4];
  [[gnu::always_inline]] uint32_t Total() const { return a[0] + a[1] + a[2] + a[3]; }
};

struct BitsTexels {
  const uint32_t* origin;
  int stride;
  [[gnu::always_inline]] void Fetch(int ui, int vi, Sample& s) const {
    const uint32_t* p = origin + static_cast<ptrdiff_t>(vi) * stride + ui;
    s.c[0] = p[0];
    s.c[1] = p[1];
    s.c[2] = p[stride];
    s.c[3] = p[stride + 1];
  }
};

struct PaletteTexels {
  const uint8_t* origin;
  const uint32_t* palette;
  int stride;
  [[gnu::always_inline]] void Fetch(int ui, int vi, Sample& s) const {
    const uint8_t* p = origin + static_cast<ptrdiff_t>(vi) * stride + ui;
    s.c[0] = palette[p[0]];
    s.c[1] = palette[p[1]];
    s.c[2] = palette[p[stride]];
    s.c[3] = palette[p[stride + 1]];
  }
};

// Fraction bits with the lowest forced to 1, so that 0x10000 - f never reaches 0x10000 and every
// product below stays within 32 bits.
template <typename Texels>
[[gnu::always_inline]] inline void SampleAt(const Texels& texels, int32_t u, int32_t v, Sample& s) {
  texels.Fetch(u >> 16, v >> 16, s);
  const uint32_t fu = (static_cast<uint32_t>(u) & 0xFFFE) + 1;
  const uint32_t fv = (static_cast<uint32_t>(v) & 0xFFFE) + 1;
  const uint32_t gu = 0x10000 - fu;
  const uint32_t gv = 0x10000 - fv;
  s.a[0] = (s.c[0] >> 24) * ((gu * gv) >> 16) >> 16;
  s.a[1] = (s.c[1] >> 24) * ((fu * gv) >> 16) >> 16;
  s.a[2] = (s.c[2] >> 24) * ((gu * fv) >> 16) >> 16;
  s.a[3] = (s.c[3] >> 24) * ((fu * fv) >> 16) >> 16;
}

// The red and blue pair and the green of the premultiplied sample, each in the upper byte of its
// 16-bit lane: what the fixed layouts blend with one multiplication per pair.
[[gnu::always_inline]] inline uint32_t PairRedBlue(const Sample& s) {
  return ((s.c[0] & 0xFF00FF) * s.a[0] + (s.c[1] & 0xFF00FF) * s.a[1] + (s.c[2] & 0xFF00FF) * s.a[2] +
          (s.c[3] & 0xFF00FF) * s.a[3]) &
         0xFF00FF00;
}
[[gnu::always_inline]] inline uint32_t PairGreen(const Sample& s) {
  return ((s.c[0] & 0xFF00) * s.a[0] + (s.c[1] & 0xFF00) * s.a[1] + (s.c[2] & 0xFF00) * s.a[2] +
          (s.c[3] & 0xFF00) * s.a[3]) &
         0xFF0000;
}
[[gnu::always_inline]] inline uint32_t SumOf(const Sample& s, uint32_t mask) {
  return (s.c[0] & mask) * s.a[0] + (s.c[1] & mask) * s.a[1] + (s.c[2] & mask) * s.a[2] + (s.c[3] & mask) * s.a[3];
}

// Per-channel facts of the destination: masks from the locked surface, widths, shifts and
// saturation tables from the display.
struct Channel {
  uint32_t mask;
  uint32_t bits;
  uint32_t shift;
  // 16, 24 or 32: where the channel's sum keeps its top bit.
  uint32_t top;
  const std::vector<uint32_t>* table;
  // The tint's channel plus one (tinted), or premultiplied by its alpha (additive).
  uint32_t tint;
};

// The channel's sum reduced to its field: the top `bits` bits of the sum's 8-bit channel.
[[gnu::always_inline]] inline uint32_t Field(uint64_t sum, const Channel& c) {
  return static_cast<uint32_t>((sum >> (c.top - c.bits)) << c.shift);
}

[[gnu::always_inline]] inline uint32_t Kept(uint32_t d, const Channel& c, uint32_t f) {
  return static_cast<uint32_t>(((static_cast<uint64_t>(d & c.mask) * f) >> 8) & c.mask);
}

struct Fixed565 {
  [[gnu::always_inline]] uint32_t operator()(uint32_t d, const Sample& s) const {
    const uint32_t src = (PairRedBlue(s) | PairGreen(s)) >> 8;
    uint32_t spread = surface::Spread(d, surface::kSpread565);
    const uint32_t f = (256 - s.Total()) >> 3;
    spread = (((spread * f) >> 5) & surface::kSpread565) + ((src & 0xFC00) << 11) + ((src >> 8) & 0xF800) +
             ((src >> 3) & 0x1F);
    return surface::Fold(spread);
  }
};

struct Fixed555 {
  [[gnu::always_inline]] uint32_t operator()(uint32_t d, const Sample& s) const {
    const uint32_t src = (PairRedBlue(s) | PairGreen(s)) >> 8;
    uint32_t spread = surface::Spread(d, surface::kSpread555);
    const uint32_t f = (256 - s.Total()) >> 3;
    spread = (((spread * f) >> 5) & surface::kSpread555) + ((src & 0xF800) << 10) + ((src >> 9) & 0x7C00) +
             ((src >> 3) & 0x1F);
    return surface::Fold(spread);
  }
};

struct Fixed8888 {
  [[gnu::always_inline]] uint32_t operator()(uint32_t d, const Sample& s) const {
    const uint32_t f = 256 - s.Total();
    return ((((d & 0xFF00FF) * f + PairRedBlue(s)) >> 8) & 0xFF00FF) |
           ((((d & 0xFF00) * f + PairGreen(s)) >> 8) & 0xFF00);
  }
};

struct Masked {
  const Channel* ch;
  [[gnu::always_inline]] uint32_t operator()(uint32_t d, const Sample& s) const {
    const uint32_t f = 256 - s.Total();
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
      const Channel& c = ch[i];
      out |= Kept(d, c, f) + Field(SumOf(s, 0xFFu << (c.top - 16)), c);
    }
    return out;
  }
};

struct MaskedTinted {
  const Channel* ch;
  uint32_t alpha;
  [[gnu::always_inline]] uint32_t operator()(uint32_t d, const Sample& given) const {
    Sample s = given;
    for (uint32_t& a : s.a) a = (a * alpha) >> 8;
    const uint32_t f = 256 - s.Total();
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
      const Channel& c = ch[i];
      const uint64_t tinted = static_cast<uint64_t>(SumOf(s, 0xFFu << (c.top - 16)) >> 8) * c.tint;
      out |= Kept(d, c, f) + Field(tinted, c);
    }
    return out;
  }
};

struct Additive {
  const Channel* ch;
  [[gnu::always_inline]] uint32_t operator()(uint32_t d, const Sample& s) const {
    const Channel& r = ch[0];
    const Channel& g = ch[1];
    const Channel& b = ch[2];
    // Red is reduced to its field before it is scaled (its sum fills all 32 bits); green and
    // blue are scaled first.
    const uint64_t red =
        ((d & r.mask) >> r.shift) + ((static_cast<uint64_t>(SumOf(s, 0xFF0000) >> (32 - r.bits)) * r.tint) >> 8);
    const uint64_t green =
        ((d & g.mask) >> g.shift) + ((static_cast<uint64_t>(SumOf(s, 0xFF00)) * g.tint) >> (24 - g.bits + 8));
    const uint64_t blue =
        ((d & b.mask) >> b.shift) + ((static_cast<uint64_t>(SumOf(s, 0xFF)) * b.tint) >> (16 - b.bits + 8));
    auto saturate = [](uint64_t index, const Channel& c) {
      const std::vector<uint32_t>& table = *c.table;
      return table[static_cast<size_t>(std::min<uint64_t>(index, table.size() - 1))] << c.shift;
    };
    return saturate(red, r) | saturate(green, g) | saturate(blue, b);
  }
};

// Everything the row walk needs, fixed once per call.
struct Walk {
  int x0;
  int y0;
  double rows;
  int64_t lastColumn;
  float dx0;
  float x;
  float y;
  float cx;
  float cy;
  double cosA;
  double sinA;
  int32_t du;
  int32_t dv;
  int w;
  int h;
};

template <typename Pixel, typename Texels, typename Blend>
void RotateRows(const surface::LockedSurface& s, const Walk& k, const Texels& texels, const Blend& blend) {
  Sample sample;
  for (int i = 0; i < k.rows; ++i) {
    const int y = k.y0 + i;
    // The box lies inside the surface; this only guards a request from elsewhere.
    if (y < 0 || y >= s.height) continue;
    const float dx = k.dx0;
    const float dy = static_cast<float>(y) - k.cy - k.y;
    int32_t u = Truncate32(65536.0 * (dx * k.cosA - dy * k.sinA + k.cx));
    int32_t v = Truncate32(65536.0 * (dy * k.cosA + dx * k.sinA + k.cy));
    int64_t first = 0;
    int64_t last = k.lastColumn;
    if (!NarrowAxis(u, k.du, k.w, false, first, last) || !NarrowAxis(v, k.dv, k.h, true, first, last)) continue;
    first = std::max<int64_t>(first, -static_cast<int64_t>(k.x0));
    last = std::min<int64_t>(last, static_cast<int64_t>(s.width) - 1 - k.x0);
    if (last < first) continue;
    u += static_cast<int32_t>(first * k.du);
    v += static_cast<int32_t>(first * k.dv);
    Pixel* out;
    if constexpr (sizeof(Pixel) == 2)
      out = s.Row16(y) + k.x0 + first;
    else
      out = s.Row32(y) + k.x0 + first;
    for (int64_t n = last - first + 1; n > 0; --n, ++out) {
      SampleAt(texels, u, v, sample);
      *out = static_cast<Pixel>(blend(*out, sample));
      u += k.du;
      v += k.dv;
    }
  }
}

template <typename Pixel, typename Blend>
void RotateWith(const surface::LockedSurface& s, const Walk& k, const MemoryImage& source, const Rect& from,
                const uint32_t* bits, const Blend& blend) {
  if (bits == nullptr) {
    const PaletteTexels texels{source.colourIndices.get() + from.x + static_cast<ptrdiff_t>(source.width) * from.y,
                               source.colourTable.get(), source.width};
    RotateRows<Pixel>(s, k, texels, blend);
  } else {
    const BitsTexels texels{bits + from.x + static_cast<ptrdiff_t>(source.width) * from.y, source.width};
    RotateRows<Pixel>(s, k, texels, blend);
  }
}

uint32_t ChannelValue(int32_t v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); }

}  // namespace

bool SurfaceBlitRotated(DDImage& target, Image* sourceImage, float x, float y, const Rect& from, const RectD& box,
                        const Color& colour, int drawMode, double angle, float centreX, float centreY) {
  if (target.ddInterface == nullptr) return false;
  surface::LockedSurface s(target);
  if (!s.locked) return false;
  // From here on the surface was reached: whatever is drawn, the memory copies go.
  auto* source = dynamic_cast<MemoryImage*>(sourceImage);
  if (!s.Drawable() || source == nullptr) return true;
  if (!std::isfinite(angle) || !std::isfinite(box.x) || !std::isfinite(box.y) || !std::isfinite(box.width) ||
      !std::isfinite(box.height) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(centreX) ||
      !std::isfinite(centreY))
    return true;
  // The row clipping keeps the samples inside the source rectangle; the rectangle itself must lie
  // inside the picture.
  // Coordinates are 16.16 in 32 bits: a wider rectangle could not be addressed.
  if (from.width < 2 || from.height < 2 || from.width > 32767 || from.height > 32767 || from.x < 0 || from.y < 0 ||
      from.x > source->width - from.width || from.y > source->height - from.height)
    return true;
  source->AnalyseBits();
  const uint32_t* bits = nullptr;
  if (!source->colourTable || !source->colourIndices) {
    bits = source->GetBits();
    if (bits == nullptr) return true;
  }

  const DDInterface& display = *target.ddInterface;
  const bool add = drawMode != 0;
  if (add && (display.redAddTable.empty() || display.greenAddTable.empty() || display.blueAddTable.empty()))
    return true;
  const uint32_t alpha = ChannelValue(colour.alpha);
  const uint32_t tint[3] = {ChannelValue(colour.red), ChannelValue(colour.green), ChannelValue(colour.blue)};
  const std::vector<uint32_t>* tables[3] = {&display.redAddTable, &display.greenAddTable, &display.blueAddTable};
  const uint32_t masks[3] = {s.red, s.green, s.blue};
  const uint32_t widths[3] = {display.redBits, display.greenBits, display.blueBits};
  const uint32_t shifts[3] = {display.redShift, display.greenShift, display.blueShift};
  Channel ch[3];
  for (int i = 0; i < 3; ++i) {
    const uint32_t top = 32 - 8 * static_cast<uint32_t>(i);
    ch[i] = {masks[i],
             std::clamp(widths[i], 1u, 8u),
             std::min(shifts[i], 31u),
             top,
             tables[i],
             add ? tint[i] * alpha / 255 : tint[i] + 1};
  }

  const double cosA = std::cos(angle);
  const double sinA = std::sin(angle);
  const int x0 = Truncate32(box.x);
  Walk k{x0,
         Truncate32(box.y),
         box.height,
         Truncate32(box.width - 1),
         static_cast<float>(x0) - centreX - x,
         x,
         y,
         centreX,
         centreY,
         cosA,
         sinA,
         Truncate32(cosA * 65536.0),
         Truncate32(sinA * 65536.0),
         from.width,
         from.height};

  const bool white = colour == Color::White;
  const bool ordered = gRgbOrderedDisplay.load();
  if (add) {
    if (s.Wide())
      RotateWith<uint32_t>(s, k, *source, from, bits, Additive{ch});
    else
      RotateWith<uint16_t>(s, k, *source, from, bits, Additive{ch});
  } else if (!white) {
    if (s.Wide())
      RotateWith<uint32_t>(s, k, *source, from, bits, MaskedTinted{ch, alpha});
    else
      RotateWith<uint16_t>(s, k, *source, from, bits, MaskedTinted{ch, alpha});
  } else if (s.Wide()) {
    if (ordered)
      RotateWith<uint32_t>(s, k, *source, from, bits, Fixed8888{});
    else
      RotateWith<uint32_t>(s, k, *source, from, bits, Masked{ch});
  } else if (ordered && s.green == 0x07E0) {
    RotateWith<uint16_t>(s, k, *source, from, bits, Fixed565{});
  } else if (ordered && s.green == 0x03E0) {
    RotateWith<uint16_t>(s, k, *source, from, bits, Fixed555{});
  } else {
    RotateWith<uint16_t>(s, k, *source, from, bits, Masked{ch});
  }
  return true;
}

}  // namespace Gleam
