// The solvents whose saturation curve is the Antoine equation: each class
// forwards to the one body of every form, with its row of solvents.def.
#include "humidgas/core/internal/substance.h"
#include "humidgas/vapours/internal/correlations.h"
#include "humidgas/vapours/solvents.h"

using humidgas::internal::AntoinePressure;
using humidgas::internal::AntoineTemperature;

#define HUMIDGAS_ANTOINE(C, id, M, Tb, A, B, Cc, cp, lv)                         \
  HUMIDGAS_SUBSTANCE_SPECIAL_MEMBERS(C, id)                                      \
  double C::PesoMolecolare() { return M; }                                       \
  double C::TempBoll() { return Tb; }                                            \
  double C::ClPresSat(double t) { return AntoinePressure({A, B, Cc}, t); }       \
  double C::ClTempSat(double ps) { return AntoineTemperature({A, B, Cc}, ps); }  \
  double C::CaloreSpecifico(double, double, double) { return cp; }               \
  double C::CaloreLatenteEvap() { return lv; }
#include "humidgas/vapours/internal/solvents.def"
