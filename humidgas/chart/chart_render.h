#ifndef HUMIDGAS_CHART_CHART_RENDER_H_
#define HUMIDGAS_CHART_CHART_RENDER_H_

#include <string>

#include "humidgas/chart/chart.h"

namespace humidgas::chart {

/// The chart of `request` as an SVG document.
/// @throws InputError as BuildChart does.
std::string RenderChartSvg(const ChartRequest& request);

enum class OutputFormat { kSvg, kPng, kPdf };

/// Whether this build renders PNG and PDF (librsvg and cairo).
bool RastersAvailable();

/// `svg` (a document RenderSvg wrote) as the bytes of `format`: the SVG
/// itself, or a PNG of its size in pixels, or a PDF page of its size in points.
/// @throws InputError when PNG or PDF output was not built, or the renderer fails.
std::string ConvertSvg(const std::string& svg, OutputFormat format);

/// The chart of `request` as the bytes of `format`.
/// @throws InputError as BuildChart and ConvertSvg do.
std::string RenderChart(const ChartRequest& request, OutputFormat format);

}  // namespace humidgas::chart

#endif  // HUMIDGAS_CHART_CHART_RENDER_H_
