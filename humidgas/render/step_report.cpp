/*
 * Renders the result of one process step as text or JSON. ProcessText sets the state table, the
 * balance, the apparatus lines, the target and the notes one below the other, each built by a
 * helper that only reads the result and returns a string. Amounts arrive in the library's SI units
 * and are converted as they are written: ToShown makes the number and UnitText its unit, and both
 * must get the same Dimension and Units or the two disagree. ProcessJson shares none of these
 * helpers; it goes through the step's record instead.
 */
#include "humidgas/render/step_report.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "humidgas/process/targets.h"
#include "humidgas/record/record.h"
#include "humidgas/render/inputs.h"
#include "humidgas/render/render.h"

namespace humidgas::render {
namespace {

using humidgas::Step;
using humidgas::StepResult;
using humidgas::Stream;

constexpr Dimension kTemperature = Dimension::kTemperature;
constexpr Dimension kHumidity = Dimension::kAbsoluteHumidity;
// Plain kEnthalpy, not kGasEnthalpy: ToShown moves only the latter to the datum of the IP tables.
// Duties and the supply's enthalpy therefore convert by the factor alone, 2326 J/kg to 1 Btu/lb
// under either datum.
constexpr Dimension kEnthalpy = Dimension::kEnthalpy;

// Duties per kg in kJ (SI) or Btu/lb (IP), whatever --kj says.
Units DutyUnits(Units u) {
  // With kj set, 45000 J/kg is shown as 45 kJ/kg. The copy is changed, so the caller's units still
  // decide how the state table shows its enthalpies.
  if (!u.ip()) u.kj = true;
  return u;
}

bool HasCondensate(Step step) {
  // These steps get a condensate row and a row for its enthalpy, even where the amount is zero.
  // Saturation takes liquid up instead and has its own rows in BalanceText.
  return step == Step::kCool || step == Step::kCompress || step == Step::kMix;
}

// What a humidifier takes up, named as water's steam and water or as a
// solvent's vapour and liquid.
const char* SupplyName(const StepResult& r) {
  // Reads r.supply without a check, so call it only when the step has a supply.
  const bool water = r.outlet.gas().vapour().water;
  if (r.supply->kind == humidgas::Supply::Kind::kVapour) return water ? "steam" : "vapour supplied";
  return water ? "water" : "liquid supplied";
}

// The flows of the streams as rows beside their states, when they have them.
std::vector<ExtraRow> FlowRows(const std::vector<const Stream*>& streams) {
  // The first stream decides for all: if it has no flow, the table gets no flow rows, whatever the
  // later streams carry. The list must not be empty; StatesText always puts the outlet in it.
  if (!streams.front()->has_flow()) return {};
  ExtraRow dry{"flow of dry carrier", "kg/h", Dimension::kMassFlow, {}};
  ExtraRow actual{"flow of moist gas", "m³/h", Dimension::kVolumeFlow, {}};
  // With kNone neither number nor unit is converted, so the normal flow stays in Nm³/h in IP
  // output too, while the two rows above turn into lb/h and ft³/min.
  ExtraRow normal{"flow of dry carrier, normal", "Nm³/h", Dimension::kNone, {}};
  for (const Stream* s : streams) {
    // A stream without a flow still adds an empty value to each row; values are matched to columns
    // by position, and a skipped one would shift the later streams to the left.
    if (!s->has_flow()) {
      for (ExtraRow* row : {&dry, &actual, &normal})
        row->values.push_back(humidgas::Value::None(humidgas::Status::kNotAvailable));
      continue;
    }
    const humidgas::Flows& f = *s->flows();
    dry.values.push_back(humidgas::Value::Of(f.dry_mass_kg_per_h));
    actual.values.push_back(f.actual_m3_per_h);
    normal.values.push_back(humidgas::Value::Of(f.normal_dry_Nm3_per_h));
  }
  return {dry, actual, normal};
}

// The inlets and the outlet, a column each.
std::vector<StateColumn> StateColumns(const StepResult& r, Units u) {
  // Inlets in their order, then the outlet. StatesText lists its streams in the same order, so
  // that value k of a flow row belongs to column k; change both together. Two inlets are headed
  // "inlet 1" and "inlet 2", a single one just "inlet".
  std::vector<StateColumn> states;
  for (std::size_t i = 0; i < r.inlets.size(); ++i)
    states.push_back({r.inlets.size() > 1 ? fmt::format("inlet {}", i + 1) : "inlet",
                      RowOf(r.inlets[i].state(), u)});
  states.push_back({"outlet", RowOf(r.outlet.state(), u)});
  return states;
}

std::string StatesText(const StepResult& r, Units u, bool verbose,
                       const std::vector<StateColumn>& states) {
  // The outlet's gas heads the table and is used for every column, the inlets' too.
  const humidgas::Gas& gas = r.outlet.gas();
  std::string out = fmt::format("{}: {} in {}", humidgas::StepName(r.step), gas.vapour().name,
                                gas.carrier().name);
  if (verbose) out += ", answered by " + gas.LegacyDescription();
  out += "\n\n";
  // Pointers into r, which outlives this call; no stream is copied.
  std::vector<const Stream*> streams;
  for (const Stream& s : r.inlets) streams.push_back(&s);
  streams.push_back(&r.outlet);
  return out + TextStates(gas, u, states, FlowRows(streams)) + "\n";
}

// The balance: a row per amount, per kg of dry carrier and, with flows, per hour.
std::string BalanceText(const StepResult& r, Units u) {
  // Only the enthalpy rows use du; the vapour and condensate rows keep u.
  const Units du = DutyUnits(u);
  const bool hourly = r.dry_mass_kg_per_h.has_value();
  std::vector<std::vector<std::string>> rows;
  // label, per kg and its unit, per hour and its unit.
  const auto line = [&](const char* label, Dimension d, Units per_kg_units, double per_kg,
                        const char* si_unit, Dimension hd, const std::optional<double>& per_h,
                        const char* si_hourly_unit) {
    // The empty first cell has no width, but the two spaces after it indent the row under the
    // heading.
    std::vector<std::string> row = {"", label, TextNumber(ToShown(d, per_kg_units, per_kg)),
                                    UnitText(d, per_kg_units, si_unit)};
    // Without an hourly value the row ends after its fourth cell, so a step without flows has no
    // hourly columns.
    if (hourly && per_h)
      row.insert(row.end(), {TextNumber(ToShown(hd, u, *per_h)), UnitText(hd, u, si_hourly_unit)});
    rows.push_back(std::move(row));
  };
  const Dimension x = kHumidity, e = kEnthalpy, m = Dimension::kMassFlow, w = Dimension::kPower;
  // The carrier's per-kg cells stay empty because it is itself the basis of that column.
  if (hourly)
    rows.push_back({"", "dry carrier", "", "", TextNumber(ToShown(m, u, *r.dry_mass_kg_per_h)),
                    UnitText(m, u, "kg/h")});
  line("vapour in", x, u, r.vapour_in_g_per_kg, "g/kg", m, r.vapour_in_kg_per_h, "kg/h");
  line("vapour out", x, u, r.vapour_out_g_per_kg, "g/kg", m, r.vapour_out_kg_per_h, "kg/h");
  if (HasCondensate(r.step))
    line(r.step == Step::kMix ? "condensate (fog)" : "condensate", x, u, r.condensate_g_per_kg,
         "g/kg", m, r.condensate_kg_per_h, "kg/h");
  if (r.step == Step::kSaturate)
    line("evaporated", x, u, r.evaporated_g_per_kg, "g/kg", m, r.evaporated_kg_per_h, "kg/h");
  if (r.supply && r.step == Step::kHumidify)
    line(SupplyName(r), x, u, r.supply_g_per_kg, "g/kg", m, r.supply_kg_per_h, "kg/h");
  if (r.recovery_percent) rows.push_back({"", "recovery", TextNumber(*r.recovery_percent), "%"});
  // A duty that rests on a latent heat far from its reference is not given;
  // an adiabatic step's total stays its 0.
  const bool adiabatic = r.step == Step::kMix || r.step == Step::kSaturate;
  const auto duty_line = [&](const char* label, double per_kg, const std::optional<double>& per_h,
                             bool total) {
    // For a mix whose status is not kOk, "duty" is still printed as a number while the latent and
    // sensible rows read "not available"; for a cooling step all three do.
    if (r.duty_status == humidgas::Status::kOk || (total && adiabatic))
      line(label, e, du, per_kg, "J/kg", w, per_h, "kW");
    else
      rows.push_back({"", label, "not available", ""});  // the latent-heat note says why
  };
  duty_line("duty", r.duty_J_per_kg, r.duty_kW, true);
  duty_line("latent duty", r.latent_duty_J_per_kg, r.latent_duty_kW, false);
  duty_line("sensible duty", r.sensible_duty_J_per_kg, r.sensible_duty_kW, false);
  // The liquid's enthalpy and the shaft work go straight to line, so they are printed whatever
  // duty_status says.
  if (HasCondensate(r.step) || r.step == Step::kSaturate)
    line(r.step == Step::kSaturate ? "liquid's enthalpy" : "condensate's enthalpy", e, du,
         r.liquid_duty_J_per_kg, "J/kg", w, r.liquid_duty_kW, "kW");
  if (r.step == Step::kCompress)
    line("shaft work", e, du, r.work_J_per_kg, "J/kg", w, r.work_kW, "kW");
  // The heading says what a positive duty means for this step, and names the per-kg basis when
  // there is no hourly column.
  std::string out =
      fmt::format("balance of {} (duty: {}{}):\n", humidgas::StepName(r.step),
                  r.step == Step::kHumidify   ? "the enthalpy the supply brings"
                  : r.step == Step::kCompress ? "heat added to the gas, the shaft work apart"
                                              : "heat added to the gas",
                  hourly ? "" : "; per kg of dry carrier, without a flow");
  return out + TextColumns(rows, {Align::kLeft, Align::kLeft, Align::kRight, Align::kLeft,
                                  Align::kRight, Align::kLeft});
}

std::string Temperature(double t_C, Units u) {
  return fmt::format("{} {}", TextNumber(ToShown(kTemperature, u, t_C)),
                     UnitText(kTemperature, u, "°C"));
}

// A coil's, a compressor's and a supply's own figures, a line each.
std::string ApparatusText(const StepResult& r, Units u) {
  std::string out;
  // The bypass factor and the sensible heat ratio are extras of this line: without an apparatus
  // dew point neither is shown.
  if (r.apparatus_dew_point_C) {
    out += "coil: apparatus dew point " + Temperature(*r.apparatus_dew_point_C, u);
    if (r.bypass_factor) out += fmt::format(", bypass factor {}", TextNumber(*r.bypass_factor));
    if (r.sensible_heat_ratio)
      out += fmt::format(", sensible heat ratio {}", TextNumber(*r.sensible_heat_ratio));
    out += "\n";
  }
  // The sentence quotes both figures, so it needs both.
  if (r.discharge_t_C && r.efficiency)
    out += fmt::format(
        "compressor: isentropic efficiency {}, discharge {}, then an aftercooler "
        "to the outlet\n",
        TextNumber(*r.efficiency), Temperature(*r.discharge_t_C, u));
  if (r.supply) {
    const Units du = DutyUnits(u);
    // Only a vapour supply states its pressure; a liquid is described by its temperature and
    // enthalpy.
    const bool vapour = r.supply->kind == humidgas::Supply::Kind::kVapour;
    const Dimension bar = Dimension::kPressureBar;
    out +=
        fmt::format("{}: {}{}, with an enthalpy of {} {}\n", SupplyName(r),
                    vapour ? fmt::format("at {} {}, ", TextNumber(ToShown(bar, u, r.supply->p_bar)),
                                         UnitText(bar, u, "bar"))
                           : std::string(),
                    Temperature(r.supply_t_C, u),
                    TextNumber(ToShown(kEnthalpy, du, r.supply_enthalpy_J_per_kg)),
                    UnitText(kEnthalpy, du, "J/kg"));
  }
  return out;
}

// The target asked and the one reached, in its row's label and unit.
std::string TargetText(const humidgas::StepTarget& t, const Stream& outlet, Units u) {
  // A name that FindStepTarget does not know gives null: the name then serves as label, and the
  // numbers are shown unconverted and without a unit.
  const humidgas::StepTargetInfo* info = humidgas::FindStepTarget(t.name);
  const Dimension d = info ? info->unit_type : Dimension::kNone;
  const std::string unit = !info                   ? ""
                           : d == Dimension::kNone ? info->unit
                                                   : UnitText(d, u, info->unit);
  // Six significant digits, for the value reached and for an asked value that has a dimension.
  // Only a dimensionless one is echoed with up to ten, below.
  const auto shown = [&](double v) { return TextNumber(ToShown(d, u, v)); };
  // A searched temperature meets its target on one side; a humidifier's
  // outlet holds its target as an input.
  const char* side = t.tolerance_K == 0 ? "" : info && info->at_least ? " at least" : " at most";
  // The target as asked, to the digits it was given (99.9999999 %, not 100).
  const std::string asked =
      d == Dimension::kNone ? fmt::format("{:.10g}", t.asked) : shown(t.asked);
  std::string out = fmt::format("target: {}{} {} {}; reached {} {} at an outlet of {}",
                                info ? info->label : t.name, side, asked, unit, shown(t.reached),
                                unit, Temperature(outlet.t(), u));
  // The tolerance stays in kelvin in IP output as well.
  if (t.tolerance_K > 0) out += fmt::format(" (the temperature found to {:g} K)", t.tolerance_K);
  return out + "\n";
}

}  // namespace

// The humidity value is converted by the unit type of its own input. The members not listed keep
// their defaults, so all three inputs count as given and there is neither a solve nor a refusal.
Row RowOf(const humidgas::State& state, Units u) {
  const humidgas::Conditions& c = state.conditions;
  return {state, ToShown(kTemperature, u, c.t), ToShown(Dimension::kPressureBar, u, c.p),
          ToShown(Info(c.input).unit_type, u, c.value), c.input};
}

nlohmann::ordered_json ProcessJson(const StepResult& r, Units u) {
  // RecordOf takes no units; the record is put into u by Shown before it becomes JSON.
  return JsonOf(Shown(humidgas::RecordOf(r), u));
}

std::string ProcessText(const StepResult& r, Units u, bool verbose) {
  // Built once and used for both the table and the notes, so a note names a state exactly as its
  // column is headed.
  const std::vector<StateColumn> states = StateColumns(r, u);
  std::string out = StatesText(r, u, verbose, states) + BalanceText(r, u) + ApparatusText(r, u);
  if (r.target) out += TargetText(*r.target, r.outlet, u);
  const std::string state_notes = TextStatesNotes(r.outlet.gas(), u, states);
  // One blank line sets off the notes of both kinds, and none is written when there are no notes.
  // The states' notes come first, then the step's.
  if (!r.notes.empty() || !state_notes.empty()) out += "\n" + state_notes;
  for (humidgas::ProcessNote n : r.notes)
    out += fmt::format("note: {}\n", humidgas::ProcessNoteSentence(n, r));
  return out;
}

}  // namespace humidgas::render
