#!/usr/bin/env bash
# Builds the program and runs the whole test suite twice: a normal build, and a build under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
jobs="$(nproc)"
cmake -S "$root" -B "$root/build" -DVORTA_TESTS=ON
cmake --build "$root/build" -j"$jobs"
(cd "$root/build" && ctest --output-on-failure -j"$jobs")
cmake -S "$root" -B "$root/build-sanitize" -DVORTA_TESTS=ON -DVORTA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build "$root/build-sanitize" -j"$jobs"
(cd "$root/build-sanitize" && ctest --output-on-failure -j"$jobs")
