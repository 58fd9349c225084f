#!/usr/bin/env bash
# Times a whole computation as a process (menu, sample vehicle, print file and result file
# written, back to the menu, end) against a static C++ hello-world started the same way.
# The two are run alternately; the medians of wall time and the peak resident memory are shown.
#   usage: benchmarks/process_benchmark.sh [RUNS]   (default 200; build/vorta must exist)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-200}"
# The program to time, named before the script changes directory (a relative name works).
bin="${VORTA_BIN:-$root/build/vorta}"
bin="$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

printf '#include <cstdio>\nint main() { std::puts("hello"); }\n' > "$work/hello.cpp"
g++ -O2 -static "$work/hello.cpp" -o "$work/hello"
cp "$root/tests/data/tractor.dat" "$work/"
# Activity 3, defaults, long-distance transport, gearbox input, print file, no terminal copy,
# the default result file, then the end.
printf '3\ntractor.dat\nN\n11\nA\nprint.txt\nN\n\n0\n' > "$work/answers"

vorta_times=()
hello_times=()
cd "$work"
# Microseconds from the shell's own clock, so that no timing process is counted.
for ((k = 0; k < runs; ++k)); do
  rm -f print.txt VORTA.TXT
  t0=${EPOCHREALTIME/./}; "$bin" < answers > /dev/null; t1=${EPOCHREALTIME/./}
  "$work/hello" > /dev/null; t2=${EPOCHREALTIME/./}
  vorta_times+=($((t1 - t0)))
  hello_times+=($((t2 - t1)))
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
mv=$(median "${vorta_times[@]}")
mh=$(median "${hello_times[@]}")
echo "runs: $runs"
echo "median wall, computation: $mv us"
echo "median wall, hello-world: $mh us"
awk -v a="$mv" -v b="$mh" 'BEGIN {printf "ratio: %.2f\n", a / b}'
if [ -x /usr/bin/time ]; then
  rm -f print.txt VORTA.TXT
  /usr/bin/time -f 'peak resident memory, computation: %M KiB' "$bin" < answers > /dev/null
  /usr/bin/time -f 'peak resident memory, hello-world: %M KiB' "$work/hello" > /dev/null
fi
