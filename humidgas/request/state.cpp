/*
 * Turns the inputs a caller collected into a checked StateRequest and answers it with one row or a
 * table of rows. ReadState settles the units and the gas first, then which humidity inputs apply,
 * then each number, because ranges, defaults and messages depend on the units and Set depends on
 * the humidity inputs. Numbers stay in the request's units until ComputeRow or ComputeSolvedRow
 * converts them for the library. Answer runs one computation for a state, or one per sweep point
 * on a fresh copy of the inputs. Bad input leaves as a Refusal that carries the key it concerns,
 * and nothing is remembered between calls.
 */
#include "humidgas/request/state.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "humidgas/api/solve.h"
#include "humidgas/internal/text.h"
#include "humidgas/render/internal/factors.h"

namespace humidgas::request {

using humidgas::Value;
using render::Dimension;
using render::Echo;
using render::FromShown;
using render::Row;
using render::TextNumber;
using render::ToShown;
using render::UnitText;
using render::Units;

namespace {

// Adds what the key accepts in `u` to the problem, so the range in the message is in the caller's
// own units. Since it never returns, callers may use the parsed value straight after the check.
[[noreturn]] void RefuseNumber(Key key, Units u, const std::string& problem) {
  throw Refusal(key, fmt::format("{}: {}; give {}", Named(key), problem, Accepted(key, u)));
}

// One finite number valid for the input `key` given in `u`.
double ReadNumber(Key key, std::string_view text, Units u) {
  const render::Parsed parsed = render::TryParseNumber(text, InputRow(key), u);
  if (!parsed.ok()) RefuseNumber(key, u, parsed.problem);
  return parsed.value;
}

// The value of the input `key` as asked: a typed number or its text.
double ReadInput(const Asked& asked, Key key, Units u, bool sweep_taken) {
  // A typed number is printed in the shortest form that reads back as the same double, then parsed
  // like a text, so both kinds of input pass the same range check and give the same messages.
  if (const std::optional<double> number = asked.number(key))
    return ReadNumber(key, fmt::format("{}", *number), u);
  const std::string& text = asked.text(key);
  // This only gives a sweep a clearer message than the number parser would. With `sweep_taken`
  // set, ReadState has already picked out the sweeps before calling here.
  if (!sweep_taken && render::IsSweep(text))
    throw Refusal(key, fmt::format("{}: \"{}\" is a sweep, which only table takes; give one "
                                   "number, {}",
                                   Named(key), Echo(text), Accepted(key, u)));
  return ReadNumber(key, text, u);
}

// The sweep's points are start + i * step; printing them would show the
// binary representation error of the step (0.30000000000000004), so each is
// rounded to 15 significant digits, which a double always holds exactly.
double Tidy(double v) {
  // Fifteen digits with sign, point and exponent take about 22 characters, so the buffer cannot
  // run out. `tidy` starts as `v`, so a failed read back would return the value unrounded.
  char buf[64];
  const auto printed = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  double tidy = v;
  std::from_chars(buf, printed.ptr, tidy);
  return tidy;
}

}  // namespace

// Splits at exactly two colons, reads the three numbers, then counts the steps before it builds a
// point, so an oversized sweep is refused without allocating. For 0:100:10 the step count is 10
// and the points are the 11 values 0, 10, ... 100.
Sweep ReadSweep(Key key, std::string_view text, Units u) {
  const auto first = text.find(':');
  // Without a first colon `second` takes over npos, so the one test below covers no colon, one
  // colon and more than two.
  const auto second = first == std::string_view::npos ? first : text.find(':', first + 1);
  if (second == std::string_view::npos || text.find(':', second + 1) != std::string_view::npos)
    throw Refusal(key, fmt::format("{}: \"{}\" is not a sweep; give start:stop:step, for "
                                   "example {} {}",
                                   Named(key), Echo(text), Named(key),
                                   key == Key::kP ? "0.5:2:0.25" : "0:100:10"));
  Sweep sweep;
  // Both ends must lie in the input's own range. The points between them are not checked again
  // here.
  sweep.start = ReadNumber(key, text.substr(0, first), u);
  sweep.stop = ReadNumber(key, text.substr(first + 1, second - first - 1), u);
  // The step is a difference, so it may be negative whatever the input's range.
  const std::string_view step = text.substr(second + 1);
  const internal::NumberRead read = internal::ReadFinite(step);
  if (!read.ok())
    RefuseNumber(key, u, internal::NumberProblemText(read.problem, "\"" + Echo(step) + "\""));
  sweep.step = read.value;

  // Must come before the division below, which would otherwise give an infinity or, when start
  // equals stop, a NaN.
  if (sweep.step == 0)
    throw Refusal(key, fmt::format("{}: the step of {} is 0; give a step that moves from start "
                                   "toward stop",
                                   Named(key), Echo(text)));
  // Negative exactly when the step and the distance to stop have opposite signs, so a falling
  // sweep such as 100:0:-10 gives 10 and passes. Equal start and stop give 0 steps, which is a
  // sweep of one point.
  const double steps = (sweep.stop - sweep.start) / sweep.step;
  if (steps < 0)
    throw Refusal(key, fmt::format("{}: the step of {} points away from stop; give a positive "
                                   "step when stop is above start, a negative one when below",
                                   Named(key), Echo(text)));
  // A last point that falls short of stop only by rounding still counts.
  const double whole = std::floor(steps + 1e-9);
  // For 0:0.3:0.1 the division gives 2.9999999999999996, which the added 1e-9 lifts to 3 whole
  // steps and so 4 points. The limit is tested on the double because converting one too large for
  // size_t is undefined, and the negated form turns away a NaN as well as an infinity.
  if (!(whole < static_cast<double>(kMaxSweepPoints)))
    throw Refusal(key, fmt::format("{}: {} would give {:.15g} rows, more than {}; give a larger "
                                   "step or a shorter range",
                                   Named(key), Echo(text), whole + 1, kMaxSweepPoints));
  const auto count = static_cast<std::size_t>(whole) + 1;
  sweep.points.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Each point is computed from start, not from the point before, so rounding errors do not add
    // up along the sweep.
    sweep.points.push_back(Tidy(sweep.start + static_cast<double>(i) * sweep.step));
    // Neighbours that are equal after Tidy mean the step is lost in rounding: from 100 with a step
    // of 1e-14, the first two points both round to 100. Without this the table would repeat rows.
    if (i > 0 && sweep.points[i] == sweep.points[i - 1])
      throw Refusal(key, fmt::format("{}: the step of {} does not move the value (at {:.15g} a "
                                     "step of {:g} is below the 15 significant digits a number "
                                     "holds); give a larger step",
                                     Named(key), Echo(text), sweep.points[i], sweep.step));
  }
  return sweep;
}

namespace {

// Sets the input `key` of `g`: t, p, or one of its humidity inputs.
void Set(StateInputs& g, Key key, double value) {
  // The key must be t, p or one of the request's humidity inputs, since whatever matches none of
  // the earlier branches lands in `value`. `second` must therefore be settled before the first
  // call for a humidity key.
  if (key == Key::kT) {
    g.t = value;
  } else if (key == Key::kP) {
    g.p = value;
  } else if (g.second && HumidityInput(key) == *g.second) {
    g.second_value = value;
  } else {
    g.value = value;
  }
}

// The presence of `second` alone decides the path: with it t is solved for and `g.t` is ignored,
// without it t is an input.
render::Row Compute(const humidgas::Gas& gas, Units u, const StateInputs& g) {
  if (g.second)
    return ComputeSolvedRow(gas, u, g.p, g.humidity, g.value, *g.second,
                            g.second_value);
  return ComputeRow(gas, u, g.t, g.p, g.humidity, g.value);
}

// A table's rows, a row without t that Solve refuses in its place.
void AnswerTable(const StateRequest& r, render::Report& report) {
  const Units u = r.units;
  const Key swept = *r.swept;
  report.rows.reserve(r.sweep.points.size());
  std::optional<Refusal> first_refusal;
  for (double point : r.sweep.points) {
    // Each point starts from a new copy of the request's inputs, so only the swept one differs
    // between rows.
    StateInputs g = r.inputs;
    Set(g, swept, point);
    try {
      report.rows.push_back(Compute(r.gas, u, g));
    } catch (const render::InputError& e) {
      // The refusal is filed under the swept key and names the point, since that is the value that
      // changed from row to row.
      Refusal at(swept,
                 fmt::format("at {} {}: {}", Named(swept), render::TextNumber(point), e.what()));
      // With t given, the first refused point ends the whole table. Without t the row stays in its
      // place with the reason, and the first refusal is kept in case no row is answered.
      if (!g.second) throw at;
      if (!first_refusal) first_refusal = at;
      report.rows.push_back(RefusedSolvedRow(u, g.p, g.humidity, g.value,
                                             *g.second, g.second_value, e.what()));
    }
    // Set on answered and refused rows alike, and it replaces the flags ComputeSolvedRow put in
    // the row.
    report.rows.back().given = r.given;
  }
  // An empty `refusal` is the mark of an answered row.
  const auto answered = std::find_if(report.rows.begin(), report.rows.end(),
                                     [](const render::Row& row) { return row.refusal.empty(); });
  // A table in which nothing was answered is thrown as its first refusal. The loop below relies on
  // this, because it reads `answered` for the column order.
  if (answered == report.rows.end() && first_refusal) throw *first_refusal;
  // Every row in the columns of the rows answered: the met input first.
  for (render::Row& row : report.rows) {
    // Refused rows were built with the inputs in the order asked, a then b. If Solve met b in the
    // first answered row, that row shows b as its humidity input, and a refused row is rebuilt as
    // b then a so that its values stand under the same headings.
    if (row.refusal.empty() || row.humidity == answered->humidity) continue;
    // The other input is stored in the library's units, so it is converted back to the shown units
    // that RefusedSolvedRow expects.
    const humidgas::Input other = *row.solved->other.input;
    const double other_value = render::ToShown(humidgas::Info(other).unit_type, u,
                                               row.solved->other.value);
    render::Row swapped = RefusedSolvedRow(u, row.p, other, other_value, row.humidity,
                                           row.value, std::move(row.refusal));
    // The rebuilt row starts with default flags, so they have to be carried over before it
    // replaces the old one. `answered` stays valid, because only rows with a refusal are replaced
    // and the vector keeps its size.
    swapped.given = row.given;
    row = std::move(swapped);
  }
}

}  // namespace

// Collects the given keys by walking the Key values in order, so the result does not depend on the
// order in which the caller added them. ReadState takes the first as the row's humidity input and
// the second, if there is one, as the input that replaces t.
std::vector<Key> ReadHumidities(const Asked& asked, Humidities rule) {
  std::vector<Key> given;
  for (int i = 0; i < kKeyCount; ++i)
    if (IsHumidity(static_cast<Key>(i)) && asked.has(static_cast<Key>(i)))
      given.push_back(static_cast<Key>(i));
  // This rule holds with or without t, so it is tested before the limits that depend on t.
  if (rule == Humidities::kOne && given.size() > 1)
    throw Refusal(given[1], fmt::format("{} and {} both given; give at most one humidity input: {}",
                                        Named(given[0]), Named(given[1]), NamedHumidities()));
  const bool with_t = asked.has(Key::kT);
  // t with rh passes, t with two humidity inputs does not; without t two pass and three do not.
  // Under kExactly, one humidity input without t is too few.
  const bool too_many = given.size() > 2 || (given.size() == 2 && with_t);
  const bool too_few = rule == Humidities::kExactly && given.size() < (with_t ? 1u : 2u);
  if (too_many || too_few) {
    std::vector<std::string> names;
    if (with_t) names.push_back(Named(Key::kT));
    for (Key k : given) names.push_back(Named(k));
    // With no humidity input to blame, the refusal is filed under rh, otherwise under the last one
    // given.
    throw Refusal(given.empty() ? Key::kRh : given.back(),
                  fmt::format("{} given; give {} with one humidity input, or two humidity "
                              "inputs without {}: {}",
                              names.empty() ? "no input"
                                            : fmt::format("{}", fmt::join(names, ", ")),
                              Named(Key::kT), Named(Key::kT), NamedHumidities()));
  }
  // Not reached with an empty list under kExactly, which was refused above as too few, so the
  // default serves the other two rules only.
  if (given.empty()) given.push_back(Key::kRh);
  return given;
}

render::Format ReadFormat(const Asked& asked, const char* without_csv) {
  return ReadFormat(asked.text_or(Key::kFormat, "text"), without_csv);
}

render::Format ReadFormat(std::string_view text, const char* without_csv) {
  const std::string lower = internal::Lower(text);
  if (lower == "text") return render::Format::kText;
  if (lower == "json") return render::Format::kJson;
  // A null `without_csv` means the caller can print CSV. This must precede the plain csv case, or
  // the command's own message would never appear.
  if (lower == "csv" && without_csv != nullptr)
    throw Refusal(Key::kFormat, fmt::format("{}: {} prints text or json; give {} text or json",
                                            Named(Key::kFormat), without_csv,
                                            Named(Key::kFormat)));
  if (lower == "csv") return render::Format::kCsv;
  throw Refusal(Key::kFormat, fmt::format("{}: unknown format \"{}\"; give {}",
                                          Named(Key::kFormat), Echo(text),
                                          Accepted(Key::kFormat)));
}

// Supplies the text that follows "give" in refusals. Inputs with a row take their range from it,
// the substances list their names, and the remaining keys use fixed words.
std::string Accepted(Key key, Units u) {
  if (IsInput(key)) return render::Accepted(InputRow(key), u);
  switch (key) {
    case Key::kGas:
      return humidgas::AcceptedNames(humidgas::Role::kCarrier);
    case Key::kVapour:
      return humidgas::AcceptedNames(humidgas::Role::kVapour);
    case Key::kAltitude: {
      // Metres in one shown unit. The bounds are held in metres, so dividing by it gives the shown
      // figure: 11000 m prints as 36089.2 ft.
      const double metres = u.ip() ? humidgas::internal::kFoot : 1;
      return fmt::format("an altitude in {} from {} to {}", u.ip() ? "ft" : "m",
                         render::TextNumber(humidgas::kLowestAltitude / metres),
                         render::TextNumber(humidgas::kHighestAltitude / metres));
    }
    default:
      return AcceptedWords(key);
  }
}

const humidgas::Substance& ReadSubstance(std::string_view text, humidgas::Role role) {
  if (const humidgas::Substance* s = humidgas::FindSubstance(std::string(text), role)) return *s;
  const bool carrier = role == humidgas::Role::kCarrier;
  std::string problem =
      fmt::format("unknown {} \"{}\"", carrier ? "carrier" : "vapour", Echo(text));
  // A name unknown in the asked role is looked up in the opposite one, so that a vapour given as
  // the carrier is reported as such and not as unknown.
  if (humidgas::FindSubstance(std::string(text),
                              carrier ? humidgas::Role::kVapour : humidgas::Role::kCarrier))
    problem = fmt::format("\"{}\" is a {}, not a {}", Echo(text), carrier ? "vapour" : "carrier",
                          carrier ? "carrier" : "vapour");
  const Key key = carrier ? Key::kGas : Key::kVapour;
  throw Refusal(key, fmt::format("{}: {}; give one of {} (names in any case, or the code)",
                                 Named(key), problem, Accepted(key)));
}

// Reads each name in its own role first, so an unknown name is reported before the question
// whether the two can be paired.
humidgas::Gas ReadGas(std::string_view carrier, std::string_view vapour) {
  const humidgas::Substance& c = ReadSubstance(carrier, humidgas::Role::kCarrier);
  const humidgas::Substance& v = ReadSubstance(vapour, humidgas::Role::kVapour);
  if (!humidgas::CanCarry(c, v)) {
    // The message lists the carriers that do work with this vapour, found by trying each substance
    // against it.
    std::vector<std::string> able;
    for (const humidgas::Substance& s : humidgas::Substances())
      if (humidgas::CanCarry(s, v)) able.push_back(s.name);
    throw Refusal(Key::kVapour,
                  fmt::format("{} carries water only, not {}; use {} water, or a carrier that "
                              "can carry {}: {}",
                              c.name, v.name, Named(Key::kVapour), v.name, fmt::join(able, ", ")));
  }
  return humidgas::Gas(c, v);
}

Units ReadUnits(const Asked& asked) {
  return ReadUnits(asked.text_or(Key::kUnits, "si"), asked.has(Key::kKj),
                   asked.text_or(Key::kIpDatum, "library"));
}

// The texts "si" and "library" assign nothing and leave the defaults of Units standing. The kj and
// datum rules come after the system is read because both test it.
Units ReadUnits(std::string_view text, bool kj, std::string_view datum_text) {
  const std::string lower = internal::Lower(text);
  Units u;
  if (lower == "ip")
    u.system = render::UnitSystem::kIp;
  else if (lower != "si")
    throw Refusal(Key::kUnits, fmt::format("{}: unknown units \"{}\"; give {}",
                                           Named(Key::kUnits), Echo(text),
                                           Accepted(Key::kUnits)));
  if (kj && u.ip())
    throw Refusal(Key::kKj, fmt::format("{}: kJ per kg are SI units; give {} with {} si, or "
                                        "leave it out",
                                        Named(Key::kKj), Named(Key::kKj), Named(Key::kUnits)));
  u.kj = kj;
  const std::string datum = internal::Lower(datum_text);
  if (datum == render::IpDatumName(render::IpDatum::kAshrae))
    u.ip_datum = render::IpDatum::kAshrae;
  else if (datum != render::IpDatumName(render::IpDatum::kLibrary))
    throw Refusal(Key::kIpDatum,
                  fmt::format("{}: unknown datum \"{}\"; give {}", Named(Key::kIpDatum),
                              Echo(datum_text), Accepted(Key::kIpDatum)));
  if (u.ip_datum == render::IpDatum::kAshrae && !u.ip())
    throw Refusal(Key::kIpDatum,
                  fmt::format("{} ashrae: the datum of the ASHRAE IP tables; give it with {} ip "
                              "(SI enthalpies keep the library's zero at 0 °C)",
                              Named(Key::kIpDatum), Named(Key::kUnits)));
  return u;
}

// Returns at once for SI or the library datum, so the gas matters only for IP units with the
// ASHRAE datum. It needs both units and gas, which is why ReadState calls it after reading them.
void CheckDatum(Units u, const humidgas::Gas& gas) {
  if (!u.ip() || u.ip_datum != render::IpDatum::kAshrae) return;
  const std::string_view carrier = gas.carrier().name, vapour = gas.vapour().name;
  if (carrier != "air")
    throw Refusal(Key::kIpDatum,
                  fmt::format("{} ashrae: the ASHRAE tables' zero is dry air's; give it with {} "
                              "air, or {} library for {}",
                              Named(Key::kIpDatum), Named(Key::kGas), Named(Key::kIpDatum),
                              Echo(carrier)));
  // Tests the substance's water flag and not its name, so the rule does not hang on which name the
  // vapour goes by.
  if (!gas.vapour().water)
    throw Refusal(Key::kIpDatum,
                  fmt::format("{} ashrae: the ASHRAE tables' zero is of air carrying water "
                              "(liquid water at 32 °F); give it with {} water, or {} library "
                              "for {}",
                              Named(Key::kIpDatum), Named(Key::kVapour), Named(Key::kIpDatum),
                              Echo(vapour)));
}

// Returns the pressure in the units of `u`, so ReadState can store it directly as the p input. An
// altitude and a p together are refused before the text is looked at.
double ReadAltitude(std::string_view text, bool p_given, Units u) {
  if (p_given)
    throw Refusal(Key::kAltitude,
                  fmt::format("{} and {} both given; give one: the altitude sets the total "
                              "pressure of the standard atmosphere",
                              Named(Key::kAltitude), Named(Key::kP)));
  const double metres = u.ip() ? humidgas::internal::kFoot : 1;
  const char* unit = u.ip() ? "ft" : "m";
  const std::string accepted = "give " + Accepted(Key::kAltitude, u);
  const internal::NumberRead read = internal::ReadFinite(text);
  if (!read.ok())
    throw Refusal(Key::kAltitude,
                  fmt::format("{}: {}; {}", Named(Key::kAltitude),
                              internal::NumberProblemText(read.problem, "\"" + Echo(text) + "\""),
                              accepted));
  // The lowest altitude of -500 m prints as -1640.42 ft, which converts back to -500.000016 m and
  // would be refused. The loop below compares the typed number with each printed bound and puts
  // the exact bound in its place.
  double z = read.value * metres;
  // A bound as the message prints it stands for that bound, though in feet
  // its six digits lie a little beyond it.
  for (double bound : {humidgas::kLowestAltitude, humidgas::kHighestAltitude})
    if (read.value == std::strtod(render::TextNumber(bound / metres).c_str(), nullptr)) z = bound;
  // Empty when the altitude lies outside the formula's range, which is the only range check made
  // here.
  const std::optional<double> p = humidgas::PressureAtAltitude(z);
  if (!p)
    throw Refusal(Key::kAltitude,
                  fmt::format("{}: {} {} lies outside the standard atmosphere; {}",
                              Named(Key::kAltitude), Echo(text), unit, accepted));
  return render::ToShown(Dimension::kPressureBar, u, *p);
}

StateRequest ReadState(const Asked& asked, Sweeping sweeping) {
  StateRequest r;
  r.format = ReadFormat(asked);
  r.units = ReadUnits(asked);
  const Units u = r.units;
  r.gas = ReadGas(asked.text_or(Key::kGas, "air"), asked.text_or(Key::kVapour, "water"));
  CheckDatum(u, r.gas);
  r.verbose = asked.has(Key::kVerbose);

  // Decides which humidity inputs the request has before any of their values is read, because Set
  // needs `humidity` and `second` to place them.
  const std::vector<Key> humidities = ReadHumidities(asked, Humidities::kOneOrTwoWithoutT);
  const humidgas::Conditions defaults;
  StateInputs& in = r.inputs;
  // The library's defaults are converted so that they sit beside the typed numbers in one set of
  // units: 20 °C becomes 68 in IP.
  in.t = render::ToShown(Dimension::kTemperature, u, defaults.t);
  in.p = render::ToShown(Dimension::kPressureBar, u, defaults.p);
  in.humidity = HumidityInput(humidities.front());
  // This default survives only when rh was filled in for want of any humidity input. A given input
  // overwrites it in the loop below or, when swept, at each point of the table.
  in.value = defaults.value;
  if (humidities.size() > 1) {
    in.second = HumidityInput(humidities[1]);
    in.second_value = defaults.value;
  }
  // Replaces the default pressure. The loop below cannot overwrite it, since ReadAltitude refuses
  // an altitude given along with p.
  if (asked.has(Key::kAltitude)) {
    const std::optional<double> typed = asked.number(Key::kAltitude);
    in.p = ReadAltitude(typed ? fmt::format("{}", *typed) : asked.text(Key::kAltitude),
                       asked.has(Key::kP), u);
  }

  std::vector<Key> inputs = {Key::kT, Key::kP};
  inputs.insert(inputs.end(), humidities.begin(), humidities.end());
  const bool sweeps = sweeping == Sweeping::kOne;
  for (Key key : inputs) {
    // Skips inputs that keep their defaults, including an rh that ReadHumidities added itself.
    if (!asked.has(key)) continue;
    // A typed number cannot be a sweep, so the text is examined only when there is no number.
    if (sweeps && !asked.number(key) && render::IsSweep(asked.text(key))) {
      if (r.swept)
        throw Refusal(key, fmt::format("{} and {} are both sweeps; a table sweeps one input, "
                                       "the others take one number",
                                       Named(*r.swept), Named(key)));
      // The swept input keeps its default in `in`; AnswerTable replaces it for each point.
      r.swept = key;
      r.sweep = ReadSweep(key, asked.text(key), u);
      continue;
    }
    Set(in, key, ReadInput(asked, key, u, sweeps));
  }
  if (sweeps && !r.swept)
    throw Refusal(Key::kT, fmt::format("table needs one input given as start:stop:step, for "
                                       "example {} 0:100:10 (inputs: {}, {}, {})",
                                       Named(Key::kT), Named(Key::kT), Named(Key::kP),
                                       NamedHumidities()));
  // The third flag speaks for the first humidity input only; a second one has no flag of its own.
  r.given = {asked.has(Key::kT), asked.has(Key::kP), asked.has(humidities.front())};
  return r;
}

// The report keeps a pointer to the gas inside `r`, so the request must outlive the report and
// must not be a temporary.
render::Report Answer(const StateRequest& r) {
  render::Report report{&r.gas, r.units, {}, r.verbose};
  if (r.swept) {
    AnswerTable(r, report);
  } else {
    report.rows.push_back(Compute(r.gas, r.units, r.inputs));
    report.rows.back().given = r.given;
  }
  return report;
}

// Converts copies for the library but stores t, p and the value in the row as given, so the row
// shows the caller's numbers without the rounding of a conversion there and back.
Row ComputeRow(const humidgas::Gas& gas, Units u, double t, double p, humidgas::Input humidity,
               double value) {
  humidgas::Conditions c;
  c.t = FromShown(Dimension::kTemperature, u, t);
  c.p = FromShown(Dimension::kPressureBar, u, p);
  c.input = humidity;
  c.value = FromShown(humidgas::Info(humidity).unit_type, u, value);
  return {gas.At(c), t, p, value, humidity};
}

// Hands both inputs to Solve, which finds t and reports in `met` the input the state was computed
// from. That one becomes the row's humidity input, so it may be `b` and not `a`.
Row ComputeSolvedRow(const humidgas::Gas& gas, Units u, double p, humidgas::Input a, double a_value,
                     humidgas::Input b, double b_value) {
  const double p_bar = FromShown(Dimension::kPressureBar, u, p);
  const humidgas::Given ga = humidgas::With(a, FromShown(humidgas::Info(a).unit_type, u, a_value));
  const humidgas::Given gb = humidgas::With(b, FromShown(humidgas::Info(b).unit_type, u, b_value));
  try {
    // Its messages and line in the units the inputs were given in.
    const humidgas::ValueText text = [u](Dimension d, double si, const char* unit) {
      return fmt::format("{} {}", TextNumber(ToShown(d, u, si)), UnitText(d, u, unit));
    };
    auto solved =
        std::make_shared<const humidgas::Solved>(humidgas::Solve(gas, ga, gb, p_bar, text));
    const humidgas::Input met = *solved->met.input;
    // Takes the number as the caller gave it, not the converted one held in `solved`. Only t has
    // to be converted back, because the library found it.
    const double value = met == a ? a_value : b_value;
    const double t = ToShown(Dimension::kTemperature, u, solved->state.conditions.t);
    // Braced initialisers run from left to right, so the state is copied out before `solved` is
    // moved into the row.
    return {solved->state, t, p, value, met, {true, true, true}, std::move(solved)};
  } catch (const humidgas::SolveError& e) {
    // Solve's refusal concerns the pair, and it is filed under the second input.
    throw Refusal(KeyOf(b), e.what());
  }
}

// Builds a row with the shape of a solved one but no results: t is NaN and each value is marked as
// not computed. `refusal` must not be empty, because AnswerTable tells refused rows by it.
Row RefusedSolvedRow(Units u, double p, humidgas::Input a, double a_value, humidgas::Input b,
                     double b_value, std::string refusal) {
  auto solved = std::make_shared<humidgas::Solved>();
  solved->searched = true;
  // `a` is entered as met and `b` as other, both in the library's units as Solve would leave them.
  // AnswerTable reads `other` back from here when it swaps the two.
  solved->met = humidgas::With(a, FromShown(humidgas::Info(a).unit_type, u, a_value));
  solved->other = humidgas::With(b, FromShown(humidgas::Info(b).unit_type, u, b_value));
  Row row;
  for (Value& v : row.state.values) v = Value::None(humidgas::Status::kNotComputed);
  row.t = std::numeric_limits<double>::quiet_NaN();
  row.p = p;
  row.value = a_value;
  row.humidity = a;
  row.solved = std::move(solved);
  row.refusal = std::move(refusal);
  return row;
}

}  // namespace humidgas::request
