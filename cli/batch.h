#ifndef HUMIDGAS_CLI_BATCH_H_
#define HUMIDGAS_CLI_BATCH_H_

// humidgas batch: the state of every row of a CSV file, streamed.

#include <cstddef>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "humidgas/api/gas.h"

namespace humidgas::cli {

class Command;

/// How a row's notes are written.
enum class BatchNotes {
  kDefault,  ///< kText for the full output, kKeys with --columns
  kText,     ///< the sentences, each reason of a missing number among them
  kKeys,     ///< stable keys separated by ';': "QUANTITY:STATUS" for a missing number, note keys
  kNone,     ///< no notes column
};

/// A column of the state that a run writes: a quantity of the state, or a
/// constant of the vapour.
struct BatchColumn {
  bool vapour = false;
  int index = 0;  ///< Quantity, or VapourQuantity when `vapour`
};

enum class BatchFormat {
  kCsv,    ///< the input's columns as read, the state's columns, then `error`
  kJsonl,  ///< one JSON object a line: the state as state prints it, row, columns and error
};

struct BatchOptions {
  std::string input = "-";  ///< a file, or "-" for standard input
  /// Carrier and vapour of the rows without a gas or vapour column, or with
  /// the field empty.
  std::string gas = "air";
  std::string vapour = "water";
  BatchFormat format = BatchFormat::kCsv;
  /// The state's columns written, in this order; none: every quantity, then
  /// the vapour's constants.
  std::vector<BatchColumn> columns;
  BatchNotes notes = BatchNotes::kDefault;
  bool legend = false;  ///< print the status and note keys with their sentences instead
  /// Total pressure, bar, of the rows without a p: 1.01325, or that of the
  /// standard atmosphere at --altitude.
  double default_p = humidgas::kStandardPressure;
  /// Threads parsing and computing the rows (0: every core); as many
  /// again format the output, one more reads and one writes.
  int threads = 0;
  bool progress = false;  ///< rows done and rows/s on `err`, one line rewritten
  /// Input text gathered into one block: the blocks of the input are read,
  /// computed and written one after the other, each step on the next block
  /// while the one after it works on this one.
  std::size_t block_bytes = std::size_t{1} << 20;
  /// Rows in one block at most (whatever block_bytes says).
  std::size_t block_rows = 4096;
};

/// The options of `args`, the arguments after "batch", read with CLI11 as
/// every command's: [FILE|-], --gas G, --vapour V, --format csv|jsonl,
/// --threads N, --columns KEY,..., --notes keys|text|none, --altitude M,
/// --legend (each option also as --name=value; given twice, the last
/// counts). Sets `help` when --help or -h is among them.
/// @throws render::InputError for anything else.
BatchOptions ParseBatchArguments(const std::vector<std::string>& args, bool& help);

/// What `humidgas batch --help` prints.
std::string BatchHelp();

/// What `humidgas batch --legend` prints: CSV of key,kind,text, a row for
/// each status key a missing number may carry and each note key; with
/// kJsonl, a JSON object {"key","kind","text"} a line.
std::string BatchLegend(BatchFormat format = BatchFormat::kCsv);

/// Reads CSV with a header from `in` and writes a row for every row to
/// `out`, streaming: memory stays the same however many rows come. A row
/// that cannot be answered (a field that is not a number, no humidity or two,
/// an unknown gas) is written in its place with the reason in `error`.
/// Problems of the whole run (a header without t, unknown --gas, a read
/// error, output that cannot be written) are one line on `err`, prefixed
/// "humidgas: ".
/// Rows are answered as they come: whatever has been read is computed and
/// written (and the output flushed) as soon as the input pauses.
/// @return 0 when every row was answered, 2 when a row or the input was
///         refused, 1 when the input could not be read or the output written.
int RunBatch(const BatchOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

/// The command batch, for MakeCommands: reads FILE, or the command's input
/// for "-" or none; the progress line only when the standard error is a
/// terminal. Its exit status is RunBatch's (2 for refused arguments, 1 for
/// a file that cannot be opened).
std::unique_ptr<Command> MakeBatchCommand();

}  // namespace humidgas::cli

#endif  // HUMIDGAS_CLI_BATCH_H_
