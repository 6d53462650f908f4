#include <gtest/gtest.h>

#include "humidgas/core/gas.h"

namespace {

struct PropertyCase {
  const char* what;
  double (*property)(CGas&, double, double, double);
  double t, ur, p;
  double expected, tolerance;
};

double Density(CGas& g, double t, double ur, double p) { return g.Densita(t, ur, p); }
double SpecificHeat(CGas& g, double t, double ur, double p) { return g.CaloreSpecifico(t, ur, p); }
double Viscosity(CGas& g, double t, double ur, double) { return g.Viscosita(t, ur); }
double Conductivity(CGas& g, double t, double, double) { return g.Conducivita(t); }

const PropertyCase kHumidAirCases[] = {
    {"dry density", Density, 20, 0, 1.013, 1.2042588, 5e-8},
    {"moist density", Density, 20, 50, 1.013, 1.1989877, 5e-8},
    {"no compressibility at 350 K and above", Density, 100, 0, 1.013, 0.9460820, 5e-8},
    {"negative humidity has no state", Density, 20, -5, 1.013, humidgas::kNoPhysicalState, 0},
    {"saturation above total pressure", Density, 90, 100, 0.5, humidgas::kNoPhysicalState, 0},
    {"supersaturated is saturated", Density, 20, 150, 1.013, 1.1937166, 5e-8},
    {"atmospheric cp", SpecificHeat, 20, 0, 1.013, 1006.4087, 5e-5},
    {"cp at 3 bar", SpecificHeat, 20, 0, 3, 1008.8985, 5e-5},
    {"cp at 5 bar", SpecificHeat, 20, 0, 5, 1011.4046, 5e-5},
    {"cp at 7 bar", SpecificHeat, 20, 0, 7, 1014.5970, 5e-5},
    {"cp at 10 bar", SpecificHeat, 20, 0, 10, 1019.3857, 5e-5},
    {"above 10 bar the atmospheric cp", SpecificHeat, 20, 0, 12, 1006.4087, 5e-5},
    {"straight line above 450 K", SpecificHeat, 250, 0, 1, 1033.242, 5e-4},
    {"moist cp", SpecificHeat, 20, 50, 1.013, 1012.4028, 5e-5},
    {"cp takes the -99 humidity as it comes", SpecificHeat, 20, -5, 1.013, 915.3648, 5e-5},
    {"cp just below 450 K", SpecificHeat, 176.85, 0, 1, 1014.63, 5e-3},
    {"cp just above 450 K", SpecificHeat, 176.86, 0, 1, 1016.80, 5e-3},
    {"viscosity at 20 C", Viscosity, 20, 35, 1, 1.8106480e-05, 5e-13},
    {"viscosity line from 600 K", Viscosity, 326.85, 0, 1, 3.0579e-05, 5e-10},
    {"viscosity polynomial below 600 K", Viscosity, 326.84, 0, 1, 3.05409e-05, 5e-11},
    {"conductivity at 20 C", Conductivity, 20, 0, 1, 0.025734197, 5e-10},
    {"conductivity polynomial at 600 K", Conductivity, 326.84, 0, 1, 0.0465816, 5e-8},
};

TEST(HumidAirProperties, MatchReferenceValues) {
  for (const auto& c : kHumidAirCases) {
    CGas air;
    EXPECT_NEAR(c.property(air, c.t, c.ur, c.p), c.expected, c.tolerance) << c.what;
  }
}

TEST(HumidAirProperties, ViscosityIgnoresHumidity) {
  CGas air;
  EXPECT_EQ(air.Viscosita(20, 0), air.Viscosita(20, 90));
}

TEST(HumidAirProperties, SpecificHeatIsContinuousAtTheFitPressures) {
  CGas air;
  for (double t : {-20.0, 20.0, 150.0, 300.0}) {
    for (double p : {5.0, 10.0}) {
      EXPECT_NEAR(air.CaloreSpecifico(t, 0, p - 1e-9), air.CaloreSpecifico(t, 0, p), 1e-5)
          << "t=" << t << " p=" << p;
    }
    EXPECT_EQ(air.CaloreSpecifico(t, 0, 10 + 1e-9), air.CaloreSpecifico(t, 0, 1.013)) << t;
    EXPECT_EQ(air.CaloreSpecifico(t, 0, 0.5), air.CaloreSpecifico(t, 0, 1.013)) << t;
  }
}

}  // namespace
