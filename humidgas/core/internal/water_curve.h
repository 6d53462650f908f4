#ifndef HUMIDGAS_CORE_INTERNAL_WATER_CURVE_H_
#define HUMIDGAS_CORE_INTERNAL_WATER_CURVE_H_

namespace humidgas::internal {

/// Saturation pressure of water at `t` °C, kPa.
double WaterSaturationPressure(double t);

/// Inverse water curve: temperature, °C, at which water's saturation pressure
/// is `pa` Pa (pascal, not kPa). Not the exact inverse of the forward curve,
/// see water_curve.cpp.
double WaterSaturationTemperatureFromPa(double pa);

}  // namespace humidgas::internal

#endif  // HUMIDGAS_CORE_INTERNAL_WATER_CURVE_H_
