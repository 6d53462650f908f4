#include "humidgas/batch/batch.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace humidgas {
namespace {

// Rows a thread takes at a time: a few hundred microseconds of work, so the
// threads finish together however the cost varies from row to row (a
// wet-bulb input searches, a relative humidity does not), while the shared
// counter is touched rarely.
constexpr std::size_t kChunkRows = 256;

void CheckColumn(const char* name, const Column& c, std::size_t rows) {
  if (c.uniform()) return;
  if (c.size() != rows)
    throw std::invalid_argument("batch: column " + std::string(name) + " has " +
                                std::to_string(c.size()) + " values for " + std::to_string(rows) +
                                " rows; give one value per row, or one value for all");
  if (c.data() == nullptr && rows > 0)
    throw std::invalid_argument("batch: column " + std::string(name) +
                                " has no data (a null pointer); give its values");
}

void ComputeRows(const Gas& gas, const BatchInput& in, const BatchOutput& out, std::size_t begin,
                 std::size_t end) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t i = begin; i < end; ++i) {
    const State s = gas.At(Conditions{in.t[i], in.p[i], in.input, in.value[i]});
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
    if (out.notes) out.notes[i] = s.notes;
  }
}

}  // namespace

int DefaultBatchThreads() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(std::min<unsigned>(n, 1024));
}

void ComputeBatch(const Gas& gas, const BatchInput& in, const BatchOutput& out, int threads) {
  if (threads < 0)
    throw std::invalid_argument("batch: " + std::to_string(threads) +
                                " threads; give 1 or more, or 0 for the hardware's");
  CheckColumn("t", in.t, out.rows);
  CheckColumn("p", in.p, out.rows);
  CheckColumn(Info(in.input).name, in.value, out.rows);

  const std::size_t rows = out.rows;
  const std::size_t chunks = (rows + kChunkRows - 1) / kChunkRows;
  const std::size_t wanted = threads == 0 ? static_cast<std::size_t>(DefaultBatchThreads())
                                          : static_cast<std::size_t>(threads);
  const std::size_t n = std::min(wanted, chunks);
  if (n <= 1) {
    ComputeRows(gas, in, out, 0, rows);
    return;
  }

  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (;;) {
      const std::size_t chunk = next.fetch_add(1, std::memory_order_relaxed);
      if (chunk >= chunks) return;
      const std::size_t begin = chunk * kChunkRows;
      ComputeRows(gas, in, out, begin, std::min(rows, begin + kChunkRows));
    }
  };
  std::vector<std::thread> helpers;
  try {
    helpers.reserve(n - 1);
    for (std::size_t k = 1; k < n; ++k) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // The threads already started and this one share the rows.
  } catch (const std::bad_alloc&) {
  }
  work();
  for (std::thread& t : helpers) t.join();
}

}  // namespace humidgas
