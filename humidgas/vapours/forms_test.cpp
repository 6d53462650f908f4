/*
 * Tests the correlation forms in four ways: against published values for water and benzene,
 * against the same curve rewritten in other units or another form, against their own inverse, and
 * on input they must refuse. The water curves defined first serve most of the saturation tests,
 * and several refusal cases copy one and spoil a single field. Comparisons with published values
 * mostly take the ratio to 1, so their tolerances are relative.
 */
#include "humidgas/vapours/forms.h"

#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

namespace humidgas::internal::forms {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Water over liquid, each from its published constants.
// Antoine, log10 mmHg, degC, 1..100 degC (Lange's Handbook of Chemistry).
const Antoine kWaterAntoine{LogBase::kTen, PressureUnit::kMmHg, TemperatureUnit::kCelsius,
                            8.07131, 1730.63, 233.426, {274.15, 373.15}};
// Wagner 3-6 (Reid, Prausnitz and Poling, The Properties of Gases and Liquids, 4th ed.).
const Wagner kWaterWagner{Wagner::Exponents::k3_6, 647.3, 221.2e5, -7.76451, 1.45838, -2.77580, -1.23303,
                          {275, 647.3}};
// DIPPR 101 (Perry's Chemical Engineers' Handbook, 8th ed., table 2-8).
const Dippr101 kWaterDippr101{73.649, -7258.2, -7.3037, 4.1653e-6, 2, {273.16, 647.096}};

// Saturation pressure of water, Pa: IAPWS-IF97 verification values (R7-97, table 35),
// and 101325 Pa at 373.124 K (IAPWS-95 normal boiling point).
struct Published {
  double t_K, p_Pa;
};
// The points run past the Antoine range on purpose: 300 K and 373.124 K lie inside it, while 500 K
// and 600 K must be refused.
constexpr Published kWaterPoints[] = {{300, 3536.58941}, {373.124, 101325}, {500, 2.63889776e6},
                                      {600, 12.3443146e6}};

TEST(Forms, SaturationCurvesMeetPublishedWaterValues) {
  struct Case {
    const char* name;
    SaturationCurve curve;
    double tolerance;
  };
  // Tolerances are relative: 5e-3 allows about 507 Pa at 101325 Pa.
  const Case cases[] = {{"antoine", kWaterAntoine, 5e-3}, {"wagner 3-6", kWaterWagner, 2e-3},
                        {"dippr 101", kWaterDippr101, 3e-3}};
  for (const auto& c : cases) {
    for (const auto& point : kWaterPoints) {
      const auto p = SaturationPressurePa(c.curve, point.t_K);
      // Only the upper bound is tested because the lowest point, 300 K, is above the lower bound
      // of all three curves. A new point below one of those bounds would fail the assertion
      // further down.
      if (point.t_K > RangeOf(c.curve).hi) {
        EXPECT_FALSE(p) << c.name << " at " << point.t_K << " K is past its range";
        continue;
      }
      ASSERT_TRUE(p) << c.name << " at " << point.t_K;
      EXPECT_NEAR(*p / point.p_Pa, 1, c.tolerance) << c.name << " at " << point.t_K << " K";
    }
  }
}

TEST(Forms, AntoineUnitsAgree) {
  // The same curve written in every unit gives the same pressure.
  const double ln10 = std::log(10.0);
  // Going from log10 to ln multiplies a and b by ln 10, and the pressure unit enters a as a
  // logarithm. Since t °C + c equals T + (c - 273.15), c becomes 233.426 - 273.15 = -39.724.
  const Antoine ln_pa_k{LogBase::kE, PressureUnit::kPa, TemperatureUnit::kKelvin,
                        kWaterAntoine.a * ln10 + std::log(kPaPerMmHg), kWaterAntoine.b * ln10,
                        kWaterAntoine.c - kCelsiusZeroK, kWaterAntoine.range};
  // A change of pressure unit alone moves only a: log10(0.133322) is about -0.8751, so a goes from
  // 8.07131 to about 7.1962.
  const Antoine log_kpa{LogBase::kTen, PressureUnit::kKPa, TemperatureUnit::kCelsius,
                        kWaterAntoine.a + std::log10(kPaPerMmHg / 1e3), kWaterAntoine.b, kWaterAntoine.c,
                        kWaterAntoine.range};
  const Antoine log_bar{LogBase::kTen, PressureUnit::kBar, TemperatureUnit::kCelsius,
                        kWaterAntoine.a + std::log10(kPaPerMmHg / 1e5), kWaterAntoine.b, kWaterAntoine.c,
                        kWaterAntoine.range};
  for (double t : {280.0, 320.0, 373.15}) {
    const double p = *SaturationPressurePa(kWaterAntoine, t);
    // The curves are algebraically identical, so the tolerance leaves room for rounding only.
    for (const Antoine& other : {ln_pa_k, log_kpa, log_bar})
      EXPECT_NEAR(*SaturationPressurePa(other, t) / p, 1, 1e-13) << t;
  }
  EXPECT_DOUBLE_EQ(kPaPerMmHg, 133.32236842105263);
}

TEST(Forms, ExtendedAntoineHoldsDippr101) {
  // With c and d zero the extended form reduces to DIPPR 101, whose C, D and E take the places of
  // e, f and g.
  const ExtendedAntoine extended{PressureUnit::kPa, kWaterDippr101.a, kWaterDippr101.b, 0, 0,
                                 kWaterDippr101.c,  kWaterDippr101.d, kWaterDippr101.e, kWaterDippr101.range};
  // Stating the pressure in kPa subtracts ln 1000, about 6.908, from a; the unit factor multiplies
  // it back.
  const ExtendedAntoine in_kpa{PressureUnit::kKPa, kWaterDippr101.a - std::log(1e3), kWaterDippr101.b, 0, 0,
                               kWaterDippr101.c, kWaterDippr101.d, kWaterDippr101.e, kWaterDippr101.range};
  for (double t : {273.16, 300.0, 450.0, 647.0}) {
    EXPECT_NEAR(*SaturationPressurePa(extended, t) / *SaturationPressurePa(kWaterDippr101, t), 1, 1e-14);
    EXPECT_NEAR(*SaturationPressurePa(in_kpa, t) / *SaturationPressurePa(kWaterDippr101, t), 1, 1e-13);
  }
}

// Covers the 2.5 and 5 exponents, which the water curve does not use. At the normal boiling point
// the pressure is 101325 Pa by definition.
TEST(Forms, Wagner25And5) {
  // Benzene, Wagner 2.5-5 (Poling, Prausnitz and O'Connell, 5th ed., appendix A):
  // normal boiling point 353.24 K.
  const Wagner benzene{Wagner::Exponents::k25_5, 562.05, 48.95e5, -7.01433, 1.55256, -1.8479, -3.713,
                       {288, 562.05}};
  EXPECT_NEAR(*SaturationPressurePa(benzene, 353.24) / 101325, 1, 3e-3);
}

TEST(Forms, RoundTripsOverEveryRange) {
  // The fourth curve is an Antoine fit in log10 written as an extended one: its constants are
  // scaled by ln 10 and b is negative because this form adds the quotient. With f = 0 the exponent
  // g has no effect.
  const SaturationCurve curves[] = {kWaterAntoine, kWaterWagner, kWaterDippr101,
                                    ExtendedAntoine{PressureUnit::kKPa, 16.5362 * std::log(10.0),
                                                    -3985.44 * std::log(10.0), -38.9974, 0, 0, 0, 1,
                                                    {273.15, 473.15}}};
  // The fixed seed makes a failure repeatable. One generator serves all the curves in turn, so
  // reordering them or changing the number of draws changes the temperatures of the later ones.
  std::mt19937_64 random(20270104);
  for (const auto& curve : curves) {
    const RangeK r = RangeOf(curve);
    std::uniform_real_distribution<double> t(r.lo, r.hi);
    for (int k = 0; k < 200; ++k) {
      const double t_K = t(random);
      const auto p = SaturationPressurePa(curve, t_K);
      // Stops the test before an empty optional is dereferenced.
      ASSERT_TRUE(p) << t_K;
      const auto back = SaturationTemperatureK(curve, *p);
      ASSERT_TRUE(back) << "seed 20270104, case " << k << ", " << t_K << " K";
      EXPECT_NEAR(*back, t_K, 1e-9) << "seed 20270104, case " << k;
    }
  }
}

TEST(Forms, RefusesWhatIsOutsideOrNonsense) {
  for (double t : {kNaN, kInf, -kInf, 0.0, 200.0, 700.0})
    EXPECT_FALSE(SaturationPressurePa(kWaterWagner, t)) << t;
  // 1 Pa and 1e9 Pa are valid pressures, but this curve runs only from about 651 Pa at 274.15 K to
  // about 101.3 kPa at 373.15 K, so no temperature in its range answers them.
  for (double p : {kNaN, kInf, -kInf, 0.0, -1.0, 1.0, 1e9})
    EXPECT_FALSE(SaturationTemperatureK(kWaterAntoine, p)) << p;
  Wagner no_tc = kWaterWagner;
  no_tc.tc_K = 0;
  EXPECT_FALSE(SaturationPressurePa(no_tc, 300));
  Dippr101 nan_constant = kWaterDippr101;
  nan_constant.d = kNaN;
  EXPECT_FALSE(SaturationPressurePa(nan_constant, 300));
  // The inverse must refuse too: with a NaN constant the residual is NAN at whatever temperature
  // the search tries.
  EXPECT_FALSE(SaturationTemperatureK(nan_constant, 3500));
  Antoine bad_range = kWaterAntoine;
  bad_range.range = {kNaN, 373};
  EXPECT_FALSE(SaturationTemperatureK(bad_range, 3500));
  // 300 K is inside the range here and in the next two checks, so the constant alone causes the
  // refusal.
  EXPECT_FALSE(LatentHeatJPerKg(WatsonLatentHeat{2.257e6, 373.15, -1, {273, 600}}, 300));
  EXPECT_FALSE(LatentHeatJPerKg(ConstantLatentHeat{kInf, {273, 600}}, 300));
  EXPECT_FALSE(VapourSpecificHeatJPerKgK(PolynomialHeat{{1000, kNaN}, {273, 600}}, 300));
  EXPECT_FALSE(LiquidSpecificHeatJPerKgK(ConstantHeat{4180, {273, 373}}, kNaN));
  EXPECT_FALSE(LiquidSpecificHeatJPerKgK(ConstantHeat{4180, {273, 373}}, 400));
}

TEST(Forms, LatentHeatsOfWater) {
  // Water's latent heat: 2256.4 kJ/kg at 373.124 K and 2441.7 kJ/kg at 298.15 K
  // (IAPWS-95 saturation tables); Tc 647.096 K.
  const Dippr106 dippr{5.2053e7, 0.3199, -0.212, 0.25795, 0, 647.096, 18.01528, {273.16, 647.096}};  // Perry's 8th ed.
  const WatsonLatentHeat watson{2256.4e3, 373.124, 647.096, {273.16, 647.096}};
  EXPECT_NEAR(*LatentHeatJPerKg(dippr, 373.124) / 2256.4e3, 1, 5e-3);
  EXPECT_NEAR(*LatentHeatJPerKg(dippr, 298.15) / 2441.7e3, 1, 5e-3);
  // At the reference temperature the ratio under the power is 1, so the given value comes back.
  EXPECT_DOUBLE_EQ(*LatentHeatJPerKg(watson, 373.124), 2256.4e3);
  // Watson's rule is the coarser one: (348.946 / 273.972)^0.38 is about 1.096, giving some 2474
  // kJ/kg, 1.3 % above the published value.
  EXPECT_NEAR(*LatentHeatJPerKg(watson, 298.15) / 2441.7e3, 1, 2e-2);
  // At the critical temperature the base is exactly 0, hence the exact comparison.
  EXPECT_EQ(*LatentHeatJPerKg(watson, 647.096), 0);
  EXPECT_DOUBLE_EQ(*LatentHeatJPerKg(ConstantLatentHeat{2.4e6, {273, 373}}, 300), 2.4e6);
}

TEST(Forms, SpecificHeatsOfWater) {
  // Ideal-gas steam 1864 J/(kg K) at 300 K (NIST-JANAF: 33.596 J/(mol K));
  // liquid water 4181 J/(kg K) at 298.15 K (IAPWS-95).
  const Dippr107 steam{33363, 26790, 2610.5, 8896, 1169, 18.01528, {100, 2273.15}};         // Perry's 8th ed.
  // PolynomialHeat has no molar mass, so the molar coefficients are divided by 18.01528 here; the
  // first becomes about 15341. The steam constants stay per kmol because Dippr107 divides by its
  // own molar mass.
  const PolynomialHeat liquid{{276370 / 18.01528, -2090.1 / 18.01528, 8.125 / 18.01528,   // Perry's 8th ed.
                               -0.014116 / 18.01528, 9.3701e-6 / 18.01528},
                              {273.16, 533.15}};
  EXPECT_NEAR(*VapourSpecificHeatJPerKgK(steam, 300) / (33.596e3 / 18.01528), 1, 3e-3);
  EXPECT_NEAR(*LiquidSpecificHeatJPerKgK(liquid, 298.15) / 4181.3, 1, 3e-3);
  EXPECT_DOUBLE_EQ(*VapourSpecificHeatJPerKgK(ConstantHeat{1870, {200, 600}}, 300), 1870);
  // 50 K is below the steam fit's lower bound of 100 K.
  EXPECT_FALSE(VapourSpecificHeatJPerKgK(steam, 50));
}

}  // namespace
}  // namespace humidgas::internal::forms
