#include "bench/harness.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace humidgas::bench {

std::vector<State> MakeStates(CGas& vapour) {
  // mt19937_64 is fixed by the standard, and the scaling is done here rather
  // than by a distribution, so every machine draws the same states.
  std::mt19937_64 draw(20240611);
  const auto uniform = [&draw](double lo, double hi) {
    return lo + (hi - lo) * (static_cast<double>(draw() >> 11) * 0x1.0p-53);
  };
  std::vector<State> states;
  states.reserve(kStates);
  while (states.size() < kStates) {
    const State s{uniform(-20, 150), uniform(5, 95), uniform(0.8, 5)};
    const double pv = vapour.ClPresSat(s.t) * s.ur / 100;  // kPa
    if (pv < 0.8 * 100 * s.p) states.push_back(s);
  }
  return states;
}

double ThreadCpuNs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

CGas* Keep(std::unique_ptr<CGas> object) {
  static std::vector<std::unique_ptr<CGas>> kept;
  kept.push_back(std::move(object));
  return Opaque(kept.back().get());
}

Floor Libm(std::vector<std::pair<std::string, int>> calls) {
  return {Floor::Kind::kLibm, std::move(calls), {}};
}
Floor Solver(std::string evaluation) { return {Floor::Kind::kSolver, {}, std::move(evaluation)}; }
Floor NoLibm() { return {Floor::Kind::kCall, {}, {}}; }
Floor Allocations() { return {Floor::Kind::kAllocate, {}, {}}; }
Floor Baseline() { return {Floor::Kind::kBaseline, {}, {}}; }
Floor MayAllocate(Floor floor) {
  floor.mayAllocate = true;
  return floor;
}

double Least(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

std::map<std::string, Kernel>& Kernels() {
  static std::map<std::string, Kernel> kernels;
  return kernels;
}

double PairedFloorNs(const Floor& floor, benchmark::State& state) {
  // Long enough to be steady, short next to the operation's own loop.
  constexpr double kSeconds = 0.002;
  const auto measure = [](const std::string& name) {
    const auto it = Kernels().find(name);
    return it == Kernels().end() ? NAN : it->second(kSeconds);
  };
  const auto perCall = [&state](const char* counter) {
    const auto it = state.counters.find(counter);
    if (it == state.counters.end()) return 0.0;
    const bool average = (it->second.flags & benchmark::Counter::kAvgIterations) != 0;
    return average ? it->second.value / static_cast<double>(state.iterations()) : it->second.value;
  };
  switch (floor.kind) {
    case Floor::Kind::kLibm: {
      double ns = 0;
      for (const auto& [name, count] : floor.libm) ns += count * measure(name);
      return ns;
    }
    case Floor::Kind::kSolver:
      return perCall("evals") * measure(floor.evaluation);
    case Floor::Kind::kCall:
      return measure("floor/call");
    case Floor::Kind::kAllocate:
      return perCall("allocs") * measure("floor/new+delete");
    case Floor::Kind::kBaseline:
      break;
  }
  return NAN;
}

std::vector<Entry>& Registry() {
  static std::vector<Entry> entries;
  return entries;
}

void Mix(std::uint64_t& h, const void* bytes, std::size_t size) {
  const auto* b = static_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < size; ++i) {
    h ^= b[i];
    h *= 1099511628211u;
  }
}

void CheckSameBits(const char* what, double counted, double plain) {
  if (std::memcmp(&counted, &plain, sizeof counted) != 0) {
    std::fprintf(stderr, "%s: the counting pass gave %.17g, the plain object %.17g\n", what,
                 counted, plain);
    std::exit(2);
  }
}

void ReportEvaluations(benchmark::State& state, const std::vector<std::size_t>& counts) {
  std::size_t total = 0;
  std::size_t most = 0;
  for (std::size_t c : counts) {
    total += c;
    most = std::max(most, c);
  }
  state.counters["evals"] = static_cast<double>(total) / static_cast<double>(counts.size());
  state.counters["evals_max"] = static_cast<double>(most);
}

}  // namespace humidgas::bench
