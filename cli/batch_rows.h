#ifndef HUMIDGAS_CLI_BATCH_ROWS_H_
#define HUMIDGAS_CLI_BATCH_ROWS_H_

// What batch's reading, computing and writing share: the header read, the
// gases of the rows, the blocks of rows on their way through, the columns
// a run writes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/batch.h"
#include "humidgas/api/gas.h"
#include "humidgas/api/status.h"
#include "humidgas/api/substances.h"
#include "humidgas/batch/pipeline.h"

namespace humidgas::cli::batch {

// Rows one thread computes and formats at a time.
constexpr std::size_t kTaskRows = 128;
// A record longer than this is refused without keeping its text.
constexpr std::size_t kMaxRecordBytes = std::size_t{1} << 20;

// A field quoted in a message: at most 40 bytes, control bytes escaped.
std::string Echo(std::string_view text);

// The columns a run without t writes first, as a solved state's record
// names them: the t found, the input met, how far the other is missed and
// how far t may lie off.
constexpr const char* kSolveColumns[] = {"t_C", "met", "missed_relative", "t_tolerance_K"};

enum class ColumnRole : std::uint8_t { kPass, kT, kP, kHumidity, kGas, kVapour };

struct Header {
  std::string raw;                 // as read
  std::vector<std::string> names;  // each field's value, for the JSON lines
  std::vector<ColumnRole> roles;
  std::vector<Input> inputs;       // of each humidity column
  std::size_t fields = 0;
  int t = -1, p = -1, gas = -1, vapour = -1;
  std::vector<int> humidity;       // fields of the humidity columns
  std::string humidity_names;      // "rh, dew"
  // How the header looks exported other than as CSV with commas ("" when
  // it does not): warned of, and said in each refusal.
  std::string separator;
  // No t column (and two humidity columns or more): each row gives two of
  // them, and is the state that has both.
  bool solving() const { return t < 0; }
};

// A gas with the texts of its vapour's columns, which are the same on every
// row.
struct GasEntry {
  // Builds the texts (batch_write.cpp).
  GasEntry(const Substance& carrier, const Substance& vapour);

  Gas gas;
  std::string csv_vapour;   // ",M,t_boil,r,LEL"
  // Each constant alone: its cell, and why it has no number ("" when it has).
  std::array<std::string, kVapourQuantityCount> csv_vapour_cell, vapour_reason, vapour_status;
  // Each note's sentence for this gas and its JSON object; the note of a
  // row answered at saturation in parts around its own sentence and size:
  // {"key":...,"text": | ,"quantity":...,"size_percent": | ,"accuracy":...}
  std::array<std::string, kNoteCount> note_text, json_note;
  std::string saturation_head, saturation_middle, saturation_tail;
  std::string json_head;  // "gas":{...},"vapour":{...},"component":"...","units":"si"
};

// Rows of input on their way through: split into records, parsed and
// computed, formatted, written. Every vector keeps its size from block to
// block, so a run allocates while its blocks grow to their largest and then
// no more.
struct Block : humidgas::internal::Block {
  // With `solving`, room for how t is found on each row.
  Block(std::size_t capacity, bool solving)
      : begin(capacity), length(capacity), fields(capacity), pad(capacity), flags(capacity),
        quote(capacity),
        t(capacity), p(capacity), value(capacity), input(capacity), gas(capacity),
        refused(capacity), missing(capacity), error(capacity), not_given(capacity),
        input2(capacity), value2(capacity),
        searched(capacity), met(solving ? capacity : 0),
        other_in_state(solving ? capacity : 0), missed(solving ? capacity : 0),
        tolerance(solving ? capacity : 0), solve_text(solving ? capacity : 0),
        notes(capacity), requested(capacity), requested_status(capacity),
        output((capacity + kTaskRows - 1) / kTaskRows) {
    for (int q = 0; q < kQuantityCount; ++q) {
      values[q].resize(capacity);
      statuses[q].resize(capacity);
    }
  }

  static constexpr std::uint8_t kTooLong = 1, kUnterminated = 2, kQuotePastLimit = 4;

  std::string text;  // the records' bytes
  std::size_t rows = 0;
  std::uint64_t first_row = 0;  // number of the first row, from 1
  // Per row, from the reading: its text, its fields, the empty fields it
  // lacks to the header's, CsvRecord's flags.
  std::vector<std::size_t> begin, length, fields;
  std::vector<std::uint32_t> pad;
  std::vector<std::uint8_t> flags;
  std::vector<std::size_t> quote;  // where a quote that never closes opened, in the row
  // Per row, from the parsing: the inputs, or why there are none.
  std::vector<double> t, p, value;
  std::vector<Input> input;
  std::vector<const GasEntry*> gas;
  std::vector<std::uint8_t> refused;
  // A reading missing (an empty field, NaN): the row is answered with its
  // quantities not given, and `not_given` names the inputs missing.
  std::vector<std::uint8_t> missing;
  std::vector<std::string> error;
  std::vector<std::string> not_given;
  // A row of two humidity inputs and no t: the second (after the search,
  // `input` and `value` are the met one and these the other), and how t
  // was found, which is then in `t`.
  std::vector<Input> input2;
  std::vector<double> value2;
  std::vector<std::uint8_t> searched;
  std::vector<Input> met;
  std::vector<double> other_in_state, missed, tolerance;
  std::vector<std::string> solve_text;
  // Per row: the state.
  std::array<std::vector<double>, kQuantityCount> values;
  std::array<std::vector<Status>, kQuantityCount> statuses;
  std::vector<NoteSet> notes;
  // The relative humidity a row above saturation stood for, for its note.
  std::vector<double> requested;
  std::vector<Status> requested_status;
  // The output, one text per task of kTaskRows rows.
  std::vector<std::string> output;
};

// The state's columns a run writes, and how it writes the notes.
struct Layout {
  explicit Layout(const BatchOptions& o) : full(o.columns.empty()), columns(o.columns) {
    if (full) {
      for (int q = 0; q < kQuantityCount; ++q) columns.push_back({false, q});
      for (int q = 0; q < kVapourQuantityCount; ++q) columns.push_back({true, q});
    }
    quantities = full ? QuantitySet::All() : QuantitySet{};
    for (const BatchColumn& c : columns)
      if (!c.vapour) quantities.Add(static_cast<Quantity>(c.index));
    notes = o.notes != BatchNotes::kDefault ? o.notes
            : full                          ? BatchNotes::kText
                                            : BatchNotes::kKeys;
  }
  // The names of the columns after the input's, in their order.
  // With `solving`, first the t found and how.
  std::vector<std::string> Names(bool solving) const {
    std::vector<std::string> names;
    if (solving)
      for (const char* name : kSolveColumns) names.emplace_back(name);
    for (const BatchColumn& c : columns)
      names.emplace_back(c.vapour ? Info(static_cast<VapourQuantity>(c.index)).key
                                  : Info(static_cast<Quantity>(c.index)).key);
    if (notes != BatchNotes::kNone) names.emplace_back("notes");
    names.emplace_back("error");
    return names;
  }

  bool full;
  std::vector<BatchColumn> columns;
  QuantitySet quantities;
  BatchNotes notes;
};

}  // namespace humidgas::cli::batch

#endif  // HUMIDGAS_CLI_BATCH_ROWS_H_
