// humidgas_solve_bench: the cost of a state from two properties without its
// dry bulb (h and rh, wet bulb and rh, dew point and rh), against the
// ordinary state from t and rh, over the same states. Google Benchmark's own
// options apply.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "humidgas/api/solve.h"

namespace {

using humidgas::Gas;
using humidgas::Input;
using humidgas::Quantity;

struct GasCase {
  const char* name;
  const char* carrier;
  const char* vapour;
};
const GasCase kGases[] = {{"air", "air", "water"}, {"acetone", "nitrogen", "acetone"}};

// The inputs of one state, each as the state gives it.
struct Case {
  double t, rh, h, wet_bulb, dew;
};

// States over 5..45 °C and 20..90 % at 1.01325 bar.
std::vector<Case> Cases(const Gas& gas) {
  std::vector<Case> out;
  for (double t = 5; t <= 45; t += 5)
    for (double rh = 20; rh <= 90; rh += 10) {
      const humidgas::State s = gas.At(t, Input::kRh, rh);
      out.push_back({t, rh, s[Quantity::kEnthalpy].value, s[Quantity::kWetBulb].value,
                     s[Quantity::kDewPoint].value});
    }
  return out;
}

enum class Pair { kTRh, kHRh, kWetBulbRh, kDewRh };

void BM_State(benchmark::State& state, const GasCase& g, Pair pair) {
  const Gas gas(g.carrier, g.vapour);
  const std::vector<Case> cases = Cases(gas);
  std::size_t i = 0;
  for (auto _ : state) {
    const Case& c = cases[i++ % cases.size()];
    const humidgas::Given rh = humidgas::With(Input::kRh, c.rh);
    switch (pair) {
      case Pair::kTRh: benchmark::DoNotOptimize(gas.At(c.t, Input::kRh, c.rh).values); break;
      case Pair::kHRh:
        benchmark::DoNotOptimize(humidgas::Solve(gas, humidgas::With(Input::kH, c.h), rh).state);
        break;
      case Pair::kWetBulbRh:
        benchmark::DoNotOptimize(
            humidgas::Solve(gas, humidgas::With(Input::kWetBulb, c.wet_bulb), rh).state);
        break;
      case Pair::kDewRh:
        benchmark::DoNotOptimize(
            humidgas::Solve(gas, humidgas::With(Input::kDew, c.dew), rh).state);
        break;
    }
  }
}

const bool kRegistered = [] {
  const struct {
    const char* name;
    Pair pair;
  } pairs[] = {{"t_rh", Pair::kTRh},
               {"h_rh", Pair::kHRh},
               {"wet_bulb_rh", Pair::kWetBulbRh},
               {"dew_rh", Pair::kDewRh}};
  for (const GasCase& g : kGases)
    for (const auto& p : pairs)
      benchmark::RegisterBenchmark((std::string("State/") + p.name + "/" + g.name).c_str(),
                                   BM_State, g, p.pair);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
