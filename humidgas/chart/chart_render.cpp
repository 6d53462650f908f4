#include "humidgas/chart/chart_render.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <fmt/format.h>

#include "humidgas/chart/chart_svg.h"
#include "humidgas/chart/process_file.h"
#include "humidgas/chart/raster.h"
#include "humidgas/internal/text.h"
#include "humidgas/render/inputs.h"
#include "humidgas/render/units.h"

namespace humidgas::chart {

#ifdef HUMIDGAS_HAVE_CHART_PNG
bool RastersAvailable() { return true; }
#else
bool RastersAvailable() { return false; }
#endif

ChartRequest ParseChartOptions(const ChartOptions& o) {
  ChartRequest request;
  request.units = render::ParseUnits(o.units, false, o.ip_datum);
  const Units u = request.units;
  std::optional<Process> process = o.process_states;
  if (!process && !o.process_json.empty()) process = ParseProcess(o.process_json);
  // The process names its gas; options left at their defaults take it.
  const std::string gas = process && !process->gas.empty() && o.gas == "air" ? process->gas : o.gas;
  const std::string vapour =
      process && !process->vapour.empty() && o.vapour == "water" ? process->vapour : o.vapour;
  request.gas = &render::ResolveSubstance(gas, humidgas::Role::kCarrier);
  request.vapour = &render::ResolveSubstance(vapour, humidgas::Role::kVapour);
  render::CheckIpDatum(u, request.gas->name, request.vapour->name);
  if (!o.temperature.empty()) request.t = ParseRange(o.temperature, Input::kT, u);
  if (!o.pressure.empty())
    request.p = FromShown(Dimension::kPressureBar, u, render::ParseNumber(o.pressure, Input::kP, u));
  else if (process) {
    request.p = process->outlet.p;
    request.p_of_process = true;
  }
  if (!o.x.empty()) request.x = ParseRange(o.x, Input::kX, u);
  if (o.range == "full")
    request.full_range = true;
  else if (o.range != "fitted")
    throw InputError(fmt::format(
        "--range: \"{}\" is not a range; give fitted (the handbook's field of 0 to 50 °C and "
        "0 to 30 g/kg for humid air near 1 bar) or full (to the saturation curve's readable "
        "top)",
        render::Echo(o.range)));
  for (const std::string& point : o.points) request.points.push_back(ParsePoint(point, u));
  for (const auto& [t, x] : o.states) {
    PointSpec p;
    p.t = t;
    p.value = x;
    p.humidity = Input::kX;
    p.text = fmt::format("{},x={}", t, x);
    request.points.push_back(p);
  }
  if (o.process && request.points.size() < 2)
    throw InputError("--process joins points; give two --point T,RH or more");
  request.process = o.process;
  if (o.process)
    for (std::size_t i = 1; i < request.points.size(); ++i) request.links.push_back({i - 1, i});
  if (!o.steps.empty()) {
    if (!o.process) throw InputError("--steps names the steps of --process lines; give --process");
    std::vector<std::pair<std::size_t, std::size_t>> links;
    std::string_view rest = o.steps;
    for (std::size_t line = 0;; ++line) {
      const auto comma = rest.find(',');
      const std::string_view kind = rest.substr(0, comma);
      bool known = kind == "line" || kind == "none";
      for (int s = 0; s <= static_cast<int>(humidgas::Step::kHumidify); ++s)
        known = known || kind == humidgas::StepName(static_cast<humidgas::Step>(s));
      if (!known)
        throw InputError(fmt::format(
            "--steps: \"{}\" is not a step; give the step of each line, comma apart: heat, "
            "cool, mix, saturate, compress, humidify, line (straight) or none (no line)",
            render::Echo(kind)));
      if (line == request.links.size())
        throw InputError(fmt::format(
            "--steps: more steps than the {} points have lines between them; give at most {}",
            request.points.size(), request.links.size()));
      if (kind != "none") {
        links.push_back(request.links[line]);
        request.paths.push_back(PathOfStep(kind));
      }
      if (comma == std::string_view::npos) {
        links.insert(links.end(), request.links.begin() + line + 1, request.links.end());
        break;
      }
      rest.remove_prefix(comma + 1);
    }
    request.links = std::move(links);
    // Every line left out: points alone, not each joined to the next.
    request.process = !request.links.empty();
  }
  if (process) {
    const std::size_t states = process->inlets.size() + 1;
    if (request.points.size() + states > kMaxPoints) {
      if (o.process_states)
        throw InputError(fmt::format(
            "the process's {} states{} are more than the chart's {} points", states,
            request.points.empty() ? "" : " and the points given", kMaxPoints));
      throw InputError(fmt::format("--process-file: with the --point given, more than {} points",
                                   kMaxPoints));
    }
    const auto add = [&](const ProcessState& s) {
      PointSpec p;
      p.t = s.t;
      p.value = s.x;
      p.humidity = Input::kX;
      p.text = s.name;
      p.name = s.name;
      p.from_option = false;
      if (s.p != request.p) p.p = s.p;
      request.points.push_back(p);
      return request.points.size() - 1;
    };
    std::vector<std::size_t> in;
    for (const ProcessState& s : process->inlets) in.push_back(add(s));
    const std::size_t out = add(process->outlet);
    for (std::size_t i : in) {
      request.links.push_back({i, out});
      request.paths.resize(request.links.size(), PathKind::kStraight);
      request.paths.back() = PathOfStep(process->step);
    }
    request.process = true;
  }
  request.mollier = o.mollier;
  request.style = ParseChartStyle(o.style);
  return request;
}

std::string RenderChartSvg(const ChartOptions& options) {
  return RenderSvg(BuildChart(ParseChartOptions(options)));
}

OutputFormat FormatOfPath(std::string_view path, std::string_view option) {
  const std::string_view name = path.substr(path.find_last_of('/') + 1);
  const auto dot = name.find_last_of('.');
  // "chart", ".chart" (a hidden file): no ending.
  if (dot == std::string_view::npos || dot == 0) return OutputFormat::kSvg;
  const std::string ending = humidgas::internal::Lower(name.substr(dot));
  if (ending == ".svg") return OutputFormat::kSvg;
  if (ending == ".png") return OutputFormat::kPng;
  if (ending == ".pdf") return OutputFormat::kPdf;
  throw InputError(fmt::format(
      "{}: \"{}\" ends in {}, which the chart cannot be written as; give a file ending in "
      ".svg, .png or .pdf",
      option, render::Echo(path), render::Echo(name.substr(dot))));
}

std::string ConvertSvg(const std::string& svg, OutputFormat format) {
  if (format == OutputFormat::kSvg) return svg;
#ifdef HUMIDGAS_HAVE_CHART_PNG
  return internal::RasterOf(svg, format);
#else
  throw InputError(
      "-o: PNG and PDF output was not built into this humidgas (it needs librsvg and cairo); "
      "give a file ending in .svg");
#endif
}

std::string RenderChart(const ChartOptions& options, OutputFormat format) {
  return ConvertSvg(RenderChartSvg(options), format);
}

std::string ProcessChart(const humidgas::StepResult& result, std::string_view path,
                         const std::string& units, const std::string& ip_datum) {
  ChartOptions options;
  options.process_states = ProcessOf(result);
  options.units = units;
  options.ip_datum = ip_datum;
  const OutputFormat format = FormatOfPath(path, "--chart");
  return RenderChart(options, format);
}

}  // namespace humidgas::chart
