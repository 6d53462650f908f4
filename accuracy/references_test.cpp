#include "accuracy/references.h"

#include <gtest/gtest.h>

#include <cmath>

#include "humidgas/api/ice.h"

namespace humidgas::accuracy {
namespace {

void ExpectRel(double actual, double expected, double rel) {
  EXPECT_NEAR(actual, expected, std::fabs(expected) * rel) << "expected " << expected;
}

TEST(WaterReferences, WagnerPrussMatchesTheReleaseCheckValues) {
  // IAPWS supplementary release on saturation properties (1992): triple
  // point, normal boiling point and critical point.
  ExpectRel(WaterSaturationWagnerPruss(273.16), 611.657, 2e-5);
  ExpectRel(WaterSaturationWagnerPruss(373.1243), 101325.0, 2e-5);
  ExpectRel(WaterSaturationWagnerPruss(647.096), 22.064e6, 1e-12);
}

TEST(WaterReferences, MurphyKoopAgreesWithTheFormulationsItWasFittedTo) {
  // Murphy & Koop state agreement with Wagner & Pruß above the triple point
  // and with the ice formulation below it to within 0.1 %.
  for (double t : {273.16, 300.0, 330.0})
    ExpectRel(WaterSaturationMurphyKoop(t), WaterSaturationWagnerPruss(t), 1e-3);
  for (double t : {200.0, 230.0, 273.16})
    ExpectRel(IceSublimationMurphyKoop(t), humidgas::IceSublimationPressure(t), 1e-3);
  // Supercooled water holds more vapour than ice at the same temperature.
  EXPECT_GT(WaterSaturationMurphyKoop(263.15), humidgas::IceSublimationPressure(263.15) * 1.09);
}

TEST(AshraeReferences, SaturationPressureMatchesTheHandbookTable) {
  // ASHRAE Handbook Fundamentals (SI), table 3, water at saturation, kPa.
  ExpectRel(AshraeSaturationPressure(-20), 103.26, 5e-4);
  ExpectRel(AshraeSaturationPressure(0.01), 611.65, 5e-4);
  ExpectRel(AshraeSaturationPressure(20), 2339.3, 5e-4);
  ExpectRel(AshraeSaturationPressure(100), 101418.0, 5e-4);
}

TEST(AshraeReferences, PsychrometricRelationsHoldTogether) {
  const double p = kAtmosphere;
  // Saturated air: wet bulb equals dry bulb, dew point equals dry bulb.
  for (double t : {-20.0, 5.0, 30.0}) {
    const double ws = AshraeSaturationHumidityRatio(t, p);
    EXPECT_NEAR(AshraeWetBulb(t, ws, p), t, 1e-6);
    EXPECT_NEAR(AshraeDewPoint(AshraeSaturationPressure(t)), t, 1e-6);
  }
  // Handbook table 2 gives Ws = 0.014758 kg/kg at 20 °C; eq. 23 leaves out
  // the enhancement factor (about 1.004) that the table includes.
  ExpectRel(AshraeSaturationHumidityRatio(20, p), 0.014758, 6e-3);
  EXPECT_LT(AshraeSaturationHumidityRatio(20, p), 0.014758);
  EXPECT_NEAR(AshraeEnthalpy(20, 0.01), 1.006 * 20 + 0.01 * (2501 + 1.86 * 20), 1e-12);
  // Dry air at 20 °C: p / (R_da T).
  ExpectRel(AshraeDensity(20, 0, p), 101.325 / (0.287042 * 293.15), 1e-12);
}

TEST(AshraeReferences, EnhancedSaturationHumidityMatchesTheHandbookTable) {
  // Handbook table 2, saturation humidity ratio Ws at 101.325 kPa, kg/kg:
  // over ice below 0 °C, over water from 0 °C. The table's factor is Hyland &
  // Wexler's own; Greenspan's fit of it stays within 0.03 %.
  ASSERT_EQ(AshraeTableSaturationHumidityRatio().size(), 8u);
  for (const auto& [t, ws] : AshraeTableSaturationHumidityRatio()) {
    SCOPED_TRACE(t);
    // Half a unit of the last printed digit, plus the fit's 0.03 %.
    EXPECT_NEAR(AshraeSaturationHumidityRatioEnhanced(t, kAtmosphere), ws, 0.5e-6 + 3e-4 * ws);
    EXPECT_GT(AshraeSaturationHumidityRatioEnhanced(t, kAtmosphere),
              AshraeSaturationHumidityRatio(t, kAtmosphere));
  }
}

TEST(AshraeReferences, EnhancementFactorIsOneWithoutAirAndGrowsWithPressure) {
  // With no air (the total pressure the vapour's own) both terms vanish.
  for (double t : {-30.0, 0.0, 25.0, 60.0}) {
    SCOPED_TRACE(t);
    EXPECT_NEAR(GreenspanEnhancementFactor(t, AshraeSaturationPressure(t)), 1, 1e-12);
    const double f1 = GreenspanEnhancementFactor(t, kAtmosphere);
    EXPECT_GT(f1, 1.003);
    EXPECT_LT(f1, 1.007);
    EXPECT_GT(GreenspanEnhancementFactor(t, 10 * kAtmosphere), f1);
  }
}

TEST(GasReferences, LemmonJacobsenMatchesItsCheckValues) {
  // Lemmon & Jacobsen (2004), table V: µPa s and mW/(m K).
  ExpectRel(LemmonJacobsenViscosity(Gas::kArgon, 100, 1e-14), 8.18940, 1e-5);
  ExpectRel(LemmonJacobsenViscosity(Gas::kArgon, 300, 1e-14), 22.7241, 1e-5);
  ExpectRel(LemmonJacobsenViscosity(Gas::kArgon, 200, 10), 25.5662, 1e-5);
  ExpectRel(LemmonJacobsenConductivity(Gas::kArgon, 100, 1e-14), 6.36587, 1e-5);
  ExpectRel(LemmonJacobsenConductivity(Gas::kArgon, 300, 1e-14), 17.8042, 1e-5);
  ExpectRel(LemmonJacobsenViscosity(Gas::kNitrogen, 100, 1e-14), 6.90349, 1e-5);
  ExpectRel(LemmonJacobsenConductivity(Gas::kNitrogen, 100, 1e-14), 9.27749, 1e-5);
  ExpectRel(LemmonJacobsenViscosity(Gas::kAir, 100, 1e-14), 7.09559, 1e-5);
  ExpectRel(LemmonJacobsenConductivity(Gas::kAir, 100, 1e-14), 9.35902, 1e-5);
}

TEST(GasReferences, HydrogenCorrelationsMatchTheirCheckValues) {
  // Zero-density check values: Muzny et al. (2013), 298.15 K: 8.8997 µPa s;
  // Assael et al. (2011), 298.15 K: 185.67 mW/(m K).
  ExpectRel(MuznyHydrogenViscosity(298.15, 0), 8.8997, 1e-5);
  ExpectRel(AssaelHydrogenConductivity(298.15, 0) * 1000, 185.67, 1e-5);
  // At 1 atm the density terms add well under 0.1 %.
  ExpectRel(GasViscosity(Gas::kHydrogen, 298.15, kAtmosphere), 8.8997e-6, 1e-3);
  ExpectRel(GasConductivity(Gas::kHydrogen, 298.15, kAtmosphere), 0.18567, 1e-3);
}

TEST(GasReferences, MethaneFitsStayNearTabulatedValues) {
  // Methane at 300 K and 1 atm is tabulated near 11.1 µPa s and 34.1
  // mW/(m K); the NASA fits claim a few per cent.
  ExpectRel(GasViscosity(Gas::kMethane, 300, kAtmosphere), 11.1e-6, 3e-2);
  ExpectRel(GasConductivity(Gas::kMethane, 300, kAtmosphere), 34.1e-3, 3e-2);
}

TEST(GasReferences, NasaPolynomialsMatchJanafAt29815) {
  // JANAF tables (the NASA fits follow newer data for methane by 0.15 %), Cp at 298.15 K, J/(mol K).
  ExpectRel(IdealGasCpMolar(Gas::kNitrogen, 298.15), 29.124, 1e-3);
  ExpectRel(IdealGasCpMolar(Gas::kArgon, 298.15), 20.786, 1e-3);
  ExpectRel(IdealGasCpMolar(Gas::kHydrogen, 298.15), 28.836, 1e-3);
  ExpectRel(IdealGasCpMolar(Gas::kMethane, 298.15), 35.639, 2e-3);
  ExpectRel(IdealGasCpMolar(Gas::kAir, 298.15), 29.13, 2e-3);
}

TEST(GasReferences, VirialDensityIsCloseToTheIdealGas) {
  // Nitrogen at 300 K: B about -4.5 cm3/mol (Dymond & Smith compilation).
  EXPECT_NEAR(SecondVirial(Gas::kNitrogen, 300) * 1e6, -4.5, 1.5);
  const double ideal = kAtmosphere * 28.01348e-3 / (kGasConstant * 300);
  ExpectRel(GasDensity(Gas::kNitrogen, 300, kAtmosphere), ideal, 1e-3);
}

TEST(SolventReferences, EachAntoineEntryBoilsAtTheHandbookBoilingPoint) {
  // Catches a mistyped constant: every entry whose range holds the boiling
  // point gives 1 atm there within 3 %.
  for (const auto& s : Solvents()) {
    const double tb = s.boiling_c + kKelvin;
    if (tb < s.t_min() || tb > s.t_max()) continue;
    EXPECT_NEAR(s.Pressure(tb), kAtmosphere, kAtmosphere * 0.03) << s.name;
  }
}

TEST(SolventReferences, TwoConstantSetsAgreeWhereTheirRangesOverlap) {
  // A source's sets are fits to one curve: where both ranges hold they agree
  // to well under 1 %, and the reference passes from one to the other there.
  int with_two = 0;
  for (const auto& s : Solvents()) {
    if (s.upper.t_max == 0) continue;
    ++with_two;
    SCOPED_TRACE(s.name);
    ASSERT_LT(s.upper.t_min, s.antoine.t_max);
    ASSERT_GT(s.upper.t_max, s.antoine.t_max);
    for (double t = s.upper.t_min; t <= s.antoine.t_max; t += 1)
      ExpectRel(s.upper.Pressure(t), s.antoine.Pressure(t), 5e-3);
    EXPECT_EQ(s.Pressure(s.antoine.t_max), s.antoine.Pressure(s.antoine.t_max));
    EXPECT_EQ(s.Pressure(s.antoine.t_max + 1), s.upper.Pressure(s.antoine.t_max + 1));
    EXPECT_EQ(s.t_max(), s.upper.t_max);
  }
  EXPECT_EQ(with_two, 1);  // toluene
}

TEST(SolventReferences, HumidityRatioOfWaterInAirIsTheHandbooks) {
  // The molar masses of water (IAPWS-95) and of air give the Handbook's
  // 0.621945 to within the air's composition, 3e-4.
  for (double pw : {611.657, 2339.3, 20000.0})
    ExpectRel(HumidityRatio(18.015268, MolarMass(Gas::kAir), pw, kAtmosphere),
              AshraeHumidityRatio(pw, kAtmosphere), 3e-4);
}

TEST(SolventReferences, FormulaMassUsesIupacWeights) {
  ExpectRel(FormulaMass("C3H6O"), 58.080, 1e-9);
  ExpectRel(FormulaMass("C2HCl3"), 131.380, 1e-9);
  ExpectRel(FormulaMass("CH4O"), 32.042, 1e-9);
  EXPECT_THROW(FormulaMass("Xe"), std::invalid_argument);
  EXPECT_THROW(FormulaMass("c2"), std::invalid_argument);
  EXPECT_EQ(Solvents().size(), 15u);
}

// Watson's relation carries water's latent heat from 25 to 100 °C within
// 1.5 % of the steam tables (2441.7 to 2256.4 kJ/kg, critical point
// 647.096 K), and acetone's handbook value at 25 °C to its boiling point
// within 0.5 % of the handbook's there (critical point 508.1 K, CRC).
TEST(LatentHeatReferences, WatsonCarriesALatentHeatToAnotherTemperature) {
  ExpectRel(WatsonLatentHeat(kWaterLatentHeat25C, 298.15, 373.15, 647.096), 2256.4, 0.015);
  const SolventReference& acetone = Solvents()[5];
  ASSERT_STREQ(acetone.name, "acetone");
  ExpectRel(WatsonLatentHeat(SolventLatentHeat25C(acetone).kj_mol, 298.15,
                             acetone.boiling_c + kKelvin, 508.1),
            acetone.latent_kj_mol, 0.005);
  EXPECT_DOUBLE_EQ(WatsonLatentHeat(40, 300, 300, 600), 40);
  // Every solvent holds one, above its value at the boiling point.
  for (const SolventReference& r : Solvents()) {
    SCOPED_TRACE(r.name);
    EXPECT_GT(SolventLatentHeat25C(r).kj_mol, r.latent_kj_mol);
  }
}

}  // namespace
}  // namespace humidgas::accuracy
