#include "humidgas/api/solve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "humidgas/testing/concurrent.h"

namespace humidgas {
namespace {

constexpr std::uint64_t kSeed = 20261225;

std::vector<std::pair<const Substance*, const Substance*>> AllPairs() {
  std::vector<std::pair<const Substance*, const Substance*>> pairs;
  for (const Substance& c : Substances())
    for (const Substance& v : Substances())
      if (CanCarry(c, v)) pairs.push_back({&c, &v});
  return pairs;
}

// K: how far a class search may put a reported dew point or wet bulb off the
// root of its own formula.
double ReportNoise(Quantity q) {
  return q == Quantity::kDewPoint || q == Quantity::kWetBulb ? 0.02 : 0;
}

std::string Case(const Gas& gas, double t, double rh, double p, Input a, Input b) {
  return std::string(gas.carrier().name) + "/" + gas.vapour().name + " t=" + std::to_string(t) +
         " rh=" + std::to_string(rh) + " p=" + std::to_string(p) + " (" + Info(a).name + ", " +
         Info(b).name + ") seed " + std::to_string(kSeed);
}

// The kinds of forward state the round trip starts from: where the inputs'
// formulas reach their ends (saturated, dry, an input of exactly 0, a gas
// hotter than the vapour's boiling point) as well as between them.
enum class Kind { kOrdinary, kSaturated, kDry, kZeroEnthalpy, kHot };
const char* NameOf(Kind k) {
  switch (k) {
    case Kind::kOrdinary: return "ordinary";
    case Kind::kSaturated: return "saturated";
    case Kind::kDry: return "dry";
    case Kind::kZeroEnthalpy: return "h = 0";
    case Kind::kHot: return "hot";
  }
  return "";
}

// How many states of each kind a pair of substances gives; more with
// HUMIDGAS_ROUND_TRIP_STATES.
int StatesPerKind() {
  const char* n = std::getenv("HUMIDGAS_ROUND_TRIP_STATES");
  return n != nullptr && std::atoi(n) > 0 ? std::atoi(n) : 6;
}

struct Tally {
  std::map<std::string, int> solved_per_gas, barely, two_states, solved_per_kind;
  int solved = 0;
  int no_state_loose = 0;
};

// A forward state of `kind` and the value each input is given as (the
// state's own, except an enthalpy of 0 given as 0); false when the pair of
// substances has no such state at the point drawn.
bool Draw(const Gas& gas, Kind kind, std::mt19937_64& rng, State& base, double& rh, double& p,
          double given[kInputCount]) {
  std::uniform_real_distribution<double> t_of(-10, 70), rh_of(3, 97), p_of(0.7, 3),
      hot_of(105, 300), x_of(0.05, 2), cold_of(-12, -0.5);
  double t = t_of(rng);
  p = p_of(rng);
  switch (kind) {
    case Kind::kOrdinary: rh = rh_of(rng); base = gas.At(t, Input::kRh, rh, p); break;
    case Kind::kSaturated: rh = 100; base = gas.At(t, Input::kRh, rh, p); break;
    case Kind::kDry: rh = 0; base = gas.At(t, Input::kRh, rh, p); break;
    case Kind::kZeroEnthalpy:
      t = cold_of(rng);
      base = gas.At(t, Input::kH, 0, p);
      if (!base[Quantity::kRelativeHumidity].ok() || base.notes.Contains(Note::kAnsweredAtSaturation))
        return false;
      rh = base[Quantity::kRelativeHumidity].value;
      if (!(rh > 0.5 && rh < 99.5)) return false;
      break;
    case Kind::kHot:
      t = hot_of(rng);
      p = kStandardPressure;
      base = gas.At(t, Input::kX, x_of(rng), p);
      if (!base[Quantity::kRelativeHumidity].ok()) return false;
      rh = base[Quantity::kRelativeHumidity].value;
      break;
  }
  for (int i = 0; i < kInputCount; ++i) {
    const Value& v = base[QuantityOf(static_cast<Input>(i))];
    given[i] = v.ok() ? v.value : std::numeric_limits<double>::quiet_NaN();
  }
  if (kind == Kind::kZeroEnthalpy) given[static_cast<int>(Input::kH)] = 0;
  return true;
}

bool IsDryZero(Input in, double v) {
  return v == 0 && (in == Input::kRh || in == Input::kX || in == Input::kPpmv ||
                    in == Input::kVol || in == Input::kMgM3 || in == Input::kMgNm3);
}

// Every independent pair of `base`'s inputs, given without t, gives back its
// t within the pair's stated tolerance, and the same quantities as far as
// that tolerance moves them; a refusal names a true reason.
void RoundTrip(const Gas& gas, Kind kind, const State& base, double rh, double p,
               const double given[kInputCount], Tally& tally) {
  const double t = base.conditions.t;
  // The inputs that give this state back with t (an enthalpy below the
  // dry carrier's at t does not, nor one outside its range).
  bool gives_back[kInputCount] = {};
  // %/K: how the humidity each input stands for changes with t near it.
  double slope[kInputCount] = {};
  for (int i = 0; i < kInputCount; ++i) {
    const auto in = static_cast<Input>(i);
    if (!std::isfinite(given[i])) continue;
    const State back_state = gas.At(t, in, given[i], p);
    const Value back = back_state[Quantity::kRelativeHumidity];
    gives_back[i] = back.ok() && std::fabs(back.value - rh) <= 0.01 * rh + 1e-9;
    // A dry gas's enthalpy and volume lie on the edge of what they can give,
    // either side of it: with t they are met as the dry carrier's.
    if (kind == Kind::kDry && (in == Input::kH || in == Input::kV)) {
      gives_back[i] = true;
      slope[i] = 1;  // apart from the dry inputs, whose humidity is 0 at every t
      continue;
    }
    constexpr double kDt = 1e-3;
    const Value up = gas.At(t + kDt, in, given[i], p).requested_relative_humidity;
    const Value down = gas.At(t - kDt, in, given[i], p).requested_relative_humidity;
    gives_back[i] = gives_back[i] && up.ok() && down.ok();
    // A closed formula's own value gives its state back with t (a decalin
    // enthalpy below the dry carrier's); a saturated one a humidity either
    // side of it too (a saturated volume is answered at saturation just
    // below its t).
    if (ReportNoise(QuantityOf(in)) == 0) {
      constexpr double kSide = 1e-6;  // K; decalin's h moves its humidity fast
      const bool sides =
          kind != Kind::kSaturated ||
          (gas.At(t + kSide, in, given[i], p).requested_relative_humidity.ok() &&
           gas.At(t - kSide, in, given[i], p).requested_relative_humidity.ok());
      EXPECT_TRUE(back.ok() && std::fabs(back.value - rh) <= 0.01 * rh + 1e-9 && sides)
          << Case(gas, t, rh, p, in, in) << " " << NameOf(kind)
                                 << ": with t, " << Info(in).name << " = " << given[i] << " gives "
                                 << (back.ok() ? std::to_string(back.value)
                                               : std::string(ReasonText(back.status)))
                                 << (sides ? "" : ", and none 1 uK either side");
    }
    if (gives_back[i]) slope[i] = (up.value - down.value) / (2 * kDt);
  }
  for (int i = 0; i < kInputCount; ++i) {
    for (int j = i + 1; j < kInputCount; ++j) {
      const auto a = static_cast<Input>(i), b = static_cast<Input>(j);
      if (FixesContent(a) && FixesContent(b)) continue;
      if (!gives_back[i] || !gives_back[j]) continue;
      // A dry gas fixes t only with a dry input and its h or v; no wet bulb.
      if (kind == Kind::kDry && !(IsDryZero(a, given[i]) != IsDryZero(b, given[j]) &&
                                  (a == Input::kH || a == Input::kV || b == Input::kH ||
                                   b == Input::kV)))
        continue;
      // A saturated gas's wet bulb and dew point as the class searches report
      // them lie up to their tolerance below t, where no gas is saturated:
      // only the closed formulas are met there.
      const bool loose = ReportNoise(QuantityOf(a)) > 0 || ReportNoise(QuantityOf(b)) > 0;
      if (kind == Kind::kSaturated && loose) continue;
      // Independent here: the two humidities do not change with t alike
      // (a heavy solvent's h and v nearly do).
      const double apart = std::fabs(slope[i] - slope[j]);
      if (!(apart > 0.01 * std::max(std::fabs(slope[i]), std::fabs(slope[j])))) continue;
      char inputs[96];
      std::snprintf(inputs, sizeof inputs, " given %.17g, %.17g at %.17g bar", given[i], given[j], p);
      const std::string where = Case(gas, t, rh, p, a, b) + " " + NameOf(kind) + inputs;
      Solved s;
      try {
        s = Solve(gas, With(a, given[i]), With(b, given[j]), p);
      } catch (const SolveError& e) {
        const std::string what = e.what();
        if (what.find("more than one state") != std::string::npos) {
          // Heavy in a solvent, two states can share h and v, and a hot, nearly
          // dry gas h and its wet bulb: ours among them (to the wet bulb's
          // tolerance).
          char t_text[32];
          std::snprintf(t_text, sizeof t_text, "%.6g", t);
          if (!loose) {
            EXPECT_NE(what.find(t_text), std::string::npos) << where << ": " << what;
          }
          ++tally.two_states[std::string(Info(a).name) + "+" + Info(b).name];
          continue;
        }
        // Hot and nearly dry, h and a wet bulb can have two states close
        // together, and nearly saturated a wet bulb lies within its
        // bisection's tolerance of the saturated one: moved by that
        // tolerance, the two curves may no longer cross below saturation.
        if ((kind == Kind::kHot || rh > 95) && loose &&
            what.find("no state has both") != std::string::npos) {
          ++tally.no_state_loose;
          continue;
        }
        ASSERT_NE(what.find("barely fix"), std::string::npos) << where << ": " << what;
        ++tally.barely[std::string(Info(a).name) + "+" + Info(b).name];
        if (std::getenv("HUMIDGAS_SHOW_REFUSALS"))
          std::printf("%s: %s\n", where.c_str(), what.c_str());
        continue;
      }
      ASSERT_TRUE(s.searched) << where;
      const double t2 = s.state.conditions.t;
      ASSERT_LE(std::fabs(t2 - t), s.t_tolerance_K) << where << " found " << t2;
      ASSERT_GE(s.t_tolerance_K, 1e-6) << where;
      const bool exact = ReportNoise(QuantityOf(a)) == 0 && ReportNoise(QuantityOf(b)) == 0;
      if (exact) {
        ASSERT_EQ(s.t_tolerance_K, 1e-6) << where;
      }
      // The state of the met input at the t it came from, and how far the
      // tolerance moves each quantity from there.
      const Input met = s.met.input.value();
      const State ref = gas.At(t, met, s.met.value, p);
      const State moved = gas.At(t + s.t_tolerance_K, met, s.met.value, p);
      for (int q = 0; q < kQuantityCount; ++q) {
        const auto quantity = static_cast<Quantity>(q);
        const Value &q1 = ref[quantity], &q2 = s.state[quantity], &qm = moved[quantity];
        if (!q1.ok() || !q2.ok() || !qm.ok()) continue;
        // An enthalpy near 0 is a difference of terms as large as cp t.
        const double noise =
            quantity == Quantity::kEnthalpy ? 1e-10 * (1 + std::fabs(t)) : 1e-12;
        const double bound = 2 * std::fabs(qm.value - q1.value) + 1e-8 * std::fabs(q1.value) +
                             noise + ReportNoise(quantity);
        EXPECT_LE(std::fabs(q2.value - q1.value), bound) << where << " " << Info(quantity).key;
      }
      // The humidity is good to what the solve says.
      const Value& x1 = ref[Quantity::kAbsoluteHumidity];
      const Value& x2 = s.state[Quantity::kAbsoluteHumidity];
      if (x1.ok() && x2.ok()) {
        EXPECT_LE(std::fabs(x2.value - x1.value), s.x_tolerance_g_per_kg + 1e-9 * x1.value + 1e-15)
            << where;
      }
      ++tally.solved;
      ++tally.solved_per_gas[std::string(gas.carrier().name) + "/" + gas.vapour().name];
      ++tally.solved_per_kind[NameOf(kind)];
    }
  }
}

// States of every kind, of every pair of substances.
TEST(SolveRoundTrip, AnyTwoInputsGiveBackTheStateForEveryPair) {
  std::mt19937_64 rng(kSeed);
  Tally tally;
  const int n = StatesPerKind();
  for (const auto& [carrier, vapour] : AllPairs()) {
    const Gas gas(*carrier, *vapour);
    for (Kind kind : {Kind::kOrdinary, Kind::kSaturated, Kind::kDry, Kind::kZeroEnthalpy,
                      Kind::kHot}) {
      for (int k = 0; k < n; ++k) {
        State base;
        double rh = 0, p = 0, given[kInputCount];
        if (!Draw(gas, kind, rng, base, rh, p, given)) continue;
        RoundTrip(gas, kind, base, rh, p, given, tally);
        if (HasFatalFailure()) return;
      }
    }
    EXPECT_GT(tally.solved_per_gas[std::string(carrier->name) + "/" + vapour->name], 20)
        << carrier->name << "/" << vapour->name;
  }
  EXPECT_GT(tally.solved, 5000);
  EXPECT_LT(tally.no_state_loose, tally.solved / 100);
  for (const char* kind : {"saturated", "dry", "h = 0", "hot"})
    EXPECT_GT(tally.solved_per_kind[kind], 50) << kind;
  // Only a pair with a wet bulb or a dew point, whose class searches leave
  // them loose, may be refused as barely fixing the state.
  for (const auto& [pair, n] : tally.barely)
    EXPECT_TRUE(pair.find("wet_bulb") != std::string::npos || pair.find("dew") != std::string::npos)
        << pair << " " << n;
  EXPECT_GT(tally.barely["wet_bulb+h"], 0);
  for (const auto& [pair, n] : tally.two_states)
    EXPECT_TRUE(pair == "h+v" || pair == "wet_bulb+h") << pair << " " << n;
  for (const auto& [kind, n] : tally.solved_per_kind) std::printf("%s: %d solved\n", kind.c_str(), n);
}

TEST(Solve, GivenTIsTheOrdinaryState) {
  const Gas gas;
  const Solved s = Solve(gas, With(Input::kDew, 12), DryBulb(25), 1.2);
  EXPECT_FALSE(s.searched);
  EXPECT_TRUE(s.text.empty());
  const State at = gas.At(25, Input::kDew, 12, 1.2);
  for (int q = 0; q < kQuantityCount; ++q)
    EXPECT_EQ(s.state.values[q].value, at.values[q].value) << Info(static_cast<Quantity>(q)).key;
}

TEST(Solve, SaysWhatIsMetAndHowWell) {
  const Gas gas;
  const State base = gas.At(24, Input::kRh, 40);
  const Solved s =
      Solve(gas, With(Input::kH, base[Quantity::kEnthalpy].value), With(Input::kRh, 40));
  EXPECT_TRUE(s.searched);
  EXPECT_EQ(s.met.input, Input::kRh);
  EXPECT_EQ(s.other.input, Input::kH);
  EXPECT_NEAR(s.state.conditions.t, 24, 1e-9);
  EXPECT_LE(s.missed_relative, kMissedNoted);
  EXPECT_EQ(s.t_tolerance_K, 1e-6);
  EXPECT_NE(s.text.find("computed from rh"), std::string::npos) << s.text;
  // The wet bulb is met through the psychrometer formula only, so it is the
  // other input, missed by what the class's bisection leaves.
  const Solved w =
      Solve(gas, With(Input::kWetBulb, base[Quantity::kWetBulb].value), With(Input::kRh, 40));
  EXPECT_EQ(w.met.input, Input::kRh);
  EXPECT_GT(w.t_tolerance_K, 1e-6);
  EXPECT_LT(w.t_tolerance_K, 0.01);
  EXPECT_NEAR(w.state.conditions.t, 24, w.t_tolerance_K);
}

// The met input is the first in the table's order, the wet bulb last,
// whichever way round the two are given.
TEST(Solve, MeetsTheFirstInputInTheTablesOrder) {
  const Gas gas;
  const State base = gas.At(30, Input::kRh, 35);
  const struct {
    Input a, b, met;
  } cases[] = {
      {Input::kH, Input::kDew, Input::kDew},       {Input::kV, Input::kH, Input::kH},
      {Input::kWetBulb, Input::kDew, Input::kDew}, {Input::kMgNm3, Input::kWetBulb, Input::kMgNm3},
      {Input::kMgM3, Input::kX, Input::kX},
  };
  for (const auto& c : cases) {
    const Solved s =
        Solve(gas, With(c.a, base[QuantityOf(c.a)].value), With(c.b, base[QuantityOf(c.b)].value));
    EXPECT_EQ(s.met.input, c.met) << Info(c.a).name << ", " << Info(c.b).name;
    EXPECT_EQ(s.state.conditions.input, c.met);
  }
}

// Every refusal is one line that says what is wrong.
TEST(Solve, RefusesWhatFixesNoOneState) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const struct {
    Given a, b;
    double p;
    const char* message_part;
  } cases[] = {
      {With(Input::kX, 8), With(Input::kDew, 10), 1.01325, "fix the same vapour content"},
      {With(Input::kPpmv, 9000), With(Input::kMgNm3, 7000), 1.01325, "fix the same vapour content"},
      {With(Input::kVol, 1), With(Input::kX, 6), 1.01325, "fix the same vapour content"},
      {With(Input::kRh, 40), With(Input::kRh, 50), 1.01325, "two values of rh"},
      {DryBulb(20), DryBulb(30), 1.01325, "two values of t"},
      {With(Input::kDew, 25), With(Input::kWetBulb, 20), 1.01325,
       "dew point lies above the wet bulb"},
      {With(Input::kRh, 120), With(Input::kH, 5e4), 1.01325, "from 0 to 100 %"},
      {With(Input::kRh, kNaN), With(Input::kH, 5e4), 1.01325, "give a relative humidity"},
      {With(Input::kV, -1), With(Input::kRh, 50), 1.01325, "above 0"},
      {DryBulb(-300), With(Input::kRh, 50), 1.01325, "above -273.15"},
      {With(Input::kH, 50231.1143), With(Input::kWetBulb, 17.8669434), 1.01325,
       "barely fix the state"},
      {With(Input::kRh, 0), With(Input::kWetBulb, 10), 1.01325, "a dry gas has no wet bulb"},
      {With(Input::kRh, 0), With(Input::kX, 0), 1.01325, "at every t"},
      {With(Input::kMgM3, 1e9), With(Input::kRh, 10), 1.01325, "no state has both"},
      {With(Input::kRh, 50), With(Input::kH, 5e4), 0, "give a total pressure"},
      {With(Input::kRh, 50), With(Input::kH, 5e4), kNaN, "give a total pressure"},
  };
  const Gas gas;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message_part);
    try {
      Solve(gas, c.a, c.b, c.p);
      ADD_FAILURE() << "accepted";
    } catch (const SolveError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.message_part), std::string::npos) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
  }
}

// A refused value is worded as the readers of every interface word it: the
// name, the value, what is wrong with it, then what is accepted.
TEST(Solve, RefusesAValueInTheReadersWords) {
  const double kInf = std::numeric_limits<double>::infinity();
  const struct {
    Given a;
    double p;
    const char* message;
  } cases[] = {
      {With(Input::kMgNm3, -640791690), 1.01325,
       "mg_Nm3: -640791690 is below 0; give a vapour mass concentration per normal m³ of dry "
       "carrier in mg per Nm³ of dry carrier (0 °C, 1.01325 bar) from 0 up"},
      {With(Input::kV, 0), 1.01325, "v: 0 is not above 0; give "},
      {With(Input::kDew, -300), 1.01325, "dew: -300 is not above -273.15; give "},
      {With(Input::kH, kInf), 1.01325, "h: inf is not a finite number; give "},
      {DryBulb(-300), 1.01325,
       "t: -300 is not above -273.15; give a dry-bulb temperature in °C above -273.15"},
      {With(Input::kH, 5e4), -2, "p: -2 is not above 0; give a total pressure in bar above 0"},
  };
  const Gas gas;
  for (const auto& c : cases) {
    try {
      Solve(gas, c.a, With(Input::kRh, 50), c.p);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const SolveError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

// A saturated state given by its own wet bulb or dew point, as the classes'
// searches report them a little off, is found at saturation, within the
// tolerance stated; a wet bulb with t that needs a trace below 0 of humidity
// is a dry gas; a wet bulb and h that meet only within the bisection's
// looseness near a dry gas say so.
TEST(Solve, SaturatedStatesByTheirOwnWetBulbOrDewPoint) {
  const struct {
    const char *carrier, *vapour;
    double t, p;
    Input by;
    std::vector<Input> plain;
  } cases[] = {
      {"air", "ethyl-acetate", -11.683595119630191, 4.3159281266636418, Input::kWetBulb,
       {Input::kX, Input::kH, Input::kMgM3}},
      {"air", "water", 67.03977062294075, 9.70482, Input::kWetBulb,
       {Input::kX, Input::kH, Input::kMgM3}},
      {"air", "dichloromethane", -23.275367593454675, 0.70923241606871712, Input::kWetBulb,
       {Input::kX, Input::kH, Input::kMgM3}},
      // Near boiling the class's dew point is 2 mK off: with h that leaves
      // t uncertain by a kelvin, which is refused as barely fixed.
      {"air", "steam", 97.068306883306832, 1.01325, Input::kDew, {Input::kMgM3}},
  };
  for (const auto& c : cases) {
    const Gas gas(c.carrier, c.vapour);
    const State sat = gas.At(c.t, Input::kRh, 100, c.p);
    for (const Input plain : c.plain) {
      const Given by = With(c.by, sat[QuantityOf(c.by)].value);
      SCOPED_TRACE(std::string(c.vapour) + " " + Info(plain).name + "+" + Info(c.by).name);
      try {
        const Solved s = Solve(gas, With(plain, sat[QuantityOf(plain)].value), by, c.p);
        EXPECT_LE(std::fabs(s.state.conditions.t - c.t), s.t_tolerance_K + 1e-9);
        EXPECT_LE(s.t_tolerance_K, kBarelyFixedK);
      } catch (const SolveError& e) {
        ADD_FAILURE() << e.what();
      }
    }
  }

  const Gas methanol("air", "methanol");
  const double t = 17.695576394236099, p = 6.2418090241923707, wet_bulb = -0.003953908312453458;
  EXPECT_EQ(methanol.At(t, Input::kWetBulb, wet_bulb, p)[Quantity::kAbsoluteHumidity].value, 0);
  const State more = methanol.At(t, Input::kWetBulb, wet_bulb - 1, p);
  EXPECT_EQ(more.requested_relative_humidity.status, Status::kWetBulbNeedsNegativeHumidity);

  const Gas water;
  try {
    Solve(water, With(Input::kWetBulb, 9.5562263170608617), With(Input::kH, 47014.859061903589),
          0.50349527395042326);
    ADD_FAILURE() << "accepted";
  } catch (const SolveError& e) {
    EXPECT_NE(std::string(e.what()).find("barely fix the state"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("0.001 g/kg"), std::string::npos) << e.what();
  }
}

// Where a pair's humidities both reach 0 their mismatch is good to few
// digits: h and v of a dry gas, a wet bulb and h running side by side at a
// trace of vapour, a dew point and v at a trace below -100 °C. Each is found
// back within its stated tolerance.
TEST(Solve, DryTraceAndFitEndStates) {
  const struct {
    const char *carrier, *vapour;
    double t, p;
    Given a, b;
  } cases[] = {
      {"argon", "ethanol", -89.253975843713533, 1.8931510372114488,
       With(Input::kH, -49803.71852079215), With(Input::kV, 0.20215305674124234)},
      {"argon", "water", 1.0660443195092313, 1.01325,
       With(Input::kWetBulb, -3.9586759836340466), With(Input::kH, 594.94826125232873)},
      {"air", "water", -92.038213556281519, 7.2207264410553238,
       With(Input::kDew, -102.27644011093747), With(Input::kV, 0.071980688968995538)},
  };
  for (const auto& c : cases) {
    const Gas gas(c.carrier, c.vapour);
    SCOPED_TRACE(std::string(c.vapour) + " " + NameOf(c.a) + "+" + NameOf(c.b));
    try {
      const Solved s = Solve(gas, c.a, c.b, c.p);
      EXPECT_LE(std::fabs(s.state.conditions.t - c.t), s.t_tolerance_K + 1e-9);
    } catch (const SolveError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

// Corners where the pair does not cross cleanly: saturated with a trace of
// vapour (h and v, v and ppmv, h and vol at the foot of the search), where
// the humidity h or v stands for is good to few digits; a wet bulb that
// meets the other only within its bisection's 0.001 g/kg, at the top of
// decalin's range or far above a solvent's wet bulb at pressure.
TEST(Solve, SaturatedTraceAndWetBulbCorners) {
  const struct {
    const char *carrier, *vapour;
    double t, p;
    Given a, b;
  } cases[] = {
      {"nitrogen", "dimethylformamide", -84.593406372421654, 4.1065376065624806,
       With(Input::kH, -88128.943481918512), With(Input::kV, 0.1362741083437489)},
      {"air", "dimethylformamide", -81.263373993756915, 6.6975413363907101,
       With(Input::kH, -84965.229942529011), With(Input::kV, 0.082219060702889188)},
      {"nitrogen", "xylene", -99.598306187633526, 0.38279262961724375,
       With(Input::kV, 1.3455899105628359), With(Input::kPpmv, 0.0095541062103238952)},
      {"air", "steam", -100, 9.8330282328867629, With(Input::kH, -108038.07253724834),
       With(Input::kVol, 1.2989243527601135e-07)},
      {"nitrogen", "decalin", 227.85000000000002, 8.3649873465179834,
       With(Input::kWetBulb, 177.17256109714509), With(Input::kH, 316776.57862963865)},
      {"argon", "decalin", 227.85000000000002, 5.379875596342135,
       With(Input::kWetBulb, 227.8464651167393), With(Input::kV, 0.31054874276680455)},
      {"nitrogen", "decalin", 227.85000000000002, 4.9481619905225118, With(Input::kRh, 100),
       With(Input::kWetBulb, 227.84664954543121)},
      {"air", "dimethylformamide", -98.220674777127002, 8.6772372539365676,
       With(Input::kRh, 100), With(Input::kV, 0.057855458047071373)},
      {"hydrogen", "water", -96.342928869970024, 1.01325, With(Input::kV, 7.1819382751564991),
       With(Input::kPpmv, 5.8436944407880279e-11)},
      {"argon", "xylene", -80.537071747980718, 7.7127408191320868,
       With(Input::kV, 0.051972060200076671), With(Input::kPpmv, 2.2083245753984246e-10)},
  };
  for (const auto& c : cases) {
    const Gas gas(c.carrier, c.vapour);
    SCOPED_TRACE(std::string(c.vapour) + " " + NameOf(c.a) + "+" + NameOf(c.b));
    try {
      const Solved s = Solve(gas, c.a, c.b, c.p);
      EXPECT_LE(std::fabs(s.state.conditions.t - c.t), s.t_tolerance_K + 1e-9)
          << s.state.conditions.t << " ± " << s.t_tolerance_K;
      EXPECT_TRUE(s.state[Quantity::kAbsoluteHumidity].ok());
    } catch (const SolveError& e) {
      ADD_FAILURE() << e.what();
    }
  }
  // Hot above a solvent's wet bulb at pressure the two meet within the
  // bisection's looseness over kelvins of t: refused as barely fixing it.
  const struct {
    const char *carrier, *vapour;
    double t, p;
    Given a, b;
  } barely[] = {
      {"argon", "isopropanol", 365.22810099201456, 9.1707920424965295,
       With(Input::kWetBulb, 73.953475758929855), With(Input::kH, 205850.57692111278)},
      {"argon", "methanol", 146.93547668981677, 3.2124466522665296,
       With(Input::kWetBulb, 27.071518581329901), With(Input::kH, 84017.732775434721)},
  };
  for (const auto& c : barely) {
    SCOPED_TRACE(c.vapour);
    try {
      const Solved s = Solve(Gas(c.carrier, c.vapour), c.a, c.b, c.p);
      ADD_FAILURE() << "solved at " << s.state.conditions.t;
    } catch (const SolveError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("barely fix the state: near t = "), std::string::npos) << what;
      EXPECT_NE(what.find("they meet only within the 0.001 g/kg"), std::string::npos) << what;
    }
  }
}

// Heavy in a solvent the enthalpy and the volume of a gas both grow with t
// and with the solvent: two states can share them, and both are named.
TEST(Solve, RefusesTwoStatesNamingTheirTemperatures) {
  const Gas gas("argon", "methyl-acetate");
  const State base = gas.At(50.4509, Input::kRh, 72.602, 0.818275);
  try {
    Solve(gas, With(Input::kH, base[Quantity::kEnthalpy].value),
          With(Input::kV, base[Quantity::kSpecificVolume].value), 0.818275);
    ADD_FAILURE() << "accepted";
  } catch (const SolveError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("more than one state has both"), std::string::npos) << what;
    EXPECT_NE(what.find("t = 50.4509 °C and 169.3"), std::string::npos) << what;
  }
}

// An interface that shows other units writes the values of the messages.
TEST(Solve, WritesItsValuesAsTheCallerAsks) {
  const ValueText fahrenheit = [](UnitType type, double si, const char* unit) {
    if (type != UnitType::kTemperature) return std::to_string(si) + " " + unit;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g °F", si * 9 / 5 + 32);
    return std::string(buf);
  };
  try {
    Solve(Gas(), With(Input::kDew, 25), With(Input::kWetBulb, 20), kStandardPressure, fahrenheit);
    ADD_FAILURE() << "accepted";
  } catch (const SolveError& e) {
    EXPECT_NE(std::string(e.what()).find("dew = 77 °F and wet_bulb = 68 °F"), std::string::npos)
        << e.what();
  }
}

TEST(Solve, DryGasFromItsEnthalpyOrVolume) {
  const Gas gas("nitrogen", "water");
  const State dry = gas.At(35, Input::kRh, 0);
  for (const Input in : {Input::kH, Input::kV}) {
    const Solved s = Solve(gas, With(Input::kX, 0), With(in, dry[QuantityOf(in)].value));
    EXPECT_NEAR(s.state.conditions.t, 35, 1e-9) << Info(in).name;
    EXPECT_EQ(s.state[Quantity::kRelativeHumidity].value, 0);
  }
}

// States at the ends of what an input gives: an input of exactly 0, a gas
// saturated or dry, hot above the vapour's boiling point, a vapour whose
// enthalpy term is negative. Each is the state its forward path gives.
TEST(Solve, StatesAtTheEndsOfTheInputs) {
  const State decalin_cold = Gas("air", "decalin").At(-10, Input::kRh, 50);
  const double decalin_h = decalin_cold[Quantity::kEnthalpy].value;
  const double v_saturated = Gas().At(25, Input::kRh, 100)[Quantity::kSpecificVolume].value;
  const struct {
    const char* vapour;
    Given a, b;
    double p;
    double t, rh;  // expected, °C and %
    double tolerance_K;
  } cases[] = {
      // h = 0 is no dry gas: with t the state is the one next to h = 0.001.
      {"water", DryBulb(-3.5), With(Input::kH, 0), 1.01325, -3.5, 49.3876, 1e-4},
      {"water", With(Input::kV, 0.77), With(Input::kH, 0), 1.01325, -1.52025, 18.4788, 1e-4},
      {"water", With(Input::kRh, 50), With(Input::kH, 0), 1.01325, -3.5342, 50, 1e-4},
      // Saturated from v, at its edge either side.
      {"water", With(Input::kRh, 100), With(Input::kV, 0.8953), 1.01325, 29.8202, 100, 1e-4},
      {"water", With(Input::kRh, 100), With(Input::kV, 0.8953000001), 1.01325, 29.8202, 100, 1e-4},
      {"water", DryBulb(25), With(Input::kV, std::nextafter(v_saturated, 10)), 1.01325, 25, 100, 0},
      // Hot and nearly dry: the saturation pressure above the total.
      {"water", With(Input::kV, 1.200252480929656), With(Input::kX, 1), 1.01325, 150, 0.0342166,
       1e-6},
      // A dry gas with its enthalpy: t of the dry carrier, either sign.
      {"water", With(Input::kRh, 0), With(Input::kH, -1000), 1.01325, -0.993561, 0, 1e-5},
      {"water", With(Input::kRh, 0), With(Input::kH, 1000), 1.01325, 0.993605, 0, 1e-5},
      {"water", With(Input::kPpmv, 0), With(Input::kH, -1000), 1.01325, -0.993561, 0, 1e-5},
      {"water", With(Input::kH, 1000), With(Input::kPpmv, 0), 1.01325, 0.993605, 0, 1e-5},
      {"water", With(Input::kRh, 0), With(Input::kH, 0), 1.01325, 0, 0, 1e-12},
      // Decalin below 0 °C: its own forward enthalpy, with t and without.
      {"decalin", DryBulb(-10), With(Input::kH, decalin_h), 1.01325, -10, 50, 0},
      {"decalin", With(Input::kRh, 50), With(Input::kH, decalin_h), 1.01325, -10, 50, 1e-6},
  };
  for (const auto& c : cases) {
    const std::string where = std::string(c.vapour) + " " + NameOf(c.a) + " " +
                              std::to_string(c.a.value) + ", " + NameOf(c.b) + " " +
                              std::to_string(c.b.value);
    Solved s;
    try {
      s = Solve(Gas("air", c.vapour), c.a, c.b, c.p);
    } catch (const SolveError& e) {
      ADD_FAILURE() << where << ": " << e.what();
      continue;
    }
    EXPECT_NEAR(s.state.conditions.t, c.t, c.tolerance_K + 1e-12) << where;
    ASSERT_TRUE(s.state[Quantity::kRelativeHumidity].ok()) << where;
    EXPECT_NEAR(s.state[Quantity::kRelativeHumidity].value, c.rh, 1e-3 * c.rh + 1e-12) << where;
  }
  // One ulp above the saturated volume is answered at saturation, as an x
  // or an h above it is.
  const State above = Gas().At(25, Input::kV, std::nextafter(v_saturated, 10));
  EXPECT_TRUE(above.notes.Contains(Note::kAnsweredAtSaturation));
}

// A wet bulb above the dry bulb is no gas: refused with t and without.
TEST(Solve, RefusesAWetBulbAboveTheDryBulb) {
  const Gas gas;
  const State s = gas.At(35, Input::kWetBulb, 35.56);
  EXPECT_EQ(s[Quantity::kRelativeHumidity].status, Status::kWetBulbAboveDryBulb);
  EXPECT_FALSE(s.notes.Contains(Note::kAnsweredAtSaturation));
  EXPECT_TRUE(gas.At(35, Input::kWetBulb, 35)[Quantity::kRelativeHumidity].ok());
  // Without t, the state found lies at or above the wet bulb.
  const Solved found = Solve(gas, With(Input::kWetBulb, 36), With(Input::kRh, 100));
  EXPECT_GE(found.state.conditions.t, 36 - found.t_tolerance_K);
}

// A tiny humidity from a wet-bulb pair is only as good as the bisection's
// 0.001 g/kg, and says so.
TEST(Solve, GivesTheHumiditysToleranceOfAWetBulbPair) {
  const Solved s = Solve(Gas(), With(Input::kWetBulb, -14.585), With(Input::kV, 2.393), 0.321);
  EXPECT_GE(s.x_tolerance_g_per_kg, 0.001);
  EXPECT_NE(s.text.find("x to "), std::string::npos) << s.text;
  const Solved exact = Solve(Gas(), With(Input::kRh, 40), With(Input::kH, 45000));
  EXPECT_LT(exact.x_tolerance_g_per_kg, 1e-4);
}

// Whatever two values come, a state of finite numbers or a refusal; every
// search ends.
TEST(Solve, HostileValuesGiveAStateOrARefusal) {
  const double inf = std::numeric_limits<double>::infinity();
  const double specials[] = {std::numeric_limits<double>::quiet_NaN(),
                             inf,
                             -inf,
                             1e308,
                             -1e308,
                             -300,
                             -0.0,
                             5e-324,
                             1e6,
                             50};
  for (const Gas& gas : {Gas(), Gas("nitrogen", "toluene"), Gas("hydrogen", "water")}) {
    for (int i = 0; i < kInputCount; ++i) {
      for (int j = i + 1; j < kInputCount; ++j) {
        for (double a : specials) {
          for (double b : specials) {
            try {
              const Solved s =
                  Solve(gas, With(static_cast<Input>(i), a), With(static_cast<Input>(j), b));
              EXPECT_TRUE(std::isfinite(s.state.conditions.t));
              for (const Value& v : s.state.values) EXPECT_TRUE(!v.ok() || std::isfinite(v.value));
            } catch (const SolveError&) {
            }
          }
        }
      }
    }
  }
}

// Solve writes nothing of the gas, so one gas serves many threads.
TEST(ThreadSafetySolve, OneGasServesManyThreads) {
  const Gas gas("nitrogen", "acetone");
  const Given pairs[][2] = {{With(Input::kH, 60000), With(Input::kRh, 30)},
                            {With(Input::kWetBulb, 5), With(Input::kRh, 40)},
                            {With(Input::kDew, -5), With(Input::kRh, 20)},
                            {With(Input::kMgNm3, 2e5), With(Input::kV, 0.9)}};
  std::vector<double> serial;
  for (const auto& pair : pairs) serial.push_back(Solve(gas, pair[0], pair[1]).state.conditions.t);
  const int mismatches = internal::MismatchesOnThreads(8, 20, [&] {
    for (std::size_t i = 0; i < std::size(pairs); ++i)
      if (Solve(gas, pairs[i][0], pairs[i][1]).state.conditions.t != serial[i]) return false;
    return true;
  });
  EXPECT_EQ(mismatches, 0);
}

TEST(Altitude, StandardAtmosphere) {
  // ASHRAE Handbook Fundamentals, ch. 1, table 1: kPa at each altitude.
  const struct {
    double z_m, p_kPa, tolerance;
  } table[] = {{-500, 107.478, 5e-4}, {0, 101.325, 0}, {1500, 84.556, 5e-4}, {3000, 70.108, 5e-4}};
  for (const auto& row : table)
    EXPECT_NEAR(PressureAtAltitude(row.z_m).value() * 100, row.p_kPa, row.tolerance) << row.z_m;
  for (double z : {-501.0, 11001.0, std::numeric_limits<double>::quiet_NaN(),
                   std::numeric_limits<double>::infinity()})
    EXPECT_FALSE(PressureAtAltitude(z).has_value()) << z;
}

}  // namespace
}  // namespace humidgas
