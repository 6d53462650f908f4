#ifndef HUMIDGAS_REQUEST_ROW_H_
#define HUMIDGAS_REQUEST_ROW_H_

// The rules of a row of a batch file, typed so that a run reads its rows
// without building an Asked for each: which header columns are which
// option, which readings a row combines, where each must lie, and the gas
// it names. Nothing is allocated or formatted for a row that is answered;
// the refusals are worded here, with the file's own columns.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "humidgas/api/substances.h"
#include "humidgas/render/inputs.h"
#include "humidgas/request/options.h"

namespace humidgas::request {

/// A field quoted in a row's refusal: at most 40 bytes, control bytes
/// escaped, in double quotes.
std::string QuoteField(std::string_view text);

/// The humidity columns batch reads, by their names: "rh, x, dew, ...".
std::string ColumnNames();

/// The option a header's column names (`lower`: its name trimmed, in lower
/// case): its batch column ("t", "gas", "wet_bulb", "wet-bulb") or an
/// input's key ("t_c", "rh_percent"), from the option table.
std::optional<Key> FindColumn(std::string_view lower);

/// Why batch refuses a column named as one of its inputs in another unit
/// ("p_kPa", "t_F") or by a longer word ("pressure"), as `shown` in the
/// header; nothing for a column that passes through.
std::optional<std::string> OtherUnitColumn(const std::string& lower, std::string_view shown);

/// The refusal of a header naming the option `name` in two fields (from 1).
std::string TwiceInHeader(std::string_view name, std::size_t first, std::size_t second);

/// The refusal of an input without even a header.
std::string EmptyInputRefusal();

/// The total pressure, bar, of the standard atmosphere at the altitude
/// `text` (m) that a run takes for its rows without a p.
/// @throws render::InputError for an altitude outside the standard atmosphere.
double ReadRowsAltitude(std::string_view text);

/// Why a header of these columns gives no state: a t column and one
/// humidity column or more, or two humidity columns or more without t.
std::optional<std::string> HeaderInputsProblem(bool has_t, std::size_t humidity_columns);

/// A missing reading: an empty field, or how spreadsheets and data frames
/// write one (NaN, NA, N/A, #N/A, <NA>, null, None), in any case.
bool IsMissingReading(std::string_view text);

/// The humidity readings a row gives: one beside t, two without a t column.
constexpr int HumiditiesWanted(bool solving) { return solving ? 2 : 1; }
/// Whether a row gives more humidity readings than combine: more than it
/// wants, or two beside a t.
constexpr bool TooManyHumidities(int given, bool has_t, bool solving) {
  return given > HumiditiesWanted(solving) || (given >= 2 && has_t);
}
/// The refusal of such a row: `given` the readings it gives ("rh, dew"),
/// `columns` the file's humidity columns.
std::string TooManyHumiditiesRefusal(std::string_view given, std::string_view columns,
                                     bool has_t, bool solving);

/// Reads a row's reading `text` (trimmed) of `in` in its SI unit into
/// `value`; returns why it is refused, or nothing. The refusal names the
/// column by the input's name. A caller with a faster reader of plain
/// decimals may take its number where render::Accepts it, and come here
/// for the rest.
std::optional<std::string> ReadReading(std::string_view text, const humidgas::InputInfo& in,
                                       double& value);

/// A carrier or vapour code written as a float ("2.0", as pandas writes a
/// column of codes with a gap in it) made its digits ("2").
void CodeOfIntegralFloat(std::string& text);

/// The substances a row's gas and vapour fields name (both given: the
/// defaults already put in), or the refusal of them.
struct RowGas {
  const humidgas::Substance* carrier = nullptr;
  const humidgas::Substance* vapour = nullptr;
  std::string error;
};
RowGas FindRowGas(std::string_view carrier, std::string_view vapour);

}  // namespace humidgas::request

#endif  // HUMIDGAS_REQUEST_ROW_H_
