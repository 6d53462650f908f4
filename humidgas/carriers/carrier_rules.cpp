#include "humidgas/carriers/internal/carrier_rules.h"

namespace humidgas::internal {
namespace {
double RatioOf(CGas& gas, std::optional<double> fixed_ratio) {
  return fixed_ratio ? *fixed_ratio : gas.ClRappPesi();
}
}  // namespace

double RangeCheckedHumidity(CGas& gas, double t, double ur, double p,
                            std::optional<double> fixed_ratio) {
  if (ur == 0) return 0;
  if (ur > 100.1) return kNotAvailable;  // no clamping: 100 to 100.1 % is used as given
  if (ur < 0) return kNotAvailable;
  const double pv = gas.ClPresSat(t) * ur / 100;
  const double r = RatioOf(gas, fixed_ratio);
  return 1000 * r * pv / (100 * p - pv);
}

double NitrogenMethaneViscosity(double t) {
  return (0.0166 + 5e-05 * t - 5e-08 * (t * t)) / 1000;
}

double MolarMoistDensity(CGas& gas, double t, double ur, double p) {
  const double rho = p * 100 * gas.PesoMolecolare() / 8.314 / (t + 273.15);
  return MoistDensity(gas, rho, t, ur, p, std::nullopt);
}

double WaterOverCarrierRatio(CGas& gas) { return 18.0 / gas.PesoMolecolare(); }

}  // namespace humidgas::internal
