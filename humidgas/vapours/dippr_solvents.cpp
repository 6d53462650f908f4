// The solvents with DIPPR-type correlations: each class forwards to the one
// body of each of its forms, with the coefficients of its row of
// solvents.def. Every form that needs the molecular weight gets the object's
// own PesoMolecolare(), and ClTempSat searches the object's own ClPresSat.
#include "humidgas/core/internal/substance.h"
#include "humidgas/vapours/internal/correlations.h"
#include "humidgas/vapours/solvents.h"

using namespace humidgas::internal;  // the form names of solvents.def

#define HUMIDGAS_DIPPR(C, id, M, Tb, heat, pressure, window, latent)                            \
  HUMIDGAS_SUBSTANCE_SPECIAL_MEMBERS(C, id)                                                     \
  double C::PesoMolecolare() { return M; }                                                      \
  double C::TempBoll() { return Tb; }                                                           \
  double C::ClPresSat(double t) { return SaturationPressure(pressure, t); }                     \
  double C::ClTempSat(double ps) { return SaturationTemperature(*this, window, ps); }           \
  double C::CaloreSpecifico(double t, double, double) {                                         \
    return SpecificHeat(heat, PesoMolecolare(), t);                                             \
  }                                                                                             \
  double C::CaloreLatenteEvap() { return LatentHeat(latent, PesoMolecolare()); }
#include "humidgas/vapours/internal/solvents.def"
