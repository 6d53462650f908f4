"""humidgas.chart: the chart command's chart, through the same library."""

import subprocess
from typing import Any, Dict, List

import pytest

import humidgas

# The keywords of humidgas.chart and the same chart's options of the command.
CASES: List[Dict[str, Any]] = [
    dict(kwargs={}, args=[]),
    dict(kwargs=dict(range="full", p=0.95), args=["--range", "full", "-p", "0.95"]),
    dict(kwargs=dict(points=["30,40", {"t": 18, "rh": 90}], process=True),
         args=["--point", "30,40", "--point", "18,rh=90", "--process"]),
    dict(kwargs=dict(gas="nitrogen", vapour="acetone", points=[{"t": 15, "ppmv": 50000.5}]),
         args=["--gas", "nitrogen", "--vapour", "acetone", "--point", "15,ppmv=50000.5"]),
    dict(kwargs=dict(mollier=True, t=(0, 100), x=(0, 35.5),
                     points=["20,60", "80,x=8.76", {"t": 35, "wet_bulb": 28.25}],
                     process=True),
         args=["--mollier", "-t", "0:100", "--x", "0:35.5", "--point", "20,60",
               "--point", "80,x=8.76", "--point", "35,wet_bulb=28.25", "--process"]),
    dict(kwargs=dict(units="ip", t=(40, 100), points=["75,50"]),
         args=["--units", "ip", "-t", "40:100", "--point", "75,50"]),
    dict(kwargs=dict(gas="nitrogen", vapour="toluene", t="0:60"),
         args=["--gas", "nitrogen", "--vapour", "toluene", "-t", "0:60"]),
    dict(kwargs=dict(style="handbook", points=["30,40"]),
         args=["--style", "handbook", "--point", "30,40"]),
    dict(kwargs=dict(style="handbook", units="ip", mollier=True),
         args=["--style", "handbook", "--units", "ip", "--mollier"]),
    dict(kwargs=dict(style="handbook", units="ip", ip_datum="ashrae"),
         args=["--style", "handbook", "--units", "ip", "--ip-datum", "ashrae"]),
]


def run(calculator: str, args: List[str], stdin: str = "") -> str:
    return subprocess.run([calculator, *args], input=stdin, capture_output=True, text=True,
                          timeout=60, check=True).stdout


@pytest.mark.parametrize("case", CASES, ids=[" ".join(c["args"]) or "default" for c in CASES])
def test_svg_is_the_calculators(calculator, case):
    svg = humidgas.chart(**case["kwargs"])
    assert isinstance(svg, str) and svg.startswith("<?xml") and svg.rstrip().endswith("</svg>")
    assert svg == run(calculator, ["chart", *case["args"]])


def test_process_json_is_drawn_as_the_calculator_draws_its_file(calculator):
    process = run(calculator, ["cool", "--gas", "nitrogen", "--vapour", "acetone", "-t", "40",
                               "--rh", "60", "--to", "5", "--format", "json"])
    svg = humidgas.chart("nitrogen", "acetone", t=(0, 45), points=["15,20"],
                         process_json=process)
    assert ">in  40.0 °C, 60.0 %" in svg and ">A  15.0 °C, 20.0 %" in svg
    assert svg == run(calculator, ["chart", "--gas", "nitrogen", "--vapour", "acetone", "-t",
                                   "0:45", "--point", "15,20", "--process-file", "-"],
                      stdin=process)


def test_the_chart_follows_its_options():
    fitted = humidgas.chart()
    assert humidgas.chart(range="full") != fitted
    assert humidgas.chart(mollier=True) != fitted
    assert humidgas.chart(style="default") == fitted
    handbook = humidgas.chart(style="handbook")
    assert handbook.count("<line") > 2 * fitted.count("<line")
    assert humidgas.chart(points=("25,50",)) == humidgas.chart(points="25,50")
    assert humidgas.chart(points=[{"t": 25, "rh": 50}]) == humidgas.chart(points=["25,rh=50"])
    assert humidgas.chart(points=[{"t": 30, "x": 12, "p": 0.9}]) == humidgas.chart(
        points=["30,x=12,p=0.9"])


# A keyword each, and what the message must say about what is accepted.
BAD = [
    (dict(t=(0, 1000)), "t: .*give low:high within"),
    (dict(t=(10,)), r"t: give \(low, high\) in °C"),
    (dict(x=5, units="ip"), r"x: give \(low, high\) in grains per lb"),
    (dict(p=-1), "^p: .*above 0"),
    (dict(p=[1.0]), "p: give a number"),
    (dict(gas="neon"), "^gas: unknown carrier \"neon\"; give one of air"),
    (dict(gas="hydrogen", vapour="acetone"), "carries water only.*: air, nitrogen, argon"),
    (dict(range="wide"), "^range: .*give fitted .* or full"),
    (dict(units="cgs"), "^units: unknown units \"cgs\"; give si or ip"),
    (dict(points=["30"]), "^points: \"30\" is not a point; give T,RH"),
    (dict(points=["30,x=-1"]), "^points: .*give T,RH"),
    (dict(points=[{"t": 30}]), "^points: \"30\" is not a point; give T,RH"),
    (dict(points=[{"rh": 30}]), "has no \"t\""),
    (dict(points=[{"t": 30, "rh": 50, "x": 3}]), "gives more than one humidity input"),
    (dict(points=[30]), "points: give \"T,RH\""),
    (dict(points=["30,40"], process=True), "^process joins points; give two"),
    (dict(process_json="{}"), "^process_json: .*give the JSON a process command prints"),
    (dict(format="gif"), "format=\"gif\"; give \"svg\", \"png\" or \"pdf\""),
    (dict(style="dense"), "^style: \"dense\" is not a style; give default or handbook"),
    (dict(style="Handbook"), "^style: .*give default or handbook"),
    (dict(units="ip", ip_datum="zero"), "^ip_datum: .*library.*ashrae"),
]


@pytest.mark.parametrize("kwargs,message", BAD, ids=[repr(k) for k, _ in BAD])
def test_bad_options_raise_value_error_saying_what_is_accepted(kwargs, message):
    with pytest.raises(ValueError, match=message):
        humidgas.chart(**kwargs)


def test_a_step_dict_is_refused_as_process_json():
    step = humidgas.heat(humidgas.stream(t=20, rh=50), 40)
    with pytest.raises(ValueError, match="process_json: give the JSON text"):
        humidgas.chart(process_json=step)  # type: ignore[arg-type]


@pytest.mark.parametrize("format,signature", [("png", b"\x89PNG\r\n\x1a\n"), ("pdf", b"%PDF-")])
def test_png_and_pdf_bytes(format, signature):
    if not humidgas.chart_rasters():
        with pytest.raises(ValueError, match="was not built"):
            humidgas.chart(format=format)
        pytest.skip("this module was built without PNG and PDF output")
    out = humidgas.chart(points=["25,50"], format=format)
    assert isinstance(out, bytes) and out.startswith(signature) and len(out) > 1000


def test_a_step_result_is_drawn_as_its_states():
    a = humidgas.stream("nitrogen", "acetone", t=10, x=20, flow=100)
    b = humidgas.stream("nitrogen", "acetone", t=0, x=5, flow=100)
    svg = humidgas.chart(step=humidgas.mix([a, b]))
    assert svg.count('class="state-point"') == 3 and "acetone in nitrogen" in svg
    assert humidgas.chart(step=humidgas.heat(humidgas.stream(t=10, rh=50), 30)).count(
        'class="state-point"') == 2
    with pytest.raises(ValueError, match="step: give the dict a process step returns"):
        humidgas.chart(step={"outlet": {}})


def test_a_stream_is_a_point():
    s = humidgas.stream(t=30, rh=40)
    svg = humidgas.chart(points=[s, "20,50"])
    assert svg.count('class="state-point"') == 2
    assert humidgas.chart(points=s).count('class="state-point"') == 1


# A step of each way its line runs, and the calculator's command that draws
# the same step with --chart FILE: a cool below the dew point runs down to it
# and along saturation, a saturate and a compress as theirs do, the others straight.
STEPS: List[Dict[str, Any]] = [
    dict(step=lambda: humidgas.cool(humidgas.stream(t=30, rh=60), 10),
         args=["cool", "-t", "30", "--rh", "60", "--to", "10"], line="polyline"),
    dict(step=lambda: humidgas.cool(humidgas.stream("nitrogen", "toluene", t=40, x=200,
                                                    flow=500, flow_unit="Nm3/h"), recovery=90),
         args=["cool", "--gas", "nitrogen", "--vapour", "toluene", "-t", "40", "--x", "200",
               "--flow", "500Nm3/h", "--recovery", "90"], line="polyline"),
    dict(step=lambda: humidgas.cool(humidgas.stream(t=30, rh=20), 25),
         args=["cool", "-t", "30", "--rh", "20", "--to", "25"], line="line"),
    dict(step=lambda: humidgas.saturate(humidgas.stream(t=35, rh=20), rh=90),
         args=["saturate", "-t", "35", "--rh", "20", "--to-rh", "90"], line="polyline"),
    dict(step=lambda: humidgas.heat(humidgas.stream(t=10, rh=80), 35),
         args=["heat", "-t", "10", "--rh", "80", "--to", "35"], line="line"),
    dict(step=lambda: humidgas.humidify(humidgas.stream(t=22, rh=12), rh=40, water=15),
         args=["humidify", "-t", "22", "--rh", "12", "--to-rh", "40", "--water", "15"],
         line="line"),
    dict(step=lambda: humidgas.mix([humidgas.stream(t=30, rh=40, flow=1000),
                                    humidgas.stream(t=5, rh=90, flow=500)]),
         args=["mix", "--stream", "30,40,flow=1000kg/h", "--stream", "5,90,flow=500kg/h"],
         line="line"),
]


@pytest.mark.parametrize("case", STEPS, ids=[c["args"][0] + " " + " ".join(c["args"][-2:])
                                             for c in STEPS])
def test_a_step_is_drawn_as_its_command_draws_it(calculator, case, tmp_path):
    svg = humidgas.chart(step=case["step"]())
    assert f'<{case["line"]} class="process"' in svg
    path = tmp_path / "step.svg"
    run(calculator, [*case["args"], "--chart", str(path)])
    assert svg == path.read_text(encoding="utf-8")


def test_a_step_without_its_name_is_drawn_straight():
    step = humidgas.cool(humidgas.stream(t=30, rh=60), 10)
    assert '<polyline class="process"' in humidgas.chart(step=step)
    unnamed = {k: v for k, v in step.items() if k != "step"}
    assert '<line class="process"' in humidgas.chart(step=unnamed)
    with pytest.raises(ValueError, match="\"step\" is the step's name"):
        humidgas.chart(step={**step, "step": 3})
