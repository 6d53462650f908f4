#!/usr/bin/python3
"""The state of every row of CSV files, computed on a Dask cluster.

For data larger than memory, or spread over more than one machine: on one
machine, data that fit in memory go faster through humidgas.frame() in one
process (docs/python.md gives the figures).

    # a local cluster of 4 worker processes on this machine
    /usr/bin/python3 examples/dask_states.py 'plant-*.csv' states/
    # a running cluster: its scheduler's address (dask-scheduler prints it)
    /usr/bin/python3 examples/dask_states.py 'plant-*.csv' states/ --scheduler tcp://scheduler-host:8786

Each input file has a column of the dry bulb (°C), one of the humidity input
and, optionally, one of the total pressure (bar; 1.01325 where missing).
states/ receives one CSV file per partition: the input columns, the
quantities asked for and the notes (bits of humidgas.NOTES). Every worker
needs humidgas installed, and on a real cluster every machine must reach the
input files and states/ by the same paths (a shared disk).
"""

import argparse
import os

import humidgas


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("input", help="CSV file or glob pattern, quoted ('plant-*.csv')")
    parser.add_argument("output", help="directory for the results, one CSV file per partition")
    parser.add_argument("--gas", default="air", help="carrier (default air)")
    parser.add_argument("--vapour", default="water", help="vapour (default water)")
    parser.add_argument("--t", default="t", metavar="COLUMN",
                        help="column of the dry bulb, °C (default t)")
    parser.add_argument("--p", default=None, metavar="COLUMN",
                        help="column of the total pressure, bar (default: 1.01325 bar)")
    parser.add_argument("--humidity", default="rh=rh", metavar="INPUT=COLUMN",
                        help="the humidity input and its column (default rh=rh; inputs: "
                             f"{', '.join(humidgas.INPUTS)})")
    parser.add_argument("--keys", default="dew_point_C,absolute_humidity_g_per_kg,"
                        "enthalpy_J_per_kg", help="quantities to compute, comma separated "
                        "(humidgas.KEYS; default dew point, absolute humidity, enthalpy)")
    parser.add_argument("--scheduler", metavar="ADDRESS",
                        help="a running scheduler (tcp://host:8786); default: a local cluster")
    parser.add_argument("--workers", type=int, default=4,
                        help="worker processes of the local cluster (default 4)")
    parser.add_argument("--blocksize", default="64MB",
                        help="bytes of CSV per partition (default 64MB)")
    args = parser.parse_args(argv)

    # Imported here, so that --help needs neither.
    import dask.dataframe as dd
    from distributed import Client, LocalCluster

    if args.workers < 1:  # a cluster without workers would wait for ever
        parser.error(f"--workers: give 1 or more, not {args.workers}")
    name, _, column = args.humidity.partition("=")
    if name not in humidgas.INPUTS or not column:
        parser.error(f"--humidity: give INPUT=COLUMN, such as rh=rh_in, INPUT one of "
                     f"{', '.join(humidgas.INPUTS)}; not {args.humidity!r}")
    keys = [key for key in args.keys.split(",") if key]
    # Refused here, saying what is accepted, rather than on every worker.
    try:
        gas = humidgas.Gas(args.gas, args.vapour)
        humidgas.state(gas, t=20.0, rh=50.0, keys=keys)
    except ValueError as e:
        parser.error(str(e))

    if args.scheduler:
        cluster = None
        client = Client(args.scheduler, timeout=60)
    else:
        # Worker processes of one thread each, and frame() on one thread
        # (threads=1 below): together as many threads as workers.
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                               host="127.0.0.1", dashboard_address=None)
        client = Client(cluster, timeout=60)
    try:
        inputs = {"t": args.t, name: column}
        if args.p:
            inputs["p"] = args.p
        # Read as numbers throughout: Dask guesses a column's type from the
        # first rows, and a later decimal point in a column of whole numbers
        # would fail a partition.
        rows = dd.read_csv(args.input, blocksize=args.blocksize,
                           dtype={c: "float64" for c in inputs.values()})
        # The Gas pickles, so it travels to the workers with the task.
        states = rows.map_partitions(humidgas.frame, gas, keys=keys, statuses=False,
                                     threads=1, **inputs)
        os.makedirs(args.output, exist_ok=True)
        written = states.to_csv(os.path.join(args.output, "states-*.csv"), index=False)
        print(f"{len(written)} files in {args.output}")
    finally:
        client.close()
        if cluster is not None:
            cluster.close()


if __name__ == "__main__":  # the workers import this file: start the cluster here only
    main()
