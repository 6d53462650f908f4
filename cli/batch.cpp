#include "cli/batch.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "cli/batch_read.h"
#include "cli/batch_rows.h"
#include "cli/batch_write.h"
#include "cli/csv.h"
#include "humidgas/api/gas.h"
#include "humidgas/batch/batch.h"
#include "humidgas/batch/pipeline.h"
#include "humidgas/batch/thread_pool.h"
#include "humidgas/internal/text.h"
#include "humidgas/render/inputs.h"
#include "humidgas/request/row.h"

// humidgas batch's run: one thread reads the input into blocks of rows,
// the computing stage reads each row and computes the states, the
// formatting stage writes them, and one thread writes the blocks out in
// their order.

namespace humidgas::cli {

std::string batch::Echo(std::string_view text) { return request::QuoteField(text); }

namespace {

using batch::Block;
using batch::GasTable;
using batch::Header;
using batch::kMaxRecordBytes;
using batch::kTaskRows;
using batch::Layout;
using batch::ReadWorker;
using batch::RowReader;
using batch::RowWriter;
using batch::WriteWorker;
using humidgas::internal::InOrder;
using humidgas::internal::ThreadPool;
using render::InputError;

constexpr int kRefused = 2;
constexpr int kFailed = 1;
// Blocks in flight: each stage can work on one while the next waits for it.
constexpr int kBlocks = 8;

// The stages of a run, each on threads of its own so that each works on a
// block while the next stage works on the one before: reading (one thread
// splits the input into records), computing (the pool of --threads threads
// parses and computes), formatting (as many threads again write the text),
// writing (one thread).
class BatchRun {
 public:
  BatchRun(const BatchOptions& options, std::istream& in, std::ostream& out, std::ostream& err)
      : options_(options),
        layout_(options),
        out_(out),
        err_(err),
        reader_(in, std::clamp<std::size_t>(options.block_bytes / 2, 1, std::size_t{1} << 20),
                kMaxRecordBytes) {}

  int Go();

 private:
  bool ReadHeader();
  bool FillBlock(Block& b);
  void ReadBlocks();
  void RunStages();
  void Compute(Block& b, std::size_t begin, std::size_t end);
  void WriteBlocks();
  void Progress(std::uint64_t rows, bool last);
  // A task of the computing or formatting stage; an exception stops the run.
  template <void (BatchRun::*kStep)(Block&, std::size_t, int)>
  static void Task(void* run, Block& b, std::size_t task, int worker);
  void ComputeTask(Block& b, std::size_t task, int worker);
  void FormatTask(Block& b, std::size_t task, int worker);

  const BatchOptions& options_;
  const Layout layout_;
  std::ostream& out_;
  std::ostream& err_;
  CsvReader reader_;
  Header header_;
  std::unique_ptr<GasTable> gases_;
  std::optional<RowReader> rows_in_;
  std::optional<RowWriter> rows_out_;
  std::vector<CsvField> fields_;   // reading thread
  CsvRecord record_fields_;        // reading thread: a record split again
  std::string carry_;              // reading thread: the input read beyond the last block
  std::uint64_t rows_read_ = 0;    // reading thread
  std::vector<std::unique_ptr<Block>> blocks_;
  humidgas::internal::Channel<Block> free_, to_compute_, to_format_, to_write_;
  std::uint64_t blocks_read_ = 0;  // reading thread
  std::vector<ReadWorker> compute_workers_;
  std::vector<WriteWorker> format_workers_;
  std::atomic<bool> stop_{false};  // the output failed, or a stage threw
  std::uint64_t refused_ = 0;      // writing thread
  std::uint64_t not_given_ = 0;    // writing thread: rows answered with a reading missing
  std::mutex err_mutex_;           // the progress line and a warning of the reading thread
  std::uint64_t rows_written_ = 0;  // writing thread
  bool write_failed_ = false;      // writing thread
  int write_errno_ = 0;            // writing thread: why, where the system said
  std::mutex error_mutex_;
  std::exception_ptr error_;       // the first exception of any stage
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_progress_ = start_;
};

// ": Is a directory", where the stream can say why it failed.
std::string ReadProblem(const CsvReader& reader) {
  const int error = reader.error();
  return error != 0 ? std::string(": ") + std::strerror(error) : std::string();
}

bool BatchRun::ReadHeader() {
  std::string text;
  reader_.StartBlock(text);
  CsvRecord record;
  while (reader_.Next(fields_, record)) {
    if (record.too_long)
      throw InputError(fmt::format("the header is longer than {} bytes", kMaxRecordBytes));
    if (record.length == 0 && !record.unterminated_quote) continue;  // blank line
    if (record.unterminated_quote)
      throw InputError(fmt::format(
          "the header's field {} opens a quote (byte {}) that is never closed; close it, or "
          "name the columns without quotes",
          fields_.size(), record.quote_offset + 1));
    header_ = batch::ParseHeader(fields_, std::string_view(text).substr(record.begin, record.length));
    // The first block takes over what was read beyond the header.
    blocks_.push_back(std::make_unique<Block>(options_.block_rows, header_.solving()));
    reader_.StartBlock(blocks_.back()->text);
    return true;
  }
  return false;
}

bool BatchRun::FillBlock(Block& b) {
  b.rows = 0;
  b.first_row = rows_read_ + 1;
  b.sequence = blocks_read_++;
  reader_.StartBlock(b.text);
  CsvRecord record;
  while (b.rows < options_.block_rows && reader_.consumed() < options_.block_bytes) {
    if (stop_.load(std::memory_order_relaxed)) return false;
    // Rows that came slowly go on as they are rather than wait for more.
    if (b.rows > 0 && reader_.WouldWait()) break;
    std::size_t count = 0;
    if (!reader_.NextLocated(fields_, record, count)) break;
    if (record.length == 0 && !record.too_long && !record.unterminated_quote) continue;
    const std::size_t i = b.rows++;
    // A first row of another field count than the header's, with ';' in
    // it, is a semicolon export under a header that happens to fit.
    if (++rows_read_ == 1 && header_.separator.empty() && count != header_.fields) {
      std::string problem =
          batch::SeparatorProblem(std::string_view(b.text).substr(record.begin, record.length),
                           "the first row");
      if (problem.empty() && count > header_.fields)
        problem = fmt::format(
            "the first row has {} fields where the header has {}, as decimal commas in a "
            "comma-separated file give; batch reads numbers with a decimal point",
            count, header_.fields);
      if (!problem.empty()) {
        std::lock_guard<std::mutex> lock(err_mutex_);
        err_ << "humidgas: warning: " << problem << "\n";
      }
    }
    b.begin[i] = record.begin;
    b.length[i] = record.length;
    b.fields[i] = count;
    b.pad[i] = 0;
    b.flags[i] = static_cast<std::uint8_t>((record.too_long ? Block::kTooLong : 0) |
                                           (record.unterminated_quote ? Block::kUnterminated : 0) |
                                           (record.quote_past_limit ? Block::kQuotePastLimit : 0));
    b.quote[i] = record.quote_offset;
    if (record.too_long) {
      b.pad[i] = static_cast<std::uint32_t>(header_.fields - 1);
    } else if (count < header_.fields) {
      b.pad[i] = static_cast<std::uint32_t>(header_.fields - count);
    } else if (count > header_.fields) {
      // Only the header's columns are written: up to the end of the last.
      if (fields_.empty())
        SplitCsvRecord(std::string_view(b.text).substr(record.begin, record.length), true,
                       fields_, record_fields_);
      const CsvField& last = fields_[header_.fields - 1];
      b.length[i] = static_cast<std::size_t>(last.raw.data() + last.raw.size() -
                                             (b.text.data() + record.begin));
    }
  }
  // What was read beyond the block's records goes to a buffer of the
  // reader's own before the block is handed on: the next StartBlock would
  // otherwise shorten this block's text while other threads read it.
  reader_.StartBlock(carry_);
  b.tasks = (b.rows + kTaskRows - 1) / kTaskRows;
  return b.rows > 0;
}

void BatchRun::ReadBlocks() {
  try {
    for (;;) {
      Block* b = free_.Pop();
      if (!b) break;
      if (!FillBlock(*b)) {
        free_.Push(b);
        break;
      }
      to_compute_.Push(b);
    }
  } catch (...) {
    std::lock_guard<std::mutex> lock(error_mutex_);
    if (!error_) error_ = std::current_exception();
    stop_.store(true);
  }
  to_compute_.Close();
}

void BatchRun::Compute(Block& b, std::size_t begin, std::size_t end) {
  std::size_t i = begin;
  while (i < end) {
    if (!b.gas[i]) {
      ++i;
      continue;
    }
    // A run of rows of one gas and the same inputs is one batch call.
    const bool searched = b.searched[i];
    std::size_t j = i + 1;
    while (j < end && b.gas[j] == b.gas[i] && b.input[j] == b.input[i] &&
           b.searched[j] == searched && (!searched || b.input2[j] == b.input2[i]))
      ++j;
    const std::size_t n = j - i;
    BatchOutput out;
    out.rows = n;
    out.quantities = layout_.quantities;
    for (int q = 0; q < kQuantityCount; ++q)
      out.Set(static_cast<Quantity>(q), &b.values[q][i], &b.statuses[q][i]);
    out.notes = &b.notes[i];
    out.requested_relative_humidity = &b.requested[i];
    out.requested_relative_humidity_status = &b.requested_status[i];
    if (!searched) {
      ComputeBatch(b.gas[i]->gas,
                   BatchInput{Column(&b.t[i], n), Column(&b.p[i], n), b.input[i],
                              Column(&b.value[i], n)},
                   out, 1);
      i = j;
      continue;
    }
    SolveBatchOutput solved;
    solved.t = &b.t[i];
    solved.met = &b.met[i];
    solved.other_in_state = &b.other_in_state[i];
    solved.missed_relative = &b.missed[i];
    solved.t_tolerance_K = &b.tolerance[i];
    solved.text = &b.solve_text[i];
    solved.error = &b.error[i];
    SolveBatch(b.gas[i]->gas,
               SolveBatchInput{Column(&b.p[i], n), b.input[i], Column(&b.value[i], n),
                               b.input2[i], Column(&b.value2[i], n)},
               out, solved, 1);
    for (; i < j; ++i) {
      // A row missing a reading is answered, its quantities not given:
      // Solve's refusal of the NaN is no refusal of the row.
      if (b.missing[i]) b.error[i].clear();
      if (!b.error[i].empty()) {
        b.refused[i] = 1;
        continue;
      }
      if (b.met[i] != b.input[i]) {
        std::swap(b.input[i], b.input2[i]);
        std::swap(b.value[i], b.value2[i]);
      }
    }
  }
}

void BatchRun::ComputeTask(Block& b, std::size_t task, int worker) {
  if (stop_.load(std::memory_order_relaxed)) return;
  const std::size_t begin = task * kTaskRows;
  const std::size_t end = std::min(b.rows, begin + kTaskRows);
  for (std::size_t i = begin; i < end; ++i) rows_in_->Read(b, i, compute_workers_[worker]);
  Compute(b, begin, end);
}

void BatchRun::FormatTask(Block& b, std::size_t task, int worker) {
  if (stop_.load(std::memory_order_relaxed)) return;
  WriteWorker& w = format_workers_[worker];
  const std::size_t begin = task * kTaskRows;
  const std::size_t end = std::min(b.rows, begin + kTaskRows);
  // Into the worker's own string, handed to the block at the end: the
  // block's strings lie side by side, and appending to them from several
  // threads would pass their cache lines back and forth.
  std::string& out = w.output;
  out.clear();
  if (options_.format == BatchFormat::kJsonl) {
    for (std::size_t i = begin; i < end; ++i) rows_out_->Json(b, i, out, w);
  } else {
    for (std::size_t i = begin; i < end; ++i) rows_out_->Csv(b, i, out, w);
  }
  b.output[task].swap(out);  // the block's old string serves the worker next
}

template <void (BatchRun::*kStep)(Block&, std::size_t, int)>
void BatchRun::Task(void* run, Block& b, std::size_t task, int worker) {
  BatchRun& r = *static_cast<BatchRun*>(run);
  try {
    (r.*kStep)(b, task, worker);
  } catch (...) {
    std::lock_guard<std::mutex> lock(r.error_mutex_);
    if (!r.error_) r.error_ = std::current_exception();
    r.stop_.store(true);
  }
}

void BatchRun::Progress(std::uint64_t rows, bool last) {
  if (!options_.progress) return;
  std::lock_guard<std::mutex> lock(err_mutex_);
  const auto now = std::chrono::steady_clock::now();
  if (!last && now - last_progress_ < std::chrono::milliseconds(250)) return;
  last_progress_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  err_ << fmt::format("\r{} rows, {:.0f} rows/s   ", rows, seconds > 0 ? rows / seconds : 0.0);
  if (last) err_ << '\n';
  err_.flush();
}

void BatchRun::WriteBlocks() {
  // Blocks come in the order their formatting ended; they are written in
  // the order of the input.
  InOrder<Block, kBlocks> in_order;
  while (Block* arrived = to_write_.Pop()) {
    in_order.Arrive(arrived, [&](Block& b, bool more) {
      if (!stop_.load()) {
        errno = 0;
        for (std::size_t k = 0; k < b.tasks && out_; ++k)
          out_.write(b.output[k].data(), static_cast<std::streamsize>(b.output[k].size()));
        // Out as soon as nothing more is ready, so that rows that come
        // slowly are answered as they come.
        if (out_ && !more) out_.flush();
        if (!out_) {
          write_failed_ = true;
          write_errno_ = errno;
          stop_.store(true);
        }
        for (std::size_t i = 0; i < b.rows; ++i) {
          refused_ += b.refused[i];
          not_given_ += b.missing[i];
        }
        rows_written_ += b.rows;
        Progress(rows_written_, false);
      }
      free_.Push(&b);
    });
  }
  errno = 0;
  if (!write_failed_ && !out_.flush()) {
    write_failed_ = true;
    write_errno_ = errno;
  }
  Progress(rows_written_, true);
}

// Runs the stages over the blocks until the input ends, reading on this
// thread.
void BatchRun::RunStages() {
  while (blocks_.size() < kBlocks)
    blocks_.push_back(std::make_unique<Block>(options_.block_rows, header_.solving()));
  for (auto& b : blocks_) free_.Push(b.get());
  const int threads = options_.threads > 0 ? options_.threads : DefaultBatchThreads();
  {
    // Declared before the pool, which ends first: its threads run their loops.
    std::optional<humidgas::internal::Stage<Block>> formatting, computing;
    // A thread of the pool for each loop: the writer's, `threads` formatting
    // and `threads` computing; this thread reads. When the system grants
    // fewer, the two stages share those there are.
    ThreadPool pool(2 * threads + 1);
    if (pool.size() < 3)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                              "the system grants fewer than the 3 threads of the stages");
    const int formatting_loops = (pool.size() - 1) / 2;
    const int computing_loops = pool.size() - 1 - formatting_loops;
    compute_workers_.resize(static_cast<std::size_t>(computing_loops));
    format_workers_.resize(static_cast<std::size_t>(formatting_loops));
    formatting.emplace(formatting_loops, &Task<&BatchRun::FormatTask>, this, to_format_, to_write_);
    computing.emplace(computing_loops, &Task<&BatchRun::ComputeTask>, this, to_compute_, to_format_);
    try {
      pool.TrySubmit([this] { WriteBlocks(); });
      formatting->Start(pool);
      computing->Start(pool);
    } catch (...) {
      // The loops started end on the closed channels, and the pool waits
      // for them.
      to_compute_.Close();
      to_format_.Close();
      to_write_.Close();
      throw;
    }
    ReadBlocks();  // on this thread
  }  // the pool ends with the loops
}

int BatchRun::Go() {
  gases_ = std::make_unique<GasTable>(options_.gas, options_.vapour);
  if (!ReadHeader()) {
    if (reader_.failed()) {
      err_ << "humidgas: cannot read the input" << ReadProblem(reader_) << "\n";
      return kFailed;
    }
    throw InputError(request::EmptyInputRefusal());
  }
  rows_in_.emplace(header_, options_.default_p, *gases_);
  rows_out_.emplace(header_, layout_);
  if (!header_.separator.empty()) err_ << "humidgas: warning: " << header_.separator << "\n";
  if (options_.format == BatchFormat::kCsv) {
    const std::string line = batch::HeaderLine(header_, layout_.Names(header_.solving()));
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
  }

  RunStages();
  if (error_) std::rethrow_exception(error_);
  if (write_failed_) {
    err_ << "humidgas: cannot write the output"
         << (write_errno_ != 0 ? std::string(": ") + std::strerror(write_errno_) : "") << "\n";
    return kFailed;
  }
  if (reader_.failed()) {
    err_ << "humidgas: cannot read the input after row " << rows_read_ << ReadProblem(reader_)
         << "\n";
    return kFailed;
  }
  if (refused_ > 0 || not_given_ > 0)
    err_ << fmt::format("humidgas: {} of {} rows refused, each with its reason in error{}\n",
                        refused_, rows_written_,
                        not_given_ > 0 ? fmt::format("; {} answered with a reading not given "
                                                     "(status not_given)",
                                                     not_given_)
                                       : std::string());
  return refused_ > 0 ? kRefused : 0;
}

}  // namespace

int RunBatch(const BatchOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
  try {
    BatchRun run(options, in, out, err);
    return run.Go();
  } catch (const InputError& e) {
    err << "humidgas: " << e.what() << '\n';
    return kRefused;
  } catch (const std::exception& e) {
    err << "humidgas: internal error: " << e.what() << '\n';
    return kFailed;
  }
}

}  // namespace humidgas::cli