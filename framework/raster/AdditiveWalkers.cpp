/*
 * Turns five flags into template arguments, through ByTint and Nearest, and returns the matching
 * triangle walker as a function pointer. The chosen AdditiveWalker copies the texture and colour
 * records into an AdditiveStage and passes it to WalkTriangle. That calls the stage once for each
 * pixel it draws, to work out three addends and add them to the destination.
 */
#include "framework/raster/AdditiveWalkers.h"

#include <algorithm>

#include "framework/graphics/SoftwareBlend.h"
#include "framework/raster/PixelStages.h"
#include "framework/raster/SpanWalk.h"

namespace Gleam {

namespace {

using raster::Carry;
using raster::Interpolants;

// Each sum is clamped before it is shifted, so a bright channel can't carry into its neighbour:
// 200 + 100 gives 255.
[[gnu::always_inline]] inline uint32_t AddSaturated(uint32_t d, uint32_t r, uint32_t g, uint32_t b) {
  return (d & 0xFF000000u) | std::min<uint32_t>(((d >> 16) & 0xFF) + r, 255) << 16 |
         std::min<uint32_t>(((d >> 8) & 0xFF) + g, 255) << 8 | std::min<uint32_t>((d & 0xFF) + b, 255);
}

template <bool kTextured, bool kLinear, bool kVertex, bool kWhite, bool kWeighted>
struct AdditiveStage {
  // Copies, not references: see WalkTriangle.
  TriangleTexture texture;
  TriangleColor colour;

  [[gnu::always_inline]] void operator()(uint32_t* p, const Interpolants& iv) const {
    // The tint's channels times its alpha, with the vertex colour (alpha included) on top.
    uint32_t ca = static_cast<uint32_t>(colour.alpha);
    uint32_t cr = static_cast<uint32_t>(colour.red);
    uint32_t cg = static_cast<uint32_t>(colour.green);
    uint32_t cb = static_cast<uint32_t>(colour.blue);
    if constexpr (kVertex) {
      // The interpolants are held to 0xFFFFFF, so each factor is 0 to 255, and dividing by 255
      // lets a full factor leave the tint unchanged.
      ca = ca * (iv.a >> 16) / 255;
      cr = cr * (iv.r >> 16) / 255;
      cg = cg * (iv.g >> 16) / 255;
      cb = cb * (iv.b >> 16) / 255;
    }
    const uint32_t k[3] = {ca * cr / 255, ca * cg / 255, ca * cb / 255};
    uint32_t addend[3];
    if constexpr (!kTextured) {
      for (int ch = 0; ch < 3; ++ch) addend[ch] = k[ch];
    } else if constexpr (kLinear) {
      const uint32_t s = raster::BilinearSample(texture, iv.u, iv.v);
      for (int ch = 0; ch < 3; ++ch) {
        const uint32_t premultiplied = (s >> (16 - 8 * ch)) & 0xFF;
        // Even a full k would dim the sample, as 255 * 255 >> 8 is 254, so a white tint without
        // vertex colours adds it as it is, ignoring the tint's alpha too.
        addend[ch] = kWhite && !kVertex ? premultiplied : k[ch] * premultiplied >> 8;
      }
    } else {
      // Texel by texel as the additive blit adds a source pixel.
      const uint32_t s = raster::NearestTexel(texture, iv.u, iv.v);
      for (int ch = 0; ch < 3; ++ch)
        addend[ch] = blend::AdditiveAddend((s >> (16 - 8 * ch)) & 0xFF, s >> 24, k[ch], kWhite && !kVertex, kWeighted,
                                           ch == 2);
    }
    *p = AddSaturated(*p, addend[0], addend[1], addend[2]);
  }
};

template <bool kTextured, bool kLinear, bool kVertex, bool kWhite, bool kWeighted>
void AdditiveWalker(const FixedTriangleVertex* vertices, void* pixels, uint32_t pitch, const TriangleTexture* texture,
                    const TriangleColor* colour, const TriangleClip* clip) {
  constexpr Carry kCarry = kTextured ? (kVertex ? Carry::ColourTexel : Carry::Texel) : Carry::Colour;
  // Both records are copied even for an untextured draw, so neither pointer may be null.
  const AdditiveStage<kTextured, kLinear, kVertex, kWhite, kWeighted> stage{*texture, *colour};
  raster::WalkTriangle<uint32_t, kCarry>(vertices, pixels, pitch, *clip, stage);
}

template <bool kTextured, bool kLinear, bool kVertex, bool kWeighted = false>
TriangleSpanWalker ByTint(bool white) {
  return white ? &AdditiveWalker<kTextured, kLinear, kVertex, true, kWeighted>
               : &AdditiveWalker<kTextured, kLinear, kVertex, false, kWeighted>;
}

template <bool kVertex>
TriangleSpanWalker Nearest(bool white, bool weighted) {
  return weighted ? ByTint<true, false, kVertex, true>(white) : ByTint<true, false, kVertex, false>(white);
}

}  // namespace

// The result is null with neither texture nor vertex colours, so test it before calling.
TriangleSpanWalker AdditiveSpanWalker(bool textured, bool linearBlend, bool vertexColours, bool whiteTint,
                                      bool partialAlpha) {
  if (!textured) {
    // Without a texture only vertex colours bring light.
    return vertexColours ? ByTint<false, false, true>(whiteTint) : nullptr;
  }
  // partialAlpha plays no part here, because the bilinear sample is already weighted by each
  // texel's alpha.
  if (linearBlend) return vertexColours ? ByTint<true, true, true>(whiteTint) : ByTint<true, true, false>(whiteTint);
  return vertexColours ? Nearest<true>(whiteTint, partialAlpha) : Nearest<false>(whiteTint, partialAlpha);
}

}  // namespace Gleam
