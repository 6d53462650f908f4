#include "humidgas/vapours/vapore.h"

#include <gtest/gtest.h>

#include <cmath>

#include "humidgas/testing/substance_testing.h"

namespace {

using namespace humidgas::internal;  // test support

const Reference kSteamReferences[] = {
    HUMIDGAS_REFERENCE(CVapore().CaloreSpecifico(0, 0, 1), "2288"),
    HUMIDGAS_REFERENCE(CVapore().CaloreSpecifico(100, 0, 1), "2030.382"),
    HUMIDGAS_REFERENCE(CVapore().Densita(100, 0, 1), "0.58084"),
    HUMIDGAS_REFERENCE(CVapore().Densita(0, 0, 1), "0.79348"),
    HUMIDGAS_REFERENCE(CVapore().Viscosita(100, 0), "1.208e-05"),
    HUMIDGAS_REFERENCE(CVapore().Viscosita(0, 0), "7.95e-06"),
    HUMIDGAS_REFERENCE(CVapore().Conducivita(100), "0.02461167"),
    HUMIDGAS_REFERENCE(CVapore().Conducivita(0), "0.01741"),
    HUMIDGAS_REFERENCE(CVapore().CaloreLatenteEvap(), "2490075"),
    HUMIDGAS_REFERENCE(CVapore().PesoMolecolare(), "18"),
    HUMIDGAS_REFERENCE(CVapore().TempBoll(), "100"),
    HUMIDGAS_REFERENCE(CVapore().ClPresSat(-20), "0.1209363731"),
    HUMIDGAS_REFERENCE(CVapore().ClPresSat(100), "101.3242291593"),
    HUMIDGAS_REFERENCE(CVapore().ClTempSat(101.325), "99.998227"),
    HUMIDGAS_REFERENCE(CVapore().ClTempSat(1), "7.0086003"),
    // The inverse curve is exact only at 0 °C.
    HUMIDGAS_REFERENCE(CVapore().ClTempSat(CVapore().ClPresSat(0)), "0"),
    HUMIDGAS_REFERENCE(CVapore().ClTempSat(CVapore().ClPresSat(-20)), "-19.9997477"),
    HUMIDGAS_REFERENCE(CVapore().ClTempSat(CVapore().ClPresSat(20)), "19.9996994"),
    HUMIDGAS_REFERENCE(CVapore().ClTempSat(CVapore().ClPresSat(100)), "99.9980134"),
};

TEST(Steam, MatchesReferenceValues) {
  ExpectReferences(kSteamReferences);
}

TEST(Steam, IgnoresTheHumidityArgumentAndScalesDensityWithPressure) {
  CVapore steam;
  EXPECT_EQ(steam.CaloreSpecifico(50, 0, 1), steam.CaloreSpecifico(50, 80, 7));
  EXPECT_EQ(steam.Densita(50, 0, 1), steam.Densita(50, 80, 1));
  EXPECT_EQ(steam.Densita(50, 0, 2), 2 * steam.Densita(50, 0, 1));
  EXPECT_EQ(steam.Viscosita(50, 0), steam.Viscosita(50, 80));
}

TEST(Steam, SharesTheWaterCurveOfHumidAir) {
  CVapore steam;
  CGas air;
  for (double t : {-40.0, 0.0, 20.0, 100.0, 250.0}) EXPECT_EQ(steam.ClPresSat(t), air.ClPresSat(t));
  // Unlike humid air, steam answers the inverse curve; no pressure above 0 is
  // rejected, and 0 or below gives NaN without an error.
  EXPECT_EQ(air.ClTempSat(1), humidgas::kNotAvailable);
  EXPECT_TRUE(std::isnan(steam.ClTempSat(0)));
  EXPECT_TRUE(std::isnan(steam.ClTempSat(-1)));
}

TEST(Steam, ConstructsWithItsDescriptionNumberAndCopiesEveryField) {
  ExpectFreshComponent(CVapore(), 52130);
  ExpectCopiesKeepEveryField<CVapore>();
}

}  // namespace
