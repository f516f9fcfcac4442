#pragma once
// The inner loops that carry most of the 32-bit surface's work, four pixels at a time where the
// processor has SSE2: a run of partly transparent premultiplied pixels blended onto the
// destination, the destination kept by a constant share for a blended fill, and keyed and palette
// copies. The blends give the scalar rules' results exactly: each 8-bit channel c becomes
// floor(c x keep / 256), which fits a 16-bit lane for keep up to 256.
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Gleam::surface {

// d = ((d & 0xFF00FF) x w >> 8 & 0xFF00FF) + ((d & 0xFF00) x w >> 8 & 0xFF00) + s, w = 256 - a(s).
// The sum never carries between channels, since s is premultiplied by (a + 1) / 256.
inline void BlendPairRun(uint32_t* d, const uint32_t* s, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi32(256);
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  for (; i + 4 <= n; i += 4) {
    const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i dest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    __m128i keep = _mm_sub_epi32(full, _mm_srli_epi32(source, 24));
    keep = _mm_or_si128(keep, _mm_slli_epi32(keep, 16));
    const __m128i low = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dest, zero), _mm_unpacklo_epi32(keep, keep)), 8);
    const __m128i high =
        _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dest, zero), _mm_unpackhi_epi32(keep, keep)), 8);
    const __m128i kept = _mm_and_si128(_mm_packus_epi16(low, high), colour);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_add_epi32(kept, source));
  }
#endif
  for (; i < n; ++i) {
    const uint32_t keep = 256 - (s[i] >> 24);
    const uint32_t v = d[i];
    d[i] = (((v & 0xFF00FF) * keep >> 8) & 0xFF00FF) + (((v & 0xFF00) * keep >> 8) & 0xFF00) + s[i];
  }
}

// d = add + ((d & 0xFF0000) x keep >> 8 & 0xFF0000) + ((d & 0xFF00) x keep >> 8 & 0xFF00) +
// ((d & 0xFF) x keep >> 8 & 0xFF), the top byte cleared; keep from 0 to 256.
inline void KeepShareRun(uint32_t* d, int n, uint32_t keep, uint32_t add) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i share = _mm_set1_epi16(static_cast<short>(keep));
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  const __m128i sum = _mm_set1_epi32(static_cast<int>(add));
  for (; i + 4 <= n; i += 4) {
    const __m128i dest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i low = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dest, zero), share), 8);
    const __m128i high = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dest, zero), share), 8);
    const __m128i kept = _mm_and_si128(_mm_packus_epi16(low, high), colour);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_add_epi32(kept, sum));
  }
#endif
  for (; i < n; ++i) {
    const uint32_t v = d[i];
    d[i] = add + (((v & 0xFF0000) * keep >> 8) & 0xFF0000) + (((v & 0xFF00) * keep >> 8) & 0xFF00) +
           (((v & 0xFF) * keep >> 8) & 0xFF);
  }
}

// d = each of the three low bytes of d plus that of s, saturating at 255; the top byte cleared.
// The additive rule on a 32-bit surface of 8-bit channels with a white colour.
inline void AddBytesRun(uint32_t* d, const uint32_t* s, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  for (; i + 4 <= n; i += 4) {
    const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i dest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_and_si128(_mm_adds_epu8(dest, source), colour));
  }
#endif
  for (; i < n; ++i) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const uint32_t sum = ((d[i] >> shift) & 0xFF) + ((s[i] >> shift) & 0xFF);
      out |= (sum > 255 ? 255 : sum) << shift;
    }
    d[i] = out;
  }
}

#if defined(__SSE2__)
// Four words into d where their alpha is not 0 (all four unless keyed), d left elsewhere.
[[gnu::always_inline]] inline void StoreFour(uint32_t* d, __m128i source, bool keyed) {
  if (keyed) {
    const __m128i clear = _mm_cmpeq_epi32(_mm_srli_epi32(source, 24), _mm_setzero_si128());
    const int lanes = _mm_movemask_ps(_mm_castsi128_ps(clear));
    if (lanes == 0xF) return;
    if (lanes != 0) {
      const __m128i dest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
      source = _mm_or_si128(_mm_and_si128(clear, dest), _mm_andnot_si128(clear, source));
    }
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), source);
}
#endif

// d = s wherever s's alpha is not 0, d left elsewhere: a colour-keyed row copied. Four pixels at a
// time, each taken from s or kept by a mask; the sanitizer build checks each indexed pixel of a
// plain loop, and keyed pictures are most of what a level draws.
inline void KeyedCopyRun(uint32_t* d, const uint32_t* s, int n) {
  int i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= n; i += 4) StoreFour(d + i, _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), true);
#endif
  for (; i < n; ++i) {
    if ((s[i] >> 24) != 0) d[i] = s[i];
  }
}

// d = the table's word for each of n palette indices; keyed, only where that word's alpha is not 0.
inline void PaletteCopyRun(uint32_t* d, const uint8_t* indices, const uint32_t* table, int n, bool keyed) {
  int i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= n; i += 4) {
    uint32_t four;
    std::memcpy(&four, indices + i, 4);
    const __m128i source =
        _mm_set_epi32(static_cast<int>(table[four >> 24]), static_cast<int>(table[(four >> 16) & 0xFF]),
                      static_cast<int>(table[(four >> 8) & 0xFF]), static_cast<int>(table[four & 0xFF]));
    StoreFour(d + i, source, keyed);
  }
#endif
  for (; i < n; ++i) {
    const uint32_t v = table[indices[i]];
    if (!keyed || (v >> 24) != 0) d[i] = v;
  }
}

// Rows of one value. Built for the widest stores the processor has, chosen when the program
// loads: a solid fill is bound by how fast the stores go.
void FillRow32(uint32_t* row, int count, uint32_t value);
void FillRow16(uint16_t* row, int count, uint16_t value);

}  // namespace Gleam::surface
