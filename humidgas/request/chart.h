#ifndef HUMIDGAS_REQUEST_CHART_H_
#define HUMIDGAS_REQUEST_CHART_H_

// The chart as asked, read once for the calculator, the web API and Python.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "humidgas/chart/chart.h"
#include "humidgas/chart/chart_render.h"
#include "humidgas/chart/process_file.h"
#include "humidgas/process/steps.h"
#include "humidgas/request/asked.h"
#include "humidgas/request/refusal.h"

namespace humidgas::request {

using render::Units;

/// What an interface hands the chart as numbers beside its options.
struct ChartStates {
  /// States drawn after the points asked for: t °C and x g/kg each.
  std::vector<std::pair<double, double>> points;
  /// A process given as its states (a step's result), in place of the JSON of
  /// the process-file option.
  std::optional<chart::Process> process;
};

/// The chart the options of `asked` give, every number in the library's
/// units: gas and vapour (a process's where left at their defaults),
/// ranges, pressure, points, process lines and their steps, form and style.
/// @throws Refusal naming the option at fault and what it accepts.
chart::ChartRequest ReadChart(const Asked& asked, const ChartStates& states = {});

/// The chart `request` asks for, as the bytes of `format`, its refusals
/// naming the options by their keys (BuildChart's own name the calculator's).
/// @throws Refusal for a chart BuildChart refuses; InputError as ConvertSvg.
std::string DrawChart(chart::ChartRequest request, chart::OutputFormat format);

/// "low:high" of `in` (the row of t or of x) in `u`, in the library's
/// units (°C, g/kg).
/// @throws Refusal for anything else: one number, an empty end, a reversed
/// or empty range, one too narrow to draw.
chart::Range ReadRange(std::string_view text, const humidgas::InputInfo& in, Units u = {});

/// The process a process command prints as JSON (ParseProcess's shape).
/// @throws Refusal (the process file) for text that is no such process.
chart::Process ReadProcess(const std::string& json);

/// Where the chart is written, and as what.
struct ChartOutput {
  std::string path;  ///< empty: standard output (as "-" is)
  chart::OutputFormat format = chart::OutputFormat::kSvg;
};

/// The output option of `asked`: a file, SVG, PNG or PDF by its ending, or
/// SVG on standard output.
/// @throws Refusal for an empty file name or an ending ReadOutputFormat refuses.
ChartOutput ReadOutput(const Asked& asked);

/// The format a file name asks for by its ending (any case): .svg, .png or
/// .pdf; a name without an ending is SVG.
/// @throws Refusal about `key` for any other ending, listing those accepted.
chart::OutputFormat ReadOutputFormat(std::string_view path, Key key);

/// The chart of a step's result, for a process command's --chart FILE: its
/// inlet(s) and outlet drawn on the chart of its gas at its pressure, in
/// `units` ("si" or "ip", with its `ip_datum`), as SVG, PNG or PDF by the end
/// of `path`. Returns the bytes; the caller writes them.
/// @throws Refusal as ReadChart and BuildChart do, and for an ending of
/// `path` it cannot write.
std::string ProcessChart(const humidgas::StepResult& result, std::string_view path,
                         const std::string& units = "si", const std::string& ip_datum = "library");

}  // namespace humidgas::request

#endif  // HUMIDGAS_REQUEST_CHART_H_
