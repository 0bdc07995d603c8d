#!/bin/sh
# Builds the demo title into a packed title folder and plays it: in a window when
# there is a display, otherwise headless for a fixed number of frames, writing
# screenshots along the way. The GPU draws (Mesa's software rasteriser where there is no
# graphics card), so the demo's GPU scene shows its turning layers.
#
#   play.sh BUILD_DIR [FRAMES]
#
# BUILD_DIR holds bin/mvtool, bin/movane and bin/demo_assets (build/release); the
# title goes to demo-title/ and the screenshots to screenshots/ beside it (build/).
set -e
BUILD=$1
FRAMES=${2:-1000}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BIN="$BUILD/bin"
OUTROOT=$(dirname "$BUILD")
TITLE="$OUTROOT/demo-title"

"$ROOT/demo/build-demo.sh" "$BIN/mvtool" "$BIN/demo_assets" "$TITLE"
echo "play: demo title built in $TITLE"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$BIN/movane" --renderer gpu "$TITLE"
fi

SHOTS="$OUTROOT/screenshots"
rm -rf "$SHOTS"
mkdir -p "$SHOTS"
echo "play: no display; running $FRAMES frames headless"
set --
frame=60
while [ "$frame" -lt "$FRAMES" ]; do
  set -- "$@" --screenshot "$frame:$SHOTS/frame-$(printf '%04d' "$frame").png"
  frame=$((frame + 60))
done
"$BIN/movane" --headless --renderer gpu --frames "$FRAMES" "$@" --screenshot "$FRAMES:$SHOTS/frame-last.png" "$TITLE"
echo "play: screenshots (every 60 frames, and the last) in $SHOTS"
