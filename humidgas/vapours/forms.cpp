/*
 * Evaluates the vapour correlations held in variants: saturation pressure, latent heat and
 * specific heat. A public call dispatches on the alternative held, and the form's range and
 * constants are checked before its formula counts. Saturation curves have their range checked
 * once, before dispatch, while the heat forms check theirs themselves. The saturation temperature
 * has no formula of its own: it is a root search over the pressure function, so both directions
 * refuse the same curves.
 */
#include "humidgas/vapours/forms.h"

#include <cmath>
#include <initializer_list>

#include "humidgas/api/internal/root.h"

namespace humidgas::internal::forms {
namespace {

bool AllFinite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// The bounds may be equal, leaving a single temperature. Requiring lo > 0 keeps an accepted t_K
// positive, which the later logarithms and divisions by t_K rely on.
bool ValidRange(const RangeK& r) { return AllFinite({r.lo, r.hi}) && r.lo > 0 && r.lo <= r.hi; }

// A NaN temperature fails both comparisons, so it needs no test of its own.
bool Within(const RangeK& r, double t_K) { return ValidRange(r) && t_K >= r.lo && t_K <= r.hi; }

double PaPer(PressureUnit unit) {
  switch (unit) {
    case PressureUnit::kMmHg: return kPaPerMmHg;
    case PressureUnit::kKPa: return 1e3;
    case PressureUnit::kBar: return 1e5;
    case PressureUnit::kPa: return 1;
  }
  // Reached only by a value that is no enumerator; NAN spoils the product and Finite then answers
  // none.
  return NAN;
}

std::optional<double> Finite(double v) {
  if (std::isfinite(v)) return v;
  return std::nullopt;
}

std::optional<double> Pressure(const Antoine& f, double t_K) {
  if (!AllFinite({f.a, f.b, f.c})) return std::nullopt;
  // Only the temperature is converted, since c belongs to the fit's own scale. With a = 8.07131, b
  // = 1730.63, c = 233.426 in mmHg and °C, 373.15 K becomes 100, log_p is about 2.8809 and p about
  // 760.1 mmHg.
  const double t = f.temperature == TemperatureUnit::kCelsius ? t_K - kCelsiusZeroK : t_K;
  // At t = -c the quotient divides by zero, and below it changes sign. The negated test refuses
  // NaN too.
  if (!(t + f.c > 0)) return std::nullopt;
  const double log_p = f.a - f.b / (t + f.c);
  const double p = f.base == LogBase::kTen ? std::pow(10.0, log_p) : std::exp(log_p);
  return Finite(p * PaPer(f.pressure));
}

std::optional<double> Pressure(const ExtendedAntoine& f, double t_K) {
  if (!AllFinite({f.a, f.b, f.c, f.d, f.e, f.f, f.g}) || t_K + f.c == 0) return std::nullopt;
  const double ln_p = f.a + f.b / (t_K + f.c) + f.d * t_K + f.e * std::log(t_K) + f.f * std::pow(t_K, f.g);
  return Finite(std::exp(ln_p) * PaPer(f.pressure));
}

std::optional<double> Pressure(const Wagner& f, double t_K) {
  if (!AllFinite({f.tc_K, f.pc_Pa, f.a, f.b, f.c, f.d}) || !(f.tc_K > 0) || !(f.pc_Pa > 0)) return std::nullopt;
  // Above tc_K tau is negative and its power 1.5 would be NaN. At tc_K itself tau is 0, so the
  // result is pc_Pa.
  if (t_K > f.tc_K) return std::nullopt;
  const double tau = 1 - t_K / f.tc_K;
  const bool five = f.exponents == Wagner::Exponents::k25_5;
  const double sum = f.a * tau + f.b * std::pow(tau, 1.5) + f.c * std::pow(tau, five ? 2.5 : 3.0) +
                     f.d * std::pow(tau, five ? 5.0 : 6.0);
  return Finite(f.pc_Pa * std::exp(f.tc_K / t_K * sum));
}

std::optional<double> Pressure(const Dippr101& f, double t_K) {
  if (!AllFinite({f.a, f.b, f.c, f.d, f.e})) return std::nullopt;
  return Finite(std::exp(f.a + f.b / t_K + f.c * std::log(t_K) + f.d * std::pow(t_K, f.e)));
}

std::optional<double> Polynomial(const PolynomialHeat& f, double t_K) {
  if (f.coefficients.empty() || !Within(f.range, t_K)) return std::nullopt;
  double cp = 0;
  // Horner's scheme from the highest power down: {1, 2, 3} at T = 10 gives 3, then 32, then 321.
  for (auto c = f.coefficients.rbegin(); c != f.coefficients.rend(); ++c) {
    if (!std::isfinite(*c)) return std::nullopt;
    cp = cp * t_K + *c;
  }
  return Finite(cp);
}

std::optional<double> Constant(const ConstantHeat& f, double t_K) {
  if (!Within(f.range, t_K) || !std::isfinite(f.value_J_kgK) || !(f.value_J_kgK > 0)) return std::nullopt;
  return f.value_J_kgK;
}

}  // namespace

std::optional<double> SaturationPressurePa(const SaturationCurve& curve, double t_K) {
  if (!Within(RangeOf(curve), t_K)) return std::nullopt;
  return std::visit([t_K](const auto& f) { return Pressure(f, t_K); }, curve);
}

std::optional<double> SaturationTemperatureK(const SaturationCurve& curve, double p_Pa) {
  const RangeK& r = RangeOf(curve);
  if (!std::isfinite(p_Pa) || !(p_Pa > 0) || !ValidRange(r)) return std::nullopt;
  const double ln_p = std::log(p_Pa);
  // The logarithms make the residual a relative error, so low and high pressures weigh alike. A
  // pressure that underflowed to 0 has no finite logarithm and becomes NAN, as does a refused one.
  auto residual = [&](double t_K) {
    const auto p = SaturationPressurePa(curve, t_K);
    return p && *p > 0 ? std::log(*p) - ln_p : NAN;
  };
  return FindRoot(residual, r.lo, r.hi);
}

std::optional<double> LatentHeatJPerKg(const LatentHeat& form, double t_K) {
  // The visitor carries the temperature into the overloads. std::visit compiles only if every
  // alternative of the variant has one.
  struct {
    double t;
    std::optional<double> operator()(const ConstantLatentHeat& f) const {
      if (!Within(f.range, t) || !std::isfinite(f.value_J_kg) || !(f.value_J_kg > 0)) return std::nullopt;
      return f.value_J_kg;
    }
    std::optional<double> operator()(const WatsonLatentHeat& f) const {
      // at_K strictly below tc_K keeps the divisor positive, and t up to tc_K keeps the base of
      // the fractional power from going negative.
      if (!Within(f.range, t) || !AllFinite({f.value_J_kg, f.at_K, f.tc_K}) || !(f.value_J_kg > 0) ||
          !(f.at_K > 0) || !(f.at_K < f.tc_K) || !(t <= f.tc_K))
        return std::nullopt;
      return Finite(f.value_J_kg * std::pow((f.tc_K - t) / (f.tc_K - f.at_K), 0.38));
    }
    std::optional<double> operator()(const Dippr106& f) const {
      if (!Within(f.range, t) || !AllFinite({f.a, f.b, f.c, f.d, f.e, f.tc_K, f.molar_mass_kg_kmol}) ||
          !(f.tc_K > 0) || !(f.molar_mass_kg_kmol > 0) || !(t <= f.tc_K))
        return std::nullopt;
      const double tr = t / f.tc_K;
      // The exponent is itself a polynomial in tr. At t = tc_K the base is 0, so a positive
      // exponent gives 0 and a negative one gives infinity, which Finite refuses.
      const double exponent = f.b + tr * (f.c + tr * (f.d + tr * f.e));
      return Finite(f.a * std::pow(1 - tr, exponent) / f.molar_mass_kg_kmol);
    }
  } visitor{t_K};
  return std::visit(visitor, form);
}

std::optional<double> VapourSpecificHeatJPerKgK(const VapourHeat& form, double t_K) {
  struct {
    double t;
    std::optional<double> operator()(const ConstantHeat& f) const { return Constant(f, t); }
    std::optional<double> operator()(const PolynomialHeat& f) const { return Polynomial(f, t); }
    std::optional<double> operator()(const Dippr107& f) const {
      // With c = 0 the ratio x / sinh(x) would be 0 / 0; a zero e is refused as well.
      if (!Within(f.range, t) || !AllFinite({f.a, f.b, f.c, f.d, f.e, f.molar_mass_kg_kmol}) ||
          !(f.molar_mass_kg_kmol > 0) || f.c == 0 || f.e == 0)
        return std::nullopt;
      const double x = f.c / t, y = f.e / t;
      const double cp = f.a + f.b * std::pow(x / std::sinh(x), 2) + f.d * std::pow(y / std::cosh(y), 2);
      return Finite(cp / f.molar_mass_kg_kmol);
    }
  } visitor{t_K};
  return std::visit(visitor, form);
}

std::optional<double> LiquidSpecificHeatJPerKgK(const LiquidHeat& form, double t_K) {
  struct {
    double t;
    std::optional<double> operator()(const ConstantHeat& f) const { return Constant(f, t); }
    std::optional<double> operator()(const PolynomialHeat& f) const { return Polynomial(f, t); }
  } visitor{t_K};
  return std::visit(visitor, form);
}

}  // namespace humidgas::internal::forms
