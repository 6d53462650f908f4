#ifndef HUMIDGAS_REQUEST_STATE_H_
#define HUMIDGAS_REQUEST_STATE_H_

// A state or a table, read once for every interface. An interface turns what
// it received into an Asked, reads it, answers it and renders the report:
//
//   request::Asked asked;                         // keys of options.def
//   asked.Add(request::Key::kT, "30");            // a text as received ...
//   asked.Set(request::Key::kRh, 40);             // ... or a typed number
//   const request::StateRequest r = request::ReadState(asked);
//   out << render::FormatState(request::Answer(r), r.format);
//
// and prints a Refusal in its own spelling: e.Text(request::Interface::kPython).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "humidgas/api/gas.h"
#include "humidgas/render/inputs.h"
#include "humidgas/render/report.h"
#include "humidgas/render/units.h"
#include "humidgas/request/asked.h"
#include "humidgas/request/refusal.h"

namespace humidgas::request {

/// The points of a sweep "start:stop:step": start, start + step, ... up to
/// stop (included when a whole number of steps reaches it).
constexpr std::size_t kMaxSweepPoints = 100000;
struct Sweep {
  double start = 0, stop = 0, step = 0;
  std::vector<double> points;
};

/// The points of the sweep `text` of the input `key` (t, p or a humidity
/// input) given in `u`.
/// @throws Refusal for a malformed sweep, a step of 0, a step that points
/// away from stop, a step too small to move the value, an end outside what
/// `key` accepts, or more than kMaxSweepPoints points.
Sweep ReadSweep(Key key, std::string_view text, render::Units u);

/// Whether a request may sweep an input: a state takes one number each, a
/// table exactly one sweep start:stop:step.
enum class Sweeping : std::uint8_t { kNone, kOne };

/// The inputs of one state, in the units they are given in.
struct StateInputs {
  double t = 0, p = 0;
  humidgas::Input humidity = humidgas::Input::kRh;
  double value = 0;  ///< of `humidity`
  /// Without t, the second humidity input and its value; t is then found.
  std::optional<humidgas::Input> second;
  double second_value = 0;
};

/// A state or table as asked, every rule applied: the gas, the units, the
/// inputs in those units (defaults where not given: 20 °C, 1.01325 bar or
/// the altitude's pressure, rh 50), and the sweep of a table.
struct StateRequest {
  humidgas::Gas gas;
  render::Units units;
  render::Format format = render::Format::kText;
  bool verbose = false;  ///< text names the class that answers
  StateInputs inputs;    ///< a table's swept input at its first point's place
  /// Whether t, p and `humidity` were given (a text header echoes those in
  /// full, the defaults in six digits).
  std::array<bool, 3> given = {false, false, false};
  /// A table's swept input (t, p or a humidity input) and its points.
  std::optional<Key> swept;
  Sweep sweep;
};

/// Reads a state (or, with Sweeping::kOne, a table) from `asked`: gas and
/// vapour (air and water by default), units, kj and ip_datum, format
/// ("text" by default), t, p or the altitude, and the humidity inputs: with t
/// at most one, without t at most two (rh when none is given).
/// @throws Refusal for anything it does not accept, naming its key.
StateRequest ReadState(const Asked& asked, Sweeping sweeping = Sweeping::kNone);

/// The state asked for, or a table's rows (a row Solve refuses without t
/// says why in its place; a table of refusals only is refused by its first).
/// The report points at `request`'s gas.
/// @throws Refusal (or InputError) for a state the library refuses.
render::Report Answer(const StateRequest& request);

/// The format asked for: "text" (the default), "json" or "csv", in any case;
/// a command named `without_csv` prints no CSV.
/// @throws Refusal for anything else.
render::Format ReadFormat(const Asked& asked, const char* without_csv = nullptr);
/// The same of the text `text` of --format.
render::Format ReadFormat(std::string_view text, const char* without_csv = nullptr);

/// What `key` accepts in `u`, as a refusal says it after "give": "a
/// dry-bulb temperature in °C above -273.15", "an altitude in m from -500 to
/// 11000", "si or ip", the substances' names; "" for a switch.
std::string Accepted(Key key, render::Units u = {});

/// How many humidity inputs a request takes.
enum class Humidities : std::uint8_t {
  kOneOrTwoWithoutT,  ///< with t at most one, without t at most two (a state, a table)
  kOne,               ///< at most one (a step's inlet)
  /// With t exactly one, without t exactly two, and no default: a caller
  /// that gives every input itself (Python's arrays).
  kExactly,
};
/// The humidity inputs given, in the table's order; rh when none is (but
/// for Humidities::kExactly).
/// @throws Refusal for more than `rule` takes, naming the last.
std::vector<Key> ReadHumidities(const Asked& asked, Humidities rule);

/// The substance `text` names in `role` (gas, vapour): a name in any case
/// or a mixture code.
/// @throws Refusal for an unknown name, or one of the other role, naming
/// the accepted ones.
const humidgas::Substance& ReadSubstance(std::string_view text, humidgas::Role role);

/// The gas of the carrier and vapour named (--gas, --vapour).
/// @throws Refusal for an unknown name or a pair that cannot be.
humidgas::Gas ReadGas(std::string_view carrier, std::string_view vapour);

/// Refuses the ASHRAE datum of `u` for a gas other than air carrying water
/// (or steam), whose zero it is.
/// @throws Refusal
void CheckDatum(render::Units u, const humidgas::Gas& gas);

/// The total pressure, in `u`, of the standard atmosphere at the altitude
/// `text` (m, ft in IP).
/// @throws Refusal when p is given too (`p_given`), for what is no number,
/// or for an altitude outside the standard atmosphere's formula.
double ReadAltitude(std::string_view text, bool p_given, render::Units u);

/// The units asked for: "si" or "ip" in any case (si by default), kj only
/// with si, ip_datum "library" or "ashrae" (library by default), ashrae only
/// with ip.
/// @throws Refusal for anything else.
render::Units ReadUnits(const Asked& asked);
/// The same of the texts of units and ip_datum, and whether kj was given.
render::Units ReadUnits(std::string_view units, bool kj, std::string_view ip_datum = "library");

/// The state of `gas` at t, p and the humidity input `value`, all given in
/// `u` (converted to the library's units here).
render::Row ComputeRow(const humidgas::Gas& gas, render::Units u, double t, double p,
                       humidgas::Input humidity, double value);

/// The state of `gas` at p with the humidity inputs `a` and `b` and no t,
/// all given in `u`; t is found (humidgas::Solve), and the row's humidity
/// input is the one the state was computed from.
/// @throws Refusal with Solve's refusal.
render::Row ComputeSolvedRow(const humidgas::Gas& gas, render::Units u, double p,
                             humidgas::Input a, double a_value, humidgas::Input b, double b_value);
/// A row of a table without t that `refusal` refused, with its inputs as
/// given in `u`, `a` the row's humidity input and `b` the other.
render::Row RefusedSolvedRow(render::Units u, double p, humidgas::Input a, double a_value,
                             humidgas::Input b, double b_value, std::string refusal);

}  // namespace humidgas::request

#endif  // HUMIDGAS_REQUEST_STATE_H_
