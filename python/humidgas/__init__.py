"""Properties of gases carrying a condensable vapour: humid air, nitrogen,
argon, hydrogen and methane with water, steam and fifteen solvents.

Units everywhere: temperatures °C, pressures bar (total) or kPa (of the
vapour), absolute humidity g of vapour per kg of dry carrier, enthalpy J per
kg of dry carrier; every result key names its unit
("dew_point_C", "enthalpy_J_per_kg").

    >>> import humidgas
    >>> s = humidgas.state(t=20, rh=50)
    >>> float(s["dew_point_C"])                        # doctest: +SKIP
    9.26...

The functions take scalars or NumPy arrays of any shape, broadcast by NumPy's
rules, and return a dict of NumPy arrays keyed as the calculator's JSON state
keys, NaN where a quantity has no number, with an int8 array
"<key>_status" per quantity: the code of why (REASONS gives its text).
"""

from __future__ import annotations

import math
from decimal import Decimal
from fractions import Fraction
from typing import (TYPE_CHECKING, Any, Dict, Hashable, Iterable, List, Literal, Mapping,
                    Optional, Sequence, Tuple, Union, overload)

import numpy as np

from humidgas import _humidgas
from humidgas._humidgas import (
    INPUTS,
    KEYS,
    LABELS,
    NOTE_KEYS,
    NOTES,
    REASONS,
    STANDARD_PRESSURE,
    STATUS_KEYS,
    UNITS,
    Gas,
    Stream,
    __version__,
    accepted_names,
    chart_rasters,
    default_threads,
    pressure_at_altitude,
)

if TYPE_CHECKING:  # pandas is imported only by frame()
    from typing import TypeGuard

    import pandas

__all__ = [
    "Gas", "INPUTS", "KEYS", "LABELS", "NOTE_KEYS", "NOTES", "REASONS", "STANDARD_PRESSURE",
    "STATUS_KEYS", "UNITS", "Stream", "__version__", "accepted_names", "chart", "chart_rasters", "compress",
    "cool", "default_threads", "frame", "heat", "humidify", "mix", "note_details", "note_texts", "pressure_at_altitude", "saturate",
    "state", "stream",
]

ArrayLike = Union[float, int, Sequence[float], "np.ndarray[Any, Any]"]
GasLike = Union[str, int, Gas]
# A column label of any type, one number for every row, or a Series.
FrameInput = Union[Hashable, "pandas.Series"]

_INPUT_LIST = ", ".join(INPUTS)
# The humidity keywords in the order of INPUTS, as the compiled calls take them.
_STATE_HUMIDITY = tuple(INPUTS)


def _humidities(t_given: bool, given: Mapping[str, Any]) -> List[Tuple[str, Any]]:
    """The humidity inputs taken among the keywords (None: not given), as
    (name, value): the library decides which go together and refuses the rest."""
    names = _humidgas.humidity_inputs(t_given, *(given[name] for name in _STATE_HUMIDITY))
    return [(name, given[name]) for name in names]


def _scalar_state(gas: Gas, t: Optional[float], p: float, quantities: Optional[List[int]],
                  given: Mapping[str, float]) -> Dict[str, Any]:
    out = _state_scalar(gas, t, p, quantities, *(given.get(name) for name in _STATE_HUMIDITY))
    assert isinstance(out, dict)  # numbers each: a state
    return out


# What an input array may not hold, by NumPy's dtype kind: NumPy would
# convert each to float64, silently dropping an imaginary part or counting
# nanoseconds.
_REFUSED_KINDS = {"b": "booleans", "c": "complex numbers", "M": "dates (datetime64)",
                  "m": "time spans (timedelta64)", "V": "structured records"}


def _float_array(name: str, value: Any) -> np.ndarray:
    """`value` as float64; a missing value (a masked element, NaN, None or
    pandas' NA) is NaN, whose states say the input was not given."""
    if isinstance(value, np.ma.MaskedArray):
        mask = np.ma.getmaskarray(value)
        data = _float_array(name, np.ma.getdata(value))
        return np.where(mask, np.nan, data) if mask.any() else data
    if _is_na(value):
        return np.array(np.nan)
    if type(value).__module__.startswith("pandas") and hasattr(value, "to_numpy"):
        # A Series or an extension array (Float64, Int64) holding NA: as NaN.
        value = (value.to_numpy(dtype=np.float64, na_value=np.nan)
                 if getattr(value.dtype, "kind", "") in "fiu" else value.to_numpy())
    try:
        array = np.asarray(value)
    except (TypeError, ValueError) as e:
        raise type(e)(f"{name}: give a number or an array of numbers ({e})") from None
    kind = array.dtype.kind
    if kind in _TEXT_KINDS:
        raise ValueError(f"{name}: give a number or an array of numbers (int or float), not "
                         f"text ({_shown(array)})")
    what = _REFUSED_KINDS.get(kind)
    if what is not None:
        raise TypeError(f"{name}: give real numbers (int or float), not {what} "
                        f"(dtype {array.dtype})")
    if kind == "O":
        out = np.fromiter((_element(name, item) for item in array.reshape(-1)),
                          dtype=np.float64, count=array.size)
        return out.reshape(array.shape)
    return array.astype(np.float64, copy=False)


# Text, which NumPy would read as the number it spells ("20", b"20").
_TEXT_KINDS = frozenset("USa")


def _shown(array: np.ndarray) -> str:
    return repr(array.item() if array.ndim == 0 else array.reshape(-1)[0])


def _is_na(value: Any) -> bool:
    """pandas' missing value (pd.NA), without importing pandas."""
    return type(value).__name__ == "NAType" and type(value).__module__.startswith("pandas")


def _element(name: str, item: Any) -> float:
    """One element of an array of Python objects as a float: None and NA are
    missing (NaN); text, booleans and what is not a real number are refused."""
    if item is None or _is_na(item):
        return math.nan
    if isinstance(item, (str, bytes, bytearray)):
        raise ValueError(f"{name}: give a number or an array of numbers (int or float), not "
                         f"text ({item!r})")
    if isinstance(item, (bool, np.bool_)):
        raise TypeError(f"{name}: give real numbers (int or float), not booleans ({item!r})")
    if isinstance(item, (complex, np.complexfloating)):
        raise TypeError(f"{name}: give real numbers (int or float), not complex numbers "
                        f"({item!r})")
    try:
        return float(item)
    except (TypeError, ValueError):
        raise TypeError(f"{name}: give a number or an array of numbers (int or float), not "
                        f"{type(item).__name__}") from None


def _scalar(value: Any) -> Optional[float]:
    """One real number given as a Decimal, a Fraction or pandas' NA (NaN), as
    a float, so that its state comes back as numbers like a float's; None
    for anything else."""
    if isinstance(value, (Decimal, Fraction)):
        return float(value)
    if _is_na(value):
        return math.nan
    return None


# As the calculator's batch --threads takes them.
_MAX_THREADS = 1024


def _threads(threads: Any) -> int:
    accepted = f"give a whole number from 1 to {_MAX_THREADS}, or 0 for every core (the default)"
    if isinstance(threads, (bool, np.bool_)) or not isinstance(threads, (int, np.integer)):
        raise TypeError(f"threads: {accepted}, not {threads!r}")
    if not 0 <= threads <= _MAX_THREADS:
        raise ValueError(f"threads={threads}; {accepted}")
    return int(threads)


# Gases by the names they were asked for, so that a loop of scalar calls does
# not look them up each time; bounded, since names may be spelt many ways.
_GASES: Dict[Tuple[str, Any], Gas] = {}


def _gas(gas: Any, vapour: Any) -> Gas:
    """The Gas of a carrier and a vapour (names, aliases or codes; vapour
    None for water), or the Gas given."""
    if type(gas) is str and (vapour is None or type(vapour) is str):
        found = _GASES.get((gas, vapour))
        if found is None:
            if len(_GASES) >= 256:
                _GASES.clear()
            found = _GASES[gas, vapour] = Gas(gas, "water" if vapour is None else vapour)
        return found
    if type(gas) is Gas:
        if vapour is not None and Gas(gas.carrier, vapour) != gas:
            raise ValueError(f"vapour={vapour!r} with {gas!r}: the Gas names its vapour; "
                             "give the Gas alone, or the carrier's name with vapour=")
        return gas
    return Gas(gas, "water" if vapour is None else vapour)  # a code, or a TypeError


# Inputs of these types are one number each: their state comes back as Python
# numbers, without the arrays.
_NUMBERS = frozenset({float, int, np.float64, np.float32, np.int64, np.int32})


def _is_number(value: Any) -> "TypeGuard[float]":
    return type(value) in _NUMBERS or isinstance(value, (np.floating, np.integer))


_KEY_INDEX = {key: i for i, key in enumerate(KEYS)}


def _quantities(keys: Union[str, Iterable[str], None]) -> Optional[List[int]]:
    """The indices into KEYS of the keys asked for (None: every quantity)."""
    if keys is None:
        return None
    if isinstance(keys, str):
        keys = [keys]
    try:
        quantities = [_KEY_INDEX[k] for k in keys]
        if quantities:
            return quantities
    except (KeyError, TypeError):
        pass  # said below
    try:
        asked = list(keys)
    except TypeError:
        raise TypeError(f"keys: give a list of keys of KEYS, not {type(keys).__name__}") from None
    unknown = [k for k in asked if not isinstance(k, str) or k not in _KEY_INDEX]
    if unknown or not asked:
        given = (f"{', '.join(map(repr, unknown))} is not a key of a state" if unknown
                 else "none given")
        raise ValueError(f"keys: {given}; give one or more of {', '.join(KEYS)} "
                         "(or keys=None for every one)")
    return [_KEY_INDEX[k] for k in asked]


def _shape(names: Tuple[str, ...], arrays: List[np.ndarray]) -> Tuple[int, ...]:
    try:
        return np.broadcast_shapes(*(a.shape for a in arrays))
    except ValueError:
        shapes = ", ".join(f"{n} {a.shape}" for n, a in zip(names, arrays))
        raise ValueError(
            f"the inputs do not broadcast to one shape ({shapes}); give scalars or arrays "
            "whose shapes broadcast by NumPy's rules (equal, or 1 in every dimension "
            "where they differ)") from None


def _flat(arrays: List[np.ndarray], shape: Tuple[int, ...]) -> List[np.ndarray]:
    return [a.reshape(1) if a.size == 1 else
            np.ascontiguousarray(np.broadcast_to(a, shape)).reshape(-1) for a in arrays]


def _columns(gas: Gas, t: Any, p: Any, name: str, value: Any,
             threads: int, quantities: Optional[List[int]] = None) -> Dict[str, np.ndarray]:
    arrays = [_float_array("t", t), _float_array("p", p), _float_array(name, value)]
    shape = _shape(("t", "p", name), arrays)
    flat = _flat(arrays, shape)
    return _humidgas.state_columns(gas, flat[0], flat[1], name, flat[2], shape, threads,
                                   quantities)


def _solve(gas: Gas, p: Any, pair: List[Tuple[str, Any]], threads: int,
           quantities: Optional[List[int]]) -> Dict[str, Any]:
    """The states of two humidity inputs without t, t found by the search."""
    (first, a), (second, b) = pair
    numbers = _numbers(p, a, b)
    if numbers is not None:
        return _scalar_state(gas, None, numbers[0], quantities,
                             {first: numbers[1], second: numbers[2]})
    arrays = [_float_array("p", p), _float_array(first, a), _float_array(second, b)]
    shape = _shape(("p", first, second), arrays)
    flat = _flat(arrays, shape)
    out = _humidgas.solve_columns(gas, flat[0], first, flat[1], second, flat[2], shape, threads,
                                  quantities)
    for key in ("text", "solve_error"):
        out[key] = np.array(out[key], dtype=object).reshape(shape)
    return out


def state(gas: GasLike = "air", vapour: Union[str, int, None] = None, *,
          t: Optional[ArrayLike] = None,
          p: ArrayLike = STANDARD_PRESSURE, rh: Optional[ArrayLike] = None,
          x: Optional[ArrayLike] = None, dew: Optional[ArrayLike] = None,
          wet_bulb: Optional[ArrayLike] = None, h: Optional[ArrayLike] = None,
          ppmv: Optional[ArrayLike] = None, vol: Optional[ArrayLike] = None,
          mg_m3: Optional[ArrayLike] = None, v: Optional[ArrayLike] = None,
          mg_Nm3: Optional[ArrayLike] = None, keys: Union[str, Iterable[str], None] = None,
          threads: int = 0) -> Dict[str, Any]:
    """The states of `vapour` in `gas` at every point of the inputs.

    gas, vapour: names, aliases or component codes ("nitrogen", "n2", "2" or
        2; "acetone", 105), vapour water when left out; accepted_names("carrier")
        and ("vapour") list them. Or gas a Gas, naming both.
    t: dry bulb, °C.  p: total pressure, bar (default 1.01325).
    With t, exactly one humidity input; without t, two (h and rh, wet_bulb
    and rh, ...), and t is found by a search (see "Without t" below):
        rh: relative humidity, %;  x: absolute humidity, g/kg of dry carrier;
        dew: dew point, °C;  wet_bulb: wet-bulb temperature, °C;
        h: enthalpy, J/kg of dry carrier;  ppmv: vapour mole fraction, ppmv;
        vol: vapour volume fraction, %;  mg_m3: vapour mg per m³ of moist gas;
        v: specific volume, m³/kg of dry carrier;  mg_Nm3: vapour mg per normal
        m³ of dry carrier (0 °C, 1.01325 bar).
    keys: the quantities wanted, keys of KEYS (None: every one). Only these
        are computed (the wet-bulb search, most of a state's cost, only when
        "wet_bulb_temperature_C" is asked for) and returned, in the order
        given, each equal to the full state's; "notes" then holds the notes
        that apply to them and to the state as a whole.
    threads: threads of the computation, 1 to 1024 (0: every core); the GIL
        is released.

    Scalars or arrays of any shape, broadcast by NumPy's rules. A missing
    reading (NaN, None in a list, pd.NA, NA in a Float64 or Int64 array, a
    masked element) has no state: each quantity it leaves without a number
    has the status "not given". Returns a dict of arrays of the
    broadcast shape: per quantity of KEYS its values (float64, in the unit its
    key names, NaN where there is no number) and "<key>_status" (int8: 0 for a
    number, else a code of REASONS), and "notes" (uint32: bit n set where
    NOTES[n] applies). When t, p and the humidity input are each one number
    (Python's or NumPy's, a Decimal, a Fraction or pd.NA; not an array), the
    dict holds the same as Python numbers: float values, int statuses and
    notes. Every number equals the library's one-state call to the last bit.

    Without t: each state is the library's solve of the two inputs, its
    numbers those of the one-state call at the t found and the input met.
    The dict gains "t_C" (the t found) and the solve's keys as the state's
    record names them: "found", "from", "met", "other" (names), the other's
    key with its value as given ("rh_percent"), "other_in_state",
    "missed_relative", "t_tolerance_K", "x_tolerance_g_per_kg" (how far the
    absolute humidity may lie off) and "text". For numbers, a pair with
    no state raises ValueError with the solve's message; for arrays, a
    refused element has NaN numbers, statuses "not computed" ("not given"
    where an input is missing) and its message in "solve_error" (an object
    array, "" where solved); "found", "from", "met" and "other" are None
    when no element is solved.

    Raises ValueError for an unknown gas or vapour, a pair that cannot go
    together, not exactly one humidity input with t (two without), text
    given as a number, shapes that do not broadcast or threads out of range;
    TypeError for inputs that are not real numbers (booleans, complex
    numbers, dates, structured records) and for a gas or threads of another
    type. The message says what is accepted.
    """
    g = _GASES.get((gas, vapour)) if type(gas) is str and type(vapour) in _NAMES else None
    if g is None:
        g = _gas(gas, vapour)
    if type(threads) is not int or threads:
        threads = _threads(threads)
    quantities = None if keys is None else _quantities(keys)
    # A loop of scalar calls is common, and in one the checks here cost as
    # much as the state: one compiled call takes the inputs as given, decides
    # which go together and answers Python's and NumPy's numbers; for the
    # rest it names the inputs it takes.
    out = _state_scalar(g, t, p, quantities, rh, x, dew, wet_bulb, h, v, ppmv, vol, mg_m3,
                        mg_Nm3)
    if type(out) is dict:
        return out
    given = dict(zip(_STATE_HUMIDITY, (rh, x, dew, wet_bulb, h, v, ppmv, vol, mg_m3, mg_Nm3)))
    if t is None:
        return _solve(g, p, [(name, given[name]) for name in out], threads, quantities)
    name, = out
    value = given[name]
    numbers = _numbers(t, p, value)
    if numbers is not None:
        return _scalar_state(g, numbers[0], numbers[1], quantities, {name: numbers[2]})
    return _columns(g, t, p, name, value, threads, quantities)


def _numbers(*values: Any) -> Optional[List[float]]:
    """The values as numbers when each is one real number (a Decimal, a
    Fraction and pandas' NA included), else None."""
    numbers = []
    for value in values:
        number = value if _is_number(value) else _scalar(value)
        if number is None:
            return None
        numbers.append(number)
    return numbers


_state_scalar = _humidgas.state_scalar
_NAMES = frozenset({str, type(None)})  # a vapour by name, or left out


def note_details(gas: GasLike = "air",
                 vapour: Union[str, int, None] = None) -> Dict[int, Dict[str, Any]]:
    """Each note as it applies to states of the gas (gas and vapour as state()
    takes them): bit n of a state's "notes" to a dict of its key, text,
    quantity (a key of KEYS, or None), size_percent (or None) and accuracy
    (the row of docs/accuracy.md that measures it, or why none does)."""
    g = _gas(gas, vapour)
    return _humidgas.note_details(g.carrier, g.vapour)


def note_texts(bits: int, gas: GasLike = "air", vapour: Union[str, int, None] = None) -> List[str]:
    """The sentences of the notes set in one element of a state's "notes", as
    they apply to the gas (its references, ranges and sizes)."""
    if isinstance(bits, np.ndarray) and bits.ndim == 0:
        bits = bits[()]
    accepted = ("give one element of a state's \"notes\": a whole number from 0 to 2**32 - 1, "
                "bit n set for NOTES[n]")
    if isinstance(bits, (bool, np.bool_)) or not isinstance(bits, (int, np.integer)):
        raise TypeError(f"bits: {accepted}, not {type(bits).__name__}")
    if not 0 <= int(bits) <= _NOTE_BITS:
        raise ValueError(f"bits={int(bits)}: {accepted}")
    details = note_details(gas, vapour)
    return [details[n]["text"] for n in sorted(details) if int(bits) >> n & 1]


_NOTE_BITS = 2**32 - 1  # "notes" is uint32


def frame(df: "pandas.DataFrame", gas: GasLike = "air", vapour: Union[str, int, None] = None, *,
          t: Optional[FrameInput] = None, p: FrameInput = STANDARD_PRESSURE,
          rh: Optional[FrameInput] = None, x: Optional[FrameInput] = None,
          dew: Optional[FrameInput] = None, wet_bulb: Optional[FrameInput] = None,
          h: Optional[FrameInput] = None, ppmv: Optional[FrameInput] = None,
          vol: Optional[FrameInput] = None, mg_m3: Optional[FrameInput] = None,
          v: Optional[FrameInput] = None, mg_Nm3: Optional[FrameInput] = None,
          keys: Union[str, Iterable[str], None] = None, statuses: bool = True,
          threads: int = 0) -> "pandas.DataFrame":
    """A copy of the DataFrame `df` with the state of every row added.

    gas, vapour, keys, threads: as state() takes them. Each input (t °C, p
    bar, and exactly one humidity input in the units of state()) is a column
    label of `df`, of any type (after pd.read_csv(..., header=None) the
    labels are 0, 1, ...: t=0 is the first column), or one number for every
    row, which a number is only when no column carries it as its label; or a
    pandas Series, aligned with the frame by its index as pandas aligns a
    column (a row it has no label for is missing), refused when its labels
    repeat. A missing value (NaN, None, pd.NA) has no state: its quantities
    have the status "not given"; as in `humidgas batch`, a missing value in
    the p column is 1.01325 bar. Adds a float64 column per key of KEYS, or
    of keys (NaN where there is no number) and, with statuses, an int8
    "<key>_status" column each, and a uint32 "notes" column. An empty
    frame gives the empty columns with their types, as Dask's metadata needs:
    ddf.map_partitions(humidgas.frame, t="t", rh="rh").

    Without t, two humidity inputs (frame(df, h="h", rh="rh")): each row is
    state()'s solve of the two, and the frame gains, as `humidgas batch`
    writes them, "t_C" (the t found), "met" (the input the state is computed
    from), "missed_relative", "t_tolerance_K", and "solve_error": "" where the
    row was solved, else why not (its numbers are then NaN).

    Raises ValueError for a string that is not a label of a column, a label
    of two columns, a Series whose labels repeat, a column of text and a
    frame that already has a column named as one it would add; TypeError for
    a column of booleans, complex numbers, dates or time spans.
    """
    import pandas  # only here: the rest of the module does not need it

    if not isinstance(df, pandas.DataFrame):
        raise ValueError(f"frame: give a pandas DataFrame, not {type(df).__name__}")

    def column(label: str, given: Any) -> Any:
        if isinstance(given, pandas.Series):
            if not given.index.is_unique:
                raise ValueError(f"{label}: the Series given has labels that are not unique, so "
                                 "its rows do not align with the frame's; give a column label, "
                                 "a Series with unique labels or one number")
            return values(label, given.reindex(df.index), "the Series given")
        found = _labelled(df.columns, given)
        if found == 0:
            if isinstance(given, str):
                raise ValueError(f"{label}: no column {given!r}; the columns are "
                                 f"{', '.join(map(str, df.columns))}")
            return given  # one number for every row
        if found != 1:
            raise ValueError(f"{label}: the frame has {found} columns named {given!r}; give "
                             "each input column once (rename or drop the others)")
        return values(label, df[given], f"column {given!r}")

    def values(label: str, series: "pandas.Series", named: str) -> np.ndarray:
        what = _REFUSED_KINDS.get(series.dtype.kind)
        if what is not None:
            raise TypeError(f"{label}: {named} holds {what} (dtype {series.dtype}); "
                            "give a column of real numbers (int or float)")
        if series.dtype.kind not in "fiu" and any(
                isinstance(item, (str, bytes, bytearray)) for item in series.array):
            raise ValueError(f"{label}: {named} holds what is not a number (text); give a "
                             "column of real numbers (int or float)")
        try:
            out = _float_array(label, series)
        except (TypeError, ValueError) as e:
            raise type(e)(f"{label}: {named} holds what is not a number ({e})") from None
        if label == "p":
            out = np.where(np.isnan(out), STANDARD_PRESSURE, out)
        return out

    pair = _humidities(t is not None, dict(rh=rh, x=x, dew=dew, wet_bulb=wet_bulb, h=h,
                                           ppmv=ppmv, vol=vol, mg_m3=mg_m3, v=v, mg_Nm3=mg_Nm3))
    quantities = _quantities(keys)
    wanted = KEYS if quantities is None else list(dict.fromkeys(KEYS[q] for q in quantities))
    added = [c for key in wanted for c in ((key, key + "_status") if statuses else (key,))]
    added.append("notes")
    if t is None:
        added += list(_FRAME_SOLVE)
    taken = [key for key in added if key in df.columns]
    if taken:
        raise ValueError(f"frame: the frame already has {', '.join(taken)}, named as columns "
                         "frame adds; rename or drop them first (df.drop(columns=[...]))")
    if t is None:
        (first, a), (second, b) = pair
        columns = _solve(_gas(gas, vapour), _array(column("p", p)),
                         [(first, _array(column(first, a))), (second, _array(column(second, b)))],
                         _threads(threads), quantities)
        columns["met"] = np.full(columns["t_C"].shape, columns["met"], dtype=object)
    else:
        name, value = pair[0]
        columns = _columns(_gas(gas, vapour), column("t", t), column("p", p), name,
                           column(name, value), _threads(threads), quantities)
    rows = len(df)
    out = df.copy()
    for key in added:
        array = columns[key]
        # One number for every row comes back as a single value: repeat it.
        out[key] = np.broadcast_to(array, (rows,)).copy() if array.size != rows else array.reshape(rows)
    return out


# The columns frame() adds without t, beside the state's, as batch names them.
_FRAME_SOLVE = ("t_C", "met", "missed_relative", "t_tolerance_K", "solve_error")


def _labelled(columns: "pandas.Index", given: Any) -> int:
    """How many columns carry the label `given` (a name, a number, any
    hashable label); 0 for what is not a label of them."""
    try:
        found = columns.get_loc(given)
    except Exception:  # KeyError, TypeError (unhashable), pandas' InvalidIndexError
        return 0
    if isinstance(found, slice):
        return len(range(*found.indices(len(columns))))
    if isinstance(found, (int, np.integer)):
        return 1
    return int(np.count_nonzero(found))


def _array(value: Any) -> Any:
    """A number as a one-element array: a frame's rows take the array path
    of state() even where every input is one number."""
    numbers = _numbers(value)
    return value if numbers is None else np.asarray(numbers, dtype=np.float64)


def stream(gas: GasLike = "air", vapour: Union[str, int, None] = None, *, t: float,
           p: float = STANDARD_PRESSURE, rh: Optional[float] = None, x: Optional[float] = None,
           dew: Optional[float] = None, wet_bulb: Optional[float] = None,
           h: Optional[float] = None, ppmv: Optional[float] = None,
           vol: Optional[float] = None, mg_m3: Optional[float] = None,
           v: Optional[float] = None, mg_Nm3: Optional[float] = None,
           flow: Optional[float] = None, flow_unit: str = "kg/h") -> Stream:
    """The inlet of a process step: the state at t °C, p bar and one humidity
    input (units as in state()), with an optional flow in flow_unit, any unit
    the calculator's --flow reads, in any case: "kg/h" or "lb/h" of dry
    carrier; "m3/h", "m3/s", "l/s", "ft3/min" or "cfm" of moist gas at the
    state; "Nm3/h" of dry carrier at 0 °C and 1.01325 bar. Without a flow a
    step gives amounts per kg of dry carrier only. gas and vapour as state()
    takes them. A Stream pickles (as the inputs it was made from), so Dask
    ships it to its workers.

    Raises ValueError for a flow unit it does not read, or a flow that is not
    a finite number, saying what is accepted.
    """
    given = (rh, x, dew, wet_bulb, h, v, ppmv, vol, mg_m3, mg_Nm3)  # in the order of INPUTS
    name, = _humidgas.humidity_inputs(True, *given)
    value = given[_STATE_HUMIDITY.index(name)]
    g = _gas(gas, vapour)
    return Stream(g.carrier, g.vapour, _number("t", t), _number("p", p), name,
                  _number(name, value), None if flow is None else _number("flow", flow),
                  flow_unit)


def _number(name: str, value: Any) -> float:
    """One real number (a Decimal and a Fraction included) as a float; what
    is not one (an array, text, a dict, a boolean) is refused, naming `name`."""
    if isinstance(value, np.ndarray) and value.ndim == 0 and value.dtype.kind in "fiu":
        value = value[()]
    if not isinstance(value, (bool, np.bool_)):
        if isinstance(value, (int, float, np.integer, np.floating)):
            return float(value)
        number = _scalar(value)
        if number is not None:
            return number
    raise TypeError(f"{name}: give one real number (int or float), not "
                    f"{type(value).__name__}")


def _inlet(inlet: Any) -> Stream:
    if not isinstance(inlet, Stream):
        raise TypeError("inlet: give a Stream (humidgas.stream(t=..., rh=...)), not "
                        f"{type(inlet).__name__}")
    return inlet


def heat(inlet: Stream, t: Optional[float] = None, *,
         rh: Optional[float] = None) -> Dict[str, Any]:
    """Heating `inlet` to t °C (at least its own), or until its relative
    humidity falls to rh % (give one). Returns the step with the keys of
    `humidgas heat --format json` in SI: inlet, outlet, vapour g/kg, duties
    kJ/kg (and kg/h, kW with a flow), notes, enthalpies J/kg; to rh also its
    target."""
    return _step("heat", inlet, t=t, rh=rh)


def _step(name: str, inlet: Stream, **outlet: Any) -> Dict[str, Any]:
    """The step `name` on `inlet` to the outlet given by its keywords (None:
    not given), each one real number; which go together is the library's to
    decide, and to refuse naming them."""
    _inlet(inlet)
    return _humidgas.step(name, [inlet], {keyword: _number(keyword, value)
                                          for keyword, value in outlet.items()
                                          if value is not None})


def cool(inlet: Stream, t: Optional[float] = None, *, rh: Optional[float] = None,
         x: Optional[float] = None, ppmv: Optional[float] = None,
         mg_Nm3: Optional[float] = None, lel: Optional[float] = None,
         recovery: Optional[float] = None) -> Dict[str, Any]:
    """Cooling `inlet` to t °C (at most its own); below the dew point the
    outlet is saturated and the rest condenses (recovery_percent). With rh as
    well, t and rh are a coil's leaving state. Or, instead of t, a target: the
    highest outlet temperature at which the outlet holds at most x g/kg, ppmv,
    mg_Nm3 (mg per normal m³ of dry carrier) or lel (% of the LEL), or which
    recovers at least `recovery` %. Returns the step as heat() does, with the
    coil's sensible_heat_ratio, apparatus_dew_point_C and bypass_factor, and
    for a target its target (name, asked, reached, tolerance_K)."""
    return _step("cool", inlet, t=t, rh=rh, x=x, ppmv=ppmv, mg_Nm3=mg_Nm3, lel=lel,
                 recovery=recovery)


def humidify(inlet: Stream, *, rh: Optional[float] = None, x: Optional[float] = None,
             steam: Optional[float] = None, steam_t: Optional[float] = None,
             water: Optional[float] = None) -> Dict[str, Any]:
    """A humidifier bringing `inlet` to rh % or x g/kg (give one), taking up
    steam at `steam` bar absolute (saturated, or superheated to steam_t °C) or
    a water spray at `water` °C (give one). Returns the step as heat() does,
    with the supply (supply_g_per_kg, supply_kg_per_h with a flow, its t and
    enthalpy) and the duty the enthalpy it brings."""
    return _step("humidify", inlet, rh=rh, x=x, steam=steam, steam_t=steam_t, water=water)


def mix(inlets: Iterable[Stream]) -> Dict[str, Any]:
    """Adiabatic mixing of two or more streams of one gas and pressure, each
    with a flow. Returns the step as heat() does."""
    if isinstance(inlets, Stream):
        raise TypeError("inlets: give a list of two or more Streams, not one Stream")
    try:
        streams = list(inlets)
    except TypeError:
        raise TypeError("inlets: give a list of two or more Streams, not "
                        f"{type(inlets).__name__}") from None
    for i, inlet in enumerate(streams):
        if not isinstance(inlet, Stream):
            raise TypeError(f"inlets: give Streams (humidgas.stream(...)); item {i} is "
                            f"{type(inlet).__name__}")
    return _humidgas.step("mix", streams, {})


def saturate(inlet: Stream, *, t: Optional[float] = None,
             rh: Optional[float] = None, water: Optional[float] = None) -> Dict[str, Any]:
    """Adiabatic saturation of `inlet` down to t °C or up to rh % (give one),
    the liquid taken up at `water` °C (default: the outlet's temperature)
    bringing its enthalpy; no duty. Returns the step as heat() does, with the
    vapour taken up (evaporated_g_per_kg)."""
    return _step("saturate", inlet, t=t, rh=rh, water=water)


def compress(inlet: Stream, p: float, *, efficiency: Optional[float] = None,
             t: Optional[float] = None) -> Dict[str, Any]:
    """Compression (or expansion) of `inlet` to p bar: isothermal, with its
    shaft work (work_J_per_kg) and the heat removed (duty), or with an
    isentropic `efficiency` an adiabatic compressor (discharge_t_C) and an
    aftercooler to t °C (default: the inlet's); the vapour above saturation
    condenses. Returns the step as heat() does."""
    return _step("compress", inlet, p=p, efficiency=efficiency, t=t)


Point = Union[str, Mapping[str, float], Stream]
Span = Union[str, Tuple[float, float], Sequence[float]]


def _number_text(name: str, value: Any) -> str:
    """A number as the chart command reads it, exactly (repr round-trips)."""
    if isinstance(value, str):
        return value
    if isinstance(value, bool) or not isinstance(value, (int, float, np.integer, np.floating)):
        raise ValueError(f"{name}: give a number, not {type(value).__name__}")
    return repr(float(value)) if not isinstance(value, (int, np.integer)) else str(int(value))


def _span_text(name: str, value: Optional[Span], unit: str) -> str:
    if value is None:
        return ""
    if isinstance(value, str):
        return value
    try:
        low, high = value
    except (TypeError, ValueError):
        raise ValueError(f"{name}: give (low, high) in {unit}, not {value!r}") from None
    return f"{_number_text(name, low)}:{_number_text(name, high)}"


def _point_text(point: Point) -> str:
    if isinstance(point, str):
        return point
    if not isinstance(point, Mapping):
        raise ValueError(f"points: give \"T,RH\", \"T,INPUT=VALUE\" or a dict such as "
                         f"{{\"t\": 30, \"x\": 12}}, not {type(point).__name__}")
    given = dict(point)
    if "t" not in given:
        raise ValueError(f"points: {point!r} has no \"t\"; give t and one humidity input, "
                         f"one of {_INPUT_LIST}")
    # Written as the calculator's point, whose reader decides what goes together.
    t = given.pop("t")
    return ",".join([_number_text("points", t)] + [f"{name}={_number_text('points', value)}"
                                                    for name, value in given.items()])


@overload
def chart(gas: str = ..., vapour: str = ..., *, p: Union[float, str, None] = ...,
          t: Optional[Span] = ..., x: Optional[Span] = ..., points: Iterable[Point] = ...,
          process: bool = ..., process_json: Optional[str] = ...,
          step: Optional[Mapping[str, Any]] = ..., mollier: bool = ...,
          range: str = ..., units: str = ..., ip_datum: str = ..., style: str = ...,
          format: Literal["svg"] = ...) -> str: ...

@overload
def chart(gas: str = ..., vapour: str = ..., *, p: Union[float, str, None] = ...,
          t: Optional[Span] = ..., x: Optional[Span] = ..., points: Iterable[Point] = ...,
          process: bool = ..., process_json: Optional[str] = ...,
          step: Optional[Mapping[str, Any]] = ..., mollier: bool = ...,
          range: str = ..., units: str = ..., ip_datum: str = ..., style: str = ...,
          format: Literal["png", "pdf"]) -> bytes: ...


def chart(gas: str = "air", vapour: str = "water", *, p: Union[float, str, None] = None,
          t: Optional[Span] = None, x: Optional[Span] = None, points: Iterable[Point] = (),
          process: bool = False, process_json: Optional[str] = None,
          step: Optional[Mapping[str, Any]] = None, mollier: bool = False,
          range: str = "fitted", units: str = "si", ip_datum: str = "library",
          style: str = "default", format: str = "svg") -> Union[str, bytes]:
    """The psychrometric chart of `vapour` in `gas`, as `humidgas chart` draws
    it with the same options: the SVG text, or with format="png" or "pdf" the
    bytes of a PNG (pixels of the SVG's size) or a PDF page (chart_rasters()
    says whether the module was built with them).

    gas, vapour: names, aliases or codes, as state() takes them.
    p: total pressure, bar (psia with units="ip"); default the chart's own.
    t: (low, high) dry bulb, °C (°F with units="ip"); default fitted to the gas.
    x: (low, high) absolute humidity, g/kg of dry carrier (grains per lb with
        units="ip"); default to saturation, or the handbook's field for air.
    points: states drawn and labelled, each "T,RH" (°C, %), "T,INPUT=VALUE"
        (INPUT one of INPUTS, in its unit; ",p=P" at its own pressure), a dict
        {"t": 30, "x": 12} (and "p") or a Stream (its t and x, passed as
        numbers), the streams after the rest.
    process: join the points in order, with arrows.
    process_json: the JSON text a process command prints
        (`humidgas heat ... --format json`); its states are drawn, labelled and
        joined after the points.
    step: the dict heat(), cool(), mix() and the others return: its inlet(s)
        and outlet drawn, labelled and joined as process_json's are, the line
        running as the step does (a cool below the dew point along saturation,
        a saturate along its enthalpy), as a process command's --chart draws it.
    mollier: the h-x chart, humidity on the horizontal axis.
    range: "fitted" (the default extent) or "full" (to saturation).
    units: "si" or "ip" (°F, psia, grains per lb, Btu/lb).
    ip_datum: where IP enthalpies are zero: "library" (dry carrier and liquid
        at 32 °F, as in SI) or "ashrae" (dry air at 0 °F and liquid water at
        32 °F, as the ASHRAE IP tables; for air).
    style: "default", or "handbook": a handbook's line density on an A3 page
        (dry bulb every 1 K, relative humidity every 10 %, an enthalpy scale
        around the saturation curve).

    Raises ValueError with the chart command's message for an option it
    refuses, saying what is accepted.
    """
    if process_json is not None and not isinstance(process_json, str):
        raise ValueError("process_json: give the JSON text a process command prints "
                         "(humidgas heat ... --format json), not "
                         f"{type(process_json).__name__}")
    if isinstance(points, (str, Mapping, Stream)):
        points = [points]
    points = list(points)
    streams = [(q.t, q.x) for q in points if isinstance(q, Stream)]
    texts = [_point_text(q) for q in points if not isinstance(q, Stream)]
    states = None if step is None else _step_states(step)
    temperature_unit = "°F" if units == "ip" else "°C"
    humidity_unit = "grains per lb" if units == "ip" else "g/kg"
    pressure = "" if p is None else _number_text("p", p)
    return _humidgas.chart(
        gas, vapour, _span_text("t", t, temperature_unit), pressure,
        _span_text("x", x, humidity_unit), range, texts,
        bool(process), process_json or "", bool(mollier), units, format, states, streams, style,
        ip_datum)


def _step_states(
        step: Mapping[str, Any]) -> Tuple[str, str, str, List[Tuple[str, float, float, float]]]:
    """A step's dict as the chart takes it: its gas, vapour and step name
    ("" when it names none: a straight line), then each state's name, t °C,
    p bar and x g/kg, the outlet last."""
    try:
        inlets = step["inlets"] if "inlets" in step else [step["inlet"]]
        named = [(f"in {i + 1}" if "inlets" in step else "in", s) for i, s in enumerate(inlets)]
        named.append(("out", step["outlet"]))
        states = [(name, float(s["inputs"]["t_C"]), float(s["inputs"]["p_bar"]),
                   float(s["state"]["absolute_humidity_g_per_kg"])) for name, s in named]
        outlet = step["outlet"]
        gas, vapour = outlet["gas"]["name"], outlet["vapour"]["name"]
    except (KeyError, TypeError, ValueError) as e:
        raise ValueError("step: give the dict a process step returns (heat(), cool(), mix(), "
                         f"saturate(), compress(), humidify()); this one lacks {e}") from None
    kind = step.get("step", "")
    if not isinstance(kind, str):
        raise ValueError(f"step: its \"step\" is the step's name (\"cool\"), not {kind!r}")
    return gas, vapour, kind, states

