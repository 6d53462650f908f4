#include "humidgas/carriers/carriers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "humidgas/testing/substance_testing.h"

namespace {

using namespace humidgas::internal;  // test support

const Reference kCarrierReferences[] = {
    HUMIDGAS_REFERENCE(CAzoto().Densita(20, 0, 1.013), "1.1643194"),
    HUMIDGAS_REFERENCE(CAzoto().Densita(20, 50, 1.013), "1.1595089"),
    HUMIDGAS_REFERENCE(CAzoto().Densita(20, -5, 1.013), humidgas::kNoPhysicalState),
    HUMIDGAS_REFERENCE(CIdrogeno().Densita(20, 0, 1.013), "0.08395777"),
    HUMIDGAS_REFERENCE(CIdrogeno().Densita(20, 50, 1.013), "0.09169677"),
    HUMIDGAS_REFERENCE(CIdrogeno().Densita(20, 150, 1.013), humidgas::kNoPhysicalState),
    HUMIDGAS_REFERENCE(CMetano().Densita(20, 0, 1.013), "0.66679926"),
    HUMIDGAS_REFERENCE(CArgon().Densita(20, 0, 1.013), "1.6604519"),
    HUMIDGAS_REFERENCE(CArgon().Densita(20, 50, 1.013), "1.6498878"),
    HUMIDGAS_REFERENCE(CAzoto().CaloreSpecifico(-70, 0, 1.013), "1040"),
    HUMIDGAS_REFERENCE(CAzoto().CaloreSpecifico(-60, 0, 1.013), "1038"),
    HUMIDGAS_REFERENCE(CAzoto().CaloreSpecifico(20, 0, 1.013), "1038"),
    HUMIDGAS_REFERENCE(CAzoto().CaloreSpecifico(20, 50, 1.013), "1043.9606"),
    HUMIDGAS_REFERENCE(CIdrogeno().CaloreSpecifico(0, 0, 1), "14169"),
    HUMIDGAS_REFERENCE(CIdrogeno().CaloreSpecifico(20, 50, 1.013), "13070.395"),
    HUMIDGAS_REFERENCE(CMetano().CaloreSpecifico(20, 0, 1.013), "2293.006"),
    HUMIDGAS_REFERENCE(CArgon().CaloreSpecifico(20, 0, 1.013), "558"),
    HUMIDGAS_REFERENCE(CArgon().CaloreSpecifico(20, 50, 1.013), "564.70514"),
    HUMIDGAS_REFERENCE(CAzoto().Conducivita(20), "0.025592"),
    HUMIDGAS_REFERENCE(CIdrogeno().Conducivita(20), "0.18394"),
    HUMIDGAS_REFERENCE(CMetano().Conducivita(20), "0.035"),
    HUMIDGAS_REFERENCE(CArgon().Conducivita(20), "0.019728745"),
    HUMIDGAS_REFERENCE(CAzoto().Viscosita(20, 0), "1.758e-05"),
    HUMIDGAS_REFERENCE(CMetano().Viscosita(20, 75), "1.758e-05"),
    HUMIDGAS_REFERENCE(CIdrogeno().Viscosita(20, 0), "8.9e-06"),
    HUMIDGAS_REFERENCE(CArgon().Viscosita(20, 30), "2.1713684e-05"),
    HUMIDGAS_REFERENCE(CAzoto().PesoMolecolare(), "28.0134"),
    HUMIDGAS_REFERENCE(CIdrogeno().PesoMolecolare(), "2.02"),
    HUMIDGAS_REFERENCE(CMetano().PesoMolecolare(), "16.043"),
    HUMIDGAS_REFERENCE(CArgon().PesoMolecolare(), "39.95"),
    HUMIDGAS_REFERENCE(CAzoto().ClRappPesi(), "0.6432"),
    HUMIDGAS_REFERENCE(CIdrogeno().ClRappPesi(), "8.96039603960396"),
    HUMIDGAS_REFERENCE(CMetano().ClRappPesi(), "1.12198"),
    HUMIDGAS_REFERENCE(CArgon().ClRappPesi(), "0.45056"),
};

TEST(CarrierCorrelations, MatchReferenceValues) {
  ExpectReferences(kCarrierReferences);
}

// Nitrogen and hydrogen reject a relative humidity outside 0..100.1 % where
// CGas clamps it, and every inherited psychrometric operation follows them.
const Reference kRangeCheckedHumidity[] = {
    HUMIDGAS_REFERENCE(CAzoto().ClUmAss(20, 100.1, 1.0), "15.468"),
    HUMIDGAS_REFERENCE(CAzoto().ClUmAss(20, 150, 1.0), humidgas::kNotAvailable),
    HUMIDGAS_REFERENCE(CIdrogeno().ClUmAss(20, 150, 1.0), humidgas::kNotAvailable),
    HUMIDGAS_REFERENCE(CAzoto().ClUmAss(20, -5, 1.0), humidgas::kNotAvailable),
    HUMIDGAS_REFERENCE(CIdrogeno().ClUmAss(20, -5, 1.0), humidgas::kNotAvailable),
    HUMIDGAS_REFERENCE(CAzoto().ClUmAss(20, 0, 1.0), "0"),
    HUMIDGAS_REFERENCE(CIdrogeno().ClUmAss(35, 0, 2.0), "0"),
    HUMIDGAS_REFERENCE(CAzoto().ClTBulboUmido(20, 150, 1.0), humidgas::kNotAvailable),
    HUMIDGAS_REFERENCE(CAzoto().ClTRug1(20, 150, 1.0), humidgas::kNoDewPoint),
    HUMIDGAS_REFERENCE(CIdrogeno().ClTRug1(20, -5, 1.0), humidgas::kNoDewPoint),
    // The specific heat takes the -99 as it comes: x = -0.099 kg/kg.
    HUMIDGAS_REFERENCE(CAzoto().CaloreSpecifico(20, 150, 1.0), "950.4273038"),
};

TEST(CarrierHumidity, RejectsRelativeHumidityOutsideZeroTo100Point1) {
  ExpectReferences(kRangeCheckedHumidity);
  // Where CGas answers the saturation humidity and a wet bulb.
  EXPECT_GT(CGas().ClUmAss(20, 150, 1.0), 0);
  EXPECT_GT(CGas().ClTBulboUmido(20, 150, 1.0), 0);
}

TEST(CarrierCorrelations, ArgonPolynomialsAreNotClamped) {
  EXPECT_LT(CArgon().Viscosita(400, 0), 0);
  EXPECT_GT(CArgon().Viscosita(300, 0), 0);
}

struct CarrierCase {
  const char* name;
  std::unique_ptr<CGas> (*make)();
  std::unique_ptr<CGas> (*make_spy)(HookLog&);
  int id;
  void (*expect_copies)();
};

template <class C>
CarrierCase Carrier(const char* name, int id) {
  return {name, Make<C>, MakeSpy<C>, id, ExpectCopiesKeepEveryField<C>};
}

const CarrierCase kCarriers[] = {
    Carrier<CAzoto>("Nitrogen", 52050),
    Carrier<CIdrogeno>("Hydrogen", 52190),
    Carrier<CMetano>("Methane", 52180),
    Carrier<CArgon>("Argon", 52250),
};

void PrintTo(const CarrierCase& c, std::ostream* os) { *os << c.name; }

class CarrierFamily : public testing::TestWithParam<CarrierCase> {};

TEST_P(CarrierFamily, ConstructsWithItsDescriptionNumber) {
  ExpectFreshComponent(*GetParam().make(), GetParam().id);
}

TEST_P(CarrierFamily, CopiesKeepEveryField) { GetParam().expect_copies(); }

TEST_P(CarrierFamily, KeepsWaterAsItsVapour) {
  const auto gas = GetParam().make();
  CGas air;
  for (double t : {-20.0, 0.0, 20.0, 100.0}) EXPECT_EQ(gas->ClPresSat(t), air.ClPresSat(t));
  for (double ps : {0.0, 1.0, 101.325, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(gas->ClTempSat(ps), humidgas::kNotAvailable);
  }
  EXPECT_EQ(gas->CaloreLatenteEvap(), humidgas::kNotAvailable);
  EXPECT_EQ(gas->TempBoll(), 100);
}

TEST_P(CarrierFamily, InheritedOperationsUseTheCarriersOwnHooks) {
  const auto gas = GetParam().make();
  // Relative humidity back from the carrier's own humidity and enthalpy: both
  // ends must use the carrier's weight ratio and specific heat.
  const double x = gas->ClUmAss(30, 40, 1.2);
  EXPECT_NEAR(gas->ClUmRel(30, x, 1.2), 40, 1e-9);
  EXPECT_NEAR(gas->ClUm(gas->ClEntalpia(30, 40, 1.2), 30, 1.2), 40, 1e-9);
  // The dry enthalpy is the carrier's own specific heat times t.
  EXPECT_DOUBLE_EQ(gas->ClEntalpia(20, 0, 1.013), gas->CaloreSpecifico(20, 0, 1.013) * 20);
  // Proprieta fills the record from the carrier's own four properties.
  const liq record = gas->Proprieta(20, 50, 1.013);
  EXPECT_EQ(record.Densita, gas->Densita(20, 50, 1.013));
  EXPECT_EQ(record.CaloreSpecifico, gas->CaloreSpecifico(20, 50, 1.013));
  EXPECT_EQ(record.Viscosita, gas->Viscosita(20, 50));
  EXPECT_EQ(record.Conducivita, gas->Conducivita(20));
  EXPECT_NE(record.Densita, CGas().Densita(20, 50, 1.013));
}

TEST_P(CarrierFamily, DryPropertiesCallNoHumidityHook) {
  HookLog log = SubstanceLog();
  const auto gas = GetParam().make_spy(log);
  gas->Densita(20, 0, 1.013);
  gas->CaloreSpecifico(20, 0, 1.013);
  for (const std::string& call : log.Hooks()) EXPECT_EQ(call, "PesoMolecolare");
  log.Clear();
  EXPECT_EQ(gas->ClUmAss(20, 0, 1.013), 0);
  EXPECT_EQ(log.Hooks(), std::vector<std::string>{"ClUmAss"});
}

INSTANTIATE_TEST_SUITE_P(All, CarrierFamily, testing::ValuesIn(kCarriers),
                         [](const auto& info) { return std::string(info.param.name); });

// Which hooks each call reaches, in order (the call itself first when it is a
// hook), all through the object's own virtual table.
const struct {
  const char* what;
  std::unique_ptr<CGas> (*make_spy)(HookLog&);
  double (*call)(CGas&);
  std::vector<std::string> hooks;
} kHookOrders[] = {
    {"nitrogen humidity: its ratio written in", MakeSpy<CAzoto>,
     [](CGas& g) { return g.ClUmAss(20, 50, 1.013); }, {"ClUmAss", "ClPresSat"}},
    {"hydrogen humidity: the ratio after the curve", MakeSpy<CIdrogeno>,
     [](CGas& g) { return g.ClUmAss(20, 50, 1.013); }, {"ClUmAss", "ClPresSat", "ClRappPesi"}},
    {"hydrogen humidity rejected before any hook", MakeSpy<CIdrogeno>,
     [](CGas& g) { return g.ClUmAss(20, 150, 1.013); }, {"ClUmAss"}},
    {"nitrogen density", MakeSpy<CAzoto>, [](CGas& g) { return g.Densita(20, 50, 1.013); },
     {"ClUmAss", "ClPresSat"}},
    {"hydrogen density", MakeSpy<CIdrogeno>, [](CGas& g) { return g.Densita(20, 50, 1.013); },
     {"ClUmAss", "ClPresSat", "ClRappPesi", "ClRappPesi"}},
    {"hydrogen density of a rejected humidity asks no ratio", MakeSpy<CIdrogeno>,
     [](CGas& g) { return g.Densita(20, 150, 1.013); }, {"ClUmAss"}},
    {"methane density", MakeSpy<CMetano>, [](CGas& g) { return g.Densita(20, 50, 1.013); },
     {"PesoMolecolare", "ClUmAss", "ClPresSat", "ClRappPesi", "PesoMolecolare", "ClRappPesi",
      "PesoMolecolare"}},
    {"argon specific heat", MakeSpy<CArgon>,
     [](CGas& g) { return g.CaloreSpecifico(20, 50, 1.013); },
     {"ClUmAss", "ClPresSat", "ClRappPesi", "PesoMolecolare"}},
};

TEST(CarrierHooks, AreCalledThroughTheObjectInOrder) {
  for (const auto& c : kHookOrders) {
    SCOPED_TRACE(c.what);
    HookLog log = SubstanceLog();
    const auto gas = c.make_spy(log);
    c.call(*gas);
    EXPECT_EQ(log.Hooks(), c.hooks);
  }
}

// Methane and argon share their density and weight ratio, which take the
// molecular weight from the object: given argon's weight, methane answers
// argon's density and ratio, and the other way round.
TEST(CarrierHooks, SharedMethaneArgonBodiesUseEachObjectsOwnWeight) {
  CMetano methane;
  CArgon argon;
  HookLog as_argon;
  as_argon.answer = MolecularWeight(argon.PesoMolecolare());
  const auto heavy_methane = MakeSpy<CMetano>(as_argon);
  EXPECT_EQ(heavy_methane->Densita(20, 50, 1.013), argon.Densita(20, 50, 1.013));
  EXPECT_EQ(heavy_methane->ClRappPesi(), argon.ClRappPesi());
  HookLog as_methane;
  as_methane.answer = MolecularWeight(methane.PesoMolecolare());
  const auto light_argon = MakeSpy<CArgon>(as_methane);
  EXPECT_EQ(light_argon->Densita(20, 0, 1.013), methane.Densita(20, 0, 1.013));
  EXPECT_EQ(light_argon->ClRappPesi(), methane.ClRappPesi());
  // Nitrogen and hydrogen have their constants written in.
  HookLog odd_weight;
  odd_weight.answer = MolecularWeight(100.0);
  EXPECT_EQ(MakeSpy<CAzoto>(odd_weight)->Densita(20, 50, 1.013), CAzoto().Densita(20, 50, 1.013));
  EXPECT_EQ(MakeSpy<CIdrogeno>(odd_weight)->Densita(20, 50, 1.013),
            CIdrogeno().Densita(20, 50, 1.013));
}

}  // namespace
