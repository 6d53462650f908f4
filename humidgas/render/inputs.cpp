#include "humidgas/render/inputs.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "humidgas/internal/text.h"

namespace humidgas::render {
namespace {

const InputInfo kInputs[kInputCount] = {
#define HUMIDGAS_CONDITION(id, name, option, key, symbol, type, unit, label, what, words, lowest) \
  {Input::k##id, option, key, symbol, unit, Dimension::k##type, what, words, Bound::k##lowest, label, \
   name},
#define HUMIDGAS_INPUT HUMIDGAS_CONDITION
#include "humidgas/api/inputs.def"
};

const InputInfo* Table() { return kInputs; }

[[noreturn]] void Refuse(Input in, Units u, const std::string& problem) {
  throw InputError(fmt::format("{}: {}; give {}", Info(in).option, problem, Accepted(in, u)));
}

// Any finite decimal number, with an optional sign; the problem otherwise.
Parsed ReadFinite(std::string_view text) {
  const internal::NumberRead read = internal::ReadFinite(text);
  if (!read.ok())
    return {0, internal::NumberProblemText(read.problem, "\"" + Echo(text) + "\"")};
  return {read.value, ""};
}

}  // namespace

const InputInfo& Info(Input in) { return Table()[static_cast<int>(in)]; }

std::pair<double, bool> LowestAccepted(Input in, Units u) {
  switch (Info(in).bound) {
    case Bound::kAny:
      return {-std::numeric_limits<double>::infinity(), true};
    case Bound::kAboveZero:
      return {0, false};
    case Bound::kFromZero:
      return {0, true};
    case Bound::kAboveAbsoluteZero:
      break;
  }
  return {AbsoluteZero(u), false};
}

std::string Accepted(Input in, Units u) {
  const InputInfo& info = Info(in);
  std::string out =
      fmt::format("{} in {}", info.what, UnitWords(info.dimension, u, info.si_words));
  const auto [lowest, inclusive] = LowestAccepted(in, u);
  if (info.bound == Bound::kAny) return out;
  return fmt::format("{} {} {}", out, inclusive ? "from" : "above",
                     inclusive ? fmt::format("{} up", lowest) : fmt::format("{}", lowest));
}

std::string HumidityOptions() {
  std::vector<std::string> names;
  for (int i = 0; i < kInputCount; ++i)
    if (IsHumidity(static_cast<Input>(i))) names.push_back(Info(static_cast<Input>(i)).option);
  const std::string last = names.back();
  names.pop_back();
  return fmt::format("{} or {}", fmt::join(names, ", "), last);
}

std::string InputKey(Input in, Units u) {
  return UnitKey(Info(in).key, Info(in).dimension, u);
}

std::string InputUnit(Input in, Units u) {
  return UnitText(Info(in).dimension, u, Info(in).unit);
}

Parsed TryParseNumber(std::string_view text, Input in, Units u) {
  Parsed parsed = ReadFinite(text);
  if (!parsed.ok()) return parsed;
  const double value = parsed.value;
  if (!Accepts(in, value, u)) {
    const auto [lowest, inclusive] = LowestAccepted(in, u);
    return {0, fmt::format("{} is {} {}", Echo(text), inclusive ? "below" : "not above", lowest)};
  }
  return parsed;
}

double ParseNumber(std::string_view text, Input in, Units u) {
  const Parsed parsed = TryParseNumber(text, in, u);
  if (!parsed.ok()) Refuse(in, u, parsed.problem);
  return parsed.value;
}

std::string Echo(std::string_view text) { return internal::Echo(text); }

void CheckPair(const humidgas::Substance& carrier, const humidgas::Substance& vapour) {
  if (humidgas::CanCarry(carrier, vapour)) return;
  std::vector<std::string> able;
  for (const humidgas::Substance& s : humidgas::Substances())
    if (humidgas::CanCarry(s, vapour)) able.push_back(s.name);
  throw InputError(fmt::format(
      "{} carries water only, not {}; use --vapour water, or a carrier that can carry {}: {}",
      carrier.name, vapour.name, vapour.name, fmt::join(able, ", ")));
}

bool IsSweep(std::string_view text) { return text.find(':') != std::string_view::npos; }

}  // namespace humidgas::render
