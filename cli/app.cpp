#include "cli/app.h"

#include <algorithm>
#include <exception>
#include <memory>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/inputs.h"
#include "cli/substances.h"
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

std::string NeedsValue(const CLI::Option& opt) {
  return fmt::format("{} needs a value: {}", opt.get_name(false, true), opt.get_description());
}

// CLI11 reads "-t -inf" as an option without its value followed by an
// unknown option, and "-t --rh 50" as -t holding "--rh". A value option
// followed by anything that is not itself an option of the command is joined
// to it ("-t-inf", "--rh=-5"), so that every value reaches the command's own
// checks; one followed by another option has no value.
std::vector<std::string> JoinValues(const CLI::App& app, const std::vector<std::string>& args) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const CLI::Option* opt = arg.size() > 1 && arg[0] == '-' ? FindOption(app, arg) : nullptr;
    if (opt && opt->get_items_expected_max() > 0 && i + 1 < args.size()) {
      const std::string& next = args[i + 1];
      if (next.size() > 1 && next[0] == '-' && !IsHelpOrVersion(next)) {
        if (FindOption(app, next.substr(0, next.find('=')))) throw InputError(NeedsValue(*opt));
        out.push_back(arg.rfind("--", 0) == 0 ? arg + "=" + next : arg + next);
        ++i;
        continue;
      }
    }
    out.push_back(arg);
  }
  return out;
}

std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// CLI11's own messages span two lines and do not say what is accepted.
std::string Explain(const CLI::ParseError& e, const CLI::App& command) {
  const std::string what = e.what();
  const auto colon = what.find(": ");
  const CLI::Option* opt =
      colon == std::string::npos ? nullptr : FindOption(command, what.substr(0, colon));
  if (opt && e.get_name() == "ArgumentMismatch") {
    const std::string names = opt->get_name(false, true);
    if (what.find("missing") != std::string::npos) return NeedsValue(*opt);
    return fmt::format("{} given more than once; give it once: {}", names, opt->get_description());
  }
  return fmt::format("{} (see humidgas {} --help)", OneLine(what), command.get_name());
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

int RunOrThrow(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const std::vector<std::unique_ptr<Command>> commands = MakeCommands();
  CLI::App app{fmt::format("humidgas {}: properties of a gas carrying a condensable vapour",
                           HUMIDGAS_VERSION_STRING),
               "humidgas"};
  app.set_version_flag("--version", HUMIDGAS_VERSION_STRING);
  app.require_subcommand(0, 1);
  app.footer(
      fmt::format("Without a command, humidgas runs state. Run humidgas <command> --help "
                  "for a command's options.\nCarriers (--gas), by name in any case or by "
                  "mixture code: {}.\nVapours (--vapour): {}.",
                  AcceptedNames(Role::kCarrier), AcceptedNames(Role::kVapour)));
  std::vector<CLI::App*> subcommands;
  for (const auto& c : commands) {
    CLI::App* sub = app.add_subcommand(c->name(), c->summary());
    c->Define(*sub);
    sub->allow_extras();
    subcommands.push_back(sub);
  }

  std::vector<std::string> rest(args.size() > 1 ? args.begin() + 1 : args.end(), args.end());
  if (rest.empty() || (rest.front().rfind("-", 0) == 0 && !IsHelpOrVersion(rest.front())))
    rest.insert(rest.begin(), commands.front()->name());
  const auto chosen = std::find_if(commands.begin(), commands.end(),
                                   [&](const auto& c) { return rest.front() == c->name(); });
  if (chosen == commands.end() && !IsHelpOrVersion(rest.front()))
    throw InputError(
        fmt::format("unknown command \"{}\"; give {} (humidgas --help describes "
                    "them)",
                    rest.front(), CommandNames(commands)));
  CLI::App* sub = chosen == commands.end() ? &app : subcommands[chosen - commands.begin()];
  if (sub != &app) {
    std::vector<std::string> tail = JoinValues(*sub, {rest.begin() + 1, rest.end()});
    tail.insert(tail.begin(), rest.front());
    rest = std::move(tail);
  }

  std::reverse(rest.begin(), rest.end());  // CLI11 takes the arguments last first
  try {
    app.parse(rest);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e, out, err);  // --help, --version
    throw InputError(Explain(e, *sub));
  }
  if (sub == &app) return 0;
  const std::vector<std::string> extras = sub->remaining();
  if (!extras.empty()) {
    const std::string& first = extras.front();
    const std::string what = first.rfind("-", 0) == 0 && first.size() > 1
                                 ? fmt::format("unknown option \"{}\"", first)
                                 : fmt::format("unexpected argument \"{}\"", first);
    throw InputError(
        fmt::format("{} for {}; accepted: {}", what, sub->get_name(), OptionNames(*sub)));
  }
  out << (*chosen)->Run();
  return 0;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    const int status = RunOrThrow(args, out, err);
    if (!out.flush()) {
      err << "humidgas: cannot write the output\n";
      return 1;
    }
    return status;
  } catch (const InputError& e) {
    err << "humidgas: " << e.what() << '\n';
    return kRefused;
  } catch (const OutputError& e) {
    err << "humidgas: " << OneLine(e.what()) << '\n';
    return 1;
  } catch (const std::exception& e) {
    err << "humidgas: internal error: " << OneLine(e.what()) << '\n';
    return 1;
  }
}

}  // namespace humidgas::cli
