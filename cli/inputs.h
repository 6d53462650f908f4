#ifndef HUMIDGAS_CLI_INPUTS_H_
#define HUMIDGAS_CLI_INPUTS_H_

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace humidgas::cli {

/// A request the calculator refuses. The message is one line that names the
/// problem and what is accepted; the program prints it and exits with 2.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The numeric inputs of a state. The humidity inputs come last and a state
/// takes at most one of them.
enum class Input { kT, kP, kRh, kX, kDew, kWetBulb, kH };
constexpr int kInputCount = 7;
constexpr bool IsHumidity(Input in) { return in >= Input::kRh; }

struct InputInfo {
  Input input;
  const char* option;    ///< as typed: "-t", "--wet-bulb"
  const char* key;       ///< JSON and CSV key, unit included: "t_C"
  const char* symbol;    ///< as the text output writes it: "t", "wet bulb"
  const char* unit;      ///< "°C"
  const char* accepted;  ///< what values are accepted, for messages
  double lowest;         ///< values must lie above (or, if inclusive, at) this
  bool lowest_inclusive;
};

const InputInfo& Info(Input in);
/// All seven inputs, in the order of Input.
const InputInfo* AllInputs();

/// A number read from text, or what is wrong with the text.
struct Parsed {
  double value = 0;
  /// Empty for a number; else the problem alone, without the option or
  /// what is accepted: "\"abc\" is not a number", "-5 is below 0".
  std::string problem;
  bool ok() const { return problem.empty(); }
};

/// Reads `text` as one finite decimal number valid for `in`: an optional
/// sign (one), digits, no NaN or infinity, no overflow or underflow. A zero
/// is +0.
Parsed TryParseNumber(std::string_view text, Input in);

/// TryParseNumber, refusing a problem.
/// @throws InputError naming the option, the problem and what is accepted.
double ParseNumber(std::string_view text, Input in);

/// `text` with its control characters escaped (\n, \t, \r, \xNN), so that a
/// message repeating it stays one line.
std::string Echo(std::string_view text);

/// The points of a sweep "start:stop:step": start, start + step, ... up to
/// stop (included when a whole number of steps reaches it).
constexpr std::size_t kMaxSweepPoints = 100000;
struct Sweep {
  double start = 0, stop = 0, step = 0;
  std::vector<double> points;
};

/// True when `text` is written as a sweep (it holds a ':').
bool IsSweep(std::string_view text);

/// @throws InputError for a malformed sweep, a step of 0, a step that points
/// away from stop, a step too small to move the value, an end outside what `in` accepts, or more than
/// kMaxSweepPoints points.
Sweep ParseSweep(std::string_view text, Input in);

}  // namespace humidgas::cli

#endif  // HUMIDGAS_CLI_INPUTS_H_
