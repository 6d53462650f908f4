/*
 * Turns the rows of a Block, already answered or refused, into lines of CSV or JSON. Text that is
 * the same from row to row is put together beforehand: Texts holds what depends on a quantity and
 * its status, GasEntry what depends on the pair of carrier and vapour, and RowWriter copies these
 * pieces and formats the row's own numbers between them. RowWriter keeps references to the header
 * and the layout, so both must outlive it. Its row methods are const and take their working
 * buffers from the WriteWorker passed in, so threads can share one writer as long as each brings
 * its own worker.
 */
#include "cli/batch_write.h"

#include <cmath>
#include <iterator>

#include <fmt/compile.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "humidgas/api/gas.h"
#include "humidgas/api/status.h"
#include "humidgas/record/record.h"
#include "humidgas/internal/text.h"
#include "humidgas/render/render.h"
#include "humidgas/render/report.h"

namespace humidgas::cli::batch {
namespace {

using Json = nlohmann::ordered_json;

using humidgas::internal::Trim;

// The shortest text that reads back as the same double.
void AppendNumber(std::string& out, double v) { AppendShortest(out, v); }

// A number of the output, or an empty cell where there is none (a missing
// reading, a state that gives no such number).
void AppendCell(std::string& out, double v) {
  // For a NaN or an infinity nothing is appended; the commas the caller writes around the cell
  // then make it an empty one.
  if (std::isfinite(v)) AppendShortest(out, v);
}
// The same in JSON: null where there is none.
void AppendJsonNumber(std::string& out, double v) {
  // JSON has no literal for NaN or an infinity, and one written as text would make the whole line
  // invalid.
  if (std::isfinite(v))
    AppendShortest(out, v);
  else
    out += "null";
}

// Appends `j` as one line of JSON, each number as the shortest text that
// reads back as it, as every line batch writes.
void AppendJson(std::string& out, const Json& j) {
  // Recurses through objects and arrays. The keys come out in the order they were inserted,
  // because Json is the library's ordered kind.
  switch (j.type()) {
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, value] : j.items()) {
        if (!first) out += ',';
        first = false;
        AppendJsonString(out, key);
        out += ':';
        AppendJson(out, value);
      }
      out += '}';
      return;
    }
    case Json::value_t::array: {
      out += '[';
      for (std::size_t k = 0; k < j.size(); ++k) {
        if (k > 0) out += ',';
        AppendJson(out, j[k]);
      }
      out += ']';
      return;
    }
    case Json::value_t::string:
      AppendJsonString(out, j.get_ref<const std::string&>());
      return;
    // Goes through the same routine as the row's own numbers instead of dump(), so that a value is
    // spelled alike wherever it stands in the line.
    case Json::value_t::number_float:
      AppendJsonNumber(out, j.get<double>());
      return;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      out += j.dump();
      return;
    case Json::value_t::boolean:
      out += j.get<bool>() ? "true" : "false";
      return;
    // Takes null itself, and with it the library's binary and discarded kinds.
    default:
      out += "null";
      return;
  }
}

// Whether row i's notes carry its own numbers: answered at saturation, with
// the relative humidity its input stood for.
bool OwnNote(const Block& b, std::size_t i) {
  // Both conditions are needed: the note alone does not mean that there is a number to name, and
  // without one the row falls back to the gas's fixed sentence.
  return b.notes[i].Contains(Note::kAnsweredAtSaturation) &&
         b.requested_status[i] == Status::kOk;
}

// The sentence of a note of row i, as state prints it.
std::string NoteTextOf(const Block& b, std::size_t i, Note note) {
  if (note == Note::kAnsweredAtSaturation && OwnNote(b, i))
    return render::AnsweredAtSaturationText(b.input[i], b.value[i], b.requested[i], render::Units{});
  return b.gas[i]->note_text[static_cast<int>(note)];
}

}  // namespace

// Walks the bytes once. An ASCII byte is escaped or copied; from any other byte it tries to match
// one whole UTF-8 sequence, which is copied as it is, or else replaces that single byte.
void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    // Plain char may be signed, and a byte from 0x80 up would then be negative and pass for ASCII
    // in the comparison below.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (c < 0x20 || c == 0x7f)
            fmt::format_to(std::back_inserter(out), "\\u{:04x}", c);
          else
            out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    // The length of a well-formed sequence starting with c, or 0.
    std::size_t len = 0;
    unsigned lo = 0x80, hi = 0xBF;  // the second byte's range
    // The bytes 0x80 to 0xBF continue a sequence and cannot start one, 0xC0 and 0xC1 could only
    // spell ASCII in two bytes, and nothing from 0xF5 up is used: for all of these len stays 0.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      // After 0xE0 a second byte below 0xA0 would spell in three bytes a character that fits in
      // two; after 0xED one above 0x9F would give a surrogate, U+D800 to U+DFFF, which UTF-8
      // excludes.
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      // The same for four bytes: 0xF0 with less than 0x90 is an overlong form, and 0xF4 with more
      // than 0x8F lies beyond U+10FFFF.
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    }
    // The length is tested before the loop reads ahead, so a sequence cut off by the end of the
    // text is not read past it: a lone 0xC3 has len 2 but n is 1.
    bool ok = len > 0 && i + len <= n;
    for (std::size_t k = 1; ok && k < len; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      ok = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
    }
    if (ok) {
      out.append(text.substr(i, len));
      i += len;
    } else {
      // Steps one byte on, not len, so that a broken start does not swallow what follows: 0xE2
      // 0x41 gives U+FFFD and then A.
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  out += '"';
}

// Fills the tables for each pair of quantity and status, kOk included, so that the writers can
// index them by any status without a check.
Texts::Texts() {
  for (int s = 0; s < kStatusCount; ++s) {
    const auto status = static_cast<Status>(s);
    for (int q = 0; q < kQuantityCount; ++q) {
      const char* key = Info(static_cast<Quantity>(q)).key;
      csv_reason[q][s] = fmt::format("{}: {}", key, ReasonText(status));
      csv_status[q][s] = fmt::format("{}:{}", key, StatusKey(status));
      // The reason passes through the escaper, but the keys here are put between quotes as they
      // are. A key must therefore hold no character that JSON would escape.
      json_null[q][s] = fmt::format("\"{}\":null,\"{}_reason\":", key, key);
      AppendJsonString(json_null[q][s], ReasonText(status));
      json_status[q][s] = fmt::format("\"{}\":null,\"{}_status\":\"{}\"", key, key,
                                      StatusKey(status));
    }
  }
  for (int q = 0; q < kQuantityCount; ++q) {
    json_key[q] = fmt::format("\"{}\":", Info(static_cast<Quantity>(q)).key);
    json_bare_null[q] = json_key[q] + "null";
  }
  // The doubled brace is fmt's way of writing one. The object stays open here; JsonInputs closes
  // it after the last value.
  json_inputs = fmt::format(",\"inputs\":{{\"{}\":", render::SiTemperatureKey());
  json_pressure = fmt::format(",\"{}\":", render::SiPressureKey());
  for (int i = 0; i < kInputCount; ++i)
    json_input_key[i] = fmt::format(",\"{}\":", render::SiInputKey(static_cast<Input>(i)));
}

// A local static is built on the first call, and the language makes other threads wait for it, so
// the writers share one copy.
const Texts& FixedTexts() {
  static const Texts texts;
  return texts;
}

GasEntry::GasEntry(const Substance& carrier, const Substance& vapour) : gas(carrier, vapour) {
  for (int i = 0; i < kVapourQuantityCount; ++i) {
    const auto vq = static_cast<VapourQuantity>(i);
    const Value& v = gas[vq];
    const std::string key = Info(vq).key;
    // The comma comes before the test, so a constant without a number still takes its cell and the
    // columns stay aligned. Where there is a number the reason and status strings stay empty,
    // which NotesCell reads as nothing to explain.
    csv_vapour += ',';
    if (v.ok()) {
      AppendNumber(csv_vapour, v.value);
      AppendNumber(csv_vapour_cell[i], v.value);
    } else {
      vapour_reason[i] = fmt::format("{}: {}", key, ReasonText(v.status));
      vapour_status[i] = fmt::format("{}:{}", key, StatusKey(v.status));
    }
  }
  // The JSON is laid out as the state's record is: what every state of the
  // gas shares, and each note.
  const Json shared = render::JsonOf(RecordOf(gas));
  // Kept without the surrounding braces, because RowWriter::Json copies it into the middle of the
  // row's own object.
  for (const auto& [key, value] : shared.items()) {
    if (!json_head.empty()) json_head += ',';
    AppendJsonString(json_head, key);
    json_head += ':';
    AppendJson(json_head, value);
  }
  // A state bearing every note yields all their texts in one rendering. The loop below takes
  // notes[n] for the note numbered n, so the record has to list them in the order of the enum.
  State every;
  for (int n = 0; n < kNoteCount; ++n) every.notes.Add(static_cast<Note>(n));
  const Json notes = render::JsonOf(RecordOf(gas, every))["notes"];
  for (int n = 0; n < kNoteCount; ++n) {
    note_text[n] = notes[n]["text"].get<std::string>();
    AppendJson(json_note[n], notes[n]);
  }
  // The note a row answered at saturation words with its own numbers, in
  // parts around its sentence and size.
  State saturated;
  saturated.notes.Add(Note::kAnsweredAtSaturation);
  // The 100 stands in for the row's own number: the values under text and size_percent are skipped
  // below, and JsonNotes writes the row's in their places.
  saturated.requested_relative_humidity = Value::Of(100);
  std::string* part = &saturation_head;
  *part = "{";
  const Json record = render::JsonOf(RecordOf(gas, saturated));
  for (const auto& [key, value] : record["notes"][0].items()) {
    // The comma is left out just before the first key, when the head still holds its brace alone.
    if (part != &saturation_head || part->size() > 1) *part += ',';
    AppendJsonString(*part, key);
    *part += ':';
    // The key and its colon are already written, so each part ends exactly where a value is to go.
    // The split relies on text coming before size_percent in the record.
    if (key == "text") {
      part = &saturation_middle;
    } else if (key == "size_percent") {
      part = &saturation_tail;
    } else {
      AppendJson(*part, value);
    }
  }
  *part += '}';
}

// Where no name clashes, the input's header line is copied raw, with its own quoting and spacing;
// after a renaming the names are written anew from their trimmed forms.
std::string HeaderLine(const Header& h, const std::vector<std::string>& names) {
  std::vector<std::string> input;
  bool renamed = false;
  for (const std::string& name : h.names) input.emplace_back(Trim(name));
  // Looks at the input's names as changed so far, so two renamed columns cannot end up alike. With
  // x a column of the run and input_x already in the input, x becomes input_input_x.
  const auto taken = [&](const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end() ||
           std::find(input.begin(), input.end(), name) != input.end();
  };
  for (std::string& name : input) {
    if (std::find(names.begin(), names.end(), name) == names.end()) continue;
    std::string fresh = "input_" + name;
    while (taken(fresh)) fresh = "input_" + fresh;
    name = std::move(fresh);
    renamed = true;
  }
  std::string line;
  if (renamed) {
    for (std::size_t k = 0; k < input.size(); ++k) {
      if (k > 0) line += ',';
      AppendCsvField(line, input[k]);
    }
  } else {
    line = h.raw;
  }
  for (const std::string& name : names) {
    line += ',';
    AppendCsvField(line, name);
  }
  return line + '\n';
}

RowWriter::RowWriter(const Header& header, const Layout& layout)
    : header_(header), layout_(layout) {
  // Escapes each name once instead of on every row. JsonColumns indexes the result up to
  // header_.fields, so the header needs at least that many names.
  for (const std::string& name : header_.names) {
    std::string key;
    AppendJsonString(key, name);
    json_columns_.push_back(key + ":");
  }
}

void RowWriter::NotesCell(const Block& b, std::size_t i,
                         const std::array<Status, kQuantityCount>& statuses,
                         std::string& cell) const {
  const bool keys = layout_.notes == BatchNotes::kKeys;
  const char* separator = keys ? ";" : "; ";
  const GasEntry* g = b.gas[i];
  std::string notes;
  const auto add = [&](const std::string& item) {
    if (!notes.empty()) notes += separator;
    notes += item;
  };
  // How t was found; why each empty cell is empty, in the order of the
  // columns; then the state's notes.
  if (!keys && b.missing[i]) add("not given: " + b.not_given[i]);
  if (!keys && b.searched[i] && !b.solve_text[i].empty()) add(b.solve_text[i]);
  // Walks the layout's columns alone, so a quantity that was not asked for is not explained
  // either.
  for (const BatchColumn& c : layout_.columns) {
    if (c.vapour) {
      const std::string& why = keys ? g->vapour_status[c.index] : g->vapour_reason[c.index];
      if (!why.empty()) add(why);
    } else if (const Status st = statuses[c.index]; st != Status::kOk) {
      add((keys ? texts_.csv_status : texts_.csv_reason)[c.index][static_cast<int>(st)]);
    }
  }
  for (int n = 0; n < kNoteCount; ++n) {
    if (!b.notes[i].Contains(static_cast<Note>(n))) continue;
    add(keys ? std::string(NoteKey(static_cast<Note>(n))) : NoteTextOf(b, i, static_cast<Note>(n)));
  }
  // The items are joined first and quoted together, as the sentences may hold commas and quotes
  // that would otherwise split the cell.
  AppendCsvField(cell, notes);
}

// The cells run in a fixed order, which the header has to match: the input's fields, the solve
// columns if t is searched, the state, the notes if asked for, and the error, empty on an answered
// row.
void RowWriter::Csv(const Block& b, std::size_t i, std::string& out, WriteWorker& w) const {
  CsvInputFields(b, i, out, w);
  const bool notes = layout_.notes != BatchNotes::kNone;
  const bool solving = header_.solving();
  if (b.refused[i]) {
    // One comma for each column left empty and one before the error. Three columns with notes and
    // no solving take 3 + 1 + 1 = 5 commas, and the reason lands in the last column.
    out.append(layout_.columns.size() + (notes ? 1 : 0) + 1 +
                   (solving ? std::size(kSolveColumns) : 0),
               ',');
    AppendCsvField(out, b.error[i]);
    out += '\n';
    return;
  }
  std::array<Status, kQuantityCount> statuses;
  if (layout_.full) {
    for (int q = 0; q < kQuantityCount; ++q) statuses[q] = b.statuses[q][i];
  } else {
    // The statuses of columns that are not written are set alike on each row, because the whole
    // array is part of the key by which the notes cache compares rows.
    statuses.fill(Status::kNotComputed);
    for (const BatchColumn& c : layout_.columns)
      if (!c.vapour) statuses[c.index] = b.statuses[c.index][i];
  }
  if (solving) {  // every row it answers was searched, or misses a reading
    out += ',';
    AppendCell(out, b.t[i]);
    out += ',';
    if (!b.missing[i]) out += Info(b.input[i]).name;
    out += ',';
    AppendCell(out, b.missed[i]);
    out += ',';
    AppendCell(out, b.tolerance[i]);
  }
  CsvState(b, i, statuses, out);
  if (notes) {
    out += ',';
    // A row answered at saturation names its own numbers in the sentence,
    // so its cell is its own.
    const auto make = [&](std::string& cell) { NotesCell(b, i, statuses, cell); };
    // The cache knows a row by its gas, statuses and notes. A sentence with the row's own numbers,
    // its solve text or its missing reading is not in that key and must not be shared; with keys
    // none of these is written, so every row may use the cache.
    if (layout_.notes == BatchNotes::kText && (OwnNote(b, i) || b.searched[i] || b.missing[i]))
      make(out);
    else
      out += w.notes.Get(b.gas[i], statuses, b.notes[i], make);
  }
  out += ",\n";
}

// The row's fields as read, and an empty one for each it lacks.
void RowWriter::CsvInputFields(const Block& b, std::size_t i, std::string& out,
                               WriteWorker& w) const {
  if (b.flags[i] & Block::kUnterminated) {
    // Its quote never closes: the fields are written anew, each quoted as
    // it needs, so that the output stays CSV.
    CsvRecord record;
    SplitCsvRecord(std::string_view(b.text).substr(b.begin[i], b.length[i]), true, w.fields,
                   record);
    for (std::size_t k = 0; k < w.fields.size() && k < header_.fields; ++k) {
      if (k > 0) out += ',';
      AppendCsvField(out, CsvValue(w.fields[k], w.scratch));
    }
  } else {
    // Copied byte for byte from the block's text, so the input's own quoting is kept.
    out.append(b.text, b.begin[i], b.length[i]);
  }
  out.append(b.pad[i], ',');
}

// The state's cells, each after a comma.
void RowWriter::CsvState(const Block& b, std::size_t i,
                         const std::array<Status, kQuantityCount>& statuses,
                         std::string& out) const {
  const GasEntry* g = b.gas[i];
  if (layout_.full) {
    // The numbers into a buffer of the row's, appended at once.
    char line[kQuantityCount * (kShortestRoom + 1)];
    char* p = line;
    for (int q = 0; q < kQuantityCount; ++q) {
      *p++ = ',';
      if (statuses[q] == Status::kOk) p = WriteShortest(p, b.values[q][i]);
    }
    out.append(line, static_cast<std::size_t>(p - line));
    // In the full layout the vapour's cells follow the quantities, so they go in as one string,
    // commas included.
    out += g->csv_vapour;
    return;
  }
  for (const BatchColumn& c : layout_.columns) {
    out += ',';
    if (c.vapour)
      out += g->csv_vapour_cell[c.index];
    else if (statuses[c.index] == Status::kOk)
      AppendNumber(out, b.values[c.index][i]);
  }
}

// A refused row ends after its columns with the error. An answered one continues with what its gas
// shares, the inputs, the state and the notes, and closes with a null error, so a reader can test
// that one key on each line.
void RowWriter::Json(const Block& b, std::size_t i, std::string& out, WriteWorker& w) const {
  fmt::format_to(std::back_inserter(out), FMT_COMPILE("{{\"row\":{},\"columns\":{{"),
                 b.first_row + i);
  JsonColumns(b, i, out, w);
  out += '}';
  if (b.refused[i]) {
    out += ",\"error\":";
    AppendJsonString(out, b.error[i]);
    out += "}\n";
    return;
  }
  out += ',';
  out += b.gas[i]->json_head;
  JsonInputs(b, i, out);
  if (b.missing[i]) {
    out += ",\"not_given\":";
    AppendJsonString(out, b.not_given[i]);
  }
  if (b.searched[i] && !b.missing[i]) JsonSolve(b, i, out);
  JsonState(b, i, out);
  if (layout_.notes != BatchNotes::kNone) JsonNotes(b, i, out);
  out += ",\"error\":null}\n";
}

// The row's fields as read, under the header's names.
void RowWriter::JsonColumns(const Block& b, std::size_t i, std::string& out,
                            WriteWorker& w) const {
  CsvRecord record;
  SplitCsvRecord(std::string_view(b.text).substr(b.begin[i], b.length[i]), true, w.fields, record);
  for (std::size_t k = 0; k < header_.fields; ++k) {
    if (k > 0) out += ',';
    out += json_columns_[k];
    // CsvValue is given w.scratch to work in, so its result is written out before the next field's
    // call. A field the row lacks becomes an empty string.
    AppendJsonString(out, k < w.fields.size() ? CsvValue(w.fields[k], w.scratch)
                                              : std::string_view());
  }
}

// "inputs", as the state's record has them.
void RowWriter::JsonInputs(const Block& b, std::size_t i, std::string& out) const {
  out += texts_.json_inputs;
  AppendJsonNumber(out, b.t[i]);
  out += texts_.json_pressure;
  AppendJsonNumber(out, b.p[i]);
  out += texts_.json_input_key[static_cast<int>(b.input[i])];
  AppendJsonNumber(out, b.value[i]);
  // With a reading missing there is no solve object to hold the second input, so it is shown here
  // beside the first.
  if (b.missing[i] && b.searched[i]) {
    out += texts_.json_input_key[static_cast<int>(b.input2[i])];
    AppendJsonNumber(out, b.value2[i]);
  }
  out += '}';
}

// How t was found from the two humidity inputs.
void RowWriter::JsonSolve(const Block& b, std::size_t i, std::string& out) const {
  const InputInfo& met = Info(b.input[i]);
  const InputInfo& other = Info(b.input2[i]);
  // The second input's value stands under its own key as it was asked for; other_in_state then
  // gives what the state found has, so that the two can be compared.
  fmt::format_to(std::back_inserter(out),
                 FMT_COMPILE(",\"solve\":{{\"found\":\"t\",\"from\":\"{}, {}\",\"met\":\"{}\","
                             "\"other\":\"{}\",\"{}\":"),
                 met.name, other.name, met.name, other.name, other.key);
  AppendJsonNumber(out, b.value2[i]);
  out += ",\"other_in_state\":";
  AppendJsonNumber(out, b.other_in_state[i]);
  out += ",\"missed_relative\":";
  AppendJsonNumber(out, b.missed[i]);
  out += ",\"t_tolerance_K\":";
  AppendJsonNumber(out, b.tolerance[i]);
  out += ",\"text\":";
  AppendJsonString(out, b.solve_text[i]);
  out += '}';
}

// The quantities of the layout; a missing number says why as the notes do.
void RowWriter::JsonState(const Block& b, std::size_t i, std::string& out) const {
  out += ",\"state\":{";
  bool first = true;
  for (const BatchColumn& c : layout_.columns) {
    if (c.vapour) continue;  // in "vapour" above
    const int q = c.index;
    if (!first) out += ',';
    first = false;
    const Status s = b.statuses[q][i];
    if (s == Status::kOk) {
      // Each of the four pieces brings the quantity's key with it, so the comma above is all that
      // separates the entries.
      out += texts_.json_key[q];
      AppendNumber(out, b.values[q][i]);
    } else if (layout_.notes == BatchNotes::kText) {
      out += texts_.json_null[q][static_cast<int>(s)];
    } else if (layout_.notes == BatchNotes::kKeys) {
      out += texts_.json_status[q][static_cast<int>(s)];
    } else {
      out += texts_.json_bare_null[q];
    }
  }
  out += '}';
}

void RowWriter::JsonNotes(const Block& b, std::size_t i, std::string& out) const {
  const GasEntry& g = *b.gas[i];
  out += ",\"notes\":[";
  bool first = true;
  for (int n = 0; n < kNoteCount; ++n) {
    if (!b.notes[i].Contains(static_cast<Note>(n))) continue;
    if (!first) out += ',';
    first = false;
    if (layout_.notes == BatchNotes::kKeys) {
      AppendJsonString(out, NoteKey(static_cast<Note>(n)));
    } else if (n == static_cast<int>(Note::kAnsweredAtSaturation) && OwnNote(b, i)) {
      // Head, sentence, middle, number and tail join into one object with the same keys, in the
      // same order, as the ready-made note of the other branch.
      out += g.saturation_head;
      AppendJsonString(out, NoteTextOf(b, i, Note::kAnsweredAtSaturation));
      out += g.saturation_middle;
      AppendNumber(out, b.requested[i]);  // the relative humidity the input stood for
      out += g.saturation_tail;
    } else {
      out += g.json_note[n];
    }
  }
  out += ']';
}

}  // namespace humidgas::cli::batch

namespace humidgas::cli {

// Lists what each status key and note key means, statuses first, as CSV under a header or as one
// JSON object a line.
std::string BatchLegend(BatchFormat format) {
  const bool json = format == BatchFormat::kJsonl;
  std::string out = json ? "" : "key,kind,text\n";
  const auto row = [&out, json](const char* key, const char* kind, const char* text) {
    if (json) {
      out += "{\"key\":";
      batch::AppendJsonString(out, key);
      out += ",\"kind\":";
      batch::AppendJsonString(out, kind);
      out += ",\"text\":";
      batch::AppendJsonString(out, text);
      out += "}\n";
      return;
    }
    AppendCsvField(out, key);
    out += ',';
    // Written without quoting, since it is either status or note.
    out += kind;
    out += ',';
    AppendCsvField(out, text);
    out += '\n';
  };
  for (int s = 0; s < kStatusCount; ++s) {
    const auto status = static_cast<Status>(s);
    // Neither is written: a number stands for the first, and batch
    // computes every column it writes.
    if (status == Status::kOk || status == Status::kNotComputed) continue;
    row(StatusKey(status), "status", ReasonText(status));
  }
  for (int n = 0; n < kNoteCount; ++n)
    row(NoteKey(static_cast<Note>(n)), "note", NoteText(static_cast<Note>(n)));
  return out;
}

}  // namespace humidgas::cli
