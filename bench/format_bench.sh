#!/usr/bin/env bash
# Our own FAT32 format (`trkformat own`, the whole process) against
# `mkfs.fat -F 32` on the same sparse image; prints both times (median of
# RUNS runs per size) and checks our result with fsck.fat -n.
#   bench/format_bench.sh [BUILD_BIN_DIR] [RUNS]
set -euo pipefail
bin=${1:-build/default/bin}
runs=${2:-7}
trkformat=$bin/trkformat
mkfs=$(command -v mkfs.fat || echo /usr/sbin/mkfs.fat)
fsck=$(command -v fsck.fat || echo /usr/sbin/fsck.fat)
[[ -x $trkformat ]] || { echo "no $trkformat: build first" >&2; exit 1; }
[[ -x $mkfs && -x $fsck ]] || { echo "mkfs.fat and fsck.fat are needed (dosfstools)" >&2; exit 1; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

now() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

printf '%-22s %12s %12s %8s\n' "image (512-byte sectors)" "own (ms)" "mkfs.fat (ms)" "ratio"
for sectors in 4195362 125000000 250000000; do
  own=() ref=()
  for ((i = 0; i < runs; i++)); do
    rm -f "$dir/a.img" "$dir/b.img"
    truncate -s $((sectors * 512)) "$dir/a.img"
    truncate -s $((sectors * 512)) "$dir/b.img"
    t0=$(now); "$trkformat" own "$dir/a.img" --label TRKVL >/dev/null; t1=$(now)
    "$mkfs" -F 32 -s 64 -n TRKVL "$dir/b.img" >/dev/null; t2=$(now)
    own+=($(((t1 - t0) / 1000))) ref+=($(((t2 - t1) / 1000)))
  done
  "$fsck" -n "$dir/a.img" >/dev/null || { echo "fsck.fat -n failed on our image of $sectors sectors" >&2; exit 1; }
  o=$(printf '%s\n' "${own[@]}" | median) r=$(printf '%s\n' "${ref[@]}" | median)
  awk -v s="$sectors" -v o="$o" -v r="$r" \
    'BEGIN { printf "%-22s %12.1f %12.1f %8.2f\n", s, o / 1000, r / 1000, o / r }'
done
echo "fsck.fat -n: our images pass"
