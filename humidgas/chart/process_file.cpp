#include "humidgas/chart/process_file.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "humidgas/render/inputs.h"
#include "humidgas/render/units.h"

namespace humidgas::chart {
namespace {

using nlohmann::json;
using render::Dimension;
using render::InputError;
using render::Units;

[[noreturn]] void Refuse(const std::string& problem) {
  throw InputError(fmt::format(
      "--process-file: {}; give the JSON a process command prints: an object with \"inlet\" "
      "(or \"inlets\") and \"outlet\", each a state as `humidgas state --format json` prints it",
      problem));
}

double Number(const json& object, const std::string& key, const char* where) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number())
    Refuse(fmt::format("the {} has no number \"{}\"", where, key));
  const double v = it->get<double>();
  if (!std::isfinite(v)) Refuse(fmt::format("the {}'s \"{}\" is not finite", where, key));
  return v;
}

std::string Name(const json& state, const char* key) {
  const auto it = state.find(key);
  if (it == state.end() || !it->is_object()) return "";
  const auto name = it->find("name");
  return name != it->end() && name->is_string() ? name->get<std::string>() : "";
}

ProcessState ReadState(const json& j, const std::string& name, Process& process) {
  const std::string where = "\"" + name + "\" state";
  if (!j.is_object()) Refuse(fmt::format("the {} is not an object", where));
  Units u;
  if (const auto it = j.find("units"); it != j.end()) {
    if (!it->is_string() || (*it != "si" && *it != "ip"))
      Refuse(fmt::format("the {}'s \"units\" is neither \"si\" nor \"ip\"", where));
    u = render::ParseUnits(it->get<std::string>(), false);
  }
  const auto inputs = j.find("inputs");
  const auto state = j.find("state");
  if (inputs == j.end() || !inputs->is_object() || state == j.end() || !state->is_object())
    Refuse(fmt::format("the {} has no \"inputs\" and \"state\" objects", where));
  ProcessState s;
  s.name = name;
  s.t = render::FromShown(Dimension::kTemperature, u,
                         Number(*inputs, render::UnitKey("t_C", Dimension::kTemperature, u),
                                where.c_str()));
  s.p = render::FromShown(Dimension::kPressureBar, u,
                         Number(*inputs, render::UnitKey("p_bar", Dimension::kPressureBar, u),
                                where.c_str()));
  s.x = render::FromShown(
      Dimension::kAbsoluteHumidity, u,
      Number(*state,
             render::UnitKey("absolute_humidity_g_per_kg", Dimension::kAbsoluteHumidity, u),
             where.c_str()));
  if (process.gas.empty()) process.gas = Name(j, "gas");
  if (process.vapour.empty()) process.vapour = Name(j, "vapour");
  return s;
}

}  // namespace

Process ParseProcess(const std::string& text) {
  json j;
  try {
    j = json::parse(text);
  } catch (const json::exception& e) {
    Refuse(fmt::format("not JSON ({})", e.what()));
  }
  if (!j.is_object()) Refuse("not a JSON object");
  Process process;
  const auto inlet = j.find("inlet"), inlets = j.find("inlets"), outlet = j.find("outlet");
  if ((inlet == j.end()) == (inlets == j.end()))
    Refuse("give one of \"inlet\" and \"inlets\"");
  if (outlet == j.end()) Refuse("no \"outlet\"");
  if (inlet != j.end()) {
    process.inlets.push_back(ReadState(*inlet, "in", process));
  } else {
    if (!inlets->is_array() || inlets->empty() || inlets->size() > 25)
      Refuse("\"inlets\" is not an array of 1 to 25 states");
    for (std::size_t i = 0; i < inlets->size(); ++i)
      process.inlets.push_back(ReadState((*inlets)[i], fmt::format("in {}", i + 1), process));
  }
  process.outlet = ReadState(*outlet, "out", process);
  if (const auto step = j.find("step"); step != j.end() && step->is_string())
    process.step = step->get<std::string>();
  return process;
}

Process ProcessOf(const humidgas::StepResult& result) {
  const auto state = [](const humidgas::Stream& s, std::string name) {
    return ProcessState{std::move(name), s.t(), s.x(), s.p()};
  };
  Process process;
  process.gas = result.outlet.gas().carrier().name;
  process.vapour = result.outlet.gas().vapour().name;
  process.step = humidgas::StepName(result.step);
  const bool several = result.step == humidgas::Step::kMix;
  for (std::size_t i = 0; i < result.inlets.size(); ++i)
    process.inlets.push_back(
        state(result.inlets[i], several ? fmt::format("in {}", i + 1) : std::string("in")));
  process.outlet = state(result.outlet, "out");
  return process;
}

}  // namespace humidgas::chart
