// The library keeps these equations internal; the test builds its own copy.
#include "humidgas/process/if97.h"

#include <gtest/gtest.h>

namespace humidgas::internal::if97 {
namespace {

// The computer-program verification values of IAPWS R7-97(2012): every one
// to the nine significant digits the release prints.
struct Check {
  double T, p_MPa, expected;
};

TEST(If97, EnthalpiesOfRegions1And2AreTheReleasesVerificationValues) {
  // Table 5 (region 1) and Table 15 (region 2), h in kJ/kg.
  const Check region1[] = {{300, 3, 0.115331273e3}, {300, 80, 0.184142828e3},
                           {500, 3, 0.975542239e3}};
  for (const Check& c : region1)
    EXPECT_NEAR(Region1EnthalpyKJPerKg(c.T, c.p_MPa), c.expected, 5e-9 * c.expected)
        << c.T << " K, " << c.p_MPa << " MPa";
  const Check region2[] = {{300, 0.0035, 0.254991145e4}, {700, 0.0035, 0.333568375e4},
                           {700, 30, 0.263149474e4}};
  for (const Check& c : region2)
    EXPECT_NEAR(Region2EnthalpyKJPerKg(c.T, c.p_MPa), c.expected, 5e-9 * c.expected)
        << c.T << " K, " << c.p_MPa << " MPa";
}

TEST(If97, TheSaturationLineAndTheBoundary23AreTheReleasesVerificationValues) {
  // Table 35: p_s(T); Table 36: T_s(p); the 2-3 boundary's check of section 4.
  const Check pressures[] = {{300, 0, 0.353658941e-2}, {500, 0, 0.263889776e1},
                             {600, 0, 0.123443146e2}};
  for (const Check& c : pressures)
    EXPECT_NEAR(SaturationPressureMPa(c.T), c.expected, 5e-9 * c.expected) << c.T << " K";
  const Check temperatures[] = {{0, 0.1, 0.372755919e3}, {0, 1, 0.453035632e3},
                                {0, 10, 0.584149488e3}};
  for (const Check& c : temperatures)
    EXPECT_NEAR(SaturationTemperatureK(c.p_MPa), c.expected, 5e-9 * c.expected)
        << c.p_MPa << " MPa";
  EXPECT_NEAR(Boundary23PressureMPa(0.62315e3), 0.165291643e2, 5e-9 * 16.5);
  EXPECT_NEAR(Boundary23TemperatureK(0.165291643e2), 0.62315e3, 5e-9 * 623.15);
  EXPECT_NEAR(SaturationPressureMPa(kRegion3TemperatureK), kRegion3SaturationPressureMPa, 1e-9);
  EXPECT_NEAR(SaturationPressureMPa(kCriticalTemperatureK), kCriticalPressureMPa, 1e-6);
}

TEST(If97, Region2EndsAtSaturationAndAtTheBoundary23) {
  EXPECT_TRUE(InRegion2(373.15, 0.1));
  EXPECT_FALSE(InRegion2(372, 0.1));  // below saturation: liquid
  EXPECT_TRUE(InRegion2(700, 15));
  EXPECT_FALSE(InRegion2(640, 20));   // region 3
  EXPECT_TRUE(InRegion2(900, 50));
  EXPECT_FALSE(InRegion2(1100, 1));   // above region 2
  EXPECT_FALSE(InRegion2(400, 0));
}

}  // namespace
}  // namespace humidgas::internal::if97
