#!/bin/sh
# The batch path's figures for docs/performance.md: the computation alone on
# 1, 2, 4, 8 and all threads; `humidgas batch` end to end over a generated
# log of 1 million rows piped in, output to /dev/null, at 1 thread and all;
# peak RSS for 1 and 10 million rows; the cost of one calculator start.
#
# Then the figures of the analysts' goals: --columns
# dew_point_C,absolute_humidity_g_per_kg end to end against the computation of
# those columns alone, the CPU a row of the full output, the bytes a row of
# both, and the delay to the answer of rows that come one at a time; with
# BASELINE_BUILD_DIR, the full output of that build beside it.
#
# usage: bench/batch_e2e.sh [BUILD_DIR [BASELINE_BUILD_DIR]]   (default
#        build/release, after cmake --build --preset release)
#        BATCH_CORES=0-3 pins every run to those cores (taskset), and the
#        goals' runs then use as many threads.
set -eu
build=${1:-build/release}
baseline=${2:-}
bench=$build/bench/humidgas_batch_bench
cli=$build/cli/humidgas
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
all=$(nproc)
pin=""
if [ -n "${BATCH_CORES:-}" ]; then
  pin="taskset -c $BATCH_CORES"
  all=$(taskset -c "$BATCH_CORES" nproc)
fi

echo "== machine"
echo "$(nproc) CPUs: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"

echo "== computation alone"
"$bench" compute 1000000

echo "== end to end, 1 million rows piped in, output to /dev/null"
"$bench" generate 1000000 >"$work/log.csv"
for threads in 1 "$all"; do
  printf -- "--threads %s: " "$threads"
  cat "$work/log.csv" | "$bench" run 1000000 --threads "$threads" 2>&1 >/dev/null
done
printf -- "--format jsonl, --threads %s: " "$all"
cat "$work/log.csv" | "$bench" run 1000000 --format jsonl 2>&1 >/dev/null

echo "== the goals, $all threads${BATCH_CORES:+ on cores $BATCH_CORES}; best of 3 alternated runs"
columns=dew_point_C,absolute_humidity_g_per_kg
for round in 1 2 3; do
  $pin "$bench" columns 1000000 "$all" "$columns"
  printf -- "--columns %s: " "$columns"
  $pin "$bench" run 1000000 --threads "$all" --columns "$columns" <"$work/log.csv" 2>&1 >/dev/null
  printf "full output: "
  $pin "$bench" run 1000000 --threads "$all" <"$work/log.csv" 2>&1 >/dev/null
  if [ -n "$baseline" ]; then
    printf "full output, baseline: "
    $pin "$baseline/bench/humidgas_batch_bench" run 1000000 --threads "$all" <"$work/log.csv" 2>&1 >/dev/null
  fi
done
echo "== rows one at a time, 50 ms apart, through a pipe"
$pin "$bench" latency 40 50 --columns "$columns"
$pin "$bench" latency 40 50

echo "== peak resident memory, all threads"
printf "1 million rows: "
"$bench" generate 1000000 | "$bench" run 1000000 2>&1 >/dev/null
printf "10 million rows: "
"$bench" generate 10000000 | "$bench" run 10000000 2>&1 >/dev/null

echo "== one calculator start per row"
if [ -x "$cli" ]; then
  runs=200
  start=$(date +%s%N)
  i=0
  while [ $i -lt $runs ]; do
    "$cli" state -t 25 --rh 50 >/dev/null
    i=$((i + 1))
  done
  end=$(date +%s%N)
  awk -v ns=$((end - start)) -v n=$runs \
    'BEGIN { s = ns / n / 1e9; printf "humidgas state: %.2f ms a start, %.0f rows/s\n", s * 1e3, 1 / s }'
else
  echo "no calculator at $cli"
fi
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
