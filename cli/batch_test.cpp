/*
 * Checks the batch command by feeding it CSV text and comparing what comes back, as CSV or as JSON
 * lines, with what the library answers for the same conditions. The tests largely go through
 * RunOn, which runs RunBatch in memory and returns status, output and messages, and Records, which
 * splits CSV output with the program's own reader. Expected numbers come from Gas::At and Solve
 * instead of literals, and doubles are compared by their bits. Cells are found by position: the
 * input's columns, the search's columns where the header has no t, the quantities, then notes and
 * error. Status 0 means all rows were answered, 2 that rows or the input were refused, 1 that a
 * stream or file failed.
 */
#include "cli/batch.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "cli/app.h"
#include "cli/csv.h"
#include "humidgas/api/gas.h"
#include "humidgas/api/solve.h"
#include "humidgas/api/substances.h"
#include "humidgas/internal/text.h"
#include "humidgas/render/inputs.h"
#include "humidgas/testing/fields.h"
#include "humidgas/testing/outcome.h"

namespace humidgas::cli {
namespace {

using Result = humidgas::testing::Outcome;

// The command as the calculator runs it: `humidgas batch ARGS`.
int BatchCommand(std::vector<std::string> args, std::istream& in, std::ostream& out,
                 std::ostream& err) {
  // The program name and subcommand go in front, so callers pass just what follows `humidgas
  // batch`. Going through Run covers the choice of subcommand, the argument parsing and the
  // opening of files, which RunOn passes by.
  args.insert(args.begin(), {"humidgas", "batch"});
  return Run(args, in, out, err);
}

// Calls RunBatch directly on string streams, so options are set as fields and no command line is
// parsed. Options come by value: a test can change its own copy between runs and reuse it.
Result RunOn(const std::string& input, BatchOptions options = {}) {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = RunBatch(options, in, out, err);
  return {status, out.str(), err.str()};
}

// Every record of `text` as field values.
std::vector<std::vector<std::string>> Records(const std::string& text) {
  // The header gets no special treatment, so it comes back as row 0 and the first data row is row
  // 1, which is the numbering the tests index by. StartBlock has to hand the reader its buffer
  // before Next is called.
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
    // The value is copied into the row's own string, because `scratch` is passed again for the
    // next field and the result must not depend on what it holds by then.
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
  // The size check guards the indexing below. A failed ASSERT leaves just this helper, not the
  // test that called it, so the caller goes on to its next row.
  ASSERT_EQ(row.size(), inputs + kStateColumns) << where;
  const State s = gas.At(c);
  for (int q = 0; q < kQuantityCount; ++q) {
    const std::string& cell = row[inputs + q];
    const Value& v = s.values[q];
    if (!v.ok()) {
      EXPECT_EQ(cell, "") << where << " " << Info(static_cast<Quantity>(q)).key;
      // Counted from the end, notes are the last cell but one and error is the last. The helper
      // therefore fits runs that write the full set of columns with notes in sentences, not runs
      // with chosen columns or without notes.
      EXPECT_NE(row[row.size() - 2].find(ReasonText(v.status)), std::string::npos) << where;
      continue;
    }
    // from_chars ignores the locale and rounds to the nearest double, so a cell written with
    // enough digits gives back the double it came from. Comparing bits also tells 0 from -0, which
    // == would not.
    double read = 0;
    std::from_chars(cell.data(), cell.data() + cell.size(), read);
    EXPECT_EQ(Bits(read), Bits(v.value)) << where << " " << Info(static_cast<Quantity>(q)).key
                                         << ": " << cell;
  }
  EXPECT_EQ(row.back(), "") << where;
}

// Row 1 leaves p, gas and vapour empty and so must equal air with water at the standard pressure;
// row 2 names all three and must equal nitrogen with acetone at 2.5. Eight input columns put the
// first quantity at index 8 and the first vapour quantity at 8 + kQuantityCount.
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
  // Five records are the header and four rows: the line end inside the quoted tag of row 2 must
  // not split that row, or everything after it would shift by one.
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
  // Records drops quotes on both sides, so this loop compares values only. The raw-text check
  // after it is what notices a tag whose quotes were lost or rewritten.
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

// Each data row fills a single humidity column: row k + 1 gives input k and leaves the other nine
// empty. The input has no gas or vapour column, so the names in the options must apply to all
// rows.
TEST(BatchCsv, EveryInputKindPerRowAndTheDefaultGas) {
  std::string input = "t,p";
  for (int k = 0; k < kInputCount; ++k)
    input += std::string(",") + Info(static_cast<Input>(k)).name;
  input += "\n";
  // The values stand in the order of the Input enum, as the header built above does. The
  // static_assert catches an added input without a value, but not a changed order, which would put
  // a value under the wrong input.
  const char* cells[] = {"40", "12", "8", "25", "60000", "0.6", "3000", "0.5", "800", "900"};
  static_assert(std::size(cells) == kInputCount, "a value for every input");
  for (int k = 0; k < kInputCount; ++k) {
    // Odd rows give a pressure of 1.5 and even rows leave it empty, so both the given and the
    // default pressure meet five inputs each. For k = 2 the line begins `30,,,,8`: t, an empty p,
    // two empty inputs, then the 8 of the third input.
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

// Good and bad rows alternate, starting with a good one, so a refusal that shifted, swallowed or
// stopped the following row would show. With 13 cases there are 27 data rows: good row k is record
// 1 + 2k and bad row k is record 2 + 2k.
TEST(BatchCsv, ABadRowIsReportedInItsPlace) {
  const struct {
    const char* row;
    const char* error;
  } cases[] = {
      {"abc,,50,,", "t: \"abc\" is not a number; give a dry-bulb temperature in °C above -273.15"},
      {"-300,,50,,", "t: -300 is not above -273.15"},
      {"20,0,50,,", "p: 0 is not above 0"},
      {"20,,inf,,", "rh: \"inf\" is not a finite number"},
      {"+-20,,50,,", "t: \"+-20\" is not a number"},  // as the calculator reads it
      {"20,,1e-400,,", "rh: \"1e-400\" underflows"},
      {"20,,-1,,", "rh: -1 is below 0; give a relative humidity in % from 0 up"},
      {"20,,50,10,", "t, rh, dew given; give t with one humidity input, or two humidity inputs "
                     "without t: rh, dew"},
      {"20,,50,,krypton", "unknown carrier \"krypton\"; accepted: air (1)"},
      {"20,,50,,hydrogen", "hydrogen carries water only"},
      {"20,,50,,,extra", "6 fields where the header has 5"},
      {"20,,50,", "4 fields where the header has 5; give every field"},
      {"20", "1 field where the header has 5"},
  };
  std::string input = "t,p,rh,dew,gas\n20,,50,,\n";
  for (const auto& c : cases) input += std::string(c.row) + "\n20,,50,,\n";
  BatchOptions options;
  options.vapour = "acetone";  // hydrogen carries water only
  options.gas = "nitrogen";
  Result r = RunOn(input, options);
  // A single refused row is enough for status 2, though the good rows are still answered in full.
  // Callers of the command can therefore use the output and must look at the error column to see
  // which rows to leave out.
  EXPECT_EQ(r.status, 2);
  // Each bad row is reported in the output; stderr counts them.
  EXPECT_EQ(r.err, fmt::format("humidgas: {} of {} rows refused, each with its reason in error\n",
                               std::size(cases), 2 * std::size(cases) + 1));
  const auto rows = Records(r.out);
  ASSERT_EQ(rows.size(), 2 + 2 * std::size(cases));
  const Gas gas("nitrogen", "acetone");
  for (std::size_t k = 0; k <= std::size(cases); ++k)
    ExpectStateOf(rows[1 + 2 * k], 5, gas, {20, kStandardPressure, Input::kRh, 50},
                  "good row " + std::to_string(k));
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const auto& row = rows[2 + 2 * k];
    ASSERT_EQ(row.size(), 5 + kStateColumns) << cases[k].row;
    // From the first column after the five of the input up to the one before error, everything
    // must be empty, notes included. A refused row carries its reason in one place and no
    // half-computed numbers.
    for (std::size_t j = 5; j + 1 < row.size(); ++j) EXPECT_EQ(row[j], "") << cases[k].row;
    EXPECT_NE(row.back().find(cases[k].error), std::string::npos)
        << cases[k].row << " -> " << row.back();
  }
  // A short row is filled out to the header's columns in the output, so
  // that it stays a table, but not answered: a missing p would otherwise be
  // the default pressure.
  r = RunOn("t,rh,p,note\n20,50\n");
  // The two missing fields are written as empty ones. `20,50` becomes `20,50,,` for the four
  // columns of the header, and the comma before the first quantity makes the eight characters
  // `20,50,,,` compared below.
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_EQ(Records(r.out)[1].size(), 4 + kStateColumns);
  const std::string row = r.out.substr(r.out.find('\n') + 1);
  EXPECT_EQ(row.substr(0, 8), "20,50,,,");
  EXPECT_NE(row.find("2 fields where the header has 4"), std::string::npos) << row;
}

// The single-threaded run is the reference, and the other runs must equal it byte for byte. That
// covers the order of rows as well as their numbers, so work finished out of order by several
// threads must still be written in input order.
TEST(BatchCsv, TheSameOutputWhateverTheThreadsAndBlocks) {
  std::ostringstream text;
  text << "t,rh,dew,vapour\n";
  const char* vapours[] = {"", "acetone", "methanol", "", "heptane"};
  for (int i = 0; i < 6000; ++i) {
    // t repeats after 1000 rows and stays between -20 and 79.9. Every seventh row gives a dew
    // point in place of rh, at least 5 degrees below t: for i = 3, t is -8.9 and the dew point
    // -8.9 - 5 - 3 = -16.9.
    const double t = -20 + (i * 37 % 1000) * 0.1;
    if (i % 7 == 3)
      text << t << ",," << t - 5 - i % 11 << "," << vapours[i % 5] << "\n";
    else
      text << t << "," << 5 + i % 90 << ",," << vapours[i % 5] << "\n";
  }
  // One refused row at the very end brings error text into the comparison and makes the expected
  // status 2 in all runs.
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
      // The small setting, 100 rows and 3000 bytes, is far below the 6001 rows of the input, while
      // the large one is far above them. Together with 2 and 7 threads this covers many small
      // pieces of work as well as hardly any.
      options.block_bytes = block_rows == 100 ? 3000 : std::size_t{1} << 21;
      const Result r = RunOn(input, options);
      EXPECT_EQ(r.status, 2);
      // EXPECT_TRUE on == keeps a failure short; EXPECT_EQ would print both outputs, thousands of
      // rows each.
      EXPECT_TRUE(r.out == one.out) << threads << " threads, blocks of " << block_rows << " rows";
    }
  }
}

TEST(BatchJsonl, OneObjectALine) {
  const std::string input = "when,t,rh,gas\n\"9:00, Monday\",25,60,\n9:01,25,,\n9:02,30,40,argon\n";
  BatchOptions options;
  options.format = BatchFormat::kJsonl;
  const Result r = RunOn(input, options);
  EXPECT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::vector<nlohmann::json> objects;
  // Parsing each line by itself is part of the check: an object spread over two lines, or two
  // objects on one, would make parse throw.
  for (std::string line; std::getline(lines, line);) objects.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(objects.size(), 3u);
  const Gas air, argon("argon", "water");
  // Compares one object with the library's state for the same conditions. With the full set of
  // quantities a missing number is null and its reason stands beside it under the key with
  // `_reason` added; when columns are chosen the suffix is `_status` and the value a key, as
  // JsonLinesHoldTheQuantitiesAsked shows.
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
    // The notes of a state are a bit set, so its number of set bits is the number of entries the
    // array must have.
    EXPECT_EQ(j["notes"].size(), static_cast<std::size_t>(__builtin_popcount(s.notes.bits())));
  };
  // Rows are numbered from 1 and the header is not counted, so row 1 is the second line of the
  // input.
  EXPECT_EQ(objects[0]["row"], 1);
  EXPECT_EQ(objects[0]["columns"]["when"], "9:00, Monday");
  expect_state(objects[0], air, {25, kStandardPressure, Input::kRh, 60});
  EXPECT_EQ(objects[1]["row"], 2);
  EXPECT_EQ(objects[1]["columns"]["when"], "9:01");
  // A missing reading: answered, each quantity it leaves without a number
  // not given; what t alone fixes (the saturation pressure) as At gives it.
  EXPECT_TRUE(objects[1]["error"].is_null());
  EXPECT_EQ(objects[1]["not_given"], "rh");
  EXPECT_TRUE(objects[1]["inputs"]["rh_percent"].is_null());
  // Passing NaN as the humidity asks the library for the state with that reading missing. What
  // still has a number there depends on t and the pressure alone, and batch must write the same
  // numbers; all other quantities must be null with the not-given reason.
  const State without = air.At(Conditions{25, kStandardPressure, Input::kRh,
                                          std::numeric_limits<double>::quiet_NaN()});
  for (int q = 0; q < kQuantityCount; ++q) {
    const std::string key = Info(static_cast<Quantity>(q)).key;
    if (without.values[q].ok()) {
      EXPECT_EQ(Bits(objects[1]["state"][key].get<double>()), Bits(without.values[q].value)) << key;
      continue;
    }
    EXPECT_TRUE(objects[1]["state"][key].is_null()) << key;
    EXPECT_EQ(objects[1]["state"][key + "_reason"], ReasonText(Status::kNotGiven)) << key;
  }
  EXPECT_TRUE(objects[1]["state"]["relative_humidity_percent"].is_null());
  expect_state(objects[2], argon, {30, kStandardPressure, Input::kRh, 40});
}

// Faults of the input as a whole, unlike faults of a row, must leave the output empty, without
// even a header, and give a single message. A script reading the output can then tell a refused
// file from a table with refused rows.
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
    // rfind with position 0 can match only at the start, so it serves as a test for a prefix. The
    // last check of the loop finds the first line end at the last character, which holds only when
    // the message is one line.
    EXPECT_EQ(r.err.rfind("humidgas: ", 0), 0u) << c.what;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.what << ": one line";
  }
  BatchOptions options;
  options.gas = "krypton";
  const Result r = RunOn("t,rh\n20,50\n", options);
  // The default gas is refused with the options' names in the message. In a row the same word
  // would be reported in that row's error column.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--gas/--vapour: unknown carrier \"krypton\""), std::string::npos) << r.err;

  // A header alone is a file of no rows, all answered.
  EXPECT_EQ(RunOn("t,rh").status, 0);
}

TEST(BatchOutput, OutputThatCannotBeWrittenExitsWithOne) {
  std::string input = "t,rh\n";
  for (int i = 0; i < 1000; ++i) input += "20,50\n";
  std::istringstream in(input);
  // A stream without a buffer has its bad bit set from the start, so no system call is made and
  // there is no system reason to report. The message must then end without one.
  std::ostream out(nullptr);  // every write fails
  std::ostringstream err;
  EXPECT_EQ(RunBatch(BatchOptions{}, in, out, err), 1);
  EXPECT_EQ(err.str(), "humidgas: cannot write the output\n");
  // Where the system says why, the message does.
  std::istringstream again(input);
  // /dev/full can be opened, but writing to it fails with ENOSPC. A stream buffer may hold output
  // back, so the error can appear as late as a flush, and RunBatch must still notice it and return
  // 1.
  std::ofstream full("/dev/full");
  std::ostringstream err2;
  EXPECT_EQ(RunBatch(BatchOptions{}, again, full, err2), 1);
  EXPECT_EQ(err2.str(), "humidgas: cannot write the output: No space left on device\n");
}

// The state's columns named, as the options give them.
std::vector<BatchColumn> Columns(std::initializer_list<Quantity> quantities,
                                 std::initializer_list<VapourQuantity> vapour = {}) {
  // The flag in each entry tells which enum the index belongs to: false for a Quantity, true for a
  // VapourQuantity. Without it, equal indices from the two enums could not be told apart.
  // Quantities come first, then the vapour's, and the tests expect the output columns in that
  // order.
  std::vector<BatchColumn> out;
  for (Quantity q : quantities) out.push_back({false, static_cast<int>(q)});
  for (VapourQuantity v : vapour) out.push_back({true, static_cast<int>(v)});
  return out;
}

// Rows of every input kind and several gases, at the edges too (dry, above
// saturation, below the wet-bulb search, ranges left).
std::string VariedRows() {
  // Other tests rely on this layout: humidity inputs at indices 2 to 5, gas at 6, vapour at 7.
  // Each of the 15 rows gives t and exactly one humidity input, so none is refused and a run over
  // them ends with status 0; a row added here has to keep to that.
  std::string input = "t,p,rh,dew,wet_bulb,vol,gas,vapour\n";
  const char* rows[] = {
      "20,,50,,,,,",          "-40,,10,,,,,",           "20,,150,,,,,",
      "20,,0,,,,,",           "25,12,40,,,,,",          "30,,,12,,,nitrogen,acetone",
      "20,,,-150,,,nitrogen,toluene", "30,,,,20,,,",    "20,,,,,0.7,,acetone",
      "20,,,,,0.1,argon,acetone",     "-45,,,,-50,,,",  "130,0.5,90,,,,,",
      "40,,60,,,,,pentane",   "15,,30,,,,air,decalin",  "20,,70,,,,methane,",
  };
  for (const char* row : rows) input += std::string(row) + "\n";
  return input;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> out;
  // An empty notes cell means no notes, so it must give an empty list and not a list with one
  // empty string. Separators at the end or side by side do give empty items, so `0,50,` split at
  // the comma has three.
  if (text.empty()) return out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    out.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

// Two states are taken for each row. The numbers must equal those of the full state, so leaving
// quantities out may not change the ones that stay; the notes must equal those of the state
// computed for the wanted quantities alone.
TEST(BatchColumns, WritesAndComputesOnlyTheColumnsAsked) {
  BatchOptions options;
  options.columns = Columns({Quantity::kDewPoint, Quantity::kAbsoluteHumidity, Quantity::kLelPercent},
                            {VapourQuantity::kBoilingPoint});
  const QuantitySet wanted = {Quantity::kDewPoint, Quantity::kAbsoluteHumidity,
                              Quantity::kLelPercent};
  const std::string input = VariedRows();
  const Result r = RunOn(input, options);
  EXPECT_EQ(r.status, 0) << r.err << r.out;
  const auto rows = Records(r.out);
  const auto inputs = Records(input);
  ASSERT_EQ(rows.size(), inputs.size());
  EXPECT_EQ(rows[0], (std::vector<std::string>{"t", "p", "rh", "dew", "wet_bulb", "vol", "gas",
                                               "vapour", "dew_point_C", "absolute_humidity_g_per_kg",
                                               "lel_percent", "vapour_boiling_point_C", "notes",
                                               "error"}));
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const auto& row = rows[i];
    ASSERT_EQ(row.size(), 14u);
    const auto& in = inputs[i];
    // Steps to the one humidity column that has a value. The loop has no bound of its own and ends
    // because the rows of VariedRows each fill one of the columns 2 to 5. The header name at that
    // index then says which input it is.
    int given = 2;
    while (in[given].empty()) ++given;
    const Input input_kind = *FindInput(rows[0][given]);
    const Gas gas(in[6].empty() ? "air" : in[6], in[7].empty() ? "water" : in[7]);
    const Conditions c{std::stod(in[0]), in[1].empty() ? kStandardPressure : std::stod(in[1]),
                       input_kind, std::stod(in[given])};
    const State full = gas.At(c), some = gas.At(c, wanted);
    const std::string where = "row " + std::to_string(i);
    std::vector<std::string> expected_notes;
    const Quantity asked[] = {Quantity::kDewPoint, Quantity::kAbsoluteHumidity,
                              Quantity::kLelPercent};
    for (std::size_t k = 0; k < 3; ++k) {
      // The asked quantities stand at 8, 9 and 10, in the order they were given. A missing number
      // leaves its cell empty and adds an entry such as `lel_percent:not_flammable`, quantity key
      // and status key joined by a colon.
      const Value& v = full[asked[k]];
      if (v.ok()) {
        double read = 0;
        std::from_chars(row[8 + k].data(), row[8 + k].data() + row[8 + k].size(), read);
        EXPECT_EQ(Bits(read), Bits(v.value)) << where << " " << Info(asked[k]).key;
      } else {
        EXPECT_EQ(row[8 + k], "") << where;
        expected_notes.push_back(std::string(Info(asked[k]).key) + ":" + StatusKey(v.status));
      }
    }
    // The boiling point belongs to the vapour and not to a state, so it is read from the gas
    // itself. It is at index 11, after the three quantities; notes follow at 12 and error at 13.
    const Value& boiling = gas[VapourQuantity::kBoilingPoint];
    double read = 0;
    std::from_chars(row[11].data(), row[11].data() + row[11].size(), read);
    EXPECT_EQ(Bits(read), Bits(boiling.value)) << where;
    // Keys: the reasons of the missing numbers, then the notes of the
    // state of those quantities.
    for (int n = 0; n < kNoteCount; ++n)
      if (some.notes.Contains(static_cast<Note>(n)))
        expected_notes.push_back(NoteKey(static_cast<Note>(n)));
    // Compared as a list, so the order counts too: first the reasons in column order, then the
    // notes in the order of the Note enum.
    EXPECT_EQ(Split(row[12], ';'), expected_notes) << where << ": " << row[12];
    EXPECT_EQ(row[13], "") << where;
  }
  // Notes of the quantities left out stay out: no wet-bulb note at -40 °C.
  // The dew point of -60 °C lies outside where water's curve was checked.
  EXPECT_EQ(rows[2][12],
            "lel_percent:not_flammable;supercooled_water;saturation_pressure_unchecked");
}

TEST(BatchColumns, NotesAsTextKeysOrNone) {
  const std::string input = "t,rh\n-40,10\n20,150\n";
  BatchOptions options;
  options.columns = Columns({Quantity::kWetBulb, Quantity::kRelativeHumidity});
  options.notes = BatchNotes::kText;
  auto rows = Records(RunOn(input, options).out);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"t", "rh", "wet_bulb_temperature_C",
                                               "relative_humidity_percent", "notes", "error"}));
  // As text, an entry is the quantity's key, a colon with a space, and the sentence for the
  // status, where the key form has the bare status key after the colon.
  EXPECT_NE(rows[1][4].find(std::string("wet_bulb_temperature_C: ") +
                            ReasonText(Status::kWetBulbBelowSearch)),
            std::string::npos)
      << rows[1][4];
  EXPECT_NE(rows[1][4].find(NoteText(Note::kSupercooledWater)), std::string::npos);
  EXPECT_NE(rows[2][4].find("150"), std::string::npos) << "its own numbers: " << rows[2][4];

  options.notes = BatchNotes::kNone;
  rows = Records(RunOn(input, options).out);
  // Without notes the column itself is gone, not just empty, so error moves up to index 4. Code
  // that finds error by a fixed index would break; the last cell is error in either case.
  EXPECT_EQ(rows[0], (std::vector<std::string>{"t", "rh", "wet_bulb_temperature_C",
                                               "relative_humidity_percent", "error"}));
  EXPECT_EQ(rows[1].size(), 5u);
  EXPECT_EQ(rows[1][2], "");

  // The full output keeps its sentences, or takes keys when asked.
  options = {};
  // Resetting the options clears the chosen columns too, which brings back the full output. The
  // default for notes depends on that: sentences in the full output as here, keys when columns are
  // chosen, as WritesAndComputesOnlyTheColumnsAsked expects.
  rows = Records(RunOn(input, options).out);
  EXPECT_NE(rows[1].end()[-2].find(NoteText(Note::kSupercooledWater)), std::string::npos);
  options.notes = BatchNotes::kKeys;
  rows = Records(RunOn(input, options).out);
  EXPECT_EQ(rows[0].size(), 2 + kStateColumns);
  const auto keys = Split(rows[1].end()[-2], ';');
  EXPECT_NE(std::find(keys.begin(), keys.end(), "wet_bulb_temperature_C:wet_bulb_below_search"),
            keys.end());
  EXPECT_NE(std::find(keys.begin(), keys.end(), "lower_explosive_limit_vol_percent:not_flammable"),
            keys.end());
  EXPECT_NE(std::find(keys.begin(), keys.end(), "supercooled_water"), keys.end());
}

TEST(BatchColumns, JsonLinesHoldTheQuantitiesAsked) {
  BatchOptions options;
  options.format = BatchFormat::kJsonl;
  options.columns = Columns({Quantity::kDewPoint, Quantity::kWetBulb});
  const Result r = RunOn("t,rh\n-40,10\n", options);
  const nlohmann::json j = nlohmann::json::parse(r.out);
  const State s = Gas().At(Conditions{-40, kStandardPressure, Input::kRh, 10});
  // Three members for two quantities: the dew point, the wet bulb as null, and the wet bulb's
  // status. A quantity that was not asked for must not appear, not even as null.
  EXPECT_EQ(j["state"].size(), 3u) << j["state"].dump();
  EXPECT_EQ(Bits(j["state"]["dew_point_C"].get<double>()), Bits(s[Quantity::kDewPoint].value));
  EXPECT_TRUE(j["state"]["wet_bulb_temperature_C"].is_null());
  EXPECT_EQ(j["state"]["wet_bulb_temperature_C_status"], "wet_bulb_below_search");
  EXPECT_EQ(j["notes"], nlohmann::json::parse(R"(["supercooled_water","wet_bulb_below_search",
                                                   "saturation_pressure_unchecked"])"));
}

TEST(BatchLegend, NamesEveryKeyARowMayCarry) {
  const auto legend = Records(BatchLegend());
  ASSERT_GT(legend.size(), 1u);
  EXPECT_EQ(legend[0], (std::vector<std::string>{"key", "kind", "text"}));
  std::set<std::string> keys;
  for (std::size_t i = 1; i < legend.size(); ++i) {
    ASSERT_EQ(legend[i].size(), 3u);
    // insert reports false for a pair already present, so this finds duplicates. Key and kind are
    // joined because one key may be both: `wet_bulb_below_search` occurs as a status and as a
    // note.
    EXPECT_TRUE(keys.insert(legend[i][0] + "/" + legend[i][1]).second) << legend[i][0];
    EXPECT_FALSE(legend[i][2].empty());
  }
  // Two statuses have no entry in the legend. A new status or note raises the expected count, so
  // the test fails until the legend names it.
  EXPECT_EQ(keys.size(), static_cast<std::size_t>(kStatusCount - 2 + kNoteCount));
  // Every key of a varied run is there, with its kind.
  BatchOptions options;
  options.notes = BatchNotes::kKeys;
  const auto rows = Records(RunOn(VariedRows(), options).out);
  for (std::size_t i = 1; i < rows.size(); ++i)
    for (const std::string& item : Split(rows[i].end()[-2], ';')) {
      const std::size_t colon = item.find(':');
      // An entry with a colon names a status, one without names a note.
      // `lel_percent:not_flammable` becomes `not_flammable/status` and `supercooled_water` becomes
      // `supercooled_water/note`, the form of the pairs collected above.
      const std::string key =
          colon == std::string::npos ? item + "/note" : item.substr(colon + 1) + "/status";
      EXPECT_EQ(keys.count(key), 1u) << item;
    }
  std::ostringstream out, err;
  std::istringstream in;
  // The input stream is empty, which would be refused as input, so status 0 also shows that the
  // legend is written without reading rows.
  EXPECT_EQ(BatchCommand({"--legend"}, in, out, err), 0);
  EXPECT_EQ(out.str(), BatchLegend());
}

// A stray opening quote takes only its own line: every row after it is
// answered in its place, one output row for each input row.
TEST(BatchInput, AStrayQuoteTakesOnlyItsLine) {
  BatchOptions options;
  options.columns = Columns({Quantity::kRelativeHumidity});
  // Ten rows end before the quote could close. With 200000 rows of at least 6 bytes each, the text
  // after the quote is over 1200000 bytes, past the limit of 1048576, so the reader gives up on
  // the quote before the end of the input.
  for (const int rows_after : {10, 200000}) {  // before the end; past the record limit
    std::string input = "t,rh,tag\n20,\"50,a\n";
    for (int i = 0; i < rows_after; ++i) input += std::to_string(i % 50) + "," + std::to_string(i % 97) + ",b\n";
    const Result r = RunOn(input, options);
    EXPECT_EQ(r.status, 2);
    const auto rows = Records(r.out);
    ASSERT_EQ(rows.size(), 2u + rows_after) << rows_after;
    const std::string& error = rows[1].back();
    // In `20,"50,a` the quote is the fourth byte and opens the second field, so both counts in the
    // message start at 1.
    EXPECT_NE(error.find("a quote opens field 2 (byte 4 of the row) and is not closed"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find(rows_after > 1000 ? "within 1048576 bytes" : "before the end of the input"),
              std::string::npos)
        << error;
    EXPECT_EQ(rows[1][0], "20");
    // Checks a sample, every 997th row, to keep the long case quick; the record count above
    // already covers all rows. The rh given is i % 97, and the relative humidity computed from it
    // must come back in column 3 with the same text, which shows that a row was answered from its
    // own reading.
    for (int i = 0; i < rows_after; i += 997) {
      ASSERT_EQ(rows[2 + i].size(), 6u);
      EXPECT_EQ(rows[2 + i][0], std::to_string(i % 50));
      EXPECT_EQ(rows[2 + i][3], std::to_string(i % 97)) << "answered in place";
      EXPECT_EQ(rows[2 + i].back(), "");
    }
    // JSON lines alike: a valid object for each row, numbered in order.
    BatchOptions jsonl = options;
    jsonl.format = BatchFormat::kJsonl;
    std::istringstream lines(RunOn(input, jsonl).out);
    int row = 0;
    for (std::string line; std::getline(lines, line);) {
      const nlohmann::json j = nlohmann::json::parse(line);
      // An ASSERT, because once a number is off, the rest of up to 200001 lines would fail as
      // well.
      ASSERT_EQ(j["row"], ++row);
      EXPECT_EQ(j["error"].is_null(), row != 1) << line;
    }
    EXPECT_EQ(row, 1 + rows_after);
  }
}

// Column names: no header names a column twice, and batch reads back its own
// output and the input columns of table --format csv.
TEST(BatchInput, ColumnsNamedLikeTheOutputsAreRenamedAndReadBack) {
  // The input's `notes` clashes with an output column and would become `input_notes`, but the
  // input has a column of that name, so the prefix is added twice. `input_notes` itself clashes
  // with nothing and stays as it is.
  const Result r = RunOn("t,rh,notes,error,dew_point_C,input_notes\n20,50,my note,none,x,y\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const auto rows = Records(r.out);
  ASSERT_EQ(rows.size(), 2u);
  const std::set<std::string> names(rows[0].begin(), rows[0].end());
  EXPECT_EQ(names.size(), rows[0].size()) << r.out.substr(0, r.out.find('\n'));
  EXPECT_EQ(std::vector<std::string>(rows[0].begin(), rows[0].begin() + 6),
            (std::vector<std::string>{"t", "rh", "input_input_notes", "input_error",
                                      "input_dew_point_C", "input_notes"}));
  EXPECT_EQ(std::vector<std::string>(rows[1].begin(), rows[1].begin() + 6),
            (std::vector<std::string>{"20", "50", "my note", "none", "x", "y"}));

  // Batch's own output, fed back: the same states.
  BatchOptions options;
  options.columns = Columns({Quantity::kDewPoint});
  // The second run sees the first run's dew_point_C, notes and error as extra input columns. It
  // must rename them, pass them through, and add its own three at the end, which is why the dew
  // point is third from the end in both tables.
  const std::string first = RunOn(VariedRows(), options).out;
  const Result again = RunOn(first, options);
  const auto a = Records(first), b = Records(again.out);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(std::vector<std::string>(b[i].begin(), b[i].begin() + 8),
              std::vector<std::string>(a[i].begin(), a[i].begin() + 8));
    EXPECT_EQ(b[i].end()[-3], a[i].end()[-3]) << i;  // the dew point
  }
  EXPECT_EQ(b[0][8], "input_dew_point_C");

  // The keys of the inputs, as table --format csv names them.
  const Result table = RunOn(
      "gas,vapour,t_C,p_bar,rh_percent,dew_point_C\nair,water,20,1.01325,50,9.3\n"
      "nitrogen,acetone,30,2,40,\n", options);
  EXPECT_EQ(table.status, 0) << table.err;
  const auto t = Records(table.out);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0][5], "input_dew_point_C");
  double read = 0;
  std::from_chars(t[2][6].data(), t[2][6].data() + t[2][6].size(), read);
  EXPECT_EQ(Bits(read),
            Bits(Gas("nitrogen", "acetone").At(30, Input::kRh, 40, 2)[Quantity::kDewPoint].value));
  // The key of each input must be accepted as a column name as well as its short name. The value 1
  // is chosen because it can be answered at 20 °C whichever input it is given for.
  for (int i = 0; i < kInputCount; ++i) {
    const InputInfo& in = Info(static_cast<Input>(i));
    const Result one = RunOn(std::string("t_C,") + in.key + "\n20,1\n", options);
    EXPECT_EQ(one.status, 0) << in.key << ": " << one.err << one.out;
  }
  EXPECT_NE(RunOn("t,t_C,rh\n20,20,50\n").err.find("names column t twice"), std::string::npos);
}

// A stream buffer writing to a file descriptor, flushed on request.
class FdOut : public std::streambuf {
 public:
  explicit FdOut(int fd) : fd_(fd) {}

 protected:
  // No put area is set, so single characters arrive here and are passed on to xsputn. An eof
  // argument means there is no character to add, and not_eof then returns a value that the stream
  // takes as success.
  int_type overflow(int_type c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    const char ch = static_cast<char>(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    return n;
  }
  int sync() override {
    // write may take fewer bytes than it was given, so the loop goes on from where it stopped.
    // Returning -1 makes the flush fail on the stream; the pending text is then kept.
    std::size_t done = 0;
    while (done < pending_.size()) {
      const ssize_t put = ::write(fd_, pending_.data() + done, pending_.size() - done);
      if (put <= 0) return -1;
      done += static_cast<std::size_t>(put);
    }
    pending_.clear();
    return 0;
  }

 private:
  int fd_;
  std::string pending_;  // written only on a flush, so that an early answer is a flushed one
};

// Rows that come slowly through a pipe are answered before the input ends.
TEST(BatchStreaming, AnswersEachRowBeforeTheInputEnds) {
  // Two pipes stand in for a slow producer and a waiting consumer. RunBatch works in its own
  // thread, while the test thread writes rows to one pipe and waits for answers on the other
  // before it sends more.
  int in_pipe[2], out_pipe[2];
  ASSERT_EQ(pipe(in_pipe), 0);
  ASSERT_EQ(pipe(out_pipe), 0);
  FdStreamBuf in_buffer(in_pipe[0]);
  std::istream in(&in_buffer);
  FdOut out_buffer(out_pipe[1]);
  std::ostream out(&out_buffer);
  std::ostringstream err;
  int status = -1;
  BatchOptions options;
  options.columns = Columns({Quantity::kDewPoint});
  std::thread run([&] {
    status = RunBatch(options, in, out, err);
    // Closing the writing end after the run gives the reader an end of output. Without it the loop
    // that drains the pipe at the end of the test would wait for ever.
    close(out_pipe[1]);
  });
  // Lines of output read within `seconds`.
  std::string got;
  // True once `got` holds that many line ends in total, so the counts passed in include the header
  // and the rows already read. poll waits only for the time left, so a run that answers late gives
  // false and a failed test instead of a hang; a closed pipe gives false as well.
  const auto lines_within = [&](std::size_t lines, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (static_cast<std::size_t>(std::count(got.begin(), got.end(), '\n')) < lines) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      pollfd p{out_pipe[0], POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      char buf[4096];
      const ssize_t n = read(out_pipe[0], buf, sizeof buf);
      if (n <= 0) return false;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  };
  const auto send = [&](const std::string& text) {
    ASSERT_EQ(write(in_pipe[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  };
  send("t,rh\n20,50\n");
  EXPECT_TRUE(lines_within(2, 10)) << "the first row not answered while the input stays open";
  // The half row `30,` must neither be answered as a row with a missing rh nor hold back the whole
  // row before it. Three lines are the header and two rows; the rest of the half row, sent later,
  // must complete it to `30,60`.
  send("25,40\n30,");  // a row and half of the next
  EXPECT_TRUE(lines_within(3, 10)) << got;
  send("60\n");
  EXPECT_TRUE(lines_within(4, 10)) << got;
  // Closing the writing end is what ends the input, so it has to come before join; in the other
  // order the run would wait for rows and join would not return. `status` is written by the thread
  // and is read only after join.
  close(in_pipe[1]);
  run.join();
  lines_within(4, 1);
  char rest[64];
  while (read(out_pipe[0], rest, sizeof rest) > 0) {
  }
  close(in_pipe[0]);
  close(out_pipe[0]);
  EXPECT_EQ(status, 0) << err.str();
  const auto rows = Records(got);
  ASSERT_EQ(rows.size(), 4u) << got;
  EXPECT_EQ(rows[3][0], "30");
  EXPECT_EQ(rows[3][1], "60");
}

TEST(BatchArguments, ParsesTheCommandLine) {
  bool help = false;
  // Covers both ways to give a value, `--gas nitrogen` and `--vapour=acetone`, a format name in
  // capitals, and a file name placed before the options.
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
  EXPECT_TRUE(o.columns.empty());
  EXPECT_EQ(o.notes, BatchNotes::kDefault);
  // Keys may have spaces around them and any case, and a vapour quantity is given in the same
  // list; its entry has the vapour flag set, with the index counted in its own enum.
  o = ParseBatchArguments({"--columns", " Dew_Point_C, vapour_boiling_point_C", "--notes=NONE",
                           "--legend"},
                          help);
  ASSERT_EQ(o.columns.size(), 2u);
  EXPECT_FALSE(o.columns[0].vapour);
  EXPECT_EQ(o.columns[0].index, static_cast<int>(Quantity::kDewPoint));
  EXPECT_TRUE(o.columns[1].vapour);
  EXPECT_EQ(o.columns[1].index, static_cast<int>(VapourQuantity::kBoilingPoint));
  EXPECT_EQ(o.notes, BatchNotes::kNone);
  EXPECT_TRUE(o.legend);
  // The rows without a p at an altitude, as the calculator's --altitude.
  EXPECT_EQ(o.default_p, kStandardPressure);
  o = ParseBatchArguments({"--altitude", "1500"}, help);
  // The altitude is turned into a default pressure while parsing, so the run itself knows only
  // default_p. Rows that give their own p are not concerned.
  EXPECT_EQ(o.default_p, *humidgas::PressureAtAltitude(1500));
  // 0 threads: every core, as the library's and Python's 0.
  EXPECT_EQ(ParseBatchArguments({"--threads", "0"}, help).threads, 0);

  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--threads", "1025"}, "--threads: \"1025\" is not a number of threads; give a whole number "
                              "from 1 to 1024, or 0 for every core"},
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
      {{"--columns", "dew_point"}, "--columns: unknown key \"dew_point\"; give keys separated by "
                                   "commas, of: saturation_pressure_kPa"},
      {{"--columns", "dew_point_C,,x"}, "--columns: an empty key"},
      {{"--altitude", "20km"}, "--altitude: \"20km\" is no altitude of the standard atmosphere; "
                               "give one in m from -500 to 11000"},
      {{"--altitude", "12000"}, "--altitude: \"12000\" is no altitude"},
      {{"--columns=dew_point_C,DEW_POINT_C"}, "--columns: \"DEW_POINT_C\" is named twice"},
      {{"--notes", "all"}, "--notes: unknown choice \"all\"; give keys, text or none"},
  };
  // Each command line has to throw InputError. The expected text is searched for within the
  // message, so a case may give just the part that matters, and ADD_FAILURE reports a command line
  // that was accepted by mistake.
  for (const auto& c : cases) {
    try {
      ParseBatchArguments(c.args, help);
      ADD_FAILURE() << c.args[0] << ": accepted";
    } catch (const render::InputError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}

TEST(BatchCommand, ReadsAFileOrSaysWhyNot) {
  std::istringstream in("t,rh\n20,50\n");
  std::ostringstream out, err;
  // This run reads `in` to its end. The runs below name a path and must fail on that path without
  // needing the stream, which has nothing left to give.
  EXPECT_EQ(BatchCommand({}, in, out, err), 0) << err.str();
  EXPECT_EQ(Records(out.str()).size(), 2u);

  // Input that cannot be read is status 1, as the help says.
  std::ostringstream out2, err2;
  EXPECT_EQ(BatchCommand({"/nonexistent/plant.csv"}, in, out2, err2), 1);
  EXPECT_EQ(out2.str(), "");
  EXPECT_NE(err2.str().find("cannot open \"/nonexistent/plant.csv\": No such file"), std::string::npos)
      << err2.str();
  std::ostringstream out4, err4;
  // A directory can be opened but not read, so this fails at the first read and not at the
  // opening. Hence the other message, `cannot read the input`, with the system's reason after it.
  EXPECT_EQ(BatchCommand({"/"}, in, out4, err4), 1);
  EXPECT_EQ(err4.str(), "humidgas: cannot read the input: Is a directory\n");
  EXPECT_NE(BatchHelp().find("1 the input could not be read"), std::string::npos);

  std::ostringstream help, err3;
  EXPECT_EQ(BatchCommand({"--help"}, in, help, err3), 0);
  EXPECT_NE(help.str().find("Usage: humidgas batch"), std::string::npos);
}


// The columns a run without t adds before the state's.
constexpr std::size_t kSolveColumns = 4;  // t_C, met, missed_relative, t_tolerance_K

double Read(const std::string& cell) {
  // Starting from NaN marks a cell without a number: from_chars leaves v alone when nothing can be
  // read. An empty cell thus cannot pass for 0, and EXPECT_NEAR on it fails.
  double v = std::numeric_limits<double>::quiet_NaN();
  std::from_chars(cell.data(), cell.data() + cell.size(), v);
  return v;
}

// Rows from (t, rh) give their enthalpy and wet bulb; fed back as (h, rh)
// and (wet_bulb, rh) without t they give t back within the tolerance they
// state, and each row is Solve's state: Gas::At at the t found and the
// input met, to the last bit.
TEST(BatchSolve, RoundTripFromTwoHumidityInputsIsSolvesState) {
  // A fixed seed gives the same engine sequence in each run, so a failing row can be met again.
  std::mt19937_64 rng(20261225);
  std::uniform_real_distribution<double> t_of(-5, 60), rh_of(5, 95), p_of(0.8, 2.5);
  const char* gases[][2] = {{"air", "water"}, {"nitrogen", "acetone"}, {"argon", "water"},
                            {"nitrogen", "toluene"}, {"air", "ethanol"}};
  std::string input = "tag,t,p,rh,gas,vapour\n";
  for (int k = 0; k < 40; ++k)
    input += fmt::format("{},{},{},{},{},{}\n", k, t_of(rng), p_of(rng), rh_of(rng),
                         gases[k % 5][0], gases[k % 5][1]);
  BatchOptions options;
  options.columns = Columns({Quantity::kEnthalpy, Quantity::kWetBulb});
  const Result forward = RunOn(input, options);
  ASSERT_EQ(forward.status, 0) << forward.err << forward.out;
  const auto given = Records(input);
  const auto rows = Records(forward.out);
  ASSERT_EQ(rows.size(), given.size());
  for (const char* second : {"h", "wet_bulb"}) {
    // The forward table is tag, t, p, rh, gas, vapour, then enthalpy at 6 and wet bulb at 7. The
    // table sent back drops t and puts the chosen one of those two in front of rh, which makes six
    // input columns again.
    const int column = std::string(second) == "h" ? 6 : 7;
    std::string back = fmt::format("tag,p,{},rh,gas,vapour\n", second);
    for (std::size_t i = 1; i < rows.size(); ++i)
      back += fmt::format("{},{},{},{},{},{}\n", rows[i][0], rows[i][2], rows[i][column],
                          rows[i][3], rows[i][4], rows[i][5]);
    BatchOptions all;
    all.threads = 3;
    const Result r = RunOn(back, all);
    const auto solved = Records(r.out);
    ASSERT_EQ(solved.size(), rows.size()) << "one row out per row in";
    EXPECT_EQ(std::vector<std::string>(solved[0].begin() + 6, solved[0].begin() + 10),
              (std::vector<std::string>{"t_C", "met", "missed_relative", "t_tolerance_K"}));
    int answered = 0;
    for (std::size_t i = 1; i < solved.size(); ++i) {
      const std::vector<std::string>& row = solved[i];
      const std::string where = std::string(second) + " row " + row[0];
      EXPECT_EQ(row[0], given[i][0]) << "in order";
      const Gas gas(row[4], row[5]);
      const double p = Read(row[1]), vb = Read(row[2]), rh = Read(row[3]);
      const Input b = *FindInput(second);
      // Solve is called with the same texts read as numbers, so batch and library start from the
      // same doubles. Where the library refuses the pair, batch must give the same message and
      // leave all its own columns empty.
      try {
        const Solved s = Solve(gas, With(b, vb), With(Input::kRh, rh), p);
        ASSERT_EQ(row.back(), "") << where;
        EXPECT_EQ(Bits(Read(row[6])), Bits(s.state.conditions.t)) << where;
        EXPECT_EQ(row[7], Info(*s.met.input).name) << where;
        EXPECT_EQ(Bits(Read(row[8])), Bits(s.missed_relative)) << where;
        EXPECT_EQ(Bits(Read(row[9])), Bits(s.t_tolerance_K)) << where;
        std::vector<std::string> state = row;
        // Taking out the four columns of the search at 6 to 9 leaves the layout of a run with t,
        // so ExpectStateOf can be used as it is, with t replaced by the one that was found.
        state.erase(state.begin() + 6, state.begin() + 6 + kSolveColumns);
        ExpectStateOf(state, 6, gas,
                      {s.state.conditions.t, p, *s.met.input,
                       *s.met.input == b ? vb : rh},
                      where);
        EXPECT_EQ(row.end()[-2].rfind(s.text, 0), 0u) << where << ": the notes begin with how";
        // The humidity pair fixes t only to within the stated tolerance, so t is compared with
        // that margin plus 1e-9, while the checks against Solve above ask for equal bits.
        EXPECT_NEAR(Read(row[6]), Read(given[i][1]), s.t_tolerance_K + 1e-9) << where;
        ++answered;
      } catch (const SolveError& e) {
        EXPECT_EQ(row.back(), e.what()) << where;
        for (std::size_t k = 6; k + 1 < row.size(); ++k) EXPECT_EQ(row[k], "") << where;
      }
    }
    // Guards the catch branch: if the search refused far too many pairs, both sides would agree
    // and the test would pass without checking a state. More than 30 of the 40 rows have to be
    // answered.
    EXPECT_GT(answered, 30) << second;
  }
}

TEST(BatchSolve, RowsWithoutTRefusedInTheirPlace) {
  const struct {
    const char* row;
    const char* error;
  } cases[] = {
      {"50000,40,10", "h, rh, x given; give two humidity inputs of h, rh, x"},
      {"50000,200,", "rh = 200 %: without t give a relative humidity from 0 to 100 %"},
      {"abc,40,", "h: \"abc\" is not a number"},
      {",40,-1", "x: -1 is below 0"},
  };
  // After the first good row, each bad row is followed by another good one. Record 1 is the first
  // good row, bad row k is record 2 + 2k and the good row after it record 3 + 2k.
  std::string input = "h,rh,x\n50000,40,\n";
  for (const auto& c : cases) input += std::string(c.row) + "\n,50,8\n";
  const Result r = RunOn(input);
  EXPECT_EQ(r.status, 2);
  const auto rows = Records(r.out);
  ASSERT_EQ(rows.size(), 2 + 2 * std::size(cases));
  const Gas air;
  // Only t is compared, at index 3 after the three input columns; the round-trip test covers the
  // rest of a solved row. The good rows use two different pairs, h with rh and rh with x, so the
  // inputs of a search are chosen row by row.
  const auto expect_answer = [&](const std::vector<std::string>& row, Input a, double va, Input b,
                                 double vb) {
    const Solved s = Solve(air, With(a, va), With(b, vb));
    EXPECT_EQ(row.back(), "");
    EXPECT_EQ(Bits(Read(row[3])), Bits(s.state.conditions.t));
  };
  expect_answer(rows[1], Input::kH, 50000, Input::kRh, 40);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    EXPECT_NE(rows[2 + 2 * k].back().find(cases[k].error), std::string::npos)
        << cases[k].row << ": " << rows[2 + 2 * k].back();
    EXPECT_EQ(rows[2 + 2 * k].size(), rows[1].size()) << cases[k].row;
    expect_answer(rows[3 + 2 * k], Input::kRh, 50, Input::kX, 8);
  }

  // With a t column, a row with t and two humidity inputs is refused as the
  // calculator refuses them; without t it needs t.
  const Result with_t = RunOn("t,h,rh\n20,50000,40\n,50000,40\n");
  const auto t_rows = Records(with_t.out);
  ASSERT_EQ(t_rows.size(), 3u);
  EXPECT_EQ(t_rows[1].back(), "t, h, rh given; give t with one humidity input, or two humidity "
                              "inputs without t: h, rh");
  EXPECT_EQ(t_rows[2].back(), "h, rh given; give t with one humidity input, or two humidity "
                              "inputs without t: h, rh");
  EXPECT_EQ(t_rows[0].size(), 3 + kStateColumns) << "no columns of a search";
}

TEST(BatchSolve, JsonLinesCarryTheSolveAsItsRecordNamesIt) {
  BatchOptions options;
  options.format = BatchFormat::kJsonl;
  options.columns = Columns({Quantity::kEnthalpy});
  const Result r = RunOn("wet_bulb,rh\n18,40\n", options);
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  const Solved s = Solve(Gas(), With(Input::kWetBulb, 18), With(Input::kRh, 40));
  EXPECT_EQ(Bits(j["inputs"]["t_C"].get<double>()), Bits(s.state.conditions.t));
  EXPECT_EQ(j["inputs"]["rh_percent"], 40);
  const nlohmann::json& solve = j["solve"];
  EXPECT_EQ(solve["found"], "t");
  // `from` lists the inputs as rh, wet_bulb although the header and the call to Solve name the wet
  // bulb first. The two inputs then take different parts: the state meets rh exactly, and the wet
  // bulb is the other one, whose value in the state is written beside the value given.
  EXPECT_EQ(solve["from"], "rh, wet_bulb");
  EXPECT_EQ(solve["met"], "rh");
  EXPECT_EQ(solve["other"], "wet_bulb");
  EXPECT_EQ(solve[Info(Input::kWetBulb).key], 18);
  EXPECT_EQ(Bits(solve["other_in_state"].get<double>()), Bits(s.other_value.value));
  EXPECT_EQ(Bits(solve["missed_relative"].get<double>()), Bits(s.missed_relative));
  EXPECT_EQ(Bits(solve["t_tolerance_K"].get<double>()), Bits(s.t_tolerance_K));
  EXPECT_EQ(solve["text"], s.text);
  EXPECT_EQ(Bits(j["state"]["enthalpy_J_per_kg"].get<double>()),
            Bits(s.state[Quantity::kEnthalpy].value));
}

// Batch's output read back by batch: every input row passes through as it
// was written, and its state, notes and error are the first run's to the
// byte, in every mode, with t and without, again and again.
void ExpectReadsBack(const std::string& input, BatchOptions options, const std::string& mode) {
  // Three runs, each reading the output of the one before. One reading back would not show names
  // that clash only once the input already holds renamed columns, as the third run's does.
  const Result first = RunOn(input, options);
  const Result second = RunOn(first.out, options);
  const Result third = RunOn(second.out, options);
  EXPECT_EQ(second.status, first.status) << mode << ": " << second.err;
  EXPECT_EQ(third.status, first.status) << mode << ": " << third.err;
  const auto a = Records(first.out), b = Records(second.out), c = Records(third.out);
  ASSERT_EQ(b.size(), a.size()) << mode;
  ASSERT_EQ(c.size(), a.size()) << mode;
  ASSERT_GT(a.size(), 1u) << mode;
  // The number of columns a run adds depends on the mode, so it is taken from the growth between
  // two tables. For input `t,rh` with one chosen quantity, the first output has 2 + 3 = 5 columns,
  // the second 8 and the third 11, with `own` equal to 3.
  const std::size_t own = b[0].size() - a[0].size();  // the run's own columns
  ASSERT_GT(own, 0u) << mode;
  ASSERT_EQ(c[0].size(), b[0].size() + own) << mode;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::string where = mode + " row " + std::to_string(i);
    ASSERT_EQ(b[i].size(), a[i].size() + own) << where;
    const std::vector<std::string> tail(a[i].end() - static_cast<std::ptrdiff_t>(own), a[i].end());
    EXPECT_EQ(std::vector<std::string>(b[i].end() - static_cast<std::ptrdiff_t>(own), b[i].end()),
              tail)
        << where;
    EXPECT_EQ(std::vector<std::string>(c[i].end() - static_cast<std::ptrdiff_t>(own), c[i].end()),
              tail)
        << where;
    // The header is left out because the second run renames columns in it; that is checked after
    // the loop.
    if (i > 0) {
      EXPECT_EQ(std::vector<std::string>(b[i].begin(), b[i].begin() + a[i].size()), a[i])
          << where << ": the earlier run's row passes through";
    }
  }
  // The earlier run's columns are renamed, the input's kept.
  for (std::size_t k = 0; k < a[0].size(); ++k)
    EXPECT_TRUE(b[0][k] == a[0][k] || b[0][k] == "input_" + a[0][k]) << mode << ": " << b[0][k];
  // The column at this index is the first one the earlier run added. It has to carry the prefix,
  // or the new table would name that column twice.
  EXPECT_EQ(b[0][a[0].size() - own], "input_" + a[0][a[0].size() - own]) << mode;
}

TEST(BatchRoundTrip, ItsOwnOutputReadsBackInEveryMode) {
  // With t: every input kind, dry and saturated rows, a missing reading,
  // refused rows, 0 as a reading.
  std::string with_t = VariedRows();
  // These rows add a missing t, a reading written as nan, a text that is no number, two humidity
  // inputs at once, and t and rh of 0. Refused rows must repeat their error text in the later runs
  // too, so the status stays 2.
  with_t += ",,50,,,,,\n20,,nan,,,,,\n20,,abc,,,,,\n20,,50,10,,,,\n0,,0,,,,,\n";
  // Without t: pairs, rows the search refuses, a missing reading, a
  // missed number (the wet bulb below the search).
  const std::string without_t =
      "tag,h,rh,wet_bulb,x,gas,vapour\n"
      "a,50000,40,,,,\nb,,50,-40,,,\nc,,30,18,,nitrogen,acetone\nd,20000,,,5,,\n"
      "e,50000,200,,,,\nf,,,,,,\ng,,NaN,,4,,\nh,1e9,50,,,,\ni,0,,,0,,\n";
  struct Mode {
    const char* name;
    std::vector<BatchColumn> columns;
    BatchNotes notes;
  };
  const Mode modes[] = {
      {"full", {}, BatchNotes::kDefault},
      {"full, keys", {}, BatchNotes::kKeys},
      {"full, no notes", {}, BatchNotes::kNone},
      {"--columns", Columns({Quantity::kDewPoint, Quantity::kWetBulb}, {VapourQuantity::kLatentHeat}),
       BatchNotes::kDefault},
      {"--columns, text", Columns({Quantity::kEnthalpy}), BatchNotes::kText},
  };
  for (const Mode& m : modes) {
    BatchOptions options;
    options.columns = m.columns;
    options.notes = m.notes;
    options.threads = 2;
    ExpectReadsBack(with_t, options, std::string("with t, ") + m.name);
    ExpectReadsBack(without_t, options, std::string("without t, ") + m.name);
    // Stops at the first mode that fails. The helper's ASSERT ends only the helper, so without
    // this check the same fault would be reported again for the other modes.
    if (HasFailure()) return;
  }
  // Seeded random rows of every carrier/vapour pair, a reading missing now
  // and then, with t and without.
  constexpr std::uint64_t kSeed = 20270104;
  std::mt19937_64 rng(kSeed);
  std::uniform_real_distribution<double> t_of(-30, 150), rh_of(0, 110), x_of(0, 60),
      p_of(0.5, 5), u(0, 1);
  std::string random_t = "t,p,rh,x,gas,vapour\n", random_no_t = "p,rh,x,gas,vapour\n";
  for (const Substance& c : Substances())
    for (const Substance& v : Substances()) {
      if (!CanCarry(c, v)) continue;
      // Odd rows give rh and even rows give x, so each pair of carrier and vapour meets both
      // inputs three times. In the table without t each row has both, as a search needs two.
      for (int k = 0; k < 6; ++k) {
        const std::string t = u(rng) < 0.1 ? "" : fmt::format("{}", t_of(rng));
        const std::string rh = fmt::format("{}", rh_of(rng)), x = fmt::format("{}", x_of(rng));
        const std::string p = u(rng) < 0.3 ? "" : fmt::format("{}", p_of(rng));
        random_t += fmt::format("{},{},{},,{},{}\n", t, p, k % 2 ? rh : "", c.name, v.name);
        // An even row is appended with rh and x both empty, as `t,p,,,gas,vapour`. The last two
        // adjacent commas of the text enclose the empty x, so replacing them with `,x,` gives
        // `t,p,,x,gas,vapour`. This relies on the gas and vapour names not being empty.
        if (k % 2 == 0) random_t.replace(random_t.rfind(",,"), 2, "," + x + ",");
        random_no_t += fmt::format("{},{},{},{},{}\n", p, u(rng) < 0.1 ? "nan" : rh, x, c.name,
                                   v.name);
      }
    }
  BatchOptions random;
  random.threads = 3;
  ExpectReadsBack(random_t, random, fmt::format("random with t, seed {}", kSeed));
  ExpectReadsBack(random_no_t, random, fmt::format("random without t, seed {}", kSeed));
  random.columns = Columns({Quantity::kDewPoint, Quantity::kFrostPoint});
  ExpectReadsBack(random_t, random, fmt::format("random with t, --columns, seed {}", kSeed));
  ExpectReadsBack(random_no_t, random, fmt::format("random without t, --columns, seed {}", kSeed));

  // Rows without p at an altitude, and other default gases.
  BatchOptions other;
  other.default_p = *humidgas::PressureAtAltitude(1500);
  other.gas = "nitrogen";
  other.vapour = "toluene";
  ExpectReadsBack(with_t, other, "with t, --altitude, --gas, --vapour");
  ExpectReadsBack(without_t, other, "without t, --altitude, --gas, --vapour");
  // The no-t path reads back as rows that find t, not as t with two inputs.
  const Result back = RunOn(RunOn("h,rh\n50000,40\n").out);
  EXPECT_EQ(back.status, 0) << back.out;
  EXPECT_EQ(back.out.find("given; give t with one"), std::string::npos) << back.out;
}

std::string ShortestOf(double v) {
  std::string out;
  AppendShortest(out, v);
  return out;
}

// A number the state has none for is an empty cell in CSV and null in JSON,
// never a number (nor a huge finite stand-in a JSON reader takes as inf): a
// state found at -35 °C has no wet bulb (below the class's search), a row
// missing its reading has no t and no solve numbers, and a pair refused (a wet
// bulb of -40 °C, which the class cannot reach) has only its reason.
TEST(BatchSolve, AMissingNumberIsEmptyOrNull) {
  BatchOptions options;
  options.columns = Columns({Quantity::kWetBulb, Quantity::kRelativeHumidity});
  const Gas air;
  // The enthalpy is computed from a known state at -35 °C and 50 %, and ShortestOf writes it
  // without loss. The search therefore has an answer known beforehand, in a region where the wet
  // bulb has no number.
  const double h = air.At(Conditions{-35, kStandardPressure, Input::kRh, 50})[Quantity::kEnthalpy].value;
  const std::string input = "h,rh\n" + ShortestOf(h) + ",50\n,50\n";
  const Result csv = RunOn(input, options);
  // Status 0, although the second row lacks its h: a missing reading is answered with empty cells
  // and is not a refusal.
  ASSERT_EQ(csv.status, 0) << csv.err;
  const auto rows = Records(csv.out);
  ASSERT_EQ(rows.size(), 3u);
  ASSERT_EQ(rows[0], (std::vector<std::string>{"h", "rh", "t_C", "met", "missed_relative", "t_tolerance_K",
                                               "wet_bulb_temperature_C", "relative_humidity_percent", "notes",
                                               "error"}));
  // Solved: t and the solve's numbers written, the wet bulb it has none for empty.
  EXPECT_NEAR(Read(rows[1][2]), -35, 1e-6) << csv.out;
  EXPECT_EQ(rows[1][3], "rh");
  EXPECT_TRUE(std::isfinite(Read(rows[1][4])) && std::isfinite(Read(rows[1][5]))) << csv.out;
  EXPECT_EQ(rows[1][6], "") << csv.out;
  // rh is the input the state meets exactly, so it comes back as the same text, while t is
  // compared with a margin above.
  EXPECT_EQ(rows[1][7], "50");
  // Missing its h: nothing found, nothing solved, every number empty.
  for (std::size_t c = 2; c <= 7; ++c) EXPECT_EQ(rows[2][c], "") << rows[0][c] << "\n" << csv.out;
  options.format = BatchFormat::kJsonl;
  const Result jsonl = RunOn(input, options);
  std::istringstream lines(jsonl.out);
  std::vector<nlohmann::json> j;
  for (std::string line; std::getline(lines, line);) j.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(j.size(), 2u) << jsonl.out;
  EXPECT_TRUE(j[0]["state"]["wet_bulb_temperature_C"].is_null()) << jsonl.out;
  EXPECT_TRUE(j[0]["solve"]["missed_relative"].is_number()) << jsonl.out;
  EXPECT_TRUE(j[1]["inputs"]["t_C"].is_null()) << jsonl.out;
  EXPECT_TRUE(j[1]["state"]["wet_bulb_temperature_C"].is_null()) << jsonl.out;
  // A row without its reading may leave out the solve object, leave out this member, or hold null
  // in it. What it must not do is carry a value there.
  EXPECT_FALSE(j[1].contains("solve") && j[1]["solve"].contains("missed_relative") &&
               !j[1]["solve"]["missed_relative"].is_null())
      << jsonl.out;

  // A pair refused: its reason, and no number in the solve's columns.
  options.format = BatchFormat::kCsv;
  const Result refused = RunOn("wet_bulb,rh\n-40,50\n", options);
  EXPECT_EQ(refused.status, 2) << refused.err;
  const auto refused_rows = Records(refused.out);
  ASSERT_EQ(refused_rows.size(), 2u) << refused.out;
  for (std::size_t c = 2; c <= 7; ++c) EXPECT_EQ(refused_rows[1][c], "") << refused.out;
  EXPECT_NE(refused_rows[1][9], "") << refused.out;

  // Wherever a number is written it is finite, with t and without.
  const std::string without_t =
      "h,rh,wet_bulb,v,x\n" + ShortestOf(h) + ",50,,,\n,50,-40,,\n,,-20,0.7,\n-1000,0,,,\n0,,,,0\n"
      ",,,0.8953,\n1e12,50,,,\n";
  for (const std::string& text : {RunOn(VariedRows()).out, RunOn(without_t).out})
    for (const auto& row : Records(text))
      for (const std::string& cell : row)
        EXPECT_TRUE(cell.find("e+308") == std::string::npos && humidgas::internal::Lower(cell) != "nan" &&
                    humidgas::internal::Lower(cell) != "inf")
            << cell;
}

// A missing reading, however it is written, is answered with every quantity
// not given, counted apart from the refused rows; a 0 is a reading.
TEST(BatchInput, MissingReadingsAreNotGivenAndZeroIsAReading) {
  BatchOptions options;
  options.columns = Columns({Quantity::kRelativeHumidity, Quantity::kDewPoint});
  // The second member holds the name of the reading that counts as missing. An empty p is not
  // missing and takes the standard pressure, but a p written as nan is: `20,50,nan` is answered as
  // not given where `0,50,` gets numbers.
  const struct {
    const char* row;
    const char* not_given;  // nullptr: answered from the reading
  } cases[] = {
      {",50,", "t"},         {"NaN,50,", "t"},     {"nan,50,", "t"},   {"NA,50,", "t"},
      {"20,,", "rh"},        {"20,N/A,", "rh"},    {"20,#N/A,", "rh"}, {"20,<NA>,", "rh"},
      {"20,null,", "rh"},    {"20,None,", "rh"},   {"20,50,nan", "p"}, {",,", "t, rh"},
      {"0,50,", nullptr},    {"20,0,", nullptr},   {"-0,0,1", nullptr},
  };
  std::string input = "t,rh,p\n";
  for (const auto& c : cases) input += std::string(c.row) + "\n";
  input += "20,abc,\n";
  const Result r = RunOn(input, options);
  EXPECT_EQ(r.status, 2) << "the bad row";
  int not_given = 0;
  // Twelve of the fifteen cases lack a reading. With the row `20,abc,` added, the message has to
  // say 1 of 16 rows refused and 12 answered with a reading not given.
  for (const auto& c : cases) not_given += c.not_given != nullptr;
  EXPECT_EQ(r.err, fmt::format("humidgas: 1 of {} rows refused, each with its reason in error; {} "
                               "answered with a reading not given (status not_given)\n",
                               std::size(cases) + 1, not_given));
  const auto rows = Records(r.out);
  ASSERT_EQ(rows.size(), std::size(cases) + 2);
  const Gas air;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const auto& row = rows[k + 1];
    ASSERT_EQ(row.size(), 7u);
    EXPECT_EQ(row[6], "") << cases[k].row << ": not refused";
    if (cases[k].not_given) {
      EXPECT_EQ(row[3], "") << cases[k].row;
      // The state's own notes may follow, as At gives them.
      EXPECT_EQ(row[5].rfind("relative_humidity_percent:not_given;dew_point_C:not_given", 0), 0u)
          << cases[k].row << ": " << row[5];
      continue;
    }
    // Split keeps the empty item after a final comma, so fields[2] exists for all of these rows
    // and an empty one stands for the default pressure.
    const auto fields = Split(cases[k].row, ',');
    const double p = fields[2].empty() ? kStandardPressure : std::stod(fields[2]);
    const State s = air.At(std::stod(fields[0]), Input::kRh, std::stod(fields[1]), p);
    EXPECT_EQ(Bits(Read(row[3])), Bits(s[Quantity::kRelativeHumidity].value)) << cases[k].row;
  }
  // In text, the notes say which reading is missing.
  options.notes = BatchNotes::kText;
  const auto text = Records(RunOn("t,rh\n,50\n", options).out);
  EXPECT_EQ(text[1][4].rfind("not given: t; relative_humidity_percent: not given", 0), 0u)
      << text[1][4];

  // h = 0 and x = 0 are readings, with t and without: exactly the library's
  // answer, not a missing input.
  BatchOptions all;
  all.columns = Columns({Quantity::kRelativeHumidity, Quantity::kEnthalpy});
  const auto zero = Records(RunOn("t,h,x\n-3.5,0,\n20,,0\n", all).out);
  EXPECT_EQ(Bits(Read(zero[1][4])), Bits(air.At(-3.5, Input::kH, 0)[Quantity::kEnthalpy].value));
  EXPECT_EQ(zero[2][3], "0");
  const auto solved = Records(RunOn("h,x\n0,0\n", all).out);
  // Which way Solve goes for h = 0 and x = 0 is left open: batch must write the same t or the same
  // message. Either way the zeros have reached the search as readings.
  try {
    const Solved s = Solve(air, With(Input::kH, 0), With(Input::kX, 0));
    EXPECT_EQ(Bits(Read(solved[1][2])), Bits(s.state.conditions.t));
  } catch (const SolveError& e) {
    EXPECT_EQ(solved[1].back(), e.what());
  }
}

// Columns whose names read as inputs in other units are refused, naming
// them; exports with another separator are warned of, once, and named in a
// refusal.
TEST(BatchInput, RefusesColumnsInOtherUnitsAndNamesTheSeparator) {
  const struct {
    const char* header;
    const char* error;
  } refused[] = {
      {"t,rh,p_kPa", "column \"p_kPa\" reads as an input in another unit"},
      {"t,rh,p_mbar", "\"p_mbar\""},
      {"t,rh,p_Pa", "\"p_Pa\""},
      {"t,rh,p_psia", "\"p_psia\""},
      {"t,rh,pressure", "column \"pressure\" names an input by a word batch does not read"},
      {"t,rh,t_F", "\"t_F\" reads as an input in another unit, which batch does not convert: "
                   "batch reads the dry bulb in °C only, as t or t_C"},
      {"t,x_gr_per_lb", "\"x_gr_per_lb\""},
      {"t,rh,dew_F", "\"dew_F\""},
      {"h_kJ_per_kg,rh", "\"h_kJ_per_kg\""},
      {"t;rh", "the header holds ';', as a semicolon-separated export"},
      {"sep=;", "the header \"sep=;\" sets a separator"},
      {"\xFF\xFEt", "UTF-16"},
  };
  // The row under each header is the same and is not to be answered, so the output stays empty.
  // The last header begins with the bytes FF FE, the mark of little-endian UTF-16, and has to be
  // recognised before it is split into names.
  for (const auto& c : refused) {
    const Result r = RunOn(std::string(c.header) + "\n20,50,1\n");
    EXPECT_EQ(r.status, 2) << c.header;
    EXPECT_EQ(r.out, "") << c.header;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.header << ": " << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.header << ": one line";
  }
  // Names that only begin like an input's still pass through.
  const Result passes =
      RunOn("t,rh,t_stamp,p_line,dew_point,x_ray,t_tolerance_K\n20,50,9:00,3,,,\n");
  EXPECT_EQ(passes.status, 0) << passes.err;

  // A header that fits, with a semicolon row under it: one warning.
  const Result semicolon = RunOn("t,rh\n20;5;50\n20;5;50\n");
  EXPECT_EQ(semicolon.err.rfind("humidgas: warning: the first row holds ';'", 0), 0u)
      << semicolon.err;
  // The first `warning` stands at index 10, right after `humidgas: `, so a search from index 20
  // can find only a second one. The second row has the same fault and must not add a warning.
  EXPECT_EQ(semicolon.err.find("warning", 20), std::string::npos) << "once";
  // More fields than the header's in the first row, as decimal commas give.
  const Result decimal = RunOn("t,rh\n20,5,50,5\n");
  EXPECT_EQ(decimal.err.rfind("humidgas: warning: the first row has 4 fields where the header has "
                              "2, as decimal commas",
                              0),
            0u)
      << decimal.err;
  // The first row fits the header, so the second one, with its four fields, is just a row to
  // refuse. Warnings about the form of the file come from the first row alone.
  EXPECT_EQ(RunOn("t,rh\n20.5,50.5\n20,5,50,5\n").err.find("warning"), std::string::npos)
      << "the first row only";
  // A header with ';' among its commas: warned of, and said in each refusal.
  const Result mixed = RunOn("t,rh,note;x\n20,abc,\n");
  // The header is usable here, with t and rh read as usual, so the run goes on. The remark about
  // the semicolon is added to the error of the refused row, where it may explain the failure.
  EXPECT_EQ(mixed.err.rfind("humidgas: warning: the header holds ';'", 0), 0u) << mixed.err;
  EXPECT_NE(Records(mixed.out)[1].back().find("the header holds ';'"), std::string::npos);
}

TEST(BatchInput, GasCodesWrittenAsFloatsAreTheirCodes) {
  BatchOptions options;
  options.columns = Columns({Quantity::kDewPoint});
  // A code whose fraction is zero or empty counts as the whole number: `2.0` and `2.` are
  // nitrogen, `105.0` and `105` acetone. `2.5` is no code, and `1e0` is refused although its value
  // is 1, so it is the way the code is written that decides.
  const Result r = RunOn("t,rh,gas,vapour\n20,50,2.0,105.0\n20,50,2.,105\n20,50,2.5,\n20,50,1e0,\n",
                         options);
  const auto rows = Records(r.out);
  ASSERT_EQ(rows.size(), 5u);
  const double dew = Gas("nitrogen", "acetone").At(20, Input::kRh, 50)[Quantity::kDewPoint].value;
  EXPECT_EQ(Bits(Read(rows[1][4])), Bits(dew)) << r.out;
  EXPECT_EQ(Bits(Read(rows[2][4])), Bits(dew)) << r.out;
  EXPECT_NE(rows[3].back().find("unknown carrier \"2.5\""), std::string::npos) << rows[3].back();
  EXPECT_NE(rows[4].back().find("unknown carrier \"1e0\""), std::string::npos) << rows[4].back();
}

TEST(BatchLegend, FollowsTheFormat) {
  std::ostringstream out, err;
  std::istringstream in;
  // --format is honoured together with --legend, in either order of reading the two options. As
  // JSON lines, the legend has no header line, so the number of lines equals the number of
  // entries, the same count as in the CSV legend.
  EXPECT_EQ(BatchCommand({"--legend", "--format", "jsonl"}, in, out, err), 0);
  std::istringstream lines(out.str());
  std::size_t n = 0;
  for (std::string line; std::getline(lines, line); ++n) {
    const nlohmann::json j = nlohmann::json::parse(line);
    EXPECT_TRUE(j["kind"] == "status" || j["kind"] == "note") << line;
    EXPECT_FALSE(j["text"].get<std::string>().empty()) << line;
  }
  EXPECT_EQ(n, static_cast<std::size_t>(kStatusCount - 2 + kNoteCount));
  EXPECT_NE(out.str().find("{\"key\":\"not_given\",\"kind\":\"status\""), std::string::npos);
}

}  // namespace
}  // namespace humidgas::cli
