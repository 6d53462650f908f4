#ifndef HUMIDGAS_REQUEST_STEP_H_
#define HUMIDGAS_REQUEST_STEP_H_

// A process step as asked, read once for every interface: its inlets, its
// outlet's target and supply, and the rules of which of those combine.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "humidgas/api/gas.h"
#include "humidgas/process/steps.h"
#include "humidgas/process/stream.h"
#include "humidgas/render/inputs.h"
#include "humidgas/render/report.h"
#include "humidgas/render/units.h"
#include "humidgas/request/asked.h"
#include "humidgas/request/options.h"

namespace humidgas::request {

using render::Units;

/// One inlet stream as given: its state's inputs in the request's units and
/// an optional flow (in the units FlowUnit names: kg/h, m³/h, Nm³/h).
struct StreamInput {
  double t = 20, p = 1.01325;  ///< in the request's units (°C or °F, bar or psia)
  Input humidity = Input::kRh;
  double value = 50;  ///< the humidity input, in the request's units
  std::optional<humidgas::Flow> flow;
};

/// A process step as asked, every number in `units`.
struct StepRequest {
  humidgas::Step step = humidgas::Step::kHeat;
  humidgas::Gas gas;
  render::Format format = render::Format::kText;  ///< text or json
  bool verbose = false;                           ///< text names the class that answers
  /// Where to draw the step's chart too (SVG, PNG or PDF by its ending), if asked.
  std::optional<std::string> chart;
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
  Key key;
  const char* option;  ///< the calculator's: "--to-mg-Nm3"
  const char* type_name;
  const char* help;  ///< in this step
};
/// The outlet options of `step` (none for mix), in the order the help lists them.
std::vector<OutletOption> OutletOptions(humidgas::Step step);

/// The help of a step's own option `key` (flow, duty_unit, stream, chart;
/// mix's p and kj), with the units it accepts, for the calculator's help and
/// the web's options.
std::string StepOptionHelp(Key key);

/// Reads a step from `asked`: format (text or json), units and duty_unit,
/// gas and vapour, verbose, chart; for mix two or more streams and p, for
/// the others the inlet (t, p or altitude, one humidity input, flow) and the
/// outlet (ReadOutlet).
/// @throws Refusal for anything it does not accept, naming its key.
StepRequest ReadStep(humidgas::Step step, const Asked& asked);

/// Reads the outlet of `request.step` from `asked` into `request` (its step
/// and units set): which targets and supplies it takes together, and their
/// numbers, as text or typed.
/// @throws Refusal for a missing or unreadable option or a combination the
///         step does not take, saying which it takes.
void ReadOutlet(const Asked& asked, StepRequest& request);

/// A --stream of mix: "T,RH" or "T,INPUT=VALUE", then ",flow=FLOW" and
/// optionally ",p=P", in `u` (for example "35,rh=40,flow=1000kg/h"); without
/// p= the stream takes `default_p`.
/// @throws Refusal when `text` is no such stream.
StreamInput ParseStream(std::string_view text, Units u, double default_p);
/// The --stream texts of a mix, in `u`: each with its own p= or `p` (the
/// standard pressure when none is given).
/// @throws Refusal for fewer than two streams, a stream ParseStream refuses,
///         or a `p` given while every stream gives its own, which it would
///         stand for nothing.
std::vector<StreamInput> ParseStreams(const std::vector<std::string>& texts, Units u,
                                      std::optional<double> p);

/// Runs the step on `request.gas`.
/// @throws render::InputError with the library's reason for a step it refuses.
humidgas::StepResult Run(const StepRequest& request);
/// Runs the step on `gas`, its inlets made from `request.inlets`.
humidgas::StepResult Run(const humidgas::Gas& gas, const StepRequest& request);
/// Runs the step from streams already made (a typed caller's), its outlet
/// read from `request` (in its units); `request.inlets` is not used.
humidgas::StepResult Run(const std::vector<humidgas::Stream>& inlets, const StepRequest& request);

}  // namespace humidgas::request

#endif  // HUMIDGAS_REQUEST_STEP_H_
