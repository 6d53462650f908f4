#include "cli/commands.h"

#include <optional>
#include <utility>

#include <fmt/format.h>

#include "cli/state.h"

namespace humidgas::cli {
namespace {

struct OptionHelp {
  const char* names;
  const char* help;
};

// In the order of Input.
const OptionHelp kInputHelp[kInputCount] = {
    {"-t,--temperature", "dry-bulb temperature, °C (default 20)"},
    {"-p,--pressure", "total pressure, bar, above 0 (default 1.01325)"},
    {"--rh", "relative humidity, % (the default humidity input, 50)"},
    {"--x", "absolute humidity, g per kg of dry carrier"},
    {"--dew", "dew point, °C"},
    {"--wet-bulb", "wet-bulb temperature, °C"},
    {"--h", "enthalpy, J per kg of dry carrier"},
};

// The defaults, with `humidity` as the humidity input (its value is given).
Conditions DefaultConditions(Input humidity) {
  Conditions c;
  c.humidity = humidity;
  return c;
}

void Set(Conditions& c, Input in, double value) {
  switch (in) {
    case Input::kT:
      c.t = value;
      break;
    case Input::kP:
      c.p = value;
      break;
    default:
      c.humidity_value = value;
      break;
  }
}

// The inputs that apply: t, p and the chosen humidity input.
std::array<Input, 3> Applicable(Input humidity) { return {Input::kT, Input::kP, humidity}; }

class StateCommand : public Command {
 public:
  const char* name() const override { return "state"; }
  const char* summary() const override {
    return "every quantity for one state (also what a bare humidgas does)";
  }
  void Define(CLI::App& app) override { AddStateOptions(app, options_, false); }
  std::string Run() override {
    const Format format = ParseFormat(options_.format);
    Calculator calc(ResolveSubstance(options_.gas, Role::kCarrier),
                    ResolveSubstance(options_.vapour, Role::kVapour));
    const Input humidity = ChosenHumidity(options_);
    Conditions c = DefaultConditions(humidity);
    for (Input in : Applicable(humidity)) {
      if (!options_.given(in)) continue;
      const std::string& text = options_.text(in);
      if (IsSweep(text))
        throw InputError(
            fmt::format("{}: \"{}\" is a sweep, which only table takes; give one "
                        "number, {}",
                        Info(in).option, text, Info(in).accepted));
      Set(c, in, ParseNumber(text, in));
    }
    Report report = MakeReport(calc);
    report.states.push_back(calc.Compute(c));
    return FormatState(report, format);
  }

 private:
  StateOptions options_;
};

class TableCommand : public Command {
 public:
  const char* name() const override { return "table"; }
  const char* summary() const override {
    return "the same quantities over a sweep of one input given as start:stop:step";
  }
  void Define(CLI::App& app) override {
    AddStateOptions(app, options_, true);
    app.footer(app.get_footer() +
               "\nExactly one input is a sweep start:stop:step, for example -t 0:100:10 or "
               "--rh 100:0:-10; at most 100000 rows.");
  }
  std::string Run() override {
    const Format format = ParseFormat(options_.format);
    Calculator calc(ResolveSubstance(options_.gas, Role::kCarrier),
                    ResolveSubstance(options_.vapour, Role::kVapour));
    const Input humidity = ChosenHumidity(options_);
    Conditions base = DefaultConditions(humidity);
    std::optional<std::pair<Input, Sweep>> sweep;
    for (Input in : Applicable(humidity)) {
      if (!options_.given(in)) continue;
      const std::string& text = options_.text(in);
      if (!IsSweep(text)) {
        Set(base, in, ParseNumber(text, in));
        continue;
      }
      if (sweep)
        throw InputError(
            fmt::format("{} and {} are both sweeps; a table sweeps one input, the "
                        "others take one number",
                        Info(sweep->first).option, Info(in).option));
      sweep.emplace(in, ParseSweep(text, in));
    }
    if (!sweep)
      throw InputError(
          "table needs one input given as start:stop:step, for example -t 0:100:10 "
          "(inputs: -t, -p, --rh, --x, --dew, --wet-bulb, --h)");
    const auto& [swept, range] = *sweep;
    Report report = MakeReport(calc);
    report.states.reserve(range.points.size());
    for (double point : range.points) {
      Conditions c = base;
      Set(c, swept, point);
      report.states.push_back(calc.Compute(c));
    }
    return FormatTable(report, {swept, range.start, range.stop, range.step}, format);
  }

 private:
  StateOptions options_;
};

class ListCommand : public Command {
 public:
  const char* name() const override { return "list"; }
  const char* summary() const override {
    return "the substances with their names, codes, description numbers, molecular weights and "
           "boiling points";
  }
  void Define(CLI::App& app) override { AddFormatOption(app, format_); }
  std::string Run() override { return FormatList(ParseFormat(format_)); }

 private:
  std::string format_ = "text";
};

}  // namespace

std::vector<std::unique_ptr<Command>> MakeCommands() {
  std::vector<std::unique_ptr<Command>> commands;
  commands.push_back(std::make_unique<StateCommand>());
  commands.push_back(std::make_unique<TableCommand>());
  commands.push_back(std::make_unique<ListCommand>());
  return commands;
}

void AddFormatOption(CLI::App& app, std::string& format) {
  app.add_option("--format", format, "output: text (default), json or csv")->type_name("FORMAT");
}

void AddStateOptions(CLI::App& app, StateOptions& options, bool sweepable) {
  app.add_option("--gas", options.gas,
                 "carrier gas, by name or code (default air): " + AcceptedNames(Role::kCarrier))
      ->type_name("NAME");
  app.add_option("--vapour", options.vapour,
                 "vapour, by name or code (default water): " + AcceptedNames(Role::kVapour))
      ->type_name("NAME");
  for (int i = 0; i < kInputCount; ++i) {
    std::string help = kInputHelp[i].help;
    if (sweepable) help += "; a number or start:stop:step";
    options.options[i] = app.add_option(kInputHelp[i].names, options.values[i], help)
                             ->type_name(sweepable ? "NUMBER|SWEEP" : "NUMBER");
  }
  AddFormatOption(app, options.format);
  app.footer(
      "At most one humidity input (--rh, --x, --dew, --wet-bulb, --h) is accepted. Names are "
      "case-insensitive; a mixture code names the same substance.");
}

const Substance& ResolveSubstance(const std::string& text, Role role) {
  if (const Substance* s = FindSubstance(text, role)) return *s;
  const bool carrier = role == Role::kCarrier;
  std::string problem = fmt::format("unknown {} \"{}\"", carrier ? "carrier" : "vapour", text);
  if (FindSubstance(text, carrier ? Role::kVapour : Role::kCarrier))
    problem = fmt::format("\"{}\" is a {}, not a {}", text, carrier ? "vapour" : "carrier",
                          carrier ? "carrier" : "vapour");
  throw InputError(fmt::format("{}: {}; give one of {} (names in any case, or the code)",
                               carrier ? "--gas" : "--vapour", problem, AcceptedNames(role)));
}

Input ChosenHumidity(const StateOptions& options) {
  std::optional<Input> chosen;
  for (int i = 0; i < kInputCount; ++i) {
    const auto in = static_cast<Input>(i);
    if (!IsHumidity(in) || !options.given(in)) continue;
    if (chosen)
      throw InputError(
          fmt::format("{} and {} both given; give at most one humidity input: --rh, "
                      "--x, --dew, --wet-bulb or --h",
                      Info(*chosen).option, Info(in).option));
    chosen = in;
  }
  return chosen.value_or(Input::kRh);
}

}  // namespace humidgas::cli
