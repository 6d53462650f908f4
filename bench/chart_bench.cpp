// humidgas_chart_bench: the cost of one chart, built from the library's
// answers and written as SVG, for the default and handbook styles and a
// condenser's process. Google Benchmark's own options apply.

#include <benchmark/benchmark.h>

#include <string>

#include "humidgas/chart/chart_render.h"
#include "humidgas/chart/chart_svg.h"
#include "humidgas/chart/process_file.h"
#include "humidgas/process/steps.h"

namespace {

using humidgas::chart::ChartRequest;

struct ChartCase {
  const char* name;
  const char* gas;
  const char* vapour;
  bool handbook;
  bool condenser;  // the process of cooling 200 g/kg at 40 °C to -10 °C
};

const ChartCase kCharts[] = {
    {"air", "air", "water", false, false},
    {"air_handbook", "air", "water", true, false},
    {"toluene", "nitrogen", "toluene", false, false},
    {"toluene_handbook", "nitrogen", "toluene", true, false},
    {"toluene_condenser", "nitrogen", "toluene", false, true},
};

void BM_Chart(benchmark::State& state, const ChartCase& c) {
  ChartRequest r;
  r.gas = humidgas::FindSubstance(c.gas, humidgas::Role::kCarrier);
  r.vapour = humidgas::FindSubstance(c.vapour, humidgas::Role::kVapour);
  r.style = c.handbook ? humidgas::chart::ChartStyle::kHandbook
                       : humidgas::chart::ChartStyle::kDefault;
  if (c.condenser) {
    const humidgas::Gas gas(c.gas, c.vapour);
    const humidgas::chart::Process process = humidgas::chart::ProcessOf(humidgas::Cool(
        humidgas::Stream::At(gas, {40, humidgas::kStandardPressure, humidgas::Input::kX, 200}),
        -10));
    r.p = process.outlet.p;
    r.p_of_process = true;
    humidgas::chart::AddProcess(process, r);
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string svg = humidgas::chart::RenderChartSvg(r);
    bytes = svg.size();
    benchmark::DoNotOptimize(svg.data());
  }
  state.counters["svg_bytes"] = static_cast<double>(bytes);
}

const int kRegistered = [] {
  for (const ChartCase& c : kCharts)
    benchmark::RegisterBenchmark((std::string("chart/") + c.name).c_str(), BM_Chart, c)
        ->Unit(benchmark::kMillisecond);
  return 0;
}();

}  // namespace

BENCHMARK_MAIN();
