#ifndef HUMIDGAS_CLI_BATCH_WRITE_H_
#define HUMIDGAS_CLI_BATCH_WRITE_H_

// batch's writing: a row answered or refused as a line of CSV or JSON, the
// texts that are the same on every row put together once.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/batch_rows.h"
#include "cli/csv.h"
#include "humidgas/render/report.h"

namespace humidgas::cli::batch {

// Appends `text` as a JSON string. Bytes that are not valid UTF-8 become
// U+FFFD, so that every line stays valid JSON whatever the input holds.
void AppendJsonString(std::string& out, std::string_view text);

// Every fixed piece of text the rows are made of, so that a row only copies.
struct Texts {
  Texts();
  // Why a quantity has no number: "key: sentence", "key:status_key", and in
  // JSON the null with its reason, its status key, or alone.
  std::array<std::array<std::string, kStatusCount>, kQuantityCount> csv_reason, csv_status;
  std::array<std::array<std::string, kStatusCount>, kQuantityCount> json_null, json_status;
  std::array<std::string, kQuantityCount> json_key, json_bare_null;
  // A note as an object {"key":...,"text":...}, and its head up to the text.
  // ,"inputs":{"t_C":  then ,"p_bar":  then ,"rh_percent":
  std::string json_inputs, json_pressure;
  std::array<std::string, kInputCount> json_input_key;
};

// The texts, put together once for the run's rows.
const Texts& FixedTexts();

// The notes cells last written, by what they are made of: rows mostly share
// a few, so each is put together and quoted once.
class NotesCache {
 public:
  // The cell of a row of `gas` with `statuses` and `notes`, made by
  // `make(text)` when it is not at hand.
  template <class Make>
  const std::string& Get(const GasEntry* gas, const std::array<Status, kQuantityCount>& statuses,
                         NoteSet notes, Make make) {
    std::uint64_t h = reinterpret_cast<std::uintptr_t>(gas) * 0x9E3779B97F4A7C15u ^ notes.bits();
    for (Status st : statuses) h = (h ^ static_cast<std::uint64_t>(st)) * 0x100000001B3u;
    Entry& e = entries_[(h >> 32) % entries_.size()];
    if (e.gas != gas || e.notes != notes || e.statuses != statuses) {
      e.gas = gas;
      e.notes = notes;
      e.statuses = statuses;
      e.text.clear();
      make(e.text);
    }
    return e.text;
  }

 private:
  struct Entry {
    const GasEntry* gas = nullptr;
    NoteSet notes;
    std::array<Status, kQuantityCount> statuses{};
    std::string text;
  };
  std::array<Entry, 64> entries_;
};

// What a thread writing rows keeps for itself between them.
struct alignas(64) WriteWorker {  // a cache line of its own: workers write theirs at once
  std::string output;
  std::vector<CsvField> fields;
  std::string scratch;
  NotesCache notes;
};

// The header line: the input's names, each one that a column of the run
// also bears renamed input_NAME (again until it is nobody's), then the
// run's own.
std::string HeaderLine(const Header& h, const std::vector<std::string>& names);

// Writes the rows of a block as the run's layout says.
class RowWriter {
 public:
  RowWriter(const Header& header, const Layout& layout);

  // Row i of `b` as a line of CSV, appended to `out`.
  void Csv(const Block& b, std::size_t i, std::string& out, WriteWorker& w) const;
  // Row i of `b` as a line of JSON, appended to `out`.
  void Json(const Block& b, std::size_t i, std::string& out, WriteWorker& w) const;

 private:
  void NotesCell(const Block& b, std::size_t i, const std::array<Status, kQuantityCount>& statuses,
                 std::string& cell) const;
  void CsvInputFields(const Block& b, std::size_t i, std::string& out, WriteWorker& w) const;
  void CsvState(const Block& b, std::size_t i, const std::array<Status, kQuantityCount>& statuses,
                std::string& out) const;
  void JsonColumns(const Block& b, std::size_t i, std::string& out, WriteWorker& w) const;
  void JsonInputs(const Block& b, std::size_t i, std::string& out) const;
  void JsonSolve(const Block& b, std::size_t i, std::string& out) const;
  void JsonState(const Block& b, std::size_t i, std::string& out) const;
  void JsonNotes(const Block& b, std::size_t i, std::string& out) const;

  const Header& header_;
  const Layout& layout_;
  const Texts& texts_ = FixedTexts();
  std::vector<std::string> json_columns_;  // "\"name\":" of each input column
};

}  // namespace humidgas::cli::batch

#endif  // HUMIDGAS_CLI_BATCH_WRITE_H_
