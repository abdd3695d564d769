#!/usr/bin/env bash
# What the map window costs while a recording plays, on an Xvfb display: the
# player plays a 1280x720 30 fps recording with GPS (a click on its play
# button) with the map window hidden and with it shown, in turn. After
# WARMUP seconds of play, the CPU time (user + system) of the player and of
# every process it started (the web engine's) is taken over SPAN seconds of
# play, and their resident memory at the end. Medians of RUNS runs of each;
# the ratio of the CPU times is printed, and the resident memory of each
# process of the last runs (the player, the web engine's page renderers).
#   bench/map_play_bench.sh [BUILD_BIN_DIR] [RUNS] [SPAN] [WARMUP]
set -euo pipefail
bin=${1:-build/default/bin}
runs=${2:-3}
span=${3:-20}
warmup=${4:-8}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xbench.sh"
xbench_need "$bin" Tracklens samplecard -- xvfb-run xdotool
xbench_work
xbench_card "$work/card" 2
recording=$(xbench_recording "$work/card")
xbench_home

xbench_x python3 - "$runs" "$span" "$warmup" "$here" "$bin/Tracklens" \
  "$recording" "$XDG_CONFIG_HOME" <<'PY'
import os, statistics, subprocess, sys, time
runs, span, warmup = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])
here, player, recording, config = sys.argv[4:]
sys.path.insert(0, here)
from playerprofile import profile_path, set_map_visible
from xscreen import Screen

screen = Screen()
profile = profile_path(config)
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

def role(p):
    """The player, or what the web engine's helper is (its --type)."""
    try:
        with open(f"/proc/{p}/cmdline", encoding="utf-8", errors="replace") as f:
            args = f.read().split("\0")
    except OSError:
        return "?"
    kind = next((a[7:] for a in args if a.startswith("--type=")), None)
    return f"web engine {kind}" if kind else os.path.basename(args[0])

def usage(root):
    """CPU seconds of the tree, and the resident bytes of each of its processes."""
    cpu, rss = 0.0, []
    for p in tree(root):
        try:
            with open(f"/proc/{p}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            cpu += (int(fields[11]) + int(fields[12])) / tick
            rss.append((role(p), int(fields[21]) * page))
        except (OSError, IndexError, ValueError):
            pass
    return cpu, rss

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
    set_map_visible(profile, map_shown)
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
    rss = [sum(r for _, r in each) for _, each in results[shown]]
    print(f"{label:34} {statistics.median(cpu):13.3f} {statistics.median(rss) / 2**20:9.0f}  "
          + " ".join(f"{c:.3f}" for c in cpu))
    # Pages shared between the processes count in each.
    print("  last run, RSS (MB): " + ", ".join(f"{name} {r / 2**20:.0f}" for name, r in results[shown][-1][1]))
ratio = statistics.median(c for c, _ in results[True]) / statistics.median(c for c, _ in results[False])
print(f"ratio of CPU, map shown to hidden (goal <= 1.3): {ratio:.2f}")
PY
