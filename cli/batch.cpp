#include "cli/batch.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>

#include <fmt/compile.h>
#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "cli/csv.h"
#include "cli/units.h"
#include "humidgas/render/report.h"
#include "humidgas/api/gas.h"
#include "humidgas/api/solve.h"
#include "humidgas/api/status.h"
#include "humidgas/api/substances.h"
#include "humidgas/batch/batch.h"
#include "humidgas/batch/pipeline.h"
#include "humidgas/batch/thread_pool.h"
#include "humidgas/internal/text.h"
#include "humidgas/render/inputs.h"

namespace humidgas::cli {
namespace {

using humidgas::internal::InOrder;
using render::InputError;
using humidgas::internal::ThreadPool;

constexpr int kRefused = 2;
constexpr int kFailed = 1;
constexpr double kAbsoluteZero = -273.15;  // °C
constexpr int kMaxThreads = 1024;
// Rows one thread computes and formats at a time.
constexpr std::size_t kTaskRows = 128;
// Blocks in flight: each stage can work on one while the next waits for it.
constexpr int kBlocks = 8;
// A record longer than this is refused without keeping its text.
constexpr std::size_t kMaxRecordBytes = std::size_t{1} << 20;
// Bytes of a field echoed in a message.
constexpr std::size_t kEchoBytes = 40;

// ---- text helpers ----

using humidgas::internal::Lower;
using humidgas::internal::Trim;

// A field quoted in a message: at most kEchoBytes, control bytes escaped.
std::string Echo(std::string_view text) {
  return "\"" + humidgas::internal::Echo(text, kEchoBytes) + "\"";
}

// Appends `text` as a JSON string. Bytes that are not valid UTF-8 become
// U+FFFD, so that every line stays valid JSON whatever the input holds.
void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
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
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    }
    bool ok = len > 0 && i + len <= n;
    for (std::size_t k = 1; ok && k < len; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      ok = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
    }
    if (ok) {
      out.append(text.substr(i, len));
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  out += '"';
}

// The shortest text that reads back as the same double.
void AppendNumber(std::string& out, double v) { AppendShortest(out, v); }

// ---- the inputs of a row ----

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

// A number of the output, or an empty cell where there is none (a missing
// reading, a state that gives no such number).
void AppendCell(std::string& out, double v) {
  if (std::isfinite(v)) AppendShortest(out, v);
}
// The same in JSON: null where there is none.
void AppendJsonNumber(std::string& out, double v) {
  if (std::isfinite(v))
    AppendShortest(out, v);
  else
    out += "null";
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

// ---- the header ----

enum class ColumnRole : std::uint8_t { kPass, kT, kP, kHumidity, kGas, kVapour };

struct Header {
  std::string raw;                 // as read
  std::vector<std::string> names;  // each field's value, for the JSON lines
  std::vector<ColumnRole> roles;
  std::vector<Input> inputs;       // of each humidity column
  std::size_t fields = 0;
  int t = -1, p = -1, gas = -1, vapour = -1;
  std::vector<int> humidity;       // fields of the humidity columns
  std::string humidity_names;      // "rh, dew"
  // How the header looks exported other than as CSV with commas ("" when
  // it does not): warned of, and said in each refusal.
  std::string separator;
  // No t column (and two humidity columns or more): each row gives two of
  // them, and is the state that has both.
  bool solving() const { return t < 0; }
};

}  // namespace

std::string BatchInputNames() {
  std::string out;
  for (int i = 0; i < kInputCount; ++i)
    out += fmt::format("{}{}", i == 0 ? "" : ", ", Info(static_cast<Input>(i)).name);
  return out;
}

namespace {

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

// The columns a run without t writes first, as a solved state's record
// names them: the t found, the input met, how far the other is missed and
// how far t may lie off.
constexpr const char* kSolveColumns[] = {"t_C", "met", "missed_relative", "t_tolerance_K"};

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
      {"t", fmt::format("the dry bulb in °C only, as t or {}", SiTemperatureKey())},
      {"temperature", fmt::format("the dry bulb in °C only, as t or {}", SiTemperatureKey())},
      {"p", fmt::format("the total pressure in bar only, as p or {}", SiPressureKey())},
      {"pressure", fmt::format("the total pressure in bar only, as p or {}", SiPressureKey())},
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

// What the header's text says of how the file was exported, when it is not
// CSV with commas and decimal points: "" for a plain header.
std::string SeparatorProblem(std::string_view raw, const char* what = "the header") {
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

// @throws InputError for a header the batch cannot work with.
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
    } else if (name == "t" || name == Lower(SiTemperatureKey())) {
      role = ColumnRole::kT;
      h.t = static_cast<int>(i);
    } else if (name == "p" || name == Lower(SiPressureKey())) {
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

// ---- texts computed once ----

// Every fixed piece of text the rows are made of, so that a row only copies.
struct Texts {
  Texts() {
    for (int s = 0; s < kStatusCount; ++s) {
      const auto status = static_cast<Status>(s);
      for (int q = 0; q < kQuantityCount; ++q) {
        const char* key = Info(static_cast<Quantity>(q)).key;
        csv_reason[q][s] = fmt::format("{}: {}", key, ReasonText(status));
        csv_status[q][s] = fmt::format("{}:{}", key, StatusKey(status));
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
    json_inputs = fmt::format(",\"units\":\"si\",\"inputs\":{{\"{}\":", SiTemperatureKey());
    json_pressure = fmt::format(",\"{}\":", SiPressureKey());
    for (int i = 0; i < kInputCount; ++i)
      json_input_key[i] = fmt::format(",\"{}\":", SiInputKey(static_cast<Input>(i)));
  }
  // Why a quantity has no number: "key: sentence", "key:status_key", and in
  // JSON the null with its reason, its status key, or alone.
  std::array<std::array<std::string, kStatusCount>, kQuantityCount> csv_reason, csv_status;
  std::array<std::array<std::string, kStatusCount>, kQuantityCount> json_null, json_status;
  std::array<std::string, kQuantityCount> json_key, json_bare_null;
  // A note as an object {"key":...,"text":...}, and its head up to the text.
  // ,"units":"si","inputs":{"t_C":  then ,"p_bar":  then ,"rh_percent":
  std::string json_inputs, json_pressure;
  std::array<std::string, kInputCount> json_input_key;
};

const Texts& FixedTexts() {
  static const Texts texts;
  return texts;
}

// A gas with the texts of its vapour's columns, which are the same on every
// row.
struct GasEntry {
  GasEntry(const Substance& carrier, const Substance& vapour) : gas(carrier, vapour) {
    std::string json_vapour;
    for (int i = 0; i < kVapourQuantityCount; ++i) {
      const auto vq = static_cast<VapourQuantity>(i);
      const Value& v = gas[vq];
      const std::string key = Info(vq).key;
      csv_vapour += ',';
      if (v.ok()) AppendNumber(csv_vapour_cell[i], v.value);
      if (!v.ok()) {
        vapour_reason[i] = fmt::format("{}: {}", key, ReasonText(v.status));
        vapour_status[i] = fmt::format("{}:{}", key, StatusKey(v.status));
      }
      // Inside "vapour" the keys drop their prefix: "molecular_weight_kg_per_kmol".
      const std::string inner = key.rfind("vapour_", 0) == 0 ? key.substr(7) : key;
      json_vapour += fmt::format(",\"{}\":", inner);
      if (v.ok()) {
        AppendNumber(csv_vapour, v.value);
        AppendNumber(json_vapour, v.value);
      } else {
        csv_reasons += fmt::format("{}{}: {}", csv_reasons.empty() ? "" : "; ", key,
                                   ReasonText(v.status));
        json_vapour += fmt::format("null,\"{}_reason\":", inner);
        AppendJsonString(json_vapour, ReasonText(v.status));
      }
    }
    for (int n = 0; n < kNoteCount; ++n) {
      const NoteDetail d = Describe(static_cast<Note>(n), gas);
      note_text[n] = d.text;
      json_note_head[n] = "{\"key\":";
      AppendJsonString(json_note_head[n], d.key);
      json_note_head[n] += ",\"text\":";
      if (d.quantity) {
        json_note_middle[n] += ",\"quantity\":";
        AppendJsonString(json_note_middle[n], Info(*d.quantity).key);
      }
      json_note_tail[n] = ",\"accuracy\":";
      AppendJsonString(json_note_tail[n], d.accuracy);
      json_note_tail[n] += '}';
      json_note[n] = json_note_head[n];
      AppendJsonString(json_note[n], d.text);
      json_note[n] += json_note_middle[n];
      if (d.size_percent) {
        json_note[n] += ",\"size_percent\":";
        AppendNumber(json_note[n], *d.size_percent);
      }
      json_note[n] += json_note_tail[n];
    }
    json_head = "\"gas\":" + SubstanceJson(gas.carrier(), "") + ",\"vapour\":" +
                SubstanceJson(gas.vapour(), json_vapour) + ",\"component\":";
    AppendJsonString(json_head, gas.LegacyDescription());
  }

  static std::string SubstanceJson(const Substance& s, const std::string& more) {
    std::string out = "{\"name\":";
    AppendJsonString(out, s.name);
    if (s.code != 0) out += fmt::format(",\"code\":{}", s.code);
    if (!s.carriers_own_vapour) {
      out += ",\"class\":";
      AppendJsonString(out, s.class_name);
    }
    return out + more + "}";
  }

  Gas gas;
  std::string csv_vapour;   // ",M,t_boil,r,LEL"
  std::string csv_reasons;  // "lower_explosive_limit_vol_percent: ..." or ""
  // Each constant alone: its cell, and why it has no number ("" when it has).
  std::array<std::string, kVapourQuantityCount> csv_vapour_cell, vapour_reason, vapour_status;
  // Each note's sentence for this gas, and its JSON object whole or in parts
  // around a sentence and a size of a row's own.
  std::array<std::string, kNoteCount> note_text, json_note, json_note_head, json_note_middle,
      json_note_tail;
  std::string json_head;    // "gas":{...},"vapour":{...},"component":"..."
};

// The gases of the rows, found by their names once and kept for the run.
// Used by the reading thread only; the entries never move.
class GasTable {
 public:
  // @throws InputError when the defaults name no gas.
  GasTable(std::string carrier, std::string vapour)
      : default_carrier_(std::move(carrier)), default_vapour_(std::move(vapour)) {
    std::string error;
    default_ = Find("", "", error);
    if (!default_) throw InputError("--gas/--vapour: " + error);
  }

  // The gas of a row's fields (empty: the default); nullptr with `error`
  // set when they name none. Any thread may ask.
  const GasEntry* Find(std::string_view carrier, std::string_view vapour, std::string& error) {
    carrier = Trim(carrier);
    vapour = Trim(vapour);
    if (carrier.empty() && vapour.empty() && default_) return default_;
    std::lock_guard<std::mutex> lock(mutex_);
    if (carrier.empty()) carrier = default_carrier_;
    if (vapour.empty()) vapour = default_vapour_;
    key_.assign(carrier);
    key_ += '\n';  // no name holds a line end: Trim left any inside
    key_.append(vapour);
    auto it = by_text_.find(key_);
    if (it == by_text_.end()) {
      Resolved r = Resolve(carrier, vapour);
      // Spellings are kept up to a bound, so that no input makes the table
      // grow without end; beyond it each is resolved again.
      if (by_text_.size() >= kMaxSpellings) return Answer(r, error);
      it = by_text_.emplace(key_, std::move(r)).first;
    }
    return Answer(it->second, error);
  }

 private:
  static constexpr std::size_t kMaxSpellings = 4096;
  struct Resolved {
    const GasEntry* entry = nullptr;
    std::string error;
  };

  static const GasEntry* Answer(const Resolved& r, std::string& error) {
    if (!r.entry) error = r.error;
    return r.entry;
  }

  Resolved Resolve(std::string_view carrier, std::string_view vapour) {
    const Substance* c = FindSubstance(carrier, Role::kCarrier);
    const Substance* v = FindSubstance(vapour, Role::kVapour);
    Resolved r;
    try {
      if (!c || !v) {
        Gas named(carrier, vapour);  // throws, saying what is accepted
        r.error = "no such gas";
        return r;
      }
      const auto key = std::make_pair(c, v);
      auto it = by_pair_.find(key);
      if (it == by_pair_.end()) {
        entries_.push_back(std::make_unique<GasEntry>(*c, *v));
        it = by_pair_.emplace(key, entries_.back().get()).first;
      }
      r.entry = it->second;
    } catch (const std::invalid_argument& e) {
      r.error = e.what();
    }
    return r;
  }

  std::string default_carrier_, default_vapour_;
  const GasEntry* default_ = nullptr;
  std::vector<std::unique_ptr<GasEntry>> entries_;
  std::map<std::pair<const Substance*, const Substance*>, const GasEntry*> by_pair_;
  std::unordered_map<std::string, Resolved> by_text_;
  std::mutex mutex_;
  std::string key_;
};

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

// The gas a worker found last, so that a run of rows of one gas asks the
// table once.
struct GasFront {
  bool valid = false;
  std::string carrier, vapour;
  const GasEntry* entry = nullptr;
  std::string error;
};

// ---- blocks ----

// Rows of input on their way through: split into records, parsed and
// computed, formatted, written. Every vector keeps its size from block to
// block, so a run allocates while its blocks grow to their largest and then
// no more.
struct Block : humidgas::internal::Block {
  // With `solving`, room for how t is found on each row.
  Block(std::size_t capacity, bool solving)
      : begin(capacity), length(capacity), fields(capacity), pad(capacity), flags(capacity),
        quote(capacity),
        t(capacity), p(capacity), value(capacity), input(capacity), gas(capacity),
        refused(capacity), missing(capacity), error(capacity), not_given(capacity),
        input2(capacity), value2(capacity),
        searched(capacity), met(solving ? capacity : 0),
        other_in_state(solving ? capacity : 0), missed(solving ? capacity : 0),
        tolerance(solving ? capacity : 0), solve_text(solving ? capacity : 0),
        notes(capacity), requested(capacity), requested_status(capacity),
        output((capacity + kTaskRows - 1) / kTaskRows) {
    for (int q = 0; q < kQuantityCount; ++q) {
      values[q].resize(capacity);
      statuses[q].resize(capacity);
    }
  }

  static constexpr std::uint8_t kTooLong = 1, kUnterminated = 2, kQuotePastLimit = 4;

  std::string text;  // the records' bytes
  std::size_t rows = 0;
  std::uint64_t first_row = 0;  // number of the first row, from 1
  // Per row, from the reading: its text, its fields, the empty fields it
  // lacks to the header's, CsvRecord's flags.
  std::vector<std::size_t> begin, length, fields;
  std::vector<std::uint32_t> pad;
  std::vector<std::uint8_t> flags;
  std::vector<std::size_t> quote;  // where a quote that never closes opened, in the row
  // Per row, from the parsing: the inputs, or why there are none.
  std::vector<double> t, p, value;
  std::vector<Input> input;
  std::vector<const GasEntry*> gas;
  std::vector<std::uint8_t> refused;
  // A reading missing (an empty field, NaN): the row is answered with its
  // quantities not given, and `not_given` names the inputs missing.
  std::vector<std::uint8_t> missing;
  std::vector<std::string> error;
  std::vector<std::string> not_given;
  // A row of two humidity inputs and no t: the second (after the search,
  // `input` and `value` are the met one and these the other), and how t
  // was found, which is then in `t`.
  std::vector<Input> input2;
  std::vector<double> value2;
  std::vector<std::uint8_t> searched;
  std::vector<Input> met;
  std::vector<double> other_in_state, missed, tolerance;
  std::vector<std::string> solve_text;
  // Per row: the state.
  std::array<std::vector<double>, kQuantityCount> values;
  std::array<std::vector<Status>, kQuantityCount> statuses;
  std::vector<NoteSet> notes;
  // The relative humidity a row above saturation stood for, for its note.
  std::vector<double> requested;
  std::vector<Status> requested_status;
  // The output, one text per task of kTaskRows rows.
  std::vector<std::string> output;
};

// The notes cells last written, by what they are made of: rows mostly share
// a few, so each is put together and quoted once.
class NotesCache {
 public:
  // The cell of a row of `gas` with `statuses` and `notes`, made by
  // `make(text)` when it is not at hand.
  template <class Make>
  const std::string& Get(const GasEntry* gas, const std::array<Status, kQuantityCount>& statuses,
                         NoteSet notes, Make make) {
    std::uint64_t h = reinterpret_cast<std::uintptr_t>(gas) * 0x9E3779B97F4A7C15u ^ notes.bits();
    for (Status st : statuses) h = (h ^ static_cast<std::uint64_t>(st)) * 0x100000001B3u;
    Entry& e = entries_[(h >> 32) % entries_.size()];
    if (e.gas != gas || e.notes != notes || e.statuses != statuses) {
      e.gas = gas;
      e.notes = notes;
      e.statuses = statuses;
      e.text.clear();
      make(e.text);
    }
    return e.text;
  }

 private:
  struct Entry {
    const GasEntry* gas = nullptr;
    NoteSet notes;
    std::array<Status, kQuantityCount> statuses{};
    std::string text;
  };
  std::array<Entry, 64> entries_;
};

// Whether row i's notes carry its own numbers: answered at saturation, with
// the relative humidity its input stood for.
bool OwnNote(const Block& b, std::size_t i) {
  return b.notes[i].Contains(Note::kAnsweredAtSaturation) &&
         b.requested_status[i] == Status::kOk;
}

// The sentence of a note of row i, as state prints it.
std::string NoteTextOf(const Block& b, std::size_t i, Note note) {
  if (note == Note::kAnsweredAtSaturation && OwnNote(b, i))
    return AnsweredAtSaturationText(b.input[i], b.value[i], b.requested[i], Units{});
  return b.gas[i]->note_text[static_cast<int>(note)];
}

// What each worker keeps for itself between rows.
struct alignas(64) Worker {  // a cache line of its own: workers write theirs at once
  std::string output;
  std::vector<CsvField> fields;
  std::string scratch, vapour_scratch;
  GasFront gas;
  NotesCache notes;
};

// ---- one run ----

// The state's columns a run writes, and how it writes the notes.
struct Layout {
  explicit Layout(const BatchOptions& o) : full(o.columns.empty()), columns(o.columns) {
    if (full) {
      for (int q = 0; q < kQuantityCount; ++q) columns.push_back({false, q});
      for (int q = 0; q < kVapourQuantityCount; ++q) columns.push_back({true, q});
    }
    quantities = full ? QuantitySet::All() : QuantitySet{};
    for (const BatchColumn& c : columns)
      if (!c.vapour) quantities.Add(static_cast<Quantity>(c.index));
    notes = o.notes != BatchNotes::kDefault ? o.notes
            : full                          ? BatchNotes::kText
                                            : BatchNotes::kKeys;
  }
  // The names of the columns after the input's, in their order.
  // With `solving`, first the t found and how.
  std::vector<std::string> Names(bool solving) const {
    std::vector<std::string> names;
    if (solving)
      for (const char* name : kSolveColumns) names.emplace_back(name);
    for (const BatchColumn& c : columns)
      names.emplace_back(c.vapour ? Info(static_cast<VapourQuantity>(c.index)).key
                                  : Info(static_cast<Quantity>(c.index)).key);
    if (notes != BatchNotes::kNone) names.emplace_back("notes");
    names.emplace_back("error");
    return names;
  }

  bool full;
  std::vector<BatchColumn> columns;
  QuantitySet quantities;
  BatchNotes notes;
};

// The header line: the input's names, each one that a column of the run
// also bears renamed input_NAME (again until it is nobody's), then the
// run's own.
std::string HeaderLine(const Header& h, const std::vector<std::string>& names) {
  std::vector<std::string> input;
  bool renamed = false;
  for (const std::string& name : h.names) input.emplace_back(Trim(name));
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

// The stages of a run, each on threads of its own so that each works on a
// block while the next stage works on the one before: reading (one thread
// splits the input into records), computing (the pool of --threads threads
// parses and computes), formatting (as many threads again write the text),
// writing (one thread).
class BatchRun {
 public:
  BatchRun(const BatchOptions& options, std::istream& in, std::ostream& out, std::ostream& err)
      : options_(options),
        layout_(options),
        out_(out),
        err_(err),
        reader_(in, std::clamp<std::size_t>(options.block_bytes / 2, 1, std::size_t{1} << 20),
                kMaxRecordBytes) {}

  int Go();

 private:
  bool ReadHeader();
  bool FillBlock(Block& b);
  void ReadBlocks();
  void ParseRow(Block& b, std::size_t i, Worker& w);
  void ParseFields(Block& b, std::size_t i, Worker& w);
  void Compute(Block& b, std::size_t begin, std::size_t end);
  void FormatCsv(const Block& b, std::size_t i, std::string& out, Worker& w);
  void NotesCell(const Block& b, std::size_t i, const std::array<Status, kQuantityCount>& statuses,
                 std::string& cell) const;
  void FormatJson(const Block& b, std::size_t i, std::string& out, Worker& w);
  void WriteBlocks();
  void Progress(std::uint64_t rows, bool last);
  // A task of the computing or formatting stage; an exception stops the run.
  template <void (BatchRun::*kStep)(Block&, std::size_t, int)>
  static void Task(void* run, Block& b, std::size_t task, int worker);
  void ComputeTask(Block& b, std::size_t task, int worker);
  void FormatTask(Block& b, std::size_t task, int worker);

  const BatchOptions& options_;
  const Layout layout_;
  std::ostream& out_;
  std::ostream& err_;
  const Texts& texts_ = FixedTexts();
  CsvReader reader_;
  Header header_;
  std::unique_ptr<GasTable> gases_;
  std::vector<CsvField> fields_;   // reading thread
  CsvRecord record_fields_;        // reading thread: a record split again
  std::string carry_;              // reading thread: the input read beyond the last block
  std::uint64_t rows_read_ = 0;    // reading thread
  std::vector<std::unique_ptr<Block>> blocks_;
  humidgas::internal::Channel<Block> free_, to_compute_, to_format_, to_write_;
  std::uint64_t blocks_read_ = 0;  // reading thread
  std::vector<Worker> compute_workers_, format_workers_;
  std::atomic<bool> stop_{false};  // the output failed, or a stage threw
  std::uint64_t refused_ = 0;      // writing thread
  std::uint64_t not_given_ = 0;    // writing thread: rows answered with a reading missing
  std::mutex err_mutex_;           // the progress line and a warning of the reading thread
  std::uint64_t rows_written_ = 0;  // writing thread
  bool write_failed_ = false;      // writing thread
  int write_errno_ = 0;            // writing thread: why, where the system said
  std::mutex error_mutex_;
  std::exception_ptr error_;       // the first exception of any stage
  std::vector<std::string> json_columns_;  // "\"name\":" of each input column
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_progress_ = start_;
};

// ": Is a directory", where the stream can say why it failed.
std::string ReadProblem(const CsvReader& reader) {
  const int error = reader.error();
  return error != 0 ? std::string(": ") + std::strerror(error) : std::string();
}

bool BatchRun::ReadHeader() {
  std::string text;
  reader_.StartBlock(text);
  CsvRecord record;
  while (reader_.Next(fields_, record)) {
    if (record.too_long)
      throw InputError(fmt::format("the header is longer than {} bytes", kMaxRecordBytes));
    if (record.length == 0 && !record.unterminated_quote) continue;  // blank line
    if (record.unterminated_quote)
      throw InputError(fmt::format(
          "the header's field {} opens a quote (byte {}) that is never closed; close it, or "
          "name the columns without quotes",
          fields_.size(), record.quote_offset + 1));
    header_ = ParseHeader(fields_, std::string_view(text).substr(record.begin, record.length));
    // The first block takes over what was read beyond the header.
    blocks_.push_back(std::make_unique<Block>(options_.block_rows, header_.solving()));
    reader_.StartBlock(blocks_.back()->text);
    return true;
  }
  return false;
}

bool BatchRun::FillBlock(Block& b) {
  b.rows = 0;
  b.first_row = rows_read_ + 1;
  b.sequence = blocks_read_++;
  reader_.StartBlock(b.text);
  CsvRecord record;
  while (b.rows < options_.block_rows && reader_.consumed() < options_.block_bytes) {
    if (stop_.load(std::memory_order_relaxed)) return false;
    // Rows that came slowly go on as they are rather than wait for more.
    if (b.rows > 0 && reader_.WouldWait()) break;
    std::size_t count = 0;
    if (!reader_.NextLocated(fields_, record, count)) break;
    if (record.length == 0 && !record.too_long && !record.unterminated_quote) continue;
    const std::size_t i = b.rows++;
    // A first row of another field count than the header's, with ';' in
    // it, is a semicolon export under a header that happens to fit.
    if (++rows_read_ == 1 && header_.separator.empty() && count != header_.fields) {
      std::string problem =
          SeparatorProblem(std::string_view(b.text).substr(record.begin, record.length),
                           "the first row");
      if (problem.empty() && count > header_.fields)
        problem = fmt::format(
            "the first row has {} fields where the header has {}, as decimal commas in a "
            "comma-separated file give; batch reads numbers with a decimal point",
            count, header_.fields);
      if (!problem.empty()) {
        std::lock_guard<std::mutex> lock(err_mutex_);
        err_ << "humidgas: warning: " << problem << "\n";
      }
    }
    b.begin[i] = record.begin;
    b.length[i] = record.length;
    b.fields[i] = count;
    b.pad[i] = 0;
    b.flags[i] = static_cast<std::uint8_t>((record.too_long ? Block::kTooLong : 0) |
                                           (record.unterminated_quote ? Block::kUnterminated : 0) |
                                           (record.quote_past_limit ? Block::kQuotePastLimit : 0));
    b.quote[i] = record.quote_offset;
    if (record.too_long) {
      b.pad[i] = static_cast<std::uint32_t>(header_.fields - 1);
    } else if (count < header_.fields) {
      b.pad[i] = static_cast<std::uint32_t>(header_.fields - count);
    } else if (count > header_.fields) {
      // Only the header's columns are written: up to the end of the last.
      if (fields_.empty())
        SplitCsvRecord(std::string_view(b.text).substr(record.begin, record.length), true,
                       fields_, record_fields_);
      const CsvField& last = fields_[header_.fields - 1];
      b.length[i] = static_cast<std::size_t>(last.raw.data() + last.raw.size() -
                                             (b.text.data() + record.begin));
    }
  }
  // What was read beyond the block's records goes to a buffer of the
  // reader's own before the block is handed on: the next StartBlock would
  // otherwise shorten this block's text while other threads read it.
  reader_.StartBlock(carry_);
  b.tasks = (b.rows + kTaskRows - 1) / kTaskRows;
  return b.rows > 0;
}

void BatchRun::ReadBlocks() {
  try {
    for (;;) {
      Block* b = free_.Pop();
      if (!b) break;
      if (!FillBlock(*b)) {
        free_.Push(b);
        break;
      }
      to_compute_.Push(b);
    }
  } catch (...) {
    std::lock_guard<std::mutex> lock(error_mutex_);
    if (!error_) error_ = std::current_exception();
    stop_.store(true);
  }
  to_compute_.Close();
}

void BatchRun::ParseRow(Block& b, std::size_t i, Worker& w) {
  ParseFields(b, i, w);
  if (b.refused[i] && !header_.separator.empty()) b.error[i] += "; " + header_.separator;
}

void BatchRun::ParseFields(Block& b, std::size_t i, Worker& w) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  b.gas[i] = nullptr;
  b.refused[i] = 1;
  b.missing[i] = 0;
  b.not_given[i].clear();
  std::string& error = b.error[i];
  if (b.flags[i] & Block::kTooLong) {
    error = fmt::format("the row is longer than {} bytes; its fields are left out",
                        kMaxRecordBytes);
    return;
  }
  if (b.flags[i] & Block::kUnterminated) {
    error = fmt::format(
        "a quote opens field {} (byte {} of the row) and is not closed {}; the row ends with "
        "its line, and the next line is read as the next row",
        b.fields[i], b.quote[i] + 1,
        b.flags[i] & Block::kQuotePastLimit ? fmt::format("within {} bytes", kMaxRecordBytes)
                                            : std::string("before the end of the input"));
    return;
  }
  const Header& h = header_;
  if (b.fields[i] > h.fields) {
    error = fmt::format("{} fields where the header has {}; the row is cut to those", b.fields[i],
                        h.fields);
    return;
  }
  if (b.fields[i] < h.fields) {
    error = fmt::format(
        "{} field{} where the header has {}; give every field, an empty one where a reading is "
        "missing",
        b.fields[i], b.fields[i] == 1 ? "" : "s", h.fields);
    return;
  }
  // The record again, on this thread: the reading thread only found where
  // it lies.
  CsvRecord record;
  SplitCsvRecord(std::string_view(b.text).substr(b.begin[i], b.length[i]), true, w.fields, record);
  const std::vector<CsvField>& fields = w.fields;
  const auto field = [&](int index, std::string& scratch) -> std::string_view {
    if (index < 0 || static_cast<std::size_t>(index) >= fields.size()) return {};
    return Trim(CsvValue(fields[index], scratch));
  };
  // The readings missing, "t, rh": the row is answered with every quantity
  // not given.
  std::string& missing = b.not_given[i];
  const auto miss = [&](const char* name) {
    missing += fmt::format("{}{}", missing.empty() ? "" : ", ", name);
  };
  int given[2] = {-1, -1}, count = 0;
  for (int f : h.humidity) {
    if (IsMissing(field(f, w.scratch))) continue;
    if (count < 2) given[count] = f;
    ++count;
  }
  // "rh, dew": the humidity inputs given, for a refusal.
  const auto names = [&] {
    std::string out;
    for (int f : h.humidity)
      if (!IsMissing(field(f, w.scratch)))
        out += fmt::format("{}{}", out.empty() ? "" : ", ", Info(h.inputs[f]).name);
    return out;
  };
  // A view of w.scratch where t is quoted: read before anything else uses it.
  const std::string_view t = field(h.t, w.scratch);
  const bool has_t = !h.solving() && !IsMissing(t);
  const int wanted = h.solving() ? 2 : 1;
  if (count > wanted || (count >= 2 && has_t)) {
    error = h.solving()
                ? fmt::format("{} given; give two humidity inputs of {}, and t is found from "
                              "them (or a column t with one)",
                              names(), h.humidity_names)
                // As the calculator refuses them.
                : fmt::format("{}{} given; give t with one humidity input, or two humidity "
                              "inputs without t: {}",
                              has_t ? "t, " : "", names(), h.humidity_names);
    return;
  }
  b.searched[i] = h.solving();
  b.t[i] = kNaN;
  if (!h.solving()) {
    if (!has_t) {
      miss("t");
    } else if (auto problem = CheckedValue(t, "t", render::Input::kT, kTemperatureAccepted,
                                           b.t[i])) {
      error = std::move(*problem);
      return;
    }
  }
  b.p[i] = options_.default_p;
  if (const std::string_view p = field(h.p, w.scratch); !p.empty()) {
    if (IsMissing(p)) {
      miss("p");
      b.p[i] = kNaN;
    } else if (auto problem =
                   CheckedValue(p, "p", render::Input::kP, kPressureAccepted, b.p[i])) {
      error = std::move(*problem);
      return;
    }
  }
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
      miss(info.name);
    } else if (auto problem = CheckedValue(field(f, w.scratch), info.name,
                                           render::FromApi(info.input), AcceptedOf(info.input),
                                           value)) {
      error = std::move(*problem);
      return;
    }
  }
  std::string carrier(field(h.gas, w.scratch));
  std::string vapour(field(h.vapour, w.vapour_scratch));
  CodeOfIntegralFloat(carrier);
  CodeOfIntegralFloat(vapour);
  GasFront& front = w.gas;
  if (!front.valid || carrier != front.carrier || vapour != front.vapour) {
    front.valid = true;
    front.carrier = carrier;
    front.vapour = vapour;
    front.entry = gases_->Find(carrier, vapour, front.error);
  }
  if (!front.entry) {
    error = front.error;
    return;
  }
  b.gas[i] = front.entry;
  b.refused[i] = 0;
  b.missing[i] = !missing.empty();
}

void BatchRun::Compute(Block& b, std::size_t begin, std::size_t end) {
  std::size_t i = begin;
  while (i < end) {
    if (!b.gas[i]) {
      ++i;
      continue;
    }
    // A run of rows of one gas and the same inputs is one batch call.
    const bool searched = b.searched[i];
    std::size_t j = i + 1;
    while (j < end && b.gas[j] == b.gas[i] && b.input[j] == b.input[i] &&
           b.searched[j] == searched && (!searched || b.input2[j] == b.input2[i]))
      ++j;
    const std::size_t n = j - i;
    BatchOutput out;
    out.rows = n;
    out.quantities = layout_.quantities;
    for (int q = 0; q < kQuantityCount; ++q)
      out.Set(static_cast<Quantity>(q), &b.values[q][i], &b.statuses[q][i]);
    out.notes = &b.notes[i];
    out.requested_relative_humidity = &b.requested[i];
    out.requested_relative_humidity_status = &b.requested_status[i];
    if (!searched) {
      ComputeBatch(b.gas[i]->gas,
                   BatchInput{Column(&b.t[i], n), Column(&b.p[i], n), b.input[i],
                              Column(&b.value[i], n)},
                   out, 1);
      i = j;
      continue;
    }
    SolveBatchOutput solved;
    solved.t = &b.t[i];
    solved.met = &b.met[i];
    solved.other_in_state = &b.other_in_state[i];
    solved.missed_relative = &b.missed[i];
    solved.t_tolerance_K = &b.tolerance[i];
    solved.text = &b.solve_text[i];
    solved.error = &b.error[i];
    SolveBatch(b.gas[i]->gas,
               SolveBatchInput{Column(&b.p[i], n), b.input[i], Column(&b.value[i], n),
                               b.input2[i], Column(&b.value2[i], n)},
               out, solved, 1);
    for (; i < j; ++i) {
      // A row missing a reading is answered, its quantities not given:
      // Solve's refusal of the NaN is no refusal of the row.
      if (b.missing[i]) b.error[i].clear();
      if (!b.error[i].empty()) {
        b.refused[i] = 1;
        continue;
      }
      if (b.met[i] != b.input[i]) {
        std::swap(b.input[i], b.input2[i]);
        std::swap(b.value[i], b.value2[i]);
      }
    }
  }
}

void BatchRun::ComputeTask(Block& b, std::size_t task, int worker) {
  if (stop_.load(std::memory_order_relaxed)) return;
  const std::size_t begin = task * kTaskRows;
  const std::size_t end = std::min(b.rows, begin + kTaskRows);
  for (std::size_t i = begin; i < end; ++i) ParseRow(b, i, compute_workers_[worker]);
  Compute(b, begin, end);
}

void BatchRun::NotesCell(const Block& b, std::size_t i,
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
  AppendCsvField(cell, notes);
}

void BatchRun::FormatCsv(const Block& b, std::size_t i, std::string& out, Worker& w) {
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
    out.append(b.text, b.begin[i], b.length[i]);
  }
  out.append(b.pad[i], ',');
  const bool notes = layout_.notes != BatchNotes::kNone;
  const bool solving = header_.solving();
  if (b.refused[i]) {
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
    out += g->csv_vapour;
  } else {
    for (const BatchColumn& c : layout_.columns) {
      out += ',';
      if (c.vapour)
        out += g->csv_vapour_cell[c.index];
      else if (statuses[c.index] == Status::kOk)
        AppendNumber(out, b.values[c.index][i]);
    }
  }
  if (notes) {
    out += ',';
    // A row answered at saturation names its own numbers in the sentence,
    // so its cell is its own.
    const auto make = [&](std::string& cell) { NotesCell(b, i, statuses, cell); };
    if (layout_.notes == BatchNotes::kText && (OwnNote(b, i) || b.searched[i] || b.missing[i]))
      make(out);
    else
      out += w.notes.Get(g, statuses, b.notes[i], make);
  }
  out += ",\n";
}

void BatchRun::FormatJson(const Block& b, std::size_t i, std::string& out, Worker& w) {
  fmt::format_to(std::back_inserter(out), FMT_COMPILE("{{\"row\":{},\"columns\":{{"),
                 b.first_row + i);
  CsvRecord record;
  SplitCsvRecord(std::string_view(b.text).substr(b.begin[i], b.length[i]), true, w.fields, record);
  for (std::size_t k = 0; k < header_.fields; ++k) {
    if (k > 0) out += ',';
    out += json_columns_[k];
    AppendJsonString(out, k < w.fields.size() ? CsvValue(w.fields[k], w.scratch)
                                              : std::string_view());
  }
  out += '}';
  if (b.refused[i]) {
    out += ",\"error\":";
    AppendJsonString(out, b.error[i]);
    out += "}\n";
    return;
  }
  const GasEntry& g = *b.gas[i];
  out += ',';
  out += g.json_head;
  const int input = static_cast<int>(b.input[i]);
  out += texts_.json_inputs;
  AppendJsonNumber(out, b.t[i]);
  out += texts_.json_pressure;
  AppendJsonNumber(out, b.p[i]);
  out += texts_.json_input_key[input];
  AppendJsonNumber(out, b.value[i]);
  if (b.missing[i] && b.searched[i]) {
    out += texts_.json_input_key[static_cast<int>(b.input2[i])];
    AppendJsonNumber(out, b.value2[i]);
  }
  out += '}';
  if (b.missing[i]) {
    out += ",\"not_given\":";
    AppendJsonString(out, b.not_given[i]);
  }
  if (b.searched[i] && !b.missing[i]) {
    const InputInfo& met = Info(b.input[i]);
    const InputInfo& other = Info(b.input2[i]);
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
  out += ",\"state\":{";
  bool first = true;
  for (const BatchColumn& c : layout_.columns) {
    if (c.vapour) continue;  // in "vapour" above
    const int q = c.index;
    if (!first) out += ',';
    first = false;
    const Status s = b.statuses[q][i];
    if (s == Status::kOk) {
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
  if (layout_.notes != BatchNotes::kNone) {
    out += ",\"notes\":[";
    first = true;
    for (int n = 0; n < kNoteCount; ++n) {
      if (!b.notes[i].Contains(static_cast<Note>(n))) continue;
      if (!first) out += ',';
      first = false;
      if (layout_.notes == BatchNotes::kKeys) {
        AppendJsonString(out, NoteKey(static_cast<Note>(n)));
      } else if (n == static_cast<int>(Note::kAnsweredAtSaturation) && OwnNote(b, i)) {
        out += g.json_note_head[n];
        AppendJsonString(out, NoteTextOf(b, i, Note::kAnsweredAtSaturation));
        out += g.json_note_middle[n];
        out += ",\"size_percent\":";  // the relative humidity the input stood for
        AppendNumber(out, b.requested[i]);
        out += g.json_note_tail[n];
      } else {
        out += g.json_note[n];
      }
    }
    out += ']';
  }
  out += ",\"error\":null}\n";
}

void BatchRun::FormatTask(Block& b, std::size_t task, int worker) {
  if (stop_.load(std::memory_order_relaxed)) return;
  Worker& w = format_workers_[worker];
  const std::size_t begin = task * kTaskRows;
  const std::size_t end = std::min(b.rows, begin + kTaskRows);
  // Into the worker's own string, handed to the block at the end: the
  // block's strings lie side by side, and appending to them from several
  // threads would pass their cache lines back and forth.
  std::string& out = w.output;
  out.clear();
  if (options_.format == BatchFormat::kJsonl) {
    for (std::size_t i = begin; i < end; ++i) FormatJson(b, i, out, w);
  } else {
    for (std::size_t i = begin; i < end; ++i) FormatCsv(b, i, out, w);
  }
  b.output[task].swap(out);  // the block's old string serves the worker next
}

template <void (BatchRun::*kStep)(Block&, std::size_t, int)>
void BatchRun::Task(void* run, Block& b, std::size_t task, int worker) {
  BatchRun& r = *static_cast<BatchRun*>(run);
  try {
    (r.*kStep)(b, task, worker);
  } catch (...) {
    std::lock_guard<std::mutex> lock(r.error_mutex_);
    if (!r.error_) r.error_ = std::current_exception();
    r.stop_.store(true);
  }
}

void BatchRun::Progress(std::uint64_t rows, bool last) {
  if (!options_.progress) return;
  std::lock_guard<std::mutex> lock(err_mutex_);
  const auto now = std::chrono::steady_clock::now();
  if (!last && now - last_progress_ < std::chrono::milliseconds(250)) return;
  last_progress_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  err_ << fmt::format("\r{} rows, {:.0f} rows/s   ", rows, seconds > 0 ? rows / seconds : 0.0);
  if (last) err_ << '\n';
  err_.flush();
}

void BatchRun::WriteBlocks() {
  // Blocks come in the order their formatting ended; they are written in
  // the order of the input.
  InOrder<Block, kBlocks> in_order;
  while (Block* arrived = to_write_.Pop()) {
    in_order.Arrive(arrived, [&](Block& b, bool more) {
      if (!stop_.load()) {
        errno = 0;
        for (std::size_t k = 0; k < b.tasks && out_; ++k)
          out_.write(b.output[k].data(), static_cast<std::streamsize>(b.output[k].size()));
        // Out as soon as nothing more is ready, so that rows that come
        // slowly are answered as they come.
        if (out_ && !more) out_.flush();
        if (!out_) {
          write_failed_ = true;
          write_errno_ = errno;
          stop_.store(true);
        }
        for (std::size_t i = 0; i < b.rows; ++i) {
          refused_ += b.refused[i];
          not_given_ += b.missing[i];
        }
        rows_written_ += b.rows;
        Progress(rows_written_, false);
      }
      free_.Push(&b);
    });
  }
  errno = 0;
  if (!write_failed_ && !out_.flush()) {
    write_failed_ = true;
    write_errno_ = errno;
  }
  Progress(rows_written_, true);
}

int BatchRun::Go() {
  gases_ = std::make_unique<GasTable>(options_.gas, options_.vapour);
  if (!ReadHeader()) {
    if (reader_.failed()) {
      err_ << "humidgas: cannot read the input" << ReadProblem(reader_) << "\n";
      return kFailed;
    }
    throw InputError(
        "the input is empty; give CSV whose first line names the columns: t, one humidity "
        "column of " + BatchInputNames() + ", and if needed p, gas and vapour");
  }
  for (const std::string& name : header_.names) {
    std::string key;
    AppendJsonString(key, name);
    json_columns_.push_back(key + ":");
  }
  if (!header_.separator.empty()) err_ << "humidgas: warning: " << header_.separator << "\n";
  if (options_.format == BatchFormat::kCsv) {
    const std::string line = HeaderLine(header_, layout_.Names(header_.solving()));
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
  }

  while (blocks_.size() < kBlocks)
    blocks_.push_back(std::make_unique<Block>(options_.block_rows, header_.solving()));
  for (auto& b : blocks_) free_.Push(b.get());
  const int threads = options_.threads > 0 ? options_.threads : DefaultBatchThreads();
  {
    // Declared before the pool, which ends first: its threads run their loops.
    std::optional<humidgas::internal::Stage<Block>> formatting, computing;
    // A thread of the pool for each loop: the writer's, `threads` formatting
    // and `threads` computing; this thread reads. When the system grants
    // fewer, the two stages share those there are.
    ThreadPool pool(2 * threads + 1);
    if (pool.size() < 3)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                              "the system grants fewer than the 3 threads of the stages");
    const int formatting_loops = (pool.size() - 1) / 2;
    const int computing_loops = pool.size() - 1 - formatting_loops;
    compute_workers_.resize(static_cast<std::size_t>(computing_loops));
    format_workers_.resize(static_cast<std::size_t>(formatting_loops));
    formatting.emplace(formatting_loops, &Task<&BatchRun::FormatTask>, this, to_format_, to_write_);
    computing.emplace(computing_loops, &Task<&BatchRun::ComputeTask>, this, to_compute_, to_format_);
    try {
      pool.TrySubmit([this] { WriteBlocks(); });
      formatting->Start(pool);
      computing->Start(pool);
    } catch (...) {
      // The loops started end on the closed channels, and the pool waits
      // for them.
      to_compute_.Close();
      to_format_.Close();
      to_write_.Close();
      throw;
    }
    ReadBlocks();  // on this thread
  }  // the pool ends with the loops
  if (error_) std::rethrow_exception(error_);
  if (write_failed_) {
    err_ << "humidgas: cannot write the output"
         << (write_errno_ != 0 ? std::string(": ") + std::strerror(write_errno_) : "") << "\n";
    return kFailed;
  }
  if (reader_.failed()) {
    err_ << "humidgas: cannot read the input after row " << rows_read_ << ReadProblem(reader_)
         << "\n";
    return kFailed;
  }
  if (refused_ > 0 || not_given_ > 0)
    err_ << fmt::format("humidgas: {} of {} rows refused, each with its reason in error{}\n",
                        refused_, rows_written_,
                        not_given_ > 0 ? fmt::format("; {} answered with a reading not given "
                                                     "(status not_given)",
                                                     not_given_)
                                       : std::string());
  return refused_ > 0 ? kRefused : 0;
}

}  // namespace

std::string BatchLegend(BatchFormat format) {
  const bool json = format == BatchFormat::kJsonl;
  std::string out = json ? "" : "key,kind,text\n";
  const auto row = [&out, json](const char* key, const char* kind, const char* text) {
    if (json) {
      out += "{\"key\":";
      AppendJsonString(out, key);
      out += ",\"kind\":";
      AppendJsonString(out, kind);
      out += ",\"text\":";
      AppendJsonString(out, text);
      out += "}\n";
      return;
    }
    AppendCsvField(out, key);
    out += ',';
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

int RunBatch(const BatchOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
  try {
    BatchRun run(options, in, out, err);
    return run.Go();
  } catch (const InputError& e) {
    err << "humidgas: " << e.what() << '\n';
    return kRefused;
  } catch (const std::exception& e) {
    err << "humidgas: internal error: " << e.what() << '\n';
    return kFailed;
  }
}

}  // namespace humidgas::cli
