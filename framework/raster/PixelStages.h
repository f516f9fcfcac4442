#pragma once
// The pixel stages of the span walkers: texel fetch (nearest and bilinear), modulation by the
// drawing colour and the vertex colours, the skip and opaque thresholds, and the write or blend
// into each destination format. Every walker is one instantiation, so no pixel loop tests a
// feature at run time.
#include <cstdint>

#include "framework/raster/SpanWalk.h"
#include "framework/raster/TriangleRecords.h"

namespace Gleam::raster {

// Each channel of an 0x??RRGGBB colour times its own 8-bit factor, >> 8; the alpha byte is dropped.
[[gnu::always_inline]] inline uint32_t Modulate(uint32_t c, uint32_t fr, uint32_t fg, uint32_t fb) {
  return ((((c & 0xFF0000u) * fr) >> 8) & 0xFF0000u) | ((((c & 0xFF00u) * fg) >> 8) & 0xFF00u) |
         ((((c & 0xFFu) * fb) >> 8) & 0xFFu);
}

// Red, green and blue times one factor, red and blue together in one multiply.
[[gnu::always_inline]] inline uint32_t ScaleRgb(uint32_t c, uint32_t k) {
  return ((((c & 0xFF00FFu) * k) >> 8) & 0xFF00FFu) | ((((c & 0xFF00u) * k) >> 8) & 0xFF00u);
}

// Nearest texel; an index at or past the texel count reads as transparent black. A u at or past
// the width reads on into the next row.
[[gnu::always_inline]] inline uint32_t NearestTexel(const TriangleTexture& texture, uint32_t u, uint32_t v) {
  const uint32_t index = static_cast<uint32_t>(texture.width) * (v >> 16) + (u >> 16);
  return index < texture.texelCount ? texture.texels[index] : 0u;
}

// The bilinear sample: four texels weighted by their distance and their own alpha, the colour
// premultiplied, the alpha byte the sum of the weights (at most 254). Texel centres lie half a
// texel into each cell; neighbours are addressed through the whole texel array, so the right
// neighbour of a row's last texel is the next row's first and out-of-array texels weigh nothing.
[[gnu::always_inline]] inline uint32_t BilinearSample(const TriangleTexture& texture, uint32_t u, uint32_t v) {
  const int32_t us = static_cast<int32_t>(u - 0x8000u);
  const int32_t vs = static_cast<int32_t>(v - 0x8000u);
  const int32_t uFloor = FixedFloor(us);
  const int32_t vFloor = FixedFloor(vs);
  const uint32_t width = static_cast<uint32_t>(texture.width);
  const uint32_t index = width * static_cast<uint32_t>(vFloor >> 16) + static_cast<uint32_t>(uFloor >> 16);
  auto fetch = [&](uint32_t i) { return i < texture.texelCount ? texture.texels[i] : 0u; };
  const uint32_t t00 = fetch(index);
  const uint32_t t10 = fetch(index + 1);
  const uint32_t t01 = fetch(index + width);
  const uint32_t t11 = fetch(index + width + 1);
  // Odd fractions: no weight is zero and no product below reaches 2^32.
  const uint32_t fu = (static_cast<uint32_t>(us - uFloor) & 0xFFFEu) + 1;
  const uint32_t fv = (static_cast<uint32_t>(vs - vFloor) & 0xFFFEu) + 1;
  const uint32_t w00 = ((t00 >> 24) * (((0x10000u - fu) * (0x10000u - fv)) >> 16)) >> 16;
  const uint32_t w10 = ((t10 >> 24) * ((fu * (0x10000u - fv)) >> 16)) >> 16;
  const uint32_t w01 = ((t01 >> 24) * (((0x10000u - fu) * fv) >> 16)) >> 16;
  const uint32_t w11 = ((t11 >> 24) * ((fu * fv) >> 16)) >> 16;
  auto sum = [&](uint32_t mask) {
    return (((t00 & mask) * w00 + (t10 & mask) * w10 + (t01 & mask) * w01 + (t11 & mask) * w11) >> 8) & mask;
  };
  return (w00 + w10 + w01 + w11) << 24 | sum(0xFF0000u) | sum(0xFF00u) | sum(0xFFu);
}

// Opaque 32-bit destinations (0x888): every pixel written gets alpha 0xFF; the destination's
// alpha byte is never read.
struct Dest888 {
  using Pixel = uint32_t;
  [[gnu::always_inline]] static void Opaque(Pixel* p, uint32_t rgb) { *p = rgb | 0xFF000000u; }
  // A straight colour scaled by a over the destination scaled by 255 - a.
  [[gnu::always_inline]] static void Straight(Pixel* p, uint32_t rgb, uint32_t a) {
    *p = (ScaleRgb(rgb, a) + ScaleRgb(*p, 255 - a)) | 0xFF000000u;
  }
  // A colour that already carries its alpha, added to the destination scaled by 255 - a.
  [[gnu::always_inline]] static void Premultiplied(Pixel* p, uint32_t rgb, uint32_t a) {
    *p = ((rgb & 0xFFFFFFu) + ScaleRgb(*p, 255 - a)) | 0xFF000000u;
  }
};

// 32-bit destinations that keep alpha (0x8888): the "over" operation with the destination's
// alpha, un-premultiplied again by one division per channel.
struct Dest8888 {
  using Pixel = uint32_t;
  [[gnu::always_inline]] static void Opaque(Pixel* p, uint32_t rgb) { *p = rgb | 0xFF000000u; }
  [[gnu::always_inline]] static void Straight(Pixel* p, uint32_t rgb, uint32_t s) {
    Over(p, ((((rgb >> 16) & 0xFF) * s) >> 8) << 16 | ((((rgb >> 8) & 0xFF) * s) >> 8) << 8 | (((rgb & 0xFF) * s) >> 8),
         s);
  }
  [[gnu::always_inline]] static void Premultiplied(Pixel* p, uint32_t rgb, uint32_t s) {
    Over(p, rgb & 0xFFFFFFu, s);
  }
  [[gnu::always_inline]] static void Over(Pixel* p, uint32_t premultiplied, uint32_t s) {
    const uint32_t d = *p;
    const uint32_t da = d >> 24;
    const uint32_t k = ((256 - s) * (256 - da)) >> 8;
    const uint32_t combined = 256 - k;
    if (combined == 0) {
      *p = 0;
      return;
    }
    auto channel = [&](int shift) {
      const uint32_t dc = (d >> shift) & 0xFF;
      const uint32_t pc = (premultiplied >> shift) & 0xFF;
      return (((256 - s) * ((dc * da) >> 8) + 256 * pc) / combined) & 0xFF;
    };
    *p = (combined - 1) << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
  }
};

// What modulates a textured walker's colour: nothing, the drawing colour, the vertex colours or
// both (the drawing colour entering once, per pixel).
enum class Tint { None, Global, Vertex, VertexGlobal };

struct Factors {
  uint32_t k, r, g, b;
};

template <Tint kTint>
[[gnu::always_inline]] inline Factors FactorsOf(const TriangleColor& c, const Interpolants& iv) {
  if constexpr (kTint == Tint::Global) {
    return {static_cast<uint32_t>(c.alpha), static_cast<uint32_t>(c.red), static_cast<uint32_t>(c.green),
            static_cast<uint32_t>(c.blue)};
  } else if constexpr (kTint == Tint::Vertex) {
    return {iv.a >> 16, iv.r >> 16, iv.g >> 16, iv.b >> 16};
  } else {
    return {(static_cast<uint32_t>(c.alpha) * iv.a) >> 24, (static_cast<uint32_t>(c.red) * iv.r) >> 24,
            (static_cast<uint32_t>(c.green) * iv.g) >> 24, (static_cast<uint32_t>(c.blue) * iv.b) >> 24};
  }
}

// The textured pixel stage of every format. Nearest-texel walkers keep the colour straight and
// scale it by alpha in the blend; linear-blend walkers work on the premultiplied sample.
template <typename Dest, bool kLinear, bool kTextureAlpha, Tint kTint>
struct TexturedStage {
  // Copies, not references: see WalkTriangle.
  TriangleTexture texture;
  TriangleColor colour;

  [[gnu::always_inline]] void operator()(typename Dest::Pixel* p, const Interpolants& iv) const {
    const uint32_t s = kLinear ? BilinearSample(texture, iv.u, iv.v) : NearestTexel(texture, iv.u, iv.v);
    const uint32_t sa = s >> 24;
    if (kTextureAlpha && sa <= 8) return;
    if constexpr (kTint == Tint::None) {
      if (!kTextureAlpha || sa >= 240) {
        Dest::Opaque(p, s & 0xFFFFFFu);
      } else if constexpr (kLinear) {
        Dest::Premultiplied(p, s, sa);
      } else {
        Dest::Straight(p, s, sa);
      }
    } else {
      const Factors f = FactorsOf<kTint>(colour, iv);
      const uint32_t a = ((kTextureAlpha ? sa : 255u) * f.k) >> 8;
      uint32_t c = Modulate(s, f.r, f.g, f.b);
      if constexpr (kLinear) c = ScaleRgb(c, f.k);
      if (a >= 240) {
        Dest::Opaque(p, c);
      } else if constexpr (kLinear) {
        Dest::Premultiplied(p, c, a);
      } else {
        Dest::Straight(p, c, a);
      }
    }
  }
};

// Gouraud-shaded pixels: above 240.0 written opaque, 8.0 or less left alone, blended between.
template <typename Dest>
struct VertexColourStage {
  [[gnu::always_inline]] void operator()(typename Dest::Pixel* p, const Interpolants& iv) const {
    if (iv.a <= 0x80000u) return;
    const uint32_t rgb = (iv.r & 0xFF0000u) | ((iv.g >> 8) & 0xFF00u) | ((iv.b >> 16) & 0xFFu);
    if (iv.a > 0xF00000u) {
      Dest::Opaque(p, rgb);
    } else {
      Dest::Straight(p, rgb, iv.a >> 16);
    }
  }
};

template <typename Dest, bool kLinear, bool kTextureAlpha, Tint kTint>
void TexturedWalker(const FixedTriangleVertex* vertices, void* pixels, uint32_t pitch, const TriangleTexture* texture,
                    const TriangleColor* colour, const TriangleClip* clip) {
  constexpr Carry kCarry = kTint == Tint::Vertex || kTint == Tint::VertexGlobal ? Carry::ColourTexel : Carry::Texel;
  const TexturedStage<Dest, kLinear, kTextureAlpha, kTint> stage{*texture, *colour};
  WalkTriangle<typename Dest::Pixel, kCarry>(vertices, pixels, pitch, *clip, stage);
}

template <typename Dest, bool kGlobal>
void VertexColourWalker(const FixedTriangleVertex* vertices, void* pixels, uint32_t pitch,
                        const TriangleTexture* /*texture*/, const TriangleColor* colour, const TriangleClip* clip) {
  if constexpr (kGlobal) {
    // The drawing colour scales the walker's own copies once, so every triangle of a fan sees
    // the caller's records unchanged.
    FixedTriangleVertex copies[3] = {vertices[0], vertices[1], vertices[2]};
    for (FixedTriangleVertex& v : copies) {
      v.alpha = static_cast<int32_t>((static_cast<uint32_t>(v.alpha) * static_cast<uint32_t>(colour->alpha)) >> 8);
      v.red = static_cast<int32_t>((static_cast<uint32_t>(v.red) * static_cast<uint32_t>(colour->red)) >> 8);
      v.green = static_cast<int32_t>((static_cast<uint32_t>(v.green) * static_cast<uint32_t>(colour->green)) >> 8);
      v.blue = static_cast<int32_t>((static_cast<uint32_t>(v.blue) * static_cast<uint32_t>(colour->blue)) >> 8);
    }
    WalkTriangle<typename Dest::Pixel, Carry::Colour>(copies, pixels, pitch, *clip, VertexColourStage<Dest>{});
  } else {
    WalkTriangle<typename Dest::Pixel, Carry::Colour>(vertices, pixels, pitch, *clip, VertexColourStage<Dest>{});
  }
}

}  // namespace Gleam::raster
