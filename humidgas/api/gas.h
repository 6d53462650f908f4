#ifndef HUMIDGAS_API_GAS_H_
#define HUMIDGAS_API_GAS_H_

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "humidgas/api/ranges.h"
#include "humidgas/api/status.h"
#include "humidgas/api/substances.h"
#include "humidgas/api/unit_type.h"
#include "humidgas/core/gas.h"
#include "humidgas/module/export.h"

namespace humidgas {

/// Total pressure of a state when none is given, bar.
inline constexpr double kStandardPressure = 1.01325;

/// The humidity inputs of a state (a row each of inputs.def); a state takes
/// exactly one.
enum class Input : std::uint8_t {
#define HUMIDGAS_INPUT(id, ...) k##id,
#include "humidgas/api/inputs.def"
};
inline constexpr int kInputCount = 0
#define HUMIDGAS_INPUT(...) +1
#include "humidgas/api/inputs.def"
    ;

/// The conditions every state has besides its humidity input: t and p, rows
/// of inputs.def like the humidity inputs.
enum class Condition : std::uint8_t {
#define HUMIDGAS_CONDITION(id, ...) k##id,
#include "humidgas/api/inputs.def"
};
inline constexpr int kConditionCount = 0
#define HUMIDGAS_CONDITION(...) +1
#include "humidgas/api/inputs.def"
    ;

/// The lowest value an input accepts.
enum class InputBound : std::uint8_t { kAny, kAboveZero, kFromZero, kAboveAbsoluteZero };

/// How every interface names an input, t and p included, from its row of
/// inputs.def.
struct InputInfo {
  std::optional<Input> input;  ///< the humidity input; none for t and p
  const char* name;    ///< keyword, batch column and web parameter: "wet_bulb"
  const char* option;  ///< calculator option: "--wet-bulb"
  const char* key;     ///< JSON and CSV key, SI unit included: "wet_bulb_C"
  const char* symbol;  ///< as a text report writes it: "wet bulb"
  UnitType unit_type;
  const char* unit;   ///< "°C"
  const char* label;  ///< "wet-bulb temperature"
  const char* what;   ///< for messages: "a wet-bulb temperature"
  const char* unit_words;  ///< the SI unit in words: "g per kg of dry carrier"
  InputBound lowest;
};
HUMIDGAS_API const InputInfo& Info(Input input);
HUMIDGAS_API const InputInfo& Info(Condition condition);
/// The input named `name` ("wet_bulb"; '-' is taken for '_'), if any.
HUMIDGAS_API std::optional<Input> FindInput(std::string_view name);

/// The inputs of one state.
struct Conditions {
  double t = 20;                 ///< dry bulb, °C
  double p = kStandardPressure;  ///< total pressure, bar
  Input input = Input::kRh;
  double value = 50;  ///< the humidity input, in the unit of `input`
};

/// What a state reports (a row each of quantities.def), in the order every
/// interface prints them.
enum class Quantity : std::uint8_t {
#define HUMIDGAS_QUANTITY(id, ...) k##id,
#include "humidgas/api/quantities.def"
};
inline constexpr int kQuantityCount = 0
#define HUMIDGAS_QUANTITY(...) +1
#include "humidgas/api/quantities.def"
    ;

/// What the vapour itself reports (the same for every state).
enum class VapourQuantity : std::uint8_t {
#define HUMIDGAS_VAPOUR_QUANTITY(id, ...) k##id,
#include "humidgas/api/quantities.def"
};
inline constexpr int kVapourQuantityCount = 0
#define HUMIDGAS_VAPOUR_QUANTITY(...) +1
#include "humidgas/api/quantities.def"
    ;

/// The search a quantity costs beyond a state's closed formulas.
enum class Search : std::uint8_t {
  kNone,
  kDewPoint,  ///< the saturation-temperature search (refined for the loose ones)
  kWetBulb,   ///< the wet-bulb bisection, most of a state's cost
  kFrostPoint,  ///< a root search on the sublimation curve of ice (humidgas/api/ice.h)
};

/// A set of quantities, for a state asked for some of them only.
class QuantitySet {
 public:
  constexpr QuantitySet() = default;
  constexpr QuantitySet(std::initializer_list<Quantity> quantities) {
    for (Quantity q : quantities) Add(q);
  }
  /// Every quantity of a state.
  static constexpr QuantitySet All() {
    QuantitySet s;
    s.bits_ = kQuantityCount == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << kQuantityCount) - 1;
    return s;
  }
  constexpr QuantitySet& Add(Quantity q) {
    bits_ |= Bit(q);
    return *this;
  }
  constexpr bool Contains(Quantity q) const { return (bits_ & Bit(q)) != 0; }
  /// Whether the two sets share a quantity.
  constexpr bool Intersects(QuantitySet other) const { return (bits_ & other.bits_) != 0; }
  constexpr bool empty() const { return bits_ == 0; }
  constexpr std::uint64_t bits() const { return bits_; }
  friend constexpr bool operator==(QuantitySet a, QuantitySet b) { return a.bits_ == b.bits_; }
  friend constexpr bool operator!=(QuantitySet a, QuantitySet b) { return a.bits_ != b.bits_; }

 private:
  static_assert(kQuantityCount <= 64, "a QuantitySet holds up to 64 quantities");
  static constexpr std::uint64_t Bit(Quantity q) {
    return std::uint64_t{1} << static_cast<int>(q);
  }
  std::uint64_t bits_ = 0;
};

struct QuantityInfo {
  const char* label;   ///< "saturation pressure"
  const char* unit;    ///< "kPa"
  const char* key;     ///< JSON, CSV and Python key, unit included: "saturation_pressure_kPa"
  const char* column;  ///< short heading of a text table: "p_sat"
  UnitType unit_type;
  Search search = Search::kNone;
};
HUMIDGAS_API const QuantityInfo& Info(Quantity q);
HUMIDGAS_API const QuantityInfo& Info(VapourQuantity q);

/// One state of a gas: every quantity as a value with its status, and the
/// notes that apply.
struct State {
  Conditions conditions;
  std::array<Value, kQuantityCount> values;
  /// The relative humidity, %, that the input stood for before a value above
  /// 100 % was answered at saturation (then Note::kAnsweredAtSaturation is
  /// set); not ok when the input gave none.
  Value requested_relative_humidity;
  NoteSet notes;

  const Value& operator[](Quantity q) const { return values[static_cast<int>(q)]; }
};

class Gas;

/// A note as it applies to the states of one gas: what it is about, how
/// large, where the accuracy page measures it, and its sentence made of these.
struct NoteDetail {
  Note note = Note::kSupercooledWater;
  const char* key = "";                 ///< stable snake_case key, NoteKey(note)
  std::optional<Quantity> quantity{};   ///< the quantity it applies to, where it is one
  std::optional<double> size_percent{};  ///< its size, signed %, where it has one
  /// "docs/accuracy.md#carrier-argon-specific-heat", or "not measured: " and why.
  std::string accuracy;
  std::string text;  ///< the sentence
};

/// `note` for states of `gas` (the reference and the ranges of its own
/// correlations, its own sizes); made once per gas, copied out.
HUMIDGAS_API NoteDetail Describe(Note note, const Gas& gas);

/// Whether `carrier` can carry `vapour`: every carrier carries water; only a
/// carrier with a component code (air, nitrogen, argon) carries steam or a
/// solvent. The check Gas makes before it throws, for callers that word their
/// own message.
HUMIDGAS_API bool CanCarry(const Substance& carrier, const Substance& vapour);

/// A carrier carrying one vapour (humid air, acetone in nitrogen, ...). It
/// owns the class object that answers: the carrier's own class for water, a
/// CMiscela of the two component codes otherwise. A copy shares that object.
///
/// Thread safety: State() calls only the classes' operations that write
/// nothing (never Proprieta), so one Gas may be used from many threads.
class HUMIDGAS_API Gas {
 public:
  /// The carrier and vapour by name, alias or code ("nitrogen", "n2", "2";
  /// "acetone", "105").
  /// @throws std::invalid_argument for an unknown name (the message lists the
  ///         accepted ones) or a carrier that cannot carry the vapour
  ///         (hydrogen and methane carry water only).
  explicit Gas(std::string_view carrier = "air", std::string_view vapour = "water");
  /// @throws std::invalid_argument as above, or for a substance that cannot
  ///         play its role.
  Gas(const Substance& carrier, const Substance& vapour);

  const Substance& carrier() const { return carrier_; }
  const Substance& vapour() const { return vapour_; }

  /// The class that answers: "CAzoto", "CMiscela of codes 2 and 105".
  std::string LegacyDescription() const;
  /// The class object itself, for curves drawn straight from the class.
  /// Calling Proprieta on it from two threads races; every other operation
  /// writes nothing.
  CGas& legacy() const { return *legacy_; }

  /// Molecular weight, boiling point and latent heat of the vapour (from a
  /// fresh object of its class, steam's for water) and its LEL.
  const Value& operator[](VapourQuantity q) const { return vapour_data_[static_cast<int>(q)]; }

  /// The state at `c`. Never throws; whatever has no number carries a status.
  /// Every number is the class's own result, or a closed formula of them
  /// (concentrations: ideal gas with the vapour's molecular weight).
  State At(const Conditions& c) const;
  /// The state at `c` with only the quantities of `wanted`: each of them
  /// equals the full state's to the last bit, every other one has status
  /// kNotComputed, and the searches no wanted quantity needs (Search) are not
  /// made. The notes are those of the full state that apply to the wanted
  /// quantities or to the state as a whole (answered at saturation, above
  /// 10 bar, the vapour's data).
  State At(const Conditions& c, QuantitySet wanted) const;
  /// Shorthand: t °C, one humidity input, p bar.
  State At(double t, Input input, double value, double p = kStandardPressure) const {
    return At(Conditions{t, p, input, value});
  }

 private:
  using Pair = std::pair<const Substance*, const Substance*>;
  explicit Gas(Pair substances);
  // The steps of At: every quantity of a state with `ur` % and `pv` kPa of
  // vapour; its wet bulb; its notes.
  void HumidQuantities(State& s, double ur, double pv, QuantitySet wanted) const;
  Value WetBulb(State& s, double ur) const;
  void AddNotes(State& s, QuantitySet wanted) const;

  Substance carrier_;
  Substance vapour_;
  std::shared_ptr<CGas> legacy_;
  std::array<Value, kVapourQuantityCount> vapour_data_;
  // The ranges of the correlations a state uses; nullptr where none is kept.
  const CorrelationRange* vapour_curve_;
  const CorrelationRange* vapour_heat_;
  const CorrelationRange* carrier_heat_;
  const CorrelationRange* carrier_heat_at_pressure_;  // nullptr where the class has none
  const CorrelationRange* carrier_viscosity_;
  const CorrelationRange* carrier_conductivity_;
  const CorrelationRange* carrier_density_;
  // The dew point's range; where the class's saturation temperature is a
  // loose bisection, the dew point is refined on its curve over this range.
  const CorrelationRange* vapour_dew_;
  bool refine_dew_point_ = false;
  bool mixture_air_ = false;  // air carrying a vapour through the mixture classes
  std::shared_ptr<const std::vector<NoteDetail>> note_details_;

  friend NoteDetail Describe(Note note, const Gas& gas);
};

}  // namespace humidgas

#endif  // HUMIDGAS_API_GAS_H_
