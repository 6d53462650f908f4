#include "humidgas/api/ranges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "humidgas/api/substances.h"
#include "humidgas/humidgas.h"

namespace humidgas {
namespace {

std::unique_ptr<CGas> Make(const char* class_name) {
  for (const Substance& s : Substances())
    if (std::strcmp(s.class_name, class_name) == 0) return s.make();
  return nullptr;
}

double Evaluate(CGas& gas, Correlation c, double t) {
  switch (c) {
    case Correlation::kSaturationPressure:
    case Correlation::kSaturationTemperature:  // bounded where the curve is
      return gas.ClPresSat(t);
    case Correlation::kDensity:
      return gas.Densita(t, 0, 1.01325);
    case Correlation::kSpecificHeat:
      return gas.CaloreSpecifico(t, 0, 1.01325);
    case Correlation::kViscosity:
      return gas.Viscosita(t, 0);
    case Correlation::kConductivity:
      return gas.Conducivita(t);
    case Correlation::kSpecificHeatAtPressure:
      return gas.CaloreSpecifico(t, 0, 5);
  }
  return 0;
}

// Each bound is where the class's own correlation changes character: a fit
// turning negative, a clamp taking over, a pole.
TEST(CorrelationRanges, BoundsAreWhereTheFitsChange) {
  for (const CorrelationRange& r : CorrelationRanges()) {
    SCOPED_TRACE(std::string(r.class_name) + " " + CorrelationName(r.correlation));
    const auto gas = Make(r.class_name);
    ASSERT_NE(gas, nullptr) << "not a class of the substance table";
    EXPECT_LT(r.t_min_C, r.t_max_C);
    EXPECT_EQ(FindRange(r.class_name, r.correlation), &r);
    const std::string basis = r.basis;
    if (r.correlation == Correlation::kSaturationTemperature) continue;  // the curve's own row
    for (double bound : {r.t_min_C, r.t_max_C}) {
      if (std::isinf(bound) || bound == -273.15 || bound == 2000) continue;  // conventions
      const double inward = bound == r.t_min_C ? 1 : -1;
      const double in = Evaluate(*gas, r.correlation, bound + 0.01 * inward);
      const double out = Evaluate(*gas, r.correlation, bound - 0.01 * inward);
      if (basis.find("gas-phase") != std::string::npos ||
          basis.find("without a range") != std::string::npos ||
          basis.find("Lemmon") != std::string::npos) {
        continue;  // a convention, or measured against a reference
      } else if (basis.find("positive") != std::string::npos) {
        EXPECT_GT(in, 0);
        EXPECT_LT(out, 0);
      } else if (basis.find("clamp") != std::string::npos) {
        EXPECT_NE(in, Evaluate(*gas, r.correlation, bound + 1 * inward));
        EXPECT_EQ(out, Evaluate(*gas, r.correlation, bound - 1 * inward));
      } else {  // a pole: tiny inside, exploding outside
        EXPECT_LT(in, 1e-10);
        EXPECT_GT(out, 1e10);
      }
    }
  }
}

// Every correlation a state uses has its row: the carriers' four, and every
// vapour's curve, its inverse and its specific heat.
TEST(CorrelationRanges, CoverEveryCorrelationOfEveryClass) {
  for (const Substance& s : Substances()) {
    SCOPED_TRACE(s.class_name);
    if (s.can_carry()) {
      for (Correlation c : {Correlation::kSpecificHeat, Correlation::kDensity,
                            Correlation::kViscosity, Correlation::kConductivity})
        EXPECT_NE(FindRange(s.class_name, c), nullptr) << CorrelationName(c);
    }
    if (s.can_be_carried()) {
      for (Correlation c : {Correlation::kSaturationPressure, Correlation::kSaturationTemperature,
                            Correlation::kSpecificHeat})
        EXPECT_NE(FindRange(s.class_name, c), nullptr) << CorrelationName(c);
    }
  }
  EXPECT_EQ(FindRange("CGas", Correlation::kSaturationTemperature), nullptr);
}

// The accuracy page's rows land on the range they measure, each checked
// interval inside what was sampled, and within the range where it means anything.
TEST(CorrelationRanges, CheckedRangesBelongToTheirRows) {
  ASSERT_FALSE(CheckedRanges().empty());
  for (const CheckedRange& c : CheckedRanges()) {
    SCOPED_TRACE(std::string(c.class_name) + " " + CorrelationName(c.correlation));
    const CorrelationRange* r = FindRange(c.class_name, c.correlation);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->checked, &c);
    EXPECT_LE(c.sampled_min_C, c.sampled_max_C);
    if (c.within) {
      EXPECT_LE(c.sampled_min_C, c.within_min_C);
      EXPECT_LE(c.within_min_C, c.within_max_C);
      EXPECT_LE(c.within_max_C, c.sampled_max_C);
    }
    EXPECT_NE(std::string(c.anchor), "");
    EXPECT_NE(std::string(c.reference), "");
  }
}

// Every vapour has the page's measure of its latent heat: steam and water
// share their class's, the solvents are each their own, and the ratios are
// the class's constant over the references the table names. The page's
// findings: xylene and perchloroethylene far above at 25 °C, decalin far
// below, pentane through decalin's data; acetone and heptane within 5 %.
TEST(CheckedLatentHeats, MeasureEveryVapoursConstantAgainstItsReferences) {
  for (const Substance& s : Substances()) {
    if (!s.can_be_carried()) continue;
    SCOPED_TRACE(s.name);
    const std::optional<LatentHeatCheck> check = CheckedLatentHeat(s);
    ASSERT_TRUE(check.has_value());
    EXPECT_GT(check->ratio_25C, 0);
    EXPECT_GT(check->ratio_boiling, 0);
    EXPECT_NE(std::string(check->source).find("25 °C"), std::string::npos) << check->source;
    EXPECT_NE(std::string(check->anchor).find("latent-heat-25c"), std::string::npos);
    // The latent heat falls as the temperature rises, so a constant stands
    // higher against the value at the boiling point than at 25 °C.
    EXPECT_GT(check->ratio_boiling, check->ratio_25C);
  }
  const auto ratio = [](const char* name) {
    return CheckedLatentHeat(*FindSubstance(name, Role::kVapour))->ratio_25C;
  };
  EXPECT_NEAR(ratio("xylene"), 1.98, 0.01);
  EXPECT_NEAR(ratio("perchloroethylene"), 3.16, 0.01);
  EXPECT_LT(ratio("decalin"), 1e-3);
  EXPECT_GT(ratio("pentane"), 1000);
  EXPECT_NEAR(ratio("acetone"), 1, 0.05);
  EXPECT_NEAR(ratio("heptane"), 1, 0.05);
  EXPECT_EQ(ratio("water"), ratio("steam"));
  // A carrier has no latent heat to check.
  EXPECT_FALSE(CheckedLatentHeat(*FindSubstance("nitrogen", Role::kCarrier)).has_value());
}

// The range of air's specific heat at pressure: at 10 bar, its worst
// pressure, the class lies within 10 % of dry air's up to 303 °C and beyond
// 10 % from 304 °C. Dry air at 10 bar, J/(kg K): Lemmon, Jacobsen,
// Penoncello & Friend, J. Phys. Chem. Ref. Data 29 (2000) 331, evaluated with
// python3-iapws (iapws.humidAir.Air).
TEST(CorrelationRanges, AirsSpecificHeatAtPressureHoldsWhereItsRangeSays) {
  const CorrelationRange* r = FindRange("CGas", Correlation::kSpecificHeatAtPressure);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->t_min_C, -140);
  EXPECT_EQ(r->t_max_C, 303);
  EXPECT_EQ(FindRange("CAzoto", Correlation::kSpecificHeatAtPressure), nullptr);
  CGas air;
  const struct {
    double t, reference, within;
  } cases[] = {
      {-140, 1179.26, 0.10},  // liquid just below: 7347.88 at -141 °C
      {20, 1021.22, 0.005},
      {303, 1048.85, 0.10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    EXPECT_NEAR(air.CaloreSpecifico(c.t, 0, 10), c.reference, c.within * c.reference);
  }
  EXPECT_LT(air.CaloreSpecifico(304, 0, 10), 0.9 * 1049.07);
}

}  // namespace
}  // namespace humidgas
