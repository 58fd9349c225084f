#!/usr/bin/env bash
# The comparison page of vorta-graf at two sizes, side by side in one run: a study of 12
# computations and one of 1,000 (the long-haul tractor under code 11 with swept axle ratios and
# trip lengths, its JSON from vorta-calc). For each: the time vorta-graf takes to write the page,
# its peak memory (maximum resident set size), the size of the page and the time headless
# Chromium takes to open it and paint it into a screenshot. Medians of RUNS runs, and the ratio
# of the large page to the small one. The aim: writing linear in the variants (the large page at
# most 20 times the small one's time), a peak under 64 MB, and a large page that opens in at most
# three times the small one's time.
#   usage: benchmarks/graf_size.sh [RUNS]   (default 5; build/vorta-calc and build/vorta-graf
#          must exist, or set VORTA_CALC and VORTA_GRAF; CHROMIUM=none leaves the browser out)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-5}"
calc="${VORTA_CALC:-$root/build/vorta-calc}"
graf="${VORTA_GRAF:-$root/build/vorta-graf}"
chromium="${CHROMIUM:-/usr/bin/chromium}"
case "$calc" in /*) ;; *) calc="$PWD/$calc" ;; esac
case "$graf" in /*) ;; *) graf="$PWD/$graf" ;; esac
[ -x /usr/bin/time ] || { echo "graf_size.sh: /usr/bin/time is needed (apt-get install time)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$root"/examples/tahac-16s.dat "$work/"
cd "$work"

# 12 = 3 axle ratios x 4 trip lengths; 1,000 = 40 axle ratios x 25 trip lengths.
"$calc" tahac-16s.dat -c 11 --vary UIK=3.42,3.73,4.11 --vary LC=100,200,500,1000 --json small.json \
  > /dev/null 2>&1
"$calc" tahac-16s.dat -c 11 --vary UIK="$(seq -s, 3.00 0.025 3.975)" --vary LC="$(seq -s, 100 100 2500)" \
  --json large.json > /dev/null 2>&1

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# vorta-graf: median wall seconds and median peak kB of RUNS runs.
graf_figures() {
  local study="$1" seconds=() peaks=()
  for ((k = 0; k < runs; ++k)); do
    local t0=${EPOCHREALTIME/./}
    /usr/bin/time -f '%M' -o time.txt "$graf" "$study.json" -o "$study.html" > /dev/null 2> err.txt ||
      { cat err.txt >&2; exit 1; }
    local t1=${EPOCHREALTIME/./}
    seconds+=("$(awk -v us=$((t1 - t0)) 'BEGIN {printf "%.4f", us / 1e6}')")
    peaks+=("$(cat time.txt)")
  done
  echo "$(median "${seconds[@]}") $(median "${peaks[@]}")"
}

# Chromium: median wall seconds from start to the screenshot written, in a fresh profile.
chromium_seconds() {
  local study="$1" seconds=()
  for ((k = 0; k < runs; ++k)); do
    rm -rf profile shot.png
    local t0=${EPOCHREALTIME/./}
    timeout 120 "$chromium" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
      --disable-background-networking --disable-component-update --disable-sync --user-data-dir="$PWD/profile" \
      --window-size=1300,3000 --screenshot="$PWD/shot.png" "file://$PWD/$study.html" > /dev/null 2>&1 ||
      { echo "graf_size.sh: chromium failed on $study.html" >&2; exit 1; }
    local t1=${EPOCHREALTIME/./}
    seconds+=("$(awk -v us=$((t1 - t0)) 'BEGIN {printf "%.2f", us / 1e6}')")
  done
  median "${seconds[@]}"
}

read -r small_s small_kb < <(graf_figures small)
read -r large_s large_kb < <(graf_figures large)
small_page=$(stat -c %s small.html)
large_page=$(stat -c %s large.html)
if [ "$chromium" != none ] && [ -x "$chromium" ]; then
  small_open=$(chromium_seconds small)
  large_open=$(chromium_seconds large)
else
  small_open=nan
  large_open=nan
fi

echo "median of $runs runs; vorta-graf wall time and peak RSS, Chromium start to screenshot"
printf '%-16s %10s %10s %10s %12s\n' "variants" "graf [s]" "peak [MB]" "page [MB]" "chromium [s]"
row() { awk -v l="$1" -v s="$2" -v kb="$3" -v b="$4" -v o="$5" \
  'BEGIN {printf "%-16s %10.3f %10.1f %10.1f %12.2f\n", l, s, kb / 1024, b / 1048576, o}'; }
row 12 "$small_s" "$small_kb" "$small_page" "$small_open"
row 1000 "$large_s" "$large_kb" "$large_page" "$large_open"
awk -v a="$small_s" -v b="$large_s" -v c="$small_open" -v d="$large_open" \
  'BEGIN {printf "%-16s %10.1f %10s %10s %12.1f\n", "1000 / 12", (a > 0 ? b / a : 0), "", "", d / c}'
