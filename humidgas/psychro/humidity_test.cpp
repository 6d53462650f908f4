#include <gtest/gtest.h>

#include "humidgas/testing/hook_spy.h"

namespace {

using humidgas::internal::DryCarrierSpecificHeat;
using humidgas::internal::LoggedSpy;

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
  LoggedSpy<CGas> gas;
  gas.CGas::ClUmAss(20, 50, 1.0);
  EXPECT_EQ(gas.log.Hooks(), (Calls{"ClPresSat", "ClRappPesi"}));
}

TEST(AbsoluteHumidity, DryOrRejectedRequestsCallNoHook) {
  LoggedSpy<CGas> gas;
  EXPECT_EQ(gas.CGas::ClUmAss(20, 0, 1.0), 0);
  EXPECT_EQ(gas.CGas::ClUmAss(20, -5, 1.0), humidgas::kNotAvailable);
  EXPECT_TRUE(gas.log.calls.empty());
}

TEST(RelativeHumidity, InvertsAbsoluteHumidityWithoutClamping) {
  LoggedSpy<CGas> gas;
  EXPECT_NEAR(gas.ClUmRel(20, 7.3827, 1.0), 50.000, 5e-4);
  EXPECT_EQ(gas.log.Hooks(), (Calls{"ClPresSat", "ClRappPesi"}));
  EXPECT_NEAR(gas.ClUmRel(20, 20, 1.0), 132.8, 0.05);
  EXPECT_LT(gas.ClUmRel(20, -1, 1.0), 0);
}

}  // namespace
