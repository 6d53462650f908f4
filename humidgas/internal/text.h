#ifndef HUMIDGAS_INTERNAL_TEXT_H_
#define HUMIDGAS_INTERNAL_TEXT_H_

// The text handling every interface shares: echoing what a user typed in a
// message, lower-casing, trimming and reading a number. Header-only, so that
// the library and each interface hold the same code without the library
// exporting it.

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

namespace humidgas::internal {

/// `text` on one line for a message: newline, tab and carriage return as
/// \n, \t, \r, other control bytes and DEL as \xNN. At most `max_bytes` of
/// the text are kept, cut between UTF-8 characters, then "..." follows.
inline std::string Echo(std::string_view text, std::size_t max_bytes = std::string_view::npos) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t n = text.size();
  const bool cut = n > max_bytes;
  if (cut) {
    n = max_bytes;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  std::string out;
  out.reserve(n + 3);
  for (std::size_t i = 0; i < n; ++i) {
    const char ch = text[i];
    const auto c = static_cast<unsigned char>(ch);
    if (ch == '\n') {
      out += "\\n";
    } else if (ch == '\t') {
      out += "\\t";
    } else if (ch == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  if (cut) out += "...";
  return out;
}

/// ASCII letters lower-cased; every other byte as it is.
inline std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

/// `text` without the spaces and tabs at either end.
inline std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

/// What is wrong with a number's text.
enum class NumberProblem { kNone, kNotANumber, kNotFinite, kUnderflow };

struct NumberRead {
  double value = 0;
  NumberProblem problem = NumberProblem::kNone;
  bool ok() const { return problem == NumberProblem::kNone; }
};

/// `text` read as one finite decimal number: an optional sign (one: "+-20"
/// is no number), digits, no NaN or infinity, no overflow, no nonzero value
/// that underflows. A zero is +0.
inline NumberRead ReadFinite(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  // from_chars takes a '-' of its own: "+-20" would read as -20.
  const bool signed_twice = text.size() > digits.size() && !digits.empty() &&
                            (digits.front() == '-' || digits.front() == '+');
  double value = 0;
  const char* end = digits.data() + digits.size();
  const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
  if (signed_twice || digits.empty() || ptr != end ||
      (ec != std::errc() && ec != std::errc::result_out_of_range))
    return {0, NumberProblem::kNotANumber};
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone; strtod tells an overflow (huge)
    // from an underflow (a nonzero number that rounds to 0 or near it).
    const std::string copy(digits);
    if (std::fabs(std::strtod(copy.c_str(), nullptr)) < 1) return {0, NumberProblem::kUnderflow};
    return {0, NumberProblem::kNotFinite};
  }
  if (!std::isfinite(value)) return {0, NumberProblem::kNotFinite};
  return {value == 0 ? 0.0 : value, NumberProblem::kNone};
}

/// The problem in words after the text as echoed: "\"abc\" is not a number".
inline std::string NumberProblemText(NumberProblem problem, const std::string& quoted) {
  switch (problem) {
    case NumberProblem::kNone: return "";
    case NumberProblem::kNotANumber: return quoted + " is not a number";
    case NumberProblem::kNotFinite: return quoted + " is not a finite number";
    case NumberProblem::kUnderflow:
      return quoted + " underflows: it is nonzero but smaller than the smallest number held "
                      "(about 4.9e-324)";
  }
  return "";
}

}  // namespace humidgas::internal

#endif  // HUMIDGAS_INTERNAL_TEXT_H_
