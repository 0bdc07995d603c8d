#!/bin/sh
# Builds the demo title into a packed title folder and plays it: in a window when
# there is a display, otherwise headless for a fixed number of frames with screenshots.
set -e
BUILD=$1
FRAMES=${2:-600}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BIN="$BUILD/bin"
TITLE="$BUILD/demo-title"

if [ -f "$ROOT/demo/title.cfg" ]; then
  "$BIN/mvtool" build "$ROOT/demo" "$TITLE"
else
  mkdir -p "$TITLE"
fi

if [ -n "$DISPLAY" ] || [ -n "$WAYLAND_DISPLAY" ]; then
  exec "$BIN/movane" "$TITLE"
fi

SHOTS="$BUILD/screenshots"
mkdir -p "$SHOTS"
echo "play: no display; running $FRAMES frames headless"
"$BIN/movane" --headless --frames "$FRAMES" \
  --screenshot "60:$SHOTS/frame-060.png" --screenshot "$FRAMES:$SHOTS/frame-last.png" "$TITLE"
echo "play: screenshots in $SHOTS"
