#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "humidgas/api/gas.h"
#include "humidgas/api/solve.h"
#include "humidgas/api/status.h"
#include "humidgas/api/substances.h"
#include "humidgas/batch/batch.h"
#include "humidgas/record/record.h"
#include "humidgas/request/refusal.h"
#include "humidgas/request/state.h"
#include "python/bindings.h"

namespace py = pybind11;

namespace humidgas::python {
namespace {

using Array = py::array_t<double, py::array::c_style | py::array::forcecast>;

static_assert(sizeof(Status) == 1, "statuses are handed to NumPy as int8");
static_assert(sizeof(NoteSet) == sizeof(std::uint32_t), "notes are handed to NumPy as uint32");

// One value for every row, or one per row.
Column ColumnOf(const Array& a, std::size_t rows, const char* name) {
  if (a.ndim() > 1)
    throw std::invalid_argument(std::string(name) + ": give a scalar or a 1-D array");
  if (a.size() == 1 && rows != 1) return Column(*a.data());
  return Column(a.data(), static_cast<std::size_t>(a.size()));
}

// `rows` values, initialised only as far as their type asks: the batch writes
// every one, on its threads, so most pages are first touched there.
template <class T>
std::unique_ptr<T[]> Uninitialised(std::size_t rows) {
  return std::unique_ptr<T[]>(new T[rows]);
}

// The strides of a C-ordered array of `shape` with items of `size` bytes.
std::vector<py::ssize_t> Strides(const std::vector<py::ssize_t>& shape, py::ssize_t size) {
  std::vector<py::ssize_t> strides(shape.size());
  for (std::size_t i = shape.size(); i-- > 0;) {
    strides[i] = size;
    size *= shape[i];
  }
  return strides;
}

// A NumPy array of `shape` over the values at `values`, which it owns from then on.
template <class T>
py::array Owning(std::unique_ptr<T[]> values, const std::vector<py::ssize_t>& shape,
                 const py::dtype& dtype) {
  T* raw = values.release();
  py::capsule owner(raw, [](void* p) { delete[] static_cast<T*>(p); });
  return py::array(dtype, shape, Strides(shape, sizeof(T)), raw, owner);
}

// Threads for threads=0, asked for once: the standard library reads them from
// the system on every call, which costs more than a state.
int EveryCore() {
  static const int threads = DefaultBatchThreads();
  return threads;
}

// The quantities asked for, in the order asked (each once), or every one.
std::vector<Quantity> QuantitiesOf(const std::optional<std::vector<int>>& asked) {
  std::vector<Quantity> quantities;
  QuantitySet seen;
  for (int q = 0; q < kQuantityCount; ++q)
    if (!asked) quantities.push_back(static_cast<Quantity>(q));
  for (int q : asked.value_or(std::vector<int>{})) {
    if (q < 0 || q >= kQuantityCount)
      throw std::invalid_argument("quantities: " + std::to_string(q) +
                                  " is not the index of a quantity; give 0 to " +
                                  std::to_string(kQuantityCount - 1) + " (the order of KEYS)");
    if (seen.Contains(static_cast<Quantity>(q))) continue;
    seen.Add(static_cast<Quantity>(q));
    quantities.push_back(static_cast<Quantity>(q));
  }
  return quantities;
}

// The elements of an array of `shape`.
std::size_t RowsOf(const std::vector<py::ssize_t>& shape) {
  std::size_t rows = 1;
  for (py::ssize_t n : shape) {
    if (n < 0) throw std::invalid_argument("shape: give sizes from 0 up");
    rows *= static_cast<std::size_t>(n);
  }
  return rows;
}

// An array of `shape` per quantity asked, with its statuses, and the notes:
// the batch's output writes into them, and computes only those quantities.
struct QuantityArrays {
  QuantityArrays(std::vector<Quantity> asked, const std::vector<py::ssize_t>& shape_of,
                 std::size_t rows)
      : quantities(std::move(asked)), shape(shape_of), notes(Uninitialised<NoteSet>(rows)) {
    out.rows = rows;
    out.quantities = QuantitySet{};
    for (Quantity q : quantities) {
      values.emplace_back(shape);
      statuses.push_back(Uninitialised<Status>(rows));
      out.Set(q, values.back().mutable_data(), statuses.back().get());
      out.quantities.Add(q);
    }
    out.notes = notes.get();
  }

  // Per quantity its key and "<key>_status", then "notes", into `result`;
  // the arrays move there.
  void MoveInto(py::dict& result) {
    const py::dtype int8 = py::dtype::of<std::int8_t>();
    for (std::size_t i = 0; i < quantities.size(); ++i) {
      const std::string key = Info(quantities[i]).key;
      result[key.c_str()] = values[i];
      result[(key + "_status").c_str()] = Owning(std::move(statuses[i]), shape, int8);
    }
    result["notes"] = Owning(std::move(notes), shape, py::dtype::of<std::uint32_t>());
  }

  std::vector<Quantity> quantities;
  std::vector<py::ssize_t> shape;
  std::vector<py::array_t<double>> values;
  std::vector<std::unique_ptr<Status[]>> statuses;
  std::unique_ptr<NoteSet[]> notes;
  BatchOutput out;
};

bool Missing(double value) { return std::isnan(value); }

// A missing reading (NaN: an empty cell, None, NA) is not a bad one: each
// quantity it leaves without a number says "not given", so that missing
// readings are counted apart from readings outside a range.
void MarkNotGiven(const std::array<Status*, kQuantityCount>& statuses, std::size_t i) {
  for (int q = 0; q < kQuantityCount; ++q)
    if (statuses[q] != nullptr && statuses[q][i] != Status::kOk) statuses[q][i] = Status::kNotGiven;
}

py::dict StateColumns(const Gas& gas, const Array& t, const Array& p, const std::string& input,
                      const Array& value, const std::vector<py::ssize_t>& shape, int threads,
                      const std::optional<std::vector<int>>& asked) {
  const std::size_t rows = RowsOf(shape);
  const BatchInput in{ColumnOf(t, rows, "t"), ColumnOf(p, rows, "p"), InputOf(input),
                      ColumnOf(value, rows, input.c_str())};
  QuantityArrays arrays(QuantitiesOf(asked), shape, rows);
  {
    py::gil_scoped_release free;
    ComputeBatch(gas, in, arrays.out, threads == 0 ? EveryCore() : threads);
    for (std::size_t i = 0; i < rows; ++i)
      if (Missing(in.t[i]) || Missing(in.p[i]) || Missing(in.value[i]))
        MarkNotGiven(arrays.out.statuses, i);
  }
  py::dict result;
  arrays.MoveInto(result);
  return result;
}

// The keys of a scalar state, made once, in the order of StateColumns's
// dict: per quantity its key and "<key>_status", then "notes". Each state
// copies `layout` (the keys, with None) and replaces its values, so no dict
// grows and no key is made again. Kept for the life of the process: a
// static py::object would be destroyed after the interpreter.
struct ScalarLayout {
  std::vector<py::object> keys;  // 2 q: the value of quantity q; 2 q + 1: its status
  py::object notes;
  py::dict layout;
};

const ScalarLayout& Layout() {
  static const ScalarLayout* const layout = [] {
    auto* l = new ScalarLayout;
    for (int q = 0; q < kQuantityCount; ++q) {
      const std::string key = Info(static_cast<Quantity>(q)).key;
      for (const std::string& k : {key, key + "_status"}) {
        l->keys.push_back(py::reinterpret_steal<py::object>(PyUnicode_InternFromString(k.c_str())));
        l->layout[l->keys.back()] = py::none();
      }
    }
    l->notes = py::reinterpret_steal<py::object>(PyUnicode_InternFromString("notes"));
    l->layout[l->notes] = py::none();
    return l;
  }();
  return *layout;
}

// Sets d[key] to `value`, a new reference (or null, with Python's error set).
void SetItem(const py::dict& d, const py::object& key, PyObject* value) {
  const py::object owned = py::reinterpret_steal<py::object>(value);
  if (!owned || PyDict_SetItem(d.ptr(), key.ptr(), owned.ptr()) != 0) throw py::error_already_set();
}

// One state as a dict of Python numbers: a loop of scalar calls pays for one
// state, not for 35 arrays.
py::dict StateScalar(const Gas& gas, double t, double p, Input input, double value,
                     const std::optional<std::vector<int>>& asked) {
  const Conditions c{t, p, input, value};
  const ScalarLayout& l = Layout();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const bool missing = Missing(t) || Missing(p) || Missing(value);
  const auto status = [missing](const Value& v) {
    return static_cast<long>(missing && !v.ok() ? Status::kNotGiven : v.status);
  };
  if (!asked) {
    const State s = gas.At(c);
    const py::dict d = py::reinterpret_steal<py::dict>(PyDict_Copy(l.layout.ptr()));
    if (!d) throw py::error_already_set();
    for (int q = 0; q < kQuantityCount; ++q) {
      const Value& v = s.values[q];
      SetItem(d, l.keys[2 * q], PyFloat_FromDouble(v.ok() ? v.value : kNaN));
      SetItem(d, l.keys[2 * q + 1], PyLong_FromLong(status(v)));
    }
    const NoteSet notes = missing ? NotesOfAMissingReading(s.notes) : s.notes;
    SetItem(d, l.notes, PyLong_FromUnsignedLong(notes.bits()));
    return d;
  }
  const std::vector<Quantity> quantities = QuantitiesOf(asked);
  QuantitySet wanted;
  for (Quantity q : quantities) wanted.Add(q);
  const State s = gas.At(c, wanted);
  py::dict d;
  for (Quantity q : quantities) {
    const Value& v = s[q];
    const int i = static_cast<int>(q);
    SetItem(d, l.keys[2 * i], PyFloat_FromDouble(v.ok() ? v.value : kNaN));
    SetItem(d, l.keys[2 * i + 1], PyLong_FromLong(status(v)));
  }
  const NoteSet notes = missing ? NotesOfAMissingReading(s.notes) : s.notes;
  SetItem(d, l.notes, PyLong_FromUnsignedLong(notes.bits()));
  return d;
}

// The states of two humidity inputs without t, each Solve's: the columns of
// StateColumns, then t_C and the solve's keys as its record names them (the
// names of the two, the given other, other_in_state, missed_relative,
// t_tolerance_K, x_tolerance_g_per_kg, text), and solve_error: Solve's message where it refused
// the element ("" where it did not), whose numbers are then NaN.
py::dict SolveColumns(const Gas& gas, const Array& p, const std::string& first,
                      const Array& first_value, const std::string& second,
                      const Array& second_value, const std::vector<py::ssize_t>& shape,
                      int threads, const std::optional<std::vector<int>>& asked) {
  const std::size_t rows = RowsOf(shape);
  const SolveBatchInput in{ColumnOf(p, rows, "p"), InputOf(first),
                           ColumnOf(first_value, rows, first.c_str()), InputOf(second),
                           ColumnOf(second_value, rows, second.c_str())};
  if (in.a == in.b)
    throw std::invalid_argument(first + " given twice; give two different humidity inputs");
  QuantityArrays arrays(QuantitiesOf(asked), shape, rows);
  py::array_t<double> t(shape), other_in_state(shape), missed(shape), tolerance(shape),
      x_tolerance(shape);
  std::vector<Input> met(rows);
  std::vector<std::string> text(rows), error(rows);
  SolveBatchOutput solved;
  solved.t = t.mutable_data();
  solved.met = met.data();
  solved.other_in_state = other_in_state.mutable_data();
  solved.missed_relative = missed.mutable_data();
  solved.t_tolerance_K = tolerance.mutable_data();
  solved.x_tolerance_g_per_kg = x_tolerance.mutable_data();
  solved.text = text.data();
  solved.error = error.data();
  {
    py::gil_scoped_release free;
    SolveBatch(gas, in, arrays.out, solved, threads == 0 ? EveryCore() : threads);
    for (std::size_t i = 0; i < rows; ++i)
      if (Missing(in.p[i]) || Missing(in.a_value[i]) || Missing(in.b_value[i]))
        MarkNotGiven(arrays.out.statuses, i);
  }

  py::dict result;
  arrays.MoveInto(result);
  result["t_C"] = t;
  // The input met is the same for every element the search answers: the
  // pair decides it.
  std::optional<Input> met_input;
  for (std::size_t i = 0; i < rows && !met_input; ++i)
    if (error[i].empty()) met_input = met[i];
  const Input other_input = met_input == in.a ? in.b : in.a;
  if (met_input) {
    result["found"] = "t";
    result["from"] = std::string(Info(*met_input).name) + ", " + Info(other_input).name;
    result["met"] = Info(*met_input).name;
    result["other"] = Info(other_input).name;
  } else {
    for (const char* key : {"found", "from", "met", "other"}) result[key] = py::none();
  }
  // The other as given, under its key, as the record has it.
  py::array_t<double> other_given(shape);
  const Column& other_column = met_input == in.a ? in.b_value : in.a_value;
  for (std::size_t i = 0; i < rows; ++i) other_given.mutable_data()[i] = other_column[i];
  result[Info(other_input).key] = other_given;
  result["other_in_state"] = other_in_state;
  result["missed_relative"] = missed;
  result["t_tolerance_K"] = tolerance;
  result["x_tolerance_g_per_kg"] = x_tolerance;
  py::list texts, errors;
  for (std::size_t i = 0; i < rows; ++i) {
    texts.append(text[i]);
    errors.append(error[i]);
  }
  result["text"] = texts;
  result["solve_error"] = errors;
  return result;
}

// One state of two humidity inputs without t as a dict of Python numbers:
// the keys of StateScalar, then t_C and the solve's fields as its record
// names them. Raises ValueError with Solve's message where it refuses.
py::dict SolveScalar(const Gas& gas, double p, Input a, double first_value, Input b,
                     double second_value, const std::optional<std::vector<int>>& asked) {
  const Solved solved = Solve(gas, With(a, first_value), With(b, second_value), p);
  const ScalarLayout& l = Layout();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  py::dict d;
  for (Quantity q : QuantitiesOf(asked)) {
    const Value& v = solved.state[q];
    const int i = static_cast<int>(q);
    SetItem(d, l.keys[2 * i], PyFloat_FromDouble(v.ok() ? v.value : kNaN));
    SetItem(d, l.keys[2 * i + 1], PyLong_FromLong(static_cast<long>(v.status)));
  }
  SetItem(d, l.notes, PyLong_FromUnsignedLong(solved.state.notes.bits()));
  d["t_C"] = solved.state.conditions.t;
  const Record record = RecordOf(gas, solved);
  if (const Record::Field* solve = record.Find("solve")) {
    for (const Record::Field& f : solve->records.front().fields()) {
      if (f.kind == Record::Kind::kText)
        d[f.key.c_str()] = f.text;
      else if (f.kind == Record::Kind::kNumber)
        d[f.key.c_str()] = f.number.ok() ? f.number.value : kNaN;
    }
  }
  return d;
}

// The scalar call reads its arguments itself: pybind11's dispatch of its
// arguments costs about as much as a state without its wet bulb, and the call
// is made in loops. Positional: (gas, t, p, quantities, then a value or None
// per input of INPUTS).
double DoubleOf(PyObject* o) {
  const double v = PyFloat_AsDouble(o);
  if (v == -1.0 && PyErr_Occurred()) throw py::error_already_set();
  return v;
}

// One number of Python's or NumPy's (not a bool, an array or a Decimal),
// which the scalar call takes as it is.
bool IsNumber(PyObject* o) {
  if (PyFloat_CheckExact(o) || PyLong_CheckExact(o)) return true;
  // Kept for the life of the process, as the layout's keys are.
  static PyObject* const floating =
      py::object(py::module_::import("numpy").attr("floating")).release().ptr();
  static PyObject* const integer =
      py::object(py::module_::import("numpy").attr("integer")).release().ptr();
  return PyObject_IsInstance(o, floating) == 1 || PyObject_IsInstance(o, integer) == 1;
}

constexpr Py_ssize_t kScalarArguments = 4 + kInputCount;

py::object StateScalarOf(PyObject* const* args) {
  const bool t_given = args[1] != Py_None;
  std::array<bool, kInputCount> given{};
  for (int i = 0; i < kInputCount; ++i) given[i] = args[4 + i] != Py_None;
  const Humidities inputs = HumiditiesOf(t_given, given);
  bool numbers = (!t_given || IsNumber(args[1])) && IsNumber(args[2]);
  for (Input in : inputs) numbers = numbers && IsNumber(args[4 + static_cast<int>(in)]);
  if (!numbers) return InputNames(inputs);
  const Gas& gas = py::handle(args[0]).cast<const Gas&>();
  std::optional<std::vector<int>> quantities;
  if (args[3] != Py_None) quantities = py::handle(args[3]).cast<std::vector<int>>();
  const auto value = [args](Input in) { return DoubleOf(args[4 + static_cast<int>(in)]); };
  const Input first = inputs.inputs[0], second = inputs.inputs[1];
  if (!t_given)
    return SolveScalar(gas, DoubleOf(args[2]), first, value(first), second, value(second),
                       quantities);
  return StateScalar(gas, DoubleOf(args[1]), DoubleOf(args[2]), first, value(first), quantities);
}

PyObject* StateScalarCall(PyObject* /*module*/, PyObject* const* args, Py_ssize_t n) {
  try {
    if (n != kScalarArguments)
      throw py::type_error("state_scalar(gas, t, p, quantities, *values): give " +
                           std::to_string(kScalarArguments) + " arguments, not " +
                           std::to_string(n));
    return StateScalarOf(args).release().ptr();
  } catch (py::error_already_set& e) {
    e.restore();
  } catch (const py::builtin_exception& e) {
    e.set_error();
  } catch (const request::Refusal& e) {
    PyErr_SetString(PyExc_ValueError, e.Text(request::Interface::kPython).c_str());
  } catch (const std::invalid_argument& e) {
    PyErr_SetString(PyExc_ValueError, e.what());
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_RuntimeError, e.what());
  }
  return nullptr;
}

// A carrier or vapour as the calculator takes it: a name, an alias or a
// component code, given as text or as a whole number.
std::string SubstanceName(const py::handle& given, const char* role) {
  if (py::isinstance<py::str>(given)) return given.cast<std::string>();
  if (PyLong_Check(given.ptr()) && !PyBool_Check(given.ptr()))
    return py::str(given).cast<std::string>();
  if (py::isinstance(given, py::module_::import("numpy").attr("integer")))
    return py::str(py::int_(py::reinterpret_borrow<py::object>(given))).cast<std::string>();
  throw py::type_error(std::string(role) + ": give a name, an alias or a component code (\"" +
                       (std::string(role) == "vapour" ? "acetone\", 105" : "nitrogen\", 2") +
                       "), not " +
                       py::str(py::type::of(given).attr("__name__")).cast<std::string>());
}

}  // namespace

const Gas& GasOf(const std::string& carrier, const std::string& vapour) {
  const Substance* c = FindSubstance(carrier, Role::kCarrier);
  const Substance* v = FindSubstance(vapour, Role::kVapour);
  if (c == nullptr || v == nullptr || !CanCarry(*c, *v)) {
    request::ReadGas(carrier, vapour);  // throws, naming what is accepted
    throw std::invalid_argument("unknown carrier or vapour: \"" + carrier + "\", \"" + vapour + "\"");
  }
  static std::mutex mutex;
  static std::map<std::pair<const Substance*, const Substance*>, std::unique_ptr<Gas>> gases;
  const std::lock_guard<std::mutex> lock(mutex);
  auto it = gases.find({c, v});
  if (it == gases.end()) it = gases.emplace(std::make_pair(c, v), std::make_unique<Gas>(*c, *v)).first;
  return *it->second;
}

Input InputOf(const std::string& name) {
  if (const std::optional<Input> input = FindInput(name)) return *input;
  std::string accepted;
  for (int i = 0; i < kInputCount; ++i)
    accepted += std::string(i ? ", " : "") + Info(static_cast<Input>(i)).name;
  throw std::invalid_argument("unknown humidity input \"" + name + "\"; give one of " + accepted);
}

py::dict NoteDetailDict(const NoteDetail& d) {
  py::dict out;
  out["key"] = d.key;
  out["text"] = d.text;
  out["quantity"] = d.quantity ? py::cast(Info(*d.quantity).key) : py::none();
  out["size_percent"] = d.size_percent ? py::cast(*d.size_percent) : py::none();
  out["accuracy"] = d.accuracy;
  return out;
}

py::dict NoteDetails(const std::string& carrier, const std::string& vapour) {
  const Gas& gas = GasOf(carrier, vapour);
  py::dict out;
  for (int n = 0; n < kNoteCount; ++n)
    out[py::int_(n)] = NoteDetailDict(Describe(static_cast<Note>(n), gas));
  return out;
}

void BindState(py::module_& m) {
  py::class_<Gas>(m, "Gas", py::is_final(),
                  "A carrier carrying one vapour, as state(), frame() and stream() take it; "
                  "made once and passed around, it saves looking the names up, and it pickles "
                  "(as its two names), so Dask ships it to its workers.")
      .def(py::init([](const py::object& carrier, const py::object& vapour) {
             return GasOf(SubstanceName(carrier, "gas"), SubstanceName(vapour, "vapour"));
           }),
           py::arg("gas") = "air", py::arg("vapour") = "water",
           "The carrier `gas` and the `vapour`, each a name, alias or component code "
           "(accepted_names() lists them). Raises ValueError for an unknown name or a pair "
           "that cannot go together, TypeError for what is not a name or code.")
      .def_property_readonly("carrier", [](const Gas& g) { return g.carrier().name; },
                             "the carrier's canonical name")
      .def_property_readonly("vapour", [](const Gas& g) { return g.vapour().name; },
                             "the vapour's canonical name")
      .def("__repr__",
           [](const Gas& g) {
             return std::string("humidgas.Gas('") + g.carrier().name + "', '" + g.vapour().name +
                    "')";
           })
      .def("__eq__",
           [](const Gas& a, const py::object& b) {
             if (!py::isinstance<Gas>(b)) return false;
             const Gas& o = b.cast<const Gas&>();
             return std::string(a.carrier().name) == o.carrier().name &&
                    std::string(a.vapour().name) == o.vapour().name;
           })
      .def("__hash__",
           [](const Gas& g) {
             return py::hash(py::make_tuple(g.carrier().name, g.vapour().name));
           })
      .def("__reduce__", [](const py::object& self) {
        const Gas& g = self.cast<const Gas&>();
        return py::make_tuple(py::type::of(self),
                              py::make_tuple(g.carrier().name, g.vapour().name));
      });

  m.def("state_columns", &StateColumns, py::arg("gas"), py::arg("t"),
        py::arg("p"), py::arg("input"), py::arg("value"), py::arg("shape"), py::arg("threads"),
        py::arg("quantities") = py::none(),
        "The state of every element: t (°C), p (bar) and value (in the unit of `input`) are "
        "1-D float64 arrays of one value per element of `shape` (C order) or of one value for "
        "all. Returns a dict of C-ordered arrays of `shape`: per quantity its values (NaN where "
        "none) and an int8 '<key>_status', and "
        "'notes' (uint32, bit n set for note n). Runs on `threads` threads (0: every core) "
        "without the GIL. `quantities` (indices into KEYS, the first of each kept, in the "
        "order given; None: every one) are the only ones computed and returned, with the "
        "notes that apply to them and to the state as a whole.");

  m.def("solve_columns", &SolveColumns, py::arg("gas"), py::arg("p"), py::arg("first"),
        py::arg("first_value"), py::arg("second"), py::arg("second_value"), py::arg("shape"),
        py::arg("threads"), py::arg("quantities") = py::none(),
        "The state of every element from two humidity inputs without t (`first` and `second` "
        "name them; values and p as state_columns takes them), t found by the search: the "
        "dict of state_columns, then 't_C' (the t found), 'found', 'from', 'met', 'other' "
        "(names, None when no element is answered), the other's key (its values as given, "
        "the second's when none is answered), 'other_in_state', 'missed_relative', "
        "'t_tolerance_K' (arrays of `shape`), 'text' and 'solve_error' (lists, C order: how "
        "t was found; the refusal where there is no state, else ''). A refused element's "
        "numbers are NaN and its statuses 'not computed'.");
  // Its signature names the inputs of INPUTS, in their order.
  static const std::string state_scalar_doc = [] {
    std::string names;
    for (int i = 0; i < kInputCount; ++i)
      names += std::string(", ") + Info(static_cast<Input>(i)).name;
    return "state_scalar($module, gas, t, p, quantities" + names + ", /)\n--\n\n"
           "The state at t °C, p bar and the humidity inputs given (a value or None each, "
           "in their units; with t exactly one, without t two, t then found by the search) "
           "as a dict of Python numbers: per quantity its value (NaN where none) and "
           "'<key>_status', and 'notes', the keys of state_columns, `quantities` as it takes "
           "them; without t also 't_C' and the solve's fields as the state's record names "
           "them. Where t, p or an input given is not one int or float (of Python or NumPy), "
           "the names of the inputs taken, as a tuple, and no state. Raises ValueError for "
           "inputs that do not go together, and without t where the search finds no state.";
  }();
  static PyMethodDef state_scalar = {
      "state_scalar",
      reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&StateScalarCall)),
      METH_FASTCALL, state_scalar_doc.c_str()};
  m.add_object("state_scalar",
               py::reinterpret_steal<py::object>(
                   PyCFunction_NewEx(&state_scalar, m.ptr(), m.attr("__name__").ptr())));

  m.def("note_details", &NoteDetails, py::arg("gas"), py::arg("vapour"),
        "Each note as it applies to states of the gas: bit n of a state's 'notes' to a dict "
        "of its key, text, quantity (a key of KEYS, or None), size_percent (or None) and "
        "accuracy (the row of docs/accuracy.md that measures it, or why none does).");

  py::dict reasons, status_keys, notes, note_keys, units, labels, inputs;
  for (int s = 0; s < kStatusCount; ++s) {
    reasons[py::int_(s)] = ReasonText(static_cast<Status>(s));
    status_keys[py::int_(s)] = StatusKey(static_cast<Status>(s));
  }
  for (int n = 0; n < kNoteCount; ++n) {
    notes[py::int_(n)] = NoteText(static_cast<Note>(n));
    note_keys[py::int_(n)] = NoteKey(static_cast<Note>(n));
  }
  py::list keys;
  for (int q = 0; q < kQuantityCount; ++q) {
    const QuantityInfo& info = Info(static_cast<Quantity>(q));
    keys.append(info.key);
    units[info.key] = info.unit;
    labels[info.key] = info.label;
  }
  for (int i = 0; i < kInputCount; ++i) {
    const InputInfo& info = Info(static_cast<Input>(i));
    inputs[info.name] = info.unit;
  }
  m.attr("REASONS") = reasons;
  m.attr("STATUS_KEYS") = status_keys;
  m.attr("NOTES") = notes;
  m.attr("NOTE_KEYS") = note_keys;
  m.attr("KEYS") = py::tuple(keys);
  m.attr("UNITS") = units;
  m.attr("LABELS") = labels;
  m.attr("INPUTS") = inputs;
  m.attr("STANDARD_PRESSURE") = kStandardPressure;
  m.def("default_threads", &EveryCore, "Threads a call uses for threads=0: every core.");
  m.def(
      "pressure_at_altitude",
      [](double z) {
        // Read as every interface reads an altitude, its refusal naming altitude=.
        return request::ReadAltitude(fmt::format("{}", z), false, render::Units{});
      },
      py::arg("z"),
      "Total pressure, bar, of the standard atmosphere (ASHRAE Handbook) at z m above sea "
      "level, for p=: state(t=20, rh=50, p=pressure_at_altitude(1500)).");
  m.def("accepted_names", [](const std::string& role) {
    if (role == "carrier") return AcceptedNames(Role::kCarrier);
    if (role == "vapour") return AcceptedNames(Role::kVapour);
    throw std::invalid_argument("role \"" + role + "\"; give carrier or vapour");
  }, py::arg("role"), "The names a carrier (role='carrier') or a vapour (role='vapour') takes.");
}

}  // namespace humidgas::python
