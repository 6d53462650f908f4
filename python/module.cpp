#include <pybind11/pybind11.h>

#include "humidgas/module/version.h"
#include "python/bindings.h"

PYBIND11_MODULE(_humidgas, m) {
  m.doc() =
      "The compiled core of the humidgas package: states of a gas carrying a vapour over "
      "arrays, the process steps, the chart, and the library's classes. Use it through humidgas.";
  m.attr("__version__") = HUMIDGAS_VERSION_STRING;
  humidgas::python::BindRequest(m);
  humidgas::python::BindState(m);
  humidgas::python::BindProcess(m);
  humidgas::python::BindLegacy(m);
  humidgas::python::BindChart(m);
}
