#!/bin/sh
# Runs a window test inside the X server that xvfb-run started: a window manager
# first (full screen and maximize are requests that a window manager carries out),
# then the test. The window manager is ended by its process id.
set -u
test_program="$1"
wm_pid=""
if command -v openbox >/dev/null 2>&1; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm_pid=$!
  sleep 1
fi
"$test_program"
status=$?
if [ -n "$wm_pid" ]; then
  kill "$wm_pid" 2>/dev/null
  wait "$wm_pid" 2>/dev/null
fi
exit $status
