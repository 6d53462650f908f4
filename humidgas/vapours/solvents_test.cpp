#include "humidgas/vapours/solvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "humidgas/testing/substance_testing.h"

namespace {

using namespace humidgas::internal;  // test support

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// What every solvent has: identity and constants, exact to the digit.
struct Solvent {
  const char* name;
  std::unique_ptr<CGas> (*make)();
  std::unique_ptr<CGas> (*make_spy)(HookLog&);
  void (*expect_copies)();
  int id;
  double M;
  double Tb;
};

template <class C>
Solvent Identity(const char* name, int id, double M, double Tb) {
  return {name, Make<C>, MakeSpy<C>, ExpectCopiesKeepEveryField<C>, id, M, Tb};
}

void PrintTo(const Solvent& s, std::ostream* os) { *os << s.name; }

struct AntoineSolvent {
  Solvent solvent;
  double C;
  double cp;
  double lv;
  Printed pressure_at_boiling;     // ClPresSat(TempBoll()), kPa
  Printed temperature_at_101_325;  // ClTempSat(101.325), °C
};

const AntoineSolvent kAntoineSolvents[] = {
    {Identity<CEtilAcetato>("EthylAcetate", 52070, 88.12, 77.06), 217.881, 1918.6790739900134,
     367778.4838856105, "103.320729", "76.4693"},
    {Identity<CAcetone>("Acetone", 52080, 58.0, 56.0), 229.664, 1715.8500000000001, 510570.0,
     "102.972035", "55.5287"},
    {Identity<CMetilAcetato>("MethylAcetate", 52090, 74.0, 57.0), 219.726, 2284.7837837837837,
     385127.3076923077, "103.596118", "56.3646"},
    {Identity<CMetanolo>("Methanol", 52100, 32.0, 64.0), 239.726, 2550.234375, 1101962.8125,
     "101.122292", "64.0507"},
    {Identity<CEtanolo>("Ethanol", 52110, 46.0, 78.0), 226.184, 2469.15, 837000.0, "102.116616",
     "77.8038"},
    {Identity<CDMF>("Dimethylformamide", 52120, 73.0, 153.0), 210.39, 2035.1712328767123, 577530.0,
     "102.364445", "152.6198"},
    {Identity<CPercloroEtilene>("Perchloroethylene", 52140, 166.0, 121.0), 258.976,
     879.8584337349397, 756575.2173913044, "103.549535", "120.2466"},
    {Identity<CDicloroMetano>("Dichloromethane", 52150, 85.0, 40.0), 231.45, 1171.8000000000002,
     330615.0, "104.245707", "39.2039"},
    {Identity<CDimetilBenzene>("Xylene", 52160, 106.0, 138.0), 215.31, 1673.9999999999998,
     790783.0434782609, "102.373691", "137.6164"},
    {Identity<CTricloroetilene>("Trichloroethylene", 52170, 131.0, 87.0), 192.731,
     961.5916030534352, 238545.0, "102.403544", "86.6472"},
};

// The ends of the saturation-temperature search: the last midpoint below the
// upper bound and above the lower one, °C.
struct WindowEnds {
  Printed top;
  Printed bottom;
  int max_evaluations;
};
const WindowEnds kWide{"276.795068", "-173.095068", 13};
const WindowEnds kNarrow{"226.786768", "-32.086768", 12};

struct DipprSolvent {
  Solvent solvent;
  WindowEnds window;
  Printed cp_at_25;
  Printed pressure_at_25;
  Printed temperature_at_101_325;
  Printed temperature_at_0;  // the window's bottom unless the curve falls below 0.01 kPa first
  Printed lv;
  // How the specific and latent heats scale with the molecular weight: M to
  // the power 1, -1 or 0.
  int cp_weight_power;
  int lv_weight_power;
};

const DipprSolvent kDipprSolvents[] = {
    {Identity<CDecalin>("Decalin", 52200, 138.25, 182.0), kNarrow, "1545.661767", "0.107869",
     "195.549951", "-15.9625", "80.06945905465334", 1, -1},
    // Decalin's weight and boiling point, kept as given.
    {Identity<CPentano>("Pentane", 52210, 138.25, 182.0), kWide, "811.664971", "68.124187",
     "36.194482", "-173.095068", "1318905000.0", 1, 1},
    {Identity<CEptano>("Heptane", 52220, 100.2, 98.4), kNarrow, "1640.771015", "6.006115",
     "97.855859", "-32.086768", "380000.0", -1, 0},
    {Identity<CToluene>("Toluene", 52230, 92.13, 110.61), kNarrow, "1136.612266", "3.793121",
     "110.692041", "-32.086768", "433031.1741472641", -1, 1},
    {Identity<CIsoPropanolo>("Isopropanol", 52240, 60.09, 82.0), kWide, "2549.0264603095357",
     "6.026332", "81.677881", "-116.9", "664418.3724413379", -1, -1},
};

std::vector<Solvent> AllSolvents() {
  std::vector<Solvent> all;
  for (const auto& s : kAntoineSolvents) all.push_back(s.solvent);
  for (const auto& s : kDipprSolvents) all.push_back(s.solvent);
  return all;
}

// ---- Every solvent -------------------------------------------------------

class SolventFamily : public testing::TestWithParam<Solvent> {};

TEST_P(SolventFamily, HasItsIdentityAndCopiesEveryField) {
  const auto gas = GetParam().make();
  ExpectFreshComponent(*gas, GetParam().id);
  EXPECT_EQ(gas->PesoMolecolare(), GetParam().M);
  EXPECT_EQ(gas->TempBoll(), GetParam().Tb);
  EXPECT_EQ(gas->ClRappPesi(), 0.622);
  GetParam().expect_copies();
}

TEST_P(SolventFamily, SpecificAndLatentHeatIgnoreHumidityPressureAndState) {
  const auto gas = GetParam().make();
  const double cp = gas->CaloreSpecifico(25, 0, 1);
  EXPECT_EQ(gas->CaloreSpecifico(25, 60, 3), cp);
  const double lv = gas->CaloreLatenteEvap();
  gas->Proprieta(40, 50, 1.013);
  gas->m_FrazioneMolare = 0.5;
  EXPECT_EQ(gas->CaloreLatenteEvap(), lv);
}

TEST_P(SolventFamily, InheritedPropertiesMixInTheSolventsOwnCurve) {
  const auto gas = GetParam().make();
  CGas air;
  EXPECT_EQ(gas->Densita(20, 0, 1.013), air.Densita(20, 0, 1.013));
  EXPECT_EQ(gas->Viscosita(20, 0), air.Viscosita(20, 0));
  EXPECT_EQ(gas->Conducivita(20), air.Conducivita(20));
  // With vapour present the inherited density reaches this class's ClPresSat.
  EXPECT_NE(gas->Densita(20, 50, 1.013), air.Densita(20, 50, 1.013));
  HookLog log = SubstanceLog();
  const auto spy = GetParam().make_spy(log);
  spy->Densita(20, 50, 1.013);
  EXPECT_GT(log.Count("ClPresSat"), 0);
}

INSTANTIATE_TEST_SUITE_P(All, SolventFamily, testing::ValuesIn(AllSolvents()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Antoine solvents ----------------------------------------------------

void PrintTo(const AntoineSolvent& s, std::ostream* os) { *os << s.solvent.name; }

class AntoineFamily : public testing::TestWithParam<AntoineSolvent> {};

TEST_P(AntoineFamily, ReturnsItsConstantsToTheLastDigit) {
  const auto gas = GetParam().solvent.make();
  EXPECT_EQ(gas->CaloreSpecifico(-10, 30, 2), GetParam().cp);
  EXPECT_EQ(gas->CaloreLatenteEvap(), GetParam().lv);
}

TEST_P(AntoineFamily, MatchesReferenceCurve) {
  const auto gas = GetParam().solvent.make();
  ExpectPrinted(gas->ClPresSat(gas->TempBoll()), GetParam().pressure_at_boiling);
  ExpectPrinted(gas->ClTempSat(101.325), GetParam().temperature_at_101_325);
}

TEST_P(AntoineFamily, SaturationTemperatureInvertsPressure) {
  const auto gas = GetParam().solvent.make();
  for (int i = -40; i <= 400; ++i) {
    const double t = i * 0.5;
    EXPECT_NEAR(gas->ClTempSat(gas->ClPresSat(t)), t, 1e-9) << "t = " << t;
  }
}

TEST_P(AntoineFamily, ZeroPressureGivesMinusCAndNegativeGivesNaN) {
  const auto gas = GetParam().solvent.make();
  EXPECT_EQ(gas->ClTempSat(0), -GetParam().C);
  EXPECT_TRUE(std::isnan(gas->ClTempSat(-1)));
}

INSTANTIATE_TEST_SUITE_P(All, AntoineFamily, testing::ValuesIn(kAntoineSolvents),
                         [](const auto& info) { return std::string(info.param.solvent.name); });

// ---- DIPPR-type solvents -------------------------------------------------

void PrintTo(const DipprSolvent& s, std::ostream* os) { *os << s.solvent.name; }

class DipprFamily : public testing::TestWithParam<DipprSolvent> {};

TEST_P(DipprFamily, MatchesReferenceValues) {
  const auto gas = GetParam().solvent.make();
  ExpectPrinted(gas->CaloreSpecifico(25, 0, 1), GetParam().cp_at_25);
  ExpectPrinted(gas->ClPresSat(25), GetParam().pressure_at_25);
  ExpectPrinted(gas->ClTempSat(101.325), GetParam().temperature_at_101_325);
  ExpectPrinted(gas->ClTempSat(0), GetParam().temperature_at_0);
  ExpectPrinted(gas->CaloreLatenteEvap(), GetParam().lv);
}

TEST_P(DipprFamily, SaturationTemperatureEndsAtTheWindowForUnreachablePressures) {
  const auto gas = GetParam().solvent.make();
  const WindowEnds& ends = GetParam().window;
  for (double ps : {1e12, kInf, kNaN}) {
    SCOPED_TRACE(ps);
    ExpectPrinted(gas->ClTempSat(ps), ends.top);
  }
  for (double ps : {-1.0, -kInf}) {
    SCOPED_TRACE(ps);
    ExpectPrinted(gas->ClTempSat(ps), ends.bottom);
  }
}

// Whatever the object's own curve answers (NaN and infinities included), the
// search ends within its window's evaluation bound, inside the window.
TEST_P(DipprFamily, SaturationTemperatureEndsForAnyCurve) {
  const WindowEnds& ends = GetParam().window;
  const double curves[] = {kNaN, kInf, -kInf, 0.0, 1e300};
  for (double answer : curves) {
    for (double ps : {0.0, 101.325, kNaN, kInf, -kInf}) {
      SCOPED_TRACE(testing::Message() << "curve " << answer << ", ps " << ps);
      HookLog log = SubstanceLog();
      log.answer = SaturationCurve([answer](double) { return answer; });
      const auto gas = GetParam().solvent.make_spy(log);
      const double t = gas->ClTempSat(ps);
      EXPECT_LE(log.calls.size(), static_cast<std::size_t>(ends.max_evaluations));
      EXPECT_GE(t, ends.bottom.value - ends.bottom.tolerance);
      EXPECT_LE(t, ends.top.value + ends.top.tolerance);
    }
  }
  // A NaN curve moves the lower bound every time: the top.
  HookLog log = SubstanceLog();
  log.answer = SaturationCurve([](double) { return kNaN; });
  ExpectPrinted(GetParam().solvent.make_spy(log)->ClTempSat(5), ends.top);
  EXPECT_EQ(log.calls.size(), static_cast<std::size_t>(ends.max_evaluations));
}

TEST_P(DipprFamily, SaturationTemperatureSearchesTheObjectsOwnCurve) {
  HookLog log;
  log.answer = SaturationCurve([](double t) { return t; });  // 1 kPa per °C
  const auto gas = GetParam().solvent.make_spy(log);
  EXPECT_NEAR(gas->ClTempSat(50), 50, 0.1);  // within the final bracket
}

TEST_P(DipprFamily, FormsTakeTheObjectsOwnMolecularWeight) {
  const auto plain = GetParam().solvent.make();
  HookLog log;
  log.answer = MolecularWeight(2 * plain->PesoMolecolare());
  const auto heavy = GetParam().solvent.make_spy(log);
  const double cp_ratio = std::ldexp(1.0, GetParam().cp_weight_power);
  for (const double t : {-100.0, 25.0, 300.0}) {
    EXPECT_EQ(heavy->CaloreSpecifico(t, 0, 1), cp_ratio * plain->CaloreSpecifico(t, 0, 1)) << t;
  }
  const double lv_ratio = std::ldexp(1.0, GetParam().lv_weight_power);
  EXPECT_EQ(heavy->CaloreLatenteEvap(), lv_ratio * plain->CaloreLatenteEvap());
}

INSTANTIATE_TEST_SUITE_P(All, DipprFamily, testing::ValuesIn(kDipprSolvents),
                         [](const auto& info) { return std::string(info.param.solvent.name); });

// Clamped fits answer their bound's value beyond it; the piecewise isopropanol
// fit is not clamped and jumps at 80 °C.
const Reference kDipprBounds[] = {
    HUMIDGAS_REFERENCE(CDecalin().CaloreSpecifico(-80, 0, 1), "731.196082"),
    HUMIDGAS_REFERENCE(CDecalin().CaloreSpecifico(1226.85, 0, 1), "122.509406"),
    HUMIDGAS_REFERENCE(CDecalin().CaloreSpecifico(1300, 0, 1), "122.509406"),
    HUMIDGAS_REFERENCE(CEptano().CaloreSpecifico(-80, 0, 1), "1280.243909"),
    HUMIDGAS_REFERENCE(CEptano().CaloreSpecifico(1300, 0, 1), "4419.436763"),
    HUMIDGAS_REFERENCE(CDecalin().ClPresSat(-40), "0.000656235"),
    HUMIDGAS_REFERENCE(CPentano().ClPresSat(400), "3350.693592"),
    HUMIDGAS_REFERENCE(CIsoPropanolo().ClPresSat(80), "95.14965"),
    HUMIDGAS_REFERENCE(CIsoPropanolo().ClPresSat(std::nextafter(80.0, 0.0)), "93.03319"),
    HUMIDGAS_REFERENCE(CIsoPropanolo().ClPresSat(500) / 1000, "341.761"),
};

TEST(DipprCorrelations, MatchReferenceValuesAtAndBeyondTheirBounds) {
  ExpectReferences(kDipprBounds);
  // Isopropanol's specific heat is a constant of the molecule.
  CIsoPropanolo isopropanol;
  EXPECT_EQ(isopropanol.CaloreSpecifico(-50, 0, 1), isopropanol.CaloreSpecifico(300, 80, 5));
}

double Heat(CGas& gas, double t) { return gas.CaloreSpecifico(t, 0, 1); }
double Curve(CGas& gas, double t) { return gas.ClPresSat(t); }

const struct {
  const char* what;
  std::unique_ptr<CGas> (*make)();
  double (*f)(CGas&, double t);
  double beyond;
  double further;
} kFlatBeyondBounds[] = {
    {"decalin cp below 200 K", Make<CDecalin>, Heat, -80, -100},
    {"decalin cp above 1500 K", Make<CDecalin>, Heat, 1300, 2000},
    {"heptane cp below 200 K", Make<CEptano>, Heat, -80, -100},
    {"heptane cp above 1500 K", Make<CEptano>, Heat, 1300, 1400},
    {"toluene cp below 200 K", Make<CToluene>, Heat, -74, -270},
    {"pentane cp above 1500 K", Make<CPentano>, Heat, 1227, 5000},
    {"decalin curve below 241 K", Make<CDecalin>, Curve, -40, -100},
    {"decalin curve above 501 K", Make<CDecalin>, Curve, 228, 400},
    {"pentane curve above 470 K", Make<CPentano>, Curve, 400, 1000},
    {"pentane curve below 195 K", Make<CPentano>, Curve, -79, -200},
    {"heptane curve below 230 K", Make<CEptano>, Curve, -44, -100},
    {"toluene curve above 540 K", Make<CToluene>, Curve, 267, 900},
};

TEST(DipprCorrelations, ClampedFormsAreFlatBeyondTheirBounds) {
  for (const auto& c : kFlatBeyondBounds) {
    SCOPED_TRACE(c.what);
    const auto gas = c.make();
    EXPECT_EQ(c.f(*gas, c.beyond), c.f(*gas, c.further));
    EXPECT_EQ(c.f(*gas, c.beyond), c.f(*gas, c.beyond < 0 ? -kInf : kInf));
  }
  EXPECT_NE(CDecalin().CaloreSpecifico(25, 0, 1), CDecalin().CaloreSpecifico(26, 0, 1));
}

}  // namespace
