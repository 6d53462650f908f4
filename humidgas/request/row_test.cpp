/*
 * Checks the rules for a batch's header and rows by turning each answer into one string and
 * comparing it with the expected text. The small helpers call a rule and flatten its optional, its
 * pointers or its bool, which lets a single table cover them all. The second test walks the inputs
 * themselves and holds the acceptance test, the stated lower bound and the reader to the same
 * answer at that bound.
 */
#include "humidgas/request/row.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace humidgas::request {
namespace {

// What a rule answers, as one text: a column's key name, a reading's value,
// a refusal, or "ok".
std::string Column(std::string_view lower) {
  const std::optional<Key> key = FindColumn(lower);
  // Gives the option's own name, not the header's spelling, so "t_c" and "t" both answer "t".
  return key ? OptionOf(*key).name : "none";
}

std::string Reading(std::string_view text, Key in) {
  // The start value would show up as "-1.000000" if a reading were accepted without being stored.
  double value = -1;
  const std::optional<std::string> problem = ReadReading(text, InputRow(in), value);
  // std::to_string writes six decimals, hence "10.000000" for "1e1" in the table.
  return problem ? *problem : std::to_string(value);
}

// Taken by value, because the rule edits its argument in place and the table passes literals.
std::string Code(std::string text) {
  CodeOfIntegralFloat(text);
  return text;
}

std::string GasOf(std::string_view carrier, std::string_view vapour) {
  const RowGas g = FindRowGas(carrier, vapour);
  // Testing the carrier is enough: FindRowGas clears both pointers when either lookup fails, so an
  // unknown vapour ends here too.
  if (!g.carrier) return g.error;
  return std::string(g.carrier->name) + "/" + g.vapour->name;
}

std::string Count(int given, bool has_t, bool solving) {
  return TooManyHumidities(given, has_t, solving) ? "too many" : "ok";
}

TEST(Row, EachRuleAsBatchAppliesIt) {
  struct Case {
    const char* what;
    // Held as a function so that building the table runs no rule; the loop calls each one just
    // before its comparison.
    std::function<std::string()> rule;
    std::string expected;  // the whole answer, or with a trailing '*' its start
  };
  // A rule that returns nothing appears as "none" or "ok" through value_or. Names are passed in
  // lower case as FindColumn requires, so the case labelled "t_C" hands over "t_c".
  const Case cases[] = {
      // The header's columns, from the option table.
      {"t", [] { return Column("t"); }, "t"},
      {"t_C", [] { return Column("t_c"); }, "t"},
      {"p_bar", [] { return Column("p_bar"); }, "p"},
      {"a humidity key", [] { return Column("rh_percent"); }, "rh"},
      {"a humidity name", [] { return Column("mg_nm3"); }, "mg_Nm3"},
      {"a dash for an underscore", [] { return Column("wet-bulb"); }, "wet_bulb"},
      {"not in a key", [] { return Column("rh-percent"); }, "none"},
      {"gas", [] { return Column("gas"); }, "gas"},
      {"vapour", [] { return Column("vapour"); }, "vapour"},
      {"altitude is an option of the run", [] { return Column("altitude"); }, "none"},
      {"a column passed through", [] { return Column("site"); }, "none"},
      {"another unit",
       [] { return OtherUnitColumn("p_kpa", "p_kPa").value_or("none"); },
       "the header's column \"p_kPa\" reads as an input in another unit, which batch does not "
       "convert: batch reads the total pressure in bar only, as p or p_bar; convert the column, "
       "or rename it to pass it through"},
      {"a longer word",
       [] { return OtherUnitColumn("temperature", "Temperature").value_or("none"); },
       "the header's column \"Temperature\" names an input by a word*"},
      {"a name of its own", [] { return OtherUnitColumn("t_site", "t_site").value_or("none"); },
       "none"},
      // Which columns and readings combine.
      {"header: t and one humidity", [] { return HeaderInputsProblem(true, 1).value_or("ok"); },
       "ok"},
      {"header: two humidities", [] { return HeaderInputsProblem(false, 2).value_or("ok"); },
       "ok"},
      {"header: one humidity without t",
       [] { return HeaderInputsProblem(false, 1).value_or("ok"); },
       "the header has no t column; name a column t or t_C (dry bulb, °C) and at least one "
       "humidity column of rh, x, dew, wet_bulb, h, v, ppmv, vol, mg_m3, mg_Nm3 (or their keys, "
       "as rh_percent), or two humidity columns without t (t is then found from them), and if "
       "needed p or p_bar (bar, default 1.01325), gas and vapour"},
      {"header: t alone", [] { return HeaderInputsProblem(true, 0).value_or("ok"); },
       "the header has no humidity column;*"},
      {"t and one", [] { return Count(1, true, false); }, "ok"},
      {"t and two", [] { return Count(2, true, false); }, "too many"},
      {"no t and two, one column of t", [] { return Count(2, false, false); }, "too many"},
      {"two without a t column", [] { return Count(2, false, true); }, "ok"},
      {"three without a t column", [] { return Count(3, false, true); }, "too many"},
      {"refused beside t", [] { return TooManyHumiditiesRefusal("rh, dew", "rh, dew", true, false); },
       "t, rh, dew given; give t with one humidity input, or two humidity inputs without t: "
       "rh, dew"},
      {"refused solving", [] { return TooManyHumiditiesRefusal("rh, x, dew", "rh, x, dew", false, true); },
       "rh, x, dew given; give two humidity inputs of rh, x, dew, and t is found from them (or a "
       "column t with one)"},
      // Readings: missing, read, bounded.
      {"empty is missing", [] { return std::to_string(IsMissingReading("  ")); }, "1"},
      {"#N/A is missing", [] { return std::to_string(IsMissingReading("#N/A")); }, "1"},
      {"none is missing", [] { return std::to_string(IsMissingReading("None")); }, "1"},
      {"a zero is a reading", [] { return std::to_string(IsMissingReading("0")); }, "0"},
      {"a word is a reading", [] { return std::to_string(IsMissingReading("nano")); }, "0"},
      {"an exponent", [] { return Reading("1e1", Key::kRh); }, "10.000000"},
      {"not a number", [] { return Reading("abc", Key::kT); },
       "t: \"abc\" is not a number; give a dry-bulb temperature in °C above -273.15"},
      {"below absolute zero", [] { return Reading("-273.15", Key::kT); },
       "t: -273.15 is not above -273.15; give a dry-bulb temperature in °C above -273.15"},
      {"a pressure of zero", [] { return Reading("0", Key::kP); }, "p: 0 is not above 0;*"},
      {"a humidity of zero", [] { return Reading("0", Key::kRh); }, "0.000000"},
      {"a negative humidity", [] { return Reading("-1", Key::kRh); }, "rh: -1 is below 0;*"},
      {"a negative dew point", [] { return Reading("-40", Key::kDew); }, "-40.000000"},
      {"overflow", [] { return Reading("1e400", Key::kP); }, "p: *"},
      {"a long field is cut",
       [] { return Reading(std::string(60, 'a'), Key::kX).substr(0, 47); },
       "x: \"" + std::string(40, 'a') + "..."},
      // The run's altitude, for rows without a p.
      {"sea level", [] { return std::to_string(ReadRowsAltitude("0")); }, "1.013250"},
      {"above the formula",
       [] {
         // The refusal is thrown here, so it is caught and its message becomes the answer. An
         // exception of another type would leave the lambda and fail the test.
         try {
           return std::to_string(ReadRowsAltitude("99999"));
         } catch (const render::InputError& e) {
           return std::string(e.what());
         }
       },
       "--altitude: \"99999\" is no altitude of the standard atmosphere; give one in m from -500 "
       "to 11000"},
      // The gas of a row.
      {"by names", [] { return GasOf("air", "water"); }, "air/water"},
      {"by codes", [] { return GasOf("2", "104"); }, "nitrogen/ethanol"},
      {"a code as a float", [] { return Code("2.0"); }, "2"},
      {"not a code", [] { return Code("2.5"); }, "2.5"},
      {"a name with a dot", [] { return Code("a.0"); }, "a.0"},
      {"an unknown carrier", [] { return GasOf("nosuch", "water"); },
       "unknown carrier \"nosuch\"; accepted: *"},
      {"an unknown vapour", [] { return GasOf("air", "nosuch"); }, "unknown vapour*"},
  };
  for (const Case& c : cases) {
    const std::string got = c.rule();
    // The emptiness check must come first, as back() on an empty string is undefined. With a
    // trailing '*' only the start counts: "unknown vapour*" compares the first 14 characters. An
    // answer shorter than that start still fails, since substr stops at its end. EXPECT_EQ lets
    // the remaining cases run after a failure, and `what` tells which one it was.
    if (!c.expected.empty() && c.expected.back() == '*')
      EXPECT_EQ(got.substr(0, c.expected.size() - 1), c.expected.substr(0, c.expected.size() - 1))
          << c.what;
    else
      EXPECT_EQ(got, c.expected) << c.what;
  }
}

TEST(Row, AcceptsAgreesWithTheBoundWorded) {
  // Stops at the first key that is not an input, so it covers the inputs only as far as they stand
  // together at the front of Key.
  for (int i = 0; IsInput(static_cast<Key>(i)); ++i) {
    const humidgas::InputInfo& in = InputRow(static_cast<Key>(i));
    const auto [lowest, inclusive] = render::LowestAccepted(in);
    // An input without a finite lower bound has no edge to try, and adding 1 to an infinity would
    // not move it.
    if (std::isinf(lowest)) continue;
    // At the bound itself the answer must equal `inclusive`: refused for a temperature of -273.15,
    // accepted for a relative humidity of 0.
    EXPECT_EQ(render::Accepts(in, lowest), inclusive) << in.name;
    // One unit above the bound must be accepted either way, so an input with a range narrower than
    // that would fail here.
    EXPECT_TRUE(render::Accepts(in, lowest + 1)) << in.name;
    double value = 0;
    // The same edge again, now through text. A returned value means a refusal, hence the negation.
    // The bound has to survive the six decimals of std::to_string: -273.15 becomes "-273.150000"
    // and reads back as the same number, but a bound with more decimals would be rounded to a
    // neighbour and could land on the other side.
    EXPECT_EQ(ReadReading(std::to_string(lowest), in, value).has_value(), !inclusive)
        << in.name;
  }
}

}  // namespace
}  // namespace humidgas::request
