#ifndef HUMIDGAS_RENDER_RENDER_H_
#define HUMIDGAS_RENDER_RENDER_H_

// The one rendering of a result that every interface shares: a record shown
// in a unit system, and written as JSON.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "humidgas/record/record.h"
#include "humidgas/render/units.h"

namespace humidgas::render {

/// `record` shown in `u`: every number converted by its unit type and its
/// key renamed to the unit ("dew_point_C" to "dew_point_F"; a step's duties
/// per kg in kJ in SI), each "units" text set to "si" or "ip" (in IP followed
/// by "ip_enthalpy_datum": "library" or "ashrae"), a note's
/// "quantity" named by its key as shown, and the answered-at-saturation note
/// of a state worded with its input as shown.
humidgas::Record Shown(const humidgas::Record& record, Units u);

/// The numbers of a state's inputs as they were given, in the units shown.
struct InputsAsGiven {
  double t = 0, p = 0, humidity = 0;
};
/// A state's record shown in `u` with its inputs as given in place of their
/// conversion back from SI (which in IP need not come back to the last bit),
/// its answered-at-saturation note worded with them.
humidgas::Record Shown(const humidgas::Record& state, Units u, const InputsAsGiven& as_given);

/// The JSON of `record`, its fields in their order: a number without one is
/// null with a "<key>_reason" beside it.
nlohmann::ordered_json JsonOf(const humidgas::Record& record);

/// The sentence of a state's `note` as every interface shows it, from its
/// general `text` and the state's numbers: the answered-at-saturation note,
/// where the state has the relative humidity, %, that its input stood for
/// (`requested_rh`, State::requested_relative_humidity), names the humidity
/// input `in` at `value` as shown in `u`; any other note is its text.
std::string StateNoteText(humidgas::Note note, std::string_view text, humidgas::Input in,
                          double value, humidgas::Value requested_rh, Units u);
/// The answered-at-saturation sentence itself, from those numbers (a fast
/// writer that knows its row has them calls it directly).
std::string AnsweredAtSaturationText(humidgas::Input in, double value, double requested_rh,
                                     Units u);

/// Appends `value` to `out` as one CSV field, quoted when it holds a comma,
/// a quote or a line end.
void AppendCsvField(std::string& out, std::string_view value);

/// A state's record (RecordOf(gas, state), shown) as CSV: the header, and one
/// line per state: gas, vapour, the inputs, every quantity, the vapour's
/// constants (empty where there is no number), then the notes: why each
/// empty cell is empty ("<key>: <reason>"), then the notes' sentences, "; "
/// between them.
std::string CsvHeader(const humidgas::Record& state);
std::string CsvLine(const humidgas::Record& state);

}  // namespace humidgas::render

#endif  // HUMIDGAS_RENDER_RENDER_H_
