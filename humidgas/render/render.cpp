/*
 * Turns a Record in SI into what the interfaces show: a copy in the chosen units, then JSON or CSV
 * of that copy. ShownIn does the conversion and works in a fixed order: convert and rename the
 * fields, put the inputs back as given, word the notes with them, and add the IP datum last.
 * JsonOf, CsvHeader and CsvLine read a record as it stands and convert nothing, so Shown must come
 * before them where units matter. CsvHeader and CsvLine must walk the fields in the same order.
 */
#include "humidgas/render/render.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "humidgas/render/inputs.h"

namespace humidgas::render {
namespace {

using Field = humidgas::Record::Field;
using Kind = humidgas::Record::Kind;

// The humidity input of a state's "inputs" in SI, and its place there.
std::optional<std::pair<humidgas::Input, std::size_t>> HumidityInput(
    const humidgas::Record& si_inputs) {
  const auto& fields = si_inputs.fields();
  for (std::size_t k = 0; k < fields.size(); ++k)
    for (int i = 0; i < humidgas::kInputCount; ++i) {
      const auto in = static_cast<humidgas::Input>(i);
      if (fields[k].kind == Kind::kNumber && fields[k].key == humidgas::Info(in).key)
        return std::make_pair(in, k);
    }
  return std::nullopt;
}

// The inputs of a state shown, each number as given in place of its
// conversion, told by its key in SI.
void PutAsGiven(humidgas::Record& shown, const humidgas::Record& si, const InputsAsGiven& given) {
  // Both records must have the same fields in the same order, as `k` indexes the two together; the
  // key is read from `si` because the one in `shown` has been renamed.
  for (std::size_t k = 0; k < si.fields().size(); ++k) {
    const Field& f = si.fields()[k];
    if (f.kind != Kind::kNumber) continue;
    // A number that is neither t nor p is taken to be the humidity input.
    const double value = f.key == Info(Condition::kT).key   ? given.t
                         : f.key == Info(Condition::kP).key ? given.p
                                                            : given.humidity;
    shown.fields()[k].number = humidgas::Value::Of(value);
  }
}

std::optional<humidgas::Note> NoteOfKey(std::string_view key) {
  for (int i = 0; i < humidgas::kNoteCount; ++i) {
    const auto note = static_cast<humidgas::Note>(i);
    if (key == humidgas::NoteKey(note)) return note;
  }
  return std::nullopt;
}

// A state record's notes worded with its numbers: its humidity input as
// shown (`shown_inputs`, the shown copy of `si_inputs`) and each note's size.
void WordNotes(humidgas::Record& state, const humidgas::Record& si_inputs,
               const humidgas::Record& shown_inputs, Units u) {
  Field* notes = state.Find("notes");
  const auto humidity = HumidityInput(si_inputs);
  if (notes == nullptr || notes->kind != Kind::kList || !humidity) return;
  // The place found in SI holds in the shown copy too, where the value may be the one typed.
  const humidgas::Value& shown = shown_inputs.fields()[humidity->second].number;
  if (!shown.ok()) return;
  for (humidgas::Record& note : notes->records) {
    const Field* key = note.Find("key");
    Field* text = note.Find("text");
    const Field* size = note.Find("size_percent");
    if (key == nullptr || text == nullptr) continue;
    const std::optional<humidgas::Note> n = NoteOfKey(key->text);
    if (!n) continue;
    // A note without a size passes a value without a number, and StateNoteText then keeps the
    // general text.
    const humidgas::Value none = humidgas::Value::None(humidgas::Status::kNotAvailable);
    text->text =
        StateNoteText(*n, text->text, humidity->first, shown.value, size ? size->number : none, u);
  }
}

// A note's quantity under the key its value is shown with.
std::string ShownQuantityKey(const std::string& key, Units u) {
  for (int i = 0; i < humidgas::kQuantityCount; ++i) {
    const humidgas::QuantityInfo& info = humidgas::Info(static_cast<humidgas::Quantity>(i));
    // dew_point_C becomes dew_point_F in IP; a key that is no quantity's comes back unchanged.
    if (key == info.key) return UnitKey(info.key, info.unit_type, u);
  }
  return key;
}

// In IP, the datum of the enthalpies beside the record's "units".
void AddIpDatum(humidgas::Record& record, Units u) {
  if (!u.ip()) return;
  auto& fields = record.fields();
  const auto units = std::find_if(fields.begin(), fields.end(), [](const Field& f) {
    return f.kind == Kind::kText && f.key == "units";
  });
  if (units == fields.end()) return;
  Field datum;
  datum.key = "ip_enthalpy_datum";
  datum.kind = Kind::kText;
  datum.text = IpDatumName(u.ip_datum);
  fields.insert(units + 1, std::move(datum));
}

humidgas::Record ShownIn(const humidgas::Record& record, Units u, const InputsAsGiven* given) {
  humidgas::Record out = record;
  for (Field& f : out.fields()) {
    switch (f.kind) {
      case Kind::kNumber: {
        Units shown_units = u;
        // The `kj` mark changes SI output alone: a duty of 30000 J per kg is shown as 30 kJ per
        // kg, while in IP the unit type decides.
        if (f.kj && !u.ip()) shown_units.kj = true;
        if (f.number.ok())
          f.number = humidgas::Value::Of(ToShown(f.unit_type, shown_units, f.number.value));
        // The key is renamed even without a number, so an empty quantity stands under the same key
        // as a filled one.
        f.key = UnitKey(f.key.c_str(), f.unit_type, shown_units);
        break;
      }
      case Kind::kText:
        if (f.key == "units") f.text = u.ip() ? "ip" : "si";
        if (f.key == "quantity") f.text = ShownQuantityKey(f.text, u);
        break;
      case Kind::kRecord:
      case Kind::kList:
        // Inputs as given belong to the outer state, so the records inside get none.
        for (humidgas::Record& r : f.records) r = ShownIn(r, u, nullptr);
        break;
      case Kind::kInteger:
        break;
    }
  }
  // Looked up in `record`, which is still in SI; `out` has its keys and numbers converted by now.
  if (const Field* inputs = record.Find("inputs"); inputs != nullptr && !inputs->records.empty()) {
    const humidgas::Record& si = inputs->records.front();
    humidgas::Record& shown = out.Find("inputs")->records.front();
    if (given != nullptr) PutAsGiven(shown, si, *given);
    WordNotes(out, si, shown, u);
  }
  // Inserting a field can move the others, so this waits until `shown`, a reference into `out`, is
  // no longer used.
  AddIpDatum(out, u);
  return out;
}

}  // namespace

humidgas::Record Shown(const humidgas::Record& record, Units u) {
  return ShownIn(record, u, nullptr);
}

humidgas::Record Shown(const humidgas::Record& state, Units u, const InputsAsGiven& as_given) {
  return ShownIn(state, u, &as_given);
}

nlohmann::ordered_json JsonOf(const humidgas::Record& record) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const Field& f : record.fields()) {
    switch (f.kind) {
      case Kind::kNumber:
        if (f.number.ok()) {
          j[f.key] = f.number.value;
        } else {
          j[f.key] = nullptr;
          j[f.key + "_reason"] = humidgas::ReasonText(f.number.status);
        }
        break;
      case Kind::kInteger:
        j[f.key] = f.integer;
        break;
      case Kind::kText:
        j[f.key] = f.text;
        break;
      case Kind::kRecord:
        // A field of this kind must hold at least one record; front() on an empty list is
        // undefined.
        j[f.key] = JsonOf(f.records.front());
        break;
      case Kind::kList: {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const humidgas::Record& r : f.records) list.push_back(JsonOf(r));
        j[f.key] = std::move(list);
        break;
      }
    }
  }
  return j;
}

std::string StateNoteText(humidgas::Note note, std::string_view text, humidgas::Input in,
                          double value, humidgas::Value requested_rh, Units u) {
  // Without the requested relative humidity the sentence could not give its number, so the general
  // text stays.
  if (note == humidgas::Note::kAnsweredAtSaturation && requested_rh.ok())
    return AnsweredAtSaturationText(in, value, requested_rh.value, u);
  return std::string(text);
}

std::string AnsweredAtSaturationText(humidgas::Input in, double value, double requested_rh,
                                     Units u) {
  // The input as given, then the relative humidity it stood for.
  if (in == humidgas::Input::kRh)
    return fmt::format(
        "a relative humidity of {} % is above saturation: answered at saturation (100 %)",
        value);
  // For an x of 350 in IP the line begins "x 350 gr/lb means a relative humidity of"; the input
  // keeps its shortest form, the computed humidity gets six digits.
  return fmt::format(
      "{} {} {} means a relative humidity of {:.6g} %, above saturation: answered at "
      "saturation (100 %)",
      Info(in).symbol, value, InputUnit(Info(in), u), requested_rh);
}

void AppendCsvField(std::string& out, std::string_view value) {
  // A plain loop: find_first_of would search the four characters at each byte.
  bool quote = false;
  for (char c : value)
    if (c == ',' || c == '"' || c == '\n' || c == '\r') {
      quote = true;
      break;
    }
  if (!quote) {
    out.append(value);
    return;
  }
  out += '"';
  for (;;) {
    // Each quote is copied and then doubled: a"b comes out as "a""b".
    const std::size_t q = value.find('"');
    if (q == std::string_view::npos) break;
    out.append(value.substr(0, q + 1));
    out += '"';
    value.remove_prefix(q + 1);
  }
  out.append(value);
  out += '"';
}

namespace {

// The child record of `state` under `key` ("inputs", "state", "vapour").
const humidgas::Record& Child(const humidgas::Record& state, const char* key) {
  // The caller must name a key that exists and holds a record.
  return state.Find(key)->records.front();
}

void AppendNumber(std::string& out, const humidgas::Value& v) {
  if (v.ok()) out += fmt::format("{}", v.value);
}

}  // namespace

std::string CsvHeader(const humidgas::Record& state) {
  std::string out = "gas,vapour";
  for (const char* child : {"inputs", "state"})
    for (const Field& f : Child(state, child).fields()) out += "," + f.key;
  // The vapour's record also holds text such as its name, which has a column of its own at the
  // front.
  for (const Field& f : Child(state, "vapour").fields())
    if (f.kind == Kind::kNumber) out += "," + humidgas::VapourColumnKey(f.key);
  return out + ",notes\n";
}

std::string CsvLine(const humidgas::Record& state) {
  std::string out;
  AppendCsvField(out, Child(state, "gas").Find("name")->text);
  out += ',';
  AppendCsvField(out, Child(state, "vapour").Find("name")->text);
  std::vector<std::string> notes;
  for (const char* child : {"inputs", "state", "vapour"}) {
    for (const Field& f : Child(state, child).fields()) {
      // The same filter and order as in CsvHeader keep each cell under its heading; `inputs` and
      // `state` must hold numbers alone, as the header names all their fields.
      if (f.kind != Kind::kNumber) continue;
      out += ',';
      AppendNumber(out, f.number);
      if (!f.number.ok()) {
        // The reason names the column as the header does, so a vapour's key goes through
        // VapourColumnKey.
        const bool vapour = child == std::string_view("vapour");
        notes.push_back(fmt::format("{}: {}", vapour ? humidgas::VapourColumnKey(f.key) : f.key,
                                    humidgas::ReasonText(f.number.status)));
      }
    }
  }
  for (const humidgas::Record& note : state.Find("notes")->records)
    notes.push_back(note.Find("text")->text);
  if (const Field* solve = state.Find("solve"))
    notes.push_back(solve->records.front().Find("text")->text);
  out += ',';
  // The notes become one field, quoted if a sentence holds a comma; the order is reasons, notes,
  // then the solve text.
  AppendCsvField(out, fmt::format("{}", fmt::join(notes, "; ")));
  return out + "\n";
}

}  // namespace humidgas::render
