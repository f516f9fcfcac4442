#pragma once
// Helpers shared by the memory image's software drawing: exact integer division by a channel
// value, the saturating-add table, safe truncation of coordinates, and four-pixel vectors.
//
// The blending formulas are fixed to the bit, including how the red and blue channels leak
// into each other when they are blended together in one 32-bit word, so the vector code works
// on exactly the 32-bit words the scalar formulas use. Products of a channel pair (red << 16 |
// blue) with a factor up to 256 never carry out of their 16-bit halves, which lets one 16-bit
// lane multiply stand in for the 32-bit product.
#include <cstdint>
#include <cstring>
#include <limits>

// GLEAM_X86_VECTORS: the vector levels are built (GCC and clang both take per-function targets).
// GLEAM_GCC_VECTOR_BUILTINS: the helpers below use GCC's x86 builtins, which GCC lets an
// always-inlined helper without a target of its own use; clang checks a builtin's instruction
// set against the helper itself, so there the helpers keep their portable forms, which it
// compiles to the same instructions where optimising.
#if defined(__x86_64__) && defined(__GNUC__)
#define GLEAM_X86_VECTORS 1
#include <immintrin.h>
#else
#define GLEAM_X86_VECTORS 0
#endif
#if GLEAM_X86_VECTORS && !defined(__clang__)
#define GLEAM_GCC_VECTOR_BUILTINS 1
#else
#define GLEAM_GCC_VECTOR_BUILTINS 0
#endif

namespace Gleam {

class MemoryImage;

namespace blend {

// floor(n / d) for n below 2^24 and d from 1 to 256 is (n * kReciprocal[d]) >> 32: the
// reciprocal is rounded up and its error times n stays below 2^32, so the result is exact.
struct ReciprocalTable {
  constexpr ReciprocalTable() {
    values[0] = 0;
    for (uint64_t d = 1; d < 257; ++d) {
      values[d] = ((uint64_t{1} << 32) + d - 1) / d;
    }
  }
  uint64_t values[257]{};
};
inline constexpr ReciprocalTable kReciprocal;

inline uint32_t DivideByChannel(uint32_t n, uint32_t d) {
  return static_cast<uint32_t>((n * kReciprocal.values[d]) >> 32);
}

// Entry i is min(i, 255): the table an image uses when it has no application to ask.
struct SaturatingAddTable {
  constexpr SaturatingAddTable() {
    for (int i = 0; i < 512; ++i) {
      values[i] = static_cast<uint8_t>(i < 256 ? i : 255);
    }
  }
  uint8_t values[512]{};
};
inline constexpr SaturatingAddTable kSaturatingAdd;

// The application's table, or the built-in one for an image without application.
const uint8_t* SaturatingAddTableOf(const MemoryImage& image);
// True when the table is the plain min(i, 255), so that vector code may add with saturation
// directly instead of looking every channel up.
bool IsPlainSaturatingAdd(const uint8_t* table);

// What a source channel v of alpha sa adds in the additive mode, the tint's channel times its
// alpha being k (ca * c / 255). Only a source with partial alpha is weighted by it; red and
// green are one product, blue two steps, so they may differ by one, and must.
[[gnu::always_inline]] inline uint32_t AdditiveAddend(uint32_t v, uint32_t sa, uint32_t k, bool white, bool weighted, bool blue) {
  if (white) return weighted ? v * sa / 256 : v;
  if (!weighted) return v * k / 256;
  return blue ? (v * k / 256) * sa / 256 : v * k * sa / 65536;
}

// Conversion toward zero; values beyond int's range (which no clipped coordinate reaches) are
// held at its ends instead of being undefined.
inline int Trunc(double value) {
  if (!(value > -2147483648.0)) {
    return value != value ? 0 : std::numeric_limits<int>::min();
  }
  if (!(value < 2147483647.0)) {
    return std::numeric_limits<int>::max();
  }
  return static_cast<int>(value);
}

// Vectors of pixels. Code written once for any Vec runs as SSE2 (four pixels), AVX2 (eight) or
// AVX-512 (sixteen): the row loops that use it are compiled for each and chosen at run time
// (VectorLevel below). The helpers are always inlined, so no vector ever crosses a call and
// the calling convention of wide vectors (which GCC warns about) never matters. For the same
// reason such loops hold no lambda that takes or gives a vector: it would be compiled once, for
// plain x86-64, and called across conventions.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
template <int kBytes>
struct Vec {
  typedef uint32_t U32 __attribute__((vector_size(kBytes)));
  typedef uint16_t U16 __attribute__((vector_size(kBytes)));
  typedef uint8_t U8 __attribute__((vector_size(kBytes)));
  static constexpr int kPixels = kBytes / 4;

  [[gnu::always_inline]] static U32 Load(const uint32_t* p) {
    U32 v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }

  [[gnu::always_inline]] static void Store(uint32_t* p, U32 v) { std::memcpy(p, &v, sizeof v); }

  // Lane-wise 16-bit products; exact 32-bit products when each 16-bit half of a times the
  // matching half of b stays below 2^16.
  [[gnu::always_inline]] static U32 Mul16(U32 a, U32 b) { return (U32)((U16)a * (U16)b); }

  // Lane-wise high halves of the 16-bit products, (a · b) >> 16 per 16-bit lane.
  [[gnu::always_inline]] static U32 MulHigh16(U32 a, U32 b) {
#if GLEAM_GCC_VECTOR_BUILTINS
    typedef short S16 __attribute__((vector_size(16)));
    typedef short S32 __attribute__((vector_size(32)));
    typedef short S64 __attribute__((vector_size(64)));
    if constexpr (kBytes == 16) {
      return (U32)__builtin_ia32_pmulhuw128((S16)a, (S16)b);
    } else if constexpr (kBytes == 32) {
      return (U32)__builtin_ia32_pmulhuw256((S32)a, (S32)b);
    } else {
      return (U32)__builtin_ia32_pmulhuw512_mask((S64)a, (S64)b, S64{}, ~0u);
    }
#else
    // Widened, multiplied and narrowed again: clang finds the high-half multiply in it.
    typedef uint32_t Wide __attribute__((vector_size(2 * kBytes)));
    return (U32)__builtin_convertvector(
        (__builtin_convertvector((U16)a, Wide) * __builtin_convertvector((U16)b, Wide)) >> 16, U16);
#endif
  }

  // Lane-wise a · w modulo 2^32 for a factor w below 2^16. SSE2 has no 32-bit lane multiply (the
  // compiler's stand-in takes seven instructions), so there it is put together from the 16-bit
  // products of each half: a = h · 2^16 + l gives l · w + ((h · w) mod 2^16) · 2^16.
  [[gnu::always_inline]] static U32 MulNarrow(U32 a, uint32_t w) {
    if constexpr (kBytes == 16) {
      return Mul16(a, U32{} + (w | w << 16)) + (MulHigh16(a, U32{} + w) << 16);
    } else {
      return a * w;
    }
  }

  // Lane-wise 16-bit shift right.
  [[gnu::always_inline]] static U32 ShiftRight16(U32 a, int bits) { return (U32)((U16)a >> bits); }

  // Bytewise min(a + b, 255), in the processor's own saturating add where there is one (the
  // portable form takes three instructions for it).
  [[gnu::always_inline]] static U32 AddSaturate(U32 a, U32 b) {
#if GLEAM_GCC_VECTOR_BUILTINS
    // The byte vectors the builtins are declared with, spelled out: a vector size that depends
    // on the template argument is not applied until instantiation.
    typedef char B16 __attribute__((vector_size(16)));
    typedef char B32 __attribute__((vector_size(32)));
    typedef char B64 __attribute__((vector_size(64)));
    if constexpr (kBytes == 16) {
      return (U32)__builtin_ia32_paddusb128((B16)a, (B16)b);
    } else if constexpr (kBytes == 32) {
      return (U32)__builtin_ia32_paddusb256((B32)a, (B32)b);
    } else {
      return (U32)__builtin_ia32_paddusb512_mask((B64)a, (B64)b, B64{}, ~0ull);
    }
#else
    const U8 x = (U8)a;
    const U8 y = (U8)b;
    const U8 room = ~x;
    return (U32)(x + (y < room ? y : room));
#endif
  }

  // Each lane's alpha in both 16-bit halves, ready for Mul16 with a pair of channels.
  [[gnu::always_inline]] static U32 AlphaPairs(U32 v) {
    const U32 a = v >> 24;
    return a | a << 16;
  }

  // Lanes where the condition holds are all ones.
  [[gnu::always_inline]] static U32 Mask(U32 a, uint32_t value) { return (U32)(a == value); }
};

// The instruction sets the row loops are compiled for. Each vector loop exists once per level
// beside its plain per-pixel form, which is the reference the others are held to; the drawing
// uses the widest level the processor runs, and tests and benchmarks may lower it to compare.
enum class VectorLevel : int { Plain = 0, Sse2 = 1, Avx2 = 2, Avx512 = 3 };

// The widest level this processor runs (Plain where no vector code is built).
VectorLevel BestVectorLevel();
// The level drawing uses now.
VectorLevel ActiveVectorLevel();
// Chooses the level, held to the best one the processor runs.
void SetVectorLevel(VectorLevel level);

// One row loop in every level, picked by the active level at each call.
template <typename Fn>
struct Variants {
  Fn plain;
  Fn sse2;
  Fn avx2;
  Fn avx512;

  Fn Pick() const {
    switch (ActiveVectorLevel()) {
      case VectorLevel::Avx512:
        return avx512;
      case VectorLevel::Avx2:
        return avx2;
      case VectorLevel::Sse2:
        return sse2;
      case VectorLevel::Plain:
        break;
    }
    return plain;
  }
};

#if GLEAM_X86_VECTORS
#define GLEAM_HAS_VECTOR_LEVELS 1
// Clears the upper halves of the vector registers. A loop compiled for AVX must leave them
// clear, or the SSE code that runs after it (ours, pixman's, the C library's) pays for every
// instruction; GCC does not always emit this on its own for functions given a target.
#define GLEAM_CLEAR_UPPER() _mm256_zeroupper()
#define GLEAM_TARGET_SSE2 __attribute__((target("sse2")))
#define GLEAM_TARGET_AVX2 __attribute__((target("avx2")))
#define GLEAM_TARGET_AVX512 __attribute__((target("arch=x86-64-v4")))
#else
#define GLEAM_HAS_VECTOR_LEVELS 0
#define GLEAM_TARGET_SSE2
#define GLEAM_TARGET_AVX2
#define GLEAM_TARGET_AVX512
#define GLEAM_CLEAR_UPPER() ((void)0)
#endif

// Defines `name`, a Variants of void(params), whose vector levels run the always-inlined body
// template (its first template argument the vector type, the extra ones after the arguments)
// compiled for each instruction set at that set's own width, and whose plain level is
// `plainFn`. A vector wider than the registers would be split by way of memory.
#define GLEAM_VECTOR_VARIANTS(name, plainFn, body, params, args, ...)                                          \
  GLEAM_TARGET_SSE2 void name##Sse2 params { body<::Gleam::blend::Vec<16> __VA_OPT__(, ) __VA_ARGS__> args; }  \
  GLEAM_TARGET_AVX2 void name##Avx2 params {                                                                  \
    body<::Gleam::blend::Vec<32> __VA_OPT__(, ) __VA_ARGS__> args;                                              \
    GLEAM_CLEAR_UPPER();                                                                                        \
  }                                                                                                             \
  GLEAM_TARGET_AVX512 void name##Avx512 params {                                                                \
    body<::Gleam::blend::Vec<64> __VA_OPT__(, ) __VA_ARGS__> args;                                              \
    GLEAM_CLEAR_UPPER();                                                                                        \
  }                                                                                                             \
  const ::Gleam::blend::Variants<void(*) params> name { &plainFn, &name##Sse2, &name##Avx2, &name##Avx512 }

// floor(x / 255) for x up to 65025 (a product of two channels) without a division, and in
// adds and shifts only (a 32-bit lane multiply is slow or missing on the narrower levels).
// Works lane-wise on vectors of 32-bit lanes too.
template <typename T>
[[gnu::always_inline]] constexpr T DivideBy255(T x) {
  return (x + 1 + (x >> 8)) >> 8;
}

// The normal blit's fast blend over an opaque destination without run bytes: a source pixel of
// alpha 255 is copied, one of alpha 0 leaves the destination, any other is blended.
void BlendOrCopyRow(uint32_t* dest, const uint32_t* src, int count);

// Pixels before p reaches a boundary of V's size. Wide stores that straddle two cache lines
// cost twice, so long runs start with these few pixels, which the first (unaligned) vector
// of a row covers.
template <typename V>
inline int PixelsToAlignment(const uint32_t* p) {
  constexpr uintptr_t kBytes = sizeof(typename V::U32);
  return static_cast<int>((kBytes - (reinterpret_cast<uintptr_t>(p) & (kBytes - 1))) & (kBytes - 1)) / 4;
}

// Pixels in a cache line: the memory-bound loops work a line at a time at every level.
inline constexpr int kLinePixels = 16;

using Vec4 = Vec<16>;
using Vec16 = Vec<64>;
using V4 = Vec4::U32;

inline V4 Load4(const uint32_t* p) { return Vec4::Load(p); }
inline void Store4(uint32_t* p, V4 v) { Vec4::Store(p, v); }
inline V4 Mul16(V4 a, V4 b) { return Vec4::Mul16(a, b); }
inline V4 AddSaturate(V4 a, V4 b) { return Vec4::AddSaturate(a, b); }

// Lane shuffle of one vector by constant indices, in each compiler's own spelling.
#if defined(__clang__)
#define GLEAM_SHUFFLE(v, ...) __builtin_shufflevector(v, v, __VA_ARGS__)
#else
#define GLEAM_SHUFFLE(v, ...) __builtin_shuffle(v, decltype(v){__VA_ARGS__})
#endif

// True when any bit of any lane is set, folded in shuffles rather than lane by lane.
template <typename U>
[[gnu::always_inline]] inline bool AnyBitSet(U x) {
  constexpr int kLanes = sizeof(U) / 4;
  if constexpr (kLanes == 16) {
    x |= GLEAM_SHUFFLE(x, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7);
    x |= GLEAM_SHUFFLE(x, 4, 5, 6, 7, 0, 1, 2, 3, 12, 13, 14, 15, 8, 9, 10, 11);
    x |= GLEAM_SHUFFLE(x, 2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13);
    x |= GLEAM_SHUFFLE(x, 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
  } else if constexpr (kLanes == 8) {
    x |= GLEAM_SHUFFLE(x, 4, 5, 6, 7, 0, 1, 2, 3);
    x |= GLEAM_SHUFFLE(x, 2, 3, 0, 1, 6, 7, 4, 5);
    x |= GLEAM_SHUFFLE(x, 1, 0, 3, 2, 5, 4, 7, 6);
  } else {
    static_assert(kLanes == 4);
    x |= GLEAM_SHUFFLE(x, 2, 3, 0, 1);
    x |= GLEAM_SHUFFLE(x, 1, 0, 3, 2);
  }
  return x[0] != 0;
}

// True when every lane of x has alpha 255 (x is usually the AND of a few vectors of pixels). One
// compare and the lanes' sign bits where the level has a mask move for them; the shuffle fold
// where it has not.
template <typename U>
[[gnu::always_inline]] inline bool AllAlphasOpaque(U x) {
#if GLEAM_GCC_VECTOR_BUILTINS
  typedef float F16 __attribute__((vector_size(16)));
  typedef float F32 __attribute__((vector_size(32)));
  if constexpr (sizeof(U) == 16) {
    return __builtin_ia32_movmskps((F16)((x | 0x00FFFFFFu) == 0xFFFFFFFFu)) == 0xF;
  } else if constexpr (sizeof(U) == 32) {
    return __builtin_ia32_movmskps256((F32)((x | 0x00FFFFFFu) == 0xFFFFFFFFu)) == 0xFF;
  }
#endif
  return !AnyBitSet(~x & 0xFF000000u);
}

// True when some lane of x has an alpha other than 0 (x is usually the OR of a few vectors).
template <typename U>
[[gnu::always_inline]] inline bool AnyAlphaSet(U x) {
#if GLEAM_GCC_VECTOR_BUILTINS
  typedef float F16 __attribute__((vector_size(16)));
  typedef float F32 __attribute__((vector_size(32)));
  if constexpr (sizeof(U) == 16) {
    return __builtin_ia32_movmskps((F16)((x & 0xFF000000u) == 0)) != 0xF;
  } else if constexpr (sizeof(U) == 32) {
    return __builtin_ia32_movmskps256((F32)((x & 0xFF000000u) == 0)) != 0xFF;
  }
#endif
  return AnyBitSet(x & 0xFF000000u);
}

inline bool AllEqual(V4 v, uint32_t value) {
  return v[0] == value && v[1] == value && v[2] == value && v[3] == value;
}

#pragma GCC diagnostic pop

}  // namespace blend
}  // namespace Gleam
