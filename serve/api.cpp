#include "serve/api.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <initializer_list>
#include <map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "humidgas/chart/chart_render.h"
#include "humidgas/internal/text.h"
#include "humidgas/process/steps.h"
#include "humidgas/render/flows.h"
#include "humidgas/render/internal/factors.h"
#include "humidgas/render/report.h"
#include "humidgas/render/step_report.h"
#include "humidgas/request/asked.h"
#include "humidgas/request/chart.h"
#include "humidgas/request/options.h"
#include "humidgas/request/state.h"
#include "humidgas/request/step.h"

namespace humidgas::serve {
namespace {

using humidgas::Step;
using nlohmann::json;

using render::Dimension;
using render::Units;
using render::UnitSystem;
using request::Key;

constexpr char kJsonType[] = "application/json";

// One parameter of an endpoint: a row of the option table.
struct Param {
  Key key;
  /// In a request: the row's web name, and the calculator's second spelling
  /// ("t", "temperature"; "wet_bulb").
  std::vector<std::string> names;
  /// As the endpoint's command gives it.
  std::string help;
  request::Kind kind() const { return request::OptionOf(key).kind; }
  bool repeatable() const { return kind() == request::Kind::kRepeatable; }
  bool is_switch() const { return kind() == request::Kind::kSwitch; }
  /// As the calculator declares it: "-t,--temperature".
  std::string spelling() const {
    const request::Option& o = request::OptionOf(key);
    return *o.long_option == '\0' ? o.option : std::string(o.option) + "," + o.long_option;
  }
};

// The parameter of the row `key`, with the table's help.
Param Row(Key key) {
  const request::Option& o = request::OptionOf(key);
  Param p{key, {o.web}, request::HelpOf(key)};
  if (*o.long_option != '\0') {
    std::string long_name = std::string(o.long_option).substr(2);
    std::replace(long_name.begin(), long_name.end(), '-', '_');
    p.names.push_back(std::move(long_name));
  }
  return p;
}

// The row `key` as a step takes it, with its own help (mix's -p is the
// streams' pressure).
Param StepOwn(Key key) {
  Param p = Row(key);
  p.help = request::StepOptionHelp(key);
  return p;
}

std::vector<Param> Rows(std::initializer_list<Key> keys) {
  std::vector<Param> params;
  for (Key key : keys) params.push_back(Row(key));
  return params;
}

// gas, vapour, every input of a state (in the table's order), units,
// ip_datum, kj and altitude: the options of state.
std::vector<Param> StateParams() {
  std::vector<Param> params = Rows({Key::kGas, Key::kVapour});
  for (int i = 0; i < request::kKeyCount; ++i)
    if (request::IsInput(static_cast<Key>(i))) params.push_back(Row(static_cast<Key>(i)));
  for (Param& p : Rows({Key::kUnits, Key::kIpDatum, Key::kKj, Key::kAltitude}))
    params.push_back(std::move(p));
  return params;
}

// ---- each endpoint: what was asked, read by the request layer and rendered ----

std::string StateAnswer(const request::Asked& asked) {
  const request::StateRequest state = request::ReadState(asked);
  return render::FormatState(request::Answer(state), render::Format::kJson);
}

std::string ChartAnswer(const request::Asked& asked) {
  return request::DrawChart(request::ReadChart(asked), chart::OutputFormat::kSvg);
}

std::string StepAnswer(Step step, const request::Asked& asked) {
  const request::StepRequest request = request::ReadStep(step, asked);
  return render::ProcessJson(request::Run(request), request.units).dump(2) + "\n";
}

// ---- the endpoints ----

struct Endpoint {
  std::string command;
  const char* content_type = kJsonType;
  std::vector<Param> params;
  std::function<std::string(const request::Asked&)> answer;
};

using EndpointMap = std::map<std::string, Endpoint, std::less<>>;

// The endpoints by path, built once.
const EndpointMap& Endpoints() {
  static const EndpointMap* endpoints = [] {
    auto* map = new EndpointMap;
    (*map)["/api/state"] = {"state", kJsonType, StateParams(), StateAnswer};
    (*map)["/api/list"] = {"list", kJsonType, {}, [](const request::Asked&) {
                             return render::FormatList(render::Format::kJson);
                           }};
    (*map)["/api/ranges"] = {"ranges", kJsonType, {}, [](const request::Asked&) {
                               return render::FormatRanges(render::Format::kJson);
                             }};
    (*map)["/api/chart"] = {"chart", "image/svg+xml",
                            Rows({Key::kGas, Key::kVapour, Key::kChartT, Key::kChartP,
                                  Key::kChartX, Key::kRange, Key::kPoint, Key::kProcess,
                                  Key::kSteps, Key::kMollier, Key::kStyle, Key::kUnits,
                                  Key::kIpDatum}),
                            ChartAnswer};
    for (Step step :
         {Step::kHeat, Step::kCool, Step::kSaturate, Step::kCompress, Step::kHumidify}) {
      std::vector<Param> params = StateParams();
      params.push_back(StepOwn(Key::kFlow));
      params.push_back(StepOwn(Key::kDutyUnit));
      for (const request::OutletOption& o : request::OutletOptions(step)) {
        params.push_back(Row(o.key));
        params.back().help = o.help;
      }
      const std::string name = humidgas::StepName(step);
      (*map)["/api/process/" + name] = {
          name, kJsonType, std::move(params),
          [step](const request::Asked& asked) { return StepAnswer(step, asked); }};
    }
    std::vector<Param> mix = Rows({Key::kGas, Key::kVapour});
    mix.push_back(StepOwn(Key::kP));
    for (Param& p : Rows({Key::kStream, Key::kUnits, Key::kIpDatum})) mix.push_back(std::move(p));
    mix.push_back(StepOwn(Key::kKj));
    mix.push_back(StepOwn(Key::kDutyUnit));
    (*map)["/api/process/mix"] = {
        "mix", kJsonType, std::move(mix),
        [](const request::Asked& asked) { return StepAnswer(Step::kMix, asked); }};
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

Response Refuse(int status, std::string_view message) {
  return {status, kJsonType, ErrorJson(message), {}};
}

// What a switch's value says: on, off, or neither.
int SwitchValue(std::string_view v) {
  for (const char* on : {"", "1", "true", "on", "yes"})
    if (v == on) return 1;
  for (const char* off : {"0", "false", "off", "no"})
    if (v == off) return 0;
  return -1;
}

// How a value of unit type `d` in SI is shown in `u`: shown = si * scale +
// offset (every conversion of the units layer is affine), for the page to
// convert what its form holds when the units change.
json Conversion(Dimension d, Units u) {
  const double offset = render::ToShown(d, u, 0);
  // Over 1000 units, so that the offset's rounding barely shows in the scale.
  return {{"scale", (render::ToShown(d, u, 1000) - offset) / 1000}, {"offset", offset}};
}

const Units kIp{UnitSystem::kIp, false};

// Each endpoint's command and parameters.
json PathsJson(json out) {
  for (const auto& [path, e] : Endpoints()) {
    json params = json::array();
    for (const Param& p : e.params)
      params.push_back({{"name", p.names.back()},
                        {"names", p.names},
                        {"option", p.spelling()},
                        {"help", p.help},
                        {"switch", p.is_switch()},
                        {"repeatable", p.repeatable()}});
    out[path] = {{"command", e.command}, {"parameters", params}};
  }
  return out;
}

// The inputs of a state in their order, with their units in each system,
// for the page's labels and its choice of humidity input.
json InputsJson() {
  json inputs = json::array();
  for (int i = 0; i < request::kInputKeyCount; ++i) {
    const humidgas::InputInfo& info = request::InputRow(static_cast<request::Key>(i));
    const Units ashrae{UnitSystem::kIp, false, render::IpDatum::kAshrae};
    inputs.push_back(
        {{"name", info.name},
         {"label", info.label},
         {"humidity", info.input.has_value()},
         {"units", {{"si", render::InputUnit(info, {})}, {"ip", render::InputUnit(info, kIp)}}},
         {"keys", {render::InputKey(info, {}), render::InputKey(info, kIp)}},
         {"to_ip",
          {{"library", Conversion(info.unit_type, kIp)},
           {"ashrae", Conversion(info.unit_type, ashrae)}}}});
  }
  return inputs;
}

// The label of every key a state's JSON can hold, in each unit system.
json QuantitiesJson() {
  json quantities = json::array();
  const Units si_kj{UnitSystem::kSi, true};
  const auto add = [&](const humidgas::QuantityInfo& info) {
    const Dimension d = info.unit_type;
    quantities.push_back(
        {{"label", info.label},
         {"keys", {render::UnitKey(info.key, d, {}), render::UnitKey(info.key, d, si_kj),
                   render::UnitKey(info.key, d, kIp)}},
         {"units", {render::UnitText(d, {}, info.unit), render::UnitText(d, si_kj, info.unit),
                    render::UnitText(d, kIp, info.unit)}}});
  };
  for (int i = 0; i < humidgas::kQuantityCount; ++i)
    add(humidgas::Info(static_cast<humidgas::Quantity>(i)));
  for (int i = 0; i < humidgas::kVapourQuantityCount; ++i)
    add(humidgas::Info(static_cast<humidgas::VapourQuantity>(i)));
  return quantities;
}

Response Options() {
  json out = PathsJson(json::object());
  out["inputs"] = InputsJson();
  // The altitude the pressure may be given as: m, or ft in IP.
  const json feet = {{"scale", 1 / humidgas::internal::kFoot}, {"offset", 0.0}};
  out["altitude"] = {{"name", "altitude"},
                     {"label", "altitude"},
                     {"humidity", false},
                     {"units", {{"si", "m"}, {"ip", "ft"}}},
                     {"to_ip", {{"library", feet}, {"ashrae", feet}}}};
  out["standard_pressure_bar"] = humidgas::kStandardPressure;
  out["quantities"] = QuantitiesJson();
  out["flow_units"] = render::FlowUnitNames();
  // Every spelling the calculator reads of each, any case, for the page to
  // read a flow in a link as the calculator does.
  out["flow_unit_spellings"] = render::FlowUnitSpellings();
  return {200, kJsonType, out.dump(2, ' ', false, json::error_handler_t::replace) + "\n", {}};
}

// The values of the parameters found, refused as the calculator refuses its
// arguments: an option given twice (unless repeatable), a value left empty.
request::Asked Collect(const std::vector<std::pair<const Param*, const std::string*>>& found) {
  request::Asked asked;
  for (const auto& [p, value] : found) {
    if (!p->repeatable() && asked.has(p->key))
      throw render::InputError(
          fmt::format("{} given more than once; give it once: {}", p->spelling(), p->help));
    if (p->is_switch()) {
      asked.On(p->key);
      continue;
    }
    if (value->empty())
      throw render::InputError(fmt::format("{} needs a value: {}", p->spelling(), p->help));
    asked.Add(p->key, *value);
  }
  return asked;
}

std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

Response Answer(std::string_view path, const Endpoint& e, const QueryParams& params) {
  // Every name and switch first: those are the server's own refusals.
  std::vector<std::pair<const Param*, const std::string*>> found;
  for (const auto& [name, value] : params) {
    const auto p = std::find_if(e.params.begin(), e.params.end(), [&](const Param& q) {
      return std::find(q.names.begin(), q.names.end(), name) != q.names.end();
    });
    if (p == e.params.end())
      return Refuse(400, fmt::format("unknown parameter \"{}\" for {}; accepted: {}",
                                     render::Echo(name), path, Names(e)));
    if (p->is_switch()) {
      const int on = SwitchValue(value);
      if (on < 0)
        return Refuse(400, fmt::format("{}: \"{}\" is not a switch value; give {}=1 (or "
                                       "true, on, yes, or no value) or {}=0 (false, off, no)",
                                       name, render::Echo(value), name, name));
      if (!on) continue;
    }
    found.emplace_back(&*p, &value);
  }
  try {
    return {200, e.content_type, e.answer(Collect(found)), {}};
  } catch (const render::InputError& error) {
    return Refuse(400, render::Echo(error.what()));
  } catch (const std::exception& error) {
    return Refuse(500, "internal error: " + render::Echo(OneLine(error.what())));
  }
}

// A path in a message: at most 80 bytes of it, controls escaped, and < and >
// as %3C and %3E, so that no markup of a request is sent back.
std::string EchoPath(std::string_view path) {
  std::string out;
  for (char c : humidgas::internal::Echo(path, 80)) {
    if (c == '<') out += "%3C";
    else if (c == '>') out += "%3E";
    else out += c;
  }
  return out;
}

}  // namespace

std::string PercentDecoded(std::string_view text, bool plus_is_space) {
  const auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (plus_is_space && text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 &&
               hex(text[i + 2]) >= 0) {
      out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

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
    params.emplace_back(PercentDecoded(piece.substr(0, eq), true), eq == std::string_view::npos
                                                         ? std::string()
                                                         : PercentDecoded(piece.substr(eq + 1), true));
  }
  return params;
}

std::string ErrorJson(std::string_view message) {
  return json{{"error", message}}.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

std::optional<Response> RefuseRepeated(std::string_view path, const QueryParams& params) {
  const EndpointMap& endpoints = Endpoints();
  const auto found = endpoints.find(path);
  if (found == endpoints.end()) return std::nullopt;
  std::vector<const Param*> seen;
  for (const auto& [name, value] : params) {
    for (const Param& p : found->second.params) {
      if (p.repeatable() || std::find(p.names.begin(), p.names.end(), name) == p.names.end())
        continue;
      if (std::find(seen.begin(), seen.end(), &p) != seen.end())
        return Refuse(400, fmt::format("{} given more than once; give it once: {}",
                                       p.spelling(), p.help));
      seen.push_back(&p);
    }
  }
  return std::nullopt;
}

Response AnswerApi(std::string_view path, const QueryParams& params) {
  if (path == "/api/options") {
    if (!params.empty()) return Refuse(400, "/api/options takes no parameters");
    return Options();
  }
  const EndpointMap& endpoints = Endpoints();
  const auto found = endpoints.find(path);
  if (found != endpoints.end()) return Answer(path, found->second, params);
  if (path.rfind("/api/process/", 0) == 0) {
    std::vector<std::string> have;
    for (const auto& [p, e] : endpoints)
      if (p.rfind("/api/process/", 0) == 0) have.push_back(e.command);
    return Refuse(404, fmt::format("no process \"{}\"; give {}", EchoPath(path.substr(13)),
                                   fmt::join(have, ", ")));
  }
  return Refuse(404,
                fmt::format("no such path \"{}\"; the page is /, the API {}", EchoPath(path),
                            Paths()));
}

}  // namespace humidgas::serve
