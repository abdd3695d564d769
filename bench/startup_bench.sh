#!/usr/bin/env bash
# Start to first picture, whole process, on an Xvfb display: the player opening
# 60 s of a 1280x720 30 fps recording against `mpv --vo=x11 --frames=1` on the
# MP4 the player's export writes of the same recording (`trkprobe export`).
# mpv's X11 output is the peer: its default GL output spends over a second
# setting up software GL on such a display. The player ends itself once its
# first picture is on the screen (the environment variable
# TRACKLENS_BENCH_FIRST_PICTURE); mpv ends after showing one frame, its sound
# left out (an Xvfb display has no sound device: mpv would end with an error,
# and its null sound output adds the wait for the sound to start).
# Wall-clock time of each process from its start to its end, the median of
# RUNS runs taken in turn, after one run of each that is not counted (it
# fills the disk cache). The player is measured from a clean home (no
# settings folder: a first start) and from a warm one, with the map window
# hidden (a fresh profile's choice) and shown at start-up.
# A last run under strace counts the web-engine processes the player starts
# before its first picture (goal: none).
#   bench/startup_bench.sh [BUILD_BIN_DIR] [RUNS]
set -euo pipefail
bin=${1:-build/default/bin}
runs=${2:-11}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xbench.sh"
xbench_need "$bin" Tracklens samplecard trkprobe -- mpv xvfb-run
xbench_work
xbench_card "$work/card" 1
recording=$(xbench_recording "$work/card")
"$bin/trkprobe" export "$recording" --mp4 "$work/clip.mp4" >/dev/null
xbench_home

xbench_x python3 - "$runs" "$here" "$bin/Tracklens" "$recording" "$work/clip.mp4" \
  "$XDG_CONFIG_HOME" <<'PY'
import os, re, shutil, statistics, subprocess, sys, time

runs, here, player, recording, clip, config = int(sys.argv[1]), *sys.argv[2:]
sys.path.insert(0, here)
from playerprofile import profile_path, set_map_visible
profile = profile_path(config)
player_cmd = [player, recording]
mpv_cmd = ["mpv", "--vo=x11", "--frames=1", "--no-audio", "--really-quiet", clip]
env = dict(os.environ, TRACKLENS_BENCH_FIRST_PICTURE="1")

def timed(cmd):
    start = time.monotonic()
    done = subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120)
    seconds = time.monotonic() - start
    if done.returncode != 0:
        sys.exit(f"{cmd[0]} ended with status {done.returncode}: {done.stderr.decode(errors='replace')[-3000:]}")
    # Helper processes a run leaves behind end before the next run starts.
    time.sleep(0.5)
    return seconds

def clean_home():
    # An empty home: the player starts as it does the first time.
    home = os.environ["HOME"]
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(home)

timed(player_cmd)
timed(mpv_cmd)
times = {"clean": [], "hidden": [], "shown": [], "mpv": []}
for _ in range(runs):
    clean_home()
    times["clean"].append(timed(player_cmd))
    for case in ("hidden", "shown"):
        set_map_visible(profile, case == "shown")
        times[case].append(timed(player_cmd))
    times["mpv"].append(timed(mpv_cmd))

engines = "not counted (strace is missing)"
if shutil.which("strace"):
    set_map_visible(profile, True)
    trace = os.path.join(os.path.dirname(profile), "execve.txt")
    subprocess.run(["strace", "-f", "-qq", "-e", "trace=execve", "-o", trace] + player_cmd, env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120, check=True)
    with open(trace, encoding="utf-8", errors="replace") as f:
        engines = str(sum(1 for l in f if re.search(r'execve\("[^"]*QtWebEngineProcess"', l)))

mpv = statistics.median(times["mpv"])
print(f"{'':44} {'median (s)':>10} {'least':>8} {'most':>8}")
rows = [("Tracklens, clean home (first start)", "clean"), ("Tracklens, map window hidden", "hidden"),
        ("Tracklens, map window shown at start-up", "shown"),
        ("mpv --vo=x11 --frames=1 on the exported MP4", "mpv")]
for label, key in rows:
    t = times[key]
    print(f"{label:44} {statistics.median(t):10.3f} {min(t):8.3f} {max(t):8.3f}")
for label, key in rows[:3]:
    print(f"ratio to mpv, {label.split(', ')[1]} (goal <= 1.0): {statistics.median(times[key]) / mpv:.2f}")
print(f"web-engine processes started before the first picture (goal: 0): {engines}")
PY
