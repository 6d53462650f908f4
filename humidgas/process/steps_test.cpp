#include "humidgas/process/steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "humidgas/testing/concurrent.h"
#include "humidgas/vapours/solvents.h"
#include "humidgas/vapours/vapore.h"

namespace humidgas {
namespace {

constexpr double kP = kStandardPressure;

Stream In(const Gas& gas, double t, Input input, double value, double p = kP,
          std::optional<double> kg_per_h = std::nullopt) {
  const Conditions c{t, p, input, value};
  if (!kg_per_h) return Stream::At(gas, c);
  return Stream::At(gas, c, Flow{*kg_per_h, FlowUnit::kDryMassKgPerH});
}

double H(const Gas& gas, double t, double x, double p) {
  return gas.legacy().ClEntalpia1(t, x / 1000, p);
}

// Above the vapour's boiling point at p the gas holds any amount.
double Saturation(const Gas& gas, double t, double p) {
  if (!(gas.legacy().ClPresSat(t) < 100 * p)) return std::numeric_limits<double>::infinity();
  return gas.legacy().ClUmAss(t, 100, p);
}

bool Contains(const StepResult& r, ProcessNote n) {
  return std::find(r.notes.begin(), r.notes.end(), n) != r.notes.end();
}

// What every step owes: carrier and vapour balanced, the outlet enthalpy the
// balance value, the duty split summing to the total, hourly figures the
// per-kg ones times the flow.
void ExpectBalanced(const StepResult& r) {
  const double scale = std::max({1.0, r.vapour_in_g_per_kg, r.vapour_out_g_per_kg});
  EXPECT_NEAR(r.vapour_in_g_per_kg + r.evaporated_g_per_kg,
              r.vapour_out_g_per_kg + r.condensate_g_per_kg, 1e-12 * scale);
  EXPECT_NEAR(r.outlet.x(), r.vapour_out_g_per_kg, 1e-12 * scale);
  EXPECT_GE(r.condensate_g_per_kg, 0);
  EXPECT_GE(r.evaporated_g_per_kg, -1e-12 * scale);
  const double duty_scale = std::max({1.0, std::fabs(r.duty_J_per_kg), std::fabs(r.latent_duty_J_per_kg)});
  EXPECT_NEAR(r.sensible_duty_J_per_kg + r.latent_duty_J_per_kg, r.duty_J_per_kg, 1e-12 * duty_scale);
  const double liquid = (r.condensate_g_per_kg - r.evaporated_g_per_kg) / 1000;
  EXPECT_NEAR(r.duty_J_per_kg,
              r.outlet_enthalpy_J_per_kg - r.inlet_enthalpy_J_per_kg +
                  liquid * r.liquid_specific_heat_J_per_kg_K * r.outlet.t(),
              1e-9 * std::max(1.0, std::fabs(r.outlet_enthalpy_J_per_kg)));
  EXPECT_EQ(r.liquid_specific_heat_J_per_kg_K,
            LiquidHeatOf(r.outlet.gas().vapour()).specific_heat_J_per_kg_K);

  bool flows = true;
  double m_in = 0;
  for (const Stream& s : r.inlets) {
    flows = flows && s.has_flow();
    if (s.has_flow()) m_in += s.flows()->dry_mass_kg_per_h;
  }
  ASSERT_EQ(r.dry_mass_kg_per_h.has_value(), flows);
  ASSERT_EQ(r.outlet.has_flow(), flows);
  if (!flows) {
    EXPECT_FALSE(r.duty_kW || r.condensate_kg_per_h);
    return;
  }
  const double m = *r.dry_mass_kg_per_h;
  EXPECT_NEAR(m, m_in, 1e-12 * m_in);
  EXPECT_EQ(r.outlet.flows()->dry_mass_kg_per_h, m);
  EXPECT_NEAR(*r.vapour_in_kg_per_h + *r.evaporated_kg_per_h,
              *r.vapour_out_kg_per_h + *r.condensate_kg_per_h, 1e-12 * m * scale);
  EXPECT_NEAR(*r.condensate_kg_per_h, m * r.condensate_g_per_kg / 1000, 1e-12 * m * scale);
  EXPECT_NEAR(*r.duty_kW, m * r.duty_J_per_kg / 3.6e6, 1e-12 * m * duty_scale);
  EXPECT_NEAR(*r.sensible_duty_kW + *r.latent_duty_kW, *r.duty_kW, 1e-12 * m * duty_scale);
}

// The vapour term of the enthalpy formulas, written out: humid air and the
// carriers' own water 4185 (595 + 0.46 t) J/kg; in a mixture the vapour's own
// latent heat and specific heat.
double VapourTerm(const Gas& gas, double t, double p) {
  if (gas.vapour().carriers_own_vapour) return 4185 * (595 + 0.46 * t);
  const std::unique_ptr<CGas> v = gas.vapour().make();
  return v->CaloreLatenteEvap() + v->CaloreSpecifico(t, 0, p) * t;
}

// One step over the four gases the process questions come with.
struct StepCase {
  const char* name;
  const char* carrier;
  const char* vapour;
  Conditions in;
  std::optional<double> kg_per_h;
  std::function<StepResult(const Stream&)> step;
};

const StepCase kSteps[] = {
    {"air heated", "air", "water", {10, kP, Input::kRh, 80}, 1000,
     [](const Stream& s) { return Heat(s, 40); }},
    {"air heated past its boiling point", "air", "water", {20, kP, Input::kRh, 50}, 1000,
     [](const Stream& s) { return Heat(s, 150); }},
    {"air cooled above its dew point", "air", "water", {30, kP, Input::kRh, 30}, std::nullopt,
     [](const Stream& s) { return Cool(s, 20); }},
    {"air cooled below its dew point", "air", "water", {30, kP, Input::kRh, 60}, 2500,
     [](const Stream& s) { return Cool(s, 10); }},
    {"air cooled below 0 °C", "air", "water", {20, kP, Input::kRh, 90}, 100,
     [](const Stream& s) { return Cool(s, -5); }},
    {"air dried in a dryer", "air", "water", {120, kP, Input::kX, 10}, 3000,
     [](const Stream& s) { return SaturateToTemperature(s, 50); }},
    {"air evaporatively cooled", "air", "water", {30, kP, Input::kRh, 20}, std::nullopt,
     [](const Stream& s) { return SaturateToRelativeHumidity(s, 90); }},
    {"air compressed", "air", "water", {30, kP, Input::kRh, 60}, 800,
     [](const Stream& s) { return Compress(s, 8); }},
    {"air expanded", "air", "water", {30, 8, Input::kRh, 100}, 800,
     [](const Stream& s) { return Compress(s, 1); }},
    {"toluene condensed", "nitrogen", "toluene", {40, kP, Input::kX, 50}, 600,
     [](const Stream& s) { return Cool(s, 5); }},
    {"toluene heated", "nitrogen", "toluene", {5, kP, Input::kRh, 100}, 600,
     [](const Stream& s) { return Heat(s, 60); }},
    {"toluene evaporated", "nitrogen", "toluene", {80, kP, Input::kX, 5}, 600,
     [](const Stream& s) { return SaturateToRelativeHumidity(s, 80); }},
    {"toluene compressed", "nitrogen", "toluene", {20, kP, Input::kRh, 50}, std::nullopt,
     [](const Stream& s) { return Compress(s, 4); }},
    {"acetone condensed", "nitrogen", "acetone", {30, kP, Input::kPpmv, 200000}, 1000,
     [](const Stream& s) { return Cool(s, -10); }},
    {"acetone evaporated above its boiling point", "nitrogen", "acetone",
     {70, kP, Input::kX, 20}, 1000, [](const Stream& s) { return SaturateToRelativeHumidity(s, 60); }},
    {"acetone dried to a temperature", "nitrogen", "acetone", {60, kP, Input::kX, 20}, std::nullopt,
     [](const Stream& s) { return SaturateToTemperature(s, 20); }},
    {"ethanol condensed", "air", "ethanol", {40, kP, Input::kRh, 50}, 1200,
     [](const Stream& s) { return Cool(s, 0); }},
    {"ethanol heated", "air", "ethanol", {0, kP, Input::kRh, 100}, std::nullopt,
     [](const Stream& s) { return Heat(s, 25); }},
    {"ethanol compressed", "air", "ethanol", {25, kP, Input::kRh, 40}, 1200,
     [](const Stream& s) { return Compress(s, 3); }},
};

class Steps : public testing::TestWithParam<StepCase> {};

TEST_P(Steps, BalanceCarrierVapourAndDuty) {
  const StepCase& c = GetParam();
  const Gas gas(c.carrier, c.vapour);
  const Stream in = In(gas, c.in.t, c.in.input, c.in.value, c.in.p, c.kg_per_h);
  const StepResult r = c.step(in);
  ExpectBalanced(r);
  EXPECT_EQ(r.inlet_enthalpy_J_per_kg, H(gas, in.t(), in.x(), in.p()));
  EXPECT_NEAR(r.vapour_term_J_per_kg, VapourTerm(gas, r.outlet.t(), r.outlet.p()),
              1e-6 * r.vapour_term_J_per_kg);
  const double liquid = (r.condensate_g_per_kg - r.evaporated_g_per_kg) / 1000;
  EXPECT_NEAR(r.latent_duty_J_per_kg, -liquid * VapourTerm(gas, r.outlet.t(), r.outlet.p()),
              1e-6 * std::max(1.0, std::fabs(r.latent_duty_J_per_kg)));
}

TEST_P(Steps, OutletEnthalpyIsTheBalanceValueAndTheOutletStatesWithinTolerance) {
  const StepCase& c = GetParam();
  const Gas gas(c.carrier, c.vapour);
  const StepResult r = c.step(In(gas, c.in.t, c.in.input, c.in.value, c.in.p, c.kg_per_h));
  const double h_state = H(gas, r.outlet.t(), r.outlet.x(), r.outlet.p());
  if (r.step == Step::kSaturate) {
    EXPECT_EQ(r.outlet_enthalpy_J_per_kg, r.inlet_enthalpy_J_per_kg);
    // To a temperature the formula is inverted (rounding); to an rh the
    // temperature is ClTEntUm's, within 50 J/kg.
    const double tol = r.outlet.state().conditions.input == Input::kRh ? 50 : 1e-6;
    EXPECT_NEAR(h_state, r.outlet_enthalpy_J_per_kg, tol);
  } else {
    // Outlet temperature given: the balance value is the formula at the
    // outlet's own temperature and humidity.
    EXPECT_EQ(r.outlet_enthalpy_J_per_kg,
              H(gas, r.outlet.t(), r.vapour_out_g_per_kg, r.outlet.p()));
    EXPECT_NEAR(h_state, r.outlet_enthalpy_J_per_kg,
                1e-12 * std::max(1.0, std::fabs(h_state)));
  }
}

TEST_P(Steps, CondensateIsTheVapourAboveSaturationAtTheOutlet) {
  const StepCase& c = GetParam();
  const Gas gas(c.carrier, c.vapour);
  const Stream in = In(gas, c.in.t, c.in.input, c.in.value, c.in.p, c.kg_per_h);
  const StepResult r = c.step(in);
  if (r.step == Step::kSaturate) {
    EXPECT_EQ(r.condensate_g_per_kg, 0);
    EXPECT_GT(r.evaporated_g_per_kg, 0);
    EXPECT_LT(r.outlet.t(), in.t());
    return;
  }
  const double sat = Saturation(gas, r.outlet.t(), r.outlet.p());
  if (in.x() > sat) {
    EXPECT_EQ(r.condensate_g_per_kg, in.x() - sat);
    EXPECT_EQ(r.vapour_out_g_per_kg, sat);
    EXPECT_NEAR(r.outlet.state()[Quantity::kRelativeHumidity].value, 100, 1e-9);
    EXPECT_LT(r.latent_duty_J_per_kg, 0);
  } else {
    EXPECT_EQ(r.condensate_g_per_kg, 0);
    EXPECT_EQ(r.vapour_out_g_per_kg, in.x());
    EXPECT_EQ(r.latent_duty_J_per_kg, 0);
  }
  if (r.step == Step::kCool || r.step == Step::kCompress) {
    ASSERT_TRUE(r.recovery_percent);
    EXPECT_EQ(*r.recovery_percent, 100 * r.condensate_g_per_kg / in.x());
  } else {
    EXPECT_FALSE(r.recovery_percent);
  }
}

INSTANTIATE_TEST_SUITE_P(HumidAirAndSolvents, Steps, testing::ValuesIn(kSteps),
                         [](const testing::TestParamInfo<StepCase>& info) {
                           std::string n;
                           for (const char* p = info.param.name; *p; ++p)
                             n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return n;
                         });

TEST(HeatAndCool, WithoutCondensateTheDutyIsTheEnthalpyRise) {
  const Gas air;
  const Stream in = In(air, 10, Input::kRh, 80, kP, 1000);
  const StepResult r = Heat(in, 40);
  EXPECT_EQ(r.vapour_out_g_per_kg, in.x());
  EXPECT_EQ(r.duty_J_per_kg, H(air, 40, in.x(), kP) - H(air, 10, in.x(), kP));
  EXPECT_EQ(r.sensible_duty_J_per_kg, r.duty_J_per_kg);
  EXPECT_GT(*r.duty_kW, 0);
  // The state's own relative humidity falls as the gas warms.
  EXPECT_LT(r.outlet.state()[Quantity::kRelativeHumidity].value, 80);
}

TEST(HeatAndCool, ACondenserRecoversTolueneFromNitrogen) {
  // 500 Nm³/h of nitrogen carrying 200 g/kg of toluene at 40 °C, cooled to 5 °C.
  const Gas gas("nitrogen", "toluene");
  const Stream in = Stream::At(gas, Conditions{40, kP, Input::kX, 200},
                               Flow{500, FlowUnit::kNormalDryNm3PerH});
  const StepResult r = Cool(in, 5);
  const double sat = Saturation(gas, 5, kP);
  EXPECT_EQ(r.vapour_out_g_per_kg, sat);
  EXPECT_NEAR(*r.recovery_percent, 100 * (in.x() - sat) / in.x(), 1e-9);
  EXPECT_GT(*r.recovery_percent, 50);
  EXPECT_NEAR(*r.condensate_kg_per_h, 500 * NormalDryDensity(gas) * (in.x() - sat) / 1000, 1e-9);
  EXPECT_LT(*r.duty_kW, 0);
  EXPECT_LT(*r.latent_duty_kW, 0);
  EXPECT_LT(*r.sensible_duty_kW, 0);
}

TEST(HeatAndCool, AWrongDirectionIsRefusedNamingTheOtherStep) {
  const Gas air;
  const Stream in = In(air, 20, Input::kRh, 50);
  try {
    Heat(in, 10);
    FAIL() << "heat to a lower temperature";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("use cool"), std::string::npos) << e.what();
  }
  try {
    Cool(in, 30);
    FAIL() << "cool to a higher temperature";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("use heat"), std::string::npos) << e.what();
  }
  EXPECT_NO_THROW(Heat(in, 20));
  EXPECT_NO_THROW(Cool(in, 20));
}

TEST(HeatAndCool, ATargetWithoutAStateIsRefused) {
  const Gas air;
  const Gas toluene("nitrogen", "toluene");
  const double inf = std::numeric_limits<double>::infinity();
  for (double t : {std::nan(""), -inf, -273.15, -300.0}) {
    EXPECT_THROW(Cool(In(air, 20, Input::kRh, 50), t), std::invalid_argument) << t;
  }
  EXPECT_THROW(Heat(In(air, 20, Input::kRh, 50), inf), std::invalid_argument);
  // Finite, but the enthalpy overflows.
  EXPECT_THROW(Heat(In(air, 20, Input::kRh, 50), 1e300), std::invalid_argument);
  // An outlet past the end of toluene's curve has no humidity, so no state.
  // Below the water curve's pole, and below the end of toluene's curve.
  EXPECT_THROW(Cool(In(air, 20, Input::kRh, 50), -250), std::invalid_argument);
  try {
    Cool(In(toluene, 20, Input::kRh, 50), -100);
    FAIL() << "toluene cooled beyond its curve";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("no state"), std::string::npos) << e.what();
  }
}

TEST(HeatAndCool, AboveTheBoilingPointNothingCondenses) {
  // Acetone boils at 56 °C: nitrogen at 70 °C takes any amount.
  const Gas gas("nitrogen", "acetone");
  const StepResult r = Cool(In(gas, 90, Input::kX, 5000), 70);
  EXPECT_EQ(r.condensate_g_per_kg, 0);
  EXPECT_TRUE(Contains(r, ProcessNote::kAboveBoilingPoint));
  EXPECT_EQ(*r.recovery_percent, 0);
}

// Mixing

Stream AirStream(double t, double rh, double kg_per_h, double p = kP) {
  return In(Gas(), t, Input::kRh, rh, p, kg_per_h);
}

TEST(Mix, TemperatureIsTheMixingLinesAndTheBalanceIsFlowWeighted) {
  struct Pair {
    const char* carrier;
    const char* vapour;
    double t1, rh1, m1, t2, rh2, m2;
  };
  const Pair pairs[] = {
      {"air", "water", 35, 40, 1000, 20, 50, 2000},
      {"air", "water", -10, 80, 500, 25, 30, 100},
      {"nitrogen", "toluene", 40, 20, 300, 10, 90, 700},
      {"nitrogen", "acetone", 30, 50, 100, 0, 10, 100},
      {"air", "ethanol", 15, 60, 400, 45, 10, 400},
  };
  for (const Pair& c : pairs) {
    SCOPED_TRACE(std::string(c.vapour) + " in " + c.carrier + " at " + std::to_string(c.t1));
    const Gas gas(c.carrier, c.vapour);
    const Stream a = In(gas, c.t1, Input::kRh, c.rh1, kP, c.m1);
    const Stream b = In(gas, c.t2, Input::kRh, c.rh2, kP, c.m2);
    const StepResult r = Mix({a, b});
    ExpectBalanced(r);
    const double x = (c.m1 * a.x() + c.m2 * b.x()) / (c.m1 + c.m2);
    const double h = (c.m1 * H(gas, c.t1, a.x(), kP) + c.m2 * H(gas, c.t2, b.x(), kP)) /
                     (c.m1 + c.m2);
    EXPECT_NEAR(r.vapour_in_g_per_kg, x, 1e-12 * x);
    EXPECT_NEAR(r.outlet_enthalpy_J_per_kg, h, 1e-9 * std::fabs(h));
    EXPECT_EQ(r.outlet_enthalpy_J_per_kg, r.inlet_enthalpy_J_per_kg);
    const double t = gas.legacy().ClTEnt(r.outlet_enthalpy_J_per_kg, c.t1, c.t2, a.x(), b.x(), kP);
    EXPECT_EQ(r.outlet.t(), t);
    EXPECT_EQ(r.duty_J_per_kg, 0);
    EXPECT_EQ(r.condensate_g_per_kg, 0);
    // On the mixing line the solver's enthalpy is within its 5 J/kg (or its
    // 1e-5 K bracket); the balance humidity lies a hair off the line.
    const double x_line = a.x() + (t - c.t1) * (b.x() - a.x()) / (c.t2 - c.t1);
    const double slope = std::fabs(H(gas, t + 1e-3, x_line, kP) - H(gas, t, x_line, kP)) / 1e-3;
    EXPECT_NEAR(H(gas, t, x_line, kP), h, std::max(5.0, slope * 1e-5));
    const double off = std::fabs(H(gas, t, r.vapour_out_g_per_kg, kP) - h);
    EXPECT_EQ(Contains(r, ProcessNote::kMixingLineApproximate), off > 50) << off;
    EXPECT_FALSE(Contains(r, ProcessNote::kFogForms));
    // Half a kg of acetone per kg over 30 K: the line is kJ/kg off.
    if (std::string(c.vapour) == "acetone") {
      EXPECT_GT(off, 1000);
    }
  }
}

TEST(Mix, MoreThanTwoStreamsMixPairwiseInOrder) {
  const Gas air;
  const Stream a = AirStream(35, 40, 1000);
  const Stream b = AirStream(20, 50, 2000);
  const Stream c = AirStream(5, 90, 500);
  const StepResult r = Mix({a, b, c});
  ExpectBalanced(r);
  CGas& g = air.legacy();
  const double x_ab = (1000 * a.x() + 2000 * b.x()) / 3000;
  const double h_ab = (1000 * H(air, 35, a.x(), kP) + 2000 * H(air, 20, b.x(), kP)) / 3000;
  const double t_ab = g.ClTEnt(h_ab, 35, 20, a.x(), b.x(), kP);
  const double h_abc = (1000 * H(air, 35, a.x(), kP) + 2000 * H(air, 20, b.x(), kP) +
                        500 * H(air, 5, c.x(), kP)) / 3500;
  EXPECT_NEAR(r.outlet_enthalpy_J_per_kg, h_abc, 1e-9 * h_abc);
  EXPECT_EQ(r.outlet.t(), g.ClTEnt(r.outlet_enthalpy_J_per_kg, t_ab, 5, x_ab, c.x(), kP));
  EXPECT_EQ(*r.dry_mass_kg_per_h, 3500);
  EXPECT_EQ(r.inlets.size(), 3u);
}

TEST(Mix, TwoStreamsAtOneTemperatureMixAtIt) {
  const StepResult r = Mix({AirStream(25, 20, 100), AirStream(25, 80, 300)});
  ExpectBalanced(r);
  EXPECT_EQ(r.outlet.t(), 25);
  EXPECT_NEAR(H(Gas(), 25, r.vapour_out_g_per_kg, kP), r.outlet_enthalpy_J_per_kg, 1e-9);
}

TEST(Mix, ASupersaturatedMixtureFormsFog) {
  const Gas air;
  const Stream hot = AirStream(50, 100, 1000);
  const Stream cold = AirStream(0, 100, 1000);
  const StepResult r = Mix({hot, cold});
  ExpectBalanced(r);
  EXPECT_TRUE(Contains(r, ProcessNote::kFogForms));
  // The line's saturation cut stands: the outlet is saturated at its
  // temperature and the excess is fog.
  const double h = r.outlet_enthalpy_J_per_kg;
  EXPECT_EQ(r.outlet.t(), air.legacy().ClTEnt(h, 50, 0, hot.x(), cold.x(), kP));
  const double sat = Saturation(air, r.outlet.t(), kP);
  EXPECT_EQ(r.vapour_out_g_per_kg, sat);
  EXPECT_NEAR(r.condensate_g_per_kg, (hot.x() + cold.x()) / 2 - sat, 1e-12);
  EXPECT_GT(r.condensate_g_per_kg, 0.5);
  EXPECT_NEAR(H(air, r.outlet.t(), sat, kP), h, 5);
  EXPECT_NEAR(r.outlet.state()[Quantity::kRelativeHumidity].value, 100, 1e-9);
}

TEST(Mix, BadStreamsAreRefusedSayingWhatIsAccepted) {
  const auto refused = [](const std::vector<Stream>& s, const char* says) {
    try {
      Mix(s);
      ADD_FAILURE() << "mixed: " << says;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
    }
  };
  const Stream a = AirStream(30, 50, 100);
  refused({a}, "two or more streams");
  refused({}, "two or more streams");
  refused({a, In(Gas("air", "ethanol"), 20, Input::kRh, 50, kP, 100)}, "one gas");
  refused({a, In(Gas("nitrogen", "water"), 20, Input::kRh, 50, kP, 100)}, "one gas");
  refused({a, AirStream(20, 50, 100, 2)}, "one pressure");
  refused({a, In(Gas(), 20, Input::kRh, 50)}, "with a flow");
  refused({a, AirStream(20, 50, 0)}, "above 0");
  EXPECT_THROW(AirStream(20, 50, -5), std::invalid_argument);
}

// Adiabatic saturation

TEST(Saturate, ToAnOutletTemperatureKeepsTheEnthalpy) {
  const Gas air;
  const Stream in = In(air, 120, Input::kX, 10, kP, 3000);
  const StepResult r = SaturateToTemperature(in, 50);
  EXPECT_EQ(r.outlet.t(), 50);
  EXPECT_EQ(r.outlet_enthalpy_J_per_kg, H(air, 120, 10, kP));
  EXPECT_NEAR(H(air, 50, r.vapour_out_g_per_kg, kP), r.outlet_enthalpy_J_per_kg, 1e-6);
  EXPECT_NEAR(r.evaporated_g_per_kg, r.vapour_out_g_per_kg - 10, 1e-12);
  EXPECT_GT(r.evaporated_g_per_kg, 20);
  EXPECT_NEAR(*r.evaporated_kg_per_h, 3 * r.evaporated_g_per_kg, 1e-9);
  // Evaporation takes heat from the gas: latent in, sensible out.
  EXPECT_GT(r.latent_duty_J_per_kg, 0);
  EXPECT_LT(r.sensible_duty_J_per_kg, 0);
  // Unchanged at the inlet temperature.
  EXPECT_EQ(SaturateToTemperature(in, 120).evaporated_g_per_kg, 0);
}

TEST(Saturate, ToAnOutletRelativeHumidityUsesTheClassSolver) {
  struct Case {
    const char* carrier;
    const char* vapour;
    double t, x, rh;
  };
  const Case cases[] = {
      {"air", "water", 30, 3, 90},
      {"air", "water", 30, 3, 100},
      {"nitrogen", "toluene", 80, 5, 80},
      {"nitrogen", "acetone", 70, 20, 60},
      {"air", "ethanol", 50, 10, 95},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.vapour) + " to " + std::to_string(c.rh));
    const Gas gas(c.carrier, c.vapour);
    const StepResult r = SaturateToRelativeHumidity(In(gas, c.t, Input::kX, c.x), c.rh);
    ExpectBalanced(r);
    EXPECT_NEAR(r.outlet.state()[Quantity::kRelativeHumidity].value, c.rh, 1e-9);
    EXPECT_EQ(r.vapour_out_g_per_kg, gas.legacy().ClUmAss(r.outlet.t(), c.rh, kP));
    // ClTEntUm stops within 50 J/kg or a 1e-3 K bracket.
    const double t = r.outlet.t();
    const double slope = std::fabs(H(gas, t + 1e-3, gas.legacy().ClUmAss(t + 1e-3, c.rh, kP), kP) -
                                   H(gas, t, r.vapour_out_g_per_kg, kP)) / 1e-3;
    EXPECT_NEAR(H(gas, t, r.vapour_out_g_per_kg, kP), r.outlet_enthalpy_J_per_kg,
                std::max(50.0, slope * 1e-3));
    EXPECT_LT(t, c.t);
  }
  // At 100 % the outlet is the adiabatic saturation temperature, which no
  // lower target reaches.
  const Gas air;
  const Stream in = In(air, 30, Input::kX, 3);
  const double t_sat = SaturateToRelativeHumidity(in, 100).outlet.t();
  EXPECT_NO_THROW(SaturateToTemperature(in, t_sat + 0.01));
  EXPECT_THROW(SaturateToTemperature(in, t_sat - 0.1), std::invalid_argument);
}

TEST(Saturate, TargetsOutsideTheAdiabaticLineAreRefused) {
  const Gas air;
  const Stream in = In(air, 30, Input::kRh, 20);
  const double rh_in = in.state()[Quantity::kRelativeHumidity].value;
  for (double rh : {rh_in - 1, 100.5, std::nan("")}) {
    try {
      SaturateToRelativeHumidity(in, rh);
      ADD_FAILURE() << rh;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("up to 100 %"), std::string::npos) << e.what();
    }
  }
  EXPECT_NO_THROW(SaturateToRelativeHumidity(in, rh_in));
  // Pentane's data give it a latent heat of 1.3e9 J/kg: saturated at any
  // temperature from -60 °C up, its enthalpy lies far above the inlet's.
  try {
    SaturateToRelativeHumidity(In(Gas("nitrogen", "pentane"), 20, Input::kX, 0.001), 100);
    ADD_FAILURE() << "saturated below the search";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("-60 °C"), std::string::npos) << e.what();
  }
  try {
    SaturateToTemperature(in, 35);
    ADD_FAILURE() << "saturated upwards";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("down to the adiabatic saturation"), std::string::npos)
        << e.what();
  }
  EXPECT_THROW(SaturateToTemperature(in, 0), std::invalid_argument);
  EXPECT_THROW(SaturateToTemperature(in, std::nan("")), std::invalid_argument);
}

// Compression

TEST(Compress, CondensesWhatSaturationAtTheNewPressureCannotHold) {
  const Gas air;
  const Stream in = In(air, 30, Input::kRh, 60, kP, 800);
  const StepResult r = Compress(in, 8);
  EXPECT_EQ(r.outlet.p(), 8);
  EXPECT_EQ(r.outlet.t(), 30);
  EXPECT_EQ(r.condensate_g_per_kg, in.x() - Saturation(air, 30, 8));
  EXPECT_GT(*r.recovery_percent, 75);
  // The dry mass stays; the gas takes about an eighth of the volume.
  const double v_in = in.flows()->actual_m3_per_h.value;
  const double v_out = r.outlet.flows()->actual_m3_per_h.value;
  EXPECT_NEAR(v_out / v_in, 1.0 / 8, 0.01);
  EXPECT_NEAR(r.outlet.flows()->normal_dry_Nm3_per_h, in.flows()->normal_dry_Nm3_per_h, 1e-9);
  // Expanded back it stays saturated-free: the humidity is kept.
  const StepResult back = Compress(r.outlet, kP);
  EXPECT_EQ(back.condensate_g_per_kg, 0);
  EXPECT_NEAR(back.outlet.x(), r.outlet.x(), 1e-12);
}

TEST(Compress, ABadPressureIsRefused) {
  const Stream in = AirStream(30, 60, 100);
  for (double p : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    try {
      Compress(in, p);
      ADD_FAILURE() << p;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("above 0 bar"), std::string::npos) << e.what();
    }
  }
}

TEST(ProcessThreads, OneGasServesStepsOnManyThreads) {
  const Gas gases[] = {Gas(), Gas("nitrogen", "toluene")};
  const auto run = [&](const Gas& gas) {
    std::vector<double> out;
    for (double t = 10; t <= 60; t += 10) {
      const Stream in = In(gas, t, Input::kRh, 70, kP, 100);
      out.push_back(Cool(in, t - 15).duty_J_per_kg);
      out.push_back(SaturateToRelativeHumidity(in, 95).outlet.t());
      out.push_back(Mix({in, In(gas, t - 20, Input::kRh, 90, kP, 50)}).outlet.t());
      out.push_back(Compress(in, 3).condensate_g_per_kg);
    }
    return out;
  };
  std::vector<std::vector<double>> serial;
  for (const Gas& g : gases) serial.push_back(run(g));
  const auto same = [&] {
    for (std::size_t g = 0; g < std::size(gases); ++g)
      if (run(gases[g]) != serial[g]) return false;
    return true;
  };
  EXPECT_EQ(internal::MismatchesOnThreads(4, 3, same), 0);
}

TEST(ProcessNames, StepsAndNotesHaveTheirTexts) {
  EXPECT_STREQ(StepName(Step::kCompress), "compress");
  EXPECT_STREQ(ProcessNoteKey(ProcessNote::kFogForms), "fog_forms");
  EXPECT_NE(std::string(ProcessNoteText(ProcessNote::kFogForms)).find("fog"), std::string::npos);
  EXPECT_NE(std::string(ProcessNoteText(ProcessNote::kAboveBoilingPoint)), "");
  EXPECT_NE(std::string(ProcessNoteText(ProcessNote::kMixingLineApproximate)), "");
}

}  // namespace
}  // namespace humidgas
