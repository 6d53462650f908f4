#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "humidgas/carriers/carriers.h"
#include "humidgas/testing/hook_spy.h"

namespace {

using humidgas::internal::DryCarrierSpecificHeat;
using humidgas::internal::LoggedSpy;

using Calls = std::vector<std::string>;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(DewPoint, MatchesReferenceValues) {
  CGas air;
  EXPECT_NEAR(air.ClTRug1(20, 50, 1.0), 9.3354, 5e-5);
  EXPECT_NEAR(air.ClTRug1(0, 50, 1.0), -9.0495, 5e-5);
  EXPECT_NEAR(air.ClTRug1(-40, 50, 1.0), -46.2037, 5e-5);
}

TEST(DewPoint, SaturatedGasReturnsItsOwnTemperatureUpTo57C) {
  CGas air;
  for (double t : {-40.0, 20.0, 57.0}) EXPECT_EQ(air.ClTRug1(t, 100, 1.0), t);
  EXPECT_NEAR(air.ClTRug1(58, 100, 1.0), 57.99899, 5e-6);
  EXPECT_NEAR(air.ClTRug1(80, 100, 1.0), 79.99851, 5e-6);
}

TEST(DewPoint, NoVapourHasNoDewPoint) {
  CGas air;
  EXPECT_EQ(air.ClTRug1(20, 0, 1.0), humidgas::kNoDewPoint);
  EXPECT_EQ(air.ClTRug1(20, -5, 1.0), humidgas::kNoDewPoint);
  const double dry = air.CaloreSpecifico(20, 0, 1.0) * 20;
  EXPECT_EQ(air.ClTRug(20, dry, 1.0), humidgas::kNoDewPoint);
  EXPECT_EQ(air.ClTRug(20, dry - 1000, 1.0), humidgas::kNoDewPoint);
}

TEST(DewPoint, UsesTheWaterCurveNotTheSaturationHooks) {
  LoggedSpy<CGas> gas;
  gas.CGas::ClTRug(20, 40000, 1.0);
  EXPECT_EQ(gas.log.Hooks(), (Calls{"CaloreSpecifico(dry)", "ClRappPesi"}));
  gas.log.Clear();
  gas.ClTRug1(20, 50, 1.0);
  EXPECT_EQ(gas.log.Hooks(), (Calls{"ClUmAss", "ClPresSat", "ClRappPesi", "ClEntalpia1",
                              "CaloreSpecifico(dry)", "ClTRug", "CaloreSpecifico(dry)",
                              "ClRappPesi"}));
}

TEST(DewPoint, CarrierSpecificHeatCancels) {
  LoggedSpy<CGas> gas;
  gas.log.answer = DryCarrierSpecificHeat(1006);
  CGas air;
  EXPECT_NEAR(gas.ClTRug1(20, 50, 1.0), air.ClTRug1(20, 50, 1.0), 1e-9);
}

TEST(WetBulbHumidity, PsychrometerEquation) {
  LoggedSpy<CGas> gas;
  EXPECT_NEAR(gas.ClUmSpec(13.7637, 20, 1.0), 7.383, 5e-4);
  EXPECT_EQ(gas.log.Hooks(), (Calls{"ClPresSat", "ClRappPesi"}));
  gas.log.Clear();
  EXPECT_EQ(gas.ClUmSpec(100, 100, 1.0), humidgas::kNoPhysicalState);
  EXPECT_EQ(gas.log.Hooks(), (Calls{"ClPresSat"}));
}

TEST(WetBulb, MatchesReferenceValues) {
  LoggedSpy<CGas> gas;
  EXPECT_EQ(gas.ClTBulboUmido(20, 50, 1.0), 13.76373291015625);
  // One ClPresSat for the humidity, then one per ClUmSpec evaluation.
  EXPECT_EQ(gas.log.Count("ClPresSat"), 1 + 15);
  CGas air;
  EXPECT_EQ(air.ClTBulboUmido(20, 100, 1.0), 19.999237060546875);
  EXPECT_EQ(air.ClTBulboUmido(0, 50, 1.0), -2.89306640625);
  EXPECT_NEAR(air.ClTBulboUmido(120, 50, 1.0), 99.396, 5e-4);
  EXPECT_EQ(air.ClTBulboUmido(20, 0, 1.0), 0);
  EXPECT_EQ(air.ClTBulboUmido(20, -5, 1.0), humidgas::kNotAvailable);
}

// A wet bulb outside -30 °C..t: the bracket shrinks onto two neighbouring
// doubles, the last update closes it on the end, and one more ClUmSpec at
// that point ends the search by its equal-ends test. Every one of those
// steps reaches ClPresSat: one call for the humidity, one per ClUmSpec.
TEST(WetBulb, OutsideTheBracketClosesOnItsEndAfterEveryStep) {
  const struct {
    double t, ur;
    double wetBulb;
    int presSat;
  } cases[] = {
      {-45, 50, -30, 55},     {-30.5, 50, -30, 50}, {-200, 50, -30, 58},
      {-45, 100, -30, 55},    {-45, 1, -30, 55},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "ClTBulboUmido(" << c.t << ", " << c.ur << ", 1.0)");
    LoggedSpy<CGas> gas;
    EXPECT_EQ(gas.ClTBulboUmido(c.t, c.ur, 1.0), c.wetBulb);
    EXPECT_EQ(gas.log.Count("ClPresSat"), c.presSat);
    EXPECT_EQ(gas.log.Count("ClRappPesi"), c.presSat);
    const std::vector<double> temps = gas.log.FirstArguments("ClPresSat");
    ASSERT_GE(temps.size(), 3u);
    // The closing evaluation repeats the point the bracket closed on.
    EXPECT_EQ(temps.back(), c.wetBulb);
    EXPECT_EQ(temps[temps.size() - 2], c.wetBulb);
  }
  // A nitrogen carrier between 100 and 100.1 % closes on t from below.
  LoggedSpy<CAzoto> nitrogen;
  EXPECT_EQ(nitrogen.ClTBulboUmido(20, 100.05, 1.0), 20);
  EXPECT_EQ(nitrogen.log.Count("ClPresSat"), 57);
}

TEST(WetBulb, ReturnsForAnyArguments) {
  CGas air;
  const double odd[] = {kNaN, kInf, -kInf, 0, 1e308, -1e308, 5e-324, 1e-300};
  for (double a : odd) {
    for (double b : odd) {
      air.ClTBulboUmido(a, 50, b);
      air.ClTBulboUmido(a, b, 1.0);
      air.ClTBulboUmido(20, a, b);
      air.ClTRug1(a, b, 1.0);
      air.ClTRug(a, b, 1.0);
    }
  }
  EXPECT_TRUE(std::isnan(air.ClTBulboUmido(kNaN, 50, 1.0)));
}

}  // namespace
