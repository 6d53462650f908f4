#include "humidgas/chart/svg_writer.h"

#include <cmath>
#include <limits>
#include <locale>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace humidgas::chart {
namespace {

TEST(XmlEscape, TurnsSpecialAndForbiddenCharactersIntoEntities) {
  const struct {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"plain 20 °C, 50 %", "plain 20 °C, 50 %"},
      {"a < b && c > d", "a &lt; b &amp;&amp; c &gt; d"},
      {"\"quoted\" and 'single'", "&quot;quoted&quot; and &apos;single&apos;"},
      {"&amp;", "&amp;amp;"},
      {"tab\tline\nreturn\r", "tab\tline\nreturn\r"},
      {"bell\a nul-free \x01\x1f", "bell\xEF\xBF\xBD nul-free \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(XmlEscape(c.text), c.escaped) << c.text;
}

TEST(SvgNumber, WritesFixedDecimalsWithoutTrailingZeros) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {0, 2, "0"},
      {-0.0, 2, "0"},
      {-0.004, 2, "0"},
      {12.5, 2, "12.5"},
      {12.0, 2, "12"},
      {1234.5678, 2, "1234.57"},
      {-3.14159, 3, "-3.142"},
      {0.125, 0, "0"},
      {999.999, 2, "1000"},
      {1e-7, 2, "0"},
      {-250, 2, "-250"},
  };
  for (const auto& c : cases) EXPECT_EQ(SvgNumber(c.value, c.decimals), c.text) << c.value;
}

// A locale that writes a decimal comma, as many do.
struct CommaPoint : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST(SvgNumber, IgnoresTheGlobalLocale) {
  const std::locale before =
      std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
  const std::string text = SvgNumber(12.5);
  std::locale::global(before);
  EXPECT_EQ(text, "12.5");
}

TEST(SvgNumber, RefusesValuesNoDrawingHolds) {
  EXPECT_THROW(SvgNumber(std::numeric_limits<double>::quiet_NaN()), std::invalid_argument);
  EXPECT_THROW(SvgNumber(INFINITY), std::invalid_argument);
  EXPECT_THROW(SvgNumber(-INFINITY), std::invalid_argument);
}

TEST(SvgPoints, JoinsCoordinatePairs) {
  EXPECT_EQ(SvgPoints({{1, 2.5}, {-3.126, 4}}), "1,2.5 -3.13,4");
  EXPECT_EQ(SvgPoints({}), "");
}

TEST(SvgWriter, NestsElementsAndClosesWhatIsLeftOpen) {
  SvgWriter w(200, 100.5, {{"font-family", "DejaVu Sans"}});
  w.Open("g", {{"class", "a&b"}});
  w.Empty("line", {{"x1", 1.0}, {"y1", 2.25}});
  w.WithText("text", {{"x", 3.0}}, "1 < 2 \"ok\"");
  const std::string svg = w.Finish();
  EXPECT_EQ(svg,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100.5\" "
            "viewBox=\"0 0 200 100.5\" font-family=\"DejaVu Sans\">\n"
            "  <g class=\"a&amp;b\">\n"
            "    <line x1=\"1\" y1=\"2.25\"/>\n"
            "    <text x=\"3\">1 &lt; 2 &quot;ok&quot;</text>\n"
            "  </g>\n"
            "</svg>\n");
}

TEST(SvgWriter, ExtraClosesAreHarmless) {
  SvgWriter w(10, 10);
  w.Close();
  w.Close();
  EXPECT_EQ(w.Finish(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" "
            "viewBox=\"0 0 10 10\">\n"
            "</svg>\n");
}

}  // namespace
}  // namespace humidgas::chart
