#include "humidgas/chart/label_placement.h"

#include <cmath>

#include <gtest/gtest.h>

namespace humidgas::chart {
namespace {

TEST(Around, StartsAtThePreferredPlaceAndStaysOnTheLine) {
  const std::vector<double> at = Around(50, 100, 20);
  ASSERT_FALSE(at.empty());
  EXPECT_EQ(at.front(), 50);
  EXPECT_EQ(at[1], 56);
  EXPECT_EQ(at[2], 44);
  for (double s : at) {
    EXPECT_GE(s, 10);
    EXPECT_LE(s, 90);
  }
  EXPECT_EQ(Around(0, 100, 20).front(), 10);  // pulled onto the line
  EXPECT_TRUE(Around(5, 10, 20).empty());     // longer than the line
}

TEST(AlongLine, CentresTurnedBoxesOnTheLineOrBesideIt) {
  const Points diagonal = {{0, 0}, {100, 100}};
  for (const Box& b : AlongLine(diagonal, 20, 10, 70, 20)) {
    EXPECT_NEAR(b.cx, b.cy, 1e-9);
    EXPECT_NEAR(b.angle, kPi / 4, 1e-12);
    EXPECT_EQ(b.hw, 12);
  }
  // A negative offset lifts the box to the line's upper side (smaller y).
  const Points level = {{0, 50}, {100, 50}};
  const std::vector<Box> above = AlongLine(level, 20, 10, 50, INFINITY, -10);
  ASSERT_FALSE(above.empty());
  EXPECT_EQ(above.front().cy, 40);
}

TEST(Layout, TakesTheFirstFreeBoxAndNeverTwoThatOverlap) {
  Layout layout({0, 0, 100, 100});
  const Box first{20, 20, 5, 5, 0};
  EXPECT_TRUE(layout.Inside(first));
  EXPECT_FALSE(layout.Inside({2, 20, 5, 5, 0}));  // too near the edge
  ASSERT_TRUE(layout.First({{{first}, {}}}));
  // The same place again is taken; the next candidate is given.
  const std::optional<Box> second = layout.First({{{first, {40, 20, 5, 5, 0}}, {}}});
  ASSERT_TRUE(second);
  EXPECT_EQ(second->cx, 40);
  // A line to avoid and a blocked line both keep boxes off.
  const Points across = {{0, 60}, {100, 60}};
  EXPECT_FALSE(layout.First({{{{50, 60, 5, 5, 0}}, {&across}}}));
  layout.Block(across);
  EXPECT_FALSE(layout.Free({70, 60, 5, 5, 0}, {}));
  EXPECT_TRUE(layout.Free({70, 80, 5, 5, 0}, {}));
}

// Labels keep a gap, so that their texts and halos do not run together; one
// turned along a line keeps it as an upright one does.
TEST(Layout, KeepsAGapBetweenLabels) {
  Layout layout({0, 0, 200, 200});
  layout.Take({50, 50, 10, 5, 0});
  EXPECT_FALSE(layout.Free({50 + 20 + kLabelGap - 0.5, 50, 10, 5, 0}, {}));
  EXPECT_TRUE(layout.Free({50 + 20 + kLabelGap + 0.5, 50, 10, 5, 0}, {}));
  layout.Take({150, 150, 20, 4, 0.6});
  EXPECT_FALSE(layout.Free({150, 150 + 4 / std::cos(0.6) + 4 + kLabelGap / 2, 20, 4, 0.6}, {}));
}

// The last resort of a label that must be shown: inside and clear of the
// other labels, whatever lines it crosses.
TEST(Layout, FirstApartCrossesLinesButNeverALabel) {
  Layout layout({0, 0, 100, 100});
  const Points across = {{0, 50}, {100, 50}};
  layout.Block(across);
  layout.Take({20, 50, 5, 5, 0});
  EXPECT_FALSE(layout.First({{{{60, 50, 5, 5, 0}}, {}}}));
  const std::optional<Box> b =
      layout.FirstApart({{20, 50, 5, 5, 0}, {2, 50, 5, 5, 0}, {60, 50, 5, 5, 0}});
  ASSERT_TRUE(b);
  EXPECT_EQ(b->cx, 60);
  EXPECT_FALSE(layout.FirstApart({{60, 50, 5, 5, 0}}));  // now taken
}

}  // namespace
}  // namespace humidgas::chart
