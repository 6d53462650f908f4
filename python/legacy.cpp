#include <cstdint>
#include <string>
#include <type_traits>

#include <pybind11/eval.h>
#include <pybind11/pybind11.h>

#include "humidgas/carriers/carriers.h"
#include "humidgas/core/gas.h"
#include "humidgas/core/liq.h"
#include "humidgas/mixture/gen_gas.h"
#include "humidgas/mixture/miscela.h"
#include "humidgas/vapours/solvents.h"
#include "humidgas/vapours/vapore.h"
#include "python/bindings.h"

namespace py = pybind11;

namespace humidgas::python {
namespace {

void BindLiq(py::module_& m) {
  py::class_<liq>(m, "liq", py::is_final(),
                  "The property record a host exchanges with the classes by value.")
      .def(py::init<>())
      .def_readwrite("ID", &liq::ID)
      .def_readwrite("Name", &liq::Name)
      .def_readwrite("CaloreSpecifico", &liq::CaloreSpecifico, "specific heat, J/(kg K)")
      .def_readwrite("Densita", &liq::Densita, "density, kg/m³")
      .def_readwrite("Viscosita", &liq::Viscosita, "viscosity, Pa s")
      .def_readwrite("Conducivita", &liq::Conducivita, "conductivity, W/(m K)")
      .def_readwrite("Extra1", &liq::Extra1)
      .def_readwrite("Extra2", &liq::Extra2)
      .def_readwrite("Extra3", &liq::Extra3)
      .def_readwrite("Extra4", &liq::Extra4)
      .def_readwrite("Extra5", &liq::Extra5)
      .def_readwrite("Extra6", &liq::Extra6);
}

void BindGas(py::module_& m) {
  py::class_<CGas> c(m, "CGas",
                     "Humid air, and the operations every class shares. Units: t °C, ur % of "
                     "saturation, p bar (total), pressures kPa, humidity g/kg of dry carrier, "
                     "enthalpy J/kg of dry carrier. Sentinels: -99 not available, -999 no "
                     "physical state, -100 no dew point.");
  c.def(py::init<>())
      .def("PesoMolecolare", &CGas::PesoMolecolare, "Molecular weight, kg/kmol.")
      .def("Conducivita", &CGas::Conducivita, py::arg("t"),
           "Conductivity of the dry carrier at t °C, W/(m K).")
      .def("CaloreSpecifico", &CGas::CaloreSpecifico, py::arg("t"), py::arg("ur"), py::arg("p"),
           "Specific heat at t °C, ur %, p bar, J/(kg K).")
      .def("Densita", &CGas::Densita, py::arg("t"), py::arg("ur"), py::arg("p"),
           "Density of the moist gas at t °C, ur %, p bar, kg/m³; -999 without a physical state.")
      .def("Viscosita", &CGas::Viscosita, py::arg("t"), py::arg("ur"),
           "Viscosity of the dry carrier at t °C, Pa s (ur unused).")
      .def("ClEntalpia1", &CGas::ClEntalpia1, py::arg("t"), py::arg("xk"), py::arg("p"),
           "Enthalpy at t °C of xk kg vapour per kg dry carrier (kg/kg), p bar, J/kg.")
      .def("ClPresSat", &CGas::ClPresSat, py::arg("t"),
           "Saturation pressure of the vapour at t °C, kPa.")
      .def("ClTempSat", &CGas::ClTempSat, py::arg("ps"),
           "Saturation temperature at ps kPa, °C; -99 for humid air.")
      .def("ClUmAss", &CGas::ClUmAss, py::arg("t"), py::arg("ur"), py::arg("p"),
           "Absolute humidity at t °C, ur %, p bar, g/kg.")
      .def("ClTRug", &CGas::ClTRug, py::arg("t"), py::arg("h"), py::arg("p"),
           "Dew point of a gas at t °C with enthalpy h J/kg at p bar, °C; -100 without vapour.")
      .def("CaloreLatenteEvap", &CGas::CaloreLatenteEvap,
           "Latent heat of the vapour, J/kg; -99 for humid air.")
      .def("ClUm", &CGas::ClUm, py::arg("h"), py::arg("t"), py::arg("p"),
           "Relative humidity, %, at enthalpy h J/kg, t °C, p bar.")
      .def("TempBoll", &CGas::TempBoll, "Normal boiling point of the vapour, °C.")
      .def("ClRappPesi", &CGas::ClRappPesi,
           "Ratio of the vapour's molecular weight to the carrier's.")
      .def("Proprieta", &CGas::Proprieta, py::arg("t"), py::arg("ur"), py::arg("p"),
           "Fills m_Prop at t °C, ur %, p bar and returns a copy of it.")
      .def("ClEntalpia", &CGas::ClEntalpia, py::arg("t"), py::arg("ur"), py::arg("p"),
           "Enthalpy at t °C, ur %, p bar, J/kg.")
      .def("ClEntalpia2", &CGas::ClEntalpia2, py::arg("t"), py::arg("td"), py::arg("p"),
           "Enthalpy at t °C with dew point td °C, p bar, J/kg.")
      .def("ClTRug1", &CGas::ClTRug1, py::arg("t"), py::arg("ur"), py::arg("p"),
           "Dew point at t °C, ur %, p bar, °C; -100 without vapour.")
      .def("ClUmSpec", &CGas::ClUmSpec, py::arg("tw"), py::arg("t"), py::arg("p"),
           "Absolute humidity, g/kg, from wet bulb tw °C and dry bulb t °C at p bar.")
      .def("ClUmRel", &CGas::ClUmRel, py::arg("t"), py::arg("x"), py::arg("p"),
           "Relative humidity, %, at t °C holding x g/kg at p bar.")
      .def("ClTEnt", &CGas::ClTEnt, py::arg("h"), py::arg("t1"), py::arg("t2"), py::arg("x1"),
           py::arg("x2"), py::arg("p"),
           "Temperature, °C, on the line from (t1 °C, x1 g/kg) to (t2, x2) with enthalpy h J/kg "
           "at p bar.")
      .def("ClTEntUm", &CGas::ClTEntUm, py::arg("h"), py::arg("ur"), py::arg("tlo"),
           py::arg("thi"), py::arg("p"),
           "Temperature, °C, between tlo and thi at which ur % has enthalpy h J/kg at p bar.")
      .def("ClTBulboUmido", &CGas::ClTBulboUmido, py::arg("t"), py::arg("ur"), py::arg("p"),
           "Wet-bulb temperature at t °C, ur %, p bar, °C.")
      .def_readwrite("m_Riservato1", &CGas::m_Riservato1)
      .def_readwrite("m_Riservato2", &CGas::m_Riservato2)
      .def_readwrite("m_Riservato3", &CGas::m_Riservato3)
      .def_readwrite("m_Riservato4", &CGas::m_Riservato4)
      .def_readwrite("m_FrazioneMolare", &CGas::m_FrazioneMolare, "mole fraction in a mixture")
      .def_readwrite("m_Peso", &CGas::m_Peso, "amount by weight in a mixture")
      .def_readwrite("m_Moli", &CGas::m_Moli, "m_Peso / PesoMolecolare()")
      .def_readwrite("m_IDDescr", &CGas::m_IDDescr, "number of the description text")
      .def_readwrite("m_Name", &CGas::m_Name)
      .def_readwrite("m_Prop", &CGas::m_Prop, "the record Proprieta fills");
  // A Python subclass would not reach the virtual operations the classes
  // call on themselves, so none is allowed. Nor are the objects (and their
  // property record) pickled: what a host set on one (a mixture's components,
  // a property record) is not all readable back, so a copy could answer
  // differently.
  py::dict scope;
  py::exec(R"py(
def _no_subclass(cls, **kwargs):
    raise TypeError(cls.__mro__[1].__name__ + " cannot be subclassed from Python")
_no_subclass = classmethod(_no_subclass)
def _no_pickle(self, protocol=None):
    raise TypeError(type(self).__name__ + " objects cannot be pickled or copied: make the "
                    "object where it is used, or pass a humidgas.Gas or humidgas.Stream, "
                    "which pickle (Dask ships them to its workers)")
)py", scope);
  c.attr("__init_subclass__") = scope["_no_subclass"];
  c.attr("__reduce_ex__") = scope["_no_pickle"];
  py::type::of<liq>().attr("__reduce_ex__") = scope["_no_pickle"];
}

// A class of the substance table (CGas is bound above).
template <class T>
void BindClass(py::module_& m, const char* name, const char* doc) {
  if constexpr (!std::is_same_v<T, CGas>)
    py::class_<T, CGas>(m, name, py::is_final(), doc).def(py::init<>());
}

}  // namespace

void BindLegacy(py::module_& m) {
  BindLiq(m);
  BindGas(m);
  // Water's row names steam's class, which steam's own row binds.
#define HUMIDGAS_SUBSTANCE(cls, exports, role, own, code, descr, name, aliases, atmosphere,        \
                           lel_kind, lel, uel, lel_entry, note, liquid_cp, liquid_source)          \
  if (!(own)) BindClass<cls>(m, #cls, "The class of " name " (description number " #descr ").");
#include "humidgas/data/substances.def"
#undef HUMIDGAS_SUBSTANCE

  py::class_<CGenGas, CGas>(m, "CGenGas", py::is_final(),
                            "A user-defined gas: constant properties from a liq record.")
      .def(py::init<>())
      .def("SetProperty", &CGenGas::SetProperty, py::arg("prop"),
           "Replaces the whole property record.");
  py::class_<CMiscela, CGas>(m, "CMiscela", py::is_final(),
                             "A mixture of component codes: the first added is the carrier, the "
                             "second the vapour (1 air, 2 nitrogen, 8 argon, 100..115 the "
                             "solvents, 106 steam).")
      .def(py::init<>())
      .def("AddComponent", &CMiscela::AddComponent, py::arg("code"), py::arg("amount"),
           "Adds the component of `code` with `amount` by weight.")
      .def("GetComponentIDDescr", &CMiscela::GetComponentIDDescr, py::arg("index"),
           "Description number of the component in slot `index`; ValueError for an empty slot.")
      .def("GetComponentName", &CMiscela::GetComponentName, py::arg("index"),
           "Name of the component in slot `index`; ValueError for an empty slot.")
      .def("ClPesoTotale", &CMiscela::ClPesoTotale, "Sum of the amounts by weight.");
}

}  // namespace humidgas::python
