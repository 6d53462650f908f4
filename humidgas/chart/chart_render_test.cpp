#include "humidgas/chart/chart_render.h"

#include <gtest/gtest.h>

namespace humidgas::chart {
namespace {

TEST(FormatOfPath, ReadsTheEnding) {
  EXPECT_EQ(FormatOfPath("a.png"), OutputFormat::kPng);
  EXPECT_EQ(FormatOfPath("A.PDF"), OutputFormat::kPdf);
  EXPECT_EQ(FormatOfPath("a.svg"), OutputFormat::kSvg);
  EXPECT_EQ(FormatOfPath("png"), OutputFormat::kSvg);
}

}  // namespace
}  // namespace humidgas::chart
