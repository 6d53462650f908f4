#ifndef HUMIDGAS_CARRIERS_INTERNAL_CARRIER_RULES_H_
#define HUMIDGAS_CARRIERS_INTERNAL_CARRIER_RULES_H_

#include <optional>

#include "humidgas/core/gas.h"
#include "humidgas/core/internal/moist_mixing.h"

// Bodies that several carriers share. Every hook is called on `gas` itself,
// through its virtual table. `fixed_ratio` is a vapour/carrier weight ratio
// written into a carrier's formula; without it the ClRappPesi hook is asked,
// after the other hooks.

namespace humidgas::internal {

/// Absolute humidity, g per kg of dry carrier, of water in a carrier that
/// rejects (-99) a relative humidity below 0 or above 100.1 % instead of
/// clamping it; 0 when `ur` is exactly 0, without calling any hook.
double RangeCheckedHumidity(CGas& gas, double t, double ur, double p,
                            std::optional<double> fixed_ratio);

/// Dry viscosity of nitrogen and of methane (one fit for both), Pa s, at t °C.
double NitrogenMethaneViscosity(double t);

/// Ideal-gas density, kg/m3, of a moist carrier whose molecular weight is its
/// own PesoMolecolare() (methane, argon); the ratio from ClRappPesi.
double MolarMoistDensity(CGas& gas, double t, double ur, double p);

/// Water over carrier weight ratio, 18 / PesoMolecolare() (methane, argon).
double WaterOverCarrierRatio(CGas& gas);

}  // namespace humidgas::internal

#endif  // HUMIDGAS_CARRIERS_INTERNAL_CARRIER_RULES_H_
