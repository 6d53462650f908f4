#include "cli/serve_api.h"

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>

#include <fmt/format.h>
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "cli/app.h"
#include "cli/commands.h"

namespace humidgas::cli {
namespace {

using nlohmann::json;

// The process commands, each at /api/process/NAME.
const char* const kProcesses[] = {"heat", "cool", "mix", "saturate", "compress"};

// One option of a command as a query parameter.
struct Param {
  std::vector<std::string> names;  // "t", "temperature"; "wet_bulb"
  std::string argument;            // "--temperature"
  std::string help;
  bool flag = false;
  bool repeatable = false;
};

struct Endpoint {
  std::string command;
  bool json = false;  // the command takes --format json
  std::vector<Param> params;
};

}  // namespace

bool IsServerOnly(const CLI::Option& opt) {
  // Nothing from a request names a file: every option taking one says FILE
  // (or PATH) in its help's value name.
  const std::string type = opt.get_type_name();
  if (type.find("FILE") != std::string::npos || type.find("PATH") != std::string::npos)
    return true;
  for (const std::string& l : opt.get_lnames())
    if (l == "help" || l == "format" || l == "output") return true;
  return false;
}

namespace {

Endpoint Describe(Command& command) {
  CLI::App app;
  CLI::App* sub = app.add_subcommand(command.name(), command.summary());
  command.Define(*sub);
  Endpoint e{command.name(), false, {}};
  for (const CLI::Option* opt : sub->get_options()) {
    for (const std::string& l : opt->get_lnames())
      if (l == "format") e.json = true;
    if (IsServerOnly(*opt)) continue;
    Param p;
    for (const std::string& s : opt->get_snames()) p.names.push_back(s);
    for (std::string l : opt->get_lnames()) {
      std::replace(l.begin(), l.end(), '-', '_');
      p.names.push_back(l);
    }
    p.argument = opt->get_lnames().empty() ? "-" + opt->get_snames().front()
                                           : "--" + opt->get_lnames().front();
    p.help = opt->get_description();
    p.flag = opt->get_items_expected_max() == 0;
    p.repeatable = opt->get_multi_option_policy() == CLI::MultiOptionPolicy::TakeAll;
    e.params.push_back(std::move(p));
  }
  return e;
}

// The endpoints by path, built once from the calculator's commands.
const std::map<std::string, Endpoint, std::less<>>& Endpoints() {
  static const auto* endpoints = [] {
    auto* map = new std::map<std::string, Endpoint, std::less<>>;
    for (const auto& c : MakeCommands()) {
      const std::string name = c->name();
      std::string path;
      if (name == "state" || name == "chart" || name == "list") path = "/api/" + name;
      for (const char* p : kProcesses)
        if (name == p) path = "/api/process/" + name;
      if (!path.empty()) map->emplace(path, Describe(*c));
    }
    return map;
  }();
  return *endpoints;
}

std::string Names(const Endpoint& e) {
  std::vector<std::string> names;
  for (const Param& p : e.params) names.push_back(fmt::format("{}", fmt::join(p.names, "|")));
  return names.empty() ? "none" : fmt::format("{}", fmt::join(names, ", "));
}

std::string Paths() {
  std::vector<std::string> paths;
  for (const auto& [path, e] : Endpoints()) paths.push_back(path);
  paths.push_back("/api/options");
  return fmt::format("{}", fmt::join(paths, ", "));
}

ApiReply Refuse(int status, std::string_view message) { return {status, "application/json", ErrorJson(message)}; }

// What a switch's value says: on, off, or neither.
int SwitchValue(std::string_view v) {
  for (const char* on : {"", "1", "true", "on", "yes"})
    if (v == on) return 1;
  for (const char* off : {"0", "false", "off", "no"})
    if (v == off) return 0;
  return -1;
}

ApiReply Options() {
  json out = json::object();
  for (const auto& [path, e] : Endpoints()) {
    json params = json::array();
    for (const Param& p : e.params)
      params.push_back({{"name", p.names.back()}, {"names", p.names}, {"help", p.help},
                        {"switch", p.flag}, {"repeatable", p.repeatable}});
    out[path] = {{"command", e.command}, {"parameters", params}};
  }
  // The inputs of a state in their order, with their units in each system,
  // for the page's labels and its choice of humidity input.
  json inputs = json::array();
  for (int i = 0; i < kInputCount; ++i) {
    const auto in = static_cast<Input>(i);
    const InputInfo& info = Info(in);
    inputs.push_back({{"name", info.name},
                      {"label", info.label},
                      {"humidity", IsHumidity(in)},
                      {"units", {{"si", InputUnit(in, {})},
                                 {"ip", InputUnit(in, {UnitSystem::kIp, false})}}}});
  }
  out["inputs"] = std::move(inputs);
  return {200, "application/json", out.dump(2, ' ', false, json::error_handler_t::replace) + "\n"};
}

ApiReply RunEndpoint(std::string_view path, const Endpoint& e, const QueryParams& params) {
  std::vector<std::string> args{"humidgas", e.command};
  for (const auto& [name, value] : params) {
    const auto p = std::find_if(e.params.begin(), e.params.end(), [&](const Param& q) {
      return std::find(q.names.begin(), q.names.end(), name) != q.names.end();
    });
    if (p == e.params.end())
      return Refuse(400, fmt::format("unknown parameter \"{}\" for {}; accepted: {}", Echo(name),
                                     path, Names(e)));
    if (p->flag) {
      const int on = SwitchValue(value);
      if (on < 0)
        return Refuse(400, fmt::format("{}: \"{}\" is not a switch value; give {}=1 (or "
                                       "true, on, yes, or no value) or {}=0 (false, off, no)",
                                       name, Echo(value), name, name));
      if (on) args.push_back(p->argument);
      continue;
    }
    args.push_back(p->argument + "=" + value);  // one argument: a value is never an option
  }
  if (e.json) args.push_back("--format=json");
  std::ostringstream out, err;
  const int status = Run(args, out, err);
  if (status == 0)
    return {200, e.command == "chart" ? "image/svg+xml" : "application/json", out.str()};
  std::string message = err.str();
  if (message.rfind("humidgas: ", 0) == 0) message.erase(0, 10);
  while (!message.empty() && message.back() == '\n') message.pop_back();
  return Refuse(status == 2 ? 400 : 500, message);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
               HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

QueryParams ParseQuery(std::string_view target) {
  QueryParams params;
  const auto q = target.find('?');
  if (q == std::string_view::npos) return params;
  std::string_view rest = target.substr(q + 1);
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string_view piece = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    if (piece.empty()) continue;
    const auto eq = piece.find('=');
    params.emplace_back(Decode(piece.substr(0, eq)),
                        eq == std::string_view::npos ? std::string() : Decode(piece.substr(eq + 1)));
  }
  return params;
}

std::string ErrorJson(std::string_view message) {
  return json{{"error", message}}.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

ApiReply AnswerApi(std::string_view path, const QueryParams& params) {
  if (path == "/api/options") {
    if (!params.empty()) return Refuse(400, "/api/options takes no parameters");
    return Options();
  }
  const auto& endpoints = Endpoints();
  const auto found = endpoints.find(path);
  if (found != endpoints.end()) return RunEndpoint(path, found->second, params);
  if (path.rfind("/api/process/", 0) == 0) {
    std::vector<std::string> have;
    for (const auto& [p, e] : endpoints)
      if (p.rfind("/api/process/", 0) == 0) have.push_back(e.command);
    return Refuse(404, fmt::format("no process \"{}\"; give {}", Echo(path.substr(13)),
                                   have.empty() ? std::string("none (this build has no process commands)")
                                                : fmt::format("{}", fmt::join(have, ", "))));
  }
  return Refuse(404, fmt::format("no such path \"{}\"; the page is /, the API {}", Echo(path),
                                 Paths()));
}

}  // namespace humidgas::cli
