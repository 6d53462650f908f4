"""examples/dask_states.py runs as a user runs it, as a script, and writes
what humidgas.frame() gives in one process."""

import glob
import os
import pathlib
import signal
import subprocess
import sys

import numpy as np
import pandas as pd
import pytest

import humidgas

EXAMPLE = pathlib.Path(__file__).resolve().parents[2] / "examples" / "dask_states.py"


def run(*args, cwd, timeout):
    """The example as a script; on a timeout its process group (the cluster's
    workers too) is killed, so nothing outlives the test."""
    # The humidgas these tests import, wherever it is installed.
    package = os.path.dirname(os.path.dirname(humidgas.__file__))
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(
        [package] + [p for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p]))
    process = subprocess.Popen([sys.executable, str(EXAMPLE), *args], cwd=cwd, env=env,
                               text=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               start_new_session=True)
    try:
        out, err = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.communicate()
        pytest.fail(f"{EXAMPLE.name} {' '.join(args)} took more than {timeout} s")
    return process.returncode, out, err


def test_the_dask_example_writes_the_states_frame_gives(tmp_path):
    pytest.importorskip("dask.dataframe")
    pytest.importorskip("distributed")
    rng = np.random.default_rng(11)
    for i in range(2):
        n = 3000
        p = rng.uniform(0.9, 2.0, n)
        p[rng.uniform(size=n) < 0.1] = np.nan  # written empty: 1.01325 bar, as batch takes it
        pd.DataFrame({"tag": [f"R{i}-{j}" for j in range(n)], "t_in": rng.uniform(-10, 90, n),
                      "dew_in": rng.uniform(-20, 40, n), "p_in": p}).to_csv(
            tmp_path / f"plant-{i}.csv", index=False)
    keys = "dew_point_C,relative_humidity_percent,wet_bulb_temperature_C"
    status, out, err = run("plant-*.csv", "states", "--gas", "nitrogen", "--t", "t_in",
                           "--p", "p_in", "--humidity", "dew=dew_in", "--keys", keys,
                           "--workers", "2", "--blocksize", "60kB", cwd=tmp_path, timeout=240)
    assert status == 0, err
    files = sorted(glob.glob(str(tmp_path / "states" / "states-*.csv")))
    assert len(files) > 2 and f"{len(files)} files in states" in out  # several partitions

    got = pd.concat([pd.read_csv(f, float_precision="round_trip") for f in files],
                    ignore_index=True)
    given = pd.concat([pd.read_csv(tmp_path / f"plant-{i}.csv") for i in range(2)],
                      ignore_index=True)
    expected = humidgas.frame(given, "nitrogen", t="t_in", p="p_in", dew="dew_in",
                              keys=keys.split(","), statuses=False)
    assert list(got.columns) == ["tag", "t_in", "dew_in", "p_in"] + keys.split(",") + ["notes"]
    pd.testing.assert_frame_equal(got, expected, check_dtype=False, check_exact=True)


@pytest.mark.parametrize("args, message", [
    (["--humidity", "rhh=rh"], "--humidity: give INPUT=COLUMN, such as rh=rh_in, INPUT one of rh,"),
    (["--humidity", "rh"], "--humidity: give INPUT=COLUMN"),
    (["--gas", "xenon"], "air (1), nitrogen (2)"),
    (["--keys", "dew"], "keys: 'dew' is not a key of a state"),
    (["--workers", "0"], "--workers: give 1 or more, not 0"),
])
def test_the_dask_example_refuses_bad_options_before_starting_a_cluster(tmp_path, args, message):
    pytest.importorskip("distributed")
    status, _, err = run("in.csv", "out", *args, cwd=tmp_path, timeout=60)
    assert status == 2 and message in err
    assert not (tmp_path / "out").exists()
