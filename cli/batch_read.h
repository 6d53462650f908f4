#ifndef HUMIDGAS_CLI_BATCH_READ_H_
#define HUMIDGAS_CLI_BATCH_READ_H_

// batch's reading: the header, the gases the rows name, and each row's
// inputs or the reason it is refused.

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cli/batch_rows.h"
#include "cli/csv.h"
#include "humidgas/internal/text.h"
#include "humidgas/render/inputs.h"
#include "humidgas/request/row.h"

namespace humidgas::cli::batch {

// What the header's text says of how the file was exported, when it is not
// CSV with commas and decimal points: "" for a plain header.
std::string SeparatorProblem(std::string_view raw, const char* what = "the header");

// The header's columns.
// @throws render::InputError for a header the batch cannot work with.
Header ParseHeader(const std::vector<CsvField>& fields, std::string_view raw);

// The gases of the rows, found by their names once and kept for the run.
// Used by the reading thread only; the entries never move.
class GasTable {
 public:
  // @throws render::InputError when the defaults name no gas.
  GasTable(std::string carrier, std::string vapour)
      : default_carrier_(std::move(carrier)), default_vapour_(std::move(vapour)) {
    std::string error;
    default_ = Find("", "", error);
    if (!default_) throw render::InputError("--gas/--vapour: " + error);
  }

  // The gas of a row's fields (empty: the default); nullptr with `error`
  // set when they name none. Any thread may ask.
  const GasEntry* Find(std::string_view carrier, std::string_view vapour, std::string& error) {
    carrier = humidgas::internal::Trim(carrier);
    vapour = humidgas::internal::Trim(vapour);
    if (carrier.empty() && vapour.empty() && default_) return default_;
    std::lock_guard<std::mutex> lock(mutex_);
    if (carrier.empty()) carrier = default_carrier_;
    if (vapour.empty()) vapour = default_vapour_;
    key_.assign(carrier);
    key_ += '\n';  // no name holds a line end: Trim left any inside
    key_.append(vapour);
    auto it = by_text_.find(key_);
    if (it == by_text_.end()) {
      Resolved r = Resolve(carrier, vapour);
      // Spellings are kept up to a bound, so that no input makes the table
      // grow without end; beyond it each is resolved again.
      if (by_text_.size() >= kMaxSpellings) return Answer(r, error);
      it = by_text_.emplace(key_, std::move(r)).first;
    }
    return Answer(it->second, error);
  }

 private:
  static constexpr std::size_t kMaxSpellings = 4096;
  struct Resolved {
    const GasEntry* entry = nullptr;
    std::string error;
  };

  static const GasEntry* Answer(const Resolved& r, std::string& error) {
    if (!r.entry) error = r.error;
    return r.entry;
  }

  Resolved Resolve(std::string_view carrier, std::string_view vapour) {
    request::RowGas named = request::FindRowGas(carrier, vapour);
    Resolved r;
    if (!named.carrier) {
      r.error = std::move(named.error);
      return r;
    }
    try {
      const auto key = std::make_pair(named.carrier, named.vapour);
      auto it = by_pair_.find(key);
      if (it == by_pair_.end()) {
        // The library refuses a carrier that cannot carry the vapour.
        entries_.push_back(std::make_unique<GasEntry>(*named.carrier, *named.vapour));
        it = by_pair_.emplace(key, entries_.back().get()).first;
      }
      r.entry = it->second;
    } catch (const std::invalid_argument& e) {
      r.error = e.what();
    }
    return r;
  }

  std::string default_carrier_, default_vapour_;
  const GasEntry* default_ = nullptr;
  std::vector<std::unique_ptr<GasEntry>> entries_;
  std::map<std::pair<const Substance*, const Substance*>, const GasEntry*> by_pair_;
  std::unordered_map<std::string, Resolved> by_text_;
  std::mutex mutex_;
  std::string key_;
};

// The gas a worker found last, so that a run of rows of one gas asks the
// table once.
struct GasFront {
  bool valid = false;
  std::string carrier, vapour;
  const GasEntry* entry = nullptr;
  std::string error;
};

// What a thread reading rows keeps for itself between them.
struct alignas(64) ReadWorker {  // a cache line of its own: workers write theirs at once
  std::vector<CsvField> fields;
  std::string scratch, vapour_scratch;
  GasFront gas;
};

// Reads the rows of a block: each one's inputs and gas, or why it is
// refused, into the block.
class RowReader {
 public:
  // `default_p`: bar, of the rows without a p.
  RowReader(const Header& header, double default_p, GasTable& gases)
      : header_(header), default_p_(default_p), gases_(gases) {}

  void Read(Block& b, std::size_t i, ReadWorker& w) const;

 private:
  class Fields;
  void Parse(Block& b, std::size_t i, ReadWorker& w) const;
  bool RecordProblem(const Block& b, std::size_t i, std::string& error) const;
  std::string TooManyHumidities(const Fields& field, ReadWorker& w, bool has_t) const;
  bool ReadTAndP(Block& b, std::size_t i, const Fields& field, ReadWorker& w,
                 std::string_view t, bool has_t) const;
  bool ReadHumidities(Block& b, std::size_t i, const Fields& field, ReadWorker& w,
                      int (&given)[2], int count, int wanted) const;
  bool ReadGas(Block& b, std::size_t i, const Fields& field, ReadWorker& w) const;

  const Header& header_;
  double default_p_;
  GasTable& gases_;
};

}  // namespace humidgas::cli::batch

#endif  // HUMIDGAS_CLI_BATCH_READ_H_
