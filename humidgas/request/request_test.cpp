/*
 * Checks how a request travels from options as typed to an answer. Most tests fill an Asked with
 * keys and values, pass it to a reader such as ReadState, ReadUnits or ReadSweep, and compare
 * either the values read or the exact wording of the Refusal thrown. The option table and its
 * spellings are tested first, since the expected messages depend on them. The last test draws
 * random states and requires the request path to give the same bits as a direct call of the
 * library.
 */
#include "humidgas/request/state.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "humidgas/testing/referee.h"

namespace humidgas::request {
namespace {

using Given = std::vector<std::pair<Key, std::string>>;

// Adds the pairs in the order listed, so a test can give options in an order other than that of
// their keys.
Asked AskedOf(Given given) {
  Asked asked;
  for (const auto& [key, text] : given) asked.Add(key, text);
  return asked;
}

// The line of the Refusal that `f` throws, or "" when it throws none.
template <class F>
std::string RefusalOf(F f) {
  // Other exception types pass through and fail the test, so a problem reported without a key is
  // not mistaken for a Refusal.
  try {
    f();
  } catch (const Refusal& e) {
    return e.what();
  }
  return "";
}

TEST(Options, EveryKeyHasItsRowAndIsFoundByItsName) {
  for (int i = 0; i < kKeyCount; ++i) {
    const Option& o = OptionOf(static_cast<Key>(i));
    EXPECT_EQ(static_cast<int>(o.key), i);
    // FindKey returns the first row that matches, so this also fails when two rows share a name:
    // the later one would be found as the earlier.
    EXPECT_EQ(FindKey(o.name), o.key) << o.name;
    EXPECT_NE(*o.help, '\0') << o.name;
  }
  // The lookup by name takes '-' for '_'; the lookup by interface compares exactly, which is why
  // the calculator does not find "wet_bulb" below.
  EXPECT_EQ(FindKey("wet-bulb"), Key::kWetBulb);
  EXPECT_FALSE(FindKey("humidity"));
  EXPECT_EQ(FindKey("--temperature", Interface::kCalculator), Key::kT);
  EXPECT_EQ(FindKey("--wet-bulb", Interface::kCalculator), Key::kWetBulb);
  EXPECT_FALSE(FindKey("wet_bulb", Interface::kCalculator));
  // "pressure" is no name in the table: the web lookup reaches it by dropping the dashes of the
  // calculator's second spelling.
  EXPECT_EQ(FindKey("pressure", Interface::kWeb), Key::kP);
  EXPECT_EQ(FindKey("ip_datum", Interface::kWeb), Key::kIpDatum);
  EXPECT_FALSE(FindKey("format", Interface::kWeb));  // the API answers JSON
  EXPECT_EQ(FindKey("mg_Nm3", Interface::kPython), Key::kMgNm3);
  // For batch columns an input is also found by the key of its library row, which carries the
  // unit, as here and in "rh_percent".
  EXPECT_EQ(FindKey("t_C", Interface::kBatch), Key::kT);
  EXPECT_EQ(FindKey("rh_percent", Interface::kBatch), Key::kRh);
  EXPECT_EQ(FindKey("altitude", Interface::kBatch), Key::kAltitude);
  EXPECT_STREQ(Spelling(Key::kWetBulb, Interface::kCalculator), "--wet-bulb");
  EXPECT_STREQ(Spelling(Key::kWetBulb, Interface::kPython), "wet_bulb");
  EXPECT_STREQ(Spelling(Key::kT, Interface::kCalculator), "-t");
  EXPECT_STREQ(OptionOf(Key::kT).long_option, "--temperature");
  EXPECT_TRUE(IsHumidity(Key::kMgNm3));
  EXPECT_FALSE(IsHumidity(Key::kP));
  EXPECT_FALSE(IsInput(Key::kGas));
  EXPECT_EQ(Accepted(Key::kUnits), "si or ip");
  // The limits are those of -500 m and 11000 m converted: -500 / 0.3048 = -1640.42 and 11000 /
  // 0.3048 = 36089.2.
  EXPECT_EQ(Accepted(Key::kAltitude, {render::UnitSystem::kIp, false}),
            "an altitude in ft from -1640.42 to 36089.2");
  EXPECT_EQ(Accepted(Key::kDew), "a dew point in °C above -273.15");
  EXPECT_EQ(Accepted(Key::kKj), "");
  // KeyOf and HumidityInput convert by adding and subtracting the number of kRh. That works only
  // while the humidity keys stand together in the library's order, so the names are compared as
  // well.
  for (int i = 0; i < humidgas::kInputCount; ++i) {
    const auto in = static_cast<humidgas::Input>(i);
    EXPECT_EQ(HumidityInput(KeyOf(in)), in);
    EXPECT_STREQ(OptionOf(KeyOf(in)).name, humidgas::Info(in).name);
  }
}

// Every refusal of a state or table, once: what was asked, the key it is
// about and the calculator's line.
struct RefusalCase {
  // Options as a user would type them, in the order they are added.
  Given given;
  // Whether the reader takes plain numbers only (kNone) or needs exactly one sweep, as a table
  // does (kOne).
  Sweeping sweeping;
  // The key the refusal must report. With several options involved this is one of those named in
  // the line, for example the third of three inputs.
  Key key;
  // Compared whole, so a change of wording in a message has to be made here too.
  std::string text;
};

// The humidity inputs in key order with "or" before the last, the form NamedHumidities builds. A
// new humidity input has to be added here as well.
constexpr char kHumidities[] =
    "--rh, --x, --dew, --wet-bulb, --h, --v, --ppmv, --vol, --mg-m3 or --mg-Nm3";

TEST(ReadState, RefusesEachProblemOnceNamingItsKey) {
  const std::string humidities = kHumidities;
  const std::string too_many =
      " given; give -t with one humidity input, or two humidity inputs without -t: " + humidities;
  const std::string carriers = "air (1), nitrogen (2), argon (8), hydrogen, methane";
  // Two sweeps show how the checks divide. 0:1e9:1 has 1e9 steps and so 1000000001 rows, which is
  // over the limit. 1e15:1.0000000000001e15:0.01 spans 100 and would give just 10001 rows, but at
  // 1e15 the 15th significant digit is worth 10, so a step of 0.01 would repeat the same value. In
  // the sweep of rh beside h, the points 150, 200, 250 and 300 all lie above 100 %, so there is no
  // row left to answer.
  const RefusalCase cases[] = {
      {{{Key::kT, "20"}, {Key::kRh, "50"}, {Key::kX, "5"}}, Sweeping::kNone, Key::kX,
       "-t, --rh, --x" + too_many},
      {{{Key::kRh, "50"}, {Key::kX, "5"}, {Key::kDew, "3"}}, Sweeping::kNone, Key::kDew,
       "--rh, --x, --dew" + too_many},
      {{{Key::kT, "0:10:1"}}, Sweeping::kNone, Key::kT,
       "-t: \"0:10:1\" is a sweep, which only table takes; give one number, a dry-bulb "
       "temperature in °C above -273.15"},
      {{{Key::kRh, "abc"}}, Sweeping::kNone, Key::kRh,
       "--rh: \"abc\" is not a number; give a relative humidity in % from 0 up"},
      {{{Key::kRh, "-5"}}, Sweeping::kNone, Key::kRh,
       "--rh: -5 is below 0; give a relative humidity in % from 0 up"},
      {{{Key::kP, "0"}}, Sweeping::kNone, Key::kP,
       "-p: 0 is not above 0; give a total pressure in bar above 0"},
      {{{Key::kT, "0:10:1"}, {Key::kRh, "0:100:10"}}, Sweeping::kOne, Key::kRh,
       "-t and --rh are both sweeps; a table sweeps one input, the others take one number"},
      {{{Key::kT, "20"}}, Sweeping::kOne, Key::kT,
       "table needs one input given as start:stop:step, for example -t 0:100:10 (inputs: -t, "
       "-p, " + humidities + ")"},
      {{{Key::kT, "0:10:0"}}, Sweeping::kOne, Key::kT,
       "-t: the step of 0:10:0 is 0; give a step that moves from start toward stop"},
      {{{Key::kT, "0:10:-1"}}, Sweeping::kOne, Key::kT,
       "-t: the step of 0:10:-1 points away from stop; give a positive step when stop is above "
       "start, a negative one when below"},
      {{{Key::kP, "1:2"}}, Sweeping::kOne, Key::kP,
       "-p: \"1:2\" is not a sweep; give start:stop:step, for example -p 0.5:2:0.25"},
      {{{Key::kT, "0:1e9:1"}}, Sweeping::kOne, Key::kT,
       "-t: 0:1e9:1 would give 1000000001 rows, more than 100000; give a larger step or a "
       "shorter range"},
      {{{Key::kT, "1e15:1.0000000000001e15:0.01"}}, Sweeping::kOne, Key::kT,
       "-t: the step of 1e15:1.0000000000001e15:0.01 does not move the value (at 1e+15 a "
       "step of 0.01 is below the 15 significant digits a number holds); give a larger step"},
      {{{Key::kH, "50000"}, {Key::kRh, "150:300:50"}}, Sweeping::kOne, Key::kRh,
       "at --rh 150: rh = 150 %: without t give a relative humidity from 0 to 100 %"},
      {{{Key::kAltitude, "100"}, {Key::kP, "1"}}, Sweeping::kNone, Key::kAltitude,
       "--altitude and -p both given; give one: the altitude sets the total pressure of the "
       "standard atmosphere"},
      {{{Key::kAltitude, "x"}}, Sweeping::kNone, Key::kAltitude,
       "--altitude: \"x\" is not a number; give an altitude in m from -500 to 11000"},
      {{{Key::kAltitude, "99999"}, {Key::kUnits, "ip"}}, Sweeping::kNone, Key::kAltitude,
       "--altitude: 99999 ft lies outside the standard atmosphere; give an altitude in ft from "
       "-1640.42 to 36089.2"},
      {{{Key::kFormat, "xml"}}, Sweeping::kNone, Key::kFormat,
       "--format: unknown format \"xml\"; give text, json or csv"},
      {{{Key::kUnits, "cgs"}}, Sweeping::kNone, Key::kUnits,
       "--units: unknown units \"cgs\"; give si or ip"},
      {{{Key::kKj, ""}, {Key::kUnits, "IP"}}, Sweeping::kNone, Key::kKj,
       "--kj: kJ per kg are SI units; give --kj with --units si, or leave it out"},
      {{{Key::kIpDatum, "zero"}}, Sweeping::kNone, Key::kIpDatum,
       "--ip-datum: unknown datum \"zero\"; give library (dry carrier and liquid at 32 °F) or "
       "ashrae (dry air at 0 °F, liquid water at 32 °F)"},
      {{{Key::kIpDatum, "ashrae"}}, Sweeping::kNone, Key::kIpDatum,
       "--ip-datum ashrae: the datum of the ASHRAE IP tables; give it with --units ip (SI "
       "enthalpies keep the library's zero at 0 °C)"},
      {{{Key::kIpDatum, "ashrae"}, {Key::kUnits, "ip"}, {Key::kGas, "nitrogen"}},
       Sweeping::kNone, Key::kIpDatum,
       "--ip-datum ashrae: the ASHRAE tables' zero is dry air's; give it with --gas air, or "
       "--ip-datum library for nitrogen"},
      {{{Key::kIpDatum, "ashrae"}, {Key::kUnits, "ip"}, {Key::kVapour, "acetone"}},
       Sweeping::kNone, Key::kIpDatum,
       "--ip-datum ashrae: the ASHRAE tables' zero is of air carrying water (liquid water at "
       "32 °F); give it with --vapour water, or --ip-datum library for acetone"},
      {{{Key::kGas, "xenon"}}, Sweeping::kNone, Key::kGas,
       "--gas: unknown carrier \"xenon\"; give one of " + carriers +
           " (names in any case, or the code)"},
      {{{Key::kGas, "water"}}, Sweeping::kNone, Key::kGas,
       "--gas: \"water\" is a vapour, not a carrier; give one of " + carriers +
           " (names in any case, or the code)"},
      {{{Key::kGas, "hydrogen"}, {Key::kVapour, "acetone"}}, Sweeping::kNone, Key::kVapour,
       "hydrogen carries water only, not acetone; use --vapour water, or a carrier that can "
       "carry acetone: air, nitrogen, argon"},
  };
  for (const RefusalCase& c : cases) {
    const std::string& expected = c.text;
    SCOPED_TRACE(expected);
    try {
      // Called on its own first, so that a problem found while reading is thrown before an answer
      // is tried.
      ReadState(AskedOf(c.given), c.sweeping);
      // A refusal Solve makes is the answer's.
      Answer(ReadState(AskedOf(c.given), c.sweeping));
      // Reached only when neither call throws; the loop then goes on to the next case.
      ADD_FAILURE() << "not refused";
    } catch (const Refusal& e) {
      EXPECT_EQ(e.key(), c.key);
      // what() is fixed by the constructor in the calculator's spelling, while Text spells the
      // stored text anew, so both are compared with the same line.
      EXPECT_EQ(e.what(), expected);
      EXPECT_EQ(e.Text(Interface::kCalculator), expected);
      // It names the option it is about, in each interface's spelling.
      for (Interface i : {Interface::kCalculator, Interface::kWeb, Interface::kPython})
        EXPECT_NE(e.Text(i).find(Spelling(c.key, i)), std::string::npos);
    }
  }
}

TEST(Refusal, NamesEveryOptionAsTheInterfaceSpellsIt) {
  try {
    // Three inputs are one too many with or without t, and the last of them, mg_Nm3, is the one
    // reported.
    ReadState(AskedOf({{Key::kT, "20"}, {Key::kWetBulb, "15"}, {Key::kMgNm3, "5"}}));
    FAIL() << "not refused";
  } catch (const Refusal& e) {
    EXPECT_EQ(e.key(), Key::kMgNm3);
    EXPECT_EQ(e.Text(Interface::kPython),
              "t, wet_bulb, mg_Nm3 given; give t with one humidity input, or two humidity inputs "
              "without t: rh, x, dew, wet_bulb, h, v, ppmv, vol, mg_m3 or mg_Nm3");
    // Text also takes a callable, as a form with its own labels would need. The label must replace
    // t in all three places where the line names it, not just the first.
    EXPECT_EQ(e.Text([](Key k) { return k == Key::kT ? "Dry bulb" : OptionOf(k).name; }),
              "Dry bulb, wet_bulb, mg_Nm3 given; give Dry bulb with one humidity input, or two "
              "humidity inputs without Dry bulb: rh, x, dew, wet_bulb, h, v, ppmv, vol, mg_m3 or "
              "mg_Nm3");
  }
  // Text a user typed is echoed with its control characters escaped, so it
  // cannot pass for an option's name.
  try {
    // The literal is split because "\x010" would be read as a single hex escape. Joined, the text
    // is exactly what Named gives for key 0, which is t; left unescaped, it would come out as "t"
    // in the message.
    ReadState(AskedOf({{Key::kRh, "\x01" "0\x02"}}));
    FAIL() << "not refused";
  } catch (const Refusal& e) {
    EXPECT_EQ(e.Text(Interface::kPython),
              "rh: \"\\x010\\x02\" is not a number; give a relative humidity in % from 0 up");
  }
}

TEST(ReadHumidities, TakesWhatEachRuleTakes) {
  const Asked t_rh = AskedOf({{Key::kT, "20"}, {Key::kRh, "50"}});
  // Given with dew before x on purpose: the results below come back in key order, x first.
  const Asked x_dew = AskedOf({{Key::kDew, "3"}, {Key::kX, "5"}});
  const Asked t_only = AskedOf({{Key::kT, "20"}});
  // No humidity was given, yet the rule yields rh, the default input. Under kExactly the same
  // request is refused further down.
  EXPECT_EQ(ReadHumidities(t_only, Humidities::kOneOrTwoWithoutT), std::vector<Key>{Key::kRh});
  EXPECT_EQ(ReadHumidities(x_dew, Humidities::kOneOrTwoWithoutT),
            (std::vector<Key>{Key::kX, Key::kDew}));
  EXPECT_EQ(ReadHumidities(t_rh, Humidities::kExactly), std::vector<Key>{Key::kRh});
  EXPECT_EQ(ReadHumidities(x_dew, Humidities::kExactly), (std::vector<Key>{Key::kX, Key::kDew}));
  // Two humidity inputs without t pass the other two rules, so this refusal comes from kOne alone.
  EXPECT_EQ(RefusalOf([&] { ReadHumidities(x_dew, Humidities::kOne); }),
            "--x and --dew both given; give at most one humidity input: " +
                std::string(kHumidities));
  EXPECT_EQ(RefusalOf([&] { ReadHumidities(t_only, Humidities::kExactly); }),
            "-t given; give -t with one humidity input, or two humidity inputs without -t: " +
                std::string(kHumidities));
  // With nothing given there is no option to name, and the line opens with "no input given" in
  // place of a list.
  EXPECT_EQ(RefusalOf([&] { ReadHumidities(Asked{}, Humidities::kExactly); }),
            "no input given; give -t with one humidity input, or two humidity inputs without "
            "-t: " + std::string(kHumidities));
}

// These helpers take the spelling as text, not as a Key, so "rh" and "--rh" must appear just as
// passed.
TEST(Refusal, OfHowARequestIsWrittenInTheInterfacesOwnSpelling) {
  EXPECT_STREQ(GivenTwice("rh", "relative humidity, %").what(),
               "rh given more than once; give it once: relative humidity, %");
  EXPECT_STREQ(NeedsValue("--rh", "relative humidity, %").what(),
               "--rh needs a value: relative humidity, %");
  EXPECT_STREQ(Unknown("parameter", "hr", "/api/state", "t, rh").what(),
               "unknown parameter \"hr\" for /api/state; accepted: t, rh");
}

TEST(ReadUnits, TakesSiOrIpKjWithSiAndTheAshraeDatumWithIpForAirCarryingWater) {
  EXPECT_TRUE(ReadUnits("IP", false).ip());
  // Without a units option the request is read in SI.
  EXPECT_FALSE(ReadUnits(Asked{}).ip());
  EXPECT_TRUE(ReadUnits("si", true).kj);
  EXPECT_EQ(ReadUnits("ip", false, "ASHRAE").ip_datum, render::IpDatum::kAshrae);
  EXPECT_EQ(ReadUnits("IP", false, "Library").ip_datum, render::IpDatum::kLibrary);
  // rfind from position 0 tests for a prefix, which leaves the rest of the list of datums to the
  // full comparison in the ReadState cases.
  EXPECT_EQ(RefusalOf([] { ReadUnits("ip", false, ""); }).rfind(
                "--ip-datum: unknown datum \"\"; give library", 0),
            0u);
  // ReadUnits does not see the gas, so it accepts the datum here; whether the gas suits it is
  // decided by CheckDatum, once both are read.
  const render::Units ashrae = ReadUnits("ip", false, "ashrae");
  EXPECT_NO_THROW(CheckDatum(ashrae, ReadGas("1", "Water")));  // a code, a name in any case
  EXPECT_NO_THROW(CheckDatum(ashrae, ReadGas("air", "steam")));
  // No datum is asked for here, so a pair other than air and water passes.
  EXPECT_NO_THROW(CheckDatum(ReadUnits("ip", false), ReadGas("nitrogen", "acetone")));
  EXPECT_THROW(CheckDatum(ashrae, ReadGas("nitrogen", "water")), Refusal);
}

TEST(ReadFormat, TakesTheThreeFormatsInAnyCaseAndCsvWhereACommandPrintsIt) {
  EXPECT_EQ(ReadFormat("text"), render::Format::kText);
  EXPECT_EQ(ReadFormat("JSON"), render::Format::kJson);
  EXPECT_EQ(ReadFormat(AskedOf({{Key::kFormat, "Csv"}})), render::Format::kCsv);
  EXPECT_EQ(RefusalOf([] { ReadFormat(""); }),
            "--format: unknown format \"\"; give text, json or csv");
  // The second argument names the command. Leaving the format out still gives text for a command
  // that does not print csv.
  EXPECT_EQ(ReadFormat(Asked{}, "ranges"), render::Format::kText);
  // csv is a known format, so the refusal speaks of the command and offers just the two formats it
  // prints.
  EXPECT_EQ(RefusalOf([] { ReadFormat(AskedOf({{Key::kFormat, "csv"}}), "ranges"); }),
            "--format: ranges prints text or json; give --format text or json");
}

TEST(ReadState, TakesTheDefaultsAndTypedNumbers) {
  // An empty request is complete: 20 °C, standard pressure and 50 % relative humidity. The flags
  // in `given` let a caller tell these defaults from values that were asked for.
  const StateRequest r = ReadState(Asked{});
  EXPECT_EQ(r.inputs.t, 20);
  EXPECT_EQ(r.inputs.p, humidgas::kStandardPressure);
  EXPECT_EQ(r.inputs.humidity, humidgas::Input::kRh);
  EXPECT_EQ(r.inputs.value, 50);
  EXPECT_FALSE(r.inputs.second);
  EXPECT_EQ(r.given, (std::array<bool, 3>{false, false, false}));

  Asked typed;
  // Set stores a number where Add stores text. The units are added last, yet 68 and 60 are read as
  // °F and the altitude as ft, so the order of the calls does not matter.
  typed.Set(Key::kT, 68);
  typed.Set(Key::kWetBulb, 60);
  typed.Set(Key::kAltitude, 1000);
  typed.Add(Key::kUnits, "ip");
  const StateRequest ip = ReadState(typed);
  // The inputs stay in the units of the request: 68 is not converted to 20 °C.
  EXPECT_EQ(ip.inputs.t, 68);
  EXPECT_EQ(ip.inputs.humidity, humidgas::Input::kWetBulb);
  EXPECT_EQ(ip.inputs.value, 60);
  EXPECT_EQ(ip.given, (std::array<bool, 3>{true, false, true}));
  EXPECT_LT(ip.inputs.p, 14.696);  // psia, below sea level's
  Asked below, nan;
  // Typed numbers have no text to parse but must meet the same limits, and the refusal reads as it
  // does for typed text.
  below.Set(Key::kRh, -1);
  // NaN compares false with both ends of a range, so a range check written as two comparisons
  // would let it through.
  nan.Set(Key::kAltitude, std::nan(""));
  EXPECT_EQ(RefusalOf([&] { ReadState(below); }),
            "--rh: -1 is below 0; give a relative humidity in % from 0 up");
  EXPECT_EQ(RefusalOf([&] { ReadState(nan); }),
            "--altitude: \"nan\" is not a finite number; give an altitude in m from -500 to "
            "11000");
}

TEST(ReadSweep, ListsThePointsFromStartTowardStop) {
  // The vectors are compared with ==, so each point must be the exact double. Adding or
  // multiplying steps would not do: 3 * 0.1 gives 0.30000000000000004, not 0.3. In 0:100:30 the
  // next point after 90 would be 120, past the stop, so the list ends at 90. When start equals
  // stop, either sign of the step gives the single point.
  const struct {
    const char* text;
    std::vector<double> points;
  } cases[] = {
      {"0:100:25", {0, 25, 50, 75, 100}},
      {"100:0:-50", {100, 50, 0}},
      {"0:100:30", {0, 30, 60, 90}},  // stop not reached by a whole step
      {"5:5:1", {5}},
      {"5:5:-1", {5}},
      {"-10:-4:2", {-10, -8, -6, -4}},
      // Points carry no representation error of the step, and the last one
      // counts although 1 / 0.1 is not exactly 10.
      {"0:1:0.1", {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadSweep(Key::kT, c.text, {}).points, c.points) << c.text;
}

TEST(ReadSweep, KeepsStartStopAndStepAsGiven) {
  const Sweep s = ReadSweep(Key::kP, "0.5:2:0.25", {});
  EXPECT_EQ(s.start, 0.5);
  EXPECT_EQ(s.stop, 2);
  EXPECT_EQ(s.step, 0.25);
  // Both ends count: (2 - 0.5) / 0.25 = 6 steps make 7 points.
  EXPECT_EQ(s.points.size(), 7u);
}

TEST(ReadSweep, AllowsAtMostTheRowLimit) {
  // 1:100000:1 has 99999 steps and so exactly 100000 points, the most allowed. Starting from 0
  // adds one point and is refused.
  EXPECT_EQ(ReadSweep(Key::kT, "1:100000:1", {}).points.size(), kMaxSweepPoints);
  EXPECT_NE(RefusalOf([] { ReadSweep(Key::kT, "0:100000:1", {}); }).find("more than 100000"),
            std::string::npos);
}

TEST(ReadSweep, RefusesBadSweepsWithoutBuildingThem) {
  // The huge sweeps must be refused by their count before memory is reserved. 1e300 / 1e-300
  // overflows to infinity, and for -1e308:1e308 the span itself does, so the count must not be
  // turned into an integer first. "+-20" would pass as -20 if a leading plus were stripped before
  // parsing, so it is tried as start, stop and step. In the last two rows the 15th digit is worth
  // 1e-13 at 20 and 1e6 at 1e20, more than the steps of 1e-15 and 1e5.
  const struct {
    Key key;
    const char* text;
    const char* problem;
  } cases[] = {
      {Key::kT, "0:100", "is not a sweep"},
      {Key::kT, "0:100:10:5", "is not a sweep"},
      {Key::kT, "::", "is not a number"},
      {Key::kT, "0:100:x", "is not a number"},
      {Key::kT, "0:nan:10", "is not a finite number"},
      {Key::kT, "0:100:0", "is 0"},
      {Key::kT, "0:100:-10", "points away from stop"},
      {Key::kT, "100:0:10", "points away from stop"},
      {Key::kT, "0:1e300:1e-300", "more than 100000"},
      {Key::kH, "-1e308:1e308:1e-300", "more than 100000"},
      {Key::kP, "0:2:0.5", "0 is not above 0"},
      {Key::kRh, "50:-10:-10", "-10 is below 0"},
      {Key::kT, "+-20:0:5", "\"+-20\" is not a number"},
      {Key::kT, "0:+-20:-5", "\"+-20\" is not a number"},
      {Key::kT, "0:20:+-5", "\"+-5\" is not a number"},
      {Key::kT, "0:20:1e-400", "underflows"},
      // Steps that the 15 significant digits of the points cannot show.
      {Key::kT, "20:20.00000000000001:1e-15", "does not move the value"},
      {Key::kH, "1e20:1.00000000000001e20:1e5", "does not move the value"},
  };
  for (const auto& c : cases) {
    const std::string message = RefusalOf([&] { ReadSweep(c.key, c.text, {}); });
    EXPECT_NE(message.find(c.problem), std::string::npos) << c.text << ": " << message;
    // The line must open with the option's calculator spelling, whichever of the three numbers is
    // at fault.
    EXPECT_EQ(message.rfind(std::string(OptionOf(c.key).option) + ":", 0), 0u) << message;
  }
}

TEST(Answer, ATableWithoutTKeepsTheRowsSolveRefusesInPlace) {
  // The points are 0, 100, 200 and 300 % beside a given h. Without t the relative humidity may
  // reach 100 % at most, so the first two rows can be answered and the last two cannot.
  const StateRequest r = ReadState(
      AskedOf({{Key::kH, "50000"}, {Key::kRh, "0:300:100"}}), Sweeping::kOne);
  const render::Report report = Answer(r);
  // Refused rows keep their place, each with its reason, so row i still belongs to point i of the
  // sweep.
  ASSERT_EQ(report.rows.size(), 4u);
  EXPECT_TRUE(report.rows[1].refusal.empty());
  EXPECT_FALSE(report.rows[2].refusal.empty());
  // Every row in the columns of the rows answered.
  EXPECT_EQ(report.rows[2].humidity, report.rows[1].humidity);
}

}  // namespace
}  // namespace humidgas::request

namespace humidgas::request {
namespace {

namespace referee = humidgas::internal::referee;

// Two states alike to the last bit: every value and its status.
bool SameBits(const humidgas::State& a, const humidgas::State& b) {
  // memcmp is stricter than == in one way and looser in another: 0.0 and -0.0 differ, while a NaN
  // equals a NaN of the same bits. The status is compared too, as equal numbers may carry
  // different ones.
  for (int i = 0; i < humidgas::kQuantityCount; ++i) {
    const Value &x = a.values[i], &y = b.values[i];
    if (x.status != y.status || std::memcmp(&x.value, &y.value, sizeof(double)) != 0) return false;
  }
  return true;
}

// A state read from texts (the calculator, the web), from typed numbers
// (Python), and asked of the API directly: the same numbers, bit for bit,
// for every carrier/vapour pair.
TEST(Answer, GivesTheApisStateWhetherAskedInTextOrNumbers) {
  const referee::Sample run = referee::SampleOf(400);
  std::uint64_t checked = 0;
  for (std::uint64_t i = run.first; i < run.first + run.cases; ++i) {
    // The generator is made anew from the run's seed and the case number, so a single failing case
    // can be drawn again without running those before it.
    std::mt19937_64 rng = referee::CaseRng(run.seed, i);
    referee::Draw draw{rng};
    const std::optional<referee::Forward> f = referee::RandomForward(draw, i);
    // A draw may yield no state; it is skipped and not counted as checked.
    if (!f) continue;
    ++checked;
    const humidgas::Conditions& c = f->c;
    const Key humidity = KeyOf(c.input);
    Asked texts, numbers;
    // Both requests name the gas by text; they differ only in how t, p and the humidity are given.
    for (Asked* a : {&texts, &numbers}) {
      a->Add(Key::kGas, f->gas->carrier().name);
      a->Add(Key::kVapour, f->gas->vapour().name);
    }
    // The text must parse back to the very same double, or the comparison of bits would fail on
    // the rounding of the input.
    texts.Add(Key::kT, referee::Exact(c.t));
    texts.Add(Key::kP, referee::Exact(c.p));
    texts.Add(humidity, referee::Exact(c.value));
    numbers.Set(Key::kT, c.t);
    numbers.Set(Key::kP, c.p);
    numbers.Set(humidity, c.value);
    // The reference: the library asked directly, without the request layer.
    const humidgas::State direct = f->gas->At(c);
    const StateRequest from_texts = ReadState(texts), from_numbers = ReadState(numbers);
    // A request without a sweep has its state in the first row.
    const humidgas::State a = Answer(from_texts).rows.front().state;
    const humidgas::State b = Answer(from_numbers).rows.front().state;
    EXPECT_TRUE(SameBits(a, direct) && SameBits(b, direct))
        << referee::StateCommand(*f->gas, c) << "\n" << referee::Reproduce(run, i);
  }
  // Guards against a test that passes because nearly all draws were skipped: more than half the
  // cases must have been compared.
  EXPECT_GT(checked, run.cases / 2);
}

}  // namespace
}  // namespace humidgas::request
