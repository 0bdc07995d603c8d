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

rm -rf "$STAGE" "$STAGE.media" "$OUT"
mkdir -p "$STAGE/graphics" "$STAGE/sound"
cp "$DEMO/title.cfg" "$STAGE/"
cp -R "$DEMO/scripts" "$STAGE/"
[ -f "$DEMO/messages.txt" ] && cp "$DEMO/messages.txt" "$STAGE/"
mkdir -p "$STAGE.media"
"$ASSETS" "$STAGE/graphics" "$STAGE/sound" "$STAGE.media"
# The butterfly's frame pack goes into the pack with the pictures; the cinema's film
# is a movie beside the title (movies are read as loose files).
"$MVTOOL" framepack --values 64,52,4 "$STAGE.media"/butterfly-*.png "$STAGE/graphics/butterfly.fpk"
"$MVTOOL" build --quiet "$STAGE" "$OUT"
mkdir -p "$OUT/movie"
"$MVTOOL" movie --audio "$STAGE.media/film.wav" --quality 40 "$STAGE.media"/film-*.png "$OUT/movie/film.ogv"
