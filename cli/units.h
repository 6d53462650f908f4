#ifndef HUMIDGAS_CLI_UNITS_H_
#define HUMIDGAS_CLI_UNITS_H_

// The calculator's units are those it shares with the chart library.
#include "humidgas/render/units.h"

namespace humidgas::cli {

using render::AbsoluteZero;
using render::CheckIpDatum;
using render::Dimension;
using render::FixedWithoutTrailingZeros;
using render::FromShown;
using render::IpDatumLine;
using render::ParseUnits;
using render::TextNumber;
using render::ToShown;
using render::UnitKey;
using render::Units;
using render::UnitSystem;
using render::UnitText;
using render::UnitWords;

}  // namespace humidgas::cli

#endif  // HUMIDGAS_CLI_UNITS_H_
