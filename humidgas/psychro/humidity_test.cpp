#include <gtest/gtest.h>

#include "humidgas/psychro/spy_gas.h"

namespace {

using Calls = std::vector<std::string>;

TEST(AbsoluteHumidity, MatchesReferenceValues) {
  CGas air;
  EXPECT_NEAR(air.ClUmAss(20, 50, 1.0), 7.3827, 5e-5);
  EXPECT_NEAR(air.ClUmAss(20, 100, 1.0), 14.943, 5e-4);
  EXPECT_EQ(air.ClUmAss(20, 150, 1.0), air.ClUmAss(20, 100, 1.0));
  EXPECT_EQ(air.ClUmAss(20, -5, 1.0), humidgas::kNotAvailable);
  EXPECT_NEAR(air.ClUmAss(20, 50, 1.013), 7.28682, 5e-6);
}

TEST(AbsoluteHumidity, AsksSaturationPressureThenWeightRatio) {
  SpyGas gas;
  gas.CGas::ClUmAss(20, 50, 1.0);
  EXPECT_EQ(gas.calls, (Calls{"ClPresSat", "ClRappPesi"}));
}

TEST(AbsoluteHumidity, DryOrRejectedRequestsCallNoHook) {
  SpyGas gas;
  EXPECT_EQ(gas.CGas::ClUmAss(20, 0, 1.0), 0);
  EXPECT_EQ(gas.CGas::ClUmAss(20, -5, 1.0), humidgas::kNotAvailable);
  EXPECT_TRUE(gas.calls.empty());
}

TEST(RelativeHumidity, InvertsAbsoluteHumidityWithoutClamping) {
  SpyGas gas;
  EXPECT_NEAR(gas.ClUmRel(20, 7.3827, 1.0), 50.000, 5e-4);
  EXPECT_EQ(gas.calls, (Calls{"ClPresSat", "ClRappPesi"}));
  EXPECT_NEAR(gas.ClUmRel(20, 20, 1.0), 132.8, 0.05);
  EXPECT_LT(gas.ClUmRel(20, -1, 1.0), 0);
}

}  // namespace
