#!/usr/bin/env bash
# Counting a long recording against reading it: a 10 Hz recording of 100 hours (3.6 million rows)
# is made once, then `wc -l` and vorta-calc --measured read the same file, side by side, each a
# in turn by farm-bench (on PATH), with their times, ratio and peak memory. A benchmark, not a test.
#   bash scripts/bench_recording.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
calc="$build/vorta-calc"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file="$work/zaznam-100h.csv"
# 3.6 million rows of a drive cycling through torques, speeds and stages; made by awk, not held.
awk 'BEGIN { print "time_s,torque_Nm,speed_rpm,gear,vehicle_speed_kmh";
  split("S 4H,L 4H,S 3H,L 3H", g, ",");
  for (i = 0; i < 3600000; i++) {
    t = i / 10; tq = 1200 * sin(i / 700) + 400; n = 1200 + 300 * sin(i / 5000);
    printf "%.1f,%.1f,%.1f,%s,%.2f\n", t, tq, n, g[1 + int(i / 20000) % 4], 80 + 5 * sin(i / 9000) } }' > "$file"
ls -l "$file" | awk '{ printf "zaznam: %d radku, %.0f MB\n", 3600001, $5 / 1e6 }'
cat "$file" > /dev/null  # into the page cache for both
# Side by side, run in turn, the ratio taken pair by pair; the medians are the figures to quote.
farm-bench -n 5 --timeout 600 --vs "wc -l $file" -- \
  "$calc" "$root/examples/tahac-16s.dat" -c 11 --measured "$file" --json "$work/out.json"
