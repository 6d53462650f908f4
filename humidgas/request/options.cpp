#include "humidgas/request/options.h"

#include <algorithm>
#include <string>

namespace humidgas::request {
namespace {

// What options.def adds to an input's row: its long option and help aside.
struct InputExtra {
  const char* long_option = "";
  const char* aside = nullptr;
};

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

Option InputOption(Key key, const char* name, const char* option, const char* label) {
  const InputExtra extra = ExtraOf(key);
  return {key,  name, option, extra.long_option, name, name, name, Kind::kSweepable, label,
          extra.aside};
}

const Option* Table() {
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
  return *spelled != '\0' ? spelled : o.name;
}

}  // namespace humidgas::request
