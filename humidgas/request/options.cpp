/*
 * Builds a static table with one row per Key and answers lookups on it: by key, by name, or by the
 * spelling of one interface. The rows come from expanding inputs.def and then options.def, the
 * order that also numbers the enum, so a key's number is its index in the table. An empty string
 * in a row means that the interface has no such spelling. The help of an input is put together on
 * request from its row here and the library's row for it.
 */
#include "humidgas/request/options.h"

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "humidgas/api/substances.h"
#include "humidgas/render/inputs.h"
#include "humidgas/render/units.h"

namespace humidgas::request {
namespace {

// What options.def adds to an input's row: its long option and help aside.
struct InputExtra {
  const char* long_option = "";
  const char* aside = nullptr;
};

// An input without a HUMIDGAS_INPUT_OPTION row takes the default, which leaves it with no second
// spelling and no aside.
InputExtra ExtraOf(Key key) {
  switch (key) {
#define HUMIDGAS_INPUT_OPTION(id, long_option, aside) \
  case Key::k##id:                                    \
    return {long_option, aside};
#include "humidgas/request/options.def"
    default:
      return {};
  }
}

// The one name also serves as the web, Python and batch spelling; the calculator's spellings are
// given apart.
Option InputOption(Key key, const char* name, const char* option, const char* label) {
  const InputExtra extra = ExtraOf(key);
  return {key,  name, option, extra.long_option, name, name, name, Kind::kSweepable, label,
          extra.aside};
}

const Option* Table() {
  // Static, so the references OptionOf hands out stay valid between calls.
  static const Option table[kKeyCount] = {
#define HUMIDGAS_CONDITION(id, name, option, key, symbol, type, unit, label, ...) \
  InputOption(Key::k##id, name, option, label),
#define HUMIDGAS_INPUT HUMIDGAS_CONDITION
#include "humidgas/api/inputs.def"
#define HUMIDGAS_OPTION(id, key, option, long_option, web, python, batch, kind, help) \
  {Key::k##id, key, option, long_option, web, python, batch, Kind::k##kind, help, nullptr},
#include "humidgas/request/options.def"
  };
  return table;
}

}  // namespace

const Option& OptionOf(Key key) { return Table()[static_cast<int>(key)]; }

std::optional<Key> FindKey(std::string_view name) {
  std::string wanted(name);
  std::replace(wanted.begin(), wanted.end(), '-', '_');
  for (int i = 0; i < kKeyCount; ++i)
    if (wanted == Table()[i].name) return static_cast<Key>(i);
  return std::nullopt;
}

// Requires IsInput(key): a key that is neither a humidity input nor t is answered with the row of
// p.
const humidgas::InputInfo& InputRow(Key key) {
  if (IsHumidity(key)) return humidgas::Info(HumidityInput(key));
  return humidgas::Info(key == Key::kT ? humidgas::Condition::kT : humidgas::Condition::kP);
}

std::string HelpOf(Key key) {
  const Option& o = OptionOf(key);
  if (key == Key::kGas) return o.help + humidgas::AcceptedNames(humidgas::Role::kCarrier);
  if (key == Key::kVapour) return o.help + humidgas::AcceptedNames(humidgas::Role::kVapour);
  if (!IsInput(key)) return o.help;
  const humidgas::InputInfo& info = InputRow(key);
  const std::string si = render::UnitWords(info.unit_type, {}, info.unit_words);
  const std::string ip =
      render::UnitWords(info.unit_type, {render::UnitSystem::kIp, false}, info.unit_words);
  std::vector<std::string> aside;
  // A unit that reads the same in both systems is named once, without the remark on --units ip.
  if (ip != si) aside.push_back(ip + " with --units ip");
  if (o.aside) aside.push_back(o.aside);
  std::string help = fmt::format("{}, {}", o.help, si);
  if (!aside.empty()) help += fmt::format(" ({})", fmt::join(aside, "; "));
  return help;
}

std::optional<Key> FindKey(std::string_view spelled, Interface interface) {
  for (int i = 0; i < kKeyCount; ++i) {
    const Option& o = Table()[i];
    const char* own = interface == Interface::kCalculator ? o.option
                      : interface == Interface::kWeb      ? o.web
                      : interface == Interface::kPython   ? o.python
                                                          : o.batch;
    // The row's own spelling is tried before the interface's alternative. An empty one is skipped,
    // so an empty `spelled` cannot match a row that the interface does not take.
    if (*own != '\0' && spelled == own) return o.key;
    switch (interface) {
      case Interface::kCalculator:
        if (*o.long_option != '\0' && spelled == o.long_option) return o.key;
        break;
      case Interface::kWeb:
        // Turns "--temperature" into "temperature". The emptiness check must come first, because
        // substr(2) throws on an empty string.
        if (*o.long_option != '\0' && spelled == std::string_view(o.long_option).substr(2))
          return o.key;
        break;
      case Interface::kBatch:
        if (IsInput(o.key) && spelled == InputRow(o.key).key)
          return o.key;
        break;
      case Interface::kPython:
        break;
    }
  }
  return std::nullopt;
}

const char* AcceptedWords(Key key) {
  switch (key) {
#define HUMIDGAS_ACCEPTS(id, accepted) \
  case Key::k##id:                     \
    return accepted;
#include "humidgas/request/options.def"
    default:
      return "";
  }
}

const char* Spelling(Key key, Interface interface) {
  const Option& o = OptionOf(key);
  const char* spelled = o.name;
  switch (interface) {
    case Interface::kCalculator: spelled = o.option; break;
    case Interface::kWeb: spelled = o.web; break;
    case Interface::kPython: spelled = o.python; break;
    case Interface::kBatch: spelled = o.batch; break;
  }
  // Falling back to the name lets a message still name an option that the interface does not take,
  // such as format on the web.
  return *spelled != '\0' ? spelled : o.name;
}

}  // namespace humidgas::request
