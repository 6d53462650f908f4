// Nitrogen as the carrier of water vapour.
#include "humidgas/carriers/carriers.h"
#include "humidgas/carriers/internal/carrier_rules.h"
#include "humidgas/core/internal/substance.h"

namespace hi = humidgas::internal;

namespace {
// Water over nitrogen as fitted (18 / 28.0134 would be 0.6425); humidity and
// density use it directly rather than through ClRappPesi.
constexpr double kWaterOverNitrogen = 0.6432;
}  // namespace

HUMIDGAS_SUBSTANCE_SPECIAL_MEMBERS(CAzoto, 52050)

double CAzoto::PesoMolecolare() { return 28.0134; }

double CAzoto::Conducivita(double t) { return 0.0242 + 7e-05 * t - 2e-08 * (t * t); }

double CAzoto::CaloreSpecifico(double t, double ur, double p) {
  const double cp = t < -60 ? 1061 + 0.65 * t + 0.005 * (t * t) : 1038;
  return hi::MoistSpecificHeat(*this, cp, t, ur, p);
}

double CAzoto::Densita(double t, double ur, double p) {
  const double rho = p * 100 * 3.3694 / (t + 273.15);
  return hi::MoistDensity(*this, rho, t, ur, p, kWaterOverNitrogen);
}

double CAzoto::Viscosita(double t, double) { return hi::NitrogenMethaneViscosity(t); }

double CAzoto::ClUmAss(double t, double ur, double p) {
  return hi::RangeCheckedHumidity(*this, t, ur, p, kWaterOverNitrogen);
}

double CAzoto::ClRappPesi() { return kWaterOverNitrogen; }
