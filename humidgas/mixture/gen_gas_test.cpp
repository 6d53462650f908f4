#include "humidgas/mixture/gen_gas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "humidgas/testing/fields.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A record whose every field differs from the fresh-record values. The name is
// long enough to live on the heap, so a lost or doubled copy shows under ASan.
liq UserRecord() {
  liq r;
  r.ID = 7;
  r.Name = L"thermal oil vapour, user supplied";
  r.CaloreSpecifico = 1000;
  r.Densita = 0.85;
  r.Viscosita = 2.5e-05;
  r.Conducivita = 0.031;
  r.Extra1 = 1;
  r.Extra2 = 2;
  r.Extra3 = 3;
  r.Extra4 = 4;
  r.Extra5 = 5;
  r.Extra6 = 6;
  return r;
}

using humidgas::internal::RecordFields;

const struct State {
  double t, ur, p;
} kStates[] = {{20, 50, 1}, {-40, 0, 0.5}, {300, 100, 10}, {20, -5, 1.013}, {kNaN, kNaN, kNaN},
               {kInf, 150, -kInf}};

TEST(GenGas, NewGasAnswersMinus99ForPropertiesAndZeroForWhatItCannotKnow) {
  CGenGas gas;
  EXPECT_EQ(gas.m_IDDescr, 52080);
  EXPECT_TRUE(gas.m_Name.empty());
  EXPECT_EQ(gas.m_FrazioneMolare, 0);
  EXPECT_EQ(gas.CaloreSpecifico(20, 50, 1), humidgas::kNotAvailable);
  EXPECT_EQ(gas.Densita(20, 50, 1), humidgas::kNotAvailable);
  EXPECT_EQ(gas.Viscosita(20, 50), humidgas::kNotAvailable);
  EXPECT_EQ(gas.Conducivita(20), humidgas::kNotAvailable);
  EXPECT_EQ(gas.PesoMolecolare(), 0);
  EXPECT_EQ(gas.TempBoll(), 0);
  EXPECT_EQ(gas.CaloreLatenteEvap(), 0);
  EXPECT_EQ(gas.ClPresSat(20), 0);
  EXPECT_EQ(gas.ClTempSat(1), 0);
  EXPECT_EQ(gas.ClRappPesi(), 0.622);
  // The user record starts as a fresh record.
  EXPECT_EQ(RecordFields(gas.Proprieta(20, 50, 1)), RecordFields(liq{}));
}

TEST(GenGas, PropertiesAreTheRecordsConstantsAtEveryState) {
  CGenGas gas;
  gas.SetProperty(UserRecord());
  for (const State& s : kStates) {
    SCOPED_TRACE(testing::Message() << "t=" << s.t << " ur=" << s.ur << " p=" << s.p);
    EXPECT_EQ(gas.CaloreSpecifico(s.t, s.ur, s.p), 1000);
    EXPECT_EQ(gas.Densita(s.t, s.ur, s.p), 0.85);
    EXPECT_EQ(gas.Viscosita(s.t, s.ur), 2.5e-05);
    EXPECT_EQ(gas.Conducivita(s.t), 0.031);
    EXPECT_EQ(gas.ClPresSat(s.t), 0);
    EXPECT_EQ(gas.ClTempSat(s.p), 0);
  }
}

TEST(GenGas, OverridesAnswerThroughTheBaseInterface) {
  std::unique_ptr<CGas> gas = std::make_unique<CGenGas>();
  static_cast<CGenGas&>(*gas).SetProperty(UserRecord());
  EXPECT_EQ(gas->CaloreSpecifico(20, 50, 1), 1000);
  EXPECT_EQ(gas->PesoMolecolare(), 0);
  EXPECT_EQ(gas->TempBoll(), 0);
  EXPECT_EQ(gas->Proprieta(20, 50, 1).Name, UserRecord().Name);
  gas.reset();  // the virtual destructor frees the record's name
}

TEST(GenGas, ProprietaReturnsTheRecordAsGivenAndLeavesTheSnapshotAlone) {
  CGenGas gas;
  liq odd = UserRecord();
  odd.Densita = humidgas::kNotAvailable;  // sentinels and NaN are stored unvalidated
  odd.Viscosita = kNaN;
  odd.Conducivita = -1e300;
  gas.SetProperty(odd);
  const liq got = gas.Proprieta(20, 50, 1);
  EXPECT_EQ(got.ID, 7);
  EXPECT_EQ(got.Name, odd.Name);
  EXPECT_EQ(got.CaloreSpecifico, 1000);
  EXPECT_EQ(got.Densita, humidgas::kNotAvailable);
  EXPECT_TRUE(std::isnan(got.Viscosita));
  EXPECT_EQ(got.Conducivita, -1e300);
  EXPECT_EQ(got.Extra1, 1);
  EXPECT_EQ(got.Extra6, 6);
  EXPECT_EQ(RecordFields(gas.m_Prop), RecordFields(liq{}));
}

TEST(GenGas, EachSetPropertyReplacesTheWholeRecord) {
  CGenGas gas;
  gas.SetProperty(UserRecord());
  liq second;
  second.CaloreSpecifico = 2000;  // every other field back at the fresh values
  gas.SetProperty(second);
  EXPECT_EQ(RecordFields(gas.Proprieta(0, 0, 1)), RecordFields(second));
  EXPECT_EQ(gas.Densita(0, 0, 1), humidgas::kNotAvailable);
}

TEST(GenGas, CopyAnswersAsTheSourceAndStaysIndependent) {
  CGenGas source;
  source.SetProperty(UserRecord());
  source.m_Name = L"named by the host, long enough for the heap";
  source.m_Peso = 3;
  source.m_Prop.Extra2 = 42;

  CGenGas copy(source);
  CGenGas assigned;
  assigned = source;
  CGenGas& self = assigned;
  assigned = self;

  source.SetProperty(liq{});
  source.m_Name.clear();
  for (CGenGas* gas : {&copy, &assigned}) {
    EXPECT_EQ(RecordFields(gas->Proprieta(20, 50, 1)), RecordFields(UserRecord()));
    EXPECT_EQ(gas->CaloreSpecifico(20, 50, 1), 1000);
    EXPECT_EQ(gas->m_IDDescr, 52080);
    EXPECT_EQ(gas->m_Name, L"named by the host, long enough for the heap");
    EXPECT_EQ(gas->m_Peso, 3);
    EXPECT_EQ(gas->m_Prop.Extra2, 42);
  }
  EXPECT_EQ(source.CaloreSpecifico(20, 50, 1), humidgas::kNotAvailable);
}

TEST(GenGas, AbsoluteHumidityIsZeroSinceItHasNoVapourPressure) {
  CGenGas gas;
  for (double p : {0.01, 1.0, 10.0}) {
    for (double ur = 0; ur <= 100; ur += 12.5) EXPECT_EQ(gas.ClUmAss(20, ur, p), 0) << ur << " % at " << p;
  }
}

TEST(GenGas, InheritedEnthalpyTakesTheRecordsSpecificHeat) {
  CGenGas gas;
  gas.SetProperty(UserRecord());
  EXPECT_EQ(gas.ClEntalpia1(20, 0, 1), 1000 * 20);
  EXPECT_EQ(gas.ClEntalpia(20, 50, 1), 1000 * 20);  // no vapour: the dry enthalpy
}

}  // namespace
