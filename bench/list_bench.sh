#!/usr/bin/env bash
# Opening a card of many recordings: the whole `trkprobe list` process (walk,
# sort and row texts of both tabs) against `find media -name '*.mdt' | sort`
# on the same tree; prints the median of RUNS runs of each and their ratio.
#   bench/list_bench.sh [BUILD_BIN_DIR] [RECORDINGS] [RUNS]
set -euo pipefail
bin=${1:-build/default/bin}
count=${2:-50000}
runs=${3:-7}
trkprobe=$bin/trkprobe
[[ -x $trkprobe ]] || { echo "no $trkprobe: build first" >&2; exit 1; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# Empty recordings with real names, one every 30 s, 120 to an hour folder;
# every tenth one is an event recording.
python3 - "$dir" "$count" <<'PY'
import os, sys, datetime
root, n = sys.argv[1], int(sys.argv[2])
t = datetime.datetime(2024, 1, 1)
for i in range(n):
    kind = 'event' if i % 10 == 0 else 'normal'
    folder = os.path.join(root, 'media', kind, t.strftime('%Y%m%d'), t.strftime('%H'))
    os.makedirs(folder, exist_ok=True)
    name = '%010d_%s_001.mdt' % (i + 1, t.strftime('%Y%m%d_%H%M%S'))
    open(os.path.join(folder, name), 'wb').close()
    t += datetime.timedelta(seconds=30)
PY

now() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# Warm the page cache for both.
"$trkprobe" list "$dir" >/dev/null
(cd "$dir" && find media -name '*.mdt' | sort >/dev/null)

own=() ref=()
for ((i = 0; i < runs; i++)); do
  t0=$(now); "$trkprobe" list "$dir" >/dev/null; t1=$(now)
  (cd "$dir" && find media -name '*.mdt' | sort >/dev/null); t2=$(now)
  own+=($(((t1 - t0) / 1000))) ref+=($(((t2 - t1) / 1000)))
done
o=$(printf '%s\n' "${own[@]}" | median)
r=$(printf '%s\n' "${ref[@]}" | median)
rows=$("$trkprobe" list "$dir" | wc -l)
printf '%-26s %10s\n' "recordings listed" "$rows"
printf '%-26s %10.1f\n' "trkprobe list (ms)" "$(echo "$o / 1000" | bc -l)"
printf '%-26s %10.1f\n' "find | sort (ms)" "$(echo "$r / 1000" | bc -l)"
printf '%-26s %10.2f\n' "ratio" "$(echo "$o / $r" | bc -l)"
