#include "humidgas/api/ice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace humidgas {
namespace {

// The check values of IAPWS R14-08(2011), table 3 (sublimation pressure).
TEST(IceCurve, MeetsTheCheckValuesOfItsRelease) {
  const struct {
    double t_K, p_Pa, relative;
  } cases[] = {
      {273.16, 611.657, 1e-9},  // the triple point, exact by construction
      {230.0, 8.94735, 1e-6},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(IceSublimationPressure(c.t_K), c.p_Pa, c.relative * c.p_Pa) << c.t_K;
}

TEST(IceCurve, FrostPointInvertsTheCurveOverItsRange) {
  for (double t_K = kIceCurveLowestK; t_K < kTriplePointK; t_K += 7.3) {
    const std::optional<double> frost = FrostPoint(IceSublimationPressure(t_K) / 1000);
    ASSERT_TRUE(frost) << t_K;
    EXPECT_NEAR(*frost + 273.15, t_K, 1e-9 * t_K);
  }
  EXPECT_NEAR(*FrostPoint(0.611657), 0.01, 1e-9);
  EXPECT_NEAR(*FrostPoint(8.94735e-3), 230 - 273.15, 1e-5);
}

TEST(IceCurve, NoFrostPointOffTheCurve) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Nothing, negative, not a number, above the triple point (the vapour
  // condenses as liquid), and below the curve's 50 K end.
  for (double pv : {0.0, -1.0, nan, inf, -inf, 0.6117, 101.325,
                    IceSublimationPressure(kIceCurveLowestK) / 1000 / 2})
    EXPECT_FALSE(FrostPoint(pv)) << pv;
}

}  // namespace
}  // namespace humidgas
