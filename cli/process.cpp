#include "cli/process.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#include "cli/commands.h"
#include "humidgas/chart/chart_render.h"
#include "humidgas/internal/text.h"
#include "humidgas/units/render.h"

namespace humidgas::cli {
namespace {

using Json = nlohmann::ordered_json;
using humidgas::Flow;
using humidgas::FlowUnit;
using humidgas::Step;
using humidgas::StepResult;
using humidgas::Stream;

constexpr double kPound = 0.45359237;  // kg (international pound)
constexpr double kFoot = 0.3048;       // m

// The units a flow is read in, each with its factor to the library's unit.
struct FlowSpelling {
  const char* text;
  FlowUnit unit;
  double to_library;
};
const FlowSpelling kFlowSpellings[] = {
    {"kg/h", FlowUnit::kDryMassKgPerH, 1},
    {"lb/h", FlowUnit::kDryMassKgPerH, kPound},
    {"m3/h", FlowUnit::kActualM3PerH, 1},
    {"m³/h", FlowUnit::kActualM3PerH, 1},
    {"ft3/min", FlowUnit::kActualM3PerH, kFoot * kFoot * kFoot * 60},
    {"ft³/min", FlowUnit::kActualM3PerH, kFoot * kFoot * kFoot * 60},
    {"Nm3/h", FlowUnit::kNormalDryNm3PerH, 1},
    {"Nm³/h", FlowUnit::kNormalDryNm3PerH, 1},
};
constexpr const char* kFlowAccepted =
    "a number and its unit: kg/h or lb/h of dry carrier, m3/h or ft3/min of moist gas at the "
    "stream's state, Nm3/h of dry carrier at 0 °C and 1.01325 bar (for example 1000kg/h)";

using humidgas::internal::Lower;

// Duties per kg in kJ (SI) or Btu/lb (IP), whatever --kj says.
Units DutyUnits(Units u) {
  if (!u.ip()) u.kj = true;
  return u;
}

bool HasCondensate(Step step) {
  return step == Step::kCool || step == Step::kCompress || step == Step::kMix;
}

// "1000 kg/h dry carrier, 850.2 m³/h, 776.4 Nm³/h".
std::string FlowsText(const humidgas::Flows& f, Units u) {
  const auto shown = [&](Dimension d, double v, const char* si_unit) {
    return fmt::format("{} {}", TextNumber(ToShown(d, u, v)), UnitText(d, u, si_unit));
  };
  return fmt::format(
      "flow: {} dry carrier, {} moist gas, {} Nm³/h dry carrier",
      shown(Dimension::kMassFlow, f.dry_mass_kg_per_h, "kg/h"),
      f.actual_m3_per_h.ok() ? shown(Dimension::kVolumeFlow, f.actual_m3_per_h.value, "m³/h")
                             : std::string(humidgas::ReasonText(f.actual_m3_per_h.status)),
      TextNumber(f.normal_dry_Nm3_per_h));
}

std::string StreamText(const std::string& name, const Stream& s, Units u) {
  Report report{&s.gas(), u, {RowOf(s.state(), u)}};
  std::string out = name + ": " + FormatState(report, Format::kText);
  if (s.has_flow()) out += "\n" + FlowsText(*s.flows(), u) + "\n";
  return out;
}

[[noreturn]] void Refuse(const std::string& what, const std::invalid_argument& e) {
  throw InputError(what.empty() ? std::string(e.what()) : what + ": " + e.what());
}

Stream MakeStream(const humidgas::Gas& gas, const StreamInput& in, Units u,
                  const std::string& name) {
  humidgas::Conditions c;
  c.t = FromShown(Dimension::kTemperature, u, in.t);
  c.p = FromShown(Dimension::kPressureBar, u, in.p);
  c.input = ToApi(in.humidity);
  c.value = FromShown(Info(in.humidity).dimension, u, in.value);
  try {
    return Stream::At(gas, c, in.flow);
  } catch (const std::invalid_argument& e) {
    Refuse(name, e);
  }
}

// The step itself, the library's refusals as InputError.
StepResult RunStep(const humidgas::Gas& gas, const ProcessRequest& r) {
  const Units u = r.units;
  if (r.inlets.empty()) throw InputError(fmt::format("{}: no inlet stream", StepName(r.step)));
  try {
    switch (r.step) {
      case Step::kMix: {
        std::vector<Stream> streams;
        for (std::size_t i = 0; i < r.inlets.size(); ++i)
          streams.push_back(MakeStream(gas, r.inlets[i], u, fmt::format("mix: stream {}", i + 1)));
        return humidgas::Mix(streams);
      }
      case Step::kHeat:
      case Step::kCool:
      case Step::kSaturate:
      case Step::kCompress:
        break;
    }
    const Stream inlet =
        MakeStream(gas, r.inlets.front(), u, fmt::format("{}: inlet", StepName(r.step)));
    switch (r.step) {
      case Step::kHeat:
        return humidgas::Heat(inlet, FromShown(Dimension::kTemperature, u, r.target));
      case Step::kCool:
        return humidgas::Cool(inlet, FromShown(Dimension::kTemperature, u, r.target));
      case Step::kSaturate:
        if (r.to_rh) return humidgas::SaturateToRelativeHumidity(inlet, r.target);
        return humidgas::SaturateToTemperature(inlet,
                                               FromShown(Dimension::kTemperature, u, r.target));
      case Step::kCompress:
        return humidgas::Compress(inlet, FromShown(Dimension::kPressureBar, u, r.target));
      case Step::kMix:
        break;
    }
  } catch (const std::invalid_argument& e) {
    Refuse("", e);
  }
  throw InputError("unknown process step");
}

// ---- the commands ----

// The inputs of a state-like command, defaults as state's.
StreamInput ReadInlet(const StateOptions& o, Units u) {
  const Input humidity = ChosenHumidity(o);
  StreamInput in;
  const humidgas::Conditions defaults;
  in.t = ToShown(Dimension::kTemperature, u, defaults.t);
  in.p = ToShown(Dimension::kPressureBar, u, defaults.p);
  in.humidity = humidity;
  in.value = defaults.value;
  if (o.given(Input::kT)) in.t = ParseNumber(o.text(Input::kT), Input::kT, u);
  if (o.given(Input::kP)) in.p = ParseNumber(o.text(Input::kP), Input::kP, u);
  if (o.given(humidity)) in.value = ParseNumber(o.text(humidity), humidity, u);
  return in;
}

Format ProcessFormat(const std::string& text) {
  const Format f = ParseFormat(text);
  if (f == Format::kCsv)
    throw InputError("--format: a process step prints text or json; give --format text or json");
  return f;
}

std::string Print(const StepResult& r, Units u, Format f) {
  if (f == Format::kJson) return ProcessJson(r, u).dump(2) + "\n";
  return ProcessText(r, u);
}

void AddChartOption(CLI::App& app, std::string& path) {
  app.add_option("--chart", path,
                 "also draw the process on a psychrometric chart in FILE, as SVG, PNG or PDF by "
                 "its ending (.svg, .png, .pdf); the chart widens to hold every state")
      ->type_name("FILE");
}

// The step's output, after its chart is written where --chart asked.
std::string Finish(const StepResult& r, Units u, Format f, const CLI::Option* chart,
                   const std::string& chart_path) {
  if (chart->count() > 0) {
    if (chart_path.empty() || chart_path == "-")
      throw InputError("--chart: give a file to write the chart to (standard output carries "
                       "the step itself)");
    WriteFile(chart_path,
              humidgas::chart::ProcessChart(r, chart_path, u.ip() ? "ip" : "si"));
  }
  return Print(r, u, f);
}

// heat, cool, saturate and compress: one inlet given as state's, and the
// outlet's target.
class OneInletCommand : public Command {
 public:
  explicit OneInletCommand(Step step) : step_(step) {}
  const char* name() const override { return humidgas::StepName(step_); }
  const char* summary() const override {
    switch (step_) {
      case Step::kHeat:
        return "heating a stream to --to: outlet, duty (per kg of dry carrier, and kW with --flow)";
      case Step::kCool:
        return "cooling a stream to --to, condensing below the dew point: outlet, condensate, "
               "recovery, duty";
      case Step::kSaturate:
        return "adiabatic saturation (an evaporative cooler, a dryer) to --to or --to-rh: "
               "outlet, vapour picked up";
      case Step::kCompress:
        return "compression or expansion to --to-p at the inlet temperature: outlet, condensate";
      case Step::kMix:
        break;
    }
    return "";
  }
  void Define(CLI::App& app) override {
    AddStateOptions(app, options_, false);
    flow_ = app.add_option("--flow", flow_text_,
                           "flow of the inlet: kg/h (or lb/h) of dry carrier, m3/h (or ft3/min) "
                           "of moist gas, Nm3/h of dry carrier, for example 1000kg/h; without "
                           "it results are per kg of dry carrier")
                ->type_name("FLOW");
    if (step_ == Step::kCompress) {
      to_ = app.add_option("--to-p", to_text_,
                           "outlet total pressure, bar (psia with --units ip), above 0")
                ->type_name("NUMBER");
    } else {
      to_ = app.add_option("--to", to_text_, "outlet temperature, °C (°F with --units ip)")
                ->type_name("NUMBER");
    }
    if (step_ == Step::kSaturate)
      to_rh_ = app.add_option("--to-rh", to_rh_text_,
                              "outlet relative humidity, %, from the inlet's up to 100")
                   ->type_name("NUMBER");
    AddChartOption(app, chart_path_);
    chart_ = app.get_option("--chart");
  }
  std::string Run() override {
    const Format format = ProcessFormat(options_.format);
    ProcessRequest request;
    request.step = step_;
    request.units = ParseUnits(options_.units, options_.kj);
    const Units u = request.units;
    const humidgas::Gas gas = MakeGas(options_.gas, options_.vapour);
    StreamInput inlet = ReadInlet(options_, u);
    if (flow_->count() > 0) inlet.flow = ParseFlow(flow_text_, "--flow");
    request.inlets.push_back(inlet);
    const bool to = to_->count() > 0, to_rh = to_rh_ && to_rh_->count() > 0;
    if (step_ == Step::kSaturate && to == to_rh)
      throw InputError(
          "saturate takes one outlet: --to T (a temperature) or --to-rh RH (a relative humidity)");
    if (!to && !to_rh)
      throw InputError(fmt::format("{} needs {}", name(),
                                   step_ == Step::kCompress
                                       ? "--to-p P, the outlet total pressure"
                                       : "--to T, the outlet temperature"));
    if (to_rh) {
      request.to_rh = true;
      request.target = ParseNumber(to_rh_text_, Input::kRh, u);
    } else {
      const Input in = step_ == Step::kCompress ? Input::kP : Input::kT;
      const Parsed parsed = TryParseNumber(to_text_, in, u);
      if (!parsed.ok())
        throw InputError(fmt::format("{}: {}; give {}", to_->get_name(false, true),
                                     parsed.problem, Accepted(in, u)));
      request.target = parsed.value;
    }
    return Finish(RunProcess(gas, request), u, format, chart_, chart_path_);
  }

 private:
  Step step_;
  StateOptions options_;
  std::string flow_text_, to_text_, to_rh_text_, chart_path_;
  CLI::Option *flow_ = nullptr, *to_ = nullptr, *to_rh_ = nullptr, *chart_ = nullptr;
};

class MixCommand : public Command {
 public:
  const char* name() const override { return "mix"; }
  const char* summary() const override {
    return "adiabatic mixing of two or more streams, each with a flow: outlet, fog";
  }
  void Define(CLI::App& app) override {
    AddSubstanceOptions(app, gas_, vapour_);
    p_ = app.add_option("-p,--pressure", p_text_,
                        "total pressure of the streams, bar (psia with --units ip), above 0 "
                        "(default 1.01325 bar)")
             ->type_name("NUMBER");
    app.add_option("--stream", streams_,
                   "a stream T,RH,flow=FLOW or T,INPUT=VALUE,flow=FLOW with any humidity input "
                   "(35,rh=40,flow=1000kg/h  20,x=8,flow=500Nm3/h), optionally p=P; "
                   "repeatable, mixed in the order given")
        ->type_name("STREAM")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    AddFormatOption(app, format_);
    AddUnitsOption(app, units_);
    app.add_flag("--kj", kj_, "enthalpies per kg in kJ (SI only)");
    AddChartOption(app, chart_path_);
    chart_ = app.get_option("--chart");
  }
  std::string Run() override {
    const Format format = ProcessFormat(format_);
    ProcessRequest request;
    request.step = Step::kMix;
    request.units = ParseUnits(units_, kj_);
    const Units u = request.units;
    const humidgas::Gas gas = MakeGas(gas_, vapour_);
    double p = ToShown(Dimension::kPressureBar, u, humidgas::kStandardPressure);
    if (p_->count() > 0) p = ParseNumber(p_text_, Input::kP, u);
    if (streams_.size() < 2)
      throw InputError(
          "mix needs two streams or more; give --stream T,RH,flow=FLOW for each, for example "
          "--stream 35,40,flow=1000kg/h --stream 20,50,flow=2000kg/h");
    for (const std::string& s : streams_) request.inlets.push_back(ParseStream(s, u, p));
    return Finish(RunProcess(gas, request), u, format, chart_, chart_path_);
  }

 private:
  std::string gas_ = "air", vapour_ = "water", format_ = "text", units_ = "si", p_text_,
              chart_path_;
  CLI::Option *p_ = nullptr, *chart_ = nullptr;
  std::vector<std::string> streams_;
  bool kj_ = false;
};

}  // namespace

Flow ParseFlow(std::string_view text, const char* option) {
  const auto refuse = [&](const std::string& problem) {
    throw InputError(
        fmt::format("{}: \"{}\" {}; give {}", option, Echo(text), problem, kFlowAccepted));
  };
  // The longest spelling the text ends with ("Nm3/h" before "m3/h").
  const FlowSpelling* spelling = nullptr;
  std::size_t split = text.size();
  const std::string lower = Lower(text);
  for (const FlowSpelling& f : kFlowSpellings) {
    const std::string unit = Lower(f.text);
    if (lower.size() >= unit.size() &&
        lower.compare(lower.size() - unit.size(), unit.size(), unit) == 0 &&
        (!spelling || unit.size() > std::string_view(spelling->text).size())) {
      spelling = &f;
      split = text.size() - unit.size();
    }
  }
  if (!spelling) {
    std::size_t digits = text.size();
    while (digits > 0 && !(text[digits - 1] >= '0' && text[digits - 1] <= '9')) --digits;
    refuse(digits == text.size() ? std::string("has no unit")
                                 : fmt::format("has an unknown unit (\"{}\")",
                                               Echo(text.substr(digits))));
  }
  std::string_view number = text.substr(0, split);
  while (!number.empty() && number.back() == ' ') number.remove_suffix(1);
  // Any finite number: the library judges the sign.
  const Parsed parsed = TryParseNumber(number, Input::kH);
  if (!parsed.ok()) refuse(fmt::format("has no valid number ({})", parsed.problem));
  return {parsed.value * spelling->to_library, spelling->unit};
}

StreamInput ParseStream(std::string_view text, Units u, double default_p) {
  const auto refuse = [&](const std::string& problem) {
    throw InputError(fmt::format(
        "--stream: \"{}\" {}; give T,RH,flow=FLOW or T,INPUT=VALUE,flow=FLOW (a dry-bulb "
        "temperature in {}, one humidity input, a flow such as 1000kg/h; optionally p=P in {}), "
        "for example --stream 35,rh=40,flow=1000kg/h",
        Echo(text), problem, InputUnit(Input::kT, u), InputUnit(Input::kP, u)));
  };
  const auto number = [&](std::string_view part, Input in) {
    const Parsed parsed = TryParseNumber(part, in, u);
    if (!parsed.ok())
      refuse(fmt::format("has no valid {} ({})",
                         IsHumidity(in) ? humidgas::Info(ToApi(in)).label : Info(in).what,
                         parsed.problem));
    return parsed.value;
  };
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const auto comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (parts.size() < 2) refuse("is not a stream");
  StreamInput s;
  s.t = number(parts[0], Input::kT);
  s.p = default_p;
  bool humidity = false, p = false;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    std::string_view part = parts[i];
    const auto equals = part.find('=');
    const std::string key =
        equals == std::string_view::npos ? (i == 1 ? "rh" : "") : Lower(part.substr(0, equals));
    const std::string_view value =
        equals == std::string_view::npos ? part : part.substr(equals + 1);
    if (key == "flow") {
      if (s.flow) refuse("gives flow twice");
      s.flow = ParseFlow(value, "--stream flow");
      continue;
    }
    if (key == "p") {
      if (p) refuse("gives p twice");
      p = true;
      s.p = number(value, Input::kP);
      continue;
    }
    const std::optional<humidgas::Input> named = humidgas::FindInput(key);
    if (!named) refuse(fmt::format("names no humidity input, flow or p (\"{}\")", Echo(part)));
    if (humidity) refuse("gives more than one humidity input");
    humidity = true;
    s.humidity = FromApi(*named);
    s.value = number(value, s.humidity);
  }
  if (!humidity) refuse("has no humidity input");
  return s;
}

humidgas::StepResult RunProcess(const humidgas::Gas& gas, const ProcessRequest& r) {
  return RunStep(gas, r);
}

Row RowOf(const humidgas::State& state, Units u) {
  const humidgas::Conditions& c = state.conditions;
  const Input humidity = FromApi(c.input);
  return {state, ToShown(Dimension::kTemperature, u, c.t),
          ToShown(Dimension::kPressureBar, u, c.p),
          ToShown(Info(humidity).dimension, u, c.value), humidity};
}

nlohmann::ordered_json ProcessJson(const StepResult& r, Units u) {
  return humidgas::units::JsonOf(humidgas::units::Shown(humidgas::RecordOf(r), u));
}

nlohmann::ordered_json ProcessJson(const humidgas::Gas& gas, const ProcessRequest& request) {
  return ProcessJson(RunProcess(gas, request), request.units);
}

std::string ProcessText(const StepResult& r, Units u) {
  std::string out;
  if (r.step == Step::kMix) {
    for (std::size_t i = 0; i < r.inlets.size(); ++i)
      out += StreamText(fmt::format("inlet {}", i + 1), r.inlets[i], u) + "\n";
  } else {
    out += StreamText("inlet", r.inlets.front(), u) + "\n";
  }
  out += StreamText("outlet", r.outlet, u) + "\n";

  const Units du = DutyUnits(u);
  const bool hourly = r.dry_mass_kg_per_h.has_value();
  std::vector<std::vector<std::string>> rows;
  // label, per kg and its unit, per hour and its unit.
  const auto line = [&](const char* label, Dimension d, Units per_kg_units, double per_kg,
                        const char* si_unit, Dimension hd, const std::optional<double>& per_h,
                        const char* si_hourly_unit) {
    std::vector<std::string> row = {"", label, TextNumber(ToShown(d, per_kg_units, per_kg)),
                                    UnitText(d, per_kg_units, si_unit)};
    if (hourly && per_h)
      row.insert(row.end(), {TextNumber(ToShown(hd, u, *per_h)), UnitText(hd, u, si_hourly_unit)});
    rows.push_back(std::move(row));
  };
  const Dimension x = Dimension::kAbsoluteHumidity, e = Dimension::kEnthalpy,
                  m = Dimension::kMassFlow, w = Dimension::kPower;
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
  if (r.recovery_percent)
    rows.push_back({"", "recovery", TextNumber(*r.recovery_percent), "%"});
  line("duty", e, du, r.duty_J_per_kg, "J/kg", w, r.duty_kW, "kW");
  line("latent duty", e, du, r.latent_duty_J_per_kg, "J/kg", w, r.latent_duty_kW, "kW");
  line("sensible duty", e, du, r.sensible_duty_J_per_kg, "J/kg", w, r.sensible_duty_kW, "kW");
  out += fmt::format("balance of {} (duty: heat added to the gas{}):\n", humidgas::StepName(r.step),
                     hourly ? "" : "; per kg of dry carrier, without a flow");
  out += TextColumns(rows, {Align::kLeft, Align::kLeft, Align::kRight, Align::kLeft,
                            Align::kRight, Align::kLeft});
  if (!r.notes.empty()) out += "\n";
  for (humidgas::ProcessNote n : r.notes)
    out += fmt::format("note: {}\n", humidgas::ProcessNoteText(n));
  return out;
}

void AddProcessCommands(std::vector<std::unique_ptr<Command>>& commands) {
  commands.push_back(std::make_unique<OneInletCommand>(Step::kHeat));
  commands.push_back(std::make_unique<OneInletCommand>(Step::kCool));
  commands.push_back(std::make_unique<MixCommand>());
  commands.push_back(std::make_unique<OneInletCommand>(Step::kSaturate));
  commands.push_back(std::make_unique<OneInletCommand>(Step::kCompress));
}

}  // namespace humidgas::cli
