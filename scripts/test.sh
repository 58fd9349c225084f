#!/usr/bin/env bash
# Builds the program and runs the whole test suite twice: a Release build (-O3, where the
# compiler warns of most), and a build under AddressSanitizer and UndefinedBehaviorSanitizer.
# Warnings are errors in both, and in the fuzz build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" --test
jobs="$(nproc)"
"$root/scripts/configure.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release -DVORTA_TESTS=ON -DVORTA_BENCHMARKS=ON \
  -DVORTA_WERROR=ON
cmake --build "$root/build" -j"$jobs"
(cd "$root/build" && ctest --output-on-failure -j"$jobs")
"$root/scripts/configure.sh" "$root/build-sanitize" -DVORTA_TESTS=ON -DVORTA_SANITIZE=ON -DVORTA_BENCHMARKS=OFF \
  -DCMAKE_BUILD_TYPE=Debug -DVORTA_WERROR=ON
cmake --build "$root/build-sanitize" -j"$jobs"
(cd "$root/build-sanitize" && ctest --output-on-failure -j"$jobs")

# Each fuzz target for a short bounded time on a copy of its seed corpus (the README says how to
# run them longer).
if command -v clang++ > /dev/null; then
  CC=clang CXX=clang++ "$root/scripts/configure.sh" "$root/build-fuzz" -DVORTA_FUZZ=ON -DVORTA_TESTS=OFF \
    -DVORTA_BENCHMARKS=OFF -DVORTA_WERROR=ON
  cmake --build "$root/build-fuzz" -j"$jobs"
  (cd "$root/build-fuzz" && ctest --output-on-failure)
  corpus="$(mktemp -d)"
  trap 'rm -rf "$corpus"' EXIT
  for target in free_form basic_data_file session job_file calc_arguments recording study_json result_file; do
    cp -r "$root/fuzz/corpus/$target" "$corpus/$target"
    log="$corpus/$target.log"
    if ! "$root/build-fuzz/fuzz/fuzz_$target" "$corpus/$target" -max_total_time=20 -timeout=10 \
        -print_final_stats=1 > "$log" 2>&1; then
      tail -n 60 "$log"
      echo "fuzz_$target found a fault" >&2
      exit 1
    fi
    echo "fuzz_$target: $(grep -E '^Done' "$log")"
  done
fi
