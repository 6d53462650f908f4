// Argon as the carrier of water vapour; its humidity is CGas's.
#include "humidgas/carriers/carriers.h"
#include "humidgas/carriers/internal/carrier_rules.h"
#include "humidgas/core/internal/substance.h"

namespace hi = humidgas::internal;

namespace {
// Sixth-degree fits in t (°C), evaluated at any temperature: the viscosity
// turns negative above about 345 °C.
constexpr double kConductivity[] = {
    0.0183768004982312,    6.5801482193598e-05,    2.05926061088039e-07, -6.99782315945307e-09,
    6.45060648261243e-11, -2.55567765763073e-13,   3.69132542105847e-16};
// mPa s: divided by 1000 below.
constexpr double kViscosity[] = {
    0.0204043436643316,  6.7490759504305e-05,    -1.73458925061566e-07, 4.52111351202981e-09,
    -4.97238180112614e-11, 2.24562527508589e-13, -3.56735423919138e-16};
}  // namespace

HUMIDGAS_SUBSTANCE_SPECIAL_MEMBERS(CArgon, 52250)

double CArgon::PesoMolecolare() { return 39.95; }

double CArgon::Conducivita(double t) { return hi::Polynomial(kConductivity, t); }

double CArgon::CaloreSpecifico(double t, double ur, double p) {
  return hi::MoistSpecificHeat(*this, 558, t, ur, p);
}

double CArgon::Densita(double t, double ur, double p) {
  return hi::MolarMoistDensity(*this, t, ur, p);
}

double CArgon::Viscosita(double t, double) { return hi::Polynomial(kViscosity, t) / 1000; }

double CArgon::ClRappPesi() { return hi::WaterOverCarrierRatio(*this); }
