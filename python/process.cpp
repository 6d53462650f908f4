#include <map>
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
#include "humidgas/request/refusal.h"
#include "humidgas/request/step.h"
#include "python/bindings.h"

namespace py = pybind11;

namespace humidgas::python {
namespace {

// A flow of `value` in `unit`, any spelling of the calculator's --flow units,
// its refusal naming flow= as the request layer names it.
Flow FlowOf(double value, const std::string& unit) {
  try {
    return render::ParseFlow(value, unit, request::Named(request::Key::kFlow).c_str());
  } catch (const render::InputError& e) {
    throw request::Refusal(request::Key::kFlow, e.what());
  }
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

humidgas::Step StepNamed(const std::string& name) {
  for (humidgas::Step step : {humidgas::Step::kHeat, humidgas::Step::kCool, humidgas::Step::kMix,
                              humidgas::Step::kSaturate, humidgas::Step::kCompress,
                              humidgas::Step::kHumidify})
    if (name == humidgas::StepName(step)) return step;
  throw std::invalid_argument("step \"" + name +
                              "\"; give heat, cool, mix, saturate, compress or humidify");
}

// The option a step's keyword stands for: of the options Python spells so,
// the one that is not an input of a state (the inlet is a Stream, so a
// step's t is its outlet's).
request::Key OutletKey(const std::string& keyword) {
  for (int i = 0; i < request::kKeyCount; ++i) {
    const auto key = static_cast<request::Key>(i);
    if (!request::IsInput(key) && keyword == request::Spelling(key, request::Interface::kPython))
      return key;
  }
  throw std::invalid_argument("step: no option is spelt \"" + keyword + "\" in Python");
}

// A step on streams already made, its outlet read by the request layer from
// the keywords given (a number each), which decides which of them combine.
py::dict RunStep(const std::string& name, const std::vector<Stream>& inlets,
                 const std::map<std::string, double>& outlet) {
  // Copied from one made once: a request holds a Gas (its default, unused
  // here), whose making costs about a fourth of a step.
  static const request::StepRequest blank;
  request::StepRequest r = blank;
  r.step = StepNamed(name);
  request::Asked asked;
  for (const auto& [keyword, value] : outlet) asked.Set(OutletKey(keyword), value);
  request::ReadOutlet(asked, r);
  return StepDict(request::Run(inlets, r));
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

  m.def("step", &RunStep, py::arg("step"), py::arg("inlets"), py::arg("outlet"),
        "The process step named `step` (heat, cool, mix, saturate, compress, humidify) on "
        "`inlets` (one; two or more for mix), to the outlet its Python keywords give, a "
        "number each ({'t': 40.0}, {'rh': 80.0, 'steam': 1.0}), in the units of the "
        "calculator's SI options: which of them the step takes together, and their ranges, "
        "are the request layer's. Raises ValueError naming the keywords for what it does not "
        "take, and with the library's reason for a step it refuses.");
}

}  // namespace humidgas::python
