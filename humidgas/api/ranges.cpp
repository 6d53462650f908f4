#include "humidgas/api/ranges.h"

#include <cstring>
#include <limits>

namespace humidgas {
namespace {

constexpr double kNone = std::numeric_limits<double>::infinity();

// Clamped fits: the class evaluates the fit at the nearest bound beyond it,
// so a value there is the bound's, not the temperature's.
constexpr const char* kClamp = "the fit's own temperature clamp (constant beyond)";
constexpr const char* kAntoinePole = "the pole of the Antoine equation at t = -C";
constexpr const char* kPositive = "where the fit stays positive";

}  // namespace

const char* CorrelationName(Correlation c) {
  switch (c) {
    case Correlation::kSaturationPressure:
      return "saturation pressure";
    case Correlation::kSpecificHeat:
      return "specific heat";
    case Correlation::kViscosity:
      return "viscosity";
    case Correlation::kConductivity:
      return "conductivity";
  }
  return "";
}

const std::vector<CorrelationRange>& CorrelationRanges() {
  using C = Correlation;
  static const std::vector<CorrelationRange> kRanges = {
      // Water, the vapour of every carrier class and of steam. The curve's
      // denominator vanishes at -228.73733 °C; below it the pressure explodes.
      {"CVapore", C::kSaturationPressure, -228.7373, kNone,
       "the pole of the water curve at -228.73733 °C"},
      {"CVapore", C::kSpecificHeat, -kNone, 804.577, kPositive},
      {"CAzoto", C::kViscosity, -262.889, 1262.889, kPositive},
      {"CMetano", C::kViscosity, -262.889, 1262.889, kPositive},
      {"CIdrogeno", C::kConductivity, -kNone, 1533.777, kPositive},
      {"CArgon", C::kViscosity, -99.692, 345.256, kPositive},
      // Antoine constants A, B, C of the solvents' data: the pole at -C.
      {"CEtilAcetato", C::kSaturationPressure, -217.881, kNone, kAntoinePole},
      {"CAcetone", C::kSaturationPressure, -229.664, kNone, kAntoinePole},
      {"CMetilAcetato", C::kSaturationPressure, -219.726, kNone, kAntoinePole},
      {"CMetanolo", C::kSaturationPressure, -239.726, kNone, kAntoinePole},
      {"CEtanolo", C::kSaturationPressure, -226.184, kNone, kAntoinePole},
      {"CDMF", C::kSaturationPressure, -210.39, kNone, kAntoinePole},
      {"CPercloroEtilene", C::kSaturationPressure, -258.976, kNone, kAntoinePole},
      {"CDicloroMetano", C::kSaturationPressure, -231.45, kNone, kAntoinePole},
      {"CDimetilBenzene", C::kSaturationPressure, -215.31, kNone, kAntoinePole},
      {"CTricloroetilene", C::kSaturationPressure, -192.731, kNone, kAntoinePole},
      // The clamps of the other solvents' fits, in kelvin in their data:
      // pressure 241-501 K (decalin), 195-470 K (pentane), 230-540 K
      // (heptane, toluene); specific heat 200-1500 K.
      {"CDecalin", C::kSaturationPressure, 241.0 - 273.15, 501.0 - 273.15, kClamp},
      {"CDecalin", C::kSpecificHeat, 200.0 - 273.15, 1500.0 - 273.15, kClamp},
      {"CPentano", C::kSaturationPressure, 195.0 - 273.15, 470.0 - 273.15, kClamp},
      {"CPentano", C::kSpecificHeat, 200.0 - 273.15, 1500.0 - 273.15, kClamp},
      {"CEptano", C::kSaturationPressure, 230.0 - 273.15, 540.0 - 273.15, kClamp},
      {"CEptano", C::kSpecificHeat, 200.0 - 273.15, 1500.0 - 273.15, kClamp},
      {"CToluene", C::kSaturationPressure, 230.0 - 273.15, 540.0 - 273.15, kClamp},
      {"CToluene", C::kSpecificHeat, 200.0 - 273.15, 1500.0 - 273.15, kClamp},
  };
  return kRanges;
}

const CorrelationRange* FindRange(const char* class_name, Correlation correlation) {
  for (const CorrelationRange& r : CorrelationRanges())
    if (r.correlation == correlation && std::strcmp(r.class_name, class_name) == 0) return &r;
  return nullptr;
}

}  // namespace humidgas
