#include "humidgas/chart/svg_geometry.h"

#include <cmath>

#include <gtest/gtest.h>

namespace humidgas::chart {
namespace {

TEST(Simplify, DropsWhatLiesOnTheLineAndKeepsCornersAndEnds) {
  const Points straight = {{0, 0}, {1, 1}, {2, 2.01}, {3, 3}, {4, 4}};
  const Points kept = Simplify(straight, 0.05);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept.front().x, 0);
  EXPECT_EQ(kept.back().x, 4);
  const Points corner = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}};
  EXPECT_EQ(Simplify(corner, 0.05).size(), 3u);
  EXPECT_EQ(Simplify({{0, 0}, {5, 5}}, 1).size(), 2u);
}

TEST(Boxes, OverlapOnlyWhenTheyShareAPointTurnedOrNot) {
  const Box a{0, 0, 2, 1, 0};
  EXPECT_TRUE(Overlap(a, {3, 0, 1.5, 1, 0}));
  EXPECT_FALSE(Overlap(a, {4, 0, 1.5, 1, 0}));
  // Turned a quarter, a long thin box reaches up, not across.
  EXPECT_FALSE(Overlap(a, {3.5, 0, 3, 0.5, kPi / 2}));
  EXPECT_TRUE(Overlap(a, {3.5, 0, 3, 0.5, 0}));
  // Corners of a box turned by a quarter: its half width runs along y.
  const auto c = Corners({0, 0, 2, 1, kPi / 2});
  for (const SvgPoint& p : c) {
    EXPECT_NEAR(std::fabs(p.x), 1, 1e-12);
    EXPECT_NEAR(std::fabs(p.y), 2, 1e-12);
  }
}

TEST(Boxes, AreCrossedByTheSegmentsThroughThem) {
  const Box b{10, 10, 2, 1, kPi / 4};
  EXPECT_TRUE(SegmentCrosses(b, {0, 10}, {20, 10}));
  EXPECT_FALSE(SegmentCrosses(b, {0, 0}, {20, 0}));
  EXPECT_TRUE(Crosses(b, {{0, 0}, {0, 20}, {20, 20}, {10, 10}}));
  EXPECT_FALSE(Crosses(b, {{0, 0}, {0, 20}}));
}

TEST(Path, MeasuresAlongThePolylineAndClampsToItsEnds) {
  const Points line = {{0, 0}, {3, 4}, {3, 10}};
  const Path path(line);
  EXPECT_EQ(path.length(), 11);
  EXPECT_NEAR(path.At(2.5).x, 1.5, 1e-12);
  EXPECT_NEAR(path.At(2.5).y, 2, 1e-12);
  EXPECT_NEAR(path.At(8).y, 7, 1e-12);
  EXPECT_EQ(path.At(-1).y, 0);
  EXPECT_EQ(path.At(99).y, 10);
}

TEST(ReadableAngle, NeverTurnsTextUpsideDown) {
  EXPECT_EQ(ReadableAngle({0, 0}, {1, 0}), 0);
  EXPECT_NEAR(ReadableAngle({1, 0}, {0, 0}), 0, 1e-12);
  EXPECT_NEAR(ReadableAngle({1, 1}, {0, 0}), kPi / 4, 1e-12);
  for (double a = -3; a <= 3; a += 0.1) {
    const double r = ReadableAngle({0, 0}, {std::cos(a), std::sin(a)});
    EXPECT_LE(std::fabs(r), kPi / 2 + 1e-12) << a;
  }
}

}  // namespace
}  // namespace humidgas::chart
