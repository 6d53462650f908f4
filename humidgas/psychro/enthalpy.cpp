// Enthalpy of a moist gas and the solvers that invert it. ClEntalpia1 is the
// one place the enthalpy formula lives; everything else reaches it through
// the virtual table.
#include <cmath>

#include "humidgas/core/gas.h"
#include "humidgas/psychro/internal/bisection.h"

using humidgas::internal::BisectionStalled;
using humidgas::internal::Bracket;

// The vapour term is water's: latent heat 595 kcal/kg and specific heat
// 0.46 kcal/(kg K), at 4185 J/kcal.

double CGas::ClEntalpia1(double t, double xk, double p) {
  const double cp = CaloreSpecifico(t, 0, p);
  return cp * t + 4185 * xk * (595 + 0.46 * t);
}

double CGas::ClEntalpia(double t, double ur, double p) {
  const double x = ClUmAss(t, ur, p);
  return ClEntalpia1(t, x / 1000, p);
}

double CGas::ClEntalpia2(double t, double td, double p) {
  const double psDew = ClPresSat(td);
  const double ur = 100 * psDew / ClPresSat(t);
  const double x = ClUmAss(t, ur, p);
  return ClEntalpia1(t, x / 1000, p);
}

double CGas::ClUm(double h, double t, double p) {
  if (h == 0) return 0;
  const double cp = CaloreSpecifico(t, 0, p);
  const double xk = (h - cp * t) / (4185 * (595 + 0.46 * t));
  const double r = ClRappPesi();
  const double pv = 100 * p * xk / (r + xk);
  const double ps = ClPresSat(t);
  return 100 * pv / ps;
}

double CGas::ClTEntUm(double h, double ur, double tlo, double thi, double p) {
  for (;;) {
    const double m = (tlo + thi) / 2;
    const double H = ClEntalpia1(m, ClUmAss(m, ur, p) / 1000, p);
    if (std::fabs(H - h) < 50) return m;
    if (std::fabs(thi - tlo) < 0.001) return m;
    const Bracket before{tlo, thi};
    if (h < H) {
      thi = m;
    } else {
      tlo = m;
    }
    if (BisectionStalled(m, before, tlo, thi)) return m;
  }
}

double CGas::ClTEnt(double h, double t1, double t2, double x1, double x2, double p) {
  double lo = -60;
  double hi = t1 <= t2 ? t2 + 30 : t1 + 30;
  for (;;) {
    const double m = (lo + hi) / 2;
    const double xm = (x1 + (m - t1) * (x2 - x1) / (t2 - t1)) / 1000;
    const double ps = ClPresSat(m);
    const double r = ClRappPesi();
    const double pv = 100 * p * xm / (r + xm);
    double ur = 100 * pv / ps;
    if (ur < 0) {
      // Negative line humidity: only lo moves, and the bracket-width test is
      // skipped on purpose; the stall test is what ends this path.
      const Bracket before{lo, hi};
      lo = m;
      if (BisectionStalled(m, before, lo, hi)) return m;
      continue;
    }
    if (ur > 100) ur = 100;  // above saturation counts as saturated gas
    const double H = ClEntalpia1(m, ClUmAss(m, ur, p) / 1000, p);
    if (std::fabs(H - h) < 5) return m;
    if (std::fabs(hi - lo) < 1e-05) return m;
    const Bracket before{lo, hi};
    // A sentinel enthalpy of -999 (no physical state) counts as lying above
    // the target.
    if (h < H || H == humidgas::kNoPhysicalState) {
      hi = m;
    } else {
      lo = m;
    }
    if (BisectionStalled(m, before, lo, hi)) return m;
  }
}
