#include "humidgas/request/step.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "humidgas/internal/text.h"
#include "humidgas/request/stream.h"

namespace humidgas::request {
namespace {

using humidgas::Step;
using humidgas::StepResult;
using humidgas::Stream;
using render::Accepted;
using render::Dimension;
using render::Echo;
using render::FromApi;
using render::Info;
using render::FromShown;
using render::InputError;
using render::Parsed;
using render::ToApi;
using render::ToShown;
using render::TryParseNumber;

[[noreturn]] void Refuse(const std::string& what, const std::invalid_argument& e) {
  throw InputError(what.empty() ? std::string(e.what()) : what + ": " + e.what());
}

Stream MakeStream(const humidgas::Gas& gas, const StreamInput& in, Units u,
                  const std::string& name) {
  humidgas::Conditions c;
  c.t = FromShown(Dimension::kTemperature, u, in.t);
  c.p = FromShown(Dimension::kPressureBar, u, in.p);
  c.input = ToApi(in.humidity);
  c.value = FromShown(Info(in.humidity).dimension, u, in.value);
  try {
    return Stream::At(gas, c, in.flow);
  } catch (const std::invalid_argument& e) {
    Refuse(name, e);
  }
}

// The step itself, the library's refusals as InputError.
StepResult RunStep(const humidgas::Gas& gas, const StepRequest& r) {
  const Units u = r.units;
  if (r.inlets.empty()) throw InputError(fmt::format("{}: no inlet stream", humidgas::StepName(r.step)));
  try {
    switch (r.step) {
      case Step::kMix: {
        std::vector<Stream> streams;
        for (std::size_t i = 0; i < r.inlets.size(); ++i)
          streams.push_back(MakeStream(gas, r.inlets[i], u, fmt::format("mix: stream {}", i + 1)));
        return humidgas::Mix(streams);
      }
      case Step::kHeat:
      case Step::kCool:
      case Step::kSaturate:
      case Step::kCompress:
      case Step::kHumidify:
        break;
    }
    const Stream inlet =
        MakeStream(gas, r.inlets.front(), u, fmt::format("{}: inlet", humidgas::StepName(r.step)));
    switch (r.step) {
      case Step::kHeat:
        if (r.to_rh) return humidgas::HeatToRelativeHumidity(inlet, r.target);
        return humidgas::Heat(inlet, FromShown(Dimension::kTemperature, u, r.target));
      case Step::kCool:
        if (r.cool_target) {
          const double value = *r.cool_target == humidgas::CoolTarget::kAbsoluteHumidity
                                   ? FromShown(Dimension::kAbsoluteHumidity, u, r.target)
                                   : r.target;
          return humidgas::CoolTo(inlet, *r.cool_target, value);
        }
        if (r.leaving_rh)
          return humidgas::CoolToState(inlet, FromShown(Dimension::kTemperature, u, r.target),
                                       *r.leaving_rh);
        return humidgas::Cool(inlet, FromShown(Dimension::kTemperature, u, r.target));
      case Step::kHumidify: {
        if (!r.supply) throw InputError("humidify needs --steam P or --water T");
        if (r.to_rh) return humidgas::HumidifyToRelativeHumidity(inlet, *r.supply, r.target);
        return humidgas::HumidifyToAbsoluteHumidity(
            inlet, *r.supply, FromShown(Dimension::kAbsoluteHumidity, u, r.target));
      }
      case Step::kSaturate:
        if (r.to_rh) return humidgas::SaturateToRelativeHumidity(inlet, r.target, r.water_C);
        return humidgas::SaturateToTemperature(
            inlet, FromShown(Dimension::kTemperature, u, r.target), r.water_C);
      case Step::kCompress: {
        std::optional<double> to;
        if (r.compress_to) to = FromShown(Dimension::kTemperature, u, *r.compress_to);
        return humidgas::Compress(inlet, FromShown(Dimension::kPressureBar, u, r.target),
                                  r.efficiency, to);
      }
      case Step::kMix:
        break;
    }
  } catch (const std::invalid_argument& e) {
    Refuse("", e);
  }
  throw InputError("unknown process step");
}

constexpr char kTo[] = "--to";
constexpr char kToRh[] = "--to-rh";
constexpr char kToX[] = "--to-x";
constexpr char kSteam[] = "--steam";
constexpr char kWater[] = "--water";
constexpr char kEfficiency[] = "--efficiency";

// The targets of cool besides its temperature, each with the input whose
// number it reads (its bound and, for x, its unit).
struct CoolTargetOption {
  const char* option;
  humidgas::CoolTarget target;
  Input reads_as;
  const char* help;
};
const CoolTargetOption kCoolTargets[] = {
    {kToX, humidgas::CoolTarget::kAbsoluteHumidity, Input::kX,
     "cool until the outlet holds at most this absolute humidity, g/kg (gr/lb with --units ip)"},
    {"--to-ppmv", humidgas::CoolTarget::kMoleFraction, Input::kPpmv,
     "cool until the outlet's vapour mole fraction is at most this, ppmv"},
    {"--to-mg-Nm3", humidgas::CoolTarget::kMassConcentrationNormalDry, Input::kPpmv,
     "cool until the outlet holds at most this vapour per normal m³ of dry carrier (0 °C, "
     "1.01325 bar), mg/Nm³"},
    {"--to-lel", humidgas::CoolTarget::kLelPercent, Input::kPpmv,
     "cool until the outlet's vapour is at most this share of its lower explosive limit, % LEL"},
    {"--recovery", humidgas::CoolTarget::kRecoveryPercent, Input::kPpmv,
     "cool until at least this % of the inlet's vapour has condensed, from 0 to below 100"},
};

constexpr const char* kSteamAccepted =
    "the steam's absolute pressure, saturated (1bar, 100kPa, 15psia; bar, or psia with --units "
    "ip, without a unit), or its pressure and temperature (3bar,150: °C, or °F with --units ip)";

// "1bar", "3bar,150", "15psia": the steam's pressure in bar and temperature in °C.
humidgas::Supply ParseSteam(const std::string& text, Units u) {
  const auto refuse = [&](const std::string& problem) {
    throw InputError(fmt::format("{}: \"{}\" {}; give {}", kSteam, Echo(text), problem,
                                 kSteamAccepted));
  };
  const auto comma = text.find(',');
  std::string p_text = text.substr(0, comma);
  double to_bar = FromShown(Dimension::kPressureBar, u, 1);
  const struct {
    const char* unit;
    double to_bar;
  } kUnits[] = {{"kpa", 0.01}, {"bar", 1}, {"psia", FromShown(Dimension::kPressureBar, Units{humidgas::render::UnitSystem::kIp}, 1)}};
  const std::string lower = humidgas::internal::Lower(p_text);
  for (const auto& k : kUnits) {
    const std::string unit = k.unit;
    if (lower.size() > unit.size() && lower.compare(lower.size() - unit.size(), unit.size(), unit) == 0) {
      p_text = p_text.substr(0, p_text.size() - unit.size());
      to_bar = k.to_bar;
      break;
    }
  }
  const Parsed p = TryParseNumber(p_text, Input::kP);
  if (!p.ok()) refuse(fmt::format("has no valid pressure ({})", p.problem));
  std::optional<double> t;
  if (comma != std::string::npos) {
    const Parsed parsed = TryParseNumber(text.substr(comma + 1), Input::kT, u);
    if (!parsed.ok()) refuse(fmt::format("has no valid temperature ({})", parsed.problem));
    t = FromShown(Dimension::kTemperature, u, parsed.value);
  }
  return humidgas::Supply::Vapour(p.value * to_bar, t);
}

}  // namespace

std::vector<OutletOption> OutletOptions(Step step) {
  switch (step) {
    case Step::kHeat:
      return {{kTo, "NUMBER", "outlet temperature, °C (°F with --units ip)"},
              {kToRh, "NUMBER", "heat until the relative humidity falls to this, %"}};
    case Step::kCool: {
      std::vector<OutletOption> out = {
          {kTo, "NUMBER", "outlet temperature, °C (°F with --units ip)"},
          {kToRh, "NUMBER",
           "with --to: a coil's leaving relative humidity, %, short of saturation; the step "
           "gives the apparatus dew point and bypass factor that produce it"}};
      for (const CoolTargetOption& c : kCoolTargets) out.push_back({c.option, "NUMBER", c.help});
      return out;
    }
    case Step::kSaturate:
      return {{kTo, "NUMBER", "outlet temperature, °C (°F with --units ip)"},
              {kToRh, "NUMBER", "outlet relative humidity, %, from the inlet's up to 100"},
              {kWater, "NUMBER",
               "the liquid taken up is at this temperature, °C (°F with --units ip); default: "
               "the outlet's"}};
    case Step::kCompress:
      return {{"--to-p", "NUMBER", "outlet total pressure, bar (psia with --units ip), above 0"},
              {kEfficiency, "NUMBER",
               "an adiabatic compressor of this isentropic efficiency, above 0 up to 1: its "
               "discharge temperature and work, then an aftercooler to --to; without it the "
               "compression is isothermal"},
              {kTo, "NUMBER",
               "the aftercooler's outlet temperature, °C (°F with --units ip); default: the "
               "inlet's"}};
    case Step::kHumidify:
      return {{kToRh, "NUMBER", "outlet relative humidity, %, from the inlet's up to 100"},
              {kToX, "NUMBER",
               "outlet absolute humidity, g/kg (gr/lb with --units ip), from the inlet's up"},
              {kSteam, "P[,T]",
               "inject steam (the gas's own vapour) at this absolute pressure, saturated "
               "(1bar), or at a pressure and temperature (3bar,150)"},
              {kWater, "NUMBER", "spray water (the vapour's liquid) at this temperature, °C (°F "
                                 "with --units ip)"}};
    case Step::kMix:
      break;
  }
  return {};
}

void ReadOutlet(const GivenText& given, StepRequest& r) {
  const Units u = r.units;
  const char* name = humidgas::StepName(r.step);
  const auto number = [&](const char* option, Input in) {
    const Parsed parsed = TryParseNumber(*given(option), in, u);
    if (!parsed.ok()) {
      const bool plain = in == Input::kPpmv;  // a target's bare number
      throw InputError(fmt::format("{}: {}; give {}", option, parsed.problem,
                                   plain ? std::string("a number from 0 up") : Accepted(in, u)));
    }
    return parsed.value;
  };
  const bool to = given(kTo) != nullptr, to_rh = given(kToRh) != nullptr;
  switch (r.step) {
    case Step::kCompress:
      if (given("--to-p") == nullptr)
        throw InputError("compress needs --to-p P, the outlet total pressure");
      r.target = number("--to-p", Input::kP);
      if (given(kEfficiency) != nullptr) r.efficiency = number(kEfficiency, Input::kPpmv);
      if (to) r.compress_to = number(kTo, Input::kT);
      return;
    case Step::kHeat:
    case Step::kSaturate:
      if (r.step == Step::kHeat && !to && !to_rh)
        throw InputError(fmt::format("{} needs --to T, the outlet temperature, or --to-rh RH, "
                                     "the outlet relative humidity",
                                     name));
      if (to == to_rh)
        throw InputError(fmt::format("{} takes one outlet: --to T (a temperature) or --to-rh RH "
                                     "(a relative humidity)",
                                     name));
      r.to_rh = to_rh;
      r.target = to_rh ? number(kToRh, Input::kRh) : number(kTo, Input::kT);
      if (r.step == Step::kSaturate && given(kWater) != nullptr)
        r.water_C = FromShown(Dimension::kTemperature, u, number(kWater, Input::kT));
      return;
    case Step::kCool: {
      const CoolTargetOption* chosen = nullptr;
      int targets = 0;
      for (const CoolTargetOption& c : kCoolTargets) {
        if (given(c.option) == nullptr) continue;
        ++targets;
        chosen = &c;
      }
      if (!to && !to_rh && targets == 0)
        throw InputError(
            "cool needs --to T, the outlet temperature, or one target: --to-x X, --to-ppmv N, "
            "--to-mg-Nm3 C, --to-lel L or --recovery R");
      if (targets > 1 || (targets == 1 && (to || to_rh)) || (!to && targets == 0))
        throw InputError(
            "cool takes one outlet: --to T (a temperature), --to T --to-rh RH (a coil's leaving "
            "state), or one target: --to-x X, --to-ppmv N, --to-mg-Nm3 C, --to-lel L or "
            "--recovery R");
      if (chosen) {
        r.cool_target = chosen->target;
        r.target = number(chosen->option, chosen->reads_as);
        return;
      }
      r.target = number(kTo, Input::kT);
      if (to_rh) r.leaving_rh = number(kToRh, Input::kRh);
      return;
    }
    case Step::kHumidify: {
      const bool to_x = given(kToX) != nullptr;
      if (to_rh == to_x)
        throw InputError("humidify takes one outlet: --to-rh RH (a relative humidity) or --to-x "
                         "X (an absolute humidity)");
      const bool steam = given(kSteam) != nullptr, water = given(kWater) != nullptr;
      if (steam == water)
        throw InputError(fmt::format("humidify takes one supply: --steam P (or P,T) or --water T; "
                                     "--steam takes {}",
                                     kSteamAccepted));
      r.to_rh = to_rh;
      r.target = to_rh ? number(kToRh, Input::kRh) : number(kToX, Input::kX);
      r.supply = steam ? ParseSteam(*given(kSteam), u)
                       : humidgas::Supply::Liquid(
                             FromShown(Dimension::kTemperature, u, number(kWater, Input::kT)));
      return;
    }
    case Step::kMix:
      return;
  }
}

StepResult Run(const humidgas::Gas& gas, const StepRequest& request) {
  return RunStep(gas, request);
}

StreamInput ParseStream(std::string_view text, Units u, double default_p) {
  StreamForm form;
  form.flow_option = "--stream flow";
  form.refusal = [u](std::string_view text, const std::string& problem) {
    return fmt::format(
        "--stream: \"{}\" {}; give T,RH,flow=FLOW or T,INPUT=VALUE,flow=FLOW (a dry-bulb "
        "temperature in {}, one humidity input, a flow such as 1000kg/h; optionally p=P in {}), "
        "for example --stream 35,rh=40,flow=1000kg/h",
        Echo(text), problem, render::InputUnit(Input::kT, u), render::InputUnit(Input::kP, u));
  };
  const StreamText read = ReadStream(text, u, form);
  return {read.t, read.p.value_or(default_p), read.humidity, read.value, read.flow};
}

std::vector<StreamInput> ParseStreams(const std::vector<std::string>& texts, Units u,
                                      std::optional<double> p) {
  if (texts.size() < 2)
    throw InputError(
        "mix needs two streams or more; give --stream T,RH,flow=FLOW for each, for example "
        "--stream 35,40,flow=1000kg/h --stream 20,50,flow=2000kg/h");
  // -p is the pressure of the streams without p=: with a p= in every stream
  // it would stand for nothing.
  if (p && std::all_of(texts.begin(), texts.end(), [&](const std::string& s) {
        return !std::isnan(ParseStream(s, u, std::nan("")).p);
      }))
    throw InputError("mix: -p gives the pressure of the streams without p=, and every stream "
                     "gives its own; give -p, or p= in the streams, not both");
  const double default_p =
      p.value_or(ToShown(Dimension::kPressureBar, u, humidgas::kStandardPressure));
  std::vector<StreamInput> out;
  for (const std::string& s : texts) out.push_back(ParseStream(s, u, default_p));
  return out;
}

}  // namespace humidgas::request
