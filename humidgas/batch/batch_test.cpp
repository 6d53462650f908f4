#include "humidgas/batch/batch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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
  const State s = gas.At(c);
  const std::string where = label + " row " + std::to_string(i) + " (" + Info(c.input).name + " " +
                            std::to_string(c.value) + " at " + std::to_string(c.t) + " °C, " +
                            std::to_string(c.p) + " bar)";
  for (int q = 0; q < kQuantityCount; ++q)
    ExpectSame(s.values[q], o.values[q][i], o.statuses[q][i],
               where + " " + Info(static_cast<Quantity>(q)).key);
  ExpectSame(s.requested_relative_humidity, o.requested[i], o.requested_status[i],
             where + " requested rh");
  EXPECT_EQ(o.notes[i].bits(), s.notes.bits()) << where;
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
      for (int q = 0; q < kQuantityCount; ++q)
        ExpectSame(s.values[q], o.values[q][i], o.statuses[q][i],
                   where + " " + Info(static_cast<Quantity>(q)).key);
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

}  // namespace
}  // namespace humidgas
