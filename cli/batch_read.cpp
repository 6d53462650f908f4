/*
 * Turns the header and the rows of batch's CSV input into typed inputs for the computation.
 * ParseHeader runs first and gives each field a role, and the rest depends on the Header it
 * returns. RowReader then takes a row by its place in the block, checks the record's shape, and
 * reads t and p, the humidity inputs and the gas in that order, stopping at the first refusal.
 * Results go into the Block's per-row vectors. What is reused between rows, the split fields, the
 * scratch strings and the last gas found, lives in the caller's ReadWorker, so RowReader itself
 * holds no changing state.
 */
#include "cli/batch_read.h"

#include <cstdint>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "humidgas/api/gas.h"
#include "humidgas/internal/text.h"
#include "humidgas/render/inputs.h"
#include "humidgas/render/report.h"
#include "humidgas/request/options.h"
#include "humidgas/request/row.h"

namespace humidgas::cli::batch {
namespace {

using humidgas::internal::Lower;
using humidgas::internal::Trim;
using render::InputError;
using request::IsMissingReading;

// Reads a row's reading `text` (trimmed) of `in`: a plain decimal here,
// anything else, and every refusal, by the request layer.
std::optional<std::string> CheckedValue(std::string_view text, const InputInfo& in, double& value) {
  // A number that parses but lies outside what the input accepts also goes on to ReadReading, so
  // the wording of a refusal comes from one place. No value returned means `value` is set and
  // good.
  if (ReadPlainDecimal(text, value) && render::Accepts(in, value)) return std::nullopt;
  return request::ReadReading(text, in, value);
}

// Whether the header's fields from `i` on are those columns: batch's own
// output of a run without t, whose t_C is the t found, not an input.
bool SolveColumnsAt(const std::vector<std::string>& lower_names, std::size_t i) {
  for (const char* name : kSolveColumns) {
    // All the names must follow one another in order: a t_C without met right after it is no
    // solving output and keeps its ordinary meaning.
    if (i >= lower_names.size() || lower_names[i] != Lower(name)) return false;
    ++i;
  }
  return true;
}

// Adds `name` to the readings missing of a row, "t, rh".
void AddMissing(std::string& missing, const char* name) {
  missing += fmt::format("{}{}", missing.empty() ? "" : ", ", name);
}

}  // namespace

// The order of the checks matters. UTF-16 text usually holds NUL bytes too, so the byte-order mark
// is looked for first; a line "sep=;" also holds a ';', so it is tested before the plain
// semicolon.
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

namespace {

// The role of a column the option table names (in any case), and its
// humidity input where it is one.
struct Recognised {
  ColumnRole role = ColumnRole::kPass;
  std::optional<Input> input;
};
// A name the option table lacks, or one that is neither a humidity input nor one of the four
// cases, comes back as kPass without an input.
Recognised RecogniseColumn(const std::string& lower_name) {
  const std::optional<request::Key> found = request::FindColumn(lower_name);
  if (!found) return {};
  const request::Key key = *found;
  switch (key) {
    case request::Key::kT: return {ColumnRole::kT, std::nullopt};
    case request::Key::kP: return {ColumnRole::kP, std::nullopt};
    case request::Key::kGas: return {ColumnRole::kGas, std::nullopt};
    case request::Key::kVapour: return {ColumnRole::kVapour, std::nullopt};
    default: break;
  }
  if (request::IsHumidity(key)) return {ColumnRole::kHumidity, request::HumidityInput(key)};
  return {};
}

}  // namespace

// Works in two passes, because whether a t_C is an input depends on the names after it. The first
// pass lowers and trims every name and marks earlier solving output; the second gives out the
// roles. Whether the inputs suffice is judged last, when all columns have been seen.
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
  // With "t_C,met,missed_relative,t_tolerance_K,p,rh,dew" the first four are marked, so h.t stays
  // -1 and the run searches for t again from rh and dew.
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (SolveColumnsAt(lower_names, i))
      for (std::size_t k = 0; k < std::size(kSolveColumns); ++k) own[i + k] = true;
  // A suspicious separator refuses nothing by itself here; it is added to the message if the
  // header's inputs fail, and otherwise kept for the refusals of rows.
  const std::string separator = SeparatorProblem(raw);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string_view value = CsvValue(fields[i], scratch);
    h.names.emplace_back(value);
    const std::string& name = lower_names[i];
    ColumnRole role = ColumnRole::kPass;
    std::optional<Input> input;
    // t_C and the rest of an earlier run's search pass through.
    if (!own[i]) {
      const Recognised r = RecogniseColumn(name);
      role = r.role;
      input = r.input;
    }
    switch (role) {
      case ColumnRole::kT: h.t = static_cast<int>(i); break;
      case ColumnRole::kP: h.p = static_cast<int>(i); break;
      case ColumnRole::kGas: h.gas = static_cast<int>(i); break;
      case ColumnRole::kVapour: h.vapour = static_cast<int>(i); break;
      case ColumnRole::kHumidity:
        h.humidity.push_back(static_cast<int>(i));
        h.humidity_names += fmt::format("{}{}", h.humidity_names.empty() ? "" : ", ",
                                        Trim(value));
        break;
      case ColumnRole::kPass:
        if (own[i]) break;
        if (std::optional<std::string> problem = request::OtherUnitColumn(name, Trim(value)))
          throw InputError(*problem);
        break;
    }
    // Only columns with a role must be unique; passed-through ones may repeat. Humidity columns
    // are compared by the input's own name, so two spellings of one input clash. emplace keeps the
    // first entry, so `it->second` is the earlier column, counted from 1.
    if (role != ColumnRole::kPass) {
      const std::string column = role == ColumnRole::kHumidity ? Info(*input).name
                              : role == ColumnRole::kT      ? "t"
                              : role == ColumnRole::kP      ? "p"
                                                            : name;
      const auto [it, fresh] = seen.emplace(column, i + 1);
      if (!fresh) throw InputError(request::TwiceInHeader(column, it->second, i + 1));
    }
    h.roles.push_back(role);
    // One entry per field, to stay in step with `roles`. The kRh of other columns is a filler,
    // never read, since rows look inputs up only through `h.humidity`.
    h.inputs.push_back(input.value_or(Input::kRh));
  }
  if (std::optional<std::string> problem = request::HeaderInputsProblem(h.t >= 0, h.humidity.size()))
    throw InputError(*problem + (separator.empty() ? "" : "; " + separator));
  h.separator = separator;
  return h;
}

// A row's fields, trimmed; none beyond those the row has.
class RowReader::Fields {
 public:
  explicit Fields(const std::vector<CsvField>& fields) : fields_(fields) {}
  std::string_view operator()(int index, std::string& scratch) const {
    // A column the header lacks has index -1 and reads as an empty field, so callers need no
    // separate test for it.
    if (index < 0 || static_cast<std::size_t>(index) >= fields_.size()) return {};
    // The view may lie in `scratch`, so it holds only until the next call with the same scratch.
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
  // The flags come before the field counts, so a record that was cut off is refused for that
  // reason and not for its number of fields.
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

// The row starts out as refused and is cleared only at the end, so each early return leaves a
// refused row with its error set. The resets are needed because a block's vectors are used again
// for later rows.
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
  // `given` keeps the first two humidity fields that hold a reading, while `count` goes on past
  // two so that a surplus can be refused.
  int given[2] = {-1, -1}, count = 0;
  for (int f : h.humidity) {
    if (IsMissingReading(field(f, w.scratch))) continue;
    if (count < 2) given[count] = f;
    ++count;
  }
  // A view of w.scratch where t is quoted: read before anything else uses it.
  const std::string_view t = field(h.t, w.scratch);
  const bool has_t = !h.solving() && !IsMissingReading(t);
  const int wanted = request::HumiditiesWanted(h.solving());
  if (request::TooManyHumidities(count, has_t, h.solving())) {
    b.error[i] = TooManyHumidities(field, w, has_t);
    return;
  }
  // t must be read before p and the humidities, which reuse w.scratch and may overwrite the text
  // `t` points to.
  if (!ReadTAndP(b, i, field, w, t, has_t)) return;
  if (!ReadHumidities(b, i, field, w, given, count, wanted)) return;
  if (!ReadGas(b, i, field, w)) return;
  b.refused[i] = 0;
  // A missing reading is no refusal: with t empty and rh given, `not_given` is "t", `missing` is 1
  // and `refused` is 0.
  b.missing[i] = !b.not_given[i].empty();
}

std::string RowReader::TooManyHumidities(const Fields& field, ReadWorker& w, bool has_t) const {
  const Header& h = header_;
  // "rh, dew": the humidity inputs given.
  std::string names;
  for (int f : h.humidity)
    if (!IsMissingReading(field(f, w.scratch)))
      names += fmt::format("{}{}", names.empty() ? "" : ", ", Info(h.inputs[f]).name);
  return request::TooManyHumiditiesRefusal(names, h.humidity_names, has_t, h.solving());
}

bool RowReader::ReadTAndP(Block& b, std::size_t i, const Fields& field, ReadWorker& w,
                          std::string_view t, bool has_t) const {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const Header& h = header_;
  b.searched[i] = h.solving();
  // When solving, t stays NaN here, as there is no column to read it from.
  b.t[i] = kNaN;
  if (!h.solving()) {
    if (!has_t) {
      AddMissing(b.not_given[i], "t");
    } else if (auto problem = CheckedValue(t, Info(Condition::kT), b.t[i])) {
      b.error[i] = std::move(*problem);
      return false;
    }
  }
  // An empty p, or no p column, takes the default. Other text that counts as a missing reading
  // does not: it leaves p as NaN and names it in `not_given`.
  b.p[i] = default_p_;
  if (const std::string_view p = field(h.p, w.scratch); !p.empty()) {
    if (IsMissingReading(p)) {
      AddMissing(b.not_given[i], "p");
      b.p[i] = kNaN;
    } else if (auto problem = CheckedValue(p, Info(Condition::kP), b.p[i])) {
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
    // Absent inputs are stored as -1 - f, which is negative even for field 0. With humidity fields
    // 2, 3 and 4, two wanted and only 3 given, `given` goes from {3, -1} to {3, -3}, and -1 - (-3)
    // gives field 2 back.
    if (count >= wanted) break;
    // Comparing with given[0] is enough: at most two are wanted, so while a slot is free at most
    // one real field has been stored.
    if (f == given[0]) continue;
    given[count++] = -1 - f;
  }
  for (int k = 0; k < wanted; ++k) {
    const bool absent = given[k] < 0;
    const int f = absent ? -1 - given[k] : given[k];
    const InputInfo& info = Info(h.inputs[f]);
    (k == 0 ? b.input : b.input2)[i] = *info.input;
    double& value = (k == 0 ? b.value : b.value2)[i];
    if (absent) {
      value = kNaN;
      AddMissing(b.not_given[i], info.name);
    } else if (auto problem =
                   CheckedValue(field(f, w.scratch), info, value)) {
      b.error[i] = std::move(*problem);
      return false;
    }
  }
  return true;
}

bool RowReader::ReadGas(Block& b, std::size_t i, const Fields& field, ReadWorker& w) const {
  std::string carrier(field(header_.gas, w.scratch));
  std::string vapour(field(header_.vapour, w.vapour_scratch));
  request::CodeOfIntegralFloat(carrier);
  request::CodeOfIntegralFloat(vapour);
  GasFront& front = w.gas;
  // `valid` is needed because a first row with both names empty would otherwise match the
  // untouched front and its null entry. Failed lookups are remembered as well, so a run of rows
  // with the same bad name asks the table, and takes its lock, once.
  if (!front.valid || carrier != front.carrier || vapour != front.vapour) {
    front.valid = true;
    front.carrier = carrier;
    front.vapour = vapour;
    front.entry = gases_.Find(carrier, vapour, front.error);
  }
  if (!front.entry) {
    // Copied and not moved, since the next row with the same names reads this error again.
    b.error[i] = front.error;
    return false;
  }
  b.gas[i] = front.entry;
  return true;
}

}  // namespace humidgas::cli::batch
