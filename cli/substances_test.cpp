#include "cli/substances.h"

#include <set>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

#include "cli/inputs.h"
#include "humidgas/humidgas.h"

namespace humidgas::cli {
namespace {

TEST(FindSubstance, AcceptsNamesInAnyCaseAliasesAndCodes) {
  const struct {
    const char* text;
    Role role;
    const char* name;  // nullptr: not found
  } cases[] = {
      {"air", Role::kCarrier, "air"},
      {"NITROGEN", Role::kCarrier, "nitrogen"},
      {"1", Role::kCarrier, "air"},
      {"8", Role::kCarrier, "argon"},
      {"H2", Role::kCarrier, "hydrogen"},
      {"Ethyl Acetate", Role::kVapour, "ethyl-acetate"},
      {"ethyl_acetate", Role::kVapour, "ethyl-acetate"},
      {"DMF", Role::kVapour, "dimethylformamide"},
      {"dimethylbenzene", Role::kVapour, "xylene"},
      {"105", Role::kVapour, "acetone"},
      {"106", Role::kVapour, "steam"},
      {"115", Role::kVapour, "isopropanol"},
      // Hydrogen, methane and water have no code: 0 must not find them.
      {"0", Role::kCarrier, nullptr},
      {"0", Role::kVapour, nullptr},
      {"105", Role::kCarrier, nullptr},
      {"1", Role::kVapour, nullptr},
      {"3", Role::kCarrier, nullptr},
      {"acetone", Role::kCarrier, nullptr},
      {"air", Role::kVapour, nullptr},
      {"", Role::kVapour, nullptr},
      {"--", Role::kVapour, nullptr},
      {"99999999999999999999", Role::kVapour, nullptr},
  };
  for (const auto& c : cases) {
    const Substance* s = FindSubstance(c.text, c.role);
    if (!c.name) {
      EXPECT_EQ(s, nullptr) << c.text;
    } else {
      ASSERT_NE(s, nullptr) << c.text;
      EXPECT_STREQ(s->name, c.name) << c.text;
    }
  }
}

TEST(FindSubstance, EveryNameAndAliasFindsItsOwnSubstance) {
  for (const Substance& s : Substances()) {
    EXPECT_EQ(FindSubstance(s.name, s.role), &s) << s.name;
    if (s.code) {
      EXPECT_EQ(FindSubstance(std::to_string(s.code), s.role), &s) << s.name;
    }
  }
}

TEST(Substances, HoldFiveCarriersWaterSteamAndFifteenSolvents) {
  int carriers = 0, vapours = 0;
  std::set<int> codes;
  for (const Substance& s : Substances()) {
    (s.role == Role::kCarrier ? carriers : vapours)++;
    if (s.code) {
      EXPECT_TRUE(codes.insert(s.code).second) << "code " << s.code << " twice";
    }
  }
  EXPECT_EQ(carriers, 5);
  EXPECT_EQ(vapours, 17);
}

// The code table of the calculator and the mixture's must agree: the mixture
// built from a substance's code holds an object of that substance's class.
TEST(MakeComponent, MixesTheClassesTheCodesName) {
  for (const Substance& gas : Substances()) {
    if (gas.role != Role::kCarrier || gas.code == 0) continue;
    for (const Substance& vapour : Substances()) {
      if (vapour.role != Role::kVapour || vapour.carriers_own_vapour) continue;
      const auto component = MakeComponent(gas, vapour);
      auto* mixture = dynamic_cast<CMiscela*>(component.get());
      ASSERT_NE(mixture, nullptr) << gas.name << " + " << vapour.name;
      EXPECT_EQ(mixture->GetComponentIDDescr(0), gas.make()->m_IDDescr) << gas.name;
      EXPECT_EQ(mixture->GetComponentIDDescr(1), vapour.make()->m_IDDescr) << vapour.name;
      EXPECT_EQ(mixture->ClPresSat(25), vapour.make()->ClPresSat(25)) << vapour.name;
      EXPECT_EQ(ComponentDescription(gas, vapour), "CMiscela of codes " + std::to_string(gas.code) +
                                                       " and " + std::to_string(vapour.code));
    }
  }
}

TEST(MakeComponent, WaterIsCarriedByTheCarriersOwnClass) {
  const Substance& water = *FindSubstance("water", Role::kVapour);
  for (const Substance& gas : Substances()) {
    if (gas.role != Role::kCarrier) continue;
    const auto component = MakeComponent(gas, water);
    const auto own = gas.make();
    const CGas& made = *component;
    const CGas& expected = *own;
    EXPECT_EQ(typeid(made), typeid(expected)) << gas.name;
    EXPECT_EQ(ComponentDescription(gas, water), gas.class_name);
  }
}

TEST(MakeComponent, HydrogenAndMethaneCarryWaterOnly) {
  for (const char* gas_name : {"hydrogen", "methane"}) {
    const Substance& gas = *FindSubstance(gas_name, Role::kCarrier);
    for (const char* vapour_name : {"steam", "acetone", "toluene"}) {
      try {
        MakeComponent(gas, *FindSubstance(vapour_name, Role::kVapour));
        ADD_FAILURE() << gas_name << " accepted " << vapour_name;
      } catch (const InputError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(std::string(gas_name) + " carries water only"), std::string::npos)
            << message;
        EXPECT_NE(message.find("air, nitrogen, argon"), std::string::npos) << message;
      }
    }
  }
}

TEST(AcceptedNames, ListsNamesWithTheirCodes) {
  EXPECT_EQ(AcceptedNames(Role::kCarrier), "air (1), nitrogen (2), argon (8), hydrogen, methane");
  EXPECT_EQ(AcceptedNames(Role::kVapour).rfind("water, steam (106), ethyl-acetate (100)", 0), 0u);
}

}  // namespace
}  // namespace humidgas::cli
