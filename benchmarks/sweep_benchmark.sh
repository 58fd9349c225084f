#!/usr/bin/env bash
# Times a study of vorta-calc as whole processes: the seven sample vehicles x every condition
# code each admits x four axle ratios, with JSON and CSV output, on one thread and on two, and
# with each output alone.
# Shows the median wall time of several runs and the computations per second.
#   usage: benchmarks/sweep_benchmark.sh [RUNS]   (default 5; build/vorta-calc must exist)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-5}"
calc="${VORTA_CALC:-$root/build/vorta-calc}"
case "$calc" in /*) ;; *) calc="$PWD/$calc" ;; esac
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$root"/examples/*.dat "$work/"
cd "$work"
# The terrain truck's road-terrain reduction needs its path shares; the others ignore them.
study=(*.dat -c all --vary UIK=3.5,4,4.5,5 --path-shares 0.7,0.3)
count=$("$calc" "${study[@]}" --json - 2> /dev/null | grep -c '"n":')
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
measure() {
  local label="$1"
  shift
  local times=()
  for ((k = 0; k < runs; ++k)); do
    rm -rf out.json tables
    local t0=${EPOCHREALTIME/./}
    "$calc" "${study[@]}" "$@" > /dev/null 2>&1
    local t1=${EPOCHREALTIME/./}
    times+=($((t1 - t0)))
  done
  local m
  m=$(median "${times[@]}")
  awk -v l="$label" -v n="$count" -v us="$m" \
    'BEGIN {printf "%-34s %8.1f ms  %9.0f computations/s\n", l, us / 1000, n / (us / 1e6)}'
}
echo "computations: $count, median of $runs runs"
measure "JSON and CSV, one thread" --json out.json --csv tables -j 1
measure "JSON and CSV, two threads" --json out.json --csv tables -j 2
measure "JSON alone, one thread" --json out.json -j 1
measure "CSV alone, one thread" --csv tables -j 1
