"""humidgas.state and frame without t: two humidity inputs, t found by the
library's solve, every number the library's."""

import math

import numpy as np
import pytest

import humidgas
from test_state import pairs

# The solve's keys beside the state's, in the order of the state's record.
SOLVE_KEYS = ["t_C", "found", "from", "met", "other"]
SOLVE_TAIL = ["other_in_state", "missed_relative", "t_tolerance_K", "x_tolerance_g_per_kg",
              "text"]
# What the forward state gives for each input, by the input's keyword.
QUANTITY_OF = {"h": "enthalpy_J_per_kg", "wet_bulb": "wet_bulb_temperature_C",
               "ppmv": "vapour_mole_fraction_ppmv", "v": "specific_volume_m3_per_kg"}

NOT_COMPUTED = next(s for s, key in humidgas.STATUS_KEYS.items() if key == "not_computed")


def bits(value):
    return np.float64(value).tobytes()


def test_round_trip_over_random_states_of_every_pair_is_the_library_s_solve():
    seed = 20261225
    rng = np.random.default_rng(seed)
    answered = refused = 0
    for carrier, vapour in pairs():
        gas = humidgas.Gas(carrier, vapour)
        n = 12
        t, rh, p = rng.uniform(-5, 60, n), rng.uniform(5, 95, n), rng.uniform(0.8, 2.5, n)
        forward = humidgas.state(gas, t=t, p=p, rh=rh)
        for name in ("h", "wet_bulb", "ppmv"):
            given = forward[QUANTITY_OF[name]]
            solved = humidgas.state(gas, p=p, rh=rh, **{name: given}, threads=3)
            for i in range(n):
                case = (seed, carrier, vapour, name, t[i], rh[i], p[i])
                if math.isnan(given[i]):
                    continue
                error = solved["solve_error"][i]
                try:
                    one = humidgas.state(gas, p=float(p[i]), rh=float(rh[i]),
                                         **{name: float(given[i])})
                except ValueError as e:
                    # The scalar call refuses exactly where the array has the message.
                    assert error == str(e), case
                    assert math.isnan(solved["t_C"][i]), case
                    assert solved["relative_humidity_percent_status"][i] == NOT_COMPUTED, case
                    refused += 1
                    continue
                assert error == "", case
                # The array's element is the scalar's, bit for bit.
                for key in humidgas.KEYS:
                    assert bits(one[key]) == bits(solved[key][i]), (case, key)
                    assert one[key + "_status"] == solved[key + "_status"][i], (case, key)
                assert one["notes"] == solved["notes"][i], case
                for key in ("t_C", "other_in_state", "missed_relative", "t_tolerance_K"):
                    assert bits(one[key]) == bits(solved[key][i]), (case, key)
                assert one["text"] == solved["text"][i], case
                assert one["met"] == solved["met"] and one["other"] == solved["other"], case
                # And the one-state call at the t found and the input met.
                met = one["met"]
                met_value = float(rh[i]) if met == "rh" else float(given[i])
                at = humidgas.state(gas, t=one["t_C"], p=float(p[i]), **{met: met_value})
                for key in humidgas.KEYS:
                    assert bits(at[key]) == bits(one[key]), (case, key)
                # t comes back within the tolerance the solve states.
                assert abs(one["t_C"] - t[i]) <= one["t_tolerance_K"] + 1e-9, case
                answered += 1
    assert answered > 10 * refused, (answered, refused)


def test_the_keys_of_numbers_and_arrays_are_the_record_s():
    numbers = humidgas.state(h=50000, rh=40)
    arrays = humidgas.state(h=[50000, 40000], rh=40)
    state_keys = [k for key in humidgas.KEYS for k in (key, key + "_status")] + ["notes"]
    assert list(numbers) == state_keys + SOLVE_KEYS + ["h_J_per_kg"] + SOLVE_TAIL
    assert list(arrays) == list(numbers) + ["solve_error"]
    assert (numbers["found"], numbers["from"], numbers["met"], numbers["other"]) == \
        ("t", "rh, h", "rh", "h")
    assert numbers["h_J_per_kg"] == 50000.0
    assert arrays["t_C"].shape == arrays["text"].shape == arrays["solve_error"].shape == (2,)
    assert bits(arrays["t_C"][0]) == bits(numbers["t_C"])
    # keys: only those quantities, the solve's keys beside them.
    some = humidgas.state(h=[50000, 40000], rh=40, keys=["dew_point_C"])
    assert list(some)[:3] == ["dew_point_C", "dew_point_C_status", "notes"]
    assert bits(some["dew_point_C"][0]) == bits(numbers["dew_point_C"])


def test_inputs_broadcast_by_numpy_rules():
    h = np.array([[40000.0], [50000.0]])
    rh = np.array([30.0, 40.0, 50.0])
    s = humidgas.state(h=h, rh=rh, p=1.2)
    assert s["t_C"].shape == s["solve_error"].shape == (2, 3)
    for i in range(2):
        for j in range(3):
            one = humidgas.state(h=float(h[i, 0]), rh=float(rh[j]), p=1.2)
            assert bits(one["t_C"]) == bits(s["t_C"][i, j])


def test_refusals_raise_for_numbers_and_fill_solve_error_for_arrays():
    with pytest.raises(ValueError, match="without t give a relative humidity from 0 to 100"):
        humidgas.state(h=50000, rh=200)
    s = humidgas.state(h=[50000, 50000, np.nan], rh=[40, 200, 40])
    assert s["solve_error"][0] == ""
    for i in (1, 2):
        with pytest.raises(ValueError) as e:
            humidgas.state(h=float([50000, 50000, np.nan][i]), rh=float([40, 200, 40][i]))
        assert s["solve_error"][i] == str(e.value)
        assert math.isnan(s["t_C"][i]) and math.isnan(s["dew_point_C"][i])
        assert s["notes"][i] == 0
    # Two that fix the same vapour content: every element refused alike,
    # and no input named as met.
    both = humidgas.state(x=[5, 8], dew=[3, 10])
    assert both["met"] is None and all(both["solve_error"] != "")
    with pytest.raises(ValueError, match=both["solve_error"][0][:20]):
        humidgas.state(x=5, dew=3)


@pytest.mark.parametrize("call, message", [
    (lambda: humidgas.state(t=20, h=50000, rh=40),
     r"^t, rh, h given; give t with one humidity input, or two humidity inputs without t: rh, x, "),
    (lambda: humidgas.state(h=50000), "^h given; give t with one humidity input, or two"),
    (lambda: humidgas.state(), "^no input given; give t with one humidity input"),
    (lambda: humidgas.state(h=1, rh=2, x=3), r"^rh, x, h given"),
    (lambda: humidgas.state(h=[1, 2], rh=[1, 2, 3]), "do not broadcast"),
    (lambda: humidgas.state(h=50000, rh=40, threads=-1), "threads=-1"),
])
def test_a_wrong_count_of_inputs_is_refused_saying_what_is_accepted(call, message):
    with pytest.raises(ValueError, match=message):
        call()


def test_frame_without_t_adds_the_t_found_and_how_as_batch_does():
    import pandas

    df = pandas.DataFrame({"h": [50000.0, 40000.0, 50000.0], "rh": [40.0, 50.0, 200.0],
                           "p": [1.0, np.nan, 1.2]})
    out = humidgas.frame(df, "nitrogen", "acetone", h="h", rh="rh", p="p",
                         keys=["dew_point_C"])
    assert list(out.columns) == list(df.columns) + [
        "dew_point_C", "dew_point_C_status", "notes", "t_C", "met", "missed_relative",
        "t_tolerance_K", "solve_error"]
    s = humidgas.state("nitrogen", "acetone", h=df["h"].to_numpy(), rh=df["rh"].to_numpy(),
                       p=np.array([1.0, humidgas.STANDARD_PRESSURE, 1.2]), keys=["dew_point_C"])
    for key in ("dew_point_C", "t_C", "missed_relative", "t_tolerance_K"):
        np.testing.assert_array_equal(out[key].to_numpy(), s[key])
    assert list(out["solve_error"]) == list(s["solve_error"])
    assert list(out["met"]) == ["rh"] * 3
    # One number for every row, and the empty frame Dask's metadata needs.
    same = humidgas.frame(df, h=50000.0, rh="rh")
    assert bits(same["t_C"][0]) == bits(humidgas.state(h=50000.0, rh=40.0)["t_C"])
    empty = humidgas.frame(df.iloc[:0], h="h", rh="rh")
    assert len(empty) == 0 and empty["t_C"].dtype == np.float64
    with pytest.raises(ValueError, match="^t, rh, h given"):
        humidgas.frame(df.assign(t=20.0), t="t", h="h", rh="rh")
