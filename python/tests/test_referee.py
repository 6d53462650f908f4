"""The referee across the interfaces: the same seeded random requests through
the calculator (state --format json), batch (jsonl), the Python module and
the web API (serve on 127.0.0.1, an ephemeral port) give the same numbers,
statuses, notes and refusal texts; batch reads back its own output in every
mode.

HUMIDGAS_REFEREE_CASES=N runs N requests (default 100), HUMIDGAS_REFEREE_SEED=S
another seed; a failure prints the seed and the command of each case."""

import csv
import io
import json
import math
import os
import random
import re
import subprocess
import urllib.error
import urllib.parse
import urllib.request
from typing import Any, Dict, Iterator, List, Optional, Tuple

import pytest

import humidgas

SEED = int(os.environ.get("HUMIDGAS_REFEREE_SEED", "20270104"))
CASES = int(os.environ.get("HUMIDGAS_REFEREE_CASES", "100"))
CARRIERS = ["air", "nitrogen", "argon", "hydrogen", "methane"]
SOLVENT_CARRIERS = ["air", "nitrogen", "argon"]
VAPOURS = ["water", "steam", "ethyl-acetate", "dimethylformamide", "methyl-acetate", "methanol",
           "ethanol", "acetone", "perchloroethylene", "dichloromethane", "xylene",
           "trichloroethylene", "decalin", "pentane", "heptane", "toluene", "isopropanol"]
INPUTS = ["rh", "x", "dew", "wet_bulb", "h", "v", "ppmv", "vol", "mg_m3", "mg_Nm3"]
# The state's key of each input, for a pair drawn from a forward state.
INPUT_KEYS = {"rh": "relative_humidity_percent", "x": "absolute_humidity_g_per_kg",
              "dew": "dew_point_C", "wet_bulb": "wet_bulb_temperature_C",
              "h": "enthalpy_J_per_kg", "v": "specific_volume_m3_per_kg",
              "ppmv": "vapour_mole_fraction_ppmv", "vol": "vapour_volume_percent",
              "mg_m3": "mass_concentration_mg_per_m3",
              "mg_Nm3": "mass_concentration_mg_per_Nm3_dry"}
OPTIONS = {"wet_bulb": "--wet-bulb", "mg_m3": "--mg-m3", "mg_Nm3": "--mg-Nm3"}
# Fields of a content that two of fix together.
CONTENT = {"x", "dew", "ppmv", "vol", "mg_Nm3"}


def pairs() -> List[Tuple[str, str]]:
    out = [(c, "water") for c in CARRIERS]
    out += [(c, v) for c in SOLVENT_CARRIERS for v in VAPOURS if v != "water"]
    return out


Request = Dict[str, Any]  # gas, vapour, p, and t and inputs by name


def requests() -> List[Request]:
    """Seeded random requests: with t and one input (edges among them: 0,
    100 %, below 0 °C, hot), and without t two inputs of a forward state."""
    rng = random.Random(SEED)
    out: List[Request] = []
    every = pairs()
    for i in range(CASES):
        gas, vapour = every[i % len(every)]
        p = 1.01325 if rng.random() < 0.5 else round(rng.uniform(0.5, 5), 6)
        t = rng.choice([rng.uniform(-20, 60), rng.uniform(-40, 0), rng.uniform(60, 200), 0.0])
        if i % 2 == 0:
            name = rng.choice(INPUTS)
            value = {"rh": rng.choice([0.0, 100.0, rng.uniform(0, 100)]),
                     "x": rng.choice([0.0, rng.uniform(0, 30)]),
                     "dew": t - rng.uniform(0, 20), "wet_bulb": t - rng.uniform(0, 10),
                     "h": rng.choice([0.0, rng.uniform(-20000, 150000)]),
                     "v": rng.uniform(0.5, 1.2), "ppmv": rng.choice([0.0, rng.uniform(0, 30000)]),
                     "vol": rng.uniform(0, 3), "mg_m3": rng.uniform(0, 20000),
                     "mg_Nm3": rng.uniform(0, 20000)}[name]
            if rng.random() < 0.15:  # a value refused, its text compared
                value = rng.choice([-5.0, 1e9, -1e9, 640791690.0, 1e-300])
            out.append({"gas": gas, "vapour": vapour, "p": p, "t": t, name: value})
        else:
            try:
                base = humidgas.state(gas, vapour, t=t, p=p, rh=rng.choice([0.0, 100.0, rng.uniform(1, 99)]))
            except ValueError:
                continue
            a, b = rng.sample(INPUTS, 2)
            va, vb = base[INPUT_KEYS[a]], base[INPUT_KEYS[b]]
            if rng.random() < 0.15:
                vb = rng.choice([640791690.0, -640791690.0, 1e12])
            if isinstance(va, float) and isinstance(vb, float) and math.isfinite(va) and math.isfinite(vb):
                out.append({"gas": gas, "vapour": vapour, "p": p, a: va, b: vb})
    return out


def option(name: str) -> str:
    return OPTIONS.get(name, "-t" if name == "t" else "-p" if name == "p" else "--" + name)


def command(r: Request) -> List[str]:
    args = ["state", "--gas", r["gas"], "--vapour", r["vapour"]]
    for k, v in r.items():
        if k not in ("gas", "vapour"):
            args += [option(k), repr(float(v))]
    return args + ["--format", "json"]


def shown(r: Request) -> str:
    return f"seed {SEED}: humidgas " + " ".join(command(r))


class Answer:
    """What one interface answered: the state's values (None where there is
    no number) with their reasons, the note keys, or the refusal's text."""

    def __init__(self, values: Optional[Dict[str, Optional[float]]] = None,
                 reasons: Optional[Dict[str, str]] = None, notes: Optional[List[str]] = None,
                 t: Optional[float] = None, error: Optional[str] = None) -> None:
        self.values = values or {}
        self.reasons = reasons or {}
        self.notes = sorted(notes or [])
        self.t = t
        self.error = error


def from_json(doc: Dict[str, Any]) -> Answer:
    if doc.get("error"):
        return Answer(error=doc["error"])
    state = doc["state"]
    values = {k: state.get(k) for k in humidgas.KEYS}
    reasons = {k: state[k + "_reason"] for k in humidgas.KEYS if state.get(k) is None and k + "_reason" in state}
    notes = [n["key"] if isinstance(n, dict) else n for n in doc.get("notes", [])]
    t = doc.get("inputs", {}).get("t_C")
    return Answer(values, reasons, notes, t)


def calculator_answer(calculator: str, r: Request) -> Answer:
    out = subprocess.run([calculator] + command(r), capture_output=True, text=True, timeout=60)
    if out.returncode != 0:
        return Answer(error=re.sub(r"^humidgas: ", "", out.stderr.strip().splitlines()[-1]))
    return from_json(json.loads(out.stdout))


def python_answer(r: Request) -> Answer:
    kwargs = {k: v for k, v in r.items() if k not in ("gas", "vapour")}
    try:
        s = humidgas.state(r["gas"], r["vapour"], **kwargs)
    except ValueError as e:
        return Answer(error=str(e))
    values: Dict[str, Optional[float]] = {}
    reasons: Dict[str, str] = {}
    reason_text = dict(humidgas.REASONS)
    for k in humidgas.KEYS:
        status = int(s[k + "_status"])
        values[k] = None if status != 0 else float(s[k])
        if status != 0:
            reasons[k] = reason_text[status]
    bits = int(s["notes"])
    notes = [key for i, key in dict(humidgas.NOTE_KEYS).items() if bits >> i & 1]
    return Answer(values, reasons, notes, float(s["t_C"]) if "t_C" in s else r.get("t"))


def batch_answers(calculator: str, rs: List[Request]) -> List[Answer]:
    """The requests as one CSV through batch --format jsonl: with t in one
    file, without in another (batch takes one kind a file)."""
    answers: Dict[int, Answer] = {}
    for with_t in (True, False):
        rows = [(i, r) for i, r in enumerate(rs) if ("t" in r) == with_t]
        if not rows:
            continue
        columns = ["gas", "vapour", "p"] + (["t"] if with_t else []) + INPUTS
        text = io.StringIO()
        w = csv.writer(text, lineterminator="\n")
        w.writerow(columns)
        for _, r in rows:
            w.writerow([repr(float(r[c])) if c in r and c not in ("gas", "vapour") else r.get(c, "")
                        for c in columns])
        out = subprocess.run([calculator, "batch", "--format", "jsonl"], input=text.getvalue(),
                             capture_output=True, text=True, timeout=120)
        lines = [json.loads(line) for line in out.stdout.splitlines() if line.strip()]
        assert len(lines) == len(rows), out.stderr
        for (i, _), doc in zip(rows, lines):
            answers[i] = from_json(doc)
    return [answers[i] for i in range(len(rs))]


class Server:
    def __init__(self, calculator: str) -> None:
        self.process = subprocess.Popen([calculator, "serve", "--port", "0"], stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, text=True)
        assert self.process.stdout is not None
        line = self.process.stdout.readline()
        m = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        assert m, line
        self.base = f"http://127.0.0.1:{m.group(1)}"

    def answer(self, r: Request) -> Answer:
        query = urllib.parse.urlencode({k: (repr(float(v)) if k not in ("gas", "vapour") else v)
                                        for k, v in r.items()})
        try:
            with urllib.request.urlopen(f"{self.base}/api/state?{query}", timeout=30) as f:
                return from_json(json.loads(f.read()))
        except urllib.error.HTTPError as e:
            return from_json(json.loads(e.read()))

    def stop(self) -> None:
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(timeout=10)


@pytest.fixture(scope="module")
def server(calculator: str) -> Iterator[Server]:
    s = Server(calculator)
    yield s
    s.stop()


def same_number(a: Optional[float], b: Optional[float]) -> bool:
    if a is None or b is None:
        return a is None and b is None
    return a == b or (math.isnan(a) and math.isnan(b))


FIELD = re.compile(r"^-{0,2}[A-Za-z_][A-Za-z0-9_-]*: ")
NUMBER = re.compile(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")


def refusal(text: Optional[str]) -> Optional[Tuple[Any, ...]]:
    """A refusal without the fields it names first, which each interface
    spells its own way (--wet-bulb:, wet_bulb:, --mg-Nm3:, mg_Nm3:, heat:
    inlet:), and with its numbers as numbers: a value is echoed as typed
    (-640791690.0) by one interface and as the library writes it
    (-640791690) by another. The words between must be the same."""
    if text is None:
        return None
    while FIELD.match(text):
        text = FIELD.sub("", text, count=1)
    words = NUMBER.split(text)
    numbers = [float(n) for n in NUMBER.findall(text)]
    return tuple(words), tuple(numbers)


def refused_as_statuses(a: Answer) -> bool:
    """An answer of Python's, which gives a bad input of a state as statuses
    (no vapour content, so nothing that depends on it) where the others
    refuse it."""
    return a.error is None and bool(a.values) and a.values.get("absolute_humidity_g_per_kg") is None


def differences(a: Answer, b: Answer) -> List[str]:
    if a.error is not None and refused_as_statuses(b):
        return []
    if a.error is not None or b.error is not None:
        if refusal(a.error) == refusal(b.error):
            return []
        return [f"refusal {a.error!r} against {b.error!r}"]
    out = []
    if a.t is not None and b.t is not None and a.t != b.t:
        out.append(f"t {a.t!r} against {b.t!r}")
    for k in humidgas.KEYS:
        if not same_number(a.values.get(k), b.values.get(k)):
            out.append(f"{k} {a.values.get(k)!r} against {b.values.get(k)!r}")
        elif a.reasons.get(k) != b.reasons.get(k):
            out.append(f"{k} reason {a.reasons.get(k)!r} against {b.reasons.get(k)!r}")
    if a.notes != b.notes:
        out.append(f"notes {a.notes} against {b.notes}")
    return out


def test_every_interface_gives_the_calculators_answer(calculator: str, server: Server) -> None:
    rs = requests()
    assert len(rs) > CASES // 3
    batch = batch_answers(calculator, rs)
    failures = []
    for r, from_batch in zip(rs, batch):
        reference = calculator_answer(calculator, r)
        for name, other in (("python", python_answer(r)), ("batch", from_batch),
                            ("web", server.answer(r))):
            diff = differences(reference, other)
            if diff:
                failures.append(f"{name} differs from the calculator for {shown(r)}: " + "; ".join(diff[:4]))
    by_interface = {n: sum(f.startswith(n) for f in failures) for n in ("python", "batch", "web")}
    assert not failures, (f"{len(failures)} of {3 * len(rs)} ({by_interface}):\n" +
                          "\n".join(failures[:12]))


def read_back(calculator: str, text: str, args: List[str]) -> Tuple[str, str]:
    out = subprocess.run([calculator, "batch"] + args, input=text, capture_output=True, text=True,
                         timeout=120)
    return out.stdout, out.stderr


@pytest.mark.parametrize("mode,header,args", [
    ("with t", "t,rh", []),
    ("without t", "h,rh", []),
    ("with t, some columns", "t,rh", ["--columns", "dew_point_C,absolute_humidity_g_per_kg"]),
    ("without t, some columns", "h,rh", ["--columns", "dew_point_C,absolute_humidity_g_per_kg"]),
])
def test_batch_reads_back_its_own_output(calculator: str, mode: str, header: str, args: List[str]) -> None:
    rng = random.Random(SEED)
    rows = []
    for _ in range(max(5, CASES // 4)):
        if header == "t,rh":
            rows.append(f"{rng.uniform(-20, 60)!r},{rng.uniform(0, 100)!r}")
        else:
            rows.append(f"{rng.uniform(10000, 80000)!r},{rng.uniform(5, 95)!r}")
    first, _ = read_back(calculator, header + "\n" + "\n".join(rows) + "\n", args)
    second, err = read_back(calculator, first, args)
    a = list(csv.DictReader(io.StringIO(first)))
    b = list(csv.DictReader(io.StringIO(second)))
    assert len(a) == len(b) == len(rows), err
    failures = []
    for i, (ra, rb) in enumerate(zip(a, b)):
        if rb.get("error"):
            failures.append(f"row {i + 1} ({rows[i]}) refused when read back: {rb['error']}")
            continue
        for k, v in ra.items():
            if k in rb and k not in ("error", "notes") and v != rb[k]:
                failures.append(f"row {i + 1} ({rows[i]}): {k} {v!r} read back as {rb[k]!r}")
                break
    assert not failures, (f"{mode}, seed {SEED}: printf '{header}\\n{rows[0]}\\n' | humidgas batch "
                          f"{' '.join(args)} | humidgas batch {' '.join(args)}\n" + "\n".join(failures[:8]))


def test_no_missing_number_is_written_as_a_number(calculator: str) -> None:
    # Batch's solve columns and state: a number that is missing is empty in
    # CSV and null in JSONL, never a huge finite stand-in that a JSON reader
    # takes as inf. The state found at -35 °C has no wet bulb (below the
    # class's search); a wet bulb of -40 °C is refused with its reason.
    h = humidgas.state(t=-35.0, rh=50.0)["enthalpy_J_per_kg"]
    for text in (f"h,rh\n{float(h)!r},50\n", "wet_bulb,rh\n-40,50\n"):
        shown_input = text.replace("\n", "\\n")
        out = subprocess.run([calculator, "batch"], input=text, capture_output=True, text=True,
                             timeout=60).stdout
        rows = list(csv.DictReader(io.StringIO(out)))
        assert len(rows) == 1, f"printf '{shown_input}' | humidgas batch: {out}"
        for k, v in rows[0].items():
            if v and re.fullmatch(r"[-+0-9.eE]+", v):
                assert math.isfinite(float(v)) and abs(float(v)) < 1e300, (
                    f"printf '{shown_input}' | humidgas batch: {k} = {v}")
        if text.startswith("h,"):
            assert rows[0]["wet_bulb_temperature_C"] == "" and rows[0]["t_C"], (
                f"printf '{shown_input}' | humidgas batch: {rows[0]}")
        jsonl = subprocess.run([calculator, "batch", "--format", "jsonl"], input=text,
                               capture_output=True, text=True, timeout=60).stdout
        doc = json.loads(jsonl, parse_constant=lambda c: pytest.fail(
            f"printf '{shown_input}' | humidgas batch --format jsonl: {c}"))
        if text.startswith("h,"):
            assert doc["state"]["wet_bulb_temperature_C"] is None, jsonl
            assert all(v is None or math.isfinite(v) for v in doc["solve"].values()
                       if isinstance(v, float)), jsonl


def test_compression_reports_at_least_the_isothermal_work(calculator: str) -> None:
    out = subprocess.run([calculator, "compress", "-t", "30", "--rh", "0", "--to-p", "8",
                          "--format", "json"], capture_output=True, text=True, timeout=60)
    assert out.returncode == 0, out.stderr
    doc = json.loads(out.stdout)
    found: List[Tuple[str, float]] = []

    def walk(node: Any, path: str) -> None:
        if isinstance(node, dict):
            for k, v in node.items():
                walk(v, f"{path}.{k}" if path else k)
        elif isinstance(node, (int, float)) and "work" in path.rsplit(".", 1)[-1]:
            found.append((path, float(node)))

    walk(doc, "")
    if not found:
        pytest.skip("compress reports no work")
    # Dry air, ideal gas: R T ln(p2/p1), J/kg, R = 8314.462618 / 28.966.
    least = 8314.462618 / 28.966 * 303.15 * math.log(8 / 1.01325)
    for path, value in found:
        per_kg = value * (1000 if "kJ" in path else 1)
        if "kW" in path or "per_kg" not in path.replace("kJ_per_kg", "per_kg"):
            continue
        assert abs(per_kg) >= least * (1 - 0.03), (
            f"humidgas compress -t 30 --rh 0 --to-p 8: {path} = {value}, the isothermal work is "
            f"{least / 1000:.4g} kJ/kg")


def batch_rows(calculator: str, text: str) -> List[Dict[str, str]]:
    out = subprocess.run([calculator, "batch"], input=text, capture_output=True, text=True, timeout=60)
    return list(csv.DictReader(io.StringIO(out.stdout)))


def not_given() -> int:
    return next(code for code, key in dict(humidgas.STATUS_KEYS).items() if key == "not_given")


@pytest.mark.parametrize("kwargs", [
    {"t": float("nan"), "rh": 50.0}, {"t": 20.0, "rh": float("nan")}, {"t": 20.0, "x": float("nan")},
])
def test_a_missing_reading_is_not_given_in_python(kwargs: Dict[str, Any]) -> None:
    s = humidgas.state(**kwargs)
    assert int(s["absolute_humidity_g_per_kg_status"]) == not_given(), (
        f"humidgas.state({kwargs}): status {dict(humidgas.STATUS_KEYS)[int(s['absolute_humidity_g_per_kg_status'])]}")


def test_pandas_na_is_a_missing_reading() -> None:
    pd = pytest.importorskip("pandas")
    try:
        s = humidgas.state(t=20.0, rh=pd.NA)
    except (TypeError, ValueError) as e:
        pytest.fail(f"humidgas.state(t=20.0, rh=pd.NA) refused: {e}")
    assert int(s["relative_humidity_percent_status"]) == not_given()


def test_a_missing_reading_is_not_given_in_batch(calculator: str) -> None:
    (row,) = batch_rows(calculator, "t,rh\n,50\n")
    text = " ".join(v for v in row.values() if v)
    assert "not given" in text or "not_given" in text, f"printf 't,rh\\n,50\\n' | humidgas batch: {text}"


def test_frame_reads_a_number_as_a_column_label() -> None:
    pd = pytest.importorskip("pandas")
    df = pd.DataFrame([[20.0, 50.0], [30.0, 40.0]])  # as read_csv(..., header=None) gives it
    try:
        out = humidgas.frame(df, t=0, rh=1)
    except (TypeError, ValueError):
        return  # refused: a number there is no label
    assert list(out["relative_humidity_percent"]) == [50.0, 40.0], (
        "frame(df, t=0, rh=1) on integer labels: rh " + str(list(out["relative_humidity_percent"])))


def x_of(calculator: str, header: str, row: str) -> Tuple[Optional[float], str]:
    rows = batch_rows(calculator, f"{header}\n{row}\n")
    if not rows:
        return None, "the file refused"
    (r,) = rows
    x = r.get("absolute_humidity_g_per_kg") or ""
    return (float(x) if x else None), r.get("error", "")


@pytest.mark.parametrize("header,row", [
    ("t,rh,p_kPa", "20,50,200"), ("t,rh,p_mbar", "20,50,2000"), ("t,rh,p_Pa", "20,50,200000"),
    ("t,rh,p_psia", "20,50,29.00754"), ("t_F,rh", "68,50"),
])
def test_batch_reads_a_column_in_its_unit_or_refuses_it(calculator: str, header: str, row: str) -> None:
    at_2_bar, _ = x_of(calculator, "t,rh,p", "20,50,2")
    x, error = x_of(calculator, header, row)
    if error:
        return
    expected = at_2_bar if header.startswith("t,rh,p") else x_of(calculator, "t,rh", "20,50")[0]
    assert x is not None and expected is not None and abs(x - expected) <= 1e-3 * expected, (
        f"printf '{header}\\n{row}\\n' | humidgas batch: x {x} g/kg, {expected} where the column is read")


def test_batch_refuses_a_row_shorter_than_its_header(calculator: str) -> None:
    (r,) = batch_rows(calculator, "t,rh,p\n20,50\n")
    assert r.get("error"), "printf 't,rh,p\\n20,50\\n' | humidgas batch: a short row computed"


def step_requests() -> List[Dict[str, Any]]:
    """Seeded random steps of every kind but mix over every pair: the inlet,
    the command's options by name, and the Python call that asks the same."""
    rng = random.Random(SEED + 1)
    every = pairs()
    out = []
    for i in range(max(10, CASES // 2)):
        gas, vapour = every[i % len(every)]
        t = rng.uniform(-10, 60)
        inlet: Dict[str, Any] = {"gas": gas, "vapour": vapour, "t": t, "rh": rng.uniform(5, 95),
                 "p": rng.choice([1.01325, rng.uniform(0.8, 4)])}
        kind = ["heat", "cool", "coil", "saturate", "compress", "humidify"][i % 6]
        if kind == "heat":
            step, options = "heat", {"to": t + rng.uniform(1, 50)}
        elif kind == "cool":
            step, options = "cool", {"to": t - rng.uniform(1, 40)}
        elif kind == "coil":
            step, options = "cool", {"to": t - rng.uniform(1, 15), "to_rh": rng.uniform(60, 99)}
        elif kind == "saturate":
            step, options = "saturate", {"to_rh": rng.uniform(inlet["rh"], 100)}
        elif kind == "compress":
            step, options = "compress", {"to_p": rng.uniform(0.5, 9)}
        else:
            step, options = "humidify", {"to_rh": rng.uniform(inlet["rh"], 95), "steam": rng.uniform(1, 5)}
        out.append({"step": step, "inlet": inlet, "options": options})
    return out


def step_command(s: Dict[str, Any]) -> List[str]:
    args = [s["step"], "--gas", s["inlet"]["gas"], "--vapour", s["inlet"]["vapour"]]
    for k in ("t", "rh", "p"):
        args += [option(k), repr(s["inlet"][k])]
    for k, v in s["options"].items():
        args += ["--" + k.replace("_", "-"), repr(v)]
    return args + ["--flow", "1000kg/h", "--format", "json"]


def python_step(s: Dict[str, Any]) -> Dict[str, Any]:
    i = s["inlet"]
    o = s["options"]
    try:
        inlet = humidgas.stream(i["gas"], i["vapour"], t=i["t"], p=i["p"], rh=i["rh"], flow=1000.0)
        if s["step"] == "heat":
            return humidgas.heat(inlet, o["to"])
        if s["step"] == "cool":
            return humidgas.cool(inlet, o["to"], rh=o.get("to_rh"))
        if s["step"] == "saturate":
            return humidgas.saturate(inlet, rh=o["to_rh"])
        if s["step"] == "compress":
            return humidgas.compress(inlet, o["to_p"])
        return humidgas.humidify(inlet, rh=o["to_rh"], steam=o["steam"])
    except ValueError as e:
        return {"error": str(e)}


def first_difference(a: Any, b: Any, path: str = "") -> Optional[str]:
    """Where two answers first differ; a missing number (None, NaN) matches
    another, a number matches only the same number."""
    if isinstance(a, dict) and isinstance(b, dict):
        for k in sorted(set(a) | set(b)):
            if k not in a or k not in b:
                return f"{path}.{k}: only in {'the first' if k in a else 'the second'}"
            d = first_difference(a[k], b[k], f"{path}.{k}")
            if d:
                return d
        return None
    if isinstance(a, list) and isinstance(b, list):
        if len(a) != len(b):
            return f"{path}: {len(a)} items against {len(b)}"
        for n, (x, y) in enumerate(zip(a, b)):
            d = first_difference(x, y, f"{path}[{n}]")
            if d:
                return d
        return None
    missing = (lambda v: v is None or (isinstance(v, float) and math.isnan(v)))
    if missing(a) and missing(b):
        return None
    if isinstance(a, (int, float)) and isinstance(b, (int, float)) and not isinstance(a, bool):
        return None if float(a) == float(b) else f"{path}: {a!r} against {b!r}"
    return None if a == b else f"{path}: {a!r} against {b!r}"


def test_every_interface_gives_the_calculators_step(calculator: str, server: Server) -> None:
    failures = []
    steps = step_requests()
    for s in steps:
        args = step_command(s)
        shown_step = f"seed {SEED}: humidgas " + " ".join(args)
        out = subprocess.run([calculator] + args, capture_output=True, text=True, timeout=60)
        if out.returncode != 0:
            reference: Dict[str, Any] = {"error": re.sub(r"^humidgas: ", "", out.stderr.strip().splitlines()[-1])}
        else:
            reference = json.loads(out.stdout)
        query = {**{k: (repr(v) if not isinstance(v, str) else v) for k, v in s["inlet"].items()},
                 **{k: repr(v) for k, v in s["options"].items()}, "flow": "1000kg/h"}
        url = f"{server.base}/api/process/{s['step']}?{urllib.parse.urlencode(query)}"
        try:
            with urllib.request.urlopen(url, timeout=30) as f:
                web = json.loads(f.read())
        except urllib.error.HTTPError as e:
            web = json.loads(e.read())
        for name, other in (("web", web), ("python", python_step(s))):
            if "error" in reference or "error" in other:
                if refusal(reference.get("error")) != refusal(other.get("error")):
                    failures.append(f"{name}: {shown_step}: refusal {reference.get('error')!r} "
                                    f"against {other.get('error')!r}")
                continue
            d = first_difference(reference, other)
            if d:
                failures.append(f"{name}: {shown_step}: {d}")
    assert not failures, f"{len(failures)} of {2 * len(steps)}:\n" + "\n".join(failures[:10])
