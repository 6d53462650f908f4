#include "serve/api.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <map>

#include <fmt/format.h>
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "humidgas/render/report.h"
#include "humidgas/chart/chart_render.h"
#include "humidgas/request/chart.h"
#include "humidgas/internal/text.h"
#include "humidgas/process/steps.h"
#include "humidgas/render/flows.h"
#include "humidgas/render/step_report.h"
#include "humidgas/render/internal/factors.h"
#include "humidgas/request/asked.h"
#include "humidgas/request/options.h"
#include "humidgas/request/state.h"
#include "humidgas/request/step.h"

namespace humidgas::serve {
namespace {

using namespace humidgas::render;
using render::Info;
using render::Input;
using render::InputInfo;
using render::kInputCount;

using humidgas::Step;
using nlohmann::json;

// The options of the commands that the endpoints take besides the inputs of
// a state, spelled as the commands spell them; a request's values are kept
// under these, and the commands' messages name them so.
constexpr char kGas[] = "--gas";
constexpr char kVapour[] = "--vapour";
constexpr char kUnits[] = "--units";
constexpr char kIpDatum[] = "--ip-datum";
constexpr char kKj[] = "--kj";
constexpr char kFlow[] = "--flow";
constexpr char kDutyUnit[] = "--duty-unit";
constexpr char kStream[] = "--stream";
constexpr char kRange[] = "--range";
constexpr char kPoint[] = "--point";
constexpr char kProcess[] = "--process";
constexpr char kSteps[] = "--steps";
constexpr char kMollier[] = "--mollier";
constexpr char kStyle[] = "--style";
constexpr char kAltitude[] = "--altitude";

constexpr char kJsonType[] = "application/json";

enum class Kind { kValue, kSwitch, kRepeatable };

// One parameter of an endpoint: an option of its command.
struct Param {
  std::string spelling;            // as the command declares it: "-t,--temperature"
  Kind kind = Kind::kValue;
  std::string key;                 // its first spelling: "-t"
  std::vector<std::string> names;  // in a request: "t", "temperature"; "wet_bulb"
  std::string help;                // the option's help in the command
  std::optional<request::Key> row;  // its row of the option table, if it has one
};

// The parameter of the option spelled `spelling`: each spelling without its
// dashes, and '_' for '-' within it, names it (--wet-bulb is wet_bulb).
Param Option(const std::string& spelling, Kind kind = Kind::kValue) {
  Param p{spelling, kind, {}, {}, {}, {}};
  for (std::size_t start = 0; start <= spelling.size();) {
    const auto comma = std::min(spelling.find(',', start), spelling.size());
    std::string one = spelling.substr(start, comma - start);
    if (p.key.empty()) p.key = one;
    one.erase(0, one.find_first_not_of('-'));
    std::replace(one.begin(), one.end(), '-', '_');
    p.names.push_back(std::move(one));
    start = comma + 1;
  }
  return p;
}

// The parameter of the option table's row `key`: named by its web name and
// by the calculator's second spelling ("temperature" beside "t").
Param Row(request::Key key) {
  const request::Option& o = request::OptionOf(key);
  std::string spelling = o.option;
  if (*o.long_option != '\0') spelling += std::string(",") + o.long_option;
  Param p = Option(spelling, o.kind == request::Kind::kSwitch       ? Kind::kSwitch
                             : o.kind == request::Kind::kRepeatable ? Kind::kRepeatable
                                                                    : Kind::kValue);
  p.names = {o.web};
  if (*o.long_option != '\0') p.names.push_back(Option(o.long_option).names.front());
  p.help = request::HelpOf(key);
  p.row = key;
  return p;
}

// The table's row `key` as a command that describes it in its own way
// takes it (the chart's -t is a range).
Param SpelledAs(request::Key key) {
  Param p = Row(key);
  p.help.clear();
  return p;
}

// t, p and every humidity input, in the table's order.
std::vector<Param> InputParams() {
  std::vector<Param> params;
  for (int i = 0; i < request::kKeyCount; ++i)
    if (request::IsInput(static_cast<request::Key>(i)))
      params.push_back(Row(static_cast<request::Key>(i)));
  return params;
}

// gas, vapour, every input, units, ip_datum and kj: the options of state.
std::vector<Param> StateParams() {
  using request::Key;
  std::vector<Param> params{Row(Key::kGas), Row(Key::kVapour)};
  for (Param& p : InputParams()) params.push_back(std::move(p));
  for (Key key : {Key::kUnits, Key::kIpDatum, Key::kKj}) params.push_back(Row(key));
  return params;
}

// A request's values, each under its parameter's key; a switch that is on
// holds one empty value. Those of the option table's rows are also what the
// request layer reads.
class Given {
 public:
  void Add(const Param& p, std::string value) {
    if (p.row && p.kind == Kind::kSwitch) asked_.On(*p.row);
    else if (p.row) asked_.Add(*p.row, value);
    values_[p.key].push_back(std::move(value));
  }
  const request::Asked& asked() const { return asked_; }
  bool has(std::string_view key) const { return values_.find(key) != values_.end(); }
  /// The value of a key that has one.
  const std::string& text(std::string_view key) const { return values_.find(key)->second.front(); }
  std::string text_or(std::string_view key, const std::string& fallback) const {
    return has(key) ? text(key) : fallback;
  }
  std::vector<std::string> all(std::string_view key) const {
    return has(key) ? values_.find(key)->second : std::vector<std::string>();
  }

 private:
  std::map<std::string, std::vector<std::string>, std::less<>> values_;
  request::Asked asked_;
};

// ---- each endpoint as its command reads its options ----

// As state reads them: t, p (or the altitude) and one humidity input, or
// two humidity inputs without t.
std::string StateAnswer(const Given& g) {
  const request::StateRequest state = request::ReadState(g.asked());
  return FormatState(request::Answer(state), Format::kJson);
}

std::string ChartAnswer(const Given& g) {
  using request::Key;
  request::Asked asked;
  const auto take = [&](const char* param, Key key) {
    if (g.has(param)) asked.Add(key, g.text(param));
  };
  take(kGas, Key::kGas);
  take(kVapour, Key::kVapour);
  take(Info(Input::kT).option, Key::kChartT);
  take(Info(Input::kP).option, Key::kChartP);
  take(Info(Input::kX).option, Key::kChartX);
  take(kRange, Key::kRange);
  for (const std::string& point : g.all(kPoint)) asked.Add(Key::kPoint, point);
  if (g.has(kProcess)) asked.On(Key::kProcess);
  take(kSteps, Key::kSteps);
  if (g.has(kMollier)) asked.On(Key::kMollier);
  take(kStyle, Key::kStyle);
  take(kUnits, Key::kUnits);
  take(kIpDatum, Key::kIpDatum);
  return humidgas::chart::RenderChart(request::ReadChart(asked),
                                      humidgas::chart::OutputFormat::kSvg);
}

// heat, cool, mix, saturate, compress and humidify: the inlets and the
// outlet's target, as the step's command reads them.
std::string StepAnswer(Step step, const Given& g) {
  const request::StepRequest request = request::ReadStep(step, g.asked());
  return render::ProcessJson(request::Run(request), request.units).dump(2) + "\n";
}

// ---- the endpoints ----

struct Endpoint {
  std::string command;
  const char* content_type = kJsonType;
  std::vector<Param> params;
  std::function<std::string(const Given&)> answer;
};

using EndpointMap = std::map<std::string, Endpoint, std::less<>>;

// Each parameter's help is its option's in the command: /api/options shows
// it, and a value given twice or empty is refused quoting it, as the
// calculator does.
void TakeHelp(EndpointMap& endpoints) {
  for (const auto& command : cli::MakeCommands()) {
    CLI::App app;
    CLI::App* sub = app.add_subcommand(command->name(), command->summary());
    bool defined = false;
    for (auto& [path, e] : endpoints) {
      if (e.command != command->name()) continue;
      if (!defined) command->Define(*sub);
      defined = true;
      for (Param& p : e.params)
        if (p.help.empty())
          if (const CLI::Option* option = sub->get_option_no_throw(p.key))
            p.help = option->get_description();
    }
  }
}

// The endpoints by path, built once.
const EndpointMap& Endpoints() {
  static const EndpointMap* endpoints = [] {
    auto* map = new EndpointMap;
    std::vector<Param> state = StateParams();
    state.push_back(Row(request::Key::kAltitude));
    (*map)["/api/state"] = {"state", kJsonType, std::move(state), StateAnswer};
    (*map)["/api/list"] = {
        "list", kJsonType, {}, [](const Given&) { return FormatList(Format::kJson); }};
    (*map)["/api/ranges"] = {
        "ranges", kJsonType, {}, [](const Given&) { return FormatRanges(Format::kJson); }};
    (*map)["/api/chart"] = {
        "chart",
        "image/svg+xml",
        {Row(request::Key::kGas), Row(request::Key::kVapour), SpelledAs(request::Key::kT),
         SpelledAs(request::Key::kP), SpelledAs(request::Key::kX), Option(kRange),
         Option(kPoint, Kind::kRepeatable), Option(kProcess, Kind::kSwitch), Option(kSteps),
         Option(kMollier, Kind::kSwitch), Option(kStyle), Row(request::Key::kUnits), Row(request::Key::kIpDatum)},
        ChartAnswer};
    for (Step step :
         {Step::kHeat, Step::kCool, Step::kSaturate, Step::kCompress, Step::kHumidify}) {
      std::vector<Param> params = StateParams();
      params.push_back(Row(request::Key::kAltitude));
      params.push_back(SpelledAs(request::Key::kFlow));
      params.push_back(SpelledAs(request::Key::kDutyUnit));
      for (const request::OutletOption& o : request::OutletOptions(step)) {
        params.push_back(Row(o.key));
        params.back().help = o.help;
      }
      const std::string name = humidgas::StepName(step);
      (*map)["/api/process/" + name] = {name, kJsonType, std::move(params),
                                        [step](const Given& g) { return StepAnswer(step, g); }};
    }
    (*map)["/api/process/mix"] = {
        "mix",
        kJsonType,
        {Row(request::Key::kGas), Row(request::Key::kVapour), SpelledAs(request::Key::kP),
         Row(request::Key::kStream), Row(request::Key::kUnits), Row(request::Key::kIpDatum),
         SpelledAs(request::Key::kKj), SpelledAs(request::Key::kDutyUnit)},
        [](const Given& g) { return StepAnswer(Step::kMix, g); }};
    TakeHelp(*map);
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
  const double offset = ToShown(d, u, 0);
  // Over 1000 units, so that the offset's rounding barely shows in the scale.
  return {{"scale", (ToShown(d, u, 1000) - offset) / 1000}, {"offset", offset}};
}

Response Options() {
  const Units kIp{UnitSystem::kIp, false};
  json out = json::object();
  for (const auto& [path, e] : Endpoints()) {
    json params = json::array();
    for (const Param& p : e.params)
      params.push_back({{"name", p.names.back()},
                        {"names", p.names},
                        {"option", p.spelling},
                        {"help", p.help},
                        {"switch", p.kind == Kind::kSwitch},
                        {"repeatable", p.kind == Kind::kRepeatable}});
    out[path] = {{"command", e.command}, {"parameters", params}};
  }
  // The inputs of a state in their order, with their units in each system,
  // for the page's labels and its choice of humidity input.
  json inputs = json::array();
  for (int i = 0; i < kInputCount; ++i) {
    const auto in = static_cast<Input>(i);
    const InputInfo& info = Info(in);
    inputs.push_back(
        {{"name", info.name},
         {"label", info.label},
         {"humidity", IsHumidity(in)},
         {"units", {{"si", InputUnit(in, {})}, {"ip", InputUnit(in, kIp)}}},
         {"keys", {InputKey(in, {}), InputKey(in, kIp)}},
         {"to_ip",
          {{"library", Conversion(info.dimension, kIp)},
           {"ashrae", Conversion(info.dimension, {UnitSystem::kIp, false, render::IpDatum::kAshrae})}}}});
  }
  out["inputs"] = std::move(inputs);
  // The altitude the pressure may be given as: m, or ft in IP.
  const json feet = {{"scale", 1 / humidgas::internal::kFoot}, {"offset", 0.0}};
  out["altitude"] = {{"name", "altitude"},
                     {"label", "altitude"},
                     {"humidity", false},
                     {"units", {{"si", "m"}, {"ip", "ft"}}},
                     {"to_ip", {{"library", feet}, {"ashrae", feet}}}};
  out["standard_pressure_bar"] = humidgas::kStandardPressure;
  // The label of every key a state's JSON can hold, in each unit system.
  json quantities = json::array();
  const Units kSiKj{UnitSystem::kSi, true};
  const auto add_quantity = [&](const auto& info) {
    const Dimension d = info.unit_type;
    quantities.push_back({{"label", info.label},
                          {"keys", {UnitKey(info.key, d, {}), UnitKey(info.key, d, kSiKj),
                                    UnitKey(info.key, d, kIp)}},
                          {"units", {UnitText(d, {}, info.unit), UnitText(d, kSiKj, info.unit),
                                     UnitText(d, kIp, info.unit)}}});
  };
  for (int i = 0; i < kQuantityCount; ++i) add_quantity(Info(static_cast<Quantity>(i)));
  for (int i = 0; i < kVapourQuantityCount; ++i) add_quantity(Info(static_cast<VapourQuantity>(i)));
  out["quantities"] = std::move(quantities);
  out["flow_units"] = render::FlowUnitNames();
  // Every spelling the calculator reads of each, any case, for the page to
  // read a flow in a link as the calculator does.
  out["flow_unit_spellings"] = render::FlowUnitSpellings();
  return {200, kJsonType, out.dump(2, ' ', false, json::error_handler_t::replace) + "\n", {}};
}

// The values of the parameters found, refused as the calculator refuses its
// arguments: an option given twice (unless repeatable), a value left empty.
Given Collect(const std::vector<std::pair<const Param*, const std::string*>>& found) {
  Given g;
  for (const auto& [p, value] : found) {
    if (p->kind != Kind::kRepeatable && g.has(p->key))
      throw InputError(
          fmt::format("{} given more than once; give it once: {}", p->spelling, p->help));
    if (p->kind != Kind::kSwitch && value->empty())
      throw InputError(fmt::format("{} needs a value: {}", p->spelling, p->help));
    g.Add(*p, p->kind == Kind::kSwitch ? std::string() : *value);
  }
  return g;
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
      return Refuse(400, fmt::format("unknown parameter \"{}\" for {}; accepted: {}", Echo(name),
                                     path, Names(e)));
    if (p->kind == Kind::kSwitch) {
      const int on = SwitchValue(value);
      if (on < 0)
        return Refuse(400, fmt::format("{}: \"{}\" is not a switch value; give {}=1 (or "
                                       "true, on, yes, or no value) or {}=0 (false, off, no)",
                                       name, Echo(value), name, name));
      if (!on) continue;
    }
    found.emplace_back(&*p, &value);
  }
  try {
    return {200, e.content_type, e.answer(Collect(found)), {}};
  } catch (const InputError& error) {
    return Refuse(400, Echo(error.what()));
  } catch (const std::exception& error) {
    return Refuse(500, "internal error: " + Echo(OneLine(error.what())));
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
    params.emplace_back(Decode(piece.substr(0, eq)), eq == std::string_view::npos
                                                         ? std::string()
                                                         : Decode(piece.substr(eq + 1)));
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
      if (p.kind == Kind::kRepeatable ||
          std::find(p.names.begin(), p.names.end(), name) == p.names.end())
        continue;
      if (std::find(seen.begin(), seen.end(), &p) != seen.end())
        return Refuse(400, fmt::format("{} given more than once; give it once: {}", p.spelling,
                                       p.help));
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
