// The physics of every step, over random inlets of every carrier/vapour pair
// (dry, saturated, below 0 °C among them): its balances, and the signs and
// bounds a step must keep whatever its balance says.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "humidgas/process/liquids.h"
#include "humidgas/process/steps.h"
#include "humidgas/referee/meaning.h"
#include "humidgas/testing/referee.h"

namespace humidgas::internal::referee {
namespace {

// A random inlet of `gas`: below its boiling point at p, dry, saturated or
// between, with a flow.
std::optional<Stream> RandomInlet(Draw& draw, const Gas& gas, double p) {
  const Window w = WindowOf(gas);
  const double top = CurveReaches(gas, p, 0.9, w);
  if (!(top > w.lo)) return std::nullopt;
  const double t = draw.Chance(0.2) ? draw(std::max(w.lo, -40.0), std::min(0.0, top)) : draw(w.lo, top);
  const double u = draw(0, 1);
  const double rh = u < 0.05 ? 0 : u < 0.15 ? 100 : draw(0, 100);
  const State state = gas.At(t, Input::kRh, rh, p);
  if (!state[Quantity::kAbsoluteHumidity].ok() || !state[Quantity::kEnthalpy].ok())
    return std::nullopt;
  try {
    return Stream(gas, state, Flow{std::pow(10.0, draw(0, 4)), FlowUnit::kDryMassKgPerH});
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

std::string Describe(const Stream& s) {
  return "-t " + Exact(s.t()) + " -p " + Exact(s.p()) + " --rh " +
         Exact(s.state()[Quantity::kRelativeHumidity].value) + " (x " + Exact(s.x()) + " g/kg)";
}

// h of the gas at t and x g/kg, as its state gives it.
std::optional<double> H(const Gas& gas, double t, double x, double p) {
  const Value h = gas.At(t, Input::kX, x, p)[Quantity::kEnthalpy];
  if (!h.ok()) return std::nullopt;
  return h.value;
}

// A note the steps had none of before: one that says why a bound is not kept.
bool HasANoteBeyondTheFirst(const StepResult& r) {
  return std::any_of(r.notes.begin(), r.notes.end(), [](ProcessNote n) {
    return static_cast<int>(n) > static_cast<int>(ProcessNote::kCondensateAtApparatusDewPoint);
  });
}

bool Has(const StepResult& r, ProcessNote n) {
  return std::find(r.notes.begin(), r.notes.end(), n) != r.notes.end();
}

// Compression work, where the step reports it: J per kg of dry carrier.
template <class R, class = void>
struct HasWork : std::false_type {};
template <class R>
struct HasWork<R, std::void_t<decltype(std::declval<const R&>().work_J_per_kg)>>
    : std::true_type {};
template <class R>
std::optional<double> WorkOf(const R& r) {
  if constexpr (HasWork<R>::value) {
    const auto& w = r.work_J_per_kg;
    if constexpr (std::is_arithmetic_v<std::decay_t<decltype(w)>>) return w;
    else if (w) return *w;
  }
  return std::nullopt;
}

struct Kind {
  const char* name;
  int inlets;
  // Runs the step on `in`, writing the command that shows it to `what`;
  // nullopt when refused (the refusal's text in `refusal`).
  std::function<StepResult(Draw&, const Gas&, const std::vector<Stream>&, std::string&)> run;
};

const Kind kKinds[] = {
    {"heat", 1,
     [](Draw& d, const Gas& gas, const std::vector<Stream>& in, std::string& what) {
       const double t = d(in[0].t(), WindowOf(gas).hi);
       what = "heat --to " + Exact(t);
       return Heat(in[0], t);
     }},
    {"cool", 1,
     [](Draw& d, const Gas& gas, const std::vector<Stream>& in, std::string& what) {
       const double t = d(WindowOf(gas).lo, in[0].t());
       what = "cool --to " + Exact(t);
       return Cool(in[0], t);
     }},
    {"coil", 1,
     [](Draw& d, const Gas& gas, const std::vector<Stream>& in, std::string& what) {
       // A leaving state between the inlet and a point of saturation below it.
       const double lo = WindowOf(gas).lo;
       const double adp = d(lo, in[0].t());
       const double b = d(0.02, 0.98);
       const double t = adp + b * (in[0].t() - adp);
       const double p = in[0].p();
       const Value xs = gas.At(adp, Input::kRh, 100, p)[Quantity::kAbsoluteHumidity];
       const double x = (xs.ok() ? std::min(xs.value, in[0].x()) : 0) * (1 - b) + b * in[0].x();
       const double rh = std::min(100.0, gas.legacy().ClUmRel(t, x, p));
       what = "cool --to " + Exact(t) + " --to-rh " + Exact(rh);
       return CoolToState(in[0], t, rh);
     }},
    {"cool to a target", 1,
     [](Draw& d, const Gas&, const std::vector<Stream>& in, std::string& what) {
       const double r = d(0, 99.9);
       what = "cool --recovery " + Exact(r);
       return CoolTo(in[0], CoolTarget::kRecoveryPercent, r);
     }},
    {"mix", 3,
     [](Draw&, const Gas&, const std::vector<Stream>& in, std::string& what) {
       what = "mix";
       return Mix(in);
     }},
    {"saturate to t", 1,
     [](Draw& d, const Gas& gas, const std::vector<Stream>& in, std::string& what) {
       // Anywhere below the inlet: below the adiabatic saturation temperature
       // the step must refuse, not take up a negative amount.
       const double t = d(std::max(WindowOf(gas).lo, in[0].t() - 60), in[0].t());
       what = "saturate --to " + Exact(t);
       return SaturateToTemperature(in[0], t);
     }},
    {"saturate to rh", 1,
     [](Draw& d, const Gas&, const std::vector<Stream>& in, std::string& what) {
       const double rh = d(in[0].state()[Quantity::kRelativeHumidity].value, 100);
       what = "saturate --to-rh " + Exact(rh);
       return SaturateToRelativeHumidity(in[0], rh);
     }},
    {"compress", 1,
     [](Draw& d, const Gas&, const std::vector<Stream>& in, std::string& what) {
       const double p = d.Chance(0.8) ? d(in[0].p(), 10) : d(0.3, in[0].p());
       what = "compress --to-p " + Exact(p);
       return Compress(in[0], p);
     }},
    {"humidify with steam", 1,
     [](Draw& d, const Gas&, const std::vector<Stream>& in, std::string& what) {
       const double p = d.Chance(0.1) ? d(200, 300) : d(0.5, 50);
       const std::optional<double> t =
           d.Chance(0.5) ? std::nullopt : std::optional<double>(d(150, 400));
       const double rh = d(in[0].state()[Quantity::kRelativeHumidity].value, 100);
       what = "humidify --steam " + Exact(p) + (t ? "," + Exact(*t) : std::string()) +
              " --to-rh " + Exact(rh);
       return HumidifyToRelativeHumidity(in[0], Supply::Vapour(p, t), rh);
     }},
    {"humidify with water", 1,
     [](Draw& d, const Gas&, const std::vector<Stream>& in, std::string& what) {
       // Below 0 °C too, where a solvent's liquid may have frozen.
       const double t = d.Chance(0.2) ? d(-140, 0) : d(-10, 160);
       const double rh = d(in[0].state()[Quantity::kRelativeHumidity].value, 100);
       what = "humidify --water " + Exact(t) + " --to-rh " + Exact(rh);
       return HumidifyToRelativeHumidity(in[0], Supply::Liquid(t), rh);
     }},
};
constexpr std::size_t kKindCountOfSteps = sizeof kKinds / sizeof kKinds[0];

// Relative closeness to a scale.
bool Close(double a, double b, double scale) {
  return std::fabs(a - b) <= 1e-7 * std::max({std::fabs(a), std::fabs(b), scale});
}

void CheckStep(const Kind& kind, const std::vector<Stream>& in, const StepResult& r,
               Findings& found, const std::string& where, std::uint64_t i) {
  const Gas& gas = in[0].gas();
  const std::string k = std::string(kind.name) + ": ";
  const double scale = std::max({1.0, r.vapour_in_g_per_kg, r.vapour_out_g_per_kg});
  const double neg = -1e-12 * scale;
  if (r.vapour_out_g_per_kg < neg) found.Add(k + "negative vapour out", where, i);
  if (r.condensate_g_per_kg < neg) found.Add(k + "negative condensate", where, i);
  if (r.evaporated_g_per_kg < neg) found.Add(k + "negative evaporation", where, i);
  if (!Close(r.vapour_in_g_per_kg + r.evaporated_g_per_kg,
             r.vapour_out_g_per_kg + r.condensate_g_per_kg, 1e-3))
    found.Add(k + "vapour does not balance", where, i);
  if (r.recovery_percent && !(*r.recovery_percent >= -1e-9 && *r.recovery_percent <= 100 + 1e-9))
    found.Add(k + "recovery outside 0..100 %", where, i);
  const Value& h_state = r.outlet.state()[Quantity::kEnthalpy];
  if (h_state.ok() && !Close(h_state.value, r.outlet_enthalpy_J_per_kg, 1e3))
    found.Add(k + "outlet enthalpy off its own state's", where + ": " +
                  Exact(r.outlet_enthalpy_J_per_kg) + " for " + Exact(h_state.value), i);
  const double duty_scale = std::max({1e3, std::fabs(r.inlet_enthalpy_J_per_kg),
                                      std::fabs(r.outlet_enthalpy_J_per_kg)});
  const bool explained = HasANoteBeyondTheFirst(r);
  const bool condenses = r.condensate_g_per_kg > 0;
  switch (r.step) {
    case Step::kHeat:
      if (r.duty_J_per_kg < -1e-9 * duty_scale) found.Add(k + "negative duty", where, i);
      break;
    case Step::kCool: {
      if (r.duty_J_per_kg > 1e-9 * duty_scale && !explained)
        found.Add(k + "positive duty without a note", where, i);
      // The split as the ASHRAE Handbook defines it, heat added to the gas.
      const Stream& s = in[0];
      const std::optional<double> h_in_xout = H(gas, s.t(), r.vapour_out_g_per_kg, s.p());
      const std::optional<double> h_out = H(gas, r.outlet.t(), r.vapour_out_g_per_kg, s.p());
      const std::optional<double> h_in = H(gas, s.t(), s.x(), s.p());
      if (h_in_xout && h_out && h_in) {
        const double sensible = *h_out - *h_in_xout, latent = *h_in_xout - *h_in;
        if (!Close(sensible, r.sensible_duty_J_per_kg, 1e-6 * duty_scale) ||
            !Close(latent, r.latent_duty_J_per_kg, 1e-6 * duty_scale))
          found.Add(k + "sensible/latent split not h(t_out,x_out)-h(t_in,x_out), h(t_in,x_out)-h(t_in,x_in)",
                    where + ": sensible " + Exact(r.sensible_duty_J_per_kg) + " latent " +
                        Exact(r.latent_duty_J_per_kg) + " for " + Exact(sensible) + ", " +
                        Exact(latent),
                    i);
      }
      if (r.sensible_duty_J_per_kg > 1e-9 * duty_scale && !explained)
        found.Add(k + "sensible part above 0", where + ": " + Exact(r.sensible_duty_J_per_kg), i);
      if (condenses) {
        if (!r.sensible_heat_ratio && r.duty_status == Status::kOk)
          found.Add(k + "condensing without a sensible heat ratio", where, i);
        else if (!(*r.sensible_heat_ratio >= -1e-9 && *r.sensible_heat_ratio <= 1 + 1e-9) &&
                 !explained)
          found.Add(k + "SHR outside 0..1 while condensing",
                    where + ": SHR " + Exact(*r.sensible_heat_ratio), i);
      }
      break;
    }
    case Step::kMix: {
      if (std::fabs(r.duty_J_per_kg) > 1e-9 * duty_scale) found.Add(k + "a duty", where, i);
      double lo = in[0].t(), hi = in[0].t();
      for (const Stream& s : in) lo = std::min(lo, s.t()), hi = std::max(hi, s.t());
      const double slack = 1e-9 * (std::fabs(hi) + 273.15);
      if (!Has(r, ProcessNote::kFogForms) && !(r.outlet.t() >= lo - slack && r.outlet.t() <= hi + slack))
        found.Add(k + "outlet outside its inlets' temperatures without fog",
                  where + ": " + Exact(r.outlet.t()), i);
      break;
    }
    case Step::kSaturate:
      if (std::fabs(r.duty_J_per_kg) > 1e-9 * duty_scale)
        found.Add(k + "an adiabatic step with a duty", where + ": " + Exact(r.duty_J_per_kg), i);
      if (r.outlet.t() > in[0].t() + 1e-9) found.Add(k + "outlet warmer than the inlet", where, i);
      break;
    case Step::kCompress: {
      // No less than the isothermal work of an ideal gas: of the dry carrier
      // alone for a compression (condensing vapour only lowers the volume
      // to be compressed), of carrier and all its vapour for an expansion
      // (the most an expansion gives). Air at its true 28.966 kg/kmol.
      const double m_carrier = std::string(gas.carrier().name) == "air"
                                   ? 28.966
                                   : gas.carrier().make()->PesoMolecolare();
      const double m_vapour = gas[VapourQuantity::kMolecularWeight].value;
      const double ratio = r.outlet.p() / in[0].p();
      const double r_gas = 8314.462618 / m_carrier +
                           (ratio < 1 ? in[0].x() / 1000 * 8314.462618 / m_vapour : 0);
      const double least = r_gas * (in[0].t() + 273.15) * std::log(ratio);
      if (const std::optional<double> w = WorkOf(r)) {
        if (*w < least - 1e-9 * std::fabs(least))
          found.Add(k + "work below the isothermal minimum",
                    where + ": " + Exact(*w) + " J/kg for at least " + Exact(least), i);
      }
      break;
    }
    case Step::kHumidify: {
      if (r.outlet.x() < in[0].x() - 1e-12 * scale) found.Add(k + "vapour taken away", where, i);
      if (!r.supply) break;
      // The supply is the vapour's own vapour, below its critical point, or
      // its own liquid, between its melting point and its boiling point at
      // the gas's pressure (where its vapour pressure reaches the gas's).
      // Superheated steam above 373.946 °C is IAPWS-IF97's region 2; a
      // solvent's vapour term is an ideal gas's, meaningless there.
      const PhaseLimits& limits = PhaseLimitsOf(gas.vapour());
      const std::string name = gas.vapour().name;
      const bool water = gas.vapour().carriers_own_vapour || name == "steam";
      if (r.supply->kind == Supply::Kind::kVapour) {
        if (r.supply->p_bar > limits.critical_pressure_bar)
          found.Add(k + "vapour above its critical pressure accepted",
                    where + " (" + name + " at " + Exact(r.supply->p_bar) + " bar)", i);
        if (!water && r.supply_t_C > limits.critical_temperature_C + 1e-9)
          found.Add(k + "vapour above its critical temperature accepted",
                    where + " (" + name + " at " + Exact(r.supply_t_C) + " °C)", i);
        break;
      }
      if (!r.supply->t_C || explained) break;
      const double t = *r.supply->t_C;
      const Window w = WindowOf(gas);
      const bool boils = water ? t > 100 && in[0].p() <= kStandardPressure
                               : t <= w.hi && t > CurveReaches(gas, in[0].p(), 1, w) + 1e-9;
      if (t < limits.melting_point_C || t > limits.critical_temperature_C || boils)
        found.Add(k + "liquid supply outside its liquid range accepted without a note",
                  where + " (" + name + " at " + Exact(t) + " °C)", i);
      break;
    }
  }
  CheckMeaning(gas, r.outlet.state(), found, k + "outlet of " + where, i);
}

TEST(RefereeSteps, EveryStepKeepsItsBalancesSignsAndBounds) {
  const std::vector<Gas>& gases = EveryGas();
  const Sample run = SampleOf(120 * gases.size() * kKindCountOfSteps);
  Findings found;
  std::size_t ran = 0, refused = 0;
  bool work_reported = HasWork<StepResult>::value;
  for (std::uint64_t i = run.first; i < run.first + run.cases; ++i) {
    std::mt19937_64 rng = CaseRng(run.seed, i);
    Draw draw{rng};
    const Gas& gas = gases[i % gases.size()];
    const Kind& kind = kKinds[(i / gases.size()) % kKindCountOfSteps];
    const double p = draw.Chance(0.5) ? kStandardPressure : draw(0.5, 5);
    std::vector<Stream> in;
    const int n = kind.inlets == 1 ? 1 : 2 + static_cast<int>(draw.Index(kind.inlets - 1));
    for (int k = 0; k < 20 * n && static_cast<int>(in.size()) < n; ++k)
      if (std::optional<Stream> s = RandomInlet(draw, gas, p)) in.push_back(*s);
    if (static_cast<int>(in.size()) < n) continue;
    std::string what;
    std::optional<StepResult> r;
    try {
      r.emplace(kind.run(draw, gas, in, what));
    } catch (const std::invalid_argument&) {
      ++refused;
      continue;
    }
    ++ran;
    std::string where = "humidgas " + what + " " + GasOptions(gas);
    for (const Stream& s : in)
      where += in.size() > 1 ? " --stream " + Describe(s) : " " + Describe(s);
    where += "\n      " + Reproduce(run, i);
    CheckStep(kind, in, *r, found, where, i);
  }
  if (std::getenv("HUMIDGAS_REFEREE_CASES") || !work_reported)
    std::printf("steps: seed %llu, %zu ran, %zu refused%s\n",
                static_cast<unsigned long long>(run.seed), ran, refused,
                work_reported ? "" : "; no compression work reported: its bound is skipped");
  found.Report(std::to_string(ran) + " steps, seed " + std::to_string(run.seed));
}

}  // namespace
}  // namespace humidgas::internal::referee
