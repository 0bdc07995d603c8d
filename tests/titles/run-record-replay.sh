#!/bin/sh
# Records a run driven by scripted input (--record), replays the record (--replay)
# and checks that both runs wrote the same debug log.
#
#   run-record-replay.sh MVTOOL MOVANE SOURCE_DIR WORK_DIR FRAMES
set -u
MVTOOL=$1
MOVANE=$2
SRC=$3
WORK=$4
FRAMES=$5

rm -rf "$WORK"
mkdir -p "$WORK/run"
chmod 700 "$WORK/run"
XDG_RUNTIME_DIR="$WORK/run"
export XDG_RUNTIME_DIR
"$MVTOOL" build "$SRC" "$WORK/title" >"$WORK/build.out" 2>&1 || { cat "$WORK/build.out"; exit 1; }
EXTRA=$(sed "s|@SRC@|$SRC|g" "$SRC/args")
log() { iconv -f CP932 -t UTF-8 "$WORK/title/debuglog.txt" | grep -v -e '^//-\{10,\}$' -e '^//■'; }
# shellcheck disable=SC2086
(cd "$WORK" && "$MOVANE" --headless --fixed-clock --frames "$FRAMES" $EXTRA --record "$WORK/input.rec" "$WORK/title") \
  >"$WORK/stdout" 2>"$WORK/stderr" || { echo "recording run failed"; cat "$WORK/stderr"; exit 1; }
log >"$WORK/recorded.log"
rm -f "$WORK/title/debuglog.txt"
(cd "$WORK" && "$MOVANE" --headless --fixed-clock --frames "$FRAMES" --replay "$WORK/input.rec" "$WORK/title") \
  >"$WORK/stdout2" 2>"$WORK/stderr2" || { echo "replay run failed"; cat "$WORK/stderr2"; exit 1; }
log >"$WORK/replayed.log"
if ! diff -u "$WORK/recorded.log" "$WORK/replayed.log"; then
  echo "the replay wrote another debug log (record: $WORK/input.rec)"
  exit 1
fi
exit 0
