#include "humidgas/render/flows.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "humidgas/render/inputs.h"

namespace humidgas::render {
namespace {

using humidgas::FlowUnit;

// Hand-worked from the definitions: 1 ft = 0.3048 m, so 1 cfm is
// 0.028316846592 m³ a minute, 1.69901079552 m³/h.
TEST(ParseFlow, ReadsTheVolumeFlowsOfEitherSystemAsActualCubicMetresPerHour) {
  const struct {
    const char* text;
    FlowUnit unit;
    double value;
  } cases[] = {
      {"1000cfm", FlowUnit::kActualM3PerH, 1699.01079552},
      {"1000 CFM", FlowUnit::kActualM3PerH, 1699.01079552},
      {"1000ft3/min", FlowUnit::kActualM3PerH, 1699.01079552},
      {"1.5m3/s", FlowUnit::kActualM3PerH, 5400},
      {"1.5m³/s", FlowUnit::kActualM3PerH, 5400},
      {"400l/s", FlowUnit::kActualM3PerH, 1440},
      {"400 L/s", FlowUnit::kActualM3PerH, 1440},
      {"800m3/h", FlowUnit::kActualM3PerH, 800},
      // "Nm3/h" ends in "m3/h": the longer spelling wins.
      {"500Nm3/h", FlowUnit::kNormalDryNm3PerH, 500},
      {"100lb/h", FlowUnit::kDryMassKgPerH, 45.359237},
      {"0kg/h", FlowUnit::kDryMassKgPerH, 0},
  };
  for (const auto& c : cases) {
    const humidgas::Flow f = ParseFlow(c.text, "--flow");
    EXPECT_EQ(f.unit, c.unit) << c.text;
    EXPECT_NEAR(f.value, c.value, 1e-12 * std::fabs(c.value)) << c.text;
  }
}

TEST(ParseFlow, RefusesNamingTheOptionAndEveryUnit) {
  const struct {
    const char* text;
    const char* problem;
  } cases[] = {
      {"1000", "\"1000\" has no unit"},
      {"5furlongs", "has an unknown unit (\"furlongs\")"},
      {"5kW", "has an unknown unit (\"kW\")"},  // a duty is no flow
      {"cfm", "has no valid number"},
      {"1e999cfm", "has no valid number"},
      {"nanl/s", "has no valid number"},
  };
  for (const auto& c : cases) {
    try {
      ParseFlow(c.text, "--flow");
      ADD_FAILURE() << c.text;
    } catch (const InputError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("--flow: ", 0), 0u) << message;
      EXPECT_NE(message.find(c.problem), std::string::npos) << message;
      EXPECT_NE(message.find("kg/h or lb/h of dry carrier, m3/h, m3/s, l/s, ft3/min or cfm of "
                             "moist gas"),
                std::string::npos)
          << message;
    }
  }
}

// A number and its unit apart read as the text of both, for every spelling.
TEST(ParseFlow, ReadsANumberAndItsUnitApartAsTheirText) {
  for (const std::vector<std::string>& spellings : FlowUnitSpellings())
    for (const std::string& unit : spellings)
      for (double value : {0.0, 1234.5, -5.0}) {
        const humidgas::Flow apart = ParseFlow(value, unit, "flow");
        const humidgas::Flow text = ParseFlow(std::to_string(value) + unit, "flow");
        EXPECT_EQ(apart.unit, text.unit) << unit;
        EXPECT_DOUBLE_EQ(apart.value, text.value) << value << unit;
      }
  EXPECT_EQ(ParseFlow(10, "CFM", "flow").unit, FlowUnit::kActualM3PerH);
  const struct {
    double value;
    const char* unit;
    const char* message;
  } refused[] = {
      {1, "furlongs", "flow: unknown unit \"furlongs\"; give a number and its unit"},
      {1, "kW", "flow: unknown unit \"kW\"; give"},
      {1, "5kg/h", "flow: unknown unit \"5kg/h\"; give"},
      {std::nan(""), "kg/h", "flow: nan is not a finite number; give"},
      {-HUGE_VAL, "kg/h", "flow: -inf is not a finite number; give"},
  };
  for (const auto& c : refused) {
    try {
      ParseFlow(c.value, c.unit, "flow");
      ADD_FAILURE() << c.unit;
    } catch (const InputError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

// 1 TR = 12000 Btu/h = 12000 x 1055.05585262 J / 3600 s = 3.516852842067 kW.
TEST(DutyUnit, ShowsDutiesInTheChosenUnitInEitherSystem) {
  const struct {
    const char* text;
    double per_kw;
    const char* unit;
    const char* key;
  } cases[] = {
      {"TR", 1 / 3.516852842067, "TR", "duty_TR"},
      {"tons", 1 / 3.516852842067, "TR", "duty_TR"},
      {"Ton", 1 / 3.516852842067, "TR", "duty_TR"},
      {"kw", 1, "kW", "duty_kW"},
      {"W", 1000, "W", "duty_W"},
      {"btu/h", 3600 / 1.05505585262, "Btu/h", "duty_Btu_per_h"},
  };
  for (const auto& c : cases)
    for (UnitSystem system : {UnitSystem::kSi, UnitSystem::kIp}) {
      Units u{system, false};
      u.duty = ParseDutyUnit(c.text, "--duty-unit");
      EXPECT_NEAR(ToShown(Dimension::kPower, u, 10), 10 * c.per_kw, 1e-9 * c.per_kw) << c.text;
      EXPECT_NEAR(FromShown(Dimension::kPower, u, ToShown(Dimension::kPower, u, 10)), 10, 1e-12)
          << c.text;
      EXPECT_EQ(UnitText(Dimension::kPower, u, "kW"), c.unit);
      EXPECT_EQ(UnitKey("duty_kW", Dimension::kPower, u), c.key);
      // Nothing else changes unit.
      EXPECT_EQ(UnitKey("duty_J_per_kg", Dimension::kEnthalpy, u),
                u.ip() ? "duty_Btu_per_lb" : "duty_J_per_kg");
    }
  // Without a choice duties follow the system.
  EXPECT_EQ(UnitText(Dimension::kPower, {UnitSystem::kIp, false}, "kW"), "Btu/h");
  EXPECT_EQ(UnitText(Dimension::kPower, {}, "kW"), "kW");
}

TEST(DutyUnit, RefusesAnUnknownUnitListingTheAcceptedOnes) {
  for (const char* bad : {"", "hp", "kg/h", "tr2"}) {
    try {
      ParseDutyUnit(bad, "--duty-unit");
      ADD_FAILURE() << bad;
    } catch (const InputError& e) {
      EXPECT_NE(std::string(e.what()).find("--duty-unit: unknown unit \"" + std::string(bad) +
                                           "\"; give kW, W, Btu/h, TR"),
                std::string::npos)
          << e.what();
    }
  }
}

}  // namespace
}  // namespace humidgas::render
