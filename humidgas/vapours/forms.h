#ifndef HUMIDGAS_VAPOURS_FORMS_H_
#define HUMIDGAS_VAPOURS_FORMS_H_

// The published correlation forms a vapour given by its constants is built
// from. Every function takes the temperature in K and answers in SI (Pa, K,
// J/kg, J/(kg K)); the constants keep the units they are published in. None
// means not available: a temperature outside the form's range, or a constant
// that is not finite or not physical.

#include <optional>
#include <variant>
#include <vector>

namespace humidgas::internal::forms {

inline constexpr double kPaPerMmHg = 101325.0 / 760.0;  // 133.322368... Pa
inline constexpr double kCelsiusZeroK = 273.15;

/// Temperatures, K, over which a form holds (lo <= T <= hi).
struct RangeK {
  double lo;
  double hi;
};

enum class LogBase { kTen, kE };
enum class PressureUnit { kMmHg, kKPa, kBar, kPa };
enum class TemperatureUnit { kCelsius, kKelvin };

/// log p = A - B / (T + C), in the given log base and units.
struct Antoine {
  LogBase base;
  PressureUnit pressure;
  TemperatureUnit temperature;
  double a, b, c;
  RangeK range;
};

/// ln p = A + B / (T + C) + D T + E ln T + F T^G, T in K (DIPPR/Aspen form).
struct ExtendedAntoine {
  PressureUnit pressure;
  double a, b, c, d, e, f, g;
  RangeK range;
};

/// ln(p / pc) = (Tc / T) (a tau + b tau^1.5 + c tau^m + d tau^n), tau = 1 - T/Tc,
/// with (m, n) = (2.5, 5) or (3, 6).
struct Wagner {
  enum class Exponents { k25_5, k3_6 };
  Exponents exponents;
  double tc_K, pc_Pa;
  double a, b, c, d;
  RangeK range;
};

/// DIPPR 101: ln(p / Pa) = A + B / T + C ln T + D T^E, T in K.
struct Dippr101 {
  double a, b, c, d, e;
  RangeK range;
};

using SaturationCurve = std::variant<Antoine, ExtendedAntoine, Wagner, Dippr101>;

inline const RangeK& RangeOf(const SaturationCurve& curve) {
  return std::visit([](const auto& f) -> const RangeK& { return f.range; }, curve);
}

/// Saturation pressure, Pa, at `t_K`.
std::optional<double> SaturationPressurePa(const SaturationCurve& curve, double t_K);
/// Saturation temperature, K, at `p_Pa`: the curve's inverse over its range.
std::optional<double> SaturationTemperatureK(const SaturationCurve& curve, double p_Pa);

/// Latent heat, J/kg, the same at every temperature of the range.
struct ConstantLatentHeat {
  double value_J_kg;
  RangeK range;
};
/// Watson's rule from a value at one temperature: L = L1 ((Tc - T)/(Tc - T1))^0.38.
struct WatsonLatentHeat {
  double value_J_kg, at_K, tc_K;
  RangeK range;
};
/// DIPPR 106: L = A (1 - Tr)^(B + C Tr + D Tr^2 + E Tr^3), Tr = T/Tc, A in J/kmol.
struct Dippr106 {
  double a, b, c, d, e, tc_K, molar_mass_kg_kmol;
  RangeK range;
};
using LatentHeat = std::variant<ConstantLatentHeat, WatsonLatentHeat, Dippr106>;
std::optional<double> LatentHeatJPerKg(const LatentHeat& form, double t_K);

/// Specific heat, J/(kg K), the same at every temperature of the range.
struct ConstantHeat {
  double value_J_kgK;
  RangeK range;
};
/// cp = sum c[i] T^i, T in K, cp in J/(kg K).
struct PolynomialHeat {
  std::vector<double> coefficients;
  RangeK range;
};
/// DIPPR 107: cp = A + B ((C/T)/sinh(C/T))^2 + D ((E/T)/cosh(E/T))^2, J/(kmol K).
struct Dippr107 {
  double a, b, c, d, e, molar_mass_kg_kmol;
  RangeK range;
};
using VapourHeat = std::variant<ConstantHeat, PolynomialHeat, Dippr107>;
using LiquidHeat = std::variant<ConstantHeat, PolynomialHeat>;
std::optional<double> VapourSpecificHeatJPerKgK(const VapourHeat& form, double t_K);
std::optional<double> LiquidSpecificHeatJPerKgK(const LiquidHeat& form, double t_K);

}  // namespace humidgas::internal::forms

#endif  // HUMIDGAS_VAPOURS_FORMS_H_
