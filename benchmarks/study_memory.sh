#!/usr/bin/env bash
# Peak memory (maximum resident set size) of vorta-calc studies of 10^3, 10^5 and 10^7 planned
# computations: the long-haul tractor under code 11 with swept trip lengths, axle ratios and
# payloads. The first two are computed whole, with a JSON document, CSV tables and a print file
# per computation; the last is planned whole and computed as one shard of 100 computations.
# The aim is the same peak at every size, under 32 MB.
#   usage: benchmarks/study_memory.sh   (build/vorta-calc must exist, or set VORTA_CALC)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
calc="${VORTA_CALC:-$root/build/vorta-calc}"
case "$calc" in /*) ;; *) calc="$PWD/$calc" ;; esac
[ -x /usr/bin/time ] || { echo "study_memory.sh: /usr/bin/time is needed (apt-get install time)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$root"/examples/tahac-16s.dat "$work/"
cd "$work"
mkdir -p tisk
lc_1000="$(seq -s, 100 1 1099)"
uik_100="$(seq -s, 3.00 0.01 3.99)"
zpat_100="$(seq -s, 10 1 109)"
measure() {
  local label="$1"
  shift
  rm -rf out.json tables tisk && mkdir tisk
  /usr/bin/time -f '%M %e' -o time.txt "$calc" tahac-16s.dat -c 11 "$@" -j 0 > /dev/null 2> err.txt ||
    { cat err.txt >&2; exit 1; }
  read -r kb seconds < time.txt
  printf '%-34s %8.1f MB  %8.1f s\n' "$label" "$(echo "$kb / 1024" | bc -l)" "$seconds"
}
measure "10^3 computations, whole" --vary LC="$lc_1000" --json out.json --csv tables --print 'tisk/{n}.txt'
measure "10^5 computations, whole" --vary LC="$lc_1000" --vary UIK="$uik_100" \
  --json out.json --csv tables --print 'tisk/{n}.txt'
measure "10^7 computations, shard 1/100000" --vary LC="$lc_1000" --vary UIK="$uik_100" --vary ZPAT="$zpat_100" \
  --shard 1/100000 --json out.json --csv tables --print 'tisk/{n}.txt'
