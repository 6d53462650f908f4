// Dew point, the psychrometer equation and the wet-bulb search of CGas.
#include <cmath>

#include "humidgas/core/gas.h"
#include "humidgas/core/internal/water_curve.h"
#include "humidgas/psychro/internal/bisection.h"

using humidgas::internal::BisectionStalled;
using humidgas::internal::Bracket;
using humidgas::kNoDewPoint;
using humidgas::kNoPhysicalState;
using humidgas::kNotAvailable;

double CGas::ClTRug(double t, double h, double p) {
  const double cp = CaloreSpecifico(t, 0, p);
  const double xk = (h - cp * t) / (4185 * (595 + 0.46 * t));
  const double r = ClRappPesi();
  const double P = 1000 * 100 * p * xk / (r + xk);  // vapour partial pressure, Pa
  if (P < 1e-05) return kNoDewPoint;
  // Water's inverse curve directly, not the ClTempSat hook: every class but
  // the mixture answers its dew point as water.
  const double td = humidgas::internal::WaterSaturationTemperatureFromPa(P);
  // A saturated state returns its own temperature while the inverse curve
  // stays within 1e-3 K of the forward one (up to about 58 °C).
  if (std::fabs(td - t) < 0.001) return t;
  return td;
}

double CGas::ClTRug1(double t, double ur, double p) {
  const double x = ClUmAss(t, ur, p);
  const double h = ClEntalpia1(t, x / 1000, p);
  return ClTRug(t, h, p);
}

double CGas::ClUmSpec(double tw, double t, double p) {
  const double ps = ClPresSat(tw);
  if (100 * p < ps) return kNoPhysicalState;
  const double r = ClRappPesi();
  const double xs = r * ps / (100 * p - ps);  // saturation humidity at tw, kg/kg
  // Psychrometer constants of water in air, kJ/kg and kJ/(kg K), for every
  // carrier and vapour.
  return 1000 * (xs * (2501 - 2.364 * tw) - 1.006 * (t - tw)) / (2501 + 1.83 * t - 4.195 * tw);
}

double CGas::ClTBulboUmido(double t, double ur, double p) {
  if (ur == 0) return 0;
  const double x = ClUmAss(t, ur, p);
  if (x == kNotAvailable) return kNotAvailable;
  double lo = -30;
  double hi = t;
  double m = (lo + hi) / 2;
  double W = ClUmSpec(m, t, p);
  if (std::fabs(W - x) < 0.001) return m;
  for (;;) {
    if (lo == hi) return m;
    const Bracket before{lo, hi};
    // No physical state: the pressure is below the saturation pressure at m,
    // so the wet bulb lies lower.
    if (x < W || W == kNoPhysicalState) {
      hi = m;
    } else {
      lo = m;
    }
    if (BisectionStalled(m, before, lo, hi)) return m;
    m = (lo + hi) / 2;
    W = ClUmSpec(m, t, p);
    if (std::fabs(W - x) < 0.001) return m;
  }
}
