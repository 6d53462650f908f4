#ifndef HUMIDGAS_CHART_PROCESS_FILE_H_
#define HUMIDGAS_CHART_PROCESS_FILE_H_

#include <optional>
#include <string>
#include <vector>

#include "humidgas/process/steps.h"

namespace humidgas::chart {

/// One state of a process as `state --format json` prints it.
struct ProcessState {
  std::string name;  ///< "in", "in 1", "out"
  double t = 0;      ///< °C
  double x = 0;      ///< g per kg of dry carrier
  double p = 0;      ///< bar
};

/// A process read from the JSON a process command prints: an object with
/// "inlet" (or "inlets", an array) and "outlet", each a state object with
/// "inputs" holding t and p and "state" holding the absolute humidity, in
/// the keys of its "units" (t_C or t_F, p_bar or p_psia,
/// absolute_humidity_g_per_kg or _gr_per_lb).
struct Process {
  std::string gas, vapour;  ///< as the states name them; empty when not given
  /// The step, as humidgas::StepName names it ("cool"); empty when not given.
  std::string step;
  std::vector<ProcessState> inlets;
  ProcessState outlet;
};

/// @throws InputError (--process-file: ...) for text that is no such process.
Process ParseProcess(const std::string& json);

/// The process of a step's result, its states named as ParseProcess names
/// them: no text in between.
Process ProcessOf(const humidgas::StepResult& result);

}  // namespace humidgas::chart

#endif  // HUMIDGAS_CHART_PROCESS_FILE_H_
