#ifndef HUMIDGAS_API_RANGES_H_
#define HUMIDGAS_API_RANGES_H_

#include <cstdint>
#include <vector>

#include "humidgas/module/export.h"

namespace humidgas {

/// The correlations a range is kept for.
enum class Correlation : std::uint8_t {
  kSaturationPressure,  ///< the vapour's curve (also behind dew-point and wet-bulb inputs)
  kSpecificHeat,        ///< dry specific heat of a carrier, or a vapour's own
  kViscosity,           ///< the dry carrier's
  kConductivity,        ///< the dry carrier's
};

/// "saturation pressure", "specific heat", "viscosity", "conductivity".
HUMIDGAS_API const char* CorrelationName(Correlation c);

/// The temperatures over which one class's correlation is used. A state whose
/// temperature (the dew point or wet bulb for such an input) lies outside, or
/// whose value comes out negative or not finite, reads Status::kOutsideRange.
/// The classes themselves evaluate every correlation at any temperature.
struct CorrelationRange {
  const char* class_name;  ///< "CArgon"
  Correlation correlation;
  double t_min_C;     ///< lowest temperature used, °C (included); -inf when none
  double t_max_C;     ///< highest temperature used, °C (included); +inf when none
  const char* basis;  ///< where the bounds come from
};

/// Every range, by class then correlation. A correlation without a row has
/// no range beyond its value being positive and finite.
HUMIDGAS_API const std::vector<CorrelationRange>& CorrelationRanges();

/// The row of `class_name`'s `correlation`, or nullptr.
HUMIDGAS_API const CorrelationRange* FindRange(const char* class_name, Correlation correlation);

}  // namespace humidgas

#endif  // HUMIDGAS_API_RANGES_H_
