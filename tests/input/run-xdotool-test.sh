#!/bin/sh
# Real X events through a real window: inside the X server of xvfb-run, with the
# window manager of the window tests, movane plays a small title that logs what its
# input counters show, while xdotool presses keys and buttons, moves the pointer and
# turns the wheel. The log must show each of them.
#
#   run-xdotool-test.sh MVTOOL MOVANE WORK_DIR
set -u
MVTOOL=$1
MOVANE=$2
WORK=$3
SRC=$(cd "$(dirname "$0")" && pwd)/x11_title

rm -rf "$WORK"
mkdir -p "$WORK/run"
chmod 700 "$WORK/run"
XDG_RUNTIME_DIR="$WORK/run"
export XDG_RUNTIME_DIR
"$MVTOOL" build "$SRC" "$WORK/title" >"$WORK/build.out" 2>&1 || { cat "$WORK/build.out"; exit 1; }

wm_pid=""
if command -v openbox >/dev/null 2>&1; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm_pid=$!
  sleep 1
fi
"$MOVANE" "$WORK/title" >"$WORK/stdout" 2>"$WORK/stderr" &
movane_pid=$!

log() { iconv -f CP932 -t UTF-8 "$WORK/title/debuglog.txt" 2>/dev/null; }
wait_for() {
  tries=0
  while ! log | grep -q "^$1\$"; do
    tries=$((tries + 1))
    [ $tries -gt 100 ] && return 1
    sleep 0.1
  done
  return 0
}
finish() {
  kill "$movane_pid" 2>/dev/null
  wait "$movane_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  exit "$1"
}

wait_for ready || { echo "the title did not start"; cat "$WORK/stderr"; finish 1; }
window=$(xdotool search --sync --name "input x11" | head -n 1)
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 0.3
step() { "$@"; sleep 0.2; }
step xdotool keydown a
step xdotool keyup a
# A press shorter than a frame.
step xdotool keydown b keyup b
step xdotool keydown Shift_L
step xdotool keyup Shift_L
step xdotool mousemove --window "$window" 100 50
step xdotool click 1
step xdotool click 3
step xdotool click 2
step xdotool click 4
step xdotool click 5
step xdotool key Escape
wait_for done || { echo "the title did not see Escape"; log; finish 1; }

status=0
for want in "A down" "A up" "B down" "B up" "Shift down" "Shift up" "LeftShift down" "LeftShift up" \
            "pointer 100,50 moved 1" "MouseLeft down" "MouseLeft up" "MouseRight down" "MouseRight up" \
            "MouseMiddle down" "MouseMiddle up" "wheel forward" "wheel backward" "presses A 1 B 1 left 1"; do
  if ! log | grep -q "^$want\$"; then
    echo "missing from the log: $want"
    status=1
  fi
done
[ $status -eq 0 ] || { echo "--- log"; log; }
finish $status
