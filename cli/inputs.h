#ifndef HUMIDGAS_CLI_INPUTS_H_
#define HUMIDGAS_CLI_INPUTS_H_

// The calculator reads its inputs with the parsing it shares with the chart
// library; these names keep the calculator's code in its own namespace.
#include "cli/units.h"
#include "humidgas/render/inputs.h"

namespace humidgas::cli {

using render::Accepted;
using render::Bound;
using render::CheckPair;
using render::Echo;
using render::FromApi;
using render::HumidityOptions;
using render::Info;
using render::Input;
using render::InputError;
using render::InputInfo;
using render::InputKey;
using render::InputUnit;
using render::IsHumidity;
using render::IsSweep;
using render::kInputCount;
using render::Parsed;
using render::ParseNumber;
using render::ToApi;
using render::TryParseNumber;

}  // namespace humidgas::cli

#endif  // HUMIDGAS_CLI_INPUTS_H_
