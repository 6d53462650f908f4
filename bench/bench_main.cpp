// humidgas_bench: Google Benchmark's table, then each operation's cost
// against its floor.
//
// Unless told otherwise, every benchmark runs 9 repetitions of at least
// 0.03 s each, interleaved at random with those of all the others. Right
// after its timed loop, each repetition of an operation measures its floor
// (the kernels of the floor benchmarks) for 2 ms; the ratio printed is the
// median over the repetitions of (operation / floor measured beside it), so
// that load from elsewhere on the machine, which comes and goes, weighs on
// both sides of each ratio alike. The times printed are the least over the
// repetitions: load only ever adds time.
//
// Besides Google Benchmark's own flags it takes --humidgas_markdown, which
// prints the ratio table as Markdown (for docs/performance.md), and
// --humidgas_checksums, which runs no benchmark and prints a hash of every
// bit of each operation's results over its inputs: a change made for speed
// must leave every line as it was.

#include <gnu/libc-version.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/harness.h"

namespace humidgas::bench {
namespace {

struct Measured {
  double ns = NAN;       // CPU time per call, the least over the repetitions
  double floorNs = NAN;  // the floor measured beside it, the least
  double ratio = NAN;    // median over the repetitions of ns / floor
  double allocs = 0;     // allocations per call, the most over the repetitions
  double evals = 0;      // evaluations per call, for a solver
};

double Median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Keeps the per-call time and counters of every repetition, and hands the
// runs on to Google Benchmark's own reporter: of a repeated benchmark only
// its "min" row, so that its table has one row per benchmark.
class Collector : public benchmark::BenchmarkReporter {
 public:
  explicit Collector(std::unique_ptr<benchmark::BenchmarkReporter> shown)
      : shown_(std::move(shown)) {}

  bool ReportContext(const Context& context) override { return shown_->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "min") shown.push_back(run);
        continue;
      }
      if (run.repetitions <= 1) shown.push_back(run);
      if (run.error_occurred) continue;
      const auto counter = [&run](const char* name) {
        const auto it = run.counters.find(name);
        return it == run.counters.end() ? NAN : it->second.value;
      };
      Repetitions& r = repetitions_[run.run_name.function_name];
      r.ns.push_back(run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) *
                     1e9);
      r.floorNs.push_back(counter("floor_ns"));
      r.allocs = std::max(r.allocs, std::isnan(counter("allocs")) ? 0.0 : counter("allocs"));
      r.evals = counter("evals");
    }
    if (!shown.empty()) shown_->ReportRuns(shown);
  }
  void Finalize() override { shown_->Finalize(); }

  // What was measured of `name`; nullptr when it did not run.
  const Measured* Find(const std::string& name) {
    const auto it = repetitions_.find(name);
    if (it == repetitions_.end()) return nullptr;
    const Repetitions& r = it->second;
    Measured& m = measured_[name];
    m.ns = *std::min_element(r.ns.begin(), r.ns.end());
    std::vector<double> ratios;
    for (std::size_t i = 0; i < r.ns.size(); ++i) {
      if (r.floorNs[i] > 0) {
        ratios.push_back(r.ns[i] / r.floorNs[i]);
        m.floorNs = std::isnan(m.floorNs) ? r.floorNs[i] : std::min(m.floorNs, r.floorNs[i]);
      }
    }
    m.ratio = Median(ratios);
    m.allocs = r.allocs;
    m.evals = r.evals;
    return &m;
  }

 private:
  struct Repetitions {
    std::vector<double> ns;
    std::vector<double> floorNs;
    double allocs = 0;
    double evals = 0;
  };
  std::unique_ptr<benchmark::BenchmarkReporter> shown_;
  std::map<std::string, Repetitions> repetitions_;
  std::map<std::string, Measured> measured_;
};

struct Row {
  std::string name;
  Measured m;
  std::string floor;  // what the floor is
  double goal;        // 0: for information, no goal
  bool mayAllocate;
};

std::string Short(const std::string& name) {
  return name.rfind("floor/", 0) == 0 ? name.substr(6) : name.substr(name.find('/') + 1);
}

std::vector<Row> Rows(Collector& c) {
  std::vector<Row> rows;
  for (const Entry& e : Registry()) {
    if (e.floor.kind == Floor::Kind::kBaseline) continue;
    const Measured* m = c.Find(e.name);
    if (m == nullptr) continue;
    Row r{e.name, *m, "", 0, e.floor.mayAllocate};
    char text[128];
    switch (e.floor.kind) {
      case Floor::Kind::kLibm:
        for (const auto& [name, count] : e.floor.libm) {
          if (!r.floor.empty()) r.floor += " + ";
          r.floor += (count == 1 ? "" : std::to_string(count) + " ") + Short(name);
        }
        r.goal = 1.5;
        break;
      case Floor::Kind::kSolver:
        std::snprintf(text, sizeof text, "%.2f x %s", m->evals, Short(e.floor.evaluation).c_str());
        r.floor = text;
        r.goal = 1.2;
        break;
      case Floor::Kind::kCall:
        r.floor = "no libm call: bare virtual call";
        break;
      case Floor::Kind::kAllocate:
        std::snprintf(text, sizeof text, "%.0f x new+delete", m->allocs);
        r.floor = text;
        break;
      case Floor::Kind::kBaseline:
        break;
    }
    rows.push_back(r);
  }
  return rows;
}

#if defined(__clang__)
constexpr const char* kCompiler = "clang";
#else
constexpr const char* kCompiler = "g++";
#endif

std::string Verdict(const Row& r) {
  std::string v;
  if (r.goal > 0 && !std::isnan(r.m.ratio)) v = r.m.ratio <= r.goal ? "ok" : "MISS";
  if (r.m.allocs > 0 && !r.mayAllocate) v += v.empty() ? "ALLOCATES" : ", ALLOCATES";
  return v;
}

void PrintFloors(std::FILE* out, Collector& c, bool markdown) {
  bool header = false;
  for (const Entry& e : Registry()) {
    if (e.floor.kind != Floor::Kind::kBaseline) continue;
    const Measured* m = c.Find(e.name);
    if (m == nullptr) continue;
    if (!header) {
      std::fprintf(out,
                   markdown ? "\n| floor | ns/call |\n|---|---:|\n" : "\nFloors, ns per call:\n");
      header = true;
    }
    std::fprintf(out, markdown ? "| %s | %.2f |\n" : "  %-48s %8.2f\n", e.name.c_str(), m->ns);
  }
}

void PrintRatios(std::FILE* out, Collector& c, bool markdown) {
  const std::vector<Row> rows = Rows(c);
  if (rows.empty()) return;
  PrintFloors(out, c, markdown);
  if (markdown) {
    std::fprintf(
        out,
        "\n| operation | ns/call | floor | floor ns | ratio | goal | allocs/call | result |\n"
        "|---|---:|---|---:|---:|---:|---:|---|\n");
  } else {
    std::fprintf(out, "\n%-42s %9s  %-40s %9s %6s %5s %7s\n", "operation", "ns/call", "floor",
                 "floor ns", "ratio", "goal", "allocs");
  }
  int met = 0;
  int missed = 0;
  for (const Row& r : rows) {
    const std::string verdict = Verdict(r);
    if (verdict.find("MISS") != std::string::npos || verdict.find("ALLOC") != std::string::npos) {
      ++missed;
    } else if (verdict == "ok") {
      ++met;
    }
    char floorNs[32] = "-", ratio[32] = "-", goal[16] = "-";
    if (!std::isnan(r.m.floorNs)) std::snprintf(floorNs, sizeof floorNs, "%.2f", r.m.floorNs);
    if (!std::isnan(r.m.ratio)) std::snprintf(ratio, sizeof ratio, "%.2f", r.m.ratio);
    if (r.goal > 0) std::snprintf(goal, sizeof goal, "%.1f", r.goal);
    std::fprintf(out,
                 markdown ? "| %s | %.2f | %s | %s | %s | %s | %.3g | %s |\n"
                          : "%-42s %9.2f  %-40s %9s %6s %5s %7.3g  %s\n",
                 r.name.c_str(), r.m.ns, r.floor.c_str(), floorNs, ratio, goal, r.m.allocs,
                 verdict.c_str());
  }
  bool header = false;
  for (const Entry& e : Registry()) {
    if (e.floor.kind != Floor::Kind::kSolver) continue;
    const std::string one = e.floor.evaluation.substr(0, e.floor.evaluation.rfind("/chained"));
    const Measured* solver = c.Find(e.name);
    const Measured* evaluation = c.Find(one);
    if (solver == nullptr || evaluation == nullptr) continue;
    if (!header) {
      std::fprintf(
          out, markdown ? "\n| solver | against its evaluations made independently |\n|---|---:|\n"
                        : "\nSolvers against their evaluations made independently (no "
                          "goal; a bisection's evaluations cannot overlap):\n");
      header = true;
    }
    std::fprintf(out, markdown ? "| %s | %.2f |\n" : "  %-40s %6.2f\n", e.name.c_str(),
                 solver->ns / (solver->evals * evaluation->ns));
  }
  std::fprintf(out,
               "\nRatio: median over the repetitions of the operation's time over its floor's, "
               "measured beside it.\nGoals: %d met, %d missed; rows without a goal are for "
               "information.\nBuilt with %s %s, glibc %s.\n",
               met, missed, kCompiler, __VERSION__, gnu_get_libc_version());
}

// Keeps the core busy before the first measurement: on this kind of machine
// the clock needs a moment to come up, and the first benchmarks would
// otherwise be measured slow.
void WarmUp(double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  double x = 1;
  while (std::chrono::steady_clock::now() < end) {
    for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(x = std::exp(x * 1e-3));
  }
}

bool StartsWith(const char* arg, const char* prefix) {
  return std::strncmp(arg, prefix, std::strlen(prefix)) == 0;
}

}  // namespace
}  // namespace humidgas::bench

int main(int argc, char** argv) {
  using namespace humidgas::bench;
  bool markdown = false;
  bool checksums = false;
  bool minTimeGiven = false;
  bool repetitionsGiven = false;
  bool interleavingGiven = false;
  std::string format = "console";
  static char defaultMinTime[] = "--benchmark_min_time=0.03";
  static char defaultRepetitions[] = "--benchmark_repetitions=9";
  static char defaultInterleaving[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--humidgas_markdown") == 0) {
      markdown = true;
      continue;
    }
    if (std::strcmp(argv[i], "--humidgas_checksums") == 0) {
      checksums = true;
      continue;
    }
    if (StartsWith(argv[i], "--benchmark_min_time")) minTimeGiven = true;
    if (StartsWith(argv[i], "--benchmark_repetitions")) repetitionsGiven = true;
    if (StartsWith(argv[i], "--benchmark_enable_random_interleaving")) interleavingGiven = true;
    if (StartsWith(argv[i], "--benchmark_format="))
      format = argv[i] + std::strlen("--benchmark_format=");
    args.push_back(argv[i]);
  }
  if (!minTimeGiven) args.insert(args.begin() + 1, defaultMinTime);
  if (!repetitionsGiven) args.insert(args.begin() + 1, defaultRepetitions);
  if (!interleavingGiven) args.insert(args.begin() + 1, defaultInterleaving);
  int n = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;

  RegisterFloors();
  RegisterHumidAir();
  RegisterCarrier();
  RegisterVapours();
  RegisterMixture();
  if (checksums) {
    for (const Entry& e : Registry()) {
      if (e.checksum) {
        std::printf("%016llx %s\n", static_cast<unsigned long long>(e.checksum()), e.name.c_str());
      }
    }
    return 0;
  }

  std::unique_ptr<benchmark::BenchmarkReporter> shown;
  if (format == "json") {
    shown = std::make_unique<benchmark::JSONReporter>();
  } else {
    shown = std::make_unique<benchmark::ConsoleReporter>(
        isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                              : benchmark::ConsoleReporter::OO_Tabular);
  }
  Collector collector(std::move(shown));
  WarmUp(0.5);
  benchmark::RunSpecifiedBenchmarks(&collector);
  std::cout.flush();
  // After a JSON table on stdout the ratios go to stderr.
  PrintRatios(format == "json" ? stderr : stdout, collector, markdown);
  benchmark::Shutdown();
  return 0;
}
