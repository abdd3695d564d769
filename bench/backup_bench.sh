#!/usr/bin/env bash
# Backing up an hour: `trkprobe backup` of a 3600-second span across the
# sixty one-minute recordings of a generated card, against `cp` of the same
# recordings' media data files (the bytes a set holds, within the headers
# and the records the set repeats in its index). The set is synced before
# the backup reports done, so cp is timed both alone and followed by a sync
# of the copies (`sync FILE...`). Wall-clock seconds, the least of RUNS runs,
# with the source in the page cache (a first run of each is not counted).
#   bench/backup_bench.sh [BUILD_BIN_DIR] [RUNS] [WORK_DIR]
set -euo pipefail
bin=${1:-build/default/bin}
runs=${2:-3}
work=${3:-}
trkprobe=$bin/trkprobe
samplecard=$bin/samplecard
[[ -x $trkprobe && -x $samplecard ]] || { echo "no $trkprobe or $samplecard: build first" >&2; exit 1; }

dir=$(mktemp -d ${work:+-p "$work"})
trap 'rm -rf "$dir"' EXIT
export HOME=$dir XDG_CONFIG_HOME=$dir/config TMPDIR=$dir/tmp QT_QPA_PLATFORM=offscreen
mkdir -p "$TMPDIR"
"$samplecard" --out "$dir/card" --minutes 60 --channels 2 --size 640x360 --fps 30 >/dev/null
mapfile -t sources < <(find "$dir/card/media" -maxdepth 3 -path '*/media/2*/*/*.mdt' | sort)
first=${sources[0]}
bytes=$(cat "${sources[@]}" | wc -c)

now() { date +%s.%N; }
best_backup=999999 best_cp=999999 best_cpsync=999999
for ((i = 0; i <= runs; i++)); do
    rm -rf "$dir/out" "$dir/copy"
    mkdir -p "$dir/out" "$dir/copy"
    t0=$(now)
    "$trkprobe" backup "$first" --out "$dir/out" --seconds 3600 >"$dir/report.json"
    t1=$(now)
    cp "${sources[@]}" "$dir/copy/"
    t2=$(now)
    sync "$dir"/copy/*
    t3=$(now)
    ((i == 0)) && continue
    best_backup=$(python3 -c "print(min($best_backup, $t1 - $t0))")
    best_cp=$(python3 -c "print(min($best_cp, $t2 - $t1))")
    best_cpsync=$(python3 -c "print(min($best_cpsync, $t3 - $t1))")
done
setbytes=$(python3 -c 'import json,sys; print(int(json.load(open(sys.argv[1]))["bytes"]))' "$dir/report.json")
records=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["records"])' "$dir/report.json")
printf 'sources: %d recordings, %d bytes; set: %d bytes, %s records\n' "${#sources[@]}" "$bytes" "$setbytes" "$records"
printf 'trkprobe backup  %8.3f s\n' "$best_backup"
printf 'cp               %8.3f s   (backup / cp = %.2f)\n' "$best_cp" "$(python3 -c "print($best_backup / $best_cp)")"
printf 'cp + sync        %8.3f s   (backup / cp+sync = %.2f)\n' "$best_cpsync" "$(python3 -c "print($best_backup / $best_cpsync)")"
