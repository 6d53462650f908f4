#ifndef HUMIDGAS_CHART_TEXT_METRICS_H_
#define HUMIDGAS_CHART_TEXT_METRICS_H_

#include <string>
#include <string_view>

namespace humidgas::chart {

/// The width of `text` set at font `size` (SVG user units): the advance
/// widths of DejaVu Sans, slightly generous, one per UTF-8 code point.
double TextWidth(std::string_view text, double size);

/// `v` as a chart label shows it: `decimals` fixed decimals, a true minus
/// sign (U+2212), never "-0".
std::string LabelNumber(double v, int decimals);

/// The decimals that show a multiple of `step` exactly: 0 for a step of 1
/// and above, 1 for 0.5, 2 for 0.05.
int DecimalsOf(double step);

}  // namespace humidgas::chart

#endif  // HUMIDGAS_CHART_TEXT_METRICS_H_
