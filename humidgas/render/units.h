#ifndef HUMIDGAS_RENDER_UNITS_H_
#define HUMIDGAS_RENDER_UNITS_H_

#include <string>
#include <string_view>

#include "humidgas/api/unit_type.h"

namespace humidgas::render {

/// The units the calculator reads and prints. The library works in SI (°C,
/// bar, kPa, g/kg, J/kg, ...); every conversion to other units is here.
enum class UnitSystem { kSi, kIp };

/// The unit duties per hour are shown in: the system's (kW, Btu/h), or one
/// chosen whatever the system (humidgas/render/flows.h reads it).
enum class DutyUnit : unsigned char { kSystem, kKw, kW, kBtuPerH, kTonOfRefrigeration };

/// Where the enthalpy of a gas is zero when it is shown in IP units.
enum class IpDatum {
  kLibrary,  ///< the classes' own: dry carrier and liquid at 0 °C (32 °F)
  kAshrae,   ///< the ASHRAE Handbook's IP tables': dry air at 0 °F, liquid water at 32 °F
};

/// How the numbers of one output are shown: the system, for SI whether
/// enthalpies per kg are in kJ, for IP the enthalpy's datum, and the unit of
/// duties per hour.
struct Units {
  UnitSystem system = UnitSystem::kSi;
  bool kj = false;  ///< enthalpies per kg in kJ (SI only)
  IpDatum ip_datum = IpDatum::kLibrary;  ///< of a gas's enthalpy (IP only)
  DutyUnit duty = DutyUnit::kSystem;
  bool ip() const { return system == UnitSystem::kIp; }
};

/// The datum's keyword: "library", "ashrae".
const char* IpDatumName(IpDatum d);
/// Where the datum puts the zero, for the output: "dry air at 0 °F, liquid
/// water at 32 °F, as the ASHRAE IP tables".
const char* IpDatumText(IpDatum d);
/// What an output in `u` says of its enthalpy's datum: "" unless `u` is IP,
/// else "enthalpy datum: library (...)".
std::string IpDatumLine(Units u);

/// What a number measures, so that it can be converted: the engineering
/// layer's unit type of each input and quantity.
using Dimension = humidgas::UnitType;

/// A value in the library's SI unit of `d`, shown in `u`. A gas's enthalpy
/// in IP is moved to the datum of `u`.
double ToShown(Dimension d, Units u, double si);
/// A value given in `u`, in the library's SI unit of `d`.
double FromShown(Dimension d, Units u, double shown);

/// The short unit, as the text output writes it: "°F", "gr/lb", "Btu/lb".
/// `si_unit` is the SI text to keep for Dimension::kNone or when `u` is SI
/// without kj (the library's own spelling: "J/(kg K)", "kPa").
std::string UnitText(Dimension d, Units u, const char* si_unit);

/// The unit in words for messages and help: "°F", "grains per lb of dry
/// carrier", "J per kg of dry carrier".
std::string UnitWords(Dimension d, Units u, const char* si_words);

/// A JSON or CSV key whose unit follows `u`: the SI key `si_key` (ending in
/// its SI unit, "dew_point_C") with that ending replaced ("dew_point_F").
std::string UnitKey(const char* si_key, Dimension d, Units u);

/// Absolute zero in the temperature unit of `u`: -273.15 °C, -459.67 °F.
double AbsoluteZero(Units u);

/// A number as the text output shows it: six significant digits, no
/// trailing zeros, an exponent only for very small or very large values
/// (humidgas::NumberText, which every refusal writes its numbers by).
std::string TextNumber(double v);
/// `v` with `decimals` fixed decimals, locale-independent, without the
/// trailing zeros of its fraction ("2.50" -> "2.5", "3.00" -> "3").
std::string FixedWithoutTrailingZeros(double v, int decimals);

}  // namespace humidgas::render

#endif  // HUMIDGAS_RENDER_UNITS_H_
