#ifndef HUMIDGAS_VAPOURS_INTERNAL_CORRELATIONS_H_
#define HUMIDGAS_VAPOURS_INTERNAL_CORRELATIONS_H_

#include <cmath>

#include "humidgas/core/gas.h"

// The correlation forms of the solvents, each written once; a solvent names
// its coefficients in solvents.def. Temperatures t in °C, pressures in kPa,
// molecular weight M in kg/kmol (always the object's own PesoMolecolare()).
// The fits that convert to kelvin clamp T = t + 273.15 to their range, so
// beyond it they answer the value at the nearer bound.

namespace humidgas::internal {

/// Antoine constants: log10 of the pressure in mmHg is A - B / (t + C).
struct AntoineFit {
  double A, B, C;
};
/// Saturation pressure, kPa, at `t` °C.
double AntoinePressure(const AntoineFit& fit, double t);
/// Algebraic inverse of AntoinePressure: °C at `ps` kPa; -C at 0 kPa, NaN
/// below.
double AntoineTemperature(const AntoineFit& fit, double ps);

/// Specific heat A + B Q1^2 + D Q2^2, Qi = C / (T + sinh(C / T)) and
/// E / (T + sinh(E / T)), times M / 1000 (decalin, pentane).
struct SinhSumHeat {
  double A, B, C, D, E;
};
/// The DIPPR 107 form: (A + B (C / (T sinh(C / T)))^2 + D (E / (T cosh(E / T)))^2)
/// divided by M, times 1000 (heptane, toluene).
struct Dippr107Heat {
  double A, B, C, D, E;
};
/// A quantity given in kcal per kmol, turned into J per kg (isopropanol's
/// specific heat, per K, and latent heat).
struct KcalPerKmol {
  double value;
};
/// The range, K, to which the hyperbolic specific-heat forms clamp T.
inline constexpr double kHeatTmin = 200.0;
inline constexpr double kHeatTmax = 1500.0;
/// Specific heat, J/(kg K), at `t` °C of a solvent of molecular weight `M`.
double SpecificHeat(const SinhSumHeat& fit, double M, double t);
double SpecificHeat(const Dippr107Heat& fit, double M, double t);
double SpecificHeat(const KcalPerKmol& fit, double M, double t);

/// The DIPPR 101 form on T clamped to [Tmin, Tmax] K:
/// F exp(A - B / T - C ln T + D T^2), in kPa.
struct Dippr101Pressure {
  double Tmin, Tmax, A, B, C, D;
  double F;  ///< 1 where the fit is not scaled (x 1 is exact)
};
/// Two fits in mmHg, split at `split` °C and not clamped: exp of the
/// quadratic `low` below the split, the quintic `high` from it up (and for
/// NaN). The pieces do not meet at the split.
struct PiecewiseMmHgPressure {
  double split;
  double low[3];
  double high[6];
};
/// Saturation pressure, kPa, at `t` °C.
double SaturationPressure(const Dippr101Pressure& fit, double t);
double SaturationPressure(const PiecewiseMmHgPressure& fit, double t);

/// Bracket, in kelvin, that the saturation-temperature search starts from.
struct Window {
  double lo, hi;
};
inline constexpr Window kWideWindow{100.0, 550.0};
inline constexpr Window kNarrowWindow{241.0, 500.0};
/// Saturation temperature, °C, at `ps` kPa: bisection on gas.ClPresSat (the
/// object's own curve) within `window`, ending within 0.01 kPa or once the
/// bracket is narrower than 0.1 K, on the temperature last evaluated. A
/// pressure the curve never reaches ends at the window's end it heads for; a
/// NaN, from either side, moves the lower bound.
double SaturationTemperature(CGas& gas, const Window& window, double ps);

/// Latent heat 1000 ln(k) / M (decalin).
struct LogOverWeightLatent {
  double k;
};
/// Latent heat M k 1000 (pentane).
struct WeightTimesLatent {
  double k;
};
/// Latent heat log10(k) M 1000, log10 as ln(k) / ln(10) (toluene).
struct Log10TimesWeightLatent {
  double k;
};
/// A latent heat that is a constant, J/kg (heptane).
struct ConstantLatent {
  double value;
};
/// Latent heat of evaporation, J/kg, of a solvent of molecular weight `M`.
/// The common logarithm as the fits took it, a ratio of natural logarithms
/// (which may differ from std::log10 in the last bit).
inline double CommonLog(double x) { return std::log(x) / std::log(10.0); }

// Inline so that the logarithm of a constant folds at compile time.
inline double LatentHeat(const LogOverWeightLatent& fit, double M) {
  return 1000 * std::log(fit.k) / M;
}
double LatentHeat(const WeightTimesLatent& fit, double M);
inline double LatentHeat(const Log10TimesWeightLatent& fit, double M) {
  return CommonLog(fit.k) * M * 1000;
}
double LatentHeat(const KcalPerKmol& fit, double M);
double LatentHeat(const ConstantLatent& fit, double M);

}  // namespace humidgas::internal

#endif  // HUMIDGAS_VAPOURS_INTERNAL_CORRELATIONS_H_
