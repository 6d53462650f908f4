#ifndef HUMIDGAS_REQUEST_OPTIONS_H_
#define HUMIDGAS_REQUEST_OPTIONS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "humidgas/api/gas.h"

namespace humidgas::request {

/// Every option an interface takes (a row each of options.def): first the
/// inputs of a state (t, p and the humidity inputs, in the order of
/// inputs.def), then the options of their own.
enum class Key : std::uint8_t {
#define HUMIDGAS_CONDITION(id, ...) k##id,
#define HUMIDGAS_INPUT(id, ...) k##id,
#include "humidgas/api/inputs.def"
#define HUMIDGAS_OPTION(id, ...) k##id,
#include "humidgas/request/options.def"
};
inline constexpr int kKeyCount = 0
#define HUMIDGAS_CONDITION(...) +1
#define HUMIDGAS_INPUT(...) +1
#include "humidgas/api/inputs.def"
#define HUMIDGAS_OPTION(...) +1
#include "humidgas/request/options.def"
    ;

/// How an option takes its value.
enum class Kind : std::uint8_t {
  kNumber,      ///< one number
  kSweepable,   ///< one number, or a sweep start:stop:step where a table takes one
  kText,        ///< one word or text
  kSwitch,      ///< on when given
  kRepeatable,  ///< a text given once or more, kept in order
};

/// The interfaces, each of which spells an option its own way.
enum class Interface : std::uint8_t {
  kCalculator,  ///< "--wet-bulb"
  kWeb,         ///< "wet_bulb"
  kPython,      ///< "wet_bulb"
  kBatch,       ///< "wet_bulb"
};

/// One row of the table.
struct Option {
  Key key;
  const char* name;         ///< "wet_bulb", "ip_datum": how an Asked and a refusal know it
  const char* option;       ///< the calculator's: "--wet-bulb", "-t"
  const char* long_option;  ///< the calculator's second spelling: "--temperature", or ""
  const char* web;          ///< the web parameter, "" where the web API does not take it
  const char* python;       ///< the Python keyword, or ""
  const char* batch;        ///< the batch column, or ""
  Kind kind;
  /// The calculator's help: for an input its label and unit, for gas, vapour
  /// and format the start that the command completes with what they accept.
  const char* help;
  /// For an input, the help's last words after its unit, or nullptr.
  const char* aside;
};

const Option& OptionOf(Key key);
/// The option named `name` ("wet_bulb"; '-' is taken for '_'), if any.
std::optional<Key> FindKey(std::string_view name);
/// The calculator's help of `key` as a state declares it: an input's label
/// and unit in SI and IP with its aside ("absolute humidity, g per kg of dry
/// carrier (grains per lb of dry carrier with --units ip)"), the substances
/// with their names, the table's help otherwise (format's then takes the
/// formats of its command). A sweepable input's "a number or start:stop:step"
/// is the caller's to add.
std::string HelpOf(Key key);
/// What `key` accepts as a list of words, from its row ("si or ip"), or ""
/// where the table has none (state.h's Accepted says it for every key).
const char* AcceptedWords(Key key);
/// The option `interface` spells `spelled`: the calculator's "-t",
/// "--temperature" or "--wet-bulb"; a web parameter or Python keyword, or
/// for the web the calculator's second spelling without its dashes
/// ("temperature"); a batch column, or an input's JSON key ("t_C"). Where
/// two rows share a spelling (Python's t of a state and of a step's target)
/// the first: a state's input.
std::optional<Key> FindKey(std::string_view spelled, Interface interface);
/// How `interface` spells `key`: "--wet-bulb", "wet_bulb"; the key's name
/// where that interface has no spelling of its own.
const char* Spelling(Key key, Interface interface);

/// How many keys are inputs: the table's first, t, p and the humidity inputs.
inline constexpr int kInputKeyCount = humidgas::kConditionCount + humidgas::kInputCount;
/// t, p or a humidity input: a row of inputs.def.
constexpr bool IsInput(Key key) { return static_cast<int>(key) < kInputKeyCount; }
/// A humidity input, of which a state takes one (or two without t).
constexpr bool IsHumidity(Key key) { return key >= Key::kRh && IsInput(key); }
/// The library's humidity input of `key`, which IsHumidity.
constexpr humidgas::Input HumidityInput(Key key) {
  return static_cast<humidgas::Input>(static_cast<int>(key) - static_cast<int>(Key::kRh));
}
constexpr Key KeyOf(humidgas::Input in) {
  return static_cast<Key>(static_cast<int>(in) + static_cast<int>(Key::kRh));
}
/// The row of inputs.def of `key`, which IsInput.
const humidgas::InputInfo& InputRow(Key key);

}  // namespace humidgas::request

#endif  // HUMIDGAS_REQUEST_OPTIONS_H_
