#include "cli/format.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace humidgas::cli {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kNoValue = "—";  // a text cell that holds no number

// Columns in a terminal: one per UTF-8 code point, as every text here is
// narrow ("°", "³", "—").
std::size_t DisplayWidth(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

Quantity QuantityAt(int i) { return static_cast<Quantity>(i); }
VapourQuantity VapourQuantityAt(int i) { return static_cast<VapourQuantity>(i); }

// "rh = 50 %", "dew point = 10 °C".
std::string Given(Input in, double value) {
  const InputInfo& info = Info(in);
  return fmt::format("{} = {} {}", info.symbol, value, info.unit);
}

std::string Heading(const Report& r) {
  return fmt::format("{} in {}, answered by {}", r.vapour->name, r.gas->name, r.component);
}

// ---- JSON ----

void PutReading(Json& obj, const char* key, const Reading& reading) {
  if (reading.has_value()) {
    obj[key] = reading.value;
  } else {
    obj[key] = nullptr;
    obj[std::string(key) + "_reason"] = reading.reason;
  }
}

Json GasJson(const Substance& s) {
  Json j;
  j["name"] = s.name;
  if (s.code != 0) j["code"] = s.code;
  if (*s.class_name) j["class"] = s.class_name;
  return j;
}

Json VapourJson(const Report& r) {
  Json j = GasJson(*r.vapour);
  for (int i = 0; i < kVapourQuantityCount; ++i) {
    // The keys inside "vapour" drop the prefix: "molecular_weight_kg_per_kmol".
    const std::string key = std::string(Info(VapourQuantityAt(i)).key).substr(7);
    PutReading(j, key.c_str(), r.vapour_data[i]);
  }
  return j;
}

Json InputsJson(const Conditions& c) {
  Json j;
  j[Info(Input::kT).key] = c.t;
  j[Info(Input::kP).key] = c.p;
  j[Info(c.humidity).key] = c.humidity_value;
  return j;
}

Json StateJson(const State& s) {
  Json j;
  j["inputs"] = InputsJson(s.conditions);
  Json values = Json::object();
  for (int i = 0; i < kQuantityCount; ++i)
    PutReading(values, Info(QuantityAt(i)).key, s.readings[i]);
  j["state"] = std::move(values);
  j["notes"] = s.notes;
  return j;
}

Json ReportJson(const Report& r) {
  Json j;
  j["gas"] = GasJson(*r.gas);
  j["vapour"] = VapourJson(r);
  j["component"] = r.component;
  return j;
}

// ---- CSV ----

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\n\r") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string CsvNumber(const Reading& reading) {
  return reading.has_value() ? fmt::format("{}", reading.value) : "";
}

// Reasons of the empty cells and the state's notes, for the last column.
std::string CsvNotes(const Report& r, const State& s) {
  std::vector<std::string> parts;
  for (int i = 0; i < kQuantityCount; ++i)
    if (!s.readings[i].has_value())
      parts.push_back(fmt::format("{}: {}", Info(QuantityAt(i)).key, s.readings[i].reason));
  for (int i = 0; i < kVapourQuantityCount; ++i)
    if (!r.vapour_data[i].has_value())
      parts.push_back(
          fmt::format("{}: {}", Info(VapourQuantityAt(i)).key, r.vapour_data[i].reason));
  parts.insert(parts.end(), s.notes.begin(), s.notes.end());
  return fmt::format("{}", fmt::join(parts, "; "));
}

std::string CsvStates(const Report& r) {
  const Input humidity = r.states.empty() ? Input::kRh : r.states.front().conditions.humidity;
  std::vector<std::string> header = {"gas", "vapour", Info(Input::kT).key, Info(Input::kP).key,
                                     Info(humidity).key};
  for (int i = 0; i < kQuantityCount; ++i) header.push_back(Info(QuantityAt(i)).key);
  for (int i = 0; i < kVapourQuantityCount; ++i) header.push_back(Info(VapourQuantityAt(i)).key);
  header.push_back("notes");
  std::string out = fmt::format("{}\n", fmt::join(header, ","));
  for (const State& s : r.states) {
    std::vector<std::string> row = {
        CsvField(r.gas->name), CsvField(r.vapour->name), fmt::format("{}", s.conditions.t),
        fmt::format("{}", s.conditions.p), fmt::format("{}", s.conditions.humidity_value)};
    for (const Reading& reading : s.readings) row.push_back(CsvNumber(reading));
    for (const Reading& reading : r.vapour_data) row.push_back(CsvNumber(reading));
    row.push_back(CsvField(CsvNotes(r, s)));
    out += fmt::format("{}\n", fmt::join(row, ","));
  }
  return out;
}

// ---- text ----

std::string TextState(const Report& r) {
  const State& s = r.states.front();
  const Conditions& c = s.conditions;
  std::string out = fmt::format("{}: {}, {}, {}\n\n", Heading(r), Given(Input::kT, c.t),
                                Given(Input::kP, c.p), Given(c.humidity, c.humidity_value));
  std::vector<std::pair<const QuantityInfo*, const Reading*>> lines;
  for (int i = 0; i < kQuantityCount; ++i) lines.emplace_back(&Info(QuantityAt(i)), &s.readings[i]);
  for (int i = 0; i < kVapourQuantityCount; ++i)
    lines.emplace_back(&Info(VapourQuantityAt(i)), &r.vapour_data[i]);
  // An empty first column indents; a reason takes the place of number and unit.
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> reasons;
  // A reason shared by several quantities is written out once.
  const std::string* previous_reason = nullptr;
  for (const auto& [info, reading] : lines) {
    if (reading->has_value()) {
      rows.push_back({"", info->label, TextNumber(reading->value), info->unit});
      reasons.emplace_back();
      previous_reason = nullptr;
      continue;
    }
    const bool repeated = previous_reason && *previous_reason == reading->reason;
    rows.push_back({"", info->label});
    reasons.push_back(repeated ? std::string(kNoValue) + " as above" : reading->reason);
    previous_reason = &reading->reason;
  }
  out += TextColumns(rows, {Align::kLeft, Align::kLeft, Align::kRight, Align::kLeft}, reasons);
  if (!s.notes.empty()) out += "\n";
  for (const std::string& note : s.notes) out += fmt::format("note: {}\n", note);
  return out;
}

std::string VapourLine(const Report& r) {
  std::vector<std::string> parts;
  for (int i = 0; i < kVapourQuantityCount; ++i) {
    const QuantityInfo& info = Info(VapourQuantityAt(i));
    const Reading& reading = r.vapour_data[i];
    const std::string label = std::string(info.label).substr(7);  // drop "vapour "
    parts.push_back(reading.has_value()
                        ? fmt::format("{} {} {}", label, TextNumber(reading.value), info.unit)
                        : fmt::format("{} {}", label, reading.reason));
  }
  return fmt::format("vapour {}: {}", r.vapour->name, fmt::join(parts, ", "));
}

// The reasons of a row's empty cells, each once with the columns it applies to.
std::string RowReasons(const State& s) {
  std::vector<std::pair<std::string, std::vector<std::string>>> groups;
  for (int i = 0; i < kQuantityCount; ++i) {
    const Reading& reading = s.readings[i];
    if (reading.has_value()) continue;
    auto it = std::find_if(groups.begin(), groups.end(),
                           [&](const auto& g) { return g.first == reading.reason; });
    if (it == groups.end()) it = groups.insert(groups.end(), {reading.reason, {}});
    it->second.push_back(Info(QuantityAt(i)).column);
  }
  std::vector<std::string> parts;
  for (const auto& [reason, columns] : groups)
    parts.push_back(fmt::format("{}: {}", fmt::join(columns, " "), reason));
  parts.insert(parts.end(), s.notes.begin(), s.notes.end());
  return fmt::format("{}", fmt::join(parts, "; "));
}

std::string TextTable(const Report& r, const SweepInfo& sweep) {
  const Input humidity = r.states.front().conditions.humidity;
  const Conditions& first = r.states.front().conditions;
  std::vector<std::string> fixed;
  for (Input in : {Input::kT, Input::kP, humidity}) {
    if (in == sweep.input) continue;
    const double value = in == Input::kT   ? first.t
                         : in == Input::kP ? first.p
                                           : first.humidity_value;
    fixed.push_back(Given(in, value));
  }
  const InputInfo& swept = Info(sweep.input);
  std::string out = fmt::format("{}: {}, {} from {} to {} {} in steps of {}\n{}\n\n", Heading(r),
                                fmt::join(fixed, ", "), swept.symbol, sweep.start, sweep.stop,
                                swept.unit, sweep.step, VapourLine(r));

  // Columns: the three inputs as given, then every quantity of the state;
  // headed by their names and units.
  std::vector<std::vector<std::string>> rows = {
      {"t", "p", std::string(Info(humidity).symbol) + " given"},
      {Info(Input::kT).unit, Info(Input::kP).unit, Info(humidity).unit}};
  for (int i = 0; i < kQuantityCount; ++i) {
    rows[0].push_back(Info(QuantityAt(i)).column);
    rows[1].push_back(Info(QuantityAt(i)).unit);
  }
  const std::size_t columns = rows[0].size();
  std::vector<std::string> tails(2);
  for (const State& s : r.states) {
    std::vector<std::string> row = {TextNumber(s.conditions.t), TextNumber(s.conditions.p),
                                    TextNumber(s.conditions.humidity_value)};
    for (const Reading& reading : s.readings)
      row.push_back(reading.has_value() ? TextNumber(reading.value) : kNoValue);
    rows.push_back(std::move(row));
    tails.push_back(RowReasons(s));
  }
  return out + TextColumns(rows, std::vector<Align>(columns, Align::kRight), tails);
}

// ---- list ----

struct ListRow {
  const Substance* substance;
  Reading molecular_weight;
  Reading boiling_point;  ///< carriers: none
  int description = 0;    ///< 0 when the substance has none of its own
};

std::vector<ListRow> ListRows() {
  std::vector<ListRow> rows;
  for (const Substance& s : Substances()) {
    const std::unique_ptr<CGas> gas = s.make();
    ListRow row{&s, {gas->PesoMolecolare(), ""}, {0, "a carrier, not a vapour"}, 0};
    if (s.role == Role::kVapour) row.boiling_point = {gas->TempBoll(), ""};
    if (!s.carriers_own_vapour) row.description = gas->m_IDDescr;
    rows.push_back(row);
  }
  return rows;
}

const char* RoleName(Role role) { return role == Role::kCarrier ? "carrier" : "vapour"; }

std::string TextList() {
  const std::vector<std::string> header = {"role",  "name",        "aliases",     "code",
                                           "class", "description", "M (kg/kmol)", "boiling (°C)"};
  std::vector<std::vector<std::string>> cells;
  for (const ListRow& row : ListRows()) {
    const Substance& s = *row.substance;
    cells.push_back(
        {RoleName(s.role), s.name, *s.aliases ? s.aliases : kNoValue,
         s.code ? std::to_string(s.code) : kNoValue,
         *s.class_name ? s.class_name : "(the carrier's)",
         row.description ? std::to_string(row.description) : kNoValue,
         TextNumber(row.molecular_weight.value),
         row.boiling_point.has_value() ? TextNumber(row.boiling_point.value) : kNoValue});
  }
  // Names left, numbers right.
  std::vector<Align> align(header.size(), Align::kLeft);
  for (std::size_t i : {3, 5, 6, 7}) align[i] = Align::kRight;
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
    std::string_view rest = s.aliases;
    while (!rest.empty()) {
      const auto space = rest.find(' ');
      aliases.push_back(std::string(rest.substr(0, space)));
      if (space == std::string_view::npos) break;
      rest.remove_prefix(space + 1);
    }
    j["aliases"] = std::move(aliases);
    if (s.code) j["code"] = s.code;
    if (*s.class_name) j["class"] = s.class_name;
    if (row.description) j["description_number"] = row.description;
    PutReading(j, "molecular_weight_kg_per_kmol", row.molecular_weight);
    PutReading(j, "boiling_point_C", row.boiling_point);
    list.push_back(std::move(j));
  }
  Json out;
  out["substances"] = std::move(list);
  return out.dump(2) + "\n";
}

std::string CsvList() {
  std::string out =
      "role,name,aliases,code,class,description_number,molecular_weight_kg_per_kmol,"
      "boiling_point_C\n";
  for (const ListRow& row : ListRows()) {
    const Substance& s = *row.substance;
    out +=
        fmt::format("{},{},{},{},{},{},{},{}\n", RoleName(s.role), CsvField(s.name),
                    CsvField(s.aliases), s.code ? std::to_string(s.code) : "",
                    CsvField(s.class_name), row.description ? std::to_string(row.description) : "",
                    CsvNumber(row.molecular_weight), CsvNumber(row.boiling_point));
  }
  return out;
}

}  // namespace

Format ParseFormat(std::string_view text) {
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "text") return Format::kText;
  if (lower == "json") return Format::kJson;
  if (lower == "csv") return Format::kCsv;
  throw InputError(fmt::format("--format: unknown format \"{}\"; give text, json or csv", text));
}

Report MakeReport(const Calculator& calc) {
  Report r;
  r.gas = &calc.gas();
  r.vapour = &calc.vapour();
  r.component = calc.component();
  r.vapour_data = calc.vapour_data();
  return r;
}

std::string TextColumns(const std::vector<std::vector<std::string>>& rows,
                        const std::vector<Align>& align, const std::vector<std::string>& tails) {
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
      line += align[i] == Align::kRight ? fmt::format("{:>{}}", rows[k][i], widths[i])
                                        : fmt::format("{:<{}}", rows[k][i], widths[i]);
    }
    if (k < tails.size() && !tails[k].empty()) line += "  " + tails[k];
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

std::string FixedWithoutTrailingZeros(double v, int decimals) {
  // fmt formats without the locale unless asked to.
  std::string text = fmt::format("{:.{}f}", v, decimals);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

std::string TextNumber(double v) {
  if (v == 0) return "0";
  const double magnitude = std::fabs(v);
  if (magnitude < 1e-4 || magnitude >= 1e9) return fmt::format("{:.6g}", v);
  const int decimals = std::max(0, 5 - static_cast<int>(std::floor(std::log10(magnitude))));
  return FixedWithoutTrailingZeros(v, decimals);
}

std::string FormatState(const Report& report, Format format) {
  switch (format) {
    case Format::kJson: {
      Json j = ReportJson(report);
      Json state = StateJson(report.states.front());
      for (auto& [key, value] : state.items()) j[key] = value;
      return j.dump(2) + "\n";
    }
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
      Json j = ReportJson(report);
      Json range;
      range["input"] = Info(sweep.input).key;
      range["start"] = sweep.start;
      range["stop"] = sweep.stop;
      range["step"] = sweep.step;
      j["sweep"] = std::move(range);
      Json rows = Json::array();
      for (const State& s : report.states) rows.push_back(StateJson(s));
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

}  // namespace humidgas::cli
