"""The process steps, returning what their JSON holds."""

import json
import math
import random
import subprocess

import pytest

import humidgas


def test_cooling_below_the_dew_point_condenses_and_balances():
    inlet = humidgas.stream(t=30, rh=60, flow=1000)
    r = humidgas.cool(inlet, 10)
    assert r["step"] == "cool" and "inlets" not in r  # one "inlet", as the calculator has it
    assert r["outlet"]["state"]["relative_humidity_percent"] == 100.0
    assert r["vapour_in_g_per_kg"] == pytest.approx(r["vapour_out_g_per_kg"] + r["condensate_g_per_kg"])
    assert r["condensate_kg_per_h"] == pytest.approx(r["condensate_g_per_kg"] * 1000 / 1000)
    assert r["duty_kW"] < 0 and 0 < r["recovery_percent"] < 100
    assert r["inlet"]["flows"]["dry_mass_kg_per_h"] == 1000
    s = humidgas.state(t=30, rh=60)
    assert r["inlet"]["state"]["enthalpy_J_per_kg"] == float(s["enthalpy_J_per_kg"])
    assert r["notes"] == [] and r["inlet"]["inputs"] == {"t_C": 30, "p_bar": 1.01325,
                                                          "rh_percent": 60}


def test_every_step_answers():
    a = humidgas.stream("nitrogen", "acetone", t=40, rh=20, flow=500)
    b = humidgas.stream("nitrogen", "acetone", t=10, rh=80, flow=300)
    assert humidgas.heat(a, 60)["duty_kJ_per_kg"] > 0
    m = humidgas.mix([a, b])
    assert m["dry_mass_kg_per_h"] == pytest.approx(800) and len(m["inlets"]) == 2
    assert humidgas.saturate(humidgas.stream(t=30, rh=20), rh=90)["evaporated_g_per_kg"] > 0
    assert humidgas.saturate(humidgas.stream(t=30, rh=20), t=25)["outlet"]["inputs"]["t_C"] == 25
    c = humidgas.compress(humidgas.stream(t=25, rh=70), 5)
    assert c["condensate_g_per_kg"] > 0 and "duty_kW" not in c  # no flow: per kg only
    assert "flows" not in humidgas.stream(t=20, rh=50).as_dict()


def test_bad_steps_raise_value_error():
    inlet = humidgas.stream(t=30, rh=60)
    with pytest.raises(ValueError, match="use cool"):
        humidgas.heat(inlet, 10)
    with pytest.raises(ValueError):
        humidgas.mix([inlet])
    with pytest.raises(ValueError, match="^saturate takes one outlet"):
        humidgas.saturate(inlet, t=20, rh=90)
    with pytest.raises(ValueError, match="kg/h"):
        humidgas.stream(t=20, rh=50, flow=10, flow_unit="l/min")


# A flow in every unit the calculator's --flow reads, some in another case or
# spelling, and the calculator's own text of it.
FLOWS = [(1000.0, "kg/h"), (2000.5, "lb/h"), (800.0, "m3/h"), (800.0, "m³/h"), (1.2, "m3/s"),
         (400.0, "l/s"), (300.0, "ft3/min"), (300.0, "CFM"), (500.0, "Nm3/h"), (0.1, "nm3/H"),
         (1e-3, "kg/h")]


@pytest.mark.parametrize("value,unit", FLOWS, ids=[f"{v!r}{u}" for v, u in FLOWS])
def test_a_flow_in_a_unit_of_the_calculator_gives_its_step(calculator, value, unit):
    inlet = humidgas.stream("nitrogen", "acetone", t=20, rh=50, flow=value, flow_unit=unit)
    out = subprocess.run([calculator, "heat", "--gas", "nitrogen", "--vapour", "acetone", "-t",
                          "20", "--rh", "50", "--flow", f"{value!r}{unit}", "--to", "30",
                          "--format", "json"],
                         capture_output=True, text=True, timeout=60, check=True).stdout
    assert humidgas.heat(inlet, 30) == json.loads(out)


# Flow units refused, and what the message says of them.
BAD_FLOWS = [
    (10, "l/min", 'unknown unit "l/min"'),
    (10, "", 'unknown unit ""'),
    (10, "e3kg/h", 'unknown unit "e3kg/h"'),   # not read as 10e3 kg/h
    (10, "5kg/h", 'unknown unit "5kg/h"'),     # nor as 105 kg/h
    (10, ".5cfm", 'unknown unit ".5cfm"'),
    (float("nan"), "kg/h", "not a finite number"),
    (float("inf"), "cfm", "not a finite number"),
]


@pytest.mark.parametrize("value,unit,message", BAD_FLOWS,
                         ids=[f"{v!r}{u}" for v, u, _ in BAD_FLOWS])
def test_a_flow_the_calculator_would_refuse_raises_value_error_listing_the_units(
        value, unit, message):
    with pytest.raises(ValueError, match=message) as refused:
        humidgas.stream(t=20, rh=50, flow=value, flow_unit=unit)
    assert "kg/h or lb/h of dry carrier, m3/h, m3/s, l/s, ft3/min or cfm" in str(refused.value)


def _enthalpy_flow(stream):
    return stream["flows"]["dry_mass_kg_per_h"] * stream["state"]["enthalpy_J_per_kg"]


def test_mix_holds_the_mixed_enthalpy_in_any_order():
    cold_moist = humidgas.stream(t=15, rh=95, flow=2000)
    warm_dry = humidgas.stream(t=22, rh=30, flow=1000)
    for streams in ([cold_moist, warm_dry], [warm_dry, cold_moist]):
        m = humidgas.mix(streams)
        t = m["outlet"]["inputs"]["t_C"]
        assert 15 < t < 22 and t == pytest.approx(17.3, abs=0.05)  # once 52 °C
        inflow = sum(_enthalpy_flow(s) for s in m["inlets"])
        assert _enthalpy_flow(m["outlet"]) == pytest.approx(inflow, rel=1e-9)
        assert m["duty_kW"] == 0 and m["notes"] == []
    moist, dry = humidgas.stream(t=25, x=10, flow=1000), humidgas.stream(t=26, x=5, flow=1000)
    a, b = humidgas.mix([moist, dry]), humidgas.mix([dry, moist])
    assert a["outlet"]["inputs"]["t_C"] == pytest.approx(b["outlet"]["inputs"]["t_C"], abs=1e-9)
    assert a["outlet"]["inputs"]["t_C"] == pytest.approx(25.5, abs=0.05)  # once 56 °C one way


def test_fog_has_no_duty_and_its_liquid_closes_the_balance():
    hot, cold = humidgas.stream(t=40, rh=95, flow=1000), humidgas.stream(t=0, rh=95, flow=1000)
    m = humidgas.mix([hot, cold])
    assert [n["key"] for n in m["notes"]] == ["fog_forms"] and m["condensate_g_per_kg"] > 0
    assert m["duty_kJ_per_kg"] == 0 and m["duty_kW"] == 0
    t = m["outlet"]["inputs"]["t_C"]
    fog = m["condensate_kg_per_h"] * m["liquid_specific_heat_J_per_kg_K"] * t
    inflow = sum(_enthalpy_flow(s) for s in m["inlets"])
    assert _enthalpy_flow(m["outlet"]) + fog == pytest.approx(inflow, rel=1e-9)


def test_saturating_to_an_rh_holds_the_inlets_enthalpy_and_the_liquids_at_no_duty():
    inlet = humidgas.stream("nitrogen", "acetone", t=120, x=20000)
    for water in (None, 20.0):
        r = humidgas.saturate(inlet, rh=100, water=water)
        h_in = r["inlet"]["state"]["enthalpy_J_per_kg"]
        liquid = r["evaporated_g_per_kg"] * r["supply_enthalpy_kJ_per_kg"]
        assert r["outlet"]["state"]["enthalpy_J_per_kg"] == pytest.approx(h_in + liquid, rel=1e-9)
        assert r["outlet"]["state"]["relative_humidity_percent"] == pytest.approx(100)
        assert r["duty_kJ_per_kg"] == 0
    assert r["supply_t_C"] == 20


def test_compress_reports_the_work_isothermal_or_adiabatic():
    inlet = humidgas.stream(t=30, rh=0)
    iso = humidgas.compress(inlet, 8)
    assert iso["work_kJ_per_kg"] == pytest.approx(179.8, rel=1e-3)
    assert iso["duty_kJ_per_kg"] == pytest.approx(-iso["work_kJ_per_kg"], rel=1e-2)
    hot = humidgas.compress(inlet, 8, efficiency=0.8, t=40)
    assert hot["work_kJ_per_kg"] > iso["work_kJ_per_kg"]
    assert hot["efficiency"] == 0.8 and hot["discharge_t_C"] > 250
    assert hot["outlet"]["inputs"]["t_C"] == 40


def test_a_flow_whose_hourly_figures_overflow_raises_value_error():
    with pytest.raises(ValueError, match="overflow; accepted: a flow at which they are finite"):
        humidgas.heat(humidgas.stream(t=10, rh=50, flow=1e308), 40)
    with pytest.raises(ValueError, match="kg/h, m³/h and Nm³/h are all finite"):
        humidgas.stream(t=10, rh=50, flow=1.7e308, flow_unit="Nm3/h")


def test_a_condenser_to_a_recovery_or_a_concentration_meets_it():
    inlet = humidgas.stream("nitrogen", "toluene", t=40, x=200, flow=500, flow_unit="Nm3/h")
    r = humidgas.cool(inlet, recovery=95)
    assert r["recovery_percent"] >= 95 and r["target"]["name"] == "recovery"
    assert r["target"]["asked_percent"] == 95
    assert r["outlet"]["inputs"]["t_C"] == pytest.approx(-15.82, abs=0.01)
    c = humidgas.cool(inlet, mg_Nm3=20000)
    assert c["outlet"]["state"]["mass_concentration_mg_per_Nm3_dry"] <= 20000
    assert c["outlet"]["inputs"]["t_C"] == pytest.approx(-9.23, abs=0.01)
    with pytest.raises(ValueError, match="one target"):
        humidgas.cool(inlet, recovery=95, x=10)
    with pytest.raises(ValueError, match="reachable|accepts from"):
        humidgas.cool(inlet, recovery=99.9999999)


def test_a_coil_and_a_humidifier():
    coil = humidgas.cool(humidgas.stream(t=26, rh=50), 13, rh=90)
    assert 10 < coil["apparatus_dew_point_C"] < 13 and 0 < coil["bypass_factor"] < 1
    assert [n["key"] for n in coil["notes"]] == ["condensate_at_apparatus_dew_point"]
    inlet = humidgas.stream(t=22, rh=12, flow=6500)
    steam = humidgas.humidify(inlet, rh=40, steam=1)
    assert steam["supply"] == "vapour" and steam["supply_kg_per_h"] > 0
    assert steam["outlet"]["inputs"]["t_C"] > 22
    water = humidgas.humidify(inlet, rh=40, water=15)
    assert water["supply"] == "liquid" and water["outlet"]["inputs"]["t_C"] < 22
    assert humidgas.heat(inlet, rh=5)["outlet"]["state"]["relative_humidity_percent"] <= 5
    with pytest.raises(ValueError, match="^humidify takes one supply"):
        humidgas.humidify(inlet, rh=40, steam=1, water=15)


def test_the_steam_a_humidifier_takes_has_its_iapws_if97_enthalpy():
    # An independent implementation of IAPWS-IF97 as the reference, from
    # liquid water at 0 °C on its saturation line.
    iapws97 = pytest.importorskip("iapws.iapws97")
    p0 = iapws97._PSat_T(273.15)
    datum = iapws97._Region1(273.15, p0)["h"]
    rng = random.Random(20270104)
    inlet = humidgas.stream(t=20, rh=10)
    for _ in range(40):
        p_bar = 10 ** rng.uniform(-1, math.log10(150))
        t_sat = iapws97._TSat_P(p_bar / 10) - 273.15
        t = None if rng.random() < 0.3 else rng.uniform(t_sat + 1, 600)
        if t is not None and t > 350 and p_bar / 10 > iapws97._P23_T(t + 273.15):
            continue
        r = humidgas.humidify(inlet, x=inlet.x + 1, steam=p_bar, steam_t=t)
        T = t_sat + 273.15 if t is None else t + 273.15
        expected = iapws97._Region2(T, p_bar / 10)["h"] - datum
        assert r["supply_enthalpy_kJ_per_kg"] == pytest.approx(expected, rel=1e-9), (p_bar, t)
