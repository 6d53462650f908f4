// Dry-air transport properties and the moist-air mixing rules of CGas. The
// humidity comes through the object's own ClUmAss and ClRappPesi, so classes
// that keep these bodies (the solvents) mix in their own vapour.
#include "humidgas/core/gas.h"
#include "humidgas/core/internal/moist_mixing.h"

namespace humidgas::internal {

double MoistSpecificHeat(CGas& gas, double cp, double t, double ur, double p) {
  if (ur == 0) return cp;
  const double x = gas.ClUmAss(t, ur, p) / 1000;  // not tested: -99 enters as is
  const double cpv = 1835 - 3.67e-07 * t;         // water vapour, t in °C
  return (cp + cpv * x) / (1 + x);
}

double MoistDensity(CGas& gas, double rho, double t, double ur, double p,
                    std::optional<double> fixed_ratio) {
  if (ur == 0) return rho;
  const double x = gas.ClUmAss(t, ur, p) / 1000;
  if (x < 0) return kNoPhysicalState;
  const double R = fixed_ratio ? *fixed_ratio : gas.ClRappPesi();
  return rho * R * (1 + x) / (R + x);
}

}  // namespace humidgas::internal

double CGas::Conducivita(double t) {
  const double T = t + 273.16;  // 273.16, not 273.15: the fit was made that way
  if (T > 600) return (0.05227 * T + 15.27) * 0.001;
  return 9.814e-05 * T - 3.381e-08 * (T * T) - 0.0001308;
}

double CGas::Viscosita(double t, double) {
  const double T = t + 273.15;
  // Splits at 600 K on the other side from Conducivita: 600 K is the line.
  if (T < 600) return 6.605e-08 * T - 2.858e-11 * (T * T) + 1.2e-06;
  return 2.717e-08 * T + 1.4277e-05;
}

double CGas::Densita(double t, double ur, double p) {
  const double T = t + 273.15;
  const double Z = T < 350 ? 1 - 1e-07 * p * (T - 350) : 1;
  const double rho = (p * 100 * 3.485 / T) / Z;  // dry gas, p in kPa
  return humidgas::internal::MoistDensity(*this, rho, t, ur, p);
}

double CGas::CaloreSpecifico(double t, double ur, double p) {
  const double T = t + 273.15;
  const double T2 = T * T;
  const double T3 = T2 * T;
  double cp0 = 1168.8 - 1.45 * T + 0.00417 * T2 - 3.798e-06 * T3;
  if (T > 450) cp0 = 1022 * (1 + 0.00022 * (t - 200));  // t in °C here
  double cp = cp0;
  // Interpolates between the 1.013, 5 and 10 bar fits; outside 1.013..10 bar
  // the atmospheric value holds.
  if (p > 1.013 && p <= 10) {
    const double cp5 = 1307 - 2.536 * T + 0.007102 * T2 - 6.45e-06 * T3;
    if (p <= 5) {
      cp = cp0 + (cp5 - cp0) * (p - 1.013) / (5 - 1.013);
    } else {
      const double cp10 = 1487 - 3.912 * T + 0.01075 * T2 - 9.7106e-06 * T3;
      cp = cp5 + (cp10 - cp5) * (p - 5) / (10 - 5);
    }
  }
  return humidgas::internal::MoistSpecificHeat(*this, cp, t, ur, p);
}
