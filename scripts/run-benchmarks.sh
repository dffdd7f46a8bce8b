#!/usr/bin/env bash
# Runs every benchmark program built in the given build directory, from the data directory.
set -euo pipefail
build="${1:-build}"
cd "$build/data"
export TUMBAROO_DATA_DIR="$PWD"
for b in ../bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" || echo "   ($(basename "$b") failed)"
done
