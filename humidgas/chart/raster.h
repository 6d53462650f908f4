#ifndef HUMIDGAS_CHART_RASTER_H_
#define HUMIDGAS_CHART_RASTER_H_

#include <string>

#include "humidgas/chart/chart_render.h"

namespace humidgas::chart::internal {

/// `svg` as PNG or PDF through librsvg and cairo (chart_png.cpp, built with
/// HUMIDGAS_CHART_PNG).
/// @throws InputError when librsvg refuses the document or cairo fails.
std::string RasterOf(const std::string& svg, OutputFormat format);

}  // namespace humidgas::chart::internal

#endif  // HUMIDGAS_CHART_RASTER_H_
