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
enum class Step : std::uint8_t { kHeat, kCool, kMix, kSaturate, kCompress, kHumidify };

/// "heat", "cool", "mix", "saturate", "compress", "humidify".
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
  /// A coil brought the gas to a leaving state that is not saturated: its
  /// condensate leaves at the apparatus dew point, where the coil line meets
  /// saturation, and carries its enthalpy from there.
  kCondensateAtApparatusDewPoint,
  /// A cooling step's sensible heat ratio lies above 1 or its duty is
  /// positive: the vapour's latent heat in the data (decalin's 80 J/kg) puts
  /// its vapour's enthalpy at or below its liquid's, so condensing it warms
  /// the gas.
  kVapourBelowItsLiquid,
};

/// The sentence of `note`.
HUMIDGAS_API const char* ProcessNoteText(ProcessNote note);
/// A short stable key of `note`: "fog_forms", "above_boiling_point".
HUMIDGAS_API const char* ProcessNoteKey(ProcessNote note);
/// Where `note` is measured: "not measured: " and why (a step's notes follow
/// from its balance, not from a correlation of their own).
HUMIDGAS_API const char* ProcessNoteAccuracy(ProcessNote note);

/// What a cool step can be asked to reach instead of a temperature: a
/// quantity of its outlet state, at most the value asked, or its recovery,
/// at least the value asked.
enum class CoolTarget : std::uint8_t {
  kAbsoluteHumidity,            ///< g per kg of dry carrier
  kMoleFraction,                ///< ppmv
  kMassConcentrationNormalDry,  ///< mg per normal m³ of dry carrier
  kLelPercent,                  ///< % of the vapour's lower explosive limit
  kRecoveryPercent,             ///< % of the inlet's vapour condensed
};

/// What a humidifier takes up: the vapour itself (steam for water), at its
/// absolute pressure, saturated or at a temperature above its saturation
/// temperature there; or its liquid (water) at a temperature.
struct Supply {
  enum class Kind : std::uint8_t { kVapour, kLiquid };
  Kind kind = Kind::kVapour;
  double p_bar = 1;              ///< vapour: absolute pressure, bar
  std::optional<double> t_C{};   ///< vapour: none when saturated; liquid: its temperature
  static Supply Vapour(double p_bar, std::optional<double> t_C = std::nullopt) {
    return {Kind::kVapour, p_bar, t_C};
  }
  static Supply Liquid(double t_C) { return {Kind::kLiquid, 0, t_C}; }
};

/// A target a step was asked to meet, and how the outlet meets it.
struct StepTarget {
  /// "x", "ppmv", "mg_Nm3", "lel", "recovery" (cool); "rh" (heat, humidify),
  /// "x" (humidify): the name of the input that asks for it.
  const char* name = "";
  double asked = 0;    ///< in the classes' unit of the quantity
  double reached = 0;  ///< as the outlet state (or the recovery) shows it
  /// A search for the outlet temperature closes within this, K: cool meets
  /// its target at the outlet's temperature and misses it this much above,
  /// heat meets it there and misses it this much below. 0 where the target
  /// is an input of the outlet state itself (humidify).
  double tolerance_K = 0;
};

/// The outcome of a step, from its inlet stream(s) to its outlet stream.
///
/// Amounts are per kg of dry carrier (which every step conserves) and, when
/// the inlet streams have flows, per hour. Duties are heat added to the gas
/// (negative when removed), J per kg of dry carrier and kW:
///   total = outlet enthalpy - inlet enthalpy + liquid - work,
///     liquid = (condensate - evaporated) × c_liquid × liquid temperature,
///     the liquid leaving (or taken up) at the outlet temperature (a coil's
///     condensate at its apparatus dew point, a saturator's water at its
///     own), with the specific heat of LiquidHeatOf; work is a compressor's
///     shaft work (0 for the other steps);
/// and its split as the ASHRAE Handbook defines it, at the inlet's
/// temperature and pressure t_in, x_in (a mix: the temperature it would mix
/// to without fog; an adiabatic compressor: its discharge):
///   latent   = h(t_in, x_out) - h(t_in, x_in),
///   sensible = total - latent - liquid (h(t_out, x_out) - h(t_in, x_out),
///              less a compressor's work),
///   the liquid's enthalpy its own line, and
///   sensible heat ratio = sensible / (sensible + latent) (a cool step).
/// A mix and a saturate step are adiabatic: their total duty is 0 (a
/// saturator takes its liquid up at the outlet temperature or at the
/// temperature asked, and its outlet holds the inlet's enthalpy plus the
/// liquid's). A humidify step's duty is the enthalpy the steam or water
/// brings (its mass times its enthalpy per kg, steam by IAPWS-IF97 relative to
/// liquid water at 0 °C), so that the inlet's enthalpy plus the duty is the
/// outlet's; its liquid line is 0.
/// Balances, to rounding: vapour_in + evaporated = vapour_out + condensate,
/// and with the outlet state's own enthalpy (Quantity::kEnthalpy) the
/// enthalpy balance of the duty's definition. No amount is negative.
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
  /// Liquid taken up as vapour (saturate), the steam or water taken up
  /// (humidify), g/kg.
  double evaporated_g_per_kg = 0;
  /// Cool and compress: % of the inlet vapour condensed (a condenser's
  /// recovery); none for the other steps or a dry inlet.
  std::optional<double> recovery_percent{};

  double liquid_specific_heat_J_per_kg_K = 0;  ///< of the condensate, LiquidHeatOf
  double vapour_term_J_per_kg = 0;  ///< of the enthalpy formula at the outlet temperature

  double duty_J_per_kg = 0;
  double latent_duty_J_per_kg = 0;
  double sensible_duty_J_per_kg = 0;
  /// The liquid's part of the duty: the enthalpy the condensate carries
  /// away, less that of the liquid taken up (a saturator's).
  double liquid_duty_J_per_kg = 0;
  /// Compress: the shaft work done on the gas (negative for an expansion),
  /// J per kg of dry carrier; 0 for the other steps.
  double work_J_per_kg = 0;
  /// Compress with an isentropic efficiency: it, and the discharge
  /// temperature before the aftercooler, °C.
  std::optional<double> efficiency{};
  std::optional<double> discharge_t_C{};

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
  std::optional<double> liquid_duty_kW{};
  std::optional<double> work_kW{};

  std::vector<ProcessNote> notes{};

  /// Where the liquid condensed or taken up carries its enthalpy from, °C:
  /// the outlet's temperature, a coil's condensate at its apparatus dew
  /// point.
  double liquid_temperature_C = 0;
  /// Cool: the coil. The sensible heat ratio, sensible over sensible plus
  /// latent (none where both are 0); the apparatus dew point, °C, where the straight line
  /// through the inlet and outlet (t, x) meets saturation below the outlet
  /// (the outlet itself when it is saturated; none for a dry gas or an
  /// outlet at the inlet's temperature); the bypass factor
  /// (t_out - ADP) / (t_in - ADP).
  std::optional<double> sensible_heat_ratio{};
  std::optional<double> apparatus_dew_point_C{};
  std::optional<double> bypass_factor{};
  /// A step to a target: the target and how it is met.
  std::optional<StepTarget> target{};
  /// Humidify and saturate: what was taken up, at what state, its enthalpy
  /// per kg (steam: IAPWS-IF97 relative to liquid water at 0 °C; another
  /// vapour: the vapour term of the enthalpy formula at its temperature; a
  /// liquid: LiquidHeatOf × t), its amount, g per kg of dry carrier (the
  /// same as evaporated), and with flows kg/h.
  std::optional<Supply> supply{};
  double supply_t_C = 0;
  double supply_enthalpy_J_per_kg = 0;
  double supply_g_per_kg = 0;
  std::optional<double> supply_kg_per_h{};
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

/// Adiabatic saturation or evaporation (an evaporative cooler, a dryer) down
/// to `t` °C, from the inlet temperature down to the adiabatic saturation
/// temperature: the liquid taken up at `water_C` °C (by default the outlet's
/// temperature) brings its enthalpy, so the outlet's is the inlet's plus the
/// liquid's, and the duty is 0. Gives the vapour picked up.
/// @throws std::invalid_argument for a target above the inlet's temperature
///         or below the adiabatic saturation temperature, one at which the gas
///         would give up vapour instead (the message gives the reachable
///         range), or a liquid temperature at which it is not liquid.
HUMIDGAS_API StepResult SaturateToTemperature(const Stream& inlet, double t,
                                              std::optional<double> water_C = std::nullopt);

/// As SaturateToTemperature, up to `rh` % (from the inlet's relative humidity
/// up to 100): the outlet temperature, searched from -60 °C (as the classes'
/// own searches) up to the inlet's, is the one at which the class's enthalpy
/// at rh (ClEntalpia, the outlet state's) is the inlet's plus the liquid's
/// (to about 1e-13 K).
/// An rh at the inlet's, or a rounding below it, leaves the inlet as it is.
/// @throws std::invalid_argument for an rh below the inlet's or above 100, or
///         one whose adiabatic temperature lies below -60 °C.
HUMIDGAS_API StepResult SaturateToRelativeHumidity(const Stream& inlet, double rh,
                                                   std::optional<double> water_C = std::nullopt);

/// Heating until the relative humidity falls to `rh` %, from the inlet's down:
/// the lowest outlet temperature that reaches it, searched from the inlet's up
/// to the top of the correlations' range (the vapour's curve and heat, the
/// carrier's heat); the humidity stays. StepResult::target says how it is met.
/// @throws std::invalid_argument for an rh above the inlet's, not above 0,
///         or below what the top of the range reaches (the message gives the
///         reachable range).
HUMIDGAS_API StepResult HeatToRelativeHumidity(const Stream& inlet, double rh);

/// Cooling to the highest outlet temperature at which `target` is met (a
/// condenser's design temperature): the outlet, saturated, holds at most
/// `value` (or recovers at least `value` %), searched from the inlet's
/// temperature down to the lowest temperature of the correlations' ranges
/// (the vapour's curve and heat, the carrier's heat). StepResult::target says
/// how it is met; the coil's figures are Cool's.
/// @throws std::invalid_argument for a dry inlet, a value that is not finite,
///         not above 0 or above the inlet's (for a recovery: below 0, or 100 %
///         or more), a vapour without the quantity (an LEL), or a target that
///         needs a temperature below the range; each message gives the
///         reachable range.
HUMIDGAS_API StepResult CoolTo(const Stream& inlet, CoolTarget target, double value);

/// A coil bringing the gas to the leaving state `t` °C and `rh` %, at most
/// the inlet's temperature and humidity: the vapour above it condenses and
/// leaves at the apparatus dew point, where the straight line from the inlet
/// through the leaving state meets saturation
/// (ProcessNote::kCondensateAtApparatusDewPoint when it condenses short of
/// saturation).
/// @throws std::invalid_argument for a leaving state above the inlet's
///         temperature or humidity, or one through which no straight coil
///         line meets saturation within the correlations' range.
HUMIDGAS_API StepResult CoolToState(const Stream& inlet, double t, double rh);

/// A humidifier taking up `supply` (steam or a water spray) at the inlet
/// pressure until the outlet holds `rh` % (or `x` g/kg): the outlet's
/// enthalpy is the inlet's plus what the supply brings, so steam warms the gas
/// a little and water cools it. The outlet temperature is searched from the
/// lowest temperature of the correlations' ranges up to the hotter of the
/// inlet and the supply.
/// Steam (water's vapour) brings its enthalpy by IAPWS-IF97, relative to
/// liquid water at 0 °C; a solvent's vapour the vapour term of the enthalpy
/// formula at its temperature; a liquid LiquidHeatOf × t.
/// @throws std::invalid_argument for a target below the inlet's humidity, not
///         finite, or above saturation at the outlet; a supply pressure or
///         temperature that is not finite, steam above the critical pressure,
///         below its saturation temperature or where IF97 needs its region 3
///         (saturated above 165.29 bar), a liquid that is not liquid (water
///         below 0 °C, any liquid at its boiling point at the gas's pressure
///         or above), a solvent's vapour outside the correlations' range, or
///         a target the supply's line does not reach (the message gives the
///         most it reaches).
HUMIDGAS_API StepResult HumidifyToRelativeHumidity(const Stream& inlet, const Supply& supply,
                                                   double rh);
HUMIDGAS_API StepResult HumidifyToAbsoluteHumidity(const Stream& inlet, const Supply& supply,
                                                   double x);

/// The name of `target` as a process option takes it: "x", "ppmv", "mg_Nm3",
/// "lel", "recovery".
HUMIDGAS_API const char* CoolTargetName(CoolTarget target);

/// Compression or expansion to `p` bar, the outlet at `t_out` °C (by default
/// the inlet's); the vapour above saturation there condenses. Without
/// `efficiency` the path is isothermal at the inlet temperature: the ideal
/// gas's shaft work (R_carrier + x_in × R_vapour) × T × ln(p / p_in) per kg
/// of dry carrier, the heat removed the rest of the balance. With it, an
/// adiabatic compressor of that isentropic efficiency (0 < E <= 1, p above
/// the inlet's): the isentropic enthalpy rise of the inlet gas (the classes'
/// heat over T integrated to R × ln(p / p_in)) over E is the work, the
/// discharge temperature the one at which the gas holds the inlet's enthalpy
/// plus the work, and the duty the aftercooler's from it down to `t_out`.
/// @throws std::invalid_argument for a pressure that is not above 0 and
///         finite, an efficiency outside 0..1 or with an expansion, an outlet
///         temperature above the discharge's, or a discharge outside the
///         range of the specific heats.
HUMIDGAS_API StepResult Compress(const Stream& inlet, double p,
                                 std::optional<double> efficiency = std::nullopt,
                                 std::optional<double> t_out = std::nullopt);

}  // namespace humidgas

#endif  // HUMIDGAS_PROCESS_STEPS_H_
