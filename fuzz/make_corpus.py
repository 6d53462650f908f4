#!/usr/bin/env python3
"""Writes the seed corpus of humidgas_fuzz into fuzz/corpus/.

Each seed is a short, physically sensible session in the target's input
layout (see the top of humidgas_fuzz.cpp); libFuzzer mutates from there
towards the odd corners. The component numbers and codes are read from the
substance table the target expands, the operation numbers from
humidgas_fuzz.cpp itself, so the seeds follow both.

Run: python3 fuzz/make_corpus.py
"""
import math
import pathlib
import re
import struct

HERE = pathlib.Path(__file__).resolve().parent
SOURCE = (HERE / "humidgas_fuzz.cpp").read_text()
TABLE = (HERE.parent / "humidgas" / "data" / "substances.def").read_text()

# HUMIDGAS_SUBSTANCE(class, exports, role, own, code, description number, ...)
ROWS = re.findall(r"^HUMIDGAS_SUBSTANCE\((\w+), \w+, \w+, (true|false), (\d+), (\d+),",
                  TABLE, re.M)
# Each class of the table once (water's own rows are the carriers'), then the
# two the target adds.
KINDS = [cls for cls, own, _, _ in ROWS if own == "false"] + ["CGenGas", "CMiscela"]
OPS_MACRO = re.search(r"#define HUMIDGAS_FUZZ_OPS\(X\)(.*?)\n\n", SOURCE, re.S).group(1)
OPS = re.findall(r"X\((\w+)\)", OPS_MACRO)
KIND = {name: i for i, name in enumerate(KINDS)}
OP = {name: i for i, name in enumerate(OPS)}

NAN = float("nan")
INF = math.inf


def d(x):
    return struct.pack("<d", x)


def i32(x):
    return struct.pack("<i", x)


def op(name, *args):
    out = bytes([OP[name]])
    for a in args:
        out += a if isinstance(a, bytes) else d(a)
    return out


def record(cp, rho, mu, k, name="gas", ident=7):
    out = i32(ident) + bytes([len(name)])
    for ch in name:
        out += i32(ord(ch))
    for x in (cp, rho, mu, k, 500, -99, 0.2, 3, 3, 0.5):
        out += d(x)
    return out


CODES = [int(code) for _, _, code, _ in ROWS if code != "0"]


def addition(code, amount):
    """A known code by its index (selector below 0xC0), any other raw."""
    if code in CODES:
        return bytes([CODES.index(code)]) + d(amount)
    return bytes([0xC0]) + i32(code) + d(amount)


def tour(args):
    """Every operation once, with the same kind of arguments."""
    t, ur, p = args
    return b"".join([
        op("PesoMolecolare"),
        op("Conducivita", t),
        op("CaloreSpecifico", t, ur, p),
        op("Densita", t, ur, p),
        op("Viscosita", t, ur),
        op("ClEntalpia1", t, 0.007, p),
        op("ClPresSat", t),
        op("ClTempSat", 2.3),
        op("ClUmAss", t, ur, p),
        op("ClTRug", t, 40000.0, p),
        op("CaloreLatenteEvap"),
        op("ClUm", 38787.6, t, p),
        op("TempBoll"),
        op("ClRappPesi"),
        op("Proprieta", t, ur, p),
        op("ClEntalpia", t, ur, p),
        op("ClEntalpia2", t, 10.0, p),
        op("ClTRug1", t, ur, p),
        op("ClUmSpec", 13.76, t, p),
        op("ClUmRel", t, 7.38, p),
        op("ClTEnt", 38787.6, 10.0, 30.0, 7.38, 7.38, p),
        op("ClTEntUm", 38787.6, ur, 0.0, 50.0, p),
        op("ClTBulboUmido", t, ur, p),
        op("DryState", t, p, b"\x00"),
        op("ClTRug1", t, 0.0, p),
        op("CopyAndAssign", b"\x00"),
        op("PesoMolecolare"),
    ])


def mixture(additions, extra=b""):
    head = bytes([KIND["CMiscela"], len(additions)])
    return head + b"".join(addition(c, a) for c, a in additions) + extra


MIXTURE_OPS = b"".join([
    op("GetComponentIDDescr", i32(-1)),
    op("GetComponentIDDescr", i32(0)),
    op("GetComponentName", i32(1)),
    op("GetComponentIDDescr", i32(5)),
    op("ClPesoTotale"),
    op("ClMoliTotali"),
    op("CalcolaFrazioniMolari"),
])


def seeds():
    physical = (20.0, 50.0, 1.01325)
    for name in KINDS:
        if name == "CMiscela":
            continue
        head = bytes([KIND[name]])
        if name == "CGenGas":
            head += b"\x01" + record(1000.0, 1.2, 1.8e-5, 0.025)
        yield f"tour-{name}", head + tour(physical)

    yield "tour-CGas-cold-high-pressure", bytes([KIND["CGas"]]) + tour((-40.0, 100.0, 8.0))
    yield "tour-CAzoto-supersaturated", bytes([KIND["CAzoto"]]) + tour((30.0, 100.05, 1.0))
    yield "tour-CGas-odd", bytes([KIND["CGas"]]) + tour((NAN, INF, -0.0))
    yield "tour-CGas-huge", bytes([KIND["CGas"]]) + tour((1e308, 5e-324, -1e308))
    yield "CGenGas-default-then-record", bytes([KIND["CGenGas"], 0]) + tour(physical) + op(
        "SetProperty", record(NAN, -INF, 0.0, 1e-310, name="", ident=-1)) + tour(physical)

    # Corners of the solvers that only exact values reach (libFuzzer's
    # comparison tracing sees integers, not doubles): a wet bulb found at the
    # first midpoint, a wet-bulb bracket that starts closed, and a sentinel
    # enthalpy of -999 met in the humidity-line search (a user gas with cp -999
    # has H = cp at the first midpoint, 1 °C).
    yield "wet-bulb-first-midpoint", bytes([KIND["CGas"]]) + op(
        "ClTBulboUmido", 100.0, 1.5264224052794146, 1.0) + op("ClTBulboUmido", -30.0, 50.0, 1.0)
    yield "line-search-sentinel-enthalpy", bytes([KIND["CGenGas"], 1]) + record(
        -999.0, 1.2, 1.8e-5, 0.025) + op("ClTEnt", 0.0, 10.0, 32.0, 5.0, 5.0, 1.0)

    for name in ("CDecalin", "CPentano", "CEptano", "CToluene", "CIsoPropanolo"):
        yield f"window-{name}", bytes([KIND[name]]) + b"".join(
            op("ClTempSat", ps) for ps in (101.325, 0.0, 1e9, -5.0, NAN, 5e-324, 0.0105))

    pairs = [(2, 105), (1, 106), (106, 1), (2, 111), (8, 115), (1, 112), (2, 113), (8, 114),
             (1, 100), (2, 107), (8, 110)]
    for carrier, vapour in pairs:
        yield f"mixture-{carrier}-{vapour}", mixture(
            [(carrier, 1.0), (vapour, 0.01)], tour(physical) + MIXTURE_OPS)
    yield "mixture-empty", mixture([], tour(physical) + MIXTURE_OPS)
    yield "mixture-carrier-only", mixture([(2, 1.0)], tour(physical) + MIXTURE_OPS)
    yield "mixture-unknown-codes", mixture(
        [(3, 10.0), (0, 1.0), (116, 1.0), (1, 29.8), (-7, 1.0), (106, 18.0)],
        op("AddComponent", addition(99, 1.0)) + op("AddComponent", addition(105, 2.0))
        + MIXTURE_OPS + op("ClTRug1", 20.0, 0.0, 1.0))
    yield "mixture-six", mixture(
        [(1, 1.0), (106, 1.0), (105, 1.0), (2, 1.0), (8, 1.0), (111, 1.0), (115, 1.0)],
        op("GetComponentIDDescr", i32(5)) + op("GetComponentIDDescr", i32(6))
        + op("GetComponentName", i32(7)) + op("ClTRug1", 20.0, 50.0, 1.0))
    yield "mixture-zero-amounts", mixture([(2, 0.0), (105, 0.0)], tour(physical))
    yield "mixture-tiny-and-huge", mixture(
        [(2, 5e-324), (105, 1e308), (106, 1e308), (1, -1.0)], MIXTURE_OPS + tour(physical))
    yield "mixture-air-as-vapour", mixture([(2, 1.0), (1, 0.5)], tour((0.0984, 50.0, 1.0)))


def main():
    out = HERE / "corpus"
    out.mkdir(exist_ok=True)
    for old in out.iterdir():
        old.unlink()
    for name, data in seeds():
        (out / name).write_bytes(data)


if __name__ == "__main__":
    main()
