#include "cli/inputs.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

#include <fmt/format.h>

namespace humidgas::cli {
namespace {

constexpr double kAbsoluteZero = -273.15;  // °C
constexpr double kNoLimit = -std::numeric_limits<double>::infinity();

const InputInfo kInputs[kInputCount] = {
    {Input::kT, "-t", "t_C", "t", "°C", "a dry-bulb temperature in °C above -273.15", kAbsoluteZero,
     false},
    {Input::kP, "-p", "p_bar", "p", "bar", "a total pressure in bar above 0", 0, false},
    {Input::kRh, "--rh", "rh_percent", "rh", "%", "a relative humidity in % from 0 up", 0, true},
    {Input::kX, "--x", "x_g_per_kg", "x", "g/kg",
     "an absolute humidity in g per kg of dry carrier from 0 up", 0, true},
    {Input::kDew, "--dew", "dew_C", "dew point", "°C", "a dew point in °C above -273.15",
     kAbsoluteZero, false},
    {Input::kWetBulb, "--wet-bulb", "wet_bulb_C", "wet bulb", "°C",
     "a wet-bulb temperature in °C above -273.15", kAbsoluteZero, false},
    {Input::kH, "--h", "h_J_per_kg", "h", "J/kg", "an enthalpy in J per kg of dry carrier",
     kNoLimit, true},
};

[[noreturn]] void Refuse(Input in, const std::string& problem) {
  const InputInfo& info = Info(in);
  throw InputError(fmt::format("{}: {}; give {}", info.option, problem, info.accepted));
}

// The sweep's points are start + i * step; printing them would show the
// binary representation error of the step (0.30000000000000004), so each is
// rounded to 15 significant digits, which a double always holds exactly.
double Tidy(double v) {
  char buf[64];
  const auto printed = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  double tidy = v;
  std::from_chars(buf, printed.ptr, tidy);
  return tidy;
}

// Any finite decimal number, with an optional sign; the problem otherwise.
Parsed ReadFinite(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  // from_chars takes a '-' of its own: "+-20" would read as -20.
  const bool signed_twice = text.size() > digits.size() && !digits.empty() &&
                            (digits.front() == '-' || digits.front() == '+');
  double value = 0;
  const char* end = digits.data() + digits.size();
  const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
  if (signed_twice || digits.empty() || ptr != end ||
      (ec != std::errc() && ec != std::errc::result_out_of_range))
    return {0, fmt::format("\"{}\" is not a number", Echo(text))};
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone; strtod tells an overflow (huge)
    // from an underflow (a nonzero number that rounds to 0 or near it).
    const std::string copy(digits);
    const double rounded = std::strtod(copy.c_str(), nullptr);
    if (std::fabs(rounded) < 1)
      return {0, fmt::format("\"{}\" underflows: it is nonzero but smaller than the smallest "
                             "number held (about 4.9e-324)",
                             Echo(text))};
    return {0, fmt::format("\"{}\" is not a finite number", Echo(text))};
  }
  if (!std::isfinite(value)) return {0, fmt::format("\"{}\" is not a finite number", Echo(text))};
  return {value == 0 ? 0.0 : value, ""};  // no -0
}

double ParseFinite(std::string_view text, Input in) {
  const Parsed parsed = ReadFinite(text);
  if (!parsed.ok()) Refuse(in, parsed.problem);
  return parsed.value;
}

}  // namespace

const InputInfo& Info(Input in) { return kInputs[static_cast<int>(in)]; }
const InputInfo* AllInputs() { return kInputs; }

Parsed TryParseNumber(std::string_view text, Input in) {
  Parsed parsed = ReadFinite(text);
  if (!parsed.ok()) return parsed;
  const InputInfo& info = Info(in);
  const double value = parsed.value;
  if (info.lowest_inclusive ? value < info.lowest : value <= info.lowest)
    return {0, fmt::format("{} is {} {}", Echo(text), info.lowest_inclusive ? "below" : "not above",
                           info.lowest)};
  return parsed;
}

double ParseNumber(std::string_view text, Input in) {
  const Parsed parsed = TryParseNumber(text, in);
  if (!parsed.ok()) Refuse(in, parsed.problem);
  return parsed.value;
}

std::string Echo(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\r')
      out += "\\r";
    else if (c < 0x20 || c == 0x7f)
      out += fmt::format("\\x{:02x}", c);
    else
      out += ch;
  }
  return out;
}

bool IsSweep(std::string_view text) { return text.find(':') != std::string_view::npos; }

Sweep ParseSweep(std::string_view text, Input in) {
  const InputInfo& info = Info(in);
  const auto first = text.find(':');
  const auto second = first == std::string_view::npos ? first : text.find(':', first + 1);
  if (second == std::string_view::npos || text.find(':', second + 1) != std::string_view::npos)
    throw InputError(
        fmt::format("{}: \"{}\" is not a sweep; give start:stop:step, for example {} {}",
                    info.option, Echo(text), info.option, in == Input::kP ? "0.5:2:0.25" : "0:100:10"));
  Sweep sweep;
  sweep.start = ParseNumber(text.substr(0, first), in);
  sweep.stop = ParseNumber(text.substr(first + 1, second - first - 1), in);
  // The step is a difference, so it may be negative whatever the input's range.
  sweep.step = ParseFinite(text.substr(second + 1), in);

  if (sweep.step == 0)
    throw InputError(
        fmt::format("{}: the step of {} is 0; give a step that moves from start "
                    "toward stop",
                    info.option, text));
  const double steps = (sweep.stop - sweep.start) / sweep.step;
  if (steps < 0)
    throw InputError(
        fmt::format("{}: the step of {} points away from stop; give a positive "
                    "step when stop is above start, a negative one when below",
                    info.option, text));
  // A last point that falls short of stop only by rounding still counts.
  const double whole = std::floor(steps + 1e-9);
  if (!(whole < static_cast<double>(kMaxSweepPoints)))
    throw InputError(
        fmt::format("{}: {} would give {:.15g} rows, more than {}; give a larger "
                    "step or a shorter range",
                    info.option, text, whole + 1, kMaxSweepPoints));
  const auto count = static_cast<std::size_t>(whole) + 1;
  sweep.points.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    sweep.points.push_back(Tidy(sweep.start + static_cast<double>(i) * sweep.step));
    if (i > 0 && sweep.points[i] == sweep.points[i - 1])
      throw InputError(
          fmt::format("{}: the step of {} does not move the value (at {:.15g} a step of {:g} is "
                      "below the 15 significant digits a number holds); give a larger step",
                      info.option, Echo(text), sweep.points[i], sweep.step));
  }
  return sweep;
}

}  // namespace humidgas::cli
