#include "humidgas/chart/chart_render.h"

#include "humidgas/chart/chart_svg.h"
#include "humidgas/chart/raster.h"

namespace humidgas::chart {

#ifdef HUMIDGAS_HAVE_CHART_PNG
bool RastersAvailable() { return true; }
#else
bool RastersAvailable() { return false; }
#endif

std::string RenderChartSvg(const ChartRequest& request) {
  return RenderSvg(BuildChart(request));
}

std::string ConvertSvg(const std::string& svg, OutputFormat format) {
  if (format == OutputFormat::kSvg) return svg;
#ifdef HUMIDGAS_HAVE_CHART_PNG
  return internal::RasterOf(svg, format);
#else
  throw InputError(
      "-o: PNG and PDF output was not built into this humidgas (it needs librsvg and cairo); "
      "give a file ending in .svg");
#endif
}

std::string RenderChart(const ChartRequest& request, OutputFormat format) {
  return ConvertSvg(RenderChartSvg(request), format);
}

}  // namespace humidgas::chart
