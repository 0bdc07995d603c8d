#!/bin/sh
# Development folders linked to the compiler:
#   - two runs started together each get their own scripts (the link is taken in
#     turn, and each run keeps its own files);
#   - a source changed between two starts counts at the second;
#   - no MOVANE shared-memory name remains afterwards;
#   - mvtool mv run by hand (no runtime waiting) explains itself and exits with 2.
#
#   run-dev-link.sh MVTOOL MOVANE SOURCE_DIR WORK_DIR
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

fail() { echo "dev link test: $1"; cat "$WORK"/*.err 2>/dev/null; exit 1; }

logOf() { iconv -f CP932 -t UTF-8 "$1/debuglog.txt" | grep -v -e '^//-\{10,\}$' -e '^//■'; }

for name in a b; do
  cp -R "$SRC" "$WORK/$name"
  sed -i "s/compiled by the link/compiled for $name/" "$WORK/$name/scripts/main.mvs"
done
"$MOVANE" --headless --fixed-clock --frames 5 --compiler "$MVTOOL" "$WORK/a" 2>"$WORK/a.err" &
first=$!
"$MOVANE" --headless --fixed-clock --frames 5 --compiler "$MVTOOL" "$WORK/b" 2>"$WORK/b.err" || fail "run b failed"
wait $first || fail "run a failed"
[ "$(logOf "$WORK/a")" = "compiled for a 2" ] || fail "run a logged: $(logOf "$WORK/a")"
[ "$(logOf "$WORK/b")" = "compiled for b 2" ] || fail "run b logged: $(logOf "$WORK/b")"

sed -i 's/count += 2/count += 40/' "$WORK/a/scripts/main.mvs"
rm "$WORK/a/debuglog.txt"
"$MOVANE" --headless --fixed-clock --frames 5 --compiler "$MVTOOL" "$WORK/a" 2>"$WORK/a.err" || fail "second run of a failed"
[ "$(logOf "$WORK/a")" = "compiled for a 40" ] || fail "the changed source did not count: $(logOf "$WORK/a")"

"$MVTOOL" mv >"$WORK/by-hand.out" 2>&1
status=$?
[ "$status" -eq 2 ] || fail "mvtool mv by hand exited with $status"
grep -q "development folder" "$WORK/by-hand.out" || fail "mvtool mv by hand did not explain itself"

left=$(ls /dev/shm 2>/dev/null | grep '^MOVANE' || true)
[ -z "$left" ] || fail "shared-memory names left behind: $left"
exit 0
