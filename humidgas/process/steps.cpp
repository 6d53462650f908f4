#include "humidgas/process/steps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "humidgas/api/concentration.h"
#include "humidgas/api/internal/root.h"
#include "humidgas/api/ranges.h"
#include "humidgas/process/if97.h"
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
  r.liquid_temperature_C = r.outlet.t();
  return r;
}

// The vapour's latent heat in the data over its reference at `t` °C: the
// accuracy page's ratios at 25 °C and at the normal boiling point, linear in
// t between them and held beyond; none for the carriers' own water (its
// enthalpy formula is the Handbook's) and a vapour the page has no row for.
std::optional<double> LatentHeatRatioAt(const Gas& gas, double t) {
  if (gas.vapour().carriers_own_vapour) return std::nullopt;
  const std::optional<LatentHeatCheck> check = CheckedLatentHeat(gas.vapour());
  if (!check) return std::nullopt;
  const Value& boiling = gas[VapourQuantity::kBoilingPoint];
  if (!boiling.ok() || !(boiling.value > 25) || !std::isfinite(t)) return check->ratio_25C;
  const double f = std::clamp((t - 25) / (boiling.value - 25), 0.0, 1.0);
  return check->ratio_25C + f * (check->ratio_boiling - check->ratio_25C);
}

constexpr double kLatentHeatNoted = 0.10;    // outside 0.9..1.1: a note with its size
constexpr double kLatentHeatFarOff = 1.5;    // beyond a factor of 1.5: no duty

// Marks a step that changes the vapour's phase with how far its latent heat
// lies from its reference.
void CheckLatentHeat(StepResult& r) {
  if (r.condensate_g_per_kg == 0 && r.evaporated_g_per_kg == 0) return;
  const std::optional<double> ratio = LatentHeatRatioAt(r.outlet.gas(), r.liquid_temperature_C);
  if (!ratio || std::fabs(*ratio - 1) <= kLatentHeatNoted) return;
  r.latent_heat_ratio = ratio;
  r.notes.push_back(ProcessNote::kLatentHeatOff);
  if (*ratio > kLatentHeatFarOff || *ratio < 1 / kLatentHeatFarOff)
    r.duty_status = Status::kLatentHeatFarOff;
}

// Duties and hourly amounts from the per-kg balance already in `r` (and its
// work): the split's latent part taken at (t_ref, p_ref), the inlet's
// temperature and pressure unless the step says otherwise.
void Close(StepResult& r, const std::optional<double>& dry_mass_kg_per_h, double t_ref,
           double p_ref) {
  CGas& g = r.outlet.gas().legacy();
  const double t = r.outlet.t();
  const double p = r.outlet.p();
  r.liquid_specific_heat_J_per_kg_K = LiquidHeatOf(r.outlet.gas().vapour()).specific_heat_J_per_kg_K;
  // The enthalpy formula is linear in the humidity: its slope is the vapour term.
  r.vapour_term_J_per_kg = g.ClEntalpia1(t, 1, p) - g.ClEntalpia1(t, 0, p);
  const double liquid = (r.condensate_g_per_kg - r.evaporated_g_per_kg) / 1000;  // kg/kg
  // A humidifier's supply is its duty, not a liquid leaving.
  r.liquid_duty_J_per_kg = r.step == Step::kHumidify
                               ? 0
                               : liquid * r.liquid_specific_heat_J_per_kg_K * r.liquid_temperature_C;
  // A mix and a saturator are adiabatic: their outlets, fog or liquid
  // included, hold the enthalpy that entered (to rounding, which would
  // otherwise show as a duty of 1e-12 J/kg). A humidifier's duty is what its
  // supply brings, which its outlet holds.
  r.duty_J_per_kg = r.step == Step::kMix || r.step == Step::kSaturate ? 0
                    : r.step == Step::kHumidify ? 0 - liquid * r.supply_enthalpy_J_per_kg
                                                : r.outlet_enthalpy_J_per_kg -
                                                      r.inlet_enthalpy_J_per_kg +
                                                      r.liquid_duty_J_per_kg - r.work_J_per_kg;
  // +0, not -0, where the humidity stays.
  r.latent_duty_J_per_kg =
      r.vapour_out_g_per_kg == r.vapour_in_g_per_kg
          ? 0
          : Enthalpy(g, t_ref, r.vapour_out_g_per_kg, p_ref) -
                Enthalpy(g, t_ref, r.vapour_in_g_per_kg, p_ref);
  r.sensible_duty_J_per_kg = r.duty_J_per_kg - r.latent_duty_J_per_kg - r.liquid_duty_J_per_kg;
  // Far outside the correlations (an outlet at 1e300 °C) the enthalpies
  // overflow: no balance to report.
  if (!std::isfinite(r.outlet_enthalpy_J_per_kg) || !std::isfinite(r.duty_J_per_kg) ||
      !std::isfinite(r.latent_duty_J_per_kg) || !std::isfinite(r.sensible_duty_J_per_kg)) {
    throw std::invalid_argument(std::string(StepName(r.step)) + ": the outlet at " + Num(t) +
                                " °C and " + Num(p) + " bar has no finite enthalpy, so no "
                                "balance; give an outlet within the range of the correlations");
  }
  CheckLatentHeat(r);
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
  r.liquid_duty_kW = m * r.liquid_duty_J_per_kg / 3.6e6;
  r.work_kW = m * r.work_J_per_kg / 3.6e6;
  if (r.supply) r.supply_kg_per_h = r.evaporated_kg_per_h;
  const double per_kg[] = {r.vapour_in_g_per_kg,    r.vapour_out_g_per_kg, r.condensate_g_per_kg,
                           r.evaporated_g_per_kg,   r.duty_J_per_kg,       r.latent_duty_J_per_kg,
                           r.sensible_duty_J_per_kg, r.liquid_duty_J_per_kg, r.work_J_per_kg};
  const std::optional<double>* hourly[] = {
      &r.vapour_in_kg_per_h, &r.vapour_out_kg_per_h, &r.condensate_kg_per_h,
      &r.evaporated_kg_per_h, &r.duty_kW,           &r.latent_duty_kW,
      &r.sensible_duty_kW,   &r.liquid_duty_kW,     &r.work_kW};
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

void Close(StepResult& r, const std::optional<double>& dry_mass_kg_per_h) {
  const Stream& in = r.inlets.front();
  Close(r, dry_mass_kg_per_h, in.t(), in.p());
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
// has the enthalpy `h` of the inlet `in` plus that of the liquid taken up at
// `water_C` (the outlet's temperature when none), the class's own enthalpy
// (ClEntalpia) as the outlet state shows it; none when it lies outside.
std::optional<Root> AdiabaticTemperature(const Stream& in, double h, double rh, double t_max,
                                         std::optional<double> water_C) {
  CGas& g = in.gas().legacy();
  const double p = in.p();
  const double c_liquid = LiquidHeatOf(in.gas().vapour()).specific_heat_J_per_kg_K;
  const auto excess = [&](double t) {
    const double taken_up = (g.ClUmAss(t, rh, p) - in.x()) / 1000;
    return g.ClEntalpia(t, rh, p) - (h + taken_up * c_liquid * water_C.value_or(t));
  };
  const std::optional<double> t =
      internal::FindRoot(excess, kSearchFloorC, HighestStateAt(g, rh, t_max, p));
  if (!t) return std::nullopt;
  return Root{*t, Meets(excess(*t), h)};
}

// The outlet of an adiabatic saturation at `outlet` holding `x` g/kg of
// vapour, the liquid taken up at `water_C`.
StepResult Saturated(const Stream& in, const Conditions& outlet, double x, double water_C) {
  CGas& g = in.gas().legacy();
  StepResult r =
      Begin(Step::kSaturate, {in}, Outlet("saturate", in.gas(), outlet, DryMass(in)));
  r.inlet_enthalpy_J_per_kg = Enthalpy(g, in.t(), in.x(), in.p());
  r.outlet_enthalpy_J_per_kg = Enthalpy(g, outlet.t, x, outlet.p);
  r.vapour_in_g_per_kg = in.x();
  r.vapour_out_g_per_kg = x;
  r.evaporated_g_per_kg = x - in.x();
  r.liquid_temperature_C = water_C;
  r.supply = Supply::Liquid(water_C);
  r.supply_t_C = water_C;
  r.supply_enthalpy_J_per_kg =
      LiquidHeatOf(in.gas().vapour()).specific_heat_J_per_kg_K * water_C;
  r.supply_g_per_kg = r.evaporated_g_per_kg;
  Close(r, DryMass(in));
  return r;
}

// The span of temperatures over which the correlations of an outlet hold:
// the vapour's curve and heat and the carrier's heat. A bound no range
// gives is the classes' own search floor, or far above any process.
struct Span {
  double lo;
  double hi;
};

// The span of the specific heats alone (the vapour's, unless it is the
// carrier's own water, and the carrier's), within `s`.
Span HeatSpanWithin(const Gas& gas, Span s) {
  const CorrelationRange* ranges[] = {
      gas.vapour().carriers_own_vapour
          ? nullptr
          : FindRange(gas.vapour().class_name, Correlation::kSpecificHeat),
      FindRange(gas.carrier().class_name, Correlation::kSpecificHeat)};
  for (const CorrelationRange* r : ranges) {
    if (r == nullptr) continue;
    s.lo = std::max(s.lo, r->t_min_C);
    s.hi = std::min(s.hi, r->t_max_C);
  }
  return s;
}

Span RangeOf(const Gas& gas) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  Span s{-kInf, kInf};
  if (const CorrelationRange* curve =
          FindRange(gas.vapour().class_name, Correlation::kSaturationPressure))
    s = {curve->t_min_C, curve->t_max_C};
  s = HeatSpanWithin(gas, s);
  if (!std::isfinite(s.lo)) s.lo = kSearchFloorC;
  if (!std::isfinite(s.hi)) s.hi = 1000;
  return s;
}

// The temperature nearest `from`, going towards `to`, at which `f` crosses 0
// from its sign at `from`: a scan in steps of at most kScanStepK (counted, so
// it ends for any input), then FindRoot on the step that brackets it. An
// infinite value counts by its sign but brackets nothing; none when f keeps
// its sign or is NaN at `from`. A crossing and return within one step (a
// coil line grazing saturation) is not seen.
constexpr double kScanStepK = 0.5;
constexpr int kMostScanSteps = 4000;

template <class F>
std::optional<double> FirstCrossing(F f, double from, double to) {
  if (!std::isfinite(from) || !std::isfinite(to) || from == to) return std::nullopt;
  const double f_from = f(from);
  if (std::isnan(f_from)) return std::nullopt;
  if (f_from == 0) return from;
  const bool negative = f_from < 0;
  const int steps = static_cast<int>(
      std::min<double>(kMostScanSteps, std::ceil(std::fabs(to - from) / kScanStepK)));
  double prev = from;
  double f_prev = f_from;
  for (int i = 1; i <= steps; ++i) {
    const double t = i == steps ? to : from + (to - from) * i / steps;
    const double f_t = f(t);
    if (f_t == 0) return t;
    if (!std::isnan(f_t) && (f_t < 0) != negative) {
      if (!std::isfinite(f_prev) || !std::isfinite(f_t)) return std::nullopt;
      return prev < t ? internal::FindRoot(f, prev, t) : internal::FindRoot(f, t, prev);
    }
    prev = t;
    f_prev = f_t;
  }
  return std::nullopt;
}

// The apparatus dew point of a cool step from (t_in, x_in) to (t_out, x_out):
// where the straight line through them, extended below the outlet, meets
// the saturation humidity; the outlet itself when it is saturated. Searched
// down to `lo` or to where the line runs dry.
std::optional<double> ApparatusDewPoint(CGas& g, double t_in, double x_in, double t_out,
                                        double x_out, double p, bool saturated, double lo) {
  if (saturated) return t_out;
  if (!(t_out < t_in) || !(x_in > 0)) return std::nullopt;
  const double slope = (x_in - x_out) / (t_in - t_out);  // g/kg per K, from 0 up
  double bottom = lo;
  if (slope > 0) bottom = std::max(bottom, t_out - x_out / slope);
  const auto above = [&](double t) {
    const std::optional<double> sat = SaturationHumidity(g, t, p);
    if (!sat) return -std::numeric_limits<double>::infinity();  // holds any amount
    return x_out + slope * (t - t_out) - *sat;
  };
  return FirstCrossing(above, t_out, bottom);
}

// The coil's figures of a cool step, before its balance closes (the
// condensate of a leaving state short of saturation leaves at the ADP).
// False when no coil line meets saturation.
bool SetCoil(StepResult& r, bool saturated, bool condensate_at_adp) {
  const Stream& in = r.inlets.front();
  CGas& g = in.gas().legacy();
  r.apparatus_dew_point_C =
      ApparatusDewPoint(g, in.t(), in.x(), r.outlet.t(), r.vapour_out_g_per_kg, in.p(), saturated,
                        RangeOf(in.gas()).lo);
  if (!r.apparatus_dew_point_C) return false;
  const double adp = *r.apparatus_dew_point_C;
  if (in.t() != adp) r.bypass_factor = (r.outlet.t() - adp) / (in.t() - adp);
  if (condensate_at_adp && r.condensate_g_per_kg > 0) {
    r.liquid_temperature_C = adp;
    r.notes.push_back(ProcessNote::kCondensateAtApparatusDewPoint);
  }
  return true;
}

// The coil's sensible heat ratio, and why a cooling step would show one above
// 1 or a positive duty: a vapour whose latent heat in the data leaves its
// enthalpy at or below its liquid's.
void SetSensibleHeatRatio(StepResult& r) {
  const double gas = r.sensible_duty_J_per_kg + r.latent_duty_J_per_kg;
  const std::optional<double> shr =
      gas != 0 ? std::optional<double>(r.sensible_duty_J_per_kg / gas) : std::nullopt;
  // Not given where the duties are not (a latent heat far off its reference).
  if (r.duty_status == Status::kOk) r.sensible_heat_ratio = shr;
  if (r.condensate_g_per_kg > 0 && (r.duty_J_per_kg > 0 || (shr && *shr > 1)))
    r.notes.push_back(ProcessNote::kVapourBelowItsLiquid);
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
    SetCoil(r, c.input == Input::kRh, false);
  }
  Close(r, DryMass(in));
  if (step == Step::kCool) SetSensibleHeatRatio(r);
  return r;
}

// A search for an outlet temperature closes within this of the temperature
// at which its target is exactly met.
constexpr double kTargetToleranceK = 1e-9;

// Moves `t` by ever larger steps in `direction` until `met(step at t)`:
// the state's own figures may differ from the search's closed formulas by a
// rounding. Counted; the last step tried is returned either way.
template <class Run, class Met>
StepResult UntilMet(Run run, Met met, double t, double direction) {
  StepResult r = run(t);
  double step = 1e-13 * std::max(1.0, std::fabs(t));
  for (int i = 0; i < 40 && !met(r); ++i, step *= 2) r = run(t + direction * step);
  return r;
}

struct CoolMeasure {
  Quantity quantity;  // the outlet state's; unused for the recovery
  UnitType unit_type;
};

CoolMeasure MeasureOf(CoolTarget target) {
  switch (target) {
    case CoolTarget::kAbsoluteHumidity: return {Quantity::kAbsoluteHumidity, UnitType::kAbsoluteHumidity};
    case CoolTarget::kMoleFraction: return {Quantity::kMoleFraction, UnitType::kNone};
    case CoolTarget::kMassConcentrationNormalDry:
      return {Quantity::kMassConcentrationNormalDry, UnitType::kNone};
    case CoolTarget::kLelPercent: return {Quantity::kLelPercent, UnitType::kNone};
    case CoolTarget::kRecoveryPercent: break;
  }
  return {Quantity::kRelativeHumidity, UnitType::kNone};
}

// A value asked for as given, every digit that tells it from its neighbours
// (99.9999999 is not 100).
std::string Echo(double v) {
  char buf[32];
  for (int digits = 6; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

// What a target's reachable range reads like: "500 g/kg".
std::string TargetText(CoolTarget target, const std::string& v) {
  switch (target) {
    case CoolTarget::kAbsoluteHumidity: return v + " g/kg";
    case CoolTarget::kMoleFraction: return v + " ppmv";
    case CoolTarget::kMassConcentrationNormalDry: return v + " mg/Nm³";
    case CoolTarget::kLelPercent: return v + " % of the LEL";
    case CoolTarget::kRecoveryPercent: return v + " % recovery";
  }
  return v;
}

std::string TargetText(CoolTarget target, double v) { return TargetText(target, Num(v)); }

// The temperature of saturated vapour at `p_bar` on the class's own curve
// (ClPresSat, which the outlet states use), within the curve's range.
std::optional<double> SaturationTemperature(const Gas& gas, double p_bar) {
  CGas& g = gas.legacy();
  const Span span = RangeOf(gas);
  return internal::FindRoot([&](double t) { return g.ClPresSat(t) - 100 * p_bar; }, span.lo,
                            span.hi);
}

}  // namespace

const char* CoolTargetName(CoolTarget target) {
  switch (target) {
    case CoolTarget::kAbsoluteHumidity: return "x";
    case CoolTarget::kMoleFraction: return "ppmv";
    case CoolTarget::kMassConcentrationNormalDry: return "mg_Nm3";
    case CoolTarget::kLelPercent: return "lel";
    case CoolTarget::kRecoveryPercent: return "recovery";
  }
  return "";
}

StepResult CoolTo(const Stream& in, CoolTarget target, double value) {
  const std::string what = std::string("cool to ") + CoolTargetName(target) + ": ";
  const bool recovery = target == CoolTarget::kRecoveryPercent;
  if (!std::isfinite(value)) {
    throw std::invalid_argument(what + "the target must be a finite number, got " + Num(value));
  }
  if (!(in.x() > 0)) {
    throw std::invalid_argument(what + "the inlet holds no vapour, so nothing can condense; "
                                "cool accepts a target for an inlet that holds vapour");
  }
  const Gas& gas = in.gas();
  CGas& g = gas.legacy();
  const double p = in.p();
  const double total = 100 * p;
  const CoolMeasure measure = MeasureOf(target);
  double inlet_value = 0;  // the inlet's recovery: none condensed
  if (!recovery) {
    const Value& v = in.state()[measure.quantity];
    if (!v.ok()) {
      throw std::invalid_argument(what + "the inlet has no " + Info(measure.quantity).label +
                                  " (" + ReasonText(v.status) + "); cool accepts this target "
                                  "for a vapour and inlet that have one");
    }
    inlet_value = v.value;
  }
  const Value& m = gas[VapourQuantity::kMolecularWeight];
  const Value& lel = gas[VapourQuantity::kLowerExplosiveLimit];
  // The outlet's measure at t, closed formulas of the saturated outlet's
  // partial pressure as the state has them; the inlet's where nothing
  // condenses.
  const auto at = [&](double t) {
    const double ps = g.ClPresSat(t);
    if (!(ps < total)) return inlet_value;
    const double xs = g.ClUmAss(t, 100, p);
    if (!(in.x() > xs)) return inlet_value;
    switch (target) {
      case CoolTarget::kAbsoluteHumidity: return xs;
      case CoolTarget::kMoleFraction: return 1e6 * ps / total;
      case CoolTarget::kMassConcentrationNormalDry: return MassConcentrationNormalDry(m.value, ps, total);
      case CoolTarget::kLelPercent: return 100 * (100 * ps / total) / lel.value;
      case CoolTarget::kRecoveryPercent: break;
    }
    return 100 * (in.x() - xs) / in.x();
  };
  // Rises with t; at most 0 where the target is met.
  const auto excess = [&](double t) { return recovery ? value - at(t) : at(t) - value; };
  const Span span = RangeOf(gas);
  const double lo = std::min(span.lo, in.t());
  // At the bottom of the range saturation may hold less vapour than a double
  // tells from none: a recovery there reads 100 %, which no outlet reaches.
  const bool all_but_a_trace = recovery && !(at(lo) < 100);
  const std::string reachable =
      "; cool accepts from the inlet's " + TargetText(target, inlet_value) +
      (all_but_a_trace ? " up to, not including, 100 % recovery (at " + Num(lo) +
                             " °C, the lowest of the correlations' range, saturation holds a "
                             "trace of vapour too small to count)"
                       : " to " +
                             (recovery && Num(at(lo)) == "100" ? TargetText(target, Echo(at(lo)))
                                                               : TargetText(target, at(lo))) +
                             " at " + Num(lo) + " °C, the lowest of the correlations' range");
  if (recovery ? (value < 0 || value >= 100) : (value > inlet_value || !(value > 0))) {
    // Saturation holds some vapour at any temperature: no outlet reaches 0,
    // nor recovers all of it.
    throw std::invalid_argument(what + TargetText(target, Echo(value)) + " is " +
                                (recovery && value >= 100
                                     ? "never reached, as saturation holds some vapour at any "
                                       "temperature"
                                 : recovery  ? "below 0 %"
                                 : value > 0 ? "above the inlet's"
                                             : "never reached, as saturation holds some vapour "
                                               "at any temperature") +
                                reachable);
  }
  if (excess(lo) > 0) {
    throw std::invalid_argument(what + TargetText(target, Echo(value)) + " needs an outlet below " +
                                Num(lo) + " °C" + reachable);
  }
  const std::optional<double> t = excess(in.t()) <= 0 ? std::optional<double>(in.t())
                                                       : internal::FindRoot(excess, lo, in.t());
  if (!t) throw std::invalid_argument(what + "no outlet temperature found" + reachable);
  const auto reached = [&](const StepResult& r) {
    if (recovery) return r.recovery_percent.value_or(0);
    return r.outlet.state()[measure.quantity].value;
  };
  const auto met = [&](const StepResult& r) {
    return recovery ? reached(r) >= value : reached(r) <= value;
  };
  StepResult r = UntilMet([&](double tt) { return HeatOrCool(Step::kCool, in, tt); }, met, *t, -1);
  if (!met(r)) throw std::invalid_argument(what + "no outlet temperature found" + reachable);
  r.target = StepTarget{CoolTargetName(target), value, reached(r), kTargetToleranceK};
  return r;
}

StepResult CoolToState(const Stream& in, double t, double rh) {
  CheckTemperature("cool", t);
  if (t > in.t()) {
    throw std::invalid_argument("cool: the leaving state's " + Num(t) + " °C is above the "
                                "inlet's " + Num(in.t()) + " °C; a coil accepts a leaving "
                                "temperature from the inlet's down");
  }
  CGas& g = in.gas().legacy();
  const double p = in.p();
  // About the relative humidity the inlet's vapour would have at t: a coil
  // only removes vapour.
  const double rh_max = std::min(100.0, g.ClUmRel(t, in.x(), p));
  const std::string accepted = "; a coil only removes vapour, so it accepts at " + Num(t) +
                               " °C from 0 up to about " + Num(rh_max) +
                               " % (the inlet's humidity there)";
  if (!std::isfinite(rh) || rh < 0 || rh > 100) {
    throw std::invalid_argument("cool: a leaving relative humidity of " + Num(rh) + " % at " +
                                Num(t) + " °C is out of range" + accepted);
  }
  // The leaving state's own humidity, as its state will hold it.
  if (const double x = g.ClUmAss(t, rh, p); std::isfinite(x) && x > in.x() * (1 + 1e-12)) {
    throw std::invalid_argument("cool: a leaving state at " + Num(t) + " °C and " + Num(rh) +
                                " % holds " + Num(x) + " g/kg, more than the inlet's " +
                                Num(in.x()) + accepted);
  }
  if (t == in.t()) {
    // A leaving state at the inlet's temperature: the inlet itself (to
    // rounding) leaves the coil unchanged; a drier one no coil line reaches.
    const double x = g.ClUmAss(t, rh, p);
    if (std::isfinite(x) && x >= in.x() * (1 - 1e-12)) return Cool(in, t);
    throw std::invalid_argument("cool: a coil line from the inlet to a leaving state at its own " +
                                Num(t) + " °C runs at that temperature and meets no saturation; "
                                "a coil accepts at " + Num(t) + " °C only the inlet's own " +
                                Num(rh_max) + " % (no change), or a leaving temperature below "
                                "the inlet's");
  }
  const Conditions c{t, p, Input::kRh, rh};
  StepResult r = Begin(Step::kCool, {in}, Outlet("cool", in.gas(), c, DryMass(in)));
  const double x_out = std::min(r.outlet.x(), in.x());
  r.inlet_enthalpy_J_per_kg = Enthalpy(g, in.t(), in.x(), p);
  r.outlet_enthalpy_J_per_kg = Enthalpy(g, t, r.outlet.x(), p);
  r.vapour_in_g_per_kg = in.x();
  r.vapour_out_g_per_kg = r.outlet.x();
  r.condensate_g_per_kg = in.x() - x_out;
  SetRecovery(r);
  if (!SetCoil(r, rh == 100, true)) {
    throw std::invalid_argument(
        "cool: no straight coil line from the inlet (" + Num(in.t()) + " °C, " + Num(in.x()) +
        " g/kg) through the leaving state (" + Num(t) + " °C, " + Num(r.outlet.x()) +
        " g/kg) meets saturation above " + Num(RangeOf(in.gas()).lo) + " °C; a coil accepts a "
        "leaving state nearer saturation: at " + Num(t) + " °C a higher relative humidity, up "
        "to " + Num(rh_max) + " %");
  }
  Close(r, DryMass(in));
  SetSensibleHeatRatio(r);
  return r;
}

StepResult HeatToRelativeHumidity(const Stream& in, double rh) {
  CGas& g = in.gas().legacy();
  const double p = in.p();
  const double x = in.x();
  const double rh_in = g.ClUmRel(in.t(), x, p);
  const double top = std::max(RangeOf(in.gas()).hi, in.t());
  const auto excess = [&](double t) { return g.ClUmRel(t, x, p) - rh; };  // falls with t
  const double rh_top = g.ClUmRel(top, x, p);
  const std::string reachable = "; heat accepts from the inlet's " + Num(rh_in) + " % down to " +
                                Num(rh_top) + " % at " + Num(top) +
                                " °C, the top of the correlations' range";
  if (!(x > 0)) {
    throw std::invalid_argument("heat to rh: the inlet holds no vapour, so its relative "
                                "humidity is 0 % at any temperature; heat accepts a relative "
                                "humidity target for an inlet that holds vapour");
  }
  if (!std::isfinite(rh) || !(rh > 0) || rh > rh_in + 1e-6) {
    throw std::invalid_argument("heat to rh: " + Num(rh) + " % is out of range" + reachable);
  }
  if (excess(top) > 0) {
    throw std::invalid_argument("heat to rh: " + Num(rh) + " % needs an outlet above " +
                                Num(top) + " °C" + reachable);
  }
  const std::optional<double> t =
      excess(in.t()) <= 0 ? std::optional<double>(in.t()) : internal::FindRoot(excess, in.t(), top);
  if (!t) throw std::invalid_argument("heat to rh: no outlet temperature found" + reachable);
  const auto reached = [](const StepResult& r) {
    return r.outlet.state()[Quantity::kRelativeHumidity].value;
  };
  // rh_in itself is met at the inlet, whatever a rounding of the state.
  const auto met = [&](const StepResult& r) { return r.outlet.t() == in.t() || reached(r) <= rh; };
  StepResult r = UntilMet([&](double tt) { return HeatOrCool(Step::kHeat, in, tt); }, met, *t, 1);
  if (!met(r)) throw std::invalid_argument("heat to rh: no outlet temperature found" + reachable);
  r.target = StepTarget{"rh", rh, reached(r), kTargetToleranceK};
  return r;
}

namespace {

bool IsWater(const Gas& gas) {
  return gas.vapour().water;
}

// The boiling point of the vapour's liquid at `p_bar`: water's by IAPWS-IF97,
// another's on the class's own curve; none where it lies outside them.
std::optional<double> BoilingPoint(const Gas& gas, double p_bar) {
  if (IsWater(gas)) {
    const double p_MPa = p_bar / 10;
    if (!(p_MPa >= internal::if97::SaturationPressureMPa(273.15) &&
          p_MPa <= internal::if97::kCriticalPressureMPa))
      return std::nullopt;
    return internal::if97::SaturationTemperatureK(p_MPa) - 273.15;
  }
  return SaturationTemperature(gas, p_bar);
}

// A liquid exists at the gas's pressure from its melting point up to its
// boiling point there, and never above its critical temperature (where the
// vapour curve's extrapolation may still give a boiling point).
void CheckLiquid(const char* step, const Gas& gas, double t, double p_bar) {
  const bool water = IsWater(gas);
  const PhaseLimits& limits = PhaseLimitsOf(gas.vapour());
  const double t_c = limits.critical_temperature_C;
  const std::optional<double> boils = BoilingPoint(gas, p_bar);
  const bool boils_below_critical = boils && *boils <= t_c;
  const std::string liquid = water ? "water" : std::string("liquid ") + gas.vapour().name;
  const std::string accepted =
      "; accepted: " + liquid + " from " + Num(limits.melting_point_C) + " °C" +
      (water ? "" : " (its melting point)") +
      (boils_below_critical
           ? " to below its boiling point at " + Num(p_bar) + " bar, " + Num(*boils) + " °C"
           : " up to its critical temperature, " + Num(t_c) + " °C");
  if (!std::isfinite(t) || t <= kAbsoluteZeroC) {
    throw std::invalid_argument(std::string(step) + ": " + liquid + " at " + Num(t) +
                                " °C is no temperature" + accepted);
  }
  if (t < limits.melting_point_C) {
    throw std::invalid_argument(std::string(step) + ": " + liquid + " at " + Num(t) + " °C is " +
                                (water ? "ice, not liquid"
                                       : "solid, not liquid: it melts at " +
                                             Num(limits.melting_point_C) + " °C") +
                                accepted);
  }
  if (boils_below_critical && t >= *boils) {
    throw std::invalid_argument(std::string(step) + ": " + liquid + " at " + Num(t) + " °C and " +
                                Num(p_bar) + " bar is not liquid: it boils at " + Num(*boils) +
                                " °C" + accepted);
  }
  if (t > t_c) {
    throw std::invalid_argument(std::string(step) + ": " + liquid + " at " + Num(t) + " °C is " +
                                "not liquid: it lies above the critical temperature, " + Num(t_c) +
                                " °C" + accepted);
  }
}

struct Supplied {
  double t;  // °C
  double h;  // J per kg of what is taken up
};

// Steam at `p_bar`, saturated or at `t_C`, by IAPWS-IF97 (regions 2 and 4),
// J/kg relative to liquid water at 0 °C on its own saturation line, as the
// gas's enthalpy counts its water from there.
Supplied Steam(double p_bar, std::optional<double> t_C) {
  namespace if97 = internal::if97;
  const double p = p_bar / 10;  // MPa
  const double p_min = if97::SaturationPressureMPa(273.15);
  const std::string accepted =
      "; accepted: steam from " + Num(10 * p_min) + " bar up to the critical pressure, " +
      Num(10 * if97::kCriticalPressureMPa) + " bar, saturated up to " +
      Num(10 * if97::kRegion3SaturationPressureMPa) + " bar, superheated up to " +
      Num(if97::kRegion2TopK - 273.15) + " °C";
  if (p > if97::kCriticalPressureMPa) {
    throw std::invalid_argument("humidify: steam at " + Num(p_bar) + " bar lies above the "
                                "critical pressure, " + Num(10 * if97::kCriticalPressureMPa) +
                                " bar, where water has no vapour of its own" + accepted);
  }
  if (p < p_min) {
    throw std::invalid_argument("humidify: steam at " + Num(p_bar) + " bar lies below the "
                                "saturation pressure at 0 °C, where the supply would be ice's "
                                "vapour" + accepted);
  }
  const double t_sat = if97::SaturationTemperatureK(p);
  double T = t_sat;
  if (t_C) {
    // A rounding below the saturation temperature as printed is saturated.
    const double asked = *t_C + 273.15;
    if (!std::isfinite(*t_C) || asked < t_sat - 1e-6 * t_sat) {
      const double from = p > if97::kRegion3SaturationPressureMPa
                              ? if97::Boundary23TemperatureK(p)
                              : t_sat;
      throw std::invalid_argument("humidify: steam at " + Num(p_bar) + " bar and " + Num(*t_C) +
                                  " °C lies below its saturation temperature, " +
                                  Num(t_sat - 273.15) + " °C; accepted: from " +
                                  Num(from - 273.15) + " °C up to " +
                                  Num(if97::kRegion2TopK - 273.15) + " °C");
    }
    T = std::max(asked, t_sat);
  }
  // Saturated vapour is region 2's only up to 623.15 K; superheated, up to
  // the 2-3 boundary there.
  const bool saturated = T == t_sat;
  if (saturated ? p > if97::kRegion3SaturationPressureMPa : !if97::InRegion2(T, p)) {
    // Above 165.29 bar the vapour next to saturation is region 3's, which
    // is not implemented: from the 2-3 boundary up.
    const std::string here =
        p > if97::kRegion3SaturationPressureMPa
            ? "; accepted at " + Num(p_bar) + " bar: superheated steam from " +
                  Num(if97::Boundary23TemperatureK(p) - 273.15) + " °C (the boundary of "
                  "IAPWS-IF97's region 3) up to " + Num(if97::kRegion2TopK - 273.15) + " °C"
            : accepted;
    throw std::invalid_argument("humidify: steam at " + Num(p_bar) + " bar and " +
                                Num(T - 273.15) + " °C lies outside IAPWS-IF97's region 2, "
                                "which gives its enthalpy here" + here);
  }
  const double h_liquid_0C = if97::Region1EnthalpyKJPerKg(273.15, p_min);
  return {T - 273.15, 1000 * (if97::Region2EnthalpyKJPerKg(T, p) - h_liquid_0C)};
}

Supplied SupplyOf(const Gas& gas, const Supply& s, double p) {
  CGas& g = gas.legacy();
  const Span span = RangeOf(gas);
  if (s.kind == Supply::Kind::kLiquid) {
    if (!s.t_C) {
      throw std::invalid_argument("humidify: the liquid's temperature is not given; accepted: "
                                  "a temperature at which it is liquid");
    }
    CheckLiquid("humidify", gas, *s.t_C, p);
    return {*s.t_C, LiquidHeatOf(gas.vapour()).specific_heat_J_per_kg_K * *s.t_C};
  }
  if (!std::isfinite(s.p_bar) || !(s.p_bar > 0)) {
    throw std::invalid_argument("humidify: the steam's pressure must be a finite number above "
                                "0 bar, got " + Num(s.p_bar));
  }
  if (IsWater(gas)) return Steam(s.p_bar, s.t_C);
  // Beyond its critical point the vapour is no vapour, and the enthalpy
  // formula's ideal vapour term means nothing.
  const PhaseLimits& limits = PhaseLimitsOf(gas.vapour());
  const double t_c = limits.critical_temperature_C;
  const double p_c = limits.critical_pressure_bar;
  const std::string vapour = std::string(gas.vapour().name) + " vapour";
  const std::string critical =
      "; accepted: " + vapour + " up to its critical pressure, " + Num(p_c) +
      " bar, and its critical temperature, " + Num(t_c) + " °C";
  if (s.p_bar > p_c) {
    throw std::invalid_argument("humidify: " + vapour + " at " + Num(s.p_bar) + " bar lies above "
                                "its critical pressure, " + Num(p_c) + " bar, where it has no "
                                "vapour of its own" + critical);
  }
  // Beyond the correlations' range the supply's enthalpy means nothing.
  if (s.t_C && std::isfinite(*s.t_C) && (*s.t_C < span.lo || *s.t_C > span.hi)) {
    throw std::invalid_argument("humidify: the supply at " + Num(*s.t_C) + " °C lies outside "
                                "the correlations' range; accepted: a temperature from " +
                                Num(span.lo) + " to " + Num(span.hi) + " °C");
  }
  if (s.t_C && *s.t_C > t_c) {
    throw std::invalid_argument("humidify: " + vapour + " at " + Num(*s.t_C) + " °C lies above "
                                "its critical temperature, " + Num(t_c) + " °C" + critical);
  }
  const std::optional<double> t_sat = SaturationTemperature(gas, s.p_bar);
  if (!t_sat) {
    throw std::invalid_argument(
        "humidify: the vapour at " + Num(s.p_bar) + " bar has no saturation temperature within "
        "the vapour curve's range, " + Num(span.lo) + " to " + Num(span.hi) + " °C; accepted: a "
        "pressure from " + Num(g.ClPresSat(span.lo) / 100) + " to " +
        Num(std::min(g.ClPresSat(span.hi) / 100, p_c)) + " bar");
  }
  if (*t_sat > t_c) {
    const std::optional<double> p_top =
        t_c >= span.lo && t_c <= span.hi ? std::optional<double>(g.ClPresSat(t_c) / 100)
                                         : std::nullopt;
    throw std::invalid_argument(
        "humidify: saturated " + vapour + " at " + Num(s.p_bar) + " bar lies at " + Num(*t_sat) +
        " °C on the vapour curve, above its critical temperature, " + Num(t_c) + " °C" +
        critical + (p_top ? ", saturated up to " + Num(*p_top) + " bar" : std::string()));
  }
  double t = *t_sat;
  if (s.t_C) {
    // A rounding below the saturation temperature as printed is saturated.
    if (!std::isfinite(*s.t_C) || *s.t_C < *t_sat - 1e-6 * std::max(1.0, std::fabs(*t_sat))) {
      throw std::invalid_argument("humidify: the vapour at " + Num(s.p_bar) + " bar and " +
                                  Num(s.t_C.value_or(NAN)) + " °C is below its saturation "
                                  "temperature; accepted: from " + Num(*t_sat) + " °C up to its "
                                  "critical temperature, " + Num(t_c) + " °C");
    }
    t = std::max(*s.t_C, *t_sat);
  }
  // The vapour term of the enthalpy formula: what a kg of vapour brings.
  return {t, g.ClEntalpia1(t, 1, p) - g.ClEntalpia1(t, 0, p)};
}

StepResult Humidified(const Stream& in, const Supply& supply, const Supplied& s,
                      const Conditions& c, double h_in) {
  CGas& g = in.gas().legacy();
  StepResult r = Begin(Step::kHumidify, {in}, Outlet("humidify", in.gas(), c, DryMass(in)));
  r.inlet_enthalpy_J_per_kg = h_in;
  r.outlet_enthalpy_J_per_kg = Enthalpy(g, c.t, r.outlet.x(), c.p);
  r.vapour_in_g_per_kg = in.x();
  r.vapour_out_g_per_kg = r.outlet.x();
  r.evaporated_g_per_kg = r.outlet.x() - in.x();
  r.supply = supply;
  r.supply_t_C = s.t;
  r.supply_enthalpy_J_per_kg = s.h;
  r.supply_g_per_kg = r.evaporated_g_per_kg;
  Close(r, DryMass(in));
  return r;
}

// The outlet of a humidifier holding `x_of(t)` g/kg at t: the first t from
// `from` up to `to` at which its enthalpy is the inlet's plus the supply's.
template <class X>
std::optional<double> HumidifierOutlet(CGas& g, const Stream& in, const Supplied& s, X x_of,
                                       double from, double to) {
  const double p = in.p();
  const double h_in = Enthalpy(g, in.t(), in.x(), p);
  const auto excess = [&](double t) {
    const double x = x_of(t);
    return Enthalpy(g, t, x, p) - (h_in + (x - in.x()) / 1000 * s.h);
  };
  const std::optional<double> t = FirstCrossing(excess, from, to);
  if (t && !Meets(excess(*t), h_in)) {
    throw std::invalid_argument("humidify: no outlet holds the inlet's enthalpy and the "
                                "supply's: the class's enthalpy at the target" + PassesText(*t) +
                                "; humidify accepts a target whose outlet lies off that "
                                "temperature");
  }
  return t;
}

// The highest relative humidity along a humidifier's line: the outlets
// holding ever more vapour, each at the temperature where its enthalpy is the
// inlet's plus what the supply brings, up to saturation at `hi`. A scan of
// counted steps, for a refusal's message.
double MostRelativeHumidity(CGas& g, const Stream& in, const Supplied& s, double lo, double hi) {
  const double p = in.p();
  const double h_in = Enthalpy(g, in.t(), in.x(), p);
  double most = g.ClUmRel(in.t(), in.x(), p);
  const std::optional<double> x_top = SaturationHumidity(g, hi, p);
  const double x_end = std::min(x_top.value_or(in.x() + 1e4), in.x() + 1e4);
  constexpr int kSteps = 200;
  for (int k = 1; k <= kSteps; ++k) {
    const double x = in.x() + (x_end - in.x()) * k / kSteps;
    const std::optional<double> t = internal::FindRoot(
        [&](double tt) { return Enthalpy(g, tt, x, p) - (h_in + (x - in.x()) / 1000 * s.h); },
        lo, hi);
    if (!t) continue;
    const double rh = g.ClUmRel(*t, x, p);
    if (std::isfinite(rh)) most = std::max(most, std::min(rh, 100.0));
  }
  return most;
}

}  // namespace

StepResult HumidifyToRelativeHumidity(const Stream& in, const Supply& supply, double rh) {
  CGas& g = in.gas().legacy();
  const double p = in.p();
  const Supplied s = SupplyOf(in.gas(), supply, p);
  const double rh_in = g.ClUmRel(in.t(), in.x(), p);
  const double h_in = Enthalpy(g, in.t(), in.x(), p);
  const Span span = RangeOf(in.gas());
  if (!std::isfinite(rh) || rh > 100 || rh < rh_in - 1e-6) {
    throw std::invalid_argument(
        "humidify: the target relative humidity " + Num(rh) + " % is out of range; a humidifier "
        "only adds vapour, so with this supply it accepts from the inlet's " + Num(rh_in) +
        " % up to about " +
        Num(MostRelativeHumidity(g, in, s, span.lo, std::max({in.t(), s.t, span.lo}))) +
        " %, the most its line reaches");
  }
  if (rh <= rh_in) {
    StepResult r = Humidified(in, supply, s, in.state().conditions, h_in);
    r.target = StepTarget{"rh", rh, rh_in, 0};
    return r;
  }
  const double hi = HighestStateAt(g, rh, std::max({in.t(), s.t, span.lo}), p);
  // From where the inlet's own vapour has rh (the outlet holds no less).
  const auto short_of = [&](double t) { return g.ClUmAss(t, rh, p) - in.x(); };
  double from = span.lo;
  if (short_of(span.lo) < 0) {
    const std::optional<double> t0 = internal::FindRoot(short_of, span.lo, hi);
    if (t0) from = *t0;
  }
  const std::optional<double> t =
      HumidifierOutlet(g, in, s, [&](double tt) { return g.ClUmAss(tt, rh, p); }, from, hi);
  if (!t) {
    throw std::invalid_argument(
        "humidify: no outlet between " + Num(from) + " and " + Num(hi) + " °C holds " + Num(rh) +
        " % with the inlet's enthalpy and the supply's; humidify accepts with this supply from "
        "the inlet's " + Num(rh_in) + " % up to about " +
        Num(MostRelativeHumidity(g, in, s, span.lo, std::max({in.t(), s.t, span.lo}))) +
        " %, the most its line reaches");
  }
  StepResult r = Humidified(in, supply, s, Conditions{*t, p, Input::kRh, rh}, h_in);
  r.target = StepTarget{"rh", rh, rh, 0};
  return r;
}

StepResult HumidifyToAbsoluteHumidity(const Stream& in, const Supply& supply, double x) {
  CGas& g = in.gas().legacy();
  const double p = in.p();
  const Supplied s = SupplyOf(in.gas(), supply, p);
  const double h_in = Enthalpy(g, in.t(), in.x(), p);
  // The most the gas takes up: saturated at the outlet, or where the
  // supply's line turns away from saturation.
  const auto most = [&]() -> std::string {
    try {
      const StepResult wet = HumidifyToRelativeHumidity(in, supply, 100);
      return Num(wet.outlet.x()) + " g/kg (saturated at " + Num(wet.outlet.t()) + " °C)";
    } catch (const std::invalid_argument&) {
      const Span span = RangeOf(in.gas());
      return "where its line reaches about " +
             Num(MostRelativeHumidity(g, in, s, span.lo, std::max({in.t(), s.t, span.lo}))) +
             " %, the most it reaches, short of saturation";
    }
  };
  if (!std::isfinite(x) || x < in.x()) {
    throw std::invalid_argument("humidify: the target absolute humidity " + Num(x) +
                                " g/kg is out of range; humidify accepts from the inlet's " +
                                Num(in.x()) + " g/kg up to " + most());
  }
  if (x == in.x()) {
    StepResult r = Humidified(in, supply, s, in.state().conditions, h_in);
    r.target = StepTarget{"x", x, x, 0};
    return r;
  }
  const Span span = RangeOf(in.gas());
  const double hi = std::max({in.t(), s.t, span.lo});
  const std::optional<double> t =
      HumidifierOutlet(g, in, s, [&](double) { return x; }, std::min(span.lo, in.t()), hi);
  const std::optional<double> sat = t ? SaturationHumidity(g, *t, p) : std::nullopt;
  if (!t || (sat && x > *sat)) {
    throw std::invalid_argument("humidify: " + Num(x) + " g/kg is more than the gas holds at "
                                "the outlet; humidify accepts from the inlet's " + Num(in.x()) +
                                " g/kg up to " + most());
  }
  StepResult r = Humidified(in, supply, s, Conditions{*t, p, Input::kX, x}, h_in);
  r.target = StepTarget{"x", x, x, 0};
  return r;
}

const char* StepName(Step step) {
  switch (step) {
    case Step::kHeat: return "heat";
    case Step::kCool: return "cool";
    case Step::kMix: return "mix";
    case Step::kSaturate: return "saturate";
    case Step::kCompress: return "compress";
    case Step::kHumidify: return "humidify";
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
    case ProcessNote::kCondensateAtApparatusDewPoint:
      return "the condensate leaves the coil at its apparatus dew point, where the coil line "
             "meets saturation, and its enthalpy is counted there";
    case ProcessNote::kVapourBelowItsLiquid:
      return "the vapour's latent heat in the data is far too small (decalin's is 80 J/kg), so "
             "its vapour's enthalpy lies at or below its liquid's: condensing it warms the gas, "
             "which puts the sensible heat ratio above 1 or makes a cooling duty positive";
    case ProcessNote::kLatentHeatOff:
      return "the vapour's latent heat in the data lies more than 10 % from its reference, and "
             "the latent part of the duty with it";
  }
  return "";
}

std::string ProcessNoteSentence(ProcessNote note, const StepResult& r) {
  if (note != ProcessNote::kLatentHeatOff || !r.latent_heat_ratio) return ProcessNoteText(note);
  const std::optional<LatentHeatCheck> check = CheckedLatentHeat(r.outlet.gas().vapour());
  const double ratio = *r.latent_heat_ratio;
  char size[96];
  if (r.duty_status != Status::kOk)
    std::snprintf(size, sizeof size, "%.3g times", ratio);
  else
    std::snprintf(size, sizeof size, "%+.1f %% from", 100 * (ratio - 1));
  std::string text = std::string("the vapour's latent heat in the data is ") + size +
                     " its reference at the liquid's " + Num(r.liquid_temperature_C) + " °C (" +
                     (check ? check->source : "the accuracy page") + ")";
  if (r.duty_status != Status::kOk)
    return text + ": the duty and its latent and sensible parts are not given, since they "
                  "would be off by about as much; the accuracy page (docs/accuracy.md#" +
           (check ? check->anchor : "") + ") has the reference";
  return text + ": the latent part of the duty is off by about as much";
}

const char* ProcessNoteKey(ProcessNote note) {
  switch (note) {
    case ProcessNote::kFogForms: return "fog_forms";
    case ProcessNote::kAboveBoilingPoint: return "above_boiling_point";
    case ProcessNote::kCondensateAtApparatusDewPoint: return "condensate_at_apparatus_dew_point";
    case ProcessNote::kVapourBelowItsLiquid: return "vapour_below_its_liquid";
    case ProcessNote::kLatentHeatOff: return "latent_heat_off";
  }
  return "";
}

const char* ProcessNoteAccuracy(ProcessNote note) {
  switch (note) {
    case ProcessNote::kFogForms:
      return "not measured: it follows from the balance and the vapour's curve";
    case ProcessNote::kAboveBoilingPoint:
      return "not measured: it follows from the vapour's curve at the total pressure";
    case ProcessNote::kCondensateAtApparatusDewPoint:
      return "not measured: it follows from the coil line and the vapour's curve";
    case ProcessNote::kVapourBelowItsLiquid:
      return "docs/accuracy.md#solvent-decalin-latent-heat";
    case ProcessNote::kLatentHeatOff:
      return "docs/accuracy.md#steam-latent-heat-25c";
  }
  return "";
}

StepResult Heat(const Stream& inlet, double t) { return HeatOrCool(Step::kHeat, inlet, t); }

StepResult Cool(const Stream& inlet, double t) { return HeatOrCool(Step::kCool, inlet, t); }

namespace {

// Refuses inlets that cannot mix: fewer than two, of other gases or
// pressures than the first's, or without a flow above 0.
void CheckMixInlets(const std::vector<Stream>& inlets) {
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
}

// The inlets together: their dry carrier, kg/h, its humidity and enthalpy,
// and the range of their temperatures.
struct MixedInlets {
  double m = 0, x = 0, h = 0;
  double t_lo = 0, t_hi = 0;
};

MixedInlets Combine(const std::vector<Stream>& inlets) {
  const Stream& first = inlets.front();
  CGas& g = first.gas().legacy();
  const double p = first.p();
  MixedInlets mixed;
  for (const Stream& s : inlets) mixed.m += s.flows()->dry_mass_kg_per_h;
  if (!std::isfinite(mixed.m)) {
    throw std::invalid_argument("mix: the streams' flows add up to more than the largest number "
                                "(" + Num(std::numeric_limits<double>::max()) + " kg/h); mix "
                                "accepts streams whose flows add up to a finite number");
  }
  // Flow-weighted (weights, not flows times amounts, so that no product
  // overflows).
  mixed.t_lo = first.t();
  mixed.t_hi = first.t();
  for (const Stream& s : inlets) {
    const double w = s.flows()->dry_mass_kg_per_h / mixed.m;
    mixed.x += w * s.x();
    mixed.h += w * Enthalpy(g, s.t(), s.x(), p);
    mixed.t_lo = std::min(mixed.t_lo, s.t());
    mixed.t_hi = std::max(mixed.t_hi, s.t());
  }
  if (!std::isfinite(mixed.h)) {
    throw std::invalid_argument("mix: the streams' enthalpies are not finite numbers; mix "
                                "accepts streams within the range of the correlations");
  }
  return mixed;
}

// The outlet temperature of the mixed inlets, and the one it would have
// without fog.
struct MixTemperatures {
  double t = 0, without_fog = 0;
};

MixTemperatures MixTemperature(const Gas& gas, const MixedInlets& mixed, double p) {
  CGas& g = gas.legacy();
  const double x = mixed.x, h = mixed.h;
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
  double t = crossing(gas_excess, mixed.t_lo, mixed.t_hi);
  const double t_without_fog = t;
  if (const std::optional<double> sat = SaturationHumidity(g, t, p); sat && x > *sat) {
    // Fog. Condensing gives the gas the vapour term less the liquid's
    // enthalpy, which warms it: the outlet lies above, up to where the gas
    // holds the mixed humidity, no further than the hottest inlet. Decalin's
    // latent heat of 80 J/kg in the data makes it cool the gas instead.
    t = excess(t) < 0 ? crossing(excess, t, mixed.t_hi) : crossing(excess, mixed.t_lo, t);
  }
  if (!Meets(excess(t), h)) {
    throw std::invalid_argument("mix: no outlet holds the mixed enthalpy: the class's enthalpy "
                                "of the saturated gas and its fog" + PassesText(t) + "; mix "
                                "accepts streams whose mixture settles off that temperature");
  }
  return {t, t_without_fog};
}

}  // namespace

StepResult Mix(const std::vector<Stream>& inlets) {
  CheckMixInlets(inlets);
  const Gas& gas = inlets.front().gas();
  const double p = inlets.front().p();
  const MixedInlets mixed = Combine(inlets);
  const MixTemperatures t = MixTemperature(gas, mixed, p);

  Conditions c;
  bool above_boiling = false;
  const double x_out = Condense(gas.legacy(), t.t, p, mixed.x, c, above_boiling);
  StepResult r = Begin(Step::kMix, inlets, Outlet("mix", gas, c, mixed.m));
  r.inlet_enthalpy_J_per_kg = mixed.h;
  r.outlet_enthalpy_J_per_kg = Enthalpy(gas.legacy(), t.t, x_out, p);
  r.vapour_in_g_per_kg = mixed.x;
  r.vapour_out_g_per_kg = x_out;
  r.condensate_g_per_kg = mixed.x - x_out;
  if (r.condensate_g_per_kg > 0) r.notes.push_back(ProcessNote::kFogForms);
  Close(r, mixed.m, t.without_fog, p);
  return r;
}

namespace {

// What a saturator reaches from `in`: from its temperature down to its
// adiabatic saturation temperature with the liquid at `water_C`.
std::string SaturatorRange(const Stream& in, double h, std::optional<double> water_C) {
  const std::optional<Root> t_sat = AdiabaticTemperature(in, h, 100, in.t(), water_C);
  const bool takes_up = t_sat && t_sat->t < in.t() && in.gas().legacy().ClUmAss(t_sat->t, 100, in.p()) > in.x();
  if (!takes_up) {
    return "only the inlet's own " + Num(in.t()) + " °C and " +
           Num(in.gas().legacy().ClUmRel(in.t(), in.x(), in.p())) +
           " %: below it the gas would have to give up vapour, as where the vapour's enthalpy "
           "lies below its liquid's (decalin's latent heat in the data is 80 J/kg)";
  }
  return "from the inlet's " + Num(in.t()) + " °C down to the adiabatic saturation temperature, "
         "about " + Num(t_sat->t) + " °C";
}

}  // namespace

StepResult SaturateToTemperature(const Stream& in, double t, std::optional<double> water_C) {
  CheckTemperature("saturate", t);
  if (water_C) CheckLiquid("saturate", in.gas(), *water_C, in.p());
  CGas& g = in.gas().legacy();
  const double p = in.p();
  const double h = Enthalpy(g, in.t(), in.x(), p);
  if (t > in.t()) {
    throw std::invalid_argument("saturate: the target " + Num(t) + " °C is above the inlet's " +
                                Num(in.t()) + " °C; the gas cools as it takes up vapour, so "
                                "saturate accepts " + SaturatorRange(in, h, water_C));
  }
  double x = in.x();
  if (t != in.t()) {
    // The enthalpy formula is linear in the humidity: at t the outlet holds
    // the inlet's enthalpy plus the liquid's, h0 + x v = h + (x - x_in) h_w.
    const double h_w = LiquidHeatOf(in.gas().vapour()).specific_heat_J_per_kg_K * water_C.value_or(t);
    const double h0 = g.ClEntalpia1(t, 0, p);
    const double v = g.ClEntalpia1(t, 1, p) - h0;
    x = 1000 * (h - h0 - in.x() / 1000 * h_w) / (v - h_w);
  }
  const std::optional<double> sat = SaturationHumidity(g, t, p);
  if (!std::isfinite(x) || x < in.x() || (sat && x > *sat)) {
    const std::string why = !std::isfinite(x) || x < in.x()
                                ? "no vapour taken up brings the gas to it"
                                : "the inlet's enthalpy would need more vapour than saturation";
    throw std::invalid_argument("saturate: at " + Num(t) + " °C " + why + "; saturate accepts " +
                                SaturatorRange(in, h, water_C));
  }
  return Saturated(in, Conditions{t, p, Input::kX, x}, x, water_C.value_or(t));
}

StepResult SaturateToRelativeHumidity(const Stream& in, double rh, std::optional<double> water_C) {
  if (water_C) CheckLiquid("saturate", in.gas(), *water_C, in.p());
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
  if (rh <= rh_in) return Saturated(in, in.state().conditions, in.x(), water_C.value_or(in.t()));
  const std::optional<Root> t = AdiabaticTemperature(in, h, rh, in.t(), water_C);
  const double x = t ? g.ClUmAss(t->t, rh, p) : 0;
  if (t && !t->meets) {
    throw std::invalid_argument("saturate: no outlet at " + Num(rh) + " % holds the inlet's "
                                "enthalpy: the class's enthalpy at " + Num(rh) + " %" +
                                PassesText(t->t) + "; saturate accepts a relative humidity whose "
                                "adiabatic temperature lies off that temperature");
  }
  if (!t || !std::isfinite(x) || x < in.x()) {
    throw std::invalid_argument("saturate: no temperature between " + Num(kSearchFloorC) +
                                " °C and the inlet's " + Num(in.t()) + " °C gives " + Num(rh) +
                                " % with the inlet's enthalpy and the vapour taken up; saturate "
                                "accepts " + SaturatorRange(in, h, water_C));
  }
  return Saturated(in, Conditions{t->t, p, Input::kRh, rh}, x, water_C.value_or(t->t));
}

namespace {

// The span of the specific heats alone, which a compressor's discharge may
// pass beyond the vapour's saturation curve.
Span HeatSpan(const Gas& gas) { return HeatSpanWithin(gas, {kSearchFloorC, 1000}); }

// The gas constant of the inlet gas per kg of dry carrier, J/(kg K): the
// carrier's and x g/kg of the vapour's, by their classes' molecular weights.
double GasConstant(const Gas& gas, double x) {
  // Dry air's, where the classes give the 29.8 of their mixtures.
  const double carrier = std::strcmp(gas.carrier().name, "air") == 0
                             ? kDryAirMolarMass
                             : gas.carrier().make()->PesoMolecolare();
  const double vapour = gas[VapourQuantity::kMolecularWeight].value;
  return kMolarGasConstant / carrier + x / 1000 * kMolarGasConstant / vapour;
}

// The isentropic discharge temperature of the inlet gas from (t, p1) to p2:
// where its entropy rise, the integral of dh / T along the enthalpy formula
// at the inlet's humidity, reaches R ln(p2/p1); summed over 256 panels of
// the enthalpy's own differences, so that a step of the classes' curve (air's
// enthalpy jumps by 0.3 kJ/kg near 177 °C at 1.5 bar) counts as the heat it
// is, not as a spike of a derivative.
std::optional<double> IsentropicTemperature(CGas& g, double t, double x, double p1, double p2,
                                            double R, double t_max) {
  const double rise = R * std::log(p2 / p1);
  const auto excess = [&](double t2) {
    constexpr int n = 256;
    double s = 0;
    double t_prev = t, h_prev = Enthalpy(g, t, x, p1);
    for (int i = 1; i <= n; ++i) {
      const double tt = t + (t2 - t) * i / n;
      const double h = Enthalpy(g, tt, x, p1);
      s += (h - h_prev) / ((t_prev + tt) / 2 - kAbsoluteZeroC);
      t_prev = tt;
      h_prev = h;
    }
    return s - rise;
  };
  return internal::FindRoot(excess, t, t_max);
}

}  // namespace

StepResult Compress(const Stream& in, double p, std::optional<double> efficiency,
                    std::optional<double> t_out) {
  if (!std::isfinite(p) || !(p > 0)) {
    throw std::invalid_argument("compress: the outlet pressure must be a finite number above "
                                "0 bar, got " + Num(p));
  }
  if (efficiency && !(*efficiency > 0 && *efficiency <= 1)) {
    throw std::invalid_argument("compress: an isentropic efficiency of " + Num(*efficiency) +
                                " is out of range; accepted: above 0 up to 1");
  }
  if (efficiency && !(p > in.p())) {
    throw std::invalid_argument("compress: an isentropic efficiency is a compressor's, and " +
                                Num(p) + " bar is not above the inlet's " + Num(in.p()) +
                                " bar; accepted: an efficiency with a higher outlet pressure, "
                                "or an expansion without one (isothermal)");
  }
  if (t_out) CheckTemperature("compress", *t_out);
  const Gas& gas = in.gas();
  CGas& g = gas.legacy();
  const double h_in = Enthalpy(g, in.t(), in.x(), in.p());
  const double R = GasConstant(gas, in.x());
  // The isothermal path's work, the least a compression takes.
  double work = R * (in.t() - kAbsoluteZeroC) * std::log(p / in.p());
  double t_ref = in.t(), p_ref = in.p();
  std::optional<double> discharge;
  if (efficiency) {
    const Span heat = HeatSpan(gas);
    const std::string beyond = "; accepted: a pressure ratio and efficiency whose discharge stays "
                               "below " + Num(heat.hi) + " °C, the top of the specific heats' "
                               "range";
    const std::optional<double> t_s =
        IsentropicTemperature(g, in.t(), in.x(), in.p(), p, R, std::max(heat.hi, in.t()));
    if (!t_s) {
      throw std::invalid_argument("compress: the isentropic discharge lies above " +
                                  Num(heat.hi) + " °C" + beyond);
    }
    work = (Enthalpy(g, *t_s, in.x(), in.p()) - h_in) / *efficiency;
    // An ideal gas's enthalpy does not depend on its pressure: the
    // discharge's is taken at the inlet's, where the classes' correction of
    // air's heat between 1.013 and 10 bar does not bend it.
    const auto excess = [&](double t) {
      return Enthalpy(g, t, in.x(), in.p()) - (h_in + work);
    };
    discharge = internal::FindRoot(excess, in.t(), std::max(heat.hi, in.t()));
    if (!discharge) {
      throw std::invalid_argument("compress: the discharge lies above " + Num(heat.hi) + " °C" +
                                  beyond);
    }
    t_ref = *discharge;
  }
  const double t = t_out.value_or(in.t());
  if (t > t_ref) {
    throw std::invalid_argument("compress: the outlet's " + Num(t) + " °C lies above the " +
                                (discharge ? "discharge's " : "isothermal path's ") +
                                Num(t_ref) + " °C; accepted: an aftercooler's outlet from that "
                                "temperature down");
  }
  Conditions c;
  bool above_boiling = false;
  const double x_out = Condense(g, t, p, in.x(), c, above_boiling);
  StepResult r = Begin(Step::kCompress, {in}, Outlet("compress", gas, c, DryMass(in)));
  r.inlet_enthalpy_J_per_kg = h_in;
  r.outlet_enthalpy_J_per_kg = Enthalpy(g, t, x_out, p);
  r.vapour_in_g_per_kg = in.x();
  r.vapour_out_g_per_kg = x_out;
  r.condensate_g_per_kg = in.x() - x_out;
  r.work_J_per_kg = work;
  r.efficiency = efficiency;
  r.discharge_t_C = discharge;
  SetRecovery(r);
  if (above_boiling) r.notes.push_back(ProcessNote::kAboveBoilingPoint);
  Close(r, DryMass(in), t_ref, p_ref);
  return r;
}

}  // namespace humidgas
