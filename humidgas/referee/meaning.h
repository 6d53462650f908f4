#ifndef HUMIDGAS_REFEREE_MEANING_H_
#define HUMIDGAS_REFEREE_MEANING_H_

// No number outside its meaning: what every state the referee sees must
// satisfy, whatever made it.

#include <cmath>
#include <string>

#include "humidgas/api/gas.h"
#include "humidgas/api/ranges.h"
#include "humidgas/testing/referee.h"

namespace humidgas::internal::referee {

inline bool CannotBeNegative(Quantity q) {
  switch (q) {
    case Quantity::kEnthalpy:
    case Quantity::kDewPoint:
    case Quantity::kWetBulb:
    case Quantity::kFrostPoint:
      return false;
    default:
      return true;
  }
}

// The highest value a quantity can have, where it has one.
inline double Highest(Quantity q) {
  switch (q) {
    case Quantity::kRelativeHumidity: return 100;
    case Quantity::kMoleFraction: return 1e6;
    case Quantity::kVolumePercent: return 100;
    case Quantity::kDegreeOfSaturation: return 1;
    case Quantity::kOxygenPercent: return 21;
    default: return std::numeric_limits<double>::infinity();
  }
}

inline bool Outside(const CorrelationRange* r, double t) {
  return r != nullptr && !(t >= r->t_min_C && t <= r->t_max_C);
}
inline bool Unchecked(const CorrelationRange* r, double t) {
  if (r == nullptr || r->checked == nullptr) return false;
  const CheckedRange& c = *r->checked;
  return !c.within || !(t >= c.within_min_C && t <= c.within_max_C);
}

/// Whether `notes` holds a note added after the frost point's (one that may
/// say what an older note does not, such as the range of a dew point).
inline bool HasALaterNote(NoteSet notes) {
  for (int n = static_cast<int>(Note::kFrostPointOverIce) + 1; n < kNoteCount; ++n)
    if (notes.Contains(static_cast<Note>(n))) return true;
  return false;
}

/// Adds to `found` every way the state `s` of `gas` has a number outside its
/// meaning; `where` is the case, with the command that shows it.
inline void CheckMeaning(const Gas& gas, const State& s, Findings& found, const std::string& where,
                         std::uint64_t index) {
  const double t = s.conditions.t;
  for (int i = 0; i < kQuantityCount; ++i) {
    const auto q = static_cast<Quantity>(i);
    const Value& v = s[q];
    if (!v.ok()) continue;
    const std::string key = Info(q).key;
    if (!std::isfinite(v.value)) {
      found.Add(key + " ok but not finite", where, index);
      continue;
    }
    if (CannotBeNegative(q) && v.value < 0) found.Add(key + " ok but negative", where, index);
    if (v.value > Highest(q) * (1 + 1e-12)) found.Add(key + " ok above its highest", where, index);
  }
  const Value& dew = s[Quantity::kDewPoint];
  const Value& wet = s[Quantity::kWetBulb];
  const Value& frost = s[Quantity::kFrostPoint];
  const Value& x = s[Quantity::kAbsoluteHumidity];
  if (dew.ok() && dew.value > t + 2e-3)
    found.Add("dew point above the dry bulb", where + " (dew point " + Exact(dew.value) + ")", index);
  if (wet.ok() && wet.value > t + 0.02) found.Add("wet bulb above the dry bulb", where, index);
  if (frost.ok() && !dew.ok())
    found.Add("a frost point where the state has no dew point", where, index);
  if (frost.ok() && dew.ok() && dew.value < 0 && frost.value < dew.value - 1e-6)
    found.Add("frost point below the dew point", where, index);
  // Water: the wet bulb lies between the dew point and the dry bulb (the
  // class searches behind both leave a few hundredths of a kelvin).
  const bool water = gas.vapour().carriers_own_vapour || std::string(gas.vapour().name) == "steam";
  if (water && wet.ok() && dew.ok() && wet.value < dew.value - 0.05)
    found.Add("wet bulb below the dew point (water)",
              where + " (wet bulb " + Exact(wet.value) + ", dew point " + Exact(dew.value) + ")", index);
  if (x.ok() && s[Quantity::kDegreeOfSaturation].status == Status::kNoPhysicalState)
    found.Add("degree of saturation \"no physical state\" for a state that exists", where, index);

  // Every temperature a correlation is evaluated at: within the correlation's
  // range, and with its note outside the range where it was checked.
  const CorrelationRange* curve =
      FindRange(gas.vapour().class_name, Correlation::kSaturationPressure);
  struct At {
    const char* what;
    Value value;
  };
  const At temperatures[] = {{"the dry bulb", s[Quantity::kSaturationPressure].ok()
                                                  ? Value::Of(t)
                                                  : Value::None(Status::kNotComputed)},
                             {"the dew point", dew},
                             {"the wet bulb", wet}};
  for (const At& a : temperatures) {
    if (!a.value.ok()) continue;
    if (Outside(curve, a.value.value))
      found.Add(std::string("the vapour's curve used at ") + a.what +
                    " outside its range, with a number",
                where, index);
    else if (Unchecked(curve, a.value.value) && !s.notes.Contains(Note::kSaturationPressureUnchecked) &&
             !HasALaterNote(s.notes))
      found.Add(std::string("the vapour's curve used at ") + a.what +
                    " outside its checked range, without the note",
                where, index);
  }
  const struct {
    Quantity q;
    Correlation c;
    Note note;
  } carrier[] = {{Quantity::kSpecificHeat, Correlation::kSpecificHeat, Note::kSpecificHeatUnchecked},
                 {Quantity::kDensity, Correlation::kDensity, Note::kDensityUnchecked},
                 {Quantity::kViscosity, Correlation::kViscosity, Note::kViscosityUnchecked},
                 {Quantity::kConductivity, Correlation::kConductivity, Note::kConductivityUnchecked}};
  for (const auto& k : carrier) {
    if (!s[k.q].ok()) continue;
    const CorrelationRange* r = FindRange(gas.carrier().class_name, k.c);
    if (Unchecked(r, t) && !s.notes.Contains(k.note))
      found.Add(std::string(Info(k.q).key) + " outside its checked range, without the note", where, index);
  }
}

}  // namespace humidgas::internal::referee

#endif  // HUMIDGAS_REFEREE_MEANING_H_
