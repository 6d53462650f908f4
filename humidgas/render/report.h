#ifndef HUMIDGAS_RENDER_REPORT_H_
#define HUMIDGAS_RENDER_REPORT_H_

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "humidgas/render/inputs.h"
#include "humidgas/render/units.h"
#include "humidgas/api/gas.h"
#include "humidgas/api/solve.h"

namespace humidgas::render {

enum class Format { kText, kJson, kCsv };

/// One state and its inputs as given.
struct Row {
  humidgas::State state;
  double t = 0, p = 0, value = 0;  ///< t, p and the humidity input in the report's units
  humidgas::Input humidity = humidgas::Input::kRh;
  /// Whether t, p and the humidity input were given: a text header echoes a
  /// given number in full, and a default in six digits.
  std::array<bool, 3> given = {true, true, true};
  /// How the state was found from two humidity inputs without t, if it was.
  std::shared_ptr<const humidgas::Solved> solved{};
  /// A table row without t that Solve refused: its one line; the row then
  /// has no state, only its given inputs.
  std::string refusal{};
};

/// Everything a state or table output shows.
struct Report {
  const humidgas::Gas* gas = nullptr;
  Units units;
  std::vector<Row> rows;
  /// Text names the class that answers (JSON always does).
  bool verbose = false;
};

/// What a quantity measures, for its conversion.
Dimension DimensionOf(humidgas::Quantity q);
Dimension DimensionOf(humidgas::VapourQuantity q);

/// A note of a row: its key and its sentence (the saturation note with the
/// row's numbers).
struct NoteLine {
  std::string key, text;
  std::optional<humidgas::Quantity> quantity;
  std::optional<double> size_percent;
  std::string accuracy;
};
std::vector<NoteLine> NotesOf(const humidgas::Gas& gas, const Row& row, Units u);

/// The range table of the correlations, both ranges of each: where its
/// formula is used and where it was checked, as `humidgas ranges` prints it
/// (text or JSON); `verbose` adds each row's class to the text.
std::string FormatRanges(Format format, bool verbose = false);

/// The swept input of a table and its range as given.
struct SweepInfo {
  /// The row of the input swept: t, p or a humidity input.
  const humidgas::InputInfo* input = &humidgas::Info(humidgas::Condition::kT);
  double start = 0, stop = 0, step = 0;
};

/// The JSON and CSV keys of a state's inputs in SI, as `state --format json`
/// writes them: "t_C", "p_bar", and each humidity input's ("rh_percent").
const char* SiTemperatureKey();
const char* SiPressureKey();
const char* SiInputKey(humidgas::Input in);

/// One state as `state --format json` prints it: gas, vapour, component,
/// units, inputs (as given, in `u`), state and notes. Every output that shows
/// a whole state in JSON builds it here.
nlohmann::ordered_json StateJson(const humidgas::Gas& gas, const Row& row, Units u);

/// One state (the report's first row): aligned lines, a JSON object or a CSV
/// header and row.
std::string FormatState(const Report& report, Format format);
/// One row per state.
std::string FormatTable(const Report& report, const SweepInfo& sweep, Format format);
/// Every substance with its names, code, class, description number,
/// molecular weight and boiling point.
std::string FormatList(Format format);

/// One state of several shown side by side, headed by its name ("inlet").
struct StateColumn {
  std::string name;
  Row row;
};
/// A row of numbers the states carry besides their quantities (a flow): a
/// value per state in the library's unit `si_unit` of `dimension`.
struct ExtraRow {
  std::string label;
  const char* si_unit;
  Dimension dimension;
  std::vector<humidgas::Value> values;
};
/// States of `gas` side by side, as text: a column per state, a row per
/// input, quantity and extra row, each row's unit after its numbers and the
/// reasons for its empty cells beside it; then the vapour's constants.
std::string TextStates(const humidgas::Gas& gas, Units u, const std::vector<StateColumn>& states,
                       const std::vector<ExtraRow>& extra = {});
/// The notes of those states, a "note: " line each, once, with the states
/// it concerns when not all carry it.
std::string TextStatesNotes(const humidgas::Gas& gas, Units u,
                            const std::vector<StateColumn>& states);

enum class Align { kLeft, kRight };
/// `rows` of cells laid out in columns two spaces apart, each as wide as its
/// widest cell in terminal columns (one per UTF-8 code point) and aligned as
/// `align` says; a non-empty `tails[k]` follows row k after two spaces. Each
/// line ends without trailing spaces.
std::string TextColumns(const std::vector<std::vector<std::string>>& rows,
                        const std::vector<Align>& align,
                        const std::vector<std::string>& tails = {});

}  // namespace humidgas::render

#endif  // HUMIDGAS_RENDER_REPORT_H_
