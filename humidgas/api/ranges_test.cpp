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
      return gas.ClPresSat(t);
    case Correlation::kSpecificHeat:
      return gas.CaloreSpecifico(t, 0, 1.01325);
    case Correlation::kViscosity:
      return gas.Viscosita(t, 0);
    case Correlation::kConductivity:
      return gas.Conducivita(t);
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
    for (double bound : {r.t_min_C, r.t_max_C}) {
      if (std::isinf(bound)) continue;
      const double inward = bound == r.t_min_C ? 1 : -1;
      const double in = Evaluate(*gas, r.correlation, bound + 0.01 * inward);
      const double out = Evaluate(*gas, r.correlation, bound - 0.01 * inward);
      if (basis.find("positive") != std::string::npos) {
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

TEST(CorrelationRanges, FindsNothingWhereNoneIsKept) {
  EXPECT_EQ(FindRange("CGas", Correlation::kViscosity), nullptr);
  EXPECT_EQ(FindRange("CIsoPropanolo", Correlation::kSaturationPressure), nullptr);
  EXPECT_NE(FindRange("CVapore", Correlation::kSaturationPressure), nullptr);
}

}  // namespace
}  // namespace humidgas
