#include "humidgas/vapours/internal/correlations.h"

#include <cmath>

#include "humidgas/core/internal/substance.h"

namespace humidgas::internal {
namespace {
// The solvent fits in mmHg convert at 13.596 / 100 kPa per mmHg (mercury's
// density 13.596 g/cm3), not the standard 0.133322; both directions use it.
double MmHgToKPa(double p_mmhg) { return p_mmhg * 13.596 / 100; }
double KPaToMmHg(double ps) { return ps * 100 / 13.596; }

double ClampedKelvin(double t, double lo, double hi) {
  const double T = t + 273.15;
  if (T < lo) return lo;
  if (T > hi) return hi;
  return T;  // a bound itself, or NaN, passes unchanged
}

// kcal per kmol to J per kg: 4185 J/kcal.
double FromKcalPerKmol(double value, double M) { return value / M * 4185; }
}  // namespace

double AntoinePressure(const AntoineFit& fit, double t) {
  const double e = fit.A - fit.B / (t + fit.C);
  return MmHgToKPa(std::pow(10.0, e));
}

double AntoineTemperature(const AntoineFit& fit, double ps) {
  const double L = CommonLog(KPaToMmHg(ps));
  return fit.B / (fit.A - L) - fit.C;
}

double SpecificHeat(const SinhSumHeat& fit, double M, double t) {
  const double T = ClampedKelvin(t, kHeatTmin, kHeatTmax);
  // Sums T + sinh, not the products of the DIPPR 107 form: kept as fitted.
  const double Q1 = fit.C / (T + std::sinh(fit.C / T));
  const double Q2 = fit.E / (T + std::sinh(fit.E / T));
  return M * (fit.A + fit.B * (Q1 * Q1) + fit.D * (Q2 * Q2)) / 1000;
}

double SpecificHeat(const Dippr107Heat& fit, double M, double t) {
  const double T = ClampedKelvin(t, kHeatTmin, kHeatTmax);
  const double r1 = fit.C / (T * std::sinh(fit.C / T));
  const double r2 = fit.E / (T * std::cosh(fit.E / T));
  return (fit.A + fit.B * (r1 * r1) + fit.D * (r2 * r2)) / M * 1000;
}

double SpecificHeat(const KcalPerKmol& fit, double M, double) {
  return FromKcalPerKmol(fit.value, M);
}

double SaturationPressure(const Dippr101Pressure& fit, double t) {
  const double T = ClampedKelvin(t, fit.Tmin, fit.Tmax);
  const double y = (fit.A - fit.B / T) - fit.C * std::log(T) + fit.D * (T * T);
  return std::exp(y) * fit.F;
}

double SaturationPressure(const PiecewiseMmHgPressure& fit, double t) {
  const double p_mmhg = t < fit.split ? std::exp(Polynomial(fit.low, t)) : Polynomial(fit.high, t);
  return MmHgToKPa(p_mmhg);
}

double SaturationTemperature(CGas& gas, const Window& window, double ps) {
  double lo = window.lo;
  double hi = window.hi;
  double T = (hi + lo) * 0.5;
  // Ends whatever ClPresSat answers: every pass moves one bound to the
  // midpoint (a NaN comparison moves lo), so the finite bracket halves until
  // it is under 0.1 K, after at most 13 evaluations on the wide window.
  for (;;) {
    const double pc = gas.ClPresSat(T - 273.15);
    if (std::fabs(pc - ps) < 0.01) return T - 273.15;
    if (ps < pc) {
      hi = T;
    } else {
      lo = T;
    }
    if (std::fabs(hi - lo) < 0.1) return T - 273.15;  // the last T, not the bracket's middle
    T = (hi + lo) * 0.5;
  }
}

double LatentHeat(const WeightTimesLatent& fit, double M) { return M * fit.k * 1000; }

double LatentHeat(const KcalPerKmol& fit, double M) { return FromKcalPerKmol(fit.value, M); }

double LatentHeat(const ConstantLatent& fit, double) { return fit.value; }

}  // namespace humidgas::internal
