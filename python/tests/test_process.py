"""The process steps, returning what their JSON holds."""

import pytest

import humidgas


def test_cooling_below_the_dew_point_condenses_and_balances():
    inlet = humidgas.stream(t=30, rh=60, flow=1000)
    r = humidgas.cool(inlet, 10)
    assert r["step"] == "cool" and len(r["inlets"]) == 1
    assert r["outlet"]["state"]["relative_humidity_percent"] == 100.0
    assert r["vapour_in_g_per_kg"] == pytest.approx(r["vapour_out_g_per_kg"] + r["condensate_g_per_kg"])
    assert r["condensate_kg_per_h"] == pytest.approx(r["condensate_g_per_kg"] * 1000 / 1000)
    assert r["duty_kW"] < 0 and 0 < r["recovery_percent"] < 100
    assert r["inlets"][0]["flows"]["dry_mass_kg_per_h"] == 1000
    s = humidgas.state(t=30, rh=60)
    assert r["inlets"][0]["state"]["enthalpy_J_per_kg"] == float(s["enthalpy_J_per_kg"])


def test_every_step_answers():
    a = humidgas.stream("nitrogen", "acetone", t=40, rh=20, flow=500)
    b = humidgas.stream("nitrogen", "acetone", t=10, rh=80, flow=300)
    assert humidgas.heat(a, 60)["duty_J_per_kg"] > 0
    m = humidgas.mix([a, b])
    assert m["dry_mass_kg_per_h"] == pytest.approx(800) and len(m["inlets"]) == 2
    assert humidgas.saturate(humidgas.stream(t=30, rh=20), rh=90)["evaporated_g_per_kg"] > 0
    assert humidgas.saturate(humidgas.stream(t=30, rh=20), t=25)["outlet"]["inputs"]["t"] == 25
    c = humidgas.compress(humidgas.stream(t=25, rh=70), 5)
    assert c["condensate_g_per_kg"] > 0 and c["duty_kW"] is None  # no flow: per kg only
    assert humidgas.stream(t=20, rh=50).as_dict()["flows"] is None


def test_bad_steps_raise_value_error():
    inlet = humidgas.stream(t=30, rh=60)
    with pytest.raises(ValueError, match="use cool"):
        humidgas.heat(inlet, 10)
    with pytest.raises(ValueError):
        humidgas.mix([inlet])
    with pytest.raises(ValueError, match="not both"):
        humidgas.saturate(inlet, t=20, rh=90)
    with pytest.raises(ValueError, match="kg/h"):
        humidgas.stream(t=20, rh=50, flow=10, flow_unit="l/min")
