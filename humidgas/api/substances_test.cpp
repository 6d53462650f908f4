#include "humidgas/api/substances.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "humidgas/humidgas.h"

namespace humidgas {
namespace {

TEST(SubstanceTable, DrivesTheMixtureFactory) {
  for (const Substance& s : Substances()) {
    if (s.code == 0) continue;
    SCOPED_TRACE(s.name);
    CMiscela mixture;
    mixture.AddComponent(s.code, 1.0);
    EXPECT_EQ(mixture.GetComponentIDDescr(0), s.description_number);
    // The factory builds the class of the row: same data as a fresh object.
    const auto fresh = s.make();
    EXPECT_EQ(mixture.PesoMolecolare(), fresh->PesoMolecolare());
  }
}

TEST(SubstanceTable, CodesOutsideTheTableCreateNothing) {
  std::set<int> codes;
  for (const Substance& s : Substances())
    if (s.code != 0) codes.insert(s.code);
  EXPECT_EQ(codes.size(), 19u);
  for (int code : {-1, 0, 3, 7, 9, 99, 116, 1000}) {
    SCOPED_TRACE(code);
    CMiscela mixture;
    mixture.AddComponent(code, 1.0);
    EXPECT_THROW(mixture.GetComponentIDDescr(0), std::invalid_argument);
  }
}

TEST(SubstanceTable, RowsMatchTheirClasses) {
  for (const Substance& s : Substances()) {
    SCOPED_TRACE(s.name);
    const auto object = s.make();
    EXPECT_EQ(object->m_IDDescr, s.carriers_own_vapour ? 52130 : s.description_number);
    EXPECT_NE(std::string(typeid(*object).name()).find(s.class_name), std::string::npos);
    EXPECT_EQ(s.atmosphere == Atmosphere::kNone, !s.can_carry());
    // Water is the vapour the steam class models, and only that.
    EXPECT_EQ(s.water, dynamic_cast<const CVapore*>(object.get()) != nullptr);
  }
  EXPECT_TRUE(FindSubstance("water", Role::kVapour)->water);
  EXPECT_TRUE(FindSubstance("steam", Role::kVapour)->water);
}

TEST(SubstanceLookup, FindsNamesAliasesAndCodesInTheirRole) {
  const struct {
    const char* text;
    Role role;
    const char* found;  // nullptr: none
  } cases[] = {
      {"air", Role::kCarrier, "air"},
      {"N2", Role::kCarrier, "nitrogen"},
      {"2", Role::kCarrier, "nitrogen"},
      {"Ethyl Acetate", Role::kVapour, "ethyl-acetate"},
      {"ethyl_acetate", Role::kVapour, "ethyl-acetate"},
      {"DMF", Role::kVapour, "dimethylformamide"},
      {"105", Role::kVapour, "acetone"},
      {"h2o", Role::kVapour, "water"},
      {"dimethylbenzene", Role::kVapour, "xylene"},
      {"ipa", Role::kVapour, "isopropanol"},
      {"air", Role::kVapour, nullptr},
      {"water", Role::kCarrier, nullptr},
      {"105", Role::kCarrier, nullptr},
      {"0", Role::kCarrier, nullptr},
      {"", Role::kVapour, nullptr},
      {"--", Role::kVapour, nullptr},
      {"acetone2", Role::kVapour, nullptr},
      {"1234567", Role::kCarrier, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Substance* s = FindSubstance(c.text, c.role);
    if (c.found == nullptr) {
      EXPECT_EQ(s, nullptr);
    } else {
      ASSERT_NE(s, nullptr);
      EXPECT_STREQ(s->name, c.found);
    }
  }
}

TEST(SubstanceLookup, EveryNameAndAliasNamesOneRow) {
  std::set<std::string> seen;
  for (const Substance& s : Substances()) {
    EXPECT_EQ(FindSubstance(s.name, s.can_carry() ? Role::kCarrier : Role::kVapour), &s);
    EXPECT_TRUE(seen.insert(s.name).second) << s.name;
  }
  EXPECT_EQ(AcceptedNames(Role::kCarrier), "air (1), nitrogen (2), argon (8), hydrogen, methane");
}

TEST(ExplosiveLimits, EverySolventHasAValueOrAReason) {
  const std::string source = LelSource();
  EXPECT_NE(source.find("NIOSH Pocket Guide"), std::string::npos);
  for (const Substance& s : Substances()) {
    SCOPED_TRACE(s.name);
    const Value& lel = s.lower_explosive_limit_vol_percent;
    const Value& uel = s.upper_explosive_limit_vol_percent;
    if (s.can_carry()) {
      EXPECT_EQ(lel.status, Status::kNotAvailable);
    } else if (lel.ok()) {
      EXPECT_GT(lel.value, 0.5);
      EXPECT_LT(lel.value, 15);
      EXPECT_STRNE(s.lel_entry, "");
      // The flammable range: above the lower limit, and below pure vapour.
      ASSERT_TRUE(uel.ok());
      EXPECT_GT(uel.value, lel.value);
      EXPECT_LT(uel.value, 100);
    } else {
      EXPECT_TRUE(lel.status == Status::kNotFlammable || lel.status == Status::kNotInSafetySource);
    }
    if (!lel.ok()) {
      EXPECT_EQ(uel.status, lel.status);
    }
  }
  EXPECT_EQ(FindSubstance("acetone", Role::kVapour)->upper_explosive_limit_vol_percent.value, 12.8);
  EXPECT_EQ(FindSubstance("toluene", Role::kVapour)->upper_explosive_limit_vol_percent.value, 7.1);
  EXPECT_EQ(FindSubstance("acetone", Role::kVapour)->lower_explosive_limit_vol_percent.value, 2.5);
  EXPECT_EQ(
      FindSubstance("perchloroethylene", Role::kVapour)->lower_explosive_limit_vol_percent.status,
      Status::kNotFlammable);
  EXPECT_EQ(FindSubstance("decalin", Role::kVapour)->lower_explosive_limit_vol_percent.status,
            Status::kNotInSafetySource);
  EXPECT_EQ(FindSubstance("water", Role::kVapour)->lower_explosive_limit_vol_percent.status,
            Status::kNotFlammable);
}

}  // namespace
}  // namespace humidgas
