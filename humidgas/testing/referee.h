#ifndef HUMIDGAS_TESTING_REFEREE_H_
#define HUMIDGAS_TESTING_REFEREE_H_

// The referee's shared pieces (test binaries only): how many seeded cases to
// run, every carrier/vapour pair, random forward states that reach the edges
// (saturated, dry, an input at 0, above the boiling point, below 0 °C, at the
// ends of the correlations' ranges), and a record of what fails with the
// command that shows each case again.
//
//   HUMIDGAS_REFEREE_CASES=N  cases of each check (default: each check's own)
//   HUMIDGAS_REFEREE_SEED=S   the seed (default 20270104)
//   HUMIDGAS_REFEREE_FIRST=K  start at case K (with CASES=1: one case alone)
//   HUMIDGAS_REFEREE_VERBOSE=1  print every failing case, not the first few

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "humidgas/api/gas.h"
#include "humidgas/api/ranges.h"
#include "humidgas/api/substances.h"

namespace humidgas::internal::referee {

inline std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return fallback;
  return std::strtoull(v, nullptr, 10);
}

/// Which cases a check runs: the seed, the first case and how many.
struct Sample {
  std::uint64_t seed = 20270104;
  std::uint64_t first = 0;
  std::uint64_t cases = 0;
};

inline Sample SampleOf(std::uint64_t default_cases) {
  Sample r;
  r.seed = EnvNumber("HUMIDGAS_REFEREE_SEED", r.seed);
  r.first = EnvNumber("HUMIDGAS_REFEREE_FIRST", 0);
  r.cases = EnvNumber("HUMIDGAS_REFEREE_CASES", default_cases);
  return r;
}

/// The generator of case `index`: each case draws from its own, so that one
/// case runs alone exactly as it ran among the others.
inline std::mt19937_64 CaseRng(std::uint64_t seed, std::uint64_t index) {
  std::uint64_t z = seed + 0x9e3779b97f4a7c15ULL * (index + 1);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return std::mt19937_64(z ^ (z >> 31));
}

/// The command that runs case `index` of the current test alone.
inline std::string Reproduce(const Sample& run, std::uint64_t index) {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string filter = info ? std::string(info->test_suite_name()) + "." + info->name() : "*";
  return "HUMIDGAS_REFEREE_SEED=" + std::to_string(run.seed) +
         " HUMIDGAS_REFEREE_FIRST=" + std::to_string(index) +
         " HUMIDGAS_REFEREE_CASES=1 build/release/humidgas/referee/" +
         testing::internal::GetArgvs().front().substr(
             testing::internal::GetArgvs().front().find_last_of('/') + 1) +
         " --gtest_filter=" + filter;
}

/// Every digit, to give a case again.
inline std::string Exact(double v) {
  std::ostringstream out;
  out.precision(17);
  out << v;
  return out.str();
}

/// Every carrier/vapour pair of the substance table.
inline const std::vector<Gas>& EveryGas() {
  static const std::vector<Gas> gases = [] {
    std::vector<Gas> out;
    for (const Substance& carrier : Substances())
      for (const Substance& vapour : Substances())
        if (carrier.can_carry() && vapour.can_be_carried() && CanCarry(carrier, vapour))
          out.emplace_back(carrier, vapour);
    return out;
  }();
  return gases;
}

inline std::string GasName(const Gas& gas) {
  return std::string(gas.vapour().name) + " in " + gas.carrier().name;
}
inline std::string GasOptions(const Gas& gas) {
  return std::string("--gas ") + gas.carrier().name + " --vapour " + gas.vapour().name;
}

/// Where the correlations a state uses hold: the vapour's curve and heat
/// and the carrier's heat, within -100..500 °C.
struct Window {
  double lo = -100, hi = 500;
};
inline Window WindowOf(const Gas& gas) {
  Window w;
  const char* vapour = gas.vapour().class_name;
  const CorrelationRange* ranges[] = {
      FindRange(vapour, Correlation::kSaturationPressure),
      gas.vapour().carriers_own_vapour ? nullptr : FindRange(vapour, Correlation::kSpecificHeat),
      FindRange(gas.carrier().class_name, Correlation::kSpecificHeat)};
  for (const CorrelationRange* r : ranges) {
    if (!r) continue;
    w.lo = std::max(w.lo, r->t_min_C);
    w.hi = std::min(w.hi, r->t_max_C);
  }
  return w;
}

/// °C where the vapour's saturation pressure reaches `share` of p bar, or
/// the window's top when it does not there.
inline double CurveReaches(const Gas& gas, double p, double share, const Window& w) {
  CGas& g = gas.legacy();
  const double target = share * 100 * p;
  if (g.ClPresSat(w.hi) < target) return w.hi;
  if (!(g.ClPresSat(w.lo) < target)) return w.lo;
  double lo = w.lo, hi = w.hi;
  for (int i = 0; i < 200 && hi - lo > 1e-10; ++i) {
    const double mid = (lo + hi) / 2;
    (g.ClPresSat(mid) < target ? lo : hi) = mid;
  }
  return lo;
}

/// Draws from one case's generator.
struct Draw {
  std::mt19937_64& rng;
  double operator()(double lo, double hi) {
    return hi <= lo ? lo : std::uniform_real_distribution<double>(lo, hi)(rng);
  }
  std::size_t Index(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  }
  bool Chance(double p) { return (*this)(0, 1) < p; }
};

/// The kinds of forward state the referee draws, the edges among them.
enum class Kind { kOrdinary, kSaturated, kDry, kZeroInput, kHot, kSubZero, kRangeEnd, kTiny };
inline const char* KindName(Kind k) {
  switch (k) {
    case Kind::kOrdinary: return "ordinary";
    case Kind::kSaturated: return "saturated";
    case Kind::kDry: return "dry";
    case Kind::kZeroInput: return "an input at 0";
    case Kind::kHot: return "above the boiling point";
    case Kind::kSubZero: return "below 0 °C";
    case Kind::kRangeEnd: return "at a range end";
    case Kind::kTiny: return "a trace of vapour";
  }
  return "?";
}
inline constexpr int kKindCount = 8;

/// A state to start from: its gas, kind and conditions.
struct Forward {
  const Gas* gas = nullptr;
  Kind kind = Kind::kOrdinary;
  Conditions c;
};

/// The calculator's options for `c` with t.
inline std::string StateCommand(const Gas& gas, const Conditions& c) {
  return "humidgas state " + GasOptions(gas) + " -t " + Exact(c.t) + " -p " + Exact(c.p) + " " +
         Info(c.input).option + " " + Exact(c.value);
}

/// A forward state of case `index`: the gas cycles through every pair, the
/// kind through every kind, the rest is drawn.
inline std::optional<Forward> RandomForward(Draw& draw, std::uint64_t index) {
  const std::vector<Gas>& gases = EveryGas();
  Forward f;
  f.gas = &gases[index % gases.size()];
  f.kind = static_cast<Kind>((index / gases.size()) % kKindCount);
  const Gas& gas = *f.gas;
  const double p = draw.Chance(0.5) ? kStandardPressure : draw(0.3, 10);
  const Window w = WindowOf(gas);
  const double top = CurveReaches(gas, p, 0.9, w);
  if (!(top > w.lo)) return std::nullopt;
  f.c.p = p;
  f.c.input = Input::kRh;
  switch (f.kind) {
    case Kind::kOrdinary:
      f.c.t = draw(w.lo, top);
      f.c.value = draw(0.5, 99.5);
      break;
    case Kind::kSaturated:
      f.c.t = draw(w.lo, top);
      f.c.value = 100;
      break;
    case Kind::kDry: {
      f.c.t = draw(w.lo, w.hi);
      const Input dry[] = {Input::kRh, Input::kX, Input::kPpmv, Input::kVol, Input::kMgNm3};
      f.c.input = dry[draw.Index(5)];
      f.c.value = 0;
      break;
    }
    case Kind::kZeroInput: {
      const Input zero[] = {Input::kDew, Input::kWetBulb, Input::kH};
      f.c.input = zero[draw.Index(3)];
      f.c.value = 0;
      // Where 0 can be the input's value: above a dew point or wet bulb of
      // 0 °C; an enthalpy of 0 below 0 °C (the dry carrier's is below it).
      f.c.t = f.c.input == Input::kH ? draw(std::max(w.lo, -40.0), 0) : draw(0, std::min(top, 60.0));
      if (f.c.input != Input::kH && top <= 0) return std::nullopt;
      break;
    }
    case Kind::kHot: {
      const double boil = CurveReaches(gas, p, 1.0, w);
      if (!(boil < w.hi)) return std::nullopt;
      f.c.t = draw(boil + 0.5, std::min(w.hi, boil + 250));
      f.c.input = Input::kX;
      f.c.value = draw(0, 1) < 0.5 ? draw(0, 2) : draw(0, 200);
      break;
    }
    case Kind::kSubZero:
      if (!(w.lo < 0)) return std::nullopt;
      f.c.t = draw(std::max(w.lo, -60.0), std::min(0.0, top));
      f.c.value = draw(0, 1) < 0.2 ? 100 : draw(0.5, 100);
      break;
    case Kind::kRangeEnd:
      f.c.t = draw.Chance(0.5) ? w.lo : top;
      f.c.value = draw.Chance(0.3) ? 100 : draw(0.5, 100);
      break;
    case Kind::kTiny:
      f.c.t = draw(w.lo, top);
      f.c.value = std::pow(10.0, draw(-7, -1));
      break;
  }
  return f;
}

/// What one check found: per kind of fault, how many cases and the first
/// few of them. Reported as one failure per kind at the end.
class Findings {
 public:
  explicit Findings(std::size_t shown = 3)
      : shown_(std::getenv("HUMIDGAS_REFEREE_VERBOSE") ? std::numeric_limits<std::size_t>::max()
                                                        : shown) {}
  /// A fault of case `index`; a case counts once for each fault.
  void Add(const std::string& fault, const std::string& the_case, std::uint64_t index) {
    Entry& e = entries_[fault];
    if (!e.seen.insert(index).second) return;
    if (e.cases.size() < shown_) e.cases.push_back(the_case);
  }
  bool empty() const { return entries_.empty(); }
  /// One failure per kind of fault, with its count out of `checked`.
  void Report(const std::string& checked) const {
    for (const auto& [fault, e] : entries_) {
      std::string text = fault + ": " + std::to_string(e.seen.size()) + " of " + checked;
      for (const std::string& c : e.cases) text += "\n    " + c;
      ADD_FAILURE() << text;
    }
  }

 private:
  struct Entry {
    std::set<std::uint64_t> seen;
    std::vector<std::string> cases;
  };
  std::size_t shown_;
  std::map<std::string, Entry> entries_;
};

}  // namespace humidgas::internal::referee

#endif  // HUMIDGAS_TESTING_REFEREE_H_
