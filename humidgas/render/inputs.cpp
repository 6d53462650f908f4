/*
 * Reads numbers given as text, holds them to the range of their input and words the refusals.
 * TryParseNumber reads the text first and then compares the value with the bound from
 * LowestAccepted, in the units given; ParseNumber turns the problem it returns into an InputError.
 * Refuse, through Accepted, takes its bound from the same LowestAccepted, so a message names the
 * limit that was checked. CheckPair refuses in the same way a carrier that cannot carry the
 * vapour.
 */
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

[[noreturn]] void Refuse(const InputInfo& in, Units u, const std::string& problem) {
  throw InputError(fmt::format("{}: {}; give {}", in.option, problem, Accepted(in, u)));
}

// Any finite decimal number, with an optional sign; the problem otherwise.
Parsed ReadFinite(std::string_view text) {
  const internal::NumberRead read = internal::ReadFinite(text);
  // The 0 beside a problem carries no meaning: ok() looks at the problem alone.
  if (!read.ok())
    return {0, internal::NumberProblemText(read.problem, "\"" + Echo(text) + "\"")};
  return {read.value, ""};
}

}  // namespace

std::pair<double, bool> LowestAccepted(const InputInfo& in, Units u) {
  switch (in.lowest) {
    case humidgas::InputBound::kAny:
      return {-std::numeric_limits<double>::infinity(), true};
    case humidgas::InputBound::kAboveZero:
      return {0, false};
    case humidgas::InputBound::kFromZero:
      return {0, true};
    case humidgas::InputBound::kAboveAbsoluteZero:
      // This bound depends on `u`, so it is worked out below the switch: -273.15 in °C, -459.67 in
      // °F.
      break;
  }
  return {AbsoluteZero(u), false};
}

std::string Accepted(const InputInfo& in, Units u) {
  std::string out = fmt::format("{} in {}", in.what, UnitWords(in.unit_type, u, in.unit_words));
  const auto [lowest, inclusive] = LowestAccepted(in, u);
  // Without a bound LowestAccepted gives minus infinity, which must not reach the message.
  if (in.lowest == humidgas::InputBound::kAny) return out;
  return fmt::format("{} {} {}", out, inclusive ? "from" : "above",
                     inclusive ? fmt::format("{} up", lowest) : fmt::format("{}", lowest));
}

std::string HumidityOptions() {
  std::vector<std::string> names;
  for (int i = 0; i < humidgas::kInputCount; ++i)
    names.push_back(Info(static_cast<humidgas::Input>(i)).option);
  // Copied before pop_back, which would leave a reference dangling; at least one input must exist.
  const std::string last = names.back();
  names.pop_back();
  return fmt::format("{} or {}", fmt::join(names, ", "), last);
}

std::string InputKey(const InputInfo& in, Units u) {
  return UnitKey(in.key, in.unit_type, u);
}

std::string InputUnit(const InputInfo& in, Units u) {
  return UnitText(in.unit_type, u, in.unit);
}

Parsed TryParseNumber(std::string_view text, const InputInfo& in, Units u) {
  Parsed parsed = ReadFinite(text);
  if (!parsed.ok()) return parsed;
  const double value = parsed.value;
  // The bound itself can fail: 0 is refused for a pressure ("0 is not above 0") but accepted for a
  // relative humidity.
  if (!Accepts(in, value, u)) {
    const auto [lowest, inclusive] = LowestAccepted(in, u);
    return {0, fmt::format("{} is {} {}", Echo(text), inclusive ? "below" : "not above", lowest)};
  }
  return parsed;
}

double ParseNumber(std::string_view text, const InputInfo& in, Units u) {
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
