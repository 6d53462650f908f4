// humidgas_chart_bench: the cost of one chart, built from the library's
// answers and written as SVG, for the default and handbook styles and a
// condenser's process. Google Benchmark's own options apply.

#include <benchmark/benchmark.h>

#include <string>

#include "humidgas/chart/chart_render.h"
#include "humidgas/chart/chart_svg.h"
#include "humidgas/process/steps.h"

namespace {

using humidgas::chart::ChartOptions;

struct ChartCase {
  const char* name;
  const char* gas;
  const char* vapour;
  const char* style;
  bool condenser;  // the process of cooling 200 g/kg at 40 °C to -10 °C
};

const ChartCase kCharts[] = {
    {"air", "air", "water", "default", false},
    {"air_handbook", "air", "water", "handbook", false},
    {"toluene", "nitrogen", "toluene", "default", false},
    {"toluene_handbook", "nitrogen", "toluene", "handbook", false},
    {"toluene_condenser", "nitrogen", "toluene", "default", true},
};

void BM_Chart(benchmark::State& state, const ChartCase& c) {
  ChartOptions o;
  o.gas = c.gas;
  o.vapour = c.vapour;
  o.style = c.style;
  if (c.condenser) {
    const humidgas::Gas gas(c.gas, c.vapour);
    o.process_states = humidgas::chart::ProcessOf(humidgas::Cool(
        humidgas::Stream::At(gas, {40, humidgas::kStandardPressure, humidgas::Input::kX, 200}),
        -10));
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string svg = humidgas::chart::RenderChartSvg(o);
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
