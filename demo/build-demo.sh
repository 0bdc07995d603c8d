#!/bin/sh
# Assembles the demo title and compiles it: the sources of demo/ are staged with the
# pictures that demo_assets draws, and mvtool packs the whole into a playable title
# folder.
#
#   build-demo.sh MVTOOL DEMO_ASSETS OUT_TITLE_DIR
set -eu
MVTOOL=$1
ASSETS=$2
OUT=$3
DEMO=$(cd "$(dirname "$0")" && pwd)
STAGE="$OUT.src"

rm -rf "$STAGE" "$OUT"
mkdir -p "$STAGE/graphics" "$STAGE/sound"
cp "$DEMO/title.cfg" "$STAGE/"
cp -R "$DEMO/scripts" "$STAGE/"
[ -f "$DEMO/messages.txt" ] && cp "$DEMO/messages.txt" "$STAGE/"
"$ASSETS" "$STAGE/graphics" "$STAGE/sound"
"$MVTOOL" build --quiet "$STAGE" "$OUT"
