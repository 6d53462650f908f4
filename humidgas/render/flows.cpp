#include "humidgas/render/flows.h"

#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "humidgas/internal/text.h"
#include "humidgas/render/inputs.h"
#include "humidgas/render/internal/factors.h"

namespace humidgas::render {
namespace {

using humidgas::FlowUnit;
using humidgas::internal::kBtu;
using humidgas::internal::kFoot;
using humidgas::internal::kHour;
using humidgas::internal::kPound;
using humidgas::internal::kTonOfRefrigerationBtuPerH;

// What a rate measures: one of the library's flows, or a duty.
enum class Rate { kDryMass, kActualVolume, kNormalVolume, kDuty };

struct RateUnit {
  const char* spellings;  // as read, space apart, any case; the first in messages
  Rate rate;
  double per_unit;  // the library's unit (kg/h, m³/h, Nm³/h; kW) in one of this
  DutyUnit duty;    // a duty's, else kSystem
};

constexpr double kBtuPerHInKw = kBtu / kHour / 1000;

// Every unit a flow is read in and a duty shown in.
constexpr RateUnit kRateUnits[] = {
    {"kg/h", Rate::kDryMass, 1, DutyUnit::kSystem},
    {"lb/h", Rate::kDryMass, kPound, DutyUnit::kSystem},
    {"m3/h m³/h", Rate::kActualVolume, 1, DutyUnit::kSystem},
    {"m3/s m³/s", Rate::kActualVolume, kHour, DutyUnit::kSystem},
    {"l/s", Rate::kActualVolume, kHour / 1000, DutyUnit::kSystem},
    {"ft3/min ft³/min cfm", Rate::kActualVolume, kFoot * kFoot * kFoot * 60, DutyUnit::kSystem},
    {"Nm3/h Nm³/h", Rate::kNormalVolume, 1, DutyUnit::kSystem},
    {"kW", Rate::kDuty, 1, DutyUnit::kKw},
    {"W", Rate::kDuty, 1e-3, DutyUnit::kW},
    {"Btu/h", Rate::kDuty, kBtuPerHInKw, DutyUnit::kBtuPerH},
    {"TR ton tons", Rate::kDuty, kTonOfRefrigerationBtuPerH * kBtuPerHInKw,
     DutyUnit::kTonOfRefrigeration},
};

std::vector<std::string> SpellingsOf(const RateUnit& r) {
  std::vector<std::string> out;
  std::string_view rest = r.spellings;
  while (!rest.empty()) {
    const auto space = rest.find(' ');
    out.emplace_back(rest.substr(0, space));
    if (space == std::string_view::npos) break;
    rest.remove_prefix(space + 1);
  }
  return out;
}

std::string FirstSpelling(const RateUnit& r) { return SpellingsOf(r).front(); }

// "kg/h or lb/h": the spellings of the units of `rate`, ASCII only.
std::string Listed(Rate rate) {
  std::vector<std::string> names;
  for (const RateUnit& r : kRateUnits) {
    if (r.rate != rate) continue;
    for (const std::string& s : SpellingsOf(r))
      if (s.find("³") == std::string::npos) names.push_back(s);
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  return text;
}

FlowUnit LibraryUnit(Rate rate) {
  switch (rate) {
    case Rate::kActualVolume:
      return FlowUnit::kActualM3PerH;
    case Rate::kNormalVolume:
      return FlowUnit::kNormalDryNm3PerH;
    case Rate::kDryMass:
    case Rate::kDuty:
      break;
  }
  return FlowUnit::kDryMassKgPerH;
}

}  // namespace

std::vector<std::string> FlowUnitNames() {
  std::vector<std::string> names;
  for (const RateUnit& r : kRateUnits)
    if (r.rate != Rate::kDuty) names.push_back(SpellingsOf(r).front());
  return names;
}

std::vector<std::vector<std::string>> FlowUnitSpellings() {
  std::vector<std::vector<std::string>> out;
  for (const RateUnit& r : kRateUnits)
    if (r.rate != Rate::kDuty) out.push_back(SpellingsOf(r));
  return out;
}

std::string FlowAccepted() {
  return fmt::format(
      "a number and its unit: {} of dry carrier, {} of moist gas at the stream's state, {} of "
      "dry carrier at 0 °C and 1.01325 bar (for example 1000kg/h)",
      Listed(Rate::kDryMass), Listed(Rate::kActualVolume), Listed(Rate::kNormalVolume));
}

humidgas::Flow ParseFlow(std::string_view text, const char* option) {
  const auto refuse = [&](const std::string& problem) {
    throw InputError(
        fmt::format("{}: \"{}\" {}; give {}", option, Echo(text), problem, FlowAccepted()));
  };
  // The longest spelling the text ends with ("Nm3/h" before "m3/h").
  const RateUnit* unit = nullptr;
  std::size_t longest = 0;
  const std::string lower = humidgas::internal::Lower(text);
  for (const RateUnit& r : kRateUnits) {
    if (r.rate == Rate::kDuty) continue;
    for (const std::string& s : SpellingsOf(r)) {
      const std::string spelling = humidgas::internal::Lower(s);
      if (spelling.size() > longest && lower.size() >= spelling.size() &&
          lower.compare(lower.size() - spelling.size(), spelling.size(), spelling) == 0) {
        unit = &r;
        longest = spelling.size();
      }
    }
  }
  if (!unit) {
    std::size_t digits = text.size();
    while (digits > 0 && !(text[digits - 1] >= '0' && text[digits - 1] <= '9')) --digits;
    refuse(digits == text.size() ? std::string("has no unit")
                                 : fmt::format("has an unknown unit (\"{}\")",
                                               Echo(text.substr(digits))));
  }
  std::string_view number = text.substr(0, text.size() - longest);
  while (!number.empty() && number.back() == ' ') number.remove_suffix(1);
  // Any finite number: the library judges the sign.
  const Parsed parsed = TryParseNumber(number, Info(humidgas::Input::kH));
  if (!parsed.ok()) refuse(fmt::format("has no valid number ({})", parsed.problem));
  return ParseFlow(parsed.value, text.substr(text.size() - longest), option);
}

humidgas::Flow ParseFlow(double value, std::string_view unit, const char* option) {
  const std::string lower = humidgas::internal::Lower(unit);
  for (const RateUnit& r : kRateUnits) {
    if (r.rate == Rate::kDuty) continue;
    for (const std::string& s : SpellingsOf(r)) {
      if (humidgas::internal::Lower(s) != lower) continue;
      if (!std::isfinite(value))
        throw InputError(fmt::format("{}: {} is not a finite number; give {}", option,
                                     std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf",
                                     FlowAccepted()));
      return {value * r.per_unit, LibraryUnit(r.rate)};
    }
  }
  throw InputError(fmt::format("{}: unknown unit \"{}\"; give {}", option, Echo(unit),
                               FlowAccepted()));
}

std::string DutyUnitsAccepted() { return Listed(Rate::kDuty); }

DutyUnit ParseDutyUnit(std::string_view text, const char* option) {
  const std::string lower = humidgas::internal::Lower(text);
  for (const RateUnit& r : kRateUnits)
    if (r.rate == Rate::kDuty)
      for (const std::string& s : SpellingsOf(r))
        if (humidgas::internal::Lower(s) == lower) return r.duty;
  throw InputError(fmt::format("{}: unknown unit \"{}\"; give {} (TR: tons of refrigeration)",
                               option, Echo(text), DutyUnitsAccepted()));
}

std::string DutyUnitText(DutyUnit unit) {
  for (const RateUnit& r : kRateUnits)
    if (r.rate == Rate::kDuty && r.duty == unit) return FirstSpelling(r);
  return "kW";
}

double KwPerDutyUnit(DutyUnit unit) {
  for (const RateUnit& r : kRateUnits)
    if (r.rate == Rate::kDuty && r.duty == unit) return r.per_unit;
  return 1;
}

}  // namespace humidgas::render
