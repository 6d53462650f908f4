#ifndef HUMIDGAS_API_CONCENTRATION_H_
#define HUMIDGAS_API_CONCENTRATION_H_

namespace humidgas {

/// The normal conditions of a normal m³: 0 °C and 1.01325 bar, ideal gas.
inline constexpr double kNormalTemperatureK = 273.15;
inline constexpr double kNormalPressurePa = 101325;
/// Molar gas constant (CODATA 2018), J/(kmol K).
inline constexpr double kMolarGasConstant = 8314.462618;
/// The molar mass of dry air, kg/kmol (ASHRAE Handbook Fundamentals, ch. 1),
/// against which the mixture classes' 29.8 is measured.
inline constexpr double kDryAirMolarMass = 28.966;

/// Vapour per normal m³ of dry carrier, mg/Nm³ (the emission-limit unit): the
/// vapour's moles per mole of dry carrier, pv / (p - pv), times its molecular
/// weight over the normal molar volume. Of a vapour of `molecular_weight`
/// kg/kmol at the partial pressure `pv_kPa` in a total pressure of `p_kPa`.
/// Every figure in mg/Nm³ (a state's quantity, a condenser's target) is this
/// formula, and VapourPressureOfNormalDry its inverse.
inline double MassConcentrationNormalDry(double molecular_weight, double pv_kPa, double p_kPa) {
  return 1e6 * molecular_weight * (pv_kPa / (p_kPa - pv_kPa)) * kNormalPressurePa /
         (kMolarGasConstant * kNormalTemperatureK);
}

/// The vapour partial pressure, kPa, of `mg_per_Nm3` mg of a vapour of
/// `molecular_weight` kg/kmol per normal m³ of dry carrier in `p_kPa`.
inline double VapourPressureOfNormalDry(double molecular_weight, double mg_per_Nm3, double p_kPa) {
  // Moles of vapour per mole of dry carrier, from the normal molar volume.
  const double ratio = mg_per_Nm3 * 1e-6 * kMolarGasConstant * kNormalTemperatureK /
                       (molecular_weight * kNormalPressurePa);
  return p_kPa * ratio / (1 + ratio);
}

}  // namespace humidgas

#endif  // HUMIDGAS_API_CONCENTRATION_H_
