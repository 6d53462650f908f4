/*
 * Works out what a CSV header's columns mean, reads the fields of a row, and words the refusals.
 * For a header, FindColumn ties a name to an option, OtherUnitColumn explains a name that
 * resembles an input but is not read, and HeaderInputsProblem tells whether the columns found can
 * give a state. For a row, IsMissingReading and ReadReading deal with a number,
 * CodeOfIntegralFloat and FindRowGas with the substances. The functions keep no state between
 * calls, and ReadRowsAltitude reports by throwing where the others return their text.
 */
#include "humidgas/request/row.h"

#include <fmt/format.h>

#include <stdexcept>
#include <vector>

#include "humidgas/api/gas.h"
#include "humidgas/internal/text.h"
#include "humidgas/api/solve.h"
#include "humidgas/render/report.h"
#include "humidgas/request/refusal.h"
#include "humidgas/request/state.h"

namespace humidgas::request {
namespace {

using humidgas::internal::Lower;

// Units a column name may end in ("p_kPa", "t_F", "x_gr_per_lb"), lower case.
constexpr const char* kUnitSuffixes[] = {
    "c",      "f",        "k",         "r",         "degc",      "degf",     "degk",
    "celsius", "fahrenheit", "kelvin", "bar",       "bara",      "barg",     "kpa",
    "mbar",   "hpa",      "pa",        "mpa",       "psi",       "psia",     "psig",
    "atm",    "mmhg",     "torr",      "inhg",      "percent",   "pct",      "g_per_kg",
    "gr_per_lb", "kg_per_kg", "g_kg",  "j_per_kg",  "kj_per_kg", "btu_per_lb", "m3_per_kg",
    "ft3_per_lb", "ppm",  "ppmv",      "vol_percent", "mg_m3",   "mg_nm3"};

// Whether a header's `lower` spells `name` in any case, '-' standing for '_'
// if `dash`.
bool Spells(std::string_view lower, std::string_view name, bool dash) {
  if (lower.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Only `name` is folded, so "mg_Nm3" in the table matches a header's "mg_nm3"; a capital left
    // in `lower` would match nothing.
    const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
    if (lower[i] != c && !(dash && c == '_' && lower[i] == '-')) return false;
  }
  return true;
}

}  // namespace

std::string QuoteField(std::string_view text) {
  return "\"" + humidgas::internal::Echo(text, 40) + "\"";
}

std::string ColumnNames() {
  std::string out;
  for (int i = 0; i < humidgas::kInputCount; ++i)
    out += fmt::format("{}{}", i == 0 ? "" : ", ",
                       humidgas::Info(static_cast<humidgas::Input>(i)).name);
  return out;
}

std::optional<Key> FindColumn(std::string_view lower) {
  for (int i = 0; i < kKeyCount; ++i) {
    const Option& o = OptionOf(static_cast<Key>(i));
    // An empty batch name means the option is no column. Without the skip an empty header name
    // would match it, two empty strings being equal to Spells.
    if (*o.batch == '\0') continue;
    if (Spells(lower, o.batch, true)) return o.key;
    // Keys must match exactly: "wet-bulb" is found by the line above, but "rh-percent" is not
    // found here.
    if (IsInput(o.key) && Spells(lower, InputRow(o.key).key, false))
      return o.key;
  }
  return std::nullopt;
}

// Call this only for names FindColumn does not know: "t_c" and "p_bar" also end in a listed unit
// and would be refused here.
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
  for (int i = 0; i < humidgas::kInputCount; ++i) {
    const humidgas::InputInfo& info = humidgas::Info(static_cast<humidgas::Input>(i));
    bases.push_back({Lower(info.name), fmt::format("{} in {} only, as {} or {}", info.name,
                                                   info.unit, info.name, info.key)});
  }
  for (const Base& b : bases) {
    bool matches = lower == b.name && (b.name == "pressure" || b.name == "temperature");
    // The size test leaves at least one character after the underscore. "p_kpa" gives base "p" and
    // suffix "kpa", which is listed; "t_site" gives "site", which is not, so that column passes
    // through.
    if (!matches && lower.size() > b.name.size() + 1 && lower.rfind(b.name + "_", 0) == 0) {
      const std::string suffix = lower.substr(b.name.size() + 1);
      for (const char* unit : kUnitSuffixes) matches = matches || suffix == unit;
    }
    if (matches)
      return fmt::format(
          "the header's column {} {}: batch reads {}; convert the column, or rename it to pass "
          "it through",
          QuoteField(shown),
          lower == b.name ? "names an input by a word batch does not read"
                          : "reads as an input in another unit, which batch does not convert",
          b.what);
  }
  return std::nullopt;
}

std::string TwiceInHeader(std::string_view name, std::size_t first, std::size_t second) {
  return fmt::format("the header names column {} twice (fields {} and {}); give each input once",
                     name, first, second);
}

std::optional<std::string> HeaderInputsProblem(bool has_t, std::size_t humidity_columns) {
  // More humidity columns than needed are fine in a header, since a row may leave some empty;
  // TooManyHumidities judges the readings row by row.
  if ((!has_t && humidity_columns >= 2) || (has_t && humidity_columns >= 1)) return std::nullopt;
  // With no humidity column the message names that lack, even if t is absent too. Otherwise the
  // case left is one humidity column without t.
  return fmt::format(
      "the header has no {}; name a column t or t_C (dry bulb, °C) and at least one humidity "
      "column of {} (or their keys, as rh_percent), or two humidity columns without t (t is "
      "then found from them), and if needed p or p_bar (bar, default {}), gas and vapour",
      humidity_columns == 0 ? "humidity column" : "t column", ColumnNames(), kStandardPressure);
}

std::string EmptyInputRefusal() {
  return "the input is empty; give CSV whose first line names the columns: t, one humidity "
         "column of " + ColumnNames() + ", and if needed p, gas and vapour";
}

double ReadRowsAltitude(std::string_view text) {
  // The altitude the calculator reads, worded in batch's line.
  try {
    return ReadAltitude(text, false, render::Units{});
  } catch (const Refusal&) {
    // The caught refusal's own wording is dropped, so that the message names the option and the
    // range in metres.
    throw render::InputError(fmt::format(
        "--altitude: {} is no altitude of the standard atmosphere; give one in m from {} to {}",
        QuoteField(text), humidgas::kLowestAltitude, humidgas::kHighestAltitude));
  }
}

bool IsMissingReading(std::string_view text) {
  text = humidgas::internal::Trim(text);
  if (text.empty()) return true;
  // Most fields are numbers: no word to compare.
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // A shortcut before the lower-case copy: the words below have at most four characters and no
  // digit among their first two, so "12.5" and "-40" leave here. The empty case has already
  // returned, which makes text[0] valid.
  if (text.size() > 6 || digit(text[0]) || (text.size() > 1 && digit(text[1]))) return false;
  const std::string lower = Lower(text);
  for (const char* word : {"nan", "-nan", "+nan", "na", "n/a", "#n/a", "<na>", "null", "none"})
    if (lower == word) return true;
  return false;
}

std::string TooManyHumiditiesRefusal(std::string_view given, std::string_view columns,
                                     bool has_t, bool solving) {
  if (solving)
    return fmt::format("{} given; give two humidity inputs of {}, and t is found from them (or "
                       "a column t with one)",
                       given, columns);
  // As the calculator refuses them.
  return fmt::format("{}{} given; give t with one humidity input, or two humidity inputs "
                     "without t: {}",
                     has_t ? "t, " : "", given, columns);
}

std::optional<std::string> ReadReading(std::string_view text, const humidgas::InputInfo& in,
                                       double& value) {
  std::string problem;
  const humidgas::internal::NumberRead read = humidgas::internal::ReadFinite(text);
  if (!read.ok()) {
    problem = humidgas::internal::NumberProblemText(read.problem, QuoteField(text));
  } else if (render::Accepts(in, read.value)) {
    // `value` is written only on success; after a refusal the caller's number is unchanged.
    value = read.value;
    return std::nullopt;
  } else {
    // The number was read but lies outside the bound. For t the bound is not inclusive, so -273.15
    // itself is refused as "not above -273.15"; an inclusive bound of 0 refuses -1 as "below 0".
    const auto [lowest, inclusive] = render::LowestAccepted(in);
    problem = fmt::format("{} is {} {}", text, inclusive ? "below" : "not above", lowest);
  }
  return fmt::format("{}: {}; give {}", in.name, problem, render::Accepted(in));
}

void CodeOfIntegralFloat(std::string& text) {
  const std::size_t dot = text.find('.');
  if (dot == 0 || dot == std::string::npos) return;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    // Digits before the dot and zeros after it, or the text stays as it is: "2.0" becomes "2",
    // while "2.5" and "a.0" are kept. A second dot is not a zero and ends the check too.
    if (k < dot ? (c < '0' || c > '9') : (k > dot && c != '0')) return;
  }
  text.resize(dot);
}

RowGas FindRowGas(std::string_view carrier, std::string_view vapour) {
  RowGas r;
  r.carrier = humidgas::FindSubstance(carrier, humidgas::Role::kCarrier);
  r.vapour = humidgas::FindSubstance(vapour, humidgas::Role::kVapour);
  if (r.carrier && r.vapour) return r;
  // Both are cleared even if one was found, so a caller may test either pointer to learn that the
  // pair failed.
  r.carrier = r.vapour = nullptr;
  try {
    // Built only for the message of its exception; the object itself is not used.
    humidgas::Gas named(carrier, vapour);  // throws, saying what is accepted
    // Reached if the constructor accepts a pair the lookup did not, so that `error` is not left
    // empty.
    r.error = "no such gas";
  } catch (const std::invalid_argument& e) {
    r.error = e.what();
  }
  return r;
}

}  // namespace humidgas::request
