#ifndef HUMIDGAS_CLI_CSV_H_
#define HUMIDGAS_CLI_CSV_H_

// CSV as RFC 4180 writes it, read leniently: fields separated by commas,
// records ended by LF, CRLF or a lone CR; a field that starts with '"' is
// quoted, '""' inside it standing for one '"', and may hold commas and line
// ends; a '"' inside an unquoted field, or text after a closing quote, is
// taken as it stands.

#include <cstddef>
#include <istream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "humidgas/render/render.h"

namespace humidgas::cli {

/// One field as it stands in the text, quotes included.
struct CsvField {
  std::string_view raw;
  bool quoted = false;
};

/// Where one record lies in the text it was split from.
struct CsvRecord {
  std::size_t begin = 0;   ///< offset of its first byte
  std::size_t length = 0;  ///< its bytes, without the line end
  std::size_t next = 0;    ///< offset of the next record, past the line end
  /// A quoted field is not closed before the end of the input, or within the
  /// reader's limit: the record ends with the line the quote opened on, and
  /// the next record starts on the line after it.
  bool unterminated_quote = false;
  bool quote_past_limit = false;  ///< ...because the limit came first
  std::size_t quote_offset = 0;   ///< where that quote opened, from the record's start
  /// Longer than the reader's limit: no fields, its text is skipped.
  bool too_long = false;
};

/// Splits the record at the start of `text` into `fields` (cleared first)
/// and sets `record` (offsets from the start of `text`). Returns false when
/// `text` ends before the record does and more input may follow (`at_end`
/// false); with `at_end`, the end of `text` ends the record.
bool SplitCsvRecord(std::string_view text, bool at_end, std::vector<CsvField>& fields,
                    CsvRecord& record);

/// The value a field stands for: its quotes removed and '""' read as '"'.
/// The result views `field.raw`, or `scratch` when an escaped quote had to
/// be rewritten.
std::string_view CsvValue(const CsvField& field, std::string& scratch);

using render::AppendCsvField;

/// Appends the shortest text that reads back as `v` (finite), exactly as
/// fmt's "{}" writes it (fixed from 1e-4 up to below 1e16, else
/// "1.8106480254949997e-05"), only faster: a row of batch is mostly numbers.
void AppendShortest(std::string& out, double v);
/// A field as a logger writes a number, read quickly: true, with `value`
/// the double std::from_chars reads (0 as +0), when `text` is an optional
/// '-', digits and optionally '.' and digits, 15 digits at most; false for
/// anything else, which the caller reads the long way.
bool ReadPlainDecimal(std::string_view text, double& value);

/// Bytes WriteShortest may touch beyond `out` (it writes at most 25).
inline constexpr std::size_t kShortestRoom = 64;
/// The same text written at `out`, which has kShortestRoom bytes; returns
/// its end.
char* WriteShortest(char* out, double v);

/// A file descriptor read as a stream, each underflow one read(2) of what
/// has come (a pipe's bytes as they arrive), and in_avail() telling without
/// waiting whether more has. A failed read throws, which sets the stream's
/// badbit; error() then holds its errno.
class FdStreamBuf : public std::streambuf {
 public:
  explicit FdStreamBuf(int fd, std::size_t buffer_bytes = std::size_t{1} << 18);
  int error() const { return error_; }

 protected:
  int_type underflow() override;
  std::streamsize showmanyc() override;

 private:
  int fd_;
  std::string buffer_;
  int error_ = 0;
};

/// Reads the records of a stream a large block of text at a time, so that
/// many records lie in one buffer that the caller keeps (their fields are
/// views into it) while the reader goes on into another.
class CsvReader {
 public:
  /// Reads `in` up to `read_bytes` at a time, what it has at hand. A record
  /// longer than `max_record_bytes` comes back as `too_long`, without its
  /// text, so that no input can make the buffers grow without bound; one
  /// that is that long because a quote never closes comes back as the line
  /// the quote opened on, with `unterminated_quote`. A UTF-8 byte-order mark
  /// at the start is dropped.
  explicit CsvReader(std::istream& in, std::size_t read_bytes = std::size_t{1} << 20,
                     std::size_t max_record_bytes = std::size_t{1} << 20);

  /// Makes `text` the buffer of the records to come (offsets of
  /// CsvRecord are into it): cleared, then given whatever was read beyond
  /// the last record returned. The previous buffer keeps those records.
  void StartBlock(std::string& text);

  /// The next record: its fields (views into the block's text, valid until
  /// the next call) and where it lies. Returns false at the end of the
  /// input. An empty line is a record of one empty field and length 0.
  bool Next(std::vector<CsvField>& fields, CsvRecord& record);

  /// As Next, but where a record is one line without quotes (most are), it
  /// is not split: `fields` is left empty and `count` says how many it has.
  bool NextLocated(std::vector<CsvField>& fields, CsvRecord& record, std::size_t& count);

  /// Whether the next record would wait for input: no line end is read
  /// beyond the records returned, and the stream has nothing more at hand
  /// yet (a pipe from a logger between two of its lines).
  bool WouldWait() const;

  /// Bytes of the current block's text taken by the records returned.
  std::size_t consumed() const { return pos_; }
  /// The stream failed other than by ending.
  bool failed() const { return failed_; }
  /// The errno of that failure, where the stream's buffer is an FdStreamBuf
  /// that knows it; else 0.
  int error() const;

 private:
  // Appends up to read_bytes_ of input to the block's text; false when none
  // came.
  bool Fill();
  // Discards input up to the end of the record that starts at pos_, or with
  // `quotes` false up to the end of its line.
  void SkipRecord(bool quotes = true);
  // Ends `record`, whose quote opened at `quote` in `rest` and did not close,
  // with the line the quote opened on; false when that line runs past the
  // text read.
  bool CutAtLine(std::string_view rest, std::size_t quote, std::vector<CsvField>& fields,
                 CsvRecord& record);

  std::istream& in_;
  std::size_t read_bytes_;
  std::size_t max_record_bytes_;
  std::string* text_ = nullptr;
  std::string first_;  // the buffer until StartBlock gives one
  std::size_t pos_ = 0;
  bool at_end_ = false;
  bool failed_ = false;
  bool started_ = false;
};

}  // namespace humidgas::cli

#endif  // HUMIDGAS_CLI_CSV_H_
