#ifndef HUMIDGAS_API_UNIT_TYPE_H_
#define HUMIDGAS_API_UNIT_TYPE_H_

#include <cstdint>

namespace humidgas {

/// What a number measures, so that an interface can show it in other units.
/// The engineering API works in the classes' SI units, named after each type.
enum class UnitType : std::uint8_t {
  kNone,              ///< %, ppmv, mg/m³, kg/kmol: the same in every system
  kTemperature,       ///< °C | °F
  kPressureBar,       ///< total pressure: bar | psia
  kPressureKPa,       ///< partial and saturation pressure: kPa | psia
  kAbsoluteHumidity,  ///< g/kg | grains per lb of dry carrier
  kEnthalpy,          ///< J/kg (kJ/kg on request) | Btu/lb
  kDensity,           ///< kg/m³ | lb/ft³
  kSpecificVolume,    ///< m³/kg | ft³/lb
  kSpecificHeat,      ///< J/(kg K) | Btu/(lb·°F)
  kViscosity,         ///< Pa s | lb/(ft·h)
  kConductivity,      ///< W/(m K) | Btu/(h·ft·°F)
  kMassFlow,          ///< kg/h | lb/h
  kVolumeFlow,        ///< m³/h | ft³/min
  kPower,             ///< kW | Btu/h
  /// The enthalpy of a gas itself, not a difference of two: J/kg | Btu/lb,
  /// in IP from the datum asked for (humidgas/render/units.h, IpDatum).
  kGasEnthalpy,
};

}  // namespace humidgas

#endif  // HUMIDGAS_API_UNIT_TYPE_H_
