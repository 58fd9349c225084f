#!/usr/bin/env bash
# Open-ended fuzzing: each fuzz target for a while on a copy of its seed corpus, stopping at the
# first fault with the input that caused it.
#   bash scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]     (default: 60 s, every target)
# What a run finds that is worth keeping is added to fuzz/corpus/TARGET by hand (the test run
# replays those corpora).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < <(ls "$root/fuzz/corpus")
"$root/scripts/setup.sh" --full
CC=clang CXX=clang++ "$root/scripts/configure.sh" "$root/build-fuzz" -DVORTA_FUZZ=ON -DVORTA_TESTS=OFF \
  -DVORTA_BENCHMARKS=OFF -DVORTA_WERROR=ON > /dev/null
cmake --build "$root/build-fuzz" -j"$(nproc)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for target in "${targets[@]}"; do
  cp -r "$root/fuzz/corpus/$target" "$work/$target"
  log="$work/$target.log"
  if ! (cd "$work" && "$root/build-fuzz/fuzz/fuzz_$target" "$work/$target" -max_total_time="$seconds" -timeout=10 \
      -print_final_stats=1 > "$log" 2>&1); then
    tail -n 60 "$log"
    echo "fuzz_$target found a fault; the input is in $root/build-fuzz/fuzz-findings" >&2
    mkdir -p "$root/build-fuzz/fuzz-findings"
    cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$root/build-fuzz/fuzz-findings/" 2> /dev/null || true
    exit 1
  fi
  echo "fuzz_$target: $(grep -E '^Done' "$log")"
done
