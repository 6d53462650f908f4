"""What state(), frame() and stream() refuse, and the clear message each gets."""

import math

import numpy as np
import pandas as pd
import pytest

import humidgas

# Arrays and numbers that NumPy would turn into float64 by dropping or
# reinterpreting something, with the words the refusal names them by.
NOT_REAL = [
    (np.array([20 + 1j, 30 + 0j]), "complex numbers"),
    (25 + 0j, "complex numbers"),
    (np.array([True, False]), "booleans"),
    (True, "booleans"),
    (np.array(["2024-01-01", "2024-01-02"], dtype="datetime64[ns]"), "dates"),
    (np.array([1, 2], dtype="timedelta64[s]"), "time spans"),
    (np.zeros(2, dtype=[("t", "f8"), ("rh", "f8")]), "structured records"),
]
NOT_REAL_IDS = [what.replace(" ", "-") + "-" + type(v).__name__ for v, what in NOT_REAL]


@pytest.mark.parametrize("value, what", NOT_REAL, ids=NOT_REAL_IDS)
@pytest.mark.parametrize("argument", ["t", "p", "rh"])
def test_state_refuses_what_is_not_a_real_number_naming_the_argument(argument, value, what):
    given = {"t": 20.0, "p": 1.0, "rh": 50.0, argument: value}
    with pytest.raises(TypeError) as e:
        humidgas.state(**given)
    assert str(e.value).startswith(f"{argument}: give real numbers") and what in str(e.value)


@pytest.mark.parametrize("value, what", NOT_REAL[:4], ids=NOT_REAL_IDS[:4])
def test_stream_refuses_what_is_not_one_real_number(value, what):
    with pytest.raises(TypeError, match="t: give one real number"):
        humidgas.stream(t=value if np.ndim(value) == 0 else value[0], rh=50)


@pytest.mark.parametrize("column, what", [
    (pd.Series([20 + 1j, 30 + 0j]), "complex numbers"),
    (pd.Series([True, False]), "booleans"),
    (pd.Series([True, None], dtype="boolean"), "booleans"),
    (pd.to_datetime(pd.Series(["2024-01-01", "2024-01-02"])), "dates"),
    (pd.Series(pd.to_timedelta([1, 2], unit="s")), "time spans"),
])
def test_frame_refuses_a_column_that_is_not_real_numbers(column, what):
    df = pd.DataFrame({"t": [20.0, 30.0], "odd": column})
    with pytest.raises(TypeError, match=f"rh: column 'odd' holds {what}"):
        humidgas.frame(df, t="t", rh="odd")


def test_a_masked_element_is_answered_as_nan():
    t = np.ma.masked_array([20.0, 30.0, 40.0], mask=[False, True, False])
    s = humidgas.state(t=t, rh=50)
    nan = humidgas.state(t=math.nan, rh=50)
    plain = humidgas.state(t=np.array([20.0, 30.0, 40.0]), rh=50)
    for key in humidgas.KEYS:
        assert s[key + "_status"][1] == nan[key + "_status"] != 0, key
        assert np.isnan(s[key][1])
        np.testing.assert_array_equal(s[key][[0, 2]], plain[key][[0, 2]], err_msg=key)
    # Nothing masked: the data as they are; a masked array of complex data is refused.
    np.testing.assert_array_equal(
        humidgas.state(t=np.ma.masked_array([20.0, 30.0]), rh=50)["dew_point_C"],
        humidgas.state(t=[20.0, 30.0], rh=50)["dew_point_C"])
    with pytest.raises(TypeError, match="rh: give real numbers"):
        humidgas.state(t=20, rh=np.ma.masked_array([50 + 1j], mask=[True]))


def same(a, b):
    """Two scalar states hold the same numbers to the bit (NaN where NaN)."""
    return list(a) == list(b) and all(np.float64(a[k]).tobytes() == np.float64(b[k]).tobytes()
                                      for k in a)


def test_gases_by_code_and_as_a_gas_are_the_gas_by_name():
    by_name = humidgas.state("nitrogen", "acetone", t=25, rh=40)
    for gas, vapour in [(2, 105), (np.int64(2), "105"), ("2", np.int32(105)),
                        (humidgas.Gas("nitrogen", "acetone"), None),
                        (humidgas.Gas(2, 105), "acetone")]:
        assert same(humidgas.state(gas, vapour, t=25, rh=40), by_name), (gas, vapour)
    assert same(humidgas.state(humidgas.Gas("argon"), t=25, rh=40),
                humidgas.state("argon", t=25, rh=40))
    assert humidgas.note_details(humidgas.Gas(2, 105)) == humidgas.note_details("nitrogen",
                                                                                "acetone")
    assert humidgas.note_texts(1 << 30, 2, 105) == []


@pytest.mark.parametrize("gas, vapour, error, message", [
    (None, None, TypeError, "gas: give a name, an alias or a component code (\"nitrogen\", 2), "
                            "not NoneType"),
    (2.0, None, TypeError, "not float"),
    (True, None, TypeError, "not bool"),
    (["air"], None, TypeError, "not list"),
    ("air", None, None, None),
    ("air", 1.5, TypeError, "vapour: give a name, an alias or a component code (\"acetone\", "
                            "105), not float"),
    ("air", ["water"], TypeError, "vapour: give a name, an alias or a component code"),
    (99, None, ValueError, "air (1), nitrogen (2)"),
    (humidgas.Gas("nitrogen", "acetone"), "toluene", ValueError,
     "vapour='toluene' with humidgas.Gas('nitrogen', 'acetone'): the Gas names its vapour"),
])
def test_a_gas_that_is_not_one_is_refused_saying_what_is_accepted(gas, vapour, error, message):
    for call in (lambda: humidgas.state(gas, vapour, t=20, rh=50),
                 lambda: humidgas.state(gas, vapour, t=[20.0], rh=50),
                 lambda: humidgas.stream(gas, vapour, t=20, rh=50),
                 lambda: humidgas.frame(pd.DataFrame({"t": [20.0]}), gas, vapour, t="t", rh=50)):
        if error is None:
            call()
            continue
        with pytest.raises(error) as e:
            call()
        assert message in str(e.value)


@pytest.mark.parametrize("threads, error", [
    (2**40, ValueError), (10**6, ValueError), (1025, ValueError), (-1, ValueError),
    (1.5, TypeError), (2.0, TypeError), ("2", TypeError), (None, TypeError), (True, TypeError),
])
def test_threads_are_a_whole_number_up_to_the_calculator_s_limit(threads, error):
    for t in (20.0, [20.0, 30.0]):  # the scalar call and the arrays alike
        with pytest.raises(error, match="give a whole number from 1 to 1024, or 0 for every core"):
            humidgas.state(t=t, rh=50, threads=threads)
    with pytest.raises(error, match="from 1 to 1024"):
        humidgas.frame(pd.DataFrame({"t": [20.0]}), t="t", rh=50, threads=threads)


def test_threads_in_range_give_the_same_states():
    t = np.linspace(-10, 90, 50)
    one = humidgas.state(t=t, rh=60, threads=1)
    for threads in (np.int64(3), 1024, 0):
        many = humidgas.state(t=t, rh=60, threads=threads)
        for key, column in one.items():
            np.testing.assert_array_equal(many[key], column, err_msg=key)


def test_frame_refuses_an_input_column_named_twice():
    df = pd.DataFrame([[20.0, 25.0, 50.0]], columns=["t", "t", "rh"])
    with pytest.raises(ValueError, match="t: the frame has 2 columns named 't'; give each input "
                                         "column once"):
        humidgas.frame(df, t="t", rh="rh")


def test_frame_refuses_to_overwrite_a_column_it_would_add():
    df = pd.DataFrame({"t": [20.0], "rh": [50.0], "dew_point_C": [1.0], "notes": ["kept"]})
    with pytest.raises(ValueError, match="already has dew_point_C, notes, named as columns "
                                         "frame adds; rename or drop them"):
        humidgas.frame(df, t="t", rh="rh")
    assert df["dew_point_C"].tolist() == [1.0]
    # A status column is added only with statuses, so only then is it in the way.
    df = pd.DataFrame({"t": [20.0], "rh": [50.0], "dew_point_C_status": ["mine"]})
    with pytest.raises(ValueError, match="already has dew_point_C_status"):
        humidgas.frame(df, t="t", rh="rh")
    out = humidgas.frame(df, t="t", rh="rh", statuses=False)
    assert out["dew_point_C_status"].tolist() == ["mine"]


def test_frame_takes_a_missing_pressure_as_standard_as_batch_does():
    df = pd.DataFrame({"t": [20.0, 30.0, 40.0], "rh": [50.0, 60.0, 70.0],
                       "p": [2.0, None, math.nan]})
    out = humidgas.frame(df, t="t", rh="rh", p="p")
    expected = humidgas.state(t=df["t"].to_numpy(), rh=df["rh"].to_numpy(),
                              p=[2.0, humidgas.STANDARD_PRESSURE, humidgas.STANDARD_PRESSURE])
    for key in humidgas.KEYS:
        np.testing.assert_array_equal(out[key].to_numpy(), expected[key], err_msg=key)
    assert (out["enthalpy_J_per_kg_status"] == 0).all()
    # A missing temperature or humidity still has no state.
    df = pd.DataFrame({"t": [None, 30.0], "rh": [50.0, pd.NA]}, dtype="Float64")
    out = humidgas.frame(df, t="t", rh="rh")
    assert out["enthalpy_J_per_kg_status"].ne(0).all() and out["enthalpy_J_per_kg"].isna().all()


def test_a_column_of_text_that_is_not_numbers_is_refused_naming_it():
    df = pd.DataFrame({"t": ["20", "warm"], "rh": [50.0, 60.0]})
    with pytest.raises(ValueError, match="t: column 't' holds what is not a number"):
        humidgas.frame(df, t="t", rh="rh")


@pytest.mark.parametrize("number", [int, float, np.float64, np.float32, np.float16, np.int64,
                                    np.int32, np.uint8])
def test_one_number_of_any_real_type_gives_the_numbers_of_its_array(number):
    one = humidgas.state(t=number(21), p=number(1), rh=number(40))
    arrays = humidgas.state(t=np.array([number(21)]), p=np.array([number(1)]),
                            rh=np.array([number(40)]))
    assert list(one) == list(arrays)
    for key, value in one.items():
        assert type(value) in (float, int), key
        assert np.array(value, dtype=arrays[key].dtype).tobytes() == arrays[key][0].tobytes(), key


@pytest.mark.parametrize("other", [name for name in humidgas.INPUTS if name != "rh"])
def test_rh_with_any_other_humidity_input_is_refused_naming_both(other):
    # The quick path for rh alone must see every other humidity keyword.
    for t in (20.0, [20.0]):
        with pytest.raises(ValueError, match=f"^t, rh, {other} given; give t with one humidity input"):
            humidgas.state(t=t, rh=50, **{other: 1.0})
    with pytest.raises(ValueError, match=f"^t, rh, {other} given"):
        humidgas.frame(pd.DataFrame({"t": [20.0]}), t="t", rh=50, **{other: 1.0})
