#ifndef HUMIDGAS_API_SOLVE_H_
#define HUMIDGAS_API_SOLVE_H_

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "humidgas/api/gas.h"
#include "humidgas/module/export.h"

namespace humidgas {

/// One property of a state given to Solve: the dry bulb t, °C (no input), or
/// a humidity input in its unit.
struct Given {
  std::optional<Input> input;
  double value = 0;
};
inline Given DryBulb(double t) { return {std::nullopt, t}; }
inline Given With(Input input, double value) { return {input, value}; }

/// "t" or the input's name ("wet_bulb").
HUMIDGAS_API const char* NameOf(const Given& given);

/// The quantity of a state that reports what the humidity input `in` gives
/// (kDewPoint for kDew, kSpecificVolume for kV, ...).
HUMIDGAS_API Quantity QuantityOf(Input in);
/// Whether `in` says how much vapour a kg of carrier holds at a pressure,
/// whatever t is (x, dew, ppmv, vol and mg_Nm3): any two of these fix the
/// same thing.
HUMIDGAS_API bool FixesContent(Input in);

/// A state from two properties, and how well it meets them.
struct Solved {
  State state;
  /// Whether t was found by the search; false when t was given, and the
  /// state is then the ordinary Gas::At.
  bool searched = false;
  /// The input the state is computed from, with the t found: its forward
  /// path is the one At takes, so every number is the class's.
  Given met;
  /// The other property given, which the state meets to the search's
  /// tolerance; `other_value` is what the state gives for it.
  Given other;
  Value other_value;
  /// |other_value - other.value| over |other.value| (over the absolute
  /// temperature for temperatures); 0 when t was given.
  double missed_relative = 0;
  /// K: how far the t found may lie from the t of the state that gave the
  /// two properties, as the classes report them. 1e-6 K where neither comes
  /// from a class search (the search itself closes to 1e-13 relative); with a
  /// wet bulb or a dew point, how far t moves when that input moves by what
  /// the class's search leaves: the wet-bulb bisection's 0.001 g/kg, or twice
  /// what the state's dew point misses the given one by (1e-3 K, the water
  /// curve's inverse, where it has none).
  double t_tolerance_K = 0;
  /// g/kg: how far the state's absolute humidity moves when t moves by
  /// t_tolerance_K along the met input; with a wet bulb it is at least the
  /// class bisection's 0.001 g/kg, which bounds the humidity it gives. 0 when
  /// t was given; NaN where the state has no humidity.
  double x_tolerance_g_per_kg = 0;
  /// One line saying how t was found and what was met, for a reader; empty
  /// when t was given.
  std::string text;
};

/// A refusal of Solve: one line naming what is wrong and what is accepted.
class HUMIDGAS_API SolveError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

/// Above this relative miss Solved::text says by how much the other property
/// is missed.
inline constexpr double kMissedNoted = 1e-9;
/// K: above this Solve refuses a pair as barely fixing the state.
inline constexpr double kBarelyFixedK = 0.05;

/// The state of `gas` at `p` bar with the two properties `a` and `b`.
///
/// With t among them this is gas.At. Otherwise t is found by a bracketed
/// root search (TOMS 748) on the classes' operations over the temperatures
/// where the vapour's curve and the carrier's heat hold (clipped to -100 to
/// 500 °C), with the state unsaturated (rh up to 100 %); then the state is
/// computed by At from that t and one input, the met one: the first in the
/// order of inputs.def (rh, x, dew, h, v, ppmv, vol, mg_m3, mg_Nm3), the wet
/// bulb last, since the state reports the class's wet-bulb bisection while
/// it meets a given wet bulb only through the psychrometer formula.
///
/// @throws SolveError, with one line, for: the same property twice; two
///   that fix the same vapour content at a pressure (any two of x, dew,
///   ppmv, vol and mg_Nm3); a value that is not finite or out of its range;
///   no unsaturated state with both; more than one (the temperatures are
///   named); a pair that barely fixes the state: one whose class searches
///   leave t uncertain by more than kBarelyFixedK (the enthalpy and the wet
///   bulb lie nearly on one line for water in air), or whose two humidities
///   change with t alike to within 0.1 % there (a heavy solvent's h and v).
///   Where two such curves only touch, no crossing is found and the pair is
///   refused as having no state.
HUMIDGAS_API Solved Solve(const Gas& gas, const Given& a, const Given& b,
                          double p = kStandardPressure);

/// How a number is written in refusals and texts, in every interface: "0"
/// for 0, six significant digits without trailing zeros from 1e-4 up to 1e9
/// ("640791690", "0.00123457"), else as "%.6g" ("1.5e-05"); in the C locale.
HUMIDGAS_API std::string NumberText(double v);

/// How Solve writes a value with its unit in its refusals and Solved::text:
/// `si` in the classes' unit `unit` ("°C", "bar", "J/kg"), of type `type`.
/// By default NumberText and the unit; an interface that shows other units
/// passes its own ("68 °F").
using ValueText = std::function<std::string(UnitType type, double si, const char* unit)>;
/// Solve, writing its values by `text`.
HUMIDGAS_API Solved Solve(const Gas& gas, const Given& a, const Given& b, double p,
                          const ValueText& text);

/// Lowest and highest altitude of the standard atmosphere's formula, m.
inline constexpr double kLowestAltitude = -500;
inline constexpr double kHighestAltitude = 11000;

/// Total pressure, bar, at `z` m above sea level in the standard atmosphere
/// of the ASHRAE Handbook Fundamentals (ch. 1): p = 101.325 (1 - 2.25577e-5
/// z)^5.2559 kPa. None outside kLowestAltitude..kHighestAltitude (the
/// troposphere, where it holds) or for a z that is not finite.
HUMIDGAS_API std::optional<double> PressureAtAltitude(double z);

}  // namespace humidgas

#endif  // HUMIDGAS_API_SOLVE_H_
