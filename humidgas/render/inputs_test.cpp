/*
 * Tests how text becomes a number or a refusal, in SI and in IP units, and the helpers Echo and
 * IsSweep. Refusal turns the outcome of ParseNumber into a string, so a case can check the wording
 * or, by an empty string, that the number was accepted.
 */
#include "humidgas/render/inputs.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace humidgas::render {
namespace {

// The message of the InputError that `f` throws, or "" when it throws none.
template <class F>
std::string Refusal(F f) {
  // Just InputError is caught; another exception leaves the helper and fails the test.
  try {
    f();
  } catch (const InputError& e) {
    return e.what();
  }
  return "";
}

TEST(ParseNumber, AcceptsPlainDecimalNumbers) {
  const struct {
    const char* text;
    double value;
  } cases[] = {{"20", 20},  {"+20", 20},          {"-5.5", -5.5}, {"1e3", 1000},
               {".5", 0.5}, {"1.01325", 1.01325}, {"-0", 0}};
  for (const auto& c : cases) EXPECT_EQ(ParseNumber(c.text, Info(Condition::kT)), c.value) << c.text;
}

TEST(ParseNumber, RefusesWhatIsNotOneFiniteNumber) {
  // `problem` is a part of the message, enough to tell the three kinds of refusal apart: no
  // number, not finite, underflow. The text 1e999 overflows and counts as not finite.
  const struct {
    const char* text;
    const char* problem;
  } cases[] = {
      {"", "is not a number"},
      {"abc", "is not a number"},
      {"20abc", "is not a number"},
      {" 20", "is not a number"},
      {"20 ", "is not a number"},
      {"0x10", "is not a number"},
      {"1,5", "is not a number"},
      {"++1", "is not a number"},
      {"nan", "is not a finite number"},
      {"NaN", "is not a finite number"},
      {"-nan", "is not a finite number"},
      {"inf", "is not a finite number"},
      {"-infinity", "is not a finite number"},
      {"1e999", "is not a finite number"},
      {"+-20", "is not a number"},
      {"+-0", "is not a number"},
      {"-+20", "is not a number"},
      {"1e-400", "\"1e-400\" underflows"},
      {"-1e-400", "\"-1e-400\" underflows"},
  };
  for (const auto& c : cases) {
    const std::string message = Refusal([&] { ParseNumber(c.text, Info(Condition::kT)); });
    EXPECT_NE(message.find(c.problem), std::string::npos) << c.text << ": " << message;
    // One line that names the option and what it accepts.
    EXPECT_EQ(message.rfind("-t: ", 0), 0u) << message;
    // The bound of the dry-bulb temperature in the default units, °C.
    EXPECT_NE(message.find("above -273.15"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

TEST(ParseNumber, ZeroIsPositive) {
  // -0 equals 0 in a comparison, so the sign bit has to be looked at itself.
  for (const char* text : {"-0", "-0.0", "-0e5"})
    EXPECT_FALSE(std::signbit(ParseNumber(text, Info(Input::kRh)))) << text;
}

// The problem alone, for messages that give their own context.
TEST(TryParseNumber, NamesTheProblemWithoutTheOption) {
  EXPECT_EQ(TryParseNumber("20", Info(Condition::kT)).value, 20);
  EXPECT_TRUE(TryParseNumber("20", Info(Condition::kT)).ok());
  EXPECT_EQ(TryParseNumber("abc", Info(Condition::kT)).problem, "\"abc\" is not a number");
  // 0 is accepted for a relative humidity, hence "below"; the temperature's bound is not, hence
  // "not above".
  EXPECT_EQ(TryParseNumber("-5", Info(Input::kRh)).problem, "-5 is below 0");
  EXPECT_EQ(TryParseNumber("-300", Info(Condition::kT)).problem, "-300 is not above -273.15");
}

TEST(Echo, EscapesControlCharactersOnly) {
  EXPECT_EQ(Echo("20\n"), "20\\n");
  EXPECT_EQ(Echo("a\tb\rc"), "a\\tb\\rc");
  // The length counts the letter and three control characters, each of which comes out as \xNN.
  EXPECT_EQ(Echo(std::string("a\x01\x1b\x7f", 4)), "a\\x01\\x1b\\x7f");
  EXPECT_EQ(Echo("20 °C"), "20 °C");  // UTF-8 stays
  // Echo leaves the backslash alone, so text escaped once can pass through it again unchanged.
  EXPECT_EQ(Echo(Echo("x\n")), Echo("x\n"));
}

TEST(ParseNumber, KeepsEachInputInsideItsRange) {
  const struct {
    const InputInfo& input;
    const char* text;
    bool accepted;
  } cases[] = {
      {Info(Condition::kP), "0", false},
      {Info(Condition::kP), "-1", false},
      {Info(Condition::kP), "1e-9", true},
      {Info(Input::kRh), "0", true},
      {Info(Input::kRh), "-0.1", false},
      {Info(Input::kRh), "150", true},
      {Info(Input::kX), "0", true},
      {Info(Input::kX), "-1", false},
      {Info(Condition::kT), "-273.15", false},
      {Info(Condition::kT), "-273.14", true},
      {Info(Input::kDew), "-274", false},
      {Info(Input::kWetBulb), "-300", false},
      {Info(Input::kH), "-1e6", true},
  };
  for (const auto& c : cases) {
    const std::string message = Refusal([&] { ParseNumber(c.text, c.input); });
    // An empty message means no refusal; 150 % relative humidity is accepted, as this input has a
    // lower bound only.
    EXPECT_EQ(message.empty(), c.accepted)
        << c.input.option << " " << c.text << ": " << message;
    if (!c.accepted) {
      EXPECT_NE(message.find(Accepted(c.input)), std::string::npos) << message;
    }
  }
}

// In IP units the bounds and the words follow: absolute zero is -459.67 °F.
TEST(ParseNumber, ChecksTheBoundsInTheUnitsGiven) {
  const Units ip{UnitSystem::kIp, false};
  // -400 lies below -273.15 yet above -459.67, so this passes only when the bound is taken in °F.
  EXPECT_EQ(ParseNumber("-400", Info(Condition::kT), ip), -400);
  EXPECT_NE(Refusal([&] { ParseNumber("-460", Info(Condition::kT), ip); })
                .find("-t: -460 is not above -459.67; give a dry-bulb temperature in °F above "
                      "-459.67"),
            std::string::npos);
  EXPECT_NE(Refusal([&] { ParseNumber("-1", Info(Input::kX), ip); })
                .find("an absolute humidity in grains per lb of dry carrier from 0 up"),
            std::string::npos);
  EXPECT_EQ(Accepted(Info(Condition::kP)), "a total pressure in bar above 0");
  EXPECT_EQ(Accepted(Info(Condition::kP), ip), "a total pressure in psia above 0");
  // An enthalpy has no lowest value, so the text ends after the unit.
  EXPECT_EQ(Accepted(Info(Input::kH)), "an enthalpy in J per kg of dry carrier");
}

TEST(IsSweep, TellsASweepFromANumber) {
  EXPECT_TRUE(IsSweep("0:100:10"));
  // A sweep without a step still holds a ':', which is all IsSweep looks for.
  EXPECT_TRUE(IsSweep("0:100"));
  EXPECT_FALSE(IsSweep("-10"));
}

}  // namespace
}  // namespace humidgas::render
