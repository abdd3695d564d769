#!/usr/bin/env bash
# Opening a full-size frame index (500,000 records, 58.5 MB) in a fresh
# process: `trkprobe index` against `cat` reading the same file. Each figure
# is CPU time (user and kernel, page faults included: `perf stat`'s
# task-clock), the least of RUNS runs, with the process's own start taken out: trkprobe on a recording
# of 10 records and cat of an empty file are measured the same way and
# subtracted.
# A third line is the least a load that keeps the records in memory can do:
# read the file and copy each record into a fresh record array. Its distance
# from `cat` is what the machine charges for the array's fresh memory (the
# kernel clearing it and the first touch of each page), which no loader
# avoids; the distance between it and trkprobe is the load's own work.
#   bench/index_load_bench.sh [BUILD_BIN_DIR] [RUNS]
set -euo pipefail
bin=${1:-build/default/bin}
runs=${2:-30}
trkprobe=$bin/trkprobe
writer=$bin/info_frame_idx_bench
[[ -x $trkprobe ]] || { echo "no $trkprobe: build first" >&2; exit 1; }
[[ -x $writer ]] || { echo "no $writer: configure with -DTL_BUILD_BENCH=ON and build" >&2; exit 1; }
command -v perf >/dev/null || { echo "perf is needed (linux-perf)" >&2; exit 1; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
big=$("$writer" --write "$dir/big" 500000)
small=$("$writer" --write "$dir/small" 10)
: >"$dir/empty"
export HOME=$dir XDG_CONFIG_HOME=$dir/config TMPDIR=$dir/tmp QT_QPA_PLATFORM=offscreen
mkdir -p "$TMPDIR"

# CPU milliseconds of the six commands, each the least of $runs runs taken
# in turn (the least is the figure least disturbed by other work on the
# machine).
read -r load start catfull catstart copyfull copystart < <(python3 - "$runs" "$trkprobe" "$writer" "$big" "$small" "$dir/empty" "$dir/stat" <<'PY'
import subprocess, sys
runs, trkprobe, writer, big, small, empty, stat = int(sys.argv[1]), *sys.argv[2:]
index, small_index = big[:-4] + ".mdx", small[:-4] + ".mdx"
commands = [[trkprobe, "index", big], [trkprobe, "index", small], ["cat", index], ["cat", empty],
            [writer, "--copy-only", index], [writer, "--copy-only", small_index]]
best = [float("inf")] * len(commands)
for _ in range(runs):
    for k, cmd in enumerate(commands):
        subprocess.run(["perf", "stat", "-x,", "-e", "task-clock", "-o", stat, "--"] + cmd,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        with open(stat) as f:
            ms = [float(l.split(",")[0]) for l in f if "task-clock" in l][0]
        best[k] = min(best[k], ms)
print(" ".join(f"{t:.2f}" for t in best))
PY
)
awk -v l="$load" -v s="$start" -v c="$catfull" -v e="$catstart" -v f="$copyfull" -v g="$copystart" 'BEGIN {
  own = l - s; ref = c - e; floor = f - g
  printf "%-34s %10s %10s %10s\n", "", "whole (ms)", "start (ms)", "net (ms)"
  printf "%-34s %10.2f %10.2f %10.2f\n", "trkprobe index (500,000 records)", l, s, own
  printf "%-34s %10.2f %10.2f %10.2f\n", "cat of the same index file", c, e, ref
  printf "%-34s %10.2f %10.2f %10.2f\n", "read and copy only, same file", f, g, floor
  printf "ratio (goal <= 2.0): %.2f\n", own / ref
  printf "read and copy only against cat: %.2f\n", floor / ref
}'
