// Plain, mirrored and additive copies of one image into a memory image, drawn in software.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SoftwareBlend.h"

#pragma GCC diagnostic ignored "-Wpsabi"

namespace Gleam {

namespace {

using blend::DivideByChannel;
using blend::V4;
using blend::Vec16;
using blend::Vec4;

// The rows of a source, through its palette when it has one; a palette row is expanded once
// into a buffer so that every loop below reads plain pixels.
class SourceRows {
 public:
  explicit SourceRows(MemoryImage& source) : width_(source.width) {
    if (source.colourTable) {
      table_ = source.colourTable.get();
      indices_ = source.colourIndices.get();
    } else {
      bits_ = source.GetBits();
    }
  }

  const uint32_t* Row(int x, int y, int count) {
    const ptrdiff_t start = static_cast<ptrdiff_t>(y) * width_ + x;
    if (bits_ != nullptr) {
      return bits_ + start;
    }
    buffer_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      buffer_[static_cast<size_t>(i)] = table_[indices_[start + i]];
    }
    return buffer_.data();
  }

 private:
  int width_;
  const uint32_t* bits_ = nullptr;
  const uint32_t* table_ = nullptr;
  const uint8_t* indices_ = nullptr;
  std::vector<uint32_t> buffer_;
};

// A source pixel of partial alpha a over an opaque destination pixel. Red and blue share one
// 32-bit product, and the bits that red's product leaves below bit 16 take part in the sum.
inline uint32_t BlendOverOpaque(uint32_t d, uint32_t s) {
  const uint32_t a = s >> 24;
  return 0xFF000000u | ((((d & 0xFF00FF) * (256 - a) >> 8) + (s & 0xFF00FF) * a / 256) & 0xFF00FF) |
         ((((d & 0xFF00) * (256 - a) >> 8) + ((s & 0xFF00) * a >> 8)) & 0xFF00);
}

// BlendOverOpaque for a vector of pixels. With kSelect, lanes of alpha 255 take the source
// unchanged and lanes of alpha 0 keep the destination, exactly as the run walk treats them.
template <typename V, bool kSelect>
[[gnu::always_inline]] inline typename V::U32 BlendOverOpaqueN(typename V::U32 d, typename V::U32 s) {
  using U = typename V::U32;
  const U a2 = V::AlphaPairs(s);
  const U keep2 = 0x01000100u - a2;
  const U redBlue = ((V::Mul16(d & 0xFF00FF, keep2) >> 8) + (V::Mul16(s & 0xFF00FF, a2) >> 8)) & 0xFF00FF;
  const U green = (V::Mul16((d >> 8) & 0xFF, keep2) + V::Mul16((s >> 8) & 0xFF, a2)) & 0xFF00;
  const U mixed = redBlue | green | 0xFF000000u;
  if constexpr (!kSelect) {
    return mixed;
  } else {
    const U a = s >> 24;
    const U opaque = V::Mask(a, 255);
    const U clear = V::Mask(a, 0);
    return (s & opaque) | (d & clear) | (mixed & ~(opaque | clear));
  }
}

inline V4 Reverse4(V4 v) { return GLEAM_SHUFFLE(v, 3, 2, 1, 0); }

// The alpha class of a block of pixels starting at i when one run covers it whole (0, 255, or
// 1 for partial alpha throughout), else kMixed. The run byte of the block's first pixel counts
// the pixels left in its run, so one look answers.
constexpr int kMixed = -1;

[[gnu::always_inline]] inline int BlockClass(const uint8_t* runs, const uint32_t* alphas, int i, int length) {
  if (runs[i] < length) {
    return kMixed;
  }
  const uint32_t a = alphas[i] >> 24;
  return a == 0 || a == 255 ? static_cast<int>(a) : 1;
}

inline uint32_t BlendOrCopy(uint32_t d, uint32_t s) {
  const uint32_t a = s >> 24;
  return a == 255 ? s : a == 0 ? d : BlendOverOpaque(d, s);
}

// The fast path over an opaque destination, by the source's alpha runs: a block inside one run
// is copied, skipped or blended after a single test; a block across runs is blended lane by lane.
// The blocks in between start on cache-line boundaries of the destination.
GLEAM_PIXEL_LOOP void FastRow(uint32_t* dest, const uint32_t* src, const uint8_t* runs, int count) {
  if (count < Vec16::kPixels) {
    for (int i = 0; i < count; ++i) {
      dest[i] = BlendOrCopy(dest[i], src[i]);
    }
    return;
  }
  // The first and last sixteen pixels are worked out from the pixels as they were and stored
  // after the aligned blocks in between, which they may overlap with the same values.
  const int end = count - Vec16::kPixels;
  const Vec16::U32 first = BlendOverOpaqueN<Vec16, true>(Vec16::Load(dest), Vec16::Load(src));
  const Vec16::U32 last = BlendOverOpaqueN<Vec16, true>(Vec16::Load(dest + end), Vec16::Load(src + end));
  for (int i = blend::PixelsToAlignment(dest); i <= end; i += Vec16::kPixels) {
    const int cls = BlockClass(runs, src, i, Vec16::kPixels);
    if (cls == 0) {
      continue;
    }
    if (cls == 255) {
      Vec16::Store(dest + i, Vec16::Load(src + i));
    } else if (cls == 1) {
      Vec16::Store(dest + i, BlendOverOpaqueN<Vec16, false>(Vec16::Load(dest + i), Vec16::Load(src + i)));
    } else {
      Vec16::Store(dest + i, BlendOverOpaqueN<Vec16, true>(Vec16::Load(dest + i), Vec16::Load(src + i)));
    }
  }
  Vec16::Store(dest, first);
  Vec16::Store(dest + end, last);
}

// The same written right to left from destRight while the source is read left to right.
void FastRowMirrored(uint32_t* destRight, const uint32_t* src, int count) {
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    uint32_t* d = destRight - i - 3;
    Vec4::Store(d, BlendOverOpaqueN<Vec4, true>(Vec4::Load(d), Reverse4(Vec4::Load(src + i))));
  }
  for (; i < count; ++i) {
    const uint32_t s = src[i];
    const uint32_t a = s >> 24;
    uint32_t& d = *(destRight - i);
    d = a == 255 ? s : a == 0 ? d : BlendOverOpaque(d, s);
  }
}

enum class Tint { White, Grey, Other };

// One source pixel of effective alpha e over any destination pixel, tinted or not.
template <Tint kind>
inline uint32_t BlendPixel(uint32_t d, uint32_t s, uint32_t e, uint32_t cr, uint32_t cg, uint32_t cb) {
  const uint32_t da = d >> 24;
  uint32_t na;
  uint32_t w;
  if (da == 255) {
    // The weight of an opaque destination needs no division: na = 255 and w = e.
    na = 255;
    w = e;
  } else {
    na = (255 - da) * e / 255 + da;
    w = DivideByChannel(e * 255, na);
  }
  const uint32_t v = 256 - w;
  uint32_t colour;
  if constexpr (kind == Tint::White) {
    colour = ((((d & 0xFF00FF) * v >> 8) + (s & 0xFF00FF) * w / 256) & 0xFF00FF) |
             ((((w * ((s >> 8) & 0xFF) + v * ((d >> 8) & 0xFF)) >> 8) & 0xFF) << 8);
  } else if constexpr (kind == Tint::Grey) {
    colour = ((((d & 0xFF00FF) * v >> 8) + (((((s & 0xFF00FF) * cr) >> 8) & 0xFF00FF) * w >> 8)) & 0xFF00FF) |
             ((((d & 0xFF00) * v >> 8) + ((s & 0xFF00) * cr * w >> 16)) & 0xFF00);
  } else {
    const uint32_t red = (((d & 0xFF0000) * v >> 8) + (((s & 0xFF0000) * w >> 8) * cr >> 8)) & 0xFF0000;
    const uint32_t blue = ((d & 0xFF) * v >> 8) + (s & 0xFF) * w * cb / 65536;
    const uint32_t green = (((d & 0xFF00) * v >> 8) + ((s & 0xFF00) * w * cg >> 16)) & 0xFF00;
    colour = red | green | blue;
  }
  return na << 24 | colour;
}

// The general path: any destination, any tint. Pixels of effective alpha 0 are skipped.
template <Tint kind>
void BlendRow(uint32_t* dest, int destStep, const uint32_t* src, int count, const Color& tint) {
  const auto ca = static_cast<uint32_t>(tint.alpha);
  const auto cr = static_cast<uint32_t>(tint.red);
  const auto cg = static_cast<uint32_t>(tint.green);
  const auto cb = static_cast<uint32_t>(tint.blue);
  for (int i = 0; i < count; ++i, dest += destStep) {
    const uint32_t s = src[i];
    const uint32_t e = kind == Tint::White ? s >> 24 : (s >> 24) * ca / 255;
    if (e != 0) {
      *dest = BlendPixel<kind>(*dest, s, e, cr, cg, cb);
    }
  }
}

void NormalBlit(MemoryImage& dest, MemoryImage& source, const Rect& destRect, const Rect& sourceRect,
                const Color& tint, bool mirrored) {
  uint32_t* pixels = dest.GetBits();
  SourceRows rows(source);
  const int w = destRect.width;
  const bool fast = !dest.hasAlpha && !dest.hasTransparency && tint == Color::White;
  const uint8_t* runs = fast && !mirrored ? source.BuildAlphaRunLengths() : nullptr;
  const Tint kind = tint == Color::White                                     ? Tint::White
                    : tint.red == tint.green && tint.green == tint.blue ? Tint::Grey
                                                                            : Tint::Other;
  for (int row = 0; row < destRect.height; ++row) {
    const int sy = sourceRect.y + row;
    const uint32_t* src = rows.Row(sourceRect.x, sy, w);
    uint32_t* left = pixels + static_cast<ptrdiff_t>(destRect.y + row) * dest.width + destRect.x;
    uint32_t* start = mirrored ? left + w - 1 : left;
    const int step = mirrored ? -1 : 1;
    if (fast) {
      if (mirrored) {
        FastRowMirrored(start, src, w);
      } else {
        FastRow(start, src, runs + static_cast<ptrdiff_t>(sy) * source.width + sourceRect.x, w);
      }
    } else if (kind == Tint::White) {
      BlendRow<Tint::White>(start, step, src, w, tint);
    } else if (kind == Tint::Grey) {
      BlendRow<Tint::Grey>(start, step, src, w, tint);
    } else {
      BlendRow<Tint::Other>(start, step, src, w, tint);
    }
  }
}

// Adds (s · sa) >> 8 per colour channel with saturation; the destination keeps its alpha.
template <typename V>
[[gnu::always_inline]] inline typename V::U32 AddWeightedN(typename V::U32 d, typename V::U32 s) {
  const typename V::U32 a2 = V::AlphaPairs(s);
  const typename V::U32 redBlue = (V::Mul16(s & 0xFF00FF, a2) >> 8) & 0xFF00FF;
  const typename V::U32 green = V::Mul16((s >> 8) & 0xFF, a2) & 0xFF00;
  return V::AddSaturate(d, redBlue | green);
}

template <typename V>
[[gnu::always_inline]] inline typename V::U32 AddWholeN(typename V::U32 d, typename V::U32 s) {
  return V::AddSaturate(d, s & 0xFFFFFF);
}

inline uint32_t AddWeighted(uint32_t d, uint32_t s) { return AddWeightedN<Vec4>(V4{d, 0, 0, 0}, V4{s, 0, 0, 0})[0]; }

inline uint32_t AddWhole(uint32_t d, uint32_t s) { return AddWholeN<Vec4>(V4{d, 0, 0, 0}, V4{s, 0, 0, 0})[0]; }

// Adds a run of source pixels to the destination, left to right.
template <bool kWeighted>
[[gnu::always_inline]] inline void AddRun(uint32_t* dest, const uint32_t* src, int count) {
  int i = 0;
  for (const int head = std::min(count, blend::PixelsToAlignment(dest)); i < head; ++i) {
    dest[i] = kWeighted ? AddWeighted(dest[i], src[i]) : AddWhole(dest[i], src[i]);
  }
  for (; i + Vec16::kPixels <= count; i += Vec16::kPixels) {
    const Vec16::U32 d = Vec16::Load(dest + i);
    const Vec16::U32 s = Vec16::Load(src + i);
    Vec16::Store(dest + i, kWeighted ? AddWeightedN<Vec16>(d, s) : AddWholeN<Vec16>(d, s));
  }
  for (; i + 4 <= count; i += 4) {
    const V4 d = Vec4::Load(dest + i);
    const V4 s = Vec4::Load(src + i);
    Vec4::Store(dest + i, kWeighted ? AddWeightedN<Vec4>(d, s) : AddWholeN<Vec4>(d, s));
  }
  for (; i < count; ++i) {
    dest[i] = kWeighted ? AddWeighted(dest[i], src[i]) : AddWhole(dest[i], src[i]);
  }
}

// Adds the source's weighed channels (its additive addends). The top byte of an addend, which
// the add leaves out, counts the pixels from it on that add nothing (a transparent or black
// stretch of the source), so a block inside such a stretch is skipped and its destination cache
// lines are not written.
GLEAM_PIXEL_LOOP void AddRowWeighted(uint32_t* dest, const uint32_t* addends, int count) {
  if (count < Vec16::kPixels) {
    for (int i = 0; i < count; ++i) {
      dest[i] = AddWhole(dest[i], addends[i]);
    }
    return;
  }
  // The first and last sixteen pixels are worked out from the pixels as they were and stored
  // after the aligned blocks in between, which they may overlap with the same values.
  const int end = count - Vec16::kPixels;
  const Vec16::U32 first = AddWholeN<Vec16>(Vec16::Load(dest), Vec16::Load(addends));
  const Vec16::U32 last = AddWholeN<Vec16>(Vec16::Load(dest + end), Vec16::Load(addends + end));
  for (int i = blend::PixelsToAlignment(dest); i <= end; i += Vec16::kPixels) {
    if ((addends[i] >> 24) < static_cast<uint32_t>(Vec16::kPixels)) {
      Vec16::Store(dest + i, AddWholeN<Vec16>(Vec16::Load(dest + i), Vec16::Load(addends + i)));
    }
  }
  Vec16::Store(dest, first);
  Vec16::Store(dest + end, last);
}

GLEAM_PIXEL_LOOP void WeighChannels(uint32_t* out, const uint32_t* src, size_t count) {
  size_t i = 0;
  for (; i + Vec16::kPixels <= count; i += Vec16::kPixels) {
    Vec16::Store(out + i, AddWeightedN<Vec16>(Vec16::U32{}, Vec16::Load(src + i)));
  }
  for (; i < count; ++i) {
    out[i] = AddWeighted(0, src[i]);
  }
}

// The source's addends for the current picture, made when the picture has changed since.
const uint32_t* AdditiveAddends(MemoryImage& source) {
  if (!source.additiveAddends || source.additiveAddendsChange != source.changeCount) {
    const size_t count = static_cast<size_t>(source.width) * static_cast<size_t>(source.height);
    const uint32_t* pixels = source.GetBits();
    source.additiveAddends = std::make_unique_for_overwrite<uint32_t[]>(count);
    uint32_t* values = source.additiveAddends.get();
    WeighChannels(values, pixels, count);
    for (int y = 0; y < source.height; ++y) {
      uint32_t* row = values + static_cast<size_t>(y) * static_cast<size_t>(source.width);
      uint32_t idle = 0;
      for (int x = source.width - 1; x >= 0; --x) {
        idle = row[x] == 0 ? std::min(idle + 1, 255u) : 0;
        row[x] |= idle << 24;
      }
    }
    source.additiveAddendsChange = source.changeCount;
  }
  return source.additiveAddends.get();
}

GLEAM_PIXEL_LOOP void AddRowWeighedAsItGoes(uint32_t* dest, const uint32_t* src, int count) {
  AddRun<true>(dest, src, count);
}

GLEAM_PIXEL_LOOP void AddRowWhole(uint32_t* dest, const uint32_t* src, int count) { AddRun<false>(dest, src, count); }

// The additive row with white tint written right to left from destRight.
void AddRowMirrored(uint32_t* destRight, const uint32_t* src, int count, bool weighted) {
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    uint32_t* d = destRight - i - 3;
    const V4 s = Reverse4(Vec4::Load(src + i));
    Vec4::Store(d, weighted ? AddWeightedN<Vec4>(Vec4::Load(d), s) : AddWholeN<Vec4>(Vec4::Load(d), s));
  }
  for (; i < count; ++i) {
    uint32_t& d = *(destRight - i);
    d = weighted ? AddWeighted(d, src[i]) : AddWhole(d, src[i]);
  }
}

// Every other additive case, channel by channel through the table.
void AddRowTable(uint32_t* dest, int destStep, const uint32_t* src, int count, const Color& tint, bool weighted,
                 const uint8_t* add) {
  const bool white = tint == Color::White;
  const auto ca = static_cast<uint32_t>(tint.alpha);
  const uint32_t kr = ca * static_cast<uint32_t>(tint.red) / 255;
  const uint32_t kg = ca * static_cast<uint32_t>(tint.green) / 255;
  const uint32_t kb = ca * static_cast<uint32_t>(tint.blue) / 255;
  for (int i = 0; i < count; ++i, dest += destStep) {
    const uint32_t s = src[i];
    const uint32_t d = *dest;
    const uint32_t sa = s >> 24;
    const uint32_t sr = (s >> 16) & 0xFF;
    const uint32_t sg = (s >> 8) & 0xFF;
    const uint32_t sb = s & 0xFF;
    uint32_t r;
    uint32_t g;
    uint32_t b;
    if (white) {
      r = weighted ? sr * sa / 256 : sr;
      g = weighted ? sg * sa / 256 : sg;
      b = weighted ? sb * sa / 256 : sb;
    } else if (weighted) {
      // Red and green are one product, blue two steps: they may differ by one, and must.
      r = sr * kr * sa / 65536;
      g = sg * kg * sa / 65536;
      b = (sb * kb / 256) * sa / 256;
    } else {
      r = sr * kr / 256;
      g = sg * kg / 256;
      b = sb * kb / 256;
    }
    *dest = (d & 0xFF000000u) | static_cast<uint32_t>(add[((d >> 16) & 0xFF) + r]) << 16 |
            static_cast<uint32_t>(add[((d >> 8) & 0xFF) + g]) << 8 | add[(d & 0xFF) + b];
  }
}

void AdditiveBlit(MemoryImage& dest, MemoryImage& source, const Rect& destRect, const Rect& sourceRect,
                  const Color& tint, bool mirrored) {
  uint32_t* pixels = dest.GetBits();
  // The source's flags as they stand: a caller may have set them to have its alpha ignored.
  const bool weighted = source.hasAlpha;
  const uint8_t* add = blend::SaturatingAddTableOf(dest);
  const bool vector = tint == Color::White && blend::IsPlainSaturatingAdd(add);
  // A palette source is not turned into pixels for its addends; it weighs each row as it goes.
  const bool runWise = vector && weighted && !mirrored && !source.colourTable;
  const uint32_t* addends = runWise ? AdditiveAddends(source) : nullptr;
  SourceRows rows(source);
  const int w = destRect.width;
  for (int row = 0; row < destRect.height; ++row) {
    const int sy = sourceRect.y + row;
    const uint32_t* src = rows.Row(sourceRect.x, sy, w);
    uint32_t* left = pixels + static_cast<ptrdiff_t>(destRect.y + row) * dest.width + destRect.x;
    uint32_t* start = mirrored ? left + w - 1 : left;
    const int step = mirrored ? -1 : 1;
    if (vector && mirrored) {
      AddRowMirrored(start, src, w, weighted);
    } else if (runWise) {
      const ptrdiff_t offset = static_cast<ptrdiff_t>(sy) * source.width + sourceRect.x;
      AddRowWeighted(start, addends + offset, w);
    } else if (vector && weighted) {
      AddRowWeighedAsItGoes(start, src, w);
    } else if (vector) {
      AddRowWhole(start, src, w);
    } else {
      AddRowTable(start, step, src, w, tint, weighted, add);
    }
  }
}

// Both blits: resolve the atlas window, clip to both images, and draw by mode; multiply and
// unknown modes draw nothing.
void Blit(MemoryImage& dest, Image* source, int x, int y, const Rect& sourceRect, const Color& tint, int drawMode,
          bool mirrored) {
  Rect sourceArea = sourceRect;
  auto* memorySource = dynamic_cast<MemoryImage*>(Image::ResolveAtlasSource(source, sourceArea));
  if (memorySource == nullptr || (drawMode != 0 && drawMode != 1)) {
    return;
  }
  // The source part must lie inside the source too; the context guarantees it, but a request
  // from elsewhere still must not read outside.
  const Rect sourceInside = sourceArea.Intersection(Rect(0, 0, memorySource->width, memorySource->height));
  const Rect wanted(x + sourceInside.x - sourceArea.x, y + sourceInside.y - sourceArea.y, sourceInside.width,
                    sourceInside.height);
  const Rect destRect = wanted.Intersection(Rect(0, 0, dest.width, dest.height));
  if (destRect.width > 0 && destRect.height > 0) {
    // The source moves by what the destination lost on its left and top, mirrored or not: the
    // context has already cut a mirrored request so that nothing is lost here.
    const Rect from(sourceInside.x + destRect.x - wanted.x, sourceInside.y + destRect.y - wanted.y, destRect.width,
                    destRect.height);
    if (drawMode == 0) {
      NormalBlit(dest, *memorySource, destRect, from, tint, mirrored);
    } else {
      AdditiveBlit(dest, *memorySource, destRect, from, tint, mirrored);
    }
  }
  dest.MarkBitsChanged();
}

}  // namespace

void MemoryImage::DrawImage(Image* source, int x, int y, const Rect& sourceRect, const Color& colour, int drawMode) {
  Blit(*this, source, x, y, sourceRect, colour, drawMode, false);
}

void MemoryImage::DrawImageMirrored(Image* source, int x, int y, const Rect& sourceRect, const Color& colour,
                                    int drawMode) {
  Blit(*this, source, x, y, sourceRect, colour, drawMode, true);
}

}  // namespace Gleam
