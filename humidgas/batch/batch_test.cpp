#include "humidgas/batch/batch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "humidgas/api/substances.h"
#include "humidgas/testing/allocation_hooks.h"
#include "humidgas/testing/fields.h"

namespace humidgas {

using internal::AllocationsSoFar;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using humidgas::internal::Bits;

// Columns of every output of a batch of `rows` rows.
struct Outputs {
  explicit Outputs(std::size_t rows)
      : values(kQuantityCount, std::vector<double>(rows)),
        statuses(kQuantityCount, std::vector<Status>(rows)),
        requested(rows),
        requested_status(rows),
        notes(rows) {
    out.rows = rows;
    for (int q = 0; q < kQuantityCount; ++q)
      out.Set(static_cast<Quantity>(q), values[q].data(), statuses[q].data());
    out.requested_relative_humidity = requested.data();
    out.requested_relative_humidity_status = requested_status.data();
    out.notes = notes.data();
  }
  std::vector<std::vector<double>> values;
  std::vector<std::vector<Status>> statuses;
  std::vector<double> requested;
  std::vector<Status> requested_status;
  std::vector<NoteSet> notes;
  BatchOutput out;
};

// A batch value equals the one-state call's: the same bits when it is a
// number, NaN when it is not; the same status.
void ExpectSame(const Value& expected, double value, Status status, const std::string& where) {
  EXPECT_EQ(status, expected.status) << where;
  if (expected.ok())
    EXPECT_EQ(Bits(value), Bits(expected.value)) << where << ": " << value << " vs " << expected.value;
  else
    EXPECT_TRUE(std::isnan(value)) << where << ": " << value;
}

void ExpectRowEqualsAt(const Gas& gas, const Outputs& o, std::size_t i, const Conditions& c,
                       const std::string& label) {
  const std::string where = label + " row " + std::to_string(i) + " (" + Info(c.input).name + " " +
                            std::to_string(c.value) + " at " + std::to_string(c.t) + " °C, " +
                            std::to_string(c.p) + " bar)";
  const State s = gas.At(c);
  // A missing reading: each quantity without a number is not given.
  const bool missing = std::isnan(c.t) || std::isnan(c.p) || std::isnan(c.value);
  for (int q = 0; q < kQuantityCount; ++q)
    ExpectSame(missing && !s.values[q].ok() ? Value::None(Status::kNotGiven) : s.values[q],
               o.values[q][i], o.statuses[q][i], where + " " + Info(static_cast<Quantity>(q)).key);
  ExpectSame(s.requested_relative_humidity, o.requested[i], o.requested_status[i],
             where + " requested rh");
  EXPECT_EQ(o.notes[i].bits(), (missing ? NotesOfAMissingReading(s.notes) : s.notes).bits())
      << where;
}

// Per input kind: values that give a state, and values at and beyond the
// edges (saturation, above it, below the wet-bulb search, dry, negative,
// not finite).
struct InputCase {
  Input input;
  std::vector<double> values;
};
const InputCase kInputCases[] = {
    {Input::kRh, {0, 0.5, 35, 80, 100, 120, -1, kNaN}},
    {Input::kX, {0, 2, 8.5, 40, 500, -0.1}},
    {Input::kDew, {-40, -5, 0, 12.5, 45, 200, kNaN}},
    {Input::kWetBulb, {-35, -10, 5, 18, 30, 60}},
    {Input::kH, {-2e4, 0, 1.5e4, 5e4, 1.5e5, 1e6}},
    {Input::kPpmv, {0, 50, 5000, 25000, 2e5, -3}},
    {Input::kVol, {0, 0.01, 1.2, 4, 30, 100}},
    {Input::kMgM3, {0, 1, 800, 2e4, 2e5, std::numeric_limits<double>::infinity()}},
};
const double kTemperatures[] = {-45, -10, 0.5, 20, 37, 80, 140};
const double kPressures[] = {0.5, 1.01325, 3, 12};

struct GasCase {
  const char* carrier;
  const char* vapour;
};
const GasCase kGases[] = {{"air", "water"},       {"nitrogen", "acetone"}, {"argon", "ethanol"},
                          {"hydrogen", "water"},  {"air", "steam"},        {"nitrogen", "pentane"},
                          {"methane", "water"},   {"air", "decalin"}};

class BatchEqualsAt : public testing::TestWithParam<int> {};

// Every row of one input kind, for every pair of temperature and pressure,
// cycled to well over the rows one thread takes at a time so that every
// thread gets several.
TEST_P(BatchEqualsAt, EveryInputKindEveryGasEveryRow) {
  const int threads = GetParam();
  for (const GasCase& g : kGases) {
    const auto gas = std::make_unique<Gas>(g.carrier, g.vapour);
    for (const InputCase& ic : kInputCases) {
      std::vector<double> t, p, v;
      while (t.size() < 3000)
        for (double tt : kTemperatures)
          for (double pp : kPressures)
            for (double vv : ic.values) {
              t.push_back(tt);
              p.push_back(pp);
              v.push_back(vv);
            }
      Outputs o(t.size());
      ComputeBatch(*gas, BatchInput{t, p, ic.input, v}, o.out, threads);
      const std::string label = std::string(g.carrier) + "/" + g.vapour;
      for (std::size_t i = 0; i < t.size(); ++i) {
        ExpectRowEqualsAt(*gas, o, i, Conditions{t[i], p[i], ic.input, v[i]}, label);
        if (HasFailure()) return;  // one row says enough
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, BatchEqualsAt, testing::Values(1, 2, 7, 0),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param == 0 ? std::string("Hardware")
                                                  : std::to_string(info.param);
                         });

// A missing reading (NaN in any input column) is "not given" on every
// thread count, apart from a value the state refuses (infinite, negative) and
// from 0, which is a reading like any other.
TEST(Batch, MissingReadingsAreNotGivenAndZeroIsAReading) {
  const Gas gas("nitrogen", "acetone");
  const std::vector<double> t = {kNaN, 20, 20, 20, 20, 0, 20, kNaN};
  const std::vector<double> p = {1, kNaN, 1, 1, 1, 1, 1, 1};
  const std::vector<double> x = {5, 5, kNaN, 0, -1, 5, std::numeric_limits<double>::infinity(),
                                 kNaN};
  for (int threads : {1, 3}) {
    Outputs o(t.size());
    ComputeBatch(gas, BatchInput{t, p, Input::kX, x}, o.out, threads);
    int not_given = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
      ExpectRowEqualsAt(gas, o, i, Conditions{t[i], p[i], Input::kX, x[i]}, "missing");
      not_given += o.statuses[static_cast<int>(Quantity::kDewPoint)][i] == Status::kNotGiven;
    }
    EXPECT_EQ(not_given, 4) << threads << " threads";
    // Without its humidity a row keeps what t and p fix.
    EXPECT_EQ(o.statuses[static_cast<int>(Quantity::kSaturationPressure)][2], Status::kOk);
    // x = 0 is a dry gas, answered, not a missing reading.
    EXPECT_EQ(o.statuses[static_cast<int>(Quantity::kRelativeHumidity)][3], Status::kOk);
    EXPECT_EQ(o.values[static_cast<int>(Quantity::kRelativeHumidity)][3], 0);
    EXPECT_NE(o.statuses[static_cast<int>(Quantity::kDensity)][4], Status::kNotGiven);
    EXPECT_NE(o.statuses[static_cast<int>(Quantity::kDensity)][6], Status::kNotGiven);
    // A missing t leaves its quantities not given, not outside a range.
    EXPECT_FALSE(o.notes[0].Contains(Note::kOutsideRange));
  }
  // Of the quantities asked only: the others are not computed.
  Outputs some(t.size());
  some.out.quantities = {Quantity::kDewPoint};
  ComputeBatch(gas, BatchInput{t, p, Input::kX, x}, some.out, 1);
  EXPECT_EQ(some.statuses[static_cast<int>(Quantity::kDewPoint)][2], Status::kNotGiven);
  EXPECT_EQ(some.statuses[static_cast<int>(Quantity::kDensity)][0], Status::kNotComputed);
}

TEST(Batch, UniformColumnsStandForEveryRow) {
  const Gas gas("nitrogen", "acetone");
  std::vector<double> t;
  for (int i = 0; i < 1000; ++i) t.push_back(-20 + 0.13 * i);
  Outputs o(t.size());
  ComputeBatch(gas, BatchInput{t, 2.5, Input::kPpmv, 12000}, o.out, 3);
  for (std::size_t i = 0; i < t.size(); ++i)
    ExpectRowEqualsAt(gas, o, i, Conditions{t[i], 2.5, Input::kPpmv, 12000}, "uniform p, ppmv");

  Outputs all(5);
  ComputeBatch(gas, BatchInput{30, kStandardPressure, Input::kRh, 40}, all.out);
  for (std::size_t i = 0; i < 5; ++i)
    ExpectRowEqualsAt(gas, all, i, Conditions{30, kStandardPressure, Input::kRh, 40}, "all uniform");
}

TEST(Batch, WritesOnlyTheColumnsAsked) {
  const Gas gas;
  std::vector<double> t = {10, 20, 30}, density(3, -1);
  BatchOutput out;
  out.rows = 3;
  out.Set(Quantity::kDensity, density.data(), nullptr);
  ComputeBatch(gas, BatchInput{t, kStandardPressure, Input::kRh, 50}, out, 2);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(Bits(density[i]), Bits(gas.At(t[i], Input::kRh, 50)[Quantity::kDensity].value));
}

// The quantities with a column are the state's wanted ones: their values are
// the full state's, the notes those At gives for them.
TEST(Batch, ComputesTheQuantitiesWithColumnsAsAtDoesForThem) {
  const Gas gas("nitrogen", "acetone");
  const std::vector<double> t = {-10, 15, 40, 75}, rh = {5, 60, 100, 130};
  const QuantitySet wanted = {Quantity::kDewPoint, Quantity::kAbsoluteHumidity};
  std::vector<double> dew(4), x(4);
  std::vector<Status> x_status(4);
  std::vector<NoteSet> notes(4);
  BatchOutput out;
  out.rows = 4;
  out.Set(Quantity::kDewPoint, dew.data(), nullptr);
  out.Set(Quantity::kAbsoluteHumidity, x.data(), x_status.data());
  out.notes = notes.data();
  ComputeBatch(gas, BatchInput{t, 2.0, Input::kRh, rh}, out, 2);
  for (std::size_t i = 0; i < t.size(); ++i) {
    const Conditions c{t[i], 2.0, Input::kRh, rh[i]};
    const State full = gas.At(c);
    ExpectSame(full[Quantity::kAbsoluteHumidity], x[i], x_status[i], "x");
    ExpectSame(full[Quantity::kDewPoint], dew[i], full[Quantity::kDewPoint].status, "dew");
    EXPECT_EQ(notes[i].bits(), gas.At(c, wanted).notes.bits()) << "row " << i;
  }
}

// Asked for some quantities, every row is the state of those alone.
TEST(Batch, ComputesTheQuantitiesAskedAsTheStateOfThoseDoes) {
  const QuantitySet wanted = {Quantity::kDewPoint, Quantity::kAbsoluteHumidity,
                              Quantity::kLelPercent};
  for (const GasCase& g : kGases) {
    const Gas gas(g.carrier, g.vapour);
    std::vector<double> t, v;
    for (double tt : kTemperatures)
      for (double vv : kInputCases[0].values) {
        t.push_back(tt);
        v.push_back(vv);
      }
    Outputs o(t.size());
    o.out.quantities = wanted;
    ComputeBatch(gas, BatchInput{t, kStandardPressure, Input::kRh, v}, o.out, 3);
    for (std::size_t i = 0; i < t.size(); ++i) {
      const State s = gas.At(Conditions{t[i], kStandardPressure, Input::kRh, v[i]}, wanted);
      const std::string where = std::string(g.carrier) + "/" + g.vapour + " row " +
                                std::to_string(i);
      const bool missing = std::isnan(v[i]);
      for (int q = 0; q < kQuantityCount; ++q) {
        const bool not_given = missing && !s.values[q].ok() &&
                               wanted.Contains(static_cast<Quantity>(q));
        ExpectSame(not_given ? Value::None(Status::kNotGiven) : s.values[q], o.values[q][i],
                   o.statuses[q][i], where + " " + Info(static_cast<Quantity>(q)).key);
      }
      EXPECT_EQ(o.notes[i], s.notes) << where;
    }
  }
}

TEST(Batch, RefusesMismatchedColumnsBeforeComputing) {
  const Gas gas;
  std::vector<double> t(10, 20), short_p(9, 1), rh(10, 50), density(10, -1);
  BatchOutput out;
  out.rows = 10;
  out.Set(Quantity::kDensity, density.data(), nullptr);
  const struct {
    const char* what;
    BatchInput in;
    int threads;
    const char* message;
  } cases[] = {
      {"short p", {t, short_p, Input::kRh, rh}, 1,
       "column p has 9 values for 10 rows; give one value per row, or one value for all"},
      {"no t", {Column(), 1, Input::kRh, rh}, 1, "column t has 0 values for 10 rows"},
      {"long humidity", {t, 1, Input::kWetBulb, std::vector<double>(11, 15)}, 1,
       "column wet_bulb has 11 values for 10 rows"},
      {"null data", {Column(nullptr, 10), 1, Input::kRh, rh}, 1,
       "column t has no data (a null pointer)"},
      {"negative threads", {t, 1, Input::kRh, rh}, -2, "-2 threads; give 1 or more, or 0"},
  };
  for (const auto& c : cases) {
    try {
      ComputeBatch(gas, c.in, out, c.threads);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
    for (double d : density) EXPECT_EQ(d, -1) << c.what << ": computed before refusing";
  }

  BatchOutput none;  // no rows: every column fits, nothing is written
  ComputeBatch(gas, BatchInput{Column(), Column(), Input::kRh, Column()}, none, 4);
}

TEST(Batch, AllocatesNothingPerRow) {
  const Gas gas("air", "water");
  const auto allocations_for = [&](std::size_t rows, int threads) {
    std::vector<double> t(rows), x(rows);
    for (std::size_t i = 0; i < rows; ++i) {
      t[i] = -10 + 0.05 * static_cast<double>(i % 3000);
      x[i] = 0.5 + 0.01 * static_cast<double>(i % 2000);
    }
    Outputs o(rows);
    const std::uint64_t before = AllocationsSoFar();
    ComputeBatch(gas, BatchInput{t, kStandardPressure, Input::kX, x}, o.out, threads);
    return AllocationsSoFar() - before;
  };
  EXPECT_EQ(allocations_for(10, 1), 0u);
  EXPECT_EQ(allocations_for(20000, 1), 0u);
  // With threads, only their start allocates: the same for any number of rows.
  EXPECT_EQ(allocations_for(20000, 4), allocations_for(200000, 4));
}

// How each row of a solving batch was found.
struct SolvedColumns {
  explicit SolvedColumns(std::size_t rows)
      : t(rows), other_in_state(rows), missed(rows), tolerance(rows), met(rows), text(rows),
        error(rows) {
    out.t = t.data();
    out.other_in_state = other_in_state.data();
    out.missed_relative = missed.data();
    out.t_tolerance_K = tolerance.data();
    out.met = met.data();
    out.text = text.data();
    out.error = error.data();
  }
  std::vector<double> t, other_in_state, missed, tolerance;
  std::vector<Input> met;
  std::vector<std::string> text, error;
  SolveBatchOutput out;
};

// Row i of a solving batch is Solve's answer to its inputs, bit for bit, or
// its refusal.
void ExpectRowEqualsSolve(const Gas& gas, const Outputs& o, const SolvedColumns& s, std::size_t i,
                          Input a, double va, Input b, double vb, double p,
                          const std::string& where) {
  const bool missing = std::isnan(va) || std::isnan(vb) || std::isnan(p);
  const Status refused = missing ? Status::kNotGiven : Status::kNotComputed;
  try {
    const Solved expected = Solve(gas, With(a, va), With(b, vb), p);
    ASSERT_EQ(s.error[i], "") << where;
    for (int q = 0; q < kQuantityCount; ++q) {
      const Value& v = expected.state.values[q];
      ExpectSame(missing && !v.ok() ? Value::None(Status::kNotGiven) : v, o.values[q][i],
                 o.statuses[q][i], where + " " + Info(static_cast<Quantity>(q)).key);
    }
    ExpectSame(expected.state.requested_relative_humidity, o.requested[i], o.requested_status[i],
               where + " requested rh");
    EXPECT_EQ(o.notes[i].bits(), expected.state.notes.bits()) << where;
    EXPECT_EQ(Bits(s.t[i]), Bits(expected.state.conditions.t)) << where;
    EXPECT_EQ(s.met[i], *expected.met.input) << where;
    EXPECT_EQ(Bits(s.missed[i]), Bits(expected.missed_relative)) << where;
    EXPECT_EQ(Bits(s.tolerance[i]), Bits(expected.t_tolerance_K)) << where;
    EXPECT_EQ(Bits(s.other_in_state[i]), Bits(expected.other_value.value)) << where;
    EXPECT_EQ(s.text[i], expected.text) << where;
  } catch (const SolveError& e) {
    EXPECT_EQ(s.error[i], e.what()) << where;
    EXPECT_TRUE(std::isnan(s.t[i])) << where;
    for (int q = 0; q < kQuantityCount; ++q) {
      EXPECT_TRUE(std::isnan(o.values[q][i])) << where;
      EXPECT_EQ(o.statuses[q][i], refused) << where;
    }
    EXPECT_EQ(o.notes[i].bits(), 0u) << where;
  }
}

// Rows from (t, rh) give an enthalpy; (h, rh) and (wet bulb, rh) give t
// back within the tolerance the solve states, and every row is Solve's own
// answer, on several threads as on one.
TEST(SolveBatch, RoundTripForEveryPairEqualsSolve) {
  constexpr std::uint64_t kSeed = 20261225;
  std::mt19937_64 rng(kSeed);
  std::uniform_real_distribution<double> t_of(-10, 70), rh_of(3, 97), p_of(0.7, 3);
  constexpr std::size_t kRows = 12;
  int met_t = 0, pairs = 0;
  for (const Substance& c : Substances()) {
    for (const Substance& v : Substances()) {
      if (!CanCarry(c, v)) continue;
      ++pairs;
      const Gas gas(c, v);
      std::vector<double> t(kRows), rh(kRows), p(kRows);
      for (std::size_t i = 0; i < kRows; ++i) {
        t[i] = t_of(rng);
        rh[i] = rh_of(rng);
        p[i] = p_of(rng);
      }
      Outputs forward(kRows);
      ComputeBatch(gas, BatchInput{t, p, Input::kRh, rh}, forward.out, 2);
      for (const auto& [input, quantity] : {std::pair{Input::kH, Quantity::kEnthalpy},
                                            std::pair{Input::kWetBulb, Quantity::kWetBulb}}) {
        const std::vector<double>& given = forward.values[static_cast<int>(quantity)];
        Outputs o(kRows);
        SolvedColumns s(kRows);
        SolveBatch(gas, SolveBatchInput{p, input, given, Input::kRh, rh}, o.out, s.out, 3);
        for (std::size_t i = 0; i < kRows; ++i) {
          const std::string where = std::string(c.name) + "/" + v.name + " t=" +
                                    std::to_string(t[i]) + " rh=" + std::to_string(rh[i]) +
                                    " p=" + std::to_string(p[i]) + " " + Info(input).name +
                                    " row " + std::to_string(i) + " seed " + std::to_string(kSeed);
          if (std::isnan(given[i])) continue;  // no wet bulb here: nothing to give back
          ExpectRowEqualsSolve(gas, o, s, i, input, given[i], Input::kRh, rh[i], p[i], where);
          if (!s.error[i].empty()) continue;
          EXPECT_NEAR(s.t[i], t[i], s.tolerance[i] + 1e-9 * (t[i] + 273.15)) << where;
          ++met_t;
        }
      }
    }
  }
  // Most rows solve: a refusal of every row would pass the checks above.
  EXPECT_GT(met_t, pairs * static_cast<int>(kRows));
}

TEST(SolveBatch, RefusesRowsAsSolveDoesAndColumnsBeforeComputing) {
  const Gas gas("air", "water");
  // Rows Solve refuses sit between rows it answers; each gets its message.
  const std::vector<double> a = {50000, 50000, kNaN, 30000, 1e9};
  const std::vector<double> b = {40, 200, 40, -1, 50};
  Outputs o(a.size());
  SolvedColumns s(a.size());
  SolveBatch(gas, SolveBatchInput{kStandardPressure, Input::kH, a, Input::kRh, b}, o.out, s.out, 2);
  for (std::size_t i = 0; i < a.size(); ++i)
    ExpectRowEqualsSolve(gas, o, s, i, Input::kH, a[i], Input::kRh, b[i], kStandardPressure,
                         "row " + std::to_string(i));
  EXPECT_EQ(s.error[0], "");
  for (std::size_t i = 1; i < 4; ++i) EXPECT_NE(s.error[i], "") << i;
  EXPECT_EQ(o.statuses[static_cast<int>(Quantity::kDewPoint)][2], Status::kNotGiven)
      << "a missing reading";
  EXPECT_EQ(o.statuses[static_cast<int>(Quantity::kDewPoint)][1], Status::kNotComputed);

  // Two inputs that fix the same vapour content: every row refused alike.
  const std::vector<double> x = {10, 5};
  const std::vector<double> dew = {14, 3};
  Outputs o2(2);
  SolvedColumns s2(2);
  SolveBatch(gas, SolveBatchInput{kStandardPressure, Input::kX, x, Input::kDew, dew}, o2.out,
             s2.out, 1);
  for (std::size_t i = 0; i < 2; ++i)
    ExpectRowEqualsSolve(gas, o2, s2, i, Input::kX, x[i], Input::kDew, dew[i], kStandardPressure,
                         "x, dew row " + std::to_string(i));

  struct Case {
    const char* what;
    SolveBatchInput in;
    int threads;
    const char* message;
  };
  const std::vector<double> three = {1, 2, 3};
  const Case cases[] = {
      {"same input twice", {kStandardPressure, Input::kRh, three, Input::kRh, three}, 1,
       "rh given twice"},
      {"a short column", {kStandardPressure, Input::kH, three, Input::kRh, x}, 1,
       "column rh has 2 values for 3 rows"},
      {"negative threads", {kStandardPressure, Input::kH, three, Input::kRh, three}, -1,
       "-1 threads"},
  };
  for (const Case& c : cases) {
    Outputs out(3);
    SolvedColumns solved(3);
    solved.t.assign(3, -1);
    try {
      SolveBatch(gas, c.in, out.out, solved.out, c.threads);
      ADD_FAILURE() << c.what << ": not refused";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
    for (double t : solved.t) EXPECT_EQ(t, -1) << c.what << ": computed before refusing";
  }
}

}  // namespace
}  // namespace humidgas
