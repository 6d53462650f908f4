#include "cli/process.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#include "cli/commands.h"
#include "humidgas/chart/chart_render.h"
#include "humidgas/internal/text.h"
#include "humidgas/render/flows.h"
#include "humidgas/render/render.h"

namespace humidgas::cli {
namespace {

using Json = nlohmann::ordered_json;
using humidgas::Flow;
using humidgas::FlowUnit;
using humidgas::Step;
using humidgas::StepResult;
using humidgas::Stream;

using humidgas::internal::Lower;

// Duties per kg in kJ (SI) or Btu/lb (IP), whatever --kj says.
Units DutyUnits(Units u) {
  if (!u.ip()) u.kj = true;
  return u;
}

bool HasCondensate(Step step) {
  return step == Step::kCool || step == Step::kCompress || step == Step::kMix;
}

// The flows of the streams as rows beside their states, when they have them.
std::vector<ExtraRow> FlowRows(const std::vector<const Stream*>& streams) {
  if (!streams.front()->has_flow()) return {};
  ExtraRow dry{"flow of dry carrier", "kg/h", Dimension::kMassFlow, {}};
  ExtraRow actual{"flow of moist gas", "m³/h", Dimension::kVolumeFlow, {}};
  ExtraRow normal{"flow of dry carrier, normal", "Nm³/h", Dimension::kNone, {}};
  for (const Stream* s : streams) {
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
      case Step::kHumidify:
        break;
    }
    const Stream inlet =
        MakeStream(gas, r.inlets.front(), u, fmt::format("{}: inlet", StepName(r.step)));
    switch (r.step) {
      case Step::kHeat:
        if (r.to_rh) return humidgas::HeatToRelativeHumidity(inlet, r.target);
        return humidgas::Heat(inlet, FromShown(Dimension::kTemperature, u, r.target));
      case Step::kCool:
        if (r.cool_target) {
          const double value = *r.cool_target == humidgas::CoolTarget::kAbsoluteHumidity
                                   ? FromShown(Dimension::kAbsoluteHumidity, u, r.target)
                                   : r.target;
          return humidgas::CoolTo(inlet, *r.cool_target, value);
        }
        if (r.leaving_rh)
          return humidgas::CoolToState(inlet, FromShown(Dimension::kTemperature, u, r.target),
                                       *r.leaving_rh);
        return humidgas::Cool(inlet, FromShown(Dimension::kTemperature, u, r.target));
      case Step::kHumidify: {
        if (!r.supply) throw InputError("humidify needs --steam P or --water T");
        if (r.to_rh) return humidgas::HumidifyToRelativeHumidity(inlet, *r.supply, r.target);
        return humidgas::HumidifyToAbsoluteHumidity(
            inlet, *r.supply, FromShown(Dimension::kAbsoluteHumidity, u, r.target));
      }
      case Step::kSaturate:
        if (r.to_rh) return humidgas::SaturateToRelativeHumidity(inlet, r.target, r.water_C);
        return humidgas::SaturateToTemperature(
            inlet, FromShown(Dimension::kTemperature, u, r.target), r.water_C);
      case Step::kCompress: {
        std::optional<double> to;
        if (r.compress_to) to = FromShown(Dimension::kTemperature, u, *r.compress_to);
        return humidgas::Compress(inlet, FromShown(Dimension::kPressureBar, u, r.target),
                                  r.efficiency, to);
      }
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
  if (const std::optional<double> p = AltitudePressure(o, u)) in.p = *p;
  if (o.given(humidity)) in.value = ParseNumber(o.text(humidity), humidity, u);
  return in;
}

constexpr const char* kStepFormats = "text (default) or json";

Format ProcessFormat(const std::string& text) {
  const Format f = ParseFormat(text);
  if (f == Format::kCsv)
    throw InputError("--format: a process step prints text or json; give --format text or json");
  return f;
}

std::string Print(const StepResult& r, Units u, Format f, bool verbose) {
  if (f == Format::kJson) return ProcessJson(r, u).dump(2) + "\n";
  return ProcessText(r, u, verbose);
}

// Duties per hour in the unit --duty-unit names, if given.
void ReadDutyUnit(Units& u, const CLI::Option& option, const std::string& text) {
  if (option.count() > 0) u.duty = render::ParseDutyUnit(text, "--duty-unit");
}

CLI::Option* AddDutyUnitOption(CLI::App& app, std::string& text) {
  return app
      .add_option("--duty-unit", text,
                  "unit of the duties per hour, with a flow: " + render::DutyUnitsAccepted() +
                      " (TR: tons of refrigeration, 12000 Btu/h; default kW, or Btu/h with "
                      "--units ip)")
      ->type_name("UNIT");
}

void AddChartOption(CLI::App& app, std::string& path) {
  app.add_option("--chart", path,
                 "also draw the process on a psychrometric chart in FILE, as SVG, PNG or PDF by "
                 "its ending (.svg, .png, .pdf); the chart widens to hold every state")
      ->type_name("FILE");
}

// The step's output, after its chart is written where --chart asked.
std::string Finish(const StepResult& r, Units u, Format f, bool verbose, const CLI::Option* chart,
                   const std::string& chart_path) {
  if (chart->count() > 0) {
    if (chart_path.empty() || chart_path == "-")
      throw InputError("--chart: give a file to write the chart to (standard output carries "
                       "the step itself)");
    WriteFile(chart_path,
              humidgas::chart::ProcessChart(r, chart_path, u.ip() ? "ip" : "si",
                                            render::IpDatumName(u.ip_datum)));
  }
  return Print(r, u, f, verbose);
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
        return "heating a stream to --to or --to-rh: outlet, duty (per kg of dry carrier, and kW "
               "with --flow)";
      case Step::kCool:
        return "cooling a stream to --to (a coil's leaving state with --to-rh) or to a target "
               "(--to-x, --to-ppmv, --to-mg-Nm3, --to-lel, --recovery), condensing below the dew "
               "point: outlet, condensate, recovery, duty, the coil's SHR, ADP and bypass factor";
      case Step::kHumidify:
        return "a humidifier taking up --steam or a --water spray to --to-rh or --to-x: outlet, "
               "steam or water flow, duty";
      case Step::kSaturate:
        return "adiabatic saturation (an evaporative cooler, a dryer) to --to or --to-rh: "
               "outlet, vapour picked up";
      case Step::kCompress:
        return "compression or expansion to --to-p, isothermal at the inlet temperature or with "
               "--efficiency an adiabatic compressor and its aftercooler to --to: outlet, "
               "condensate";
      case Step::kMix:
        break;
    }
    return "";
  }
  void Define(CLI::App& app) override {
    AddStateOptions(app, options_, false, kStepFormats);
    AddAltitudeOption(app, options_);
    flow_ = app.add_option("--flow", flow_text_,
                           "flow of the inlet, " + render::FlowAccepted() +
                               "; without it results are per kg of dry carrier")
                ->type_name("FLOW");
    duty_ = AddDutyUnitOption(app, duty_text_);
    const std::vector<OutletOption> outlet = OutletOptions(step_);
    outlet_texts_.resize(outlet.size());
    for (std::size_t i = 0; i < outlet.size(); ++i)
      outlet_.push_back(app.add_option(outlet[i].option, outlet_texts_[i], outlet[i].help)
                            ->type_name(outlet[i].type_name));
    AddChartOption(app, chart_path_);
    chart_ = app.get_option("--chart");
  }
  std::string Text() override {
    const Format format = ProcessFormat(options_.format);
    ProcessRequest request;
    request.step = step_;
    request.units = ParseUnits(options_.units, options_.kj, options_.ip_datum);
    ReadDutyUnit(request.units, *duty_, duty_text_);
    const Units u = request.units;
    const humidgas::Gas gas = MakeGas(options_.gas, options_.vapour);
    CheckIpDatum(u, gas.carrier().name, gas.vapour().name);
    StreamInput inlet = ReadInlet(options_, u);
    if (flow_->count() > 0) inlet.flow = render::ParseFlow(flow_text_, "--flow");
    request.inlets.push_back(inlet);
    ReadOutlet(
        [&](const char* option) -> const std::string* {
          for (std::size_t i = 0; i < outlet_.size(); ++i)
            if (outlet_[i]->count() > 0 && outlet_[i]->check_name(option)) return &outlet_texts_[i];
          return nullptr;
        },
        request);
    return Finish(RunProcess(gas, request), u, format, options_.verbose, chart_, chart_path_);
  }

 private:
  Step step_;
  StateOptions options_;
  std::string flow_text_, chart_path_, duty_text_;
  std::vector<std::string> outlet_texts_;
  std::vector<CLI::Option*> outlet_;
  CLI::Option *flow_ = nullptr, *chart_ = nullptr, *duty_ = nullptr;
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
    AddFormatOption(app, format_, kStepFormats);
    AddUnitsOption(app, units_);
    AddIpDatumOption(app, ip_datum_);
    app.add_flag("--kj", kj_, "enthalpies per kg in kJ (SI only)");
    duty_ = AddDutyUnitOption(app, duty_text_);
    AddVerboseOption(app, verbose_);
    AddChartOption(app, chart_path_);
    chart_ = app.get_option("--chart");
  }
  std::string Text() override {
    const Format format = ProcessFormat(format_);
    ProcessRequest request;
    request.step = Step::kMix;
    request.units = ParseUnits(units_, kj_, ip_datum_);
    ReadDutyUnit(request.units, *duty_, duty_text_);
    const Units u = request.units;
    const humidgas::Gas gas = MakeGas(gas_, vapour_);
    CheckIpDatum(u, gas.carrier().name, gas.vapour().name);
    std::optional<double> p;
    if (p_->count() > 0) p = ParseNumber(p_text_, Input::kP, u);
    if (streams_.size() < 2)
      throw InputError(
          "mix needs two streams or more; give --stream T,RH,flow=FLOW for each, for example "
          "--stream 35,40,flow=1000kg/h --stream 20,50,flow=2000kg/h");
    request.inlets = ParseStreams(streams_, u, p);
    return Finish(RunProcess(gas, request), u, format, verbose_, chart_, chart_path_);
  }

 private:
  std::string gas_ = "air", vapour_ = "water", format_ = "text", units_ = "si", p_text_,
              chart_path_, duty_text_, ip_datum_ = "library";
  CLI::Option *p_ = nullptr, *chart_ = nullptr, *duty_ = nullptr;
  std::vector<std::string> streams_;
  bool kj_ = false, verbose_ = false;
};

}  // namespace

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
      refuse(fmt::format("has no valid {} ({})", Info(in).label, parsed.problem));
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
      s.flow = render::ParseFlow(value, "--stream flow");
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

std::vector<StreamInput> ParseStreams(const std::vector<std::string>& texts, Units u,
                                      std::optional<double> p) {
  // -p is the pressure of the streams without p=: with a p= in every stream
  // it would stand for nothing.
  if (p && std::all_of(texts.begin(), texts.end(), [&](const std::string& s) {
        return !std::isnan(ParseStream(s, u, std::nan("")).p);
      }))
    throw InputError("mix: -p gives the pressure of the streams without p=, and every stream "
                     "gives its own; give -p, or p= in the streams, not both");
  const double default_p =
      p.value_or(ToShown(Dimension::kPressureBar, u, humidgas::kStandardPressure));
  std::vector<StreamInput> out;
  for (const std::string& s : texts) out.push_back(ParseStream(s, u, default_p));
  return out;
}

namespace {

constexpr char kTo[] = "--to";
constexpr char kToRh[] = "--to-rh";
constexpr char kToX[] = "--to-x";
constexpr char kSteam[] = "--steam";
constexpr char kWater[] = "--water";
constexpr char kEfficiency[] = "--efficiency";

// The targets of cool besides its temperature, each with the input whose
// number it reads (its bound and, for x, its unit).
struct CoolTargetOption {
  const char* option;
  humidgas::CoolTarget target;
  Input reads_as;
  const char* help;
};
const CoolTargetOption kCoolTargets[] = {
    {kToX, humidgas::CoolTarget::kAbsoluteHumidity, Input::kX,
     "cool until the outlet holds at most this absolute humidity, g/kg (gr/lb with --units ip)"},
    {"--to-ppmv", humidgas::CoolTarget::kMoleFraction, Input::kPpmv,
     "cool until the outlet's vapour mole fraction is at most this, ppmv"},
    {"--to-mg-Nm3", humidgas::CoolTarget::kMassConcentrationNormalDry, Input::kPpmv,
     "cool until the outlet holds at most this vapour per normal m³ of dry carrier (0 °C, "
     "1.01325 bar), mg/Nm³"},
    {"--to-lel", humidgas::CoolTarget::kLelPercent, Input::kPpmv,
     "cool until the outlet's vapour is at most this share of its lower explosive limit, % LEL"},
    {"--recovery", humidgas::CoolTarget::kRecoveryPercent, Input::kPpmv,
     "cool until at least this % of the inlet's vapour has condensed, from 0 to below 100"},
};

constexpr const char* kSteamAccepted =
    "the steam's absolute pressure, saturated (1bar, 100kPa, 15psia; bar, or psia with --units "
    "ip, without a unit), or its pressure and temperature (3bar,150: °C, or °F with --units ip)";

// "1bar", "3bar,150", "15psia": the steam's pressure in bar and temperature in °C.
humidgas::Supply ParseSteam(const std::string& text, Units u) {
  const auto refuse = [&](const std::string& problem) {
    throw InputError(fmt::format("{}: \"{}\" {}; give {}", kSteam, Echo(text), problem,
                                 kSteamAccepted));
  };
  const auto comma = text.find(',');
  std::string p_text = text.substr(0, comma);
  double to_bar = FromShown(Dimension::kPressureBar, u, 1);
  const struct {
    const char* unit;
    double to_bar;
  } kUnits[] = {{"kpa", 0.01}, {"bar", 1}, {"psia", FromShown(Dimension::kPressureBar, Units{humidgas::render::UnitSystem::kIp}, 1)}};
  const std::string lower = humidgas::internal::Lower(p_text);
  for (const auto& k : kUnits) {
    const std::string unit = k.unit;
    if (lower.size() > unit.size() && lower.compare(lower.size() - unit.size(), unit.size(), unit) == 0) {
      p_text = p_text.substr(0, p_text.size() - unit.size());
      to_bar = k.to_bar;
      break;
    }
  }
  const Parsed p = TryParseNumber(p_text, Input::kP);
  if (!p.ok()) refuse(fmt::format("has no valid pressure ({})", p.problem));
  std::optional<double> t;
  if (comma != std::string::npos) {
    const Parsed parsed = TryParseNumber(text.substr(comma + 1), Input::kT, u);
    if (!parsed.ok()) refuse(fmt::format("has no valid temperature ({})", parsed.problem));
    t = FromShown(Dimension::kTemperature, u, parsed.value);
  }
  return humidgas::Supply::Vapour(p.value * to_bar, t);
}

}  // namespace

std::vector<OutletOption> OutletOptions(Step step) {
  switch (step) {
    case Step::kHeat:
      return {{kTo, "NUMBER", "outlet temperature, °C (°F with --units ip)"},
              {kToRh, "NUMBER", "heat until the relative humidity falls to this, %"}};
    case Step::kCool: {
      std::vector<OutletOption> out = {
          {kTo, "NUMBER", "outlet temperature, °C (°F with --units ip)"},
          {kToRh, "NUMBER",
           "with --to: a coil's leaving relative humidity, %, short of saturation; the step "
           "gives the apparatus dew point and bypass factor that produce it"}};
      for (const CoolTargetOption& c : kCoolTargets) out.push_back({c.option, "NUMBER", c.help});
      return out;
    }
    case Step::kSaturate:
      return {{kTo, "NUMBER", "outlet temperature, °C (°F with --units ip)"},
              {kToRh, "NUMBER", "outlet relative humidity, %, from the inlet's up to 100"},
              {kWater, "NUMBER",
               "the liquid taken up is at this temperature, °C (°F with --units ip); default: "
               "the outlet's"}};
    case Step::kCompress:
      return {{"--to-p", "NUMBER", "outlet total pressure, bar (psia with --units ip), above 0"},
              {kEfficiency, "NUMBER",
               "an adiabatic compressor of this isentropic efficiency, above 0 up to 1: its "
               "discharge temperature and work, then an aftercooler to --to; without it the "
               "compression is isothermal"},
              {kTo, "NUMBER",
               "the aftercooler's outlet temperature, °C (°F with --units ip); default: the "
               "inlet's"}};
    case Step::kHumidify:
      return {{kToRh, "NUMBER", "outlet relative humidity, %, from the inlet's up to 100"},
              {kToX, "NUMBER",
               "outlet absolute humidity, g/kg (gr/lb with --units ip), from the inlet's up"},
              {kSteam, "P[,T]",
               "inject steam (the gas's own vapour) at this absolute pressure, saturated "
               "(1bar), or at a pressure and temperature (3bar,150)"},
              {kWater, "NUMBER", "spray water (the vapour's liquid) at this temperature, °C (°F "
                                 "with --units ip)"}};
    case Step::kMix:
      break;
  }
  return {};
}

void ReadOutlet(const GivenText& given, ProcessRequest& r) {
  const Units u = r.units;
  const char* name = humidgas::StepName(r.step);
  const auto number = [&](const char* option, Input in) {
    const Parsed parsed = TryParseNumber(*given(option), in, u);
    if (!parsed.ok()) {
      const bool plain = in == Input::kPpmv;  // a target's bare number
      throw InputError(fmt::format("{}: {}; give {}", option, parsed.problem,
                                   plain ? std::string("a number from 0 up") : Accepted(in, u)));
    }
    return parsed.value;
  };
  const bool to = given(kTo) != nullptr, to_rh = given(kToRh) != nullptr;
  switch (r.step) {
    case Step::kCompress:
      if (given("--to-p") == nullptr)
        throw InputError("compress needs --to-p P, the outlet total pressure");
      r.target = number("--to-p", Input::kP);
      if (given(kEfficiency) != nullptr) r.efficiency = number(kEfficiency, Input::kPpmv);
      if (to) r.compress_to = number(kTo, Input::kT);
      return;
    case Step::kHeat:
    case Step::kSaturate:
      if (r.step == Step::kHeat && !to && !to_rh)
        throw InputError(fmt::format("{} needs --to T, the outlet temperature, or --to-rh RH, "
                                     "the outlet relative humidity",
                                     name));
      if (to == to_rh)
        throw InputError(fmt::format("{} takes one outlet: --to T (a temperature) or --to-rh RH "
                                     "(a relative humidity)",
                                     name));
      r.to_rh = to_rh;
      r.target = to_rh ? number(kToRh, Input::kRh) : number(kTo, Input::kT);
      if (r.step == Step::kSaturate && given(kWater) != nullptr)
        r.water_C = FromShown(Dimension::kTemperature, u, number(kWater, Input::kT));
      return;
    case Step::kCool: {
      const CoolTargetOption* chosen = nullptr;
      int targets = 0;
      for (const CoolTargetOption& c : kCoolTargets) {
        if (given(c.option) == nullptr) continue;
        ++targets;
        chosen = &c;
      }
      if (!to && !to_rh && targets == 0)
        throw InputError(
            "cool needs --to T, the outlet temperature, or one target: --to-x X, --to-ppmv N, "
            "--to-mg-Nm3 C, --to-lel L or --recovery R");
      if (targets > 1 || (targets == 1 && (to || to_rh)) || (!to && targets == 0))
        throw InputError(
            "cool takes one outlet: --to T (a temperature), --to T --to-rh RH (a coil's leaving "
            "state), or one target: --to-x X, --to-ppmv N, --to-mg-Nm3 C, --to-lel L or "
            "--recovery R");
      if (chosen) {
        r.cool_target = chosen->target;
        r.target = number(chosen->option, chosen->reads_as);
        return;
      }
      r.target = number(kTo, Input::kT);
      if (to_rh) r.leaving_rh = number(kToRh, Input::kRh);
      return;
    }
    case Step::kHumidify: {
      const bool to_x = given(kToX) != nullptr;
      if (to_rh == to_x)
        throw InputError("humidify takes one outlet: --to-rh RH (a relative humidity) or --to-x "
                         "X (an absolute humidity)");
      const bool steam = given(kSteam) != nullptr, water = given(kWater) != nullptr;
      if (steam == water)
        throw InputError(fmt::format("humidify takes one supply: --steam P (or P,T) or --water T; "
                                     "--steam takes {}",
                                     kSteamAccepted));
      r.to_rh = to_rh;
      r.target = to_rh ? number(kToRh, Input::kRh) : number(kToX, Input::kX);
      r.supply = steam ? ParseSteam(*given(kSteam), u)
                       : humidgas::Supply::Liquid(
                             FromShown(Dimension::kTemperature, u, number(kWater, Input::kT)));
      return;
    }
    case Step::kMix:
      return;
  }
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
  return humidgas::render::JsonOf(humidgas::render::Shown(humidgas::RecordOf(r), u));
}

nlohmann::ordered_json ProcessJson(const humidgas::Gas& gas, const ProcessRequest& request) {
  return ProcessJson(RunProcess(gas, request), request.units);
}

std::string ProcessText(const StepResult& r, Units u, bool verbose) {
  const humidgas::Gas& gas = r.outlet.gas();
  std::string out = fmt::format("{}: {} in {}", humidgas::StepName(r.step), gas.vapour().name,
                                gas.carrier().name);
  if (verbose) out += ", answered by " + gas.LegacyDescription();
  out += "\n\n";
  std::vector<StateColumn> states;
  std::vector<const Stream*> streams;
  for (std::size_t i = 0; i < r.inlets.size(); ++i) {
    states.push_back({r.inlets.size() > 1 ? fmt::format("inlet {}", i + 1) : "inlet",
                      RowOf(r.inlets[i].state(), u)});
    streams.push_back(&r.inlets[i]);
  }
  states.push_back({"outlet", RowOf(r.outlet.state(), u)});
  streams.push_back(&r.outlet);
  out += TextStates(gas, u, states, FlowRows(streams)) + "\n";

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
  const bool water = r.outlet.gas().vapour().water;
  if (r.supply && r.step == Step::kHumidify) {
    const bool vapour = r.supply->kind == humidgas::Supply::Kind::kVapour;
    line(vapour ? (water ? "steam" : "vapour supplied") : (water ? "water" : "liquid supplied"), x,
         u, r.supply_g_per_kg, "g/kg", m, r.supply_kg_per_h, "kg/h");
  }
  if (r.recovery_percent)
    rows.push_back({"", "recovery", TextNumber(*r.recovery_percent), "%"});
  // A duty that rests on a latent heat far from its reference is not given;
  // an adiabatic step's total stays its 0.
  const bool adiabatic = r.step == Step::kMix || r.step == Step::kSaturate;
  const auto duty_line = [&](const char* label, double per_kg, const std::optional<double>& per_h,
                             bool total) {
    if (r.duty_status == humidgas::Status::kOk || (total && adiabatic))
      line(label, e, du, per_kg, "J/kg", w, per_h, "kW");
    else
      rows.push_back({"", label, "not available", ""});  // the latent-heat note says why
  };
  duty_line("duty", r.duty_J_per_kg, r.duty_kW, true);
  duty_line("latent duty", r.latent_duty_J_per_kg, r.latent_duty_kW, false);
  duty_line("sensible duty", r.sensible_duty_J_per_kg, r.sensible_duty_kW, false);
  if (HasCondensate(r.step) || r.step == Step::kSaturate)
    line(r.step == Step::kSaturate ? "liquid's enthalpy" : "condensate's enthalpy", e, du,
         r.liquid_duty_J_per_kg, "J/kg", w, r.liquid_duty_kW, "kW");
  if (r.step == Step::kCompress)
    line("shaft work", e, du, r.work_J_per_kg, "J/kg", w, r.work_kW, "kW");
  out += fmt::format("balance of {} (duty: {}{}):\n", humidgas::StepName(r.step),
                     r.step == Step::kHumidify   ? "the enthalpy the supply brings"
                     : r.step == Step::kCompress ? "heat added to the gas, the shaft work apart"
                                                 : "heat added to the gas",
                     hourly ? "" : "; per kg of dry carrier, without a flow");
  out += TextColumns(rows, {Align::kLeft, Align::kLeft, Align::kRight, Align::kLeft,
                            Align::kRight, Align::kLeft});
  const Dimension temperature = Dimension::kTemperature;
  if (r.apparatus_dew_point_C) {
    out += fmt::format("coil: apparatus dew point {} {}", 
                       TextNumber(ToShown(temperature, u, *r.apparatus_dew_point_C)),
                       UnitText(temperature, u, "°C"));
    if (r.bypass_factor) out += fmt::format(", bypass factor {}", TextNumber(*r.bypass_factor));
    if (r.sensible_heat_ratio)
      out += fmt::format(", sensible heat ratio {}", TextNumber(*r.sensible_heat_ratio));
    out += "\n";
  }
  if (r.discharge_t_C && r.efficiency) {
    out += fmt::format("compressor: isentropic efficiency {}, discharge {} {}, then an "
                       "aftercooler to the outlet\n",
                       TextNumber(*r.efficiency),
                       TextNumber(ToShown(temperature, u, *r.discharge_t_C)),
                       UnitText(temperature, u, "°C"));
  }
  if (r.supply) {
    const bool vapour = r.supply->kind == humidgas::Supply::Kind::kVapour;
    out += fmt::format(
        "{}: {}{} {}, with an enthalpy of {} {}\n",
        vapour ? (water ? "steam" : "vapour supplied") : (water ? "water" : "liquid supplied"),
        vapour ? fmt::format("at {} {}, ", TextNumber(ToShown(Dimension::kPressureBar, u,
                                                               r.supply->p_bar)),
                             UnitText(Dimension::kPressureBar, u, "bar"))
               : std::string(),
        TextNumber(ToShown(temperature, u, r.supply_t_C)), UnitText(temperature, u, "°C"),
        TextNumber(ToShown(e, du, r.supply_enthalpy_J_per_kg)), UnitText(e, du, "J/kg"));
  }
  if (r.target) {
    const std::string key = r.target->name;
    const bool humidity = key == "x";
    const std::string unit = humidity                ? UnitText(x, u, "g/kg")
                             : key == "ppmv"         ? "ppmv"
                             : key == "mg_Nm3"       ? "mg/Nm³"
                             : key == "lel"          ? "% LEL"
                                                     : "%";
    const auto shown = [&](double v) { return TextNumber(humidity ? ToShown(x, u, v) : v); };
    const char* label = key == "recovery" ? "recovery" : key == "rh" ? "relative humidity"
                        : key == "lel"    ? "share of the LEL"
                        : key == "x"      ? "absolute humidity"
                        : key == "ppmv"   ? "vapour mole fraction"
                                          : "vapour per normal m³ of dry carrier";
    // A searched temperature meets its target on one side; a humidifier's
    // outlet holds its target as an input.
    const char* side = r.target->tolerance_K == 0 ? ""
                       : key == "recovery"        ? " at least"
                                                  : " at most";
    // The target as asked, to the digits it was given (99.9999999 %, not 100).
    const std::string asked =
        humidity ? shown(r.target->asked) : fmt::format("{:.10g}", r.target->asked);
    out += fmt::format("target: {}{} {} {}; reached {} {} at an outlet of {} {}", label, side,
                       asked, unit,
                       shown(r.target->reached), unit, TextNumber(ToShown(temperature, u, r.outlet.t())),
                       UnitText(temperature, u, "°C"));
    if (r.target->tolerance_K > 0)
      out += fmt::format(" (the temperature found to {:g} K)", r.target->tolerance_K);
    out += "\n";
  }
  const std::string state_notes = TextStatesNotes(gas, u, states);
  if (!r.notes.empty() || !state_notes.empty()) out += "\n" + state_notes;
  for (humidgas::ProcessNote n : r.notes)
    out += fmt::format("note: {}\n", humidgas::ProcessNoteSentence(n, r));
  return out;
}

void AddProcessCommands(std::vector<std::unique_ptr<Command>>& commands) {
  commands.push_back(std::make_unique<OneInletCommand>(Step::kHeat));
  commands.push_back(std::make_unique<OneInletCommand>(Step::kCool));
  commands.push_back(std::make_unique<MixCommand>());
  commands.push_back(std::make_unique<OneInletCommand>(Step::kSaturate));
  commands.push_back(std::make_unique<OneInletCommand>(Step::kCompress));
  commands.push_back(std::make_unique<OneInletCommand>(Step::kHumidify));
}

}  // namespace humidgas::cli
