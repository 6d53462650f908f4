#ifndef HUMIDGAS_CLI_CHART_SVG_H_
#define HUMIDGAS_CLI_CHART_SVG_H_

#include <string>

#include "cli/chart.h"

namespace humidgas::cli {

/// Where the plot lies in the SVG's coordinates (y grows downward) and how
/// data maps onto it.
struct PlotFrame {
  double left = 0, top = 0, right = 0, bottom = 0;
  Range t, x;
  double X(double temperature) const {
    return left + (temperature - t.lo) / t.span() * (right - left);
  }
  double Y(double humidity) const { return bottom - (humidity - x.lo) / x.span() * (bottom - top); }
};

PlotFrame FrameOf(const Chart& chart);

/// The chart as a self-contained SVG document. Every curve, point and label
/// lies inside the plot rectangle, which the document marks as
/// <rect class="plot-area" data-t-range="lo hi" data-x-range="lo hi" .../>;
/// curves are <polyline> elements of class saturation, relative-humidity
/// (data-rh, %), enthalpy (data-h, J/kg) and wet-bulb (data-tw, °C).
std::string RenderSvg(const Chart& chart);

}  // namespace humidgas::cli

#endif  // HUMIDGAS_CLI_CHART_SVG_H_
