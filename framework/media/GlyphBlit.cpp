#include "framework/media/GlyphBlit.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <typeinfo>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SoftwareBlend.h"

#pragma GCC diagnostic ignored "-Wpsabi"

namespace Gleam {

namespace {

constexpr int kLanes = 8;
typedef uint32_t U32x8 __attribute__((vector_size(32)));
typedef int32_t I32x8 __attribute__((vector_size(32)));
typedef float F32x8 __attribute__((vector_size(32)));

// floor(x / 255) for x below 2^16, as one product and a shift.
template <typename U>
[[gnu::always_inline]] constexpr U Div255(U x) {
  return (x * 0x8081u) >> 23;
}

constexpr bool Div255Exact() {
  for (uint32_t x = 0; x < 65536; ++x) {
    if (Div255<uint32_t>(x) != x / 255) return false;
  }
  return true;
}
static_assert(Div255Exact());

// floor(n / d) for n below 2^24 and d from 1 to 256: the single-precision quotient errs by less
// than the distance from n / d to the next whole number, so truncating it is exact.
[[gnu::always_inline]] inline uint32_t DivideExact(uint32_t n, uint32_t d) {
  return static_cast<uint32_t>(static_cast<float>(n) / static_cast<float>(d));
}
[[gnu::always_inline]] inline U32x8 DivideExact(U32x8 n, U32x8 d) {
  const F32x8 q = __builtin_convertvector(n, F32x8) / __builtin_convertvector(d, F32x8);
  return (U32x8) __builtin_convertvector(q, I32x8);
}

enum class Tint { White, Grey, Other };

// The memory image's blend of one source pixel s over any destination pixel d with tint
// (ca, cr, cg, cb), lane by lane; the 32-bit products wrap exactly as the scalar formulas'.
// Lanes of effective alpha 0 keep the destination.
template <Tint kind, typename U>
[[gnu::always_inline]] inline U Blend(U d, U s, uint32_t ca, uint32_t cr, uint32_t cg, uint32_t cb) {
  U e;
  if constexpr (kind == Tint::White) {
    e = s >> 24;
  } else {
    e = Div255<U>((s >> 24) * ca);
  }
  const U da = d >> 24;
  const auto opaque = da == 255u;
  const U blendedAlpha = Div255<U>((255u - da) * e) + da;
  // The divisor is never 0 where the result is used: e > 0 there, and so is the new alpha.
  U divisor = blendedAlpha;
  divisor |= blendedAlpha == 0u;
  const U all255 = U{} + 255u;
  const U na = opaque ? all255 : blendedAlpha;
  const U w = opaque ? e : DivideExact(e * 255u, divisor);
  const U v = 256u - w;
  U colour;
  if constexpr (kind == Tint::White) {
    colour = ((((d & 0xFF00FFu) * v >> 8) + (s & 0xFF00FFu) * w / 256u) & 0xFF00FFu) |
             ((((w * ((s >> 8) & 0xFFu) + v * ((d >> 8) & 0xFFu)) >> 8) & 0xFFu) << 8);
  } else if constexpr (kind == Tint::Grey) {
    colour = ((((d & 0xFF00FFu) * v >> 8) + (((((s & 0xFF00FFu) * cr) >> 8) & 0xFF00FFu) * w >> 8)) & 0xFF00FFu) |
             ((((d & 0xFF00u) * v >> 8) + ((s & 0xFF00u) * cr * w >> 16)) & 0xFF00u);
  } else {
    const U red = (((d & 0xFF0000u) * v >> 8) + (((s & 0xFF0000u) * w >> 8) * cr >> 8)) & 0xFF0000u;
    const U blue = ((d & 0xFFu) * v >> 8) + (s & 0xFFu) * w * cb / 65536u;
    const U green = (((d & 0xFF00u) * v >> 8) + ((s & 0xFF00u) * w * cg >> 16)) & 0xFF00u;
    colour = red | green | blue;
  }
  const U blended = na << 24 | colour;
  return e != 0u ? blended : d;
}

template <Tint kind>
[[gnu::always_inline]] inline void BlendRowBody(uint32_t* dest, const uint32_t* src, int count, uint32_t ca,
                                                uint32_t cr, uint32_t cg, uint32_t cb) {
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    U32x8 d;
    U32x8 s;
    std::memcpy(&d, dest + i, sizeof d);
    std::memcpy(&s, src + i, sizeof s);
    // Runs of empty glyph pixels are common: nothing to blend, nothing to store.
    bool any = false;
    for (int lane = 0; lane < kLanes; ++lane) any |= (s[lane] >> 24) != 0;
    if (!any) continue;
    const U32x8 out = Blend<kind, U32x8>(d, s, ca, cr, cg, cb);
    std::memcpy(dest + i, &out, sizeof out);
  }
  for (; i < count; ++i) dest[i] = Blend<kind, uint32_t>(dest[i], src[i], ca, cr, cg, cb);
}

// The row loop compiled for plain x86-64 (whose SSE2 the eight-lane vectors use: it serves as both
// the plain and the SSE2 level), AVX2 and AVX-512, picked by the memory image's vector level, which
// tests can choose.
using BlendRowFn = void (*)(uint32_t*, const uint32_t*, int, uint32_t, uint32_t, uint32_t, uint32_t);

template <Tint kind>
void BlendRowDefault(uint32_t* dest, const uint32_t* src, int count, uint32_t ca, uint32_t cr, uint32_t cg,
                     uint32_t cb) {
  BlendRowBody<kind>(dest, src, count, ca, cr, cg, cb);
}

template <Tint kind>
GLEAM_TARGET_AVX2 void BlendRowAvx2(uint32_t* dest, const uint32_t* src, int count, uint32_t ca, uint32_t cr,
                                    uint32_t cg, uint32_t cb) {
  BlendRowBody<kind>(dest, src, count, ca, cr, cg, cb);
}

template <Tint kind>
GLEAM_TARGET_AVX512 void BlendRowAvx512(uint32_t* dest, const uint32_t* src, int count, uint32_t ca, uint32_t cr,
                                        uint32_t cg, uint32_t cb) {
  BlendRowBody<kind>(dest, src, count, ca, cr, cg, cb);
}

template <Tint kind>
BlendRowFn PickBlendRow() {
  const blend::Variants<BlendRowFn> rows{&BlendRowDefault<kind>, &BlendRowDefault<kind>, &BlendRowAvx2<kind>,
                                         &BlendRowAvx512<kind>};
  return rows.Pick();
}

// The context's truncation of a translated position, held to int.
int Truncate(double value) {
  if (!(value > std::numeric_limits<int>::min())) return std::isnan(value) ? 0 : std::numeric_limits<int>::min();
  if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

}  // namespace

MemoryImage* GlyphTarget(Graphics& g) {
  if (g.destImage == nullptr || typeid(*g.destImage) != typeid(MemoryImage)) return nullptr;
  if (g.scaleX != 1 || g.scaleY != 1) return nullptr;
  return static_cast<MemoryImage*>(g.destImage);
}

bool DrawGlyphDirect(Graphics& g, MemoryImage& dest, Image* image, int x, int y, const Rect& source,
                     const Color& tint) {
  if (image == nullptr || image->atlasParent != nullptr || typeid(*image) != typeid(MemoryImage)) return false;
  // The destination's own copy loop serves an untinted glyph over an opaque image.
  if (!dest.hasAlpha && !dest.hasTransparency && tint == Color::White) return false;
  auto& glyphs = static_cast<MemoryImage&>(*image);

  // Clipping as the context and the memory image do it; a source outside its image draws nothing.
  if (source.x < 0 || source.y < 0 || int64_t{source.x} + source.width > glyphs.width ||
      int64_t{source.y} + source.height > glyphs.height)
    return true;
  const int left = Truncate(x + static_cast<double>(g.translateX));
  const int top = Truncate(y + static_cast<double>(g.translateY));
  const Rect visible = Rect(left, top, source.width, source.height).Intersection(g.clipRect);
  if (visible.width < 1 || visible.height < 1) return true;
  glyphs.drawn = true;
  const Rect part(source.x + visible.x - left, source.y + visible.y - top, visible.width, visible.height);
  const Rect destRect = visible.Intersection(Rect(0, 0, dest.width, dest.height));
  if (destRect.width > 0 && destRect.height > 0) {
    uint32_t* pixels = dest.GetBits();
    const int fromX = part.x + destRect.x - visible.x;
    const int fromY = part.y + destRect.y - visible.y;
    const int w = destRect.width;
    const uint32_t* bits = glyphs.colourTable ? nullptr : glyphs.GetBits();
    std::vector<uint32_t> expanded;
    const auto ca = static_cast<uint32_t>(tint.alpha);
    const auto cr = static_cast<uint32_t>(tint.red);
    const auto cg = static_cast<uint32_t>(tint.green);
    const auto cb = static_cast<uint32_t>(tint.blue);
    const Tint kind = tint == Color::White                              ? Tint::White
                      : tint.red == tint.green && tint.green == tint.blue ? Tint::Grey
                                                                          : Tint::Other;
    const BlendRowFn blendRow = kind == Tint::White  ? PickBlendRow<Tint::White>()
                                : kind == Tint::Grey ? PickBlendRow<Tint::Grey>()
                                                     : PickBlendRow<Tint::Other>();
    for (int row = 0; row < destRect.height; ++row) {
      const ptrdiff_t start = static_cast<ptrdiff_t>(fromY + row) * glyphs.width + fromX;
      // A palette sheet has no pixel bits: its row is expanded through the colour table first.
      const uint32_t* src = nullptr;
      if (bits != nullptr) {
        src = bits + start;
      } else {
        expanded.resize(static_cast<size_t>(w));
        for (int i = 0; i < w; ++i) expanded[static_cast<size_t>(i)] = glyphs.colourTable[glyphs.colourIndices[start + i]];
        src = expanded.data();
      }
      uint32_t* out = pixels + static_cast<ptrdiff_t>(destRect.y + row) * dest.width + destRect.x;
      blendRow(out, src, w, ca, cr, cg, cb);
    }
  }
  dest.MarkBitsChanged();
  return true;
}

}  // namespace Gleam
