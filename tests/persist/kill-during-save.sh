#!/bin/sh
# Kills movane (SIGKILL) again and again while it rewrites a large save file, and
# checks after every kill that the file still loads and holds one whole save.
#
#   kill-during-save.sh MVTOOL MOVANE SOURCE_DIR WORK_DIR
set -u
MVTOOL=$1
MOVANE=$2
SRC=$3
WORK=$4
rm -rf "$WORK"
mkdir -p "$WORK/run"
chmod 700 "$WORK/run"
XDG_RUNTIME_DIR="$WORK/run"
export XDG_RUNTIME_DIR
"$MVTOOL" build "$SRC" "$WORK/title" >"$WORK/build.out" 2>&1 || { cat "$WORK/build.out"; exit 1; }
checked=0
for delay in 0 0.01 0.03 0.05 0.08 0.13 0.21 0.34; do
  rm -f "$WORK/title/debuglog.txt"
  "$MOVANE" --headless --frames 1000000 "$WORK/title" >"$WORK/save.out" 2>&1 &
  pid=$!
  # Start-up takes its time on a busy machine: the kill comes after the first save.
  tries=0
  until grep -q saved "$WORK/title/debuglog.txt" 2>/dev/null || [ $tries -ge 600 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
  sleep "$delay"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  [ -f "$WORK/title/save/big.sd" ] || continue
  rm -f "$WORK/title/debuglog.txt"
  "$MOVANE" --headless --fixed-clock --frames 3 "$WORK/title" -- load >"$WORK/load.out" 2>&1 \
    || { echo "the load run failed after a kill at ${delay}s"; cat "$WORK/load.out"; exit 1; }
  grep -q "consistent 1" "$WORK/title/debuglog.txt" \
    || { echo "a broken save after a kill at ${delay}s:"; cat "$WORK/load.out"; exit 1; }
  checked=$((checked + 1))
  # A save killed mid-write leaves its temporary file; the next start removes it.
  if ls "$WORK/title/save/" | grep -q '\.sd\.tmp'; then
    echo "a temporary save file outlived the next start after a kill at ${delay}s:"
    ls -la "$WORK/title/save/"
    exit 1
  fi
done
[ "$checked" -gt 0 ] || { echo "no save was ever written"; cat "$WORK/save.out"; exit 1; }
echo "checked $checked kills"
exit 0
