#!/usr/bin/env bash
# The program's unit tests, once in the Release build of the whole tree (the
# backend's own tests too) and once under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzz target for a short, bounded time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
fuzz_seconds=${TAVORU_FUZZ_SECONDS:-20}

# Every build here holds every warning for an error.
build() {  # dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -DTAVORU_BACKEND=none -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

# The whole tree as it ships, the Linux backend and its tests included (they
# start a display and a session bus of their own).
echo "== unit tests, Release build of the whole tree"
build "$root/BUILD-unit" -DCMAKE_BUILD_TYPE=Release -DTAVORU_BACKEND=gtk
ctest --test-dir "$root/BUILD-unit" --output-on-failure -j "$jobs"

echo "== unit tests with ASan + UBSan"
build "$root/BUILD-asan" -DTAVORU_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/BUILD-asan" --output-on-failure -j "$jobs"

echo "== fuzz targets, ${fuzz_seconds}s each"
build "$root/BUILD-fuzz" -DTAVORU_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
for target in "$root"/BUILD-fuzz/tests/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  corpus="$root/BUILD-fuzz/corpus/$(basename "$target")"
  mkdir -p "$corpus"
  echo "-- $(basename "$target")"
  "$target" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$corpus" 2>&1 | tail -n 2
done
