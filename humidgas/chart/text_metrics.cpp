#include "humidgas/chart/text_metrics.h"

#include <cmath>

#include <fmt/format.h>

namespace humidgas::chart {

// Advance widths of DejaVu Sans in em, slightly generous to keep labels
// apart: the renderer may pick a wider font.
double TextWidth(std::string_view text, double size) {
  double em = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;  // inside a UTF-8 sequence
    if (c >= '0' && c <= '9')
      em += 0.64;
    else if (c == ' ' || c == '.' || c == ',' || c == ':')
      em += 0.33;
    else if (c == '%')
      em += 0.95;
    else if (c == '-' || c == '/' || c == '(' || c == ')')
      em += 0.4;
    else if (c >= 0x80)
      em += 0.84;  // −, °, ·
    else
      em += 0.64;
  }
  return em * size;
}

std::string LabelNumber(double v, int decimals) {
  std::string text = fmt::format("{:.{}f}", v, decimals);
  if (text.find_first_not_of("-0.") == std::string::npos) text = text.substr(text[0] == '-');
  if (text.front() == '-') text = "\u2212" + text.substr(1);
  return text;
}

int DecimalsOf(double step) {
  return step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
}

}  // namespace humidgas::chart
