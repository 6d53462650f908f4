#ifndef HUMIDGAS_RENDER_FLOWS_H_
#define HUMIDGAS_RENDER_FLOWS_H_

// The units a flow is read in and a duty is shown in, one table for both.

#include <string>
#include <string_view>
#include <vector>

#include "humidgas/process/stream.h"
#include "humidgas/render/units.h"

namespace humidgas::render {

/// A flow as the interfaces read it: a number and its unit, "1000kg/h",
/// "500Nm3/h", "800m3/h", "2000lb/h", "300ft3/min" or "300cfm", "1.2m3/s",
/// "400l/s" (the volume flows actual, of the moist gas), the unit in any
/// case and in any unit system. The value is converted to kg/h, m³/h or
/// Nm³/h; its sign is left to the library to judge.
/// @throws InputError for anything else, naming `option`.
humidgas::Flow ParseFlow(std::string_view text, const char* option);
/// A flow given as a number and a unit apart (1000, "kg/h"): the unit one of
/// ParseFlow's spellings, whole, in any case.
/// @throws InputError for a number that is not finite or an unknown unit,
///         naming `option`.
humidgas::Flow ParseFlow(double value, std::string_view unit, const char* option);

/// The flow units ParseFlow reads, each by its first spelling: "kg/h",
/// "lb/h", "m3/h", ..., for a form's choice of unit.
std::vector<std::string> FlowUnitNames();
/// Every spelling ParseFlow reads of each unit of FlowUnitNames, in its order
/// ("ft3/min", "ft³/min", "cfm"); any case.
std::vector<std::vector<std::string>> FlowUnitSpellings();

/// What ParseFlow accepts, for messages and help: "a number and its unit:
/// kg/h or lb/h of dry carrier, ...".
std::string FlowAccepted();

/// The unit `text` names for duties per hour: kW, W, Btu/h or TR (tons of
/// refrigeration; also "ton" and "tons"), in any case.
/// @throws InputError for anything else, naming `option`.
DutyUnit ParseDutyUnit(std::string_view text, const char* option);

/// The duty units ParseDutyUnit accepts, for help: "kW, W, Btu/h, TR, ...".
std::string DutyUnitsAccepted();

/// How a chosen duty unit is written ("TR"), and the kW in one of it; kW
/// for DutyUnit::kSystem.
std::string DutyUnitText(DutyUnit unit);
double KwPerDutyUnit(DutyUnit unit);

}  // namespace humidgas::render

#endif  // HUMIDGAS_RENDER_FLOWS_H_
