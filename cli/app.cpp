#include "cli/app.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <memory>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/process.h"
#include "cli/serve.h"
#include "humidgas/render/inputs.h"
#include "humidgas/render/report.h"
#include "humidgas/request/refusal.h"
#include "humidgas/api/substances.h"
#include "humidgas/module/version.h"

namespace humidgas::cli {
namespace {

constexpr int kRefused = 2;

bool IsHelpOrVersion(const std::string& arg) {
  return arg == "-h" || arg == "--help" || arg == "--version";
}

const CLI::Option* FindOption(const CLI::App& app, const std::string& name) {
  for (const CLI::Option* opt : app.get_options())
    if (opt->check_name(name)) return opt;
  return nullptr;
}

render::InputError NeedsValue(const CLI::Option& opt) {
  return request::NeedsValue(opt.get_name(false, true), opt.get_description());
}

render::InputError GivenTwice(const CLI::Option& opt) {
  return request::GivenTwice(opt.get_name(false, true), opt.get_description());
}

// The option an argument names: "-t", "--rh=5" and "-t20" name theirs.
const CLI::Option* OptionOf(const CLI::App& app, const std::string& arg) {
  if (arg.size() < 2 || arg[0] != '-' || arg == "--") return nullptr;
  if (arg[1] == '-') return FindOption(app, arg.substr(0, arg.find('=')));
  return FindOption(app, arg.substr(0, 2));
}

bool Repeatable(const CLI::Option& opt) {
  return opt.get_multi_option_policy() == CLI::MultiOptionPolicy::TakeAll;
}

// The arguments of one command, checked before CLI11 sees them, so that each
// problem is known here as a fact rather than read back from a message.
struct Scanned {
  std::vector<std::string> args;   // for CLI11
  std::vector<std::string> stray;  // the arguments after "--", in order
};

// CLI11 reads "-t -inf" as an option without its value followed by an
// unknown option, and "-t --rh 50" as -t holding "--rh". A value option
// followed by anything that is not itself an option of the command is joined
// to it ("-t-inf", "--rh=-5"), so that every value reaches the command's own
// checks; one followed by another option, or by nothing, has no value. An
// option given twice is refused (unless it is repeatable, as --point is),
// and everything after "--" is stray.
Scanned Scan(const CLI::App& app, const std::vector<std::string>& args) {
  Scanned out;
  std::vector<const CLI::Option*> seen;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      out.stray.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    }
    const CLI::Option* opt = OptionOf(app, arg);
    if (!opt) {
      out.args.push_back(arg);
      continue;
    }
    if (!Repeatable(*opt) && !IsHelpOrVersion(arg)) {
      if (std::find(seen.begin(), seen.end(), opt) != seen.end())
        throw GivenTwice(*opt);
      seen.push_back(opt);
    }
    const auto equals = arg.find('=');
    // CLI11 takes "--rh=" as a value missing.
    if (equals + 1 == arg.size() && opt->get_items_expected_max() > 0)
      throw NeedsValue(*opt);
    const bool holds_value = equals != std::string::npos || (arg[1] != '-' && arg.size() > 2);
    if (opt->get_items_expected_max() > 0 && !holds_value) {
      if (i + 1 == args.size()) throw NeedsValue(*opt);
      const std::string& next = args[i + 1];
      if (next.size() > 1 && next[0] == '-' && !IsHelpOrVersion(next)) {
        if (OptionOf(app, next) || next == "--") throw NeedsValue(*opt);
        out.args.push_back(arg.rfind("--", 0) == 0 ? arg + "=" + next : arg + next);
        ++i;
        continue;
      }
    }
    out.args.push_back(arg);
  }
  return out;
}

std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// "--help, --gas, -t/--temperature, ...".
std::string OptionNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* opt : app.get_options()) {
    std::vector<std::string> spellings;
    for (const std::string& s : opt->get_snames()) spellings.push_back("-" + s);
    for (const std::string& l : opt->get_lnames()) spellings.push_back("--" + l);
    names.push_back(fmt::format("{}", fmt::join(spellings, "/")));
  }
  return fmt::format("{}", fmt::join(names, ", "));
}

std::string CommandNames(const std::vector<std::unique_ptr<Command>>& commands) {
  std::vector<std::string> names;
  for (const auto& c : commands) names.push_back(c->name());
  return fmt::format("{}", fmt::join(names, ", "));
}

int RunOrThrow(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
               std::ostream& err) {
  const std::vector<std::unique_ptr<Command>> commands = MakeCommands();
  CLI::App app{fmt::format("humidgas {}: properties of a gas carrying a condensable vapour",
                           HUMIDGAS_VERSION_STRING),
               "humidgas"};
  app.set_version_flag("--version", HUMIDGAS_VERSION_STRING);
  app.require_subcommand(0, 1);
  app.footer([] {
    std::string text = fmt::format(
        "Without a command, humidgas runs state. Run humidgas <command> --help "
        "for a command's options.\nCarriers (--gas), by name in any case or by "
        "mixture code: {}.\nVapours (--vapour): {}.\nUnits: --units si (default) "
        "or ip, for state, table, chart and the process commands.\nhumidgas batch [FILE|-] "
        "computes every row of a CSV file (humidgas batch --help).\n{}",
        AcceptedNames(Role::kCarrier), AcceptedNames(Role::kVapour), RangesPointer());
    // CLI11 ends a footer given as a function with a newline of its own.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  });
  std::vector<std::string> rest(args.size() > 1 ? args.begin() + 1 : args.end(), args.end());
  if (rest.empty() || (rest.front().rfind("-", 0) == 0 && !IsHelpOrVersion(rest.front())))
    rest.insert(rest.begin(), commands.front()->name());
  const auto chosen = std::find_if(commands.begin(), commands.end(),
                                   [&](const auto& c) { return rest.front() == c->name(); });
  if (chosen == commands.end() && !IsHelpOrVersion(rest.front()))
    throw render::InputError(
        fmt::format("unknown command \"{}\"; give {} (humidgas --help describes "
                    "them)",
                    rest.front(), CommandNames(commands)));
  // Only the command that runs gets its options and help: the others are
  // listed by name in the top-level help, and defining them all would cost
  // every run their help texts.
  std::vector<CLI::App*> subcommands;
  for (auto c = commands.begin(); c != commands.end(); ++c) {
    CLI::App* sub = app.add_subcommand((*c)->name(), (*c)->summary());
    if (c == chosen) (*c)->Define(*sub);
    if (!(*c)->Listed()) sub->group("");
    sub->allow_extras();
    subcommands.push_back(sub);
  }
  CLI::App* sub = chosen == commands.end() ? &app : subcommands[chosen - commands.begin()];
  if (sub != &app && (*chosen)->Parse(*sub, {rest.begin() + 1, rest.end()}))
    return (*chosen)->Run(in, out, err);
  std::vector<std::string> stray;
  if (sub != &app) {
    Scanned scanned = Scan(*sub, {rest.begin() + 1, rest.end()});
    scanned.args.insert(scanned.args.begin(), rest.front());
    rest = std::move(scanned.args);
    stray = std::move(scanned.stray);
  }

  std::reverse(rest.begin(), rest.end());  // CLI11 takes the arguments last first
  try {
    app.parse(rest);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e, out, err);  // --help, --version
    // What Scan does not foresee; CLI11's message spans lines.
    throw render::InputError(fmt::format("{} (see humidgas {} --help)", OneLine(e.what()),
                                 sub->get_name()));
  }
  if (sub == &app) return 0;
  const std::vector<std::string> extras = sub->remaining();
  // An unknown option first: the arguments after it may be its values.
  const auto unknown = std::find_if(extras.begin(), extras.end(), [](const std::string& a) {
    return a.size() > 1 && a[0] == '-';
  });
  if (unknown != extras.end())
    throw request::Unknown("option", *unknown, sub->get_name(), OptionNames(*sub));
  stray.insert(stray.begin(), extras.begin(), extras.end());
  if (!stray.empty()) {
    std::vector<std::string> quoted;
    for (const std::string& a : stray) quoted.push_back(fmt::format("\"{}\"", a));
    throw render::InputError(
        fmt::format("unexpected argument{} {} for {}; it takes options only: {}",
                    stray.size() > 1 ? "s" : "", fmt::join(quoted, ", "), sub->get_name(),
                    OptionNames(*sub)));
  }
  return (*chosen)->Run(in, out, err);
}

}  // namespace

std::vector<std::unique_ptr<Command>> MakeCommands() {
  std::vector<std::unique_ptr<Command>> commands;
  AddStateCommands(commands);
  AddProcessCommands(commands);
  commands.push_back(MakeServeCommand());
  commands.push_back(MakeBatchCommand());
  return commands;
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Run(args, std::cin, out, err);
}

int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err) {
  try {
    const int status = RunOrThrow(args, in, out, err);
    // A command that ends with 1 has said why (batch's output not written).
    if (status != 1 && !out.flush()) {
      err << "humidgas: cannot write the output\n";
      return 1;
    }
    return status;
  } catch (const render::InputError& e) {
    err << "humidgas: " << render::Echo(e.what()) << '\n';
    return kRefused;
  } catch (const OutputError& e) {
    err << "humidgas: " << render::Echo(e.what()) << '\n';
    return 1;
  } catch (const std::exception& e) {
    err << "humidgas: internal error: " << render::Echo(OneLine(e.what())) << '\n';
    return 1;
  }
}

}  // namespace humidgas::cli
