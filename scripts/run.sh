#!/usr/bin/env bash
# Builds the program and starts it in the examples folder, where the sample basic data files
# can be named at the file-name question.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/configure.sh" "$root/build" -DVORTA_TESTS=OFF -DVORTA_BENCHMARKS=OFF > /dev/null
cmake --build "$root/build" --target vorta -j"$(nproc)" > /dev/null
cd "$root/examples"
exec "$root/build/vorta"
