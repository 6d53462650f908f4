#ifndef HUMIDGAS_CORE_INTERNAL_MOIST_MIXING_H_
#define HUMIDGAS_CORE_INTERNAL_MOIST_MIXING_H_

#include <optional>

#include "humidgas/core/gas.h"

// The moist mixing rules of humid air, shared by the carriers that keep them.
// Every hook is called on `gas` itself, through its virtual table.

namespace humidgas::internal {

/// Moist specific heat, J/(kg K), from the dry carrier's `cp`: `cp` itself
/// when `ur` is exactly 0, else mixed with water vapour at the humidity
/// ClUmAss(t, ur, p), which is taken as it comes (-99 included).
double MoistSpecificHeat(CGas& gas, double cp, double t, double ur, double p);

/// Moist density, kg/m3, from the dry carrier's `rho`: `rho` itself when `ur`
/// is exactly 0, -999 when ClUmAss(t, ur, p) comes back negative.
/// `fixed_ratio` is a vapour/carrier weight ratio written into a carrier's
/// formula; without it ClRappPesi is asked, after ClUmAss.
double MoistDensity(CGas& gas, double rho, double t, double ur, double p,
                    std::optional<double> fixed_ratio = std::nullopt);

}  // namespace humidgas::internal

#endif  // HUMIDGAS_CORE_INTERNAL_MOIST_MIXING_H_
