"""humidgas.frame over pandas, and over Dask on a local cluster."""

import os

import numpy as np
import pandas as pd
import pytest

import humidgas


def plant_data(rows=200, seed=3):
    rng = np.random.default_rng(seed)
    return pd.DataFrame({
        "tag": [f"T{i}" for i in range(rows)],
        "t_in": rng.uniform(-10, 90, rows),
        "rh_in": rng.uniform(5, 100, rows),
        "p_in": rng.uniform(0.9, 2.0, rows),
    }, index=pd.RangeIndex(100, 100 + rows))


def test_frame_adds_the_state_of_every_row():
    df = plant_data()
    out = humidgas.frame(df, "nitrogen", "water", t="t_in", rh="rh_in", p="p_in")
    assert list(out.index) == list(df.index) and "tag" in out and "dew_point_C" not in df
    s = humidgas.state("nitrogen", "water", t=df["t_in"].to_numpy(), rh=df["rh_in"].to_numpy(),
                       p=df["p_in"].to_numpy())
    for key in humidgas.KEYS:
        np.testing.assert_array_equal(out[key].to_numpy(), s[key], err_msg=key)
        assert out[key].dtype == np.float64 and out[key + "_status"].dtype == np.int8
    assert out["notes"].dtype == np.uint32


def test_frame_takes_numbers_and_missing_values():
    df = pd.DataFrame({"t": [20.0, None, 30.0]})
    out = humidgas.frame(df, t="t", rh=50, statuses=False)
    assert "dew_point_C_status" not in out
    assert np.isnan(out["dew_point_C"].iloc[1]) and not np.isnan(out["dew_point_C"].iloc[2])
    one = humidgas.frame(pd.DataFrame({"a": [1, 2]}), t=20, rh=50)
    assert one["enthalpy_J_per_kg"].iloc[0] == one["enthalpy_J_per_kg"].iloc[1]


def test_an_empty_frame_gives_the_typed_empty_columns():
    empty = plant_data().iloc[:0]
    out = humidgas.frame(empty, t="t_in", rh="rh_in")
    assert len(out) == 0
    assert out["enthalpy_J_per_kg"].dtype == np.float64
    assert out["enthalpy_J_per_kg_status"].dtype == np.int8


def test_frame_refuses_an_unknown_column_naming_the_columns():
    with pytest.raises(ValueError, match="no column 'rh'; the columns are tag, t_in"):
        humidgas.frame(plant_data(), t="t_in", rh="rh")
    with pytest.raises(ValueError, match="DataFrame"):
        humidgas.frame({"t": [1]}, t="t", rh=50)


def test_frame_with_keys_adds_only_those_columns_each_the_full_state_s():
    df = plant_data()
    keys = ["enthalpy_J_per_kg", "dew_point_C"]
    full = humidgas.frame(df, "nitrogen", "water", t="t_in", rh="rh_in", p="p_in")
    some = humidgas.frame(df, "nitrogen", "water", t="t_in", rh="rh_in", p="p_in", keys=keys)
    assert list(some.columns) == list(df.columns) + [
        "enthalpy_J_per_kg", "enthalpy_J_per_kg_status", "dew_point_C", "dew_point_C_status",
        "notes"]
    for key in keys:
        pd.testing.assert_series_equal(some[key], full[key])
        pd.testing.assert_series_equal(some[key + "_status"], full[key + "_status"])
    assert list(humidgas.frame(df, t="t_in", rh="rh_in", keys=keys, statuses=False).columns) == (
        list(df.columns) + keys + ["notes"])
    # Only the columns it adds are in the way of a frame's own.
    mine = df.assign(density_kg_per_m3=1.0)
    assert (humidgas.frame(mine, t="t_in", rh="rh_in", keys=keys)["density_kg_per_m3"] == 1).all()
    with pytest.raises(ValueError, match="keys: 'dew' is not a key"):
        humidgas.frame(df, t="t_in", rh="rh_in", keys=["dew"])


def test_dask_on_two_local_worker_processes_equals_one_process():
    dd = pytest.importorskip("dask.dataframe")
    distributed = pytest.importorskip("distributed")
    df = plant_data(rows=4000)
    expected = humidgas.frame(df, "air", "acetone", t="t_in", rh="rh_in", p="p_in")
    ddf = dd.from_pandas(df, npartitions=8)
    # Two worker processes on loopback, no dashboard; every wait is bounded.
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  host="127.0.0.1", dashboard_address=None,
                                  worker_dashboard_address=None, silence_logs=40) as cluster:
        with distributed.Client(cluster, timeout=60) as client:
            client.wait_for_workers(2, timeout=60)
            pids = set(client.run(os.getpid).values())
            assert len(pids) == 2 and os.getpid() not in pids
            result = ddf.map_partitions(humidgas.frame, "air", "acetone", t="t_in",
                                        rh="rh_in", p="p_in")
            got = client.compute(result).result(timeout=120)
    pd.testing.assert_frame_equal(got, expected)


def test_the_quantities_beside_the_state_are_columns_with_their_reasons():
    new = ["degree_of_saturation", "saturation_humidity_g_per_kg", "frost_point_C",
           "oxygen_volume_percent"]
    assert all(k in humidgas.KEYS and k in humidgas.LABELS and k in humidgas.UNITS for k in new)
    df = pd.DataFrame({"t": [-10.0, 20.0], "rh": [60.0, 50.0]})
    air = humidgas.frame(df, t="t", rh="rh", keys=new + ["absolute_humidity_g_per_kg",
                                                        "dew_point_C", "vapour_volume_percent"])
    np.testing.assert_allclose(air["degree_of_saturation"] * air["saturation_humidity_g_per_kg"],
                               air["absolute_humidity_g_per_kg"], rtol=1e-12)
    # Dry air is 20.946 % oxygen by volume; the vapour dilutes it.
    np.testing.assert_allclose(air["oxygen_volume_percent"],
                               20.946 * (1 - air["vapour_volume_percent"] / 100), rtol=1e-4)
    # Below freezing the frost point lies above the dew point; above it there is none.
    assert air["dew_point_C"][0] < air["frost_point_C"][0] < 0
    assert np.isnan(air["frost_point_C"][1])
    no_frost = humidgas.REASONS[int(air["frost_point_C_status"][1])]
    assert no_frost.startswith("not available (no frost")
    solvent = humidgas.frame(df, "nitrogen", "acetone", t="t", rh="rh", keys=new)
    assert (solvent["oxygen_volume_percent"] == 0).all()
    reasons = solvent["frost_point_C_status"].map(humidgas.REASONS)
    assert reasons.str.contains("water vapour only").all()
    assert (solvent[["degree_of_saturation", "saturation_humidity_g_per_kg"]] > 0).all().all()
