#include "cli/state.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "humidgas/humidgas.h"

namespace humidgas::cli {
namespace {

const Substance& Gas(const char* name) { return *FindSubstance(name, Role::kCarrier); }
const Substance& Vapour(const char* name) { return *FindSubstance(name, Role::kVapour); }

Conditions At(double t, double p, Input humidity, double value) { return {t, p, humidity, value}; }

double Value(const State& s, Quantity q) {
  EXPECT_TRUE(s[q].has_value()) << Info(q).label << ": " << s[q].reason;
  return s[q].value;
}

// The state asks the library exactly what the quantities mean; the program
// adds the partial pressure and the mole fraction.
TEST(Calculator, DefaultStateIsTheLibrarysHumidAir) {
  Calculator calc(Gas("air"), Vapour("water"));
  const State s = calc.Compute(Conditions{});
  CGas air;
  const double t = 20, ur = 50, p = 1.01325;
  EXPECT_EQ(Value(s, Quantity::kSaturationPressure), air.ClPresSat(t));
  EXPECT_EQ(Value(s, Quantity::kVapourPressure), air.ClPresSat(t) * ur / 100);
  EXPECT_EQ(Value(s, Quantity::kRelativeHumidity), ur);
  EXPECT_EQ(Value(s, Quantity::kAbsoluteHumidity), air.ClUmAss(t, ur, p));
  EXPECT_DOUBLE_EQ(Value(s, Quantity::kMoleFraction),
                   1e6 * air.ClPresSat(t) * ur / 100 / (100 * p));
  EXPECT_EQ(Value(s, Quantity::kEnthalpy), air.ClEntalpia(t, ur, p));
  EXPECT_EQ(Value(s, Quantity::kDewPoint), air.ClTRug1(t, ur, p));
  EXPECT_EQ(Value(s, Quantity::kWetBulb), air.ClTBulboUmido(t, ur, p));
  EXPECT_EQ(Value(s, Quantity::kDensity), air.Densita(t, ur, p));
  EXPECT_EQ(Value(s, Quantity::kSpecificHeat), air.CaloreSpecifico(t, ur, p));
  EXPECT_EQ(Value(s, Quantity::kViscosity), air.Viscosita(t, ur));
  EXPECT_EQ(Value(s, Quantity::kConductivity), air.Conducivita(t));
  EXPECT_TRUE(s.notes.empty());
}

TEST(Calculator, ReportsTheVapoursOwnData) {
  const struct {
    const char* vapour;
    double molecular_weight, boiling_point, latent_heat;
  } cases[] = {
      {"water", 18.0, 100.0, 2490075.0},
      {"steam", 18.0, 100.0, 2490075.0},
      {"acetone", 58.0, 56.0, 510570.0},
      {"heptane", 100.2, 98.4, 380000.0},
  };
  for (const auto& c : cases) {
    Calculator calc(Gas("nitrogen"), Vapour(c.vapour));
    const auto& data = calc.vapour_data();
    EXPECT_EQ(data[0].value, c.molecular_weight) << c.vapour;
    EXPECT_EQ(data[1].value, c.boiling_point) << c.vapour;
    EXPECT_EQ(data[2].value, c.latent_heat) << c.vapour;
  }
}

struct Pair {
  const char* gas;
  const char* vapour;
  double dew_tolerance;  // % of relative humidity
};

class RoundTrip : public testing::TestWithParam<Pair> {};

// Every humidity input that the state reports leads back to its relative
// humidity: the conversions invert what the state computes. The tolerance
// covers the library's own solvers (wet bulb within 0.001 g/kg, the dew
// point's inverse curve; the DIPPR-type solvents find their saturation
// temperature by a bisection that stops within 0.01 kPa or 0.1 K).
TEST_P(RoundTrip, EachHumidityInputGivesBackTheRelativeHumidity) {
  Calculator calc(Gas(GetParam().gas), Vapour(GetParam().vapour));
  for (double ur : {10.0, 50.0, 90.0}) {
    const State s = calc.Compute(At(25, 1.01325, Input::kRh, ur));
    const struct {
      Input input;
      Quantity quantity;
    } inputs[] = {{Input::kX, Quantity::kAbsoluteHumidity},
                  {Input::kDew, Quantity::kDewPoint},
                  {Input::kWetBulb, Quantity::kWetBulb},
                  {Input::kH, Quantity::kEnthalpy}};
    for (const auto& in : inputs) {
      const State back = calc.Compute(At(25, 1.01325, in.input, Value(s, in.quantity)));
      EXPECT_NEAR(Value(back, Quantity::kRelativeHumidity), ur,
                  in.input == Input::kDew ? GetParam().dew_tolerance : 0.01)
          << Info(in.input).option << " at " << ur << " %";
      EXPECT_TRUE(back.notes.empty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, RoundTrip,
    testing::Values(Pair{"air", "water", 0.01}, Pair{"nitrogen", "water", 0.01},
                    Pair{"hydrogen", "water", 0.01}, Pair{"air", "steam", 0.01},
                    Pair{"nitrogen", "acetone", 0.01}, Pair{"argon", "toluene", 0.2},
                    Pair{"air", "isopropanol", 0.2}),
    [](const auto& info) { return std::string(info.param.gas) + "_" + info.param.vapour; });

TEST(Calculator, AnswersAboveSaturationAtSaturationWithANote) {
  const struct {
    const char* gas;
    Input input;
    double value;
  } cases[] = {
      {"air", Input::kRh, 150},
      // Nitrogen's own humidity rejects more than 100.1 %: clamping first
      // keeps it answering.
      {"nitrogen", Input::kRh, 150},
      {"air", Input::kX, 50},
      {"air", Input::kDew, 30},
      {"air", Input::kH, 200000},
  };
  for (const auto& c : cases) {
    Calculator calc(Gas(c.gas), Vapour("water"));
    const State s = calc.Compute(At(20, 1.01325, c.input, c.value));
    const State saturated = calc.Compute(At(20, 1.01325, Input::kRh, 100));
    EXPECT_EQ(Value(s, Quantity::kRelativeHumidity), 100) << Info(c.input).option;
    EXPECT_EQ(Value(s, Quantity::kAbsoluteHumidity), Value(saturated, Quantity::kAbsoluteHumidity));
    EXPECT_EQ(Value(s, Quantity::kDensity), Value(saturated, Quantity::kDensity));
    ASSERT_EQ(s.notes.size(), 1u) << Info(c.input).option;
    EXPECT_NE(s.notes[0].find("answered at saturation (100 %)"), std::string::npos) << s.notes[0];
  }
}

TEST(Calculator, NeverReportsASentinelAsANumber) {
  Calculator air(Gas("air"), Vapour("water"));
  const State dry = air.Compute(At(20, 1.01325, Input::kRh, 0));
  EXPECT_EQ(dry[Quantity::kDewPoint].reason, kNoDewPointText);
  // The library answers 0 °C for the wet bulb of a perfectly dry gas.
  EXPECT_FALSE(dry[Quantity::kWetBulb].has_value());
  EXPECT_EQ(Value(dry, Quantity::kAbsoluteHumidity), 0);

  // Saturated water at 110 °C would need more than the total pressure.
  const State boiling = air.Compute(At(110, 1.01325, Input::kRh, 100));
  for (Quantity q : {Quantity::kAbsoluteHumidity, Quantity::kEnthalpy, Quantity::kDewPoint,
                     Quantity::kWetBulb, Quantity::kDensity, Quantity::kSpecificHeat})
    EXPECT_EQ(boiling[q].reason, kNoPhysicalStateText) << Info(q).label;
  EXPECT_TRUE(boiling[Quantity::kSaturationPressure].has_value());
  EXPECT_TRUE(boiling[Quantity::kViscosity].has_value());
  EXPECT_TRUE(boiling[Quantity::kConductivity].has_value());

  // A wet bulb above the boiling point at this pressure.
  const State wet = air.Compute(At(120, 1.0, Input::kWetBulb, 105));
  EXPECT_EQ(wet[Quantity::kRelativeHumidity].reason, kNoPhysicalStateText);

  // Far outside every correlation the enthalpy overflows: no number either.
  const State hot = air.Compute(At(1e300, 1e300, Input::kRh, 50));
  EXPECT_EQ(hot[Quantity::kEnthalpy].reason.rfind(kNotAvailableText, 0), 0u);
}

TEST(Calculator, RefusesHumidityInputsNoStateCanMeet) {
  Calculator air(Gas("air"), Vapour("water"));
  const struct {
    Input input;
    double value;
    const char* reason;
  } cases[] = {
      {Input::kH, 1000, "enthalpy is below that of the dry carrier"},
      // The library answers an enthalpy of exactly 0 with 0 %, as if dry gas
      // at 20 °C had no enthalpy.
      {Input::kH, 0, "enthalpy is below that of the dry carrier"},
      {Input::kWetBulb, 2, "needs a negative humidity"},
  };
  for (const auto& c : cases) {
    const State s = air.Compute(At(20, 1.01325, c.input, c.value));
    for (Quantity q : {Quantity::kRelativeHumidity, Quantity::kAbsoluteHumidity,
                       Quantity::kEnthalpy, Quantity::kDewPoint, Quantity::kDensity})
      EXPECT_NE(s[q].reason.find(c.reason), std::string::npos)
          << Info(c.input).option << " " << c.value << ", " << Info(q).label << ": " << s[q].reason;
    EXPECT_TRUE(s[Quantity::kSaturationPressure].has_value());
    EXPECT_TRUE(s[Quantity::kViscosity].has_value());
  }
}

TEST(Calculator, AnswersAMixtureThroughItsVapour) {
  Calculator calc(Gas("nitrogen"), Vapour("acetone"));
  const State s = calc.Compute(Conditions{});
  CAcetone acetone;
  EXPECT_EQ(Value(s, Quantity::kSaturationPressure), acetone.ClPresSat(20));
  EXPECT_EQ(calc.component(), "CMiscela of codes 2 and 105");
  // Acetone's dew point comes from its own curve: below 20 °C at 50 %.
  EXPECT_LT(Value(s, Quantity::kDewPoint), 20);
  EXPECT_GT(Value(s, Quantity::kDewPoint), -20);
}

}  // namespace
}  // namespace humidgas::cli
