#include "humidgas/api/gas.h"
#include "humidgas/api/solve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "humidgas/humidgas.h"
#include "humidgas/testing/concurrent.h"
#include "humidgas/testing/fields.h"

namespace humidgas {
namespace {

// Every carrier and vapour pair the table allows.
std::vector<std::pair<const Substance*, const Substance*>> AllPairs() {
  // The pairs are pointers into the table behind Substances(), not copies, so they can be used
  // only while that table stays in place.
  std::vector<std::pair<const Substance*, const Substance*>> pairs;
  for (const Substance& c : Substances()) {
    if (!c.can_carry()) continue;
    // A vapour that the carrier's own class handles goes with each carrier. Any other needs a
    // carrier whose code is not 0, because LegacyObject passes that code to AddComponent.
    for (const Substance& v : Substances())
      if (v.can_be_carried() && (v.carriers_own_vapour || c.code != 0)) pairs.push_back({&c, &v});
  }
  return pairs;
}

// The class object a host would build for the pair, made here on its own.
std::unique_ptr<CGas> LegacyObject(const Substance& carrier, const Substance& vapour) {
  // Steam is not answered here although it is water: it goes through the mixture below like a
  // solvent, which is why air with steam carries the mixture's notes and air with water does not.
  if (vapour.carriers_own_vapour) return carrier.make();
  auto mixture = std::make_unique<CMiscela>();
  mixture->AddComponent(carrier.code, 1.0);
  mixture->AddComponent(vapour.code, 0.01);
  return mixture;
}

// The relative humidity, %, an input stands for, by the calls a host makes.
double LegacyRelativeHumidity(CGas& gas, const Conditions& c, double vapour_m) {
  // The results are later compared with EXPECT_EQ, so the order of the operations matters. An
  // algebraically equal rewrite of a formula can round differently in the last bit and make
  // ExpectLegacyValues fail.
  const double t = c.t, p = c.p, v = c.value;
  switch (c.input) {
    case Input::kRh:
      return v;
    case Input::kX:
      return gas.ClUmRel(t, v, p);
    case Input::kDew:
      // The vapour pressure of the gas is the saturation pressure at its dew point. Divided by the
      // saturation pressure at the dry bulb it gives the relative humidity, and the total pressure
      // plays no part.
      return 100 * gas.ClPresSat(v) / gas.ClPresSat(t);
    case Input::kWetBulb:
      // Goes in two steps: ClUmSpec turns the wet bulb into an absolute humidity, which then takes
      // the same way as the kX input.
      return gas.ClUmRel(t, gas.ClUmSpec(v, t, p), p);
    case Input::kH:
      return gas.ClUm(v, t, p);
    case Input::kPpmv:
      // The factor 100 * p turns bar into kPa, the unit of ClPresSat. 20000 ppmv at 1.01325 bar is
      // 0.02 * 101.325 = 2.0265 kPa of vapour.
      return 100 * (v * 1e-6 * (100 * p)) / gas.ClPresSat(t);
    case Input::kVol:
      // The same as ppmv with a percentage: 2 vol % at 1.01325 bar is again 2.0265 kPa. The
      // grouping of the factors is kept for the sake of the last bit.
      return 100 * (v / 100 * (100 * p)) / gas.ClPresSat(t);
    case Input::kMgM3:
      // Ideal gas law, with v * 1e-6 in kg/m³ and the division by 1000 taking Pa to kPa. For a
      // vapour of 58 kg/kmol at 30 °C, 46632 mg/m³ gives 0.046632 * 8314.462618 * 303.15 / 58 =
      // 2026.5 Pa, the 2.0265 kPa of 20000 ppmv.
      return 100 * (v * 1e-6 * 8314.462618 * (t + 273.15) / vapour_m / 1000) / gas.ClPresSat(t);
    case Input::kMgNm3: {
      // Moles of vapour per mole of dry carrier, since the concentration refers to a normal m³ of
      // the dry gas. 52809.63 mg with 58 kg/kmol gives 0.020408, which is 0.02 / 0.98.
      const double ratio = v * 1e-6 * 8314.462618 * 273.15 / (vapour_m * 101325);
      // The share in the moist gas is ratio / (1 + ratio): 0.020408 / 1.020408 is 0.02, so the
      // vapour has 2 % of the total pressure.
      return 100 * (100 * p * ratio / (1 + ratio)) / gas.ClPresSat(t);
    }
    case Input::kV:
      break;  // found by a search: the state's own humidity is checked against the volume
  }
  // Reached for the volume input only, and ExpectLegacyValues does not call this function for that
  // input, so the 0 is not used as a humidity.
  return 0;
}

// Whatever the state gives as a number is the class's own, to the last bit.
void ExpectLegacyValues(const Gas& gas, const State& s) {
  // A fresh object rather than gas.legacy(): if Gas assembled its own object wrongly, sharing it
  // would hide the error on both sides of the comparison.
  const auto legacy = LegacyObject(gas.carrier(), gas.vapour());
  CGas& g = *legacy;
  const Conditions& c = s.conditions;
  const double t = c.t, p = c.p;
  // For the volume input no direct class call gives the humidity, so the state's own requested
  // value is taken over here and then proved by the volume check below.
  const double requested =
      c.input == Input::kV
          ? s.requested_relative_humidity.value
          : LegacyRelativeHumidity(g, c, gas[VapourQuantity::kMolecularWeight].value);
  // A state asked for more than 100 % is answered at saturation, so the class is asked for the
  // capped value too: a request of 150 % is compared with the class at 100 %.
  const double ur = std::fmin(requested, 100);
  // Above 100 % the state has the volume of saturated gas and no longer the one that was put in,
  // so the check applies to uncapped states only. One kg of dry carrier with x g of vapour weighs
  // 1 + x / 1000 kg, and dividing by the density gives its volume. The tolerance is relative
  // because the humidity comes from a search.
  if (c.input == Input::kV && s[Quantity::kSpecificVolume].ok() && requested <= 100) {
    EXPECT_NEAR((1 + g.ClUmAss(t, ur, p) / 1000) / g.Densita(t, ur, p), c.value, 1e-12 * c.value);
  }
  // The class is called for every row, also where the state refuses a number. What it returns in
  // those cases is never compared, because the loop below skips rows whose status is not ok.
  const struct {
    Quantity q;
    double legacy;
  } expected[] = {
      {Quantity::kSaturationPressure, g.ClPresSat(t)},
      {Quantity::kVapourPressure, g.ClPresSat(t) * ur / 100},
      {Quantity::kRelativeHumidity, ur},
      {Quantity::kAbsoluteHumidity, g.ClUmAss(t, ur, p)},
      {Quantity::kMoleFraction, 1e6 * (g.ClPresSat(t) * ur / 100) / (100 * p)},
      {Quantity::kEnthalpy, g.ClEntalpia(t, ur, p)},
      {Quantity::kDewPoint, g.ClTRug1(t, ur, p)},
      {Quantity::kWetBulb, g.ClTBulboUmido(t, ur, p)},
      {Quantity::kDensity, g.Densita(t, ur, p)},
      {Quantity::kSpecificHeat, g.CaloreSpecifico(t, ur, p)},
      {Quantity::kViscosity, g.Viscosita(t, ur)},
      {Quantity::kConductivity, g.Conducivita(t)},
      {Quantity::kSaturationHumidity, g.ClUmAss(t, 100, p)},
  };
  // The solvents whose saturation temperature is a loose bisection (0.01 kPa
  // or 0.1 K): their dew point is the root of the class's own curve instead.
  const std::string_view cls = gas.vapour().class_name;
  // Decides how the dew point is compared. The list has to name the vapour classes whose dew point
  // Gas refines: a refined one missing here would be held to the class's loose answer bit for bit
  // and fail.
  const bool refined = cls == "CDecalin" || cls == "CPentano" || cls == "CEptano" ||
                       cls == "CToluene" || cls == "CIsoPropanolo";
  for (const auto& e : expected) {
    // A refused quantity is not an error at this place. StatusesWhereTheClassesGiveNoNumber checks
    // the reasons, and the callers count that enough numbers were compared.
    if (!s[e.q].ok()) continue;
    SCOPED_TRACE(Info(e.q).key);
    if (refined && e.q == Quantity::kDewPoint) {
      // The dew point is judged by putting it back into the curve, which must return the vapour
      // pressure of the state. Comparing temperatures would bring in the tolerance of the class's
      // bisection.
      const double pv = g.ClPresSat(t) * ur / 100;
      EXPECT_NEAR(g.ClPresSat(s[e.q].value), pv, 1e-12 * pv);
      // The class's own answer is within its tolerances of that root.
      EXPECT_TRUE(std::fabs(g.ClPresSat(e.legacy) - pv) < 0.01 + 1e-12 ||
                  std::fabs(e.legacy - s[e.q].value) < 0.1)
          << e.legacy << " for " << s[e.q].value;
      // Leaves out the exact comparison below, which a refined root and a loose bisection would
      // not pass.
      continue;
    }
    // Exact equality is meant: the state must make the same calls with the same arguments, so even
    // a difference in the last bit shows that it takes another way.
    EXPECT_EQ(s[e.q].value, e.legacy);
  }
}

// One point of the grid, in the units of Conditions: t in °C, p in bar and rh in %.
struct StatePoint {
  double t, p, rh;
};
// From cold to hot, low to high pressure, dry to saturated (and above).
constexpr StatePoint kPoints[] = {
    {-20, 1.01325, 60}, {-5, 1.01325, 90},  {0, 1.0, 50},  {20, 1.01325, 0},
    {20, 1.01325, 50},  {20, 1.01325, 100}, {35, 2.5, 30}, {50, 1.01325, 10},
    {60, 0.8, 75},      {80, 1.01325, 20},  {120, 5, 40},  {25, 12, 70},
};


// Each point is first solved from its relative humidity. The quantities of that base state then
// serve as the values of the inputs, so every input is tried with a value that belongs to a real
// state of the pair.
TEST(GasStates, EqualTheClassesBitForBitForEveryPairAndInput) {
  int compared = 0;
  for (const auto& [carrier, vapour] : AllPairs()) {
    const Gas gas(*carrier, *vapour);
    int per_input[kInputCount] = {};
    for (const StatePoint& pt : kPoints) {
      const State base = gas.At(pt.t, Input::kRh, pt.rh, pt.p);
      for (int i = 0; i < kInputCount; ++i) {
        const auto in = static_cast<Input>(i);
        // QuantityOf gives the quantity that an input states, so its value can be put in
        // unchanged.
        const Value& given = base[QuantityOf(in)];
        // Some points have no value to put in: dry air at 20 °C, for example, has neither a dew
        // point nor a wet bulb.
        if (!given.ok()) continue;
        SCOPED_TRACE(std::string(carrier->name) + "/" + vapour->name +
                     " t=" + std::to_string(pt.t) + " p=" + std::to_string(pt.p) +
                     " rh=" + std::to_string(pt.rh) + " " + Info(in).name);
        ExpectLegacyValues(gas, gas.At(pt.t, in, given.value, pt.p));
        ++compared;
        // Counted per input, because a large total could hide an input that was skipped at every
        // point of a pair. The check after the points would then find a 0.
        ++per_input[i];
      }
    }
    for (int i = 0; i < kInputCount; ++i)
      EXPECT_GT(per_input[i], 0) << carrier->name << "/" << vapour->name << " never took "
                                 << Info(static_cast<Input>(i)).name;
  }
  EXPECT_GT(compared, 1500);  // the table reaches most inputs of most pairs
}

// Goes from relative humidity to another quantity and back again, so it tests that the conversions
// undo each other, where the test above tests them against the class.
TEST(GasStates, InputsRoundTripToTheHumidityTheyCameFrom) {
  for (const auto& [carrier, vapour] : AllPairs()) {
    const Gas gas(*carrier, *vapour);
    for (const StatePoint& pt : kPoints) {
      // At 0 % the relative tolerance below would shrink to 0. At 100 % rounding on the way back
      // could pass saturation and be capped, so neither end makes a fair round trip.
      if (pt.rh == 0 || pt.rh >= 100) continue;
      const State base = gas.At(pt.t, Input::kRh, pt.rh, pt.p);
      // Without an absolute humidity there is no state to return to, as when the vapour pressure
      // reaches the total pressure.
      if (!base[Quantity::kAbsoluteHumidity].ok()) continue;
      const double x = base[Quantity::kAbsoluteHumidity].value;
      SCOPED_TRACE(std::string(carrier->name) + "/" + vapour->name + " t=" + std::to_string(pt.t) +
                   " rh=" + std::to_string(pt.rh));
      for (Input in : {Input::kPpmv, Input::kVol, Input::kMgM3, Input::kMgNm3, Input::kH,
                       Input::kV, Input::kX}) {
        const Value& given = base[QuantityOf(in)];
        if (!given.ok()) continue;
        SCOPED_TRACE(Info(in).name);
        // Below 0 °C a vapour whose latent heat is smaller than its sensible
        // heat there (decalin's 80 J/kg) lowers the enthalpy below the dry
        // carrier's, which no humidity from 0 up gives back.
        if (in == Input::kH && given.value < gas.legacy().ClEntalpia1(pt.t, 0, pt.p)) continue;
        const State back = gas.At(pt.t, in, given.value, pt.p);
        ASSERT_TRUE(back[QuantityOf(in)].ok());
        // The tolerances are relative because the values differ by orders of magnitude: 2 vol % is
        // also 20000 ppmv.
        EXPECT_NEAR(back[QuantityOf(in)].value, given.value, 1e-9 * std::fabs(given.value));
        EXPECT_NEAR(back[Quantity::kRelativeHumidity].value, pt.rh, 1e-9 * pt.rh);
      }
      // The wet bulb comes from a bisection and carries its tolerance, so the way back is compared
      // in absolute humidity and to 0.001 only, not to the 1e-9 of the inputs above.
      if (const Value& wb = base[Quantity::kWetBulb]; wb.ok()) {
        const State back = gas.At(pt.t, Input::kWetBulb, wb.value, pt.p);
        ASSERT_TRUE(back[Quantity::kAbsoluteHumidity].ok());
        EXPECT_NEAR(back[Quantity::kAbsoluteHumidity].value, x, 0.001);
      }
      if (const Value& dew = base[Quantity::kDewPoint]; dew.ok()) {
        const State back = gas.At(pt.t, Input::kDew, dew.value, pt.p);
        ASSERT_TRUE(back[Quantity::kDewPoint].ok());
        // An absolute tolerance in K, since a relative one would lose its meaning for a dew point
        // near 0 °C.
        EXPECT_NEAR(back[Quantity::kDewPoint].value, dew.value, 0.01);
      }
    }
  }
}

// One state followed by hand: 20000 ppmv is 2 vol %, and every concentration below derives from
// that 0.02.
TEST(GasStates, ConcentrationsOfAcetoneInNitrogen) {
  const Gas gas("nitrogen", "acetone");
  const State s = gas.At(30, Input::kPpmv, 20000);
  EXPECT_NEAR(s[Quantity::kVolumePercent].value, 2, 1e-12);
  // 0.02 * 101325 Pa * 58 kg/kmol / (8314.462618 J/(kmol K) * 303.15 K)
  EXPECT_NEAR(s[Quantity::kMassConcentration].value, 46632.0, 0.5);
  // 0.02 / 0.98 mol per dry mol * 58 kg/kmol / 22.41397 m³/kmol
  EXPECT_NEAR(s[Quantity::kMassConcentrationNormalDry].value, 52809.63, 0.01);
  // 2 vol % over the limit of 2.5 vol % is 80 %.
  EXPECT_NEAR(s[Quantity::kLelPercent].value, 80, 1e-9);  // LEL 2.5 vol %
  // The two LEL notes exclude each other: at 80 % the half note stands and the quarter note is
  // left out, although a quarter is passed as well.
  EXPECT_TRUE(s.notes.Contains(Note::kLelHalf));
  EXPECT_FALSE(s.notes.Contains(Note::kLelQuarter));
  EXPECT_TRUE(s.notes.Contains(Note::kInertCarrier));
  EXPECT_EQ(gas[VapourQuantity::kLowerExplosiveLimit].value, 2.5);
  EXPECT_EQ(gas.LegacyDescription(), "CMiscela of codes 2 and 105");
}

TEST(GasStates, SpecificVolumeAndNormalConcentrationOfHumidAir) {
  const Gas air;
  // The specific volume counts per kg of dry carrier. With no vapour in the gas it is simply the
  // reciprocal of the density, which allows a check against one known number.
  const State dry = air.At(20, Input::kRh, 0, 1.013);
  EXPECT_NEAR(dry[Quantity::kSpecificVolume].value, 1 / 1.2042588, 1e-7);
  // At 0 °C and 1.01325 bar the state is the normal state: per normal m³ of
  // dry carrier is per m³ of moist gas scaled by P / (P - pv).
  const State s = air.At(0, Input::kRh, 80);
  // In kPa, hence 101.325 below for 1.01325 bar. With 0.5 kPa of vapour the factor would be
  // 101.325 / 100.825 = 1.00496, the volume that the vapour takes from the carrier.
  const double pv = s[Quantity::kVapourPressure].value;
  EXPECT_NEAR(s[Quantity::kMassConcentrationNormalDry].value,
              s[Quantity::kMassConcentration].value * 101.325 / (101.325 - pv), 1e-9);
  EXPECT_EQ(air.LegacyDescription(), "CGas");
  // Water has no explosive limit, and the state says so with a status of its own instead of giving
  // 0 %, which would read as a measured distance from the limit.
  EXPECT_EQ(s[Quantity::kLelPercent].status, Status::kNotFlammable);
}

TEST(GasStates, StatusesWhereTheClassesGiveNoNumber) {
  const Gas air;
  const Gas argon("argon");
  // Each row expects one particular reason, not just a missing number. In the boiling row, water
  // at 120 °C has a saturation pressure of about 199 kPa, more than the total of 101.325 kPa, so
  // 100 % leaves no room for a carrier. The gas member is a reference, so the Gas objects above
  // must outlive the table.
  const struct {
    const char* what;
    const Gas& gas;
    Conditions c;
    Quantity q;
    Status status;
  } cases[] = {
      {"dry gas dew point",
       air,
       {20, 1.01325, Input::kRh, 0},
       Quantity::kDewPoint,
       Status::kNoDewPoint},
      {"dry gas wet bulb",
       air,
       {20, 1.01325, Input::kRh, 0},
       Quantity::kWetBulb,
       Status::kDryGasNoWetBulb},
      {"boiling",
       air,
       {120, 1.01325, Input::kRh, 100},
       Quantity::kAbsoluteHumidity,
       Status::kNoPhysicalState},
      {"enthalpy below dry",
       air,
       {20, 1.01325, Input::kH, 0},
       Quantity::kAbsoluteHumidity,
       Status::kEnthalpyBelowDryCarrier},
      {"wet bulb far below",
       air,
       {50, 1.01325, Input::kWetBulb, -20},
       Quantity::kEnthalpy,
       Status::kWetBulbNeedsNegativeHumidity},
      {"negative rh",
       air,
       {20, 1.01325, Input::kRh, -5},
       Quantity::kDensity,
       Status::kNoRelativeHumidity},
      {"negative ppmv",
       air,
       {20, 1.01325, Input::kPpmv, -5},
       Quantity::kDensity,
       Status::kNoRelativeHumidity},
      {"cold wet bulb",
       air,
       {-40, 1.01325, Input::kRh, 100},
       Quantity::kWetBulb,
       Status::kWetBulbBelowSearch},
      {"water curve pole",
       air,
       {-250, 1.01325, Input::kRh, 50},
       Quantity::kSaturationPressure,
       Status::kOutsideRange},
      {"below the pole: no humidity",
       air,
       {-250, 1.01325, Input::kRh, 50},
       Quantity::kAbsoluteHumidity,
       Status::kOutsideRange},
      {"dew below the pole",
       air,
       {20, 1.01325, Input::kDew, -250},
       Quantity::kRelativeHumidity,
       Status::kOutsideRange},
      {"argon viscosity hot",
       argon,
       {400, 1.01325, Input::kRh, 0},
       Quantity::kViscosity,
       Status::kOutsideRange},
      {"argon viscosity cold",
       argon,
       {-120, 1.01325, Input::kRh, 0},
       Quantity::kViscosity,
       Status::kOutsideRange},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const State s = c.gas.At(c.c);
    EXPECT_EQ(s[c.q].status, c.status) << ReasonText(s[c.q].status);
  }
  // What stays in range keeps its number.
  const State hot = argon.At(400, Input::kRh, 0);
  // A range counts for its own quantity: at 400 °C argon loses its viscosity but keeps its
  // density. The note is still set, because one quantity of the full state is outside.
  EXPECT_TRUE(hot[Quantity::kDensity].ok());
  EXPECT_TRUE(hot.notes.Contains(Note::kOutsideRange));
}

TEST(GasStates, NotesThatApply) {
  // Many rows stand in pairs on the two sides of a limit. With a LEL of 2.5 vol %, 0.7 vol % is 28
  // % and sets the quarter note, while 0.6 vol % is 24 % and does not; 1.25 vol % is exactly 50 %
  // and already counts as half. For the ideal gas note the limit itself is still free: 10 bar has
  // no note, 10.5 bar has one.
  const struct {
    const char* carrier;
    const char* vapour;
    Conditions c;
    Note note;
    bool expected;
  } cases[] = {
      {"air", "water", {-10, 1.01325, Input::kRh, 50}, Note::kSupercooledWater, true},
      {"air", "water", {20, 1.01325, Input::kRh, 50}, Note::kSupercooledWater, false},
      {"air", "water", {20, 1.01325, Input::kRh, 10}, Note::kSupercooledWater, true},
      {"air", "toluene", {-10, 1.01325, Input::kRh, 50}, Note::kSupercooledWater, false},
      {"air", "water", {-40, 1.01325, Input::kRh, 50}, Note::kWetBulbBelowSearch, true},
      {"air", "toluene", {20, 1.01325, Input::kRh, 50}, Note::kSolventPsychrometer, true},
      {"air", "steam", {20, 1.01325, Input::kRh, 50}, Note::kSolventPsychrometer, false},
      {"air", "pentane", {20, 1.01325, Input::kRh, 5}, Note::kPentaneUsesDecalinData, true},
      {"air", "decalin", {20, 1.01325, Input::kRh, 5}, Note::kDecalinLatentHeat, true},
      {"air", "water", {20, 1.01325, Input::kRh, 50}, Note::kDryCarrierTransport, true},
      {"air", "water", {20, 1.01325, Input::kRh, 0}, Note::kDryCarrierTransport, false},
      {"air", "water", {20, 10.5, Input::kRh, 50}, Note::kIdealGas, true},
      {"air", "water", {20, 10, Input::kRh, 50}, Note::kIdealGas, false},
      {"air", "acetone", {20, 1.01325, Input::kVol, 0.7}, Note::kLelQuarter, true},
      {"air", "acetone", {20, 1.01325, Input::kVol, 0.6}, Note::kLelQuarter, false},
      {"air", "acetone", {20, 1.01325, Input::kVol, 1.25}, Note::kLelHalf, true},
      {"air", "acetone", {20, 1.01325, Input::kVol, 1.25}, Note::kInertCarrier, false},
      {"argon", "acetone", {20, 1.01325, Input::kVol, 0.1}, Note::kInertCarrier, true},
      {"nitrogen",
       "perchloroethylene",
       {20, 1.01325, Input::kVol, 0.1},
       Note::kInertCarrier,
       false},
      {"air", "water", {20, 1.01325, Input::kRh, 150}, Note::kAnsweredAtSaturation, true},
      {"air", "water", {20, 1.01325, Input::kX, 30}, Note::kAnsweredAtSaturation, true},
      {"air", "acetone", {20, 1.01325, Input::kRh, 50}, Note::kMixtureAirMolecularWeight, true},
      {"air", "steam", {20, 1.01325, Input::kRh, 50}, Note::kMixtureAirMolecularWeight, true},
      {"air", "water", {20, 1.01325, Input::kRh, 50}, Note::kMixtureAirMolecularWeight, false},
      {"nitrogen", "acetone", {20, 1.01325, Input::kRh, 50}, Note::kMixtureAirMolecularWeight,
       false},
      // Checked against its reference from -50 to 500 °C.
      {"air", "water", {400, 1.01325, Input::kRh, 0}, Note::kViscosityUnchecked, false},
      {"air", "water", {600, 1.01325, Input::kRh, 0}, Note::kViscosityUnchecked, true},
      // More than 5 % off wherever it was checked.
      {"argon", "water", {20, 1.01325, Input::kRh, 50}, Note::kSpecificHeatUnchecked, true},
      {"air", "water", {20, 1.01325, Input::kRh, 50}, Note::kSpecificHeatUnchecked, false},
      {"air", "water", {-10, 1.01325, Input::kRh, 50}, Note::kFrostPointOverIce, true},
      {"air", "water", {20, 1.01325, Input::kRh, 10}, Note::kFrostPointOverIce, true},
      {"air", "water", {20, 1.01325, Input::kRh, 50}, Note::kFrostPointOverIce, false},
      {"nitrogen", "acetone", {-10, 1.01325, Input::kRh, 50}, Note::kFrostPointOverIce, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.carrier) + "/" + c.vapour + " " + NoteKey(c.note));
    EXPECT_EQ(Gas(c.carrier, c.vapour).At(c.c).notes.Contains(c.note), c.expected);
  }
  const State over = Gas().At(20, Input::kRh, 150);
  // The request is kept beside the answer, so a caller can tell 150 % answered at saturation from
  // a gas that was given as 100 %.
  EXPECT_EQ(over.requested_relative_humidity.value, 150);
  EXPECT_EQ(over[Quantity::kRelativeHumidity].value, 100);
}

// The quantities beside the state, at the points where their values are
// known: saturation and a dry gas, the reference curves, dry air.
TEST(GasStates, QuantitiesBesideTheStateAtKnownPoints) {
  const Gas air, nitrogen("nitrogen"), acetone("air", "acetone");
  // 88.3035 ppmv at 1.01325 bar is 8.94735 Pa, the IAPWS R14-08(2011) check
  // value of ice at 230 K.
  const double ppmv_230K = 8.94735 / 101325 * 1e6;
  // A tolerance of 0 asks for the exact number: saturated gas must give 1 and not a neighbour of
  // it. The two frost rows share one vapour pressure at 20 °C and at -30 °C and expect the same
  // -43.15 °C, because the frost point depends on the vapour pressure and not on the dry bulb.
  const struct {
    const char* what;
    const Gas& gas;
    Conditions c;
    Quantity q;
    double expected, tolerance;
  } cases[] = {
      {"saturated", air, {20, 1.01325, Input::kRh, 100}, Quantity::kDegreeOfSaturation, 1, 0},
      {"above saturation", air, {20, 1.01325, Input::kRh, 130}, Quantity::kDegreeOfSaturation,
       1, 0},
      {"dry", air, {20, 1.01325, Input::kRh, 0}, Quantity::kDegreeOfSaturation, 0, 0},
      {"saturated solvent", acetone, {-10, 1.01325, Input::kRh, 100},
       Quantity::kDegreeOfSaturation, 1, 0},
      {"frost at 230 K", air, {20, 1.01325, Input::kPpmv, ppmv_230K}, Quantity::kFrostPoint,
       230 - 273.15, 1e-4},
      {"frost at 230 K, cold gas", air, {-30, 1.01325, Input::kPpmv, ppmv_230K},
       Quantity::kFrostPoint, 230 - 273.15, 1e-4},
      {"oxygen of dry air", air, {20, 1.01325, Input::kRh, 0}, Quantity::kOxygenPercent, 20.946,
       0},
      // 2 % of the moist gas is vapour: the rest is dry air.
      {"oxygen of humid air", air, {30, 1.01325, Input::kVol, 2}, Quantity::kOxygenPercent,
       20.946 * 0.98, 1e-12},
      {"oxygen of solvent-laden air", acetone, {20, 1.01325, Input::kVol, 10},
       Quantity::kOxygenPercent, 20.946 * 0.9, 1e-12},
      {"oxygen of nitrogen", nitrogen, {20, 1.01325, Input::kRh, 50}, Quantity::kOxygenPercent,
       0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Has to be a copy. At returns a temporary State and operator[] a reference into it, so a
    // reference kept here would dangle after this statement.
    const Value v = c.gas.At(c.c)[c.q];
    ASSERT_TRUE(v.ok()) << ReasonText(v.status);
    EXPECT_NEAR(v.value, c.expected, c.tolerance);
  }
  // The humidity at saturation is the state's own humidity at 100 %.
  const State humid = air.At(25, Input::kRh, 40, 0.9);
  // Compared at the same temperature and pressure, 25 °C and 0.9 bar, since the humidity at
  // saturation depends on both. The 40 % of the first state must have no influence.
  EXPECT_EQ(humid[Quantity::kSaturationHumidity].value,
            air.At(25, Input::kRh, 100, 0.9)[Quantity::kAbsoluteHumidity].value);
  const State frosty = air.At(-10, Input::kRh, 70);
  EXPECT_TRUE(frosty.notes.Contains(Note::kFrostPointOverIce));
  EXPECT_EQ(Describe(Note::kFrostPointOverIce, air).quantity, Quantity::kFrostPoint);
}

TEST(GasStates, QuantitiesBesideTheStateSayWhyTheyHaveNoNumber) {
  const Gas air, acetone("nitrogen", "acetone"), steam("air", "steam");
  const struct {
    const char* what;
    const Gas& gas;
    Conditions c;
    Quantity q;
    Status status;
  } cases[] = {
      {"no saturation humidity above boiling", air, {120, 1.01325, Input::kX, 10},
       Quantity::kSaturationHumidity, Status::kNoPhysicalState},
      {"no degree of saturation above boiling", air, {120, 1.01325, Input::kX, 10},
       Quantity::kDegreeOfSaturation, Status::kAboveBoilingPoint},
      {"no degree of saturation above a solvent's boiling point", acetone,
       {70, 1.01325, Input::kVol, 30}, Quantity::kDegreeOfSaturation,
       Status::kAboveBoilingPoint},
      // The mixture class finds no dew point below 1e-5 kPa of vapour.
      {"no frost point where the class finds no dew point", Gas("nitrogen", "steam"),
       {20, 1.01325, Input::kPpmv, 8.9e-6 / 101.325 * 1e6}, Quantity::kFrostPoint,
       Status::kNoDewPoint},
      {"frost of a solvent", acetone, {-20, 1.01325, Input::kRh, 50}, Quantity::kFrostPoint,
       Status::kFrostPointWaterOnly},
      {"dew point above freezing", air, {20, 1.01325, Input::kRh, 50}, Quantity::kFrostPoint,
       Status::kDewPointNotBelowFreezing},
      {"steam's dew point above freezing", steam, {20, 1.01325, Input::kRh, 50},
       Quantity::kFrostPoint, Status::kDewPointNotBelowFreezing},
      {"dry gas", air, {-20, 1.01325, Input::kRh, 0}, Quantity::kFrostPoint,
       Status::kNoDewPoint},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const State s = c.gas.At(c.c);
    EXPECT_EQ(s[c.q].status, c.status) << ReasonText(s[c.q].status);
    EXPECT_FALSE(s.notes.Contains(Note::kFrostPointOverIce));
  }
  // Steam is water too: its frost point is on the ice curve.
  EXPECT_TRUE(steam.At(-5, Input::kRh, 60)[Quantity::kFrostPoint].ok());
}

// Over random states of every pair: the degree of saturation lies between
// 0 and 1 and below the relative humidity (the vapour also displaces the
// carrier at saturation); the frost point lies on the ice curve, on the side
// of the dew point where that curve lies beside the class's; the oxygen is
// the dry gas's share.
TEST(GasStates, QuantitiesBesideTheStateHoldOverRandomStatesOfEveryPair) {
  constexpr std::uint64_t kSeed = 20261225;
  std::mt19937_64 rng(kSeed);
  std::uniform_real_distribution<double> temperature(-60, 90), humidity(0, 100),
      pressure(0.5, 5);
  int frost_points = 0;
  for (const auto& [carrier, vapour] : AllPairs()) {
    const Gas gas(*carrier, *vapour);
    for (int i = 0; i < 300; ++i) {
      const double t = temperature(rng), rh = humidity(rng), p = pressure(rng);
      const State s = gas.At(t, Input::kRh, rh, p);
      SCOPED_TRACE(std::string(carrier->name) + "/" + vapour->name + " t=" + std::to_string(t) +
                   " rh=" + std::to_string(rh) + " p=" + std::to_string(p) +
                   " seed=" + std::to_string(kSeed));
      const Value& pv = s[Quantity::kVapourPressure];
      if (const Value& mu = s[Quantity::kDegreeOfSaturation]; mu.ok()) {
        EXPECT_GE(mu.value, 0);
        EXPECT_LE(mu.value, rh / 100 * (1 + 1e-12));
      }
      if (const Value& frost = s[Quantity::kFrostPoint]; frost.ok()) {
        ++frost_points;
        EXPECT_NEAR(IceSublimationPressure(frost.value + 273.15), 1000 * pv.value,
                    1e-9 * 1000 * pv.value);
        EXPECT_LT(frost.value, 0.01);
        // Near 0 °C the class's curve lies below ice's (0.8 % at 0 °C), and
        // there the frost point lies below the dew point.
        if (const Value& dew = s[Quantity::kDewPoint]; dew.ok()) {
          const double lib = gas.legacy().ClPresSat(dew.value);
          const double ice = IceSublimationPressure(dew.value + 273.15) / 1000;
          EXPECT_EQ(frost.value > dew.value, lib > ice) << frost.value << " " << dew.value;
          // The note on the curve over supercooled water says that order.
          if (dew.value < 0) {
            EXPECT_EQ(s.notes.Contains(Note::kSupercooledWater), frost.value > dew.value);
            EXPECT_EQ(s.notes.Contains(Note::kSupercooledWaterFrostBelowDew),
                      frost.value < dew.value);
          }
        }
      }
      if (const Value& o2 = s[Quantity::kOxygenPercent]; o2.ok()) {
        EXPECT_NEAR(o2.value, carrier->oxygen_volume_percent * (1 - pv.value / (100 * p)),
                    1e-12);
      }
    }
  }
  EXPECT_GT(frost_points, 100);
}

// What a note says for one gas: its reference and range, its size.
TEST(GasStates, NotesDescribeThemselvesForTheirGas) {
  const NoteDetail air_mw = Describe(Note::kMixtureAirMolecularWeight, Gas("air", "acetone"));
  EXPECT_EQ(std::string(air_mw.key), "mixture_air_molecular_weight");
  EXPECT_EQ(air_mw.quantity, Quantity::kAbsoluteHumidity);
  // Stops the test when there is no size, since reading an empty optional in the next line would
  // be undefined.
  ASSERT_TRUE(air_mw.size_percent);
  EXPECT_NEAR(*air_mw.size_percent, -2.8, 0.05);
  // 5000 ppmv of acetone: the class's 9.78 g/kg, 10.06 with 28.966 kg/kmol.
  const State acetone = Gas("air", "acetone").At(20, Input::kPpmv, 5000);
  const double x = acetone[Quantity::kAbsoluteHumidity].value;
  EXPECT_NEAR(x, 9.78, 0.01);
  // The size is signed and relative to the reference, so the class's value is the reference times
  // 1 + size / 100. Dividing leads back: 9.78 / 0.972 is 10.06.
  EXPECT_NEAR(x / (1 + *air_mw.size_percent / 100), 10.06, 0.01);

  const NoteDetail argon = Describe(Note::kSpecificHeatUnchecked, Gas("argon", "water"));
  ASSERT_TRUE(argon.size_percent);
  EXPECT_GT(*argon.size_percent, 5);
  EXPECT_NE(argon.text.find("everywhere it was checked"), std::string::npos) << argon.text;
  EXPECT_EQ(argon.accuracy, "docs/accuracy.md#carrier-argon-specific-heat");
  const NoteDetail air = Describe(Note::kViscosityUnchecked, Gas());
  EXPECT_NE(air.text.find("an extrapolation"), std::string::npos) << air.text;
  EXPECT_EQ(air.quantity, Quantity::kViscosity);
  // A note without anything of the gas's own is the general sentence.
  EXPECT_EQ(Describe(Note::kIdealGas, Gas()).text, NoteText(Note::kIdealGas));
}

// The dew point of a solvent whose saturation temperature is a loose
// bisection: the root of its own curve, inside the fit's range; outside,
// no number rather than the search's end.
TEST(GasStates, SolventDewPointsMeetTheirCurve) {
  const Gas toluene("nitrogen", "toluene");
  // All of these lie below the dry bulb of 40 °C, so no state is capped at saturation and the dew
  // point must come back as it was put in.
  for (double dew : {-35.0, -10.0, 19.9535, 20.0, 39.0}) {
    const State s = toluene.At(40, Input::kDew, dew);
    ASSERT_TRUE(s[Quantity::kDewPoint].ok()) << dew;
    // A bisection that stops within 0.1 K could not meet 1e-9; only a dew point refined on the
    // curve does.
    EXPECT_NEAR(s[Quantity::kDewPoint].value, dew, 1e-9);
  }
  // Below the fit's clamp at 230 K the curve is flat: the input itself is
  // outside, and a pressure below the curve's lowest has no dew point.
  EXPECT_EQ(toluene.At(40, Input::kDew, -45)[Quantity::kDewPoint].status, Status::kOutsideRange);
  // 1 ppmv at 1.01325 bar is about 0.1 Pa of vapour, less than the curve reaches at its clamp.
  EXPECT_EQ(toluene.At(40, Input::kPpmv, 1)[Quantity::kDewPoint].status, Status::kOutsideRange);
  const State decalin = Gas("air", "decalin").At(-20, Input::kRh, 60);
  ASSERT_TRUE(decalin[Quantity::kDewPoint].ok());
  EXPECT_LT(decalin[Quantity::kDewPoint].value, -20);  // the class says -15.96, above the dry bulb
}

// A sweep over every pair and input at the edges: the clamp bounds, the
// searches' ends, the poles, and values far beyond. Nothing given as a
// number is not finite, and no temperature found by a search is one of the
// searches' ends unless the input asked for it.
TEST(GasStates, EdgesGiveNumbersOnlyWhereTheyMeanSomething) {
  // A search that finds no root stops at one of its ends, and the result looks like an ordinary
  // temperature. Each result is therefore compared with these values.
  const double search_ends[] = {-30, -32.086768, 226.786768, 276.795068, -173.095068, -15.9625,
                                -116.9};
  const double temperatures[] = {-1e308, -273.15, -228.7373, -173.15, -60, -43.15, -32.15,
                                 -30, -15.9625, 0, 20, 226.85, 266.85, 1226.85, 2000, 1e308};
  const double values[] = {-1e308, -45, 0, 1e-300, 5, 50, 150, 1e4, 1e308};
  const double pressures[] = {1e-300, 0.05, 1.01325, 40, 1e308};
  for (const auto& [carrier, vapour] : AllPairs()) {
    const Gas gas(*carrier, *vapour);
    for (int i = 0; i < kInputCount; ++i)
      for (double t : temperatures)
        for (double v : values)
          for (double p : pressures) {
            // Every combination is tried, 16 * 9 * 5 = 720 for each input of each pair, most of
            // them without a physical meaning.
            const Conditions c{t, p, static_cast<Input>(i), v};
            const State s = gas.At(c);
            // Called only in the streamed part of an assertion, which runs on failure. Building
            // this text for every combination would cost time for nothing.
            const auto where = [&] {
              return std::string(carrier->name) + "/" + vapour->name + " t=" + std::to_string(t) +
                     " p=" + std::to_string(p) + " " + Info(c.input).name + "=" +
                     std::to_string(v);
            };
            for (const Value& x : s.values) ASSERT_TRUE(!x.ok() || std::isfinite(x.value)) << where();
            for (Quantity q : {Quantity::kDewPoint, Quantity::kWetBulb}) {
              const Value& x = s[q];
              if (!x.ok()) continue;
              // An end is accepted where it was asked for: a dew point given as a value comes back
              // as itself, and saturated gas has its dry bulb as dew point, so t or v equal to the
              // end excuses it.
              for (double end : search_ends)
                ASSERT_FALSE(std::fabs(x.value - end) < 1e-5 && v != end && t != end)
                    << where() << " " << Info(q).key << " = " << x.value;
            }
          }
  }
}

TEST(GasStates, HostileInputsGiveStatusesNeverBadNumbers) {
  const double nan = std::nan(""), inf = HUGE_VAL;
  // Each special value stands once as temperature, once as pressure and once as humidity input,
  // with ordinary values in the other places. A failure thus points to the one field that caused
  // it.
  const double specials[] = {nan, inf, -inf, 1e308, -1e308, -300, -0.0, 1e-300, 5e-324, 1e6};
  for (const auto& [carrier, vapour] : AllPairs()) {
    const Gas gas(*carrier, *vapour);
    for (int i = 0; i < kInputCount; ++i)
      for (double a : specials)
        for (const Conditions& c : {Conditions{a, 1.01325, static_cast<Input>(i), 50},
                                    Conditions{20, a, static_cast<Input>(i), 50},
                                    Conditions{20, 1.01325, static_cast<Input>(i), a}}) {
          const State s = gas.At(c);
          // Iterating by reference matters: the message finds the quantity from the distance
          // between v and the first element, which works only if v is the element itself.
          for (const Value& v : s.values)
            ASSERT_TRUE(!v.ok() || std::isfinite(v.value))
                << carrier->name << "/" << vapour->name << " t=" << c.t << " p=" << c.p << " "
                << Info(c.input).name << "=" << c.value << " "
                << Info(Quantity(&v - &s.values[0])).key;
        }
  }
}

TEST(GasErrors, SayWhatIsAccepted) {
  // The messages are part of what is tested. A line break in a name must come out escaped, so that
  // it cannot split the message, and "water" is unknown as a carrier although it is a known
  // vapour.
  const struct {
    const char* carrier;
    const char* vapour;
    const char* message_part;
  } cases[] = {
      {"helium", "water", "unknown carrier \"helium\"; accepted: air (1), nitrogen (2)"},
      {"air", "benzene", "unknown vapour \"benzene\"; accepted: water, steam (106)"},
      {"air\n", "water", "unknown carrier \"air\\n\""},
      {"water", "air", "unknown carrier \"water\""},
      {"hydrogen", "acetone",
       "hydrogen carries water only, not acetone; choose water, or a carrier that can carry "
       "acetone: air, nitrogen, argon"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.carrier);
    // Caught by hand because EXPECT_THROW checks the type alone and the text of the message would
    // be lost.
    try {
      Gas gas(c.carrier, c.vapour);
      // Reached only when the constructor has not thrown.
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << e.what();
    }
  }
  const Substance& water = *FindSubstance("water", Role::kVapour);
  // This constructor takes the substances themselves and looks up no name, so it has to check on
  // its own that each one can play its role.
  EXPECT_THROW(Gas(water, water), std::invalid_argument);
  const Substance& acetone = *FindSubstance("acetone", Role::kVapour);
  const Substance& hydrogen = *FindSubstance("hydrogen", Role::kCarrier);
  // CanCarry must agree with what the constructors accept: hydrogen takes water and refuses
  // acetone, as in the last row of the table above.
  EXPECT_TRUE(CanCarry(hydrogen, water));
  EXPECT_FALSE(CanCarry(hydrogen, acetone));
  EXPECT_FALSE(CanCarry(water, water));
  EXPECT_TRUE(CanCarry(*FindSubstance("argon", Role::kCarrier), acetone));
}

// A state anywhere a gas is used, with any input, and the value of that
// input taken from a state so that most rows give numbers.
Conditions RandomConditions(const Gas& gas, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> u(0, 1);
  Conditions c;
  // One draw in ten lies between -60 and 0 °C, the others between -20 and 140 °C, so freezing,
  // ordinary and boiling states all occur.
  c.t = u(rng) < 0.1 ? -60 + 60 * u(rng) : -20 + 160 * u(rng);
  // About 15 % of the cases lie between 10 and 20 bar, where the ideal gas note applies; the rest
  // lie between 0.5 and 2.5 bar.
  c.p = u(rng) < 0.15 ? 10 + 10 * u(rng) : 0.5 + 2 * u(rng);
  c.input = static_cast<Input>(std::uniform_int_distribution<int>(0, kInputCount - 1)(rng));
  // About one case in twenty is dry, and about one in twenty of the rest asks for 100 to 150 %.
  // The conditional operator evaluates only the branch it takes, so the number of draws differs
  // from case to case but repeats with the seed.
  const double rh = u(rng) < 0.05 ? 0 : u(rng) < 0.05 ? 100 + 50 * u(rng) : 100 * u(rng);
  const Value v = gas.At(c.t, Input::kRh, rh, c.p)[QuantityOf(c.input)];
  // The relative humidity is taken as drawn and not from the state, which would have capped 130 %
  // at 100 %. Where the state has no value for the input, a number from 0 to 1 takes its place, so
  // conditions without a solution are tried too.
  c.value = c.input == Input::kRh ? rh : v.ok() ? v.value : u(rng);
  return c;
}

QuantitySet RandomQuantities(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> u(0, 1);
  // The share is drawn anew for each set. With a fixed one nearly all sets would have a similar
  // size; this way both almost empty and almost full sets occur.
  const double share = u(rng);
  QuantitySet s;
  for (int q = 0; q < kQuantityCount; ++q)
    if (u(rng) < share) s.Add(static_cast<Quantity>(q));
  return s;
}

// The text that identifies a failing random case. The wanted set is printed as its bit mask, from
// which it can be rebuilt. The function has the name of humidgas::Describe, so the test below
// calls that one by its qualified name.
std::string Describe(const Gas& gas, const Conditions& c, QuantitySet wanted,
                     std::uint64_t seed) {
  return std::string(gas.carrier().name) + "/" + gas.vapour().name + " t=" +
         std::to_string(c.t) + " p=" + std::to_string(c.p) + " " + Info(c.input).name + "=" +
         std::to_string(c.value) + " wanted=" + std::to_string(wanted.bits()) +
         " seed=" + std::to_string(seed);
}

TEST(GasStatesOfSomeQuantities, EqualTheFullStateBitForBitOverRandomCases) {
  constexpr std::uint64_t kSeed = 20261225;
  std::mt19937_64 rng(kSeed);
  for (const auto& [carrier, vapour] : AllPairs()) {
    const Gas gas(*carrier, *vapour);
    for (int i = 0; i < 300; ++i) {
      const Conditions c = RandomConditions(gas, rng);
      const QuantitySet wanted = RandomQuantities(rng);
      const State full = gas.At(c);
      const State some = gas.At(c, wanted);
      SCOPED_TRACE(Describe(gas, c, wanted, kSeed));
      for (int q = 0; q < kQuantityCount; ++q) {
        const Value& v = some.values[q];
        if (!wanted.Contains(static_cast<Quantity>(q))) {
          ASSERT_EQ(v.status, Status::kNotComputed) << Info(static_cast<Quantity>(q)).key;
          continue;
        }
        ASSERT_EQ(v.status, full.values[q].status) << Info(static_cast<Quantity>(q)).key;
        ASSERT_TRUE(internal::SameBits(v.value, full.values[q].value))
            << Info(static_cast<Quantity>(q)).key << ": " << v.value << " against "
            << full.values[q].value;
      }
      ASSERT_EQ(some.requested_relative_humidity.status, full.requested_relative_humidity.status);
      ASSERT_TRUE(internal::SameBits(some.requested_relative_humidity.value,
                                     full.requested_relative_humidity.value));
      for (int n = 0; n < kNoteCount; ++n) {
        if (some.notes.Contains(static_cast<Note>(n))) {
          ASSERT_TRUE(full.notes.Contains(static_cast<Note>(n))) << NoteKey(static_cast<Note>(n));
        }
      }
      // What is about the state as a whole stays whatever is asked.
      for (Note n : {Note::kAnsweredAtSaturation, Note::kIdealGas, Note::kPentaneUsesDecalinData,
                     Note::kDecalinLatentHeat})
        ASSERT_EQ(some.notes.Contains(n), full.notes.Contains(n)) << NoteKey(n);
      // A note about one quantity stays exactly when that quantity is asked.
      // The vapour's curve: at the dry bulb, the dew point and the wet bulb.
      if (some.notes.Contains(Note::kSaturationPressureUnchecked)) {
        ASSERT_TRUE(full.notes.Contains(Note::kSaturationPressureUnchecked));
        ASSERT_TRUE(wanted.Intersects({Quantity::kSaturationPressure, Quantity::kDewPoint,
                                       Quantity::kWetBulb}) ||
                    c.input == Input::kDew || c.input == Input::kWetBulb);
      }
      for (Note n : {Note::kWetBulbBelowSearch, Note::kLelQuarter, Note::kLelHalf,
                     Note::kSpecificHeatUnchecked,
                     Note::kDensityUnchecked, Note::kViscosityUnchecked,
                     Note::kConductivityUnchecked}) {
        const Quantity about = *humidgas::Describe(n, gas).quantity;
        ASSERT_EQ(some.notes.Contains(n), full.notes.Contains(n) && wanted.Contains(about))
            << NoteKey(n);
      }
      // Outside a range: only where a value asked for is.
      bool outside = false;
      for (const Value& v : some.values) outside = outside || v.status == Status::kOutsideRange;
      ASSERT_EQ(some.notes.Contains(Note::kOutsideRange), outside);
    }
  }
  const Conditions c{20, 1.01325, Input::kRh, 50};
  for (const Gas& gas : {Gas(), Gas("nitrogen", "toluene")}) {
    const State all = gas.At(c, QuantitySet::All());
    const State full = gas.At(c);
    EXPECT_EQ(all.notes, full.notes);
    for (int q = 0; q < kQuantityCount; ++q)
      EXPECT_TRUE(internal::SameBits(all.values[q].value, full.values[q].value));
  }
}

// The notes that depend on what is asked for.
TEST(GasStatesOfSomeQuantities, CarryTheNotesOfWhatIsAsked) {
  using Q = Quantity;
  // Several rows repeat the same conditions with another wanted set, so only the set can change
  // the answer. For acetone in air, the dew point from 50 % needs no molecular weight and carries
  // no such note, but from an absolute humidity of 50 the weight enters the vapour pressure, and
  // the note stays even for the dew point alone.
  const struct {
    const char* carrier;
    const char* vapour;
    Conditions c;
    QuantitySet wanted;
    Note note;
    bool expected;
  } cases[] = {
      // A dew point below 0 °C at a dry bulb above: the dew point's note only.
      {"air", "water", {20, 1.01325, Input::kRh, 10}, {Q::kDewPoint}, Note::kSupercooledWater,
       true},
      {"air", "water", {20, 1.01325, Input::kRh, 10}, {Q::kAbsoluteHumidity, Q::kSaturationPressure},
       Note::kSupercooledWater, false},
      // Below 0 °C, or read from a dew point below it, every humidity is.
      {"air", "water", {-10, 1.01325, Input::kRh, 50}, {Q::kAbsoluteHumidity},
       Note::kSupercooledWater, true},
      {"air", "water", {20, 1.01325, Input::kDew, -5}, {Q::kAbsoluteHumidity},
       Note::kSupercooledWater, true},
      {"air", "toluene", {20, 1.01325, Input::kRh, 50}, {Q::kWetBulb}, Note::kSolventPsychrometer,
       true},
      {"air", "toluene", {20, 1.01325, Input::kRh, 50}, {Q::kDewPoint},
       Note::kSolventPsychrometer, false},
      // Read from a solvent's wet bulb, the whole state rests on it.
      {"air", "toluene", {20, 1.01325, Input::kWetBulb, 10}, {Q::kDewPoint},
       Note::kSolventPsychrometer, true},
      {"air", "water", {20, 1.01325, Input::kRh, 50}, {Q::kViscosity}, Note::kDryCarrierTransport,
       true},
      {"air", "water", {20, 1.01325, Input::kRh, 50}, {Q::kDewPoint}, Note::kDryCarrierTransport,
       false},
      {"air", "acetone", {20, 1.01325, Input::kRh, 50}, {Q::kAbsoluteHumidity},
       Note::kMixtureAirMolecularWeight, true},
      {"air", "acetone", {20, 1.01325, Input::kRh, 50}, {Q::kDewPoint},
       Note::kMixtureAirMolecularWeight, false},
      {"air", "acetone", {20, 1.01325, Input::kX, 50}, {Q::kDewPoint},
       Note::kMixtureAirMolecularWeight, true},
      {"argon", "acetone", {20, 1.01325, Input::kVol, 0.1}, {Q::kLelPercent}, Note::kInertCarrier,
       true},
      {"argon", "acetone", {20, 1.01325, Input::kVol, 0.1}, {Q::kDewPoint}, Note::kInertCarrier,
       false},
      {"air", "water", {20, 1.01325, Input::kRh, 150}, {Q::kDewPoint},
       Note::kAnsweredAtSaturation, true},
      {"air", "water", {20, 12, Input::kRh, 50}, {Q::kDewPoint}, Note::kIdealGas, true},
      // The dew point input outside its curve's range leaves every humidity
      // outside it, but not the conductivity.
      {"nitrogen", "toluene", {20, 1.01325, Input::kDew, -150}, {Q::kAbsoluteHumidity},
       Note::kOutsideRange, true},
      {"nitrogen", "toluene", {20, 1.01325, Input::kDew, -150}, {Q::kConductivity},
       Note::kOutsideRange,
       false},
      {"air", "water", {20, 1.01325, Input::kRh, 50}, {}, Note::kDryCarrierTransport, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.carrier) + "/" + c.vapour + " " + NoteKey(c.note));
    const State s = Gas(c.carrier, c.vapour).At(c.c, c.wanted);
    EXPECT_EQ(s.notes.Contains(c.note), c.expected);
  }
}

TEST(GasInputs, NamesAreSharedByEveryInterface) {
  EXPECT_EQ(FindInput("wet_bulb"), Input::kWetBulb);
  EXPECT_EQ(FindInput("wet-bulb"), Input::kWetBulb);
  EXPECT_EQ(FindInput("mg_m3"), Input::kMgM3);
  EXPECT_EQ(FindInput("t"), std::nullopt);
  EXPECT_EQ(FindInput("RH"), std::nullopt);
  for (int i = 0; i < kInputCount; ++i) {
    EXPECT_EQ(FindInput(Info(static_cast<Input>(i)).name), static_cast<Input>(i));
    EXPECT_EQ(Info(static_cast<Input>(i)).input, static_cast<Input>(i));
  }
  // t and p are rows of the same table, with no humidity input of their own.
  EXPECT_EQ(Info(Condition::kT).input, std::nullopt);
  EXPECT_EQ(Info(Condition::kP).input, std::nullopt);
  EXPECT_STREQ(Info(Input::kMgM3).option, "--mg-m3");
  EXPECT_STREQ(Info(Condition::kT).option, "-t");
  EXPECT_STREQ(Info(Condition::kP).key, "p_bar");
  EXPECT_EQ(Info(Condition::kT).lowest, InputBound::kAboveAbsoluteZero);
}

TEST(ThreadSafetyGas, OneGasServesManyThreads) {
  const Gas gases[] = {Gas(), Gas("nitrogen", "acetone"), Gas("argon", "toluene"), Gas("methane")};
  std::vector<Conditions> grid;
  // 21 temperatures from -40 to 100 °C with four values give 84 conditions for each input. The
  // step is a whole number, so the sum stays exact and 100 is reached.
  for (double t = -40; t <= 100; t += 7)
    for (double rh : {0.0, 20.0, 55.0, 100.0})
      for (int i = 0; i < kInputCount; ++i)
        grid.push_back({t, 1.01325, static_cast<Input>(i), i == 0 ? rh : rh / 10});
  // Made on one thread before the others start. From then on the gases, the grid and these states
  // are only read.
  std::vector<std::vector<State>> serial;
  for (const Gas& g : gases) {
    serial.emplace_back();
    for (const Conditions& c : grid) serial.back().push_back(g.At(c));
  }
  // Computes the whole grid again for each gas and reports with a bool. It uses no test assertion,
  // so no failure has to be recorded from within a thread.
  const auto same = [&] {
    for (std::size_t g = 0; g < std::size(gases); ++g)
      for (std::size_t i = 0; i < grid.size(); ++i) {
        const State s = gases[g].At(grid[i]);
        for (int q = 0; q < kQuantityCount; ++q) {
          const Value& a = s.values[q];
          const Value& b = serial[g][i].values[q];
          // Where there is no number only the statuses are compared, since the value beside a
          // status that is not ok has no meaning.
          if (a.status != b.status || (a.ok() && a.value != b.value)) return false;
        }
      }
    return true;
  };
  // Even one differing run fails the test. Passing shows no difference in these runs; it cannot
  // prove that no race exists.
  EXPECT_EQ(internal::MismatchesOnThreads(6, 3, same), 0);
}

// Below 0 °C the note on the water curve says on which side of the dew point
// the frost point lies: above it, except within 0.894 K below 0 °C and below
// -96.3 °C, where the classes' curve lies under the ice curve.
TEST(GasStates, TheSupercooledNoteSaysWhereTheFrostPointLies) {
  const Gas air;
  const struct {
    double t;
    Input input;
    double value;
    bool frost_above;
  } cases[] = {
      {20, Input::kDew, -0.0001, false}, {20, Input::kDew, -0.85, false},
      {20, Input::kDew, -0.95, true},    {20, Input::kDew, -5, true},
      {20, Input::kDew, -96, true},      {20, Input::kDew, -97, false},
      {-10, Input::kRh, 50, true},       {-0.5, Input::kRh, 100, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.t) + " " + Info(c.input).name + "=" + std::to_string(c.value));
    const State s = air.At(c.t, c.input, c.value);
    const Value &frost = s[Quantity::kFrostPoint], &dew = s[Quantity::kDewPoint];
    ASSERT_TRUE(frost.ok() && dew.ok());
    EXPECT_EQ(frost.value > dew.value, c.frost_above) << frost.value << " " << dew.value;
    EXPECT_EQ(s.notes.Contains(Note::kSupercooledWater), c.frost_above);
    EXPECT_EQ(s.notes.Contains(Note::kSupercooledWaterFrostBelowDew), !c.frost_above);
    // Asked for the dew point alone, the note says the same.
    const State dew_only = air.At(s.conditions, {Quantity::kDewPoint});
    EXPECT_EQ(dew_only.notes.Contains(Note::kSupercooledWater), c.frost_above);
    EXPECT_EQ(dew_only.notes.Contains(Note::kSupercooledWaterFrostBelowDew), !c.frost_above);
  }
}

// The vapour's curve is evaluated at the dew point and the wet bulb as well
// as at the dry bulb: outside where it was checked, each carries the note,
// also when it is the one quantity asked for.
TEST(GasStates, ADewPointOrWetBulbOutsideTheCheckedCurveHasTheNote) {
  const Gas acetone("air", "acetone");  // checked from -13 to 56 °C
  const State far = acetone.At(35, Input::kPpmv, 4000);
  ASSERT_TRUE(far[Quantity::kDewPoint].ok());
  EXPECT_NEAR(far[Quantity::kDewPoint].value, -47.4, 0.05);
  EXPECT_TRUE(far.notes.Contains(Note::kSaturationPressureUnchecked));
  EXPECT_TRUE(acetone.At(far.conditions, {Quantity::kDewPoint})
                  .notes.Contains(Note::kSaturationPressureUnchecked));
  EXPECT_FALSE(acetone.At(far.conditions, {Quantity::kDensity})
                   .notes.Contains(Note::kSaturationPressureUnchecked));
  // Within the range at all three temperatures: no note.
  EXPECT_FALSE(acetone.At(35, Input::kRh, 50).notes.Contains(Note::kSaturationPressureUnchecked));
  // Given as an input.
  EXPECT_TRUE(acetone.At(20, Input::kDew, -40).notes.Contains(Note::kSaturationPressureUnchecked));
  // Humid air is checked from -25 °C: a dew point of -40 °C is outside.
  const State dry_air = Gas().At(20, Input::kDew, -40);
  EXPECT_TRUE(dry_air.notes.Contains(Note::kSaturationPressureUnchecked));
  EXPECT_TRUE(Gas().At(20, Input::kRh, 0.5, 1.01325)
                  .notes.Contains(Note::kSaturationPressureUnchecked));
  EXPECT_FALSE(Gas().At(20, Input::kRh, 50).notes.Contains(Note::kSaturationPressureUnchecked));
  // A wet bulb below -25 °C, the dry bulb within the range, asked alone.
  const State cold = Gas().At({-24, 1.01325, Input::kRh, 10}, {Quantity::kWetBulb});
  ASSERT_TRUE(cold[Quantity::kWetBulb].ok());
  EXPECT_LT(cold[Quantity::kWetBulb].value, -25);
  EXPECT_TRUE(cold.notes.Contains(Note::kSaturationPressureUnchecked));
}

// Air's specific heat is corrected for pressure from above the standard
// pressure up to 10 bar: within -140 to 303 °C, where it follows dry air's,
// with a note on the switch at 10 bar; beyond, the corrected value (400
// J/(kg K) at 500 °C and 10 bar) and the enthalpy built on it are not
// available. Other carriers and other pressures keep their numbers.
TEST(GasStates, AirsSpecificHeatAtPressureIsGivenWhereItsCorrectionHolds) {
  const Gas air, acetone("air", "acetone"), nitrogen("nitrogen", "water");
  const struct {
    const Gas& gas;
    double t, p;
    bool available, note;
  } cases[] = {
      {air, 500, 10, false, true},          {air, 304, 5, false, true},
      {air, 300, 10, true, true},           {air, 20, 5, true, true},
      {air, -150, 2, false, true},          {air, 500, 1.01325, true, false},
      {air, 500, 1, true, false},           {air, 500, 10.0001, true, false},
      // Just above 1 atm the correction moves it by less than 0.1 %.
      {air, 500, 1.0135, true, true},       {air, 500, 1.05, false, true},
      {acetone, 400, 5, false, true},       {nitrogen, 500, 10, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.gas.carrier().name) + "/" + c.gas.vapour().name +
                 " t=" + std::to_string(c.t) + " p=" + std::to_string(c.p));
    const State s = c.gas.At(c.t, Input::kRh, 0, c.p);
    for (Quantity q : {Quantity::kSpecificHeat, Quantity::kEnthalpy}) {
      EXPECT_EQ(s[q].ok(), c.available) << Info(q).key << " " << ReasonText(s[q].status);
      if (!c.available) {
        EXPECT_EQ(s[q].status, Status::kOutsideRange);
      }
    }
    if (s[Quantity::kSpecificHeat].ok()) {
      EXPECT_EQ(s[Quantity::kSpecificHeat].value,
                c.gas.legacy().CaloreSpecifico(c.t, 0, c.p));  // the class's own number
    }
    EXPECT_EQ(s.notes.Contains(Note::kSpecificHeatPressureSwitch), c.note);
  }
  // The note's size is the jump at 10 bar.
  const NoteDetail d = Describe(Note::kSpecificHeatPressureSwitch, air);
  ASSERT_TRUE(d.size_percent.has_value());
  EXPECT_NEAR(*d.size_percent, -1.28, 0.01);
  EXPECT_NE(d.text.find("-140 to 303 °C"), std::string::npos) << d.text;
  // Asked for the density alone, the note is not about it.
  EXPECT_FALSE(air.At({20, 5, Input::kRh, 50}, {Quantity::kDensity})
                   .notes.Contains(Note::kSpecificHeatPressureSwitch));
}

}  // namespace
}  // namespace humidgas
