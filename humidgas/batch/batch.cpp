#include "humidgas/batch/batch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <stdexcept>
#include <thread>

#include "humidgas/batch/thread_pool.h"

namespace humidgas {
namespace {

// Rows a thread takes at a time: a few hundred microseconds of work, so the
// threads finish together however the cost varies from row to row (a
// wet-bulb input searches, a relative humidity does not), while the pieces
// are handed out rarely.
constexpr std::size_t kChunkRows = 256;

// Messages by snprintf: std::to_string would instantiate library templates
// with default visibility into the exported symbols of a debug build.
template <class... Args>
[[noreturn]] void Refuse(const char* format, Args... args) {
  char message[256];
  std::snprintf(message, sizeof message, format, args...);
  throw std::invalid_argument(message);
}

void CheckColumn(const char* name, const Column& c, std::size_t rows) {
  if (c.uniform()) return;
  if (c.size() != rows)
    Refuse("batch: column %s has %zu values for %zu rows; give one value per row, or one value "
           "for all",
           name, c.size(), rows);
  if (c.data() == nullptr && rows > 0)
    Refuse("batch: column %s has no data (a null pointer); give its values", name);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A row whose input is missing (NaN, as a reader writes an empty field or
// NA) is computed as any other, and each quantity it leaves without a
// number is "not given", so that missing readings are counted apart from
// values the state refuses.
void MarkNotGiven(const BatchOutput& out, QuantitySet wanted, std::size_t i) {
  for (int q = 0; q < kQuantityCount; ++q) {
    Status* column = out.statuses[q];
    if (column && column[i] != Status::kOk && wanted.Contains(static_cast<Quantity>(q)))
      column[i] = Status::kNotGiven;
  }
}

void ComputeRows(const Gas& gas, const BatchInput& in, const BatchOutput& out, std::size_t begin,
                 std::size_t end) {
  QuantitySet wanted;
  for (int q = 0; q < kQuantityCount; ++q)
    if ((out.values[q] || out.statuses[q]) && out.quantities.Contains(static_cast<Quantity>(q)))
      wanted.Add(static_cast<Quantity>(q));
  for (std::size_t i = begin; i < end; ++i) {
    const State s = gas.At(Conditions{in.t[i], in.p[i], in.input, in.value[i]}, wanted);
    for (int q = 0; q < kQuantityCount; ++q) {
      const Value& v = s.values[q];
      if (double* column = out.values[q]) column[i] = v.ok() ? v.value : kNaN;
      if (Status* column = out.statuses[q]) column[i] = v.status;
    }
    const Value& requested = s.requested_relative_humidity;
    if (out.requested_relative_humidity)
      out.requested_relative_humidity[i] = requested.ok() ? requested.value : kNaN;
    if (out.requested_relative_humidity_status)
      out.requested_relative_humidity_status[i] = requested.status;
    const bool missing = std::isnan(in.t[i]) || std::isnan(in.p[i]) || std::isnan(in.value[i]);
    if (out.notes) out.notes[i] = missing ? NotesOfAMissingReading(s.notes) : s.notes;
    if (missing) MarkNotGiven(out, wanted, i);
  }
}

void SolveRows(const Gas& gas, const SolveBatchInput& in, const BatchOutput& out,
               const SolveBatchOutput& solved, std::size_t begin, std::size_t end) {
  const auto put = [](auto* column, std::size_t i, auto value) {
    if (column) column[i] = value;
  };
  for (std::size_t i = begin; i < end; ++i) {
    const bool missing =
        std::isnan(in.p[i]) || std::isnan(in.a_value[i]) || std::isnan(in.b_value[i]);
    std::optional<Solved> s;
    try {
      s = Solve(gas, With(in.a, in.a_value[i]), With(in.b, in.b_value[i]), in.p[i]);
    } catch (const SolveError& e) {
      if (solved.error) solved.error[i] = e.what();
    }
    for (int q = 0; q < kQuantityCount; ++q) {
      const bool wanted = s && out.quantities.Contains(static_cast<Quantity>(q));
      const Value& v = s ? s->state.values[q] : Value{};
      put(out.values[q], i, wanted && v.ok() ? v.value : kNaN);
      put(out.statuses[q], i, wanted ? v.status : Status::kNotComputed);
    }
    const Value requested = s ? s->state.requested_relative_humidity : Value{};
    put(out.requested_relative_humidity, i, s && requested.ok() ? requested.value : kNaN);
    put(out.requested_relative_humidity_status, i,
        s ? requested.status : Status::kNotComputed);
    if (!s) {
      if (missing) MarkNotGiven(out, out.quantities, i);
      put(out.notes, i, NoteSet{});
      put(solved.t, i, kNaN);
      put(solved.other_in_state, i, kNaN);
      put(solved.missed_relative, i, kNaN);
      put(solved.t_tolerance_K, i, kNaN);
      put(solved.x_tolerance_g_per_kg, i, kNaN);
      put(solved.met, i, in.a);
      if (solved.text) solved.text[i].clear();
      continue;
    }
    put(out.notes, i, missing ? NotesOfAMissingReading(s->state.notes) : s->state.notes);
    if (missing) MarkNotGiven(out, out.quantities, i);
    if (solved.error) solved.error[i].clear();
    put(solved.t, i, s->state.conditions.t);
    put(solved.met, i, *s->met.input);
    put(solved.other_in_state, i, s->other_value.ok() ? s->other_value.value : kNaN);
    put(solved.missed_relative, i, s->missed_relative);
    put(solved.t_tolerance_K, i, s->t_tolerance_K);
    put(solved.x_tolerance_g_per_kg, i, s->x_tolerance_g_per_kg);
    if (solved.text) solved.text[i] = std::move(s->text);
  }
}

}  // namespace

int DefaultBatchThreads() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(std::min<unsigned>(n, 1024));
}

void ComputeBatch(const Gas& gas, const BatchInput& in, const BatchOutput& out, int threads) {
  if (threads < 0) Refuse("batch: %d threads; give 1 or more, or 0 for the hardware's", threads);
  CheckColumn("t", in.t, out.rows);
  CheckColumn("p", in.p, out.rows);
  CheckColumn(Info(in.input).name, in.value, out.rows);

  internal::ParallelFor(out.rows, kChunkRows, threads == 0 ? DefaultBatchThreads() : threads,
                        [&](std::size_t begin, std::size_t end) {
                          ComputeRows(gas, in, out, begin, end);
                        });
}

}  // namespace humidgas

namespace humidgas {

void SolveBatch(const Gas& gas, const SolveBatchInput& in, const BatchOutput& out,
                const SolveBatchOutput& solved, int threads) {
  if (threads < 0) Refuse("batch: %d threads; give 1 or more, or 0 for the hardware's", threads);
  if (in.a == in.b)
    Refuse("batch: %s given twice; give two different humidity inputs", Info(in.a).name);
  CheckColumn("p", in.p, out.rows);
  CheckColumn(Info(in.a).name, in.a_value, out.rows);
  CheckColumn(Info(in.b).name, in.b_value, out.rows);
  internal::ParallelFor(out.rows, kChunkRows, threads == 0 ? DefaultBatchThreads() : threads,
                        [&](std::size_t begin, std::size_t end) {
                          SolveRows(gas, in, out, solved, begin, end);
                        });
}

}  // namespace humidgas
