#ifndef HUMIDGAS_CHART_CHART_SVG_H_
#define HUMIDGAS_CHART_CHART_SVG_H_

#include <string>

#include "humidgas/chart/chart.h"
#include "humidgas/chart/svg_writer.h"

namespace humidgas::chart {

/// Where the plot lies in the SVG's coordinates (y grows downward) and how
/// data maps onto it.
/// In the Mollier (h-x) form the humidity runs across and the temperature up.
struct PlotFrame {
  double left = 0, top = 0, right = 0, bottom = 0;
  Range t, x;
  bool mollier = false;
  /// Where the state `t`, `x` lies.
  SvgPoint At(double temperature, double humidity) const {
    if (mollier)
      return {left + (humidity - x.lo) / x.span() * (right - left),
              bottom - (temperature - t.lo) / t.span() * (bottom - top)};
    return {left + (temperature - t.lo) / t.span() * (right - left),
            bottom - (humidity - x.lo) / x.span() * (bottom - top)};
  }
};

PlotFrame FrameOf(const Chart& chart);

/// The chart as a self-contained SVG document. Every curve, point and label
/// lies inside the plot rectangle, which the document marks as
/// <rect class="plot-area" data-t-range="lo hi" data-x-range="lo hi" .../>;
/// (and data-form="mollier" in that form); curves are <polyline> elements of
/// class saturation, relative-humidity (data-rh, %), enthalpy (data-h, J/kg),
/// wet-bulb (data-tw, °C) and specific-volume (data-v, m³/kg); a flammable
/// vapour's band is the <polygon class="lel-band">; a process line is a
/// <line class="process">, or a <polyline class="process"> where it follows a
/// curve. Every label is a <text> of class curve-label, axis-label,
/// band-label or scale-label with data-box="cx cy hw hh angle", or a point's
/// <g class="point-label"> rectangle (joined to a point set apart from it by
/// a <line class="leader">). The handbook style's scales are one
/// <path class="scale">, partly outside the plot.
std::string RenderSvg(const Chart& chart);

}  // namespace humidgas::chart

#endif  // HUMIDGAS_CHART_CHART_SVG_H_
