#ifndef HUMIDGAS_API_ICE_H_
#define HUMIDGAS_API_ICE_H_

#include <optional>

#include "humidgas/module/export.h"

namespace humidgas {

/// The ends of the sublimation curve of ice Ih, K: its range of validity
/// and the triple point of water.
inline constexpr double kIceCurveLowestK = 50;
inline constexpr double kTriplePointK = 273.16;

/// Sublimation pressure of ice Ih, Pa, at `t_K` K: IAPWS R14-08(2011),
/// Wagner, Riethmann, Feistel & Harvey, J. Phys. Chem. Ref. Data 40 (2011)
/// 043103, eq. 6, valid from 50 K to the triple point 273.16 K. The water
/// curve of the classes continues below 0 °C over supercooled liquid; this is
/// the curve over ice.
HUMIDGAS_API double IceSublimationPressure(double t_K);

/// The frost point, °C, of water vapour at partial pressure `pv_kPa`: where
/// the sublimation curve of ice reaches it. None unless the pressure lies on
/// the curve's range, above 0 and at most the triple-point pressure (then the
/// vapour would condense as liquid water first).
HUMIDGAS_API std::optional<double> FrostPoint(double pv_kPa);

}  // namespace humidgas

#endif  // HUMIDGAS_API_ICE_H_
