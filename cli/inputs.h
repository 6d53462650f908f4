#ifndef HUMIDGAS_CLI_INPUTS_H_
#define HUMIDGAS_CLI_INPUTS_H_

// The calculator reads its inputs with the parsing it shares with the chart
// library; these names keep the calculator's code in its own namespace.
#include "cli/units.h"
#include "humidgas/units/inputs.h"

namespace humidgas::cli {

using units::Accepted;
using units::Bound;
using units::CheckPair;
using units::Echo;
using units::FromApi;
using units::HumidityOptions;
using units::Info;
using units::Input;
using units::InputError;
using units::InputInfo;
using units::InputKey;
using units::InputUnit;
using units::IsHumidity;
using units::IsSweep;
using units::kInputCount;
using units::kMaxSweepPoints;
using units::Parsed;
using units::ParseNumber;
using units::ParseSweep;
using units::ResolveSubstance;
using units::Sweep;
using units::ToApi;
using units::TryParseNumber;

}  // namespace humidgas::cli

#endif  // HUMIDGAS_CLI_INPUTS_H_
