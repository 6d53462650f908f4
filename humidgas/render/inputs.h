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

/// The numeric inputs of a state, a row each of inputs.def: t, p, then the
/// library's humidity inputs in their order; a state takes at most one of those.
enum class Input {
#define HUMIDGAS_CONDITION(id, ...) k##id,
#define HUMIDGAS_INPUT(id, ...) k##id,
#include "humidgas/api/inputs.def"
};
constexpr int kInputCount = 2 + humidgas::kInputCount;
constexpr bool IsHumidity(Input in) { return in >= Input::kRh; }
/// The library's humidity input of `in`, which IsHumidity.
constexpr humidgas::Input ToApi(Input in) {
  return static_cast<humidgas::Input>(static_cast<int>(in) - static_cast<int>(Input::kRh));
}
constexpr Input FromApi(humidgas::Input in) {
  return static_cast<Input>(static_cast<int>(in) + static_cast<int>(Input::kRh));
}

/// What values an input accepts, in the units it is given in.
using Bound = humidgas::InputBound;

struct InputInfo {
  Input input;
  const char* option;  ///< as typed: "-t", "--wet-bulb" (the library's name for humidity)
  const char* key;     ///< JSON and CSV key in SI, unit included: "t_C"
  const char* symbol;  ///< as the text output writes it: "t", "wet bulb"
  const char* unit;    ///< in SI: "°C"
  Dimension dimension;
  const char* what;      ///< "a dry-bulb temperature"
  const char* si_words;  ///< the SI unit in words: "g per kg of dry carrier"
  Bound bound;
  const char* label;  ///< "dry-bulb temperature"
  const char* name;   ///< keyword, batch column and web parameter: "t", "wet_bulb"
};

const InputInfo& Info(Input in);

/// What values `in` accepts in `u`, for messages: "a dry-bulb temperature in
/// °C above -273.15".
std::string Accepted(Input in, Units u = {});
/// The lowest value `in` accepts in `u`, and whether it is accepted itself.
std::pair<double, bool> LowestAccepted(Input in, Units u = {});
/// Whether `in` accepts the number `value` given in `u`.
inline bool Accepts(Input in, double value, Units u = {}) {
  const auto [lowest, inclusive] = LowestAccepted(in, u);
  return inclusive ? value >= lowest : value > lowest;
}
/// The humidity inputs' options for messages: "--rh, --x, ... or --mg-m3".
std::string HumidityOptions();
/// The key and unit of `in` in `u`: "t_F", "°F".
std::string InputKey(Input in, Units u = {});
std::string InputUnit(Input in, Units u = {});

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
Parsed TryParseNumber(std::string_view text, Input in, Units u = {});

/// TryParseNumber, refusing a problem.
/// @throws InputError naming the option, the problem and what is accepted.
double ParseNumber(std::string_view text, Input in, Units u = {});

/// `text` with its control characters escaped (\n, \t, \r, \xNN), so that a
/// message repeating it stays one line.
std::string Echo(std::string_view text);

/// True when `text` is written as a sweep (it holds a ':').
bool IsSweep(std::string_view text);

}  // namespace humidgas::render

#endif  // HUMIDGAS_RENDER_INPUTS_H_
