#include "humidgas/process/stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace humidgas {
namespace {

struct GasCase {
  const char* carrier;
  const char* vapour;
  Conditions c;
};

const GasCase kGases[] = {
    {"air", "water", {30, kStandardPressure, Input::kRh, 60}},
    {"nitrogen", "toluene", {40, kStandardPressure, Input::kX, 50}},
    {"nitrogen", "acetone", {30, 2, Input::kPpmv, 20000}},
    {"air", "ethanol", {25, kStandardPressure, Input::kRh, 40}},
    {"argon", "water", {80, 0.5, Input::kRh, 10}},
};

TEST(StreamFlows, EachUnitGivesTheSameStream) {
  for (const GasCase& g : kGases) {
    SCOPED_TRACE(std::string(g.vapour) + " in " + g.carrier);
    const Gas gas(g.carrier, g.vapour);
    const Stream by_mass = Stream::At(gas, g.c, Flow{1000, FlowUnit::kDryMassKgPerH});
    const Flows& f = *by_mass.flows();
    ASSERT_TRUE(f.actual_m3_per_h.ok());
    EXPECT_EQ(f.dry_mass_kg_per_h, 1000);
    EXPECT_EQ(f.actual_m3_per_h.value,
              1000 * by_mass.state()[Quantity::kSpecificVolume].value);
    EXPECT_EQ(f.normal_dry_Nm3_per_h, 1000 / NormalDryDensity(gas));

    const Stream by_volume =
        Stream::At(gas, g.c, Flow{f.actual_m3_per_h.value, FlowUnit::kActualM3PerH});
    const Stream by_normal =
        Stream::At(gas, g.c, Flow{f.normal_dry_Nm3_per_h, FlowUnit::kNormalDryNm3PerH});
    EXPECT_NEAR(by_volume.flows()->dry_mass_kg_per_h, 1000, 1e-10);
    EXPECT_NEAR(by_normal.flows()->dry_mass_kg_per_h, 1000, 1e-10);
    EXPECT_EQ(by_volume.flows()->actual_m3_per_h.value, f.actual_m3_per_h.value);
    EXPECT_EQ(by_normal.flows()->normal_dry_Nm3_per_h, f.normal_dry_Nm3_per_h);
    EXPECT_NEAR(by_volume.flows()->normal_dry_Nm3_per_h, f.normal_dry_Nm3_per_h, 1e-10);
  }
}

TEST(StreamFlows, NormalVolumeTimesNormalConcentrationIsTheVapourFlow) {
  for (const GasCase& g : kGases) {
    SCOPED_TRACE(std::string(g.vapour) + " in " + g.carrier);
    const Gas gas(g.carrier, g.vapour);
    const Stream s = Stream::At(gas, g.c, Flow{500, FlowUnit::kNormalDryNm3PerH});
    const Value& mg_per_nm3 = s.state()[Quantity::kMassConcentrationNormalDry];
    ASSERT_TRUE(mg_per_nm3.ok());
    const double vapour_kg_per_h = s.flows()->dry_mass_kg_per_h * s.x() / 1000;
    EXPECT_NEAR(500 * mg_per_nm3.value * 1e-6, vapour_kg_per_h, 1e-12 * vapour_kg_per_h);
  }
}

TEST(StreamFlows, NormalDensityIsTheCarriersIdealGas) {
  // 28.0134 kg/kmol × 101325 Pa / (8314.462618 J/(kmol K) × 273.15 K)
  EXPECT_NEAR(NormalDryDensity(Gas("nitrogen", "toluene")), 1.2498188, 1e-6);
  // Humid air: 18 / 0.622 = 28.939 kg/kmol, near the class's own dry density
  // at 0 °C (its 3.485 kg K/m³ per kPa is 28.97 kg/kmol).
  const Gas air;
  const double class_density = air.legacy().Densita(0, 0, kNormalPressureBar);
  EXPECT_NEAR(NormalDryDensity(air) / class_density, 1, 2e-3);
}

TEST(StreamFlows, WithoutAFlowOnlyTheStateIsKept) {
  const Gas air;
  const Stream s = Stream::At(air, Conditions{20, kStandardPressure, Input::kRh, 50});
  EXPECT_FALSE(s.has_flow());
  EXPECT_EQ(s.x(), s.state()[Quantity::kAbsoluteHumidity].value);
  EXPECT_EQ(s.t(), 20);
  EXPECT_EQ(s.p(), kStandardPressure);
}

TEST(StreamFlows, BadFlowsAndStatesAreRefused) {
  const Gas air;
  const Conditions c{20, kStandardPressure, Input::kRh, 50};
  for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(Stream::At(air, c, Flow{bad, FlowUnit::kDryMassKgPerH}), std::invalid_argument);
    EXPECT_THROW(Stream::At(air, c, Flow{bad, FlowUnit::kActualM3PerH}), std::invalid_argument);
  }
  EXPECT_THROW(Stream::At(air, c, Flow{0, FlowUnit::kDryMassKgPerH}), std::invalid_argument);
  EXPECT_THROW(Stream::At(air, Conditions{std::nan(""), kStandardPressure, Input::kRh, 50}),
               std::invalid_argument);
  // Toluene boils at 1 bar long before 150 °C: a saturated state there has
  // no humidity, so no stream.
  const Gas toluene("nitrogen", "toluene");
  try {
    Stream::At(toluene, Conditions{150, 1, Input::kRh, 100});
    FAIL() << "a state without humidity made a stream";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find(ReasonText(Status::kNoPhysicalState)), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace humidgas
