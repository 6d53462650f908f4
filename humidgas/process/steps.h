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
  /// A mix came out supersaturated: the outlet is saturated at the mixing
  /// line's temperature and the excess leaves the gas as fog.
  kFogForms,
  /// The step's outlet lies above the vapour's boiling point at the total
  /// pressure, where no amount of vapour can condense.
  kAboveBoilingPoint,
  /// A mix whose mixing-line temperature is only approximate: at it the mixed
  /// humidity has an enthalpy more than 50 J/kg off the mixed enthalpy.
  kMixingLineApproximate,
};

/// The sentence of `note`.
HUMIDGAS_API const char* ProcessNoteText(ProcessNote note);
/// A short stable key of `note`: "fog_forms", "above_boiling_point",
/// "mixing_line_approximate".
HUMIDGAS_API const char* ProcessNoteKey(ProcessNote note);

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
/// its sensible part the gas's cooling). A mix with fog likewise shows the
/// fog's liquid enthalpy.
/// Balances, to rounding: vapour_in + evaporated = vapour_out + condensate.
struct StepResult {
  Step step = Step::kHeat;
  std::vector<Stream> inlets;  ///< one, or the streams of a mix in their order
  Stream outlet;  ///< its state from Gas::At at the outlet conditions

  /// Of the inlet (flow-weighted for a mix), J per kg of dry carrier.
  double inlet_enthalpy_J_per_kg = 0;
  /// The balance value, exactly; where a solver found the outlet temperature,
  /// the outlet state's enthalpy agrees with it within the solver's tolerance.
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
// physical state.

/// Heating to `t` °C, at least the inlet's. The humidity stays.
/// @throws std::invalid_argument for a lower target (use Cool).
HUMIDGAS_API StepResult Heat(const Stream& inlet, double t);

/// Cooling to `t` °C, at most the inlet's. Above the dew point the humidity
/// stays; below it the outlet is saturated and the difference condenses
/// (a condenser: the vapour remaining and the recovery).
/// @throws std::invalid_argument for a higher target (use Heat).
HUMIDGAS_API StepResult Cool(const Stream& inlet, double t);

/// Adiabatic mixing of two or more streams of one gas at one pressure, each
/// with a flow. Dry carrier and vapour add, the enthalpy is flow-weighted, and
/// the temperature is the mixing line's (CGas::ClTEnt); more than two streams
/// mix pairwise in the order given. Two streams at one temperature mix at it.
/// The line runs straight in temperature and humidity, while the vapour's
/// enthalpy grows with temperature: for heavy vapour loads over a wide
/// temperature gap (0.5 kg/kg of acetone over 30 K) the outlet state's
/// enthalpy lies kJ/kg off the balance value, and
/// ProcessNote::kMixingLineApproximate says so.
/// A supersaturated mixture keeps the line's saturation cut: the outlet is
/// saturated and the excess is fog (condensate, ProcessNote::kFogForms).
/// @throws std::invalid_argument for fewer than two streams, different gases
///         or pressures, or a stream without a flow above 0.
HUMIDGAS_API StepResult Mix(const std::vector<Stream>& inlets);

/// Adiabatic saturation or evaporation (an evaporative cooler, a dryer) at the
/// inlet enthalpy, down to `t` °C: from the inlet temperature down to the
/// adiabatic saturation temperature. Gives the vapour picked up.
/// @throws std::invalid_argument for a target above the inlet's temperature
///         or below the adiabatic saturation temperature.
HUMIDGAS_API StepResult SaturateToTemperature(const Stream& inlet, double t);

/// As SaturateToTemperature, up to `rh` % (from the inlet's relative humidity
/// up to 100); the temperature is CGas::ClTEntUm's, within its 50 J/kg or
/// 1e-3 K.
/// @throws std::invalid_argument for an rh below the inlet's or above 100.
HUMIDGAS_API StepResult SaturateToRelativeHumidity(const Stream& inlet, double rh);

/// Compression or expansion to `p` bar at the inlet temperature; the vapour
/// above saturation at `p` condenses.
/// @throws std::invalid_argument for a pressure that is not above 0 and finite.
HUMIDGAS_API StepResult Compress(const Stream& inlet, double p);

}  // namespace humidgas

#endif  // HUMIDGAS_PROCESS_STEPS_H_
