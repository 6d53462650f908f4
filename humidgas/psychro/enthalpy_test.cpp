#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "humidgas/testing/hook_spy.h"

namespace {

using humidgas::internal::DryCarrierSpecificHeat;
using humidgas::internal::LoggedSpy;

using Calls = std::vector<std::string>;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Humid air whose dry carrier has cp = 1006 J/(kg K) at every temperature.
class ConstantCpAir : public testing::Test {
 protected:
  ConstantCpAir() { gas.log.answer = DryCarrierSpecificHeat(1006); }
  LoggedSpy<CGas> gas;
};

TEST_F(ConstantCpAir, EnthalpyMatchesReferenceValues) {
  EXPECT_NEAR(gas.ClEntalpia(20, 50, 1.0), 38787.6, 0.05);
  EXPECT_EQ(gas.ClEntalpia(20, 0, 1.0), 20120);
  EXPECT_NEAR(gas.ClEntalpia(20, 100, 1.0), 57903.8, 0.05);
  EXPECT_NEAR(gas.ClEntalpia2(20, 20, 1.0), 57903.8, 0.05);
  EXPECT_NEAR(gas.ClEntalpia2(20, 25, 1.0), 57903.8, 0.05);
  EXPECT_NEAR(gas.ClEntalpia(20, -5, 1.0), -230209, 0.5);
}

TEST_F(ConstantCpAir, EnthalpyHooksInOrder) {
  gas.ClEntalpia(20, 50, 1.0);
  EXPECT_EQ(gas.log.Hooks(), (Calls{"ClUmAss", "ClPresSat", "ClRappPesi", "ClEntalpia1",
                              "CaloreSpecifico(dry)"}));
  gas.log.Clear();
  gas.ClEntalpia2(20, 10, 1.0);
  EXPECT_EQ(gas.log.Hooks(), (Calls{"ClPresSat", "ClPresSat", "ClUmAss", "ClPresSat", "ClRappPesi",
                              "ClEntalpia1", "CaloreSpecifico(dry)"}));
}

TEST(Enthalpy, DewPointVariantAsksTheDewPointFirst) {
  LoggedSpy<CGas> gas;
  gas.ClEntalpia2(20, 10, 1.0);
  const std::vector<double> temps = gas.log.FirstArguments("ClPresSat");
  ASSERT_GE(temps.size(), 2u);
  EXPECT_EQ(temps[0], 10);
  EXPECT_EQ(temps[1], 20);
}

TEST_F(ConstantCpAir, RelativeHumidityFromEnthalpy) {
  // Called past the spy, so that the log holds only the hooks ClUm asks.
  for (double t : {-20.0, 20.0, 80.0}) EXPECT_EQ(gas.CGas::ClUm(0, t, 1.0), 0) << t;
  EXPECT_TRUE(gas.log.calls.empty());
  EXPECT_EQ(gas.CGas::ClUm(20120, 20, 1.0), 0);
  EXPECT_LT(gas.CGas::ClUm(15000, 20, 1.0), 0);
  gas.log.Clear();
  EXPECT_NEAR(gas.CGas::ClUm(38787.6, 20, 1.0), 50, 1e-3);
  EXPECT_EQ(gas.log.Hooks(), (Calls{"CaloreSpecifico(dry)", "ClRappPesi", "ClPresSat"}));
}

TEST_F(ConstantCpAir, TemperatureAtFixedHumidityStopsAtTheFirstCloseMidpoint) {
  EXPECT_EQ(gas.ClTEntUm(38787.6, 50, 0, 50, 1.0), 20.01953125);
  EXPECT_EQ(gas.log.Count("ClEntalpia1"), 9);
  EXPECT_NEAR(gas.ClTEntUm(38787.6, 50, 0, 10, 1.0), 9.9997, 5e-5);
  EXPECT_NEAR(gas.ClTEntUm(38787.6, 50, 30, 50, 1.0), 30.0003, 5e-5);
}

TEST_F(ConstantCpAir, TemperatureAlongAHumidityLine) {
  EXPECT_EQ(gas.ClTEnt(38787.6, 10, 30, 7.3827, 7.3827, 1.0), 19.9951171875);
  EXPECT_EQ(gas.log.Count("ClEntalpia1"), 13);
  gas.log.Clear();
  // First midpoint 0 °C has a negative line humidity and only raises lo; the
  // second, 30 °C, is above saturation and cut to it.
  EXPECT_EQ(gas.ClTEnt(100804.1, 10, 30, 5, 40, 1.0), 30);
  EXPECT_EQ(gas.log.Hooks(), (Calls{"ClPresSat", "ClRappPesi", "ClPresSat", "ClRappPesi", "ClUmAss",
                              "ClPresSat", "ClRappPesi", "ClEntalpia1", "CaloreSpecifico(dry)"}));
  EXPECT_NEAR(gas.ClTEnt(1e7, 10, 30, 5, 10, 1.0), 60, 1e-4);
  EXPECT_NEAR(gas.ClTEnt(-1e6, 10, 30, 5, 10, 1.0), -10, 1e-4);
}

// Brackets so far from 0 °C that neighbouring doubles lie further apart than
// the bracket tolerance: the search shrinks the bracket onto two of them, the
// last update closes it on the end, and one more evaluation at that point
// ends it by the width test. Each step calls ClEntalpia1 once and ClPresSat
// once inside ClUmAss (ClTEntUm) or once itself (ClTEnt, whose line humidity
// 0 makes ClUmAss call nothing).
TEST_F(ConstantCpAir, ABracketClosedOnItsEndIsEvaluatedOnceMore) {
  const struct {
    const char* call;
    double (*solve)(CGas&);
    double value;
    int steps;
  } cases[] = {
      {"ClTEntUm(0, 50, 1e13, 1e13 + 8, 1)",
       [](CGas& g) { return g.ClTEntUm(0, 50, 1e13, 1e13 + 8, 1); }, 1e13 + 8, 14},
      {"ClTEntUm(1e30, 50, 1e13, 1e13 + 8, 1)",
       [](CGas& g) { return g.ClTEntUm(1e30, 50, 1e13, 1e13 + 8, 1); }, 1e13 + 8, 14},
      {"ClTEntUm(0, 50, 1e13, 1e13 + 1024, 1)",
       [](CGas& g) { return g.ClTEntUm(0, 50, 1e13, 1e13 + 1024, 1); }, 1e13 + 1024, 21},
      {"ClTEntUm(0, 50, -1e13 - 8, -1e13, 1)",
       [](CGas& g) { return g.ClTEntUm(0, 50, -1e13 - 8, -1e13, 1); }, -1e13 - 8, 14},
      {"ClTEnt(1e30, 10, 1e13, 0, 0, 1)", [](CGas& g) { return g.ClTEnt(1e30, 10, 1e13, 0, 0, 1); },
       1e13 + 30, 54},
      {"ClTEnt(1e30, 10, 1e12, 0, 0, 1)", [](CGas& g) { return g.ClTEnt(1e30, 10, 1e12, 0, 0, 1); },
       1e12 + 30, 55},
      {"ClTEnt(1e30, -1e13, -2e13, 0, 0, 1)",
       [](CGas& g) { return g.ClTEnt(1e30, -1e13, -2e13, 0, 0, 1); }, -1e13 + 30, 54},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    gas.log.Clear();
    EXPECT_EQ(c.solve(gas), c.value);
    EXPECT_EQ(gas.log.Count("ClEntalpia1"), c.steps);
    EXPECT_EQ(gas.log.Count("ClPresSat"), c.steps);
  }
}

TEST_F(ConstantCpAir, EqualLineTemperaturesCloseOnTheUpperEnd) {
  EXPECT_NEAR(gas.ClTEnt(38787.6, 20, 20, 5, 5, 1.0), 50, 1e-5);
}

TEST_F(ConstantCpAir, ANegativeLineAboveItsTargetStillEnds) {
  // Humidity falls with temperature and turns negative before the target is
  // reached: only lo moves until the midpoint can no longer change.
  const double t = gas.ClTEnt(1e6, -50, -40, 2, 1, 1.0);
  EXPECT_GE(t, -40);
  EXPECT_LE(t, -10);
}

TEST_F(ConstantCpAir, EnthalpySolversReturnForAnyArguments) {
  const double odd[] = {kNaN, kInf, -kInf, 0, 1e308, -1e308, 5e-324};
  for (double a : odd) {
    for (double b : odd) {
      gas.ClTEntUm(a, 50, b, 50, 1.0);
      gas.ClTEntUm(38787.6, 50, a, b, 1.0);
      gas.ClTEntUm(38787.6, a, 0, 50, b);
      gas.ClTEnt(a, b, 30, 5, 10, 1.0);
      gas.ClTEnt(38787.6, a, b, 5, 10, 1.0);
      gas.ClTEnt(38787.6, 10, 30, a, b, 1.0);
      gas.ClTEnt(38787.6, 10, 30, 5, a, b);
    }
  }
  EXPECT_TRUE(std::isnan(gas.ClTEntUm(38787.6, 50, kNaN, 50, 1.0)));
  EXPECT_TRUE(std::isnan(gas.ClTEnt(38787.6, kNaN, 30, 5, 10, 1.0)));
}

}  // namespace
