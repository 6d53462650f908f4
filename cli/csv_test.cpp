/*
 * Feeds short texts and generated numbers through the CSV code and compares the results with
 * expected rows, with fmt or with std::from_chars. The reader cases go through one helper,
 * ReadAll, which turns a text into rows of strings and changes block buffers on the way, so they
 * also check that records already returned keep their text. Conditions that a row of strings
 * cannot show appear in it as marker values. The splitter and the number functions are also called
 * directly, without a reader.
 */
#include "cli/csv.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace humidgas::cli {
namespace {

// Comparing bits is stricter than ==, which takes 0.0 and -0.0 as equal.
std::uint64_t BitsOf(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Every record of `text` as its field values, read `read_bytes` at a time,
// each block of text started anew every `records_per_block` records.
std::vector<std::vector<std::string>> ReadAll(const std::string& text, std::size_t read_bytes,
                                              std::size_t records_per_block = 3,
                                              std::size_t max_record = 1 << 20) {
  std::istringstream in(text);
  CsvReader reader(in, read_bytes, max_record);
  std::vector<std::vector<std::string>> out;
  // The reader keeps a pointer to the string given to StartBlock, so this vector must not grow
  // while the reader is in use. The strings are used in turn, and one is overwritten only after
  // the three others have been started.
  std::vector<std::string> blocks(4);
  std::size_t block = 0, in_block = 0;
  // Must come before the first Next: until then the reader fills a buffer of its own, and the
  // record offsets would not refer to blocks[0].
  reader.StartBlock(blocks[0]);
  std::vector<CsvField> fields;
  CsvRecord record;
  std::vector<std::pair<std::size_t, std::size_t>> spans;  // of the block, checked at its end
  std::vector<std::string> raw_expected;
  const auto check_block = [&] {
    for (std::size_t k = 0; k < spans.size(); ++k)
      EXPECT_EQ(blocks[block].substr(spans[k].first, spans[k].second), raw_expected[k]);
    spans.clear();
    raw_expected.clear();
  };
  while (reader.Next(fields, record)) {
    std::vector<std::string> values;
    std::string scratch;
    // Copied at once, because CsvValue may return a view of scratch, which a later field can
    // overwrite.
    for (const CsvField& f : fields) values.emplace_back(CsvValue(f, scratch));
    if (record.too_long) values = {"<too long>"};
    if (record.unterminated_quote) values.push_back("<unterminated>");
    out.push_back(values);
    // The record's text stays in its block while later records are read.
    spans.emplace_back(record.begin, record.length);
    raw_expected.push_back(blocks[block].substr(record.begin, record.length));
    if (++in_block == records_per_block) {
      // Has to run before block changes, since check_block looks into blocks[block]. StartBlock
      // then moves the text read beyond the last record into the next string and cuts the old one
      // there.
      check_block();
      block = (block + 1) % blocks.size();
      reader.StartBlock(blocks[block]);
      in_block = 0;
    }
  }
  check_block();
  EXPECT_FALSE(reader.failed());
  return out;
}

using Rows = std::vector<std::vector<std::string>>;

TEST(CsvReader, ReadsRecordsAlikeWhateverTheReadSize) {
  const struct {
    const char* what;
    std::string text;
    Rows rows;
  } cases[] = {
      {"plain", "t,rh\n20,50\n30,60\n", {{"t", "rh"}, {"20", "50"}, {"30", "60"}}},
      {"no trailing newline", "t,rh\n20,50", {{"t", "rh"}, {"20", "50"}}},
      {"CRLF", "t,rh\r\n20,50\r\n", {{"t", "rh"}, {"20", "50"}}},
      {"lone CR", "t,rh\r20,50\r", {{"t", "rh"}, {"20", "50"}}},
      {"empty fields", ",a,,\n,\n", {{"", "a", "", ""}, {"", ""}}},
      {"empty line", "a\n\nb\n", {{"a"}, {""}, {"b"}}},
      {"quoted comma and newline", "\"a,b\",\"c\nd\",\"e\r\nf\"\n", {{"a,b", "c\nd", "e\r\nf"}}},
      {"escaped quotes", "\"say \"\"hi\"\"\",\"\"\"\",\"\"\n", {{"say \"hi\"", "\"", ""}}},
      {"quote inside an unquoted field", "ab\"c,d\n", {{"ab\"c", "d"}}},
      {"text after a closing quote", "\"ab\"cd,e\n", {{"abcd", "e"}}},
      // Never closed: the quote's line is the record, the next line the next.
      {"unterminated quote", "a,\"bc\nd", {{"a", "bc", "<unterminated>"}, {"d"}}},
      {"unterminated quote, CRLF", "a,\"bc\r\nd,e\r\n", {{"a", "bc", "<unterminated>"}, {"d", "e"}}},
      {"unterminated quote on the last line", "a\nb,\"c", {{"a"}, {"b", "c", "<unterminated>"}}},
      {"byte-order mark", "\xEF\xBB\xBFt,rh\n1,2\n", {{"t", "rh"}, {"1", "2"}}},
      {"quoted field at the end of input", "a,\"b\"", {{"a", "b"}}},
      {"empty input", "", {}},
  };
  // Reads of one byte put a break between any two bytes, so also inside a CRLF, an escaped quote
  // and the byte-order mark.
  for (const auto& c : cases)
    for (std::size_t read : {1, 2, 3, 7, 4096}) EXPECT_EQ(ReadAll(c.text, read), c.rows) << c.what << ", reads of " << read;
}

TEST(CsvReader, SkipsARecordTooLongAndGoesOn) {
  const std::string huge(5000, 'x');
  // With a limit of 1000 the opening quote is still open at the limit, so its line of 3001 bytes
  // is refused first. The rest then starts with a comma and an empty quoted field, runs past 3000
  // bytes and is refused as a second record, which gives two markers.
  const std::string quoted_huge = "\"" + std::string(3000, 'y') + "\n,\"\"" + std::string(3000, 'z') + "\"";
  // The small reads pass the limit before the line end has been read, while the largest holds the
  // whole input at once; the two cases take different branches in Next and must give the same
  // rows.
  for (std::size_t read : {1, 64, 100000}) {
    EXPECT_EQ(ReadAll("a,b\n" + huge + "\nc,d\n", read, 2, 1000),
              (Rows{{"a", "b"}, {"<too long>"}, {"c", "d"}}))
        << read;
    // A quote still open at the limit is a stray one: its line is skipped,
    // and the next line read as a record of its own.
    EXPECT_EQ(ReadAll("a\n" + quoted_huge + ",q\r\nc\n", read, 2, 1000),
              (Rows{{"a"}, {"<too long>"}, {"<too long>"}, {"c"}}))
        << read;
    // The stray line takes 207 bytes and the 20 rows 45 each, 1107 together, so the quote is given
    // up at the limit of 1000 and not at the end of the input. The line itself fits the limit and
    // comes back as a record, making 22 with the header.
    const std::string stray = "20,\"50" + std::string(200, ' ') + "\n";
    std::string rows;
    for (int i = 0; i < 20; ++i) rows += "2" + std::to_string(i % 10) + ",5" + std::string(40, '0') + "\n";
    const Rows got = ReadAll("t,rh\n" + stray + rows, read, 2, 1000);
    ASSERT_EQ(got.size(), 22u) << read;
    EXPECT_EQ(got[1], (std::vector<std::string>{"20", "50" + std::string(200, ' '), "<unterminated>"}));
    EXPECT_EQ(got[21], (std::vector<std::string>{"29", "5" + std::string(40, '0')}));
  }
}

TEST(CsvField, WritesWhatItReads) {
  for (const std::string value : {"", "plain", "a,b", "say \"hi\"", "two\nlines", "cr\r", "\""}) {
    std::string line;
    AppendCsvField(line, value);
    std::vector<CsvField> fields;
    CsvRecord record;
    // The line has no line end, so at_end must be true for the record to be complete.
    ASSERT_TRUE(SplitCsvRecord(line, true, fields, record)) << value;
    ASSERT_EQ(fields.size(), 1u) << value;
    std::string scratch;
    EXPECT_EQ(CsvValue(fields[0], scratch), value);
    EXPECT_EQ(line == value, value.find_first_of(",\"\n\r") == std::string::npos) << "quoted only when needed";
  }
}

// The same text as fmt's "{}", over the edges of its layouts and random
// doubles of every magnitude.
TEST(CsvNumber, WritesTheShortestTextAsFmtDoes) {
  // Includes both sides of the layout changes: 1e-4 is written plainly and 9.9999e-5 with an
  // exponent, as are 9.999999999999998e15 and 1e16.
  std::vector<double> values = {0.0,    -0.0,   1.0,     -1.0,    0.1,   1e-4,  9.9999e-5,
                                1e-5,   1e15,   9.999999999999998e15, 1e16, 1e17, 123456789012345678.0,
                                100.0,  2490075, 1.8106480254949997e-05, 5e-324, 1e-310,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::min(), 1e100, 1e-100, 0.3};
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> exponent(-30, 30);
  for (int i = 0; i < 300000; ++i) {
    values.push_back(std::pow(10.0, exponent(rng)) * (i % 2 ? 1 : -1));
    std::uint64_t bits = rng();
    double any;
    std::memcpy(&any, &bits, sizeof any);
    // Random bits can form a NaN or an infinity, which AppendShortest does not accept.
    if (std::isfinite(any)) values.push_back(any);
    values.push_back(std::round(exponent(rng) * 1e4) / 100);  // as a logger writes them
  }
  for (double v : values) {
    std::string ours;
    AppendShortest(ours, v);
    ASSERT_EQ(ours, fmt::format("{}", v)) << "bits " << BitsOf(v);
  }
}

// Plain decimals read to the same double as from_chars; anything else is
// left to the long way.
TEST(CsvNumber, ReadsPlainDecimalsAsFromCharsDoes) {
  std::mt19937_64 rng(11);
  // Up to 9 digits on each side of the point give up to 18, so both accepted texts and ones over
  // the limit of 15 occur.
  std::uniform_int_distribution<int> digit(0, 9), length(1, 9);
  std::vector<std::string> texts = {"0", "-0", "0.0", "00012.50", "123456789012345",
                                    "1.00000000000001", "999999999999999", "0.000000000000001",
                                    "-40.199", "20", "2490075.5"};
  for (int i = 0; i < 300000; ++i) {
    std::string t = i % 3 == 0 ? "-" : "";
    for (int k = length(rng); k > 0; --k) t += static_cast<char>('0' + digit(rng));
    if (i % 4 != 0) {
      t += '.';
      for (int k = length(rng); k > 0; --k) t += static_cast<char>('0' + digit(rng));
    }
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    // The starting values differ, so a result that was never written cannot pass as a match.
    double fast = 1, slow = 2;
    const bool plain = ReadPlainDecimal(t, fast);
    std::from_chars(t.data(), t.data() + t.size(), slow);
    // -0.0 compares equal to 0, so this drops the sign from_chars keeps for "-0"; the bit
    // comparison below would fail otherwise.
    if (slow == 0) slow = 0;  // +0, as every interface reads a zero
    // Leading and trailing zeros count too, as in ReadPlainDecimal: "00012.50" has seven digits.
    const std::size_t digits = static_cast<std::size_t>(
        std::count_if(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }));
    ASSERT_EQ(plain, digits <= 15) << t;
    if (plain) {
      ASSERT_EQ(BitsOf(fast), BitsOf(slow)) << t;
    }
  }
  double v = 0;
  for (const char* other : {"", "-", ".", "1.", ".5", "+1", "1e5", "1,5", " 1", "1 ", "--1",
                            "1.2.3", "0x10", "1234567890123456", "nan", "inf"})
    EXPECT_FALSE(ReadPlainDecimal(other, v)) << other;
}

TEST(CsvField, SplitAsksForMoreWhenTheRecordMayGoOn) {
  std::vector<CsvField> fields;
  CsvRecord record;
  // Each text could change meaning with one more byte: the final quote may be half of an escaped
  // one, and the CR half of a CRLF.
  for (const char* partial : {"", "a,b", "\"a\n", "\"a\"", "a\r"})
    EXPECT_FALSE(SplitCsvRecord(partial, false, fields, record)) << partial;
  // The LF after the CR settles the line end, so next skips both bytes and points at the b.
  ASSERT_TRUE(SplitCsvRecord("a\r\nb", false, fields, record));
  EXPECT_EQ(record.length, 1u);
  EXPECT_EQ(record.next, 3u);
}

}  // namespace
}  // namespace humidgas::cli
