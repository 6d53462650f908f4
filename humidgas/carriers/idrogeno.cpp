// Hydrogen as the carrier of water vapour.
#include "humidgas/carriers/carriers.h"
#include "humidgas/carriers/internal/carrier_rules.h"
#include "humidgas/core/internal/substance.h"

namespace hi = humidgas::internal;

HUMIDGAS_SUBSTANCE_SPECIAL_MEMBERS(CIdrogeno, 52190)

double CIdrogeno::PesoMolecolare() { return 2.02; }

double CIdrogeno::Conducivita(double t) { return 0.1741 + 0.0005 * t - 4e-07 * (t * t); }

double CIdrogeno::CaloreSpecifico(double t, double ur, double p) {
  const double cp = 1000 * (14.169 + 0.0048 * t - 4e-05 * (t * t) + 1e-07 * (t * t * t));
  return hi::MoistSpecificHeat(*this, cp, t, ur, p);
}

double CIdrogeno::Densita(double t, double ur, double p) {
  // 2.02 written in, not PesoMolecolare(): only methane and argon ask for it.
  const double rho = p * 100 * 2.02 / 8.314 / (t + 273.15);
  return hi::MoistDensity(*this, rho, t, ur, p, std::nullopt);
}

double CIdrogeno::Viscosita(double t, double) { return (0.0085 + 2e-05 * t) / 1000; }

double CIdrogeno::ClUmAss(double t, double ur, double p) {
  return hi::RangeCheckedHumidity(*this, t, ur, p, std::nullopt);
}

// A constant (18.1 / 2.02), not computed from PesoMolecolare.
double CIdrogeno::ClRappPesi() { return 8.96039603960396; }
