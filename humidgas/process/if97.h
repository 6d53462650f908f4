#ifndef HUMIDGAS_PROCESS_IF97_H_
#define HUMIDGAS_PROCESS_IF97_H_

// Water and steam by IAPWS-IF97 (IAPWS R7-97(2012), the revised release on
// the industrial formulation 1997): region 1 (liquid), region 2 (vapour),
// region 4 (saturation) and the boundary between regions 2 and 3. Region 3,
// around the critical point, is not implemented: the functions say where
// their equations hold, and the callers refuse outside it.

namespace humidgas::internal::if97 {

/// The critical pressure, MPa, and temperature, K.
constexpr double kCriticalPressureMPa = 22.064;
constexpr double kCriticalTemperatureK = 647.096;
/// The end of the saturation line that regions 1 and 2 border (623.15 K)
/// and its pressure, where region 3 begins.
constexpr double kRegion3TemperatureK = 623.15;
constexpr double kRegion3SaturationPressureMPa = 16.529164252605;
/// The top of region 2, K, and of regions 1 and 2 in pressure, MPa.
constexpr double kRegion2TopK = 1073.15;
constexpr double kTopPressureMPa = 100;

/// Region 4: the saturation pressure at `T` K, MPa (273.15 K to the critical
/// temperature), and its inverse (611.213 Pa to the critical pressure).
double SaturationPressureMPa(double T);
double SaturationTemperatureK(double p_MPa);

/// The boundary between regions 2 and 3: its pressure at `T` K
/// (623.15 to 863.15 K), MPa, and its temperature at `p_MPa`, K.
double Boundary23PressureMPa(double T);
double Boundary23TemperatureK(double p_MPa);

/// Specific enthalpy, kJ/kg, on IF97's own datum (the internal energy and
/// entropy of the saturated liquid at the triple point are 0): region 1 at
/// (T, p) with p at least the saturation pressure, region 2 at (T, p) with p
/// at most it (and at most the 2-3 boundary above 623.15 K).
double Region1EnthalpyKJPerKg(double T, double p_MPa);
double Region2EnthalpyKJPerKg(double T, double p_MPa);

/// Whether (T, p) lies in region 2 of the equations here: 273.15 to
/// 1073.15 K, above 0 and at most the saturation pressure (up to 623.15 K) or
/// the 2-3 boundary's (623.15 to 863.15 K), or 100 MPa above that.
bool InRegion2(double T, double p_MPa);

}  // namespace humidgas::internal::if97

#endif  // HUMIDGAS_PROCESS_IF97_H_
