#!/usr/bin/python3
"""The cost per state of humidgas.state over NumPy arrays against the C++ batch
call (ComputeBatch) at the same thread count, of a Python loop over scalar
calls, and of both with keys= (two quantities, without the wet-bulb search).
A benchmark, not a test: it prints, it asserts nothing.

    cmake --build --preset release -j 4
    /usr/bin/python3 bench/python_bench.py              # 1e6 states, 1 thread and every core
    /usr/bin/python3 bench/python_bench.py --markdown   # the table of docs/performance.md

It imports humidgas from build/release/python unless PYTHONPATH says
otherwise, and runs build/release/python/humidgas_python_batch_timing.
"""

import argparse
import os
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "release", "python")
if not os.environ.get("PYTHONPATH"):
    sys.path.insert(0, BUILD)

import numpy as np  # noqa: E402

import humidgas  # noqa: E402


def inputs(rows):
    """The inputs of python_batch_timing.cpp, by the same formula: t -20..150 °C,
    rh 5..95 %, spread evenly and mixed."""
    i = np.arange(rows, dtype=np.float64)
    return -20 + 170 * np.fmod(i * 0.618033988749895, 1.0), 5 + 90 * np.fmod(i * 0.414213562373095, 1.0)


def best_ns_per_state(call, rows, repeats):
    """The best time of `call` per state; the result is freed after the clock
    stops, as the C++ side frees its columns."""
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        result = call()
        best = min(best, (time.perf_counter() - start) * 1e9 / rows)
        del result
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rows", type=int, default=1_000_000)
    parser.add_argument("--threads", default=f"1,{humidgas.default_threads()}",
                        help="thread counts, comma separated (default: 1 and every core)")
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--loop", type=int, default=20_000, help="scalar calls of the loop")
    parser.add_argument("--markdown", action="store_true")
    parser.add_argument("--timing", default=os.path.join(BUILD, "humidgas_python_batch_timing"))
    args = parser.parse_args()

    t, rh = inputs(args.rows)
    rows = []
    for threads in (int(n) for n in args.threads.split(",")):
        python = best_ns_per_state(lambda: humidgas.state(t=t, rh=rh, threads=threads),
                                   args.rows, args.repeats)
        fresh, reused = map(float, subprocess.run(
            [args.timing, str(args.rows), str(threads), str(args.repeats)],
            capture_output=True, text=True, check=True).stdout.split())
        rows.append((threads, fresh, reused, python))

    n = min(args.loop, args.rows)
    scalars = [(float(a), float(b)) for a, b in zip(t[:n], rh[:n])]

    def loop():
        for a, b in scalars:
            humidgas.state(t=a, rh=b)

    scalar = best_ns_per_state(loop, n, max(1, args.repeats // 2))

    keys = ["dew_point_C", "absolute_humidity_g_per_kg"]

    def keyed_loop():
        for a, b in scalars:
            humidgas.state(t=a, rh=b, keys=keys)

    keyed_scalar = best_ns_per_state(keyed_loop, n, max(1, args.repeats // 2))
    keyed = best_ns_per_state(lambda: humidgas.state(t=t, rh=rh, keys=keys, threads=1),
                              args.rows, args.repeats)

    if args.markdown:
        print("| threads | C++ batch into new columns | into reused columns | humidgas.state | "
              "ratio to new columns (goal ≤ 1.2) | ratio to reused |")
        print("| ---: | ---: | ---: | ---: | ---: | ---: |")
        for threads, fresh, reused, python in rows:
            print(f"| {threads} | {fresh:.1f} ns | {reused:.1f} ns | {python:.1f} ns | "
                  f"{python / fresh:.2f} | {python / reused:.2f} |")
        print(f"\nA Python loop over {n} scalar calls of humidgas.state: "
              f"{scalar / 1000:.1f} µs per call (goal ≤ 3 µs), {scalar / rows[0][1]:.1f} × the "
              "one-thread batch's cost per state; with keys=" + ",".join(keys) + ": "
              f"{keyed_scalar / 1000:.1f} µs per call. The arrays with those keys on 1 thread: "
              f"{keyed:.1f} ns per state.")
        return
    print(f"{args.rows} states of humid air (t -20..150 °C, rh 5..95 %, 1.01325 bar), "
          f"best of {args.repeats}, ns per state")
    for threads, fresh, reused, python in rows:
        print(f"  {threads:3d} threads: C++ batch {fresh:7.1f} (new columns), {reused:7.1f} "
              f"(reused); humidgas.state {python:7.1f}: ratio {python / fresh:.3f} to new "
              f"columns, {python / reused:.3f} to reused")
    print(f"  Python loop over {n} scalar calls: {scalar:.0f} ns per call (goal ≤ 3000), "
          f"{keyed_scalar:.0f} with keys={','.join(keys)}")
    print(f"  humidgas.state with keys={','.join(keys)} on 1 thread: {keyed:.1f} ns per state")


if __name__ == "__main__":
    main()
