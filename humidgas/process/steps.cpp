#include "humidgas/process/steps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "humidgas/api/internal/root.h"
#include "humidgas/process/liquids.h"

namespace humidgas {
namespace {

// Absolute zero, °C: no temperature at or below it is a state.
constexpr double kAbsoluteZeroC = -273.15;
// The lower end of an adiabatic saturation's search, as of the classes' own
// temperature searches (CGas::ClTEnt's).
constexpr double kSearchFloorC = -60;

std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

void CheckTemperature(const char* step, double t) {
  if (!std::isfinite(t) || t <= kAbsoluteZeroC) {
    throw std::invalid_argument(std::string(step) + ": the outlet temperature must be a finite "
                                "number above -273.15 °C, got " + Num(t));
  }
}

// g/kg, kg of vapour per kg of dry carrier in the enthalpy formula.
double Enthalpy(CGas& g, double t, double x, double p) { return g.ClEntalpia1(t, x / 1000, p); }

// The saturation humidity at (t, p), g/kg; none where the vapour's saturation
// pressure reaches the total pressure (above its boiling point nothing
// condenses, whatever the amount).
std::optional<double> SaturationHumidity(CGas& g, double t, double p) {
  const double ps = g.ClPresSat(t);
  if (!(ps < 100 * p)) return std::nullopt;
  return g.ClUmAss(t, 100, p);
}

// The outlet stream at `c`, carrying the inlet's dry mass flow if any.
Stream Outlet(const char* step, const Gas& gas, const Conditions& c,
              const std::optional<double>& dry_mass_kg_per_h) {
  const State state = gas.At(c);
  const Value& x = state[Quantity::kAbsoluteHumidity];
  if (!x.ok()) {
    throw std::invalid_argument(std::string(step) + ": the gas has no state at the outlet, " +
                                Num(c.t) + " °C and " + Num(c.p) + " bar (" +
                                ReasonText(x.status) +
                                "); accepted: an outlet at which the gas has a state");
  }
  if (!dry_mass_kg_per_h) return Stream(gas, state);
  return Stream(gas, state, Flow{*dry_mass_kg_per_h, FlowUnit::kDryMassKgPerH});
}

std::optional<double> DryMass(const Stream& s) {
  if (!s.has_flow()) return std::nullopt;
  return s.flows()->dry_mass_kg_per_h;
}

StepResult Begin(Step step, std::vector<Stream> inlets, Stream outlet) {
  StepResult r{step, std::move(inlets), std::move(outlet)};
  return r;
}

// Duties and hourly amounts from the per-kg balance already in `r`.
void Close(StepResult& r, const std::optional<double>& dry_mass_kg_per_h) {
  CGas& g = r.outlet.gas().legacy();
  const double t = r.outlet.t();
  const double p = r.outlet.p();
  r.liquid_specific_heat_J_per_kg_K = LiquidHeatOf(r.outlet.gas().vapour()).specific_heat_J_per_kg_K;
  // The enthalpy formula is linear in the humidity: its slope is the vapour term.
  r.vapour_term_J_per_kg = g.ClEntalpia1(t, 1, p) - g.ClEntalpia1(t, 0, p);
  const double liquid = (r.condensate_g_per_kg - r.evaporated_g_per_kg) / 1000;  // kg/kg
  // A mix is adiabatic: its outlet, fog included, holds the mixed enthalpy
  // (to rounding, which would otherwise show as a duty of 1e-12 J/kg).
  r.duty_J_per_kg = r.step == Step::kMix ? 0
                                         : r.outlet_enthalpy_J_per_kg - r.inlet_enthalpy_J_per_kg +
                                               liquid * r.liquid_specific_heat_J_per_kg_K * t;
  r.latent_duty_J_per_kg = 0 - liquid * r.vapour_term_J_per_kg;  // +0, not -0, without liquid
  r.sensible_duty_J_per_kg = r.duty_J_per_kg - r.latent_duty_J_per_kg;
  // Far outside the correlations (an outlet at 1e300 °C) the enthalpies
  // overflow: no balance to report.
  if (!std::isfinite(r.outlet_enthalpy_J_per_kg) || !std::isfinite(r.duty_J_per_kg) ||
      !std::isfinite(r.latent_duty_J_per_kg)) {
    throw std::invalid_argument(std::string(StepName(r.step)) + ": the outlet at " + Num(t) +
                                " °C and " + Num(p) + " bar has no finite enthalpy, so no "
                                "balance; give an outlet within the range of the correlations");
  }
  if (!dry_mass_kg_per_h) return;
  const double m = *dry_mass_kg_per_h;
  r.dry_mass_kg_per_h = m;
  r.vapour_in_kg_per_h = m * r.vapour_in_g_per_kg / 1000;
  r.vapour_out_kg_per_h = m * r.vapour_out_g_per_kg / 1000;
  r.condensate_kg_per_h = m * r.condensate_g_per_kg / 1000;
  r.evaporated_kg_per_h = m * r.evaporated_g_per_kg / 1000;
  r.duty_kW = m * r.duty_J_per_kg / 3.6e6;
  r.latent_duty_kW = m * r.latent_duty_J_per_kg / 3.6e6;
  r.sensible_duty_kW = m * r.sensible_duty_J_per_kg / 3.6e6;
  const double per_kg[] = {r.vapour_in_g_per_kg,  r.vapour_out_g_per_kg, r.condensate_g_per_kg,
                           r.evaporated_g_per_kg, r.duty_J_per_kg,       r.latent_duty_J_per_kg,
                           r.sensible_duty_J_per_kg};
  const std::optional<double>* hourly[] = {&r.vapour_in_kg_per_h,  &r.vapour_out_kg_per_h,
                                           &r.condensate_kg_per_h, &r.evaporated_kg_per_h,
                                           &r.duty_kW,             &r.latent_duty_kW,
                                           &r.sensible_duty_kW};
  if (std::all_of(std::begin(hourly), std::end(hourly),
                  [](const std::optional<double>* v) { return std::isfinite(**v); }))
    return;
  // Each hourly figure is the flow times its per-kg figure, then divided.
  double largest = 0;
  for (double q : per_kg) largest = std::max(largest, std::fabs(q));
  throw std::invalid_argument(
      std::string(StepName(r.step)) + ": a flow of " + Num(m) + " kg/h of dry carrier makes the "
      "hourly amounts or duties overflow; accepted: a flow at which they are finite numbers, "
      "here up to about " + Num(std::numeric_limits<double>::max() / largest) + " kg/h");
}

// The conditions of an outlet holding `x` g/kg at (t, p): saturated when the
// vapour exceeds saturation, so the state's humidity is the saturation value
// itself. Returns the vapour kept in the gas.
double Condense(CGas& g, double t, double p, double x, Conditions& c, bool& above_boiling) {
  const std::optional<double> sat = SaturationHumidity(g, t, p);
  above_boiling = !sat;
  if (sat && x > *sat) {
    c = Conditions{t, p, Input::kRh, 100};
    return *sat;
  }
  c = Conditions{t, p, Input::kX, x};
  return x;
}

void SetRecovery(StepResult& r) {
  if (r.vapour_in_g_per_kg > 0) r.recovery_percent = 100 * r.condensate_g_per_kg / r.vapour_in_g_per_kg;
}

// The upper end of a search at `rh` % below `t_max`: t_max itself, or lower
// where the gas at rh would hold its vapour at the total pressure (no state
// there, and the classes' humidity formulas turn infinite or negative).
double HighestStateAt(CGas& g, double rh, double t_max, double p) {
  if (g.ClPresSat(t_max) * rh / 100 < 100 * p) return t_max;
  double lo = kSearchFloorC;
  double hi = t_max;
  for (int i = 0; i < 200 && hi - lo > 1e-9; ++i) {
    const double mid = (lo + hi) / 2;
    if (g.ClPresSat(mid) * rh / 100 < 100 * p) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// Whether a search's root meets the target enthalpy `h`: where a curve of the
// classes jumps across it (isopropanol's saturation pressure, 2 % at 80 °C)
// the search closes on the jump, a percent off; on a continuous curve the
// root's width leaves far less than this.
bool Meets(double residual, double h) {
  return std::fabs(residual) <= 1e-9 * std::max(1.0, std::fabs(h));
}

// Why a search's root does not meet its target.
std::string PassesText(double t) {
  return " passes it at " + Num(t) + " °C without meeting it, as where the vapour's saturation "
         "curve jumps";
}

struct Root {
  double t;
  bool meets;  // false on a jump of the curve
};

// The temperature from kSearchFloorC up to `t_max` at which the gas at `rh` %
// has the enthalpy `h`, the class's own (ClEntalpia) as the outlet state
// shows it; none when it lies outside.
std::optional<Root> AdiabaticTemperature(CGas& g, double h, double rh, double t_max, double p) {
  const auto excess = [&](double t) { return g.ClEntalpia(t, rh, p) - h; };
  const std::optional<double> t =
      internal::FindRoot(excess, kSearchFloorC, HighestStateAt(g, rh, t_max, p));
  if (!t) return std::nullopt;
  return Root{*t, Meets(excess(*t), h)};
}

// The outlet of an adiabatic saturation at `outlet`, holding the inlet's
// enthalpy `h` and `x` g/kg of vapour.
StepResult Saturated(const Stream& in, const Conditions& outlet, double h, double x) {
  StepResult r =
      Begin(Step::kSaturate, {in}, Outlet("saturate", in.gas(), outlet, DryMass(in)));
  r.inlet_enthalpy_J_per_kg = h;
  r.outlet_enthalpy_J_per_kg = h;
  r.vapour_in_g_per_kg = in.x();
  r.vapour_out_g_per_kg = x;
  r.evaporated_g_per_kg = x - in.x();
  Close(r, DryMass(in));
  return r;
}

StepResult HeatOrCool(Step step, const Stream& in, double t) {
  const char* name = StepName(step);
  CheckTemperature(name, t);
  if (step == Step::kHeat && t < in.t()) {
    throw std::invalid_argument("heat: the target " + Num(t) + " °C is below the inlet's " +
                                Num(in.t()) + " °C; heat accepts a target from the inlet "
                                "temperature up; use cool to lower it");
  }
  if (step == Step::kCool && t > in.t()) {
    throw std::invalid_argument("cool: the target " + Num(t) + " °C is above the inlet's " +
                                Num(in.t()) + " °C; cool accepts a target from the inlet "
                                "temperature down; use heat to raise it");
  }
  CGas& g = in.gas().legacy();
  const double p = in.p();
  Conditions c;
  bool above_boiling = false;
  const double x_out = Condense(g, t, p, in.x(), c, above_boiling);
  StepResult r = Begin(step, {in}, Outlet(name, in.gas(), c, DryMass(in)));
  r.inlet_enthalpy_J_per_kg = Enthalpy(g, in.t(), in.x(), p);
  r.outlet_enthalpy_J_per_kg = Enthalpy(g, t, x_out, p);
  r.vapour_in_g_per_kg = in.x();
  r.vapour_out_g_per_kg = x_out;
  r.condensate_g_per_kg = in.x() - x_out;
  if (step == Step::kCool) {
    SetRecovery(r);
    if (above_boiling) r.notes.push_back(ProcessNote::kAboveBoilingPoint);
  }
  Close(r, DryMass(in));
  return r;
}

}  // namespace

const char* StepName(Step step) {
  switch (step) {
    case Step::kHeat: return "heat";
    case Step::kCool: return "cool";
    case Step::kMix: return "mix";
    case Step::kSaturate: return "saturate";
    case Step::kCompress: return "compress";
  }
  return "";
}

const char* ProcessNoteText(ProcessNote note) {
  switch (note) {
    case ProcessNote::kFogForms:
      return "the mixture is supersaturated: the excess vapour forms fog (counted as "
             "condensate), and the outlet is saturated at the temperature where the gas and its "
             "fog hold the mixed enthalpy";
    case ProcessNote::kAboveBoilingPoint:
      return "the outlet lies above the vapour's boiling point at this pressure, where no "
             "vapour can condense";
  }
  return "";
}

const char* ProcessNoteKey(ProcessNote note) {
  switch (note) {
    case ProcessNote::kFogForms: return "fog_forms";
    case ProcessNote::kAboveBoilingPoint: return "above_boiling_point";
  }
  return "";
}

const char* ProcessNoteAccuracy(ProcessNote note) {
  switch (note) {
    case ProcessNote::kFogForms:
      return "not measured: it follows from the balance and the vapour's curve";
    case ProcessNote::kAboveBoilingPoint:
      return "not measured: it follows from the vapour's curve at the total pressure";
  }
  return "";
}

StepResult Heat(const Stream& inlet, double t) { return HeatOrCool(Step::kHeat, inlet, t); }

StepResult Cool(const Stream& inlet, double t) { return HeatOrCool(Step::kCool, inlet, t); }

StepResult Mix(const std::vector<Stream>& inlets) {
  if (inlets.size() < 2) {
    throw std::invalid_argument("mix: accepts two or more streams, got " +
                                std::to_string(inlets.size()));
  }
  const Stream& first = inlets.front();
  for (std::size_t i = 0; i < inlets.size(); ++i) {
    const Stream& s = inlets[i];
    const std::string which = "mix: stream " + std::to_string(i + 1);
    if (std::strcmp(s.gas().carrier().name, first.gas().carrier().name) != 0 ||
        std::strcmp(s.gas().vapour().name, first.gas().vapour().name) != 0) {
      throw std::invalid_argument(which + " is " + s.gas().vapour().name + " in " +
                                  s.gas().carrier().name + ", stream 1 " +
                                  first.gas().vapour().name + " in " + first.gas().carrier().name +
                                  "; mix accepts streams of one gas");
    }
    if (s.p() != first.p()) {
      throw std::invalid_argument(which + " is at " + Num(s.p()) + " bar, stream 1 at " +
                                  Num(first.p()) + " bar; mix accepts streams at one pressure");
    }
    if (!s.has_flow()) {
      throw std::invalid_argument(which + " has no flow; mix accepts streams each with a flow "
                                  "above 0 (kg/h, m³/h or Nm³/h)");
    }
    if (!(s.flows()->dry_mass_kg_per_h > 0)) {
      throw std::invalid_argument(which + " has a flow of " + Num(s.flows()->dry_mass_kg_per_h) +
                                  " kg/h; mix accepts streams each with a flow above 0");
    }
  }
  const Gas& gas = first.gas();
  CGas& g = gas.legacy();
  const double p = first.p();

  double m = 0;
  for (const Stream& s : inlets) m += s.flows()->dry_mass_kg_per_h;
  if (!std::isfinite(m)) {
    throw std::invalid_argument("mix: the streams' flows add up to more than the largest number "
                                "(" + Num(std::numeric_limits<double>::max()) + " kg/h); mix "
                                "accepts streams whose flows add up to a finite number");
  }
  // The mixed humidity and enthalpy, flow-weighted (weights, not flows times
  // amounts, so that no product overflows), and the inlets' temperatures.
  double x = 0, h = 0;
  double t_lo = first.t(), t_hi = first.t();
  for (const Stream& s : inlets) {
    const double w = s.flows()->dry_mass_kg_per_h / m;
    x += w * s.x();
    h += w * Enthalpy(g, s.t(), s.x(), p);
    t_lo = std::min(t_lo, s.t());
    t_hi = std::max(t_hi, s.t());
  }
  if (!std::isfinite(h)) {
    throw std::invalid_argument("mix: the streams' enthalpies are not finite numbers; mix "
                                "accepts streams within the range of the correlations");
  }
  // How far the outlet at t lies above the mixed enthalpy: the gas holding
  // the mixed humidity, or where it cannot hold that much, saturated and the
  // rest fog, its liquid's enthalpy counted as the duty counts it.
  const auto gas_excess = [&](double t) { return Enthalpy(g, t, x, p) - h; };
  const double c_liquid = LiquidHeatOf(gas.vapour()).specific_heat_J_per_kg_K;
  const auto excess = [&](double t) {
    const std::optional<double> sat = SaturationHumidity(g, t, p);
    if (sat && x > *sat) return Enthalpy(g, t, *sat, p) + (x - *sat) / 1000 * c_liquid * t - h;
    return gas_excess(t);
  };
  // The gas's excess rises with t and, the enthalpy being linear in the
  // humidity, is at most 0 at the coldest inlet's temperature and at least 0
  // at the hottest's. Only rounding leaves both ends on one side (streams at
  // one temperature): the nearer end is then the outlet.
  const auto crossing = [](const auto& f, double lo, double hi) {
    const std::optional<double> root = internal::FindRoot(f, lo, hi);
    if (root) return *root;
    return std::fabs(f(lo)) <= std::fabs(f(hi)) ? lo : hi;
  };
  double t = crossing(gas_excess, t_lo, t_hi);
  if (const std::optional<double> sat = SaturationHumidity(g, t, p); sat && x > *sat) {
    // Fog. Condensing gives the gas the vapour term less the liquid's
    // enthalpy, which warms it: the outlet lies above, up to where the gas
    // holds the mixed humidity, no further than the hottest inlet. Decalin's
    // latent heat of 80 J/kg in the data makes it cool the gas instead.
    t = excess(t) < 0 ? crossing(excess, t, t_hi) : crossing(excess, t_lo, t);
  }
  if (!Meets(excess(t), h)) {
    throw std::invalid_argument("mix: no outlet holds the mixed enthalpy: the class's enthalpy "
                                "of the saturated gas and its fog" + PassesText(t) + "; mix "
                                "accepts streams whose mixture settles off that temperature");
  }

  Conditions c;
  bool above_boiling = false;
  const double x_out = Condense(g, t, p, x, c, above_boiling);
  StepResult r = Begin(Step::kMix, inlets, Outlet("mix", gas, c, m));
  r.inlet_enthalpy_J_per_kg = h;
  r.outlet_enthalpy_J_per_kg = Enthalpy(g, t, x_out, p);
  r.vapour_in_g_per_kg = x;
  r.vapour_out_g_per_kg = x_out;
  r.condensate_g_per_kg = x - x_out;
  if (r.condensate_g_per_kg > 0) r.notes.push_back(ProcessNote::kFogForms);
  Close(r, m);
  return r;
}

StepResult SaturateToTemperature(const Stream& in, double t) {
  CheckTemperature("saturate", t);
  if (t > in.t()) {
    throw std::invalid_argument("saturate: the target " + Num(t) + " °C is above the inlet's " +
                                Num(in.t()) + " °C; the gas cools as it takes up vapour, so "
                                "saturate accepts a target from the inlet temperature down to "
                                "the adiabatic saturation temperature");
  }
  CGas& g = in.gas().legacy();
  const double p = in.p();
  const double h = Enthalpy(g, in.t(), in.x(), p);
  double x = in.x();
  if (t != in.t()) {
    // Invert the enthalpy formula, linear in the humidity, at t.
    const double h0 = g.ClEntalpia1(t, 0, p);
    x = 1000 * (h - h0) / (g.ClEntalpia1(t, 1, p) - h0);
  }
  const std::optional<double> sat = SaturationHumidity(g, t, p);
  if (!std::isfinite(x) || (sat && x > *sat)) {
    const std::optional<Root> t_sat = AdiabaticTemperature(g, h, 100, in.t(), p);
    throw std::invalid_argument(
        "saturate: at " + Num(t) + " °C the inlet's enthalpy would need more vapour than "
        "saturation; saturate accepts a target from the inlet's " + Num(in.t()) + " °C down to "
        "the adiabatic saturation temperature, " +
        (t_sat ? "about " + Num(t_sat->t) + " °C" : "here below " + Num(kSearchFloorC) + " °C"));
  }
  return Saturated(in, Conditions{t, p, Input::kX, x}, h, x);
}

StepResult SaturateToRelativeHumidity(const Stream& in, double rh) {
  CGas& g = in.gas().legacy();
  const double p = in.p();
  const double rh_in = g.ClUmRel(in.t(), in.x(), p);
  // An rh as printed may lie a rounding below the inlet's own.
  if (!std::isfinite(rh) || rh > 100 || rh < rh_in - 1e-6) {
    throw std::invalid_argument("saturate: the target relative humidity " + Num(rh) +
                                " % is out of range; saturate accepts from the inlet's " +
                                Num(rh_in) + " % up to 100 %");
  }
  const double h = Enthalpy(g, in.t(), in.x(), p);
  // Already there, or a rounding above: nothing evaporates.
  if (rh <= rh_in) return Saturated(in, in.state().conditions, h, in.x());
  const std::optional<Root> t = AdiabaticTemperature(g, h, rh, in.t(), p);
  const double x = t ? g.ClUmAss(t->t, rh, p) : 0;
  if (t && !t->meets) {
    throw std::invalid_argument("saturate: no outlet at " + Num(rh) + " % holds the inlet's "
                                "enthalpy: the class's enthalpy at " + Num(rh) + " %" +
                                PassesText(t->t) + "; saturate accepts a relative humidity whose "
                                "adiabatic temperature lies off that temperature");
  }
  if (!t || !std::isfinite(x) || x < 0) {
    throw std::invalid_argument("saturate: no temperature between " + Num(kSearchFloorC) +
                                " °C and the inlet's " + Num(in.t()) + " °C gives " + Num(rh) +
                                " % at the inlet's enthalpy; saturate accepts a relative "
                                "humidity whose adiabatic temperature lies in that range");
  }
  return Saturated(in, Conditions{t->t, p, Input::kRh, rh}, h, x);
}

StepResult Compress(const Stream& in, double p) {
  if (!std::isfinite(p) || !(p > 0)) {
    throw std::invalid_argument("compress: the outlet pressure must be a finite number above "
                                "0 bar, got " + Num(p));
  }
  CGas& g = in.gas().legacy();
  const double t = in.t();
  Conditions c;
  bool above_boiling = false;
  const double x_out = Condense(g, t, p, in.x(), c, above_boiling);
  StepResult r = Begin(Step::kCompress, {in}, Outlet("compress", in.gas(), c, DryMass(in)));
  r.inlet_enthalpy_J_per_kg = Enthalpy(g, t, in.x(), in.p());
  r.outlet_enthalpy_J_per_kg = Enthalpy(g, t, x_out, p);
  r.vapour_in_g_per_kg = in.x();
  r.vapour_out_g_per_kg = x_out;
  r.condensate_g_per_kg = in.x() - x_out;
  SetRecovery(r);
  if (above_boiling) r.notes.push_back(ProcessNote::kAboveBoilingPoint);
  Close(r, DryMass(in));
  return r;
}

}  // namespace humidgas
