#!/usr/bin/env bash
# What the map window costs while a recording plays, on an Xvfb display: the
# player plays a 1280x720 30 fps recording with GPS (a click on its play
# button) with the map window hidden and with it shown, in turn. After
# WARMUP seconds of play, the CPU time (user + system) of the player and of
# every process it started (the web engine's) is taken over SPAN seconds of
# play, and their resident memory at the end. Medians of RUNS runs of each;
# the ratio of the CPU times is printed.
#   bench/map_play_bench.sh [BUILD_BIN_DIR] [RUNS] [SPAN] [WARMUP]
set -euo pipefail
bin=${1:-build/default/bin}
runs=${2:-3}
span=${3:-20}
warmup=${4:-8}
here=$(cd "$(dirname "$0")" && pwd)
for tool in Tracklens samplecard; do
  [[ -x $bin/$tool ]] || { echo "no $bin/$tool: build first" >&2; exit 1; }
done
for tool in xvfb-run xdotool; do
  command -v $tool >/dev/null || { echo "this benchmark needs $tool; it is not installed" >&2; exit 1; }
done

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$bin/samplecard" --out "$dir/card" --minutes 2 --recording-seconds 120 --channels 1 --fps 30 \
  --size 1280x720 >/dev/null
recording=$(find "$dir/card/media" -path '*/event/*' -prune -o -name '*.mdt' -print | sort | head -n 1)
[[ -n $recording ]] || { echo "the sample card holds no recording" >&2; exit 1; }
mkdir -p "$dir/home" "$dir/runtime"
chmod 700 "$dir/runtime"
export HOME=$dir/home XDG_CONFIG_HOME=$dir/home/.config XDG_RUNTIME_DIR=$dir/runtime
unset QT_QPA_PLATFORM

xvfb-run -a -s "-screen 0 1600x1000x24" python3 - "$runs" "$span" "$warmup" "$here" "$bin/Tracklens" \
  "$recording" "$XDG_CONFIG_HOME" <<'PY'
import os, statistics, subprocess, sys, time
runs, span, warmup = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])
here, player, recording, config = sys.argv[4:]
sys.path.insert(0, here)
from xscreen import Screen

screen = Screen()
profile = os.path.join(config, "HARNOX", "RB7700D", "zodirovu.ini")
tick = os.sysconf("SC_CLK_TCK")
page = os.sysconf("SC_PAGE_SIZE")

def tree(root):
    """The process and all its descendants."""
    children = {}
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                with open(f"/proc/{name}/stat") as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(ppid, []).append(int(name))
            except (OSError, IndexError, ValueError):
                pass
    found, todo = [], [root]
    while todo:
        p = todo.pop()
        found.append(p)
        todo += children.get(p, [])
    return found

def usage(root):
    """CPU seconds and resident bytes of the tree."""
    cpu, rss = 0.0, 0
    for p in tree(root):
        try:
            with open(f"/proc/{p}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            cpu += (int(fields[11]) + int(fields[12])) / tick
            rss += int(fields[21]) * page
        except (OSError, IndexError, ValueError):
            pass
    return cpu, rss

def set_map_visible(visible):
    with open(profile, encoding="utf-8") as f:
        lines = [l for l in f.read().splitlines() if not l.upper().startswith("MAPVISIBLE=")]
    at = next(i for i, l in enumerate(lines) if l.strip().upper() == "[GUI]") + 1
    lines.insert(at, f"MAPVISIBLE={1 if visible else 0}")
    with open(profile, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")

def main_window(pid):
    """The largest window of the player (the map window has the same name)."""
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        best = None
        for w in subprocess.run(["xdotool", "search", "--pid", str(pid), "--name", "^Tracklens$"],
                                capture_output=True, text=True).stdout.split():
            g = dict(l.split("=") for l in subprocess.run(["xdotool", "getwindowgeometry", "--shell", w],
                                                          capture_output=True, text=True).stdout.split())
            r = int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])
            if r[2] > 600 and (best is None or r[2] * r[3] > best[2] * best[3]):
                best = r
        if best:
            return best
        time.sleep(0.1)
    sys.exit("no player window")

def play_once(map_shown):
    set_map_visible(map_shown)
    proc = subprocess.Popen([player, recording], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        x, y, w, h = main_window(proc.pid)
        time.sleep(3)  # the recording opens, the map page loads
        # The play-forward button: 131..167 x 15..45 in the bottom 100 rows.
        screen.click(x + 149, y + h - 100 + 30)
        time.sleep(warmup)
        cpu0, _ = usage(proc.pid)
        time.sleep(span)
        cpu1, rss = usage(proc.pid)
        return (cpu1 - cpu0) / span, rss
    finally:
        proc.terminate()
        try:
            proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            proc.kill()
        time.sleep(1)

# A first run writes the profile.
subprocess.run([player, recording], env=dict(os.environ, TRACKLENS_BENCH_FIRST_PICTURE="1"),
               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
results = {False: [], True: []}
for _ in range(runs):
    for shown in (False, True):
        results[shown].append(play_once(shown))

print(f"{'':34} {'CPU (s per s)':>13} {'RSS (MB)':>9}  each CPU")
for shown, label in ((False, "playing, map window hidden"), (True, "playing, map window shown")):
    cpu = [c for c, _ in results[shown]]
    rss = [r for _, r in results[shown]]
    print(f"{label:34} {statistics.median(cpu):13.3f} {statistics.median(rss) / 2**20:9.0f}  "
          + " ".join(f"{c:.3f}" for c in cpu))
ratio = statistics.median(c for c, _ in results[True]) / statistics.median(c for c, _ in results[False])
print(f"ratio of CPU, map shown to hidden (goal <= 1.3): {ratio:.2f}")
PY
