#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "humidgas/chart/chart_render.h"
#include "humidgas/request/chart.h"
#include "humidgas/render/inputs.h"
#include "python/bindings.h"

namespace py = pybind11;

namespace humidgas::python {
namespace {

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
  using request::Key;
  request::Asked asked;
  asked.Add(Key::kGas, std::move(gas));
  asked.Add(Key::kVapour, std::move(vapour));
  // An empty text is the option left out.
  const auto add = [&](Key key, std::string text) {
    if (!text.empty()) asked.Add(key, std::move(text));
  };
  add(Key::kChartT, std::move(temperature));
  add(Key::kChartP, std::move(pressure));
  add(Key::kChartX, std::move(x));
  asked.Add(Key::kRange, std::move(range));
  for (std::string& point : points) asked.Add(Key::kPoint, std::move(point));
  if (process) asked.On(Key::kProcess);
  add(Key::kProcessFile, std::move(process_json));
  if (mollier) asked.On(Key::kMollier);
  asked.Add(Key::kStyle, std::move(style));
  asked.Add(Key::kUnits, std::move(units));
  asked.Add(Key::kIpDatum, std::move(ip_datum));
  request::ChartStates given;
  given.points = std::move(states);
  if (step) {
    chart::Process p;
    p.gas = std::get<0>(*step);
    p.vapour = std::get<1>(*step);
    p.step = std::get<2>(*step);
    const auto& step_states = std::get<3>(*step);
    if (step_states.size() < 2)
      throw std::invalid_argument("step: give a step's result, with its inlet(s) and outlet");
    for (std::size_t i = 0; i < step_states.size(); ++i) {
      const auto& [name, t, pressure_bar, humidity] = step_states[i];
      chart::ProcessState ps{name, t, humidity, pressure_bar};
      if (i + 1 < step_states.size())
        p.inlets.push_back(ps);
      else
        p.outlet = ps;
    }
    given.process = std::move(p);
  }
  std::string out;
  {
    py::gil_scoped_release release;
    out = request::DrawChart(request::ReadChart(asked, given), f);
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
