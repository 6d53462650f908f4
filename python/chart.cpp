#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "humidgas/chart/chart_render.h"
#include "humidgas/render/inputs.h"
#include "python/bindings.h"

namespace py = pybind11;

namespace humidgas::python {
namespace {

using chart::ChartOptions;
using chart::OutputFormat;

OutputFormat FormatOf(const std::string& format) {
  if (format == "svg") return OutputFormat::kSvg;
  if (format == "png") return OutputFormat::kPng;
  if (format == "pdf") return OutputFormat::kPdf;
  throw std::invalid_argument("format=\"" + format + "\"; give \"svg\", \"png\" or \"pdf\"");
}

// The options arrive as the chart command's texts (humidgas.chart writes
// them), so that a refusal carries the command's own message.
// A step's states as the Python wrapper reads them from a step's dict: its
// gas, vapour and step ("cool", which draws its line as the step runs; empty
// for a straight line), then each state's name, t (°C), p (bar) and x (g/kg).
using StepStates = std::tuple<std::string, std::string, std::string,
                              std::vector<std::tuple<std::string, double, double, double>>>;

py::object Chart(std::string gas, std::string vapour, std::string temperature,
                 std::string pressure, std::string x, std::string range,
                 std::vector<std::string> points, bool process, std::string process_json,
                 bool mollier, std::string units, const std::string& format,
                 std::optional<StepStates> step,
                 std::vector<std::pair<double, double>> states, std::string style,
                 std::string ip_datum) {
  const OutputFormat f = FormatOf(format);
  if (f != OutputFormat::kSvg && !chart::RastersAvailable())
    throw std::invalid_argument(
        "format=\"" + format +
        "\": PNG and PDF output was not built into this humidgas module (it needs librsvg "
        "and cairo when it is built); give format=\"svg\"");
  ChartOptions o;
  o.gas = std::move(gas);
  o.vapour = std::move(vapour);
  o.temperature = std::move(temperature);
  o.pressure = std::move(pressure);
  o.x = std::move(x);
  o.range = std::move(range);
  o.points = std::move(points);
  o.process = process;
  o.process_json = std::move(process_json);
  o.states = std::move(states);
  if (step) {
    chart::Process p;
    p.gas = std::get<0>(*step);
    p.vapour = std::get<1>(*step);
    p.step = std::get<2>(*step);
    const auto& states = std::get<3>(*step);
    if (states.size() < 2)
      throw std::invalid_argument("step: give a step's result, with its inlet(s) and outlet");
    for (std::size_t i = 0; i < states.size(); ++i) {
      const auto& [name, t, pressure_bar, humidity] = states[i];
      chart::ProcessState ps{name, t, humidity, pressure_bar};
      if (i + 1 < states.size())
        p.inlets.push_back(ps);
      else
        p.outlet = ps;
    }
    o.process_states = std::move(p);
  }
  o.mollier = mollier;
  o.style = std::move(style);
  o.units = std::move(units);
  o.ip_datum = std::move(ip_datum);
  std::string out;
  {
    py::gil_scoped_release release;
    out = chart::RenderChart(o, f);
  }
  if (f == OutputFormat::kSvg) return py::str(out);
  return py::bytes(out);
}

}  // namespace

void BindChart(py::module_& m) {
  m.def("chart", &Chart, py::arg("gas"), py::arg("vapour"), py::arg("t"), py::arg("p"),
        py::arg("x"), py::arg("range"), py::arg("points"), py::arg("process"),
        py::arg("process_json"), py::arg("mollier"), py::arg("units"), py::arg("format"),
        py::arg("step") = py::none(), py::arg("states") = std::vector<std::pair<double, double>>{},
        py::arg("style") = "default", py::arg("ip_datum") = "library",
        "The chart of the `humidgas chart` options given as its texts (an empty text: the "
        "option left out), as SVG text or as PNG or PDF bytes.");
  m.def("chart_rasters", &chart::RastersAvailable,
        "Whether this module was built with PNG and PDF chart output.");
}

}  // namespace humidgas::python
