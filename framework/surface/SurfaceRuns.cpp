#include "framework/surface/SurfaceRuns.h"

namespace Gleam::surface {

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VAROK_WIDE_STORES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define VAROK_WIDE_STORES
#endif

VAROK_WIDE_STORES void FillRow32(uint32_t* row, int count, uint32_t value) {
  for (int i = 0; i < count; ++i) row[i] = value;
}

VAROK_WIDE_STORES void FillRow16(uint16_t* row, int count, uint16_t value) {
  for (int i = 0; i < count; ++i) row[i] = value;
}

}  // namespace Gleam::surface
