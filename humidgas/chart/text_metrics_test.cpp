#include "humidgas/chart/text_metrics.h"

#include <gtest/gtest.h>

namespace humidgas::chart {
namespace {

TEST(TextWidth, CountsEachCodePointOnceAndScalesWithTheFont) {
  EXPECT_EQ(TextWidth("", 12), 0);
  EXPECT_DOUBLE_EQ(TextWidth("10", 10), 2 * 0.64 * 10);
  EXPECT_DOUBLE_EQ(TextWidth("10", 20), 2 * TextWidth("10", 10));
  // Two or three bytes, one glyph.
  EXPECT_DOUBLE_EQ(TextWidth("\u00b0", 10), 0.84 * 10);
  EXPECT_DOUBLE_EQ(TextWidth("\u2212", 10), 0.84 * 10);
  // Narrow punctuation is narrower than a digit, the percent sign wider.
  EXPECT_LT(TextWidth(".", 10), TextWidth("0", 10));
  EXPECT_GT(TextWidth("%", 10), TextWidth("0", 10));
}

TEST(LabelNumber, WritesATrueMinusAndNoNegativeZero) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {5, 0, "5"},          {-5, 0, "\u22125"},  {-0.04, 1, "0.0"}, {-0.0, 0, "0"},
      {-12.25, 2, "\u221212.25"}, {0.5, 1, "0.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(LabelNumber(c.value, c.decimals), c.text) << c.value;
}

TEST(DecimalsOf, ShowsEveryMultipleOfTheStep) {
  EXPECT_EQ(DecimalsOf(10), 0);
  EXPECT_EQ(DecimalsOf(1), 0);
  EXPECT_EQ(DecimalsOf(0.5), 1);
  EXPECT_EQ(DecimalsOf(0.2), 1);
  EXPECT_EQ(DecimalsOf(0.05), 2);
  EXPECT_EQ(DecimalsOf(0.001), 3);
}

}  // namespace
}  // namespace humidgas::chart
