#!/bin/sh
# Plays the demo's staged sources as a development folder: no pack, the runtime starts
# mvtool mv, which compiles them at every start; with the debug setting on, and
# --watch, so that a saved change to a script starts the demo again. In the demo, E
# raises a deliberate error (a missing label) whose dialog offers Edit.
#
#   play-dev.sh BUILD_DIR [FRAMES]
set -e
BUILD=$1
FRAMES=${2:-600}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BIN="$BUILD/bin"
OUTROOT=$(dirname "$BUILD")
STAGE="$OUTROOT/demo-title.src"

"$ROOT/demo/build-demo.sh" "$BIN/mvtool" "$BIN/demo_assets" "$OUTROOT/demo-title"
grep -q '^debug *=' "$STAGE/title.cfg" || printf 'debug = yes\n' >>"$STAGE/title.cfg"
echo "play-dev: development folder $STAGE (edit its scripts; a saved change restarts the demo)"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$BIN/movane" --compiler "$BIN/mvtool" --watch "$STAGE"
fi
echo "play-dev: no display; running $FRAMES frames headless"
exec "$BIN/movane" --headless --frames "$FRAMES" --compiler "$BIN/mvtool" "$STAGE"
