#!/usr/bin/env bash
# Counting a long recording against reading it: a 10 Hz recording of 100 hours (3.6 million rows)
# is made once, then vorta-calc --measured as it runs by default (the recording counted on every
# processor), in one thread (-j 1) and `wc -l` read the same file, side by side, in turn
# (A B C A B C ...), each run timed as a whole
# process. Printed: the median CPU seconds (user + system) and wall seconds of each, the medians
# of the ratios to `wc -l` taken run by run, and the peak resident memory of a count. A
# benchmark, not a test: on a shared machine quote the medians.
#   bash scripts/bench_recording.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-9}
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
# Each run timed as a whole process from the kernel's accounting of the finished child (user +
# system seconds) and a monotonic clock (wall seconds).
python3 - "$runs" "$file" "$calc" "$root/examples/tahac-16s.dat" "$work/out.json" <<'PY'
import os, resource, statistics, subprocess, sys, time
runs, file, calc, vehicle, out = int(sys.argv[1]), *sys.argv[2:]
count = [calc, vehicle, "-c", "11", "--measured", file, "--json", out]
commands = {"vorta-calc": count, "vorta-calc -j 1": count + ["-j", "1"], "wc -l": ["wc", "-l", file]}
def run(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime
    return cpu, wall
figures = {name: [] for name in commands}
for command in commands.values():
    run(command)  # warm-up, not counted
for _ in range(runs):  # in turn, A B A B ...
    for name, command in commands.items():
        figures[name].append(run(command))
print(f"{runs} runs each, medians    cpu s   wall s   cpu / wc   wall / wc")
reference = figures["wc -l"]
for name, rows in figures.items():
    print(f"{name:22} {statistics.median(r[0] for r in rows):7.3f} {statistics.median(r[1] for r in rows):8.3f}"
          f" {statistics.median(x[0] / y[0] for x, y in zip(rows, reference)):10.2f}"
          f" {statistics.median(x[1] / y[1] for x, y in zip(rows, reference)):11.2f}")
PY
# The peak resident memory of a count, by GNU time, for the whole recording and its first tenth:
# the same for a recording of any length.
head -n 360001 "$file" > "$work/zaznam-10h.csv"
for recording in "$work/zaznam-10h.csv" "$file"; do
  for jobs in "" "-j 1"; do
    # shellcheck disable=SC2086 # no -j, or -j 1
    /usr/bin/time -f "peak resident memory, $(basename "$recording")${jobs:+, $jobs}: %M KiB" \
      "$calc" "$root/examples/tahac-16s.dat" -c 11 --measured "$recording" --json "$work/out.json" $jobs \
      2>&1 > /dev/null | grep '^peak'
  done
done
