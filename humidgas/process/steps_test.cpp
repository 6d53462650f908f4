#include "humidgas/process/steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "humidgas/api/ranges.h"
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

double DryMassOf(const Stream& s) { return s.has_flow() ? s.flows()->dry_mass_kg_per_h : 1.0; }

// The enthalpy balance of a step as its states show it: what enters (the
// inlet states' enthalpy flows and the duty) less what leaves (the outlet
// state's enthalpy flow and the liquid at the outlet temperature), over the
// largest of these flows; per kg of dry carrier without flows. None where a
// state shows no enthalpy.
std::optional<double> EnthalpyImbalance(const StepResult& r) {
  double in = 0, largest = 0;
  for (const Stream& s : r.inlets) {
    const Value& h = s.state()[Quantity::kEnthalpy];
    if (!h.ok()) return std::nullopt;
    in += DryMassOf(s) * h.value;
    largest = std::max(largest, std::fabs(DryMassOf(s) * h.value));
  }
  const Value& h_out = r.outlet.state()[Quantity::kEnthalpy];
  if (!h_out.ok()) return std::nullopt;
  const double m = DryMassOf(r.outlet);
  const double gas = m * h_out.value;
  // A humidifier's duty is what its steam or water brings.
  const double liquid = r.step == Step::kHumidify
                            ? 0
                            : m * (r.condensate_g_per_kg - r.evaporated_g_per_kg) / 1000 *
                                  r.liquid_specific_heat_J_per_kg_K * r.liquid_temperature_C;
  const double duty = m * r.duty_J_per_kg;
  const double work = m * r.work_J_per_kg;
  largest = std::max({largest, std::fabs(gas), std::fabs(liquid), std::fabs(duty), std::fabs(work)});
  const double imbalance = std::fabs(in + duty + work - gas - liquid);
  return largest > 0 ? imbalance / largest : imbalance;
}

// What every step owes: carrier and vapour balanced, the enthalpy balanced
// by the states shown, the duty split summing to the total, hourly figures
// the per-kg ones times the flow.
void ExpectBalanced(const StepResult& r) {
  const std::optional<double> imbalance = EnthalpyImbalance(r);
  ASSERT_TRUE(imbalance) << "a state without an enthalpy";
  EXPECT_LE(*imbalance, 1e-9);
  const double h_state = r.outlet.state()[Quantity::kEnthalpy].value;
  EXPECT_NEAR(r.outlet_enthalpy_J_per_kg, h_state,
              1e-9 * std::max({1.0, std::fabs(h_state), std::fabs(r.inlet_enthalpy_J_per_kg)}));
  const double scale = std::max({1.0, r.vapour_in_g_per_kg, r.vapour_out_g_per_kg});
  EXPECT_NEAR(r.vapour_in_g_per_kg + r.evaporated_g_per_kg,
              r.vapour_out_g_per_kg + r.condensate_g_per_kg, 1e-12 * scale);
  EXPECT_NEAR(r.outlet.x(), r.vapour_out_g_per_kg, 1e-12 * scale);
  EXPECT_GE(r.condensate_g_per_kg, 0);
  EXPECT_GE(r.evaporated_g_per_kg, -1e-12 * scale);
  const double duty_scale = std::max({1.0, std::fabs(r.duty_J_per_kg), std::fabs(r.latent_duty_J_per_kg)});
  EXPECT_NEAR(r.sensible_duty_J_per_kg + r.latent_duty_J_per_kg + r.liquid_duty_J_per_kg,
              r.duty_J_per_kg, 1e-12 * duty_scale);
  const double liquid = (r.condensate_g_per_kg - r.evaporated_g_per_kg) / 1000;
  const double taken_up =
      r.step == Step::kHumidify ? 0 : liquid * r.liquid_specific_heat_J_per_kg_K * r.liquid_temperature_C;
  EXPECT_EQ(r.liquid_duty_J_per_kg, taken_up);
  EXPECT_NEAR(r.duty_J_per_kg,
              r.outlet_enthalpy_J_per_kg - r.inlet_enthalpy_J_per_kg + taken_up - r.work_J_per_kg,
              1e-9 * std::max({1.0, std::fabs(r.outlet_enthalpy_J_per_kg), std::fabs(r.work_J_per_kg)}));
  if (r.step != Step::kCompress) {
    EXPECT_EQ(r.work_J_per_kg, 0);
  }
  if (r.step == Step::kMix || r.step == Step::kSaturate) {
    EXPECT_EQ(r.duty_J_per_kg, 0);
  }
  if (r.step == Step::kHumidify) {
    EXPECT_EQ(r.duty_J_per_kg, r.evaporated_g_per_kg / 1000 * r.supply_enthalpy_J_per_kg);
    EXPECT_EQ(r.supply_g_per_kg, r.evaporated_g_per_kg);
  } else if (r.step == Step::kSaturate) {
    EXPECT_EQ(r.liquid_temperature_C, r.supply_t_C);
    EXPECT_EQ(r.supply_g_per_kg, r.evaporated_g_per_kg);
  } else {
    EXPECT_EQ(r.liquid_temperature_C, r.apparatus_dew_point_C && r.condensate_g_per_kg > 0
                                          ? *r.apparatus_dew_point_C
                                          : r.outlet.t());
  }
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
  if (r.step == Step::kHumidify) {
    EXPECT_EQ(r.supply_kg_per_h, r.evaporated_kg_per_h);
  }
  EXPECT_NEAR(*r.sensible_duty_kW + *r.latent_duty_kW + *r.liquid_duty_kW, *r.duty_kW,
              1e-12 * m * duty_scale);
  EXPECT_NEAR(*r.work_kW, m * r.work_J_per_kg / 3.6e6, 1e-12 * m * std::fabs(r.work_J_per_kg));
}

// A step that must refuse, its message holding `says`.
void ExpectRefused(const std::function<StepResult()>& step, const std::string& says) {
  try {
    step();
    ADD_FAILURE() << "accepted; expected a refusal saying: " << says;
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
  }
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
    {"air heated to a relative humidity", "air", "water", {10, kP, Input::kRh, 80}, 1000,
     [](const Stream& s) { return HeatToRelativeHumidity(s, 30); }},
    {"air through a coil to a leaving state", "air", "water", {26, kP, Input::kRh, 50}, 3000,
     [](const Stream& s) { return CoolToState(s, 13, 90); }},
    {"air humidified with steam", "air", "water", {22, kP, Input::kRh, 12}, 6500,
     [](const Stream& s) { return HumidifyToRelativeHumidity(s, Supply::Vapour(1), 40); }},
    {"air humidified with superheated steam to x", "air", "water", {30, 2, Input::kRh, 10},
     std::nullopt,
     [](const Stream& s) { return HumidifyToAbsoluteHumidity(s, Supply::Vapour(3, 180), 8); }},
    {"air humidified with a water spray", "air", "water", {30, kP, Input::kRh, 20}, 2000,
     [](const Stream& s) { return HumidifyToRelativeHumidity(s, Supply::Liquid(15), 60); }},
    {"toluene condensed to a recovery", "nitrogen", "toluene", {40, kP, Input::kX, 200}, 600,
     [](const Stream& s) { return CoolTo(s, CoolTarget::kRecoveryPercent, 95); }},
    {"acetone condensed to a concentration", "nitrogen", "acetone", {30, kP, Input::kRh, 80},
     std::nullopt,
     [](const Stream& s) { return CoolTo(s, CoolTarget::kMassConcentrationNormalDry, 50000); }},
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
  // The Handbook's latent part: the humidity's change at the inlet's
  // temperature and pressure.
  const double dx = (r.vapour_out_g_per_kg - r.vapour_in_g_per_kg) / 1000;
  EXPECT_NEAR(r.latent_duty_J_per_kg, dx * VapourTerm(gas, in.t(), in.p()),
              1e-6 * std::max(1.0, std::fabs(r.latent_duty_J_per_kg)));
  EXPECT_NEAR(r.sensible_duty_J_per_kg + r.work_J_per_kg,
              H(gas, r.outlet.t(), r.vapour_out_g_per_kg, r.outlet.p()) -
                  H(gas, in.t(), r.vapour_out_g_per_kg, in.p()),
              1e-6 * std::max(1.0, std::fabs(r.sensible_duty_J_per_kg)));
}

TEST_P(Steps, OutletEnthalpyIsTheBalanceValueAndTheOutletStates) {
  const StepCase& c = GetParam();
  const Gas gas(c.carrier, c.vapour);
  const StepResult r = c.step(In(gas, c.in.t, c.in.input, c.in.value, c.in.p, c.kg_per_h));
  const double h_state = r.outlet.state()[Quantity::kEnthalpy].value;
  ASSERT_TRUE(r.outlet.state()[Quantity::kEnthalpy].ok());
  EXPECT_EQ(h_state, H(gas, r.outlet.t(), r.outlet.x(), r.outlet.p()));
  if (r.step == Step::kSaturate) {
    // The inlet's and the liquid's: to a temperature the formula is
    // inverted, to an rh the temperature is searched, both to rounding.
    EXPECT_NEAR(r.outlet_enthalpy_J_per_kg,
                r.inlet_enthalpy_J_per_kg + r.evaporated_g_per_kg / 1000 * r.supply_enthalpy_J_per_kg,
                1e-9 * std::fabs(r.inlet_enthalpy_J_per_kg));
  }
  {
    // Outlet temperature given: the balance value is the formula at the
    // outlet's own temperature and humidity.
    EXPECT_EQ(r.outlet_enthalpy_J_per_kg,
              H(gas, r.outlet.t(), r.vapour_out_g_per_kg, r.outlet.p()));
  }
  EXPECT_NEAR(h_state, r.outlet_enthalpy_J_per_kg, 1e-12 * std::max(1.0, std::fabs(h_state)));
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
  if (r.step == Step::kHumidify) {
    EXPECT_EQ(r.condensate_g_per_kg, 0);
    EXPECT_GT(r.evaporated_g_per_kg, 0);
    EXPECT_LE(r.outlet.x(), Saturation(gas, r.outlet.t(), r.outlet.p()));
    return;
  }
  if (Contains(r, ProcessNote::kCondensateAtApparatusDewPoint)) {
    // A coil's leaving state short of saturation: what it does not hold condensed.
    EXPECT_EQ(r.condensate_g_per_kg, in.x() - r.outlet.x());
    EXPECT_LT(r.outlet.state()[Quantity::kRelativeHumidity].value, 100);
    EXPECT_LT(r.latent_duty_J_per_kg, 0);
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
  // Its coil line, level, meets saturation where the gas's vapour would
  // condense: below the boiling point.
  ASSERT_TRUE(r.apparatus_dew_point_C);
  EXPECT_LT(*r.apparatus_dew_point_C, 56);
  EXPECT_NEAR(Saturation(gas, *r.apparatus_dew_point_C, kP), 5000, 1e-9 * 5000);
}

// Mixing

Stream AirStream(double t, double rh, double kg_per_h, double p = kP) {
  return In(Gas(), t, Input::kRh, rh, p, kg_per_h);
}

Stream AirStream(double t, double rh) { return In(Gas(), t, Input::kRh, rh); }

struct Mixed {
  double x;        // g/kg
  double h;        // J/kg
  double h_scale;  // the largest inlet enthalpy, J/kg, the yardstick of h's rounding
};

// The flow-weighted humidity and enthalpy, written out.
Mixed FlowWeighted(const std::vector<Stream>& streams) {
  double m = 0, mx = 0, mh = 0, h_scale = 1;
  for (const Stream& s : streams) {
    const double mi = s.flows()->dry_mass_kg_per_h;
    const double h = H(s.gas(), s.t(), s.x(), s.p());
    m += mi;
    mx += mi * s.x();
    mh += mi * h;
    h_scale = std::max(h_scale, std::fabs(h));
  }
  return {mx / m, mh / m, h_scale};
}

// The temperature at which the gas holding `x` g/kg has the enthalpy `h`, by
// plain bisection between `lo` and `hi`: the outlet without fog.
double TemperatureAt(const Gas& gas, double x, double h, double p, double lo, double hi) {
  for (int i = 0; i < 200 && hi - lo > 1e-12; ++i) {
    const double mid = (lo + hi) / 2;
    (H(gas, mid, x, p) < h ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

// What every mix owes besides its balance: the mixed humidity, the outlet at
// the mixed enthalpy, no duty; fog only where saturation at the outlet
// cannot hold the mixture.
void ExpectMixed(const std::vector<Stream>& streams, const StepResult& r) {
  ExpectBalanced(r);
  const Gas& gas = streams.front().gas();
  const double p = streams.front().p();
  const Mixed mixed = FlowWeighted(streams);
  EXPECT_NEAR(r.vapour_in_g_per_kg, mixed.x, 1e-12 * std::max(1.0, mixed.x));
  EXPECT_NEAR(r.inlet_enthalpy_J_per_kg, mixed.h, 1e-12 * mixed.h_scale);
  EXPECT_EQ(r.duty_J_per_kg, 0);
  const double t = r.outlet.t();
  double t_lo = streams.front().t(), t_hi = t_lo;
  for (const Stream& s : streams) {
    t_lo = std::min(t_lo, s.t());
    t_hi = std::max(t_hi, s.t());
  }
  EXPECT_GE(t, t_lo);
  EXPECT_LE(t, t_hi);
  const bool fog = Contains(r, ProcessNote::kFogForms);
  EXPECT_EQ(fog, r.condensate_g_per_kg > 0);
  const double sat = Saturation(gas, t, p);
  if (fog) {
    EXPECT_EQ(r.vapour_out_g_per_kg, sat);
    EXPECT_NEAR(r.outlet.state()[Quantity::kRelativeHumidity].value, 100, 1e-9);
    // Fog where the saturation at the temperature without it holds less than
    // the mixture. Condensing gives the gas the vapour term less the liquid's
    // enthalpy: with a real latent heat (not decalin's 80 J/kg of the data)
    // that warms it above that temperature.
    const double t_dry = TemperatureAt(gas, mixed.x, mixed.h, p, t_lo, t_hi);
    EXPECT_GT(mixed.x, Saturation(gas, t_dry, p));
    const double vapour_term = H(gas, t_dry, 1000, p) - H(gas, t_dry, 0, p);
    if (vapour_term > r.liquid_specific_heat_J_per_kg_K * t_dry) {
      EXPECT_GT(t, t_dry - 1e-9);
    }
  } else {
    EXPECT_EQ(r.vapour_out_g_per_kg, r.vapour_in_g_per_kg);
    EXPECT_LE(r.vapour_out_g_per_kg, sat);
  }
}

TEST(Mix, TheOutletHoldsTheMixedEnthalpyAtTheMixedHumidity) {
  struct Pair {
    const char* carrier;
    const char* vapour;
    double t1, rh1, m1, t2, rh2, m2;
  };
  const Pair pairs[] = {
      {"air", "water", 35, 40, 1000, 20, 50, 2000},
      {"air", "water", -10, 80, 500, 25, 30, 100},
      {"nitrogen", "toluene", 40, 20, 300, 10, 90, 700},
      // Half a kg of acetone per kg over 30 K: far off a straight line in
      // temperature and humidity.
      {"nitrogen", "acetone", 30, 50, 100, 0, 10, 100},
      {"air", "ethanol", 15, 60, 400, 45, 10, 400},
  };
  for (const Pair& c : pairs) {
    SCOPED_TRACE(std::string(c.vapour) + " in " + c.carrier + " at " + std::to_string(c.t1));
    const Gas gas(c.carrier, c.vapour);
    const std::vector<Stream> streams = {In(gas, c.t1, Input::kRh, c.rh1, kP, c.m1),
                                         In(gas, c.t2, Input::kRh, c.rh2, kP, c.m2)};
    const StepResult r = Mix(streams);
    ExpectMixed(streams, r);
    EXPECT_TRUE(r.notes.empty());
    EXPECT_EQ(r.outlet.state().conditions.input, Input::kX);
    EXPECT_EQ(r.outlet.state().conditions.value, r.vapour_in_g_per_kg);
    EXPECT_NEAR(r.outlet.state()[Quantity::kEnthalpy].value, r.inlet_enthalpy_J_per_kg,
                1e-9 * std::fabs(r.inlet_enthalpy_J_per_kg));
  }
}

// The mixes that closed on the wrong end of a straight mixing line, whose
// enthalpy is not monotonic where the colder stream is the moister.
TEST(Mix, AColderMoisterStreamMixesAtTheBalance) {
  const std::vector<Stream> streams = {AirStream(15, 95, 2000), AirStream(22, 30, 1000)};
  const StepResult r = Mix(streams);
  ExpectMixed(streams, r);
  EXPECT_NEAR(r.inlet_enthalpy_J_per_kg, 38601, 0.5);  // not 74130 at 52 °C
  EXPECT_NEAR(r.outlet.t(), 17.3, 0.05);
  EXPECT_TRUE(r.notes.empty());

  const Gas air;
  const Stream a = In(air, 25, Input::kX, 10, kP, 1000);
  const Stream b = In(air, 26, Input::kX, 5, kP, 1000);
  const StepResult ab = Mix({a, b});
  const StepResult ba = Mix({b, a});
  ExpectMixed({a, b}, ab);
  EXPECT_NEAR(ab.outlet.t(), 25.5, 0.05);  // not 56 °C
  EXPECT_NEAR(ba.outlet.t(), ab.outlet.t(), 1e-12);
  EXPECT_NEAR(ba.outlet.x(), ab.outlet.x(), 1e-12);
}

TEST(Mix, MoreThanTwoStreamsMixAllAtOnceInAnyOrder) {
  const Stream a = AirStream(35, 40, 1000);
  const Stream b = AirStream(20, 50, 2000);
  const Stream c = AirStream(5, 90, 500);
  const StepResult abc = Mix({a, b, c});
  ExpectMixed({a, b, c}, abc);
  EXPECT_EQ(*abc.dry_mass_kg_per_h, 3500);
  EXPECT_EQ(abc.inlets.size(), 3u);
  const StepResult cab = Mix({c, a, b});
  EXPECT_NEAR(cab.outlet.t(), abc.outlet.t(), 1e-12);
  EXPECT_NEAR(cab.outlet.x(), abc.outlet.x(), 1e-12);
  // Without fog, mixing two first and then the third is the same mix.
  const StepResult ab = Mix({a, b});
  ASSERT_TRUE(ab.notes.empty());
  const StepResult ab_c = Mix({ab.outlet, c});
  EXPECT_NEAR(ab_c.outlet.t(), abc.outlet.t(), 1e-9);
  EXPECT_NEAR(ab_c.outlet.x(), abc.outlet.x(), 1e-12);
}

TEST(Mix, TwoStreamsAtOneTemperatureMixAtIt) {
  const StepResult r = Mix({AirStream(25, 20, 100), AirStream(25, 80, 300)});
  ExpectBalanced(r);
  EXPECT_EQ(r.outlet.t(), 25);
  EXPECT_NEAR(H(Gas(), 25, r.vapour_out_g_per_kg, kP), r.outlet_enthalpy_J_per_kg, 1e-9);
}

TEST(Mix, ASupersaturatedMixtureFormsFogAtNoDuty) {
  const Gas air;
  for (const auto& [t_hot, t_cold, rh] : {std::tuple{50.0, 0.0, 100.0}, {40.0, 0.0, 95.0}}) {
    SCOPED_TRACE(t_hot);
    const std::vector<Stream> streams = {AirStream(t_hot, rh, 1000), AirStream(t_cold, rh, 1000)};
    const StepResult r = Mix(streams);
    ExpectMixed(streams, r);
    ASSERT_TRUE(Contains(r, ProcessNote::kFogForms));
    EXPECT_EQ(r.outlet.state().conditions.input, Input::kRh);
    // The saturated gas and its fog, the liquid at the outlet temperature,
    // hold the mixed enthalpy; condensing is latent heat given to the gas.
    const double t = r.outlet.t();
    const double fog = r.condensate_g_per_kg / 1000 * r.liquid_specific_heat_J_per_kg_K * t;
    EXPECT_NEAR(r.outlet.state()[Quantity::kEnthalpy].value + fog, r.inlet_enthalpy_J_per_kg,
                1e-9 * r.inlet_enthalpy_J_per_kg);
    EXPECT_GT(r.condensate_g_per_kg, 0.5);
    EXPECT_LT(r.latent_duty_J_per_kg, 0);
    EXPECT_EQ(r.sensible_duty_J_per_kg, 0 - r.latent_duty_J_per_kg - r.liquid_duty_J_per_kg);
    EXPECT_GT(r.sensible_duty_J_per_kg, 0);
    EXPECT_EQ(*r.duty_kW, 0);
  }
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
  EXPECT_THROW(AirStream(20, 50, 0), std::invalid_argument);  // a flow above 0, as every stream
  EXPECT_THROW(AirStream(20, 50, -5), std::invalid_argument);
}

// Adiabatic saturation

TEST(Saturate, ToAnOutletTemperatureTakesUpTheWatersEnthalpyAtNoDuty) {
  const Gas air;
  const Stream in = In(air, 120, Input::kX, 10, kP, 3000);
  const StepResult r = SaturateToTemperature(in, 50);
  EXPECT_EQ(r.outlet.t(), 50);
  EXPECT_EQ(r.duty_J_per_kg, 0);
  EXPECT_EQ(*r.duty_kW, 0);
  // The water taken up at the outlet temperature brings 4186 J/(kg K) × 50 K.
  EXPECT_EQ(r.supply_t_C, 50);
  EXPECT_EQ(r.supply_enthalpy_J_per_kg, r.liquid_specific_heat_J_per_kg_K * 50);
  EXPECT_NEAR(r.outlet_enthalpy_J_per_kg,
              H(air, 120, 10, kP) + r.evaporated_g_per_kg / 1000 * r.supply_enthalpy_J_per_kg,
              1e-6);
  EXPECT_NEAR(r.liquid_duty_J_per_kg, -r.evaporated_g_per_kg / 1000 * r.supply_enthalpy_J_per_kg,
              1e-9);
  // Water at another temperature, as a spray of it: colder water takes up
  // less vapour to 50 °C.
  const StepResult cold = SaturateToTemperature(in, 50, 10);
  EXPECT_EQ(cold.supply_t_C, 10);
  EXPECT_EQ(cold.duty_J_per_kg, 0);
  EXPECT_LT(cold.evaporated_g_per_kg, r.evaporated_g_per_kg);
  EXPECT_NEAR(r.evaporated_g_per_kg, r.vapour_out_g_per_kg - 10, 1e-12);
  EXPECT_GT(r.evaporated_g_per_kg, 20);
  EXPECT_NEAR(*r.evaporated_kg_per_h, 3 * r.evaporated_g_per_kg, 1e-9);
  // Evaporation takes heat from the gas: latent in, sensible out.
  EXPECT_GT(r.latent_duty_J_per_kg, 0);
  EXPECT_LT(r.sensible_duty_J_per_kg, 0);
  // Unchanged at the inlet temperature.
  EXPECT_EQ(SaturateToTemperature(in, 120).evaporated_g_per_kg, 0);
}

TEST(Saturate, ToAnOutletRelativeHumidityKeepsTheEnthalpyTheOutletShows) {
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
      // Kilograms of acetone per kg, above its boiling point: where a
      // tolerance of 50 J/kg or 1e-3 K left kJ/kg out of balance.
      {"nitrogen", "acetone", 120, 20000, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.vapour) + " to " + std::to_string(c.rh));
    const Gas gas(c.carrier, c.vapour);
    const StepResult r = SaturateToRelativeHumidity(In(gas, c.t, Input::kX, c.x), c.rh);
    ExpectBalanced(r);
    EXPECT_NEAR(r.outlet.state()[Quantity::kRelativeHumidity].value, c.rh, 1e-9);
    EXPECT_EQ(r.vapour_out_g_per_kg, gas.legacy().ClUmAss(r.outlet.t(), c.rh, kP));
    const double h_state = r.outlet.state()[Quantity::kEnthalpy].value;
    EXPECT_EQ(h_state, gas.legacy().ClEntalpia(r.outlet.t(), c.rh, kP));
    EXPECT_NEAR(h_state,
                r.inlet_enthalpy_J_per_kg + r.evaporated_g_per_kg / 1000 * r.supply_enthalpy_J_per_kg,
                1e-9 * std::fabs(r.inlet_enthalpy_J_per_kg));
    EXPECT_EQ(r.duty_J_per_kg, 0);
    EXPECT_LT(r.outlet.t(), c.t);
  }
  // At the inlet's own rh, or a rounding below it, the inlet stays as it is.
  const Gas air;
  const Stream at_40 = In(air, 30, Input::kRh, 40);
  for (double rh : {40.0, 40 - 1e-7}) {
    const StepResult r = SaturateToRelativeHumidity(at_40, rh);
    EXPECT_EQ(r.outlet.t(), 30);
    EXPECT_EQ(r.evaporated_g_per_kg, 0);
    EXPECT_EQ(r.outlet.x(), at_40.x());
  }
  // At 100 % the outlet is the adiabatic saturation temperature, which no
  // lower target reaches.
  const Stream in = In(air, 30, Input::kX, 3);
  const double t_sat = SaturateToRelativeHumidity(in, 100).outlet.t();
  EXPECT_NO_THROW(SaturateToTemperature(in, t_sat + 0.01));
  EXPECT_THROW(SaturateToTemperature(in, t_sat - 0.1), std::invalid_argument);
}

TEST(Saturate, NoOutletOnAJumpOfTheSaturationCurveIsRefused) {
  // Isopropanol's saturation pressure jumps by 2 % at 80 °C: at 72.98 % the
  // enthalpy leaps past this inlet's there, so no temperature holds it.
  const Gas gas("nitrogen", "isopropanol");
  const double p = 1.3702602980881227;
  const Stream in = In(gas, 81.870851655729993, Input::kX, 2104.4127005889118, p);
  try {
    SaturateToRelativeHumidity(in, 72.983218);
    ADD_FAILURE() << "an outlet on the jump";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("at 80 °C without meeting it"), std::string::npos)
        << e.what();
  }
  // Off the jump, on either side, the balance closes.
  for (double rh : {70.0, 76.0}) {
    const StepResult r = SaturateToRelativeHumidity(in, rh);
    ExpectBalanced(r);
    EXPECT_NE(r.outlet.t(), 80);
  }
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
  // Decalin's vapour lies below its liquid's enthalpy: evaporating it cools
  // nothing, so below the inlet no outlet takes up vapour (once -6283.6 g/kg
  // "taken up" at -2.5 °C).
  const Stream decalin = In(Gas("nitrogen", "decalin"), 16.92, Input::kRh, 52.58);
  ExpectRefused([&] { return SaturateToTemperature(decalin, -2.5); },
                "saturate accepts only the inlet's own 16.92 °C and 52.58 %");
  ExpectRefused([&] { return SaturateToTemperature(decalin, 10); }, "only the inlet's own");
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

TEST(Compress, DoesTheIdealGasWorkIsothermallyOrThroughACompressorAndItsAftercooler) {
  const Stream dry = AirStream(30, 0, 1000);
  // Isothermal: R T ln(p2/p1), dry air's R 287.04 J/(kg K), all of it
  // removed as heat but the classes' small enthalpy change with pressure.
  const StepResult iso = Compress(dry, 8);
  EXPECT_NEAR(iso.work_J_per_kg, 8314.462618 / 28.966 * 303.15 * std::log(8 / kP), 1e-6);
  EXPECT_NEAR(iso.work_J_per_kg, 179.8e3, 0.1e3);
  EXPECT_NEAR(iso.duty_J_per_kg, -iso.work_J_per_kg, 0.5e3);
  EXPECT_FALSE(iso.efficiency || iso.discharge_t_C);
  ExpectBalanced(iso);
  // Adiabatic, isentropic: 303 K × 7.9^(R/cp) is 547 K at a constant
  // 1005 J/(kg K); the classes' heat of air rises to 1090 J/(kg K) near
  // 300 °C, which brings it to about 538 K. At 80 % the work is a quarter
  // more and the discharge hotter.
  const StepResult ideal = Compress(dry, 8, 1.0);
  EXPECT_GT(*ideal.discharge_t_C, 255);
  EXPECT_LT(*ideal.discharge_t_C, 547 - 273.15);
  const StepResult real = Compress(dry, 8, 0.8);
  EXPECT_NEAR(real.work_J_per_kg, ideal.work_J_per_kg / 0.8, 1e-6 * ideal.work_J_per_kg);
  EXPECT_GT(*real.discharge_t_C, *ideal.discharge_t_C);
  EXPECT_EQ(real.outlet.t(), 30);  // aftercooled to the inlet's temperature
  ExpectBalanced(real);
  // Humid air: the aftercooler condenses what 8 bar cannot hold at 35 °C.
  const StepResult wet = Compress(AirStream(30, 60, 1000), 8, 0.75, 35);
  EXPECT_EQ(wet.outlet.t(), 35);
  EXPECT_GT(wet.condensate_g_per_kg, 0);
  EXPECT_LT(wet.latent_duty_J_per_kg, 0);
  ExpectBalanced(wet);
  ExpectRefused([&] { return Compress(dry, 0.5, 0.8); }, "an isentropic efficiency is a compressor's");
  ExpectRefused([&] { return Compress(dry, 8, 0); }, "accepted: above 0 up to 1");
  ExpectRefused([&] { return Compress(dry, 8, 1.2); }, "accepted: above 0 up to 1");
  ExpectRefused([&] { return Compress(dry, 8, 0.8, 400); }, "lies above the discharge's");
  ExpectRefused([&] { return Compress(dry, 8, std::nullopt, 40); },
                "lies above the isothermal path's 30 °C");
}

// Flows too large for a double

// ---- steps to a target ----

std::string Exact(double v);

// The measure of a cool target as the step's result shows it.
double Reached(const StepResult& r, CoolTarget target) {
  switch (target) {
    case CoolTarget::kAbsoluteHumidity: return r.outlet.state()[Quantity::kAbsoluteHumidity].value;
    case CoolTarget::kMoleFraction: return r.outlet.state()[Quantity::kMoleFraction].value;
    case CoolTarget::kMassConcentrationNormalDry:
      return r.outlet.state()[Quantity::kMassConcentrationNormalDry].value;
    case CoolTarget::kLelPercent: return r.outlet.state()[Quantity::kLelPercent].value;
    case CoolTarget::kRecoveryPercent: break;
  }
  return r.recovery_percent.value_or(0);
}

bool Met(const StepResult& r, CoolTarget target, double value) {
  return target == CoolTarget::kRecoveryPercent ? Reached(r, target) >= value
                                                : Reached(r, target) <= value;
}

// The target is met at the temperature found, and missed its tolerance
// above it; the result is the cool step at that temperature.
void ExpectMetThenMissed(const Stream& in, CoolTarget target, double value) {
  const StepResult r = CoolTo(in, target, value);
  ASSERT_TRUE(r.target);
  EXPECT_STREQ(r.target->name, CoolTargetName(target));
  EXPECT_EQ(r.target->asked, value);
  EXPECT_EQ(r.target->reached, Reached(r, target));
  EXPECT_TRUE(Met(r, target, value)) << Exact(Reached(r, target)) << " for " << Exact(value);
  EXPECT_EQ(r.duty_J_per_kg, Cool(in, r.outlet.t()).duty_J_per_kg);
  const double above = r.outlet.t() + r.target->tolerance_K;
  ASSERT_LE(above, in.t());
  const StepResult missed = Cool(in, above);
  EXPECT_FALSE(Met(missed, target, value))
      << Exact(Reached(missed, target)) << " for " << Exact(value) << " at " << Exact(above);
}

struct TargetCase {
  const char* name;
  const char* carrier;
  const char* vapour;
  Conditions in;
  CoolTarget target;
  double value;
};

const TargetCase kTargets[] = {
    {"toluene to 95 % recovery", "nitrogen", "toluene", {40, kP, Input::kX, 200},
     CoolTarget::kRecoveryPercent, 95},
    {"toluene to 20 g/Nm³", "nitrogen", "toluene", {40, kP, Input::kX, 200},
     CoolTarget::kMassConcentrationNormalDry, 20000},
    {"toluene to 25 % of its LEL", "nitrogen", "toluene", {40, kP, Input::kX, 200},
     CoolTarget::kLelPercent, 25},
    {"toluene to 1000 ppmv", "nitrogen", "toluene", {40, kP, Input::kX, 200},
     CoolTarget::kMoleFraction, 1000},
    {"humid air to 5 g/kg", "air", "water", {30, kP, Input::kRh, 70},
     CoolTarget::kAbsoluteHumidity, 5},
    {"acetone in air at 2 bar to 90 % recovery", "air", "acetone", {25, 2, Input::kRh, 60},
     CoolTarget::kRecoveryPercent, 90},
    {"dichloromethane to 50 g/Nm³", "nitrogen", "dichloromethane", {20, kP, Input::kRh, 90},
     CoolTarget::kMassConcentrationNormalDry, 50000},
};

TEST(CoolTo, MeetsTheTargetAtTheFoundTemperatureAndMissesItTheToleranceAbove) {
  for (const TargetCase& c : kTargets) {
    SCOPED_TRACE(c.name);
    const Gas gas(c.carrier, c.vapour);
    ExpectMetThenMissed(Stream::At(gas, c.in), c.target, c.value);
  }
}

TEST(CoolTo, FindsTheCondenserTemperatureForTolueneInNitrogen) {
  // 500 Nm³/h of nitrogen at 40 °C carrying 200 g/kg of toluene.
  const Gas gas("nitrogen", "toluene");
  const Stream in = Stream::At(gas, {40, kP, Input::kX, 200}, Flow{500, FlowUnit::kNormalDryNm3PerH});
  const StepResult recovery = CoolTo(in, CoolTarget::kRecoveryPercent, 95);
  const StepResult emission = CoolTo(in, CoolTarget::kMassConcentrationNormalDry, 20000);
  // 95 % leaves 10 g/kg; 20 g/Nm³ leaves about 16 g/kg, so the second is warmer.
  EXPECT_NEAR(recovery.outlet.x(), 10, 1e-6);
  EXPECT_NEAR(recovery.outlet.t(), -15.82, 0.01);
  EXPECT_NEAR(emission.outlet.t(), -9.23, 0.01);
  EXPECT_NEAR(*recovery.condensate_kg_per_h, 0.95 * *recovery.vapour_in_kg_per_h, 1e-6);
  EXPECT_NEAR(*emission.vapour_out_kg_per_h, 500 * 20000 * 1e-6, 1e-6);
}

TEST(CoolTo, AnInletAlreadyAtTheTargetIsNotCooled) {
  const Stream in = AirStream(30, 60);
  const double x = in.x();
  EXPECT_EQ(CoolTo(in, CoolTarget::kAbsoluteHumidity, x).outlet.t(), 30);
  EXPECT_EQ(CoolTo(in, CoolTarget::kRecoveryPercent, 0).outlet.t(), 30);
}

TEST(CoolTo, RefusesATargetItCannotMeetSayingTheReachableRange) {
  const Gas toluene("nitrogen", "toluene");
  const Stream in = Stream::At(toluene, {40, kP, Input::kX, 200});
  const Stream dry = Stream::At(toluene, {40, kP, Input::kX, 0});
  const struct {
    const Stream* in;
    CoolTarget target;
    double value;
    const char* says;
  } cases[] = {
      {&in, CoolTarget::kAbsoluteHumidity, 300, "above the inlet's; cool accepts from the inlet's 200 g/kg to "},
      {&in, CoolTarget::kRecoveryPercent, -1, "-1 % recovery is below 0 %"},
      {&in, CoolTarget::kRecoveryPercent, 100, "100 % recovery is never reached, as saturation"},
      {&in, CoolTarget::kRecoveryPercent, 99.999999, "needs an outlet below"},
      // Echoed as asked, not rounded to 100 %.
      {&in, CoolTarget::kRecoveryPercent, 99.9999999, "99.9999999 % recovery needs an outlet"},
      {&in, CoolTarget::kMoleFraction, 0, "never reached, as saturation holds some vapour"},
      {&in, CoolTarget::kMoleFraction, 1, "needs an outlet below"},
      {&in, CoolTarget::kLelPercent, std::nan(""), "must be a finite number"},
      {&dry, CoolTarget::kRecoveryPercent, 50, "holds no vapour"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    ExpectRefused([&] { return CoolTo(*c.in, c.target, c.value); }, c.says);
  }
  // Water vapour has no LEL.
  ExpectRefused([] { return CoolTo(AirStream(30, 60), CoolTarget::kLelPercent, 10); },
                "the inlet has no share of the lower explosive limit");
}

TEST(HeatToRelativeHumidity, MeetsTheTargetAtTheFoundTemperatureAndMissesItTheToleranceBelow) {
  for (const double rh : {60.0, 30.0, 5.0, 0.5}) {
    SCOPED_TRACE(rh);
    const Stream in = AirStream(10, 80);
    const StepResult r = HeatToRelativeHumidity(in, rh);
    ASSERT_TRUE(r.target);
    EXPECT_EQ(r.outlet.x(), in.x());
    EXPECT_LE(r.outlet.state()[Quantity::kRelativeHumidity].value, rh);
    EXPECT_EQ(r.target->reached, r.outlet.state()[Quantity::kRelativeHumidity].value);
    const StepResult below = Heat(in, r.outlet.t() - r.target->tolerance_K);
    EXPECT_GT(below.outlet.state()[Quantity::kRelativeHumidity].value, rh);
  }
}

TEST(HeatToRelativeHumidity, RefusesATargetOutOfReach) {
  const Stream in = AirStream(10, 80);
  ExpectRefused([&] { return HeatToRelativeHumidity(in, 90); }, "from the inlet's 80 % down to");
  ExpectRefused([&] { return HeatToRelativeHumidity(in, 0); }, "out of range");
  ExpectRefused([&] { return HeatToRelativeHumidity(in, 1e-9); }, "needs an outlet above");
  ExpectRefused([] { return HeatToRelativeHumidity(AirStream(10, 0), 10); }, "holds no vapour");
}

// ---- the coil ----

TEST(Coil, TheApparatusDewPointLiesOnTheCoilLineAndOnSaturation) {
  // An air-conditioning coil: 26 °C and 50 % to 13 °C and 90 %.
  const Gas air;
  const Stream in = AirStream(26, 50, 3000);
  const StepResult r = CoolToState(in, 13, 90);
  ASSERT_TRUE(r.apparatus_dew_point_C && r.bypass_factor && r.sensible_heat_ratio);
  const double adp = *r.apparatus_dew_point_C;
  const double slope = (in.x() - r.outlet.x()) / (in.t() - r.outlet.t());
  EXPECT_NEAR(r.outlet.x() + slope * (adp - r.outlet.t()), Saturation(air, adp, kP), 1e-9);
  EXPECT_NEAR(adp, 10.74, 0.01);
  EXPECT_EQ(*r.bypass_factor, (r.outlet.t() - adp) / (in.t() - adp));
  // The Handbook's ratio: of the gas's sensible and latent parts, the
  // condensate's enthalpy apart.
  EXPECT_EQ(*r.sensible_heat_ratio,
            r.sensible_duty_J_per_kg / (r.sensible_duty_J_per_kg + r.latent_duty_J_per_kg));
  EXPECT_NEAR(*r.sensible_heat_ratio, 0.709, 0.001);
  EXPECT_NEAR(r.outlet.state()[Quantity::kRelativeHumidity].value, 90, 1e-9);
  EXPECT_TRUE(Contains(r, ProcessNote::kCondensateAtApparatusDewPoint));
  EXPECT_EQ(r.liquid_temperature_C, adp);
  ExpectBalanced(r);
}

TEST(Coil, ASensibleCoolingLineMeetsSaturationAtTheInletsDewPoint) {
  const Stream in = AirStream(30, 30);
  const StepResult r = Cool(in, 20);
  ASSERT_TRUE(r.apparatus_dew_point_C);
  EXPECT_NEAR(Saturation(Gas(), *r.apparatus_dew_point_C, kP), in.x(), 1e-9);
  // The class's own dew point is a coarser search of the same curve.
  EXPECT_NEAR(*r.apparatus_dew_point_C, in.state()[Quantity::kDewPoint].value, 1e-3);
  EXPECT_EQ(*r.sensible_heat_ratio, 1);
  EXPECT_FALSE(Contains(r, ProcessNote::kCondensateAtApparatusDewPoint));
}

TEST(Coil, ASaturatedOutletIsItsOwnApparatusDewPoint) {
  const StepResult r = Cool(AirStream(30, 60), 10);
  EXPECT_EQ(*r.apparatus_dew_point_C, 10);
  EXPECT_EQ(*r.bypass_factor, 0);
  EXPECT_EQ(r.liquid_temperature_C, 10);
  EXPECT_LT(*r.sensible_heat_ratio, 1);
  // Cooled nowhere, and dry: no coil line.
  EXPECT_FALSE(Cool(AirStream(30, 60), 30).apparatus_dew_point_C);
  EXPECT_FALSE(Cool(AirStream(30, 60), 30).sensible_heat_ratio);
  EXPECT_FALSE(Cool(AirStream(30, 0), 10).apparatus_dew_point_C);
}

TEST(Coil, TheSplitIsTheHandbooksAndDecalinsRatioAbove1HasItsNote) {
  // The Handbook's parts: latent at the inlet's temperature, sensible at the
  // outlet's humidity, the condensate's enthalpy its own line. Hot humid air
  // cooled far below its dew point once showed an SHR of -0.044.
  const Stream in = AirStream(92.473378, 95.614502);
  const StepResult r = Cool(in, 52.116833);
  const Gas air;
  EXPECT_NEAR(r.latent_duty_J_per_kg,
              H(air, in.t(), r.vapour_out_g_per_kg, kP) - H(air, in.t(), in.x(), kP), 1e-6);
  EXPECT_NEAR(r.sensible_duty_J_per_kg,
              H(air, r.outlet.t(), r.vapour_out_g_per_kg, kP) -
                  H(air, in.t(), r.vapour_out_g_per_kg, kP),
              1e-6);
  EXPECT_GT(r.liquid_duty_J_per_kg, 0);
  ASSERT_TRUE(r.sensible_heat_ratio);
  EXPECT_GT(*r.sensible_heat_ratio, 0);
  EXPECT_LT(*r.sensible_heat_ratio, 1);
  EXPECT_FALSE(Contains(r, ProcessNote::kVapourBelowItsLiquid));
  // Decalin below 0 °C: its vapour term is negative, condensing it warms.
  const StepResult decalin = Cool(In(Gas("nitrogen", "decalin"), -5, Input::kRh, 100), -30);
  EXPECT_GT(decalin.latent_duty_J_per_kg, 0);
  EXPECT_TRUE(Contains(decalin, ProcessNote::kVapourBelowItsLiquid));
  // Its latent heat is 0.0002 times the reference: no duty, no ratio.
  EXPECT_EQ(decalin.duty_status, Status::kLatentHeatFarOff);
  EXPECT_FALSE(decalin.sensible_heat_ratio);
  EXPECT_TRUE(Contains(decalin, ProcessNote::kLatentHeatOff));
}

// A condenser's duty rests on the vapour's latent heat: within 10 % of its
// reference nothing is said, beyond it a note gives the size, and beyond a
// factor of 1.5 the duties are not given.
TEST(Cool, SaysHowFarTheLatentHeatBehindItsDutyLiesFromItsReference) {
  const struct {
    const char* vapour;
    double t_in, t_out;
    bool noted;
    Status duty;
  } cases[] = {
      {"toluene", 40, 10, false, Status::kOk},               // 1.05 at 25 °C
      {"toluene", 105, 95, true, Status::kOk},               // toward 1.2 at its boiling point
      {"ethyl-acetate", 40, 10, false, Status::kOk},         // 0.91 at 25 °C
      {"xylene", 60, 10, true, Status::kLatentHeatFarOff},   // 1.98
      {"perchloroethylene", 60, 10, true, Status::kLatentHeatFarOff},
      {"pentane", 30, 0, true, Status::kLatentHeatFarOff},   // decalin's molecular weight
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vapour);
    const Gas gas("nitrogen", c.vapour);
    const StepResult r = Cool(In(gas, c.t_in, Input::kRh, 90), c.t_out);
    ASSERT_GT(r.condensate_g_per_kg, 0);
    EXPECT_EQ(Contains(r, ProcessNote::kLatentHeatOff), c.noted);
    EXPECT_EQ(r.latent_heat_ratio.has_value(), c.noted);
    EXPECT_EQ(r.duty_status, c.duty);
    EXPECT_EQ(r.sensible_heat_ratio.has_value(), c.duty == Status::kOk);
    if (c.noted) {
      const std::string text = ProcessNoteSentence(ProcessNote::kLatentHeatOff, r);
      EXPECT_NE(text.find("CRC Handbook"), std::string::npos) << text;
    }
  }
  // Heating changes no phase: nothing to say.
  EXPECT_FALSE(Heat(In(Gas("nitrogen", "xylene"), 20, Input::kRh, 50), 40).latent_heat_ratio);
}

TEST(Coil, ALeavingStateAtTheInletIsTheInletAndADrierOneThereIsRefused) {
  const Stream in = AirStream(26, 50);
  const StepResult same = CoolToState(in, 26, 50);
  EXPECT_EQ(same.outlet.x(), in.x());
  EXPECT_EQ(same.condensate_g_per_kg, 0);
  EXPECT_EQ(same.duty_J_per_kg, 0);
  ExpectRefused([&] { return CoolToState(in, 26, 40); },
                "a coil accepts at 26 °C only the inlet's own 50 % (no change)");
}

TEST(Coil, ALeavingStateNoCoilProducesIsRefused) {
  const Stream in = AirStream(26, 50);
  ExpectRefused([&] { return CoolToState(in, 20, 95); }, "a coil only removes vapour");
  ExpectRefused([&] { return CoolToState(in, 25, 10); }, "no straight coil line");
  ExpectRefused([&] { return CoolToState(in, 30, 40); }, "from the inlet's down");
  ExpectRefused([&] { return CoolToState(in, 20, std::nan("")); }, "out of range");
}

// ---- the humidifier ----

TEST(Humidify, SteamForTheWinterAirOfTheExample) {
  // 5000 m³/h at -5 °C and 80 %, heated to 22 °C, then steam to 40 %.
  const Stream outdoor = AirStream(-5, 80);
  const Stream in = Stream::At(Gas(), outdoor.state().conditions, Flow{5000, FlowUnit::kActualM3PerH});
  const StepResult heated = Heat(in, 22);
  const StepResult r = HumidifyToRelativeHumidity(heated.outlet, Supply::Vapour(1), 40);
  EXPECT_NEAR(*r.supply_kg_per_h, 30, 3);
  EXPECT_EQ(r.outlet.state()[Quantity::kRelativeHumidity].value, 40);
  // Steam at 100 °C brings more than the vapour term at the outlet: it warms the air.
  EXPECT_GT(r.outlet.t(), 22.3);
  EXPECT_LT(r.outlet.t(), 23);
  // Saturated at 1 bar by IAPWS-IF97: 372.755919 K (R7-97 Table 36).
  EXPECT_NEAR(r.supply_t_C, 372.755919 - 273.15, 1e-6);
  EXPECT_GT(r.sensible_duty_J_per_kg, 0);
  ExpectBalanced(r);
  // Superheated steam warms it more.
  const StepResult hot = HumidifyToRelativeHumidity(heated.outlet, Supply::Vapour(1, 200), 40);
  EXPECT_GT(hot.outlet.t(), r.outlet.t());
}

TEST(Humidify, SteamBringsItsIf97EnthalpyFromLiquidWaterAt0C) {
  // IAPWS-IF97 region 1's liquid at 273.15 K on its saturation line, the
  // datum: -0.04158783 kJ/kg on IF97's own.
  constexpr double kLiquidAt0C = -0.04158783;
  const Stream in = AirStream(20, 10);
  struct Case {
    double p_bar;
    std::optional<double> t_C;
    double h_kJ_per_kg;  // IF97's, on its own datum
  };
  const Case cases[] = {
      // The verification values of R7-97 Table 15, region 2 (300 K and 700 K
      // at 0.0035 MPa).
      {0.035, 300 - 273.15, 0.254991145e4},
      {0.035, 700 - 273.15, 0.333568375e4},
      // Saturated at 1, 10 and 50 bar, where the enthalpy of the vapour term
      // ignored the pressure; 3 bar and 150 °C superheated (python3-iapws).
      {1, std::nullopt, 2674.94964},
      {10, std::nullopt, 2777.11954},
      {50, std::nullopt, 2794.22707},
      {3, 150, 2761.18150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p_bar);
    const StepResult r = HumidifyToAbsoluteHumidity(in, Supply::Vapour(c.p_bar, c.t_C), in.x() + 1);
    EXPECT_NEAR(r.supply_enthalpy_J_per_kg, 1000 * (c.h_kJ_per_kg - kLiquidAt0C), 1e-2);
    ExpectBalanced(r);
  }
  // Above the critical pressure, below saturation, or in region 3.
  const auto steam = [&](double p, std::optional<double> t) {
    return [=] { return HumidifyToRelativeHumidity(in, Supply::Vapour(p, t), 50); };
  };
  ExpectRefused(steam(250, std::nullopt), "above the critical pressure, 220.64 bar");
  ExpectRefused(steam(10, 150), "below its saturation temperature, 179.886 °C");
  ExpectRefused(steam(200, std::nullopt), "outside IAPWS-IF97's region 2");
  ExpectRefused(steam(0.001, std::nullopt), "below the saturation pressure at 0 °C");
  EXPECT_NO_THROW(steam(200, 450)());
}

TEST(Humidify, WaterThatIsNotLiquidIsRefused) {
  const Stream in = AirStream(30, 20);
  ExpectRefused([&] { return HumidifyToRelativeHumidity(in, Supply::Liquid(-5), 60); },
                "water at -5 °C is ice, not liquid");
  ExpectRefused([&] { return HumidifyToRelativeHumidity(in, Supply::Liquid(150), 60); },
                "is not liquid: it boils at 99.97");
  ExpectRefused([&] { return SaturateToRelativeHumidity(in, 60, 150); }, "not liquid");
  const Stream toluene = In(Gas("nitrogen", "toluene"), 30, Input::kRh, 10);
  ExpectRefused([&] { return SaturateToRelativeHumidity(toluene, 60, 120); },
                "liquid toluene at 120 °C and 1.01325 bar is not liquid");
}

// A solvent's supply is its own vapour up to its critical point, or its
// liquid between its melting point and its boiling point at the gas's
// pressure; the enthalpy formula's vapour term means nothing beyond them.
TEST(Humidify, ASolventSupplyOutsideItsVapourOrLiquidRangeIsRefused) {
  struct Case {
    const char* vapour;
    Supply supply;
    const char* says;  // "" where accepted
  };
  const Case cases[] = {
      // Above the critical pressure: methanol's 80.84 bar, heptane's 27.4.
      {"methanol", Supply::Vapour(249.7), "above its critical pressure, 80.84 bar"},
      {"methanol", Supply::Vapour(81), "above its critical pressure, 80.84 bar"},
      {"heptane", Supply::Vapour(30), "above its critical pressure, 27.4 bar"},
      {"heptane", Supply::Vapour(30, 200), "above its critical pressure, 27.4 bar"},
      {"pentane", Supply::Vapour(40), "above its critical pressure, 33.7 bar"},
      // Superheated above the critical temperature: methanol's 239.35 °C,
      // acetone's 234.95 °C.
      {"methanol", Supply::Vapour(1, 300), "above its critical temperature, 239.35 °C"},
      {"acetone", Supply::Vapour(1, 240), "above its critical temperature, 234.95 °C"},
      // Saturated below the critical pressure, where the vapour curve's
      // extrapolation passes the critical temperature.
      {"acetone", Supply::Vapour(45), "lies at 236.427 °C on the vapour curve, above its critical "
                                      "temperature, 234.95 °C"},
      // Below them, saturated or superheated.
      {"methanol", Supply::Vapour(2), ""},
      {"methanol", Supply::Vapour(1, 239), ""},
      {"acetone", Supply::Vapour(1, 120), ""},
      {"toluene", Supply::Vapour(1.5), ""},
      {"heptane", Supply::Vapour(1, 150), ""},
      // A liquid below its melting point, or boiling at the gas's 1.01325 bar.
      {"methanol", Supply::Liquid(-120), "is solid, not liquid: it melts at -97.53 °C"},
      {"perchloroethylene", Supply::Liquid(-25), "it melts at -22.3 °C"},
      {"xylene", Supply::Liquid(-30), "it melts at -25.2 °C"},
      {"decalin", Supply::Liquid(-50), "it melts at -42.9 °C"},
      {"acetone", Supply::Liquid(70), "is not liquid: it boils at"},
      {"methanol", Supply::Liquid(80), "is not liquid: it boils at"},
      // Inside the range, its ends included.
      {"methanol", Supply::Liquid(-97.53), ""},
      {"methanol", Supply::Liquid(30), ""},
      {"perchloroethylene", Supply::Liquid(-20), ""},
      {"toluene", Supply::Liquid(60), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.vapour) + (c.supply.kind == Supply::Kind::kVapour
                                              ? " vapour at " + std::to_string(c.supply.p_bar) + " bar"
                                              : " liquid") +
                 (c.supply.t_C ? " and " + std::to_string(*c.supply.t_C) + " °C" : ""));
    const Stream in = In(Gas("nitrogen", c.vapour), 20, Input::kRh, 10);
    const auto step = [&] { return HumidifyToAbsoluteHumidity(in, c.supply, in.x() * 1.01); };
    if (*c.says) {
      ExpectRefused(step, c.says);
      continue;
    }
    const StepResult r = step();
    ExpectBalanced(r);
  }
  // A refusal says what is accepted.
  const Stream in = In(Gas("nitrogen", "methanol"), 20, Input::kRh, 10);
  ExpectRefused([&] { return HumidifyToAbsoluteHumidity(in, Supply::Vapour(100), in.x() + 1); },
                "accepted: methanol vapour up to its critical pressure, 80.84 bar, and its "
                "critical temperature, 239.35 °C");
  ExpectRefused([&] { return HumidifyToAbsoluteHumidity(in, Supply::Liquid(-100), in.x() + 1); },
                "accepted: liquid methanol from -97.53 °C (its melting point) to below its "
                "boiling point at 1.01325 bar, 64.");
  ExpectRefused([&] { return SaturateToRelativeHumidity(in, 60, -100); }, "it melts at -97.53 °C");
  // Above the critical pressure a liquid exists up to its critical temperature.
  const Stream heptane = In(Gas("nitrogen", "heptane"), 20, Input::kRh, 10, 30);
  ExpectRefused([&] { return HumidifyToAbsoluteHumidity(heptane, Supply::Liquid(270), heptane.x() * 1.01); },
                "it lies above the critical temperature, 267.05 °C; accepted: liquid heptane from "
                "-90.55 °C (its melting point) up to its critical temperature, 267.05 °C");
}

TEST(Humidify, AWaterSprayCoolsTheGasAndBringsTheWatersEnthalpy) {
  const Stream in = AirStream(30, 20, 1000);
  const StepResult r = HumidifyToRelativeHumidity(in, Supply::Liquid(15), 60);
  EXPECT_LT(r.outlet.t(), in.t());
  EXPECT_EQ(r.supply_t_C, 15);
  EXPECT_EQ(r.supply_enthalpy_J_per_kg, LiquidHeatOf(in.gas().vapour()).specific_heat_J_per_kg_K * 15);
  EXPECT_LT(r.sensible_duty_J_per_kg, 0);
  ExpectBalanced(r);
  // To x: the same outlet, the other input exact.
  const StepResult by_x = HumidifyToAbsoluteHumidity(in, Supply::Liquid(15), r.outlet.x());
  EXPECT_NEAR(by_x.outlet.t(), r.outlet.t(), 1e-9);
  EXPECT_EQ(by_x.outlet.x(), r.outlet.x());
}

TEST(Humidify, RefusesWhatItCannotReach) {
  const Stream in = AirStream(22, 30);
  const Supply steam = Supply::Vapour(1);
  ExpectRefused([&] { return HumidifyToRelativeHumidity(in, steam, 20); }, "from the inlet's 30 %");
  ExpectRefused([&] { return HumidifyToRelativeHumidity(in, steam, 101); }, "up to about 100 %");
  ExpectRefused([&] { return HumidifyToAbsoluteHumidity(in, steam, 1); }, "from the inlet's");
  ExpectRefused([&] { return HumidifyToAbsoluteHumidity(in, steam, 500); },
                "more than the gas holds at the outlet");
  // Hot steam into hot humid air warms it faster than it wets it.
  ExpectRefused([] { return HumidifyToRelativeHumidity(AirStream(60, 70), Supply::Vapour(2, 400), 90); },
                "from the inlet's 70 % up to about 70 %");
  ExpectRefused([&] { return HumidifyToRelativeHumidity(in, Supply::Vapour(1, 50), 40); },
                "below its saturation temperature");
  ExpectRefused([&] { return HumidifyToRelativeHumidity(in, Supply::Vapour(0), 40); },
                "above 0 bar");
  ExpectRefused([&] { return HumidifyToRelativeHumidity(in, Supply::Liquid(std::nan("")), 40); },
                "water at nan °C is no temperature");
  ExpectRefused([&] { return HumidifyToRelativeHumidity(in, Supply::Liquid(1e300), 40); },
                "is not liquid");
  ExpectRefused([&] { return HumidifyToRelativeHumidity(in, Supply::Vapour(1, 1e300), 40); },
                "outside IAPWS-IF97's region 2");
  const Stream toluene = In(Gas("nitrogen", "toluene"), 30, Input::kRh, 10);
  ExpectRefused([&] { return HumidifyToRelativeHumidity(toluene, Supply::Vapour(1, 1e300), 40); },
                "outside the correlations' range");
}

TEST(Flows, AFlowWhoseHourlyFiguresOverflowIsRefused) {
  const auto refused = [](const std::function<void()>& step, const char* says) {
    try {
      step();
      ADD_FAILURE() << "accepted: " << says;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
    }
  };
  const Stream huge = AirStream(10, 50, 1e308);
  refused([&] { Heat(huge, 40); }, "heat: a flow of 1e+308 kg/h of dry carrier");
  refused([&] { Cool(huge, 0); }, "accepted: a flow at which they are finite");
  refused([&] { Compress(huge, 3); }, "kg/h");
  refused([&] { SaturateToRelativeHumidity(huge, 90); }, "kg/h");
  refused([&] { Mix({huge, AirStream(20, 50, 1e308)}); }, "add up to a finite number");
  const Flow normal{1.5e308, FlowUnit::kNormalDryNm3PerH};
  refused([&] { Stream::At(Gas(), {20, kP, Input::kRh, 50}, normal); },
          "kg/h, m³/h and Nm³/h are all finite");
  // A flow short of that is accepted.
  const StepResult ok = Heat(AirStream(10, 50, 1e300), 40);
  EXPECT_TRUE(std::isfinite(*ok.duty_kW));
}

// Balances over random cases: every step, every carrier and vapour pair.

// Every carrier with water; air, nitrogen and argon, the carriers with a
// component code, with steam and each solvent.
const std::vector<Gas>& EveryGas() {
  static const std::vector<Gas> gases = [] {
    std::vector<Gas> out;
    for (const Substance& carrier : Substances())
      for (const Substance& vapour : Substances())
        if (carrier.can_carry() && vapour.can_be_carried() && CanCarry(carrier, vapour))
          out.emplace_back(carrier, vapour);
    return out;
  }();
  return gases;
}

// Where the correlations hold: -40..150 °C within the ranges kept for the
// vapour's curve and heat and the carrier's heat.
struct Window {
  double lo = -40, hi = 150;
};

Window WindowOf(const Gas& gas) {
  Window w;
  const char* vapour = gas.vapour().class_name;
  const CorrelationRange* ranges[] = {
      FindRange(vapour, Correlation::kSaturationPressure),
      gas.vapour().carriers_own_vapour ? nullptr : FindRange(vapour, Correlation::kSpecificHeat),
      FindRange(gas.carrier().class_name, Correlation::kSpecificHeat)};
  for (const CorrelationRange* r : ranges) {
    if (!r) continue;
    w.lo = std::max(w.lo, r->t_min_C);
    w.hi = std::min(w.hi, r->t_max_C);
  }
  return w;
}

// The top of the window for an inlet at p: where the vapour's saturation
// pressure reaches 90 % of the total, short of its boiling point (closer to
// it the classes' humidity from the relative humidity loses digits).
double InletTop(const Gas& gas, double p, const Window& w) {
  CGas& g = gas.legacy();
  const double ps_max = 0.9 * 100 * p;
  if (g.ClPresSat(w.hi) < ps_max) return w.hi;
  double lo = w.lo, hi = w.hi;
  for (int i = 0; i < 200 && hi - lo > 1e-9; ++i) {
    const double mid = (lo + hi) / 2;
    (g.ClPresSat(mid) < ps_max ? lo : hi) = mid;
  }
  return lo;
}

struct Draw {
  std::mt19937_64& rng;
  double operator()(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
  }
  std::size_t Index(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  }
};

// A random inlet of `gas` at `p` bar that exists: below the vapour's boiling
// point, the humidity by rh or by x up to saturation, with a flow of 1 to
// 1e4 kg/h; none when the state has no absolute humidity or enthalpy.
std::optional<Stream> RandomInlet(Draw& draw, const Gas& gas, double p) {
  const Window w = WindowOf(gas);
  const double t = draw(w.lo, InletTop(gas, p, w));
  const bool by_rh = draw(0, 1) < 0.5;
  const double value = by_rh ? draw(0, 100) : draw(0, 1) * Saturation(gas, t, p);
  const State state = gas.At(Conditions{t, p, by_rh ? Input::kRh : Input::kX, value});
  if (!state[Quantity::kAbsoluteHumidity].ok() || !state[Quantity::kEnthalpy].ok())
    return std::nullopt;
  return Stream(gas, state, Flow{std::pow(10.0, draw(0, 4)), FlowUnit::kDryMassKgPerH});
}

// Every digit, to reproduce a case.
std::string Exact(double v) {
  std::ostringstream out;
  out.precision(17);
  out << v;
  return out.str();
}

std::string Describe(const Stream& s) {
  std::ostringstream out;
  out.precision(17);
  out << s.gas().vapour().name << " in " << s.gas().carrier().name << " at " << s.t() << " °C, "
      << s.p() << " bar, " << s.x() << " g/kg, " << s.flows()->dry_mass_kg_per_h << " kg/h";
  return out.str();
}

// One random step of a kind on random inlets of one gas, described to
// reproduce it; none where the step refuses its target.
struct RandomStep {
  const char* kind;
  std::function<std::optional<StepResult>(Draw&, const Gas&, const std::vector<Stream>&,
                                          std::string&)>
      run;
  int inlets = 1;
  bool mostly_refused = false;  // a target drawn beyond the step's reach, on purpose
};

template <class F>
std::optional<StepResult> Refusable(F step) {
  try {
    return step();
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

const RandomStep kRandomSteps[] = {
    {"heat",
     [](Draw& draw, const Gas& gas, const std::vector<Stream>& in, std::string& what) {
       const double t = draw(in[0].t(), WindowOf(gas).hi);
       what = "heat to " + Exact(t) + " °C";
       return Refusable([&] { return Heat(in[0], t); });
     }},
    {"cool",
     [](Draw& draw, const Gas& gas, const std::vector<Stream>& in, std::string& what) {
       const double t = draw(WindowOf(gas).lo, in[0].t());
       what = "cool to " + Exact(t) + " °C";
       return Refusable([&] { return Cool(in[0], t); });
     }},
    {"mix",
     [](Draw&, const Gas&, const std::vector<Stream>& in, std::string& what) {
       what = "mix";
       return Refusable([&] { return Mix(in); });
     },
     4},
    {"saturate to t",
     [](Draw& draw, const Gas&, const std::vector<Stream>& in, std::string& what) {
       const std::optional<StepResult> wet =
           Refusable([&] { return SaturateToRelativeHumidity(in[0], 100); });
       if (!wet) return wet;
       const double t = wet->outlet.t() + draw(1e-3, 1) * (in[0].t() - wet->outlet.t());
       what = "saturate to " + Exact(t) + " °C";
       return Refusable([&] { return SaturateToTemperature(in[0], t); });
     }},
    {"saturate to any temperature below the inlet",
     [](Draw& draw, const Gas& gas, const std::vector<Stream>& in, std::string& what) {
       // Most are refused, beyond the adiabatic saturation temperature; what
       // is answered takes up vapour (decalin once gave up 6 kg/kg).
       const double t = draw(WindowOf(gas).lo, in[0].t());
       what = "saturate to " + Exact(t) + " °C";
       return Refusable([&] { return SaturateToTemperature(in[0], t); });
     },
     1, true},
    {"saturate to rh",
     [](Draw& draw, const Gas&, const std::vector<Stream>& in, std::string& what) {
       const double rh_in = in[0].state()[Quantity::kRelativeHumidity].value;
       const double rh = draw(rh_in, 100);
       what = "saturate to " + Exact(rh) + " %";
       return Refusable([&] { return SaturateToRelativeHumidity(in[0], rh); });
     }},
    {"compress",
     [](Draw& draw, const Gas&, const std::vector<Stream>& in, std::string& what) {
       const double p = draw(0.5, 5);
       what = "compress to " + Exact(p) + " bar";
       return Refusable([&] { return Compress(in[0], p); });
     }},
    {"adiabatic compressor",
     [](Draw& draw, const Gas&, const std::vector<Stream>& in, std::string& what) {
       const double p = in[0].p() * draw(1.01, 8);
       const double e = draw(0.5, 1);
       // An aftercooler to somewhere between the inlet's temperature and 20 K below.
       const double t = in[0].t() - draw(0, 20);
       what = "compress to " + Exact(p) + " bar at an efficiency of " + Exact(e) +
              ", aftercooled to " + Exact(t) + " °C";
       return Refusable([&] { return Compress(in[0], p, e, t); });
     }},
    {"saturate with liquid at a temperature",
     [](Draw& draw, const Gas&, const std::vector<Stream>& in, std::string& what) {
       const double rh_in = in[0].state()[Quantity::kRelativeHumidity].value;
       const double rh = draw(rh_in, 100);
       const double t_w = draw(1, 60);
       what = "saturate to " + Exact(rh) + " % with liquid at " + Exact(t_w) + " °C";
       return Refusable([&] { return SaturateToRelativeHumidity(in[0], rh, t_w); });
     }},
    {"heat to rh",
     [](Draw& draw, const Gas&, const std::vector<Stream>& in, std::string& what) {
       const double rh = draw(0.2, 1) * in[0].state()[Quantity::kRelativeHumidity].value;
       what = "heat to " + Exact(rh) + " %";
       return Refusable([&] { return HeatToRelativeHumidity(in[0], rh); });
     }},
    {"coil to a leaving state",
     [](Draw& draw, const Gas& gas, const std::vector<Stream>& in, std::string& what) {
       // A leaving state on the line from the inlet to a point of saturation
       // below its dew point, at a random bypass factor.
       const Value& dew = in[0].state()[Quantity::kDewPoint];
       const double lo = WindowOf(gas).lo;
       if (!dew.ok() || dew.value <= lo) return std::optional<StepResult>();
       const double adp = draw(lo, std::min(in[0].t(), dew.value));
       const double b = draw(0.02, 0.98);
       const double p = in[0].p();
       const double t = adp + b * (in[0].t() - adp);
       const double x = Saturation(gas, adp, p) + b * (in[0].x() - Saturation(gas, adp, p));
       const double rh = std::min(100.0, gas.legacy().ClUmRel(t, x, p));
       what = "coil to " + Exact(t) + " °C and " + Exact(rh) + " %";
       return Refusable([&] { return CoolToState(in[0], t, rh); });
     }},
    {"cool to a target",
     [](Draw& draw, const Gas& gas, const std::vector<Stream>& in, std::string& what) {
       // What the outlet holds at a random temperature below the dew point.
       const auto target = static_cast<CoolTarget>(draw.Index(5));
       const Value& dew = in[0].state()[Quantity::kDewPoint];
       const double lo = WindowOf(gas).lo;
       if (!dew.ok() || dew.value <= lo) return std::optional<StepResult>();
       const double t = draw(lo, std::min(in[0].t(), dew.value));
       const std::optional<StepResult> at = Refusable([&] { return Cool(in[0], t); });
       if (!at) return at;
       const double value = Reached(*at, target);
       what = std::string("cool to ") + CoolTargetName(target) + " " + Exact(value);
       return Refusable([&] { return CoolTo(in[0], target, value); });
     }},
    {"humidify with steam",
     [](Draw& draw, const Gas&, const std::vector<Stream>& in, std::string& what) {
       const double p = draw(0.5, 5);
       const std::optional<double> t =
           draw(0, 1) < 0.5 ? std::nullopt : std::optional<double>(draw(200, 300));
       const double rh = draw(in[0].state()[Quantity::kRelativeHumidity].value, 100);
       what = "humidify with vapour at " + Exact(p) + " bar" +
              (t ? " and " + Exact(*t) + " °C" : std::string()) + " to " + Exact(rh) + " %";
       return Refusable(
           [&] { return HumidifyToRelativeHumidity(in[0], Supply::Vapour(p, t), rh); });
     }},
    {"humidify with water",
     [](Draw& draw, const Gas&, const std::vector<Stream>& in, std::string& what) {
       const double t = draw(1, 80);
       const double rh = draw(in[0].state()[Quantity::kRelativeHumidity].value, 100);
       what = "humidify with liquid at " + Exact(t) + " °C to " + Exact(rh) + " %";
       return Refusable([&] { return HumidifyToRelativeHumidity(in[0], Supply::Liquid(t), rh); });
     }},
};

// The least work of a compression from p_in to p: the isothermal ideal gas's,
// R T ln(p / p_in) per kg of dry carrier, the carrier's and the vapour's
// gas constants from their molar masses (dry air 28.966 kg/kmol, ASHRAE
// Handbook Fundamentals ch. 1).
double IsothermalWork(const Stream& in, double p) {
  constexpr double kR = 8314.462618;
  const double m_carrier = std::string(in.gas().carrier().name) == "air"
                               ? 28.966
                               : in.gas().carrier().make()->PesoMolecolare();
  const double m_vapour = in.gas()[VapourQuantity::kMolecularWeight].value;
  return (kR / m_carrier + in.x() / 1000 * kR / m_vapour) * (in.t() + 273.15) *
         std::log(p / in.p());
}

// What every step owes besides its balances: no amount below 0; a cooling
// step's sensible part at most 0 and, where it condenses, its sensible heat
// ratio within 0..1 (or the note that says why not); an adiabatic step (mix,
// saturate) at no duty; a mix's outlet between its inlets' temperatures
// unless fog forms; a compression's work at least the isothermal one.
void ExpectSignsAndBounds(const std::vector<Stream>& inlets, const StepResult& r) {
  EXPECT_GE(r.vapour_in_g_per_kg, 0);
  EXPECT_GE(r.vapour_out_g_per_kg, 0);
  EXPECT_GE(r.condensate_g_per_kg, 0);
  EXPECT_GE(r.evaporated_g_per_kg, 0);
  EXPECT_GE(r.outlet.x(), 0);
  if (r.recovery_percent) {
    EXPECT_GE(*r.recovery_percent, 0);
    EXPECT_LT(*r.recovery_percent, 100);
  }
  const double scale = std::max(1.0, std::fabs(r.inlet_enthalpy_J_per_kg));
  if (r.step == Step::kCool) {
    EXPECT_LE(r.sensible_duty_J_per_kg, 1e-9 * scale);
    if (r.condensate_g_per_kg > 0 && !Contains(r, ProcessNote::kVapourBelowItsLiquid) &&
        r.duty_status == Status::kOk) {
      ASSERT_TRUE(r.sensible_heat_ratio);
      EXPECT_GE(*r.sensible_heat_ratio, 0);
      EXPECT_LE(*r.sensible_heat_ratio, 1);
      EXPECT_LE(r.latent_duty_J_per_kg, 0);
      EXPECT_LE(r.duty_J_per_kg, 0);
    }
  }
  if (r.step == Step::kMix || r.step == Step::kSaturate) {
    EXPECT_EQ(r.duty_J_per_kg, 0);
  }
  if (r.step == Step::kMix && !Contains(r, ProcessNote::kFogForms)) {
    double lo = inlets.front().t(), hi = lo;
    for (const Stream& s : inlets) {
      lo = std::min(lo, s.t());
      hi = std::max(hi, s.t());
    }
    EXPECT_GE(r.outlet.t(), lo - 1e-9 * std::max(1.0, std::fabs(lo)));
    EXPECT_LE(r.outlet.t(), hi + 1e-9 * std::max(1.0, std::fabs(hi)));
  }
  if (r.step == Step::kCompress && r.outlet.p() > inlets.front().p()) {
    const double least = IsothermalWork(inlets.front(), r.outlet.p());
    EXPECT_GE(r.work_J_per_kg, least * (1 - 1e-12));
    if (r.efficiency) {
      EXPECT_GT(r.work_J_per_kg, least);
      ASSERT_TRUE(r.discharge_t_C);
      EXPECT_GT(*r.discharge_t_C, inlets.front().t());
    } else {
      EXPECT_NEAR(r.work_J_per_kg, least, 1e-12 * least);
    }
  }
}

// A few thousand cases of each kind here; HUMIDGAS_PROCESS_CASES=N runs N
// of each and prints the largest imbalance found (a one-off measurement).
int RandomCases() {
  const char* env = std::getenv("HUMIDGAS_PROCESS_CASES");
  return env ? std::atoi(env) : 2000;
}

class RandomSteps : public testing::TestWithParam<RandomStep> {};

TEST_P(RandomSteps, BalanceCarrierVapourAndEnthalpyAsTheStatesShowThem) {
  const RandomStep& kind = GetParam();
  std::mt19937_64 rng(20240611);
  Draw draw{rng};
  const int cases = RandomCases();
  int ran = 0, fog = 0;
  double worst = 0;
  for (int i = 0; i < cases; ++i) {
    const Gas& gas = EveryGas()[draw.Index(EveryGas().size())];
    const double p = draw(0.5, 5);
    std::vector<Stream> inlets;
    const int n = kind.inlets == 1 ? 1 : 2 + static_cast<int>(draw.Index(kind.inlets - 1));
    for (int k = 0; k < 20 * n && static_cast<int>(inlets.size()) < n; ++k)
      if (std::optional<Stream> s = RandomInlet(draw, gas, p)) inlets.push_back(*s);
    if (static_cast<int>(inlets.size()) < n) continue;
    std::string what;
    const std::optional<StepResult> r = kind.run(draw, gas, inlets, what);
    if (!r) continue;
    const std::optional<double> imbalance = EnthalpyImbalance(*r);
    if (!imbalance) continue;  // an outlet outside the correlations' range
    ++ran;
    fog += Contains(*r, ProcessNote::kFogForms);
    worst = std::max(worst, *imbalance);
    std::string inlet_text;
    for (const Stream& s : inlets) inlet_text += "\n  " + Describe(s);
    SCOPED_TRACE("case " + std::to_string(i) + ": " + what + inlet_text);
    ASSERT_LE(*imbalance, 1e-9);
    ExpectBalanced(*r);
    ExpectSignsAndBounds(inlets, *r);
    if (r->step == Step::kMix) {
      ExpectMixed(inlets, *r);
      std::vector<Stream> reversed(inlets.rbegin(), inlets.rend());
      const StepResult back = Mix(reversed);
      EXPECT_NEAR(back.outlet.t(), r->outlet.t(), 1e-9 * std::max(1.0, std::fabs(r->outlet.t())));
      EXPECT_NEAR(back.outlet.x(), r->outlet.x(), 1e-12 * std::max(1.0, r->outlet.x()));
    }
    if (testing::Test::HasFailure()) return;
  }
  // Most cases are steps the library takes, and mixes with fog among them.
  EXPECT_GT(ran, kind.mostly_refused ? cases / 20 : cases / 2);
  if (kind.inlets > 1) {
    EXPECT_GT(fog, ran / 100);
  }
  if (std::getenv("HUMIDGAS_PROCESS_CASES")) {
    const std::string with_fog = kind.inlets > 1 ? " (" + std::to_string(fog) + " with fog)" : "";
    std::printf("%s: %d steps%s, largest imbalance %.3g of the largest enthalpy flow\n", kind.kind,
                ran, with_fog.c_str(), worst);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryGas, RandomSteps, testing::ValuesIn(kRandomSteps),
                         [](const testing::TestParamInfo<RandomStep>& info) {
                           std::string n;
                           for (const char* p = info.param.kind; *p; ++p)
                             n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return n;
                         });

TEST(RandomTargets, AreMetAtTheFoundTemperatureAndMissedTheToleranceBeyond) {
  std::mt19937_64 rng(20261225);
  Draw draw{rng};
  const int cases = std::max(1, RandomCases() / 5);
  int ran = 0;
  for (int i = 0; i < cases; ++i) {
    const Gas& gas = EveryGas()[draw.Index(EveryGas().size())];
    const std::optional<Stream> in = RandomInlet(draw, gas, draw(0.5, 5));
    if (!in) continue;
    const Value& dew = in->state()[Quantity::kDewPoint];
    const double lo = WindowOf(gas).lo;
    if (!dew.ok() || dew.value <= lo) continue;
    const auto target = static_cast<CoolTarget>(draw.Index(5));
    const double t = draw(lo, std::min(in->t(), dew.value));
    const std::optional<StepResult> at = Refusable([&] { return Cool(*in, t); });
    if (!at || !(at->condensate_g_per_kg > 0) || !at->outlet.state()[Quantity::kEnthalpy].ok())
      continue;
    if (target == CoolTarget::kLelPercent && !gas[VapourQuantity::kLowerExplosiveLimit].ok())
      continue;
    const double value = Reached(*at, target);
    SCOPED_TRACE("case " + std::to_string(i) + ": cool to " + CoolTargetName(target) + " " +
                 Exact(value) + " (reached at " + Exact(t) + " °C)\n  " + Describe(*in));
    ++ran;
    ExpectMetThenMissed(*in, target, value);
    const double rh = draw(0.2, 1) * in->state()[Quantity::kRelativeHumidity].value;
    const std::optional<StepResult> heated = Refusable([&] { return HeatToRelativeHumidity(*in, rh); });
    if (heated && heated->outlet.t() > in->t()) {
      EXPECT_LE(heated->outlet.state()[Quantity::kRelativeHumidity].value, rh);
      const StepResult below = Heat(*in, heated->outlet.t() - heated->target->tolerance_K);
      EXPECT_GT(below.outlet.state()[Quantity::kRelativeHumidity].value, rh) << Exact(rh);
    }
    if (testing::Test::HasFailure()) return;
  }
  EXPECT_GT(ran, cases / 4);
}

TEST(RandomCoils, FindTheApparatusDewPointTheirLeavingStateWasDrawnFrom) {
  std::mt19937_64 rng(20261226);
  Draw draw{rng};
  const int cases = std::max(1, RandomCases() / 5);
  int ran = 0;
  for (int i = 0; i < cases; ++i) {
    const Gas& gas = EveryGas()[draw.Index(EveryGas().size())];
    const double p = draw(0.5, 5);
    const std::optional<Stream> in = RandomInlet(draw, gas, p);
    if (!in) continue;
    const Value& dew = in->state()[Quantity::kDewPoint];
    const double lo = WindowOf(gas).lo;
    if (!dew.ok() || dew.value <= lo + 1) continue;
    const double adp = draw(lo + 1, std::min(in->t(), dew.value));
    const double b = draw(0.05, 0.95);
    const double x_adp = Saturation(gas, adp, p);
    const double t = adp + b * (in->t() - adp);
    const double x = x_adp + b * (in->x() - x_adp);
    // Only where the line leaves saturation there and stays short of it up
    // to the leaving state is the drawn point the nearest crossing; and the
    // search, in steps of 0.5 K, sees a line that crosses saturation, not
    // one that grazes it.
    const double slope = (x - x_adp) / (t - adp);
    bool unsaturated = x_adp - 0.5 * slope > Saturation(gas, adp - 0.5, p);
    for (int k = 1; k <= 50; ++k) {
      const double tk = adp + (t - adp) * k / 50;
      unsaturated = unsaturated && x_adp + (x - x_adp) * k / 50 < Saturation(gas, tk, p);
    }
    if (!unsaturated) continue;
    const double rh = gas.legacy().ClUmRel(t, x, p);
    // Humid air's ClUmAss inverts ClUmRel only to about 1e-5: a leaving state
    // that holds more than the inlet is no coil's.
    if (gas.legacy().ClUmAss(t, rh, p) > in->x()) continue;
    const std::optional<StepResult> r = Refusable([&] { return CoolToState(*in, t, rh); });
    SCOPED_TRACE("case " + std::to_string(i) + ": coil to " + Exact(t) + " °C and " + Exact(rh) +
                 " %, drawn from " + Exact(adp) + " °C\n  " + Describe(*in));
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->apparatus_dew_point_C);
    ++ran;
    EXPECT_NEAR(*r->apparatus_dew_point_C, adp, 1e-6 * std::max(1.0, std::fabs(adp)));
    EXPECT_NEAR(*r->bypass_factor, b, 1e-6);
    if (testing::Test::HasFailure()) return;
  }
  EXPECT_GT(ran, cases / 4);
}

TEST(RandomSteps, EveryPairIsDrawn) {
  // 5 carriers with water, 3 with steam and the 15 solvents.
  EXPECT_EQ(EveryGas().size(), 5u + 3u * 16u);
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
      out.push_back(CoolTo(in, CoolTarget::kRecoveryPercent, 40).outlet.t());
      out.push_back(HumidifyToRelativeHumidity(in, Supply::Liquid(20), 95).outlet.t());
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
  EXPECT_STREQ(ProcessNoteKey(ProcessNote::kAboveBoilingPoint), "above_boiling_point");
  EXPECT_NE(std::string(ProcessNoteText(ProcessNote::kAboveBoilingPoint)), "");
}

}  // namespace
}  // namespace humidgas
