#include "humidgas/mixture/miscela.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "humidgas/carriers/carriers.h"
#include "humidgas/testing/hook_spy.h"
#include "humidgas/core/internal/make.h"
#include "humidgas/testing/mixture_probe.h"
#include "humidgas/vapours/solvents.h"
#include "humidgas/vapours/vapore.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using humidgas::internal::HookCall;
using humidgas::internal::HookLog;
using humidgas::internal::HookSpy;
using humidgas::internal::Make;
using humidgas::internal::MixtureProbe;

// Every component code with the class it stands for and that class's
// description number.
const struct CodeCase {
  int code;
  int id;
  std::unique_ptr<CGas> (*make)();
} kCodes[] = {
    {1, 52010, &Make<CGas>},               {2, 52050, &Make<CAzoto>},
    {8, 52250, &Make<CArgon>},             {100, 52070, &Make<CEtilAcetato>},
    {101, 52120, &Make<CDMF>},             {102, 52090, &Make<CMetilAcetato>},
    {103, 52100, &Make<CMetanolo>},        {104, 52110, &Make<CEtanolo>},
    {105, 52080, &Make<CAcetone>},         {106, 52130, &Make<CVapore>},
    {107, 52140, &Make<CPercloroEtilene>}, {108, 52150, &Make<CDicloroMetano>},
    {109, 52160, &Make<CDimetilBenzene>},  {110, 52170, &Make<CTricloroetilene>},
    {111, 52200, &Make<CDecalin>},         {112, 52210, &Make<CPentano>},
    {113, 52220, &Make<CEptano>},          {114, 52230, &Make<CToluene>},
    {115, 52240, &Make<CIsoPropanolo>},
};

std::unique_ptr<CGas> MakeByCode(int code) {
  for (const CodeCase& c : kCodes) {
    if (c.code == code) return c.make();
  }
  return nullptr;
}

bool SameDouble(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// ---------------------------------------------------------------------------
// Composition

void ExpectEmpty(MixtureProbe& m) {
  EXPECT_EQ(m.m_NumComponents, 0);
  EXPECT_EQ(m.m_Components.size(), 5u);
  for (const auto& slot : m.m_Components) EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(m.m_pGas, nullptr);
  EXPECT_EQ(m.m_pVapore, nullptr);
  EXPECT_EQ(m.ClPesoTotale(), 0);
  EXPECT_EQ(m.ClMoliTotali(), 0);
  EXPECT_EQ(m.PesoMolecolare(), 0);
}

TEST(MixtureComposition, NewMixtureHasFiveEmptySlotsAndZeroTotals) {
  MixtureProbe m;
  ExpectEmpty(m);
  EXPECT_EQ(m.m_IDDescr, 52010);
  EXPECT_EQ(m.m_FrazioneMolare, 0);
  for (int index : {-1, 0, 4, 5}) {
    EXPECT_THROW(m.GetComponentIDDescr(index), std::invalid_argument) << index;
    EXPECT_THROW(m.GetComponentName(index), std::invalid_argument) << index;
  }
}

TEST(MixtureComposition, UnknownCodesLeaveTheMixtureAsItWas) {
  const int unknown[] = {0, -1, 3, 4, 5, 6, 7, 9, 50, 99, 116, 200, INT_MIN, INT_MAX};
  MixtureProbe empty;
  for (int code : unknown) empty.AddComponent(code, 10.0);
  ExpectEmpty(empty);

  MixtureProbe two;
  two.AddComponent(2, 100.0);
  two.AddComponent(105, 5.0);
  CGas* gas = two.m_pGas;
  CGas* vapour = two.m_pVapore;
  const double f0 = gas->m_FrazioneMolare;
  const double f1 = vapour->m_FrazioneMolare;
  for (int code : unknown) two.AddComponent(code, 10.0);
  EXPECT_EQ(two.m_NumComponents, 2);
  EXPECT_EQ(two.m_Components.size(), 5u);
  EXPECT_EQ(two.m_pGas, gas);
  EXPECT_EQ(two.m_pVapore, vapour);
  EXPECT_EQ(two.m_Components[2], nullptr);
  EXPECT_EQ(gas->m_FrazioneMolare, f0);
  EXPECT_EQ(vapour->m_FrazioneMolare, f1);
  EXPECT_EQ(two.ClPesoTotale(), 105.0);
}

TEST(MixtureComposition, EachCodeCreatesItsClassWithItsAmountAndMoles) {
  for (const CodeCase& c : kCodes) {
    SCOPED_TRACE(testing::Message() << "code " << c.code);
    MixtureProbe m;
    m.AddComponent(c.code, 12.5);
    ASSERT_EQ(m.m_NumComponents, 1);
    const std::unique_ptr<CGas> reference = c.make();
    CGas& made = *m.m_Components[0];
    CGas& expected = *reference;
    EXPECT_EQ(typeid(made), typeid(expected));
    EXPECT_EQ(m.m_pGas, &made);
    EXPECT_EQ(m.m_pVapore, nullptr);
    EXPECT_EQ(m.GetComponentIDDescr(0), c.id);
    EXPECT_EQ(m.GetComponentName(0), L"");
    EXPECT_EQ(made.m_Peso, 12.5);
    EXPECT_EQ(made.m_Moli, 12.5 / reference->PesoMolecolare());
    EXPECT_EQ(made.m_FrazioneMolare, 1);
  }
}

TEST(MixtureComposition, AirWithSteamHasOneMoleOfEach) {
  MixtureProbe m;
  m.AddComponent(1, 29.8);
  m.AddComponent(106, 18.0);
  EXPECT_EQ(typeid(*m.m_pGas), typeid(CGas));
  EXPECT_EQ(typeid(*m.m_pVapore), typeid(CVapore));
  EXPECT_EQ(m.m_pGas, m.m_Components[0].get());
  EXPECT_EQ(m.m_pVapore, m.m_Components[1].get());
  for (int i : {0, 1}) {
    EXPECT_EQ(m.m_Components[i]->m_Moli, 1);
    EXPECT_EQ(m.m_Components[i]->m_FrazioneMolare, 0.5);
  }
  EXPECT_EQ(m.ClMoliTotali(), 2);
  EXPECT_DOUBLE_EQ(m.ClPesoTotale(), 47.8);
  EXPECT_DOUBLE_EQ(m.PesoMolecolare(), 23.9);
  EXPECT_EQ(m.GetComponentIDDescr(0), 52010);
  EXPECT_EQ(m.GetComponentIDDescr(1), 52130);
}

TEST(MixtureComposition, WhicheverComesFirstIsTheCarrier) {
  MixtureProbe m;
  m.AddComponent(106, 18.0);
  m.AddComponent(1, 29.8);
  EXPECT_EQ(typeid(*m.m_pGas), typeid(CVapore));
  EXPECT_EQ(typeid(*m.m_pVapore), typeid(CGas));
  EXPECT_EQ(m.ClRappPesi(), 29.8 / 18.0);
  EXPECT_EQ(m.TempBoll(), 100);  // air as the vapour answers the CGas value
}

TEST(MixtureComposition, ThirdComponentChangesFractionsButNotTheRoles) {
  MixtureProbe m;
  m.AddComponent(1, 29.8);
  m.AddComponent(106, 18.0);
  CGas* gas = m.m_pGas;
  CGas* vapour = m.m_pVapore;
  m.AddComponent(105, 58.0);
  EXPECT_EQ(m.m_pGas, gas);
  EXPECT_EQ(m.m_pVapore, vapour);
  EXPECT_EQ(m.GetComponentIDDescr(2), 52080);
  for (int i : {0, 1, 2}) EXPECT_EQ(m.m_Components[i]->m_FrazioneMolare, 1.0 / 3);
  EXPECT_EQ(m.PesoMolecolare(), 29.8 * (1.0 / 3) + 18.0 * (1.0 / 3) + 58.0 * (1.0 / 3));
  EXPECT_DOUBLE_EQ(m.ClPesoTotale(), 105.8);
}

TEST(MixtureComposition, ArrayGrowsByOneSlotOnlyPastTheFifth) {
  MixtureProbe m;
  const int codes[] = {2, 105, 106, 100, 8, 115, 1};
  for (int n = 1; n <= 7; ++n) {
    m.AddComponent(codes[n - 1], 1.0);
    EXPECT_EQ(m.m_NumComponents, n);
    EXPECT_EQ(m.m_Components.size(), n <= 5 ? 5u : static_cast<std::size_t>(n));
  }
  EXPECT_EQ(m.GetComponentIDDescr(5), 52240);
  EXPECT_EQ(m.GetComponentIDDescr(6), 52010);
  EXPECT_THROW(m.GetComponentIDDescr(7), std::invalid_argument);
  EXPECT_THROW(m.GetComponentName(7), std::invalid_argument);

  MixtureProbe six;
  for (int n = 0; n < 6; ++n) six.AddComponent(codes[n], 1.0);
  EXPECT_EQ(six.GetComponentIDDescr(5), 52240);
  EXPECT_THROW(six.GetComponentIDDescr(6), std::invalid_argument);
  EXPECT_THROW(six.GetComponentIDDescr(-1), std::invalid_argument);
}

TEST(MixtureComposition, EmptySlotInsideTheArrayIsAnInvalidIndex) {
  MixtureProbe m;
  m.AddComponent(2, 1.0);
  m.AddComponent(105, 1.0);
  for (int index : {2, 3, 4}) {
    EXPECT_THROW(m.GetComponentIDDescr(index), std::invalid_argument) << index;
    EXPECT_THROW(m.GetComponentName(index), std::invalid_argument) << index;
  }
  EXPECT_EQ(m.GetComponentIDDescr(1), 52080);
}

TEST(MixtureComposition, ZeroAmountsGiveNotANumberFractions) {
  MixtureProbe m;
  m.AddComponent(2, 0.0);
  m.AddComponent(105, 0.0);
  EXPECT_EQ(m.ClMoliTotali(), 0);
  EXPECT_EQ(m.ClPesoTotale(), 0);
  EXPECT_TRUE(std::isnan(m.m_pGas->m_FrazioneMolare));
  EXPECT_TRUE(std::isnan(m.m_pVapore->m_FrazioneMolare));
  EXPECT_TRUE(std::isnan(m.PesoMolecolare()));
}

TEST(MixtureComposition, NegativeAmountsAreUsedAsTheyCome) {
  MixtureProbe m;
  m.AddComponent(1, 29.8);
  m.AddComponent(106, -9.0);
  EXPECT_EQ(m.m_pVapore->m_Peso, -9);
  EXPECT_EQ(m.m_pVapore->m_Moli, -0.5);
  EXPECT_EQ(m.m_pGas->m_FrazioneMolare, 2);
  EXPECT_EQ(m.m_pVapore->m_FrazioneMolare, -1);
  EXPECT_DOUBLE_EQ(m.ClPesoTotale(), 20.8);
}

// Records its own destruction, so the order and the count show.
class Tracked : public CGas {
 public:
  Tracked(int slot, std::vector<int>* destroyed) : slot_(slot), destroyed_(destroyed) {}
  ~Tracked() override { destroyed_->push_back(slot_); }

 private:
  int slot_;
  std::vector<int>* destroyed_;
};

TEST(MixtureComposition, DestructionFreesEachComponentOnceInSlotOrder) {
  for (int n : {0, 1, 2, 4, 5, 6, 8}) {
    std::vector<int> destroyed;
    {
      MixtureProbe m;
      for (int i = 0; i < n; ++i) m.Install(std::make_unique<Tracked>(i, &destroyed));
      EXPECT_TRUE(destroyed.empty());
    }
    std::vector<int> expected;
    for (int i = 0; i < n; ++i) expected.push_back(i);
    EXPECT_EQ(destroyed, expected) << n << " components";
  }
  // Through the base class, as a host holding a CGas pointer does.
  std::vector<int> destroyed;
  std::unique_ptr<CGas> held = std::make_unique<MixtureProbe>();
  static_cast<MixtureProbe&>(*held).Install(std::make_unique<Tracked>(0, &destroyed));
  held.reset();
  EXPECT_EQ(destroyed, std::vector<int>{0});
}

// ---------------------------------------------------------------------------
// Property rules, seen through two spy components that answer fixed values
// and log every question they are asked.

struct SpyValues {
  double M, k, cp, rho, mu, ps, tsat, r, tb;
};

// A spy component's answer to each hook from its values; the hooks the
// rules must never reach on a component answer NaN.
double Answer(const SpyValues& v, const std::string& hook) {
  if (hook == "PesoMolecolare") return v.M;
  if (hook == "Conducivita") return v.k;
  if (hook == "CaloreSpecifico") return v.cp;
  if (hook == "Densita") return v.rho;
  if (hook == "Viscosita") return v.mu;
  if (hook == "ClPresSat") return v.ps;
  if (hook == "ClTempSat") return v.tsat;
  if (hook == "CaloreLatenteEvap") return v.r;
  if (hook == "TempBoll") return v.tb;
  return kNaN;  // ClEntalpia1, ClUmAss, ClTRug, ClUm, ClRappPesi
}

// Carrier and vapour values chosen apart, so a question put to the wrong
// component changes the result as well as the log.
constexpr SpyValues kG{28.0134, 0.0256, 1038, 1.16, 1.758e-05, 777, 333, 444, 555};
constexpr SpyValues kV{58, 0.5, 1715.85, 2.2, 9e-06, 30, 12.5, 510570, 56};

// A mixture of two spy components tagged G (carrier) and V (vapour) that
// answer fixed values and log, in one log, every question they are asked.
class SpiedMixture : public testing::Test {
 protected:
  void SetUp() override {
    log_.answer = [this](const HookCall& c) { return Answer(values_.at(c.who), c.hook); };
    values_["G"] = kG;
    values_["V"] = kV;
    mix_.Install(std::make_unique<HookSpy<CGas>>(log_, "G"));
    mix_.Install(std::make_unique<HookSpy<CGas>>(log_, "V"));
  }
  // The argument of the vapour's last ClTempSat.
  double TempSatArgument() const {
    const std::vector<double> args = log_.FirstArguments("ClTempSat");
    return args.empty() ? kNaN : args.back();
  }

  std::map<std::string, SpyValues> values_;
  HookLog log_;
  MixtureProbe mix_;
};

// The state every rule is asked at: 25 °C, 50 %, 1.25 bar (125 kPa).
constexpr double kT = 25, kUr = 50, kP = 1.25, kH = 60000, kX = 0.05;

// The formulas worked from the spy values, in the order the rules evaluate.
double UmAss() {
  const double pv = kV.ps * kUr / 100;
  return 1000 * (kV.M / kG.M) * pv / (100 * kP - pv);
}
double Humidity(double h) { return (h - kG.cp * kT) / (kV.r + kV.cp * kT); }
double DewPressure(double h) { return 100 * kP * Humidity(h) / (kV.M / kG.M + Humidity(h)); }

const std::vector<std::string> kAskUmAss = {"V.ClPresSat(25)", "V.PesoMolecolare()", "G.PesoMolecolare()"};
const std::vector<std::string> kAskRappPesi = {"V.PesoMolecolare()", "G.PesoMolecolare()"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const struct RuleCase {
  const char* name;
  double (*call)(CMiscela&);
  std::vector<std::string> asks;
  double expected;
} kRules[] = {
    {"ClRappPesi", [](CMiscela& m) { return m.ClRappPesi(); }, kAskRappPesi, kV.M / kG.M},
    {"ClUmAss", [](CMiscela& m) { return m.ClUmAss(kT, kUr, kP); }, kAskUmAss, UmAss()},
    {"CaloreSpecifico", [](CMiscela& m) { return m.CaloreSpecifico(kT, kUr, kP); },
     Join({kAskUmAss, {"G.CaloreSpecifico(25,0,1.25)", "V.CaloreSpecifico(25,0,1.25)"}}),
     (kG.cp + UmAss() / 1000 * kV.cp) / (1 + UmAss() / 1000)},
    {"Densita", [](CMiscela& m) { return m.Densita(kT, kUr, kP); },
     Join({kAskRappPesi, kAskUmAss, {"G.Densita(25,0,1.25)"}}),
     kG.rho * (kV.M / kG.M) * (1 + UmAss() / 1000) / (kV.M / kG.M + UmAss() / 1000)},
    {"ClEntalpia1", [](CMiscela& m) { return m.ClEntalpia1(kT, kX, kP); },
     {"V.CaloreSpecifico(25,0,1.25)", "V.CaloreLatenteEvap()", "G.CaloreSpecifico(25,0,1.25)"},
     kG.cp * kT + kX * (kV.r + kV.cp * kT)},
    {"ClTRug", [](CMiscela& m) { return m.ClTRug(kT, kH, kP); },
     {"G.CaloreSpecifico(25,0,1.25)", "V.CaloreSpecifico(25,0,1.25)", "V.CaloreLatenteEvap()",
      "V.PesoMolecolare()", "G.PesoMolecolare()", HookCall{"V", "ClTempSat", {DewPressure(kH)}}.Text()},
     kV.tsat},
    {"ClUm", [](CMiscela& m) { return m.ClUm(kH, kT, kP); },
     Join({{"G.CaloreSpecifico(25,0,1.25)", "V.CaloreSpecifico(25,0,1.25)", "V.CaloreLatenteEvap()"},
           kAskRappPesi,
           {"V.ClPresSat(25)"}}),
     100 * (100 * kP * Humidity(kH) / (kV.M / kG.M + Humidity(kH))) / kV.ps},
    {"TempBoll", [](CMiscela& m) { return m.TempBoll(); }, {"V.TempBoll()"}, kV.tb},
    {"Conducivita", [](CMiscela& m) { return m.Conducivita(kT); }, {"G.Conducivita(25)"}, kG.k},
    {"Viscosita ignores the humidity", [](CMiscela& m) { return m.Viscosita(kT, 80); },
     {"G.Viscosita(25,0)"}, kG.mu},
    {"ClPresSat", [](CMiscela& m) { return m.ClPresSat(kT); }, {"V.ClPresSat(25)"}, kV.ps},
    {"ClUmAss of dry gas", [](CMiscela& m) { return m.ClUmAss(kT, 0, kP); }, {}, 0},
    {"ClUm of zero enthalpy", [](CMiscela& m) { return m.ClUm(0, kT, kP); }, {}, 0},
    {"ClTempSat is not forwarded", [](CMiscela& m) { return m.ClTempSat(5); }, {}, humidgas::kNotAvailable},
    {"CaloreLatenteEvap is not forwarded", [](CMiscela& m) { return m.CaloreLatenteEvap(); }, {}, humidgas::kNotAvailable},
    {"ClTRug without vapour", [](CMiscela& m) { return m.ClTRug(kT, kG.cp * kT, kP); },
     {"G.CaloreSpecifico(25,0,1.25)", "V.CaloreSpecifico(25,0,1.25)", "V.CaloreLatenteEvap()",
      "V.PesoMolecolare()", "G.PesoMolecolare()"},
     humidgas::kNoDewPoint},
};

// Each rule of kRules, asked once: its answer and the questions it put.
void ExpectEveryRuleAsExpected(CMiscela& mix, HookLog& log) {
  for (const RuleCase& rule : kRules) {
    SCOPED_TRACE(rule.name);
    log.Clear();
    EXPECT_EQ(rule.call(mix), rule.expected);
    EXPECT_EQ(log.Texts(), rule.asks);
  }
}

TEST_F(SpiedMixture, EachRuleAsksItsComponentsInOrderAndCombinesTheAnswers) {
  ExpectEveryRuleAsExpected(mix_, log_);
}

// The wet-bulb search written once in CGas, on the mixture: one ClUmAss for
// the humidity, then per step one ClUmSpec, which asks the vapour's curve at
// the midpoint and then the weight ratio. With the spy values the humidity
// (282 g/kg) lies below every ClUmSpec answer from -30 to 25 °C, so every
// step lowers the top end to its midpoint until the bracket closes on -30,
// and one more step at -30 ends the search by its equal-ends test.
TEST_F(SpiedMixture, WetBulbSearchAsksTheRulesOncePerStep) {
  EXPECT_EQ(mix_.ClTBulboUmido(kT, kUr, kP), -30);
  std::vector<std::string> expected = kAskUmAss;
  double lo = -30, hi = kT;
  int steps = 0;
  for (;;) {
    const double m = (lo + hi) / 2;
    ++steps;
    expected.insert(expected.end(),
                    {HookCall{"V", "ClPresSat", {m}}.Text(), "V.PesoMolecolare()", "G.PesoMolecolare()"});
    if (lo == hi) break;
    hi = m;
  }
  EXPECT_EQ(steps, 56);
  EXPECT_EQ(log_.Texts(), expected);
  const std::vector<double> curve = log_.FirstArguments("ClPresSat");
  ASSERT_EQ(curve.size(), 1u + steps);
  EXPECT_EQ(curve[curve.size() - 2], -30);
  EXPECT_EQ(curve.back(), -30);
}

TEST_F(SpiedMixture, DewPointAsksTheVapourCurveAtThePartialPressure) {
  EXPECT_EQ(mix_.ClTRug(kT, kH, kP), kV.tsat);
  EXPECT_EQ(TempSatArgument(), DewPressure(kH));
  // A pressure that is not a number is not below the threshold: it goes on.
  EXPECT_EQ(mix_.ClTRug(kT, kNaN, kP), kV.tsat);
  EXPECT_TRUE(std::isnan(TempSatArgument()));
}

TEST_F(SpiedMixture, ProprietaFillsTheRecordFromTheMixturesOwnRules) {
  const liq got = mix_.Proprieta(kT, kUr, kP);
  const std::vector<std::string> expected =
      Join({{"G.Viscosita(25,0)", "G.Conducivita(25)"}, kAskUmAss,
            {"G.CaloreSpecifico(25,0,1.25)", "V.CaloreSpecifico(25,0,1.25)"}, kAskRappPesi, kAskUmAss,
            {"G.Densita(25,0,1.25)"}});
  EXPECT_EQ(log_.Texts(), expected);
  EXPECT_EQ(got.Viscosita, kG.mu);
  EXPECT_EQ(got.Conducivita, kG.k);
  EXPECT_EQ(got.CaloreSpecifico, kRules[2].expected);
  EXPECT_EQ(got.Densita, kRules[3].expected);
  EXPECT_EQ(mix_.m_Prop.Densita, got.Densita);
}

TEST_F(SpiedMixture, HumidityIsNeitherClampedNorRejected) {
  const double at100 = mix_.ClUmAss(kT, 100, kP);
  EXPECT_GT(mix_.ClUmAss(kT, 150, kP), at100);
  EXPECT_LT(mix_.ClUmAss(kT, -10, kP), 0);
  EXPECT_TRUE(std::isnan(mix_.ClUmAss(kT, kNaN, kP)));
  // A negative humidity enters the density as it comes, no -999.
  const double X = mix_.ClUmAss(kT, -10, kP) / 1000;
  const double R = kV.M / kG.M;
  EXPECT_EQ(mix_.Densita(kT, -10, kP), kG.rho * R * (1 + X) / (R + X));
}

TEST_F(SpiedMixture, VapourPressureAtTheTotalPressureDividesByZero) {
  values_["V"].ps = 250;  // at 50 % the partial pressure is 125 kPa, the total
  EXPECT_EQ(mix_.ClUmAss(kT, 50, kP), kInf);
  EXPECT_LT(mix_.ClUmAss(kT, 60, kP), 0);
}

TEST_F(SpiedMixture, ComponentsAfterTheSecondNeverEnterARule) {
  values_["X"] = kV;
  mix_.Install(std::make_unique<HookSpy<CGas>>(log_, "X"));
  ExpectEveryRuleAsExpected(mix_, log_);
}

// ---------------------------------------------------------------------------
// Property rules with the real components

TEST(MixtureRules, AirWithSteamTakesTheSteamData) {
  CMiscela m;
  m.AddComponent(1, 29.8);
  m.AddComponent(106, 18.0);
  CVapore steam;
  EXPECT_EQ(m.ClRappPesi(), 18.0 / 29.8);
  EXPECT_GT(m.ClRappPesi(), 0.6);
  EXPECT_NE(m.ClRappPesi(), 0.622);
  EXPECT_EQ(m.TempBoll(), steam.TempBoll());
  for (double t : {-20.0, 20.0, 80.0}) EXPECT_EQ(m.ClPresSat(t), steam.ClPresSat(t));
}

TEST(MixtureRules, DryGasAnswersTheCarriersOwnValues) {
  for (int carrier : {1, 2, 8}) {
    SCOPED_TRACE(testing::Message() << "carrier " << carrier);
    CMiscela m;
    m.AddComponent(carrier, 1.0);
    m.AddComponent(105, 1.0);
    const std::unique_ptr<CGas> alone = MakeByCode(carrier);
    for (double t : {-70.0, 20.0, 150.0}) {
      const double cpG = alone->CaloreSpecifico(t, 0, 1.013);
      EXPECT_EQ(m.ClUmAss(t, 0, 1.013), 0);
      EXPECT_EQ(m.ClUm(0, t, 1.013), 0);
      EXPECT_DOUBLE_EQ(m.CaloreSpecifico(t, 0, 1.013), cpG);
      EXPECT_DOUBLE_EQ(m.Densita(t, 0, 1.013), alone->Densita(t, 0, 1.013));
      EXPECT_EQ(m.Viscosita(t, 80), alone->Viscosita(t, 0));
      EXPECT_EQ(m.Conducivita(t), alone->Conducivita(t));
      EXPECT_EQ(m.ClTRug(t, cpG * t, 1.013), humidgas::kNoDewPoint);
    }
  }
}

TEST(MixtureRules, ThirdComponentChangesOnlyTheMeanMolecularWeight) {
  CMiscela m;
  m.AddComponent(2, 100.0);
  m.AddComponent(105, 5.0);
  auto every = [&m] {
    return std::vector<double>{m.Conducivita(25),          m.CaloreSpecifico(25, 50, 1.013),
                               m.Densita(25, 50, 1.013),   m.Viscosita(25, 50),
                               m.ClEntalpia1(25, 0.05, 1), m.ClPresSat(25),
                               m.ClTempSat(5),             m.ClUmAss(25, 50, 1.013),
                               m.ClTRug(25, 60000, 1.013), m.CaloreLatenteEvap(),
                               m.ClUm(60000, 25, 1.013),   m.TempBoll(),
                               m.ClRappPesi(),             m.ClTRug1(25, 50, 1.013)};
  };
  const std::vector<double> before = every();
  const double mean = m.PesoMolecolare();
  m.AddComponent(106, 50.0);
  EXPECT_EQ(every(), before);
  EXPECT_NE(m.PesoMolecolare(), mean);
}

// ---------------------------------------------------------------------------
// Acetone in nitrogen, from the composition to the dew point, against values
// worked from the reference data: nitrogen cp 1038 J/(kg K) (t >= -60 °C),
// M 28.0134 and dry density p·100·3.3694/T; acetone's Antoine constants for
// mmHg and °C (0.13596 kPa per mmHg), M 58.0, cp 1715.85, r 510570 J/kg.

constexpr double kAntoineA = 7.11714, kAntoineB = 1210.596, kAntoineC = 229.664;
double AcetonePressure(double t) {
  return std::pow(10.0, kAntoineA - kAntoineB / (t + kAntoineC)) * 13.596 / 100;
}
double AcetoneTemperature(double ps) {
  const double L = std::log(ps * 100 / 13.596) / std::log(10.0);
  return kAntoineB / (kAntoineA - L) - kAntoineC;
}
constexpr double kMN2 = 28.0134, kCpN2 = 1038, kMAcetone = 58.0, kCpAcetone = 1715.8500000000001,
                 kRAcetone = 510570.0;

TEST(AcetoneInNitrogen, DewPointFollowsTheAcetoneCurve) {
  MixtureProbe m;
  m.AddComponent(2, 100.0);
  m.AddComponent(105, 5.0);
  EXPECT_EQ(typeid(*m.m_pGas), typeid(CAzoto));
  EXPECT_EQ(typeid(*m.m_pVapore), typeid(CAcetone));
  const double moles = 100.0 / kMN2 + 5.0 / kMAcetone;
  EXPECT_DOUBLE_EQ(m.m_pGas->m_FrazioneMolare, 100.0 / kMN2 / moles);
  EXPECT_DOUBLE_EQ(m.m_pVapore->m_FrazioneMolare, 5.0 / kMAcetone / moles);
  EXPECT_DOUBLE_EQ(m.PesoMolecolare(), 105.0 / moles);
  EXPECT_EQ(m.ClPesoTotale(), 105.0);

  const double t = 25, ur = 50, p = 1.013;
  const double ps = AcetonePressure(t);
  const double pv = ps * ur / 100;
  const double x = 1000 * (kMAcetone / kMN2) * pv / (100 * p - pv);  // g/kg
  const double h = kCpN2 * t + x / 1000 * (kRAcetone + kCpAcetone * t);
  const double X = (h - kCpN2 * t) / (kRAcetone + kCpAcetone * t);
  const double pvDew = 100 * p * X / (kMAcetone / kMN2 + X);
  const double td = AcetoneTemperature(pvDew);

  EXPECT_DOUBLE_EQ(m.ClPresSat(t), ps);
  EXPECT_DOUBLE_EQ(m.ClRappPesi(), kMAcetone / kMN2);
  EXPECT_DOUBLE_EQ(m.ClUmAss(t, ur, p), x);
  EXPECT_DOUBLE_EQ(m.ClEntalpia1(t, x / 1000, p), h);
  EXPECT_DOUBLE_EQ(m.ClEntalpia(t, ur, p), h);
  EXPECT_NEAR(m.ClTRug(t, h, p), td, 1e-9);
  EXPECT_NEAR(m.ClTRug1(t, ur, p), td, 1e-9);
  // The dew point is where acetone's own pressure is half that at 25 °C.
  EXPECT_NEAR(AcetonePressure(td), ps / 2, ps * 1e-9);
  EXPECT_LT(td, t);
  EXPECT_GT(td, 0);

  EXPECT_DOUBLE_EQ(m.CaloreSpecifico(t, ur, p), (kCpN2 + x / 1000 * kCpAcetone) / (1 + x / 1000));
  const double rhoN2 = p * 100 * 3.3694 / (t + 273.15);
  const double R = kMAcetone / kMN2;
  EXPECT_DOUBLE_EQ(m.Densita(t, ur, p), rhoN2 * R * (1 + x / 1000) / (R + x / 1000));
  EXPECT_NEAR(m.ClUm(h, t, p), ur, 1e-9);
  EXPECT_NEAR(m.ClUmRel(t, x, p), ur, 1e-9);
  EXPECT_EQ(m.TempBoll(), 56.0);
}

// ---------------------------------------------------------------------------
// Every operation, virtual and not, by name: for the mixtures that lack a
// component and for the sweep over every pair.

struct State {
  double t, ur, p, h, x;  // °C, %, bar, J/kg, g/kg
};

const struct Operation {
  const char* name;
  double (*call)(CMiscela&, const State&);
} kOperations[] = {
    {"PesoMolecolare", [](CMiscela& m, const State&) { return m.PesoMolecolare(); }},
    {"Conducivita", [](CMiscela& m, const State& s) { return m.Conducivita(s.t); }},
    {"CaloreSpecifico", [](CMiscela& m, const State& s) { return m.CaloreSpecifico(s.t, s.ur, s.p); }},
    {"Densita", [](CMiscela& m, const State& s) { return m.Densita(s.t, s.ur, s.p); }},
    {"Viscosita", [](CMiscela& m, const State& s) { return m.Viscosita(s.t, s.ur); }},
    {"ClEntalpia1", [](CMiscela& m, const State& s) { return m.ClEntalpia1(s.t, s.x / 1000, s.p); }},
    {"ClPresSat", [](CMiscela& m, const State& s) { return m.ClPresSat(s.t); }},
    {"ClTempSat", [](CMiscela& m, const State& s) { return m.ClTempSat(s.p); }},
    {"ClUmAss", [](CMiscela& m, const State& s) { return m.ClUmAss(s.t, s.ur, s.p); }},
    {"ClTRug", [](CMiscela& m, const State& s) { return m.ClTRug(s.t, s.h, s.p); }},
    {"CaloreLatenteEvap", [](CMiscela& m, const State&) { return m.CaloreLatenteEvap(); }},
    {"ClUm", [](CMiscela& m, const State& s) { return m.ClUm(s.h, s.t, s.p); }},
    {"TempBoll", [](CMiscela& m, const State&) { return m.TempBoll(); }},
    {"ClRappPesi", [](CMiscela& m, const State&) { return m.ClRappPesi(); }},
    {"Proprieta", [](CMiscela& m, const State& s) { return m.Proprieta(s.t, s.ur, s.p).Densita; }},
    {"ClEntalpia", [](CMiscela& m, const State& s) { return m.ClEntalpia(s.t, s.ur, s.p); }},
    {"ClEntalpia2", [](CMiscela& m, const State& s) { return m.ClEntalpia2(s.t, s.t - 10, s.p); }},
    {"ClTRug1", [](CMiscela& m, const State& s) { return m.ClTRug1(s.t, s.ur, s.p); }},
    {"ClUmSpec", [](CMiscela& m, const State& s) { return m.ClUmSpec(s.t - 5, s.t, s.p); }},
    {"ClUmRel", [](CMiscela& m, const State& s) { return m.ClUmRel(s.t, s.x, s.p); }},
    {"ClTEnt",
     [](CMiscela& m, const State& s) { return m.ClTEnt(s.h, s.t - 10, s.t + 10, s.x, s.x / 2, s.p); }},
    {"ClTEntUm",
     [](CMiscela& m, const State& s) { return m.ClTEntUm(s.h, s.ur, s.t - 20, s.t + 20, s.p); }},
    {"ClTBulboUmido", [](CMiscela& m, const State& s) { return m.ClTBulboUmido(s.t, s.ur, s.p); }},
};

// Ordinary states and ones at and past the edges: no vapour, supersaturated,
// negative humidity, boiling, vacuum, NaN and infinities.
const State kStates[] = {
    {20, 50, 1.013, 40000, 7},   {-40, 100, 1, -30000, 0.1}, {150, 10, 5, 500000, 80},
    {20, 0, 1.013, 0, 0},        {20, 150, 1.013, 1e6, 500}, {20, -10, 1, -5000, -3},
    {120, 100, 1, 3e6, 1000},    {20, 50, 0, 40000, 7},      {kNaN, 50, 1, 40000, 7},
    {20, kNaN, kNaN, kNaN, kNaN}, {kInf, 50, 1, kInf, kInf}, {-kInf, -kInf, -kInf, -kInf, -kInf},
};

double ValueOf(CMiscela& m, const char* name, const State& s) {
  for (const Operation& op : kOperations) {
    if (std::string(op.name) == name) return op.call(m, s);
  }
  ADD_FAILURE() << "no operation " << name;
  return kNaN;
}

void RunEveryOperation(CMiscela& m) {
  for (const State& s : kStates) {
    for (const Operation& op : kOperations) {
      SCOPED_TRACE(testing::Message() << op.name << " at t=" << s.t << " ur=" << s.ur << " p=" << s.p);
      const double first = op.call(m, s);
      // The same question gets the same answer: nothing is cached or drifts.
      EXPECT_TRUE(SameDouble(op.call(m, s), first));
    }
  }
}

// ---------------------------------------------------------------------------
// A rule whose component is missing answers -99 instead of following an
// empty reference; the early answers for ur = 0 and h = 0 stay 0.

const State kNominal = kStates[0];

TEST(MixtureMissingComponents, EmptyMixtureAnswersMinus99ForEveryRule) {
  MixtureProbe m;
  for (const char* name : {"Conducivita", "CaloreSpecifico", "Densita", "Viscosita", "ClEntalpia1",
                           "ClPresSat", "ClUmAss", "ClTRug", "ClUm", "TempBoll", "ClRappPesi",
                           "ClTempSat", "CaloreLatenteEvap", "Proprieta", "ClTRug1", "ClTBulboUmido"}) {
    EXPECT_EQ(ValueOf(m, name, kNominal), humidgas::kNotAvailable) << name;
  }
  EXPECT_EQ(m.ClUmAss(20, 0, 1), 0);
  EXPECT_EQ(m.ClUm(0, 20, 1), 0);
  EXPECT_EQ(m.PesoMolecolare(), 0);
  const liq record = m.Proprieta(20, 50, 1);
  EXPECT_EQ(record.Viscosita, humidgas::kNotAvailable);
  EXPECT_EQ(record.Conducivita, humidgas::kNotAvailable);
  EXPECT_EQ(record.CaloreSpecifico, humidgas::kNotAvailable);
  RunEveryOperation(m);
  ExpectEmpty(m);
}

TEST(MixtureMissingComponents, CarrierAloneAnswersOnlyItsOwnRules) {
  MixtureProbe m;
  m.AddComponent(2, 1.0);
  CAzoto nitrogen;
  EXPECT_EQ(m.Conducivita(20), nitrogen.Conducivita(20));
  EXPECT_EQ(m.Viscosita(20, 50), nitrogen.Viscosita(20, 0));
  EXPECT_EQ(m.PesoMolecolare(), nitrogen.PesoMolecolare());
  for (const char* name : {"CaloreSpecifico", "Densita", "ClEntalpia1", "ClPresSat", "ClUmAss", "ClTRug",
                           "ClUm", "TempBoll", "ClRappPesi", "Proprieta", "ClTRug1", "ClTBulboUmido"}) {
    EXPECT_EQ(ValueOf(m, name, kNominal), humidgas::kNotAvailable) << name;
  }
  EXPECT_EQ(m.ClUmAss(20, 0, 1), 0);
  EXPECT_EQ(m.ClUm(0, 20, 1), 0);
  const liq record = m.Proprieta(20, 50, 1);
  EXPECT_EQ(record.Viscosita, nitrogen.Viscosita(20, 0));
  EXPECT_EQ(record.Conducivita, nitrogen.Conducivita(20));
  EXPECT_EQ(record.CaloreSpecifico, humidgas::kNotAvailable);
  RunEveryOperation(m);
}

// ---------------------------------------------------------------------------
// Every carrier with every vapour answers every operation.

class EveryPair : public testing::TestWithParam<std::tuple<int, int>> {
 protected:
  void SetUp() override {
    std::tie(carrierCode_, vapourCode_) = GetParam();
    mix_.AddComponent(carrierCode_, 100.0);
    mix_.AddComponent(vapourCode_, 5.0);
    carrier_ = MakeByCode(carrierCode_);
    vapour_ = MakeByCode(vapourCode_);
  }
  int carrierCode_ = 0, vapourCode_ = 0;
  MixtureProbe mix_;
  std::unique_ptr<CGas> carrier_, vapour_;
};

TEST_P(EveryPair, AnswersEveryOperationAtEveryState) {
  ASSERT_EQ(mix_.m_NumComponents, 2);
  RunEveryOperation(mix_);
  for (const State& s : kStates) {
    SCOPED_TRACE(testing::Message() << "t=" << s.t << " ur=" << s.ur << " p=" << s.p);
    const liq record = mix_.Proprieta(s.t, s.ur, s.p);
    EXPECT_TRUE(SameDouble(record.Viscosita, mix_.Viscosita(s.t, s.ur)));
    EXPECT_TRUE(SameDouble(record.Conducivita, mix_.Conducivita(s.t)));
    EXPECT_TRUE(SameDouble(record.CaloreSpecifico, mix_.CaloreSpecifico(s.t, s.ur, s.p)));
    EXPECT_TRUE(SameDouble(record.Densita, mix_.Densita(s.t, s.ur, s.p)));
  }
}

TEST_P(EveryPair, ForwardsToTheRightComponentAndInvertsItsOwnHumidity) {
  const double t = 20, ur = 50, p = 1.013;
  EXPECT_EQ(mix_.ClPresSat(t), vapour_->ClPresSat(t));
  EXPECT_EQ(mix_.TempBoll(), vapour_->TempBoll());
  EXPECT_EQ(mix_.Conducivita(t), carrier_->Conducivita(t));
  EXPECT_EQ(mix_.Viscosita(t, ur), carrier_->Viscosita(t, 0));
  EXPECT_EQ(mix_.ClRappPesi(), vapour_->PesoMolecolare() / carrier_->PesoMolecolare());
  EXPECT_EQ(mix_.ClTempSat(t), humidgas::kNotAvailable);
  EXPECT_EQ(mix_.CaloreLatenteEvap(), humidgas::kNotAvailable);

  const double x = mix_.ClUmAss(t, ur, p);
  const double h = mix_.ClEntalpia(t, ur, p);
  EXPECT_GT(x, 0);
  EXPECT_NEAR(mix_.ClUmRel(t, x, p), ur, 1e-9);
  EXPECT_NEAR(mix_.ClUm(h, t, p), ur, 1e-9);
  // Within the solvers' enthalpy tolerances (50 and 5 J/kg) over a slope of
  // at least the carrier's specific heat, 558 J/(kg K) for argon.
  EXPECT_NEAR(mix_.ClTEntUm(h, ur, -5, 40, p), t, 0.1);
  EXPECT_NEAR(mix_.ClTEnt(h, t - 10, t + 10, x, x, p), t, 0.01);

  // The dew point is where the vapour's own curve reaches half its pressure
  // at t, as closely as that vapour's inverse curve resolves it.
  const double td = mix_.ClTRug1(t, ur, p);
  const double target = vapour_->ClPresSat(t) / 2;
  EXPECT_LT(td, t);
  const bool close = std::fabs(vapour_->ClPresSat(td) - target) < 0.0101 ||
                     (vapour_->ClPresSat(td - 0.2) <= target && target <= vapour_->ClPresSat(td + 0.2));
  EXPECT_TRUE(close) << "dew point " << td;

  const double tw = mix_.ClTBulboUmido(t, ur, p);
  EXPECT_GE(tw, -30);
  EXPECT_LE(tw, t);
}

std::string PairName(const testing::TestParamInfo<std::tuple<int, int>>& info) {
  return "Carrier" + std::to_string(std::get<0>(info.param)) + "Vapour" +
         std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(AllCodes, EveryPair,
                         testing::Combine(testing::Values(1, 2, 8), testing::Range(100, 116)), PairName);

}  // namespace
