#include "humidgas/api/ice.h"

#include <array>
#include <cmath>

#include "humidgas/api/internal/root.h"

namespace humidgas {
namespace {

constexpr double kKelvin = 273.15;  // t in °C to T in K

}  // namespace

double IceSublimationPressure(double t_K) {
  // IAPWS R14-08(2011), eq. 6 and table 1: the triple point, then the
  // coefficients a_i and exponents b_i as printed.
  constexpr double kTriplePointPa = 611.657;
  constexpr std::array<double, 3> a = {-0.212144006e2, 0.273203819e2, -0.610598130e1};
  constexpr std::array<double, 3> b = {0.333333333e-2, 0.120666667e1, 0.170333333e1};
  const double theta = t_K / kTriplePointK;
  double sum = 0;
  for (int i = 0; i < 3; ++i) sum += a[i] * std::pow(theta, b[i]);
  return kTriplePointPa * std::exp(sum / theta);
}

std::optional<double> FrostPoint(double pv_kPa) {
  const double pv = 1000 * pv_kPa;
  if (!(pv > 0)) return std::nullopt;
  // The curve rises monotonically over its range, so a pressure between its
  // ends has exactly one root; any other (NaN included) has none.
  const std::optional<double> t_K = internal::FindRoot(
      [pv](double t) { return IceSublimationPressure(t) - pv; }, kIceCurveLowestK, kTriplePointK);
  if (!t_K) return std::nullopt;
  return *t_K - kKelvin;
}

}  // namespace humidgas
