#ifndef HUMIDGAS_CHART_PROCESS_FILE_H_
#define HUMIDGAS_CHART_PROCESS_FILE_H_

#include <string>
#include <vector>

#include "humidgas/chart/chart.h"
#include "humidgas/process/steps.h"

namespace humidgas::chart {

/// One state of a process as `state --format json` prints it.
struct ProcessState {
  std::string name;  ///< "in", "in 1", "out"
  double t = 0;      ///< °C
  double x = 0;      ///< g per kg of dry carrier
  double p = 0;      ///< bar
};

/// A process as a process command prints it in JSON: an object with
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

/// Adds the process's states to `request` as points after those it has, named
/// as the states are and at their own pressure where it is not the chart's,
/// each inlet joined to the outlet by a line that runs as the step does.
void AddProcess(const Process& process, ChartRequest& request);

/// The process of a step's result, its states named as a process command's
/// JSON names them (in, in 1, ..., out): no text in between.
Process ProcessOf(const humidgas::StepResult& result);

}  // namespace humidgas::chart

#endif  // HUMIDGAS_CHART_PROCESS_FILE_H_
