#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "humidgas/process/steps.h"
#include "humidgas/process/stream.h"
#include "humidgas/record/record.h"
#include "humidgas/render/flows.h"
#include "humidgas/render/render.h"
#include "python/bindings.h"

namespace py = pybind11;

namespace humidgas::python {
namespace {

// A flow of `value` in `unit` read as the calculator reads its --flow, from
// the one table of flow units. A unit that could continue the number
// ("e3kg/h", "5kg/h") is set apart by a space, so that it is refused rather
// than changing the value.
Flow FlowOf(double value, const std::string& unit) {
  if (!std::isfinite(value)) {
    const char* shown = std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
    throw std::invalid_argument(std::string("flow: ") + shown + " is not a finite number; give " +
                                render::FlowAccepted());
  }
  char number[32];
  const auto written = std::to_chars(number, number + sizeof number, value);  // round-trips
  const bool continues_number =
      !unit.empty() && ((unit[0] >= '0' && unit[0] <= '9') || unit[0] == '.' ||
                        unit[0] == 'e' || unit[0] == 'E');
  return render::ParseFlow(
      std::string(number, written.ptr) + (continues_number ? " " : "") + unit, "flow");
}

Stream MakeStream(const std::string& carrier, const std::string& vapour, double t, double p,
                  const std::string& input, double value, std::optional<double> flow,
                  const std::string& unit) {
  const Gas& gas = GasOf(carrier, vapour);
  const Conditions c{t, p, InputOf(input), value};
  if (!flow) return Stream::At(gas, c);
  return Stream::At(gas, c, FlowOf(*flow, unit));
}

// A stream's arguments of Stream(...), as its pickle holds them: the inputs
// it was made from, (carrier, vapour, t, p, input, value, flow or None, flow
// unit). The stream keeps its
// flow in every unit but not the one it was given in, so the flow is written
// in the first unit that makes every unit again to the bit.
py::tuple StreamArguments(const Stream& s) {
  const Conditions& c = s.state().conditions;
  py::object flow = py::none();
  std::string unit = "kg/h";
  if (const std::optional<Flows>& f = s.flows()) {
    struct Given {
      double value;
      FlowUnit unit;
      const char* name;
    };
    const Given given[] = {{f->dry_mass_kg_per_h, FlowUnit::kDryMassKgPerH, "kg/h"},
                           {f->actual_m3_per_h.value, FlowUnit::kActualM3PerH, "m3/h"},
                           {f->normal_dry_Nm3_per_h, FlowUnit::kNormalDryNm3PerH, "Nm3/h"}};
    for (const auto& [value, flow_unit, name] : given) {
      try {
        const Stream again(s.gas(), s.state(), Flow{value, flow_unit});
        const Flows& g = *again.flows();
        if (g.dry_mass_kg_per_h == f->dry_mass_kg_per_h &&
            g.actual_m3_per_h.status == f->actual_m3_per_h.status &&
            g.actual_m3_per_h.value == f->actual_m3_per_h.value &&
            g.normal_dry_Nm3_per_h == f->normal_dry_Nm3_per_h) {
          flow = py::float_(value);
          unit = name;
          break;
        }
      } catch (const std::invalid_argument&) {
        // not this unit (a state without a specific volume takes no m3/h)
      }
    }
    if (flow.is_none()) flow = py::float_(f->dry_mass_kg_per_h);
  }
  return py::make_tuple(s.gas().carrier().name, s.gas().vapour().name, c.t, c.p,
                        Info(c.input).name, c.value, flow, unit);
}

// A record as the calculator's JSON shows it in SI, as a dict: a number
// without one is None with "<key>_reason" beside it.
py::dict DictOf(const Record& record) {
  py::dict d;
  for (const Record::Field& f : record.fields()) {
    switch (f.kind) {
      case Record::Kind::kNumber:
        if (f.number.ok()) {
          d[f.key.c_str()] = f.number.value;
        } else {
          d[f.key.c_str()] = py::none();
          d[(f.key + "_reason").c_str()] = ReasonText(f.number.status);
        }
        break;
      case Record::Kind::kInteger:
        d[f.key.c_str()] = f.integer;
        break;
      case Record::Kind::kText:
        d[f.key.c_str()] = f.text;
        break;
      case Record::Kind::kRecord:
        d[f.key.c_str()] = DictOf(f.records.front());
        break;
      case Record::Kind::kList: {
        py::list items;
        for (const Record& r : f.records) items.append(DictOf(r));
        d[f.key.c_str()] = items;
        break;
      }
    }
  }
  return d;
}

py::dict StreamDict(const Stream& s) { return DictOf(render::Shown(RecordOf(s), {})); }

py::dict StepDict(const StepResult& r) { return DictOf(render::Shown(RecordOf(r), {})); }

CoolTarget CoolTargetOf(const std::string& name) {
  for (CoolTarget t : {CoolTarget::kAbsoluteHumidity, CoolTarget::kMoleFraction,
                       CoolTarget::kMassConcentrationNormalDry, CoolTarget::kLelPercent,
                       CoolTarget::kRecoveryPercent})
    if (name == CoolTargetName(t)) return t;
  throw std::invalid_argument("cool target \"" + name +
                              "\"; give x, ppmv, mg_Nm3, lel or recovery");
}

py::dict Humidify(const Stream& s, std::optional<double> rh, std::optional<double> x,
                  std::optional<double> steam, std::optional<double> steam_t,
                  std::optional<double> water) {
  if (rh.has_value() == x.has_value())
    throw std::invalid_argument("humidify: give rh (%) or x (g/kg), the outlet's humidity, not both");
  if (steam.has_value() == water.has_value() || (steam_t && !steam))
    throw std::invalid_argument("humidify: give steam (bar, with steam_t °C when superheated) or "
                                "water (°C), not both");
  const Supply supply = steam ? Supply::Vapour(*steam, steam_t) : Supply::Liquid(*water);
  return StepDict(rh ? HumidifyToRelativeHumidity(s, supply, *rh)
                     : HumidifyToAbsoluteHumidity(s, supply, *x));
}

}  // namespace

void BindProcess(py::module_& m) {
  static const std::string stream_doc =
      "The stream at t °C, p bar and one humidity input (`input` names it, `value` in its "
      "unit), with an optional flow: flow in flow_unit, read as the calculator reads its "
      "--flow, " + render::FlowAccepted() + ".";
  py::class_<Stream>(m, "Stream", py::is_final(),
                     "A state of a gas, with or without a flow; the inlet of a process step.")
      .def(py::init(&MakeStream), py::arg("gas"), py::arg("vapour"), py::arg("t"), py::arg("p"),
           py::arg("input"), py::arg("value"), py::arg("flow") = py::none(),
           py::arg("flow_unit") = "kg/h",
           stream_doc.c_str())
      .def_property_readonly("t", &Stream::t, "dry bulb, °C")
      .def_property_readonly("p", &Stream::p, "total pressure, bar")
      .def_property_readonly("x", &Stream::x, "absolute humidity, g per kg of dry carrier")
      .def_property_readonly("has_flow", &Stream::has_flow)
      .def("as_dict", &StreamDict,
           "The stream as the calculator's JSON holds it in SI: gas, vapour, component, "
           "units, inputs (t_C, p_bar, the humidity input's key), state, notes (each a dict "
           "of key, text, quantity, size_percent, accuracy) and, with a flow, flows.")
      .def("__reduce__", [](const py::object& self) {
        return py::make_tuple(py::type::of(self), StreamArguments(self.cast<const Stream&>()));
      });

  m.def("heat", [](const Stream& s, double t) { return StepDict(Heat(s, t)); }, py::arg("inlet"),
        py::arg("t"), "Heating to t °C.");
  m.def("cool", [](const Stream& s, double t) { return StepDict(Cool(s, t)); }, py::arg("inlet"),
        py::arg("t"), "Cooling to t °C; below the dew point the vapour condenses.");
  m.def("mix", [](const std::vector<Stream>& s) { return StepDict(Mix(s)); }, py::arg("inlets"),
        "Adiabatic mixing of streams with flows, all at once: the outlet holds the mixed "
        "enthalpy (with fog where the gas cannot hold the mixture); no duty.");
  m.def("saturate_to_temperature",
        [](const Stream& s, double t, std::optional<double> water) {
          return StepDict(SaturateToTemperature(s, t, water));
        },
        py::arg("inlet"), py::arg("t"), py::arg("water") = py::none(),
        "Adiabatic saturation down to t °C, the liquid taken up at `water` °C (default: the "
        "outlet's); no duty.");
  m.def("saturate_to_relative_humidity",
        [](const Stream& s, double rh, std::optional<double> water) {
          return StepDict(SaturateToRelativeHumidity(s, rh, water));
        },
        py::arg("inlet"), py::arg("rh"), py::arg("water") = py::none(),
        "Adiabatic saturation up to rh %, the outlet at the inlet's enthalpy plus the liquid's "
        "(taken up at `water` °C, default the outlet's); no duty.");
  m.def("heat_to_relative_humidity",
        [](const Stream& s, double rh) { return StepDict(HeatToRelativeHumidity(s, rh)); },
        py::arg("inlet"), py::arg("rh"), "Heating until the relative humidity falls to rh %.");
  m.def("cool_to",
        [](const Stream& s, const std::string& target, double value) {
          return StepDict(CoolTo(s, CoolTargetOf(target), value));
        },
        py::arg("inlet"), py::arg("target"), py::arg("value"),
        "Cooling to the highest outlet temperature that meets a target: x (g/kg), ppmv, "
        "mg_Nm3 or lel (% LEL) at most, or recovery (%) at least.");
  m.def("cool_to_state",
        [](const Stream& s, double t, double rh) { return StepDict(CoolToState(s, t, rh)); },
        py::arg("inlet"), py::arg("t"), py::arg("rh"),
        "A coil to the leaving state t °C and rh %: its apparatus dew point and bypass factor.");
  m.def("humidify", &Humidify, py::arg("inlet"), py::arg("rh") = py::none(),
        py::arg("x") = py::none(), py::arg("steam") = py::none(),
        py::arg("steam_t") = py::none(), py::arg("water") = py::none(),
        "A humidifier to rh % or x g/kg, taking up steam at `steam` bar (saturated, or at "
        "steam_t °C) or a water spray at `water` °C.");
  m.def("compress",
        [](const Stream& s, double p, std::optional<double> efficiency, std::optional<double> t) {
          return StepDict(Compress(s, p, efficiency, t));
        },
        py::arg("inlet"), py::arg("p"), py::arg("efficiency") = py::none(),
        py::arg("t") = py::none(),
        "Compression or expansion to p bar, isothermal (the shaft work and the heat removed), "
        "or with an isentropic efficiency an adiabatic compressor and an aftercooler to t °C "
        "(default: the inlet's).");
}

}  // namespace humidgas::python
