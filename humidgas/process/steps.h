#ifndef HUMIDGAS_PROCESS_STEPS_H_
#define HUMIDGAS_PROCESS_STEPS_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "humidgas/module/export.h"
#include "humidgas/process/liquids.h"
#include "humidgas/process/stream.h"

namespace humidgas {

/// The process steps.
enum class Step : std::uint8_t { kHeat, kCool, kMix, kSaturate, kCompress };

/// "heat", "cool", "mix", "saturate", "compress".
HUMIDGAS_API const char* StepName(Step step);

/// What a step's result can carry besides its numbers.
enum class ProcessNote : std::uint8_t {
  /// A mix came out supersaturated: the excess leaves the gas as fog, and the
  /// outlet is saturated at the temperature where gas and fog hold the mixed
  /// enthalpy.
  kFogForms,
  /// A cool or compress outlet lies above the vapour's boiling point at the
  /// total pressure, where no amount of vapour can condense.
  kAboveBoilingPoint,
};

/// The sentence of `note`.
HUMIDGAS_API const char* ProcessNoteText(ProcessNote note);
/// A short stable key of `note`: "fog_forms", "above_boiling_point".
HUMIDGAS_API const char* ProcessNoteKey(ProcessNote note);
/// Where `note` is measured: "not measured: " and why (a step's notes follow
/// from its balance, not from a correlation of their own).
HUMIDGAS_API const char* ProcessNoteAccuracy(ProcessNote note);

/// The outcome of a step, from its inlet stream(s) to its outlet stream.
///
/// Amounts are per kg of dry carrier (which every step conserves) and, when
/// the inlet streams have flows, per hour. Duties are heat added to the gas
/// (negative when removed), J per kg of dry carrier and kW:
///   total  = outlet enthalpy - inlet enthalpy
///            + (condensate - evaporated) × c_liquid × outlet temperature,
///     the liquid leaving (or taken up) at the outlet temperature, with the
///     specific heat of LiquidHeatOf;
///   latent = -(condensate - evaporated) × the vapour term of the enthalpy
///     formula at the outlet temperature (humid air and the carriers' own
///     water: 4185 × (595 + 0.46 t) J/kg; a mixture: the vapour's latent heat
///     plus its specific heat × t), so the liquid's own enthalpy falls in
///   sensible = total - latent.
/// A saturate step keeps the enthalpy of the gas, so its total duty is the
/// enthalpy the liquid taken up brings at the outlet temperature, which the
/// constant-enthalpy line sets aside (negative; its latent part is positive,
/// its sensible part the gas's cooling). A mix is adiabatic: its total duty is
/// 0, fog or not (with fog, a negative latent part and the sensible part that
/// warms the gas).
/// Balances, to rounding: vapour_in + evaporated = vapour_out + condensate,
/// and with the outlet state's own enthalpy (Quantity::kEnthalpy) the
/// enthalpy balance of the duty's definition.
struct StepResult {
  Step step = Step::kHeat;
  std::vector<Stream> inlets;  ///< one, or the streams of a mix in their order
  Stream outlet;  ///< its state from Gas::At at the outlet conditions

  /// Of the inlet (flow-weighted for a mix), J per kg of dry carrier.
  double inlet_enthalpy_J_per_kg = 0;
  /// Of the gas leaving, J per kg of dry carrier: the formula at the outlet's
  /// temperature and vapour_out (a saturate step: the inlet's, which it
  /// keeps). The outlet state's enthalpy agrees with it to rounding, also
  /// where a search found the outlet temperature.
  double outlet_enthalpy_J_per_kg = 0;

  double vapour_in_g_per_kg = 0;   ///< vapour entering (flow-weighted for a mix), g/kg
  double vapour_out_g_per_kg = 0;  ///< vapour leaving with the gas, g/kg
  double condensate_g_per_kg = 0;  ///< vapour leaving as liquid (fog in a mix), g/kg
  double evaporated_g_per_kg = 0;  ///< liquid taken up as vapour (saturate), g/kg
  /// Cool and compress: % of the inlet vapour condensed (a condenser's
  /// recovery); none for the other steps or a dry inlet.
  std::optional<double> recovery_percent{};

  double liquid_specific_heat_J_per_kg_K = 0;  ///< of the condensate, LiquidHeatOf
  double vapour_term_J_per_kg = 0;  ///< of the enthalpy formula at the outlet temperature

  double duty_J_per_kg = 0;
  double latent_duty_J_per_kg = 0;
  double sensible_duty_J_per_kg = 0;

  /// With flows (every inlet has one): dry carrier, kg/h; vapour flows, kg/h;
  /// duties, kW.
  std::optional<double> dry_mass_kg_per_h{};
  std::optional<double> vapour_in_kg_per_h{};
  std::optional<double> vapour_out_kg_per_h{};
  std::optional<double> condensate_kg_per_h{};
  std::optional<double> evaporated_kg_per_h{};
  std::optional<double> duty_kW{};
  std::optional<double> latent_duty_kW{};
  std::optional<double> sensible_duty_kW{};

  std::vector<ProcessNote> notes{};
};

// The steps call only the classes' operations that write nothing, so one Gas
// may serve steps on many threads at once.
//
// Every step takes the outlet condition in the classes' units and refuses a
// bad one with std::invalid_argument, whose message says what is accepted:
// a temperature or pressure that is not finite, or where the gas has no
// physical state. Each also refuses an inlet flow at which an hourly amount or
// a duty in kW would overflow.

/// Heating to `t` °C, at least the inlet's. The humidity stays.
/// @throws std::invalid_argument for a lower target (use Cool).
HUMIDGAS_API StepResult Heat(const Stream& inlet, double t);

/// Cooling to `t` °C, at most the inlet's. Above the dew point the humidity
/// stays; below it the outlet is saturated and the difference condenses
/// (a condenser: the vapour remaining and the recovery).
/// @throws std::invalid_argument for a higher target (use Heat).
HUMIDGAS_API StepResult Cool(const Stream& inlet, double t);

/// Adiabatic mixing of two or more streams of one gas at one pressure, each
/// with a flow, all at once (their order does not matter). Dry carrier and
/// vapour add and the enthalpy is flow-weighted; the outlet temperature is the
/// one at which the class's enthalpy of the mixed humidity (ClEntalpia1) is
/// the mixed enthalpy (to about 1e-13 K), so it lies between the inlets'
/// temperatures. Where the gas cannot hold the mixed humidity there, the
/// outlet is saturated and the excess is fog (condensate,
/// ProcessNote::kFogForms): the temperature is then the one at which the
/// saturated gas's enthalpy plus the fog's (LiquidHeatOf × t) is the mixed
/// enthalpy, above the temperature without fog. The duty is 0.
/// @throws std::invalid_argument for fewer than two streams, different gases
///         or pressures, a stream without a flow above 0, or flows whose sum
///         or hourly amounts overflow.
HUMIDGAS_API StepResult Mix(const std::vector<Stream>& inlets);

/// Adiabatic saturation or evaporation (an evaporative cooler, a dryer) at the
/// inlet enthalpy, down to `t` °C: from the inlet temperature down to the
/// adiabatic saturation temperature. Gives the vapour picked up.
/// @throws std::invalid_argument for a target above the inlet's temperature
///         or below the adiabatic saturation temperature.
HUMIDGAS_API StepResult SaturateToTemperature(const Stream& inlet, double t);

/// As SaturateToTemperature, up to `rh` % (from the inlet's relative humidity
/// up to 100): the outlet temperature, searched from -60 °C (as the classes'
/// own searches) up to the inlet's, is the one at which the class's enthalpy
/// at rh (ClEntalpia, the outlet state's) is the inlet's (to about 1e-13 K).
/// An rh at the inlet's, or a rounding below it, leaves the inlet as it is.
/// @throws std::invalid_argument for an rh below the inlet's or above 100, or
///         one whose adiabatic temperature lies below -60 °C.
HUMIDGAS_API StepResult SaturateToRelativeHumidity(const Stream& inlet, double rh);

/// Compression or expansion to `p` bar at the inlet temperature; the vapour
/// above saturation at `p` condenses.
/// @throws std::invalid_argument for a pressure that is not above 0 and finite.
HUMIDGAS_API StepResult Compress(const Stream& inlet, double p);

}  // namespace humidgas

#endif  // HUMIDGAS_PROCESS_STEPS_H_
