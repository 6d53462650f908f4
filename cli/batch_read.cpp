#include "cli/batch_read.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "humidgas/api/gas.h"
#include "humidgas/internal/text.h"
#include "humidgas/render/inputs.h"
#include "humidgas/render/report.h"

namespace humidgas::cli::batch {
namespace {

using humidgas::internal::Lower;
using humidgas::internal::Trim;
using render::InputError;

constexpr double kAbsoluteZero = -273.15;  // °C

// A missing reading: an empty field, or how spreadsheets and data frames
// write one (NaN, NA, N/A, #N/A, <NA>, null, None), in any case.
bool IsMissing(std::string_view text) {
  text = Trim(text);
  if (text.empty()) return true;
  // Most fields are numbers: no word to compare.
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (text.size() > 6 || digit(text[0]) || (text.size() > 1 && digit(text[1]))) return false;
  const std::string lower = Lower(text);
  for (const char* word : {"nan", "-nan", "+nan", "na", "n/a", "#n/a", "<na>", "null", "none"})
    if (lower == word) return true;
  return false;
}

// Where a row's field must lie; the messages say it in render::Accepted's words.
struct Accepted {
  double lowest;  // values must lie above this (at it too when inclusive)
  bool inclusive;
};

constexpr Accepted kTemperatureAccepted = {kAbsoluteZero, false};
constexpr Accepted kPressureAccepted = {0, false};

Accepted AcceptedOf(Input in) {
  switch (Info(in).lowest) {
    case InputBound::kAboveAbsoluteZero:
      return kTemperatureAccepted;
    case InputBound::kAny:
      return {-HUGE_VAL, true};
    case InputBound::kAboveZero:
      return kPressureAccepted;
    case InputBound::kFromZero:
      break;
  }
  return {0, true};
}

// Parses a finite decimal number, as every interface reads one; returns the
// reason it is not one.
std::optional<std::string> ParseValue(std::string_view text, double& value) {
  if (ReadPlainDecimal(Trim(text), value)) return std::nullopt;
  const humidgas::internal::NumberRead read = humidgas::internal::ReadFinite(Trim(text));
  if (!read.ok()) return humidgas::internal::NumberProblemText(read.problem, Echo(text));
  value = read.value;
  return std::nullopt;
}

// "t: "abc" is not a number; give a dry-bulb temperature in °C above -273.15",
// what is accepted in the calculator's words.
std::optional<std::string> CheckedValue(std::string_view text, const char* name,
                                        render::Input input, const Accepted& accepted,
                                        double& value) {
  std::optional<std::string> problem = ParseValue(text, value);
  if (!problem && (accepted.inclusive ? value < accepted.lowest : value <= accepted.lowest))
    problem = fmt::format("{} is {} {}", Trim(text), accepted.inclusive ? "below" : "not above",
                          accepted.lowest);
  if (!problem) return std::nullopt;
  return fmt::format("{}: {}; give {}", name, *problem, render::Accepted(input));
}


// The humidity input a header names, by its name ("dew", "mg_Nm3") or its
// key ("dew_C"), in any case.
std::optional<Input> FindInputColumn(const std::string& lower) {
  if (std::optional<Input> in = FindInput(lower)) return in;
  for (int i = 0; i < kInputCount; ++i) {
    const InputInfo& info = Info(static_cast<Input>(i));
    if (lower == Lower(info.key) || lower == Lower(info.name)) return static_cast<Input>(i);
  }
  return std::nullopt;
}

// Whether the header's fields from `i` on are those columns: batch's own
// output of a run without t, whose t_C is the t found, not an input.
bool SolveColumnsAt(const std::vector<std::string>& lower_names, std::size_t i) {
  for (const char* name : kSolveColumns) {
    if (i >= lower_names.size() || lower_names[i] != Lower(name)) return false;
    ++i;
  }
  return true;
}

// Units a column name may end in ("p_kPa", "t_F", "x_gr_per_lb"), lower case.
constexpr const char* kUnitSuffixes[] = {
    "c",      "f",        "k",         "r",         "degc",      "degf",     "degk",
    "celsius", "fahrenheit", "kelvin", "bar",       "bara",      "barg",     "kpa",
    "mbar",   "hpa",      "pa",        "mpa",       "psi",       "psia",     "psig",
    "atm",    "mmhg",     "torr",      "inhg",      "percent",   "pct",      "g_per_kg",
    "gr_per_lb", "kg_per_kg", "g_kg",  "j_per_kg",  "kj_per_kg", "btu_per_lb", "m3_per_kg",
    "ft3_per_lb", "ppm",  "ppmv",      "vol_percent", "mg_m3",   "mg_nm3"};

// Why batch refuses a column named as one of its inputs in another unit
// ("p_kPa", "t_F") or by a longer word ("pressure"), or nothing: a column
// that would silently pass through while the rows are computed without it.
std::optional<std::string> OtherUnitColumn(const std::string& lower, std::string_view shown) {
  struct Base {
    std::string name;
    std::string what;  // "the total pressure in bar, as p or p_bar"
  };
  std::vector<Base> bases = {
      {"t", fmt::format("the dry bulb in °C only, as t or {}", render::SiTemperatureKey())},
      {"temperature", fmt::format("the dry bulb in °C only, as t or {}", render::SiTemperatureKey())},
      {"p", fmt::format("the total pressure in bar only, as p or {}", render::SiPressureKey())},
      {"pressure", fmt::format("the total pressure in bar only, as p or {}", render::SiPressureKey())},
  };
  for (int i = 0; i < kInputCount; ++i) {
    const InputInfo& info = Info(static_cast<Input>(i));
    bases.push_back({Lower(info.name), fmt::format("{} in {} only, as {} or {}", info.name,
                                                   info.unit, info.name, info.key)});
  }
  for (const Base& b : bases) {
    bool matches = lower == b.name && (b.name == "pressure" || b.name == "temperature");
    if (!matches && lower.size() > b.name.size() + 1 && lower.rfind(b.name + "_", 0) == 0) {
      const std::string suffix = lower.substr(b.name.size() + 1);
      for (const char* unit : kUnitSuffixes) matches = matches || suffix == unit;
    }
    if (matches)
      return fmt::format(
          "the header's column {} {}: batch reads {}; convert the column, or rename it to pass "
          "it through",
          Echo(shown),
          lower == b.name ? "names an input by a word batch does not read"
                          : "reads as an input in another unit, which batch does not convert",
          b.what);
  }
  return std::nullopt;
}

// A carrier or vapour code written as a float ("2.0", as pandas writes a
// column of codes with a gap in it) made its digits ("2").
void CodeOfIntegralFloat(std::string& text) {
  const std::size_t dot = text.find('.');
  if (dot == 0 || dot == std::string::npos) return;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (k < dot ? (c < '0' || c > '9') : (k > dot && c != '0')) return;
  }
  text.resize(dot);
}

// Adds `name` to the readings missing of a row, "t, rh".
void AddMissing(std::string& missing, const char* name) {
  missing += fmt::format("{}{}", missing.empty() ? "" : ", ", name);
}

}  // namespace

std::string SeparatorProblem(std::string_view raw, const char* what) {
  if (raw.size() >= 2 && ((raw[0] == '\xFF' && raw[1] == '\xFE') ||
                          (raw[0] == '\xFE' && raw[1] == '\xFF')))
    return "the input is UTF-16 text (it starts with a UTF-16 byte-order mark); save it as "
           "UTF-8 CSV";
  if (raw.find('\0') != std::string_view::npos)
    return "the input holds NUL bytes, as UTF-16 text does; save it as UTF-8 CSV";
  if (Lower(Trim(raw)).rfind("sep=", 0) == 0)
    return fmt::format("{} {} sets a separator, as a spreadsheet's export writes it; "
                       "batch reads fields separated by commas with a decimal point: export "
                       "with those, without the sep= line",
                       what, Echo(Trim(raw)));
  if (raw.find(';') != std::string_view::npos)
    return fmt::format(
        "{} holds ';', as a semicolon-separated export (decimal commas) writes it; batch reads "
        "fields separated by commas with a decimal point: export with those",
        what);
  return "";
}

Header ParseHeader(const std::vector<CsvField>& fields, std::string_view raw) {
  Header h;
  h.raw = std::string(raw);
  h.fields = fields.size();
  std::map<std::string, std::size_t> seen;
  std::string scratch;
  std::vector<std::string> lower_names;
  for (const CsvField& f : fields) lower_names.push_back(Lower(Trim(CsvValue(f, scratch))));
  // Fields that are batch's own solving output, read back: passed through.
  std::vector<bool> own(fields.size(), false);
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (SolveColumnsAt(lower_names, i))
      for (std::size_t k = 0; k < std::size(kSolveColumns); ++k) own[i + k] = true;
  const std::string separator = SeparatorProblem(raw);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string_view value = CsvValue(fields[i], scratch);
    h.names.emplace_back(value);
    const std::string& name = lower_names[i];
    ColumnRole role = ColumnRole::kPass;
    std::optional<Input> input = FindInputColumn(own[i] ? std::string() : name);
    if (own[i]) {
      // t_C and the rest of an earlier run's search pass through.
    } else if (name == "t" || name == Lower(render::SiTemperatureKey())) {
      role = ColumnRole::kT;
      h.t = static_cast<int>(i);
    } else if (name == "p" || name == Lower(render::SiPressureKey())) {
      role = ColumnRole::kP;
      h.p = static_cast<int>(i);
    } else if (name == "gas") {
      role = ColumnRole::kGas;
      h.gas = static_cast<int>(i);
    } else if (name == "vapour") {
      role = ColumnRole::kVapour;
      h.vapour = static_cast<int>(i);
    } else if (input) {
      role = ColumnRole::kHumidity;
      h.humidity.push_back(static_cast<int>(i));
      h.humidity_names += fmt::format("{}{}", h.humidity_names.empty() ? "" : ", ",
                                      Trim(value));
    } else if (std::optional<std::string> problem = OtherUnitColumn(name, Trim(value))) {
      throw InputError(*problem);
    }
    if (role != ColumnRole::kPass) {
      const std::string key = role == ColumnRole::kHumidity ? Info(*input).name
                              : role == ColumnRole::kT      ? "t"
                              : role == ColumnRole::kP      ? "p"
                                                            : name;
      const auto [it, fresh] = seen.emplace(key, i + 1);
      if (!fresh)
        throw InputError(fmt::format(
            "the header names column {} twice (fields {} and {}); give each input once", key,
            it->second, i + 1));
    }
    h.roles.push_back(role);
    h.inputs.push_back(input.value_or(Input::kRh));
  }
  if ((h.t < 0 && h.humidity.size() < 2) || h.humidity.empty())
    throw InputError(fmt::format(
        "the header has no {}; name a column t or t_C (dry bulb, °C) and at least one humidity "
        "column of {} (or their keys, as rh_percent), or two humidity columns without t (t is "
        "then found from them), and if needed p or p_bar (bar, default {}), gas and vapour",
        h.humidity.empty() ? "humidity column" : "t column", BatchInputNames(), kStandardPressure) +
        (separator.empty() ? "" : "; " + separator));
  h.separator = separator;
  return h;
}

// A row's fields, trimmed; none beyond those the row has.
class RowReader::Fields {
 public:
  explicit Fields(const std::vector<CsvField>& fields) : fields_(fields) {}
  std::string_view operator()(int index, std::string& scratch) const {
    if (index < 0 || static_cast<std::size_t>(index) >= fields_.size()) return {};
    return Trim(CsvValue(fields_[index], scratch));
  }

 private:
  const std::vector<CsvField>& fields_;
};

void RowReader::Read(Block& b, std::size_t i, ReadWorker& w) const {
  Parse(b, i, w);
  if (b.refused[i] && !header_.separator.empty()) b.error[i] += "; " + header_.separator;
}

// Why a row's record cannot be read as the header's fields, or false.
bool RowReader::RecordProblem(const Block& b, std::size_t i, std::string& error) const {
  if (b.flags[i] & Block::kTooLong) {
    error = fmt::format("the row is longer than {} bytes; its fields are left out",
                        kMaxRecordBytes);
    return true;
  }
  if (b.flags[i] & Block::kUnterminated) {
    error = fmt::format(
        "a quote opens field {} (byte {} of the row) and is not closed {}; the row ends with "
        "its line, and the next line is read as the next row",
        b.fields[i], b.quote[i] + 1,
        b.flags[i] & Block::kQuotePastLimit ? fmt::format("within {} bytes", kMaxRecordBytes)
                                            : std::string("before the end of the input"));
    return true;
  }
  const Header& h = header_;
  if (b.fields[i] > h.fields) {
    error = fmt::format("{} fields where the header has {}; the row is cut to those", b.fields[i],
                        h.fields);
    return true;
  }
  if (b.fields[i] < h.fields) {
    error = fmt::format(
        "{} field{} where the header has {}; give every field, an empty one where a reading is "
        "missing",
        b.fields[i], b.fields[i] == 1 ? "" : "s", h.fields);
    return true;
  }
  return false;
}

void RowReader::Parse(Block& b, std::size_t i, ReadWorker& w) const {
  b.gas[i] = nullptr;
  b.refused[i] = 1;
  b.missing[i] = 0;
  b.not_given[i].clear();
  if (RecordProblem(b, i, b.error[i])) return;
  // The record again, on this thread: the reading thread only found where
  // it lies.
  CsvRecord record;
  SplitCsvRecord(std::string_view(b.text).substr(b.begin[i], b.length[i]), true, w.fields, record);
  const Fields field(w.fields);
  const Header& h = header_;
  int given[2] = {-1, -1}, count = 0;
  for (int f : h.humidity) {
    if (IsMissing(field(f, w.scratch))) continue;
    if (count < 2) given[count] = f;
    ++count;
  }
  // A view of w.scratch where t is quoted: read before anything else uses it.
  const std::string_view t = field(h.t, w.scratch);
  const bool has_t = !h.solving() && !IsMissing(t);
  const int wanted = h.solving() ? 2 : 1;
  if (count > wanted || (count >= 2 && has_t)) {
    b.error[i] = TooManyHumidities(field, w, has_t);
    return;
  }
  if (!ReadTAndP(b, i, field, w, t, has_t)) return;
  if (!ReadHumidities(b, i, field, w, given, count, wanted)) return;
  if (!ReadGas(b, i, field, w)) return;
  b.refused[i] = 0;
  b.missing[i] = !b.not_given[i].empty();
}

std::string RowReader::TooManyHumidities(const Fields& field, ReadWorker& w, bool has_t) const {
  const Header& h = header_;
  // "rh, dew": the humidity inputs given.
  std::string names;
  for (int f : h.humidity)
    if (!IsMissing(field(f, w.scratch)))
      names += fmt::format("{}{}", names.empty() ? "" : ", ", Info(h.inputs[f]).name);
  if (h.solving())
    return fmt::format("{} given; give two humidity inputs of {}, and t is found from them (or "
                       "a column t with one)",
                       names, h.humidity_names);
  // As the calculator refuses them.
  return fmt::format("{}{} given; give t with one humidity input, or two humidity inputs "
                     "without t: {}",
                     has_t ? "t, " : "", names, h.humidity_names);
}

bool RowReader::ReadTAndP(Block& b, std::size_t i, const Fields& field, ReadWorker& w,
                          std::string_view t, bool has_t) const {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const Header& h = header_;
  b.searched[i] = h.solving();
  b.t[i] = kNaN;
  if (!h.solving()) {
    if (!has_t) {
      AddMissing(b.not_given[i], "t");
    } else if (auto problem = CheckedValue(t, "t", render::Input::kT, kTemperatureAccepted,
                                           b.t[i])) {
      b.error[i] = std::move(*problem);
      return false;
    }
  }
  b.p[i] = default_p_;
  if (const std::string_view p = field(h.p, w.scratch); !p.empty()) {
    if (IsMissing(p)) {
      AddMissing(b.not_given[i], "p");
      b.p[i] = kNaN;
    } else if (auto problem =
                   CheckedValue(p, "p", render::Input::kP, kPressureAccepted, b.p[i])) {
      b.error[i] = std::move(*problem);
      return false;
    }
  }
  return true;
}

// `given`: the fields of the first humidity inputs given, `count` of them.
bool RowReader::ReadHumidities(Block& b, std::size_t i, const Fields& field, ReadWorker& w,
                               int (&given)[2], int count, int wanted) const {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const Header& h = header_;
  // The humidity inputs a missing one stands in for: the header's first
  // columns not given, so that a row of the same inputs is one batch call.
  for (int f : h.humidity) {
    if (count >= wanted) break;
    if (f == given[0]) continue;
    given[count++] = -1 - f;
  }
  for (int k = 0; k < wanted; ++k) {
    const bool absent = given[k] < 0;
    const int f = absent ? -1 - given[k] : given[k];
    const InputInfo& info = Info(h.inputs[f]);
    (k == 0 ? b.input : b.input2)[i] = info.input;
    double& value = (k == 0 ? b.value : b.value2)[i];
    if (absent) {
      value = kNaN;
      AddMissing(b.not_given[i], info.name);
    } else if (auto problem = CheckedValue(field(f, w.scratch), info.name,
                                           render::FromApi(info.input), AcceptedOf(info.input),
                                           value)) {
      b.error[i] = std::move(*problem);
      return false;
    }
  }
  return true;
}

bool RowReader::ReadGas(Block& b, std::size_t i, const Fields& field, ReadWorker& w) const {
  std::string carrier(field(header_.gas, w.scratch));
  std::string vapour(field(header_.vapour, w.vapour_scratch));
  CodeOfIntegralFloat(carrier);
  CodeOfIntegralFloat(vapour);
  GasFront& front = w.gas;
  if (!front.valid || carrier != front.carrier || vapour != front.vapour) {
    front.valid = true;
    front.carrier = carrier;
    front.vapour = vapour;
    front.entry = gases_.Find(carrier, vapour, front.error);
  }
  if (!front.entry) {
    b.error[i] = front.error;
    return false;
  }
  b.gas[i] = front.entry;
  return true;
}

}  // namespace humidgas::cli::batch
