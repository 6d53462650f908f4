// The calculation operations write nothing: many threads may share one
// object. Run under ThreadSanitizer, a write anywhere on these paths shows.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "humidgas/carriers/carriers.h"
#include "humidgas/core/gas.h"
#include "humidgas/mixture/gen_gas.h"
#include "humidgas/mixture/miscela.h"
#include "humidgas/testing/concurrent.h"
#include "humidgas/vapours/solvents.h"
#include "humidgas/vapours/vapore.h"

namespace {

struct State {
  double t, ur, p;
};
constexpr State kStates[] = {{20, 50, 1.013}, {-10, 90, 1.0}, {60, 30, 2.5}, {35, 100, 1.2}};

// Every operation but Proprieta, at one state, in one list of results.
std::vector<double> Calculate(CGas& g, const State& s) {
  const double x = g.ClUmAss(s.t, s.ur, s.p);
  const double h = g.ClEntalpia(s.t, s.ur, s.p);
  return {g.PesoMolecolare(),
          g.Conducivita(s.t),
          g.CaloreSpecifico(s.t, s.ur, s.p),
          g.Densita(s.t, s.ur, s.p),
          g.Viscosita(s.t, s.ur),
          g.ClEntalpia1(s.t, x / 1000, s.p),
          g.ClPresSat(s.t),
          g.ClTempSat(g.ClPresSat(s.t)),
          x,
          g.ClTRug(s.t, h, s.p),
          g.CaloreLatenteEvap(),
          g.ClUm(h, s.t, s.p),
          g.TempBoll(),
          g.ClRappPesi(),
          h,
          g.ClEntalpia2(s.t, s.t - 5, s.p),
          g.ClTRug1(s.t, s.ur, s.p),
          g.ClUmSpec(s.t - 3, s.t, s.p),
          g.ClUmRel(s.t, x, s.p),
          g.ClTEnt(h, s.t - 10, s.t + 10, x, x / 2, s.p),
          g.ClTEntUm(h, s.ur, -30, 160, s.p),
          g.ClTBulboUmido(s.t, s.ur, s.p)};
}

using Answers = std::vector<std::vector<double>>;

Answers CalculateAll(CGas& g) {
  Answers all;
  for (const State& s : kStates) all.push_back(Calculate(g, s));
  return all;
}

// Bits, so that a NaN result compares equal to itself.
bool SameBits(const Answers& a, const Answers& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].size() != b[i].size() ||
        std::memcmp(a[i].data(), b[i].data(), a[i].size() * sizeof(double)) != 0) {
      return false;
    }
  }
  return true;
}

// Runs every operation from several threads at once on `shared`, each
// thread checking its answers against those of a single thread.
void ExpectSameAnswersFromEveryThread(CGas& shared) {
  const auto expected = CalculateAll(shared);
  EXPECT_EQ(humidgas::internal::MismatchesOnThreads(
                6, 20, [&] { return SameBits(CalculateAll(shared), expected); }),
            0);
}

TEST(ThreadSafety, CalculationsOnOneSharedComponentFromManyThreads) {
  const struct {
    const char* name;
    std::function<std::unique_ptr<CGas>()> make;
  } components[] = {
      {"CGas", [] { return std::make_unique<CGas>(); }},
      {"CAzoto", [] { return std::make_unique<CAzoto>(); }},
      {"CVapore", [] { return std::make_unique<CVapore>(); }},
      {"CAcetone", [] { return std::make_unique<CAcetone>(); }},
      {"CToluene", [] { return std::make_unique<CToluene>(); }},
      {"CGenGas", [] { return std::make_unique<CGenGas>(); }},
  };
  for (const auto& c : components) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<CGas> shared = c.make();
    ExpectSameAnswersFromEveryThread(*shared);
  }
}

TEST(ThreadSafety, CalculationsOnOneSharedMixtureFromManyThreads) {
  CMiscela mixture;
  mixture.AddComponent(2, 100.0);
  mixture.AddComponent(105, 5.0);
  ExpectSameAnswersFromEveryThread(mixture);
}

}  // namespace
