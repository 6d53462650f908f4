#ifndef HUMIDGAS_API_INTERNAL_HUMIDITY_H_
#define HUMIDGAS_API_INTERNAL_HUMIDITY_H_

#include "humidgas/api/gas.h"
#include "humidgas/api/ranges.h"
#include "humidgas/api/status.h"
#include "humidgas/core/gas.h"

namespace humidgas::internal {

struct Humidity {
  /// %, possibly above 100. Where the status is not ok, the humidity the
  /// input's formula goes on to past the ends of what it can give (below 0,
  /// a wet bulb above t), for searches that bracket a state across them;
  /// NaN where it has none.
  double ur = 0;
  Status status = Status::kOk;  ///< not ok when no relative humidity from 0 up gives the input
};

/// The saturation pressure at `t`, kPa, as a state has it: none outside
/// `curve` or where the class gives no positive number.
Value SaturationPressure(CGas& gas, double t, const CorrelationRange* curve);

/// The relative humidity that `c`'s input stands for at c.t, found through
/// the class itself as Gas::At finds it. `ps` is SaturationPressure at c.t,
/// `vapour_m` the vapour's molecular weight (0 when it has none).
Humidity RelativeHumidity(CGas& gas, const Conditions& c, const Value& ps,
                          const CorrelationRange* curve, double vapour_m);

}  // namespace humidgas::internal

#endif  // HUMIDGAS_API_INTERNAL_HUMIDITY_H_
