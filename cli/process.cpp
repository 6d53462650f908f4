#include "cli/process.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#include "cli/commands.h"
#include "humidgas/chart/chart_render.h"
#include "humidgas/render/flows.h"
#include "humidgas/render/step_report.h"
#include "humidgas/request/step.h"

namespace humidgas::cli {
namespace {

using humidgas::Step;
using humidgas::StepResult;
using request::StepRequest;
using request::StreamInput;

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
  if (f == Format::kJson) return render::ProcessJson(r, u).dump(2) + "\n";
  return render::ProcessText(r, u, verbose);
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
    const std::vector<request::OutletOption> outlet = request::OutletOptions(step_);
    outlet_texts_.resize(outlet.size());
    for (std::size_t i = 0; i < outlet.size(); ++i)
      outlet_.push_back(app.add_option(outlet[i].option, outlet_texts_[i], outlet[i].help)
                            ->type_name(outlet[i].type_name));
    AddChartOption(app, chart_path_);
    chart_ = app.get_option("--chart");
  }
  std::string Run() override {
    const Format format = ProcessFormat(options_.format);
    StepRequest request;
    request.step = step_;
    request.units = ParseUnits(options_.units, options_.kj, options_.ip_datum);
    ReadDutyUnit(request.units, *duty_, duty_text_);
    const Units u = request.units;
    const humidgas::Gas gas = MakeGas(options_.gas, options_.vapour);
    CheckIpDatum(u, gas.carrier().name, gas.vapour().name);
    StreamInput inlet = ReadInlet(options_, u);
    if (flow_->count() > 0) inlet.flow = render::ParseFlow(flow_text_, "--flow");
    request.inlets.push_back(inlet);
    request::ReadOutlet(
        [&](const char* option) -> const std::string* {
          for (std::size_t i = 0; i < outlet_.size(); ++i)
            if (outlet_[i]->count() > 0 && outlet_[i]->check_name(option)) return &outlet_texts_[i];
          return nullptr;
        },
        request);
    return Finish(request::Run(gas, request), u, format, options_.verbose, chart_, chart_path_);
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
  std::string Run() override {
    const Format format = ProcessFormat(format_);
    StepRequest request;
    request.step = Step::kMix;
    request.units = ParseUnits(units_, kj_, ip_datum_);
    ReadDutyUnit(request.units, *duty_, duty_text_);
    const Units u = request.units;
    const humidgas::Gas gas = MakeGas(gas_, vapour_);
    CheckIpDatum(u, gas.carrier().name, gas.vapour().name);
    std::optional<double> p;
    if (p_->count() > 0) p = ParseNumber(p_text_, Input::kP, u);
    request.inlets = request::ParseStreams(streams_, u, p);
    return Finish(request::Run(gas, request), u, format, verbose_, chart_, chart_path_);
  }

 private:
  std::string gas_ = "air", vapour_ = "water", format_ = "text", units_ = "si", p_text_,
              chart_path_, duty_text_, ip_datum_ = "library";
  CLI::Option *p_ = nullptr, *chart_ = nullptr, *duty_ = nullptr;
  std::vector<std::string> streams_;
  bool kj_ = false, verbose_ = false;
};

}  // namespace

void AddProcessCommands(std::vector<std::unique_ptr<Command>>& commands) {
  commands.push_back(std::make_unique<OneInletCommand>(Step::kHeat));
  commands.push_back(std::make_unique<OneInletCommand>(Step::kCool));
  commands.push_back(std::make_unique<MixCommand>());
  commands.push_back(std::make_unique<OneInletCommand>(Step::kSaturate));
  commands.push_back(std::make_unique<OneInletCommand>(Step::kCompress));
  commands.push_back(std::make_unique<OneInletCommand>(Step::kHumidify));
}

}  // namespace humidgas::cli
