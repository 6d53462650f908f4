#include "humidgas/chart/chart_render.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "humidgas/chart/chart.h"
#include "humidgas/render/inputs.h"

#ifdef HUMIDGAS_HAVE_CHART_PNG
#include <cairo.h>
#endif

namespace humidgas::chart {
namespace {

TEST(FormatOfPath, ReadsTheEnding) {
  EXPECT_EQ(FormatOfPath("a.png"), OutputFormat::kPng);
  EXPECT_EQ(FormatOfPath("A.PDF"), OutputFormat::kPdf);
  EXPECT_EQ(FormatOfPath("a.svg"), OutputFormat::kSvg);
  EXPECT_EQ(FormatOfPath("out/A.Svg"), OutputFormat::kSvg);
  // No ending: SVG.
  EXPECT_EQ(FormatOfPath("png"), OutputFormat::kSvg);
  EXPECT_EQ(FormatOfPath(""), OutputFormat::kSvg);
  EXPECT_EQ(FormatOfPath("charts.v2/air"), OutputFormat::kSvg);
  EXPECT_EQ(FormatOfPath(".chart"), OutputFormat::kSvg);
}

TEST(FormatOfPath, RefusesAnyOtherEndingListingThoseAccepted) {
  for (const char* path : {"x.jpg", "x.JPEG", "chart.svgz", "a.png.txt", "x."}) {
    SCOPED_TRACE(path);
    try {
      FormatOfPath(path, "--chart");
      ADD_FAILURE() << "accepted";
    } catch (const render::InputError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("--chart: ", 0), 0u) << message;
      EXPECT_NE(message.find(".svg, .png or .pdf"), std::string::npos) << message;
    }
  }
}

// A process's "step" sets how its lines run.
TEST(ChartOptions, DrawAProcessAsItsStepRuns) {
  const std::string json =
      R"({"step": "cool", "inlet": {"gas": {"name": "nitrogen"}, "vapour": {"name": "toluene"}, )"
      R"("inputs": {"t_C": 40, "p_bar": 1.01325}, "state": {"absolute_humidity_g_per_kg": 200}},)"
      R"("outlet": {"inputs": {"t_C": -10, "p_bar": 1.01325}, "state": {"absolute_humidity_g_per_kg": 15.1690027358496}}})";
  ChartOptions o;
  o.process_json = json;
  const ChartRequest r = ParseChartOptions(o);
  ASSERT_EQ(r.paths.size(), 1u);
  EXPECT_EQ(r.paths[0], PathKind::kCooling);
  const std::string svg = RenderChart(o, OutputFormat::kSvg);
  EXPECT_NE(svg.find("<polyline class=\"process\""), std::string::npos);
  // Its states are named as the process's, never as --point.
  o.process_json.replace(o.process_json.find("\"t_C\": 40"), 10, "\"t_C\": 900");
  try {
    RenderChart(o, OutputFormat::kSvg);
    ADD_FAILURE() << "drawn";
  } catch (const render::InputError& e) {
    EXPECT_EQ(std::string(e.what()).find("--point"), std::string::npos) << e.what();
  }
  o.process_json = json;
  for (std::size_t at; (at = o.process_json.find("1.01325")) != std::string::npos;)
    o.process_json.replace(at, 7, "200");
  try {
    RenderChart(o, OutputFormat::kSvg);
    ADD_FAILURE() << "drawn";
  } catch (const render::InputError& e) {
    const std::string message = e.what();
    EXPECT_EQ(message.rfind("the process's pressure, 200 bar, is outside", 0), 0u) << message;
  }
}

TEST(ChartOptions, AreReadAsTheCommandReadsThem) {
  ChartOptions o;
  o.range = "full";
  o.points = {"20,60", "45,x=8.76"};
  o.process = true;
  const ChartRequest r = ParseChartOptions(o);
  EXPECT_TRUE(r.full_range);
  ASSERT_EQ(r.points.size(), 2u);
  ASSERT_EQ(r.links.size(), 1u);
  o.range = "wide";
  EXPECT_THROW(ParseChartOptions(o), render::InputError);
  o.range = "fitted";
  o.points = {"20,60"};
  EXPECT_THROW(ParseChartOptions(o), render::InputError);  // --process with one point
}

// In IP on the ASHRAE datum the enthalpy lines are drawn at round values
// of the tables' enthalpy, and the heading says so.
TEST(ChartOptions, IpDatumMovesTheEnthalpyLinesAndIsNamed) {
  ChartOptions o;
  o.units = "ip";
  o.ip_datum = "ashrae";
  const ChartRequest r = ParseChartOptions(o);
  EXPECT_EQ(r.units.ip_datum, render::IpDatum::kAshrae);
  const Chart chart = BuildChart(r);
  int lines = 0;
  for (const Curve& c : chart.curves) {
    if (c.kind != CurveKind::kEnthalpy) continue;
    ++lines;
    const double shown = render::ToShown(render::Dimension::kGasEnthalpy, r.units, c.value);
    EXPECT_NEAR(shown / chart.h_step, std::round(shown / chart.h_step), 1e-9) << shown;
    // On the library's zero the same line would not be round.
    const double library = render::ToShown(render::Dimension::kEnthalpy, r.units, c.value);
    EXPECT_GT(std::fabs(library / chart.h_step - std::round(library / chart.h_step)), 0.01);
  }
  EXPECT_GE(lines, 5);
  EXPECT_NE(RenderChartSvg(o).find("enthalpy datum ashrae"), std::string::npos);
  o.gas = "nitrogen";
  EXPECT_THROW(ParseChartOptions(o), render::InputError);
  o.gas = "air";
  o.units = "si";
  EXPECT_THROW(ParseChartOptions(o), render::InputError);
}

TEST(ChartOptions, DrawAProcessFromItsJson) {
  const std::string json =
      R"({"inlets": [)"
      R"({"gas": {"name": "nitrogen"}, "vapour": {"name": "acetone"}, "inputs": {"t_C": 10, "p_bar": 1.2}, "state": {"absolute_humidity_g_per_kg": 20}},)"
      R"({"inputs": {"t_C": 0, "p_bar": 1.2}, "state": {"absolute_humidity_g_per_kg": 5}}],)"
      R"("outlet": {"inputs": {"t_C": 5, "p_bar": 1.2}, "state": {"absolute_humidity_g_per_kg": 12.5}}})";
  ChartOptions o;
  o.process_json = json;
  const ChartRequest r = ParseChartOptions(o);
  EXPECT_STREQ(r.gas->name, "nitrogen");
  EXPECT_STREQ(r.vapour->name, "acetone");
  EXPECT_DOUBLE_EQ(r.p, 1.2);
  ASSERT_EQ(r.points.size(), 3u);
  EXPECT_EQ(r.points[2].name, "out");
  ASSERT_EQ(r.links.size(), 2u);
  EXPECT_EQ(r.links[0], (std::pair<std::size_t, std::size_t>{0, 2}));
  EXPECT_EQ(r.links[1], (std::pair<std::size_t, std::size_t>{1, 2}));
  const std::string svg = RenderChart(o, OutputFormat::kSvg);
  const auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t i = svg.find(what); i != std::string::npos; i = svg.find(what, i + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("class=\"state-point\""), 3u);
  EXPECT_EQ(count("class=\"process\""), 2u);
  EXPECT_EQ(count(">in 1  10.0 °C"), 1u);
}

// A step's result reaches the chart as its states, not as text.
TEST(ChartRender, DrawsAStepResultAsItsStates) {
  const humidgas::Gas gas("nitrogen", "acetone");
  const humidgas::Flow flow{100, humidgas::FlowUnit::kDryMassKgPerH};
  const humidgas::StepResult mix = humidgas::Mix(
      {humidgas::Stream::At(gas, {10, 1.2, humidgas::Input::kX, 20}, flow),
       humidgas::Stream::At(gas, {0, 1.2, humidgas::Input::kX, 5}, flow)});
  const Process p = ProcessOf(mix);
  EXPECT_EQ(p.gas, "nitrogen");
  EXPECT_EQ(p.vapour, "acetone");
  ASSERT_EQ(p.inlets.size(), 2u);
  EXPECT_EQ(p.inlets[1].name, "in 2");
  EXPECT_EQ(p.inlets[1].t, 0);
  EXPECT_EQ(p.outlet.x, mix.outlet.x());
  EXPECT_EQ(p.outlet.p, 1.2);
  EXPECT_EQ(p.step, "mix");
  const std::string svg = ProcessChart(mix, "x.svg");
  std::size_t points = 0;
  for (std::size_t i = svg.find("class=\"state-point\""); i != std::string::npos;
       i = svg.find("class=\"state-point\"", i + 1))
    ++points;
  EXPECT_EQ(points, 3u);
  EXPECT_NE(svg.find(">in 1  10.0 °C"), std::string::npos);
}

std::size_t Count(const std::string& svg, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t i = svg.find(what); i != std::string::npos; i = svg.find(what, i + 1)) ++n;
  return n;
}

// Points at the chart's crowded edges still carry their labels.
TEST(ChartRender, LabelsEveryPointOfCrowdedCharts) {
  const struct {
    const char* t;
    const char* x;
    std::vector<std::string> points;
    bool mollier;
  } cases[] = {
      {"0:130", "0:50", {"120,x=8.7", "45,x=38.75"}, true},
      {"0:130", "0:50", {"120,x=8.7", "45,x=38.75"}, false},
      {"", "", {"0,100", "50,100", "0,0", "50,0"}, false},  // the corners of the field
      {"", "", {"20,50", "21,50", "22,50", "20,55", "21,55"}, false},  // close together
  };
  for (const auto& c : cases) {
    ChartOptions o;
    o.temperature = c.t;
    o.x = c.x;
    o.points = c.points;
    o.process = true;
    o.mollier = c.mollier;
    const std::string svg = RenderChartSvg(o);
    EXPECT_EQ(Count(svg, "class=\"point-label\""), c.points.size()) << c.points.front();
  }
}

// A step of more streams than the chart has points is refused as a process,
// not as an option the caller never gave.
TEST(ChartRender, RefusesAStepOfMoreStatesThanPoints) {
  const humidgas::Gas gas("air", "water");
  const humidgas::Flow flow{100, humidgas::FlowUnit::kDryMassKgPerH};
  std::vector<humidgas::Stream> streams;
  for (int i = 0; i < 30; ++i)
    streams.push_back(
        humidgas::Stream::At(gas, {10.0 + i, 1.01325, humidgas::Input::kRh, 50}, flow));
  try {
    ProcessChart(humidgas::Mix(streams), "x.svg");
    ADD_FAILURE() << "drawn";
  } catch (const render::InputError& e) {
    EXPECT_STREQ(e.what(), "the process's 31 states are more than the chart's 26 points");
  }
}

// A compressor's inlet lies beyond saturation at the outlet's pressure: it is
// drawn there, labelled with its own state at its own pressure, not refused.
TEST(ChartRender, DrawsAStateAtAnotherPressureWithItsOwnLabel) {
  const humidgas::Gas gas("air", "water");
  const humidgas::StepResult compressed =
      humidgas::Compress(humidgas::Stream::At(gas, {20, 1.01325, humidgas::Input::kRh, 80}), 5);
  ASSERT_GT(compressed.condensate_g_per_kg, 0);
  const std::string svg = ProcessChart(compressed, "x.svg");
  EXPECT_NE(svg.find(">in  20.0 °C, 80.0 % at 1.01325 bar<"), std::string::npos);
  EXPECT_NE(svg.find(">out  20.0 °C, 100.0 %<"), std::string::npos);
  EXPECT_NE(svg.find("water in air at 5 bar"), std::string::npos);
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
  ChartOptions o;
  o.gas = "nitrogen";
  o.vapour = "acetone";
  const std::string png = RenderChart(o, OutputFormat::kPng);
  ASSERT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
  const Decoded d = DecodePng(png);
  EXPECT_EQ(d.width, 1000);
  EXPECT_EQ(d.height, 760);
  EXPECT_FALSE(d.blank);
}

// pdftoppm (poppler-utils) renders the page at 72 dpi: a point a pixel.
TEST(Rasters, PdfDecodesToTheSvgsSizeAndIsNotBlank) {
  if (std::system("pdftoppm -v > /dev/null 2>&1") != 0) GTEST_SKIP() << "no pdftoppm";
  ChartOptions o;
  o.mollier = true;
  const std::string pdf = RenderChart(o, OutputFormat::kPdf);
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
