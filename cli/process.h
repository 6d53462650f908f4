#ifndef HUMIDGAS_CLI_PROCESS_H_
#define HUMIDGAS_CLI_PROCESS_H_

// The process commands: heat, cool, mix, saturate, compress, humidify.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "humidgas/render/report.h"
#include "cli/inputs.h"
#include "cli/units.h"
#include "humidgas/api/gas.h"
#include "humidgas/process/steps.h"
#include "humidgas/render/flows.h"

namespace humidgas::cli {

/// One inlet stream as given: its state's inputs in the request's units and
/// an optional flow (in the units FlowUnit names: kg/h, m³/h, Nm³/h).
struct StreamInput {
  double t = 20, p = 1.01325;  ///< in the request's units (°C or °F, bar or psia)
  Input humidity = Input::kRh;
  double value = 50;  ///< the humidity input, in the request's units
  std::optional<humidgas::Flow> flow;
};

/// A process step as asked, every number in `units`.
struct ProcessRequest {
  humidgas::Step step = humidgas::Step::kHeat;
  std::vector<StreamInput> inlets;  ///< one; two or more for mix
  /// The outlet: a temperature (heat, cool, saturate), a relative humidity %
  /// (saturate with to_rh) or a total pressure (compress); unused by mix.
  double target = 0;
  bool to_rh = false;
  /// cool: to this target (its value in `target`, x in the units' humidity)
  /// instead of a temperature.
  std::optional<humidgas::CoolTarget> cool_target;
  /// cool --to T --to-rh RH: a coil's leaving state, T in `target`.
  std::optional<double> leaving_rh;
  /// humidify: what it takes up, in the library's units (bar, °C); the
  /// target is a relative humidity with to_rh, else an absolute humidity.
  std::optional<humidgas::Supply> supply;
  /// saturate: the liquid's temperature (--water), °C; none: the outlet's.
  std::optional<double> water_C;
  /// compress: an adiabatic compressor's isentropic efficiency (0..1) and
  /// the aftercooler's outlet temperature, in `units`.
  std::optional<double> efficiency;
  std::optional<double> compress_to;
  Units units;
};

/// An option of a step's outlet as the calculator and the web API take it.
struct OutletOption {
  const char* option;  ///< "--to-mg-Nm3"
  const char* type_name;
  const char* help;
};
/// The outlet options of `step` (none for mix), in the order the help lists them.
std::vector<OutletOption> OutletOptions(humidgas::Step step);

/// The text given for an option, or nullptr when it is not given.
using GivenText = std::function<const std::string*(const char* option)>;
/// Reads the outlet options of `request.step` into `request` (its units set).
/// @throws InputError for a missing or unparsable option or a combination
///         the step does not take, saying which it takes.
void ReadOutlet(const GivenText& given, ProcessRequest& request);

/// A flow as the calculator reads it (humidgas/render/flows.h).
using render::ParseFlow;

/// A --stream of mix: "T,RH" or "T,INPUT=VALUE", then ",flow=FLOW" and
/// optionally ",p=P", in `u` (for example "35,rh=40,flow=1000kg/h"); without
/// p= the stream takes `default_p`.
/// @throws InputError when `text` is no such stream.
StreamInput ParseStream(std::string_view text, Units u, double default_p);
/// The --stream texts of a mix, in `u`: each with its own p= or `p` (the
/// standard pressure when none is given).
/// @throws InputError for a stream ParseStream refuses, or a `p` given while
///         every stream gives its own, which it would stand for nothing.
std::vector<StreamInput> ParseStreams(const std::vector<std::string>& texts, Units u,
                                      std::optional<double> p);

/// Runs the step on `gas`.
/// @throws InputError with the library's reason for a step it refuses.
humidgas::StepResult RunProcess(const humidgas::Gas& gas, const ProcessRequest& request);

/// The step's result as `--format json` prints it: step, units, inlet (or
/// inlets for mix) and outlet as StateJson builds them (with a "flows" object
/// when the stream has a flow), then the balance: vapour in and out,
/// condensate or evaporated liquid, recovery, duties per kg (kJ/kg, Btu/lb
/// with ip) and with flows per hour (kg/h, kW; lb/h, Btu/h with ip), and the
/// step's notes.
nlohmann::ordered_json ProcessJson(const humidgas::StepResult& result, Units u);
/// Shorthand for a server: RunProcess, then ProcessJson.
/// @throws InputError as RunProcess.
nlohmann::ordered_json ProcessJson(const humidgas::Gas& gas, const ProcessRequest& request);

/// The step's result as text: the inlets and the outlet side by side, a
/// column each, then the balance; `verbose` names the answering class.
std::string ProcessText(const humidgas::StepResult& result, Units u, bool verbose = false);

/// The row of a stream's state, its inputs shown in `u`.
Row RowOf(const humidgas::State& state, Units u);

/// The commands heat, cool, mix, saturate, compress and humidify, for MakeCommands.
void AddProcessCommands(std::vector<std::unique_ptr<Command>>& commands);

}  // namespace humidgas::cli

#endif  // HUMIDGAS_CLI_PROCESS_H_
