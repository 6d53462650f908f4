#include "humidgas/request/state.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace humidgas::request {
namespace {

using Given = std::vector<std::pair<Key, std::string>>;

Asked AskedOf(Given given) {
  Asked asked;
  for (const auto& [key, text] : given) asked.Add(key, text);
  return asked;
}

TEST(Options, EveryKeyHasItsRowAndIsFoundByItsName) {
  for (int i = 0; i < kKeyCount; ++i) {
    const Option& o = OptionOf(static_cast<Key>(i));
    EXPECT_EQ(static_cast<int>(o.key), i);
    EXPECT_EQ(FindKey(o.name), o.key) << o.name;
    EXPECT_NE(*o.help, '\0') << o.name;
  }
  EXPECT_EQ(FindKey("wet-bulb"), Key::kWetBulb);
  EXPECT_FALSE(FindKey("humidity"));
  EXPECT_STREQ(Spelling(Key::kWetBulb, Interface::kCalculator), "--wet-bulb");
  EXPECT_STREQ(Spelling(Key::kWetBulb, Interface::kPython), "wet_bulb");
  EXPECT_STREQ(Spelling(Key::kT, Interface::kCalculator), "-t");
  EXPECT_STREQ(OptionOf(Key::kT).long_option, "--temperature");
  EXPECT_TRUE(IsHumidity(Key::kMgNm3));
  EXPECT_FALSE(IsHumidity(Key::kP));
  EXPECT_FALSE(IsInput(Key::kGas));
  for (int i = 0; i < humidgas::kInputCount; ++i) {
    const auto in = static_cast<humidgas::Input>(i);
    EXPECT_EQ(HumidityInput(KeyOf(in)), in);
    EXPECT_STREQ(OptionOf(KeyOf(in)).name, humidgas::Info(in).name);
  }
}

// Every refusal of a state or table, once: what was asked, the key it is
// about and the calculator's line.
struct RefusalCase {
  Given given;
  Sweeping sweeping;
  Key key;
  std::string text;
};

constexpr char kHumidities[] =
    "--rh, --x, --dew, --wet-bulb, --h, --v, --ppmv, --vol, --mg-m3 or --mg-Nm3";

TEST(ReadState, RefusesEachProblemOnceNamingItsKey) {
  const std::string humidities = kHumidities;
  const std::string too_many =
      " given; give -t with one humidity input, or two humidity inputs without -t: " + humidities;
  const std::string carriers = "air (1), nitrogen (2), argon (8), hydrogen, methane";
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
       "-t: the step of 1e15:1.0000000000001e15:0.01 does not move the value (at 1e+15 a step of 0.01 is "
       "below the 15 significant digits a number holds); give a larger step"},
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
      ReadState(AskedOf(c.given), c.sweeping);
      // A refusal Solve makes is the answer's.
      Answer(ReadState(AskedOf(c.given), c.sweeping));
      ADD_FAILURE() << "not refused";
    } catch (const Refusal& e) {
      EXPECT_EQ(e.key(), c.key);
      EXPECT_EQ(e.what(), expected);
      EXPECT_EQ(e.Text(Interface::kCalculator), expected);
    }
  }
}

TEST(Refusal, NamesEveryOptionAsTheInterfaceSpellsIt) {
  try {
    ReadState(AskedOf({{Key::kT, "20"}, {Key::kWetBulb, "15"}, {Key::kMgNm3, "5"}}));
    FAIL() << "not refused";
  } catch (const Refusal& e) {
    EXPECT_EQ(e.key(), Key::kMgNm3);
    EXPECT_EQ(e.Text(Interface::kPython),
              "t, wet_bulb, mg_Nm3 given; give t with one humidity input, or two humidity inputs "
              "without t: rh, x, dew, wet_bulb, h, v, ppmv, vol, mg_m3 or mg_Nm3");
    EXPECT_EQ(e.Text([](Key k) { return k == Key::kT ? "Dry bulb" : OptionOf(k).name; }),
              "Dry bulb, wet_bulb, mg_Nm3 given; give Dry bulb with one humidity input, or two "
              "humidity inputs without Dry bulb: rh, x, dew, wet_bulb, h, v, ppmv, vol, mg_m3 or "
              "mg_Nm3");
  }
  // Text a user typed is echoed with its control characters escaped, so it
  // cannot pass for an option's name.
  try {
    ReadState(AskedOf({{Key::kRh, "\x01" "0\x02"}}));
    FAIL() << "not refused";
  } catch (const Refusal& e) {
    EXPECT_EQ(e.Text(Interface::kPython),
              "rh: \"\\x010\\x02\" is not a number; give a relative humidity in % from 0 up");
  }
}

TEST(ReadState, TakesTheDefaultsAndTypedNumbers) {
  const StateRequest r = ReadState(Asked{});
  EXPECT_EQ(r.t, 20);
  EXPECT_EQ(r.p, humidgas::kStandardPressure);
  EXPECT_EQ(r.humidity, humidgas::Input::kRh);
  EXPECT_EQ(r.value, 50);
  EXPECT_FALSE(r.second);
  EXPECT_EQ(r.given, (std::array<bool, 3>{false, false, false}));

  Asked typed;
  typed.Set(Key::kT, 68);
  typed.Set(Key::kWetBulb, 60);
  typed.Set(Key::kAltitude, 1000);
  typed.Add(Key::kUnits, "ip");
  const StateRequest ip = ReadState(typed);
  EXPECT_EQ(ip.t, 68);
  EXPECT_EQ(ip.humidity, humidgas::Input::kWetBulb);
  EXPECT_EQ(ip.value, 60);
  EXPECT_EQ(ip.given, (std::array<bool, 3>{true, false, true}));
  EXPECT_LT(ip.p, 14.696);  // psia, below sea level's
  Asked bad;
  bad.Set(Key::kRh, -1);
  EXPECT_THROW(ReadState(bad), Refusal);
}

TEST(Answer, ATableWithoutTKeepsTheRowsSolveRefusesInPlace) {
  const StateRequest r = ReadState(
      AskedOf({{Key::kH, "50000"}, {Key::kRh, "0:300:100"}}), Sweeping::kOne);
  const render::Report report = Answer(r);
  ASSERT_EQ(report.rows.size(), 4u);
  EXPECT_TRUE(report.rows[1].refusal.empty());
  EXPECT_FALSE(report.rows[2].refusal.empty());
  // Every row in the columns of the rows answered.
  EXPECT_EQ(report.rows[2].humidity, report.rows[1].humidity);
}

}  // namespace
}  // namespace humidgas::request
