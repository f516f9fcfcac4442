#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/deps.sh"
varok_install_missing "${varok_test_packages[@]}"

build="$root/build/test"
jobs="$(nproc)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVAROK_SANITIZE=ON -DVAROK_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# The fuzz targets (object streams, pak directories, the XML parser, properties files, the TGA
# and GIF readers, image links, the image loader by extension, font descriptors, sound files),
# each for a bounded time
# (FUZZ_SECONDS, default 20; 0 skips them). Inputs they find go to a scratch folder, so the seed
# corpora in the tree stay as they are; a crashing input is kept in build/fuzz.
fuzz_seconds="${FUZZ_SECONDS:-20}"
if [ "$fuzz_seconds" -gt 0 ]; then
  fuzz_build="$root/build/fuzz"
  cmake -S "$root/fuzz" -B "$fuzz_build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  cmake --build "$fuzz_build" -j "$jobs"
  scratch="$(mktemp -d)"
  trap 'rm -rf "$scratch"' EXIT
  for target in object_stream pak_directory xml_parser properties_file tga gif image_link image_file font_descriptor \
    sound_file triangle_raster resource_manifest level_state; do
    mkdir -p "$scratch/$target"
    "$fuzz_build/${target}_fuzz" -max_total_time="$fuzz_seconds" -print_final_stats=1 -artifact_prefix="$fuzz_build/" \
      "$scratch/$target" "$root/fuzz/corpus/$target" 2>&1 | tail -n 12
    [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "${target}_fuzz found a failure" >&2; exit 1; }
  done
fi

cd "$build"
ctest --output-on-failure -j "$jobs"
