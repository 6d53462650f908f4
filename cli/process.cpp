#include "cli/process.h"

#include <string>
#include <utility>

#include "cli/commands.h"
#include "cli/options.h"
#include "humidgas/request/chart.h"
#include "humidgas/render/step_report.h"
#include "humidgas/request/step.h"

namespace humidgas::cli {
namespace {

using humidgas::Step;
using humidgas::StepResult;
using request::Asked;
using request::Key;
using request::OptionOf;
using request::StepRequest;

constexpr const char* kStepFormats = "text (default) or json";

// A text option given on the command line, into `asked`.
void Take(Asked& asked, Key key, const CLI::Option* option, const std::string& text) {
  if (option->count() > 0) asked.Add(key, text);
}

CLI::Option* AddDutyUnitOption(CLI::App& app, std::string& text) {
  return AddText(app, Key::kDutyUnit, text, "UNIT", request::StepOptionHelp(Key::kDutyUnit));
}

CLI::Option* AddChartOption(CLI::App& app, std::string& path) {
  return AddText(app, Key::kStepChart, path, "FILE", request::StepOptionHelp(Key::kStepChart));
}

// The step run and printed, its chart written first where it was asked for.
std::string Answer(const StepRequest& request) {
  const StepResult r = request::Run(request);
  const render::Units u = request.units;
  if (request.chart)
    WriteFile(*request.chart,
              humidgas::request::ProcessChart(r, *request.chart, u.ip() ? "ip" : "si",
                                            render::IpDatumName(u.ip_datum)));
  if (request.format == render::Format::kJson) return render::ProcessJson(r, u).dump(2) + "\n";
  return render::ProcessText(r, u, request.verbose);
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
    flow_ = AddText(app, Key::kFlow, flow_text_, "FLOW", request::StepOptionHelp(Key::kFlow));
    duty_ = AddDutyUnitOption(app, duty_text_);
    const std::vector<request::OutletOption> outlet = request::OutletOptions(step_);
    outlet_texts_.resize(outlet.size());
    for (std::size_t i = 0; i < outlet.size(); ++i)
      outlet_.push_back(
          {outlet[i].key, app.add_option(outlet[i].option, outlet_texts_[i], outlet[i].help)
                              ->type_name(outlet[i].type_name)});
    chart_ = AddChartOption(app, chart_path_);
  }
  std::string Text() override {
    Asked asked = AskedOf(options_);
    Take(asked, Key::kFlow, flow_, flow_text_);
    Take(asked, Key::kDutyUnit, duty_, duty_text_);
    for (std::size_t i = 0; i < outlet_.size(); ++i)
      Take(asked, outlet_[i].first, outlet_[i].second, outlet_texts_[i]);
    Take(asked, Key::kStepChart, chart_, chart_path_);
    return Answer(request::ReadStep(step_, asked));
  }

 private:
  Step step_;
  StateOptions options_;
  std::string flow_text_, chart_path_, duty_text_;
  std::vector<std::string> outlet_texts_;
  std::vector<std::pair<Key, CLI::Option*>> outlet_;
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
    p_ = AddText(app, Key::kP, p_text_, "NUMBER", request::StepOptionHelp(Key::kP));
    app.add_option(Names(Key::kStream), streams_, request::StepOptionHelp(Key::kStream))
        ->type_name("STREAM")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    AddFormatOption(app, format_, kStepFormats);
    AddUnitsOption(app, units_);
    AddIpDatumOption(app, ip_datum_);
    app.add_flag(Names(Key::kKj), kj_, request::StepOptionHelp(Key::kKj));
    duty_ = AddDutyUnitOption(app, duty_text_);
    AddVerboseOption(app, verbose_);
    chart_ = AddChartOption(app, chart_path_);
  }
  std::string Text() override {
    Asked asked;
    asked.Add(Key::kGas, gas_);
    asked.Add(Key::kVapour, vapour_);
    Take(asked, Key::kP, p_, p_text_);
    for (const std::string& s : streams_) asked.Add(Key::kStream, s);
    asked.Add(Key::kFormat, format_);
    asked.Add(Key::kUnits, units_);
    asked.Add(Key::kIpDatum, ip_datum_);
    if (kj_) asked.On(Key::kKj);
    if (verbose_) asked.On(Key::kVerbose);
    Take(asked, Key::kDutyUnit, duty_, duty_text_);
    Take(asked, Key::kStepChart, chart_, chart_path_);
    return Answer(request::ReadStep(Step::kMix, asked));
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
