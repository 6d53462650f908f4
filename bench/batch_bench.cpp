// humidgas_batch_bench: the batch path's figures (bench/batch_e2e.sh runs
// them all and prints the table of docs/performance.md).
//
//   humidgas_batch_bench compute [ROWS]   batch computation alone on 1, 2, 4, 8
//                                         and all threads, beside the one-state call
//   humidgas_batch_bench generate ROWS    a plant log of ROWS rows as CSV on stdout
//   humidgas_batch_bench run ROWS [ARGS...]
//                                         `humidgas batch ARGS` on stdin to stdout (the
//                                         input holding ROWS rows); rows/s, CPU time, bytes
//                                         a row and peak RSS on stderr
//   humidgas_batch_bench columns ROWS THREADS KEY,...
//                                         the computation of those columns alone
//   humidgas_batch_bench solve ROWS THREADS
//                                         states from (h, rh) without t, each by the
//                                         search, beside the same states from (t, rh)
//   humidgas_batch_bench latency ROWS INTERVAL_MS [ARGS...]
//                                         rows written to a pipe one at a time: the delay
//                                         to each one's answer
//
// The rows of `compute` and of `generate` come from the same generator, so
// the end-to-end figures are of the same states as the computation alone.

#include <array>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "cli/app.h"
#include "cli/batch.h"
#include "cli/csv.h"
#include "humidgas/api/gas.h"
#include "humidgas/batch/batch.h"

namespace {

using Clock = std::chrono::steady_clock;

// A dryer's or a building's log: humid air around the year, near
// atmospheric pressure, the humidity as relative humidity.
struct Reading {
  double t;   // °C
  double p;   // bar
  double rh;  // %
};

class Generator {
 public:
  Reading Next() {
    const double t = -15 + 75 * Uniform();
    const double p = 0.95 + 0.15 * Uniform();
    const double rh = 5 + 90 * Uniform();
    // Printed as the log has them, and read back as the batch will read them.
    return {Round(t, 1e3), Round(p, 1e5), Round(rh, 1e2)};
  }

 private:
  double Uniform() {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return static_cast<double>(state_ >> 11) * 0x1.0p-53;
  }
  static double Round(double v, double scale) { return std::round(v * scale) / scale; }
  std::uint64_t state_ = 0x9E3779B97F4A7C15u;
};

double LoadAverage() {
  double load[1] = {std::numeric_limits<double>::quiet_NaN()};
  getloadavg(load, 1);
  return load[0];
}

long PeakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // KiB on Linux
}

// The generated log's rows as columns, and a column for each quantity of
// `wanted` (every one by default) to compute them into.
struct Columns {
  explicit Columns(std::size_t rows,
                   humidgas::QuantitySet wanted = humidgas::QuantitySet::All())
      : t(rows), p(rows), rh(rows), notes(rows) {
    Generator g;
    for (std::size_t i = 0; i < rows; ++i) {
      const Reading r = g.Next();
      t[i] = r.t;
      p[i] = r.p;
      rh[i] = r.rh;
    }
    out.rows = rows;
    out.quantities = wanted;
    for (int q = 0; q < humidgas::kQuantityCount; ++q) {
      if (!wanted.Contains(static_cast<humidgas::Quantity>(q))) continue;
      values[q].resize(rows);
      statuses[q].resize(rows);
      out.Set(static_cast<humidgas::Quantity>(q), values[q].data(), statuses[q].data());
    }
    out.notes = notes.data();
  }
  Columns(const Columns&) = delete;  // `out` points into the columns
  Columns& operator=(const Columns&) = delete;

  humidgas::BatchInput Input() const { return {t, p, humidgas::Input::kRh, rh}; }

  std::vector<double> t, p, rh;
  std::array<std::vector<double>, humidgas::kQuantityCount> values;
  std::array<std::vector<humidgas::Status>, humidgas::kQuantityCount> statuses;
  std::vector<humidgas::NoteSet> notes;
  humidgas::BatchOutput out;
};

int Compute(std::size_t rows) {
  Columns c(rows);
  const std::vector<double>&t = c.t, &p = c.p, &rh = c.rh;
  humidgas::BatchOutput& out = c.out;
  const humidgas::BatchInput in = c.Input();
  const humidgas::Gas gas("air", "water");

  const int hardware = humidgas::DefaultBatchThreads();
  std::vector<int> counts;
  for (int n : {1, 2, 4, 8})
    if (n <= hardware) counts.push_back(n);
  if (counts.back() != hardware) counts.push_back(hardware);

  // The one-state call, on this thread, over the same rows.
  const auto one_state_rate = [&] {
    double best = 0;
    for (int rep = 0; rep < 3; ++rep) {
      const std::size_t n = std::min<std::size_t>(rows, 200000);
      const auto start = Clock::now();
      double sink = 0;
      for (std::size_t i = 0; i < n; ++i)
        sink += gas.At(t[i], humidgas::Input::kRh, rh[i], p[i]).values[0].value;
      const double s = std::chrono::duration<double>(Clock::now() - start).count();
      if (sink == 42) std::puts("");  // keeps the loop
      best = std::max(best, n / s);
    }
    return best;
  };

  const double load_before = LoadAverage();
  fmt::print("batch computation, humid air, {} rows, relative humidity given; best of 5\n", rows);
  fmt::print("load average before: {:.2f}\n", load_before);
  const double single = one_state_rate();
  fmt::print("one-state call Gas::At, 1 thread: {:.3g} states/s ({:.0f} ns a state)\n", single,
             1e9 / single);
  // Every count once per round, the rounds interleaved, so that load from
  // elsewhere weighs alike on each; the best of the rounds is kept.
  std::vector<double> best(counts.size(), 0);
  for (int round = 0; round < 5; ++round)
    for (std::size_t k = 0; k < counts.size(); ++k) {
      const auto start = Clock::now();
      humidgas::ComputeBatch(gas, in, out, counts[k]);
      const double s = std::chrono::duration<double>(Clock::now() - start).count();
      best[k] = std::max(best[k], rows / s);
    }
  fmt::print("{:>8} {:>14} {:>9} {:>11}\n", "threads", "rows/s", "speed-up", "vs 0.85 N");
  for (std::size_t k = 0; k < counts.size(); ++k) {
    const double speedup = best[k] / best[0];
    fmt::print("{:>8} {:>14.4g} {:>9.2f} {:>11.2f}\n", counts[k], best[k], speedup,
               speedup / (0.85 * counts[k]));
  }
  fmt::print("load average after: {:.2f}\n", LoadAverage());
  return 0;
}

// The computation of some columns alone (Gas::At with those quantities) on
// `threads` threads, best of 5, and its CPU per row: the rate that
// `humidgas batch --columns` is measured against.
int ComputeColumns(std::size_t rows, int threads, const std::string& keys) {
  humidgas::QuantitySet wanted;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = keys.find(',', start);
    const std::string key = keys.substr(start, comma - start);
    bool found = false;
    for (int q = 0; q < humidgas::kQuantityCount; ++q)
      if (key == humidgas::Info(static_cast<humidgas::Quantity>(q)).key) {
        wanted.Add(static_cast<humidgas::Quantity>(q));
        found = true;
      }
    if (!found) {
      fmt::print(stderr, "no quantity {}\n", key);
      return 2;
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  Columns c(rows, wanted);
  humidgas::BatchOutput& out = c.out;
  const humidgas::BatchInput in = c.Input();
  const humidgas::Gas gas("air", "water");
  const auto cpu_now = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  };
  double best = 0, best_cpu = 0;
  for (int round = 0; round < 5; ++round) {
    const double cpu0 = cpu_now();
    const auto begin = Clock::now();
    humidgas::ComputeBatch(gas, in, out, threads);
    const double s = std::chrono::duration<double>(Clock::now() - begin).count();
    const double cpu = cpu_now() - cpu0;
    if (rows / s > best) {
      best = rows / s;
      best_cpu = cpu;
    }
  }
  fmt::print("computation of {} alone, {} rows, {} threads: {:.3g} rows/s; CPU {:.0f} ns a row\n",
             keys, rows, threads, best, 1e9 * best_cpu / rows);
  return 0;
}

// Counts the bytes written to the standard output on their way.
class CountingOut : public std::streambuf {
 public:
  std::uint64_t bytes() const { return bytes_ + (pptr() - pbase()); }

 protected:
  int_type overflow(int_type c) override {
    if (sync() != 0) return traits_type::eof();
    if (c != traits_type::eof()) {
      *pptr() = static_cast<char>(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override {
    const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
    if (n > 0 && std::fwrite(pbase(), 1, n, stdout) != n) return -1;
    bytes_ += n;
    setp(buffer_, buffer_ + sizeof buffer_);
    return std::fflush(stdout) == 0 ? 0 : -1;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (sync() != 0) return 0;
    if (std::fwrite(s, 1, static_cast<std::size_t>(n), stdout) != static_cast<std::size_t>(n))
      return 0;
    bytes_ += static_cast<std::uint64_t>(n);
    return n;
  }

 private:
  char buffer_[1 << 12];
  std::uint64_t bytes_ = 0;
};

// States from two humidity inputs without t (SolveBatch of the rows' h and
// rh) on `threads` threads, best of 3, beside the batch of the same states
// from t and rh: what the search costs a row.
int SolveRows(std::size_t rows, int threads) {
  Columns c(rows);
  const std::vector<double>&t = c.t, &p = c.p, &rh = c.rh;
  humidgas::BatchOutput& out = c.out;
  const humidgas::Gas gas("air", "water");
  const auto best_of_3 = [&](const auto& run) {
    double best = 0;
    for (int rep = 0; rep < 3; ++rep) {
      const auto start = Clock::now();
      run();
      best = std::max(best, rows / std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
  };
  const double forward = best_of_3([&] {
    humidgas::ComputeBatch(gas, humidgas::BatchInput{t, p, humidgas::Input::kRh, rh}, out,
                           threads);
  });
  const std::vector<double> h = c.values[static_cast<int>(humidgas::Quantity::kEnthalpy)];
  std::vector<double> found(rows);
  std::vector<std::string> errors(rows);
  humidgas::SolveBatchOutput solved;
  solved.t = found.data();
  solved.error = errors.data();
  const double solving = best_of_3([&] {
    humidgas::SolveBatch(gas,
                         humidgas::SolveBatchInput{p, humidgas::Input::kH, h,
                                                   humidgas::Input::kRh, rh},
                         out, solved, threads);
  });
  std::size_t refused = 0;
  for (const std::string& e : errors) refused += !e.empty();
  fmt::print("humid air, {} rows, {} threads, best of 3; load average {:.2f}\n", rows, threads,
             LoadAverage());
  fmt::print("from t and rh:          {:>10.4g} rows/s ({:.2f} us a row)\n", forward,
             1e6 * threads / forward);
  fmt::print("from h and rh, t found: {:>10.4g} rows/s ({:.2f} us a row); {} refused\n", solving,
             1e6 * threads / solving, refused);
  return 0;
}

// The delay between a row written into a pipe and its answer coming out,
// rows coming one at a time `interval_ms` apart as from a live logger.
int Latency(std::size_t rows, int interval_ms, const std::vector<std::string>& batch_args) {
  int in_pipe[2], out_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) return 1;
  std::thread run([&] {
    humidgas::cli::FdStreamBuf in_buffer(in_pipe[0]);
    std::istream in(&in_buffer);
    // Every flush of batch's is a write to the pipe.
    FILE* out_file = fdopen(out_pipe[1], "w");
    struct FileOut : std::streambuf {
      explicit FileOut(FILE* f) : f(f) {}
      std::streamsize xsputn(const char* s, std::streamsize n) override {
        return static_cast<std::streamsize>(std::fwrite(s, 1, static_cast<std::size_t>(n), f));
      }
      int_type overflow(int_type c) override {
        return c == traits_type::eof() ? traits_type::not_eof(c) : std::fputc(c, f);
      }
      int sync() override { return std::fflush(f); }
      FILE* f;
    } out_buffer(out_file);
    std::ostream out(&out_buffer);
    humidgas::cli::BatchOptions options;
    bool help = false;
    options = humidgas::cli::ParseBatchArguments(batch_args, help);
    humidgas::cli::RunBatch(options, in, out, std::cerr);
    std::fclose(out_file);
  });
  std::vector<double> delays;
  const auto send = [&](const std::string& text) {
    return write(in_pipe[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
  };
  std::size_t lines = 0;
  const auto wait_lines = [&](std::size_t want) {
    while (lines < want) {
      char buf[4096];
      const ssize_t n = read(out_pipe[0], buf, sizeof buf);
      if (n <= 0) return false;
      lines += static_cast<std::size_t>(std::count(buf, buf + n, '\n'));
    }
    return true;
  };
  bool ok = send("time,t,rh\n");
  Generator g;
  for (std::size_t i = 0; i < rows && ok; ++i) {
    const Reading r = g.Next();
    const auto start = Clock::now();
    ok = send(fmt::format("{},{},{}\n", i, r.t, r.rh)) && wait_lines(i + 2);
    delays.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(interval_ms));
  }
  close(in_pipe[1]);
  wait_lines(std::numeric_limits<std::size_t>::max());
  run.join();
  close(in_pipe[0]);
  close(out_pipe[0]);
  if (!ok || delays.empty()) return 1;
  std::sort(delays.begin(), delays.end());
  fmt::print("{} rows {} ms apart through a pipe: delay to the answer median {:.3f} ms, "
             "max {:.3f} ms (goal 200 ms)\n",
             delays.size(), interval_ms, 1e3 * delays[delays.size() / 2], 1e3 * delays.back());
  return 0;
}

struct Date {
  std::int64_t y;
  int m, d;
};

// The date of a day counted from 1970-01-01 (H. Hinnant's days_from_civil,
// inverted).
Date CivilDate(std::int64_t days) {
  days += 719468;
  const std::int64_t era = days / 146097;
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (m <= 2), m, d};
}

int Generate(std::size_t rows) {
  Generator g;
  std::string buf = "time,t,p,rh\n";
  constexpr std::int64_t kStart = 1798761600;  // 2027-01-01T00:00:00Z, a reading a minute
  for (std::size_t i = 0; i < rows; ++i) {
    const Reading r = g.Next();
    const std::int64_t s = kStart + 60 * static_cast<std::int64_t>(i);
    const std::int64_t sec = s % 86400;
    const Date d = CivilDate(s / 86400);
    fmt::format_to(std::back_inserter(buf), "{}-{:02}-{:02}T{:02}:{:02},{},{},{}\n", d.y, d.m, d.d,
                   sec / 3600, sec / 60 % 60, r.t, r.p, r.rh);
    if (buf.size() > (1 << 20)) {
      if (std::fwrite(buf.data(), 1, buf.size(), stdout) != buf.size()) return 1;
      buf.clear();
    }
  }
  return std::fwrite(buf.data(), 1, buf.size(), stdout) == buf.size() ? 0 : 1;
}

int RunCommand(std::size_t rows, const std::vector<std::string>& args) {
  const auto start = Clock::now();
  CountingOut counting;
  std::ostream out(&counting);
  std::vector<std::string> command = {"humidgas", "batch"};
  command.insert(command.end(), args.begin(), args.end());
  const int status = humidgas::cli::Run(command, std::cin, out, std::cerr);
  out.flush();
  const double s = std::chrono::duration<double>(Clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                     1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  fmt::print(stderr,
             "{} rows in {:.3f} s: {:.3g} rows/s; CPU {:.2f} s ({:.2f} us a row); {:.0f} bytes a "
             "row; peak RSS {} KiB; exit {}\n",
             rows, s, rows / s, cpu, 1e6 * cpu / rows,
             static_cast<double>(counting.bytes()) / rows, PeakRssKiB(), status);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const std::string what = args.empty() ? "" : args[0];
  const auto rows_arg = [&](std::size_t fallback) {
    return args.size() > 1 ? static_cast<std::size_t>(std::stoull(args[1])) : fallback;
  };
  if (what == "compute") return Compute(rows_arg(1 << 20));
  if (what == "generate") return Generate(rows_arg(1000000));
  if (what == "run" && args.size() > 1)
    return RunCommand(rows_arg(0), {args.begin() + 2, args.end()});
  if (what == "columns" && args.size() > 3)
    return ComputeColumns(rows_arg(0), std::stoi(args[2]), args[3]);
  if (what == "solve" && args.size() > 2) return SolveRows(rows_arg(0), std::stoi(args[2]));
  if (what == "latency" && args.size() > 2)
    return Latency(rows_arg(0), std::stoi(args[2]), {args.begin() + 3, args.end()});
  std::fputs(
      "usage: humidgas_batch_bench compute [ROWS] | generate ROWS | run ROWS [BATCH ARGS...]\n"
      "       | columns ROWS THREADS KEY,... | solve ROWS THREADS\n"
      "       | latency ROWS INTERVAL_MS [BATCH ARGS...]\n",
      stderr);
  return 2;
}
