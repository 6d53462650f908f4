#include "humidgas/api/ice.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "humidgas/api/internal/root.h"

namespace humidgas {
namespace {

constexpr double kKelvin = 273.15;  // t in °C to T in K

// IAPWS R14-08(2011), eq. 6 and table 1: the triple point, then the
// coefficients a_i and exponents b_i as printed.
constexpr double kTriplePointPa = 611.657;
constexpr std::array<double, 3> kA = {-0.212144006e2, 0.273203819e2, -0.610598130e1};
constexpr std::array<double, 3> kB = {0.333333333e-2, 0.120666667e1, 0.170333333e1};

// ln(p / p_t) of eq. 6.
double LogOfReducedPressure(double t_K) {
  const double theta = t_K / kTriplePointK;
  double sum = 0;
  for (int i = 0; i < 3; ++i) sum += kA[i] * std::pow(theta, kB[i]);
  return sum / theta;
}

}  // namespace

double IceSublimationPressure(double t_K) {
  return kTriplePointPa * std::exp(LogOfReducedPressure(t_K));
}

std::optional<double> FrostPoint(double pv_kPa) {
  const double pv = 1000 * pv_kPa;
  if (!(pv > 0)) return std::nullopt;
  // The logarithm of the pressure is nearly linear in 1/T, where the
  // pressure itself spans forty decades over the curve: the search closes in
  // a few steps. It rises monotonically over the range, so a pressure between
  // the curve's ends has exactly one root; any other (NaN included) has none.
  const double target = std::log(pv / kTriplePointPa);
  const auto excess = [target](double t) { return LogOfReducedPressure(t) - target; };
  // Clausius-Clapeyron with ice's 51.06 kJ/mol of sublimation puts the root
  // within 0.2 K of this from 150 K up, so a bracket of a kelvin either side
  // holds it; below, or should it not, the whole curve is searched.
  constexpr double kSublimationOverR = 51060 / 8.314462618;  // K
  const double guess = 1 / (1 / kTriplePointK - target / kSublimationOverR);
  std::optional<double> t_K;
  if (guess > 150 && guess < kTriplePointK)
    t_K = internal::FindRoot(excess, guess - 1, std::min(guess + 1, kTriplePointK));
  if (!t_K) t_K = internal::FindRoot(excess, kIceCurveLowestK, kTriplePointK);
  if (!t_K) return std::nullopt;
  return *t_K - kKelvin;
}

}  // namespace humidgas
