#ifndef HUMIDGAS_RENDER_STEP_REPORT_H_
#define HUMIDGAS_RENDER_STEP_REPORT_H_

// A process step's result as text and JSON, for the calculator and the web
// server alike.

#include <string>

#include <nlohmann/json.hpp>

#include "humidgas/process/steps.h"
#include "humidgas/render/report.h"
#include "humidgas/render/units.h"

namespace humidgas::render {

/// The step's result as `--format json` prints it: step, units, inlet (or
/// inlets for mix) and outlet as StateJson builds them (with a "flows" object
/// when the stream has a flow), then the balance: vapour in and out,
/// condensate or evaporated liquid, recovery, duties per kg (kJ/kg, Btu/lb
/// with ip) and with flows per hour (kg/h, kW; lb/h, Btu/h with ip), and the
/// step's notes.
nlohmann::ordered_json ProcessJson(const humidgas::StepResult& result, Units u);

/// The step's result as text: the inlets and the outlet side by side, a
/// column each, then the balance; `verbose` names the answering class.
std::string ProcessText(const humidgas::StepResult& result, Units u, bool verbose = false);

/// The row of a stream's state, its inputs shown in `u`.
Row RowOf(const humidgas::State& state, Units u);

}  // namespace humidgas::render

#endif  // HUMIDGAS_RENDER_STEP_REPORT_H_
