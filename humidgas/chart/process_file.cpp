#include "humidgas/chart/process_file.h"

#include <utility>

#include <fmt/format.h>

namespace humidgas::chart {

void AddProcess(const Process& process, ChartRequest& request) {
  const auto add = [&](const ProcessState& s) {
    PointSpec p;
    p.t = s.t;
    p.value = s.x;
    p.humidity = Input::kX;
    p.text = s.name;
    p.name = s.name;
    p.from_option = false;
    if (s.p != request.p) p.p = s.p;
    request.points.push_back(p);
    return request.points.size() - 1;
  };
  std::vector<std::size_t> in;
  for (const ProcessState& s : process.inlets) in.push_back(add(s));
  const std::size_t out = add(process.outlet);
  for (std::size_t i : in) {
    request.links.push_back({i, out});
    request.paths.resize(request.links.size(), PathKind::kStraight);
    request.paths.back() = PathOfStep(process.step);
  }
  request.process = true;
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
