#include "humidgas/api/status.h"

namespace humidgas {
namespace {

struct StatusRow {
  Status status;
  const char* key;
  const char* reason;
};

// The reasons are the texts the calculator prints beside a missing number.
constexpr StatusRow kStatuses[kStatusCount] = {
    {Status::kOk, "ok", ""},
    {Status::kNotAvailable, "not_available", "not available"},
    {Status::kNoPhysicalState, "no_physical_state",
     "no physical state (the vapour's saturation pressure exceeds the total pressure)"},
    {Status::kNoDewPoint, "no_dew_point", "no dew point (practically no vapour)"},
    {Status::kOutsideRange, "outside_range",
     "not available (outside the range of the correlations)"},
    {Status::kWetBulbBelowSearch, "wet_bulb_below_search",
     "not available (the wet bulb lies below the search's -30 °C)"},
    {Status::kDryGasNoWetBulb, "dry_gas_no_wet_bulb",
     "not available (no wet bulb is computed for a perfectly dry gas)"},
    {Status::kWetBulbNeedsNegativeHumidity, "wet_bulb_needs_negative_humidity",
     "no physical state (a wet bulb this far below the dry bulb needs a negative humidity)"},
    {Status::kEnthalpyBelowDryCarrier, "enthalpy_below_dry_carrier",
     "no physical state (the enthalpy is below that of the dry carrier at this temperature)"},
    {Status::kNoRelativeHumidity, "no_relative_humidity",
     "no physical state (the humidity input gives no relative humidity from 0 up)"},
    {Status::kNotFlammable, "not_flammable",
     "not available (the safety source lists the vapour as non-flammable)"},
    {Status::kNotInSafetySource, "not_in_safety_source",
     "not available (the safety source does not list the vapour)"},
    {Status::kNotComputed, "not_computed", "not computed (not asked for)"},
    {Status::kFrostPointWaterOnly, "frost_point_water_only",
     "not available (a frost point is given for water vapour only)"},
    {Status::kDewPointNotBelowFreezing, "dew_point_not_below_freezing",
     "not available (no frost: the dew point is above freezing)"},
    {Status::kNotGiven, "not_given", "not given (an input of this state is missing)"},
    {Status::kAboveBoilingPoint, "above_boiling_point",
     "not available (the gas is above the vapour's boiling point at this pressure, so it has "
     "no saturation to compare with)"},
    {Status::kWetBulbAboveDryBulb, "wet_bulb_above_dry_bulb",
     "no physical state (a wet bulb cannot lie above the dry bulb: give one up to t)"},
    {Status::kLatentHeatFarOff, "latent_heat_far_off",
     "not available (the vapour's latent heat in the data lies beyond a factor of 1.5 from its "
     "reference)"},
};

struct NoteRow {
  Note note;
  const char* key;
  const char* text;
  const char* accuracy;  // the row of docs/accuracy.md that measures it, or why none does
};

constexpr NoteRow kNotes[kNoteCount] = {
    {Note::kSupercooledWater, "supercooled_water",
     "below 0 °C the water curve is over supercooled water, not ice: the frost point lies "
     "above the dew point shown",
     "docs/accuracy.md#water-supercooled"},
    {Note::kWetBulbBelowSearch, "wet_bulb_below_search",
     "the wet bulb is not available below the search's -30 °C",
     "docs/accuracy.md#humid-air-wet-bulb"},
    {Note::kSolventPsychrometer, "solvent_psychrometer",
     "the wet bulb of a solvent uses the psychrometer constants of water in air: take it as "
     "an estimate",
     "not measured: no independent wet-bulb reference for a solvent in a carrier"},
    {Note::kPentaneUsesDecalinData, "pentane_uses_decalin_data",
     "pentane uses decalin's molecular weight and boiling point as in the data, so its "
     "humidity and enthalpy are far off",
     "docs/accuracy.md#solvent-pentane-mass"},
    {Note::kDecalinLatentHeat, "decalin_latent_heat",
     "decalin's latent heat is 80 J/kg as in the data, so its enthalpy is far off",
     "docs/accuracy.md#solvent-decalin-latent-heat"},
    {Note::kDryCarrierTransport, "dry_carrier_transport",
     "the viscosity and conductivity are the dry carrier's; the vapour does not change them",
     "not measured: the references are of the dry carriers, which is what is given"},
    {Note::kIdealGas, "ideal_gas",
     "the gas is treated as ideal: above 10 bar density and concentrations lose accuracy",
     "not measured: the accuracy page compares densities at 1.01325 bar only"},
    {Note::kOutsideRange, "outside_range",
     "a quantity lies outside the range of its correlation and is not given",
     "docs/accuracy.md#carrier-argon-viscosity"},
    {Note::kLelQuarter, "lel_quarter",
     "the vapour is at or above 25 % of its lower explosive limit, a common alarm level: "
     "dilute it (with air, or with the inert carrier where the carrier is inert)",
     "not measured: a safety threshold from the NIOSH Pocket Guide, not a correlation"},
    {Note::kLelHalf, "lel_half",
     "the vapour is at or above 50 % of its lower explosive limit, a common shut-down level: "
     "stop the source and dilute (with air, or with the inert carrier where the carrier is "
     "inert)",
     "not measured: a safety threshold from the NIOSH Pocket Guide, not a correlation"},
    {Note::kInertCarrier, "inert_carrier",
     "the carrier holds no oxygen, so the mixture cannot burn as it is, but it becomes "
     "flammable if air is let in: dilute with the inert carrier, never with air",
     "not measured: a statement about oxygen, not a correlation"},
    {Note::kAnsweredAtSaturation, "answered_at_saturation",
     "the humidity input is above saturation: answered at saturation (100 %)",
     "not measured: it restates the input, nothing is correlated"},
    {Note::kMixtureAirMolecularWeight, "mixture_air_molecular_weight",
     "air in a mixture weighs 29.8 kg/kmol as the data give it (28.96 is usual): for a given "
     "vapour pressure the absolute humidity and the vapour's share of the enthalpy are 2.8 % "
     "low, and a dry mass from a normal volume flow 2.9 % high; a vapour flow from Nm³/h and "
     "ppmv comes out right",
     "docs/accuracy.md#solvents-in-air"},
    {Note::kSaturationPressureUnchecked, "saturation_pressure_unchecked",
     "the saturation pressure lies outside the range where its correlation was checked: an "
     "extrapolation",
     "docs/accuracy.md#water"},
    {Note::kSpecificHeatUnchecked, "specific_heat_unchecked",
     "the specific heat lies outside the range where its correlation was checked: an "
     "extrapolation",
     "docs/accuracy.md#carrier-air-specific-heat"},
    {Note::kDensityUnchecked, "density_unchecked",
     "the density lies outside the range where its correlation was checked: an extrapolation",
     "docs/accuracy.md#carrier-air-density"},
    {Note::kViscosityUnchecked, "viscosity_unchecked",
     "the viscosity lies outside the range where its correlation was checked: an extrapolation",
     "docs/accuracy.md#carrier-air-viscosity"},
    {Note::kConductivityUnchecked, "conductivity_unchecked",
     "the conductivity lies outside the range where its correlation was checked: an "
     "extrapolation",
     "docs/accuracy.md#carrier-air-conductivity"},
    {Note::kFrostPointOverIce, "frost_point_over_ice",
     "the frost point is where the vapour's partial pressure meets the sublimation curve of "
     "ice (IAPWS R14-08(2011)); the dew point, relative humidity and saturation follow the "
     "water curve over supercooled liquid",
     "docs/accuracy.md#frost-point"},
    {Note::kSupercooledWaterFrostBelowDew, "supercooled_water_frost_below_dew",
     "below 0 °C the water curve is over supercooled water, not ice; at this vapour pressure "
     "(a dew point between about -0.89 and 0 °C, or below about -96 °C) that curve lies below "
     "the ice curve, so the frost point lies below the dew point shown",
     "docs/accuracy.md#frost-point"},
    {Note::kSpecificHeatPressureSwitch, "specific_heat_pressure_switch",
     "up to 10 bar air's specific heat is corrected for pressure, and just above 10 bar the "
     "correction stops: the specific heat and enthalpy jump there",
     "not measured: the page compares at 1.01325 bar; the correction's range comes from dry "
     "air at 1.5 to 10 bar (Lemmon et al. 2000)"},
};

constexpr bool InOrder() {
  for (int i = 0; i < kStatusCount; ++i)
    if (static_cast<int>(kStatuses[i].status) != i) return false;
  for (int i = 0; i < kNoteCount; ++i)
    if (static_cast<int>(kNotes[i].note) != i) return false;
  return true;
}
static_assert(InOrder(), "the tables follow the order of their enumerations");

}  // namespace

const char* ReasonText(Status status) { return kStatuses[static_cast<int>(status)].reason; }
const char* StatusKey(Status status) { return kStatuses[static_cast<int>(status)].key; }
const char* NoteText(Note note) { return kNotes[static_cast<int>(note)].text; }
const char* NoteKey(Note note) { return kNotes[static_cast<int>(note)].key; }
const char* NoteAccuracy(Note note) { return kNotes[static_cast<int>(note)].accuracy; }

}  // namespace humidgas
