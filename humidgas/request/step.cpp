/*
 * Turns the options asked of a process step into a StepRequest and runs that request through the
 * library. ReadStep settles format and units first, since the numbers after them are read in those
 * units, then the gas, then either mix's streams or one inlet followed by its outlet. Inlet and
 * outlet numbers stay in the request's units until Run, where MakeStream and RunOn convert them; a
 * supply and water_C are converted while they are read. Refusals made while reading carry the key
 * at fault, and the library's std::invalid_argument becomes InputError while running.
 */
#include "humidgas/request/step.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "humidgas/internal/text.h"
#include "humidgas/render/flows.h"
#include "humidgas/request/refusal.h"
#include "humidgas/request/state.h"
#include "humidgas/request/stream.h"

namespace humidgas::request {
namespace {

using humidgas::Step;
using humidgas::StepResult;
using humidgas::Stream;
using render::Accepted;
using render::Dimension;
using render::Echo;
using render::FromShown;
using render::InputError;
using render::Parsed;
using render::ToShown;
using render::TryParseNumber;

// An empty `what` passes the reason on alone; otherwise "heat: inlet" and a reason become "heat:
// inlet: " and that reason. Being noreturn, it can end a catch block in a function that must
// return a value.
[[noreturn]] void Refuse(const std::string& what, const std::invalid_argument& e) {
  throw InputError(what.empty() ? std::string(e.what()) : what + ": " + e.what());
}

// A flow as text, ParseFlow's refusal naming `key`.
humidgas::Flow ReadFlow(std::string_view text, Key key) {
  try {
    return render::ParseFlow(text, Named(key).c_str());
  } catch (const InputError& e) {
    // Rethrown as a Refusal so that callers can ask which key failed; the text stays as ParseFlow
    // wrote it.
    throw Refusal(key, e.what());
  }
}

// Builds one library stream from inputs in the request's units. The flow goes through unconverted
// because it carries its own unit; `name` says which stream failed when the library refuses it.
Stream MakeStream(const humidgas::Gas& gas, const StreamInput& in, Units u,
                  const std::string& name) {
  humidgas::Conditions c;
  c.t = FromShown(Dimension::kTemperature, u, in.t);
  c.p = FromShown(Dimension::kPressureBar, u, in.p);
  c.input = in.humidity;
  // The dimension depends on which humidity input was given, so it comes from that input's Info
  // row instead of being fixed as for t and p.
  c.value = FromShown(Info(in.humidity).unit_type, u, in.value);
  try {
    return Stream::At(gas, c, in.flow);
  } catch (const std::invalid_argument& e) {
    Refuse(name, e);
  }
}

// The step on its inlet streams, the library's refusals as InputError.
StepResult RunOn(const std::vector<Stream>& inlets, const StepRequest& r) {
  const Units u = r.units;
  // Must come before front(), which is undefined on an empty vector. Typed callers reach this
  // point with their own streams, so the check in the other Run does not cover them.
  if (inlets.empty())
    throw InputError(fmt::format("{}: no inlet stream", humidgas::StepName(r.step)));
  const Stream& inlet = inlets.front();
  const auto temperature = [&](double t) { return FromShown(Dimension::kTemperature, u, t); };
  try {
    switch (r.step) {
      case Step::kMix:
        // Mix is the one step that takes the whole vector; the others read the first stream and
        // ignore further ones.
        return humidgas::Mix(inlets);
      case Step::kHeat:
        // A relative humidity is a percentage in either unit system, so the target goes through as
        // it is, while the temperature below needs converting.
        if (r.to_rh) return humidgas::HeatToRelativeHumidity(inlet, r.target);
        return humidgas::Heat(inlet, temperature(r.target));
      case Step::kCool:
        if (r.cool_target) {
          // Of the cool targets, absolute humidity alone changes its unit with the unit system
          // (g/kg or gr/lb); the others are passed on as given.
          const double value = *r.cool_target == humidgas::CoolTarget::kAbsoluteHumidity
                                   ? FromShown(Dimension::kAbsoluteHumidity, u, r.target)
                                   : r.target;
          return humidgas::CoolTo(inlet, *r.cool_target, value);
        }
        // Looked at after cool_target, so a request that sets both runs as a target.
        // ReadCoolOutlet sets at most one of them.
        if (r.leaving_rh) return humidgas::CoolToState(inlet, temperature(r.target), *r.leaving_rh);
        return humidgas::Cool(inlet, temperature(r.target));
      case Step::kHumidify: {
        // ReadOutlet fills the supply for each humidify it accepts, so this catches requests put
        // together by hand.
        if (!r.supply)
          throw Refusal(Key::kSteam, fmt::format("humidify needs {} P or {} T", Named(Key::kSteam),
                                                 Named(Key::kWater)));
        if (r.to_rh) return humidgas::HumidifyToRelativeHumidity(inlet, *r.supply, r.target);
        return humidgas::HumidifyToAbsoluteHumidity(
            inlet, *r.supply, FromShown(Dimension::kAbsoluteHumidity, u, r.target));
      }
      case Step::kSaturate:
        // water_C is already in °C, unlike the target, so converting it here would apply the units
        // twice.
        if (r.to_rh) return humidgas::SaturateToRelativeHumidity(inlet, r.target, r.water_C);
        return humidgas::SaturateToTemperature(inlet, temperature(r.target), r.water_C);
      case Step::kCompress: {
        // compress_to is kept in the request's units and converted here; left empty it tells
        // Compress that no outlet temperature was asked. The efficiency is a fraction and has no
        // unit to convert.
        std::optional<double> to;
        if (r.compress_to) to = temperature(*r.compress_to);
        return humidgas::Compress(inlet, FromShown(Dimension::kPressureBar, u, r.target),
                                  r.efficiency, to);
      }
    }
  } catch (const std::invalid_argument& e) {
    Refuse("", e);
  }
  // Each case above returns or throws, so this is reached only when `step` holds a value that is
  // none of the cases.
  throw InputError("unknown process step");
}

// The targets of cool besides its temperature, each with the input whose
// number it reads (its bound and, for x, its unit).
struct CoolTargetKey {
  Key key;
  humidgas::CoolTarget target;
  Input reads_as;
};
// ReadCoolOutlet and OutletOptions both walk this table, so a row added here is read and listed at
// once. CoolTargetsNamed spells out its own list and has to be extended with it. The order is that
// of the help, and it also decides which key is named when several targets are given.
constexpr CoolTargetKey kCoolTargets[] = {
    {Key::kToX, humidgas::CoolTarget::kAbsoluteHumidity, Input::kX},
    {Key::kToPpmv, humidgas::CoolTarget::kMoleFraction, Input::kPpmv},
    {Key::kToMgNm3, humidgas::CoolTarget::kMassConcentrationNormalDry, Input::kPpmv},
    {Key::kToLel, humidgas::CoolTarget::kLelPercent, Input::kPpmv},
    {Key::kRecovery, humidgas::CoolTarget::kRecoveryPercent, Input::kPpmv},
};

// "--to-x X, --to-ppmv N, --to-mg-Nm3 C, --to-lel L or --recovery R"
std::string CoolTargetsNamed() {
  // Kept in the order of kCoolTargets, with a placeholder letter for each target that the table
  // does not hold.
  return fmt::format("{} X, {} N, {} C, {} L or {} R", Named(Key::kToX), Named(Key::kToPpmv),
                     Named(Key::kToMgNm3), Named(Key::kToLel), Named(Key::kRecovery));
}

// Shared by ParseSteam and CheckSupplyGiven, so that a missing supply and an unreadable one
// describe the accepted forms in the same words.
std::string SteamAccepted() {
  return fmt::format(
      "the steam's absolute pressure, saturated (1bar, 100kPa, 15psia; bar, or "
      "psia with {} ip, without a unit), or its pressure and temperature "
      "(3bar,150: °C, or °F with {} ip)",
      Named(Key::kUnits), Named(Key::kUnits));
}

// The text of `key` as asked: its typed number written out, or its text.
std::string TextOf(const Asked& asked, Key key) {
  // fmt writes a double with "{}" as the shortest text that reads back to the same value, so a
  // typed number can take the same path, bounds and refusals as a text one without losing digits.
  if (const std::optional<double> typed = asked.number(key)) return fmt::format("{}", *typed);
  return asked.text(key);
}

// The number of `key`, read with the bound and units of `in`; a bare number
// (read as ppmv, a target's) is accepted from 0 up.
double NumberOf(const Asked& asked, Key key, const InputInfo& in, Units u) {
  // The result is still in `u`; callers that store library units apply FromShown to it themselves.
  const Parsed parsed = TryParseNumber(TextOf(asked, key), in, u);
  if (!parsed.ok()) {
    // The kPpmv row also serves plain numbers such as a recovery or an efficiency, for which a
    // text about ppmv would mislead. So -1 for --to-ppmv gives "--to-ppmv: -1 is below 0; give a
    // number from 0 up".
    const bool plain = in.input == Input::kPpmv;
    throw Refusal(key, fmt::format("{}: {}; give {}", Named(key), parsed.problem,
                                   plain ? std::string("a number from 0 up") : Accepted(in, u)));
  }
  return parsed.value;
}

// "1bar", "3bar,150", "15psia": the steam's pressure in bar and temperature in °C.
humidgas::Supply ParseSteam(const std::string& text, Units u) {
  // Always throws. The code below relies on that: after a call to it, the value of a failed parse
  // is not reached.
  const auto refuse = [&](const std::string& problem) {
    throw Refusal(Key::kSteam, fmt::format("{}: \"{}\" {}; give {}", Named(Key::kSteam), Echo(text),
                                           problem, SteamAccepted()));
  };
  const auto comma = text.find(',');
  // Without a comma, find gives npos and substr then takes the whole text, so "1bar" and
  // "3bar,150" both leave just the pressure here.
  std::string p_text = text.substr(0, comma);
  // The factor for a number without a unit: 1 in bar, about 0.0689 with ip units, where it means
  // psia. Converting 1 gives the factor because absolute pressures differ by scale alone. A
  // recognised suffix replaces it below.
  double to_bar = FromShown(Dimension::kPressureBar, u, 1);
  const struct {
    const char* unit;
    double to_bar;
  } kUnits[] = {{"kpa", 0.01},
                {"bar", 1},
                {"psia", FromShown(Dimension::kPressureBar, Units{render::UnitSystem::kIp}, 1)}};
  const std::string lower = humidgas::internal::Lower(p_text);
  // No unit here is the ending of another, so the order of the rows does not matter. "100kPa"
  // leaves "100" and 0.01, which makes 1 bar.
  for (const auto& k : kUnits) {
    const std::string unit = k.unit;
    // Strictly longer, so a bare "bar" is not cut down to an empty number but goes whole to the
    // number parser.
    if (lower.size() > unit.size() &&
        lower.compare(lower.size() - unit.size(), unit.size(), unit) == 0) {
      // Cuts the original text at a place found in the lowered one, which holds as long as Lower
      // keeps the length.
      p_text = p_text.substr(0, p_text.size() - unit.size());
      to_bar = k.to_bar;
      break;
    }
  }
  // Read without `u`, since the scale is already settled in to_bar. The row of kP still applies
  // its bound, that a pressure is above 0.
  const Parsed p = TryParseNumber(p_text, InputRow(Key::kP));
  if (!p.ok()) refuse(fmt::format("has no valid pressure ({})", p.problem));
  std::optional<double> t;
  if (comma != std::string::npos) {
    const Parsed parsed = TryParseNumber(text.substr(comma + 1), InputRow(Key::kT), u);
    if (!parsed.ok()) refuse(fmt::format("has no valid temperature ({})", parsed.problem));
    // Supply takes °C, so with ip units "45psia,302" stores 150.
    t = FromShown(Dimension::kTemperature, u, parsed.value);
  }
  return humidgas::Supply::Vapour(p.value * to_bar, t);
}

// Refuses a humidifier's supply given twice or not at all.
void CheckSupplyGiven(const Asked& asked) {
  const bool steam = asked.has(Key::kSteam), water = asked.has(Key::kWater);
  // Equal flags mean both supplies or neither, and one message serves both cases.
  if (steam == water)
    throw Refusal(
        Key::kSteam,
        fmt::format("humidify takes one supply: {} P (or P,T) or {} T; {} takes {}",
                    Named(Key::kSteam), Named(Key::kWater), Named(Key::kSteam), SteamAccepted()));
  // Exactly one supply is given from here on, so no steam means water, which has no use for a
  // steam temperature.
  if (asked.has(Key::kSteamT) && !steam)
    throw Refusal(Key::kSteamT,
                  fmt::format("{} is the temperature of a steam supply; give {} with it, or {} "
                              "alone",
                              Named(Key::kSteamT), Named(Key::kSteam), Named(Key::kWater)));
}

// A humidifier's supply: steam as text "P[,T]" or typed (steam bar, steam_t
// °C), or water at a temperature.
humidgas::Supply ReadSupply(const Asked& asked, Units u) {
  // Expects CheckSupplyGiven to have passed: when water is absent, steam is taken to be there.
  if (asked.has(Key::kWater))
    return humidgas::Supply::Liquid(
        FromShown(Dimension::kTemperature, u, NumberOf(asked, Key::kWater, InputRow(Key::kT), u)));
  // Steam without a typed number came as text, which may hold its own unit and, after the comma,
  // its temperature. A typed pressure has no room for either, so it is read in `u` and its
  // temperature comes from steam_t.
  if (!asked.number(Key::kSteam)) return ParseSteam(asked.text(Key::kSteam), u);
  std::optional<double> t;
  if (asked.has(Key::kSteamT))
    t = FromShown(Dimension::kTemperature, u, NumberOf(asked, Key::kSteamT, InputRow(Key::kT), u));
  return humidgas::Supply::Vapour(
      FromShown(Dimension::kPressureBar, u, NumberOf(asked, Key::kSteam, InputRow(Key::kP), u)), t);
}

// Accepts a temperature, a temperature with a relative humidity, or a single target from
// kCoolTargets, and settles which before it reads a number.
void ReadCoolOutlet(const Asked& asked, StepRequest& r) {
  const Units u = r.units;
  const bool to = asked.has(Key::kTo), to_rh = asked.has(Key::kToRh);
  const CoolTargetKey* chosen = nullptr;
  int targets = 0;
  for (const CoolTargetKey& c : kCoolTargets) {
    if (!asked.has(c.key)) continue;
    ++targets;
    // With several targets the last row found wins, so to_x and recovery together are refused
    // under recovery.
    chosen = &c;
  }
  if (!to && !to_rh && targets == 0)
    throw Refusal(Key::kTo, fmt::format("cool needs {} T, the outlet temperature, or one "
                                        "target: {}",
                                        Named(Key::kTo), CoolTargetsNamed()));
  // Nothing at all was refused above, so the last condition here means to_rh without to. No target
  // is chosen in that case and the refusal falls on to_rh.
  if (targets > 1 || (targets == 1 && (to || to_rh)) || (!to && targets == 0))
    throw Refusal(
        chosen ? chosen->key : Key::kToRh,
        fmt::format("cool takes one outlet: {} T (a temperature), {} T {} RH (a coil's "
                    "leaving state), or one target: {}",
                    Named(Key::kTo), Named(Key::kTo), Named(Key::kToRh), CoolTargetsNamed()));
  if (chosen) {
    r.cool_target = chosen->target;
    // Stays in the request's units; RunOn converts it if the target is an absolute humidity.
    r.target = NumberOf(asked, chosen->key, Info(chosen->reads_as), u);
    return;
  }
  r.target = NumberOf(asked, Key::kTo, InputRow(Key::kT), u);
  if (to_rh) r.leaving_rh = NumberOf(asked, Key::kToRh, Info(Input::kRh), u);
}

// The inlet of a one-inlet step, defaults as a state's: t, p or the
// altitude, one humidity input and a flow.
StreamInput ReadInlet(const Asked& asked, Units u) {
  // Gives one humidity key even when none was asked, in which case the default value set below
  // stands.
  const Key humidity = ReadHumidities(asked, Humidities::kOne).front();
  StreamInput in;
  const humidgas::Conditions defaults;
  // The defaults are in library units while StreamInput holds the request's, so they are turned
  // round here and back in MakeStream: 20 °C is held as 68 with ip units.
  in.t = ToShown(Dimension::kTemperature, u, defaults.t);
  in.p = ToShown(Dimension::kPressureBar, u, defaults.p);
  in.humidity = HumidityInput(humidity);
  in.value = defaults.value;
  if (asked.has(Key::kT)) in.t = NumberOf(asked, Key::kT, InputRow(Key::kT), u);
  if (asked.has(Key::kP)) in.p = NumberOf(asked, Key::kP, InputRow(Key::kP), u);
  // An altitude stands in for the pressure. ReadAltitude is told whether p was given too, since
  // the two together are refused.
  if (asked.has(Key::kAltitude))
    in.p = ReadAltitude(TextOf(asked, Key::kAltitude), asked.has(Key::kP), u);
  if (asked.has(humidity)) in.value = NumberOf(asked, humidity, Info(in.humidity), u);
  if (asked.has(Key::kFlow)) in.flow = ReadFlow(asked.text(Key::kFlow), Key::kFlow);
  return in;
}

}  // namespace

// ReadOutlet decides what a step accepts and this decides what the help shows, so an option added
// to one belongs in the other.
std::vector<OutletOption> OutletOptions(Step step) {
  // Without a help of its own the option keeps its general one. The texts given below are for
  // options that mean something particular in a step, such as --to for the aftercooler of
  // compress.
  const auto option = [](Key key, const char* type_name, const char* help = nullptr) {
    return OutletOption{key, OptionOf(key).option, type_name, help ? help : OptionOf(key).help};
  };
  switch (step) {
    case Step::kHeat:
      return {option(Key::kTo, "NUMBER"),
              option(Key::kToRh, "NUMBER", "heat until the relative humidity falls to this, %")};
    case Step::kCool: {
      std::vector<OutletOption> out = {
          option(Key::kTo, "NUMBER"),
          option(Key::kToRh, "NUMBER",
                 "with --to: a coil's leaving relative humidity, %, short of saturation; the "
                 "step gives the apparatus dew point and bypass factor that produce it")};
      for (const CoolTargetKey& c : kCoolTargets) out.push_back(option(c.key, "NUMBER"));
      return out;
    }
    case Step::kSaturate:
      return {option(Key::kTo, "NUMBER"), option(Key::kToRh, "NUMBER"),
              option(Key::kWater, "NUMBER",
                     "the liquid taken up is at this temperature, °C (°F with --units ip); "
                     "default: the outlet's")};
    case Step::kCompress:
      return {option(Key::kToP, "NUMBER"), option(Key::kEfficiency, "NUMBER"),
              option(Key::kTo, "NUMBER",
                     "the aftercooler's outlet temperature, °C (°F with --units ip); default: "
                     "the inlet's")};
    case Step::kHumidify:
      return {option(Key::kToRh, "NUMBER"),
              option(Key::kToX, "NUMBER",
                     "outlet absolute humidity, g/kg (gr/lb with --units ip), from the inlet's "
                     "up"),
              option(Key::kSteam, "P[,T]"), option(Key::kWater, "NUMBER")};
    case Step::kMix:
      break;
  }
  return {};
}

// Flow and duty unit add the units they accept to the general help, p and kj replace it, and other
// keys keep it unchanged.
std::string StepOptionHelp(Key key) {
  const std::string help = OptionOf(key).help;
  switch (key) {
    case Key::kFlow:
      return help + render::FlowAccepted() + "; without it results are per kg of dry carrier";
    case Key::kDutyUnit:
      return help + render::DutyUnitsAccepted() +
             " (TR: tons of refrigeration, 12000 Btu/h; default kW, or Btu/h with --units ip)";
    // mix's own: the pressure of streams without p=, and enthalpies only.
    case Key::kP:
      return "total pressure of the streams, bar (psia with --units ip), above 0 (default "
             "1.01325 bar)";
    case Key::kKj:
      return "enthalpies per kg in kJ (SI only)";
    default:
      return help;
  }
}

// Combinations are checked before numbers are read, so "--to abc --to-rh 50" on heat is refused
// for giving two outlets and not for "abc". A refusal over a number can leave the request partly
// filled.
void ReadOutlet(const Asked& asked, StepRequest& r) {
  const Units u = r.units;
  const char* name = humidgas::StepName(r.step);
  const bool to = asked.has(Key::kTo), to_rh = asked.has(Key::kToRh);
  switch (r.step) {
    case Step::kCompress:
      if (!asked.has(Key::kToP))
        throw Refusal(Key::kToP, fmt::format("compress needs {} P, the outlet total pressure",
                                             Named(Key::kToP)));
      r.target = NumberOf(asked, Key::kToP, InputRow(Key::kP), u);
      if (asked.has(Key::kEfficiency))
        r.efficiency = NumberOf(asked, Key::kEfficiency, Info(Input::kPpmv), u);
      if (to) r.compress_to = NumberOf(asked, Key::kTo, InputRow(Key::kT), u);
      return;
    case Step::kHeat:
    case Step::kSaturate:
      // Only heat has a message of its own for no outlet at all; saturate without one falls to the
      // next check, which names to_rh.
      if (r.step == Step::kHeat && !to && !to_rh)
        throw Refusal(Key::kTo, fmt::format("{} needs {} T, the outlet temperature, or {} RH, "
                                            "the outlet relative humidity",
                                            name, Named(Key::kTo), Named(Key::kToRh)));
      // Equal flags mean both or neither, so past this point to_rh alone tells which of the two to
      // read.
      if (to == to_rh)
        throw Refusal(Key::kToRh, fmt::format("{} takes one outlet: {} T (a temperature) or {} "
                                              "RH (a relative humidity)",
                                              name, Named(Key::kTo), Named(Key::kToRh)));
      r.to_rh = to_rh;
      r.target = to_rh ? NumberOf(asked, Key::kToRh, Info(Input::kRh), u)
                       : NumberOf(asked, Key::kTo, InputRow(Key::kT), u);
      // Stored in °C straight away, unlike the target beside it, which stays in the request's
      // units.
      if (r.step == Step::kSaturate && asked.has(Key::kWater))
        r.water_C = FromShown(Dimension::kTemperature, u,
                              NumberOf(asked, Key::kWater, InputRow(Key::kT), u));
      return;
    case Step::kCool:
      ReadCoolOutlet(asked, r);
      return;
    case Step::kHumidify: {
      const bool to_x = asked.has(Key::kToX);
      if (to_rh == to_x)
        throw Refusal(Key::kToX, fmt::format("humidify takes one outlet: {} RH (a relative "
                                             "humidity) or {} X (an absolute humidity)",
                                             Named(Key::kToRh), Named(Key::kToX)));
      // Has to come before ReadSupply, which assumes exactly one supply.
      CheckSupplyGiven(asked);
      r.to_rh = to_rh;
      r.target = to_rh ? NumberOf(asked, Key::kToRh, Info(Input::kRh), u)
                       : NumberOf(asked, Key::kToX, Info(Input::kX), u);
      r.supply = ReadSupply(asked, u);
      return;
    }
    case Step::kMix:
      return;
  }
}

StepRequest ReadStep(Step step, const Asked& asked) {
  StepRequest r;
  r.step = step;
  r.format = ReadFormat(asked, "a process step");
  r.units = ReadUnits(asked);
  if (asked.has(Key::kDutyUnit)) {
    try {
      // Set before the copy of the units is taken below; a copy made earlier would miss the duty
      // unit.
      r.units.duty =
          render::ParseDutyUnit(asked.text(Key::kDutyUnit), Named(Key::kDutyUnit).c_str());
    } catch (const InputError& e) {
      throw Refusal(Key::kDutyUnit, e.what());
    }
  }
  const Units u = r.units;
  r.gas = ReadGas(asked.text_or(Key::kGas, "air"), asked.text_or(Key::kVapour, "water"));
  CheckDatum(u, r.gas);
  r.verbose = asked.has(Key::kVerbose);
  if (step == Step::kMix) {
    // Stays empty when p was not asked, so that ParseStreams can tell a given pressure from the
    // standard one.
    std::optional<double> p;
    if (asked.has(Key::kP)) p = NumberOf(asked, Key::kP, InputRow(Key::kP), u);
    r.inlets = ParseStreams(asked.texts(Key::kStream), u, p);
  } else {
    // The inlet is read first, so its refusals come before the outlet's. ReadOutlet needs the step
    // and units that were set above.
    r.inlets.push_back(ReadInlet(asked, u));
    ReadOutlet(asked, r);
  }
  if (asked.has(Key::kStepChart)) {
    const std::string& path = asked.text(Key::kStepChart);
    if (path.empty() || path == "-")
      throw Refusal(Key::kStepChart,
                    fmt::format("{}: give a file to write the chart to (standard output carries "
                                "the step itself)",
                                Named(Key::kStepChart)));
    r.chart = path;
  }
  return r;
}

StepResult Run(const std::vector<Stream>& inlets, const StepRequest& request) {
  return RunOn(inlets, request);
}

StepResult Run(const humidgas::Gas& gas, const StepRequest& r) {
  // Repeated from RunOn because front() below is called before RunOn gets to check.
  if (r.inlets.empty())
    throw InputError(fmt::format("{}: no inlet stream", humidgas::StepName(r.step)));
  std::vector<Stream> streams;
  if (r.step == Step::kMix) {
    // Streams are numbered from 1 in refusals, in the order they were given.
    for (std::size_t i = 0; i < r.inlets.size(); ++i)
      streams.push_back(
          MakeStream(gas, r.inlets[i], r.units, fmt::format("mix: stream {}", i + 1)));
  } else {
    streams.push_back(MakeStream(gas, r.inlets.front(), r.units,
                                 fmt::format("{}: inlet", humidgas::StepName(r.step))));
  }
  return RunOn(streams, r);
}

StepResult Run(const StepRequest& request) { return Run(request.gas, request); }

namespace {

// A mix's --stream, its refusals saying what a stream is.
StreamText ReadMixStream(std::string_view text, Units u) {
  StreamForm form;
  form.key = Key::kStream;
  form.flow = true;
  // Takes the units by value, so the message can name the temperature and pressure units without
  // depending on this call's parameter.
  form.refusal = [u](std::string_view text, const std::string& problem) {
    return fmt::format(
        "{}: \"{}\" {}; give T,RH,flow=FLOW or T,INPUT=VALUE,flow=FLOW (a dry-bulb "
        "temperature in {}, one humidity input, a flow such as 1000kg/h; optionally p=P in {}), "
        "for example {} 35,rh=40,flow=1000kg/h",
        Named(Key::kStream), Echo(text), problem, render::InputUnit(InputRow(Key::kT), u),
        render::InputUnit(InputRow(Key::kP), u), Named(Key::kStream));
  };
  return ReadStream(text, u, form);
}

// Filled by position, so the order must follow the fields of StreamInput: t, p, humidity, value,
// flow.
StreamInput InputOf(const StreamText& s, double default_p) {
  return {s.t, s.p.value_or(default_p), s.humidity, s.value, s.flow};
}

}  // namespace

StreamInput ParseStream(std::string_view text, Units u, double default_p) {
  return InputOf(ReadMixStream(text, u), default_p);
}

std::vector<StreamInput> ParseStreams(const std::vector<std::string>& texts, Units u,
                                      std::optional<double> p) {
  if (texts.size() < 2)
    throw Refusal(Key::kStream,
                  fmt::format("mix needs two streams or more; give {} T,RH,flow=FLOW for each, "
                              "for example {} 35,40,flow=1000kg/h {} 20,50,flow=2000kg/h",
                              Named(Key::kStream), Named(Key::kStream), Named(Key::kStream)));
  // Kept as StreamText for now, because StreamInput always has a pressure and could no longer show
  // which streams gave their own.
  std::vector<StreamText> read;
  for (const std::string& s : texts) read.push_back(ReadMixStream(s, u));
  // -p is the pressure of the streams without p=: with a p= in every stream
  // it would stand for nothing.
  const auto own_p = [](const StreamText& s) { return s.p.has_value(); };
  // all_of is true for an empty range, but the size check above has already ruled that out.
  if (p && std::all_of(read.begin(), read.end(), own_p))
    throw Refusal(Key::kP, fmt::format("mix: {} gives the pressure of the streams without p=, "
                                       "and every stream gives its own; give {}, or p= in the "
                                       "streams, not both",
                                       Named(Key::kP), Named(Key::kP)));
  // The standard pressure is in bar and the streams are in `u`, so it is converted to about 14.696
  // for psia.
  const double default_p =
      p.value_or(ToShown(Dimension::kPressureBar, u, humidgas::kStandardPressure));
  std::vector<StreamInput> out;
  for (const StreamText& s : read) out.push_back(InputOf(s, default_p));
  return out;
}

}  // namespace humidgas::request
