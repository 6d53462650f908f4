#include "cli/batch.h"

#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/csv.h"
#include "humidgas/api/gas.h"
#include "humidgas/testing/fields.h"
#include "humidgas/testing/outcome.h"

namespace humidgas::cli {
namespace {

using Result = humidgas::testing::Outcome;

Result RunOn(const std::string& input, BatchOptions options = {}) {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = RunBatch(options, in, out, err);
  return {status, out.str(), err.str()};
}

// Every record of `text` as field values.
std::vector<std::vector<std::string>> Records(const std::string& text) {
  std::istringstream in(text);
  CsvReader reader(in);
  std::string block;
  reader.StartBlock(block);
  std::vector<CsvField> fields;
  CsvRecord record;
  std::vector<std::vector<std::string>> rows;
  std::string scratch;
  while (reader.Next(fields, record)) {
    rows.emplace_back();
    for (const CsvField& f : fields) rows.back().emplace_back(CsvValue(f, scratch));
  }
  return rows;
}

using humidgas::internal::Bits;

// The output columns after the input's: the quantities, the vapour's, notes
// and error.
constexpr std::size_t kStateColumns = kQuantityCount + kVapourQuantityCount + 2;

// A written row's state equals the one-state call's to the last bit: each
// number read back is the same double, each empty cell a quantity without one.
void ExpectStateOf(const std::vector<std::string>& row, std::size_t inputs, const Gas& gas,
                   const Conditions& c, const std::string& where) {
  ASSERT_EQ(row.size(), inputs + kStateColumns) << where;
  const State s = gas.At(c);
  for (int q = 0; q < kQuantityCount; ++q) {
    const std::string& cell = row[inputs + q];
    const Value& v = s.values[q];
    if (!v.ok()) {
      EXPECT_EQ(cell, "") << where << " " << Info(static_cast<Quantity>(q)).key;
      EXPECT_NE(row[row.size() - 2].find(ReasonText(v.status)), std::string::npos) << where;
      continue;
    }
    double read = 0;
    std::from_chars(cell.data(), cell.data() + cell.size(), read);
    EXPECT_EQ(Bits(read), Bits(v.value)) << where << " " << Info(static_cast<Quantity>(q)).key
                                         << ": " << cell;
  }
  EXPECT_EQ(row.back(), "") << where;
}

TEST(BatchCsv, PassesTheInputThroughAndAddsTheStateOfEveryRow) {
  // Another column order, a quoted tag holding a comma, a quote and a line
  // end, empty fields, CRLF, a column the batch does not know, no line end
  // at the end of the file.
  const std::string input =
      "rh,tag,T,p,dew,gas,vapour,extra\r\n"
      "50,\"dryer 1, \"\"inlet\"\"\",20,,,,,x\r\n"
      ",\"two\r\nlines\",35,2.5,12,nitrogen,acetone,\r\n"
      "80,,-5,1.01325,,,,\"\"\r\n"
      ",plain,60,,30,argon,,last";
  const Result r = RunOn(input);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto rows = Records(r.out);
  ASSERT_EQ(rows.size(), 5u);
  const std::vector<std::string> input_header = {"rh", "tag", "T", "p", "dew", "gas", "vapour", "extra"};
  EXPECT_EQ(std::vector<std::string>(rows[0].begin(), rows[0].begin() + 8), input_header);
  EXPECT_EQ(rows[0][8], Info(Quantity::kSaturationPressure).key);
  EXPECT_EQ(rows[0][8 + kQuantityCount], Info(VapourQuantity::kMolecularWeight).key);
  EXPECT_EQ(rows[0].end()[-2], "notes");
  EXPECT_EQ(rows[0].back(), "error");
  // The input's fields come back as they were read.
  const auto inputs = Records(input);
  for (std::size_t i = 1; i < rows.size(); ++i)
    EXPECT_EQ(std::vector<std::string>(rows[i].begin(), rows[i].begin() + 8), inputs[i]) << i;
  // And its raw text too: the quoted tag keeps its quotes.
  EXPECT_NE(r.out.find("50,\"dryer 1, \"\"inlet\"\"\",20,,,,,x,"), std::string::npos);

  const Gas air, acetone("nitrogen", "acetone"), argon("argon", "water");
  ExpectStateOf(rows[1], 8, air, {20, kStandardPressure, Input::kRh, 50}, "row 1");
  ExpectStateOf(rows[2], 8, acetone, {35, 2.5, Input::kDew, 12}, "row 2");
  ExpectStateOf(rows[3], 8, air, {-5, 1.01325, Input::kRh, 80}, "row 3");
  ExpectStateOf(rows[4], 8, argon, {60, kStandardPressure, Input::kDew, 30}, "row 4");
  // The notes of a state are in its notes column.
  EXPECT_NE(rows[3].end()[-2].find(NoteText(Note::kSupercooledWater)), std::string::npos);
}

TEST(BatchCsv, EveryInputKindPerRowAndTheDefaultGas) {
  std::string input = "t,p";
  for (int k = 0; k < kInputCount; ++k)
    input += std::string(",") + Info(static_cast<Input>(k)).name;
  input += "\n";
  const char* cells[] = {"40", "12", "8", "25", "60000", "0.6", "3000", "0.5", "800", "900"};
  static_assert(std::size(cells) == kInputCount, "a value for every input");
  for (int k = 0; k < kInputCount; ++k) {
    input += k % 2 ? "30,1.5" : "30,";
    for (int j = 0; j < kInputCount; ++j) input += j == k ? std::string(",") + cells[k] : ",";
    input += "\n";
  }
  BatchOptions options;
  options.gas = "nitrogen";
  options.vapour = "ethanol";
  const Result r = RunOn(input, options);
  EXPECT_EQ(r.status, 0) << r.err;
  const auto rows = Records(r.out);
  ASSERT_EQ(rows.size(), kInputCount + 1u);
  const Gas gas("nitrogen", "ethanol");
  for (int k = 0; k < kInputCount; ++k)
    ExpectStateOf(rows[k + 1], 2 + kInputCount, gas,
                  {30, k % 2 ? 1.5 : kStandardPressure, static_cast<Input>(k), std::stod(cells[k])},
                  Info(static_cast<Input>(k)).name);
}

TEST(BatchCsv, ABadRowIsReportedInItsPlace) {
  const struct {
    const char* row;
    const char* error;
  } cases[] = {
      {"abc,,50,,", "t: \"abc\" is not a number; give the dry-bulb temperature in °C above -273.15"},
      {",,50,,", "t is empty"},
      {"-300,,50,,", "t: -300 is not above -273.15"},
      {"20,0,50,,", "p: 0 is not above 0"},
      {"20,,nan,,", "rh: \"nan\" is not a finite number"},
      {"+-20,,50,,", "t: \"+-20\" is not a number"},  // as the calculator reads it
      {"20,,1e-400,,", "rh: \"1e-400\" underflows"},
      {"20,,-1,,", "rh: -1 is below 0; give the relative humidity in % from 0 up"},
      {"20,,,,", "no humidity given; give one of rh, dew"},
      {"20,,50,10,", "2 humidity inputs (rh and dew); give exactly one"},
      {"20,,50,,krypton", "unknown carrier \"krypton\"; accepted: air (1)"},
      {"20,,50,,hydrogen", "hydrogen carries water only"},
      {"20,,50,,,extra", "6 fields where the header has 5"},
  };
  std::string input = "t,p,rh,dew,gas\n20,,50,,\n";
  for (const auto& c : cases) input += std::string(c.row) + "\n20,,50,,\n";
  BatchOptions options;
  options.vapour = "acetone";  // hydrogen carries water only
  options.gas = "nitrogen";
  Result r = RunOn(input, options);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "") << "bad rows are reported in the output, not on stderr";
  const auto rows = Records(r.out);
  ASSERT_EQ(rows.size(), 2 + 2 * std::size(cases));
  const Gas gas("nitrogen", "acetone");
  for (std::size_t k = 0; k <= std::size(cases); ++k)
    ExpectStateOf(rows[1 + 2 * k], 5, gas, {20, kStandardPressure, Input::kRh, 50},
                  "good row " + std::to_string(k));
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const auto& row = rows[2 + 2 * k];
    ASSERT_EQ(row.size(), 5 + kStateColumns) << cases[k].row;
    for (std::size_t j = 5; j + 1 < row.size(); ++j) EXPECT_EQ(row[j], "") << cases[k].row;
    EXPECT_NE(row.back().find(cases[k].error), std::string::npos)
        << cases[k].row << " -> " << row.back();
  }
  // Short rows are filled out to the header's columns and still answered.
  r = RunOn("t,rh,tag,note\n20,50\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(Records(r.out)[1].size(), 4 + kStateColumns);
  const std::string row = r.out.substr(r.out.find('\n') + 1);
  EXPECT_EQ(row.substr(0, 8), "20,50,,,");
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(row[8]))) << row;
}

TEST(BatchCsv, TheSameOutputWhateverTheThreadsAndBlocks) {
  std::ostringstream text;
  text << "t,rh,dew,vapour\n";
  const char* vapours[] = {"", "acetone", "methanol", "", "heptane"};
  for (int i = 0; i < 6000; ++i) {
    const double t = -20 + (i * 37 % 1000) * 0.1;
    if (i % 7 == 3)
      text << t << ",," << t - 5 - i % 11 << "," << vapours[i % 5] << "\n";
    else
      text << t << "," << 5 + i % 90 << ",," << vapours[i % 5] << "\n";
  }
  text << "20,oops,,\n";
  const std::string input = text.str();
  BatchOptions options;
  options.gas = "nitrogen";
  options.threads = 1;
  const Result one = RunOn(input, options);
  EXPECT_EQ(one.status, 2);
  for (const int threads : {2, 7}) {
    for (const std::size_t block_rows : {std::size_t{100}, std::size_t{32768}}) {
      options.threads = threads;
      options.block_rows = block_rows;
      options.block_bytes = block_rows == 100 ? 3000 : std::size_t{1} << 21;
      const Result r = RunOn(input, options);
      EXPECT_EQ(r.status, 2);
      EXPECT_TRUE(r.out == one.out) << threads << " threads, blocks of " << block_rows << " rows";
    }
  }
}

TEST(BatchJsonl, OneObjectALine) {
  const std::string input = "when,t,rh,gas\n\"9:00, Monday\",25,60,\n9:01,25,,\n9:02,30,40,argon\n";
  BatchOptions options;
  options.format = BatchFormat::kJsonl;
  const Result r = RunOn(input, options);
  EXPECT_EQ(r.status, 2);
  std::istringstream lines(r.out);
  std::vector<nlohmann::json> objects;
  for (std::string line; std::getline(lines, line);) objects.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(objects.size(), 3u);
  const Gas air, argon("argon", "water");
  const auto expect_state = [](const nlohmann::json& j, const Gas& gas, const Conditions& c) {
    const State s = gas.At(c);
    EXPECT_TRUE(j["error"].is_null());
    EXPECT_EQ(j["gas"]["name"], gas.carrier().name);
    EXPECT_EQ(j["inputs"]["t_C"].get<double>(), c.t);
    for (int q = 0; q < kQuantityCount; ++q) {
      const char* key = Info(static_cast<Quantity>(q)).key;
      if (s.values[q].ok()) {
        EXPECT_EQ(Bits(j["state"][key].get<double>()), Bits(s.values[q].value)) << key;
      } else {
        EXPECT_TRUE(j["state"][key].is_null()) << key;
        EXPECT_EQ(j["state"][std::string(key) + "_reason"], ReasonText(s.values[q].status));
      }
    }
    EXPECT_EQ(j["notes"].size(), static_cast<std::size_t>(__builtin_popcount(s.notes.bits())));
  };
  EXPECT_EQ(objects[0]["row"], 1);
  EXPECT_EQ(objects[0]["columns"]["when"], "9:00, Monday");
  expect_state(objects[0], air, {25, kStandardPressure, Input::kRh, 60});
  EXPECT_EQ(objects[1]["row"], 2);
  EXPECT_EQ(objects[1]["columns"]["when"], "9:01");
  EXPECT_EQ(objects[1]["error"], "no humidity given; give one of rh");
  EXPECT_FALSE(objects[1].contains("state"));
  expect_state(objects[2], argon, {30, kStandardPressure, Input::kRh, 40});
}

TEST(BatchInput, RefusesAnInputItCannotWorkWith) {
  const struct {
    const char* what;
    std::string input;
    const char* error;
  } cases[] = {
      {"empty", "", "the input is empty"},
      {"blank lines only", "\n\r\n", "the input is empty"},
      {"no t", "rh,p\n50,1\n", "the header has no t column"},
      {"no humidity", "t,p\n20,1\n", "the header has no humidity column"},
      {"twice", "t,rh,RH\n20,50,50\n", "the header names column rh twice (fields 2 and 3)"},
      {"wet-bulb twice", "t,wet_bulb,wet-bulb\n20,1,1\n", "names column wet_bulb twice"},
  };
  for (const auto& c : cases) {
    const Result r = RunOn(c.input);
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(r.err.rfind("humidgas: ", 0), 0u) << c.what;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.what << ": one line";
  }
  BatchOptions options;
  options.gas = "krypton";
  const Result r = RunOn("t,rh\n20,50\n", options);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--gas/--vapour: unknown carrier \"krypton\""), std::string::npos) << r.err;

  // A header alone is a file of no rows, all answered.
  EXPECT_EQ(RunOn("t,rh").status, 0);
}

TEST(BatchOutput, OutputThatCannotBeWrittenExitsWithOne) {
  std::string input = "t,rh\n";
  for (int i = 0; i < 1000; ++i) input += "20,50\n";
  std::istringstream in(input);
  std::ostream out(nullptr);  // every write fails
  std::ostringstream err;
  EXPECT_EQ(RunBatch(BatchOptions{}, in, out, err), 1);
  EXPECT_EQ(err.str(), "humidgas: cannot write the output\n");
}

TEST(BatchArguments, ParsesTheCommandLine) {
  bool help = false;
  BatchOptions o = ParseBatchArguments(
      {"log.csv", "--gas", "nitrogen", "--vapour=acetone", "--format", "JSONL", "--threads=3"}, help);
  EXPECT_FALSE(help);
  EXPECT_EQ(o.input, "log.csv");
  EXPECT_EQ(o.gas, "nitrogen");
  EXPECT_EQ(o.vapour, "acetone");
  EXPECT_EQ(o.format, BatchFormat::kJsonl);
  EXPECT_EQ(o.threads, 3);
  o = ParseBatchArguments({"-", "-h"}, help);
  EXPECT_TRUE(help);
  EXPECT_EQ(o.input, "-");
  // Given twice, the last counts; a value may start with a dash.
  o = ParseBatchArguments({"--gas", "nitrogen", "--gas=argon", "--vapour", "-", "-"}, help);
  EXPECT_FALSE(help);
  EXPECT_EQ(o.gas, "argon");
  EXPECT_EQ(o.vapour, "-");
  EXPECT_EQ(o.input, "-");
  EXPECT_EQ(o.format, BatchFormat::kCsv);
  EXPECT_EQ(o.threads, 0);

  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--threads", "0"}, "--threads: \"0\" is not a number of threads; give a whole number from 1"},
      {{"--threads", "2.5"}, "--threads: \"2.5\" is not a number of threads"},
      {{"--threads", "-1"}, "--threads: \"-1\" is not a number of threads"},
      {{"--format", "json"}, "--format: unknown format \"json\"; give csv or jsonl"},
      {{"--gas"}, "--gas needs a value"},
      {{"--gas="}, "--gas needs a value"},
      {{"--gas", "--vapour", "acetone"}, "--gas needs a value"},
      {{"--rh=50"}, "unknown option \"--rh\" for batch"},
      {{"--rh", "50"}, "unknown option \"--rh\" for batch; accepted: --gas, --vapour"},
      {{"-x"}, "unknown option \"-x\""},
      {{"a.csv", "b.csv"}, "unexpected argument \"b.csv\": batch reads one file"},
  };
  for (const auto& c : cases) {
    try {
      ParseBatchArguments(c.args, help);
      ADD_FAILURE() << c.args[0] << ": accepted";
    } catch (const BatchUsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}

TEST(BatchCommand, ReadsAFileOrSaysWhyNot) {
  std::istringstream in("t,rh\n20,50\n");
  std::ostringstream out, err;
  EXPECT_EQ(BatchCommand({}, in, out, err), 0) << err.str();
  EXPECT_EQ(Records(out.str()).size(), 2u);

  std::ostringstream out2, err2;
  EXPECT_EQ(BatchCommand({"/nonexistent/plant.csv"}, in, out2, err2), 2);
  EXPECT_EQ(out2.str(), "");
  EXPECT_NE(err2.str().find("cannot open \"/nonexistent/plant.csv\": No such file"), std::string::npos)
      << err2.str();

  std::ostringstream help, err3;
  EXPECT_EQ(BatchCommand({"--help"}, in, help, err3), 0);
  EXPECT_NE(help.str().find("Usage: humidgas batch"), std::string::npos);
}

}  // namespace
}  // namespace humidgas::cli
