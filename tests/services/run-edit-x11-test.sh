#!/bin/sh
# Typing into the engine-drawn edit controls through a real window: inside the X server
# of xvfb-run, with a window manager, movane plays a title that opens the edit box, the
# input dialog and the edit dialog, while xdotool types into them. The log must show
# what each of them read.
#
#   run-edit-x11-test.sh MVTOOL MOVANE WORK_DIR
set -u
MVTOOL=$1
MOVANE=$2
WORK=$3
SRC=$(cd "$(dirname "$0")" && pwd)/x11_edit_title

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
step() { "$@"; sleep 0.3; }

wait_for ready || { echo "the title did not start"; cat "$WORK/stderr"; finish 1; }
window=$(xdotool search --sync --name "edit x11" | head -n 1)
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 0.3
# The edit box holds "ab" and has the focus: type, correct a letter.
step xdotool type --delay 50 hello
step xdotool key BackSpace
step xdotool type p
wait_for "box abhellp" || { echo "the edit box did not take the typing"; log; cat "$WORK/stderr"; finish 1; }
# The input dialog: "x" is there, its limit is 4 bytes.
sleep 0.5
step xdotool type --delay 50 yzwv
step xdotool key Return
wait_for "input xyzw 1" || { echo "the input dialog did not answer"; log; finish 1; }
# The edit dialog: Escape cancels; then the second one is edited and confirmed.
sleep 0.5
step xdotool key Escape
wait_for "edit 0" || { echo "the edit dialog did not cancel"; log; finish 1; }
sleep 0.5
step xdotool key End BackSpace BackSpace BackSpace
step xdotool type --delay 50 new
step xdotool key Return
wait_for "edit 1 new" || { echo "the edit dialog did not answer"; log; finish 1; }
wait_for done || { log; finish 1; }
finish 0
