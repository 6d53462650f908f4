#ifndef PYTHON_BINDINGS_H_
#define PYTHON_BINDINGS_H_

#include <array>
#include <cstddef>
#include <string>

#include <pybind11/pybind11.h>

#include "humidgas/api/gas.h"

// The parts of the module humidgas._humidgas, each bound in its own unit.
namespace humidgas::python {

void BindState(pybind11::module_& m);
void BindLegacy(pybind11::module_& m);
void BindProcess(pybind11::module_& m);
void BindChart(pybind11::module_& m);
void BindRequest(pybind11::module_& m);

/// The gas of a carrier and vapour named as Gas takes them, made once per
/// pair and kept for the life of the module (a Gas is safe to share between
/// threads).
/// @throws std::invalid_argument as Gas does.
const Gas& GasOf(const std::string& carrier, const std::string& vapour);

/// The input named `name` ("wet_bulb").
/// @throws std::invalid_argument naming the accepted inputs.
Input InputOf(const std::string& name);

/// The humidity inputs of a state: one with t, two without.
struct Humidities {
  std::size_t count = 0;
  std::array<Input, 2> inputs{};
  const Input* begin() const { return inputs.data(); }
  const Input* end() const { return inputs.data() + count; }
};

/// The humidity inputs a state takes among those `given` (indexed by Input),
/// as the request layer chooses them for a caller without defaults: with t
/// exactly one, without t exactly two, in the order of Input.
/// @throws request::Refusal naming the inputs given and what is accepted.
Humidities HumiditiesOf(bool t_given, const std::array<bool, kInputCount>& given);
/// The names of `inputs` ("rh", "wet_bulb"), as a tuple.
pybind11::tuple InputNames(const Humidities& inputs);

}  // namespace humidgas::python

#endif  // PYTHON_BINDINGS_H_
