#!/usr/bin/env bash
# Installs what is missing, builds Release, starts the quote server in the background on a free
# loopback port (server.ini of the program folder written for it) and runs the terminal pointed at
# it. The server stops when the terminal exits.
#   VEMO_DEMO_USER / VEMO_DEMO_PASSWORD   the server's account (without a password a new random one
#                                         is made for each run); the terminal logs in with it
#   VEMO_SERVER_ARGS                      more options of vemo-quote-server (e.g. "--time 14:30",
#                                         "--world small", "--rate 200")
#   VEMO_BROKER_ACCOUNT                   the simulated broker's account (default 8800; same password)
# Outside the trading sessions (market time, UTC + 8) the market clock is started at 10:00 of the
# last weekday, so that a first run shows a trading market; --time, --date or --always-open in
# VEMO_SERVER_ARGS keep the clock as they say.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
build=${VEMO_RUN_BUILD:-build-release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEMO_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
bin="$build/bin"
data="${VEMO_SERVER_DATA:-$build/quote-server}"
mkdir -p "$data"

user=${VEMO_DEMO_USER:-demo}
password=${VEMO_DEMO_PASSWORD:-}
if [ -z "$password" ]; then
  password=$(tr -dc 'A-Za-z0-9' < /dev/urandom | head -c 10 || true)
  echo "Quote server account for this run: user \"$user\", password \"$password\" (VEMO_DEMO_PASSWORD chooses one)"
fi
printf '%s\n' "$password" | "$bin/vemo-quote-server" --data "$data" --add-account "$user"
broker_account=${VEMO_BROKER_ACCOUNT:-8800}
printf '%s\n' "$password" | "$bin/vemo-quote-server" --broker-folder "$data/broker" --add-broker-account "$broker_account"
# The program's own version number, as the quote server's --client-version answers it.
[ -f "$bin/version.txt" ] || echo 1 > "$bin/version.txt"  # written by the build; kept for old build folders

# shellcheck disable=SC2206
server_args=(${VEMO_SERVER_ARGS:-})
case " ${VEMO_SERVER_ARGS:-} " in
  *" --time "*|*" --date "*|*" --always-open "*) ;;
  *)
    market_now=$(date -u -d '+8 hours' '+%u %H%M')
    dow=${market_now% *}
    hhmm=${market_now#* }
    hhmm=$((10#$hhmm))
    if [ "$dow" -gt 5 ] || ! { { [ "$hhmm" -ge 930 ] && [ "$hhmm" -lt 1130 ]; } ||
                              { [ "$hhmm" -ge 1330 ] && [ "$hhmm" -lt 1500 ]; }; }; then
      back=$(( dow > 5 ? dow - 5 : 0 ))
      day=$(date -u -d "+8 hours -$back days" '+%Y-%m-%d')
      server_args+=(--date "$day" --time 10:00)
      echo "The markets are closed now (market time $(date -u -d '+8 hours' '+%a %H:%M')): the simulated market runs from $day 10:00 (VEMO_SERVER_ARGS=\"--time HH:MM\" chooses another time)"
    fi
    ;;
esac
case " ${VEMO_SERVER_ARGS:-} " in
  *" --rate "*) ;;
  *) server_args+=(--rate 2000) ;;  # some 4 600 instruments: each moves every few seconds
esac

out="$data/server.out"
: > "$out"
"$bin/vemo-quote-server" --port 0 --data "$data" --write-ini "$bin/server.ini" \
  --broker-port 0 --broker-folder "$data/broker" "${server_args[@]}" \
  > "$out" 2> "$data/server.log" &
server=$!
stop_server() { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }
trap stop_server EXIT
trap 'exit 130' INT TERM
for _ in $(seq 1 200); do
  [ -s "$out" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
port=$(head -n 1 "$out" || true)
if [ -z "$port" ]; then
  echo "The quote server did not start:" >&2
  cat "$data/server.log" >&2
  exit 1
fi
echo "Quote server on 127.0.0.1:$port (log: $data/server.log)"
# The broker library beside the terminal finds the simulated broker through brokertrader.ini.
broker_port=$(sed -n 's/^broker //p' "$out" | head -n 1)
if [ -n "$broker_port" ]; then
  printf 'server=%s,127.0.0.1,%s\n' "local-sim" "$broker_port" > "$bin/brokertrader.ini"
  echo "Simulated broker on 127.0.0.1:$broker_port, account \"$broker_account\" (same password)"
fi
status=0
# The terminal logs in with the account at start-up (read from its environment only).
VEMO_QUOTE_USER="$user" VEMO_QUOTE_PASSWORD="$password" "$bin/vemo" "$@" || status=$?
exit $status
