// Plain, mirrored and additive copies of one image into a memory image, drawn in software.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SoftwareBlend.h"

#if GLEAM_HAS_VECTOR_LEVELS
#include <cpuid.h>
#endif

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

  int Width() const { return width_; }
  // The rows are the source's own pixels, one after another, not a palette row's expansion.
  bool InPlace() const { return bits_ != nullptr; }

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

template <typename V>
[[gnu::always_inline]] inline void BlendOverOpaqueInto(typename V::U32& out, const typename V::U32& d,
                                                       const typename V::U32& s) {
  out = BlendOverOpaqueN<V, false>(d, s);
}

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

// The run walk itself: the first pixel of each run decides for the whole run.
[[gnu::always_inline]] inline void FastRowPlain(uint32_t* dest, const uint32_t* src, const uint8_t* runs, int count) {
  for (int i = 0; i < count;) {
    const int length = std::min<int>(runs[i], count - i);
    const uint32_t a = src[i] >> 24;
    if (a == 255) {
      std::memcpy(dest + i, src + i, static_cast<size_t>(length) * sizeof(uint32_t));
    } else if (a != 0) {
      for (int k = i; k < i + length; ++k) {
        dest[k] = BlendOverOpaque(dest[k], src[k]);
      }
    }
    i += length;
  }
}

// The fast path over an opaque destination, by the source's alpha runs: a block inside one run
// is copied, skipped or blended after a single test, and a long opaque or transparent run is
// copied or passed over whole; a block across runs is blended lane by lane. The blocks in
// between start on cache-line boundaries of the destination.
template <typename V, bool kSelect>
[[gnu::always_inline]] inline void BlendLine(uint32_t* to, const uint32_t* dest, const uint32_t* src) {
  for (int k = 0; k < blend::kLinePixels; k += V::kPixels) {
    V::Store(to + k, BlendOverOpaqueN<V, kSelect>(V::Load(dest + k), V::Load(src + k)));
  }
}

template <typename V>
[[gnu::always_inline]] inline void FastRowVector(uint32_t* dest, const uint32_t* src, const uint8_t* runs,
                                                 int count) {
  constexpr int kLine = blend::kLinePixels;
  if (count < kLine) {
    for (int i = 0; i < count; ++i) {
      dest[i] = BlendOrCopy(dest[i], src[i]);
    }
    return;
  }
  // The first and last lines are worked out from the pixels as they were and stored after the
  // aligned lines in between, which they may overlap with the same values. A line that lies in
  // one opaque or transparent run does not depend on the destination: it is copied at once, or
  // left.
  const int end = count - kLine;
  const int headClass = BlockClass(runs, src, 0, kLine);
  const int tailClass = BlockClass(runs, src, end, kLine);
  const bool blendHead = headClass != 0 && headClass != 255;
  const bool blendTail = tailClass != 0 && tailClass != 255;
  uint32_t first[kLine];
  uint32_t last[kLine];
  if (blendHead) {
    BlendLine<V, true>(first, dest, src);
  } else if (headClass == 255) {
    std::memcpy(dest, src, sizeof first);
  }
  if (blendTail) {
    BlendLine<V, true>(last, dest + end, src + end);
  } else if (tailClass == 255) {
    std::memcpy(dest + end, src + end, sizeof last);
  }
  for (int i = blend::PixelsToAlignment<blend::Vec<64>>(dest); i <= end;) {
    const int cls = BlockClass(runs, src, i, kLine);
    if (cls == 0 || cls == 255) {
      // Whole lines of the run, up to the last line boundary; a run longer than its byte
      // can count goes on in the next one, so they are joined into one copy.
      int j = i;
      do {
        j += std::min<int>(runs[j], end + kLine - j) / kLine * kLine;
      } while (j <= end && BlockClass(runs, src, j, kLine) == cls);
      if (cls == 255) {
        std::memcpy(dest + i, src + i, static_cast<size_t>(j - i) * sizeof(uint32_t));
      }
      i = j;
      continue;
    }
    if (cls == 1) {
      BlendLine<V, false>(dest + i, dest + i, src + i);
    } else {
      BlendLine<V, true>(dest + i, dest + i, src + i);
    }
    i += kLine;
  }
  if (blendHead) std::memcpy(dest, first, sizeof first);
  if (blendTail) std::memcpy(dest + end, last, sizeof last);
}

// The fast path over a rectangle of rows, the run bytes lying as the source's pixels do. One call
// takes the whole picture, so that the constants and the level's choice are set up once per
// picture rather than once per row: level objects have short rows and many of them.
struct FastRect {
  uint32_t* dest;
  ptrdiff_t destPitch;
  const uint32_t* src;
  ptrdiff_t srcPitch;
  const uint8_t* runs;
  int width;
  int height;
};

[[gnu::always_inline]] inline void FastRectPlain(const FastRect& r) {
  for (int row = 0; row < r.height; ++row) {
    FastRowPlain(r.dest + row * r.destPitch, r.src + row * r.srcPitch, r.runs + row * r.srcPitch, r.width);
  }
}

template <typename V>
[[gnu::always_inline]] inline void FastRectVector(const FastRect& r) {
  for (int row = 0; row < r.height; ++row) {
    FastRowVector<V>(r.dest + row * r.destPitch, r.src + row * r.srcPitch, r.runs + row * r.srcPitch, r.width);
  }
}

GLEAM_VECTOR_VARIANTS(FastRectLines, FastRectPlain, FastRectVector, (const FastRect& r), (r));

#if GLEAM_HAS_VECTOR_LEVELS
// AVX-512 takes a row sixteen pixels at a time from its first pixel, whatever the alignment, and
// masks only its last, short block to the row's own pixels: nothing is blended twice or outside
// the row, as the lines of the narrower levels must, which costs most on the short rows of
// level objects. Each block's pixels class it (the run bytes would class it the same), and a
// block of mixed alphas is blended whole and its lanes chosen by alpha. Masked loads and stores
// cost several times a plain one on some processors, so the blocks inside the row use none.
GLEAM_TARGET_AVX512 void FastRectBlocks(const FastRect& r) {
  using V = blend::Vec<64>;
  const __m512i alphaBits = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
  // The vectors go to the blend by reference: clang refuses a wide vector passed by value between
  // a function built for AVX-512 and one built without, always-inlined or not.
  auto blend = [](__m512i d, __m512i s) GLEAM_TARGET_AVX512 {
    V::U32 mixed;
    const auto under = (V::U32)d, over = (V::U32)s;
    BlendOverOpaqueInto<V>(mixed, under, over);
    return reinterpret_cast<__m512i>(mixed);
  };
  const int whole = r.width / V::kPixels * V::kPixels;
  const auto tailLanes = static_cast<__mmask16>((1u << (r.width - whole)) - 1);
  for (int row = 0; row < r.height; ++row) {
    uint32_t* dest = r.dest + row * r.destPitch;
    const uint32_t* src = r.src + row * r.srcPitch;
    for (int i = 0; i < whole; i += V::kPixels) {
      const __m512i s = _mm512_loadu_si512(src + i);
      const __mmask16 clear = _mm512_testn_epi32_mask(s, alphaBits);
      if (clear == 0xFFFF) {
        continue;
      }
      const __mmask16 opaque = _mm512_cmpeq_epi32_mask(_mm512_and_si512(s, alphaBits), alphaBits);
      if (opaque == 0xFFFF) {
        _mm512_storeu_si512(dest + i, s);
        continue;
      }
      const __m512i d = _mm512_loadu_si512(dest + i);
      _mm512_storeu_si512(dest + i,
                          _mm512_mask_mov_epi32(_mm512_mask_mov_epi32(blend(d, s), opaque, s), clear, d));
    }
    if (tailLanes != 0) {
      const __m512i s = _mm512_maskz_loadu_epi32(tailLanes, src + whole);
      const __mmask16 shown = _mm512_mask_test_epi32_mask(tailLanes, s, alphaBits);
      const __mmask16 opaque = _mm512_mask_cmpeq_epi32_mask(shown, _mm512_and_si512(s, alphaBits), alphaBits);
      const __m512i d = _mm512_maskz_loadu_epi32(shown, dest + whole);
      _mm512_mask_storeu_epi32(dest + whole, shown, _mm512_mask_mov_epi32(blend(d, s), opaque, s));
    }
  }
  GLEAM_CLEAR_UPPER();
}

// The lines' levels, with the blocks in place of their AVX-512 level.
const blend::Variants<void (*)(const FastRect&)> FastRectVariants{FastRectLines.plain, FastRectLines.sse2,
                                                                  FastRectLines.avx2, &FastRectBlocks};
#else
const auto& FastRectVariants = FastRectLines;
#endif

// The fast path's blend without the run bytes: each pixel copied, kept or blended by its alpha.
[[gnu::always_inline]] inline void BlendOrCopyRowPlain(uint32_t* dest, const uint32_t* src, int count) {
  for (int i = 0; i < count; ++i) {
    dest[i] = BlendOrCopy(dest[i], src[i]);
  }
}

// A cache line at a time: one pair of tests finds a line of transparent pixels (passed over) or
// of opaque ones (copied), at every level.
template <typename V>
[[gnu::always_inline]] inline void BlendOrCopyRowVector(uint32_t* dest, const uint32_t* src, int count) {
  using U = typename V::U32;
  constexpr int kLine = blend::kLinePixels;
  constexpr int kVectors = kLine / V::kPixels;
  int i = 0;
  for (; i + kLine <= count; i += kLine) {
    U s[kVectors];
    U any = U{};
    U all = U{} + 0xFF000000u;
    for (int k = 0; k < kVectors; ++k) {
      s[k] = V::Load(src + i + k * V::kPixels);
      any |= s[k];
      all &= s[k];
    }
    if (!blend::AnyBitSet(any & 0xFF000000u)) {
      continue;
    }
    if (!blend::AnyBitSet(~all & 0xFF000000u)) {
      for (int k = 0; k < kVectors; ++k) {
        V::Store(dest + i + k * V::kPixels, s[k]);
      }
      continue;
    }
    for (int k = 0; k < kVectors; ++k) {
      V::Store(dest + i + k * V::kPixels, BlendOverOpaqueN<V, true>(V::Load(dest + i + k * V::kPixels), s[k]));
    }
  }
  for (; i + V::kPixels <= count; i += V::kPixels) {
    V::Store(dest + i, BlendOverOpaqueN<V, true>(V::Load(dest + i), V::Load(src + i)));
  }
  BlendOrCopyRowPlain(dest + i, src + i, count - i);
}

GLEAM_VECTOR_VARIANTS(BlendOrCopyRowVariants, BlendOrCopyRowPlain, BlendOrCopyRowVector,
                      (uint32_t * dest, const uint32_t* src, int count), (dest, src, count));

enum class Tint { White, Grey, Other };

// The tint's channels, as the formulas take them.
struct TintChannels {
  uint32_t ca;
  uint32_t cr;
  uint32_t cg;
  uint32_t cb;
};

// floor(sa · ca / 255) for every channel sa is the high half of sa · ceil(ca · 65536 / 255) when
// ca is below 255: one multiply in place of a product and a division.
constexpr uint32_t AlphaScale(uint32_t ca) { return (ca * 65536 + 254) / 255; }

constexpr bool AlphaScaleIsExact() {
  for (uint32_t ca = 0; ca < 255; ++ca) {
    for (uint32_t sa = 0; sa < 256; ++sa) {
      if ((sa * AlphaScale(ca)) >> 16 != sa * ca / 255) {
        return false;
      }
    }
  }
  return true;
}
static_assert(AlphaScaleIsExact());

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
[[gnu::always_inline]] inline void BlendRowPlain(uint32_t* dest, const uint32_t* src, int count, const TintChannels& tint) {
  for (int i = 0; i < count; ++i) {
    const uint32_t s = src[i];
    const uint32_t e = kind == Tint::White ? s >> 24 : (s >> 24) * tint.ca / 255;
    if (e != 0) {
      dest[i] = BlendPixel<kind>(dest[i], s, e, tint.cr, tint.cg, tint.cb);
    }
  }
}

// Two channels of a tinted blend over an opaque pixel, one in each 16-bit half: the destination's
// channels d, the source's s, the weights w and v = 256 - w, the tint's channels c, and a mask
// that keeps, per half, the low product's carry into the destination's term.
// Without kMasked the carry goes into both halves.
template <typename V, bool kMasked = true>
[[gnu::always_inline]] inline typename V::U32 BlendChannelPairs(typename V::U32 d, typename V::U32 s,
                                                                typename V::U32 w2, typename V::U32 v2,
                                                                typename V::U32 c2, typename V::U32 carry) {
  const typename V::U32 t = V::Mul16(s, w2);
  typename V::U32 low = V::ShiftRight16(V::Mul16(t, c2), 8);
  if constexpr (kMasked) {
    low &= carry;
  }
  return V::ShiftRight16(V::Mul16(d, v2) + low, 8) + V::MulHigh16(t, c2);
}

// The general path over sixteen opaque destination pixels at once. Over an opaque pixel na is
// 255 and w is e, so no division is left. Every product of two channel-sized values fits a
// 16-bit lane; a product of three is split at the middle factor's high byte, which keeps each
// part within 16 bits and sums to the same truncated value. A pixel of weight 0 comes out
// unchanged, so it needs no skipping.
template <typename V, Tint kind, bool kOpaqueTint = false>
[[gnu::always_inline]] inline typename V::U32 BlendOverOpaqueTinted(typename V::U32 d, typename V::U32 s,
                                                                    const TintChannels& tint,
                                                                    uint32_t alphaScale) {
  using U = typename V::U32;
  if constexpr (kind == Tint::White) {
    return BlendOverOpaqueN<V, false>(d, s);
  } else {
    // A tint of alpha 255 leaves the source's alpha as it is (sa · 255 / 255).
    const U e = kOpaqueTint ? s >> 24 : V::MulHigh16(s >> 24, U{} + alphaScale);
    const U w2 = e | e << 16;
    const U v2 = 0x01000100u - w2;
    if constexpr (kind == Tint::Grey) {
      const U cr2 = U{} + (tint.cr | tint.cr << 16);
      const U tinted = (V::Mul16(s & 0xFF00FF, cr2) >> 8) & 0xFF00FF;
      const U redBlue = ((V::Mul16(d & 0xFF00FF, v2) >> 8) + (V::Mul16(tinted, w2) >> 8)) & 0xFF00FF;
      const U t = V::Mul16((s >> 8) & 0xFF, cr2);
      const U green =
          (V::Mul16((d >> 8) & 0xFF, v2) + V::Mul16(t >> 8, w2) + (V::Mul16(t & 0xFF, w2) >> 8)) & 0xFF00;
      return 0xFF000000u | redBlue | green;
    } else {
      // Each channel apart, in the 16-bit halves of two vectors: blue and red in one, green
      // (and alpha, whose result is not used) in the other. Red and green come to
      // floor((256 · d · v + s · w · c) / 65536) and blue to floor(d · v / 256) + floor(s · w · c /
      // 65536); with t = s · w, the high half of t · c gives the second term and the low half's
      // top byte what it adds to the first.
      const U even = BlendChannelPairs<V>(d & 0xFF00FF, s & 0xFF00FF, w2, v2, U{} + (tint.cb | tint.cr << 16),
                                          U{} + 0xFFFF0000u);
      // Green with alpha above it: the tint's 0 there leaves the alpha half d · v / 256, which
      // the opaque alpha then covers.
      const U odd = BlendChannelPairs<V, false>(V::ShiftRight16(d, 8), V::ShiftRight16(s, 8), w2, v2,
                                                U{} + tint.cg, U{});
      return 0xFF000000u | even | odd << 8;
    }
  }
}

template <typename V, Tint kind, int kTintAlpha = -1>
[[gnu::always_inline]] inline void BlendRowVector(uint32_t* dest, const uint32_t* src, int count,
                                                  const TintChannels& tintRef) {
  using U = typename V::U32;
  if constexpr (kind != Tint::White && kTintAlpha < 0) {
    if (tintRef.ca == 255) {
      BlendRowVector<V, kind, 255>(dest, src, count, tintRef);
      return;
    }
  }
  constexpr bool kOpaqueTint = kTintAlpha == 255;
  constexpr int kLine = blend::kLinePixels;
  constexpr int kVectors = kLine / V::kPixels;
  // A copy the stores cannot alias, so that the tint's vectors are made once.
  const TintChannels tint = tintRef;
  const uint32_t alphaScale = kOpaqueTint ? 0 : AlphaScale(tint.ca);
  int i = 0;
  // A cache line at a time: one test finds a line of transparent source pixels (which leave the
  // destination as it is) and one whether the whole line of the destination is opaque.
  // The pixels are read again for the blend rather than kept: on the narrow levels, keeping
  // them would leave the blend too few registers.
  for (; i + kLine <= count; i += kLine) {
    U opaque = U{} + 0xFF000000u;
    U seen = U{};
    for (int k = 0; k < kVectors; ++k) {
      opaque &= V::Load(dest + i + k * V::kPixels);
      seen |= V::Load(src + i + k * V::kPixels);
    }
    if (!blend::AnyAlphaSet(seen)) {
      continue;
    }
    if (!blend::AllAlphasOpaque(opaque)) {
      BlendRowPlain<kind>(dest + i, src + i, kLine, tint);
      continue;
    }
    for (int k = 0; k < kVectors; ++k) {
      uint32_t* to = dest + i + k * V::kPixels;
      V::Store(to, BlendOverOpaqueTinted<V, kind, kOpaqueTint>(V::Load(to), V::Load(src + i + k * V::kPixels), tint,
                                                               alphaScale));
    }
  }
  for (; i + V::kPixels <= count; i += V::kPixels) {
    const U d = V::Load(dest + i);
    if (!blend::AllAlphasOpaque(d)) {
      BlendRowPlain<kind>(dest + i, src + i, V::kPixels, tint);
    } else {
      V::Store(dest + i, BlendOverOpaqueTinted<V, kind, kOpaqueTint>(d, V::Load(src + i), tint, alphaScale));
    }
  }
  BlendRowPlain<kind>(dest + i, src + i, count - i, tint);
}

GLEAM_VECTOR_VARIANTS(BlendRowWhite, BlendRowPlain<Tint::White>, BlendRowVector,
                      (uint32_t * dest, const uint32_t* src, int count, const TintChannels& tint),
                      (dest, src, count, tint), Tint::White);
GLEAM_VECTOR_VARIANTS(BlendRowGrey, BlendRowPlain<Tint::Grey>, BlendRowVector,
                      (uint32_t * dest, const uint32_t* src, int count, const TintChannels& tint),
                      (dest, src, count, tint), Tint::Grey);
GLEAM_VECTOR_VARIANTS(BlendRowOther, BlendRowPlain<Tint::Other>, BlendRowVector,
                      (uint32_t * dest, const uint32_t* src, int count, const TintChannels& tint),
                      (dest, src, count, tint), Tint::Other);

// A mirrored row is drawn from the source row read backwards into a scratch row, so that every
// loop above serves it.
const uint32_t* Reversed(const uint32_t* src, int count, std::vector<uint32_t>& scratch) {
  scratch.resize(static_cast<size_t>(count));
  std::reverse_copy(src, src + count, scratch.begin());
  return scratch.data();
}

bool ChannelsInRange(const Color& tint) {
  auto inRange = [](int32_t value) { return value >= 0 && value <= 255; };
  return inRange(tint.red) && inRange(tint.green) && inRange(tint.blue) && inRange(tint.alpha);
}

// Whether every pixel of the source is opaque, as its flags say when they were worked out from the
// pixels. Flags set by hand may hide an alpha that the run walk still honours.
bool EveryPixelOpaque(MemoryImage& source) {
  source.AnalyseBits();
  return !source.alphaFlagsForced && !source.hasAlpha && !source.hasTransparency;
}

// A picture without alpha over an opaque frame: its rows copied as they are, without the run
// walk, which would read the run bytes beside the pixels and stop at each row's ends. Where
// neither the picture's rows nor the frame's leave a gap between them (a background as wide as
// the frame), the rows are one block and one copy: the C library copies a few KiB (a row) in
// another way than a large block, and the large block's way is that of a plain copy of the
// picture. A picture drawn onto itself keeps to rows, top to bottom, as the walk takes them.
void CopyRows(uint32_t* dest, ptrdiff_t destPitch, SourceRows& rows, const Rect& sourceRect, bool ontoItself) {
  const int w = sourceRect.width;
  const auto rowBytes = static_cast<size_t>(w) * sizeof(uint32_t);
  if (!ontoItself && rows.InPlace() && destPitch == w && rows.Width() == w) {
    std::memcpy(dest, rows.Row(sourceRect.x, sourceRect.y, w), rowBytes * static_cast<size_t>(sourceRect.height));
    return;
  }
  for (int row = 0; row < sourceRect.height; ++row) {
    std::memcpy(dest + row * destPitch, rows.Row(sourceRect.x, sourceRect.y + row, w), rowBytes);
  }
}

void NormalBlit(MemoryImage& dest, MemoryImage& source, const Rect& destRect, const Rect& sourceRect,
                const Color& tint, bool mirrored) {
  uint32_t* pixels = dest.GetBits();
  SourceRows rows(source);
  const int w = destRect.width;
  const bool fast = !dest.hasAlpha && !dest.hasTransparency && tint == Color::White;
  if (fast && !mirrored && EveryPixelOpaque(source)) {
    CopyRows(pixels + static_cast<ptrdiff_t>(destRect.y) * dest.width + destRect.x, dest.width, rows, sourceRect,
             &dest == &source);
    return;
  }
  const uint8_t* runs = fast && !mirrored ? source.BuildAlphaRunLengths() : nullptr;
  const auto fastRect = FastRectVariants.Pick();
  if (runs != nullptr && source.colourTable == nullptr) {
    const ptrdiff_t sourceStart = static_cast<ptrdiff_t>(sourceRect.y) * source.width + sourceRect.x;
    fastRect({pixels + static_cast<ptrdiff_t>(destRect.y) * dest.width + destRect.x, dest.width,
              rows.Row(sourceRect.x, sourceRect.y, w), source.width, runs + sourceStart, w, destRect.height});
    return;
  }
  const Tint kind = tint == Color::White                                     ? Tint::White
                    : tint.red == tint.green && tint.green == tint.blue ? Tint::Grey
                                                                            : Tint::Other;
  const TintChannels channels{static_cast<uint32_t>(tint.alpha), static_cast<uint32_t>(tint.red),
                              static_cast<uint32_t>(tint.green), static_cast<uint32_t>(tint.blue)};
  // The vector forms take channels as bytes; a tint outside 0..255 keeps to the plain form.
  const bool vectors = ChannelsInRange(tint);
  void (*blendRow)(uint32_t*, const uint32_t*, int, const TintChannels&) =
      kind == Tint::White  ? (vectors ? BlendRowWhite.Pick() : BlendRowWhite.plain)
      : kind == Tint::Grey ? (vectors ? BlendRowGrey.Pick() : BlendRowGrey.plain)
                           : (vectors ? BlendRowOther.Pick() : BlendRowOther.plain);
  std::vector<uint32_t> scratch;
  for (int row = 0; row < destRect.height; ++row) {
    const int sy = sourceRect.y + row;
    const uint32_t* src = rows.Row(sourceRect.x, sy, w);
    uint32_t* left = pixels + static_cast<ptrdiff_t>(destRect.y + row) * dest.width + destRect.x;
    if (mirrored) {
      src = Reversed(src, w, scratch);
      if (fast) {
        blend::BlendOrCopyRow(left, src, w);
      } else {
        blendRow(left, src, w, channels);
      }
    } else if (fast) {
      // A palette row, expanded into the rows' buffer.
      fastRect({left, 0, src, 0, runs + static_cast<ptrdiff_t>(sy) * source.width + sourceRect.x, w, 1});
    } else {
      blendRow(left, src, w, channels);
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

// The plain forms, channel by channel.
inline uint32_t AddChannels(uint32_t d, uint32_t r, uint32_t g, uint32_t b) {
  return (d & 0xFF000000u) | std::min<uint32_t>(((d >> 16) & 0xFF) + r, 255) << 16 |
         std::min<uint32_t>(((d >> 8) & 0xFF) + g, 255) << 8 | std::min<uint32_t>((d & 0xFF) + b, 255);
}

inline uint32_t AddWeighted(uint32_t d, uint32_t s) {
  const uint32_t sa = s >> 24;
  return AddChannels(d, ((s >> 16) & 0xFF) * sa / 256, ((s >> 8) & 0xFF) * sa / 256, (s & 0xFF) * sa / 256);
}

inline uint32_t AddWhole(uint32_t d, uint32_t s) { return AddChannels(d, (s >> 16) & 0xFF, (s >> 8) & 0xFF, s & 0xFF); }

// Adds a run of source pixels to the destination, left to right.
template <typename V, bool kWeighted>
[[gnu::always_inline]] inline void AddRun(uint32_t* dest, const uint32_t* src, int count) {
  int i = 0;
  for (const int head = std::min(count, blend::PixelsToAlignment<V>(dest)); i < head; ++i) {
    dest[i] = kWeighted ? AddWeighted(dest[i], src[i]) : AddWhole(dest[i], src[i]);
  }
  for (; i + V::kPixels <= count; i += V::kPixels) {
    const typename V::U32 d = V::Load(dest + i);
    const typename V::U32 s = V::Load(src + i);
    V::Store(dest + i, kWeighted ? AddWeightedN<V>(d, s) : AddWholeN<V>(d, s));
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

// Adds the source's weighed channels (its additive addends), which the plain form adds one by one.
[[gnu::always_inline]] inline void AddRowWeightedPlain(uint32_t* dest, const uint32_t* addends, int count) {
  for (int i = 0; i < count; ++i) {
    dest[i] = AddWhole(dest[i], addends[i]);
  }
}

// Sixteen pixels, one cache line of an aligned row, in vectors of V.
template <typename V>
[[gnu::always_inline]] inline void AddLine(uint32_t* to, const uint32_t* dest, const uint32_t* addends) {
  for (int k = 0; k < blend::kLinePixels; k += V::kPixels) {
    V::Store(to + k, V::AddSaturate(V::Load(dest + k), V::Load(addends + k)));
  }
}

// Whether the processor has the prefetch that asks for a line to write (PREFETCHW). The compiler
// only emits it for targets that name the feature, which none of our levels does; asked for by
// hand it brings the destination's lines ready for the stores that follow, which the additive
// loop found 10 to 20% faster on the narrower levels.
bool HasPrefetchForWrite() {
#if GLEAM_HAS_VECTOR_LEVELS
  unsigned a = 0;
  unsigned b = 0;
  unsigned c = 0;
  unsigned d = 0;
  return __get_cpuid(0x80000001u, &a, &b, &c, &d) != 0 && (c & (1u << 8)) != 0;
#else
  return false;
#endif
}

const bool kPrefetchForWrite = HasPrefetchForWrite();

[[gnu::always_inline]] inline void PrefetchForWrite(const uint32_t* p, bool intent) {
#if GLEAM_HAS_VECTOR_LEVELS
  if (intent) {
    asm volatile("prefetchw %0" : : "m"(*p));
    return;
  }
#endif
  (void)intent;
  __builtin_prefetch(p, 1);
}

// One untinted additive draw of a picture's busy spans (AdditiveSpans), a row of the destination
// for each row of the source from the first on.
struct BusyRows {
  uint32_t* dest;
  ptrdiff_t destStride;
  const uint32_t* addends;
  ptrdiff_t addendsStride;
  // The first row's first span index, followed by the next rows'.
  const uint32_t* first;
  const uint32_t* spans;
  int rows;
  // The columns of the source drawn, from `from` up to `to`, whose first lands on dest.
  int from;
  int to;
};

// Adds a span of the source a cache line of the destination at a time at every level.
//
// The look ahead asks for the same line of the next row (destAhead and addendsAhead pixels on,
// 0 on the last row). The hardware does not look far enough ahead in two streams at once on its
// own (and not at all past the end of a page, which a row of a wide frame fills), and a fixed
// distance along the row would also fetch the idle stretches at the row's ends, which are never
// read. The next row's busy lines usually lie under this row's.
template <typename V>
[[gnu::always_inline]] inline void AddSpanVector(uint32_t* dest, const uint32_t* addends, int count,
                                                 ptrdiff_t destAhead, ptrdiff_t addendsAhead) {
  constexpr int kLine = blend::kLinePixels;
  if (count < kLine) {
    int i = 0;
    for (; i + V::kPixels <= count; i += V::kPixels) {
      V::Store(dest + i, V::AddSaturate(V::Load(dest + i), V::Load(addends + i)));
    }
    AddRowWeightedPlain(dest + i, addends + i, count - i);
    return;
  }
  const bool intent = kPrefetchForWrite;
  const int end = count - kLine;
  // The next row's partial lines at the span's ends, which the line loop does not ask for.
  __builtin_prefetch(addends + addendsAhead);
  PrefetchForWrite(dest + destAhead, intent);
  __builtin_prefetch(addends + addendsAhead + count - 1);
  PrefetchForWrite(dest + destAhead + count - 1, intent);
  // The first and last lines are worked out from the pixels as they were and stored after the
  // aligned lines in between, which they may overlap with the same values.
  uint32_t first[kLine];
  uint32_t last[kLine];
  AddLine<V>(first, dest, addends);
  AddLine<V>(last, dest + end, addends + end);
  for (int i = blend::PixelsToAlignment<blend::Vec<64>>(dest); i <= end; i += kLine) {
    __builtin_prefetch(addends + i + addendsAhead);
    PrefetchForWrite(dest + i + destAhead, intent);
    // Aligned, so that the narrow levels add straight from memory, as pixman's loop does.
    AddLine<V>(dest + i, static_cast<const uint32_t*>(__builtin_assume_aligned(dest + i, 64)), addends + i);
  }
  std::memcpy(dest, first, sizeof first);
  std::memcpy(dest + end, last, sizeof last);
}

// The whole draw in one call, so that the walk from span to span keeps its state in registers:
// a frame's rows are short enough for a call and reloads per row to show. kPlain adds pixel by
// pixel and leaves V unused.
template <typename V, bool kPlain = false>
[[gnu::always_inline]] inline void AddBusyRowsVector(const BusyRows& job) {
  uint32_t* dest = job.dest;
  const uint32_t* addends = job.addends;
  for (int row = 0; row < job.rows; ++row, dest += job.destStride, addends += job.addendsStride) {
    const bool below = row + 1 < job.rows;
    const ptrdiff_t destAhead = below ? job.destStride : 0;
    const ptrdiff_t addendsAhead = below ? job.addendsStride : 0;
    for (uint32_t k = job.first[row]; k < job.first[row + 1]; ++k) {
      const int start = std::max(job.from, static_cast<int>(job.spans[2 * k]));
      const int end = std::min(job.to, static_cast<int>(job.spans[2 * k + 1]));
      if (start < end) {
        if constexpr (kPlain) {
          AddRowWeightedPlain(dest + (start - job.from), addends + start, end - start);
        } else {
          AddSpanVector<V>(dest + (start - job.from), addends + start, end - start, destAhead, addendsAhead);
        }
      }
    }
  }
}

void AddBusyRowsPlain(const BusyRows& job) { AddBusyRowsVector<blend::Vec4, true>(job); }

GLEAM_VECTOR_VARIANTS(AddBusyRows, AddBusyRowsPlain, AddBusyRowsVector, (const BusyRows& job), (job));

[[gnu::always_inline]] inline void WeighChannelsPlain(uint32_t* out, const uint32_t* src, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    out[i] = AddWeighted(0, src[i]);
  }
}

template <typename V>
[[gnu::always_inline]] inline void WeighChannelsVector(uint32_t* out, const uint32_t* src, size_t count) {
  size_t i = 0;
  for (; i + V::kPixels <= count; i += V::kPixels) {
    V::Store(out + i, AddWeightedN<V>(typename V::U32{}, V::Load(src + i)));
  }
  WeighChannelsPlain(out + i, src + i, count - i);
}

GLEAM_VECTOR_VARIANTS(WeighChannels, WeighChannelsPlain, WeighChannelsVector,
                      (uint32_t * out, const uint32_t* src, size_t count), (out, src, count));

// What an untinted additive draw reads of its source instead of the pixels: each pixel's
// weighed channels, and each row's busy spans, the stretches of the row between the idle ones
// (pixels that add nothing: transparent or black) long enough to be passed over. The draw touches
// neither the addends nor the destination of an idle stretch, and adds a busy span without a
// test per line: no mask and no branch in the loop, as in a plain add of two pictures.
struct AdditiveSpans {
  const uint32_t* addends;
  // Row y's spans are the pairs (start, end) from index first[y] to first[y + 1].
  const uint32_t* first;
  const uint32_t* spans;
};

// Made when the picture has changed since, in one block: the addends, then the rows' first span
// indices, then the spans. A row holds no more spans than fit with an idle stretch between each
// two, so the block is sized before the spans are known, at a few hundredths of the addends.
AdditiveSpans AdditiveAddends(MemoryImage& source) {
  // An idle stretch of two lines or more holds a whole line wherever the row's lines fall.
  constexpr int kWorthPassing = 2 * blend::kLinePixels;
  const size_t count = static_cast<size_t>(source.width) * static_cast<size_t>(source.height);
  const auto rows = static_cast<size_t>(source.height);
  if (!source.additiveAddends || source.additiveAddendsChange != source.changeCount) {
    const auto mostSpans = static_cast<size_t>((source.width + kWorthPassing) / (kWorthPassing + 1));
    source.additiveAddends = NewPooledArray<uint32_t>(count + rows + 1 + 2 * rows * mostSpans);
    uint32_t* values = source.additiveAddends.get();
    uint32_t* first = values + count;
    uint32_t* spans = first + rows + 1;
    WeighChannels.Pick()(values, source.GetBits(), count);
    uint32_t spanCount = 0;
    for (size_t y = 0; y < rows; ++y) {
      first[y] = spanCount;
      const uint32_t* row = values + y * static_cast<size_t>(source.width);
      int x = 0;
      while (x < source.width) {
        if (row[x] == 0) {
          ++x;
          continue;
        }
        const int start = x;
        int end = x + 1;
        for (++x; x < source.width && x - end < kWorthPassing; ++x) {
          if (row[x] != 0) end = x + 1;
        }
        spans[2 * spanCount] = static_cast<uint32_t>(start);
        spans[2 * spanCount + 1] = static_cast<uint32_t>(end);
        ++spanCount;
        x = end;
      }
    }
    first[rows] = spanCount;
    source.additiveAddendsChange = source.changeCount;
  }
  const uint32_t* block = source.additiveAddends.get();
  return {block, block + count, block + count + rows + 1};
}

[[gnu::always_inline]] inline void AddRowWeighedAsItGoesPlain(uint32_t* dest, const uint32_t* src, int count) {
  for (int i = 0; i < count; ++i) {
    dest[i] = AddWeighted(dest[i], src[i]);
  }
}

[[gnu::always_inline]] inline void AddRowWholePlain(uint32_t* dest, const uint32_t* src, int count) {
  for (int i = 0; i < count; ++i) {
    dest[i] = AddWhole(dest[i], src[i]);
  }
}

GLEAM_VECTOR_VARIANTS(AddRowWeighedAsItGoes, AddRowWeighedAsItGoesPlain, AddRun,
                      (uint32_t * dest, const uint32_t* src, int count), (dest, src, count), true);
GLEAM_VECTOR_VARIANTS(AddRowWhole, AddRowWholePlain, AddRun,
                      (uint32_t * dest, const uint32_t* src, int count), (dest, src, count), false);

// Every other additive case, channel by channel through the table.
void AddRowTable(uint32_t* dest, const uint32_t* src, int count, const Color& tint, bool weighted,
                 const uint8_t* add) {
  const bool white = tint == Color::White;
  const auto ca = static_cast<uint32_t>(tint.alpha);
  const uint32_t kr = ca * static_cast<uint32_t>(tint.red) / 255;
  const uint32_t kg = ca * static_cast<uint32_t>(tint.green) / 255;
  const uint32_t kb = ca * static_cast<uint32_t>(tint.blue) / 255;
  for (int i = 0; i < count; ++i) {
    const uint32_t s = src[i];
    const uint32_t d = dest[i];
    const uint32_t sa = s >> 24;
    const uint32_t r = blend::AdditiveAddend((s >> 16) & 0xFF, sa, kr, white, weighted, false);
    const uint32_t g = blend::AdditiveAddend((s >> 8) & 0xFF, sa, kg, white, weighted, false);
    const uint32_t b = blend::AdditiveAddend(s & 0xFF, sa, kb, white, weighted, true);
    dest[i] = (d & 0xFF000000u) | static_cast<uint32_t>(add[((d >> 16) & 0xFF) + r]) << 16 |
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
  if (runWise) {
    const AdditiveSpans busy = AdditiveAddends(source);
    AddBusyRows.Pick()(BusyRows{pixels + static_cast<ptrdiff_t>(destRect.y) * dest.width + destRect.x, dest.width,
                                busy.addends + static_cast<ptrdiff_t>(sourceRect.y) * source.width, source.width,
                                busy.first + sourceRect.y, busy.spans, destRect.height, sourceRect.x,
                                sourceRect.x + destRect.width});
    return;
  }
  const auto addAsItGoes = AddRowWeighedAsItGoes.Pick();
  const auto addWhole = AddRowWhole.Pick();
  SourceRows rows(source);
  std::vector<uint32_t> scratch;
  const int w = destRect.width;
  for (int row = 0; row < destRect.height; ++row) {
    const int sy = sourceRect.y + row;
    const uint32_t* src = rows.Row(sourceRect.x, sy, w);
    if (mirrored) {
      src = Reversed(src, w, scratch);
    }
    uint32_t* left = pixels + static_cast<ptrdiff_t>(destRect.y + row) * dest.width + destRect.x;
    if (vector && weighted) {
      addAsItGoes(left, src, w);
    } else if (vector) {
      addWhole(left, src, w);
    } else {
      AddRowTable(left, src, w, tint, weighted, add);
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

namespace blend {

void BlendOrCopyRow(uint32_t* dest, const uint32_t* src, int count) { BlendOrCopyRowVariants.Pick()(dest, src, count); }

}  // namespace blend

void MemoryImage::DrawImage(Image* source, int x, int y, const Rect& sourceRect, const Color& colour, int drawMode) {
  Blit(*this, source, x, y, sourceRect, colour, drawMode, false);
}

void MemoryImage::DrawImageMirrored(Image* source, int x, int y, const Rect& sourceRect, const Color& colour,
                                    int drawMode) {
  Blit(*this, source, x, y, sourceRect, colour, drawMode, true);
}

}  // namespace Gleam
