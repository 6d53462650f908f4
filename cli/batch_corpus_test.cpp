// batch beside the state's record: every row batch answers, as a JSON line
// and as CSV, holds what `state --format json` prints for the same inputs
// (request::ComputeRow or ComputeSolvedRow, then render::StateJson), row by
// row, over every carrier/vapour pair, every humidity input kind, the edge
// states the referee draws, with t and without, in each mode.

#include <gtest/gtest.h>

#include <charconv>
#include <iterator>
#include <cstdint>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "cli/batch.h"
#include "cli/csv.h"
#include "humidgas/api/gas.h"
#include "humidgas/api/solve.h"
#include "humidgas/api/status.h"
#include "humidgas/render/report.h"
#include "humidgas/request/state.h"
#include "humidgas/testing/fields.h"
#include "humidgas/testing/referee.h"

namespace humidgas::cli {
namespace {

namespace referee = humidgas::internal::referee;
using Json = nlohmann::ordered_json;

// One row: a gas, t (none when solving), p and one or two humidity inputs.
struct Case {
  const Gas* gas = nullptr;
  double t = 0, p = 0;
  Input a = Input::kRh, b = Input::kRh;
  double a_value = 0, b_value = 0;
  std::string what;  // the case, to give it again
};

// Rows of every pair, edge kind and input kind: with t one input, each kind
// in turn; without t, rh and each other kind in turn.
std::vector<Case> Cases(bool solving) {
  const referee::Sample run = referee::SampleOf(2 * referee::EveryGas().size() * 8);
  std::vector<Case> cases;
  for (std::uint64_t i = run.first; i < run.first + run.cases; ++i) {
    std::mt19937_64 rng = referee::CaseRng(run.seed, i);
    referee::Draw draw{rng};
    const std::optional<referee::Forward> f = referee::RandomForward(draw, i);
    if (!f) continue;
    // A state drawn from (t, rh) gives every input kind its value.
    const State s = f->gas->At(f->c);
    const std::string what =
        fmt::format("{} ({}): {}", referee::Reproduce(run, i), referee::KindName(f->kind),
                    referee::StateCommand(*f->gas, f->c));
    for (int k = 0; k < kInputCount; ++k) {
      const auto in = static_cast<Input>(k);
      const Value& v = s[QuantityOf(in)];
      if (!v.ok()) continue;
      Case c{f->gas, f->c.t, f->c.p, in, in, v.value, 0, what};
      if (solving) {
        const Value& rh = s[Quantity::kRelativeHumidity];
        if (in == Input::kRh || !rh.ok()) continue;
        c.a = Input::kRh;
        c.a_value = rh.value;
        c.b = in;
        c.b_value = v.value;
      }
      cases.push_back(c);
    }
  }
  return cases;
}

// The CSV batch reads: gas and vapour by name, every number in full.
std::string InputOf(const std::vector<Case>& cases, bool solving) {
  std::string text = solving ? "p" : "t,p";
  for (int k = 0; k < kInputCount; ++k) text += fmt::format(",{}", Info(static_cast<Input>(k)).name);
  text += ",gas,vapour\n";
  for (const Case& c : cases) {
    text += solving ? referee::Exact(c.p) : referee::Exact(c.t) + "," + referee::Exact(c.p);
    for (int k = 0; k < kInputCount; ++k) {
      const auto in = static_cast<Input>(k);
      text += ',';
      if (in == c.a) text += referee::Exact(c.a_value);
      if (solving && in == c.b) text += referee::Exact(c.b_value);
    }
    text += fmt::format(",{},{}\n", c.gas->carrier().name, c.gas->vapour().name);
  }
  return text;
}

// The state's record, or std::nullopt when the state is refused.
std::optional<Json> RecordOf(const Case& c, bool solving) {
  const render::Units si;
  try {
    const render::Row row =
        solving ? request::ComputeSolvedRow(*c.gas, si, c.p, c.a, c.a_value, c.b, c.b_value)
                : request::ComputeRow(*c.gas, si, c.t, c.p, c.a, c.a_value);
    return render::StateJson(*c.gas, row, si);
  } catch (const render::InputError&) {
    return std::nullopt;
  }
}

std::string RunBatchOn(const std::string& input, BatchOptions options) {
  std::istringstream in(input);
  std::ostringstream out, err;
  options.threads = 2;
  const int status = RunBatch(options, in, out, err);
  EXPECT_TRUE(status == 0 || status == 2) << err.str();
  return out.str();
}

std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
  std::istringstream in(text);
  CsvReader reader(in);
  std::string block, scratch;
  reader.StartBlock(block);
  std::vector<CsvField> fields;
  CsvRecord record;
  std::vector<std::vector<std::string>> rows;
  while (reader.Next(fields, record)) {
    rows.emplace_back();
    for (const CsvField& f : fields) rows.back().emplace_back(CsvValue(f, scratch));
  }
  return rows;
}

// A cell as the number the record holds: the same double, or empty for null.
void ExpectCell(const std::string& cell, const Json& v, const std::string& where) {
  if (v.is_null()) {
    EXPECT_EQ(cell, "") << where;
    return;
  }
  double got = std::numeric_limits<double>::quiet_NaN();
  std::from_chars(cell.data(), cell.data() + cell.size(), got);
  EXPECT_EQ(humidgas::internal::Bits(got), humidgas::internal::Bits(v.get<double>()))
      << where << ": " << cell;
}

// A vapour constant's key inside the record's "vapour".
std::string InnerKey(const std::string& key) {
  return key.rfind("vapour_", 0) == 0 ? key.substr(7) : key;
}

// The notes cell the record gives: how t was found, why each empty cell is
// empty in the order of the columns, then the notes.
std::string NotesCellOf(const Json& record) {
  std::vector<std::string> items;
  if (record.contains("solve")) items.push_back(record["solve"]["text"]);
  for (int q = 0; q < kQuantityCount; ++q) {
    const std::string key = Info(static_cast<Quantity>(q)).key;
    if (record["state"][key].is_null())
      items.push_back(key + ": " + record["state"][key + "_reason"].get<std::string>());
  }
  for (int q = 0; q < kVapourQuantityCount; ++q) {
    const std::string key = Info(static_cast<VapourQuantity>(q)).key;
    if (record["vapour"][InnerKey(key)].is_null())
      items.push_back(key + ": " + record["vapour"][InnerKey(key) + "_reason"].get<std::string>());
  }
  for (const Json& note : record["notes"]) items.push_back(note["text"]);
  std::string cell;
  for (const std::string& item : items) cell += (cell.empty() ? "" : "; ") + item;
  return cell;
}

class BatchAgainstTheRecord : public ::testing::TestWithParam<bool> {};

TEST_P(BatchAgainstTheRecord, JsonLinesAreTheRecord) {
  const bool solving = GetParam();
  const std::vector<Case> cases = Cases(solving);
  ASSERT_GT(cases.size(), 100u);
  BatchOptions options;
  options.format = BatchFormat::kJsonl;
  std::istringstream lines(RunBatchOn(InputOf(cases, solving), options));
  int compared = 0;
  for (const Case& c : cases) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << c.what;
    Json got = Json::parse(line);
    const std::optional<Json> record = RecordOf(c, solving);
    if (!record) {
      EXPECT_TRUE(got["error"].is_string()) << c.what;
      continue;
    }
    if (!got["error"].is_null()) {
      ADD_FAILURE() << c.what << ": " << got["error"];
      continue;
    }
    for (const char* own : {"row", "columns", "error"}) got.erase(own);
    if (solving) {
      // The search as the record names it, before the state.
      ASSERT_TRUE(got.contains("solve")) << c.what;
      for (const auto& [key, value] : got["solve"].items())
        EXPECT_EQ(value, (*record)["solve"][key]) << c.what << ": solve " << key;
      got.erase("solve");
      Json rest = *record;
      rest.erase("solve");
      EXPECT_EQ(got, rest) << c.what;
    } else {
      EXPECT_EQ(got, *record) << c.what;
    }
    ++compared;
  }
  EXPECT_GT(compared, 100);
}

TEST_P(BatchAgainstTheRecord, CsvCellsAreTheRecords) {
  const bool solving = GetParam();
  const std::vector<Case> cases = Cases(solving);
  const auto rows = CsvRows(RunBatchOn(InputOf(cases, solving), BatchOptions{}));
  ASSERT_EQ(rows.size(), cases.size() + 1);
  const std::size_t inputs = (solving ? 1 : 2) + kInputCount + 2;
  const std::size_t first = inputs + (solving ? 4 : 0);  // after t_C, met, missed, tolerance
  ASSERT_EQ(rows[0].size(), first + kQuantityCount + kVapourQuantityCount + 2);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::vector<std::string>& row = rows[i + 1];
    const Case& c = cases[i];
    const std::optional<Json> record = RecordOf(c, solving);
    if (!record) {
      EXPECT_NE(row.back(), "") << c.what;
      continue;
    }
    if (row.back() != "") {
      ADD_FAILURE() << c.what << ": " << row.back();
      continue;
    }
    if (solving) {
      ExpectCell(row[inputs], (*record)["inputs"]["t_C"], c.what + " t_C");
      EXPECT_EQ(row[inputs + 1], (*record)["solve"]["met"]) << c.what;
      ExpectCell(row[inputs + 2], (*record)["solve"]["missed_relative"], c.what + " missed");
      ExpectCell(row[inputs + 3], (*record)["solve"]["t_tolerance_K"], c.what + " tolerance");
    }
    for (int q = 0; q < kQuantityCount; ++q) {
      const std::string key = Info(static_cast<Quantity>(q)).key;
      EXPECT_EQ(rows[0][first + q], key);
      ExpectCell(row[first + q], (*record)["state"][key], c.what + " " + key);
    }
    for (int q = 0; q < kVapourQuantityCount; ++q) {
      const std::string key = Info(static_cast<VapourQuantity>(q)).key;
      EXPECT_EQ(rows[0][first + kQuantityCount + q], key);
      ExpectCell(row[first + kQuantityCount + q], (*record)["vapour"][InnerKey(key)],
                 c.what + " " + key);
    }
    EXPECT_EQ(row[row.size() - 2], NotesCellOf(*record)) << c.what;
  }
}

// With --columns, those columns alone, each the record's number; in JSON
// the state holds those keys in that order.
TEST_P(BatchAgainstTheRecord, ColumnsAreTheRecordsInTheirOrder) {
  const bool solving = GetParam();
  const std::vector<Case> cases = Cases(solving);
  const Quantity asked[] = {Quantity::kWetBulb, Quantity::kDewPoint, Quantity::kDensity,
                            Quantity::kFrostPoint};
  BatchOptions options;
  for (Quantity q : asked) options.columns.push_back({false, static_cast<int>(q)});
  options.notes = BatchNotes::kNone;
  const auto rows = CsvRows(RunBatchOn(InputOf(cases, solving), options));
  options.format = BatchFormat::kJsonl;
  std::istringstream lines(RunBatchOn(InputOf(cases, solving), options));
  ASSERT_EQ(rows.size(), cases.size() + 1);
  const std::size_t first = (solving ? 1 : 2) + kInputCount + 2 + (solving ? 4 : 0);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << c.what;
    const Json got = Json::parse(line);
    const std::optional<Json> record = RecordOf(c, solving);
    if (!record) continue;
    Json state = Json::object();
    for (std::size_t k = 0; k < std::size(asked); ++k) {
      const std::string key = Info(asked[k]).key;
      ExpectCell(rows[i + 1][first + k], (*record)["state"][key], c.what + " " + key);
      state[key] = (*record)["state"][key];
    }
    EXPECT_EQ(got["state"], state) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(WithTAndWithout, BatchAgainstTheRecord, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WithoutT") : std::string("WithT");
                         });

}  // namespace
}  // namespace humidgas::cli
