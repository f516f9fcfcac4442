#include "framework/surface/SurfaceRuns.h"

#include <cstring>

#include "framework/graphics/SoftwareBlend.h"

namespace Gleam::surface {

// The fills are compiled for plain x86-64, AVX2 and AVX-512 stores and picked by the memory
// image's vector level, which tests can choose.
#if GLEAM_X86_VECTORS
#define VAROK_TARGET_AVX512F __attribute__((target("avx512f")))
#else
#define VAROK_TARGET_AVX512F
#endif

namespace {

// Thirty-two bytes at a time through explicit vectors, the rest one by one. A plain loop would do
// as well in an optimised build, but the sanitizer build checks each indexed store, which keeps
// the compiler from vectorising it, and full-screen fills run in every frame of the tests.
template <typename Pixel>
[[gnu::always_inline]] inline void FillRow(Pixel* row, int count, Pixel value) {
  typedef Pixel Lanes __attribute__((vector_size(32)));
  constexpr int kLanes = static_cast<int>(32 / sizeof(Pixel));
  Lanes lanes;
  for (int lane = 0; lane < kLanes; ++lane) lanes[lane] = value;
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) std::memcpy(row + i, &lanes, sizeof lanes);
  for (; i < count; ++i) row[i] = value;
}

// Each level's fill of one pixel type; the plain build serves as the plain and the SSE2 level.
template <typename Pixel>
void FillRowDefault(Pixel* row, int count, Pixel value) {
  FillRow(row, count, value);
}

template <typename Pixel>
GLEAM_TARGET_AVX2 void FillRowAvx2(Pixel* row, int count, Pixel value) {
  FillRow(row, count, value);
}

template <typename Pixel>
VAROK_TARGET_AVX512F void FillRowAvx512(Pixel* row, int count, Pixel value) {
  FillRow(row, count, value);
}

template <typename Pixel>
void FillRowAtLevel(Pixel* row, int count, Pixel value) {
  const blend::Variants<void (*)(Pixel*, int, Pixel)> fills{&FillRowDefault<Pixel>, &FillRowDefault<Pixel>,
                                                            &FillRowAvx2<Pixel>, &FillRowAvx512<Pixel>};
  fills.Pick()(row, count, value);
}

}  // namespace

void FillRow32(uint32_t* row, int count, uint32_t value) { FillRowAtLevel(row, count, value); }

void FillRow16(uint16_t* row, int count, uint16_t value) { FillRowAtLevel(row, count, value); }

}  // namespace Gleam::surface
