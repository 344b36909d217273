#!/usr/bin/env bash
# Builds Release and runs every benchmark under bench/.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
build=${VEMO_BENCH_BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEMO_TESTS=OFF -DVEMO_BENCH=ON
cmake --build "$build" -j "$(nproc)"
shopt -s nullglob
for b in "$build"/bench/*; do
  [ -x "$b" ] && [ -f "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
