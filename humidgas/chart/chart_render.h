#ifndef HUMIDGAS_CHART_CHART_RENDER_H_
#define HUMIDGAS_CHART_CHART_RENDER_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "humidgas/chart/chart.h"
#include "humidgas/chart/process_file.h"

namespace humidgas::chart {

/// A chart asked for as the `chart` command's options give it, each as text
/// in the command's own spelling; an empty text is the option left out.
struct ChartOptions {
  std::string gas = "air";         ///< --gas
  std::string vapour = "water";    ///< --vapour
  std::string temperature;         ///< -t low:high
  std::string pressure;            ///< -p
  std::string x;                   ///< --x low:high
  std::string range = "fitted";    ///< --range fitted|full
  std::vector<std::string> points; ///< --point, each T,RH or T,INPUT=VALUE
  /// Points given as numbers (a stream's t °C and x g/kg), after `points`.
  std::vector<std::pair<double, double>> states;
  bool process = false;            ///< --process
  /// --steps: with --process, the step each line is, comma apart ("heat,cool");
  /// a line without one runs straight.
  std::string steps;
  /// --process-file: the JSON a process command prints (its text, not the
  /// file name); its states follow the points.
  std::string process_json;
  /// A process given as its states (ProcessOf a step's result), in place of
  /// process_json.
  std::optional<Process> process_states;
  bool mollier = false;            ///< --mollier
  std::string style = "default";   ///< --style default|handbook
  std::string units = "si";        ///< --units si|ip
  std::string ip_datum = "library";  ///< --ip-datum library|ashrae
};

/// The request the options give, every number in the library's units.
/// @throws InputError naming the option at fault and what it accepts.
ChartRequest ParseChartOptions(const ChartOptions& options);

/// The chart as an SVG document.
/// @throws InputError as ParseChartOptions and BuildChart do.
std::string RenderChartSvg(const ChartOptions& options);

enum class OutputFormat { kSvg, kPng, kPdf };

/// The format a file name asks for by its ending (any case): .svg, .png or
/// .pdf; a name without an ending is SVG.
/// @throws InputError (`option`: ...) for any other ending, listing those accepted.
OutputFormat FormatOfPath(std::string_view path, std::string_view option = "-o");

/// Whether this build renders PNG and PDF (librsvg and cairo).
bool RastersAvailable();

/// `svg` (a document RenderSvg wrote) as the bytes of `format`: the SVG
/// itself, or a PNG of its size in pixels, or a PDF page of its size in points.
/// @throws InputError when PNG or PDF output was not built, or the renderer fails.
std::string ConvertSvg(const std::string& svg, OutputFormat format);

/// The chart of the options as the bytes of `format`.
/// @throws InputError as RenderChartSvg and ConvertSvg do.
std::string RenderChart(const ChartOptions& options, OutputFormat format);

/// The chart of a step's result, for a process command's --chart FILE: its inlet(s)
/// and outlet drawn on the chart of its gas at its pressure, in the units
/// `units` ("si" or "ip", with its `ip_datum`), as SVG, PNG or PDF by the end
/// of `path`. Returns the bytes; the caller writes them. Its range holds every
/// state.
/// @throws InputError as RenderChartSvg does, and for an ending of `path`
/// it cannot write (naming --chart).
std::string ProcessChart(const humidgas::StepResult& result, std::string_view path,
                         const std::string& units = "si",
                         const std::string& ip_datum = "library");

}  // namespace humidgas::chart

#endif  // HUMIDGAS_CHART_CHART_RENDER_H_
