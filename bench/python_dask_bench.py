#!/usr/bin/python3
"""When Dask pays on one machine: humidgas.frame() over one DataFrame in this
process against the same frame split over a local cluster's worker processes.
A benchmark, not a test: it prints, it asserts nothing.

    cmake --build --preset release -j 4
    /usr/bin/python3 bench/python_dask_bench.py                 # 4 M rows, 4 workers
    /usr/bin/python3 bench/python_dask_bench.py --rows 1000000 --workers 2

Both are timed warm (the best of --repeats after a first run): the cluster
already started, the module imported on every worker. It imports humidgas
from build/release/python unless PYTHONPATH says otherwise.
"""

import argparse
import os
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
if not os.environ.get("PYTHONPATH"):
    sys.path.insert(0, os.path.join(ROOT, "build", "release", "python"))
    os.environ["PYTHONPATH"] = sys.path[0]  # for the workers

import numpy as np  # noqa: E402
import pandas as pd  # noqa: E402

import humidgas  # noqa: E402


def best(call, repeats):
    call()
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rows", type=int, default=4_000_000)
    parser.add_argument("--workers", type=int, default=4)
    parser.add_argument("--partitions", type=int, default=16)
    parser.add_argument("--repeats", type=int, default=3)
    args = parser.parse_args()

    import dask.dataframe as dd
    from distributed import Client, LocalCluster

    rng = np.random.default_rng(1)
    df = pd.DataFrame({"t": rng.uniform(-20, 150, args.rows), "rh": rng.uniform(5, 95, args.rows)})
    keys = ["dew_point_C", "absolute_humidity_g_per_kg"]
    rows = []
    for label, kwargs in (("every quantity", {}), ("keys=" + ",".join(keys), {"keys": keys})):
        single = best(lambda: humidgas.frame(df, t="t", rh="rh", **kwargs), args.repeats)
        rows.append((label, single))
    with LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                      host="127.0.0.1", dashboard_address=None, silence_logs=40) as cluster, \
            Client(cluster) as client:
        # The frame sent to the workers once, as a frame larger than memory would be read there.
        client.wait_for_workers(args.workers, timeout=120)
        ddf = dd.from_pandas(df, npartitions=args.partitions).persist()
        for i, (label, kwargs) in enumerate((("every quantity", {}),
                                             ("keys=" + ",".join(keys), {"keys": keys}))):
            for threads in (1, 0):
                def on_cluster():
                    out = ddf.map_partitions(humidgas.frame, t="t", rh="rh", threads=threads,
                                             **kwargs)
                    return out.compute()
                rows[i] += (best(on_cluster, args.repeats),)

    print(f"{args.rows} rows of humid air (t -20..150 °C, rh 5..95 %), best of {args.repeats}, "
          f"warm; this process uses {humidgas.default_threads()} threads")
    print(f"| frame() | one process, every core | Dask, {args.workers} workers, frame() on 1 "
          f"thread | Dask, {args.workers} workers, frame() on every core |")
    print("| --- | ---: | ---: | ---: |")
    for label, single, one, every in rows:
        print(f"| {label} | {single:.2f} s | {one:.2f} s | {every:.2f} s |")


if __name__ == "__main__":
    main()
