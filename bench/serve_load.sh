#!/usr/bin/env bash
# Load run of humidgas serve (not a test), over loopback, each part against a
# server of its own started with --port 0 and stopped with SIGTERM, which
# must end it with status 0:
#  - throughput: wrk with 32 keep-alive connections for 10 s (or the seconds
#    given) on each of two paths; any failed request fails the run;
#  - attacks: a normal client (bench/serve_attack.py victim: one request per
#    new connection, one after the other) beside 150 connections sending
#    their head a byte a second and 60 silent ones from its own address,
#    then beside 1000 connections from each of 127.0.0.2 to 127.0.0.9 (half
#    slow, half silent), beside 300 held from its own address (more than
#    one address may hold), beside 4096 held over 32 addresses (as many as
#    the server holds in all), and beside 128 clients looping the handbook
#    chart from 127.0.0.2 to 127.0.0.9 (a CPU flood); its p50, p99 and 503s,
#    against a p99 under 100 ms and no 503;
#  - the listen backlog (ss), against at least 128;
#  - memory: the resident size idle, after a flood of large mix answers, and
#    5 s later, against 50 MB above idle;
#  - unread answers: the resident size idle, 0.5 s and 3 s after 64
#    clients each asked for a large mix answer and read none of it, against
#    at most 16 MB above idle at 3 s.
# With BEFORE=<another humidgas>, each part runs on both programs in turn, so
# that the tables show them side by side; the goals bind the program given.
# PARTS names the parts to run (default "throughput attacks memory unread").
# Prints Markdown tables; fails when the program given misses a goal.
# usage: [BEFORE=OLD_HUMIDGAS] [PARTS=...] bench/serve_load.sh HUMIDGAS [seconds]
set -euo pipefail
program=$1
seconds=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
command -v wrk >/dev/null || { echo "no wrk (Debian: wrk)" >&2; exit 1; }
command -v ss >/dev/null || { echo "no ss (Debian: iproute2)" >&2; exit 1; }
attack=(/usr/bin/python3 "$here/serve_attack.py")

names=() programs=()
if [ -n "${BEFORE:-}" ]; then
  names+=(before) programs+=("$BEFORE")
  names+=(after) programs+=("$program")
else
  names+=(this) programs+=("$program")
fi
last=$(( ${#programs[@]} - 1 ))
missed=0

work=$(mktemp -d)
server=""
holders=()
cleanup() {
  for h in "${holders[@]}"; do kill "$h" 2>/dev/null || true; done
  [ -n "$server" ] && kill -KILL "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_server() {  # start_server PROGRAM; sets server, port and url
  "$1" serve --port 0 >"$work/out" 2>"$work/err" &
  server=$!
  for _ in $(seq 100); do
    grep -q "serving on" "$work/out" && break
    sleep 0.1
  done
  url=$(sed -n 's/^humidgas: serving on \([^ ]*\).*/\1/p' "$work/out")
  [ -n "$url" ] || { echo "the server did not say where it listens" >&2; exit 1; }
  port=$(sed 's/.*:\([0-9]*\)\/$/\1/' <<<"$url")
}

stop_server() {  # stop_server INDEX: SIGTERM must end it with 0 within 15 s
  kill -TERM "$server"
  local status=0
  for _ in $(seq 150); do kill -0 "$server" 2>/dev/null || break; sleep 0.1; done
  wait "$server" || status=$?
  server=""
  if [ "$status" -ne 0 ]; then
    echo "the server (${names[$1]}) ended with status $status on SIGTERM: $(cat "$work/err")" >&2
    [ "$1" -eq "$last" ] && exit 1
  fi
}

# The server's CPU time so far, in clock ticks (user and system).
cpu_ticks() { awk '{print $14 + $15}' "/proc/$server/stat"; }
rss_mb() { awk '/^VmRSS:/ {printf "%.0f", $2 / 1024}' "/proc/$server/status"; }
tick=$(getconf CLK_TCK)

parts=" ${PARTS:-throughput attacks memory unread} "
wanted() { [[ $parts == *" $1 "* ]]; }

if wanted throughput; then
echo "### Throughput"
echo
echo "| request | server | requests/s | p50 | p99 | server CPU per request | requests | failed |"
echo "| --- | --- | ---: | ---: | ---: | ---: | ---: | ---: |"
for path in "api/state?t=30&rh=40" "api/chart?point=30,40"; do
  for i in "${!programs[@]}"; do
    start_server "${programs[$i]}"
    before=$(cpu_ticks)
    log=$(wrk -t 2 -c 32 -d "${seconds}s" --timeout 5s --latency "$url$path")
    rate=$(awk '/^Requests\/sec:/ {printf "%.0f", $2}' <<<"$log")
    p50=$(awk '$1 == "50%" {print $2}' <<<"$log")
    p99=$(awk '$1 == "99%" {print $2}' <<<"$log")
    total=$(awk '/requests in/ {print $1}' <<<"$log")
    failed=$(awk '/Non-2xx/ {n += $NF} /Socket errors/ {gsub(",", ""); n += $4 + $6 + $8 + $10} END {print n + 0}' <<<"$log")
    cpu=$(awk -v t="$(( $(cpu_ticks) - before ))" -v n="$total" -v hz="$tick" \
      'BEGIN {printf "%.0f µs", t / hz / n * 1e6}')
    echo "| GET /$path | ${names[$i]} | $rate | $p50 | $p99 | $cpu | $total | $failed |"
    stop_server "$i"
    if [ "$failed" -ne 0 ]; then
      echo "$log" >&2
      echo "failed requests" >&2
      exit 1
    fi
  done
done

fi

# The victim's requests beside attackers started by the arguments: each
# "SOURCE SLOW IDLE" a process holding SLOW slow and IDLE silent connections
# from SOURCE ("-": 127.0.0.1), each "flood FIRST-LAST N" one of N clients
# looping the handbook chart from those addresses.
under_attack() {  # under_attack TITLE INDEX "SOURCE SLOW IDLE"...
  local title=$1 i=$2
  shift 2
  start_server "${programs[$i]}"
  holders=()
  local k=0
  for attacker in "$@"; do
    read -r source slow idle <<<"$attacker"
    if [ "$source" = flood ]; then
      "${attack[@]}" flood "$port" --sources "$slow" --clients "$idle" >"$work/flood.$k" &
    else
      [ "$source" = - ] && source=""
      "${attack[@]}" hold "$port" --slow "$slow" --idle "$idle" ${source:+--source "$source"} \
        >"$work/hold.$k" &
    fi
    holders+=($!)
    k=$((k + 1))
  done
  sleep 4  # every connection opened, the slow ones part-way through their heads
  read -r n p50 p99 longest s503 failed < <("${attack[@]}" victim "$port" --requests 200 --within 60)
  for h in "${holders[@]}"; do kill -TERM "$h"; done
  for h in "${holders[@]}"; do wait "$h" || true; done
  holders=()
  local open
  open=$({ cat "$work"/hold.* 2>/dev/null || true; } | awk '{gsub(",", ""); n += $2} END {print n + 0}')
  local answered
  answered=$({ cat "$work"/flood.* 2>/dev/null || true; } | awk '{gsub(",", ""); n += $2} END {print n + 0}')
  rm -f "$work"/hold.* "$work"/flood.*
  local goal=met
  if [ "$failed" -ne 0 ] || [ "$s503" -ne 0 ] || awk -v p="$p99" 'BEGIN {exit !(p >= 100)}'; then
    goal=missed
    [ "$i" -eq "$last" ] && missed=1
  fi
  echo "| $title | ${names[$i]} | $n | $p50 ms | $p99 ms | $longest ms | $s503 | $failed | $open | $answered | $goal |"
  stop_server "$i"
}

if wanted attacks; then
echo
echo "### A normal client beside hostile ones"
echo
echo "| attack | server | requests | p50 | p99 | longest | 503 | failed | attack connections opened | attack answers | goal |"
echo "| --- | --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | --- |"
for i in "${!programs[@]}"; do
  under_attack "150 slow heads and 60 silent connections from its own address" "$i" "- 150 60"
done
for i in "${!programs[@]}"; do
  attackers=()
  for a in 2 3 4 5 6 7 8 9; do attackers+=("127.0.0.$a 500 500"); done
  under_attack "1000 connections from each of 127.0.0.2 to 127.0.0.9" "$i" "${attackers[@]}"
done
for i in "${!programs[@]}"; do
  under_attack "300 connections held from its own address" "$i" "- 150 150"
done
for i in "${!programs[@]}"; do
  attackers=()
  for a in $(seq 32); do attackers+=("127.0.1.$a 64 64"); done
  under_attack "4096 connections over 127.0.1.1 to 127.0.1.32" "$i" "${attackers[@]}"
done
for i in "${!programs[@]}"; do
  under_attack "128 clients looping the handbook chart from 127.0.0.2 to 127.0.0.9" "$i" \
    "flood 127.0.0.2-127.0.0.9 64" "flood 127.0.0.2-127.0.0.9 64"
done

fi

if wanted memory; then
echo
echo "### Listen backlog and memory"
echo
# 366 streams: a request just under the 8 KiB bound, an answer about 100
# times as large.
mix="api/process/mix?$(for _ in $(seq 366); do printf 'stream=9,9,flow=1kg/h&'; done)"
mix=${mix%&}
echo "| server | listen backlog | mix answer | RSS idle | after ${seconds} s of mix answers | 5 s later | goal |"
echo "| --- | ---: | ---: | ---: | ---: | ---: | --- |"
for i in "${!programs[@]}"; do
  start_server "${programs[$i]}"
  backlog=$(ss -ltnH "sport = :$port" | awk '{print $3; exit}')
  size=$(/usr/bin/python3 -c 'import sys, urllib.request; print(len(urllib.request.urlopen(sys.argv[1]).read()))' "$url$mix")
  idle=$(rss_mb)
  wrk -t 2 -c 32 -d "${seconds}s" --timeout 10s "$url$mix" >/dev/null
  flood=$(rss_mb)
  sleep 5
  later=$(rss_mb)
  goal=met
  if [ "$backlog" -lt 128 ] || [ $((later - idle)) -ge 50 ]; then
    goal=missed
    [ "$i" -eq "$last" ] && missed=1
  fi
  echo "| ${names[$i]} | $backlog | $((size / 1000)) kB | $idle MB | $flood MB | $later MB | $goal |"
  stop_server "$i"
done

fi

if wanted unread; then
mix="/api/process/mix?$(for _ in $(seq 366); do printf 'stream=9,9,flow=1kg/h&'; done)"
mix=${mix%&}
echo
echo "### Answers nobody reads"
echo
echo "| server | RSS idle | 0.5 s after 64 unread mix answers | 3 s after | connections closed by the server | goal |"
echo "| --- | ---: | ---: | ---: | ---: | --- |"
for i in "${!programs[@]}"; do
  start_server "${programs[$i]}"
  idle=$(rss_mb)
  "${attack[@]}" unread "$port" --clients 64 --path "$mix" >"$work/unread" &
  reader=$!
  holders=("$reader")
  sleep 0.5
  early=$(rss_mb)
  sleep 2.5
  late=$(rss_mb)
  kill -TERM "$reader"
  wait "$reader" || true
  holders=()
  closed=$(sed 's/.* \([0-9]*\) of .*/\1/' "$work/unread")
  goal=met
  if [ $((late - idle)) -gt 16 ]; then
    goal=missed
    [ "$i" -eq "$last" ] && missed=1
  fi
  echo "| ${names[$i]} | $idle MB | $early MB | $late MB | $closed of 64 | $goal |"
  stop_server "$i"
done
fi

[ "$missed" -eq 0 ] || { echo "a goal was missed" >&2; exit 1; }
