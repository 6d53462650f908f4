#include "cli/inputs.h"

#include <charconv>
#include <cmath>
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

// Any finite decimal number, with an optional sign.
double ParseFinite(std::string_view text, Input in) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  double value = 0;
  const char* end = digits.data() + digits.size();
  const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
  if (digits.empty() || ptr != end || (ec != std::errc() && ec != std::errc::result_out_of_range))
    Refuse(in, fmt::format("\"{}\" is not a number", text));
  if (ec == std::errc::result_out_of_range || !std::isfinite(value))
    Refuse(in, fmt::format("\"{}\" is not a finite number", text));
  return value;
}

}  // namespace

const InputInfo& Info(Input in) { return kInputs[static_cast<int>(in)]; }
const InputInfo* AllInputs() { return kInputs; }

double ParseNumber(std::string_view text, Input in) {
  const double value = ParseFinite(text, in);
  const InputInfo& info = Info(in);
  if (info.lowest_inclusive ? value < info.lowest : value <= info.lowest)
    Refuse(in, fmt::format("{} is {} {}", text, info.lowest_inclusive ? "below" : "not above",
                           info.lowest));
  return value;
}

bool IsSweep(std::string_view text) { return text.find(':') != std::string_view::npos; }

Sweep ParseSweep(std::string_view text, Input in) {
  const InputInfo& info = Info(in);
  const auto first = text.find(':');
  const auto second = first == std::string_view::npos ? first : text.find(':', first + 1);
  if (second == std::string_view::npos || text.find(':', second + 1) != std::string_view::npos)
    throw InputError(
        fmt::format("{}: \"{}\" is not a sweep; give start:stop:step, for example {} {}",
                    info.option, text, info.option, in == Input::kP ? "0.5:2:0.25" : "0:100:10"));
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
  for (std::size_t i = 0; i < count; ++i)
    sweep.points.push_back(Tidy(sweep.start + static_cast<double>(i) * sweep.step));
  return sweep;
}

}  // namespace humidgas::cli
