#include "humidgas/internal/text.h"

#include <gtest/gtest.h>

namespace humidgas::internal {
namespace {

TEST(Text, EchoKeepsOneLineAndCutsBetweenCharacters) {
  EXPECT_EQ(Echo(std::string("a\nb\tc\rd\x01\x1b\x7f", 10)), "a\\nb\\tc\\rd\\x01\\x1b\\x7f");
  EXPECT_EQ(Echo("plain °C"), "plain °C");
  // "°" is two bytes: a cut inside it backs off to before it.
  EXPECT_EQ(Echo("ab°C", 3), "ab...");
  EXPECT_EQ(Echo("abc", 3), "abc");
}

TEST(Text, LowerAndTrimTouchOnlyWhatTheySay) {
  EXPECT_EQ(Lower("AcEtone-Ä"), "acetone-Ä");
  EXPECT_EQ(Trim(" \t 20 \t"), "20");
  EXPECT_EQ(Trim(" "), "");
}

TEST(Text, ReadsOneFiniteNumber) {
  const struct {
    const char* text;
    NumberProblem problem;
    double value;
  } cases[] = {
      {"20", NumberProblem::kNone, 20},         {"+20", NumberProblem::kNone, 20},
      {"-0", NumberProblem::kNone, 0},          {"1e308", NumberProblem::kNone, 1e308},
      {"+-20", NumberProblem::kNotANumber, 0},  {"--20", NumberProblem::kNotANumber, 0},
      {"", NumberProblem::kNotANumber, 0},      {" 20", NumberProblem::kNotANumber, 0},
      {"20x", NumberProblem::kNotANumber, 0},   {"nan", NumberProblem::kNotFinite, 0},
      {"inf", NumberProblem::kNotFinite, 0},    {"1e309", NumberProblem::kNotFinite, 0},
      {"1e-400", NumberProblem::kUnderflow, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const NumberRead read = ReadFinite(c.text);
    EXPECT_EQ(read.problem, c.problem);
    if (read.ok()) {
      EXPECT_EQ(read.value, c.value);
      EXPECT_FALSE(std::signbit(read.value));  // no -0 from "-0" either
    }
  }
  EXPECT_EQ(NumberProblemText(NumberProblem::kNotANumber, "\"x\""), "\"x\" is not a number");
}

}  // namespace
}  // namespace humidgas::internal
