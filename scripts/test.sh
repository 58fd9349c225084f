#!/usr/bin/env bash
# The tests.
#   bash scripts/test.sh          the quick run: one Release build and every test except those
#                                 labelled slow, browser (a page in headless Chromium) or fuzz
#   bash scripts/test.sh --full   what CI runs: the Release build (-O3) with every test, a build
#                                 under AddressSanitizer and UndefinedBehaviorSanitizer with every
#                                 test, and each fuzz target replaying its corpus once
# Warnings are errors in every build. Open-ended fuzzing is scripts/fuzz.sh.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
full=false
case "${1:-}" in
  "") ;;
  --full) full=true ;;
  *) echo "usage: bash scripts/test.sh [--full]" >&2; exit 2 ;;
esac
jobs="$(nproc)"
if ! $full; then
  "$root/scripts/setup.sh" --test
  "$root/scripts/configure.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release -DVORTA_TESTS=ON -DVORTA_BENCHMARKS=ON \
    -DVORTA_WERROR=ON > /dev/null
  cmake --build "$root/build" -j"$jobs"
  (cd "$root/build" && ctest --output-on-failure -j"$jobs" -LE 'slow|browser|fuzz')
  exit 0
fi

"$root/scripts/setup.sh" --full
"$root/scripts/configure.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release -DVORTA_TESTS=ON -DVORTA_BENCHMARKS=ON \
  -DVORTA_WERROR=ON > /dev/null
cmake --build "$root/build" -j"$jobs"
(cd "$root/build" && ctest --output-on-failure -j"$jobs")
"$root/scripts/configure.sh" "$root/build-sanitize" -DVORTA_TESTS=ON -DVORTA_SANITIZE=ON -DVORTA_BENCHMARKS=OFF \
  -DCMAKE_BUILD_TYPE=Debug -DVORTA_WERROR=ON > /dev/null
cmake --build "$root/build-sanitize" -j"$jobs"
(cd "$root/build-sanitize" && ctest --output-on-failure -j"$jobs")
# The fuzz targets, built with clang and libFuzzer, each replaying its corpus (label fuzz).
CC=clang CXX=clang++ "$root/scripts/configure.sh" "$root/build-fuzz" -DVORTA_FUZZ=ON -DVORTA_TESTS=OFF \
  -DVORTA_BENCHMARKS=OFF -DVORTA_WERROR=ON > /dev/null
cmake --build "$root/build-fuzz" -j"$jobs"
(cd "$root/build-fuzz" && ctest --output-on-failure -j"$jobs")
