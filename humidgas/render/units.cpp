#include "humidgas/render/units.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "humidgas/api/solve.h"
#include "humidgas/internal/text.h"

#include "humidgas/render/flows.h"
#include "humidgas/render/inputs.h"
#include "humidgas/render/internal/factors.h"

namespace humidgas::render {
namespace {

using humidgas::internal::kBtu;
using humidgas::internal::kFoot;
using humidgas::internal::kGrainsPerPound;
using humidgas::internal::kHour;
using humidgas::internal::kPound;
using humidgas::internal::kPsi;
constexpr double kFahrenheitPerKelvin = 1.8;
constexpr double kFahrenheitAtZeroCelsius = 32;
// The ASHRAE Handbook Fundamentals (IP), ch. 1, eq. 32, writes the enthalpy
// of moist air as 0.240 t + W (1061 + 0.444 t) Btu/lb with t in °F: dry air
// is zero at 0 °F, water at 32 °F, as liquid like the classes'. The classes
// put dry air's zero at 0 °C, 32 °F, so the tables' enthalpy is theirs plus
// dry air's 0.240 Btu/(lb °F) over those 32 °F.
constexpr double kAshraeDryAirSpecificHeat = 0.240;  // Btu/(lb °F)
constexpr double kAshraeDatumShift = kAshraeDryAirSpecificHeat * kFahrenheitAtZeroCelsius;

// The factor that turns the SI value of `d` into its IP value (temperatures
// apart, which also have an offset).
double IpPerSi(Dimension d) {
  switch (d) {
    case Dimension::kNone:
    case Dimension::kTemperature:
      return 1;
    case Dimension::kPressureBar:
      return 1e5 / kPsi;
    case Dimension::kPressureKPa:
      return 1e3 / kPsi;
    case Dimension::kAbsoluteHumidity:
      // g/kg is 1e-3 lb/lb; a lb of vapour is 7000 grains.
      return 1e-3 * kGrainsPerPound;
    case Dimension::kEnthalpy:
    case Dimension::kGasEnthalpy:
      return kPound / kBtu;  // J/kg to Btu/lb: 1 Btu/lb = 2326 J/kg
    case Dimension::kDensity:
      return kFoot * kFoot * kFoot / kPound;
    case Dimension::kSpecificVolume:
      return kPound / (kFoot * kFoot * kFoot);
    case Dimension::kSpecificHeat:
      return kPound / (kBtu * kFahrenheitPerKelvin);  // 1 Btu/(lb °F) = 4186.8 J/(kg K)
    case Dimension::kViscosity:
      return kFoot * kHour / kPound;  // kg/(m s) to lb/(ft h)
    case Dimension::kConductivity:
      return kFoot * kHour / (kBtu * kFahrenheitPerKelvin);  // W/(m K) to Btu/(h ft °F)
    case Dimension::kMassFlow:
      return 1 / kPound;
    case Dimension::kVolumeFlow:
      return 1 / (kFoot * kFoot * kFoot * 60);  // m³/h to ft³/min
    case Dimension::kPower:
      return 1000 * kHour / kBtu;  // kW to Btu/h
  }
  return 1;
}

struct Names {
  const char* si_key;  // the ending of an SI key
  const char* ip_key;
  const char* ip_unit;
  const char* ip_words;
};

const Names& NamesOf(Dimension d) {
  static const Names kNames[] = {
      {"", "", "", ""},  // kNone
      {"C", "F", "°F", "°F"},
      {"bar", "psia", "psia", "psia"},
      {"kPa", "psia", "psia", "psia"},
      {"g_per_kg", "gr_per_lb", "gr/lb", "grains per lb of dry carrier"},
      {"J_per_kg", "Btu_per_lb", "Btu/lb", "Btu per lb of dry carrier"},
      {"kg_per_m3", "lb_per_ft3", "lb/ft³", "lb per ft³"},
      {"m3_per_kg", "ft3_per_lb", "ft³/lb", "ft³ per lb of dry carrier"},
      {"J_per_kg_K", "Btu_per_lb_F", "Btu/(lb·°F)", "Btu per lb and °F"},
      {"Pa_s", "lb_per_ft_h", "lb/(ft·h)", "lb per ft and hour"},
      {"W_per_m_K", "Btu_per_h_ft_F", "Btu/(h·ft·°F)", "Btu per hour, ft and °F"},
      {"kg_per_h", "lb_per_h", "lb/h", "lb per hour"},
      {"m3_per_h", "ft3_per_min", "ft³/min", "ft³ per minute"},
      {"kW", "Btu_per_h", "Btu/h", "Btu per hour"},
      {"J_per_kg", "Btu_per_lb", "Btu/lb", "Btu per lb of dry carrier"},  // kGasEnthalpy
  };
  return kNames[static_cast<int>(d)];
}

bool InKj(Dimension d, Units u) {
  return (d == Dimension::kEnthalpy || d == Dimension::kGasEnthalpy) && !u.ip() && u.kj;
}

// Btu/lb added to a gas's enthalpy shown in `u`.
double DatumShift(Dimension d, Units u) {
  return d == Dimension::kGasEnthalpy && u.ip() && u.ip_datum == IpDatum::kAshrae
             ? kAshraeDatumShift
             : 0;
}

// A duty per hour in the unit chosen for it, whatever the system.
bool InDutyUnit(Dimension d, Units u) {
  return d == Dimension::kPower && u.duty != DutyUnit::kSystem;
}

// "Btu/h" as a key's ending: "Btu_per_h".
std::string KeyOf(std::string unit) {
  const auto slash = unit.find('/');
  if (slash != std::string::npos) unit.replace(slash, 1, "_per_");
  return unit;
}

}  // namespace

const char* IpDatumName(IpDatum d) { return d == IpDatum::kAshrae ? "ashrae" : "library"; }

const char* IpDatumText(IpDatum d) {
  return d == IpDatum::kAshrae
             ? "dry air at 0 °F, liquid water at 32 °F, as the ASHRAE IP tables"
             : "dry carrier and liquid at 32 °F, the library's own";
}

std::string IpDatumLine(Units u) {
  if (!u.ip()) return "";
  return fmt::format("enthalpy datum: {} ({})", IpDatumName(u.ip_datum), IpDatumText(u.ip_datum));
}

double ToShown(Dimension d, Units u, double si) {
  if (InKj(d, u)) return si / 1000;
  if (InDutyUnit(d, u)) return si / KwPerDutyUnit(u.duty);
  if (!u.ip()) return si;
  if (d == Dimension::kTemperature) return si * kFahrenheitPerKelvin + kFahrenheitAtZeroCelsius;
  const double shift = DatumShift(d, u);
  return shift == 0 ? si * IpPerSi(d) : si * IpPerSi(d) + shift;  // keeps a -0 as it was
}

double FromShown(Dimension d, Units u, double shown) {
  if (InKj(d, u)) return shown * 1000;
  if (InDutyUnit(d, u)) return shown * KwPerDutyUnit(u.duty);
  if (!u.ip()) return shown;
  if (d == Dimension::kTemperature)
    return (shown - kFahrenheitAtZeroCelsius) / kFahrenheitPerKelvin;
  const double shift = DatumShift(d, u);
  return shift == 0 ? shown / IpPerSi(d) : (shown - shift) / IpPerSi(d);
}

std::string UnitText(Dimension d, Units u, const char* si_unit) {
  if (InKj(d, u)) return "kJ/kg";
  if (InDutyUnit(d, u)) return DutyUnitText(u.duty);
  if (!u.ip() || d == Dimension::kNone) return si_unit;
  return NamesOf(d).ip_unit;
}

std::string UnitWords(Dimension d, Units u, const char* si_words) {
  if (InKj(d, u)) return "kJ per kg of dry carrier";
  if (InDutyUnit(d, u)) return DutyUnitText(u.duty);
  if (!u.ip() || d == Dimension::kNone) return si_words;
  return NamesOf(d).ip_words;
}

std::string UnitKey(const char* si_key, Dimension d, Units u) {
  std::string key = si_key;
  if (d == Dimension::kNone || (!u.ip() && !InKj(d, u) && !InDutyUnit(d, u))) return key;
  const std::string ending = NamesOf(d).si_key;
  if (key.size() > ending.size() && key.compare(key.size() - ending.size(), ending.size(),
                                                ending) == 0)
    key.erase(key.size() - ending.size());
  if (InDutyUnit(d, u)) return key + KeyOf(DutyUnitText(u.duty));
  return key + (InKj(d, u) ? "kJ_per_kg" : NamesOf(d).ip_key);
}

double AbsoluteZero(Units u) { return u.ip() ? -459.67 : -273.15; }

std::string FixedWithoutTrailingZeros(double v, int decimals) {
  // fmt formats without the locale unless asked to.
  std::string text = fmt::format("{:.{}f}", v, decimals);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

std::string TextNumber(double v) { return humidgas::NumberText(v); }

}  // namespace humidgas::render
