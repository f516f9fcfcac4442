#!/usr/bin/env bash
# Builds the benchmarks (release, without the tests): every one, or those named
# (`scripts/bench.sh ObjectStream_bench`). The programs land in build/bench/bench/. VAROK_JOBS
# sets the number of parallel jobs (default: the cores this process may run on).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/deps.sh"
varok_install_missing "${varok_bench_packages[@]}"

build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVAROK_TESTS=OFF >/dev/null
targets=()
for name in "$@"; do targets+=(--target "$name"); done
cmake --build "$build" -j "${VAROK_JOBS:-$(nproc)}" "${targets[@]}"
