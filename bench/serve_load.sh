#!/usr/bin/env bash
# Load run of humidgas serve (not a test): wrk with 32 keep-alive connections
# for 10 s (or the seconds given) on each of two paths over loopback, within the
# server's bounds (64 connections). Fails on any failed request or a server
# that does not stop with status 0 on SIGTERM. Prints a Markdown table.
# usage: bench/serve_load.sh HUMIDGAS [seconds]
set -euo pipefail
program=$1
seconds=${2:-10}
command -v wrk >/dev/null || { echo "no wrk (Debian: wrk)" >&2; exit 1; }

out=$(mktemp)
"$program" serve --port 0 >"$out" &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -f "$out"' EXIT
for _ in $(seq 100); do
  grep -q "serving on" "$out" && break
  sleep 0.1
done
url=$(sed -n 's/^humidgas: serving on \([^ ]*\).*/\1/p' "$out")
[ -n "$url" ] || { echo "the server did not say where it listens" >&2; exit 1; }

# The server's CPU time so far, in clock ticks (user and system).
cpu_ticks() { awk '{print $14 + $15}' "/proc/$server/stat"; }
tick=$(getconf CLK_TCK)

echo "| request | requests/s | p50 | p99 | server CPU per request | requests | failed |"
echo "| --- | ---: | ---: | ---: | ---: | ---: | ---: |"
for path in "api/state?t=30&rh=40" "api/chart?point=30,40"; do
  before=$(cpu_ticks)
  log=$(wrk -t 2 -c 32 -d "${seconds}s" --timeout 5s --latency "$url$path")
  rate=$(awk '/^Requests\/sec:/ {printf "%.0f", $2}' <<<"$log")
  p50=$(awk '$1 == "50%" {print $2}' <<<"$log")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$log")
  total=$(awk '/requests in/ {print $1}' <<<"$log")
  failed=$(awk '/Non-2xx/ {n += $NF} /Socket errors/ {gsub(",", ""); n += $4 + $6 + $8 + $10} END {print n + 0}' <<<"$log")
  cpu=$(awk -v t="$(( $(cpu_ticks) - before ))" -v n="$total" -v hz="$tick" \
    'BEGIN {printf "%.0f µs", t / hz / n * 1e6}')
  echo "| GET /$path | $rate | $p50 | $p99 | $cpu | $total | $failed |"
  if [ "$failed" -ne 0 ]; then
    echo "$log" >&2
    echo "failed requests" >&2
    exit 1
  fi
done

kill -TERM "$server"
status=0
wait "$server" || status=$?
trap 'rm -f "$out"' EXIT
[ "$status" -eq 0 ] || { echo "the server ended with status $status on SIGTERM" >&2; exit 1; }
