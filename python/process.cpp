#include <optional>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "humidgas/process/steps.h"
#include "humidgas/process/stream.h"
#include "python/bindings.h"

namespace py = pybind11;

namespace humidgas::python {
namespace {

FlowUnit FlowUnitOf(const std::string& unit) {
  if (unit == "kg/h") return FlowUnit::kDryMassKgPerH;
  if (unit == "m3/h") return FlowUnit::kActualM3PerH;
  if (unit == "Nm3/h") return FlowUnit::kNormalDryNm3PerH;
  throw std::invalid_argument("flow unit \"" + unit +
                              "\"; give kg/h (dry carrier), m3/h (moist gas at the state) or "
                              "Nm3/h (dry carrier at 0 °C, 1.01325 bar)");
}

Stream MakeStream(const std::string& carrier, const std::string& vapour, double t, double p,
                  const std::string& input, double value, std::optional<double> flow,
                  const std::string& unit) {
  const Gas& gas = GasOf(carrier, vapour);
  const Conditions c{t, p, InputOf(input), value};
  if (!flow) return Stream::At(gas, c);
  return Stream::At(gas, c, Flow{*flow, FlowUnitOf(unit)});
}

py::object Optional(const std::optional<double>& v) {
  return v ? py::object(py::float_(*v)) : py::object(py::none());
}

py::dict StreamDict(const Stream& s) {
  py::dict d = StateDict(s.gas(), s.state());
  d["gas"] = s.gas().carrier().name;
  d["vapour"] = s.gas().vapour().name;
  if (s.has_flow()) {
    const Flows& f = *s.flows();
    py::dict flows;
    flows["dry_mass_kg_per_h"] = f.dry_mass_kg_per_h;
    flows["actual_m3_per_h"] =
        f.actual_m3_per_h.ok() ? py::object(py::float_(f.actual_m3_per_h.value)) : py::none();
    if (!f.actual_m3_per_h.ok())
      flows["actual_m3_per_h_reason"] = ReasonText(f.actual_m3_per_h.status);
    flows["normal_dry_Nm3_per_h"] = f.normal_dry_Nm3_per_h;
    d["flows"] = flows;
  } else {
    d["flows"] = py::none();
  }
  return d;
}

py::dict StepDict(const StepResult& r) {
  py::dict d;
  d["step"] = StepName(r.step);
  py::list inlets;
  for (const Stream& s : r.inlets) inlets.append(StreamDict(s));
  d["inlets"] = inlets;
  d["outlet"] = StreamDict(r.outlet);
  d["inlet_enthalpy_J_per_kg"] = r.inlet_enthalpy_J_per_kg;
  d["outlet_enthalpy_J_per_kg"] = r.outlet_enthalpy_J_per_kg;
  d["vapour_in_g_per_kg"] = r.vapour_in_g_per_kg;
  d["vapour_out_g_per_kg"] = r.vapour_out_g_per_kg;
  d["condensate_g_per_kg"] = r.condensate_g_per_kg;
  d["evaporated_g_per_kg"] = r.evaporated_g_per_kg;
  d["recovery_percent"] = Optional(r.recovery_percent);
  d["liquid_specific_heat_J_per_kg_K"] = r.liquid_specific_heat_J_per_kg_K;
  d["vapour_term_J_per_kg"] = r.vapour_term_J_per_kg;
  d["duty_J_per_kg"] = r.duty_J_per_kg;
  d["latent_duty_J_per_kg"] = r.latent_duty_J_per_kg;
  d["sensible_duty_J_per_kg"] = r.sensible_duty_J_per_kg;
  d["dry_mass_kg_per_h"] = Optional(r.dry_mass_kg_per_h);
  d["vapour_in_kg_per_h"] = Optional(r.vapour_in_kg_per_h);
  d["vapour_out_kg_per_h"] = Optional(r.vapour_out_kg_per_h);
  d["condensate_kg_per_h"] = Optional(r.condensate_kg_per_h);
  d["evaporated_kg_per_h"] = Optional(r.evaporated_kg_per_h);
  d["duty_kW"] = Optional(r.duty_kW);
  d["latent_duty_kW"] = Optional(r.latent_duty_kW);
  d["sensible_duty_kW"] = Optional(r.sensible_duty_kW);
  py::list notes, keys;
  for (ProcessNote n : r.notes) {
    notes.append(ProcessNoteText(n));
    keys.append(ProcessNoteKey(n));
  }
  d["notes"] = notes;
  d["note_keys"] = keys;
  return d;
}

}  // namespace

void BindProcess(py::module_& m) {
  py::class_<Stream>(m, "Stream", py::is_final(),
                     "A state of a gas, with or without a flow; the inlet of a process step.")
      .def(py::init(&MakeStream), py::arg("gas"), py::arg("vapour"), py::arg("t"), py::arg("p"),
           py::arg("input"), py::arg("value"), py::arg("flow") = py::none(),
           py::arg("flow_unit") = "kg/h",
           "The stream at t °C, p bar and one humidity input (`input` names it, `value` in its "
           "unit), with an optional flow in flow_unit: kg/h of dry carrier, m3/h of moist gas "
           "or Nm3/h of dry carrier.")
      .def_property_readonly("t", &Stream::t, "dry bulb, °C")
      .def_property_readonly("p", &Stream::p, "total pressure, bar")
      .def_property_readonly("x", &Stream::x, "absolute humidity, g per kg of dry carrier")
      .def_property_readonly("has_flow", &Stream::has_flow)
      .def("as_dict", &StreamDict,
           "The stream as its JSON holds it: gas, vapour, inputs, state, notes, flows.");

  m.def("heat", [](const Stream& s, double t) { return StepDict(Heat(s, t)); }, py::arg("inlet"),
        py::arg("t"), "Heating to t °C.");
  m.def("cool", [](const Stream& s, double t) { return StepDict(Cool(s, t)); }, py::arg("inlet"),
        py::arg("t"), "Cooling to t °C; below the dew point the vapour condenses.");
  m.def("mix", [](const std::vector<Stream>& s) { return StepDict(Mix(s)); }, py::arg("inlets"),
        "Adiabatic mixing of streams with flows, all at once: the outlet holds the mixed "
        "enthalpy (with fog where the gas cannot hold the mixture); no duty.");
  m.def("saturate_to_temperature",
        [](const Stream& s, double t) { return StepDict(SaturateToTemperature(s, t)); },
        py::arg("inlet"), py::arg("t"), "Adiabatic saturation down to t °C.");
  m.def("saturate_to_relative_humidity",
        [](const Stream& s, double rh) { return StepDict(SaturateToRelativeHumidity(s, rh)); },
        py::arg("inlet"), py::arg("rh"),
        "Adiabatic saturation up to rh %, the outlet at the inlet's enthalpy.");
  m.def("compress", [](const Stream& s, double p) { return StepDict(Compress(s, p)); },
        py::arg("inlet"), py::arg("p"), "Compression or expansion to p bar at the inlet's t.");
}

}  // namespace humidgas::python
