#!/usr/bin/env bash
# Installs what is missing, builds Release and runs the terminal from the build tree.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
build=${VEMO_RUN_BUILD:-build-release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEMO_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
exec "$build/bin/vemo" "$@"
