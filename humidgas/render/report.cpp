/*
 * Writes states, sweep tables, states side by side, the list of substances and the ranges of the
 * correlations as text, JSON or CSV. For JSON and CSV an answered row goes through ShownRow into a
 * record in the report's units, which the shared renderer writes; text takes the SI values of the
 * row's state, converts them and sets them out with TextColumns. A row's own t, p and value are in
 * the report's units already and must not be converted again. A row with a refusal has no answer,
 * so tables take their shared facts from an answered one.
 */
#include "humidgas/render/report.h"

#include "humidgas/render/inputs.h"
#include "humidgas/internal/text.h"
#include "humidgas/render/render.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace humidgas::render {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kNoValue = "—";  // a text cell that holds no number

// Columns in a terminal: one per UTF-8 code point, as every text here is
// narrow ("°", "³", "—").
std::size_t DisplayWidth(std::string_view text) {
  // Counts the bytes that do not continue a code point, those not of the form 10xxxxxx: "°" is the
  // bytes C2 B0, of which B0 is skipped, so it counts as one column.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

using humidgas::Quantity;
using humidgas::QuantityInfo;
using humidgas::Value;
using humidgas::VapourQuantity;

// The index must run from 0 to below the count, as the loops here do; the enumerators are taken to
// follow one another in that order.
Quantity QuantityAt(int i) { return static_cast<Quantity>(i); }
VapourQuantity VapourQuantityAt(int i) { return static_cast<VapourQuantity>(i); }
constexpr int kQuantityCount = humidgas::kQuantityCount;
constexpr int kVapourQuantityCount = humidgas::kVapourQuantityCount;

// A quantity as one output shows it: label, unit and key in the report's
// units, and its values converted.
struct ShownLabel {
  std::string label, unit, key, column;
  Dimension dimension;
};

// The dimension is kept beside the texts so that a caller converts the value with the same one
// that chose its unit.
ShownLabel ShownOf(const QuantityInfo& info, Dimension d, Units u) {
  return {info.label, UnitText(d, u, info.unit), UnitKey(info.key, d, u), info.column, d};
}
ShownLabel ShownOf(Quantity q, Units u) { return ShownOf(humidgas::Info(q), DimensionOf(q), u); }
ShownLabel ShownOf(VapourQuantity q, Units u) { return ShownOf(humidgas::Info(q), DimensionOf(q), u); }

Value Converted(const Value& v, Dimension d, Units u) {
  // Without a number the value passes through as it is, so its status still gives the reason after
  // conversion.
  return v.ok() ? Value::Of(ToShown(d, u, v.value)) : v;
}

const char* Reason(const Value& v) { return humidgas::ReasonText(v.status); }

// A given input in its shortest round-trip form, which is what was typed
// without its spelling ("+20" reads 20); a default or a computed one (a
// default pressure in psia) in six digits.
std::string GivenNumber(double v, bool given) {
  return given ? fmt::format("{}", v) : TextNumber(v);
}

// "rh = 50 %", "dew point = 10 °C".
std::string InputText(const InputInfo& in, double value, Units u, bool given = true) {
  return fmt::format("{} = {} {}", in.symbol, GivenNumber(value, given), InputUnit(in, u));
}

// A t found from two inputs: "t = 27.0571 °C (found)".
std::string FoundT(const Row& row, Units u) {
  return fmt::format("{} = {} {} (found)", Info(Condition::kT).symbol, TextNumber(row.t),
                     InputUnit(Info(Condition::kT), u));
}

// The other input of a row found from two, as given, in the row's units.
double OtherGiven(const Row& row, Units u) {
  // `other.value` is in SI, unlike the row's own value, and is converted here. The row must have
  // been found from two inputs, with `other.input` set.
  return ToShown(Info(*row.solved->other.input).unit_type, u, row.solved->other.value);
}

// The two inputs of a row found from two: the met one, then the other.
std::vector<std::string> SolvedInputs(const Row& row, Units u) {
  return {InputText(Info(row.humidity), row.value, u),
          InputText(Info(*row.solved->other.input), OtherGiven(row, u), u)};
}

// "water in air"; the class that answers only on request.
std::string Heading(const Report& r) {
  std::string text = fmt::format("{} in {}", r.gas->vapour().name, r.gas->carrier().name);
  if (r.verbose) text += ", answered by " + r.gas->LegacyDescription();
  return text;
}

bool NotFlammable(const Value& v) { return v.status == humidgas::Status::kNotFlammable; }

// Said once for a vapour without a lower explosive limit, in place of the
// reason of each quantity it leaves empty.
std::string NotFlammableText(const humidgas::Gas& gas) {
  return fmt::format("{} is not flammable", gas.vapour().name);
}

// In IP, the line under the heading that names the enthalpies' datum.
std::string DatumLine(Units u) {
  // The newline goes on only with a text, so where there is no datum line the callers' own newline
  // leaves one blank line and not two.
  const std::string line = IpDatumLine(u);
  return line.empty() ? line : line + "\n";
}

// ---- JSON ----

void PutValue(Json& obj, const std::string& key, const Value& v) {
  if (v.ok()) {
    obj[key] = v.value;
  } else {
    // The key stays, as null, so a reader finds the same key whether or not there is a number.
    obj[key] = nullptr;
    obj[key + "_reason"] = Reason(v);
  }
}

// A state's record shown in `u`, with its inputs and the saturation note's
// numbers as given (a value given in IP would not come back from SI to the
// last bit).
humidgas::Record ShownRow(const humidgas::Gas& gas, const Row& row, Units u) {
  // Both forms pass the row's numbers as given; a row found from two inputs gives the record of
  // its solution, which may carry the "solve" entry that RowJson looks for.
  return humidgas::render::Shown(
      row.solved ? humidgas::RecordOf(gas, *row.solved) : humidgas::RecordOf(gas, row.state), u,
      {row.t, row.p, row.value});
}

// A table row: its inputs, state and notes.
Json RowJson(const humidgas::Gas& gas, const Row& row, Units u) {
  const Json state = humidgas::render::JsonOf(ShownRow(gas, row, u));
  Json j;
  // The gas and vapour are left out here because ReportJson writes the gas once for the whole
  // table.
  for (const char* key : {"inputs", "state", "notes"}) j[key] = state[key];
  if (state.contains("solve")) j["solve"] = state["solve"];
  return j;
}

// A refused row of a table: its inputs and the refusal, as batch writes it.
Json RefusedRowJson(const Row& row, Units u) {
  Json inputs;
  inputs[InputKey(Info(Condition::kT), u)] = nullptr;
  inputs[InputKey(Info(Condition::kP), u)] = row.p;
  inputs[InputKey(Info(row.humidity), u)] = row.value;
  // Needs `row.solved`, so a refused row must be one asked for by two inputs.
  inputs[InputKey(Info(*row.solved->other.input), u)] = OtherGiven(row, u);
  Json j;
  j["inputs"] = std::move(inputs);
  j["error"] = row.refusal;
  return j;
}

Json ReportJson(const Report& r) {
  return humidgas::render::JsonOf(humidgas::render::Shown(humidgas::RecordOf(*r.gas), r.units));
}

// ---- CSV ----

std::string CsvField(std::string_view text) {
  std::string out;
  humidgas::render::AppendCsvField(out, text);
  return out;
}

std::string CsvNumber(const Value& v) { return v.ok() ? fmt::format("{}", v.value) : ""; }

// A refused row of a table in the columns of `good`, a row answered: its
// inputs, no t and no state, and the refusal where the notes go.
std::string RefusedCsvLine(const humidgas::Record& good, const Row& row) {
  using Field = humidgas::Record::Field;
  // The line must have as many cells as CsvHeader has names: two for gas and vapour, three inputs,
  // one per state field, one per vapour number and the notes.
  std::string out;
  humidgas::render::AppendCsvField(out, good.Find("gas")->records.front().Find("name")->text);
  out += ',';
  humidgas::render::AppendCsvField(out, good.Find("vapour")->records.front().Find("name")->text);
  // Its inputs in the order of a state's (t, which it has none of, p, the
  // humidity input), then an empty cell for each quantity.
  for (const std::string& cell : {std::string(), fmt::format("{}", row.p),
                                  fmt::format("{}", row.value)})
    out += ',' + cell;
  // Each comma opens one empty cell, so a state of n fields adds n commas.
  out.append(good.Find("state")->records.front().fields().size(), ',');
  // The vapour's constants do not depend on the row, so those of `good` fill the cells.
  for (const Field& f : good.Find("vapour")->records.front().fields()) {
    if (f.kind != humidgas::Record::Kind::kNumber) continue;
    out += ',';
    if (f.number.ok()) out += fmt::format("{}", f.number.value);
  }
  out += ',';
  humidgas::render::AppendCsvField(out, row.refusal);
  return out + "\n";
}

std::string CsvStates(const Report& r) {
  if (r.rows.empty()) return "";
  const auto good = std::find_if(r.rows.begin(), r.rows.end(),
                                 [](const Row& row) { return row.refusal.empty(); });
  // The header is read from an answered row; with none there is nothing to take the columns from.
  if (good == r.rows.end()) return "";
  const humidgas::Record first = ShownRow(*r.gas, *good, r.units);
  std::string out = humidgas::render::CsvHeader(first);
  for (const Row& row : r.rows)
    out += row.refusal.empty() ? humidgas::render::CsvLine(ShownRow(*r.gas, row, r.units))
                               : RefusedCsvLine(first, row);
  return out;
}

// ---- text ----

std::string TextState(const Report& r) {
  // A state's report must hold a row; the first one is shown.
  const Row& row = r.rows.front();
  const Units u = r.units;
  // A row solved by a search says that t was found and names the two inputs it was found from;
  // otherwise the heading gives t, p and the humidity input. `given` is indexed in that order and
  // decides between the typed form and six digits.
  std::string out =
      row.solved && row.solved->searched
          ? fmt::format("{}: {}, {}, {}\n{}\n", Heading(r), FoundT(row, u),
                        InputText(Info(Condition::kP), row.p, u, row.given[1]),
                        fmt::join(SolvedInputs(row, u), ", "), DatumLine(u))
          : fmt::format("{}: {}, {}, {}\n{}\n", Heading(r),
                        InputText(Info(Condition::kT), row.t, u, row.given[0]),
                        InputText(Info(Condition::kP), row.p, u, row.given[1]),
                        InputText(Info(row.humidity), row.value, u, row.given[2]), DatumLine(u));
  // Quantities of the state and constants of the vapour go into one list, already converted, so
  // that the reasons below can be merged across both.
  std::vector<std::pair<ShownLabel, Value>> lines;
  for (int i = 0; i < kQuantityCount; ++i) {
    ShownLabel shown = ShownOf(QuantityAt(i), u);
    const Value v = Converted(row.state.values[i], shown.dimension, u);
    lines.emplace_back(std::move(shown), v);
  }
  for (int i = 0; i < kVapourQuantityCount; ++i) {
    ShownLabel shown = ShownOf(VapourQuantityAt(i), u);
    const Value v = Converted((*r.gas)[VapourQuantityAt(i)], shown.dimension, u);
    lines.emplace_back(std::move(shown), v);
  }
  // An empty first column indents; a reason takes the place of number and unit.
  std::vector<std::vector<std::string>> rows;
  // Runs in step with `rows`: each row pushed needs one entry here, an empty one where there is a
  // number.
  std::vector<std::string> reasons;
  // A reason shared by several quantities is written out once.
  const char* previous_reason = nullptr;
  bool flammability_said = false;
  for (const auto& [shown, v] : lines) {
    // The first value empty for this reason writes the one line that says the vapour is not
    // flammable; the others are skipped. The previous reason is cleared, as this line now stands
    // between it and the next.
    if (NotFlammable(v)) {
      if (!flammability_said) {
        rows.push_back({"", "lower explosive limit"});
        reasons.push_back("none: " + NotFlammableText(*r.gas));
      }
      flammability_said = true;
      previous_reason = nullptr;
      continue;
    }
    if (v.ok()) {
      rows.push_back({"", shown.label, TextNumber(v.value), shown.unit});
      reasons.emplace_back();
      previous_reason = nullptr;
      continue;
    }
    // Compared as text and not as pointers. Two quantities in a row without a number for one
    // reason give the reason, then "— as above"; a number in between clears it, and the reason is
    // written again.
    const bool repeated = previous_reason && std::string_view(previous_reason) == Reason(v);
    // With two cells and no number or unit the reason follows right after the label, as
    // TextColumns pads just the cells a row has.
    rows.push_back({"", shown.label});
    reasons.push_back(repeated ? std::string(kNoValue) + " as above" : Reason(v));
    previous_reason = Reason(v);
  }
  out += TextColumns(rows, {Align::kLeft, Align::kLeft, Align::kRight, Align::kLeft}, reasons);
  const std::vector<NoteLine> notes = NotesOf(*r.gas, row, u);
  if (!notes.empty()) out += "\n";
  for (const NoteLine& note : notes) out += fmt::format("note: {}\n", note.text);
  if (row.solved && row.solved->searched) out += fmt::format("solve: {}\n", row.solved->text);
  return out;
}

std::string VapourLine(const Report& r) {
  std::vector<std::string> parts;
  for (int i = 0; i < kVapourQuantityCount; ++i) {
    const ShownLabel shown = ShownOf(VapourQuantityAt(i), r.units);
    const Value v = Converted((*r.gas)[VapourQuantityAt(i)], shown.dimension, r.units);
    // The line starts with the word vapour, so that word is cut from a label; 7 is the length of
    // "vapour " with its space.
    const std::string label =
        shown.label.rfind("vapour ", 0) == 0 ? shown.label.substr(7) : shown.label;
    if (NotFlammable(v)) continue;  // the share of the LEL says so
    parts.push_back(v.ok() ? fmt::format("{} {} {}", label, TextNumber(v.value), shown.unit)
                           : fmt::format("{} {}", label, Reason(v)));
  }
  return fmt::format("vapour {}: {}", r.gas->vapour().name, fmt::join(parts, ", "));
}

// The reasons of a row's empty cells among states named `names`: one
// reason when every empty cell has it, else each with its state's name.
std::string CellReasons(const humidgas::Gas& gas, const std::vector<std::string>& names,
                        const std::vector<Value>& values) {
  const auto reason = [&](const Value& v) {
    return NotFlammable(v) ? NotFlammableText(gas) : std::string(Reason(v));
  };
  std::vector<std::string> parts;
  bool one_reason = true;
  const Value* first = nullptr;
  // Reasons are compared by status against the first empty cell. States A and B empty for
  // different reasons give "A: ...; B: ...", and for the same reason that reason once. Cells with
  // a number are passed over, so one reason can stand alone although some states have a value.
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (values[k].ok()) continue;
    if (!first) first = &values[k];
    one_reason = one_reason && values[k].status == first->status;
    parts.push_back(fmt::format("{}: {}", names[k], reason(values[k])));
  }
  if (!first) return "";
  if (one_reason) return reason(*first);
  return fmt::format("{}", fmt::join(parts, "; "));
}

// The first row a table answered (one always is: a table of refusals only is
// refused as a whole).
const Row& FirstAnswered(const Report& r) {
  for (const Row& row : r.rows)
    if (row.refusal.empty()) return row;
  // Reached when no row was answered; `rows` must not be empty even then.
  return r.rows.front();
}

// Whether quantity `i` is empty for the same reason in every row: then the
// reason is written once, below the table.
bool EmptyInEveryRow(const Report& r, int i) {
  const Row& front = FirstAnswered(r);
  const Value& first = front.state.values[i];
  // Refused rows are passed over. One answered row with a number, or with another status, is
  // enough to keep the quantity's reasons in the rows.
  return !first.ok() && std::all_of(r.rows.begin(), r.rows.end(), [&](const Row& row) {
    return !row.refusal.empty() || row.state.values[i].status == first.status;
  });
}

// The reasons of a row's empty cells, each once with the columns it applies
// to, then the row's notes that not every row shares.
std::string RowReasons(const Report& r, const Row& row, const std::vector<bool>& empty_everywhere,
                       const std::vector<std::string>& shared) {
  // A vector and not a map, so the reasons come in the order of the columns they first apply to.
  std::vector<std::pair<std::string, std::vector<std::string>>> groups;
  for (int i = 0; i < kQuantityCount; ++i) {
    const Value& v = row.state.values[i];
    if (v.ok() || empty_everywhere[i]) continue;
    auto it = std::find_if(groups.begin(), groups.end(),
                           [&](const auto& g) { return g.first == Reason(v); });
    // insert returns an iterator to the new group; it must be taken, as growing the vector makes
    // the old one invalid.
    if (it == groups.end()) it = groups.insert(groups.end(), {Reason(v), {}});
    it->second.push_back(humidgas::Info(QuantityAt(i)).column);
  }
  std::vector<std::string> parts;
  for (const auto& [reason, columns] : groups)
    parts.push_back(fmt::format("{}: {}", fmt::join(columns, " "), reason));
  // A note is told by its text, so the saturation note, which holds the row's numbers, stays with
  // its row when those differ.
  for (const NoteLine& n : NotesOf(*r.gas, row, r.units))
    if (std::find(shared.begin(), shared.end(), n.text) == shared.end()) parts.push_back(n.text);
  // A row found from two inputs: how well, where that is worth a word.
  if (const humidgas::Solved* s = row.solved.get(); s != nullptr && s->searched) {
    // At 1e-6 K or better the tolerance is not mentioned; 0.02 K would read "t good to 0.02 K".
    if (s->t_tolerance_K > 1e-6)
      parts.push_back(fmt::format("t good to {:.2g} K", s->t_tolerance_K));
    // The tolerance of x is given just beside that of t, and not where it is infinite or NaN. It
    // is held in g/kg and converted like any absolute humidity.
    if (s->t_tolerance_K > 1e-6 && std::isfinite(s->x_tolerance_g_per_kg))
      parts.push_back(fmt::format(
          "x good to {:.2g} {}",
          ToShown(Dimension::kAbsoluteHumidity, r.units, s->x_tolerance_g_per_kg),
          UnitText(Dimension::kAbsoluteHumidity, r.units, "g/kg")));
    // Written as a negated comparison so that a NaN miss is reported too.
    if (!(s->missed_relative <= humidgas::kMissedNoted))
      parts.push_back(fmt::format("{} missed by {:.2g} relative", humidgas::NameOf(s->other),
                                  s->missed_relative));
  }
  return fmt::format("{}", fmt::join(parts, "; "));
}

// The reasons and notes every row carries, written once below the table.
std::vector<std::string> SharedNotes(const Report& r) {
  std::vector<std::string> shared;
  std::vector<std::pair<std::string, std::vector<std::string>>> groups;
  for (int i = 0; i < kQuantityCount; ++i) {
    if (!EmptyInEveryRow(r, i)) continue;
    const Value& v = FirstAnswered(r).state.values[i];
    // Grouped by the text shown, so the quantities that a non-flammable vapour leaves empty share
    // one line.
    const std::string reason = NotFlammable(v) ? NotFlammableText(*r.gas) : Reason(v);
    auto it = std::find_if(groups.begin(), groups.end(),
                           [&](const auto& g) { return g.first == reason; });
    if (it == groups.end()) it = groups.insert(groups.end(), {reason, {}});
    it->second.push_back(humidgas::Info(QuantityAt(i)).column);
  }
  std::vector<std::string> reasons;
  for (const auto& [reason, columns] : groups)
    reasons.push_back(fmt::format("{}: {}", fmt::join(columns, " "), reason));
  // Starts from the notes of one answered row and strikes out whatever another answered row lacks:
  // notes {A, B} and then {B, C} leave B.
  for (const NoteLine& n : NotesOf(*r.gas, FirstAnswered(r), r.units)) shared.push_back(n.text);
  for (const Row& row : r.rows) {
    // A refused row has no answer to compare, and an empty set of notes from it would strike out
    // all the rest.
    if (!row.refusal.empty()) continue;
    std::vector<std::string> texts;
    for (const NoteLine& n : NotesOf(*r.gas, row, r.units)) texts.push_back(n.text);
    shared.erase(std::remove_if(shared.begin(), shared.end(),
                                [&](const std::string& t) {
                                  return std::find(texts.begin(), texts.end(), t) == texts.end();
                                }),
                 shared.end());
  }
  // Reasons go first; the notes keep their exact text, by which RowReasons recognises and drops
  // them.
  reasons.insert(reasons.end(), shared.begin(), shared.end());
  return reasons;
}

std::string TextTable(const Report& r, const SweepInfo& sweep) {
  const Units u = r.units;
  const Row& first = FirstAnswered(r);
  const InputInfo& t = Info(Condition::kT);
  const InputInfo& p = Info(Condition::kP);
  const InputInfo& humidity = Info(first.humidity);
  // Found from two inputs: t is found in each row, the other input is a
  // column of its own.
  const bool found = first.solved && first.solved->searched;
  const InputInfo* other = found ? &Info(*first.solved->other.input) : nullptr;
  std::vector<std::string> fixed;
  std::vector<const InputInfo*> columns_given = {&t, &p, &humidity};
  if (other) columns_given.push_back(other);
  for (const InputInfo* in : columns_given) {
    // Told apart by address: `sweep.input` must point at the same InputInfo that Info returns. The
    // swept input is described by its range, and a found t differs from row to row.
    if (in == sweep.input || (found && in == &t)) continue;
    const double value = in == &t          ? first.t
                         : in == &p        ? first.p
                         : in == &humidity ? first.value
                                           : OtherGiven(first, u);
    // The second input of a search has no flag of its own and counts as given.
    const bool given = in == &t          ? first.given[0]
                       : in == &p        ? first.given[1]
                       : in == &humidity ? first.given[2]
                                         : true;
    fixed.push_back(InputText(*in, value, u, given));
  }
  if (found) fixed.push_back("t found in each row");
  const InputInfo& swept = *sweep.input;
  std::string out = fmt::format("{}: {}, {} from {} to {} {} in steps of {}\n{}\n{}\n",
                                Heading(r), fmt::join(fixed, ", "), swept.symbol, sweep.start,
                                sweep.stop, InputUnit(swept, u), sweep.step, VapourLine(r),
                                DatumLine(u));

  // Columns: the three inputs as given, then every quantity of the state;
  // headed by their names and units.
  std::vector<std::vector<std::string>> rows = {
      {found ? "t found" : "t", "p", std::string(humidity.symbol) + " given"},
      {InputUnit(t, u), InputUnit(p, u), InputUnit(humidity, u)}};
  if (other) {
    rows[0].push_back(std::string(other->symbol) + " given");
    rows[1].push_back(InputUnit(*other, u));
  }
  for (int i = 0; i < kQuantityCount; ++i) {
    const ShownLabel shown = ShownOf(QuantityAt(i), u);
    rows[0].push_back(shown.column);
    rows[1].push_back(shown.unit);
  }
  // Three inputs, the second input of a search if there is one, and a column per quantity; every
  // heading and row must be filled in that order.
  const std::size_t columns = rows[0].size();
  const std::vector<std::string> shared = SharedNotes(r);
  std::vector<bool> empty_everywhere(kQuantityCount);
  for (int i = 0; i < kQuantityCount; ++i) empty_everywhere[i] = EmptyInEveryRow(r, i);
  // Two empty entries for the two heading rows keep each later tail beside its row.
  std::vector<std::string> tails(2);
  for (const Row& row : r.rows) {
    // A refused row has no t, so it gets the dash; its inputs are still shown.
    std::vector<std::string> cells = {row.refusal.empty() ? TextNumber(row.t) : kNoValue,
                                      TextNumber(row.p), TextNumber(row.value)};
    if (other) cells.push_back(TextNumber(OtherGiven(row, u)));
    for (int i = 0; i < kQuantityCount; ++i) {
      // An empty cell shows the dash in the table; its reason is in the row's tail or, if common
      // to all, below the table.
      const Value v = Converted(row.state.values[i], DimensionOf(QuantityAt(i)), u);
      cells.push_back(v.ok() ? TextNumber(v.value) : kNoValue);
    }
    rows.push_back(std::move(cells));
    tails.push_back(row.refusal.empty() ? RowReasons(r, row, empty_everywhere, shared)
                                        : "refused: " + row.refusal);
  }
  out += TextColumns(rows, std::vector<Align>(columns, Align::kRight), tails);
  if (!shared.empty()) out += "\n";
  for (const std::string& note : shared) out += fmt::format("every row: {}\n", note);
  return out;
}

// ---- list ----

using humidgas::Role;
using humidgas::Substance;

// Holds a pointer into the table of substances, which must outlive the rows.
struct ListRow {
  const Substance* substance;
  Value molecular_weight;
  Value boiling_point;  ///< carriers: none
};

std::vector<ListRow> ListRows() {
  std::vector<ListRow> rows;
  for (const Substance& s : humidgas::Substances()) {
    // Made for one pass of the loop just to read its constants; the unique_ptr frees it at the end
    // of the pass.
    const std::unique_ptr<CGas> gas = s.make();
    ListRow row{&s, Value::Of(gas->PesoMolecolare()), Value::None(humidgas::Status::kNotAvailable)};
    if (s.can_be_carried()) row.boiling_point = Value::Of(gas->TempBoll());
    rows.push_back(row);
  }
  return rows;
}

const char* RoleName(Role role) {
  switch (role) {
    case Role::kCarrier:
      return "carrier";
    case Role::kVapour:
      return "vapour";
    case Role::kBoth:
      break;
  }
  return "carrier and vapour";
}

const char* kCarriersOwn = "(the carrier's)";
const char* kCarrierNoBoilingPoint = "a carrier, not a vapour";

// An explosive limit in a text cell: the number, or in a word why there is
// none (the JSON and CSV give the reason in full).
std::string LimitCell(const Value& v) {
  if (v.ok()) return TextNumber(v.value);
  switch (v.status) {
    case humidgas::Status::kNotFlammable:
      return "non-flammable";
    case humidgas::Status::kNotInSafetySource:
      return "not listed";
    default:
      return kNoValue;
  }
}

std::string TextList() {
  const std::vector<std::string> header = {"role",        "name",        "aliases",      "code",
                                           "class",       "description", "M (kg/kmol)",  "boiling (°C)",
                                           "LEL (vol %)", "UEL (vol %)"};
  std::vector<std::vector<std::string>> cells;
  for (const ListRow& row : ListRows()) {
    const Substance& s = *row.substance;
    // `*s.aliases` is false for an empty string, and a code or description number of 0 means there
    // is none; such cells get the dash.
    cells.push_back({RoleName(s.role), s.name, *s.aliases ? s.aliases : kNoValue,
                     s.code ? std::to_string(s.code) : kNoValue,
                     s.carriers_own_vapour ? kCarriersOwn : s.class_name,
                     s.description_number ? std::to_string(s.description_number) : kNoValue,
                     TextNumber(row.molecular_weight.value),
                     row.boiling_point.ok() ? TextNumber(row.boiling_point.value) : kNoValue,
                     LimitCell(s.lower_explosive_limit_vol_percent),
                     LimitCell(s.upper_explosive_limit_vol_percent)});
  }
  // Names left, numbers right.
  std::vector<Align> align(header.size(), Align::kLeft);
  // The columns counted from 0: code, description, molecular weight, boiling point and the two
  // limits.
  for (std::size_t i : {3, 5, 6, 7, 8, 9}) align[i] = Align::kRight;
  // The heading goes in as a row, so its width counts for the columns too.
  cells.insert(cells.begin(), header);
  return TextColumns(cells, align);
}

std::string JsonList() {
  Json list = Json::array();
  for (const ListRow& row : ListRows()) {
    const Substance& s = *row.substance;
    Json j;
    j["name"] = s.name;
    j["role"] = RoleName(s.role);
    Json aliases = Json::array();
    // The aliases are one text split at spaces: "a b" gives "a", then "b". The break is needed, as
    // npos + 1 wraps to 0 and remove_prefix(0) would repeat the last alias without end.
    std::string_view rest = s.aliases;
    while (!rest.empty()) {
      const auto space = rest.find(' ');
      aliases.push_back(std::string(rest.substr(0, space)));
      if (space == std::string_view::npos) break;
      rest.remove_prefix(space + 1);
    }
    j["aliases"] = std::move(aliases);
    // Left out when 0, where the text list shows a dash.
    if (s.code) j["code"] = s.code;
    if (!s.carriers_own_vapour) j["class"] = s.class_name;
    if (s.description_number) j["description_number"] = s.description_number;
    PutValue(j, "molecular_weight_kg_per_kmol", row.molecular_weight);
    // PutValue would give the reason of the status; here the reason is in a carrier's own words.
    if (row.boiling_point.ok()) {
      j["boiling_point_C"] = row.boiling_point.value;
    } else {
      j["boiling_point_C"] = nullptr;
      j["boiling_point_C_reason"] = kCarrierNoBoilingPoint;
    }
    PutValue(j, "lower_explosive_limit_vol_percent", s.lower_explosive_limit_vol_percent);
    PutValue(j, "upper_explosive_limit_vol_percent", s.upper_explosive_limit_vol_percent);
    if (*s.lel_entry) j["explosive_limits_entry"] = s.lel_entry;
    list.push_back(std::move(j));
  }
  Json out;
  out["substances"] = std::move(list);
  out["lower_explosive_limit_source"] = humidgas::LelSource();
  out["upper_explosive_limit_source"] = humidgas::LelSource();
  return out.dump(2) + "\n";
}

std::string CsvList() {
  // The names must keep the order of the ten cells below.
  std::string out =
      "role,name,aliases,code,class,description_number,molecular_weight_kg_per_kmol,"
      "boiling_point_C,lower_explosive_limit_vol_percent,upper_explosive_limit_vol_percent\n";
  for (const ListRow& row : ListRows()) {
    const Substance& s = *row.substance;
    // Names, aliases and classes go through CsvField, which quotes a comma in them; the numbers
    // and role names have none.
    out += fmt::format("{},{},{},{},{},{},{},{},{},{}\n", RoleName(s.role), CsvField(s.name),
                       CsvField(s.aliases), s.code ? std::to_string(s.code) : "",
                       s.carriers_own_vapour ? "" : CsvField(s.class_name),
                       s.description_number ? std::to_string(s.description_number) : "",
                       CsvNumber(row.molecular_weight), CsvNumber(row.boiling_point),
                       CsvNumber(s.lower_explosive_limit_vol_percent),
                       CsvNumber(s.upper_explosive_limit_vol_percent));
  }
  return out;
}

}  // namespace

Dimension DimensionOf(Quantity q) { return humidgas::Info(q).unit_type; }

Dimension DimensionOf(VapourQuantity q) { return humidgas::Info(q).unit_type; }

std::vector<NoteLine> NotesOf(const humidgas::Gas& gas, const Row& row, Units u) {
  std::vector<NoteLine> out;
  // Runs in the order of the enumeration, so each row lists its notes in the same order.
  for (int i = 0; i < humidgas::kNoteCount; ++i) {
    const auto note = static_cast<humidgas::Note>(i);
    if (!row.state.notes.Contains(note)) continue;
    const humidgas::NoteDetail d = humidgas::Describe(note, gas);
    // The value passed is the one in the report's units, matching `u`, so the saturation note
    // names the input as given.
    out.push_back({d.key,
                   StateNoteText(note, d.text, row.humidity, row.value,
                                 row.state.requested_relative_humidity, u),
                   d.quantity, d.size_percent, d.accuracy});
  }
  return out;
}

const char* SiTemperatureKey() { return Info(Condition::kT).key; }
const char* SiPressureKey() { return Info(Condition::kP).key; }
const char* SiInputKey(humidgas::Input in) { return Info(in).key; }

namespace {

// The substances a class answers for: "water, steam".
std::vector<std::string> SubstancesOf(const char* class_name) {
  std::vector<std::string> names;
  // The string_view makes this compare the characters; == on two char pointers would compare
  // addresses.
  for (const humidgas::Substance& s : humidgas::Substances())
    if (std::string_view(s.class_name) == class_name) names.push_back(s.name);
  return names;
}

std::string TextRanges(bool verbose) {
  // An infinite or NaN bound means no bound, shown as the dash.
  const auto bound = [](double v) {
    return std::isfinite(v) ? TextNumber(v) : std::string(kNoValue);
  };
  // Two heading lines: the range over its pair of columns, then the columns.
  std::vector<std::vector<std::string>> rows = {
      {"", "", "", "used", "", "within 5 %", ""},
      {"", "substances", "correlation", "from °C", "to °C", "from °C", "to °C"}};
  std::vector<std::string> tails = {"",
                                    "where the bounds come from; the reference checked against"};
  if (verbose) {
    // The class goes in at index 2 here, in each row and in `align`; the three must change
    // together.
    rows[0].insert(rows[0].begin() + 2, "");
    rows[1].insert(rows[1].begin() + 2, "class");
  }
  for (const humidgas::CorrelationRange& r : humidgas::CorrelationRanges()) {
    // Five cells, then two for the range within 5 %, to fill the seven columns of the heading.
    std::vector<std::string> row = {
        "", fmt::format("{}", fmt::join(SubstancesOf(r.class_name), ", ")),
        humidgas::CorrelationName(r.correlation), bound(r.t_min_C), bound(r.t_max_C)};
    if (verbose) row.insert(row.begin() + 2, r.class_name);
    std::string tail = r.basis;
    if (!r.checked) {
      row.insert(row.end(), {kNoValue, kNoValue});
      tail += "; not checked";
    } else {
      const humidgas::CheckedRange& c = *r.checked;
      // Checked, yet nowhere within 5 %: "none" and a dash, against two dashes for a correlation
      // that was not checked.
      if (c.within)
        row.insert(row.end(), {TextNumber(c.within_min_C), TextNumber(c.within_max_C)});
      else
        row.insert(row.end(), {"none", kNoValue});
      tail += fmt::format("; {} over {} to {} °C", c.reference, TextNumber(c.sampled_min_C),
                          TextNumber(c.sampled_max_C));
    }
    rows.push_back(std::move(row));
    tails.push_back(std::move(tail));
  }
  std::vector<Align> align = {Align::kLeft, Align::kLeft, Align::kLeft, Align::kRight,
                              Align::kRight, Align::kRight, Align::kRight};
  if (verbose) align.insert(align.begin() + 2, Align::kLeft);
  return fmt::format(
             "Ranges of the correlations. Outside the range a formula is used over, or where a "
             "value comes out negative or not finite, a quantity reads \"{}\". Outside the range "
             "where it lies within 5 % of an independent reference (docs/accuracy.md), the number "
             "stays, with a note. Inputs are never refused for their range.\n\n",
             humidgas::ReasonText(humidgas::Status::kOutsideRange)) +
         TextColumns(rows, align, tails);
}

// A bound of a range, null where there is none.
Json Bound(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

std::string JsonRanges() {
  Json list = Json::array();
  for (const humidgas::CorrelationRange& r : humidgas::CorrelationRanges()) {
    Json j;
    j["substances"] = SubstancesOf(r.class_name);
    j["class"] = r.class_name;
    j["correlation"] = humidgas::CorrelationName(r.correlation);
    j["t_min_C"] = Bound(r.t_min_C);
    j["t_max_C"] = Bound(r.t_max_C);
    j["basis"] = r.basis;
    if (!r.checked) {
      // null here says not checked; an object with `within_5_percent` false says checked but
      // nowhere that close.
      j["checked"] = nullptr;
    } else {
      const humidgas::CheckedRange& c = *r.checked;
      Json checked;
      checked["sampled_min_C"] = c.sampled_min_C;
      checked["sampled_max_C"] = c.sampled_max_C;
      checked["within_5_percent"] = c.within;
      checked["within_min_C"] = c.within ? Json(c.within_min_C) : Json(nullptr);
      checked["within_max_C"] = c.within ? Json(c.within_max_C) : Json(nullptr);
      checked["largest_deviation_percent"] = c.largest_deviation_percent;
      checked["mean_deviation_percent"] = c.mean_deviation_percent;
      checked["reference"] = c.reference;
      checked["page"] = std::string("docs/accuracy.md#") + c.anchor;
      j["checked"] = std::move(checked);
    }
    list.push_back(std::move(j));
  }
  Json out;
  out["outside_reason"] = humidgas::ReasonText(humidgas::Status::kOutsideRange);
  out["ranges"] = std::move(list);
  return out.dump(2) + "\n";
}

}  // namespace

std::string FormatRanges(Format format, bool verbose) {
  if (format == Format::kJson) return JsonRanges();
  // Text answers for each format but JSON; `verbose` adds the class column, which JSON has in any
  // case.
  return TextRanges(verbose);
}

std::string TextStates(const humidgas::Gas& gas, Units u, const std::vector<StateColumn>& states,
                       const std::vector<ExtraRow>& extra) {
  std::vector<std::string> names;
  for (const StateColumn& s : states) names.push_back(s.name);
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> tails;
  // Columns: an empty one for the indent, the label, one per state and the unit. The heading
  // leaves the unit out.
  std::vector<std::string> heading = {"", ""};
  heading.insert(heading.end(), names.begin(), names.end());
  rows.push_back(std::move(heading));
  tails.emplace_back();
  std::string previous_tail;  // a reason shared by consecutive rows is written out once
  // label, unit, then a value per state, shown in `u`.
  const auto add = [&](const std::string& label, const std::string& unit, Dimension d,
                       const std::vector<Value>& values) {
    std::vector<std::string> row = {"", label};
    std::vector<Value> shown;
    for (const Value& v : values) {
      shown.push_back(Converted(v, d, u));
      row.push_back(v.ok() ? TextNumber(shown.back().value) : kNoValue);
    }
    row.push_back(unit);
    const std::string tail = CellReasons(gas, names, values);
    const bool repeated = !tail.empty() && tail == previous_tail;
    previous_tail = tail;
    rows.push_back(std::move(row));
    tails.push_back(repeated ? std::string(kNoValue) + " as above" : tail);
  };
  std::vector<Value> t, p;
  for (const StateColumn& s : states) {
    // Taken from the state's conditions, which are in SI, because `add` converts; the row's own t
    // may be in IP.
    t.push_back(Value::Of(s.row.state.conditions.t));
    p.push_back(Value::Of(s.row.state.conditions.p));
  }
  add(Info(Condition::kT).label, InputUnit(Info(Condition::kT), u), Dimension::kTemperature, t);
  add(Info(Condition::kP).label, InputUnit(Info(Condition::kP), u), Dimension::kPressureBar, p);
  for (int i = 0; i < kQuantityCount; ++i) {
    const ShownLabel shown = ShownOf(QuantityAt(i), u);
    std::vector<Value> values;
    for (const StateColumn& s : states) values.push_back(s.row.state.values[i]);
    add(shown.label, shown.unit, shown.dimension, values);
  }
  for (const ExtraRow& e : extra)
    add(e.label, UnitText(e.dimension, u, e.si_unit), e.dimension, e.values);
  // The heading lacks the unit column, hence + 1: three states give 5 cells in the heading and 6
  // columns.
  std::vector<Align> align(rows.front().size() + 1, Align::kRight);
  align[0] = align[1] = align.back() = Align::kLeft;
  // VapourLine reads just the gas and the units, so a report without rows is enough.
  return TextColumns(rows, align, tails) + "\n" + VapourLine({&gas, u, {}}) + "\n";
}

std::string TextStatesNotes(const humidgas::Gas& gas, Units u,
                            const std::vector<StateColumn>& states) {
  // Each note once, naming its states unless every state carries it.
  std::string out;
  // Keyed by the text: if two states each carry the saturation note with different numbers, they
  // become two lines, each with its own state.
  std::vector<std::pair<std::string, std::vector<std::string>>> notes;
  for (const StateColumn& s : states)
    for (const NoteLine& n : NotesOf(gas, s.row, u)) {
      auto it = std::find_if(notes.begin(), notes.end(),
                             [&](const auto& note) { return note.first == n.text; });
      if (it == notes.end()) it = notes.insert(notes.end(), {n.text, {}});
      it->second.push_back(s.name);
    }
  for (const auto& [text, of] : notes) {
    // Equal counts stand for every state carrying the note, which relies on a state not having the
    // same text twice.
    if (of.size() == states.size())
      out += fmt::format("note: {}\n", text);
    else
      out += fmt::format("note ({}): {}\n", fmt::join(of, ", "), text);
  }
  return out;
}

std::string TextColumns(const std::vector<std::vector<std::string>>& rows,
                        const std::vector<Align>& align, const std::vector<std::string>& tails) {
  // `align` sets the number of columns: cells beyond it are not written, and a row may have fewer.
  std::vector<std::size_t> widths(align.size(), 0);
  for (const auto& row : rows)
    for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i)
      widths[i] = std::max(widths[i], DisplayWidth(row[i]));
  std::string out;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    std::string line;
    for (std::size_t i = 0; i < rows[k].size() && i < widths.size(); ++i) {
      // fmt pads UTF-8 text by its display width, as DisplayWidth counts it.
      if (i > 0) line += "  ";
      // The inner braces take the width from the next argument: "7" set right in a width of 3 gets
      // two spaces before it.
      line += align[i] == Align::kRight ? fmt::format("{:>{}}", rows[k][i], widths[i])
                                        : fmt::format("{:<{}}", rows[k][i], widths[i]);
    }
    // The tail is outside the columns and does not widen them. It follows the row's last cell, so
    // a short row has it further left; `tails` may be shorter than `rows`.
    if (k < tails.size() && !tails[k].empty()) line += "  " + tails[k];
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

nlohmann::ordered_json StateJson(const humidgas::Gas& gas, const Row& row, Units u) {
  return humidgas::render::JsonOf(ShownRow(gas, row, u));
}

// A state is one row: JSON and text show the first row, while CSV would write them all.
std::string FormatState(const Report& report, Format format) {
  switch (format) {
    case Format::kJson:
      return StateJson(*report.gas, report.rows.front(), report.units).dump(2) + "\n";
    case Format::kCsv:
      return CsvStates(report);
    case Format::kText:
      break;
  }
  return TextState(report);
}

std::string FormatTable(const Report& report, const SweepInfo& sweep, Format format) {
  switch (format) {
    case Format::kJson: {
      // The gas comes first, then "sweep" and "rows": an ordered_json keeps the order of
      // insertion.
      Json j = ReportJson(report);
      Json range;
      range["input"] = InputKey(*sweep.input, report.units);
      range["start"] = sweep.start;
      range["stop"] = sweep.stop;
      range["step"] = sweep.step;
      j["sweep"] = std::move(range);
      Json rows = Json::array();
      // Refused rows stay in place among the answered ones, with "error" instead of a state.
      for (const Row& row : report.rows)
        rows.push_back(row.refusal.empty() ? RowJson(*report.gas, row, report.units)
                                           : RefusedRowJson(row, report.units));
      j["rows"] = std::move(rows);
      return j.dump(2) + "\n";
    }
    case Format::kCsv:
      return CsvStates(report);
    case Format::kText:
      break;
  }
  return TextTable(report, sweep);
}

std::string FormatList(Format format) {
  switch (format) {
    case Format::kJson:
      return JsonList();
    case Format::kCsv:
      return CsvList();
    case Format::kText:
      break;
  }
  return TextList();
}

}  // namespace humidgas::render
