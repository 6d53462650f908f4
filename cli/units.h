#ifndef HUMIDGAS_CLI_UNITS_H_
#define HUMIDGAS_CLI_UNITS_H_

// The calculator's units are those it shares with the chart library.
#include "humidgas/render/render.h"
#include "humidgas/render/report.h"
#include "humidgas/render/units.h"
#include "humidgas/request/state.h"

namespace humidgas::cli {

using render::Align;
using render::DimensionOf;
using render::ExtraRow;
using render::Format;
using render::FormatList;
using render::FormatRanges;
using render::FormatState;
using render::FormatTable;
using render::NoteLine;
using render::NotesOf;
using render::Report;
using render::Row;
using render::SiInputKey;
using render::SiPressureKey;
using render::SiTemperatureKey;
using render::StateColumn;
using render::StateJson;
using render::SweepInfo;
using render::TextColumns;
using render::TextStates;
using render::TextStatesNotes;
using request::ComputeRow;
using request::ComputeSolvedRow;
using request::RefusedSolvedRow;
using render::AnsweredAtSaturationText;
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
