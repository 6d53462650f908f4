#include <cmath>

#include <gtest/gtest.h>

#include "humidgas/core/gas.h"
#include "humidgas/vapours/vapore.h"

namespace {

TEST(WaterCurve, SaturationPressureAndItsInverseMatchReferenceValues) {
  const struct {
    double t, ps, back;
  } cases[] = {
      {-20, 0.1209363731, -19.9997477},
      {0, 0.6063758449, 0},
      {20, 2.3460029575, 19.9996994},
      {100, 101.3242291593, 99.9980134},
  };
  CGas air;
  CVapore steam;
  for (const auto& c : cases) {
    const double ps = air.ClPresSat(c.t);
    EXPECT_NEAR(ps, c.ps, 5e-11 * std::fmax(1, c.ps)) << c.t;
    EXPECT_NEAR(steam.ClTempSat(ps), c.back, 5e-8) << c.t;
  }
  EXPECT_EQ(air.ClPresSat(0), std::exp(6.4075) / 1000);
  EXPECT_EQ(steam.ClTempSat(air.ClPresSat(0)), 0);
  EXPECT_NEAR(steam.ClTempSat(101.325), 99.998227, 5e-7);
  EXPECT_NEAR(steam.ClTempSat(1), 7.0086003, 5e-8);
}

TEST(WaterCurve, InverseOfNoPressureIsNotANumber) {
  CVapore steam;
  EXPECT_TRUE(std::isnan(steam.ClTempSat(0)));
  EXPECT_TRUE(std::isnan(steam.ClTempSat(-1)));
}

}  // namespace
