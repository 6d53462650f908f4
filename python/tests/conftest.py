"""Shared pieces of the module's tests: the table of states, and the library's
own answers for it from a small program linked to the library
(HUMIDGAS_REFERENCE), and the calculator (HUMIDGAS_CALCULATOR), when built."""

import os
import subprocess
from typing import Dict, List, Tuple

import pytest

# carrier, vapour, t °C, p bar, humidity input, its value: ordinary states,
# and the edges where a quantity has no number (a dry gas, a humidity above
# saturation, a wet bulb below the search, no physical state, inputs that
# cannot be, NaN and infinite inputs, a solvent without a safety entry).
STATES: List[Tuple[str, str, float, float, str, float]] = [
    ("air", "water", 20.0, 1.01325, "rh", 50.0),
    ("air", "water", 20.0, 1.01325, "rh", 0.0),
    ("air", "water", 20.0, 1.01325, "rh", 150.0),
    ("air", "water", -40.0, 1.0, "rh", 10.0),
    ("air", "water", 120.0, 1.0, "rh", 50.0),
    ("air", "water", 35.0, 3.5, "x", 12.5),
    ("air", "water", 25.0, 1.01325, "dew", 10.0),
    ("air", "water", 25.0, 1.01325, "wet_bulb", 18.0),
    ("air", "water", 25.0, 1.01325, "wet_bulb", -20.0),
    ("air", "water", 30.0, 1.01325, "h", 60000.0),
    ("air", "water", 30.0, 1.01325, "h", -1000.0),
    ("air", "water", 20.0, 1.01325, "ppmv", 5000.0),
    ("air", "water", 20.0, 1.01325, "vol", 1.0),
    ("air", "water", 20.0, 1.01325, "mg_m3", 8000.0),
    ("air", "water", 20.0, 1.01325, "rh", -5.0),
    ("air", "water", float("nan"), 1.01325, "rh", 50.0),
    ("air", "water", 20.0, float("inf"), "rh", 50.0),
    ("nitrogen", "water", 60.0, 2.0, "rh", 80.0),
    ("argon", "water", 10.0, 1.01325, "dew", 5.0),
    ("hydrogen", "water", 40.0, 5.0, "rh", 30.0),
    ("methane", "water", 15.0, 20.0, "x", 0.5),
    ("nitrogen", "acetone", 20.0, 1.01325, "rh", 50.0),
    ("nitrogen", "acetone", 70.0, 1.01325, "rh", 50.0),
    ("air", "toluene", 40.0, 1.01325, "ppmv", 2000.0),
    ("air", "decalin", 80.0, 1.01325, "rh", 20.0),
    ("air", "pentane", 0.0, 1.01325, "vol", 0.5),
    ("argon", "methanol", 25.0, 1.5, "wet_bulb", 10.0),
    ("nitrogen", "steam", 150.0, 4.0, "rh", 40.0),
    ("air", "perchloroethylene", 30.0, 1.01325, "mg_m3", 10000.0),
    ("air", "ethanol", -10.0, 1.01325, "x", 2.0),
]

STATE_IDS = [f"{c}-{v}-t{t}-p{p}-{i}{x}" for c, v, t, p, i, x in STATES]


def reference_states(states: List[Tuple[str, str, float, float, str, float]] = STATES
                     ) -> List[Dict[str, object]]:
    """The library's own answer for every row of `states` (those of STATES
    unless given): per quantity, in the order of humidgas.KEYS, (value or
    None, status code), and the note bits."""
    path = os.environ.get("HUMIDGAS_REFERENCE")
    if not path:
        pytest.skip("HUMIDGAS_REFERENCE names no reference program (ctest sets it)")
    text = "".join(f"{c} {v} {t!r} {p!r} {i} {x!r}\n" for c, v, t, p, i, x in states)
    out = subprocess.run([path], input=text, capture_output=True, text=True, timeout=60,
                         check=True).stdout
    rows = []
    for line in out.splitlines():
        *cells, notes = line.split()
        values = []
        for cell in cells:
            value, status = cell.split("/")
            values.append((None if value == "-" else float.fromhex(value), int(status)))
        rows.append({"values": values, "notes": int(notes)})
    assert len(rows) == len(states)
    return rows


@pytest.fixture(scope="session")
def reference() -> List[Dict[str, object]]:
    return reference_states()


@pytest.fixture(scope="session")
def calculator() -> str:
    path = os.environ.get("HUMIDGAS_CALCULATOR")
    if not path:
        pytest.skip("HUMIDGAS_CALCULATOR names no calculator (ctest sets it when one is built)")
    return path
