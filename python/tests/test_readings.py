"""How state(), frame() and the steps read what they are given: a value of 0
is a value, a missing reading is "not given", text is not a number, a
frame's labels are labels, and every refusal names its argument."""

import math
from decimal import Decimal
from fractions import Fraction

import numpy as np
import pandas as pd
import pytest

import humidgas
from conftest import reference_states

STATUS = {key: s for s, key in humidgas.STATUS_KEYS.items()}
NOT_GIVEN = STATUS["not_given"]


def bits(value):
    return np.float64(value).tobytes()


# States with an input of exactly 0, each read every way the module reads a
# value: the library's own state every time.
ZEROS = [
    ("air", "water", -3.5, 1.01325, "h", 0.0),
    ("air", "water", 0.0, 1.01325, "rh", 50.0),
    ("air", "water", 20.0, 1.01325, "rh", 0.0),
    ("air", "water", 20.0, 1.01325, "x", 0.0),
    ("air", "water", 20.0, 1.01325, "dew", 0.0),
    ("air", "water", 20.0, 1.01325, "wet_bulb", 0.0),
    ("air", "water", 20.0, 1.01325, "ppmv", 0.0),
    ("nitrogen", "acetone", 0.0, 1.01325, "mg_Nm3", 0.0),
]


def test_an_input_of_zero_is_a_value_in_every_path():
    expected = reference_states(ZEROS)
    for row, library in zip(ZEROS, expected):
        c, v, t, p, name, value = row
        df = pd.DataFrame({"t": [t], "in": [value]})
        ways = {
            "number": humidgas.state(c, v, t=t, p=p, **{name: value}),
            "np.float64": humidgas.state(c, v, t=np.float64(t), p=p,
                                         **{name: np.float64(value)}),
            "int": humidgas.state(c, v, t=t, p=p, **{name: int(value)}),
            "array": {k: a[0] for k, a in humidgas.state(c, v, t=[t], p=p,
                                                          **{name: [value]}).items()},
            "column": humidgas.frame(df, c, v, t="t", p=p, **{name: "in"}).iloc[0],
            "constant": humidgas.frame(df, c, v, t=t, p=p, **{name: value}).iloc[0],
        }
        for way, s in ways.items():
            for key, (number, status) in zip(humidgas.KEYS, library["values"]):
                assert int(s[key + "_status"]) == status, (row, way, key)
                assert (number is None and math.isnan(s[key])) or \
                    float(s[key]).hex() == number.hex(), (row, way, key)
            assert int(s["notes"]) == library["notes"], (row, way)


def test_a_pair_with_a_zero_is_solved_or_refused_alike_in_every_path():
    for pair in ({"rh": 50, "h": 0}, {"x": 0, "h": 0}, {"h": 0, "v": 0.77}, {"rh": 0, "h": 0}):
        arrays = humidgas.state(**{k: [float(v)] for k, v in pair.items()})
        df = pd.DataFrame({k: [float(v)] for k, v in pair.items()})
        framed = humidgas.frame(df, **{k: k for k in pair})
        try:
            number = humidgas.state(**pair)
        except ValueError as e:
            assert arrays["solve_error"][0] == framed["solve_error"].iloc[0] == str(e), pair
            continue
        assert arrays["solve_error"][0] == framed["solve_error"].iloc[0] == "", pair
        for key in humidgas.KEYS + ("t_C",):
            assert bits(number[key]) == bits(arrays[key][0]) == bits(framed[key].iloc[0]), \
                (pair, key)


# What is not a number, given where a number is, and the words of the refusal.
NOT_NUMBERS = [
    ("20", ValueError, "not text ('20')"),
    (b"20", ValueError, "not text (b'20')"),
    (["20", "30"], ValueError, "not text ('20')"),
    (np.array(["20"]), ValueError, "not text"),
    (np.array([20.0, "30"], dtype=object), ValueError, "not text ('30')"),
    (np.array([20.0, True], dtype=object), TypeError, "not booleans"),
    (np.array([20.0, 1j], dtype=object), TypeError, "not complex numbers"),
    (np.array([20.0, {}], dtype=object), TypeError, "not dict"),
]


@pytest.mark.parametrize("value, error, words", NOT_NUMBERS,
                         ids=[f"{type(v).__name__}-{i}" for i, (v, _, _) in enumerate(NOT_NUMBERS)])
@pytest.mark.parametrize("argument", ["t", "p", "rh"])
def test_what_is_not_a_number_is_refused_naming_the_argument(argument, value, error, words):
    given = {"t": 20.0, "p": 1.0, "rh": 50.0, argument: value}
    with pytest.raises(error) as e:
        humidgas.state(**given)
    assert str(e.value).startswith(f"{argument}: give ") and words in str(e.value)
    if argument != "t":  # without t, the pair's own reading
        with pytest.raises(error, match=f"^{argument}: give "):
            humidgas.state(**{"h": 40000.0, **{k: v for k, v in given.items() if k != "t"}})


@pytest.mark.parametrize("make", [Decimal, Fraction, float], ids=["Decimal", "Fraction", "float"])
def test_a_decimal_or_a_fraction_is_one_number(make):
    s = humidgas.state(t=make("21.5"), p=make(1), rh=make(40))
    expected = humidgas.state(t=21.5, p=1.0, rh=40.0)
    assert list(s) == list(expected)
    for key, value in s.items():
        assert type(value) in (float, int), key
        assert bits(value) == bits(expected[key]), key
    solved = humidgas.state(h=make(40000), rh=make(40))
    assert type(solved["t_C"]) is float
    assert bits(solved["t_C"]) == bits(humidgas.state(h=40000.0, rh=40.0)["t_C"])
    df = pd.DataFrame({"t": [21.5, 25.0]})
    framed = humidgas.frame(df, t="t", rh=make(40))
    assert bits(framed["dew_point_C"].iloc[0]) == bits(expected["dew_point_C"])


# Missing readings, each way pandas and NumPy write one.
MISSING = [
    ("nan", math.nan),
    ("pd.NA", pd.NA),
    ("None in a list", [None]),
    ("NA in a list", [pd.NA]),
    ("Float64", pd.array([None], dtype="Float64")),
    ("Int64", pd.array([None], dtype="Int64")),
    ("Series", pd.Series([None], dtype="Float64")),
    ("masked", np.ma.masked_array([20.0], mask=[True])),
]


@pytest.mark.parametrize("argument", ["t", "rh", "p"])
@pytest.mark.parametrize("how, missing", MISSING, ids=[how for how, _ in MISSING])
def test_a_missing_input_is_not_given_rather_than_out_of_range(argument, how, missing):
    given = {"t": 20.0, "rh": 50.0, "p": 1.0, argument: missing}
    s = humidgas.state(**given)
    scalar = np.ndim(missing) == 0
    if scalar:
        assert type(s["dew_point_C_status"]) is int, "one number gives numbers"
    nan = humidgas.state(**{**given, argument: math.nan})
    for key in humidgas.KEYS:
        status, value = np.ravel(s[key + "_status"])[0], np.ravel(s[key])[0]
        assert status in (0, NOT_GIVEN), (key, status)
        assert (status == 0) == (not math.isnan(value)), key
        assert status == nan[key + "_status"] and bits(value) == bits(nan[key]), key
    assert s["relative_humidity_percent_status"] == NOT_GIVEN


def test_a_missing_reading_is_counted_apart_from_a_bad_one():
    s = humidgas.state(t=[math.nan, 20, 20, math.inf, 20], rh=[50, math.nan, -5, 50, 50])
    assert list(s["relative_humidity_percent_status"][:2]) == [NOT_GIVEN, NOT_GIVEN]
    assert s["relative_humidity_percent_status"][2] not in (0, NOT_GIVEN)   # rh -5
    assert s["relative_humidity_percent_status"][3] not in (0, NOT_GIVEN)   # t inf
    assert s["relative_humidity_percent_status"][4] == 0
    # frame() gives the same, whether the reading is NaN, None or NA.
    df = pd.DataFrame({"t": pd.array([None, 20, 20], dtype="Float64"),
                       "rh": pd.array([50, None, 60], dtype="Int64")})
    out = humidgas.frame(df, t="t", rh="rh")
    assert list(out["enthalpy_J_per_kg_status"]) == [NOT_GIVEN, NOT_GIVEN, 0]


def test_a_missing_input_of_a_pair_is_not_given():
    s = humidgas.state(h=[math.nan, 40000, 40000, 40000], rh=[40, pd.NA, 40, 200],
                       p=[1.0, 1.0, math.nan, 1.0])
    assert list(s["dew_point_C_status"][:3]) == [NOT_GIVEN] * 3
    assert s["dew_point_C_status"][3] == STATUS["not_computed"]  # rh 200: refused, not missing
    assert all(s["solve_error"] != "")
    df = pd.DataFrame({"h": [None, 40000.0], "rh": [40.0, 40.0]})
    out = humidgas.frame(df, h="h", rh="rh")
    assert list(out["dew_point_C_status"]) == [NOT_GIVEN, 0]


def test_found_is_none_when_no_element_is_answered():
    refused = humidgas.state(h=[40000, math.nan], rh=[200, 50])
    assert all(refused["solve_error"] != "")
    assert [refused[k] for k in ("found", "from", "met", "other")] == [None] * 4
    one = humidgas.state(h=[40000, 40000], rh=[200, 50])
    assert (one["found"], one["met"]) == ("t", "rh")


def test_integer_labels_are_columns_and_other_numbers_constants():
    # pd.read_csv(..., header=None) labels the columns 0, 1, ...
    df = pd.DataFrame([[20.0, 50.0, 1.2], [30.0, 60.0, 1.0]])
    out = humidgas.frame(df, t=0, rh=1, p=2)
    expected = humidgas.state(t=[20.0, 30.0], rh=[50.0, 60.0], p=[1.2, 1.0])
    np.testing.assert_array_equal(out["dew_point_C"].to_numpy(), expected["dew_point_C"])
    # A number no column carries is one number for every row.
    constant = humidgas.frame(df, t=0, rh=45)
    np.testing.assert_array_equal(constant["dew_point_C"].to_numpy(),
                                  humidgas.state(t=[20.0, 30.0], rh=45)["dew_point_C"])
    # Labels of other types: floats, tuples of a MultiIndex.
    floats = df.set_axis([0.5, 1.5, 2.5], axis=1)
    np.testing.assert_array_equal(humidgas.frame(floats, t=0.5, rh=1.5)["dew_point_C"],
                                  expected["dew_point_C"] * 0 + humidgas.state(
                                      t=[20.0, 30.0], rh=[50.0, 60.0])["dew_point_C"])
    multi = df.set_axis(pd.MultiIndex.from_tuples([("in", "t"), ("in", "rh"), ("in", "p")]),
                        axis=1)
    np.testing.assert_array_equal(
        humidgas.frame(multi, t=("in", "t"), rh=("in", "rh"))["dew_point_C"].to_numpy(),
        humidgas.state(t=[20.0, 30.0], rh=[50.0, 60.0])["dew_point_C"])
    with pytest.raises(ValueError, match="t: the frame has 2 columns named 0"):
        humidgas.frame(df.set_axis([0, 0, 1], axis=1), t=0, rh=1)
    with pytest.raises(ValueError, match="rh: no column 'rh'; the columns are 0, 1, 2"):
        humidgas.frame(df, t=0, rh="rh")


def test_a_series_aligns_with_the_frame_by_its_index():
    df = pd.DataFrame({"t": [20.0, 30.0, 40.0]}, index=[10, 11, 12])
    rh = pd.Series([60.0, 50.0], index=[12, 10])   # another order, row 11 left out
    out = humidgas.frame(df, t="t", rh=rh)
    expected = humidgas.state(t=[20.0, 30.0, 40.0], rh=[50.0, math.nan, 60.0])
    np.testing.assert_array_equal(out["dew_point_C"].to_numpy(), expected["dew_point_C"])
    assert out["dew_point_C_status"].tolist() == [0, NOT_GIVEN, 0]
    # As pandas would put it into the frame.
    np.testing.assert_array_equal(
        out["dew_point_C"].to_numpy(),
        humidgas.frame(df.assign(rh=rh), t="t", rh="rh")["dew_point_C"].to_numpy())
    with pytest.raises(ValueError, match="rh: the Series given has labels that are not unique"):
        humidgas.frame(df, t="t", rh=pd.Series([50.0, 60.0], index=[10, 10]))
    with pytest.raises(ValueError, match="rh: the Series given holds what is not a number"):
        humidgas.frame(df, t="t", rh=pd.Series(["50", "60", "70"], index=[10, 11, 12]))


def test_a_column_of_text_is_refused_even_where_it_spells_numbers():
    df = pd.DataFrame({"t": ["20", "30"], "b": [b"20", b"30"], "rh": [50.0, 60.0]})
    for column in ("t", "b"):
        with pytest.raises(ValueError, match=f"t: column '{column}' holds what is not a number"):
            humidgas.frame(df, t=column, rh="rh")
    with pytest.raises(ValueError, match="t: column 't' holds what is not a number"):
        humidgas.frame(df.astype({"t": "string"}), t="t", rh="rh")


INLET = humidgas.stream(t=30, rh=60)


# A step's arguments that are not one number, and the refusal's first words.
STEP_ARGUMENTS = [
    (lambda v: humidgas.cool(INLET, v), "t"),
    (lambda v: humidgas.cool(INLET, 20, rh=v), "rh"),
    (lambda v: humidgas.cool(INLET, x=v), "x"),
    (lambda v: humidgas.heat(INLET, v), "t"),
    (lambda v: humidgas.heat(INLET, rh=v), "rh"),
    (lambda v: humidgas.saturate(INLET, t=v), "t"),
    (lambda v: humidgas.compress(INLET, v), "p"),
    (lambda v: humidgas.humidify(INLET, rh=v, water=15), "rh"),
    (lambda v: humidgas.humidify(INLET, rh=50, steam=v), "steam"),
]


@pytest.mark.parametrize("value", [np.array([10.0]), "10", {"t": 10}, [10], True],
                         ids=["array", "str", "dict", "list", "bool"])
@pytest.mark.parametrize("call, argument", STEP_ARGUMENTS,
                         ids=[f"{i}-{a}" for i, (_, a) in enumerate(STEP_ARGUMENTS)])
def test_a_step_argument_that_is_not_one_number_is_refused_naming_it(call, argument, value):
    with pytest.raises(TypeError) as e:
        call(value)
    assert str(e.value).startswith(f"{argument}: give one real number (int or float), not "), \
        str(e.value)
    assert "incompatible function arguments" not in str(e.value)


def test_a_step_takes_a_decimal_as_its_number():
    assert humidgas.heat(INLET, Decimal(40)) == humidgas.heat(INLET, 40.0)
    assert humidgas.heat(INLET, np.array(40.0)) == humidgas.heat(INLET, np.float32(40))
    assert humidgas.cool(INLET, Fraction(41, 2)) == humidgas.cool(INLET, 20.5)


@pytest.mark.parametrize("call, message", [
    (lambda: humidgas.heat({"t": 30}, 40), "inlet: give a Stream"),
    (lambda: humidgas.cool("inlet", 20), "inlet: give a Stream"),
    (lambda: humidgas.mix(INLET), "inlets: give a list of two or more Streams, not one Stream"),
    (lambda: humidgas.mix([INLET, 3]), "inlets: give Streams .*item 1 is int"),
])
def test_a_step_given_what_is_not_a_stream_says_what_is_accepted(call, message):
    with pytest.raises(TypeError, match=message):
        call()


@pytest.mark.parametrize("call, message", [
    (lambda: humidgas.humidify(INLET, rh=80),
     r"^humidify takes one supply: steam P \(or P,T\) or water T"),
    (lambda: humidgas.humidify(INLET, steam=1), "^humidify takes one outlet: rh RH .* or x X"),
    (lambda: humidgas.humidify(INLET, rh=80, x=10, steam=1), "^humidify takes one outlet"),
    (lambda: humidgas.humidify(INLET, rh=80, steam=1, water=15), "^humidify takes one supply"),
    (lambda: humidgas.humidify(INLET, rh=80, steam_t=120, water=15),
     "^steam_t is the temperature of a steam supply; give steam with it, or water alone"),
    (lambda: humidgas.heat(INLET), "^heat needs t T, the outlet temperature, or rh RH"),
    (lambda: humidgas.saturate(INLET), r"^saturate takes one outlet: t T \(a temperature\) or rh RH"),
])
def test_a_step_short_of_an_argument_says_which_is_needed(call, message):
    with pytest.raises(ValueError, match=message):
        call()


@pytest.mark.parametrize("flow, shown", [(math.nan, "nan"), (math.inf, "inf"),
                                         (-math.inf, "-inf")])
def test_a_flow_that_is_not_finite_is_refused_without_a_unit_glued_to_it(flow, shown):
    with pytest.raises(ValueError) as e:
        humidgas.stream(t=20, rh=50, flow=flow, flow_unit="kg/h")
    assert str(e.value).startswith(f"flow: {shown} is not a finite number; give a number and "
                                   "its unit: kg/h or lb/h of dry carrier")
    assert "nankg/h" not in str(e.value) and "infkg/h" not in str(e.value)


@pytest.mark.parametrize("bits_given, error", [
    (-1, ValueError), (2**32, ValueError), (-(2**40), ValueError),
    (1.0, TypeError), (True, TypeError), ("1", TypeError), (None, TypeError),
])
def test_note_texts_refuses_what_is_not_one_element_of_notes(bits_given, error):
    with pytest.raises(error, match="give one element of a state's \"notes\": a whole number "
                                    "from 0 to 2\\*\\*32 - 1"):
        humidgas.note_texts(bits_given)


def test_note_texts_takes_every_element_of_notes_as_state_gives_it():
    s = humidgas.state(t=[-10.0, 20.0], rh=[150.0, 50.0])
    for element in (s["notes"][0], np.uint32(s["notes"][0]), int(s["notes"][0]),
                    humidgas.state(t=np.array(-10.0), rh=np.array(150.0))["notes"]):
        texts = humidgas.note_texts(element)
        assert texts and all(isinstance(t, str) for t in texts)
    assert humidgas.note_texts(0) == []
    assert len(humidgas.note_texts(2**32 - 1)) == len(humidgas.NOTES)
