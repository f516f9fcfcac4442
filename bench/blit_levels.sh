#!/usr/bin/env bash
# Runs Blit_bench at each vector level as a machine whose widest level it is would run it: our
# loops held to the level (BLIT_LEVEL), and the C library's memcpy, the peer of the opaque blit
# and the copy under it, held to the same level (glibc picks its memcpy by the processor's
# features, which GLIBC_TUNABLES can mask). Pinned to one core, nine repetitions interleaved, the
# load before and after each level. Only the level is emulated: caches, memory and the C
# library's size thresholds stay this machine's.
#   bench/blit_levels.sh                    # levels 3 (AVX-512), 2 (AVX2) and 1 (SSE2) on core 0
#   bench/blit_levels.sh 5 2 1              # core 5, levels 2 and 1
#   BLIT_BENCH=path/to/Blit_bench bench/blit_levels.sh   # another build of the benchmark
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="${BLIT_BENCH:-$root/build/bench/bench/Blit_bench}"
core="${1:-0}"
shift || true
levels=("$@")
[ ${#levels[@]} -gt 0 ] || levels=(3 2 1)
[ -x "$binary" ] || { echo "no $binary: build it with scripts/bench.sh Blit_bench" >&2; exit 1; }

# glibc's AVX-512 and AVX2 memcpy variants are chosen by these features; without AVX its
# SSSE3 variant would win on AMD, where glibc does not mark unaligned copies fast, so the
# preference for the SSE2 variant is set by hand.
avx2="glibc.cpu.hwcaps=-AVX512F,-AVX512VL,-AVX512BW,-AVX512DQ,-AVX512CD,-AVX512ER,-AVX512PF"
sse2="$avx2,-AVX2,-AVX,-AVX_Fast_Unaligned_Load,Fast_Unaligned_Copy"
for level in "${levels[@]}"; do
  case "$level" in
    3) tunables="" ;;
    2) tunables="$avx2" ;;
    1) tunables="$sse2" ;;
    *) echo "level $level: 1, 2 or 3" >&2; exit 1 ;;
  esac
  echo "level $level, core $core, before: $(uptime)"
  GLIBC_TUNABLES="$tunables" BLIT_LEVEL="$level" taskset -c "$core" "$binary" --benchmark_repetitions=9 \
    --benchmark_enable_random_interleaving=true 2>&1 | sed -n '/medians of/,$p'
  echo "after: $(uptime)"
done
