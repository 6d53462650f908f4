#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "humidgas/psychro/spy_gas.h"

namespace {

using Calls = std::vector<std::string>;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Humid air whose dry carrier has cp = 1006 J/(kg K) at every temperature.
class ConstantCpAir : public testing::Test {
 protected:
  ConstantCpAir() { gas.fixedDryCp = 1006; }
  SpyGas gas;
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
  EXPECT_EQ(gas.calls, (Calls{"ClUmAss", "ClPresSat", "ClRappPesi", "ClEntalpia1",
                              "CaloreSpecifico(dry)"}));
  gas.calls.clear();
  gas.ClEntalpia2(20, 10, 1.0);
  EXPECT_EQ(gas.calls, (Calls{"ClPresSat", "ClPresSat", "ClUmAss", "ClPresSat", "ClRappPesi",
                              "ClEntalpia1", "CaloreSpecifico(dry)"}));
}

TEST(Enthalpy, DewPointVariantAsksTheDewPointFirst) {
  struct OrderSpy : SpyGas {
    std::vector<double> temps;
    double ClPresSat(double t) override {
      temps.push_back(t);
      return CGas::ClPresSat(t);
    }
  } gas;
  gas.ClEntalpia2(20, 10, 1.0);
  ASSERT_GE(gas.temps.size(), 2u);
  EXPECT_EQ(gas.temps[0], 10);
  EXPECT_EQ(gas.temps[1], 20);
}

TEST_F(ConstantCpAir, RelativeHumidityFromEnthalpy) {
  for (double t : {-20.0, 20.0, 80.0}) EXPECT_EQ(gas.ClUm(0, t, 1.0), 0) << t;
  EXPECT_TRUE(gas.calls.empty());
  EXPECT_EQ(gas.ClUm(20120, 20, 1.0), 0);
  EXPECT_LT(gas.ClUm(15000, 20, 1.0), 0);
  gas.calls.clear();
  EXPECT_NEAR(gas.ClUm(38787.6, 20, 1.0), 50, 1e-3);
  EXPECT_EQ(gas.calls, (Calls{"CaloreSpecifico(dry)", "ClRappPesi", "ClPresSat"}));
}

TEST_F(ConstantCpAir, TemperatureAtFixedHumidityStopsAtTheFirstCloseMidpoint) {
  EXPECT_EQ(gas.ClTEntUm(38787.6, 50, 0, 50, 1.0), 20.01953125);
  EXPECT_EQ(gas.Count("ClEntalpia1"), 9);
  EXPECT_NEAR(gas.ClTEntUm(38787.6, 50, 0, 10, 1.0), 9.9997, 5e-5);
  EXPECT_NEAR(gas.ClTEntUm(38787.6, 50, 30, 50, 1.0), 30.0003, 5e-5);
}

TEST_F(ConstantCpAir, TemperatureAlongAHumidityLine) {
  EXPECT_EQ(gas.ClTEnt(38787.6, 10, 30, 7.3827, 7.3827, 1.0), 19.9951171875);
  EXPECT_EQ(gas.Count("ClEntalpia1"), 13);
  gas.calls.clear();
  // First midpoint 0 °C has a negative line humidity and only raises lo; the
  // second, 30 °C, is above saturation and cut to it.
  EXPECT_EQ(gas.ClTEnt(100804.1, 10, 30, 5, 40, 1.0), 30);
  EXPECT_EQ(gas.calls, (Calls{"ClPresSat", "ClRappPesi", "ClPresSat", "ClRappPesi", "ClUmAss",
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
      {"ClTEntUm(0, 50, 1e13, 1e13 + 8, 1)", [](CGas& g) { return g.ClTEntUm(0, 50, 1e13, 1e13 + 8, 1); },
       1e13 + 8, 14},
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
    gas.calls.clear();
    EXPECT_EQ(c.solve(gas), c.value);
    EXPECT_EQ(gas.Count("ClEntalpia1"), c.steps);
    EXPECT_EQ(gas.Count("ClPresSat"), c.steps);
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
