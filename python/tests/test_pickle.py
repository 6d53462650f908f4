"""Gas and Stream pickle (Dask ships them); the library's classes refuse."""

import copy
import pickle
import random

import numpy as np
import pytest

import humidgas
from humidgas import legacy

SEED = 26


def names(role):
    return [item.split(" (")[0] for item in humidgas.accepted_names(role).split(", ")]


def every_pair():
    pairs = []
    for carrier in names("carrier"):
        for vapour in names("vapour"):
            try:
                pairs.append(humidgas.Gas(carrier, vapour))
            except ValueError:
                pass  # hydrogen and methane carry water only
    return pairs


PAIRS = every_pair()


def test_every_pair_is_there():
    assert len(PAIRS) == 3 * 17 + 2


def test_a_gas_pickles_as_itself_for_every_pair():
    for gas in PAIRS:
        for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
            again = pickle.loads(pickle.dumps(gas, protocol))
            assert again == gas and hash(again) == hash(gas) and repr(again) == repr(gas)
        assert copy.deepcopy(gas) == gas
    assert humidgas.Gas("N2", "105") == humidgas.Gas("nitrogen", "acetone") != humidgas.Gas()
    assert humidgas.Gas() != ("air", "water")
    assert repr(humidgas.Gas(2, 105)) == "humidgas.Gas('nitrogen', 'acetone')"


# A spelling of every unit of flow the calculator reads.
FLOW_UNITS = ("kg/h", "lb/h", "m3/h", "m3/s", "l/s", "ft3/min", "cfm", "Nm3/h")


def random_stream(rng, gas):
    """A stream of `gas` at a random state, from a random humidity input, with
    a flow in a random unit or none."""
    t = rng.uniform(-20, 120)
    p = rng.uniform(0.8, 5.0)
    name, value = rng.choice([("rh", rng.uniform(1, 100)), ("x", rng.uniform(0.01, 30)),
                              ("dew", t - rng.uniform(1, 30)), ("ppmv", rng.uniform(10, 20000))])
    flow = rng.choice([None, rng.uniform(1, 5000)])
    unit = rng.choice(FLOW_UNITS)
    try:
        return humidgas.stream(gas, t=t, p=p, **{name: value}, flow=flow, flow_unit=unit)
    except ValueError:
        return None  # no absolute humidity at that state: no stream


def test_a_stream_pickles_to_the_same_state_and_flows_over_random_streams():
    rng = random.Random(SEED)
    made = 0
    for gas in PAIRS:
        for _ in range(40):
            s = random_stream(rng, gas)
            if s is None:
                continue
            made += 1
            again = pickle.loads(pickle.dumps(s))
            case = (SEED, s.__reduce__()[1])
            assert same_dicts(again.as_dict(), s.as_dict()), case
            assert (again.t, again.p, again.x, again.has_flow) == (s.t, s.p, s.x, s.has_flow), case
            assert same_dicts(humidgas.heat(again, s.t + 10), humidgas.heat(s, s.t + 10)), case
    assert made > len(PAIRS) * 20


def same_dicts(a, b):
    """Equal, a NaN equal to a NaN."""
    if isinstance(a, dict) and isinstance(b, dict):
        return list(a) == list(b) and all(same_dicts(a[k], b[k]) for k in a)
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(map(same_dicts, a, b))
    if isinstance(a, float) and isinstance(b, float):
        return np.float64(a).tobytes() == np.float64(b).tobytes()
    return a == b


def test_a_stream_given_in_any_flow_unit_comes_back_with_every_unit_to_the_bit():
    for unit in FLOW_UNITS:
        s = humidgas.stream("nitrogen", "acetone", t=31.7, rh=43.1, flow=1234.567, flow_unit=unit)
        for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
            flows = pickle.loads(pickle.dumps(s, protocol)).as_dict()["flows"]
            assert flows == s.as_dict()["flows"], (unit, protocol)


@pytest.mark.parametrize("make", [legacy.CGas, legacy.CAzoto, legacy.CAcetone, legacy.CGenGas,
                                  legacy.CMiscela, legacy.liq])
def test_the_library_s_classes_refuse_to_pickle_with_a_clear_message(make):
    obj = make()
    for call in (pickle.dumps, lambda o: pickle.dumps(o, 0), copy.copy, copy.deepcopy):
        with pytest.raises(TypeError, match=f"^{make.__name__} objects cannot be pickled or "
                                            "copied: make the object where it is used"):
            call(obj)
