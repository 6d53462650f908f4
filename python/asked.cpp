#include <array>
#include <cstddef>
#include <exception>
#include <new>
#include <string>

#include <pybind11/pybind11.h>

#include "humidgas/render/inputs.h"
#include "humidgas/request/asked.h"
#include "humidgas/request/refusal.h"
#include "humidgas/request/state.h"
#include "python/bindings.h"

namespace py = pybind11;

namespace humidgas::python {

Humidities HumiditiesOf(bool t_given, const std::array<bool, kInputCount>& given) {
  // The request layer's choice for each pattern of inputs given, kept once
  // made: a loop of scalar calls gives the same pattern every time, and
  // reading it again costs a tenth of a state.
  struct Kept {
    bool known = false;
    Humidities chosen;
  };
  thread_local std::array<Kept, std::size_t{2} << kInputCount> kept;
  std::size_t pattern = t_given ? 1 : 0;
  for (int i = 0; i < kInputCount; ++i)
    if (given[i]) pattern |= std::size_t{2} << i;
  Kept& k = kept[pattern];
  if (k.known) return k.chosen;
  // Only whether each was given: the values may be arrays, read apart.
  request::Asked asked;
  if (t_given) asked.Set(request::Key::kT, 0);
  for (int i = 0; i < kInputCount; ++i)
    if (given[i]) asked.Set(request::KeyOf(static_cast<Input>(i)), 0);
  Humidities chosen;
  for (request::Key key : request::ReadHumidities(asked, request::Humidities::kExactly))
    chosen.inputs.at(chosen.count++) = request::HumidityInput(key);
  k = {true, chosen};
  return chosen;
}

py::tuple InputNames(const Humidities& inputs) {
  py::tuple names(inputs.count);
  for (std::size_t i = 0; i < inputs.count; ++i) names[i] = py::str(Info(inputs.inputs[i]).name);
  return names;
}

namespace {

// Called for every stream and array state, so without pybind11's dispatch.
PyObject* HumidityInputsCall(PyObject* /*module*/, PyObject* const* args, Py_ssize_t n) {
  try {
    if (n != 1 + kInputCount)
      throw py::type_error("humidity_inputs(t_given, *values): give " +
                           std::to_string(1 + kInputCount) + " arguments, not " +
                           std::to_string(n));
    std::array<bool, kInputCount> given{};
    for (int i = 0; i < kInputCount; ++i) given[i] = args[1 + i] != Py_None;
    return InputNames(HumiditiesOf(PyObject_IsTrue(args[0]) == 1, given)).release().ptr();
  } catch (py::error_already_set& e) {
    e.restore();
  } catch (const py::builtin_exception& e) {
    e.set_error();
  } catch (const request::Refusal& e) {
    PyErr_SetString(PyExc_ValueError, e.Text(request::Interface::kPython).c_str());
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_RuntimeError, e.what());
  }
  return nullptr;
}

}  // namespace

void BindRequest(py::module_& m) {
  // A refusal of the request layer names the Python keywords; the
  // calculator's other refusals (of a chart option, a stream) as they are.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const request::Refusal& e) {
      PyErr_SetString(PyExc_ValueError, e.Text(request::Interface::kPython).c_str());
    } catch (const render::InputError& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    }
  });
  static const std::string doc =
      "humidity_inputs($module, t_given, *values, /)\n--\n\n"
      "The names of the humidity inputs a request takes among `values` (one per input of "
      "INPUTS, in its order, None where not given), as a tuple: with t exactly one, without "
      "t exactly two. Raises ValueError naming the keywords otherwise.";
  static PyMethodDef method = {
      "humidity_inputs",
      reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&HumidityInputsCall)),
      METH_FASTCALL, doc.c_str()};
  m.add_object("humidity_inputs",
               py::reinterpret_steal<py::object>(
                   PyCFunction_NewEx(&method, m.ptr(), m.attr("__name__").ptr())));
}

}  // namespace humidgas::python
