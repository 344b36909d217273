#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan, runs every test with CTest.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
build=${VEMO_TEST_BUILD:-build-asan}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEMO_SANITIZE=ON -DVEMO_TESTS=ON -DVEMO_BENCH=OFF
cmake --build "$build" -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
# Tests never reach the desktop's session bus (and so the user's keyring): the secret-store tests start
# their own bus; everything else sees none.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$PWD/$build/no-session-bus"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
# Tests that measure time under load (a flood, hostile connections, a reader that falls behind) run one at
# a time after the rest, so that the other tests' load does not decide their outcome.
timed='PushFloodSoak|QuoteServerUnderAttack|APushReaderThatFallsBehind'
(cd "$build" && ctest --output-on-failure -j "$(nproc)" --timeout 600 -E "$timed") || status=$?
(cd "$build" && ctest --output-on-failure --timeout 600 -R "$timed") || status=$?
if [ -x scripts/run-fuzz.sh ]; then
  scripts/run-fuzz.sh || status=$?
fi
exit $status
