#!/usr/bin/env bash
# Far seek, from the click to the first changed picture on the screen, on an
# Xvfb display: the player with a 60-minute 1280x720 30 fps recording, a click
# on its time bar at minute 55, then one at minute 5, and so on; against mpv
# (--vo=x11, paused) on the same H.264 stream remuxed into an MP4 without
# re-encoding, seeking to the same minutes with a key bound to
# "seek N absolute+exact". Both windows show the picture at about 620x350; the
# time runs from the synthetic press (XTest) until a read of the picture's
# screen pixels first differs from the picture before it. The two programs
# run in turn, RUNS clicks each, after one seek of each that is not counted;
# the medians and their ratio are printed.
#
# Making the 60-minute sample card takes several minutes: SEEK_BENCH_DATA
# names a folder that keeps the card and the clip between runs.
#   bench/seek_bench.sh [BUILD_BIN_DIR] [RUNS]
set -euo pipefail
bin=${1:-build/default/bin}
runs=${2:-9}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xbench.sh"
xbench_need "$bin" Tracklens samplecard trkprobe -- mpv xvfb-run ffmpeg xdotool
xbench_work
data=${SEEK_BENCH_DATA:-$work/data}
mkdir -p "$data"
if [[ ! -f $data/clip.mp4 ]]; then
  rm -rf "$data/card"
  xbench_card "$data/card" 60
  recording=$(xbench_recording "$data/card")
  # Channel 0's video frames as they are stored (a 40-byte frame header, then
  # Annex B), remuxed as they are.
  python3 - "$bin/trkprobe" "$recording" "$data/stream.h264" <<'PY'
import json, subprocess, sys
trkprobe, mdt, out = sys.argv[1:4]
lines = subprocess.run([trkprobe, "index", mdt, "--records"], capture_output=True, text=True,
                       check=True).stdout.splitlines()
with open(mdt, "rb") as f, open(out, "wb") as o:
    for line in lines:
        if not line.startswith('{"channel"'):
            continue
        r = json.loads(line)
        if r["kind"] == 1 and r["channel"] == 0:
            f.seek(r["dataOffset"] + 40)
            o.write(f.read(r["dataSize"] - 40))
PY
  ffmpeg -loglevel error -y -r 30 -f h264 -i "$data/stream.h264" -c copy "$data/clip.mp4"
  rm -f "$data/stream.h264"
fi
recording=$(xbench_recording "$data/card")
xbench_home
cat >"$work/input.conf" <<'EOF'
F5 seek 3300 absolute+exact
F6 seek 300 absolute+exact
EOF

xbench_x python3 - "$runs" "$here" "$bin/Tracklens" "$recording" \
  "$data/clip.mp4" "$work/input.conf" <<'PY'
import statistics, subprocess, sys, time
runs, here, player, recording, clip, inputConf = int(sys.argv[1]), *sys.argv[2:]
sys.path.insert(0, here)
from xscreen import Screen

screen = Screen()

def window_of(pid, name):
    """The geometry (x, y, w, h) of the largest window of the process, once
    it has kept it for half a second."""
    deadline = time.monotonic() + 30
    last, since = None, time.monotonic()
    while time.monotonic() < deadline:
        now = largest_window(pid, name)
        if now != last:
            last, since = now, time.monotonic()
        elif now and time.monotonic() - since >= 0.5:
            return now
        time.sleep(0.05)
    sys.exit(f"no window of {name}")

def largest_window(pid, name):
    if True:
        found = subprocess.run(["xdotool", "search", "--pid", str(pid), "--name", name],
                               capture_output=True, text=True).stdout.split()
        best = None
        for w in found:
            g = dict(l.split("=") for l in subprocess.run(["xdotool", "getwindowgeometry", "--shell", w],
                                                          capture_output=True, text=True).stdout.split())
            x, y, wd, ht = int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])
            if wd > 200 and (best is None or wd * ht > best[2] * best[3]):
                best = (x, y, wd, ht)
        return best

def centre(x, y, w, h):
    return (x + (w - 600) // 2, y + (h - 330) // 2, 600, 330)

class Player:
    label = "Tracklens, click on the time bar"
    def __init__(self):
        self.proc = subprocess.Popen([player, recording], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        x, y, w, h = window_of(self.proc.pid, "^Tracklens$")
        # The panes lie between the tool bar (78 rows) and the play-control
        # panel (the bottom 100 rows); the position slider runs 283 ..
        # max(w, 653) - 19 at 62 rows into the panel.
        self.roi = centre(x, y + 78, w, h - 178)
        self.sliderLeft, self.sliderRight = x + 283 + 6, x + max(w, 653) - 19 - 6
        self.sliderY = y + h - 100 + 62
        screen.wait_still(self.roi)
    def seek(self, minute):
        return screen.click(self.sliderLeft + (self.sliderRight - self.sliderLeft) * minute // 60, self.sliderY)
    def close(self):
        self.proc.terminate()
        self.proc.wait(timeout=30)

class Mpv:
    label = "mpv --vo=x11, seek key"
    def __init__(self):
        self.proc = subprocess.Popen(["mpv", "--vo=x11", "--no-audio", "--pause", "--keep-open=yes",
                                      "--osd-level=0", "--no-osc", "--no-input-default-bindings",
                                      f"--input-conf={inputConf}", "--geometry=620x349+0+0",
                                      "--really-quiet", clip], stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        x, y, w, h = window_of(self.proc.pid, "mpv")
        self.roi = centre(x, y, w, h)
        screen.move(x + w // 2, y + h // 2)  # the keys go to the window under the pointer
        screen.wait_still(self.roi)
    def seek(self, minute):
        return screen.key("F5" if minute == 55 else "F6")
    def close(self):
        self.proc.terminate()
        self.proc.wait(timeout=30)

def seeks(program, count):
    """Far seeks to minute 55 and back to 5, in turn; the seconds of each."""
    times = []
    for i in range(count + 1):
        minute = 55 if i % 2 == 0 else 5
        before = screen.grab(*program.roi)
        sent = program.seek(minute)
        took = screen.wait_change(program.roi, before, sent)
        if i > 0:
            times.append(took)
        screen.wait_still(program.roi)
    return times

results = {"ours": [], "mpv": []}
# Both programs alternate in rounds, so that the load of the machine falls
# on both alike.
rounds = 3
per_round = max(1, runs // rounds)
for _ in range(rounds):
    for key, kind in (("ours", Player), ("mpv", Mpv)):
        program = kind()
        try:
            results[key] += seeks(program, per_round)
        finally:
            program.close()

print(f"{'':40} {'median (ms)':>11} {'least':>8} {'most':>8} {'seeks':>6}")
for key, label in (("ours", Player.label), ("mpv", Mpv.label)):
    t = [s * 1000 for s in results[key]]
    print(f"{label:40} {statistics.median(t):11.1f} {min(t):8.1f} {max(t):8.1f} {len(t):6d}")
    print("  each (ms): " + " ".join(f"{v:.0f}" for v in t))
ratio = statistics.median(results["ours"]) / statistics.median(results["mpv"])
print(f"ratio to mpv (goal <= 1.5): {ratio:.2f}")
PY
