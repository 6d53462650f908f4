#ifndef HUMIDGAS_CLI_UNITS_H_
#define HUMIDGAS_CLI_UNITS_H_

// The calculator's units are those it shares with the chart library.
#include "humidgas/units/units.h"

namespace humidgas::cli {

using units::AbsoluteZero;
using units::CheckIpDatum;
using units::Dimension;
using units::FixedWithoutTrailingZeros;
using units::FromShown;
using units::IpDatumLine;
using units::ParseUnits;
using units::TextNumber;
using units::ToShown;
using units::UnitKey;
using units::Units;
using units::UnitSystem;
using units::UnitText;
using units::UnitWords;

}  // namespace humidgas::cli

#endif  // HUMIDGAS_CLI_UNITS_H_
