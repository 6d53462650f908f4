#include "humidgas/core/gas.h"

#include <memory>

#include <gtest/gtest.h>

namespace {

TEST(GasDefaults, FreshHumidAirAnswersItsConstants) {
  CGas air;
  EXPECT_EQ(air.PesoMolecolare(), 29.8);
  EXPECT_EQ(air.TempBoll(), 100);
  EXPECT_EQ(air.CaloreLatenteEvap(), humidgas::kNotAvailable);
  EXPECT_EQ(air.ClRappPesi(), 0.622);
  for (double ps : {0.0, 1.0, 101.325, -5.0}) EXPECT_EQ(air.ClTempSat(ps), humidgas::kNotAvailable);
  EXPECT_EQ(air.m_IDDescr, 52010);
  EXPECT_TRUE(air.m_Name.empty());
  EXPECT_EQ(air.m_FrazioneMolare, 0);
  EXPECT_EQ(air.m_Peso, 0);
  EXPECT_EQ(air.m_Moli, 0);
}

TEST(GasDefaults, FreshRecordHoldsNotComputedValues) {
  const liq fresh;
  EXPECT_EQ(fresh.ID, 0);
  EXPECT_TRUE(fresh.Name.empty());
  for (double v : {fresh.CaloreSpecifico, fresh.Densita, fresh.Viscosita, fresh.Conducivita})
    EXPECT_EQ(v, humidgas::kNotAvailable);
  const double extras[] = {fresh.Extra1, fresh.Extra2, fresh.Extra3,
                           fresh.Extra4, fresh.Extra5, fresh.Extra6};
  const double expected[] = {500, humidgas::kNotAvailable, 0.2, 3, 3, 0.5};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(extras[i], expected[i]) << "Extra" << i + 1;
  EXPECT_EQ(CGas().m_Prop.Extra1, 500);
}

TEST(GasProprieta, FillsTheRecordAndKeepsItsOtherFields) {
  CGas air;
  const liq rec = air.Proprieta(20, 0, 1.013);
  EXPECT_EQ(rec.ID, 0);
  EXPECT_TRUE(rec.Name.empty());
  EXPECT_NEAR(rec.Densita, 1.2042588, 5e-8);
  EXPECT_NEAR(rec.CaloreSpecifico, 1006.4087, 5e-5);
  EXPECT_EQ(rec.Viscosita, air.Viscosita(20, 0));
  EXPECT_EQ(rec.Conducivita, air.Conducivita(20));
  EXPECT_EQ(rec.Extra1, 500);
  EXPECT_EQ(rec.Extra2, humidgas::kNotAvailable);
  EXPECT_EQ(rec.Extra3, 0.2);
  EXPECT_EQ(rec.Extra6, 0.5);
  EXPECT_EQ(air.m_Prop.Densita, rec.Densita);
  EXPECT_EQ(air.m_Prop.CaloreSpecifico, rec.CaloreSpecifico);
  EXPECT_EQ(air.m_Prop.Viscosita, rec.Viscosita);
  EXPECT_EQ(air.m_Prop.Conducivita, rec.Conducivita);
}

TEST(GasProprieta, StoresTheDensitySentinelUnchanged) {
  CGas air;
  const liq rec = air.Proprieta(20, -5, 1.013);
  EXPECT_EQ(rec.Densita, humidgas::kNoPhysicalState);
  EXPECT_NEAR(rec.CaloreSpecifico, 915.3648, 5e-5);
  EXPECT_EQ(air.m_Prop.Densita, humidgas::kNoPhysicalState);
}

CGas MarkedGas() {
  CGas gas;
  gas.m_Riservato1 = 1;
  gas.m_Riservato4 = 4;
  gas.m_FrazioneMolare = 0.25;
  gas.m_Peso = 7;
  gas.m_Moli = 0.5;
  gas.m_IDDescr = 4242;
  gas.m_Name = L"marked";
  gas.m_Prop.ID = 9;
  gas.m_Prop.Name = L"record";
  gas.m_Prop.Extra5 = 11;
  return gas;
}

void ExpectMarked(const CGas& gas) {
  EXPECT_EQ(gas.m_Riservato1, 1);
  EXPECT_EQ(gas.m_Riservato4, 4);
  EXPECT_EQ(gas.m_FrazioneMolare, 0.25);
  EXPECT_EQ(gas.m_Peso, 7);
  EXPECT_EQ(gas.m_Moli, 0.5);
  EXPECT_EQ(gas.m_IDDescr, 4242);
  EXPECT_EQ(gas.m_Name, L"marked");
  EXPECT_EQ(gas.m_Prop.ID, 9);
  EXPECT_EQ(gas.m_Prop.Name, L"record");
  EXPECT_EQ(gas.m_Prop.Extra5, 11);
}

TEST(GasCopy, CopyAndAssignmentTakeEveryFieldAndOwnTheirStrings) {
  CGas source = MarkedGas();
  CGas copy(source);
  CGas assigned;
  assigned = source;
  source.m_Name = L"changed";
  source.m_Prop.Name = L"changed";
  ExpectMarked(copy);
  ExpectMarked(assigned);
  CGas& self = assigned;
  assigned = self;
  ExpectMarked(assigned);
}

TEST(GasLifetime, DeletingThroughTheBaseReleasesTheStrings) {
  // The asan preset's leak checker sees a leak if the destructor misses one.
  std::unique_ptr<CGas> gas = std::make_unique<CGas>(MarkedGas());
  gas->m_Name.assign(100, L'x');
  gas->m_Prop.Name.assign(100, L'y');
  gas.reset();
  std::unique_ptr<CGas[]> many(new CGas[3]);
  many[2].m_Name.assign(100, L'z');
}

}  // namespace
