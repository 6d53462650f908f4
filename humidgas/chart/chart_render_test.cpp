#include "humidgas/chart/chart_render.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "humidgas/chart/chart.h"
#include "humidgas/humidgas.h"

#ifdef HUMIDGAS_HAVE_CHART_PNG
#include <cairo.h>
#endif

namespace humidgas::chart {
namespace {

ChartRequest Request(const char* gas, const char* vapour) {
  ChartRequest r;
  r.gas = FindSubstance(gas, Role::kCarrier);
  r.vapour = FindSubstance(vapour, Role::kVapour);
  return r;
}

std::size_t Count(const std::string& svg, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t i = svg.find(what); i != std::string::npos; i = svg.find(what, i + 1)) ++n;
  return n;
}

// Points at the chart's crowded edges still carry their labels.
TEST(ChartRender, LabelsEveryPointOfCrowdedCharts) {
  const PointSpec hot{120, 8.7, Input::kX, "", ""}, humid{45, 38.75, Input::kX, "", ""};
  const auto rh = [](double t, double rh) { return PointSpec{t, rh, Input::kRh, "", ""}; };
  const struct {
    std::optional<Range> t, x;
    std::vector<PointSpec> points;
    bool mollier;
  } cases[] = {
      {Range{0, 130}, Range{0, 50}, {hot, humid}, true},
      {Range{0, 130}, Range{0, 50}, {hot, humid}, false},
      {{}, {}, {rh(0, 100), rh(50, 100), rh(0, 0), rh(50, 0)}, false},  // the corners of the field
      {{}, {}, {rh(20, 50), rh(21, 50), rh(22, 50), rh(20, 55), rh(21, 55)}, false},  // close together
  };
  for (const auto& c : cases) {
    ChartRequest r = Request("air", "water");
    r.t = c.t;
    r.x = c.x;
    r.points = c.points;
    r.process = true;
    r.mollier = c.mollier;
    const std::string svg = RenderChartSvg(r);
    EXPECT_EQ(Count(svg, "class=\"point-label\""), c.points.size()) << c.points.front().t;
  }
}

#ifdef HUMIDGAS_HAVE_CHART_PNG
// The size of a decoded PNG, and whether any pixel is not white.
struct Decoded {
  int width = 0, height = 0;
  bool blank = true;
};

cairo_status_t Read(void* closure, unsigned char* data, unsigned int length) {
  auto* in = static_cast<std::istream*>(closure);
  in->read(reinterpret_cast<char*>(data), length);
  return in->gcount() == static_cast<std::streamsize>(length) ? CAIRO_STATUS_SUCCESS
                                                                : CAIRO_STATUS_READ_ERROR;
}

Decoded DecodePng(const std::string& png) {
  std::istringstream in(png);
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(Read, &in);
  Decoded d;
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(s);
    d.width = cairo_image_surface_get_width(s);
    d.height = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < d.height && d.blank; ++y)
      for (int x = 0; x < d.width && d.blank; ++x) {
        const unsigned char* px = data + y * stride + 4 * x;
        if (px[0] < 200 || px[1] < 200 || px[2] < 200) d.blank = false;
      }
  }
  cairo_surface_destroy(s);
  return d;
}

TEST(Rasters, PngDecodesToTheSvgsSizeAndIsNotBlank) {
  const std::string png = RenderChart(Request("nitrogen", "acetone"), OutputFormat::kPng);
  ASSERT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
  const Decoded d = DecodePng(png);
  EXPECT_EQ(d.width, 1000);
  EXPECT_EQ(d.height, 760);
  EXPECT_FALSE(d.blank);
}

// pdftoppm (poppler-utils) renders the page at 72 dpi: a point a pixel.
TEST(Rasters, PdfDecodesToTheSvgsSizeAndIsNotBlank) {
  if (std::system("pdftoppm -v > /dev/null 2>&1") != 0) GTEST_SKIP() << "no pdftoppm";
  ChartRequest r = Request("air", "water");
  r.mollier = true;
  const std::string pdf = RenderChart(r, OutputFormat::kPdf);
  ASSERT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
  const std::string base = testing::TempDir() + "humidgas_chart_pdf_test";
  {
    std::ofstream out(base + ".pdf", std::ios::binary);
    out << pdf;
  }
  ASSERT_EQ(
      std::system(("pdftoppm -r 72 -png -singlefile '" + base + ".pdf' '" + base + "'").c_str()),
      0);
  std::ifstream in(base + ".png", std::ios::binary);
  std::ostringstream png;
  png << in.rdbuf();
  const Decoded d = DecodePng(png.str());
  EXPECT_EQ(d.width, 1000);
  EXPECT_EQ(d.height, 760);
  EXPECT_FALSE(d.blank);
  std::remove((base + ".pdf").c_str());
  std::remove((base + ".png").c_str());
}
#else
TEST(Rasters, AreRefusedWhenNotBuilt) {
  try {
    ConvertSvg("<svg/>", OutputFormat::kPng);
    ADD_FAILURE();
  } catch (const render::InputError& e) {
    EXPECT_NE(std::string(e.what()).find("PNG and PDF output was not built"), std::string::npos);
  }
}
#endif

}  // namespace
}  // namespace humidgas::chart
