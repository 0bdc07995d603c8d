#!/bin/sh
# Runs every fuzz target for a few seconds, starting from its kept corpus.
# New inputs go to a scratch folder so the kept corpus only grows by hand.
set -e
BIN_DIR=$1
SECONDS_EACH=${2:-10}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
found=0
for target in "$BIN_DIR"/fuzz_*; do
  [ -x "$target" ] || continue
  found=1
  name=$(basename "$target")
  scratch=$(mktemp -d)
  seeds="$ROOT/fuzz/corpus/${name#fuzz_}"
  echo "fuzz: $name for ${SECONDS_EACH}s"
  if [ -d "$seeds" ]; then
    "$target" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
      "$scratch" "$seeds" 2>"$scratch.log" || { tail -60 "$scratch.log"; rm -rf "$scratch"; exit 1; }
  else
    "$target" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 "$scratch" \
      2>"$scratch.log" || { tail -60 "$scratch.log"; rm -rf "$scratch"; exit 1; }
  fi
  grep -E '^(Done|#[0-9]+ *DONE)' "$scratch.log" | tail -1 || true
  rm -rf "$scratch" "$scratch.log"
done
[ $found = 1 ] || echo "fuzz: no targets built"
