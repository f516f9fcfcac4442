#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test and
# every fuzz target. Each phase reports its wall and processor time on standard error
# ("phase <name>: ..."), which bench/test_command.sh collects. VAROK_JOBS sets the number of
# parallel jobs (default: the cores this process may run on).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${VAROK_JOBS:-$(nproc)}"

phase_times="$(mktemp)"
trap 'rm -f "$phase_times"' EXIT
# phase NAME COMMAND...: runs the command and reports its time, its child processes' included.
phase() {
  local name="$1"
  shift
  local start before after
  # `times` in this shell: in a command substitution it would count the subshell's children only.
  times >"$phase_times"
  before="$(tail -n 1 "$phase_times")"
  start="$(date +%s%N)"
  "$@"
  times >"$phase_times"
  after="$(tail -n 1 "$phase_times")"
  awk -v name="$name" -v start="$start" -v end="$(date +%s%N)" -v b="$before" -v a="$after" '
    function secs(t,   m, s) { m = t; sub(/m.*/, "", m); s = t; sub(/^[0-9]+m/, "", s); sub(/s$/, "", s); return m * 60 + s }
    BEGIN { split(b, x, " "); split(a, y, " ")
            printf "phase %s: wall %.1f s, user %.1f s, system %.1f s\n", name, (end - start) / 1e9,
                   secs(y[1]) - secs(x[1]), secs(y[2]) - secs(x[2]) }' >&2
}

packages() {
  source "$root/scripts/deps.sh"
  varok_install_missing "${varok_test_packages[@]}"
}
phase packages packages

# The compilers and the linker take some hundreds of megabytes each, faulted in a page at a time;
# asked to (where the kernel hands out huge pages on request), glibc's malloc takes its memory in
# huge pages, which took two fifths off the compilers' system time and a few hundredths off their
# own. The sanitizer-built tests allocate through the sanitizer and are not touched by it.
export GLIBC_TUNABLES="glibc.malloc.hugetlb=1${GLIBC_TUNABLES:+:$GLIBC_TUNABLES}"

# clang builds the test build: it compiles it in about half GCC's time, and its libFuzzer lets the
# fuzz targets link the very objects the tests use. GCC, which builds the game, checks the
# game's sources for its warnings beside the build. The sources compile in unity batches of one
# target (eight sources; thirty-two in a test binary or a library, cmake/Varok.cmake),
# which share the parsing of their headers: the build takes a third of the processor time it took
# one source at a time.
build="$root/build/test"
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi
phase configure cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DVAROK_SANITIZE=ON -DVAROK_WERROR=ON -DVAROK_FUZZ=ON -DVAROK_LEAN_DEBUG_INFO=ON \
  -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8 >/dev/null
# GCC's check reads the sources and the unity batches that configuring wrote, not the build's
# objects, so it runs beside the build and takes the cores the build leaves idle while it waits
# on a long batch or links.
build_and_check() {
  local gcc_status=0 build_status=0
  /usr/bin/python3 "$root/scripts/gcc_warnings.py" "$build" "$jobs" &
  local gcc_pid=$!
  cmake --build "$build" -j "$jobs" || build_status=$?
  wait "$gcc_pid" || gcc_status=$?
  [ "$build_status" -eq 0 ] && [ "$gcc_status" -eq 0 ]
}
phase build-and-gcc-warnings build_and_check
# A freed block waits in the sanitizer's quarantine, to be caught if it is used, until the blocks
# freed after it pass the quarantine's size. At the default 256 MB nearly every block a test
# program allocates is fresh memory, faulted in and cleared a page at a time: at 16 MB, which still
# holds the thousands of blocks freed last, the game's own tests took an eighth less processor time.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:quarantine_size_mb=16"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The tests of the 3D device draw through Mesa's software GL, which by default renders on a thread
# per core of its own in each test process. With every core running a test already, those threads
# only hand the work over and back: drawn in the calling thread the tests took a twentieth less
# processor time.
export LP_NUM_THREADS="${LP_NUM_THREADS:-0}"

# The tests, and the fuzz targets (object streams, pak directories, the XML parser, properties
# files, the TGA and GIF readers, image links, the image loader by extension, font descriptors,
# sound files, the triangle rasteriser, resource manifests, levels in progress, the mini-games'
# settings and the data they compute from masks, the whole game on skins and saves with numbers
# past their ends, and the other readers under fuzz/) each for FUZZ_SECONDS (default 10; 0 skips
# them) from its seeds and kept inputs through scripts/fuzz_run.sh, all in one pool of jobs; a
# fuzz target's crashing input is kept in build/test/fuzz.
cd "$build"
phase tests ctest --output-on-failure -j "$jobs"
