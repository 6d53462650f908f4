"""Refusals of a request name the Python keywords it is about, never the
calculator's options."""

import itertools
import re

import pandas as pd
import pytest

import humidgas

INLET = humidgas.stream(t=30.0, rh=60.0)

# A call refused for what it asks, and the keywords its message must name.
REFUSED = [
    ("state(t=20)", lambda: humidgas.state(t=20), ["rh", "x", "mg_Nm3"]),
    ("state(t=20, rh=50, x=3)", lambda: humidgas.state(t=20, rh=50, x=3), ["rh", "x"]),
    ("state(t=[20], rh=50, dew=3)", lambda: humidgas.state(t=[20.0], rh=50, dew=3),
     ["rh", "dew"]),
    ("state(h=50000)", lambda: humidgas.state(h=50000), ["t", "h"]),
    ("state()", lambda: humidgas.state(), ["t"]),
    ("state(h=1, rh=2, x=3)", lambda: humidgas.state(h=1, rh=2, x=3), ["t", "h", "rh", "x"]),
    ("frame(t, h, rh)",
     lambda: humidgas.frame(pd.DataFrame({"t": [20.0]}), t="t", h=50000, rh=40), ["h", "rh"]),
    ("frame(h)", lambda: humidgas.frame(pd.DataFrame({"h": [1.0]}), h="h"), ["t", "h"]),
    ("stream(t=20)", lambda: humidgas.stream(t=20), ["rh", "x"]),
    ("stream(t=20, rh=50, x=3)", lambda: humidgas.stream(t=20, rh=50, x=3), ["rh", "x"]),
    ("state(xenon)", lambda: humidgas.state("xenon", t=20, rh=50), ["gas"]),
    ("stream(air, air)", lambda: humidgas.stream("air", "air", t=20, rh=50), ["vapour"]),
    ("Gas(hydrogen, acetone)", lambda: humidgas.Gas("hydrogen", "acetone"), ["vapour"]),
    ("pressure_at_altitude(12000)", lambda: humidgas.pressure_at_altitude(12000), ["altitude"]),
    ("heat()", lambda: humidgas.heat(INLET), ["t", "rh"]),
    ("heat(40, rh=20)", lambda: humidgas.heat(INLET, 40, rh=20), ["t", "rh"]),
    ("cool()", lambda: humidgas.cool(INLET), ["t", "x", "ppmv", "mg_Nm3", "lel", "recovery"]),
    ("cool(x, recovery)", lambda: humidgas.cool(INLET, x=10, recovery=95), ["x", "recovery"]),
    ("cool(20, lel)", lambda: humidgas.cool(INLET, 20, lel=10), ["t", "lel"]),
    ("cool(rh)", lambda: humidgas.cool(INLET, rh=90), ["t", "rh"]),
    ("saturate()", lambda: humidgas.saturate(INLET), ["t", "rh"]),
    ("saturate(t, rh)", lambda: humidgas.saturate(INLET, t=25, rh=90), ["t", "rh"]),
    ("humidify(steam)", lambda: humidgas.humidify(INLET, steam=1), ["rh", "x"]),
    ("humidify(rh, x)", lambda: humidgas.humidify(INLET, rh=80, x=12, water=15), ["rh", "x"]),
    ("humidify(rh)", lambda: humidgas.humidify(INLET, rh=80), ["steam", "water"]),
    ("humidify(steam, water)", lambda: humidgas.humidify(INLET, rh=80, steam=1, water=15),
     ["steam", "water"]),
    ("humidify(steam_t, water)", lambda: humidgas.humidify(INLET, rh=80, steam_t=150, water=15),
     ["steam_t", "steam"]),
    ("compress(None)", lambda: humidgas.compress(INLET, None), ["p"]),
    # A number outside what its option takes.
    ("cool(x=-1)", lambda: humidgas.cool(INLET, x=-1), ["x"]),
    ("humidify(steam=-1)", lambda: humidgas.humidify(INLET, rh=80, steam=-1), ["steam"]),
    ("saturate(water=nan)", lambda: humidgas.saturate(INLET, t=25, water=float("nan")),
     ["water"]),
    ("compress(efficiency=-1)", lambda: humidgas.compress(INLET, 5, efficiency=-1),
     ["efficiency"]),
    ("stream(flow_unit=l/min)",
     lambda: humidgas.stream(t=20, rh=50, flow=10, flow_unit="l/min"), ["flow"]),
    ("chart(units=cgs)", lambda: humidgas.chart(units="cgs"), ["units"]),
    ("chart(points=[30])", lambda: humidgas.chart(points=["30"]), ["points"]),
    ("chart(points=[t, rh, x])", lambda: humidgas.chart(points=[{"t": 30, "rh": 50, "x": 3}]),
     ["points"]),
]


@pytest.mark.parametrize("call, keywords", [(c, k) for _, c, k in REFUSED],
                         ids=[name for name, _, _ in REFUSED])
def test_a_refused_request_names_its_python_keywords(call, keywords):
    with pytest.raises(ValueError) as refused:
        call()
    message = str(refused.value)
    for keyword in keywords:
        assert re.search(rf"(?<![\w-]){keyword}\b", message), (keyword, message)
    # The calculator's spellings (-t, --to-rh, --steam) are not Python's.
    assert not re.search(r"(?<!\w)--?[a-z]", message), message


def test_every_pattern_of_inputs_is_taken_or_refused_naming_what_was_given():
    # With t exactly one humidity input, without t exactly two: each pattern
    # twice, since the choice is kept per pattern.
    names = list(humidgas.INPUTS)
    for with_t in (True, False):
        for size in range(4):
            for given in itertools.combinations(names, size):
                keywords = dict.fromkeys(given, 1.0)
                for _ in range(2):
                    if size == (1 if with_t else 2):
                        # Arrays: a pair Solve cannot answer is refused per element.
                        s = humidgas.state(t=[20.0] if with_t else None, keys="dew_point_C",
                                           **{name: [1.0] for name in given})
                        assert s["dew_point_C"].shape == (1,), given
                        continue
                    with pytest.raises(ValueError) as refused:
                        humidgas.state(t=20.0 if with_t else None, **keywords)
                    listed = ", ".join((["t"] if with_t else []) + list(given)) or "no input"
                    assert str(refused.value).startswith(f"{listed} given; "), refused.value
