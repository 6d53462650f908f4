#include "humidgas/api/gas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "humidgas/api/concentration.h"
#include "humidgas/api/ice.h"
#include "humidgas/api/internal/humidity.h"
#include "humidgas/api/internal/root.h"
#include "humidgas/core/sentinels.h"
#include "humidgas/internal/text.h"
#include "humidgas/mixture/miscela.h"

namespace humidgas {
namespace {

constexpr InputInfo kInputs[kInputCount] = {
#define HUMIDGAS_INPUT(id, name, option, key, symbol, type, unit, label, what, words, lowest) \
  {Input::k##id, name, option, key, symbol, UnitType::k##type, unit, label, what, words,     \
   InputBound::k##lowest},
#include "humidgas/api/inputs.def"
};

constexpr InputInfo kConditions[kConditionCount] = {
#define HUMIDGAS_CONDITION(id, name, option, key, symbol, type, unit, label, what, words, lowest) \
  {std::nullopt, name, option, key, symbol, UnitType::k##type, unit, label, what, words,        \
   InputBound::k##lowest},
#include "humidgas/api/inputs.def"
};

constexpr QuantityInfo kQuantities[kQuantityCount] = {
#define HUMIDGAS_QUANTITY(id, key, type, label, unit, column, search) \
  {label, unit, key, column, UnitType::k##type, Search::k##search},
#include "humidgas/api/quantities.def"
};

constexpr QuantityInfo kVapourQuantities[kVapourQuantityCount] = {
#define HUMIDGAS_VAPOUR_QUANTITY(id, key, type, label, unit, column) \
  {label, unit, key, column, UnitType::k##type, Search::kNone},
#include "humidgas/api/quantities.def"
};

constexpr double kR = kMolarGasConstant;  // ideal gas, J/(kmol K)
constexpr double kKelvin = 273.15;         // t in °C to T in K
constexpr double kWetBulbSearchLow = -30;  // °C, the lower end of the wet-bulb search
// K: a wet bulb this close above the search's end is where it closed.
constexpr double kWetBulbSearchTolerance = 1e-6;
constexpr double kIdealGasLimit = 10;      // bar
// Relative: a humidity this far above 100 % is saturated, to the last bits
// a search leaves (Solve meets a saturated state to the same).
constexpr double kSaturatedWetBulb = 1e-9;

// Where the classes correct air's specific heat for pressure (from above
// 1.013 up to 10 bar) by more than a rounding of the 1 atm value: from the
// standard pressure up.
bool PressureCorrected(double p) { return p > kStandardPressure && p <= kIdealGasLimit; }

// What a class result means. The sentinels are compared for equality, as the
// classes' callers do; -100 is a sentinel only where a dew point is asked.
Value FromLibrary(double v, bool dew_point = false) {
  if (v == kNoPhysicalState) return Value::None(Status::kNoPhysicalState);
  if (v == kNotAvailable) return Value::None(Status::kNotAvailable);
  if (dew_point && v == kNoDewPoint) return Value::None(Status::kNoDewPoint);
  if (!std::isfinite(v)) return Value::None(Status::kOutsideRange);
  return Value::Of(v);
}

bool Outside(const CorrelationRange* range, double t) {
  return range != nullptr && !(t >= range->t_min_C && t <= range->t_max_C);
}

// The class's pressure correction of the dry carrier's specific heat at `t`
// outside `range`, where it moves the 1 atm value by more than 0.1 % (just
// above 1 atm it moves it by less, and the 1 atm fit's own range holds).
bool CorrectionOutside(CGas& gas, const CorrelationRange* range, double t, double p) {
  if (!PressureCorrected(p) || !Outside(range, t)) return false;
  const double corrected = gas.CaloreSpecifico(t, 0, p), plain = gas.CaloreSpecifico(t, 0, 1.013);
  return !(std::fabs(corrected - plain) <= 1e-3 * std::fabs(plain));
}

// A quantity that cannot be negative: outside the range of its correlation
// when it is, or when `t` lies outside `range`.
Value Positive(Value v, const CorrelationRange* range = nullptr, double t = 0) {
  if (!v.ok()) return v;
  if (v.value < 0 || Outside(range, t)) return Value::None(Status::kOutsideRange);
  return v;
}

// A closed formula of class results: not finite only at absurd states (a
// density that underflows to 0), which no correlation covers.
Value Derived(double v) {
  return std::isfinite(v) ? Value::Of(v) : Value::None(Status::kOutsideRange);
}

constexpr Quantity kHumidityDependent[] = {
    Quantity::kVapourPressure, Quantity::kRelativeHumidity,  Quantity::kAbsoluteHumidity,
    Quantity::kMoleFraction,   Quantity::kEnthalpy,          Quantity::kDewPoint,
    Quantity::kWetBulb,        Quantity::kDensity,           Quantity::kSpecificHeat,
    Quantity::kVolumePercent,  Quantity::kMassConcentration, Quantity::kMassConcentrationNormalDry,
    Quantity::kSpecificVolume, Quantity::kLelPercent,        Quantity::kDegreeOfSaturation,
    Quantity::kFrostPoint,     Quantity::kOxygenPercent,
};

Value& Slot(State& s, Quantity q) { return s.values[static_cast<int>(q)]; }

void NoHumidity(State& s, Status status) {
  for (Quantity q : kHumidityDependent) Slot(s, q) = Value::None(status);
}

// Whether a quantity of `wanted` costs `search`.
bool Needs(QuantitySet wanted, Search search) {
  for (int q = 0; q < kQuantityCount; ++q)
    if (kQuantities[q].search == search && wanted.Contains(static_cast<Quantity>(q))) return true;
  return false;
}

// The quantities a note of a state at `c` is about; none where it is about
// the state as a whole (the input, the pressure, the vapour's data).
QuantitySet Concerns(Note note, const Conditions& c) {
  switch (note) {
    case Note::kSupercooledWater:
    case Note::kSupercooledWaterFrostBelowDew:
      // Below 0 °C, or from a dew point below 0 °C, every humidity is read
      // on that curve; above, only a dew point below 0 °C lies on it, and
      // the frost point it is compared with.
      if (c.t < 0 || (c.input == Input::kDew && c.value < 0)) return {};
      return {Quantity::kDewPoint, Quantity::kFrostPoint};
    case Note::kWetBulbBelowSearch: return {Quantity::kWetBulb};
    case Note::kFrostPointOverIce: return {Quantity::kFrostPoint};
    case Note::kSolventPsychrometer:
      if (c.input == Input::kWetBulb) return {};
      return {Quantity::kWetBulb};
    case Note::kDryCarrierTransport: return {Quantity::kViscosity, Quantity::kConductivity};
    case Note::kLelQuarter:
    case Note::kLelHalf:
    case Note::kInertCarrier: return {Quantity::kLelPercent};
    case Note::kMixtureAirMolecularWeight:
      // An input per kg of dry carrier is read with that weight too.
      if (c.input == Input::kX || c.input == Input::kH) return {};
      return {Quantity::kAbsoluteHumidity, Quantity::kEnthalpy, Quantity::kSpecificVolume};
    case Note::kSaturationPressureUnchecked:
      // The curve is evaluated at a dew-point or wet-bulb input too.
      if (c.input == Input::kDew || c.input == Input::kWetBulb) return {};
      return {Quantity::kSaturationPressure, Quantity::kDewPoint, Quantity::kWetBulb};
    case Note::kSpecificHeatUnchecked: return {Quantity::kSpecificHeat};
    case Note::kSpecificHeatPressureSwitch:
      return {Quantity::kSpecificHeat, Quantity::kEnthalpy};
    case Note::kDensityUnchecked: return {Quantity::kDensity};
    case Note::kViscosityUnchecked: return {Quantity::kViscosity};
    case Note::kConductivityUnchecked: return {Quantity::kConductivity};
    // Found among the wanted values only.
    case Note::kOutsideRange: return {};
    // The vapour's data, the pressure and the input: the whole state.
    case Note::kPentaneUsesDecalinData:
    case Note::kDecalinLatentHeat:
    case Note::kIdealGas:
    case Note::kAnsweredAtSaturation: return {};
  }
  return {};
}

// The notes of `notes` that apply to `wanted` or to the state as a whole.
NoteSet Relevant(NoteSet notes, const Conditions& c, QuantitySet wanted) {
  NoteSet out;
  for (int n = 0; n < kNoteCount; ++n) {
    const auto note = static_cast<Note>(n);
    if (!notes.Contains(note)) continue;
    const QuantitySet about = Concerns(note, c);
    if (about.empty() || about.Intersects(wanted)) out.Add(note);
  }
  return out;
}

// The absolute humidity at saturation at t: none where the vapour alone
// would fill the gas (at and above its boiling point at p).
Value SaturationHumidity(CGas& gas, const Value& ps, double t, double p) {
  if (!ps.ok()) return ps;
  if (!(ps.value < 100 * p)) return Value::None(Status::kNoPhysicalState);
  return Positive(FromLibrary(gas.ClUmAss(t, 100, p)));
}

Value DegreeOfSaturation(const Value& x, const Value& x_sat) {
  if (!x.ok()) return x;
  if (!x_sat.ok()) return x_sat;
  return Derived(x.value / x_sat.value);
}

// Below a dew point of 0 °C water vapour deposits as frost, at the
// temperature where its partial pressure `pv` kPa meets the ice curve; the
// dew point lies below 0 °C where pv is below the class's curve at 0 °C.
Value FrostPointOf(CGas& gas, const Substance& vapour, double pv, const Value& dew) {
  if (!vapour.water) return Value::None(Status::kFrostPointWaterOnly);
  if (pv == 0 || dew.status == Status::kNoDewPoint) return Value::None(Status::kNoDewPoint);
  if (!(pv < gas.ClPresSat(0))) return Value::None(Status::kDewPointNotBelowFreezing);
  const std::optional<double> frost = FrostPoint(pv);
  return frost ? Value::Of(*frost) : Value::None(Status::kOutsideRange);
}

Value OxygenPercent(const Substance& carrier, double pv, double total) {
  return Derived(carrier.oxygen_volume_percent * (1 - pv / total));
}

}  // namespace

const InputInfo& Info(Input input) { return kInputs[static_cast<int>(input)]; }
const InputInfo& Info(Condition condition) { return kConditions[static_cast<int>(condition)]; }

std::optional<Input> FindInput(std::string_view name) {
  for (const InputInfo& info : kInputs) {
    const std::string_view key = info.name;
    if (key.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < key.size() && same; ++i)
      same = key[i] == name[i] || (key[i] == '_' && name[i] == '-');
    if (same) return *info.input;
  }
  return std::nullopt;
}

const QuantityInfo& Info(Quantity q) { return kQuantities[static_cast<int>(q)]; }
const QuantityInfo& Info(VapourQuantity q) { return kVapourQuantities[static_cast<int>(q)]; }

namespace {

using internal::Echo;

const Substance* Find(std::string_view text, Role role) {
  const Substance* s = FindSubstance(text, role);
  if (s == nullptr) {
    const char* what = role == Role::kCarrier ? "carrier" : "vapour";
    throw std::invalid_argument("unknown " + std::string(what) + " \"" + Echo(text) +
                                "\"; accepted: " + AcceptedNames(role));
  }
  return s;
}

}  // namespace

namespace {

// Whether the vapour's saturation temperature is a bisection that stops
// within 0.01 kPa or 0.1 K (the solvents of the DIPPR-type family).
bool SaturationTemperatureIsBisection(const Substance& vapour) {
#define HUMIDGAS_DIPPR(C, ...) \
  if (std::strcmp(vapour.class_name, #C) == 0) return true;
#include "humidgas/vapours/internal/solvents.def"
  return false;
}

// The dew point at `pv` kPa on the class's own curve, to the last bits of
// the temperature, within `range`; none where the curve does not reach pv
// there (the class's own search then ends on its window's end). The class's
// answer `loose` is within 0.1 K of it unless its 0.01 kPa test stopped it
// first, so the search tries that bracket before the whole range.
Value RefinedDewPoint(CGas& gas, double pv, double loose, const CorrelationRange* range) {
  if (range == nullptr) return Value::None(Status::kOutsideRange);
  const auto excess = [&gas, pv](double t_dew) { return gas.ClPresSat(t_dew) - pv; };
  constexpr double kClassBracket = 0.1;  // K, where the class's bisection stops
  std::optional<double> t = internal::FindRoot(
      excess, std::max(range->t_min_C, loose - kClassBracket),
      std::min(range->t_max_C, loose + kClassBracket));
  if (!t) t = internal::FindRoot(excess, range->t_min_C, range->t_max_C);
  return t ? Value::Of(*t) : Value::None(Status::kOutsideRange);
}

// Whether `t` lies outside the range where the accuracy page found the
// correlation within 5 % of its reference, or the page found it nowhere so.
bool Unchecked(const CorrelationRange* range, double t) {
  if (range == nullptr || range->checked == nullptr) return false;
  const CheckedRange& c = *range->checked;
  return !c.within || !(t >= c.within_min_C && t <= c.within_max_C);
}

std::string Format(const char* format, double v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

constexpr double kUsualAirMolarMass = kDryAirMolarMass;

struct NoteRanges {
  const CorrelationRange* curve;
  const CorrelationRange* heat;
  const CorrelationRange* density;
  const CorrelationRange* viscosity;
  const CorrelationRange* conductivity;
  const CorrelationRange* heat_at_pressure;
};

// The quantity each note is about, where it is about one.
std::optional<Quantity> QuantityOf(Note note) {
  switch (note) {
    case Note::kSupercooledWater:
    case Note::kSupercooledWaterFrostBelowDew: return Quantity::kSaturationPressure;
    case Note::kWetBulbBelowSearch:
    case Note::kSolventPsychrometer: return Quantity::kWetBulb;
    case Note::kPentaneUsesDecalinData: return Quantity::kAbsoluteHumidity;
    case Note::kDecalinLatentHeat: return Quantity::kEnthalpy;
    case Note::kIdealGas: return Quantity::kDensity;
    case Note::kLelQuarter:
    case Note::kLelHalf: return Quantity::kLelPercent;
    case Note::kAnsweredAtSaturation: return Quantity::kRelativeHumidity;
    case Note::kMixtureAirMolecularWeight: return Quantity::kAbsoluteHumidity;
    case Note::kSaturationPressureUnchecked: return Quantity::kSaturationPressure;
    case Note::kSpecificHeatUnchecked:
    case Note::kSpecificHeatPressureSwitch: return Quantity::kSpecificHeat;
    case Note::kDensityUnchecked: return Quantity::kDensity;
    case Note::kViscosityUnchecked: return Quantity::kViscosity;
    case Note::kConductivityUnchecked: return Quantity::kConductivity;
    case Note::kFrostPointOverIce: return Quantity::kFrostPoint;
    case Note::kDryCarrierTransport:
    case Note::kOutsideRange:
    case Note::kInertCarrier: return std::nullopt;
  }
  return std::nullopt;
}

// An unchecked-correlation note of `substance`'s `range`.
// `where` names the temperatures it is taken at, where that needs saying.
void DescribeUnchecked(NoteDetail& d, const CorrelationRange* range, const char* substance,
                       const char* where = "") {
  if (range == nullptr || range->checked == nullptr) return;
  const CheckedRange& c = *range->checked;
  const std::string what = std::string("the ") + CorrelationName(range->correlation) + " of " +
                           substance + where;
  d.accuracy = std::string("docs/accuracy.md#") + c.anchor;
  if (!c.within) {
    d.size_percent = c.mean_deviation_percent;
    d.text = what + " is more than 5 % off " + c.reference + " everywhere it was checked (" +
             Format("%.4g", c.sampled_min_C) + " to " + Format("%.4g", c.sampled_max_C) +
             " °C; " + Format("%+.2g", c.mean_deviation_percent) + " % on average)";
  } else {
    d.text = what + " lies outside the range where its correlation was checked against " +
             c.reference + " and found within 5 % (" + Format("%.4g", c.within_min_C) + " to " +
             Format("%.4g", c.within_max_C) + " °C): an extrapolation";
  }
}

std::vector<NoteDetail> MakeNoteDetails(const Substance& carrier, const Substance& vapour,
                                        const NoteRanges& r) {
  std::vector<NoteDetail> out(kNoteCount);
  for (int i = 0; i < kNoteCount; ++i) {
    const auto note = static_cast<Note>(i);
    NoteDetail& d = out[i];
    d.note = note;
    d.key = NoteKey(note);
    d.quantity = QuantityOf(note);
    d.accuracy = NoteAccuracy(note);
    d.text = NoteText(note);
  }
  auto at = [&out](Note n) -> NoteDetail& { return out[static_cast<int>(n)]; };
  DescribeUnchecked(at(Note::kSaturationPressureUnchecked), r.curve, vapour.name,
                    ", at the dry bulb, the dew point or the wet bulb,");
  DescribeUnchecked(at(Note::kSpecificHeatUnchecked), r.heat, carrier.name);
  DescribeUnchecked(at(Note::kDensityUnchecked), r.density, carrier.name);
  DescribeUnchecked(at(Note::kViscosityUnchecked), r.viscosity, carrier.name);
  DescribeUnchecked(at(Note::kConductivityUnchecked), r.conductivity, carrier.name);

  if (std::string_view(carrier.class_name) == "CGas") {
    // The jump at 10 bar, where the correction stops, at 20 °C.
    const std::unique_ptr<CGas> dry = carrier.make();
    const double at_10 = dry->CaloreSpecifico(20, 0, kIdealGasLimit);
    const double above = dry->CaloreSpecifico(20, 0, std::nextafter(kIdealGasLimit, 11.0));
    NoteDetail& j = at(Note::kSpecificHeatPressureSwitch);
    j.size_percent = 100 * (above / at_10 - 1);
    j.text = "from above 1.013 up to 10 bar the classes correct air's specific heat for "
             "pressure, and just above 10 bar they stop: at 20 °C it falls there from " +
             Format("%.5g", at_10) + " to " + Format("%.5g", above) + " J/(kg K) (" +
             Format("%+.2g", *j.size_percent) +
             " %), and a state's or step's enthalpy jumps by as much of its sensible part; "
             "outside " + Format("%.4g", r.heat_at_pressure->t_min_C) + " to " +
             Format("%.4g", r.heat_at_pressure->t_max_C) +
             " °C the corrected specific heat lies more than 10 % from dry air's (Lemmon et "
             "al. 2000), and where the correction moves it by more than 0.1 % it and the "
             "enthalpy are not available";
  }
  const double air = carrier.make()->PesoMolecolare();  // the class's own 29.8
  NoteDetail& m = at(Note::kMixtureAirMolecularWeight);
  m.size_percent = 100 * (kUsualAirMolarMass / air - 1);
  // The page measures each solvent in air; steam in air shares the cause.
  if (!vapour.water)
    m.accuracy = std::string("docs/accuracy.md#solvent-in-air-") + vapour.name;
  m.text = "air in a mixture weighs " + Format("%.4g", air) + " kg/kmol as the data give it (" +
           Format("%.5g", kUsualAirMolarMass) + " in the ASHRAE Handbook): for a given vapour "
           "pressure the absolute humidity and the vapour's share of the enthalpy come out " +
           Format("%.2f", -*m.size_percent) + " % low, and a dry mass from a normal volume "
           "flow " + Format("%.2f", 100 * (air / kUsualAirMolarMass - 1)) + " % high; a vapour "
           "flow from Nm³/h and ppmv comes out right";
  return out;
}

}  // namespace

NoteDetail Describe(Note note, const Gas& gas) {
  return (*gas.note_details_)[static_cast<int>(note)];
}

bool CanCarry(const Substance& carrier, const Substance& vapour) {
  return carrier.can_carry() && vapour.can_be_carried() &&
         (vapour.carriers_own_vapour || carrier.code != 0);
}

namespace {

// The carrier first, so that an unknown carrier is the one reported.
std::pair<const Substance*, const Substance*> FindPair(std::string_view carrier,
                                                       std::string_view vapour) {
  const Substance* c = Find(carrier, Role::kCarrier);
  return {c, Find(vapour, Role::kVapour)};
}

std::shared_ptr<CGas> MakeLegacy(const Substance& carrier, const Substance& vapour) {
  if (!carrier.can_carry())
    throw std::invalid_argument(std::string(carrier.name) +
                                " is no carrier; accepted: " + AcceptedNames(Role::kCarrier));
  if (!vapour.can_be_carried())
    throw std::invalid_argument(std::string(vapour.name) +
                                " is no vapour; accepted: " + AcceptedNames(Role::kVapour));
  if (!CanCarry(carrier, vapour)) {
    std::string mixable;
    for (const Substance& s : Substances())
      if (CanCarry(s, vapour)) mixable += (mixable.empty() ? "" : ", ") + std::string(s.name);
    throw std::invalid_argument(std::string(carrier.name) + " carries water only, not " +
                                vapour.name + "; choose water, or a carrier that can carry " +
                                vapour.name + ": " + mixable);
  }
  if (vapour.carriers_own_vapour) return carrier.make();
  // Amounts by weight of the two components: the property rules use only
  // the carrier and vapour objects, never the amounts.
  auto mixture = std::make_shared<CMiscela>();
  mixture->AddComponent(carrier.code, 1.0);
  mixture->AddComponent(vapour.code, 0.01);
  return mixture;
}

// The specific volume, m³ per kg of dry carrier, at `ur` %: the formula of a
// state's (HumidQuantities), from the class's results.
double SpecificVolume(CGas& gas, double t, double ur, double p) {
  return (1 + gas.ClUmAss(t, ur, p) / 1000) / gas.Densita(t, ur, p);
}

}  // namespace

namespace internal {

Value SaturationPressure(CGas& gas, double t, const CorrelationRange* curve) {
  return Positive(FromLibrary(gas.ClPresSat(t)), curve, t);
}

// Found through the class itself so that every carrier and vapour answer alike.
Humidity RelativeHumidity(CGas& gas, const Conditions& c, const Value& ps,
                          const CorrelationRange* curve, double vapour_m) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double t = c.t, p = c.p, v = c.value;
  // A value below what its input accepts (a negative x, a dew point below
  // absolute zero) stands for no humidity, whatever its formula would make
  // of it (a large negative x reads as saturated).
  bool accepted = std::isfinite(v);
  switch (Info(c.input).lowest) {
    case InputBound::kAny: break;
    case InputBound::kAboveZero: accepted = accepted && v > 0; break;
    case InputBound::kFromZero: accepted = accepted && v >= 0; break;
    case InputBound::kAboveAbsoluteZero: accepted = accepted && v > -kKelvin; break;
  }
  if (!accepted) return {kNaN, Status::kNoRelativeHumidity};
  Humidity out;
  switch (c.input) {
    case Input::kRh:
      out.ur = v;
      break;
    case Input::kX:
      out.ur = gas.ClUmRel(t, v, p);
      break;
    case Input::kDew: {
      if (Outside(curve, v)) return {kNaN, Status::kOutsideRange};
      const double ps_dew = gas.ClPresSat(v);
      out.ur = 100 * ps_dew / gas.ClPresSat(t);
      break;
    }
    case Input::kWetBulb: {
      if (Outside(curve, v)) return {kNaN, Status::kOutsideRange};
      const double x = gas.ClUmSpec(v, t, p);
      if (x == kNoPhysicalState) return {kNaN, Status::kNoPhysicalState};
      out.ur = gas.ClUmRel(t, x, p);
      // A wet bulb above the dry bulb is no gas at all, not a supersaturated
      // one. Just above t, the psychrometer formula can still read saturated
      // (below 0 °C it reaches 100 % some µK below its wet bulb): that is a
      // state.
      if (v > t && out.ur > 100 * (1 + kSaturatedWetBulb))
        return {out.ur, Status::kWetBulbAboveDryBulb};
      // The class's wet-bulb bisection stops within 0.001 g/kg of its
      // humidity, so the wet bulb it reports for a trace of vapour can need
      // a humidity that far below 0: that is a dry gas, within the wet
      // bulb's precision.
      constexpr double kBisectionHumidity = 0.001;  // g/kg
      if (x < 0 && x >= -kBisectionHumidity) {
        out.ur = 0;
        break;
      }
      if (x < 0) return {out.ur, Status::kWetBulbNeedsNegativeHumidity};
      break;
    }
    case Input::kH: {
      // ClUm answers an enthalpy of exactly 0 with 0 % whatever t is. The
      // smallest enthalpy above 0 gives its formula's answer for 0: h - cp t
      // is then the same double (and 0 at 0 °C, where 0 % is right).
      const double h = v == 0 ? std::numeric_limits<double>::denorm_min() : v;
      out.ur = gas.ClUm(h, t, p);
      // A vapour whose enthalpy term is negative (decalin's below about
      // -0.06 °C) lowers h as it is added: the sign of the humidity, not the
      // dry carrier's h, says whether a state has this enthalpy.
      if (out.ur < 0)
        return {out.ur, v < gas.ClEntalpia1(t, 0, p) ? Status::kEnthalpyBelowDryCarrier
                                                      : Status::kNoRelativeHumidity};
      break;
    }
    case Input::kV: {
      if (!ps.ok()) return {kNaN, ps.status};
      // Up to saturation, or to just below where the vapour alone would fill
      // the gas: above 100 % some classes answer the saturation humidity, or
      // no density.
      const double top = std::min(100.0, 100 * (100 * p) / ps.value * (1 - 1e-12));
      const auto volume = [&](double u) { return SpecificVolume(gas, t, u, p); };
      const double dry = volume(0), high = volume(top);
      if (top == 100 && v > high) {
        // Above the saturated volume: the humidity it would mean, on the
        // volume's slope at saturation, so that a state is answered at
        // saturation as an x or an h above it is.
        constexpr double kStep = 1e-3;  // %
        out.ur = 100 + (v - high) * kStep / (high - volume(100 - kStep));
        return std::isfinite(out.ur) ? out : Humidity{kNaN, Status::kNoRelativeHumidity};
      }
      const std::optional<double> ur =
          internal::FindRoot([&](double u) { return volume(u) - v; }, 0, top);
      if (!ur) {
        // Beyond the ends the humidity goes on along the volume's slope at
        // the dry end, for searches that bracket a state across them.
        const double step = top * 1e-3;
        const double slope = (volume(step) - dry) / step;
        return {std::isfinite(slope) && slope > 0 ? (v - dry) / slope : kNaN,
                Status::kNoRelativeHumidity};
      }
      out.ur = *ur;
      break;
    }
    case Input::kPpmv:
    case Input::kVol:
    case Input::kMgM3:
    case Input::kMgNm3: {
      if (!ps.ok()) return {kNaN, ps.status};
      double pv = 0;
      if (c.input == Input::kPpmv) {
        pv = v * 1e-6 * (100 * p);
      } else if (c.input == Input::kVol) {
        pv = v / 100 * (100 * p);
      } else if (c.input == Input::kMgM3) {
        pv = v * 1e-6 * kR * (t + kKelvin) / vapour_m / 1000;
      } else {
        pv = VapourPressureOfNormalDry(vapour_m, v, 100 * p);
      }
      out.ur = 100 * pv / ps.value;
      break;
    }
  }
  if (!(out.ur >= 0) || std::isinf(out.ur)) {
    out.status = Status::kNoRelativeHumidity;
    if (!std::isfinite(out.ur)) out.ur = kNaN;
  }
  return out;
}

}  // namespace internal

Gas::Gas(std::string_view carrier, std::string_view vapour) : Gas(FindPair(carrier, vapour)) {}

Gas::Gas(Pair substances) : Gas(*substances.first, *substances.second) {}

Gas::Gas(const Substance& carrier, const Substance& vapour)
    : carrier_(carrier), vapour_(vapour), legacy_(MakeLegacy(carrier, vapour)) {
  const std::unique_ptr<CGas> v = vapour.make();
  vapour_data_ = {FromLibrary(v->PesoMolecolare()), FromLibrary(v->TempBoll()),
                  FromLibrary(v->CaloreLatenteEvap()), vapour.lower_explosive_limit_vol_percent};
  vapour_curve_ = FindRange(vapour.class_name, Correlation::kSaturationPressure);
  // The carrier's own class brings water in with constants of its own; a
  // mixture asks its vapour object for the specific heat.
  vapour_heat_ = vapour.carriers_own_vapour
                     ? nullptr
                     : FindRange(vapour.class_name, Correlation::kSpecificHeat);
  carrier_heat_ = FindRange(carrier.class_name, Correlation::kSpecificHeat);
  carrier_heat_at_pressure_ = FindRange(carrier.class_name, Correlation::kSpecificHeatAtPressure);
  carrier_viscosity_ = FindRange(carrier.class_name, Correlation::kViscosity);
  carrier_conductivity_ = FindRange(carrier.class_name, Correlation::kConductivity);
  carrier_density_ = FindRange(carrier.class_name, Correlation::kDensity);
  vapour_dew_ = FindRange(vapour.class_name, Correlation::kSaturationTemperature);
  refine_dew_point_ = !vapour.carriers_own_vapour && SaturationTemperatureIsBisection(vapour);
  mixture_air_ = !vapour.carriers_own_vapour && carrier.atmosphere == Atmosphere::kAir;
  note_details_ = std::make_shared<const std::vector<NoteDetail>>(MakeNoteDetails(
      carrier, vapour,
      {vapour_curve_, carrier_heat_, carrier_density_, carrier_viscosity_, carrier_conductivity_,
       carrier_heat_at_pressure_}));
}

std::string Gas::LegacyDescription() const {
  if (vapour_.carriers_own_vapour) return carrier_.class_name;
  return "CMiscela of codes " + std::to_string(carrier_.code) + " and " +
         std::to_string(vapour_.code);
}

State Gas::At(const Conditions& c) const { return At(c, QuantitySet::All()); }

State Gas::At(const Conditions& c, QuantitySet wanted) const {
  CGas& gas = *legacy_;
  const double t = c.t, p = c.p;
  State s;
  s.conditions = c;
  if (p > kIdealGasLimit) s.notes.Add(Note::kIdealGas);
  if (carrier_heat_at_pressure_ != nullptr && PressureCorrected(p))
    s.notes.Add(Note::kSpecificHeatPressureSwitch);
  if (vapour_.data_note) s.notes.Add(*vapour_.data_note);

  Slot(s, Quantity::kSaturationPressure) = internal::SaturationPressure(gas, t, vapour_curve_);
  Slot(s, Quantity::kConductivity) =
      Positive(FromLibrary(gas.Conducivita(t)), carrier_conductivity_, t);
  const Value& ps = s[Quantity::kSaturationPressure];
  Slot(s, Quantity::kSaturationHumidity) = SaturationHumidity(gas, ps, t, p);

  const Value& m = vapour_data_[static_cast<int>(VapourQuantity::kMolecularWeight)];
  const internal::Humidity humidity =
      internal::RelativeHumidity(gas, c, ps, vapour_curve_, m.ok() ? m.value : 0);
  double ur = humidity.ur;
  if (humidity.status != Status::kOk) {
    s.requested_relative_humidity = Value::None(humidity.status);
    NoHumidity(s, humidity.status);
    Slot(s, Quantity::kViscosity) =
        Positive(FromLibrary(gas.Viscosita(t, 0)), carrier_viscosity_, t);
  } else {
    s.requested_relative_humidity = Value::Of(ur);
    if (ur > 100) {
      s.notes.Add(Note::kAnsweredAtSaturation);
      ur = 100;
    }
    Slot(s, Quantity::kViscosity) =
        Positive(FromLibrary(gas.Viscosita(t, ur)), carrier_viscosity_, t);
  }

  if (humidity.status != Status::kOk) {
    // nothing more to compute
  } else if (!ps.ok()) {
    NoHumidity(s, ps.status);
  } else if (const double pv = ps.value * ur / 100; !(pv < 100 * p)) {
    // At or beyond the total pressure the vapour alone would fill the gas:
    // the classes' humidity formulas then turn infinite or negative.
    NoHumidity(s, Status::kNoPhysicalState);
  } else {
    HumidQuantities(s, ur, pv, wanted);
  }
  AddNotes(s, wanted);
  return s;
}

void Gas::HumidQuantities(State& s, double ur, double pv, QuantitySet wanted) const {
  CGas& gas = *legacy_;
  const double t = s.conditions.t, p = s.conditions.p;
  const double total = 100 * p;  // kPa
  Slot(s, Quantity::kVapourPressure) = Value::Of(pv);
  Slot(s, Quantity::kRelativeHumidity) = Value::Of(ur);
  Slot(s, Quantity::kAbsoluteHumidity) = Positive(FromLibrary(gas.ClUmAss(t, ur, p)));
  Slot(s, Quantity::kMoleFraction) = Derived(1e6 * pv / total);
  const bool pressure_outside = CorrectionOutside(gas, carrier_heat_at_pressure_, t, p);
  const bool heat_outside =
      Outside(carrier_heat_, t) || Outside(vapour_heat_, t) || pressure_outside;
  const Value h = FromLibrary(gas.ClEntalpia(t, ur, p));
  Slot(s, Quantity::kEnthalpy) = h.ok() && heat_outside ? Value::None(Status::kOutsideRange) : h;
  if (Needs(wanted, Search::kDewPoint)) {
    Value dew = FromLibrary(gas.ClTRug1(t, ur, p), true);
    if (dew.ok() && refine_dew_point_) dew = RefinedDewPoint(gas, pv, dew.value, vapour_dew_);
    if (dew.ok() && Outside(vapour_dew_ != nullptr ? vapour_dew_ : vapour_curve_, dew.value))
      dew = Value::None(Status::kOutsideRange);
    Slot(s, Quantity::kDewPoint) = dew;
  } else {
    Slot(s, Quantity::kDewPoint) = Value::None(Status::kNotComputed);
  }
  Slot(s, Quantity::kWetBulb) = Needs(wanted, Search::kWetBulb)
                                    ? WetBulb(s, ur)
                                    : Value::None(Status::kNotComputed);

  const Value& x = s[Quantity::kAbsoluteHumidity];
  const Value rho = Positive(FromLibrary(gas.Densita(t, ur, p)), carrier_density_, t);
  Slot(s, Quantity::kDensity) = rho;
  Slot(s, Quantity::kSpecificHeat) =
      Positive(FromLibrary(gas.CaloreSpecifico(t, ur, p)), carrier_heat_, t);
  if (s[Quantity::kSpecificHeat].ok() &&
      (Outside(vapour_heat_, t) || pressure_outside))
    Slot(s, Quantity::kSpecificHeat) = Value::None(Status::kOutsideRange);

  Slot(s, Quantity::kVolumePercent) = Derived(100 * pv / total);
  const Value& m = vapour_data_[static_cast<int>(VapourQuantity::kMolecularWeight)];
  if (m.ok()) {
    // Ideal gas: kg of vapour per m³ is pv M / (R T); per normal m³ of dry
    // carrier it is M times the vapour's moles per dry mole over the
    // normal molar volume.
    Slot(s, Quantity::kMassConcentration) =
        Derived(1e6 * (1000 * pv) * m.value / (kR * (t + kKelvin)));
    Slot(s, Quantity::kMassConcentrationNormalDry) =
        Derived(MassConcentrationNormalDry(m.value, pv, total));
  } else {
    Slot(s, Quantity::kMassConcentration) = m;
    Slot(s, Quantity::kMassConcentrationNormalDry) = m;
  }
  Slot(s, Quantity::kSpecificVolume) = !x.ok()     ? x
                                       : !rho.ok() ? rho
                                                   : Derived((1 + x.value / 1000) / rho.value);
  const Value& lel = vapour_data_[static_cast<int>(VapourQuantity::kLowerExplosiveLimit)];
  Slot(s, Quantity::kLelPercent) = lel.ok() ? Derived(100 * (100 * pv / total) / lel.value) : lel;
  // Above the boiling point at p the gas cannot saturate: the state is
  // real, it has no saturation humidity to be a fraction of.
  Slot(s, Quantity::kDegreeOfSaturation) =
      x.ok() && !(s[Quantity::kSaturationPressure].value < total)
          ? Value::None(Status::kAboveBoilingPoint)
          : DegreeOfSaturation(x, s[Quantity::kSaturationHumidity]);
  if (Needs(wanted, Search::kFrostPoint)) {
    // Where the class finds no dew point (too little vapour for its
    // enthalpy-based search), there is no frost point either.
    Value dew = s[Quantity::kDewPoint];
    if (dew.status == Status::kNotComputed && vapour_.water)
      dew = FromLibrary(gas.ClTRug1(t, ur, p), true);
    Slot(s, Quantity::kFrostPoint) = FrostPointOf(gas, vapour_, pv, dew);
  } else {
    Slot(s, Quantity::kFrostPoint) = Value::None(Status::kNotComputed);
  }
  Slot(s, Quantity::kOxygenPercent) = OxygenPercent(carrier_, pv, total);
}

namespace {

// Whether the frost point of `s` lies above its dew point; none where the
// vapour is not water or the state has neither.
std::optional<bool> FrostAboveDew(CGas& gas, const Substance& vapour, const State& s) {
  if (!vapour.water) return std::nullopt;
  const Conditions& c = s.conditions;
  // The frost point lies above the dew point where, at the dew point, the
  // classes' curve over water lies above the ice curve.
  const auto above_at_dew = [&gas](double dew) {
    return gas.ClPresSat(dew) > IceSublimationPressure(dew + kKelvin) / 1000;
  };
  if (c.input == Input::kDew) return above_at_dew(c.value);
  if (const Value& dew = s[Quantity::kDewPoint]; dew.ok()) return above_at_dew(dew.value);
  // Else at the frost point: the water curve lies above the vapour pressure
  // there when the dew point lies below it.
  const Value& pv = s[Quantity::kVapourPressure];
  if (!pv.ok()) return std::nullopt;
  const std::optional<double> frost = FrostPoint(pv.value);
  if (!frost) return std::nullopt;
  return gas.ClPresSat(*frost) > pv.value;
}

}  // namespace

Value Gas::WetBulb(State& s, double ur) const {
  CGas& gas = *legacy_;
  const double t = s.conditions.t, p = s.conditions.p;
  const Value& x = s[Quantity::kAbsoluteHumidity];
  // The library answers 0 °C for a perfectly dry gas, which is no wet bulb;
  // a wet bulb below the search's lower end comes back as that end.
  if (ur == 0) return Value::None(Status::kDryGasNoWetBulb);
  Value wb = Value::None(Status::kWetBulbBelowSearch);
  if (t >= kWetBulbSearchLow && !(x.ok() && x.value < gas.ClUmSpec(kWetBulbSearchLow, t, p))) {
    wb = FromLibrary(gas.ClTBulboUmido(t, ur, p));
    // Where the pressure makes the test above meaningless (a saturation
    // pressure above the total), the search still closes on its low end.
    if (wb.ok() && wb.value < kWetBulbSearchLow + kWetBulbSearchTolerance)
      wb = Value::None(Status::kWetBulbBelowSearch);
  }
  if (wb.status == Status::kWetBulbBelowSearch) s.notes.Add(Note::kWetBulbBelowSearch);
  return wb;
}

void Gas::AddNotes(State& s, QuantitySet wanted) const {
  // The notes below that a value gives are about that value: once the
  // quantities not asked for are let go of, only the others can give one.
  const Value rh = s[Quantity::kRelativeHumidity];
  const Conditions& c = s.conditions;
  const double t = c.t;
  const bool water_curve = vapour_.water;
  // Whether a humidity is read on the water curve below 0 °C, and then on
  // which side of the dew point the frost point lies, from the values as
  // computed (the dew point is computed only where it is asked for).
  const Value& computed_dew = s[Quantity::kDewPoint];
  const bool supercooled = water_curve && (t < 0 || (computed_dew.ok() && computed_dew.value < 0) ||
                                           (c.input == Input::kDew && c.value < 0));
  const bool frost_above_dew =
      !supercooled || FrostAboveDew(*legacy_, vapour_, s).value_or(true);
  for (int q = 0; q < kQuantityCount; ++q)
    if (!wanted.Contains(static_cast<Quantity>(q))) s.values[q] = Value::None(Status::kNotComputed);
  const Value& dew = s[Quantity::kDewPoint];
  if (supercooled)
    s.notes.Add(frost_above_dew ? Note::kSupercooledWater : Note::kSupercooledWaterFrostBelowDew);
  if (s[Quantity::kFrostPoint].ok()) s.notes.Add(Note::kFrostPointOverIce);
  if (!water_curve && (s[Quantity::kWetBulb].ok() || c.input == Input::kWetBulb))
    s.notes.Add(Note::kSolventPsychrometer);
  if (rh.ok() && rh.value > 0) s.notes.Add(Note::kDryCarrierTransport);
  for (const Value& v : s.values)
    if (v.status == Status::kOutsideRange) s.notes.Add(Note::kOutsideRange);
  const struct {
    Quantity quantity;
    const CorrelationRange* range;
    Note note;
  } checked[] = {
      {Quantity::kSaturationPressure, vapour_curve_, Note::kSaturationPressureUnchecked},
      {Quantity::kSpecificHeat, carrier_heat_, Note::kSpecificHeatUnchecked},
      {Quantity::kDensity, carrier_density_, Note::kDensityUnchecked},
      {Quantity::kViscosity, carrier_viscosity_, Note::kViscosityUnchecked},
      {Quantity::kConductivity, carrier_conductivity_, Note::kConductivityUnchecked},
  };
  for (const auto& k : checked)
    if (s[k.quantity].ok() && Unchecked(k.range, t)) s.notes.Add(k.note);
  // The vapour's curve is also evaluated at the dew point and the wet bulb,
  // given or found.
  for (const Value& at : {dew, s[Quantity::kWetBulb]})
    if (at.ok() && Unchecked(vapour_curve_, at.value))
      s.notes.Add(Note::kSaturationPressureUnchecked);
  if ((c.input == Input::kDew || c.input == Input::kWetBulb) && Unchecked(vapour_curve_, c.value))
    s.notes.Add(Note::kSaturationPressureUnchecked);
  if (mixture_air_) s.notes.Add(Note::kMixtureAirMolecularWeight);
  const Value& lel_percent = s[Quantity::kLelPercent];
  if (lel_percent.ok()) {
    if (lel_percent.value >= 50)
      s.notes.Add(Note::kLelHalf);
    else if (lel_percent.value >= 25)
      s.notes.Add(Note::kLelQuarter);
    if (carrier_.atmosphere == Atmosphere::kInert) s.notes.Add(Note::kInertCarrier);
  }
  if (wanted != QuantitySet::All()) s.notes = Relevant(s.notes, c, wanted);
}

}  // namespace humidgas
