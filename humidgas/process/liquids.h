#ifndef HUMIDGAS_PROCESS_LIQUIDS_H_
#define HUMIDGAS_PROCESS_LIQUIDS_H_

#include <vector>

#include "humidgas/api/substances.h"
#include "humidgas/module/export.h"

namespace humidgas {

/// The specific heat of a vapour's liquid, with which condensate leaving a
/// step (or liquid taken up by it) carries its enthalpy.
struct LiquidHeat {
  const char* substance;          ///< canonical name of the substance table ("toluene")
  double specific_heat_J_per_kg_K;  ///< of the liquid near room temperature, J/(kg K)
  const char* source;             ///< where the value comes from
};

/// Every vapour of the substance table once, in its order.
HUMIDGAS_API const std::vector<LiquidHeat>& LiquidHeats();

/// Where a vapour's vapour and liquid exist: beyond its critical point no
/// vapour is saturated and no liquid boils, and below its melting point the
/// liquid is solid. A supply is checked against them.
struct PhaseLimits {
  const char* substance;          ///< canonical name of the substance table ("toluene")
  double critical_temperature_C;  ///< °C
  double critical_pressure_bar;   ///< bar
  double melting_point_C;         ///< at 1 atm, °C
  const char* source;             ///< where the three values come from
};

/// Every vapour of the substance table once, in its order.
HUMIDGAS_API const std::vector<PhaseLimits>& PhaseLimitsTable();

/// The phase limits of `vapour` (water and steam: water's).
/// @throws std::invalid_argument for a substance that is no vapour or has no row.
HUMIDGAS_API const PhaseLimits& PhaseLimitsOf(const Substance& vapour);

/// The liquid of `vapour` (water and steam: liquid water).
/// @throws std::invalid_argument for a substance that is no vapour or has no row.
HUMIDGAS_API const LiquidHeat& LiquidHeatOf(const Substance& vapour);

}  // namespace humidgas

#endif  // HUMIDGAS_PROCESS_LIQUIDS_H_
