"""humidgas.state: the library's numbers to the last bit, over arrays."""

import json
import math
import subprocess

import numpy as np
import pytest

import humidgas
from conftest import STATE_IDS, STATES


def one(carrier, vapour, t, p, name, value, **kwargs):
    return humidgas.state(carrier, vapour, t=t, p=p, **{name: value}, **kwargs)


NOT_GIVEN = next(s for s, key in humidgas.STATUS_KEYS.items() if key == "not_given")


def status_of(row, status):
    """The library's status, or "not given" for a quantity a missing input
    (NaN) leaves without a number."""
    missing = any(isinstance(a, float) and math.isnan(a) for a in row[2:])
    return NOT_GIVEN if missing and status != 0 else status


OUTSIDE_RANGE_NOTE = next(n for n, key in humidgas.NOTE_KEYS.items() if key == "outside_range")


def notes_of(row, notes):
    """The library's notes, without the range note where a missing input
    leaves its quantities not given rather than outside a range."""
    missing = any(isinstance(a, float) and math.isnan(a) for a in row[2:])
    return notes & ~(1 << OUTSIDE_RANGE_NOTE) if missing else notes


def test_every_quantity_of_the_table_is_the_library_s_to_the_last_bit(reference):
    # Numbers give Python numbers; 0-d arrays give 0-d arrays; both the library's.
    for row, expected in zip(STATES, reference):
        c, v, t, p, name, x = row
        numbers = one(*row)
        arrays = one(c, v, np.array(t), np.array(p), name, np.array(x))
        assert list(numbers) == list(arrays)
        for key, (value, status) in zip(humidgas.KEYS, expected["values"]):
            assert type(numbers[key]) is float and type(numbers[key + "_status"]) is int
            assert arrays[key].shape == () and arrays[key + "_status"].dtype == np.int8
            for s in (numbers, arrays):
                assert int(s[key + "_status"]) == status_of(row, status), (row, key)
                if value is None:
                    assert math.isnan(s[key]), (row, key)
                else:
                    assert float(s[key]).hex() == value.hex(), (row, key)
        assert numbers["notes"] == int(arrays["notes"]) == notes_of(row, expected["notes"]), row


def test_the_table_as_arrays_equals_it_row_by_row(reference):
    # Rows of one gas and input in one call, on many threads and on one.
    groups = {}
    for i, (c, v, t, p, name, x) in enumerate(STATES):
        groups.setdefault((c, v, name), []).append(i)
    for (c, v, name), rows in groups.items():
        t = np.array([STATES[i][2] for i in rows])
        p = np.array([STATES[i][3] for i in rows])
        x = np.array([STATES[i][5] for i in rows])
        for threads in (0, 1):
            s = humidgas.state(c, v, t=t, p=p, threads=threads, **{name: x})
            for k, i in enumerate(rows):
                for key, (value, status) in zip(humidgas.KEYS, reference[i]["values"]):
                    assert s[key + "_status"][k] == status_of(STATES[i], status)
                    got = s[key][k]
                    assert (value is None and np.isnan(got)) or got == value, (STATES[i], key)


def test_a_long_array_on_every_core_equals_one_thread():
    rng = np.random.default_rng(7)
    t = rng.uniform(-20, 150, 20000)
    rh = rng.uniform(0, 110, 20000)
    many = humidgas.state("nitrogen", "acetone", t=t, rh=rh, p=1.2)
    single = humidgas.state("nitrogen", "acetone", t=t, rh=rh, p=1.2, threads=1)
    for key, column in many.items():
        np.testing.assert_array_equal(column, single[key], err_msg=key)


@pytest.mark.parametrize("row", STATES, ids=STATE_IDS)
def test_no_number_exactly_where_the_calculator_prints_a_reason(row, calculator):
    c, v, t, p, name, x = row
    if not all(math.isfinite(a) for a in (t, p, x)):
        pytest.skip("the calculator refuses a non-finite input")
    command = [calculator, "state", "--gas", c, "--vapour", v, "-t", repr(t), "-p", repr(p),
               "--" + name.replace("_", "-"), repr(x), "--format", "json"]
    run = subprocess.run(command, capture_output=True, text=True, timeout=30)
    if run.returncode != 0:
        pytest.skip(f"this calculator does not take the state: {run.stderr.strip()}")
    printed = json.loads(run.stdout)["state"]
    missing = [key for key in humidgas.KEYS if key not in printed]
    if missing:
        pytest.skip("the calculator's JSON predates the engineering API (no "
                    f"{', '.join(missing)}); the library's own states are compared instead")
    s = one(*row)
    for key in humidgas.KEYS:
        status = int(s[key + "_status"])
        if printed[key] is None:
            assert status != 0 and printed[key + "_reason"] == humidgas.REASONS[status], key
            assert math.isnan(s[key])
        else:
            assert status == 0 and float(s[key]) == printed[key], key


def test_inputs_broadcast_by_numpy_rules():
    t = np.array([0.0, 20.0, 40.0])[:, None]
    rh = np.array([10.0, 50.0, 90.0, 100.0])
    s = humidgas.state(t=t, rh=rh, p=[[1.0]])
    assert s["dew_point_C"].shape == (3, 4) and s["dew_point_C_status"].shape == (3, 4)
    for i in range(3):
        for j in range(4):
            e = humidgas.state(t=float(t[i, 0]), rh=float(rh[j]), p=1.0)
            for key in humidgas.KEYS:
                np.testing.assert_array_equal(s[key][i, j], e[key])
    assert humidgas.state(t=np.empty((0, 3)), rh=50)["enthalpy_J_per_kg"].shape == (0, 3)
    assert humidgas.state(t=[[20.0]], rh=50)["enthalpy_J_per_kg"].shape == (1, 1)
    # Not contiguous, another dtype: values are taken as float64.
    s = humidgas.state(t=np.arange(10)[::3], rh=np.int32(40))
    assert s["enthalpy_J_per_kg"].shape == (4,)
    np.testing.assert_array_equal(s["enthalpy_J_per_kg"][1],
                                  humidgas.state(t=3.0, rh=40.0)["enthalpy_J_per_kg"])


def test_nan_and_status_where_there_is_no_number():
    s = humidgas.state(t=[20, 20, -40], rh=[50, 0, 10], p=1.0)
    dew = "dew_point_C"
    assert list(s[dew + "_status"]) == [0, 3, 0]
    assert not np.isnan(s[dew][0]) and np.isnan(s[dew][1])
    assert humidgas.REASONS[3] == "no dew point (practically no vapour)"
    assert s["wet_bulb_temperature_C_status"][2] == 5 and np.isnan(s["wet_bulb_temperature_C"][2])
    # Above saturation the state is answered at 100 %, with its note.
    s = humidgas.state(t=20, rh=150)
    assert float(s["relative_humidity_percent"]) == 100.0
    assert any("above saturation" in text or "100 %" in text
               for text in humidgas.note_texts(int(s["notes"])))
    for key in humidgas.KEYS:
        status = s[key + "_status"]
        assert (status == 0) == ~np.isnan(s[key])
    assert set(humidgas.REASONS) == set(range(len(humidgas.REASONS))) and humidgas.REASONS[0] == ""


@pytest.mark.parametrize("call, accepted", [
    (lambda: humidgas.state("xenon", t=20, rh=50), "air (1), nitrogen (2)"),
    (lambda: humidgas.state("air", "neon", t=20, rh=50), "acetone (105)"),
    (lambda: humidgas.state("hydrogen", "acetone", t=20, rh=50), "water"),
    (lambda: humidgas.state(t=[1.0, 2.0], rh=[1.0, 2.0, 3.0]), "broadcast"),
    (lambda: humidgas.state(t=np.zeros((2, 3)), rh=np.zeros(2)), "t (2, 3)"),
    (lambda: humidgas.state(t=20), "t given; give t with one humidity input, or two humidity "
                                  "inputs without t: rh, x, dew"),
    (lambda: humidgas.state(t=20, rh=50, x=3), "t, rh, x given"),
    (lambda: humidgas.state(t="warm", rh=50), "t: give a number"),
    (lambda: humidgas.state(t=20, rh=50, threads=-1), "0 for every core"),
])
def test_bad_inputs_raise_value_error_saying_what_is_accepted(call, accepted):
    with pytest.raises(ValueError, match=None) as e:
        call()
    assert accepted in str(e.value)


def test_names_aliases_and_codes_are_one_gas():
    a = humidgas.state("nitrogen", "acetone", t=25, rh=40)
    b = humidgas.state("N2", "105", t=25, rh=40)
    assert float(a["enthalpy_J_per_kg"]) == float(b["enthalpy_J_per_kg"])
    assert "nitrogen (2)" in humidgas.accepted_names("carrier")
    assert humidgas.UNITS["dew_point_C"] == "°C" and humidgas.INPUTS["wet_bulb"] == "°C"


def test_the_gil_is_released_while_states_are_computed():
    # While one thread computes a long array, another keeps running: its
    # longest wait for the interpreter stays far below the call's duration.
    import threading
    import time
    t = np.linspace(-20, 150, 1_000_000)
    took = []

    def work():
        start = time.perf_counter()
        humidgas.state(t=t, rh=50, threads=1)
        took.append(time.perf_counter() - start)

    worker = threading.Thread(target=work)
    worker.start()
    longest, last = 0.0, time.perf_counter()
    while worker.is_alive():
        now = time.perf_counter()
        longest, last = max(longest, now - last), now
    worker.join()
    assert took[0] > 0.1, "the call is too short to tell"
    assert longest < took[0] / 3, (longest, took[0])


def test_notes_as_they_apply_to_the_gas():
    s = humidgas.state("argon", t=20, rh=50)
    texts = humidgas.note_texts(int(s["notes"]), "argon", "water")
    assert any("more than 5 % off" in text for text in texts), texts
    details = humidgas.note_details("air", "acetone")
    air = next(d for d in details.values() if d["key"] == "mixture_air_molecular_weight")
    assert air["quantity"] == "absolute_humidity_g_per_kg"
    assert air["size_percent"] == pytest.approx(-2.8, abs=0.05)
    assert air["accuracy"].startswith("docs/accuracy.md#")
    acetone = humidgas.state("air", "acetone", t=20, ppmv=5000)
    bit = next(n for n, d in details.items() if d is air)
    assert int(acetone["notes"]) >> bit & 1
    with pytest.raises(ValueError, match="^gas: unknown carrier \"xenon\"; give one of air"):
        humidgas.note_details("xenon", "water")


def test_the_keywords_are_the_table_of_inputs():
    import inspect
    for call in (humidgas.state, humidgas.stream):
        keywords = set(inspect.signature(call).parameters)
        assert set(humidgas.INPUTS) <= keywords, call.__name__


def pairs():
    names = {role: [item.split(" (")[0] for item in humidgas.accepted_names(role).split(", ")]
             for role in ("carrier", "vapour")}
    for carrier in names["carrier"]:
        for vapour in names["vapour"]:
            if carrier in ("hydrogen", "methane") and vapour != "water":
                continue  # they carry water only
            yield carrier, vapour


def test_keys_give_only_those_quantities_each_the_full_state_s_over_random_states():
    seed = 2026
    rng = np.random.default_rng(seed)
    for carrier, vapour in pairs():
        gas = humidgas.Gas(carrier, vapour)
        t = rng.uniform(-30, 150, 64)
        p = rng.uniform(0.5, 12, 64)
        rh = rng.uniform(-5, 120, 64)
        full = humidgas.state(gas, t=t, p=p, rh=rh)
        for _ in range(4):
            keys = list(rng.choice(humidgas.KEYS, size=rng.integers(1, 5), replace=False))
            case = (seed, carrier, vapour, keys)
            some = humidgas.state(gas, t=t, p=p, rh=rh, keys=keys)
            assert list(some) == [k for key in keys for k in (key, key + "_status")] + ["notes"]
            for key in keys:
                np.testing.assert_array_equal(some[key], full[key], err_msg=str(case))
                np.testing.assert_array_equal(some[key + "_status"], full[key + "_status"])
            # The notes: some of the full state's (which, the library's tests say).
            for i in range(0, 64, 7):
                got = int(some["notes"][i])
                assert got & ~int(full["notes"][i]) == 0, case
                one = humidgas.state(gas, t=float(t[i]), p=float(p[i]), rh=float(rh[i]), keys=keys)
                assert list(one) == list(some) and one["notes"] == got
                for key in keys:
                    assert np.float64(one[key]).tobytes() == full[key][i].tobytes(), (case, key)


def test_a_note_about_a_quantity_not_asked_for_is_left_out():
    details = humidgas.note_details("argon", "water")
    bit = next(n for n, d in details.items() if d["quantity"] == "specific_heat_J_per_kg_K")
    assert humidgas.state("argon", t=20, rh=50)["notes"] >> bit & 1
    asked = humidgas.state("argon", t=20, rh=50, keys=["specific_heat_J_per_kg_K"])
    assert asked["notes"] >> bit & 1
    assert not humidgas.state("argon", t=20, rh=50, keys=["dew_point_C"])["notes"] >> bit & 1


def test_keys_in_the_order_given_each_once_and_all_of_them_is_the_full_state():
    s = humidgas.state(t=[20.0, 35.0], rh=[40.0, 90.0],
                       keys=("dew_point_C", "enthalpy_J_per_kg", "dew_point_C"))
    assert list(s) == ["dew_point_C", "dew_point_C_status", "enthalpy_J_per_kg",
                       "enthalpy_J_per_kg_status", "notes"]
    assert list(humidgas.state(t=20, rh=50, keys="lel_percent")) == [
        "lel_percent", "lel_percent_status", "notes"]
    every = humidgas.state(t=[20.0, 35.0], rh=[40.0, 150.0], keys=humidgas.KEYS)
    full = humidgas.state(t=[20.0, 35.0], rh=[40.0, 150.0])
    assert list(every) == list(full)
    for key in full:
        np.testing.assert_array_equal(every[key], full[key], err_msg=key)


@pytest.mark.parametrize("keys, error, message", [
    (["dew"], ValueError, "keys: 'dew' is not a key of a state; give one or more of "
                          "saturation_pressure_kPa, "),
    (["dew_point_C_status"], ValueError, "'dew_point_C_status' is not a key"),
    ([], ValueError, "keys: none given; give one or more of"),
    ([3], ValueError, "keys: 3 is not a key"),
    (7, TypeError, "keys: give a list of keys of KEYS, not int"),
])
def test_keys_that_are_not_keys_are_refused_naming_them(keys, error, message):
    for t in (20.0, [20.0]):
        with pytest.raises(error) as e:
            humidgas.state(t=t, rh=50, keys=keys)
        assert message in str(e.value)


def test_pressure_at_altitude_is_the_calculator_s():
    # The calculator's --altitude 1500 gives 0.845559323114 bar (its test).
    assert humidgas.pressure_at_altitude(0) == humidgas.STANDARD_PRESSURE
    assert abs(humidgas.pressure_at_altitude(1500) - 0.845559323114) < 1e-12
    for z in (-600, 12000, float("nan"), float("inf")):
        with pytest.raises(ValueError, match="give an altitude in m from -500 to 11000"):
            humidgas.pressure_at_altitude(z)
