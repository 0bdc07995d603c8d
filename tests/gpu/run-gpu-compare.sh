#!/bin/sh
# Plays a title with --renderer cpu and with --renderer gpu and compares window 0's
# frames: every colour byte within MAXDELTA. On a mismatch the CPU frame (expected),
# the GPU frame (actual) and the difference picture stay in WORK_DIR.
#
#   run-gpu-compare.sh MVTOOL MOVANE FRAME_COMPARE SOURCE_DIR WORK_DIR FRAME MAXDELTA
set -u
MVTOOL=$1 MOVANE=$2 COMPARE=$3 SRC=$4 WORK=$5 FRAME=$6 DELTA=$7
rm -rf "$WORK"
mkdir -p "$WORK/run"
chmod 700 "$WORK/run"
XDG_RUNTIME_DIR="$WORK/run"
XDG_CONFIG_HOME="$WORK/config"
LIBGL_ALWAYS_SOFTWARE=1
export XDG_RUNTIME_DIR XDG_CONFIG_HOME LIBGL_ALWAYS_SOFTWARE
"$MVTOOL" build "$SRC" "$WORK/title" >"$WORK/build.out" 2>&1 || { cat "$WORK/build.out"; exit 1; }
for renderer in cpu gpu; do
  if ! (cd "$WORK" && "$MOVANE" --headless --fixed-clock --frames $((FRAME + 1)) --renderer $renderer \
        --screenshot "$FRAME:$WORK/$renderer.png" "$WORK/title") >"$WORK/$renderer.out" 2>&1; then
    echo "gpu compare: the $renderer run failed"; cat "$WORK/$renderer.out"; exit 1
  fi
done
grep -q "GPU描画が出来ませんでした" "$WORK/gpu.out" && { echo "gpu compare: the GPU did not start"; cat "$WORK/gpu.out"; exit 1; }
if ! "$COMPARE" "$WORK/cpu.png" "$WORK/gpu.png" "$DELTA" 0; then
  echo "gpu compare: expected $WORK/cpu.png, actual $WORK/gpu.png (difference picture beside it)"
  exit 1
fi
