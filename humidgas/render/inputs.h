#ifndef HUMIDGAS_RENDER_INPUTS_H_
#define HUMIDGAS_RENDER_INPUTS_H_

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "humidgas/render/units.h"
#include "humidgas/api/gas.h"

namespace humidgas::render {

/// A request the calculator refuses. The message is one line that names the
/// problem and what is accepted; the program prints it and exits with 2.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// `in` below is a row of inputs.def: humidgas::Info of a Condition or an Input.

/// What values `in` accepts in `u`, for messages: "a dry-bulb temperature in
/// °C above -273.15".
std::string Accepted(const InputInfo& in, Units u = {});
/// The lowest value `in` accepts in `u`, and whether it is accepted itself.
std::pair<double, bool> LowestAccepted(const InputInfo& in, Units u = {});
/// Whether `in` accepts the number `value` given in `u`.
inline bool Accepts(const InputInfo& in, double value, Units u = {}) {
  const auto [lowest, inclusive] = LowestAccepted(in, u);
  return inclusive ? value >= lowest : value > lowest;
}
/// The humidity inputs' options for messages: "--rh, --x, ... or --mg-m3".
std::string HumidityOptions();
/// The key and unit of `in` in `u`: "t_F", "°F".
std::string InputKey(const InputInfo& in, Units u = {});
std::string InputUnit(const InputInfo& in, Units u = {});

/// Refuses a carrier that cannot carry the vapour (humidgas::CanCarry),
/// naming the carriers that can.
/// @throws InputError
void CheckPair(const humidgas::Substance& carrier, const humidgas::Substance& vapour);

/// A number read from text, or what is wrong with the text.
struct Parsed {
  double value = 0;
  /// Empty for a number; else the problem alone, without the option or
  /// what is accepted: "\"abc\" is not a number", "-5 is below 0".
  std::string problem;
  bool ok() const { return problem.empty(); }
};

/// Reads `text` as one finite decimal number valid for `in` given in `u`: an
/// optional sign (one), digits, no NaN or infinity, no overflow or
/// underflow. A zero is +0. The value stays in the units it was given in.
Parsed TryParseNumber(std::string_view text, const InputInfo& in, Units u = {});

/// TryParseNumber, refusing a problem.
/// @throws InputError naming the option, the problem and what is accepted.
double ParseNumber(std::string_view text, const InputInfo& in, Units u = {});

/// `text` with its control characters escaped (\n, \t, \r, \xNN), so that a
/// message repeating it stays one line.
std::string Echo(std::string_view text);

/// True when `text` is written as a sweep (it holds a ':').
bool IsSweep(std::string_view text);

}  // namespace humidgas::render

#endif  // HUMIDGAS_RENDER_INPUTS_H_
