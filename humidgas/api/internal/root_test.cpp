#include "humidgas/api/internal/root.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace humidgas::internal {
namespace {

TEST(FindRoot, ClosesOnTheRootToTheLastBits) {
  const auto cube = [](double t) { return t * t * t - 2; };
  const std::optional<double> root = FindRoot(cube, 0, 10);
  ASSERT_TRUE(root);
  EXPECT_NEAR(*root, std::cbrt(2.0), 1e-13);
  // A root at 0, where a relative tolerance alone would never stop.
  const std::optional<double> zero = FindRoot([](double t) { return std::sin(t); }, -1, 0.5);
  ASSERT_TRUE(zero);
  EXPECT_NEAR(*zero, 0, 1e-13);
}

TEST(FindRoot, RefusesWhatIsNoBracket) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto line = [](double t) { return t - 1; };
  EXPECT_FALSE(FindRoot(line, 2, 3));    // no sign change
  EXPECT_FALSE(FindRoot(line, 3, 0));    // ends reversed
  EXPECT_FALSE(FindRoot(line, nan, 3));  // an end not a number
  EXPECT_FALSE(FindRoot(line, 0, inf));  // an end that evaluates infinite
  // Not a number inside the bracket: refused rather than closed on it.
  EXPECT_FALSE(FindRoot([](double t) { return t > 0.25 && t < 0.8 ? std::nan("") : t - 0.5; }, 0, 1));
  EXPECT_EQ(FindRoot(line, 1, 5), 1.0);  // a root at an end is that end
}

}  // namespace
}  // namespace humidgas::internal
