// The C++ side of bench/python_bench.py: the cost per state of ComputeBatch
// over the inputs the Python benchmark gives humidgas.state, at one thread
// count. Prints the best of the repeats in ns per state twice: into columns
// allocated for each call (as humidgas.state must), then into columns
// allocated once and reused.
//   humidgas_python_batch_timing <rows> <threads> <repeats>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "humidgas/api/gas.h"
#include "humidgas/batch/batch.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <rows> <threads> <repeats>\n", argv[0]);
    return 2;
  }
  const std::size_t rows = std::strtoull(argv[1], nullptr, 10);
  const int threads = std::atoi(argv[2]);
  const int repeats = std::max(1, std::atoi(argv[3]));

  // The inputs of bench/python_bench.py, by the same formula.
  std::vector<double> t(rows), rh(rows);
  for (std::size_t i = 0; i < rows; ++i) {
    t[i] = -20 + 170 * std::fmod(static_cast<double>(i) * 0.618033988749895, 1.0);
    rh[i] = 5 + 90 * std::fmod(static_cast<double>(i) * 0.414213562373095, 1.0);
  }
  const humidgas::Gas gas("air", "water");
  const humidgas::BatchInput in{t, humidgas::kStandardPressure, humidgas::Input::kRh, rh};

  // Every column, as humidgas.state writes them; the values left
  // uninitialised, so that the batch's threads touch them first.
  struct Columns {
    std::vector<std::unique_ptr<double[]>> values;
    std::vector<std::unique_ptr<humidgas::Status[]>> statuses;
    std::unique_ptr<humidgas::NoteSet[]> notes;
    humidgas::BatchOutput out;
    explicit Columns(std::size_t rows) : notes(new humidgas::NoteSet[rows]) {
      out.rows = rows;
      for (int q = 0; q < humidgas::kQuantityCount; ++q) {
        values.emplace_back(new double[rows]);
        statuses.emplace_back(new humidgas::Status[rows]);
        out.Set(static_cast<humidgas::Quantity>(q), values.back().get(), statuses.back().get());
      }
      out.notes = notes.get();
    }
  };

  double fresh = 1e300;
  for (int r = 0; r < repeats; ++r) {
    // The columns are freed after the clock stops, as the Python side's are.
    const auto start = std::chrono::steady_clock::now();
    const Columns columns(rows);
    humidgas::ComputeBatch(gas, in, columns.out, threads);
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    fresh = std::min(fresh, took.count() / static_cast<double>(rows));
  }
  const Columns columns(rows);
  double reused = 1e300;
  for (int r = 0; r < repeats + 1; ++r) {  // the first call touches the pages
    const auto start = std::chrono::steady_clock::now();
    humidgas::ComputeBatch(gas, in, columns.out, threads);
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    if (r > 0) reused = std::min(reused, took.count() / static_cast<double>(rows));
  }
  std::printf("%.3f %.3f\n", fresh, reused);
  return 0;
}
