/*
 * Turns the option texts of an Asked into a ChartRequest in library units and draws it. ReadChart
 * runs the readers in the order they depend on: units first because the numbers are converted by
 * them, a process before the substances and pressure it can supply, and points before the lines,
 * which are index pairs into them. The readers fill one shared request in turn. A text they cannot
 * use ends in a Refusal carrying the option's key, and DrawChart turns the chart's own ChartError
 * into the same type.
 */
#include "humidgas/request/chart.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "humidgas/internal/text.h"
#include "humidgas/render/inputs.h"
#include "humidgas/render/units.h"
#include "humidgas/request/state.h"
#include "humidgas/request/stream.h"

namespace humidgas::request {
namespace {

using chart::ChartRequest;
using chart::PathKind;
using chart::PointSpec;
using chart::Process;
using chart::ProcessState;
using chart::Range;
using render::Dimension;
using render::Echo;

// The key of what a chart's refusal is about.
Key FaultKey(chart::Fault fault) {
  // kProcess breaks out to the return after the switch, so a value without a case of its own would
  // also be reported against the process file.
  switch (fault) {
    case chart::Fault::kTemperature:
      return Key::kChartT;
    case chart::Fault::kPressure:
      return Key::kChartP;
    case chart::Fault::kHumidity:
      return Key::kChartX;
    case chart::Fault::kPoint:
      return Key::kPoint;
    case chart::Fault::kProcess:
      break;
  }
  return Key::kProcessFile;
}

// A refusal about `key`: "-t: ..." in the calculator.
[[noreturn]] void Refuse(Key key, const std::string& problem) {
  throw Refusal(key, fmt::format("{}: {}", Named(key), problem));
}

// One finite number that `in` accepts in `u`, given for `key`.
double ReadNumber(Key key, std::string_view text, const humidgas::InputInfo& in, Units u) {
  // The number comes back in the units of `u`, not the library's, so callers pass it through
  // FromShown themselves. ReadRange relies on this to compare the ends as they were typed.
  const render::Parsed parsed = render::TryParseNumber(text, in, u);
  if (!parsed.ok())
    Refuse(key, fmt::format("{}; give {}", parsed.problem, render::Accepted(in, u)));
  return parsed.value;
}

// ---- points ----

// "rh, x, dew, wet_bulb, h, ppmv, vol, mg_m3".
std::string PointInputs() {
  // Built from the library's input table, so an input added there appears in the help text without
  // a change here.
  std::vector<std::string> names;
  for (int i = 0; i < humidgas::kInputCount; ++i)
    names.push_back(humidgas::Info(static_cast<humidgas::Input>(i)).name);
  return fmt::format("{}", fmt::join(names, ", "));
}

// A point as the one stream reader reads it, without a flow; a relative
// humidity above saturation cannot be drawn.
PointSpec ReadPoint(std::string_view text, Units u) {
  // The form tells the shared stream reader how to word its refusals. The callback holds `u` by
  // value and is also called below, so a point refused here carries the same help as one refused
  // by the reader.
  StreamForm form;
  form.key = Key::kPoint;
  form.noun = "point";
  form.pressure_label = "pressure";
  form.refusal = [u](std::string_view point, const std::string& problem) {
    return fmt::format(
        "{}: \"{}\" {}; give T,RH (a dry-bulb temperature in {} and a relative humidity from 0 "
        "to 100 %) or T,INPUT=VALUE with a humidity input ({}), either followed by ,p=P for a "
        "state at its own pressure in {}, for example {} 25,50 or {} 30,x=12,p=3",
        Named(Key::kPoint), Echo(point), problem,
        render::InputUnit(humidgas::Info(humidgas::Condition::kT), u), PointInputs(),
        render::InputUnit(humidgas::Info(humidgas::Condition::kP), u), Named(Key::kPoint),
        Named(Key::kPoint));
  };
  const StreamText read = ReadStream(text, u, form);
  // Checked on the percentage as typed; 100 itself passes. The other humidity inputs are not
  // compared with saturation at this point.
  if (read.humidity == Input::kRh && read.value > 100)
    throw Refusal(Key::kPoint, form.refusal(text, "is above saturation"));
  PointSpec p;
  p.text = std::string(text);
  p.t = FromShown(Dimension::kTemperature, u, read.t);
  p.humidity = read.humidity;
  // The unit depends on which humidity input was named, so the dimension comes from that input's
  // row: in IP, x=7 grains per lb becomes 1 g/kg.
  p.value = FromShown(humidgas::Info(read.humidity).unit_type, u, read.value);
  // Without ,p= the point keeps the default 0, which stands for no pressure of its own.
  if (read.p) p.p = FromShown(Dimension::kPressureBar, u, *read.p);
  return p;
}

// The points asked for, then those given as numbers.
void ReadPoints(const Asked& asked, const ChartStates& states, ChartRequest& request) {
  for (const std::string& point : asked.texts(Key::kPoint))
    request.points.push_back(ReadPoint(point, request.units));
  // These numbers are already in °C and g/kg, so they skip the conversion even when the request is
  // in IP. The text is made up in the option's own form, for example "20.5,x=12.5", to give the
  // point a spelling like a typed one.
  for (const auto& [t, x] : states.points) {
    PointSpec p;
    p.t = t;
    p.value = x;
    p.humidity = Input::kX;
    p.text = fmt::format("{},x={}", t, x);
    request.points.push_back(p);
  }
}

// ---- process lines ----

// The library's steps by name, heat to humidify.
std::vector<std::string_view> StepNames() {
  // Counts through the enum up to kHumidify, so a step placed after it would be neither accepted
  // by --steps nor listed in its refusal.
  std::vector<std::string_view> names;
  for (int s = 0; s <= static_cast<int>(humidgas::Step::kHumidify); ++s)
    names.push_back(humidgas::StepName(static_cast<humidgas::Step>(s)));
  return names;
}

// The match is exact, letter case included. "line" and "none" are words of this option and not
// steps of the library, so they are added here.
bool IsStepName(std::string_view kind) {
  const std::vector<std::string_view> steps = StepNames();
  return kind == "line" || kind == "none" ||
         std::find(steps.begin(), steps.end(), kind) != steps.end();
}

// The steps of the lines between the points, comma apart: each line runs as
// its step does; "none" leaves it out, and the lines past the last named run
// straight.
void ReadSteps(std::string_view text, ChartRequest& request) {
  // The surviving links are collected apart because request.links is still indexed by line number
  // while the names are read. Paths run parallel to the new links: paths[i] belongs to links[i],
  // and links beyond the last path have none. With four points and "none,cool", links
  // {0,1},{1,2},{2,3} become {1,2},{2,3} and paths holds the cooling kind alone.
  std::vector<std::pair<std::size_t, std::size_t>> links;
  std::string_view rest = text;
  for (std::size_t line = 0;; ++line) {
    // With no comma left, `comma` is npos and substr takes the whole rest as the last name.
    const auto comma = rest.find(',');
    const std::string_view kind = rest.substr(0, comma);
    // The name is checked before the count, so "heat,boil" on two points complains of "boil" and
    // not of one step too many.
    if (!IsStepName(kind))
      Refuse(Key::kSteps, fmt::format("\"{}\" is not a step; give the step of each line, comma "
                                      "apart: {}, line (straight) or none (no line)",
                                      Echo(kind), fmt::join(StepNames(), ", ")));
    if (line == request.links.size())
      Refuse(Key::kSteps,
             fmt::format("more steps than the {} points have lines between them; give at most {}",
                         request.points.size(), request.links.size()));
    if (kind != "none") {
      links.push_back(request.links[line]);
      request.paths.push_back(chart::PathOfStep(kind));
    }
    // Links after the last name are kept without a path. `line` is below the size here, so the
    // start of the copied range is at most end(), and the range is empty when every line was
    // named.
    if (comma == std::string_view::npos) {
      links.insert(links.end(), request.links.begin() + line + 1, request.links.end());
      break;
    }
    // A trailing comma leaves an empty rest, which the next pass reads as an empty name and
    // refuses: "cool," is not the same as "cool".
    rest.remove_prefix(comma + 1);
  }
  request.links = std::move(links);
  // Every line left out: points alone, not each joined to the next.
  request.process = !request.links.empty();
}

// --process joins the points in order; --steps says how each line runs.
void ReadProcessLines(const Asked& asked, ChartRequest& request) {
  const bool process = asked.has(Key::kProcess);
  if (process && request.points.size() < 2)
    throw Refusal(Key::kProcess, fmt::format("{} joins points; give two {} T,RH or more",
                                             Named(Key::kProcess), Named(Key::kPoint)));
  request.process = process;
  // Three points give {0,1} and {1,2}. The pairs are indices into request.points, so points may be
  // appended later but not inserted before these or reordered.
  if (process)
    for (std::size_t i = 1; i < request.points.size(); ++i) request.links.push_back({i - 1, i});
  if (!asked.has(Key::kSteps)) return;
  // Steps without --process are refused instead of ignored, since there would be no links for them
  // to describe.
  if (!process)
    throw Refusal(Key::kSteps,
                  fmt::format("{} names the steps of {} lines; give {}", Named(Key::kSteps),
                              Named(Key::kProcess), Named(Key::kProcess)));
  ReadSteps(asked.text(Key::kSteps), request);
}

// The process's states after the points, if the chart can hold them all.
void AddProcessStates(const Process& process, bool given_as_states, ChartRequest& request) {
  // One state per inlet and one for the outlet.
  const std::size_t states = process.inlets.size() + 1;
  // Points already read count too: with 26 allowed, 24 points and a process of two inlets make 27
  // and are refused. Checking before AddProcess leaves the request untouched on refusal.
  if (request.points.size() + states > chart::kMaxPoints) {
    // A process handed over as states came from no option, so this message does not start with an
    // option's name, though the key is still the process file's.
    if (given_as_states)
      throw Refusal(
          Key::kProcessFile,
          fmt::format("the process's {} states{} are more than the chart's {} points", states,
                      request.points.empty() ? "" : " and the points given", chart::kMaxPoints));
    // ReadProcess takes at most 25 inlets, so a file's states alone come to 26 at most and fit.
    // Getting here from a file therefore means points were given as well, which is what the
    // message says.
    Refuse(Key::kProcessFile, fmt::format("with the {} given, more than {} points",
                                          Named(Key::kPoint), chart::kMaxPoints));
  }
  chart::AddProcess(process, request);
}

// ---- the process file ----

using nlohmann::json;

// Every refusal of the file's content ends with the shape expected, so callers pass just the
// problem, without a closing "; give ...".
[[noreturn]] void RefuseProcess(const std::string& problem) {
  Refuse(Key::kProcessFile,
         fmt::format("{}; give the JSON a process command prints: an object with \"inlet\" (or "
                     "\"inlets\") and \"outlet\", each a state as `humidgas state --format json` "
                     "prints it",
                     problem));
}

// A number in quotes does not count as a number: "t_C": "20" is refused. `where` already holds the
// quoted state name, as in "in" state, and goes into the message unchanged.
double Number(const json& object, const std::string& key, const char* where) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number())
    RefuseProcess(fmt::format("the {} has no number \"{}\"", where, key));
  const double v = it->get<double>();
  if (!std::isfinite(v)) RefuseProcess(fmt::format("the {}'s \"{}\" is not finite", where, key));
  return v;
}

// Reads the name out of an object such as {"gas": {"name": "nitrogen"}}. A missing or differently
// typed entry gives "", which callers take as not named and do not refuse.
std::string Name(const json& state, const char* key) {
  const auto it = state.find(key);
  if (it == state.end() || !it->is_object()) return "";
  const auto name = it->find("name");
  return name != it->end() && name->is_string() ? name->get<std::string>() : "";
}

// A state in the keys of its own "units"; the first to name the gas or the
// vapour names the process's.
ProcessState ReadProcessState(const json& j, const std::string& name, Process& process) {
  const std::string where = "\"" + name + "\" state";
  if (!j.is_object()) RefuseProcess(fmt::format("the {} is not an object", where));
  // Default units stand when the state has no "units". They are read for each state, so an inlet
  // in IP and an outlet in SI can share one file.
  Units u;
  if (const auto it = j.find("units"); it != j.end()) {
    // The type test comes first because get<std::string>() below throws a JSON exception on
    // anything but a string.
    if (!it->is_string() || (*it != "si" && *it != "ip"))
      RefuseProcess(fmt::format("the {}'s \"units\" is neither \"si\" nor \"ip\"", where));
    u = ReadUnits(it->get<std::string>(), false);
  }
  const auto inputs = j.find("inputs");
  const auto state = j.find("state");
  if (inputs == j.end() || !inputs->is_object() || state == j.end() || !state->is_object())
    RefuseProcess(fmt::format("the {} has no \"inputs\" and \"state\" objects", where));
  ProcessState s;
  s.name = name;
  // UnitKey turns the SI key into the one printed in the state's units, so an IP state is looked
  // up under t_F, p_psia and absolute_humidity_gr_per_lb. A state that says "ip" but holds t_C is
  // refused for the missing number.
  s.t =
      FromShown(Dimension::kTemperature, u,
                Number(*inputs, render::UnitKey("t_C", Dimension::kTemperature, u), where.c_str()));
  s.p = FromShown(
      Dimension::kPressureBar, u,
      Number(*inputs, render::UnitKey("p_bar", Dimension::kPressureBar, u), where.c_str()));
  s.x = FromShown(
      Dimension::kAbsoluteHumidity, u,
      Number(*state, render::UnitKey("absolute_humidity_g_per_kg", Dimension::kAbsoluteHumidity, u),
             where.c_str()));
  // A name already set is kept, so the order in which ReadProcess reads the states decides which
  // one counts.
  if (process.gas.empty()) process.gas = Name(j, "gas");
  if (process.vapour.empty()) process.vapour = Name(j, "vapour");
  return s;
}

// ---- the rest ----

// Gas and vapour as asked; a process names its own, which options left at
// their defaults take.
void ReadSubstances(const Asked& asked, const std::optional<Process>& process,
                    ChartRequest& request) {
  std::string gas = asked.text_or(Key::kGas, "air"), vapour = asked.text_or(Key::kVapour, "water");
  // Being left at the default is judged by the text. A nitrogen process without --gas is drawn for
  // nitrogen, while --gas argon stays argon.
  if (process && !process->gas.empty() && gas == "air") gas = process->gas;
  if (process && !process->vapour.empty() && vapour == "water") vapour = process->vapour;
  const humidgas::Gas model = ReadGas(gas, vapour);
  // Needs the substances settled, the process's included, because the ASHRAE datum is accepted for
  // water in air alone.
  CheckDatum(request.units, model);
  // The substance table's own rows, which outlive the model.
  request.gas = humidgas::FindSubstance(model.carrier().name, humidgas::Role::kCarrier);
  request.vapour = humidgas::FindSubstance(model.vapour().name, humidgas::Role::kVapour);
}

// -t, --x and --range; -p, or the process's own pressure.
void ReadExtent(const Asked& asked, const std::optional<Process>& process, ChartRequest& request) {
  const Units u = request.units;
  // An option not given leaves its field as the new ChartRequest had it.
  if (asked.has(Key::kChartT))
    request.t = ReadRange(asked.text(Key::kChartT), InputRow(Key::kT), u);
  if (asked.has(Key::kChartP)) {
    request.p = FromShown(Dimension::kPressureBar, u,
                          ReadNumber(Key::kChartP, asked.text(Key::kChartP), InputRow(Key::kP), u));
  } else if (process) {
    // The outlet's pressure stands for the whole process: a compressor from 1.01325 to 5 bar gets
    // a chart at 5 bar. The flag records that no option set this value. An explicit -p takes the
    // branch above and wins.
    request.p = process->outlet.p;
    request.p_of_process = true;
  }
  if (asked.has(Key::kChartX))
    request.x = ReadRange(asked.text(Key::kChartX), InputRow(Key::kX), u);
  const std::string range = asked.text_or(Key::kRange, "fitted");
  if (range == "full")
    request.full_range = true;
  else if (range != "fitted")
    Refuse(Key::kRange,
           fmt::format("\"{}\" is not a range; give fitted (the handbook's field of 0 "
                       "to 50 °C and 0 to 30 g/kg for humid air near 1 bar) or full (to "
                       "the saturation curve's readable top)",
                       Echo(range)));
}

// The function can end without a return because Refuse does not come back.
chart::ChartStyle ReadStyle(const Asked& asked) {
  const std::string style = asked.text_or(Key::kStyle, "default");
  if (style == "default") return chart::ChartStyle::kDefault;
  if (style == "handbook") return chart::ChartStyle::kHandbook;
  Refuse(Key::kStyle, fmt::format("\"{}\" is not a style; give default or handbook (a handbook's "
                                  "line density on an A3 page)",
                                  Echo(style)));
}

}  // namespace

Range ReadRange(std::string_view text, const humidgas::InputInfo& in, Units u) {
  // A row without a humidity input is taken for the temperature's and every other row for x, so a
  // caller must pass one of those two; the pressure row would be refused under the temperature's
  // key.
  const bool t = !in.input;
  const Key key = t ? Key::kChartT : Key::kChartX;
  const char* example = t ? (u.ip() ? "14:122" : "-10:50") : "0:30";
  // Exactly one colon is required: "20" has none and "0:10:20" has two.
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos)
    Refuse(key, fmt::format("\"{}\" is not a range; give low:high, for example {} {}", Echo(text),
                            Named(key), example));
  // Braced initialisers are evaluated left to right, so with two bad ends the low one is reported:
  // "a:b" complains of "a".
  const Range r{ReadNumber(key, text.substr(0, colon), in, u),
                ReadNumber(key, text.substr(colon + 1), in, u)};
  if (r.lo > r.hi)
    Refuse(key, fmt::format("{} is reversed; give the low end first, for example {} {}", Echo(text),
                            Named(key), example));
  if (r.lo == r.hi)
    Refuse(key, fmt::format("{} is an empty range; give low:high with low below high, for "
                            "example {} {}",
                            Echo(text), Named(key), example));
  // The span must pass both limits: an absolute one, which stops 10:10.001, and one that grows
  // with the larger end, which stops ends too close for their size. Both are measured in the units
  // typed, so the wording matches what the user wrote.
  if (!(r.span() >= chart::kNarrowestSpan &&
        r.span() >= chart::kNarrowestRelativeSpan * std::max(std::fabs(r.lo), std::fabs(r.hi))))
    Refuse(key, fmt::format("{} is too narrow to draw; give ends at least {} apart, for example "
                            "{} {}",
                            Echo(text), chart::kNarrowestSpan, Named(key), example));
  // Converted last: 32:212 in °F passes the checks as typed and leaves as 0 to 100 °C.
  return {FromShown(in.unit_type, u, r.lo), FromShown(in.unit_type, u, r.hi)};
}

ChartRequest ReadChart(const Asked& asked, const ChartStates& states) {
  ChartRequest request;
  request.units = ReadUnits(asked);
  std::optional<Process> process = states.process;
  // A process given as states takes precedence, and the process-file option is then not read at
  // all.
  if (!process && asked.has(Key::kProcessFile)) {
    // Caught here because an empty text would otherwise be reported as a JSON syntax error.
    if (asked.text(Key::kProcessFile).empty())
      Refuse(Key::kProcessFile, "the input is empty; give the JSON a process command prints");
    process = ReadProcess(asked.text(Key::kProcessFile));
  }
  ReadSubstances(asked, process, request);
  ReadExtent(asked, process, request);
  ReadPoints(asked, states, request);
  ReadProcessLines(asked, request);
  // Must follow ReadProcessLines, which joins every neighbouring pair of points: states added
  // earlier would be strung onto the user's points and counted as lines for --steps.
  if (process) AddProcessStates(*process, states.process.has_value(), request);
  request.mollier = asked.has(Key::kMollier);
  request.style = ReadStyle(asked);
  return request;
}

Process ReadProcess(const std::string& text) {
  json j;
  try {
    j = json::parse(text);
  } catch (const json::exception& e) {
    RefuseProcess(fmt::format("not JSON ({})", e.what()));
  }
  if (!j.is_object()) RefuseProcess("not a JSON object");
  Process process;
  const auto inlet = j.find("inlet"), inlets = j.find("inlets"), outlet = j.find("outlet");
  // Equal answers mean both keys are there or neither is; one refusal covers the two cases.
  if ((inlet == j.end()) == (inlets == j.end()))
    RefuseProcess("give one of \"inlet\" and \"inlets\"");
  if (outlet == j.end()) RefuseProcess("no \"outlet\"");
  if (inlet != j.end()) {
    process.inlets.push_back(ReadProcessState(*inlet, "in", process));
  } else {
    // 25 inlets and the outlet fill the chart's 26 points; AddProcessStates counts on this limit
    // for its wording.
    if (!inlets->is_array() || inlets->empty() || inlets->size() > 25)
      RefuseProcess("\"inlets\" is not an array of 1 to 25 states");
    for (std::size_t i = 0; i < inlets->size(); ++i)
      process.inlets.push_back(
          ReadProcessState((*inlets)[i], fmt::format("in {}", i + 1), process));
  }
  // Read after the inlets, so the outlet's gas and vapour count only where no inlet named one.
  process.outlet = ReadProcessState(*outlet, "out", process);
  // The step is optional. Without it, or when it is not a string, process.step stays empty and the
  // file is still accepted.
  if (const auto step = j.find("step"); step != j.end() && step->is_string())
    process.step = step->get<std::string>();
  return process;
}

chart::OutputFormat ReadOutputFormat(std::string_view path, Key key) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole path.
  // Cutting the folders off first means the dot in "charts.v2/air" is not taken for an ending.
  const std::string_view name = path.substr(path.find_last_of('/') + 1);
  const auto dot = name.find_last_of('.');
  // "chart", ".chart" (a hidden file): no ending.
  if (dot == std::string_view::npos || dot == 0) return chart::OutputFormat::kSvg;
  // The ending starts at the last dot, so "a.png.txt" is judged as .txt, and "x." has the ending
  // "." and is refused.
  const std::string ending = humidgas::internal::Lower(name.substr(dot));
  if (ending == ".svg") return chart::OutputFormat::kSvg;
  if (ending == ".png") return chart::OutputFormat::kPng;
  if (ending == ".pdf") return chart::OutputFormat::kPdf;
  Refuse(key, fmt::format("\"{}\" ends in {}, which the chart cannot be written as; give a file "
                          "ending in .svg, .png or .pdf",
                          Echo(path), Echo(name.substr(dot))));
}

std::string DrawChart(ChartRequest request, chart::OutputFormat format) {
  // The chart's messages mention options by these names. Filling them with Named lets
  // Refusal::Text respell them for another interface, so "-t" reads "t" in Python. The request is
  // taken by value, which leaves the caller's copy alone.
  request.names = {Named(Key::kChartT), Named(Key::kChartP), Named(Key::kChartX),
                   Named(Key::kPoint)};
  try {
    // Only ChartError is translated; any other exception from rendering reaches the caller as it
    // is.
    return chart::RenderChart(request, format);
  } catch (const chart::ChartError& e) {
    throw Refusal(FaultKey(e.about()), e.what());
  }
}

ChartOutput ReadOutput(const Asked& asked) {
  ChartOutput output;
  // An absent option and "-" both return the default: an empty path, which means standard output,
  // and SVG.
  if (!asked.has(Key::kOutput)) return output;
  const std::string& path = asked.text(Key::kOutput);
  if (path.empty())
    Refuse(Key::kOutput, "an empty file name; give a file to write, or - for standard output");
  if (path == "-") return output;
  output.format = ReadOutputFormat(path, Key::kOutput);
  output.path = path;
  return output;
}

std::string ProcessChart(const humidgas::StepResult& result, std::string_view path,
                         const std::string& units, const std::string& ip_datum) {
  // Units and datum are stored as if an interface had read them, so a step's chart passes through
  // the same reader and checks as one asked for by options.
  Asked asked;
  asked.Add(Key::kUnits, units);
  asked.Add(Key::kIpDatum, ip_datum);
  ChartStates states;
  states.process = chart::ProcessOf(result);
  // Read before the chart, so a file ending it cannot write is refused without building anything.
  // The key makes that message name --chart and not the output option.
  const chart::OutputFormat format = ReadOutputFormat(path, Key::kStepChart);
  return DrawChart(ReadChart(asked, states), format);
}

}  // namespace humidgas::request
