#include "framework/surface/SurfaceRuns.h"

#include <cstring>

namespace Gleam::surface {

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VAROK_WIDE_STORES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define VAROK_WIDE_STORES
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

}  // namespace

VAROK_WIDE_STORES void FillRow32(uint32_t* row, int count, uint32_t value) { FillRow(row, count, value); }

VAROK_WIDE_STORES void FillRow16(uint16_t* row, int count, uint16_t value) { FillRow(row, count, value); }

}  // namespace Gleam::surface
