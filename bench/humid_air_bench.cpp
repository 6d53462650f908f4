// Every public operation of humid air (CGas), reached through a CGas* as a
// host reaches it.

#include "bench/harness.h"

namespace humidgas::bench {
namespace {

// Arguments of ClTEntUm: the enthalpy sought, the relative humidity, the
// bracket and the pressure.
struct FixedHumidity {
  double h;
  double ur;
  double tlo;
  double thi;
  double p;
};

// Arguments of ClTEnt: two streams mixed adiabatically in equal dry masses,
// so the mixture lies on the straight line between them at their mean
// enthalpy.
struct Line {
  double h;
  double t1;
  double t2;
  double x1;
  double x2;
  double p;
};

// A temperature ClTEnt tried on a line.
struct LineVisit {
  double a;
  Line line;
};

// One step of ClTEnt's search at temperature m, through the same hooks in
// the same order: the humidity of the line, cut at saturation, and the
// enthalpy there (or the negative relative humidity, where the search only
// raises its lower bound).
double LineEnthalpy(CGas* gas, double m, const Line& l) {
  const double xm = (l.x1 + (m - l.t1) * (l.x2 - l.x1) / (l.t2 - l.t1)) / 1000;
  const double ps = gas->ClPresSat(m);
  const double r = gas->ClRappPesi();
  const double pv = 100 * l.p * xm / (r + xm);
  double ur = 100 * pv / ps;
  if (ur < 0) return ur;
  if (ur > 100) ur = 100;
  return gas->ClEntalpia1(m, gas->ClUmAss(m, ur, l.p) / 1000, l.p);
}

}  // namespace

void RegisterHumidAir() {
  CGas* air = Keep(std::make_unique<CGas>());
  const std::vector<State> states = MakeStates(*air);
  const Floor exp1 = Libm({{"floor/exp", 1}});

  // Inputs that belong to each state: its humidity, enthalpy, dew point,
  // wet bulb and saturation pressure.
  std::vector<Args3> withXk, withH, withX, withTd, withTw;
  std::vector<double> temps, pressures;
  for (const State& s : states) {
    const double x = air->ClUmAss(s.t, s.ur, s.p);
    const double h = air->ClEntalpia(s.t, s.ur, s.p);
    withXk.push_back({s.t, x / 1000, s.p});
    withX.push_back({s.t, x, s.p});
    withH.push_back({s.t, h, s.p});
    withTd.push_back({s.t, air->ClTRug1(s.t, s.ur, s.p), s.p});
    withTw.push_back({air->ClTBulboUmido(s.t, s.ur, s.p), s.t, s.p});
    temps.push_back(s.t);
    pressures.push_back(air->ClPresSat(s.t));
  }

  RegisterOver("CGas/construct+destroy", NoLibm(), temps, [](double) {
    CGas gas;
    benchmark::DoNotOptimize(gas);
    return gas.m_IDDescr;
  });
  RegisterOver("CGas/copy+destroy", NoLibm(), temps, [air](double) {
    CGas gas(*air);
    benchmark::DoNotOptimize(gas);
    return gas.m_IDDescr;
  });
  CGas* target = Keep(std::make_unique<CGas>());
  RegisterOver("CGas/assign", NoLibm(), temps, [air, target](double) {
    *target = *air;
    return target->m_IDDescr;
  });

  RegisterOver("CGas/PesoMolecolare", NoLibm(), temps,
               [air](double) { return air->PesoMolecolare(); });
  RegisterOver("CGas/Conducivita", NoLibm(), temps,
               [air](double t) { return air->Conducivita(t); });
  RegisterOver("CGas/CaloreSpecifico", exp1, states,
               [air](const State& s) { return air->CaloreSpecifico(s.t, s.ur, s.p); });
  RegisterOver("CGas/Densita", exp1, states,
               [air](const State& s) { return air->Densita(s.t, s.ur, s.p); });
  RegisterOver("CGas/Viscosita", NoLibm(), states,
               [air](const State& s) { return air->Viscosita(s.t, s.ur); });
  RegisterOver("CGas/ClEntalpia1", NoLibm(), withXk,
               [air](const Args3& a) { return air->ClEntalpia1(a.a, a.b, a.c); });
  RegisterOver("CGas/ClPresSat", exp1, temps, [air](double t) { return air->ClPresSat(t); });
  RegisterOver("CGas/ClTempSat", NoLibm(), pressures,
               [air](double ps) { return air->ClTempSat(ps); });
  RegisterOver("CGas/ClUmAss", exp1, states,
               [air](const State& s) { return air->ClUmAss(s.t, s.ur, s.p); });
  RegisterOver("CGas/ClTRug", Libm({{"floor/log", 1}}), withH,
               [air](const Args3& a) { return air->ClTRug(a.a, a.b, a.c); });
  RegisterOver("CGas/CaloreLatenteEvap", NoLibm(), temps,
               [air](double) { return air->CaloreLatenteEvap(); });
  RegisterOver("CGas/ClUm", exp1, withH,
               [air](const Args3& a) { return air->ClUm(a.b, a.a, a.c); });
  RegisterOver("CGas/TempBoll", NoLibm(), temps, [air](double) { return air->TempBoll(); });
  RegisterOver("CGas/ClRappPesi", NoLibm(), temps, [air](double) { return air->ClRappPesi(); });
  RegisterOver("CGas/Proprieta", MayAllocate(Libm({{"floor/exp", 2}})), states,
               [air](const State& s) { return air->Proprieta(s.t, s.ur, s.p); });

  RegisterOver("CGas/ClEntalpia", exp1, states,
               [air](const State& s) { return air->ClEntalpia(s.t, s.ur, s.p); });
  RegisterOver("CGas/ClEntalpia2", Libm({{"floor/exp", 3}}), withTd,
               [air](const Args3& a) { return air->ClEntalpia2(a.a, a.b, a.c); });
  RegisterOver("CGas/ClTRug1", Libm({{"floor/exp", 1}, {"floor/log", 1}}), states,
               [air](const State& s) { return air->ClTRug1(s.t, s.ur, s.p); });
  RegisterOver("CGas/ClUmSpec", exp1, withTw,
               [air](const Args3& a) { return air->ClUmSpec(a.a, a.b, a.c); });
  RegisterOver("CGas/ClUmRel", exp1, withX,
               [air](const Args3& a) { return air->ClUmRel(a.a, a.b, a.c); });

  // The solvers, each with the evaluations it makes counted on a counting
  // object over the same states, and one evaluation timed at the points the
  // search visits.
  Counting<CGas> counting;
  RegisterWetBulb("CGas", air, counting, states, exp1);

  std::vector<FixedHumidity> fixedHumidity;
  std::vector<Args3> enthalpyVisits;  // (temperature tried, ur, p)
  std::vector<std::size_t> entUmCounts;
  for (const State& s : states) {
    const FixedHumidity f{air->ClEntalpia(s.t, s.ur, s.p), s.ur, -30, 160, s.p};
    fixedHumidity.push_back(f);
    counting.Clear();
    CheckSameBits("ClTEntUm", counting.ClTEntUm(f.h, f.ur, f.tlo, f.thi, f.p),
                  air->ClTEntUm(f.h, f.ur, f.tlo, f.thi, f.p));
    for (double m : counting.enthalpy) enthalpyVisits.push_back({m, f.ur, f.p});
    entUmCounts.push_back(counting.enthalpy.size());
  }
  RegisterSolver(
      "CGas/ClTEntUm", "CGas/ClEntalpia@ClTEntUm", fixedHumidity, entUmCounts,
      [air](const FixedHumidity& f) { return air->ClTEntUm(f.h, f.ur, f.tlo, f.thi, f.p); });
  RegisterEvaluation("CGas/ClEntalpia@ClTEntUm", exp1, enthalpyVisits,
                     [air](const Args3& v, double m) { return air->ClEntalpia(m, v.b, v.c); });

  std::vector<Line> lines;
  std::vector<LineVisit> lineVisits;
  std::vector<std::size_t> entCounts;
  for (const State& s : states) {
    Line l{0, s.t, s.t + 30, air->ClUmAss(s.t, s.ur, s.p), 0, s.p};
    l.x2 = l.x1 / 2;  // warmer, drier second stream
    l.h = (air->ClEntalpia1(l.t1, l.x1 / 1000, l.p) + air->ClEntalpia1(l.t2, l.x2 / 1000, l.p)) / 2;
    lines.push_back(l);
    counting.Clear();
    CheckSameBits("ClTEnt", counting.ClTEnt(l.h, l.t1, l.t2, l.x1, l.x2, l.p),
                  air->ClTEnt(l.h, l.t1, l.t2, l.x1, l.x2, l.p));
    for (double m : counting.presSat) lineVisits.push_back({m, l});
    entCounts.push_back(counting.presSat.size());
  }
  RegisterSolver("CGas/ClTEnt", "CGas/LineEnthalpy@ClTEnt", lines, entCounts,
                 [air](const Line& l) { return air->ClTEnt(l.h, l.t1, l.t2, l.x1, l.x2, l.p); });
  RegisterEvaluation("CGas/LineEnthalpy@ClTEnt", Libm({{"floor/exp", 2}}), lineVisits,
                     [air](const LineVisit& v, double m) { return LineEnthalpy(air, m, v.line); });
}

}  // namespace humidgas::bench
