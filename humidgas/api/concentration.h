#ifndef HUMIDGAS_API_CONCENTRATION_H_
#define HUMIDGAS_API_CONCENTRATION_H_

namespace humidgas {

/// Vapour per normal m³ of dry carrier, mg/Nm³ (the emission-limit unit): the
/// vapour's moles per mole of dry carrier, pv / (p - pv), times its molecular
/// weight over the normal molar volume of an ideal gas at 0 °C and
/// 1.01325 bar. Of a vapour of `molecular_weight` kg/kmol at the partial
/// pressure `pv_kPa` in a total pressure of `p_kPa`. Every figure in mg/Nm³
/// (a state's quantity, a condenser's target) is this formula.
inline double MassConcentrationNormalDry(double molecular_weight, double pv_kPa, double p_kPa) {
  constexpr double kR = 8314.462618;  // J/(kmol K), CODATA 2018
  constexpr double kNormalT = 273.15;  // K
  constexpr double kNormalP = 101325;  // Pa
  return 1e6 * molecular_weight * (pv_kPa / (p_kPa - pv_kPa)) * kNormalP / (kR * kNormalT);
}

}  // namespace humidgas

#endif  // HUMIDGAS_API_CONCENTRATION_H_
