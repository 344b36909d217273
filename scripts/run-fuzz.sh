#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer) and runs each over its seed corpus for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found, skipped"
  exit 0
fi
shopt -s nullglob
targets=(fuzz/fuzz_*.cpp)
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets"; exit 0; }
build=${VEMO_FUZZ_BUILD:-build-fuzz}
seconds=${VEMO_FUZZ_SECONDS:-10}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEMO_FUZZ=ON -DVEMO_TESTS=OFF >/dev/null
names=()
for t in "${targets[@]}"; do names+=("$(basename "$t" .cpp)"); done
cmake --build "$build" -j "$(nproc)" --target "${names[@]}"
status=0
for name in "${names[@]}"; do
  corpus="fuzz/corpus/$name"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  echo "fuzz: $name for ${seconds}s"
  if ! "$build/fuzz/$name" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 \
        "$work" > "$build/$name.log" 2>&1; then
    echo "fuzz: $name FAILED"; tail -n 40 "$build/$name.log"; status=1
  fi
  rm -rf "$work"
done
exit $status
