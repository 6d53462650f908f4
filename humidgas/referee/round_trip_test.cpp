// Round trips: every forward state, the edges among them, gives back its
// inputs with t, and every independent pair of its quantities solves back to
// it within the stated tolerance, or is refused for a reason that holds.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "humidgas/api/solve.h"
#include "humidgas/referee/meaning.h"
#include "humidgas/testing/referee.h"

namespace humidgas::internal::referee {
namespace {

std::string PairName(Input a, Input b) {
  return std::string(Info(a).name) + "+" + Info(b).name;
}

std::string SolveCommand(const Gas& gas, double p, Input a, double va, Input b, double vb) {
  return "humidgas state " + GasOptions(gas) + " -p " + Exact(p) + " " + Info(a).option + " " +
         Exact(va) + " " + Info(b).option + " " + Exact(vb);
}

// How far a state given with t may miss the vapour content of the state whose
// quantity it was given: the class searches behind the dew point and the wet
// bulb leave these loose.
double ContentSlack(Input in, double x) {
  if (in == Input::kDew) return 1e-4 * x + 1e-9;
  if (in == Input::kWetBulb) return 2e-3 * x + 2e-3;
  // The dry carrier's share of h and v leaves a trace of vapour few digits.
  if (in == Input::kH || in == Input::kV) return 1e-9 * x + 1e-8;
  return 1e-9 * x + 1e-12;
}

// Whether x lies between the contents a dew point or wet bulb `v` gives
// when moved by what its class search leaves (the water curve's inverse
// 1e-3 K, the wet-bulb bisection about 0.02 K).
bool Brackets(const Gas& gas, double t, double p, Input in, double v, double x) {
  if (in != Input::kDew && in != Input::kWetBulb) return false;
  const double d = in == Input::kDew ? 5e-3 : 0.02;
  const Value lo = gas.At(t, in, v - d, p)[Quantity::kAbsoluteHumidity];
  const Value hi = gas.At(t, in, v + d, p)[Quantity::kAbsoluteHumidity];
  return lo.ok() && hi.ok() && x >= std::min(lo.value, hi.value) && x <= std::max(lo.value, hi.value);
}

// The temperatures a refusal names after ": t = ", as printed (°C).
struct Named {
  double t;      // °C, as printed
  double half;   // K, half its last digit
  double loose;  // K, how loose the refusal says the class searches leave it
};
std::vector<Named> NamedTemperatures(const std::string& what) {
  std::vector<Named> out;
  std::size_t at = what.find(": t = ");
  if (at == std::string::npos) return out;
  const char* p = what.c_str() + at + 6;
  while (true) {
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p) break;
    // %.6g: half a unit in the sixth significant digit.
    const double mag = v == 0 ? 1 : std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 5);
    const double half = 0.5 * mag;
    double loose = 0;
    p = end;
    // A state the class searches leave loose says by how much.
    constexpr const char* kLoose = " (uncertain by ";
    if (std::strncmp(p + std::strlen(" °C"), kLoose, std::strlen(kLoose)) == 0) {
      const char* by = p + std::strlen(" °C") + std::strlen(kLoose);
      char* by_end = nullptr;
      const double k = std::strtod(by, &by_end);
      loose = by_end == by ? 5.0 : k;  // "more than 5 K"
    }
    out.push_back({v, half, loose});
    const char* next = std::strstr(p, " and ");
    const char* semi = std::strchr(p, ';');
    if (next == nullptr || (semi != nullptr && semi < next)) break;
    p = next + 5;
  }
  return out;
}

bool IsTemperatureInput(Input in) { return in == Input::kDew || in == Input::kWetBulb; }

bool Near(double a, double b, double rel, double abs) {
  return std::fabs(a - b) <= rel * std::max(std::fabs(a), std::fabs(b)) + abs;
}

// Whether the state from `a` at t' gives b's value at two temperatures away
// from t: then the two fix one another, not the state.
bool Dependent(const Gas& gas, double t, double p, Input a, double va, Input b, double vb) {
  if (va == 0 && vb == 0) return true;  // no vapour, at every t
  for (double dt : {-7.0, 9.0}) {
    const Value got = gas.At(t + dt, a, va, p)[QuantityOf(b)];
    if (!got.ok() || !Near(got.value, vb, 1e-7, 1e-12)) return false;
  }
  return true;
}

// %/K: how the humidity an input stands for changes with t at the state.
std::optional<double> Slope(const Gas& gas, double t, double p, Input in, double v) {
  constexpr double kDt = 1e-3;
  const Value up = gas.At(t + kDt, in, v, p).requested_relative_humidity;
  const Value down = gas.At(t - kDt, in, v, p).requested_relative_humidity;
  if (!up.ok() || !down.ok()) return std::nullopt;
  return (up.value - down.value) / (2 * kDt);
}

TEST(RefereeRoundTrip, EveryForwardStateSolvesBackFromEveryIndependentPair) {
  const Sample run = SampleOf(8 * EveryGas().size() * kKindCount);
  Findings found;
  std::size_t states = 0, pairs = 0, solved = 0;
  for (std::uint64_t i = run.first; i < run.first + run.cases; ++i) {
    std::mt19937_64 rng = CaseRng(run.seed, i);
    Draw draw{rng};
    const std::optional<Forward> f = RandomForward(draw, i);
    if (!f) continue;
    const Gas& gas = *f->gas;
    const Conditions& c = f->c;
    const double t = c.t, p = c.p;
    const State base = gas.At(c);
    const std::string again = "\n      " + Reproduce(run, i);
    const std::string origin = GasName(gas) + ", " + KindName(f->kind) + ": " +
                               StateCommand(gas, c);
    const Value& x = base[Quantity::kAbsoluteHumidity];
    CheckMeaning(gas, base, found, origin + again, i);
    if (!x.ok()) {
      // Only an enthalpy below the dry carrier's or a state past boiling has none.
      bool reason = x.status == Status::kWetBulbNeedsNegativeHumidity ||
                    x.status == Status::kEnthalpyBelowDryCarrier ||
                    x.status == Status::kNoPhysicalState;
      // A vapour whose enthalpy term is negative (decalin below about
      // -0.06 °C) lowers h as it is added: an h above the dry carrier's is
      // then no state, whatever the draw meant by it.
      if (c.input == Input::kH && x.status == Status::kNoRelativeHumidity) {
        const Value dry = gas.At(t, Input::kRh, 0, p)[Quantity::kEnthalpy];
        const Value wet = gas.At(t, Input::kRh, 100, p)[Quantity::kEnthalpy];
        reason = dry.ok() && wet.ok() && wet.value < dry.value && c.value > dry.value;
      }
      if (!reason)
        found.Add(std::string("a forward state without x (") + KindName(f->kind) + ", " +
                      Info(c.input).name + " " + StatusKey(x.status) + ")",
                  origin + again, i);
      continue;
    }
    ++states;
    // At its vapour content the enthalpy rises with t (a specific heat above 0).
    const Value& h = base[Quantity::kEnthalpy];
    const Value h_up = gas.At(t + 0.5, Input::kX, x.value, p)[Quantity::kEnthalpy];
    if (h.ok() && h_up.ok() && !(h_up.value > h.value))
      found.Add("the enthalpy falls as t rises at one vapour content",
                origin + ": h " + Exact(h.value) + ", 0.5 K warmer " + Exact(h_up.value) + again, i);

    // The state gives back the input it was made from.
    const Value& own = base[QuantityOf(c.input)];
    // An input above saturation at its t (an h of 0 below 0 °C for a solvent
    // whose saturated h is below 0) is answered at saturation with a note
    // saying what it stood for, as an x above it is: the state gives back
    // the saturated value, not the input.
    const Value& rh = base[Quantity::kRelativeHumidity];
    const bool above_saturation = base.notes.Contains(Note::kAnsweredAtSaturation) &&
                                  base.requested_relative_humidity.ok() &&
                                  base.requested_relative_humidity.value > 100 && rh.ok() &&
                                  rh.value == 100;
    if (own.ok() && c.input != Input::kRh && !above_saturation &&
        !Near(own.value, c.value, 1e-9, c.input == Input::kWetBulb || c.input == Input::kDew ? 0.02 : 1e-9))
      found.Add(std::string("a state does not give back its own ") + Info(c.input).name +
                    (c.value == 0 ? " of 0" : ""),
                origin + " gives " + Exact(own.value) + again, i);

    // With t, each of its quantities gives back the state.
    for (int k = 0; k < kInputCount; ++k) {
      const auto in = static_cast<Input>(k);
      const Value& v = base[QuantityOf(in)];
      if (!v.ok()) continue;
      const State back = gas.At(t, in, v.value, p);
      const Value& xb = back[Quantity::kAbsoluteHumidity];
      const std::string cmd = "humidgas state " + GasOptions(gas) + " -t " + Exact(t) + " -p " +
                              Exact(p) + " " + Info(in).option + " " + Exact(v.value);
      if (!xb.ok()) {
        found.Add(std::string("with t, ") + Info(in).name + " of a state that exists refused (" +
                      StatusKey(xb.status) + ", " + KindName(f->kind) + ")",
                  cmd + "  [from " + origin + "]" + again, i);
      } else if (!(std::fabs(xb.value - x.value) <= ContentSlack(in, x.value)) &&
                 !Brackets(gas, t, p, in, v.value, x.value)) {
        found.Add(std::string("with t, ") + Info(in).name + " gives another vapour content (" +
                      KindName(f->kind) + ")",
                  cmd + ": x " + Exact(xb.value) + " for " + Exact(x.value) + "  [from " + origin +
                      "]" + again, i);
      }
    }

    // Without t, every pair.
    for (int ia = 0; ia < kInputCount; ++ia) {
      for (int ib = ia + 1; ib < kInputCount; ++ib) {
        const auto a = static_cast<Input>(ia), b = static_cast<Input>(ib);
        const Value& va = base[QuantityOf(a)];
        const Value& vb = base[QuantityOf(b)];
        if (!va.ok() || !vb.ok()) continue;
        ++pairs;
        const std::string pair = PairName(a, b);
        const std::string cmd = SolveCommand(gas, p, a, va.value, b, vb.value) + "  [t = " +
                                Exact(t) + ", " + KindName(f->kind) + ", " + GasName(gas) + "]" +
                                again;
        Solved s;
        try {
          s = Solve(gas, With(a, va.value), With(b, vb.value), p);
        } catch (const SolveError& e) {
          const std::string what = e.what();
          const bool same_content = FixesContent(a) && FixesContent(b);
          if (what.find("fix the same vapour content") != std::string::npos) {
            if (!same_content) found.Add("refused as fixing the same content: " + pair, cmd, i);
            continue;
          }
          if (same_content) {
            found.Add("two that fix the same content refused for another reason: " + pair,
                      cmd + ": " + what, i);
            continue;
          }
          if (what.find("hold together at every t") != std::string::npos) {
            if (!Dependent(gas, t, p, a, va.value, b, vb.value))
              found.Add("refused as dependent though they are not: " + pair, cmd + ": " + what, i);
            continue;
          }
          if (what.find("a dry gas has no wet bulb") != std::string::npos) {
            if (x.value != 0) found.Add("refused as dry though it is not: " + pair, cmd, i);
            continue;
          }
          if (what.find("more than one state") != std::string::npos) {
            // Ours among them, and each other one truly has both.
            bool ours = false, all_true = true;
            for (const auto& [tk, half, loose] : NamedTemperatures(what)) {
              ours = ours || std::fabs(tk - t) <= half + loose + 0.05;
              // A state named as loose meets the other, with a temperature,
              // to within that looseness.
              const auto within = [&](Input from, double vf, Input to, double vt) {
                const Value got = gas.At(tk, from, vf, p)[QuantityOf(to)];
                return loose > 0 && IsTemperatureInput(to) && got.ok() &&
                       std::fabs(got.value - vt) <= loose;
              };
              // The state from one of the two, either way, meets the other.
              const auto brackets = [&](Input from, double vf, Input to, double vt) {
                const Value lo = gas.At(tk - half, from, vf, p)[QuantityOf(to)];
                const Value hi = gas.At(tk + half, from, vf, p)[QuantityOf(to)];
                return lo.ok() && hi.ok() &&
                       vt >= std::min(lo.value, hi.value) - 1e-9 * std::fabs(vt) - 1e-12 &&
                       vt <= std::max(lo.value, hi.value) + 1e-9 * std::fabs(vt) + 1e-12;
              };
              all_true = all_true && (brackets(a, va.value, b, vb.value) ||
                                      brackets(b, vb.value, a, va.value) ||
                                      within(a, va.value, b, vb.value) ||
                                      within(b, vb.value, a, va.value));
            }
            if (!ours) found.Add("two states named, ours not among them: " + pair, cmd + ": " + what, i);
            else if (!all_true)
              found.Add("two states named, one of them without both: " + pair, cmd + ": " + what, i);
            continue;
          }
          if (what.find("barely fix") != std::string::npos) {
            // A wet bulb met only within its bisection's 0.001 g/kg: the
            // refusal names where they come closest and the width of t over
            // which they stay that close, which must hold our state.
            constexpr const char* kNear = "barely fix the state: near t = ";
            constexpr const char* kWithin = " of humidity the class's wet bulb is good to, over ";
            if (const std::size_t n = what.find(kNear), o = what.find(kWithin);
                n != std::string::npos && o != std::string::npos) {
              const double named = std::strtod(what.c_str() + n + std::strlen(kNear), nullptr);
              const double width = std::strtod(what.c_str() + o + std::strlen(kWithin), nullptr);
              // Half the last printed digit of the named t (%.6g).
              const double half =
                  0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(named) + 1e-300)) - 5);
              if (!(std::fabs(named - t) <= width + half))
                found.Add("refused as met only within the wet bulb's looseness, our state "
                          "outside the band named: " + pair,
                          cmd + ": " + what, i);
              continue;
            }
            if (a == Input::kWetBulb || b == Input::kWetBulb || a == Input::kDew ||
                b == Input::kDew)
              continue;
            const std::optional<double> sa = Slope(gas, t, p, a, va.value);
            const std::optional<double> sb = Slope(gas, t, p, b, vb.value);
            if (sa && sb && std::fabs(*sa - *sb) <= 0.01 * std::max(std::fabs(*sa), std::fabs(*sb)))
              continue;
            found.Add("refused as barely fixing a pair that fixes the state: " + pair,
                      cmd + ": " + what, i);
            continue;
          }
          std::string reason = what.substr(0, what.find(' '));
          if (what.find("no state has both") != std::string::npos) reason = "no state has both";
          found.Add("refuses a state that exists (" + reason + "), " + KindName(f->kind),
                    pair + ": " + cmd + ": " + what, i);
          continue;
        }
        if (FixesContent(a) && FixesContent(b)) {
          found.Add("two that fix the same content solved: " + pair, cmd, i);
          continue;
        }
        ++solved;
        const double t2 = s.state.conditions.t;
        const double slack = 1e-9 * (std::fabs(t) + 273.15);
        if (!s.searched || !(std::fabs(t2 - t) <= s.t_tolerance_K + slack)) {
          found.Add(std::string("solves to another t than its state's, ") + KindName(f->kind),
                    pair + ": " + cmd + ": t = " + Exact(t2) + " ± " + Exact(s.t_tolerance_K), i);
          continue;
        }
        // The vapour content as far as that tolerance moves it.
        const Input met = s.met.input.value_or(a);
        const Value xm = gas.At(t + s.t_tolerance_K, met, s.met.value, p)[Quantity::kAbsoluteHumidity];
        const Value x2 = s.state[Quantity::kAbsoluteHumidity];
        // Or as far as the solve says x is good to: with a wet bulb that is
        // the bisection's 0.001 g/kg, whatever t's tolerance moves x by.
        const double stated =
            std::isfinite(s.x_tolerance_g_per_kg) ? s.x_tolerance_g_per_kg : 0.0;
        if (x2.ok() && xm.ok() &&
            !(std::fabs(x2.value - x.value) <=
              std::max(2 * std::fabs(xm.value - x.value), stated) + ContentSlack(met, x.value)))
          found.Add("solves to another vapour content than its state's: " + pair,
                    cmd + ": x = " + Exact(x2.value) + " for " + Exact(x.value), i);
        CheckMeaning(gas, s.state, found, cmd, i);
      }
    }
  }
  if (std::getenv("HUMIDGAS_REFEREE_CASES"))
    std::printf("round trips: seed %llu, %zu states, %zu pairs, %zu solved\n",
                static_cast<unsigned long long>(run.seed), states, pairs, solved);
  found.Report(std::to_string(states) + " states (" + std::to_string(pairs) + " pairs), seed " +
               std::to_string(run.seed));
}

// A value an input cannot have gives no state, with t, in every pair: not a
// state at saturation or at 0.
TEST(RefereeInputs, AValueNoInputCanHaveGivesNoState) {
  Findings found;
  std::uint64_t index = 0;
  const double inf = std::numeric_limits<double>::infinity();
  for (const Gas& gas : EveryGas()) {
    const Window w = WindowOf(gas);
    const double t = std::clamp(20.0, w.lo, w.hi);
    for (int k = 0; k < kInputCount; ++k, ++index) {
      const auto in = static_cast<Input>(k);
      std::vector<double> bad = {std::nan(""), inf, -inf};
      switch (Info(in).lowest) {
        case InputBound::kAboveZero: bad.insert(bad.end(), {0.0, -1e-300, -1.0, -1e9, -1e300}); break;
        case InputBound::kFromZero: bad.insert(bad.end(), {-1e-300, -1.0, -1e9, -1e300}); break;
        case InputBound::kAboveAbsoluteZero: bad.insert(bad.end(), {-273.15, -1e9}); break;
        case InputBound::kAny: break;
      }
      // A wet bulb above the dry bulb is no state, not a supersaturated gas
      // (a dew point above it is a humidity above saturation, answered there).
      if (in == Input::kWetBulb) bad.insert(bad.end(), {t + 1, t + 1e-6});
      for (double v : bad) {
        const Value x = gas.At(t, in, v, kStandardPressure)[Quantity::kAbsoluteHumidity];
        if (x.ok())
          found.Add(std::string("a state from ") + Info(in).name + " = " + Exact(v),
                    "humidgas state " + GasOptions(gas) + " -t " + Exact(t) + " " + Info(in).option +
                        " " + Exact(v) + " (through the library: Gas::At) gives x " + Exact(x.value),
                    index);
      }
    }
  }
  found.Report(std::to_string(index) + " gases and inputs");
}

}  // namespace
}  // namespace humidgas::internal::referee
