#include "humidgas/process/liquids.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace humidgas {
namespace {

TEST(LiquidHeats, EveryVapourOfTheSubstanceTableHasOneSourcedRow) {
  for (const Substance& s : Substances()) {
    SCOPED_TRACE(s.name);
    if (!s.can_be_carried()) {
      EXPECT_THROW(LiquidHeatOf(s), std::invalid_argument);
      continue;
    }
    const LiquidHeat& row = LiquidHeatOf(s);
    EXPECT_STREQ(row.substance, s.name);
    EXPECT_NE(std::string(row.source), "");
    // Organic liquids lie between the chlorinated solvents' ~0.9 and the
    // alcohols' ~2.6 kJ/(kg K); water above them all.
    EXPECT_GT(row.specific_heat_J_per_kg_K, 800);
    EXPECT_LE(row.specific_heat_J_per_kg_K, 4186);
  }
  int vapours = 0;
  for (const Substance& s : Substances()) vapours += s.can_be_carried() ? 1 : 0;
  EXPECT_EQ(static_cast<int>(LiquidHeats().size()), vapours);
}

TEST(LiquidHeats, WaterAndSteamCondenseToLiquidWater) {
  EXPECT_EQ(LiquidHeatOf(*FindSubstance("water", Role::kVapour)).specific_heat_J_per_kg_K, 4186);
  EXPECT_EQ(LiquidHeatOf(*FindSubstance("steam", Role::kVapour)).specific_heat_J_per_kg_K, 4186);
  // Toluene: 157.3 J/(mol K) over 92.138 g/mol.
  EXPECT_NEAR(LiquidHeatOf(*FindSubstance("toluene", Role::kVapour)).specific_heat_J_per_kg_K,
              1707.2, 0.1);
}

TEST(LiquidHeats, ACarrierIsRefusedNamingTheVapours) {
  try {
    LiquidHeatOf(*FindSubstance("nitrogen", Role::kCarrier));
    FAIL() << "nitrogen has no liquid row";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("toluene"), std::string::npos) << e.what();
  }
}

TEST(PhaseLimits, EveryVapourHasOneSourcedRowWithItsLiquidRangeInOrder) {
  int vapours = 0;
  for (const Substance& s : Substances()) {
    SCOPED_TRACE(s.name);
    if (!s.can_be_carried()) {
      EXPECT_THROW(PhaseLimitsOf(s), std::invalid_argument);
      continue;
    }
    ++vapours;
    const PhaseLimits& row = PhaseLimitsOf(s);
    EXPECT_STREQ(row.substance, s.name);
    EXPECT_NE(std::string(row.source), "");
    // Every liquid of the table melts below room temperature and has its
    // critical point above its normal boiling point, at a pressure between
    // heptane's 27 bar and water's 221 bar.
    EXPECT_LT(row.melting_point_C, 20);
    EXPECT_GT(row.critical_temperature_C, 150);
    EXPECT_GE(row.critical_pressure_bar, 27);
    EXPECT_LE(row.critical_pressure_bar, 220.64);
  }
  EXPECT_EQ(static_cast<int>(PhaseLimitsTable().size()), vapours);
  // Water's as IAPWS-IF97 gives it; methanol's, as the handbook.
  const PhaseLimits& water = PhaseLimitsOf(*FindSubstance("steam", Role::kVapour));
  EXPECT_NEAR(water.critical_temperature_C, 373.946, 1e-9);
  EXPECT_NEAR(water.critical_pressure_bar, 220.64, 1e-9);
  EXPECT_EQ(water.melting_point_C, 0);
  const PhaseLimits& methanol = PhaseLimitsOf(*FindSubstance("methanol", Role::kVapour));
  EXPECT_NEAR(methanol.critical_temperature_C, 239.35, 1e-9);
  EXPECT_NEAR(methanol.critical_pressure_bar, 80.84, 1e-9);
}

}  // namespace
}  // namespace humidgas
