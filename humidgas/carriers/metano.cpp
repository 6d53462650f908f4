// Methane as the carrier of water vapour; its humidity is CGas's.
#include "humidgas/carriers/carriers.h"
#include "humidgas/carriers/internal/carrier_rules.h"
#include "humidgas/core/internal/substance.h"

namespace hi = humidgas::internal;

HUMIDGAS_SUBSTANCE_SPECIAL_MEMBERS(CMetano, 52180)

double CMetano::PesoMolecolare() { return 16.043; }

double CMetano::Conducivita(double t) { return 0.033 + 0.0001 * t; }

double CMetano::CaloreSpecifico(double t, double ur, double p) {
  return hi::MoistSpecificHeat(*this, 2240.6 + 2.6203 * t, t, ur, p);
}

double CMetano::Densita(double t, double ur, double p) {
  return hi::MolarMoistDensity(*this, t, ur, p);
}

double CMetano::Viscosita(double t, double) { return hi::NitrogenMethaneViscosity(t); }

double CMetano::ClRappPesi() { return hi::WaterOverCarrierRatio(*this); }
