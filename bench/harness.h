#ifndef HUMIDGAS_BENCH_HARNESS_H_
#define HUMIDGAS_BENCH_HARNESS_H_

// What every benchmark of the suite shares: the precomputed states, the loops
// that cycle over them, the allocation counter, the floors, and the registry
// that pairs each operation with the floor its cost is judged against.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "humidgas/core/gas.h"
#include "humidgas/testing/allocation_hooks.h"

namespace humidgas::bench {

/// A state of a moist gas: dry bulb t °C, relative humidity ur %, total
/// pressure p bar.
struct State {
  double t;
  double ur;
  double p;
};

/// The three arguments of one call, in the order the operation takes them.
struct Args3 {
  double a;
  double b;
  double c;
};

/// Number of states every operation cycles over (a power of two).
inline constexpr std::size_t kStates = 1024;

/// kStates states spread uniformly over -20..150 °C, 5..95 % and 0.8..5 bar,
/// keeping only those in which the vapour's partial pressure, as `vapour`
/// gives its saturation pressure, stays below 80 % of the total pressure:
/// the others have no moist state to speak of. Always the same states for the
/// same vapour curve.
std::vector<State> MakeStates(CGas& vapour);

using humidgas::internal::AllocationsSoFar;

/// CPU time used so far by this thread, ns.
double ThreadCpuNs();

/// Hides from the optimiser what `p` points to, as a host that got the object
/// from elsewhere would: every call through it stays a virtual call.
template <class T>
T* Opaque(T* p) {
  asm volatile("" : "+r"(p));
  return p;
}

/// Keeps `object` alive for the whole run and returns it through a CGas*.
CGas* Keep(std::unique_ptr<CGas> object);

/// `value`, made available only once `previous` is: the data dependency that
/// ties a solver's evaluations one after the other, at the cost of two
/// bitwise operations (value | (previous & 0)).
inline double After(double value, double previous) {
  const double zero = 0;
  asm("andpd %[z], %[p]\n\torpd %[p], %[v]" : [v] "+x"(value), [p] "+x"(previous) : [z] "x"(zero));
  return value;
}

/// The timed loop of every benchmark: calls `call` on each of `inputs` in
/// turn, keeps each result alive, and reports the allocations per call as the
/// counter "allocs".
template <class In, class Call>
void Cycle(benchmark::State& state, const std::vector<In>& inputs, Call call) {
  const In* in = inputs.data();
  const std::size_t n = inputs.size();
  std::size_t i = 0;
  const std::uint64_t allocsBefore = AllocationsSoFar();
  for (auto _ : state) {
    benchmark::DoNotOptimize(call(in[i]));
    if (++i == n) i = 0;
  }
  const std::uint64_t allocs = AllocationsSoFar() - allocsBefore;
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
}

/// The loop of a solver's evaluation floor: like Cycle, but each call's first
/// argument waits for the previous call's result, as the next midpoint of a
/// bisection waits for the evaluation at the current one. `call` takes the
/// input and that first argument; every input has it as its member `a`.
template <class In, class Call>
void Chain(benchmark::State& state, const std::vector<In>& inputs, Call call) {
  const In* in = inputs.data();
  const std::size_t n = inputs.size();
  std::size_t i = 0;
  double previous = 0;
  for (auto _ : state) {
    previous = call(in[i], After(in[i].a, previous));
    if (++i == n) i = 0;
  }
  benchmark::DoNotOptimize(previous);
}

/// A floor's loop run outside Google Benchmark for about `seconds` of CPU
/// time; returns ns per call. An operation's benchmark runs the kernels of
/// its floor right after its own timed loop, so that each repetition has its
/// floor measured in the same conditions as itself.
using Kernel = std::function<double(double seconds)>;

// The kernels keep their loop state in locals, as Cycle and Chain do, so that
// a kernel and its benchmark compile to the same loop; the batches double so
// that the clock, a system call, is read only a dozen times.
template <class In, class Call>
Kernel CycleKernel(std::vector<In> inputs, Call call) {
  return [inputs = std::move(inputs), call](double seconds) {
    const Call local = call;
    const In* in = inputs.data();
    const std::size_t n = inputs.size();
    std::size_t i = 0;
    std::uint64_t calls = 0;
    const double start = ThreadCpuNs();
    double elapsed = 0;
    for (std::uint64_t batch = 1024;; batch *= 2) {
      for (std::uint64_t k = 0; k < batch; ++k) {
        benchmark::DoNotOptimize(local(in[i]));
        if (++i == n) i = 0;
      }
      calls += batch;
      elapsed = ThreadCpuNs() - start;
      if (elapsed >= seconds * 1e9) break;
    }
    return elapsed / static_cast<double>(calls);
  };
}

template <class In, class Call>
Kernel ChainKernel(std::vector<In> inputs, Call call) {
  return [inputs = std::move(inputs), call](double seconds) {
    const Call local = call;
    const In* in = inputs.data();
    const std::size_t n = inputs.size();
    std::size_t i = 0;
    double previous = 0;
    std::uint64_t calls = 0;
    const double start = ThreadCpuNs();
    double elapsed = 0;
    for (std::uint64_t batch = 1024;; batch *= 2) {
      for (std::uint64_t k = 0; k < batch; ++k) {
        previous = local(in[i], After(in[i].a, previous));
        if (++i == n) i = 0;
      }
      calls += batch;
      elapsed = ThreadCpuNs() - start;
      if (elapsed >= seconds * 1e9) break;
    }
    benchmark::DoNotOptimize(previous);
    return elapsed / static_cast<double>(calls);
  };
}

/// Every floor's kernel, by the name of its benchmark.
std::map<std::string, Kernel>& Kernels();

/// What an operation's cost per call is compared with.
struct Floor {
  enum class Kind {
    kLibm,      // the libm calls the operation must make
    kSolver,    // evaluations made x the cost of one evaluation
    kCall,      // no libm call: a bare virtual call, for information
    kAllocate,  // allocations made x one new/delete pair, for information
    kBaseline,  // a floor itself (libm, bare call, new/delete, chained evaluation)
  };
  Kind kind;
  /// kLibm: floor benchmark name ("floor/exp") and how many calls of it.
  std::vector<std::pair<std::string, int>> libm;
  /// kSolver: name of the benchmark of one evaluation, chained; the
  /// operation's own benchmark reports the evaluations per call as the
  /// counter "evals".
  std::string evaluation;
  /// The operation has to allocate (a string or a component it returns or
  /// creates); every other one must show no allocation.
  bool mayAllocate = false;
};

Floor Libm(std::vector<std::pair<std::string, int>> calls);
Floor Solver(std::string evaluation);
Floor NoLibm();
Floor Allocations();
Floor Baseline();
/// `floor`, for an operation that has to allocate.
Floor MayAllocate(Floor floor);

/// The floor of one repetition of an operation, ns per call, measured now
/// with the floor's kernels (NaN when one is missing); `state` is the
/// operation's, after its timed loop, for its "evals" and "allocs".
double PairedFloorNs(const Floor& floor, benchmark::State& state);

/// One registered benchmark, in registration order.
struct Entry {
  std::string name;
  Floor floor;
  /// A hash of every bit of the results over the benchmark's inputs (empty
  /// for the floors): a change made for speed must leave it as it was.
  std::function<std::uint64_t()> checksum;
};

/// Every registered benchmark.
std::vector<Entry>& Registry();

/// Folds the bits of a result into the FNV-1a hash `h`.
void Mix(std::uint64_t& h, const void* bytes, std::size_t size);
inline void Mix(std::uint64_t& h, double v) { Mix(h, &v, sizeof v); }
inline void Mix(std::uint64_t& h, std::int32_t v) { Mix(h, &v, sizeof v); }
inline void Mix(std::uint64_t& h, const std::wstring& s) {
  Mix(h, s.data(), s.size() * sizeof(wchar_t));
}
inline void Mix(std::uint64_t& h, const liq& r) {
  Mix(h, r.ID);
  Mix(h, r.Name);
  for (double v : {r.CaloreSpecifico, r.Densita, r.Viscosita, r.Conducivita, r.Extra1, r.Extra2,
                   r.Extra3, r.Extra4, r.Extra5, r.Extra6}) {
    Mix(h, v);
  }
}

/// The checksum of `op` over `inputs`.
template <class In, class Op>
std::function<std::uint64_t()> ChecksumOf(const std::vector<In>& inputs, Op op) {
  return [inputs, op] {
    std::uint64_t h = 14695981039346656037u;
    for (const In& in : inputs) Mix(h, op(in));
    return h;
  };
}

/// The least of a benchmark's repetitions: load on the machine only ever
/// adds time.
double Least(const std::vector<double>& values);

/// Registers `fn` as the Google Benchmark `name`, judged against `floor`;
/// but for a floor itself, every repetition then measures its floor as the
/// counter "floor_ns".
template <class Fn>
void Register(const std::string& name, Floor floor, Fn fn,
              std::function<std::uint64_t()> checksum = {}) {
  benchmark::internal::Benchmark* b = nullptr;
  if (floor.kind == Floor::Kind::kBaseline) {
    b = benchmark::RegisterBenchmark(name.c_str(), std::move(fn));
  } else {
    b = benchmark::RegisterBenchmark(name.c_str(), [fn, floor](benchmark::State& st) {
      fn(st);
      st.counters["floor_ns"] = PairedFloorNs(floor, st);
    });
  }
  b->ComputeStatistics("min", Least);
  Registry().push_back({name, std::move(floor), std::move(checksum)});
}

/// Registers the operation `name`: `op` called on each of `inputs` in turn,
/// judged against `floor`.
template <class In, class Op>
void RegisterOver(const std::string& name, Floor floor, std::vector<In> inputs, Op op) {
  std::function<std::uint64_t()> checksum = ChecksumOf(inputs, op);
  Register(
      name, std::move(floor),
      [inputs = std::move(inputs), op](benchmark::State& st) { Cycle(st, inputs, op); },
      std::move(checksum));
}

/// Registers the floor `name`, `call` on each of `inputs` in turn, as a
/// benchmark and as a kernel.
template <class In, class Call>
void RegisterFloor(const std::string& name, std::vector<In> inputs, Call call) {
  Kernels()[name] = CycleKernel(inputs, call);
  Register(name, Baseline(),
           [inputs = std::move(inputs), call](benchmark::State& st) { Cycle(st, inputs, call); });
}

/// Sets the counters "evals" and "evals_max", the mean and the most
/// evaluations a solver made per call, from the count of each call.
void ReportEvaluations(benchmark::State& state, const std::vector<std::size_t>& counts);

/// Registers the evaluation a solver makes, `eval(input, first argument)`,
/// at the points `visited` the solver tried (the first argument is each
/// point's member `a`): `name`, the evaluations one by one as any closed-form
/// operation, judged against `floor`; and `name`/chained, each waiting for the
/// previous one's result as in the solver, the floor of the solver.
template <class In, class Eval>
void RegisterEvaluation(const std::string& name, Floor floor, const std::vector<In>& visited,
                        Eval eval) {
  RegisterOver(name, std::move(floor), visited, [eval](const In& v) { return eval(v, v.a); });
  Kernels()[name + "/chained"] = ChainKernel(visited, eval);
  Register(name + "/chained", Baseline(),
           [visited, eval](benchmark::State& st) { Chain(st, visited, eval); });
}

/// Registers `name`, the solver `solve` over `inputs`, judged against the
/// evaluations it made on each input in the counting pass (`counts`) times
/// the chained evaluation `evaluation`.
template <class In, class Solve>
void RegisterSolver(const std::string& name, const std::string& evaluation, std::vector<In> inputs,
                    std::vector<std::size_t> counts, Solve solve) {
  std::function<std::uint64_t()> checksum = ChecksumOf(inputs, solve);
  Register(
      name, Solver(evaluation + "/chained"),
      [inputs = std::move(inputs), counts = std::move(counts), solve](benchmark::State& st) {
        Cycle(st, inputs, solve);
        ReportEvaluations(st, counts);
      },
      std::move(checksum));
}

/// A component that records the evaluations its solvers make, for the
/// counting pass that runs before the timed loop: the arguments of the
/// ClPresSat and ClEntalpia1 calls a solver makes itself, leaving out those
/// made inside ClUmAss. Every call is forwarded unchanged, so the solver
/// takes the same path as on the plain object (the suite checks the results
/// are the same bits).
template <class Base>
class Counting : public Base {
 public:
  std::vector<double> presSat;
  std::vector<double> enthalpy;

  double ClPresSat(double t) override {
    if (depth_ == 0) presSat.push_back(t);
    return Base::ClPresSat(t);
  }
  double ClUmAss(double t, double ur, double p) override {
    ++depth_;
    const double x = Base::ClUmAss(t, ur, p);
    --depth_;
    return x;
  }
  double ClEntalpia1(double t, double xk, double p) override {
    if (depth_ == 0) enthalpy.push_back(t);
    ++depth_;
    const double h = Base::ClEntalpia1(t, xk, p);
    --depth_;
    return h;
  }
  void Clear() {
    presSat.clear();
    enthalpy.clear();
  }

 private:
  int depth_ = 0;
};

/// Fails the run when the counting object's result differs from the plain
/// object's in any bit: the count would not be that of the timed loop.
void CheckSameBits(const char* what, double counted, double plain);

/// Registers `prefix`/ClTBulboUmido on `plain`, with the evaluations of
/// ClUmSpec it makes counted on `counting` (an object of the same class), and
/// its evaluation `prefix`/ClUmSpec@ClTBulboUmido, judged against
/// `evaluationFloor`.
template <class Base>
void RegisterWetBulb(const std::string& prefix, CGas* plain, Counting<Base>& counting,
                     const std::vector<State>& states, Floor evaluationFloor) {
  std::vector<Args3> visited;  // (wet bulb tried, dry bulb, pressure)
  std::vector<std::size_t> counts;
  for (const State& s : states) {
    counting.Clear();
    CheckSameBits("ClTBulboUmido", counting.ClTBulboUmido(s.t, s.ur, s.p),
                  plain->ClTBulboUmido(s.t, s.ur, s.p));
    for (double tw : counting.presSat) visited.push_back({tw, s.t, s.p});
    counts.push_back(counting.presSat.size());
  }
  const std::string evaluation = prefix + "/ClUmSpec@ClTBulboUmido";
  RegisterSolver(prefix + "/ClTBulboUmido", evaluation, states, counts,
                 [plain](const State& s) { return plain->ClTBulboUmido(s.t, s.ur, s.p); });
  RegisterEvaluation(evaluation, std::move(evaluationFloor), visited,
                     [plain](const Args3& v, double tw) { return plain->ClUmSpec(tw, v.b, v.c); });
}

// The families of the suite, registered in this order by main.
void RegisterFloors();
void RegisterHumidAir();
void RegisterCarrier();
void RegisterVapours();
void RegisterMixture();

}  // namespace humidgas::bench

#endif  // HUMIDGAS_BENCH_HARNESS_H_
