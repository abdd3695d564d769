# The set-up the benchmarks that run the player on an Xvfb display share.
# Sourced by map_play_bench.sh, startup_bench.sh and seek_bench.sh:
#   xbench_need BIN_DIR PROGRAM... -- COMMAND...
#                           ends the script when a built program or a command
#                           on the PATH is missing
#   xbench_work             a scratch folder in $work, removed on exit
#   xbench_card OUT MINUTES a sample card of one 1280x720 30 fps channel with
#                           one recording of MINUTES minutes
#   xbench_recording CARD   prints the card's first normal recording
#   xbench_home             a clean home in $work/home (the player starts as
#                           it does the first time), on the X display
#   xbench_x COMMAND...     runs the command on an Xvfb display of 1600x1000

xbench_need() {
  local bin=$1 tool missing=()
  shift
  while (($#)) && [[ $1 != -- ]]; do
    [[ -x $bin/$1 ]] || { echo "no $bin/$1: build first" >&2; exit 1; }
    shift
  done
  (($#)) && shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  if ((${#missing[@]})); then
    echo "this benchmark needs ${missing[*]}; it is not installed" >&2
    exit 1
  fi
}

xbench_work() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

xbench_card() {
  "$bin/samplecard" --out "$1" --minutes "$2" --recording-seconds $(($2 * 60)) --channels 1 --fps 30 \
    --size 1280x720 >/dev/null
}

xbench_recording() {
  local recording
  recording=$(find "$1/media" -path '*/event/*' -prune -o -name '*.mdt' -print | sort | head -n 1)
  [[ -n $recording ]] || { echo "the sample card holds no recording" >&2; exit 1; }
  echo "$recording"
}

xbench_home() {
  mkdir -p "$work/home" "$work/runtime"
  chmod 700 "$work/runtime"
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime
  unset QT_QPA_PLATFORM
}

xbench_x() {
  xvfb-run -a -s "-screen 0 1600x1000x24" "$@"
}
