#!/bin/sh
# Runs one whole-title test: compiles the title's sources with mvtool, plays it
# headless on the virtual clock for a number of frames, and compares what it wrote.
#
#   run-title-test.sh MVTOOL MOVANE SOURCE_DIR WORK_DIR FRAMES
#
# The title folder may hold:
#   expected.log     the debug log the run must write (UTF-8; the banner lines of the
#                    log are left out of the comparison)
#   expected-error   the message number of the first report of the run (the run must
#                    then exit with a non-zero status, unless expected-exit says otherwise:
#                    a report that is not fatal lets the title go on)
#   expected-exit    the exit status the run must end with (default 0, or non-zero
#                    when expected-error is given)
#   args             extra options for movane, one line (@SRC@ stands for SOURCE_DIR)
#   expected-stderr  lines that must each appear in the run's stderr (UTF-8)
#   loose/           files copied beside the built title, modes kept (programs the
#                    title starts, files it finds on disk, save files)
#   expected-files   lines "PATH OFFSET:HEX ...": the file PATH (relative to the title
#                    folder) must hold the bytes HEX at each OFFSET
#   path/            programs put first on PATH for the run (stubs of desktop tools)
#   wait-for-log     a line the debug log must come to hold (a copy of the title that
#                    the run started, such as a restart, writes it): waited for up to
#                    60 s before the comparison
#   config/          the per-user configuration folder of the run (XDG_CONFIG_HOME,
#                    always a fresh folder in WORK_DIR)
#   dev              a development folder: the sources are copied (not built) and
#                    movane links to MVTOOL as its compiler (--compiler); holding the
#                    word "loose", the folder gets the loose mvbin of 'mvtool build
#                    --loose' instead, which the link then leaves as it is
#   env              lines NAME=VALUE exported for the run (@SRC@, @WORK@ and @TITLE@
#                    stand for SOURCE_DIR, WORK_DIR and the title folder), such as the
#                    test switch MOVANE_GPU_FAULT
#   expected-editor  the argument vector (one word a line, the same substitutions)
#                    that the editor stub writes to $EDITOR_ARGS_FILE: waited for up
#                    to 10 s
#   expected-info.txt  the device report info.txt the run must write (UTF-8, without
#                    CR), with the values of the CPU_*, MEM_* and ADMIN lines given as *
#   nosan            (CMake) the run is left out of the sanitizer run
#   golden.png       the frame the run must show: args then holds
#                    "--screenshot N:shot.png" (movane runs in WORK_DIR, so the shot is
#                    WORK_DIR/shot.png), and the shot must equal golden.png byte for byte
set -u
MVTOOL=$1
MOVANE=$2
SRC=$3
WORK=$4
FRAMES=$5

rm -rf "$WORK"
mkdir -p "$WORK/run"
# A copy of movane that starts while another is inside its start-up ends at once, as
# a second instance should; tests run side by side, so each keeps its locks apart.
chmod 700 "$WORK/run"
XDG_RUNTIME_DIR="$WORK/run"
export XDG_RUNTIME_DIR
mkdir -p "$WORK/config"
[ -d "$SRC/config" ] && cp -R "$SRC/config/." "$WORK/config/"
XDG_CONFIG_HOME="$WORK/config"
export XDG_CONFIG_HOME
DEV=""
[ -f "$SRC/dev" ] && DEV=$(tr -d ' \n\r' < "$SRC/dev")
if [ -f "$SRC/dev" ] && [ "$DEV" != "loose" ]; then
  mkdir -p "$WORK/title" && cp -R "$SRC/." "$WORK/title/"
elif ! "$MVTOOL" build ${DEV:+--loose} "$SRC" "$WORK/title" >"$WORK/build.out" 2>&1; then
  echo "title test: mvtool build failed:"; cat "$WORK/build.out"; exit 1
fi
TITLE=$(cd "$WORK/title" && pwd -P)
substitute() { sed -e "s|@SRC@|$SRC|g" -e "s|@WORK@|$WORK|g" -e "s|@TITLE@|$TITLE|g" "$1"; }
if [ -f "$SRC/env" ]; then
  while IFS= read -r assignment; do
    [ -n "$assignment" ] || continue
    export "$(printf '%s' "$assignment" | sed -e "s|@SRC@|$SRC|g" -e "s|@WORK@|$WORK|g" -e "s|@TITLE@|$TITLE|g")"
  done < "$SRC/env"
fi
[ -d "$SRC/loose" ] && cp -Rp "$SRC/loose/." "$WORK/title/"
if [ -d "$SRC/path" ]; then
  cp -Rp "$SRC/path" "$WORK/path"
  PATH="$WORK/path:$PATH"
  export PATH
fi
EXTRA=""
[ -f "$SRC/args" ] && EXTRA=$(sed "s|@SRC@|$SRC|g" "$SRC/args")
[ -f "$SRC/dev" ] && EXTRA="--compiler $MVTOOL $EXTRA"
# shellcheck disable=SC2086
(cd "$WORK" && "$MOVANE" --headless --fixed-clock --frames "$FRAMES" $EXTRA "$WORK/title") >"$WORK/stdout" 2>"$WORK/stderr"
status=$?

fail() {
  echo "title test $(basename "$SRC"): $1"
  echo "--- stderr"; cat "$WORK/stderr"
  exit 1
}

if [ -f "$SRC/expected-error" ]; then
  number=$(tr -d ' \n\r' < "$SRC/expected-error")
  grep -q "message $number" "$WORK/stderr" || fail "expected message $number"
  [ -f "$SRC/expected-exit" ] || [ "$status" -ne 0 ] || fail "expected a non-zero exit status after message $number"
fi
if [ -f "$SRC/expected-exit" ]; then
  want=$(tr -d ' \n\r' < "$SRC/expected-exit")
  [ "$status" -eq "$want" ] || fail "exit status $status, expected $want"
elif [ ! -f "$SRC/expected-error" ] && [ "$status" -ne 0 ]; then
  fail "exit status $status"
fi
if [ -f "$SRC/wait-for-log" ]; then
  want=$(cat "$SRC/wait-for-log")
  tries=0
  until iconv -f CP932 -t UTF-8 "$WORK/title/debuglog.txt" 2>/dev/null | grep -qxF -- "$want"; do
    tries=$((tries + 1))
    [ "$tries" -le 600 ] || fail "the debug log never held: $want"
    sleep 0.1
  done
fi
if [ -f "$SRC/expected.log" ]; then
  log="$WORK/title/debuglog.txt"
  [ -f "$log" ] || fail "no debug log written"
  iconv -f CP932 -t UTF-8 "$log" | grep -v -e '^//-\{10,\}$' -e '^//■' >"$WORK/actual.log" \
    || fail "debug log is not valid CP932"
  if ! diff -u "$SRC/expected.log" "$WORK/actual.log" >"$WORK/diff"; then
    cat "$WORK/diff"
    fail "debug log differs"
  fi
fi
if [ -f "$SRC/expected-files" ]; then
  while read -r path checks; do
    [ -n "$path" ] || continue
    [ -f "$WORK/title/$path" ] || fail "no file $path written"
    for check in $checks; do
      offset=${check%%:*}
      hex=${check#*:}
      count=$(( ${#hex} / 2 ))
      got=$(od -An -tx1 -v -j "$offset" -N "$count" "$WORK/title/$path" | tr -d ' \n')
      [ "$got" = "$hex" ] || fail "$path at $offset holds $got, expected $hex"
    done
  done < "$SRC/expected-files"
fi
if [ -f "$SRC/expected-stderr" ]; then
  while IFS= read -r line; do
    grep -qF -- "$line" "$WORK/stderr" || fail "stderr lacks: $line"
  done < "$SRC/expected-stderr"
fi
if [ -f "$SRC/expected-editor" ]; then
  tries=0
  until [ -s "$EDITOR_ARGS_FILE" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || fail "the editor never started"
    sleep 0.1
  done
  substitute "$SRC/expected-editor" >"$WORK/expected-editor"
  diff -u "$WORK/expected-editor" "$EDITOR_ARGS_FILE" || fail "the editor got other arguments"
fi
if [ -f "$SRC/expected-info.txt" ]; then
  info="$WORK/title/info.txt"
  [ -f "$info" ] || fail "no info.txt written"
  iconv -f CP932 -t UTF-8 "$info" | tr -d '\r' \
    | sed -E 's/^(CPU_[A-Z0-9]+|MEM_[A-Z]+|ADMIN) = .*/\1 = */' >"$WORK/actual-info.txt" \
    || fail "info.txt is not valid CP932"
  diff -u "$SRC/expected-info.txt" "$WORK/actual-info.txt" || fail "info.txt differs"
fi
if [ -f "$SRC/golden.png" ]; then
  [ -f "$WORK/shot.png" ] || fail "no screenshot written (args needs --screenshot N:shot.png)"
  cmp -s "$SRC/golden.png" "$WORK/shot.png" || fail "screenshot $WORK/shot.png differs from golden.png"
fi
exit 0
