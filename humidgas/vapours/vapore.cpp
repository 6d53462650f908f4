// Steam: the water curve of CGas with its own polynomials in t (°C) for the
// transport and caloric properties.
#include "humidgas/vapours/vapore.h"

#include "humidgas/core/internal/substance.h"
#include "humidgas/core/internal/water_curve.h"

HUMIDGAS_SUBSTANCE_SPECIAL_MEMBERS(CVapore, 52130)

double CVapore::PesoMolecolare() { return 18.0; }

double CVapore::Conducivita(double t) { return (17.41 + 0.0649 * t + 7.1167e-05 * (t * t)) / 1000; }

double CVapore::CaloreSpecifico(double t, double, double) {
  return 1000 * (2.288 - 0.0039187 * t + 1.5141e-05 * (t * t) - 1.7158e-08 * (t * t * t));
}

double CVapore::Densita(double t, double, double p) { return p * 100 * 2.1674 / (t + 273.15); }

double CVapore::Viscosita(double t, double) { return (7.95 + 0.0413 * t) / 1000000; }

double CVapore::ClPresSat(double t) { return humidgas::internal::WaterSaturationPressure(t); }

double CVapore::ClTempSat(double ps) {
  return humidgas::internal::WaterSaturationTemperatureFromPa(1000 * ps);
}

double CVapore::CaloreLatenteEvap() { return 2490075.0; }

double CVapore::TempBoll() { return 100.0; }
