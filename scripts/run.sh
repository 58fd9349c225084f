#!/usr/bin/env bash
# Builds every program (vorta, vorta-graf, vorta-calc) and starts vorta in the examples folder,
# where the sample basic data files can be named at the file-name question.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/configure.sh" "$root/build" -DVORTA_TESTS=OFF -DVORTA_BENCHMARKS=OFF > /dev/null
cmake --build "$root/build" -j"$(nproc)" > /dev/null
cd "$root/examples"
exec "$root/build/vorta"
