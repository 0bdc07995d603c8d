#!/bin/sh
# Runs every benchmark program and keeps its JSON results.
set -e
BIN_DIR=$1
OUT_DIR=$2
mkdir -p "$OUT_DIR"
for b in "$BIN_DIR"/bench_*; do
  [ -x "$b" ] || continue
  name=$(basename "$b")
  echo "== $name"
  "$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
       --benchmark_out="$OUT_DIR/$name.json" --benchmark_out_format=json
done
echo "bench: results in $OUT_DIR"
