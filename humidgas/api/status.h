#ifndef HUMIDGAS_API_STATUS_H_
#define HUMIDGAS_API_STATUS_H_

#include <cstdint>

#include "humidgas/module/export.h"

namespace humidgas {

/// Why a quantity has no number. One closed set shared by every interface
/// (calculator, batch, Python, web); each code has one reason text.
enum class Status : std::uint8_t {
  kOk,                  ///< a number
  kNotAvailable,        ///< the class answered "not available" (-99)
  kNoPhysicalState,     ///< the vapour's saturation pressure reaches the total pressure (-999)
  kNoDewPoint,          ///< no vapour, so no dew point (-100)
  kOutsideRange,        ///< negative, not finite, or outside its correlation's range
  kWetBulbBelowSearch,  ///< the wet bulb would lie below the search's -30 °C
  kDryGasNoWetBulb,     ///< a perfectly dry gas has no wet bulb
  kWetBulbNeedsNegativeHumidity,  ///< a wet-bulb input this far below t means x < 0
  kEnthalpyBelowDryCarrier,       ///< an enthalpy input below the dry carrier's at t
  kNoRelativeHumidity,            ///< the humidity input gives no relative humidity from 0 up
  kNotFlammable,                  ///< LEL: the safety source lists the vapour as non-combustible
  kNotInSafetySource,             ///< LEL: the safety source does not list the vapour
  kNotComputed,                   ///< not asked for, so not computed (Gas::At with a QuantitySet)
  kFrostPointWaterOnly,           ///< a frost point is given for water vapour only
  kDewPointNotBelowFreezing,      ///< frost point: the dew point is not below 0 °C
  kNotGiven,                      ///< an input is missing (empty, NaN, NA): no reading to compute from
  kAboveBoilingPoint,  ///< above the vapour's boiling point at p: no saturation to measure against
  kWetBulbAboveDryBulb,           ///< a wet-bulb input above t: no gas has it
  kLatentHeatFarOff,   ///< a step's duty rests on a latent heat beyond a factor of 1.5 of its reference
};
inline constexpr int kStatusCount = 19;

/// The one reason text of `status` ("" for kOk), e.g. "no dew point
/// (practically no vapour)".
HUMIDGAS_API const char* ReasonText(Status status);

/// A short stable key of `status` for machine output: "ok", "not_available",
/// "no_physical_state", "no_dew_point", "outside_range", ...
HUMIDGAS_API const char* StatusKey(Status status);

/// A number in the unit its field names, or the status saying why there is
/// none (then `value` is 0 and means nothing).
struct Value {
  double value = 0;
  Status status = Status::kNotAvailable;

  constexpr bool ok() const { return status == Status::kOk; }
  static constexpr Value Of(double v) { return {v, Status::kOk}; }
  static constexpr Value None(Status s) { return {0, s}; }
};

/// The notes a state can carry: short sentences a user can act on.
enum class Note : std::uint8_t {
  kSupercooledWater,        ///< below 0 °C the water curve is over liquid water, not ice
  kWetBulbBelowSearch,      ///< the wet bulb lies below the search's -30 °C
  kSolventPsychrometer,     ///< a solvent's wet bulb uses water-in-air psychrometer constants
  kPentaneUsesDecalinData,  ///< pentane has decalin's molecular weight and boiling point
  kDecalinLatentHeat,       ///< decalin's latent heat is 80 J/kg as in the data
  kDryCarrierTransport,     ///< viscosity and conductivity are the dry carrier's
  kIdealGas,                ///< above 10 bar the ideal gas is a rough model
  kOutsideRange,            ///< some quantity lies outside its correlation's range
  kLelQuarter,              ///< at or above 25 % of the LEL (and below 50 %)
  kLelHalf,                 ///< at or above 50 % of the LEL
  kInertCarrier,            ///< an inert carrier: no burning without oxygen, until air gets in
  kAnsweredAtSaturation,    ///< the humidity input is above saturation: answered at 100 %
  /// Air in the mixture classes weighs 29.8 kg/kmol (a vapour other than
  /// the carrier's own water in air): humidities per kg of air are 2.8 % low.
  kMixtureAirMolecularWeight,
  // A quantity whose correlation lies outside the range where the accuracy
  // page found it within 5 % of its reference (or nowhere within 5 %).
  kSaturationPressureUnchecked,
  kSpecificHeatUnchecked,
  kDensityUnchecked,
  kViscosityUnchecked,
  kConductivityUnchecked,
  /// The frost point is on the sublimation curve of ice, while the dew point
  /// and saturation follow the classes' curve over supercooled water.
  kFrostPointOverIce,
  /// As kSupercooledWater, where the classes' curve over water lies below
  /// the ice curve (just below 0 °C and far below): the frost point lies
  /// below the dew point shown.
  kSupercooledWaterFrostBelowDew,
  /// Above the standard pressure and up to 10 bar the classes correct air's
  /// specific heat for pressure; just above 10 bar they stop.
  kSpecificHeatPressureSwitch,
};
inline constexpr int kNoteCount = 21;

/// The general sentence of `note`, e.g. "the viscosity and conductivity are
/// the dry carrier's; the vapour does not change them". A state's own note,
/// with its size and reference, is humidgas::Describe(note, gas).
HUMIDGAS_API const char* NoteText(Note note);

/// A short stable key of `note` for machine output: "supercooled_water", ...
HUMIDGAS_API const char* NoteKey(Note note);

/// Where `note` is measured: a row of the accuracy page
/// ("docs/accuracy.md#water-supercooled"), or "not measured: " and why.
HUMIDGAS_API const char* NoteAccuracy(Note note);

/// A set of notes; iterate in the order of Note with Contains.
class NoteSet {
 public:
  constexpr void Add(Note n) { bits_ = static_cast<std::uint32_t>(bits_ | Bit(n)); }
  constexpr bool Contains(Note n) const { return (bits_ & Bit(n)) != 0; }
  constexpr bool empty() const { return bits_ == 0; }
  constexpr std::uint32_t bits() const { return bits_; }
  friend constexpr bool operator==(NoteSet a, NoteSet b) { return a.bits_ == b.bits_; }
  friend constexpr bool operator!=(NoteSet a, NoteSet b) { return a.bits_ != b.bits_; }

 private:
  static constexpr std::uint32_t Bit(Note n) { return std::uint32_t{1} << static_cast<int>(n); }
  std::uint32_t bits_ = 0;
};

}  // namespace humidgas

#endif  // HUMIDGAS_API_STATUS_H_
