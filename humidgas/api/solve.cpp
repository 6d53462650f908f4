#include "humidgas/api/solve.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "humidgas/api/internal/humidity.h"
#include "humidgas/api/internal/root.h"
#include "humidgas/api/ranges.h"

namespace humidgas {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kKelvin = 273.15;

// Where the search looks for t, °C, within the ranges of the correlations.
constexpr double kSearchLow = -100;
constexpr double kSearchHigh = 500;
// Points of the scan that brackets each root; the scan also finds a second
// state where a pair has two.
constexpr int kScanPoints = 120;
// K: t of a pair whose properties are both closed formulas of the classes'.
constexpr double kExactTolerance = 1e-6;
// K: the class's dew point is its water curve's inverse, which stays within
// 1e-3 K of the forward curve; it is taken where the state has none.
constexpr double kDewPointTolerance = 1e-3;
// K: the least a reported dew point is taken to be off, a few ulps.
constexpr double kDewPointFloor = 1e-10;
// g/kg: the class's wet-bulb bisection stops once its humidity is this close.
constexpr double kWetBulbHumidityTolerance = 0.001;

// The inputs whose value 0 means a dry gas at every t.
bool ZeroIsDry(Input in) {
  return in == Input::kRh || in == Input::kX || in == Input::kPpmv || in == Input::kVol ||
         in == Input::kMgM3 || in == Input::kMgNm3;
}

// The order in which an input is preferred as the met one: the table's, the
// wet bulb last, since a state meets it only through the psychrometer
// formula while it reports the class's bisection.
int Preference(Input in) { return in == Input::kWetBulb ? kInputCount : static_cast<int>(in); }

bool IsTemperature(Input in) { return Info(in).unit_type == UnitType::kTemperature; }

std::string Number(double v) { return NumberText(v); }

std::string SiText(UnitType, double si, const char* unit) { return Number(si) + " " + unit; }

// The values of the messages, in the units the caller's reader reads.
struct Writer {
  const ValueText& text;
  std::string operator()(UnitType type, double si, const char* unit) const {
    return text ? text(type, si, unit) : SiText(type, si, unit);
  }
  std::string T(double t) const { return (*this)(UnitType::kTemperature, t, "°C"); }
  std::string Shown(const Given& g) const {
    if (!g.input) return "t = " + T(g.value);
    const InputInfo& info = Info(*g.input);
    return std::string(info.name) + " = " + (*this)(info.unit_type, g.value, info.unit);
  }
};

// A refusal of one value, in the shape the readers of every interface use:
// "mg_Nm3: -640791690 is below 0; give ...".
[[noreturn]] void RefuseValue(const char* name, double v, const char* bound, double lowest,
                              const std::string& accepted) {
  const std::string problem = std::isfinite(v)
                                  ? Number(v) + " is " + bound + " " + Number(lowest)
                                  : Number(v) + " is not a finite number";
  throw SolveError(std::string(name) + ": " + problem + "; give " + accepted);
}

void CheckValue(const Given& g) {
  const double v = g.value;
  const bool finite = std::isfinite(v);
  if (!g.input) {
    if (!finite || !(v > -kKelvin))
      RefuseValue("t", v, "not above", -kKelvin,
                  "a dry-bulb temperature in °C above -273.15");
    return;
  }
  const InputInfo& info = Info(*g.input);
  const std::string what = std::string(info.what) + " in " + info.unit_words;
  switch (info.lowest) {
    case InputBound::kAny:
      if (!finite) RefuseValue(info.name, v, "", 0, what);
      break;
    case InputBound::kAboveZero:
      if (!finite || !(v > 0)) RefuseValue(info.name, v, "not above", 0, what + " above 0");
      break;
    case InputBound::kFromZero:
      if (!finite || !(v >= 0)) RefuseValue(info.name, v, "below", 0, what + " from 0 up");
      break;
    case InputBound::kAboveAbsoluteZero:
      if (!finite || !(v > -kKelvin))
        RefuseValue(info.name, v, "not above", -kKelvin, what + " above -273.15");
      break;
  }
}

// What the searches need of a gas at one pressure.
struct Context {
  const Gas& gas;
  CGas& cls;
  double p;
  const CorrelationRange* curve;
  double vapour_m;
};

// The relative humidity, %, that `in` = `v` stands for at t, as At finds it;
// NaN where At would give no humid state. Extended, it goes on past the
// ends where the input gives no humidity from 0 up (an enthalpy below the
// dry carrier's, a wet bulb that needs a negative humidity or lies above t,
// a volume beyond dry gas), as the input's formula continues, so that a scan
// brackets a state whose window of t is narrower than its step.
double HumidityAt(const Context& c, Input in, double v, double t, const Value& ps,
                  bool extended = false) {
  if (!ps.ok()) return kNaN;
  const internal::Humidity h =
      internal::RelativeHumidity(c.cls, Conditions{t, c.p, in, v}, ps, c.curve, c.vapour_m);
  if (h.status != Status::kOk) return extended && std::isfinite(h.ur) ? h.ur : kNaN;
  // Where the vapour alone would fill the gas there is no state; the formulas
  // of the humidity still go on there, as its extension.
  if (!extended && !(ps.value * h.ur / 100 < 100 * c.p)) return kNaN;
  return h.ur;
}

// A pair without t: `met` = `a`, `other` = `b`.
struct Pair {
  Input met;
  double a;
  Input other;
  double b;
};

// Whether the met input is a dry gas at every t and the other an enthalpy
// or a volume: then the other's dry value is compared, since its humidity is
// 0 only at the edge of where it has one, and may fall either side of it.
bool DryPair(const Pair& pr) {
  return ZeroIsDry(pr.met) && pr.a == 0 && (pr.other == Input::kH || pr.other == Input::kV);
}

// The enthalpy or volume of the dry gas at t, by the formulas of a state.
double DryValue(const Context& c, Input in, double t) {
  if (in == Input::kH) return c.cls.ClEntalpia(t, 0, c.p);
  return (1 + c.cls.ClUmAss(t, 0, c.p) / 1000) / c.cls.Densita(t, 0, c.p);
}

// Zero where the two inputs stand for the same state at t.
double Mismatch(const Context& c, const Pair& pr, double t) {
  if (DryPair(pr)) return DryValue(c, pr.other, t) - pr.b;
  const Value ps = internal::SaturationPressure(c.cls, t, c.curve);
  return HumidityAt(c, pr.met, pr.a, t, ps, true) - HumidityAt(c, pr.other, pr.b, t, ps, true);
}

// Whether both inputs give a state at t (not only their extensions), and it
// is one state: no more than saturated, the two humidities the same.
enum class AtRoot { kState, kAboveSaturation, kNone };
AtRoot Classify(const Context& c, const Pair& pr, double t) {
  constexpr double kSame = 1e-7;  // relative
  if (DryPair(pr)) {
    const double dry = DryValue(c, pr.other, t);
    return std::fabs(dry - pr.b) <= kSame * std::max(1.0, std::fabs(pr.b)) ? AtRoot::kState
                                                                           : AtRoot::kNone;
  }
  const Value ps = internal::SaturationPressure(c.cls, t, c.curve);
  const double ua = HumidityAt(c, pr.met, pr.a, t, ps);
  const double ub = HumidityAt(c, pr.other, pr.b, t, ps);
  if (!std::isfinite(ua) || !std::isfinite(ub)) return AtRoot::kNone;
  if (std::fabs(ua - ub) > kSame * std::max(1.0, std::fabs(ua))) return AtRoot::kNone;
  return ua <= 100 * (1 + 1e-9) ? AtRoot::kState : AtRoot::kAboveSaturation;
}

struct Root {
  double t;
  double lo, hi;  // the scan's bracket
  // An end of the range that only the other input's state meets exactly:
  // the state is computed from it.
  bool from_other = false;
};

struct Scan {
  std::vector<double> t, f;
};

Scan ScanOf(const Context& c, const Pair& pr, double lo, double hi) {
  Scan s;
  for (int i = 0; i < kScanPoints; ++i) {
    const double t = i + 1 == kScanPoints ? hi : lo + (hi - lo) * i / (kScanPoints - 1);
    s.t.push_back(t);
    s.f.push_back(Mismatch(c, pr, t));
  }
  return s;
}

// Where the mismatch stops being finite between `finite` and `gap`, as close
// to it as a double allows: the scan can step over a state that lies
// between a pole of an input's formula and the end of its range.
double EdgeOfFinite(const Context& c, const Pair& pr, double finite, double gap) {
  for (int i = 0; i < 64; ++i) {  // halves the bracket down to its last bits
    const double m = finite + (gap - finite) / 2;
    if (m == finite || m == gap) break;
    (std::isfinite(Mismatch(c, pr, m)) ? finite : gap) = m;
  }
  return finite;
}

std::vector<Root> Roots(const Context& c, const Pair& pr, Scan s) {
  std::vector<Root> roots;
  const auto f = [&](double t) { return Mismatch(c, pr, t); };
  // A finite point beside one that is not: a point at the edge between them.
  for (int i = 0; i + 1 < static_cast<int>(s.t.size()); ++i) {
    const bool finite0 = std::isfinite(s.f[i]), finite1 = std::isfinite(s.f[i + 1]);
    if (finite0 == finite1) continue;
    const double edge =
        finite0 ? EdgeOfFinite(c, pr, s.t[i], s.t[i + 1]) : EdgeOfFinite(c, pr, s.t[i + 1], s.t[i]);
    if (edge == s.t[i] || edge == s.t[i + 1]) continue;
    s.t.insert(s.t.begin() + i + 1, edge);
    s.f.insert(s.f.begin() + i + 1, f(edge));
    ++i;
  }
  // Where |f| dips between two scan points of one sign, two roots may lie
  // closer than the step (heavy in a solvent, h and v): the dip's bottom,
  // found by a golden-section search, brackets them if it crosses.
  for (int i = 1; i + 1 < static_cast<int>(s.t.size()); ++i) {
    const double fl = s.f[i - 1], fm = s.f[i], fr = s.f[i + 1];
    if (!std::isfinite(fl) || !std::isfinite(fm) || !std::isfinite(fr)) continue;
    if (fm == 0 || (fl < 0) != (fm < 0) || (fm < 0) != (fr < 0)) continue;
    if (!(std::fabs(fm) < std::fabs(fl) && std::fabs(fm) <= std::fabs(fr))) continue;
    const double sign = fm < 0 ? -1 : 1;
    const auto g = [&](double t) {
      const double v = sign * f(t);
      return std::isfinite(v) ? v : std::numeric_limits<double>::infinity();
    };
    constexpr double kGolden = 0.6180339887498949;
    double a = s.t[i - 1], b = s.t[i + 1];
    double c = b - kGolden * (b - a), d = a + kGolden * (b - a);
    double gc = g(c), gd = g(d);
    for (int k = 0; k < 60 && gc > 0 && gd > 0; ++k) {  // 60 steps: the bracket shrinks 1e12-fold
      if (gc < gd) {
        b = d, d = c, gd = gc;
        c = b - kGolden * (b - a), gc = g(c);
      } else {
        a = c, c = d, gc = gd;
        d = a + kGolden * (b - a), gd = g(d);
      }
    }
    const double bottom = gc <= gd ? c : d;
    if (!(std::min(gc, gd) <= 0)) continue;
    const auto at = std::upper_bound(s.t.begin(), s.t.end(), bottom) - s.t.begin();
    if (s.t[at - 1] == bottom) continue;
    s.t.insert(s.t.begin() + at, bottom);
    s.f.insert(s.f.begin() + at, f(bottom));
    ++i;
  }
  for (int i = 0; i + 1 < static_cast<int>(s.t.size()); ++i) {
    const double f0 = s.f[i], f1 = s.f[i + 1];
    if (!std::isfinite(f0) || !std::isfinite(f1)) continue;
    if ((f0 < 0) == (f1 < 0) && f0 != 0 && f1 != 0) continue;
    const std::optional<double> t = internal::FindRoot(f, s.t[i], s.t[i + 1]);
    if (!t) continue;
    if (!roots.empty() && std::fabs(roots.back().t - *t) <= 1e-9 * std::max(1.0, std::fabs(*t)))
      continue;  // the same root at a shared end of two brackets
    roots.push_back({*t, s.t[i], s.t[i + 1]});
  }
  return roots;
}

// The root of the pair with one value moved, near `r`; NaN when none.
double Moved(const Context& c, const Pair& pr, const Root& r) {
  const auto f = [&](double t) { return Mismatch(c, pr, t); };
  std::optional<double> t = internal::FindRoot(f, r.lo, r.hi);
  if (!t) t = internal::FindRoot(f, std::max(r.lo - 5, r.t - 5), std::min(r.hi + 5, r.t + 5));
  return t ? *t : kNaN;
}

// K: what the class search behind `in` (a dew point or a wet bulb given as
// a state reports it) may be off, at t; 0 for a closed formula. A dew point
// is off by about as much as the class's dew point of `state` misses the one
// given, since its curve's inverse deviates smoothly: twice that is taken.
double SearchTolerance(const Context& c, Input in, double v, double t, const State& state) {
  if (in == Input::kDew) {
    const Value& dew = state[Quantity::kDewPoint];
    return dew.ok() ? 2 * std::fabs(dew.value - v) + kDewPointFloor : kDewPointTolerance;
  }
  if (in != Input::kWetBulb) return 0;
  constexpr double kStep = 1e-3;  // K
  const double slope =
      (c.cls.ClUmSpec(v + kStep, t, c.p) - c.cls.ClUmSpec(v - kStep, t, c.p)) / (2 * kStep);
  const double bisection = kWetBulbHumidityTolerance / std::fabs(slope);
  // At saturation the class reports the wet bulb as t, where the
  // psychrometer formula, a solvent's with water's constants, need not give
  // the saturated humidity: what the state's wet bulb misses the one given by
  // is then the larger part, taken twice as for a dew point.
  const Value& wet_bulb = state[Quantity::kWetBulb];
  return wet_bulb.ok() ? std::max(bisection, 2 * std::fabs(wet_bulb.value - v)) : bisection;
}

// K: how far t moves when each given property moves by its class search's
// tolerance; infinite where a moved pair has no root near.
double TemperatureTolerance(const Context& c, const Pair& pr, const Root& r, const State& state) {
  double spread = 0;
  const double da = SearchTolerance(c, pr.met, pr.a, r.t, state);
  const double db = SearchTolerance(c, pr.other, pr.b, r.t, state);
  // Either way: the searches leave their error of either sign, and t need
  // not move alike for both.
  const auto moved = [&](double a, double b) { return std::fabs(Moved(c, {pr.met, a, pr.other, b}, r) - r.t); };
  if (da > 0) spread += std::max(moved(pr.a + da, pr.b), moved(pr.a - da, pr.b));
  if (db > 0) spread += std::max(moved(pr.a, pr.b + db), moved(pr.a, pr.b - db));
  if (std::isnan(spread)) return std::numeric_limits<double>::infinity();
  return std::max(kExactTolerance, spread);
}

// g/kg: how far x moves when t moves by `tolerance` either way along the met
// input; with a wet bulb at least what the class's bisection leaves of x.
double HumidityTolerance(const Gas& gas, const Pair& pr, double t, double tolerance,
                         const State& state) {
  const Value& x = state[Quantity::kAbsoluteHumidity];
  if (!x.ok()) return kNaN;
  double spread = 0;
  for (double dt : {-tolerance, tolerance}) {
    const Value moved = gas.At(Conditions{t + dt, state.conditions.p, pr.met, pr.a},
                               {Quantity::kAbsoluteHumidity})[Quantity::kAbsoluteHumidity];
    if (moved.ok()) spread = std::max(spread, std::fabs(moved.value - x.value));
  }
  if (pr.met == Input::kWetBulb || pr.other == Input::kWetBulb)
    spread = std::max(spread, kWetBulbHumidityTolerance);
  return spread;
}

// Whether the humidities of the two inputs change with t so nearly alike at
// `t` that the pair says next to nothing of t (a heavy solvent's h and v).
constexpr double kParallel = 1e-3;
bool NearlyParallel(const Context& c, const Pair& pr, double t) {
  constexpr double kDt = 1e-3;  // K
  const auto slope = [&](Input in, double v) {
    const Value up = internal::SaturationPressure(c.cls, t + kDt, c.curve);
    const Value down = internal::SaturationPressure(c.cls, t - kDt, c.curve);
    return (HumidityAt(c, in, v, t + kDt, up, true) - HumidityAt(c, in, v, t - kDt, down, true)) /
           (2 * kDt);
  };
  const double sa = slope(pr.met, pr.a), sb = slope(pr.other, pr.b);
  if (!std::isfinite(sa) || !std::isfinite(sb)) return false;
  return std::fabs(sa - sb) <= kParallel * std::max(std::fabs(sa), std::fabs(sb));
}

// The solved state from `met` at its t, with the tolerance of that t.
Solved Answer(const Gas& gas, const Pair& pr, const Given& met, const Given& other, State state,
              double tolerance, const Writer& w) {
  const double t = state.conditions.t;
  Solved out;
  out.searched = true;
  out.met = met;
  out.other = other;
  out.state = std::move(state);
  out.other_value = out.state[QuantityOf(*other.input)];
  out.t_tolerance_K = tolerance;
  out.x_tolerance_g_per_kg = HumidityTolerance(gas, pr, t, tolerance, out.state);
  const char* name = Info(*other.input).name;
  std::string missed;
  if (out.other_value.ok()) {
    const double scale =
        IsTemperature(*other.input) ? other.value + kKelvin : std::fabs(other.value);
    const double diff = std::fabs(out.other_value.value - other.value);
    out.missed_relative = scale > 0 ? diff / scale : diff;
    missed =
        out.missed_relative > kMissedNoted
            ? std::string(name) + " is missed by " + Number(out.missed_relative) +
                  " relative (the state gives " +
                  w(Info(*other.input).unit_type, out.other_value.value, Info(*other.input).unit) +
                  ")"
            : std::string(name) + " is met to within " + Number(kMissedNoted) + " relative";
  } else {
    out.missed_relative = kNaN;
    missed =
        std::string("the state gives no ") + name + " (" + ReasonText(out.other_value.status) + ")";
  }
  out.text = "t found from " + std::string(Info(*met.input).name) + " and " + name +
             " (the state is computed from " + Info(*met.input).name + " at that t): " + missed +
             "; t is good to " + Number(tolerance) + " K" +
             (std::isfinite(out.x_tolerance_g_per_kg)
                  ? ", x to " + w(UnitType::kAbsoluteHumidity, out.x_tolerance_g_per_kg, "g/kg")
                  : std::string());
  return out;
}

// A saturated state given by its own wet bulb or dew point: the class's
// bisection leaves the wet bulb it reports off by up to
// kWetBulbHumidityTolerance of humidity, its dew point is its curve's
// inverse, so the two may meet only just above saturation, or not at all. Where `met`
// saturates and the wet bulb's humidity lies that close to its own, that
// state is the answer, good to where the gap along `met` leaves that band
// (for a dew point, twice what the class's dew point there misses the one given).
// The pair with its wet bulb (else its dew point) second, where the other is
// neither rh nor the same kind: the pair whose saturated state a search's
// looseness may hide.
std::optional<Pair> LoosePair(const Pair& pr) {
  const Input loose = pr.met == Input::kWetBulb || pr.other == Input::kWetBulb ? Input::kWetBulb
                                                                               : Input::kDew;
  if (pr.met != loose && pr.other != loose) return std::nullopt;
  const Pair out = pr.met == loose ? Pair{pr.other, pr.b, pr.met, pr.a} : pr;
  if (out.met == Input::kRh) return std::nullopt;
  return out;
}

struct Saturated {
  double t;          // °C, where the plain input saturates
  double tolerance;  // K
};
std::optional<Saturated> SaturatedCandidate(const Gas& gas, const Context& c, const Pair& pr,
                                            double lo, double hi) {
  const auto saturation = [&](double t) {
    const Value ps = internal::SaturationPressure(c.cls, t, c.curve);
    return HumidityAt(c, pr.met, pr.a, t, ps, true) - 100;
  };
  // g/kg: the wet bulb's humidity less that of `met`'s state at t.
  const auto gap = [&](double t) {
    const Value x = gas.At(Conditions{t, c.p, pr.met, pr.a},
                           {Quantity::kAbsoluteHumidity})[Quantity::kAbsoluteHumidity];
    return x.ok() ? c.cls.ClUmSpec(pr.b, t, c.p) - x.value : kNaN;
  };
  double t0 = lo, f0 = saturation(lo);
  for (int i = 1; i < kScanPoints; ++i) {
    const double t1 = i + 1 == kScanPoints ? hi : lo + (hi - lo) * i / (kScanPoints - 1);
    const double f1 = saturation(t1);
    const bool crosses = std::isfinite(f0) && std::isfinite(f1) && (f0 < 0) != (f1 < 0);
    const double from = t0;
    t0 = t1, f0 = f1;
    if (!crosses) continue;
    const std::optional<double> ts = internal::FindRoot(saturation, from, t1);
    if (!ts) continue;
    if (!gas.At(*ts, pr.met, pr.a, c.p)[Quantity::kAbsoluteHumidity].ok()) continue;
    if (pr.other == Input::kDew) {
      // The class's dew point of that state is the one given, as far as its
      // curve's inverse stays from the forward curve.
      const Value dew = gas.At(Conditions{*ts, c.p, pr.met, pr.a},
                               {Quantity::kDewPoint})[Quantity::kDewPoint];
      if (!dew.ok() || !(std::fabs(dew.value - pr.b) <= kDewPointTolerance)) continue;
      return Saturated{*ts,
                       std::max(kExactTolerance, 2 * std::fabs(dew.value - pr.b) + kDewPointFloor)};
    }
    const double g = gap(*ts);
    // At saturation the class reports t as the wet bulb, where a solvent's
    // psychrometer formula can miss the saturated humidity by more than the
    // bisection's 0.001 g/kg: a wet bulb the state itself reports is met.
    const Value reported = gas.At(Conditions{*ts, c.p, pr.met, pr.a},
                                  {Quantity::kWetBulb})[Quantity::kWetBulb];
    constexpr double kStep = 1e-3;  // K
    const double per_k =
        (c.cls.ClUmSpec(pr.b + kStep, *ts, c.p) - c.cls.ClUmSpec(pr.b - kStep, *ts, c.p)) /
        (2 * kStep);
    const bool own = reported.ok() &&
                     std::fabs(reported.value - pr.b) <= kWetBulbHumidityTolerance / std::fabs(per_k);
    if (!(std::fabs(g) <= kWetBulbHumidityTolerance) && !own) continue;
    constexpr double kDt = 1e-3;  // K, on the unsaturated side
    const double slope = (gap(*ts + kDt) - g) / kDt;
    return Saturated{*ts, std::max(kExactTolerance, (kWetBulbHumidityTolerance + std::fabs(g)) /
                                                        std::fabs(slope))};
  }
  return std::nullopt;
}

std::optional<Solved> SaturatedByItsOwn(const Gas& gas, const Context& c, const Pair& pr,
                                         const Given& met, const Given& other, double lo,
                                         double hi, const Writer& w) {
  const std::optional<Saturated> sat = SaturatedCandidate(gas, c, pr, lo, hi);
  if (!sat) return std::nullopt;
  const std::string both = w.Shown(met) + " and " + w.Shown(other);
  if (!(sat->tolerance <= kBarelyFixedK))
    throw SolveError(
        both + " barely fix the state: at saturation, near t = " + w.T(sat->t) +
        (pr.other == Input::kDew
             ? std::string(", the class's dew point")
             : ", the class's wet bulb, good to " +
                   w(UnitType::kAbsoluteHumidity, kWetBulbHumidityTolerance, "g/kg") +
                   " of humidity,") +
        " leaves t uncertain by " +
        (std::isfinite(sat->tolerance) ? Number(sat->tolerance) + " K" : "more than 5 K") +
        ", over " + Number(kBarelyFixedK) + " K; give t or another property");
  return Answer(gas, pr, met, other, gas.At(sat->t, pr.met, pr.a, c.p), sat->tolerance, w);
}

// Where a wet bulb and `met` meet only within what the class's bisection
// leaves of the wet bulb's humidity: at a trace of vapour, where `met`'s
// state ends (an enthalpy or a volume at the dry carrier's), the two can run
// side by side without crossing. The edge and how far inward they stay that
// close; NaN where they do not.
struct Band {
  double t;      // °C, the edge of `met`'s state
  double width;  // K, how far inward the two stay within the bisection's looseness
};
Band LooselyMet(const Gas& gas, const Context& c, const Pair& pr, double lo, double hi) {
  const auto x_of = [&](double t) {
    const Value x = gas.At(Conditions{t, c.p, pr.met, pr.a},
                           {Quantity::kAbsoluteHumidity})[Quantity::kAbsoluteHumidity];
    return x.ok() ? x.value : kNaN;
  };
  const auto gap = [&](double t) { return c.cls.ClUmSpec(pr.b, t, c.p) - x_of(t); };
  for (int i = 0; i + 1 < kScanPoints; ++i) {
    double a = lo + (hi - lo) * i / (kScanPoints - 1);
    double b = lo + (hi - lo) * (i + 1) / (kScanPoints - 1);
    if (std::isfinite(x_of(a)) == std::isfinite(x_of(b))) continue;
    // The edge of `met`'s state, on its side.
    if (!std::isfinite(x_of(a))) std::swap(a, b);
    for (int k = 0; k < 64; ++k) {
      const double m = a + (b - a) / 2;
      if (m == a || m == b) break;
      (std::isfinite(x_of(m)) ? a : b) = m;
    }
    if (!(std::fabs(gap(a)) <= kWetBulbHumidityTolerance)) continue;
    // How far inward the two stay that close: the band t lies in.
    constexpr double kReach = 5;  // K
    const double dir = a < b ? -1 : 1;
    const auto outside = [&](double d) { return !(std::fabs(gap(a + dir * d)) <= kWetBulbHumidityTolerance); };
    if (!outside(kReach)) return {a, kReach};
    double in = 0, out = kReach;
    for (int k = 0; k < 64 && out - in > 1e-9; ++k) {
      const double m = (in + out) / 2;
      (outside(m) ? out : in) = m;
    }
    return {a, out};
  }
  return {kNaN, kNaN};
}

// Where a wet bulb and `met` come closest, when they meet only within what
// the class's bisection leaves of the wet bulb's humidity (a hot solvent, far
// above its wet bulb, at pressure): the two curves run side by side, and the
// band where they stay that close is all the pair says of t. `at_end` where
// the closest lies at an end of the range searched.
struct Closest {
  double t = kNaN;      // °C
  double width = kNaN;  // K, the band within the bisection's looseness
  bool at_end = false;
};
Closest ClosestMeeting(const Gas& gas, const Context& c, const Pair& pr, double lo, double hi) {
  // Only a state: a wet bulb no higher than t, `met` short of saturation
  // (the wet bulb's formula goes on above t, where a humidity given with
  // the saturated answer would meet it).
  const auto gap = [&](double t) {
    if (!(pr.b <= t)) return std::numeric_limits<double>::infinity();
    const State s = gas.At(Conditions{t, c.p, pr.met, pr.a}, {Quantity::kAbsoluteHumidity});
    const Value& x = s[Quantity::kAbsoluteHumidity];
    if (s.notes.Contains(Note::kAnsweredAtSaturation)) return std::numeric_limits<double>::infinity();
    const double g = x.ok() ? std::fabs(c.cls.ClUmSpec(pr.b, t, c.p) - x.value) : kNaN;
    return std::isfinite(g) ? g : std::numeric_limits<double>::infinity();
  };
  const auto at = [&](int i) {
    return i + 1 == kScanPoints ? hi : lo + (hi - lo) * i / (kScanPoints - 1);
  };
  int best = 0;
  double best_gap = gap(lo);
  for (int i = 1; i < kScanPoints; ++i)
    if (const double g = gap(at(i)); g < best_gap) best = i, best_gap = g;
  if (!std::isfinite(best_gap)) return {};
  // The bottom of the gap between the scan's neighbours.
  const internal::Minimum bottom = internal::GoldenSectionMinimum(
      gap, at(std::max(0, best - 1)), at(std::min(kScanPoints - 1, best + 1)));
  double t = bottom.t;
  double g = bottom.f;
  for (const double end : {lo, hi})
    if (const double ge = gap(end); ge <= g) t = end, g = ge;
  if (!(g <= kWetBulbHumidityTolerance)) return {};
  // How far either way, within the range, the two stay that close.
  constexpr double kReach = 5;  // K
  double width = 0;
  for (const double dir : {-1.0, 1.0}) {
    const double room = std::min(kReach, dir < 0 ? t - lo : hi - t);
    const auto close = [&](double d) { return gap(t + dir * d) <= kWetBulbHumidityTolerance; };
    if (close(room)) {
      width += room;
      continue;
    }
    double in = 0, out = room;
    for (int k = 0; k < 64 && out - in > 1e-9; ++k) {
      const double m = (in + out) / 2;
      (close(m) ? in : out) = m;
    }
    width += out;
  }
  return {t, width, t == lo || t == hi};
}

// A saturated state of a pair without a wet bulb or a dew point: where one
// input's humidity reaches 100 % and the state from it there gives the other
// back. A trace of vapour leaves the humidity an enthalpy or a volume stands
// for good to few digits, so the two may meet only just above saturation, or
// not cross at all, while the saturated state has both.
std::optional<Root> SaturatedGivingBack(const Gas& gas, const Context& c, const Pair& pr,
                                        double lo, double hi) {
  for (const bool swap : {false, true}) {
    const Pair use = swap ? Pair{pr.other, pr.b, pr.met, pr.a} : pr;
    if (use.met == Input::kRh) continue;
    const auto f = [&](double t) {
      const Value ps = internal::SaturationPressure(c.cls, t, c.curve);
      return HumidityAt(c, use.met, use.a, t, ps, true) - 100;
    };
    const auto gives = [&](double t) {
      const Quantity q = QuantityOf(use.other);
      const Value got = gas.At(Conditions{t, c.p, use.met, use.a}, {q})[q];
      const double scale =
          IsTemperature(use.other) ? std::fabs(use.b) + kKelvin : std::fabs(use.b);
      return got.ok() && std::fabs(got.value - use.b) <= 1e-9 * scale;
    };
    std::vector<double> candidates;
    // An end where the input saturates to within its last digits.
    for (const double end : {lo, hi})
      if (std::fabs(f(end)) <= 1e-7) candidates.push_back(end);
    double t0 = lo, f0 = f(lo);
    for (int i = 1; i < kScanPoints; ++i) {
      const double t1 = i + 1 == kScanPoints ? hi : lo + (hi - lo) * i / (kScanPoints - 1);
      const double f1 = f(t1);
      if (std::isfinite(f0) && std::isfinite(f1) && (f0 < 0) != (f1 < 0))
        if (const std::optional<double> ts = internal::FindRoot(f, t0, t1))
          candidates.push_back(*ts);
      t0 = t1, f0 = f1;
    }
    for (const double t : candidates)
      if (gives(t)) return Root{t, t, t, swap};
  }
  return std::nullopt;
}

// States found along one input alone: the t where the state from it gives
// the other's value, scanned and bracketed on that value itself. At a trace
// of vapour, or saturated, the humidity an enthalpy or a volume stands for is
// good to few digits and their mismatch need not cross, while the other's own
// value, a closed formula of the state, does.
std::vector<Root> AlongOneInput(const Gas& gas, const Context& c, const Pair& pr, double lo,
                                double hi) {
  for (const bool swap : {false, true}) {
    const Pair use = swap ? Pair{pr.other, pr.b, pr.met, pr.a} : pr;
    const Quantity q = QuantityOf(use.other);
    const double scale = IsTemperature(use.other) ? std::fabs(use.b) + kKelvin : std::fabs(use.b);
    const auto f = [&](double t) {
      const State s = gas.At(Conditions{t, c.p, use.met, use.a}, {q});
      if (!s[q].ok() || s.notes.Contains(Note::kAnsweredAtSaturation)) return kNaN;
      return s[q].value - use.b;
    };
    std::vector<Root> roots;
    double t0 = lo, f0 = f(lo);
    for (int i = 1; i < kScanPoints; ++i) {
      const double t1 = i + 1 == kScanPoints ? hi : lo + (hi - lo) * i / (kScanPoints - 1);
      const double f1 = f(t1);
      if (std::isfinite(f0) && std::isfinite(f1) && ((f0 < 0) != (f1 < 0) || f1 == 0))
        if (const std::optional<double> t = internal::FindRoot(f, t0, t1))
          if (std::fabs(f(*t)) <= 1e-9 * scale &&
              (roots.empty() || std::fabs(roots.back().t - *t) > 1e-9 * std::max(1.0, std::fabs(*t))))
            roots.push_back({*t, t0, t1, swap});
      t0 = t1, f0 = f1;
    }
    if (!roots.empty()) return roots;
  }
  return {};
}

// Whether the state from the met input at t gives the other back, to its
// last digits, short of saturation.
bool GivesBack(const Gas& gas, const Pair& pr, double t, double p) {
  const Quantity q = QuantityOf(pr.other);
  const State at = gas.At(Conditions{t, p, pr.met, pr.a}, {q, Quantity::kRelativeHumidity});
  if (!at[q].ok() || !at[Quantity::kRelativeHumidity].ok() ||
      at.notes.Contains(Note::kAnsweredAtSaturation))
    return false;
  const double scale = IsTemperature(pr.other) ? std::fabs(pr.b) + kKelvin : std::fabs(pr.b);
  return std::fabs(at[q].value - pr.b) <= 1e-9 * scale;
}

// Whether the two humidities at t agree relative to themselves.
bool HumiditiesAgree(const Context& c, const Pair& pr, double t) {
  if (DryPair(pr)) return true;
  const Value ps = internal::SaturationPressure(c.cls, t, c.curve);
  const double ua = HumidityAt(c, pr.met, pr.a, t, ps);
  const double ub = HumidityAt(c, pr.other, pr.b, t, ps);
  return std::fabs(ua - ub) <= 1e-7 * std::max(std::fabs(ua), std::fabs(ub));
}

// h and v of a dry gas: each is its dry carrier's value at one t, where the
// humidities both reach 0 and the root of their mismatch is good to few
// digits (the humidity a volume stands for near 0 least). Found as the dry
// carrier's t of h, where v must then be the dry carrier's too; the state is
// taken on the side where h has a humidity from 0 up.
std::optional<double> DryState(const Gas& gas, const Context& c, const Pair& pr, double lo,
                               double hi) {
  if (!((pr.met == Input::kH && pr.other == Input::kV) ||
        (pr.met == Input::kV && pr.other == Input::kH)))
    return std::nullopt;
  const double h = pr.met == Input::kH ? pr.a : pr.b;
  const double v = pr.met == Input::kV ? pr.a : pr.b;
  const std::optional<double> t = internal::FindRoot(
      [&](double tk) { return DryValue(c, Input::kH, tk) - h; }, lo, hi);
  if (!t || !(std::fabs(DryValue(c, Input::kV, *t) - v) <= 1e-9 * v)) return std::nullopt;
  const auto gives = [&](double tk) {
    const Quantity q = QuantityOf(pr.other);
    const State s = gas.At(Conditions{tk, c.p, pr.met, pr.a}, {q, Quantity::kAbsoluteHumidity});
    return s[q].ok() && s[Quantity::kAbsoluteHumidity].ok();
  };
  for (double step = 0; step <= 1e-9; step = step == 0 ? 1e-15 : step * 10)
    for (const double side : {-1.0, 1.0}) {
      const double tk = *t + side * step * (std::fabs(*t) + kKelvin);
      if (gives(tk)) return tk;
    }
  return std::nullopt;
}

// A dry gas given as 0.
bool DryAsGiven(const Given& g) { return ZeroIsDry(*g.input) && g.value == 0; }

// What two inputs without t can never give, refused before any search.
void RefuseWithoutT(const Given& a, const Given& b, const Given& met, const Given& other,
                    const std::string& both, const Writer& w) {
  if (FixesContent(*a.input) && FixesContent(*b.input))
    throw SolveError(std::string(Info(*a.input).name) + " and " + Info(*b.input).name +
                     " fix the same vapour content at a given pressure; give one of them with "
                     "t, rh, wet_bulb, h, v or mg_m3");
  if (*met.input == Input::kRh && met.value > 100)
    throw SolveError(w.Shown(met) + ": without t give a relative humidity from 0 to 100 %");
  if (DryAsGiven(met) && *other.input == Input::kWetBulb)
    throw SolveError(both + ": a dry gas has no wet bulb; give t or another property");
}

// The range of t searched: the search's own, within the vapour curve's and
// the carrier's heat fit's.
std::pair<double, double> SearchRange(const Gas& gas, const CorrelationRange* curve) {
  double lo = kSearchLow, hi = kSearchHigh;
  for (const CorrelationRange* r :
       {curve, FindRange(gas.carrier().class_name, Correlation::kSpecificHeat)}) {
    if (r == nullptr) continue;
    lo = std::max(lo, r->t_min_C);
    hi = std::min(hi, r->t_max_C);
  }
  return {lo, hi};
}

// The states where the mismatch of the two humidities crosses 0; a crossing
// above saturation goes to `saturated`.
std::vector<Root> StatesAtCrossings(const Context& c, const Pair& pr, const Scan& scan,
                                    std::vector<Root>& saturated) {
  const Gas& gas = c.gas;
  const double p = c.p;
  std::vector<Root> states;
  for (Root r : Roots(c, pr, scan)) {
    AtRoot k = Classify(c, pr, r.t);
    // A dry gas, or a trace of vapour, with h and v: the root lies where
    // both humidities reach 0, and its last bits can fall just past the
    // edge where one of them has a state. A step of a few ulps back finds it.
    for (double step = 1e-15; k == AtRoot::kNone && step <= 1e-9; step *= 10)
      for (const double side : {-1.0, 1.0}) {
        const double t = r.t + side * step * (std::fabs(r.t) + kKelvin);
        if (Classify(c, pr, t) != AtRoot::kState) continue;
        r.t = t;
        k = AtRoot::kState;
        break;
      }
    // A trace of vapour barely moves v, so the humidity v stands for is good
    // to few digits there while t is not: a root whose state gives the other
    // input back is a state though the humidities differ in their last
    // digits.
    const bool wet_bulb = pr.met == Input::kWetBulb || pr.other == Input::kWetBulb;
    if (k == AtRoot::kNone && !wet_bulb) {
      if (GivesBack(gas, pr, r.t, p)) {
        k = AtRoot::kState;
      } else if (GivesBack(gas, Pair{pr.other, pr.b, pr.met, pr.a}, r.t, p)) {
        k = AtRoot::kState;
        r.from_other = true;
      }
    }
    if (k == AtRoot::kState) {
      states.push_back(r);
      continue;
    }
    if (k == AtRoot::kAboveSaturation) saturated.push_back(r);
    // A crossing that is no state may hide one beside it in its bracket,
    // where a fit's jump (a heat capacity clamped at its end) turns the
    // mismatch back: the bracket is scanned once more, finer.
    for (const Root& inner : Roots(c, pr, ScanOf(c, pr, r.lo, r.hi))) {
      if (Classify(c, pr, inner.t) != AtRoot::kState) continue;
      const bool known = std::any_of(states.begin(), states.end(), [&](const Root& s) {
        return std::fabs(s.t - inner.t) <= 1e-9 * std::max(1.0, std::fabs(inner.t));
      });
      if (!known) states.push_back(inner);
    }
  }
  return states;
}

void AddStatesAtEnds(const Context& c, const Pair& pr, double lo, double hi,
                     std::vector<Root>& states) {
  const Gas& gas = c.gas;
  const double p = c.p;
  // A state at an end of the range searched need not change the mismatch's
  // sign there: each end is a state where the state from the met input gives
  // the other back, or where the two humidities agree relative to themselves,
  // not only to 1 %: a trace of vapour at the hot end gives tiny humidities
  // for any pair. At the cold end a trace barely moves v, so the humidity v
  // stands for is good to few digits there while t is not: the other's own
  // value is compared.
  for (const double end : {lo, hi}) {
    const bool known = std::any_of(states.begin(), states.end(), [&](const Root& s) {
      return std::fabs(s.t - end) <= 1e-6 * std::max(1.0, std::fabs(end));
    });
    if (known) continue;
    // A wet bulb is given back only to its bisection's looseness, within
    // which a root beside the end is the same state.
    const bool wet_bulb = pr.met == Input::kWetBulb || pr.other == Input::kWetBulb;
    const bool back = !wet_bulb && GivesBack(gas, pr, end, p);
    const bool back_from_other =
        !wet_bulb && !back && GivesBack(gas, Pair{pr.other, pr.b, pr.met, pr.a}, end, p);
    if (back || back_from_other ||
        (Classify(c, pr, end) == AtRoot::kState && HumiditiesAgree(c, pr, end)))
      states.push_back({end, end, end, back_from_other});
  }
}

void KeepStatesGivingTheOther(const Context& c, const Pair& pr, std::vector<Root>& states) {
  const Gas& gas = c.gas;
  const double p = c.p;
  // A state is one that gives the other input back: not one whose class
  // formulas meet but whose value of it is not available there (an
  // enthalpy outside its correlation's range).
  // A root at the very end of the other's correlation (pentane's heat fit
  // stops at -73.15 °C) can fall a few ulps outside it: a step back finds it.
  for (Root& r : states) {
    const Quantity q = QuantityOf(pr.other);
    const auto gives = [&](double t) {
      return gas.At(Conditions{t, p, pr.met, pr.a}, {q})[q].ok();
    };
    if (r.from_other || gives(r.t)) continue;
    for (double step = 1e-15; step <= 1e-9; step *= 10) {
      const double up = r.t + step * (std::fabs(r.t) + kKelvin);
      const double down = r.t - step * (std::fabs(r.t) + kKelvin);
      if (gives(up) && Classify(c, pr, up) == AtRoot::kState) {
        r.t = up;
        break;
      }
      if (gives(down) && Classify(c, pr, down) == AtRoot::kState) {
        r.t = down;
        break;
      }
    }
  }
  states.erase(std::remove_if(states.begin(), states.end(),
                              [&](const Root& r) {
                                const Quantity q = QuantityOf(pr.other);
                                const State at = gas.At(Conditions{r.t, p, pr.met, pr.a},
                                                        {q, Quantity::kRelativeHumidity});
                                if (at[q].ok()) return false;
                                // A dry gas has no wet bulb; one given that reads as dry
                                // within the bisection's precision meets it.
                                const Value& rh = at[Quantity::kRelativeHumidity];
                                const Value ps = internal::SaturationPressure(c.cls, r.t, c.curve);
                                return !(pr.other == Input::kWetBulb && rh.ok() && rh.value == 0 &&
                                         HumidityAt(c, pr.other, pr.b, r.t, ps) == 0);
                              }),
               states.end());
}

// Every state with both inputs, in order of t: at the crossings, at the ends
// of the range, and failing those, saturated or along one input.
std::vector<Root> FindStates(const Context& c, const Pair& pr, const Scan& scan, double lo,
                             double hi, std::vector<Root>& saturated) {
  std::vector<Root> states = StatesAtCrossings(c, pr, scan, saturated);
  AddStatesAtEnds(c, pr, lo, hi, states);
  KeepStatesGivingTheOther(c, pr, states);
  const Gas& gas = c.gas;
  const bool loose_input = pr.met == Input::kWetBulb || pr.other == Input::kWetBulb ||
                           pr.met == Input::kDew || pr.other == Input::kDew;
  if (states.empty() && !loose_input)
    if (const std::optional<Root> r = SaturatedGivingBack(gas, c, pr, lo, hi)) states.push_back(*r);
  if (states.empty() && !loose_input) states = AlongOneInput(gas, c, pr, lo, hi);
  std::sort(states.begin(), states.end(), [](const Root& x, const Root& y) { return x.t < y.t; });
  return states;
}

// A pair no crossing answers: saturated by its own wet bulb or dew point, a
// wet bulb met only within its bisection, or a dry gas's h and v. None when
// neither holds; a refusal where they barely fix the state.
std::optional<Solved> SolveWithoutACrossing(const Context& c, const Pair& pr, const Given& met,
                                            const Given& other, double lo, double hi,
                                            const std::string& both, const Writer& w) {
  const Gas& gas = c.gas;
  const double p = c.p;
  if (const std::optional<Pair> loose_pair = LoosePair(pr)) {
    const bool swapped = loose_pair->met != pr.met;
    if (std::optional<Solved> sat = SaturatedByItsOwn(gas, c, *loose_pair, swapped ? other : met,
                                                       swapped ? met : other, lo, hi, w))
      return *std::move(sat);
  }
  if (pr.other == Input::kWetBulb && pr.met != Input::kRh) {
    const Band band = LooselyMet(gas, c, pr, lo, hi);
    if (band.width > kBarelyFixedK)
      throw SolveError(both + " barely fix the state: near t = " + w.T(band.t) +
                       " they meet only within the " +
                       w(UnitType::kAbsoluteHumidity, kWetBulbHumidityTolerance, "g/kg") +
                       " of humidity the class's wet bulb is good to, over " +
                       Number(band.width) + (band.width >= 5 ? " K or more" : " K") +
                       " of t; give t or another property");
    if (band.width >= 0)
      return Answer(gas, pr, met, other, gas.At(band.t, *met.input, met.value, p),
                    std::max(kExactTolerance, band.width), w);
  }
  // Only where the state there has a wet bulb of the class's (none below
  // its search's -30 °C): a wet bulb it cannot report is met by none.
  const auto has_wet_bulb = [&](double t) {
    return std::isfinite(t) &&
           gas.At(Conditions{t, p, *met.input, met.value}, {Quantity::kWetBulb})[Quantity::kWetBulb]
               .ok();
  };
  if (const Closest near =
          pr.other == Input::kWetBulb ? ClosestMeeting(gas, c, pr, lo, hi) : Closest{};
      has_wet_bulb(near.t)) {
    if (near.width > kBarelyFixedK)
      throw SolveError(both + " barely fix the state: near t = " + w.T(near.t) +
                       (near.at_end ? ", at the end of the range searched," : "") +
                       " they meet only within the " +
                       w(UnitType::kAbsoluteHumidity, kWetBulbHumidityTolerance, "g/kg") +
                       " of humidity the class's wet bulb is good to, over " +
                       Number(near.width) + " K of t; give t or another property");
    if (near.width >= 0) {
      State state = gas.At(near.t, *met.input, met.value, p);
      if (state[Quantity::kAbsoluteHumidity].ok())
        return Answer(gas, pr, met, other, std::move(state), std::max(kExactTolerance, near.width),
                      w);
    }
  }
  if (const std::optional<double> t = DryState(gas, c, pr, lo, hi))
    return Answer(gas, pr, met, other, gas.At(*t, *met.input, met.value, p), kExactTolerance, w);
  return std::nullopt;
}

// No state, or more than one, refused, each in one line.
void RefuseUnlessOne(const Context& c, const Pair& pr, const Given& a, const Given& b,
                     const Given& met, const Given& other, const std::vector<Root>& states,
                     const std::vector<Root>& saturated, double lo, double hi,
                     const std::string& both, const Writer& w) {
  const Gas& gas = c.gas;
  const double p = c.p;
  const std::string at = " at " + w(UnitType::kPressureBar, p, "bar");
  if (states.empty()) {
    std::string why = " between " + w.T(lo) + " and " + w.T(hi);
    if (!saturated.empty())
      why = " (they meet only above saturation, at t = " + w.T(saturated[0].t) + ")";
    if ((*a.input == Input::kDew && *b.input == Input::kWetBulb && a.value > b.value) ||
        (*b.input == Input::kDew && *a.input == Input::kWetBulb && b.value > a.value))
      why = ": the dew point lies above the wet bulb";
    throw SolveError("no state has both " + both + at + why);
  }
  if (states.size() > 1) {
    std::string ts;
    for (const Root& r : states) {
      ts += (ts.empty() ? "" : " and ") + w.T(r.t);
      // Where the class searches leave a state's t loose, by how much.
      const Given& from = r.from_other ? other : met;
      const Pair used = r.from_other ? Pair{pr.other, pr.b, pr.met, pr.a} : pr;
      const double loose =
          TemperatureTolerance(c, used, r, gas.At(r.t, *from.input, from.value, p));
      if (loose > kBarelyFixedK)
        ts += " (uncertain by " +
              (std::isfinite(loose) ? Number(loose) + " K" : std::string("more than 5 K")) + ")";
    }
    throw SolveError("more than one state has both " + both + at + ": t = " + ts +
                     "; give t or another property");
  }
}

// The state at the one root, unless the class searches leave its t loose.
Solved AnswerAtRoot(const Context& c, const Pair& pr, const Root& root, const Given& met,
                    const Given& other, double lo, double hi, const std::string& both,
                    const Writer& w) {
  const Gas& gas = c.gas;
  const double p = c.p;
  if (NearlyParallel(c, pr, root.t))
    throw SolveError(both + " barely fix the state: near t = " + w.T(root.t) +
                     " the humidities they stand for change with t alike, to within " +
                     Number(100 * kParallel) + " %; give t or another property");
  const Given& from = root.from_other ? other : met;
  const Given& to = root.from_other ? met : other;
  const Pair used = root.from_other ? Pair{pr.other, pr.b, pr.met, pr.a} : pr;
  State state = gas.At(root.t, *from.input, from.value, p);
  double tolerance = TemperatureTolerance(c, used, root, state);
  // Near saturation the saturated state may meet a wet bulb or dew point as
  // well as the root, within what the class's search leaves of it: t is good
  // to no better than the distance between the two.
  if (const std::optional<Pair> loose_pair = LoosePair(pr)) {
    const std::optional<Saturated> sat = SaturatedCandidate(gas, c, *loose_pair, lo, hi);
    if (sat && std::fabs(sat->t - root.t) <= kBarelyFixedK)
      tolerance = std::max(tolerance, std::fabs(sat->t - root.t) + sat->tolerance);
  }
  if (!(tolerance <= kBarelyFixedK))
    throw SolveError(
        both + " barely fix the state: the class searches behind them leave t (" + w.T(root.t) +
        ") uncertain by " +
        (std::isinf(tolerance) ? std::string("more than 5 K") : Number(tolerance) + " K") +
        ", over " + Number(kBarelyFixedK) + " K; give t or another property");

  return Answer(gas, used, from, to, std::move(state), tolerance, w);
}

Solved SolveWithoutT(const Gas& gas, const Given& a, const Given& b, double p, const Writer& w) {
  // A dry gas given as 0 is met exactly, whatever else is given.
  const Given& met = DryAsGiven(a) != DryAsGiven(b) ? (DryAsGiven(a) ? a : b)
                     : Preference(*a.input) <= Preference(*b.input) ? a
                                                                     : b;
  const Given& other = &met == &a ? b : a;
  const std::string both = w.Shown(met) + " and " + w.Shown(other);
  RefuseWithoutT(a, b, met, other, both, w);

  CGas& cls = gas.legacy();
  const Value& m = gas[VapourQuantity::kMolecularWeight];
  const CorrelationRange* curve =
      FindRange(gas.vapour().class_name, Correlation::kSaturationPressure);
  const Context c{gas, cls, p, curve, m.ok() ? m.value : 0};
  const std::pair<double, double> range = SearchRange(gas, curve);
  const double lo = range.first, hi = range.second;
  const Pair pr{*met.input, met.value, *other.input, other.value};
  const Scan scan = ScanOf(c, pr, lo, hi);
  if (std::all_of(scan.f.begin(), scan.f.end(), [](double f) { return f == 0; }))
    throw SolveError(both + " hold together at every t; give t or another property");

  std::vector<Root> saturated;
  const std::vector<Root> states = FindStates(c, pr, scan, lo, hi, saturated);
  if (states.empty())
    if (std::optional<Solved> solved = SolveWithoutACrossing(c, pr, met, other, lo, hi, both, w))
      return *std::move(solved);
  RefuseUnlessOne(c, pr, a, b, met, other, states, saturated, lo, hi, both, w);
  return AnswerAtRoot(c, pr, states.front(), met, other, lo, hi, both, w);
}

}  // namespace

std::string NumberText(double v) {
  if (v == 0) return "0";
  char buf[64];
  const double magnitude = std::fabs(v);
  if (!(magnitude >= 1e-4 && magnitude < 1e9)) {
    const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6).ptr;
    return std::string(buf, end);
  }
  const int decimals = std::max(0, 5 - static_cast<int>(std::floor(std::log10(magnitude))));
  const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals).ptr;
  std::string text(buf, end);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

Quantity QuantityOf(Input in) {
  switch (in) {
    case Input::kRh: return Quantity::kRelativeHumidity;
    case Input::kX: return Quantity::kAbsoluteHumidity;
    case Input::kDew: return Quantity::kDewPoint;
    case Input::kWetBulb: return Quantity::kWetBulb;
    case Input::kH: return Quantity::kEnthalpy;
    case Input::kV: return Quantity::kSpecificVolume;
    case Input::kPpmv: return Quantity::kMoleFraction;
    case Input::kVol: return Quantity::kVolumePercent;
    case Input::kMgM3: return Quantity::kMassConcentration;
    case Input::kMgNm3: return Quantity::kMassConcentrationNormalDry;
  }
  return Quantity::kRelativeHumidity;
}

bool FixesContent(Input in) {
  return in == Input::kX || in == Input::kDew || in == Input::kPpmv || in == Input::kVol ||
         in == Input::kMgNm3;
}

const char* NameOf(const Given& given) { return given.input ? Info(*given.input).name : "t"; }

Solved Solve(const Gas& gas, const Given& a, const Given& b, double p) {
  return Solve(gas, a, b, p, ValueText());
}

Solved Solve(const Gas& gas, const Given& a, const Given& b, double p, const ValueText& text) {
  if (!(std::isfinite(p) && p > 0))
    RefuseValue("p", p, "not above", 0, "a total pressure in bar above 0");
  CheckValue(a);
  CheckValue(b);
  if (a.input == b.input)
    throw SolveError(std::string("two values of ") + NameOf(a) +
                     " given; give two different properties");
  if (!a.input || !b.input) {
    const Given& t = a.input ? b : a;
    const Given& in = a.input ? a : b;
    Solved out;
    out.state = gas.At(t.value, *in.input, in.value, p);
    out.met = in;
    out.other = t;
    out.other_value = Value::Of(t.value);
    return out;
  }
  return SolveWithoutT(gas, a, b, p, Writer{text});
}

std::optional<double> PressureAtAltitude(double z) {
  if (!(z >= kLowestAltitude && z <= kHighestAltitude)) return std::nullopt;
  // Standard atmosphere, ASHRAE Handbook Fundamentals (2017), ch. 1, eq. (3):
  // kPa at sea level, the lapse term per m and the exponent.
  constexpr double kSeaLevelKPa = 101.325;
  constexpr double kLapsePerM = 2.25577e-5;
  constexpr double kExponent = 5.2559;
  return kSeaLevelKPa * std::pow(1 - kLapsePerM * z, kExponent) / 100;
}

}  // namespace humidgas
