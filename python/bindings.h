#ifndef PYTHON_BINDINGS_H_
#define PYTHON_BINDINGS_H_

#include <string>

#include <pybind11/pybind11.h>

#include "humidgas/api/gas.h"

// The parts of the module humidgas._humidgas, each bound in its own unit.
namespace humidgas::python {

void BindState(pybind11::module_& m);
void BindLegacy(pybind11::module_& m);
void BindProcess(pybind11::module_& m);
void BindChart(pybind11::module_& m);

/// The gas of a carrier and vapour named as Gas takes them, made once per
/// pair and kept for the life of the module (a Gas is safe to share between
/// threads).
/// @throws std::invalid_argument as Gas does.
const Gas& GasOf(const std::string& carrier, const std::string& vapour);

/// The input named `name` ("wet_bulb").
/// @throws std::invalid_argument naming the accepted inputs.
Input InputOf(const std::string& name);

/// A state as the calculator's JSON holds it: {"inputs": {...}, "state":
/// {key: number or None, key_reason: text}, "notes": [text, ...]}.

}  // namespace humidgas::python

#endif  // PYTHON_BINDINGS_H_
