#!/bin/sh
# The demo's whole-title test: builds the demo, plays it headless on the virtual
# clock for the frames in test-frames, checks the debug log against expected.log and
# compares the frames listed in golden/frames (golden/frame-NNN.png = window 0 at
# frame NNN) with their golden pictures, within a small tolerance, so that a change
# in the compositor, the blend kernels or the scalers that alters the picture is
# caught. A failed comparison leaves the actual frame and a
# difference picture in WORK_DIR.
#
#   test-demo.sh MVTOOL MOVANE DEMO_ASSETS FRAME_COMPARE WORK_DIR
#
# With UPDATE_GOLDEN=1 the frames of this run replace the golden pictures (after a
# deliberate change of the demo or the compositor; look at them before committing).
set -u
MVTOOL=$1
MOVANE=$2
ASSETS=$3
COMPARE=$4
WORK=$5
DEMO=$(cd "$(dirname "$0")" && pwd)
GOLDEN="$DEMO/golden"
FRAMES=$(tr -d ' \n\r' < "$DEMO/test-frames")

rm -rf "$WORK"
mkdir -p "$WORK/frames" "$WORK/run"
# Other tests start movane side by side; a copy starting while another is inside its
# start-up would end at once, so this run keeps its locks apart.
chmod 700 "$WORK/run"
XDG_RUNTIME_DIR="$WORK/run"
export XDG_RUNTIME_DIR
if ! "$DEMO/build-demo.sh" "$MVTOOL" "$ASSETS" "$WORK/title" >"$WORK/build.out" 2>&1; then
  echo "demo test: building the demo failed:"; cat "$WORK/build.out"; exit 1
fi

shots=""
for n in $(cat "$GOLDEN/frames"); do
  shots="$shots --screenshot $n:$WORK/frames/$(printf 'frame-%03d.png' "$n")"
done
# shellcheck disable=SC2086
# The second window is opened and closed on the W key (window 0's frames stay as they are);
# Enter chooses the title menu's first item while the light still sweeps; S saves and L
# loads (the saved picture shows from frame 161 to 221, between golden frames).
"$MOVANE" --headless --fixed-clock --frames "$FRAMES" $shots --key 40:W --key 120:W --key 100:Enter \
  --key 150:S --key 160:L "$WORK/title" >"$WORK/stdout" 2>"$WORK/stderr"
status=$?

fail() {
  echo "demo test: $1"
  echo "--- stderr"; cat "$WORK/stderr"
  exit 1
}
[ "$status" -eq 0 ] || fail "exit status $status"

log="$WORK/title/debuglog.txt"
[ -f "$log" ] || fail "no debug log written"
iconv -f CP932 -t UTF-8 "$log" | grep -v -e '^//-\{10,\}$' -e '^//■' >"$WORK/actual.log" \
  || fail "debug log is not valid CP932"
diff -u "$DEMO/expected.log" "$WORK/actual.log" || fail "debug log differs"
[ "$(od -An -tx1 -N8 "$WORK/title/save/demo.sd" | tr -d ' \n')" = "4d565344e0010000" ] || fail "save/demo.sd is not a save file"

if [ "${UPDATE_GOLDEN:-0}" = 1 ]; then
  cp "$WORK"/frames/frame-*.png "$GOLDEN/"
  echo "demo test: golden frames replaced from this run"
  exit 0
fi
for n in $(cat "$GOLDEN/frames"); do
  name=$(printf 'frame-%03d.png' "$n")
  golden="$GOLDEN/$name"
  actual="$WORK/frames/$name"
  [ -f "$golden" ] || fail "no golden picture $golden (UPDATE_GOLDEN=1 makes it)"
  [ -f "$actual" ] || fail "no screenshot $actual was written"
  "$COMPARE" "$golden" "$actual" 2 0 || fail "frame $n differs from its golden picture"
done
exit 0
