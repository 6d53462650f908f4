#include "cli/csv.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

namespace humidgas::cli {
namespace {

bool IsFieldEnd(char c) { return c == ',' || c == '\n' || c == '\r'; }

}  // namespace

bool SplitCsvRecord(std::string_view text, bool at_end, std::vector<CsvField>& fields,
                    CsvRecord& record) {
  fields.clear();
  record = CsvRecord{};
  const std::size_t n = text.size();
  const char* s = text.data();
  std::size_t i = 0;
  for (;;) {
    const std::size_t start = i;
    const bool quoted = i < n && s[i] == '"';
    if (quoted) {
      ++i;
      for (;;) {
        const void* q = i < n ? std::memchr(s + i, '"', n - i) : nullptr;
        if (!q) {
          if (!at_end) return false;
          fields.push_back({text.substr(start), true});
          record.length = record.next = n;
          record.unterminated_quote = true;
          record.quote_offset = start;
          return true;
        }
        i = static_cast<std::size_t>(static_cast<const char*>(q) - s) + 1;
        if (i == n && !at_end) return false;  // an escaped quote or the closing one?
        if (i < n && s[i] == '"') {
          ++i;
          continue;
        }
        break;
      }
    }
    while (i < n && !IsFieldEnd(s[i])) ++i;
    fields.push_back({text.substr(start, i - start), quoted});
    if (i == n) {
      if (!at_end) return false;
      record.length = record.next = n;
      return true;
    }
    if (s[i] == ',') {
      ++i;
      continue;
    }
    record.length = i;
    if (s[i] == '\r') {
      if (i + 1 == n && !at_end) return false;  // CRLF, or a lone CR?
      record.next = i + 1 < n && s[i + 1] == '\n' ? i + 2 : i + 1;
    } else {
      record.next = i + 1;
    }
    return true;
  }
}

std::string_view CsvValue(const CsvField& field, std::string& scratch) {
  if (!field.quoted) return field.raw;
  const std::string_view raw = field.raw.substr(1);
  const std::size_t close = raw.find('"');
  if (close == std::string_view::npos) return raw;  // unterminated: to the end
  if (close + 1 == raw.size()) return raw.substr(0, close);
  if (raw[close + 1] != '"') {
    // Text after the closing quote belongs to the field as it stands.
    scratch.assign(raw.substr(0, close));
    scratch.append(raw.substr(close + 1));
    return scratch;
  }
  scratch.clear();
  std::size_t i = 0;
  while (i < raw.size()) {
    const char c = raw[i];
    if (c != '"') {
      scratch += c;
      ++i;
    } else if (i + 1 < raw.size() && raw[i + 1] == '"') {
      scratch += '"';
      i += 2;
    } else {
      scratch.append(raw.substr(i + 1));
      break;
    }
  }
  return scratch;
}

namespace {

// "00" to "99", two digits at a time.
constexpr char kDigitPairs[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546"
    "4748495051525354555657585960616263646566676869707172737475767778798081828384858687888990919293"
    "949596979899";

}  // namespace

bool ReadPlainDecimal(std::string_view text, double& value) {
  // Below 2^53 the digits are an exact integer and 10^k (k <= 15) an exact
  // double, so one division rounds once, as the decimal's own rounding does.
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  std::uint64_t digits = 0;
  int count = 0, fraction = 0;
  const std::size_t whole_start = i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++count)
    digits = digits * 10 + static_cast<std::uint64_t>(text[i] - '0');
  if (i == whole_start) return false;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fraction_start = ++i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++count)
      digits = digits * 10 + static_cast<std::uint64_t>(text[i] - '0');
    fraction = static_cast<int>(i - fraction_start);
    if (fraction == 0) return false;
  }
  if (i != text.size() || count > 15) return false;
  if (digits == 0) {
    value = 0;
    return true;
  }
  const double v = static_cast<double>(digits) / kPowers[fraction];
  value = negative ? -v : v;
  return true;
}

void AppendShortest(std::string& out, double v) {
  char buf[kShortestRoom];
  out.append(buf, static_cast<std::size_t>(WriteShortest(buf, v) - buf));
}

char* WriteShortest(char* out, double v) {
  // The shortest digits, as fmt finds them; then laid out as fmt lays them.
  const auto dec = fmt::detail::dragonbox::to_decimal(v);
  std::uint64_t significand = dec.significand;
  // The digits end at digits + 24, with room on both sides for copies of a
  // fixed 24 bytes (which the compiler makes a few moves).
  char digits[48] = {};
  char* first = digits + 24;
  if (significand >= 100000000) {
    // The last eight digits apart from the others, so that the two chains
    // of divisions run side by side.
    auto low = static_cast<std::uint32_t>(significand % 100000000);
    significand /= 100000000;
    for (int k = 0; k < 4; ++k) {
      first -= 2;
      std::memcpy(first, kDigitPairs + 2 * (low % 100), 2);
      low /= 100;
    }
  }
  while (significand >= 100) {
    first -= 2;
    std::memcpy(first, kDigitPairs + 2 * (significand % 100), 2);
    significand /= 100;
  }
  if (significand >= 10) {
    first -= 2;
    std::memcpy(first, kDigitPairs + 2 * significand, 2);
  } else {
    *--first = static_cast<char>('0' + significand);
  }
  const int n = static_cast<int>(digits + 24 - first);
  const int exponent = dec.exponent;     // of the last digit
  const int leading = exponent + n - 1;  // of the first digit
  char* p = out;
  if (std::signbit(v)) *p++ = '-';
  if (leading < -4 || leading >= 16) {
    *p++ = first[0];
    if (n > 1) {
      *p++ = '.';
      std::memcpy(p, first + 1, 24);
      p += n - 1;
    }
    *p++ = 'e';
    int e = leading;
    *p++ = e < 0 ? '-' : '+';
    if (e < 0) e = -e;
    if (e >= 100) {
      *p++ = static_cast<char>('0' + e / 100);
      e %= 100;
    }
    std::memcpy(p, kDigitPairs + 2 * e, 2);
    p += 2;
  } else if (exponent >= 0) {
    std::memcpy(p, first, 24);
    p += n;
    std::memset(p, '0', 16);  // at most 15 zeros: the first digit is below 1e16
    p += exponent;
  } else if (leading >= 0) {
    const int whole = leading + 1;
    std::memcpy(p, first, 24);
    p += whole;
    *p++ = '.';
    std::memcpy(p, first + whole, 24);
    p += n - whole;
  } else {
    *p++ = '0';
    *p++ = '.';
    std::memset(p, '0', 4);  // at most 3: the first digit is at 1e-4 or above
    p += -leading - 1;
    std::memcpy(p, first, 24);
    p += n;
  }
  return p;
}

FdStreamBuf::FdStreamBuf(int fd, std::size_t buffer_bytes)
    : fd_(fd), buffer_(buffer_bytes == 0 ? 1 : buffer_bytes, '\0') {
  setg(buffer_.data(), buffer_.data(), buffer_.data());
}

FdStreamBuf::int_type FdStreamBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got > 0) {
      setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
      return traits_type::to_int_type(*gptr());
    }
    if (got == 0) return traits_type::eof();
    if (errno == EINTR) continue;
    error_ = errno;
    throw std::system_error(error_, std::generic_category(), "read");
  }
}

std::streamsize FdStreamBuf::showmanyc() {
  pollfd p{fd_, POLLIN, 0};
  int ready = 0;
  do {
    ready = ::poll(&p, 1, 0);
  } while (ready < 0 && errno == EINTR);
  // Ready may also mean the end, or an error the next read reports: either
  // way a read would not wait.
  return ready > 0 ? 1 : 0;
}

CsvReader::CsvReader(std::istream& in, std::size_t read_bytes, std::size_t max_record_bytes)
    : in_(in),
      read_bytes_(read_bytes == 0 ? 1 : read_bytes),
      max_record_bytes_(max_record_bytes),
      text_(&first_) {}

void CsvReader::StartBlock(std::string& text) {
  if (&text != text_) {
    text.assign(*text_, pos_, std::string::npos);
    text_->resize(pos_);  // the records returned stay where they were
  } else {
    text.erase(0, pos_);
  }
  text_ = &text;
  pos_ = 0;
}

bool CsvReader::Fill() {
  if (at_end_) return false;
  std::string& text = *text_;
  // Waits for one byte, then takes what the stream holds beyond it.
  if (in_.peek() == std::istream::traits_type::eof()) {
    at_end_ = true;
    if (in_.bad()) failed_ = true;
    if (!started_) started_ = true;
    return false;
  }
  const std::size_t old = text.size();
  text.resize(old + read_bytes_);
  const auto got = static_cast<std::size_t>(
      in_.readsome(text.data() + old, static_cast<std::streamsize>(read_bytes_)));
  text.resize(old + got);
  if (in_.bad()) {
    at_end_ = failed_ = true;
  }
  if (!started_ && text.size() >= 3) {
    started_ = true;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  }
  return got > 0;
}

int CsvReader::error() const {
  const auto* fd = dynamic_cast<const FdStreamBuf*>(in_.rdbuf());
  return fd != nullptr ? fd->error() : 0;
}

bool CsvReader::WouldWait() const {
  if (at_end_) return false;
  const std::string& text = *text_;
  const std::size_t rest = text.size() - pos_;
  if (std::memchr(text.data() + pos_, '\n', rest) || std::memchr(text.data() + pos_, '\r', rest))
    return false;
  return in_.rdbuf() == nullptr || in_.rdbuf()->in_avail() == 0;
}

bool CsvReader::NextLocated(std::vector<CsvField>& fields, CsvRecord& record,
                            std::size_t& count) {
  const std::string& text = *text_;
  const char* rest = text.data() + pos_;
  const std::size_t size = std::min(text.size() - pos_, max_record_bytes_ + 2);
  if (const void* lf = std::memchr(rest, '\n', size)) {
    const auto end = static_cast<std::size_t>(static_cast<const char*>(lf) - rest);
    const std::size_t length = end > 0 && rest[end - 1] == '\r' ? end - 1 : end;
    if (length <= max_record_bytes_ && !std::memchr(rest, '"', length) &&
        !std::memchr(rest, '\r', length)) {
      record = CsvRecord{};
      record.begin = pos_;
      record.length = length;
      record.next = pos_ + end + 1;
      pos_ = record.next;
      count = static_cast<std::size_t>(std::count(rest, rest + length, ',')) + 1;
      fields.clear();
      return true;
    }
  }
  if (!Next(fields, record)) return false;
  count = fields.size();
  return true;
}

void CsvReader::SkipRecord(bool quotes) {
  enum class State { kFieldStart, kUnquoted, kQuoted, kQuoteInQuoted } state =
      quotes ? State::kFieldStart : State::kUnquoted;
  std::string& text = *text_;
  std::size_t i = pos_;
  for (;;) {
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (state == State::kQuoted) {
        if (c == '"') state = State::kQuoteInQuoted;
        continue;
      }
      if (c == '"' && state != State::kUnquoted) {
        state = State::kQuoted;  // opening, or an escaped quote inside
        continue;
      }
      if (c == ',') {
        state = quotes ? State::kFieldStart : State::kUnquoted;
      } else if (c == '\n' || c == '\r') {
        text.erase(pos_, i + 1 - pos_);
        if (c == '\r') {
          if (text.size() == pos_) Fill();
          if (text.size() > pos_ && text[pos_] == '\n') text.erase(pos_, 1);
        }
        return;
      } else {
        state = State::kUnquoted;
      }
    }
    // Only the records before this one are kept.
    text.resize(pos_);
    i = pos_;
    if (!Fill()) return;
  }
}

bool CsvReader::CutAtLine(std::string_view rest, std::size_t quote,
                          std::vector<CsvField>& fields, CsvRecord& record) {
  const std::size_t end = rest.find_first_of("\n\r", quote);
  if (end == std::string_view::npos) return false;
  const bool past_limit = record.quote_past_limit;
  SplitCsvRecord(rest.substr(0, end), true, fields, record);
  record.next = end + 1;
  if (rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n') ++record.next;
  // A CR at the end of what was read may be half a CRLF: the LF then comes
  // as a blank line, which readers skip.
  record.unterminated_quote = true;
  record.quote_past_limit = past_limit;
  record.quote_offset = quote;
  return true;
}

bool CsvReader::Next(std::vector<CsvField>& fields, CsvRecord& record) {
  for (;;) {
    std::string& text = *text_;
    const std::string_view rest = std::string_view(text).substr(pos_);
    if (rest.empty() && at_end_) return false;
    bool split = !rest.empty() && SplitCsvRecord(rest, at_end_, fields, record);
    if (split ? record.length > max_record_bytes_ : rest.size() > max_record_bytes_) {
      // A quote still open at the limit is taken as a stray one, judged on
      // the limit's bytes alone so that every read size decides alike.
      CsvRecord head;
      SplitCsvRecord(rest.substr(0, max_record_bytes_ + 1), true, fields, head);
      if (head.unterminated_quote) {
        head.quote_past_limit = true;
        split = CutAtLine(rest, head.quote_offset, fields, head);
        if (!split) {
          // The quote's line itself is longer than the limit.
          SkipRecord(false);
          fields.clear();
          record = CsvRecord{};
          record.begin = record.next = pos_;
          record.too_long = true;
          return true;
        }
        record = head;
      }
    } else if (split && record.unterminated_quote) {
      // Never closed before the end: the rest of its line is the record.
      CutAtLine(rest, record.quote_offset, fields, record);
    }
    if (split) {
      record.begin = pos_;
      record.next += pos_;
      pos_ = record.next;
      if (record.length > max_record_bytes_) {
        // Refused alike whether or not one read held it all.
        text.erase(record.begin, record.next - record.begin);
        pos_ = record.next = record.begin;
        record.length = 0;
        record.unterminated_quote = false;
        record.too_long = true;
        fields.clear();
      }
      return true;
    }
    if (rest.size() > max_record_bytes_) {
      SkipRecord();
      fields.clear();
      record = CsvRecord{};
      record.begin = pos_;
      record.next = pos_;
      record.too_long = true;
      return true;
    }
    Fill();
  }
}

}  // namespace humidgas::cli
