#include "humidgas/chart/chart.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include <fmt/format.h>

#include "humidgas/api/internal/root.h"
#include "humidgas/chart/clip.h"
#include "humidgas/render/units.h"
#include "humidgas/core/sentinels.h"
#include "humidgas/process/steps.h"

namespace humidgas::chart {

using render::CheckPair;
using render::Echo;
using render::InputUnit;
using render::TextNumber;

namespace {

// Relative humidity, %, by which a saturated state read back from a printed
// humidity may exceed 100.
constexpr double kSaturationRounding = 1e-6;
// The share of its humidity a coil's inlet must lose to have condensed,
// above the rounding of a balance.
constexpr double kCondensedRelative = 1e-9;


// Samples across the temperature range: about one per pixel column of the
// plot, so that a curve drawn through them departs from the library's values
// by far less than a pixel.
constexpr int kSamples = 720;
// Enthalpy lines are all but straight and each point costs a search: every
// third sample (kSamples is a multiple of it, so the warm end is one).
constexpr std::size_t kEnthalpyStride = 3;

constexpr int kMostTemperatureTicks = 14;
// A chart fitted to its points reaches this fraction of its span beyond
// them, so that no point sits on an edge.
constexpr double kPointMargin = 0.05;
// The ends a chart widened for its points is rounded out to, in °C or °F.
constexpr double kWidenedTemperatureRounding = 5;
// Samples along a process line that follows a curve.
constexpr int kPathSamples = 64;
// The handbook style's densities, in the chart's units.
constexpr int kHandbookMostTemperatureTicks = 80;
constexpr int kHandbookMostHumidityTicks = 40;
constexpr double kHandbookTemperatureLabels = 5;  // every 5th dry bulb and wet bulb
constexpr int kHandbookMostEnthalpyLines = 40;
constexpr double kHandbookScaleStepKj = 1;        // kJ/kg
constexpr double kHandbookScaleStepBtu = 0.5;     // Btu/lb
constexpr double kHandbookWetBulbStep = 1;        // K or °F
constexpr double kHandbookVolumeStepSi = 0.01;    // m³/kg
constexpr double kHandbookVolumeStepIp = 0.1;     // ft³/lb
constexpr int kMostHumidityTicks = 10;
constexpr int kMostEnthalpyLines = 16;
constexpr int kMostWetBulbLines = 14;
constexpr int kMostVolumeLines = 10;
// Temperatures along a specific-volume line (all but straight).
constexpr int kVolumeSamples = 48;

// The handbook's field for humid air near atmospheric pressure.
constexpr Range kAirFieldTemperature{0, 50};  // °C
constexpr Range kAirFieldHumidity{0, 30};     // g/kg
constexpr Range kAirFieldPressure{0.9, 1.1};  // bar

// The secondary axis switches from ppmv to vol % at this top.
constexpr double kPpmvAxisTop = 10000;
constexpr int kMostFractionTicks = 10;

// The chart's own searches (a humidity or a temperature where one of its
// lines lies) run on FindRoot, which closes its bracket to kRootRelativeWidth
// (1e-13) of max(1, |value|), in g/kg or °C. A chart is never narrower than
// kNarrowestSpan nor than kNarrowestRelativeSpan of its ends, so every point
// searched lies within kSearchTolerance of the chart's width or height of its
// line: far below a pixel.
constexpr double kSearchTolerance = 1e-6;
static_assert(internal::kRootRelativeWidth <= kSearchTolerance * kNarrowestRelativeSpan &&
              internal::kRootRelativeWidth <= kSearchTolerance * kNarrowestSpan);

// Tolerances of the library's own searches, to check that an answer is a root
// and not the end of its search interval.
constexpr double kTEntTolerance = 5;     // J/kg, ClTEnt
constexpr double kTEntUmTolerance = 50;  // J/kg, ClTEntUm

// A humidity the chart can draw: no sentinel (all negative), no NaN, no
// infinity.
bool Drawable(double x) { return std::isfinite(x) && x >= 0; }

// The root of `f` on [lo, hi] by FindRoot where f rises across it (f(lo) <= 0
// <= f(hi)), as every quantity the chart searches does; none where it does
// not, so that a stretch where a class's correlation turns over draws
// nothing. The ends are evaluated once.
template <class F>
std::optional<double> RisingRoot(F f, double lo, double hi) {
  const double f_lo = f(lo), f_hi = f(hi);
  if (!(f_lo <= 0 && f_hi >= 0)) return std::nullopt;
  return internal::FindRoot([&](double at) { return at == lo ? f_lo : at == hi ? f_hi : f(at); },
                            lo, hi);
}

// A range of the library's units as the chart's units show it.
std::string ShownRangeText(Range r, const InputInfo& in, Units u) {
  const Range shown = Shown(r, in.unit_type, u);
  return fmt::format("{} to {} {}", TextNumber(shown.lo), TextNumber(shown.hi), InputUnit(in, u));
}

struct Segment {
  DataPoint a, b;
  bool a_moved = false, b_moved = false;  // cut at an edge
};

// Liang-Barsky: the part of a-b inside the rectangle, if any.
bool ClipSegment(Segment& s, Range t, Range x) {
  const DataPoint a = s.a, b = s.b;
  if (!std::isfinite(a.t) || !std::isfinite(a.x) || !std::isfinite(b.t) || !std::isfinite(b.x))
    return false;
  const double dt = b.t - a.t, dx = b.x - a.x;
  const std::optional<ClipRange> inside = ClipToRectangle(a.t, a.x, dt, dx, t.lo, t.hi, x.lo, x.hi);
  if (!inside) return false;
  const double u0 = inside->u0, u1 = inside->u1;
  const auto at = [&](double u) {
    return DataPoint{std::clamp(a.t + u * dt, t.lo, t.hi), std::clamp(a.x + u * dx, x.lo, x.hi)};
  };
  s.a_moved = u0 > 0;
  s.b_moved = u1 < 1;
  if (s.a_moved) s.a = at(u0);
  if (s.b_moved) s.b = at(u1);
  return true;
}

bool Degenerate(const Polyline& line) {
  return std::all_of(line.begin(), line.end(), [&](const DataPoint& d) {
    return d.t == line.front().t && d.x == line.front().x;
  });
}

// Temperatures from lo to hi in `count` equal steps, both ends exact.
std::vector<double> Samples(Range t, int count) {
  std::vector<double> out;
  out.reserve(count + 1);
  for (int i = 0; i < count; ++i) out.push_back(t.lo + t.span() * i / count);
  out.push_back(t.hi);
  return out;
}

// Collects the drawable runs of a curve and keeps their parts inside the chart.
class CurveBuilder {
 public:
  CurveBuilder(const Range& t, const Range& x) : t_(t), x_(x) {}
  void Add(double t, double x) { run_.push_back({t, x}); }
  void Break() {
    for (Polyline& piece : ClipPolyline(run_, t_, x_)) pieces_.push_back(std::move(piece));
    run_.clear();
  }
  std::vector<Polyline> Finish() {
    Break();
    return std::move(pieces_);
  }

 private:
  Range t_, x_;
  Polyline run_;
  std::vector<Polyline> pieces_;
};

// The library's answers along the temperature range at one pressure.
struct Context {
  CGas& gas;
  double p;
  Range t, x;
  std::vector<double> temperatures;  // kSamples + 1
  std::vector<double> saturation;    // ClUmAss(t, 100, p) at each
  double t_saturated_max;            // the warmest sample with a drawable saturation humidity
};

Curve RelativeHumidityCurve(const Context& c, double rh) {
  CurveBuilder b(c.t, c.x);
  for (std::size_t i = 0; i < c.temperatures.size(); ++i) {
    const double t = c.temperatures[i];
    const double x = rh == 100 ? c.saturation[i] : c.gas.ClUmAss(t, rh, c.p);
    if (Drawable(x))
      b.Add(t, x);
    else
      b.Break();
  }
  return {CurveKind::kRelativeHumidity, rh, b.Finish()};
}

// The humidity at `t` of the gas whose enthalpy is h, searched between the
// dry gas and saturation `x_saturated` through the library's ClEntalpia1,
// which rises with the humidity. None when h lies outside that span.
std::optional<double> HumidityOfEnthalpy(CGas& gas, double h, double t, double x_saturated,
                                         double p) {
  return RisingRoot([&](double x) { return gas.ClEntalpia1(t, x / 1000, p) - h; }, 0,
                    x_saturated);
}

Curve EnthalpyCurve(const Context& c, double h) {
  CGas& gas = c.gas;
  Polyline line;
  // Where the line leaves saturation: left of the chart, or found by ClTEntUm.
  double start = c.t.lo;
  if (!(h <= gas.ClEntalpia(c.t.lo, 100, c.p))) {
    if (!(h <= gas.ClEntalpia(c.t_saturated_max, 100, c.p)))
      return {CurveKind::kEnthalpy, h, {}};  // saturated all across
    start = gas.ClTEntUm(h, 100, c.t.lo, c.t_saturated_max, c.p);
    const double x = gas.ClUmAss(start, 100, c.p);
    if (Drawable(x) && std::fabs(gas.ClEntalpia(start, 100, c.p) - h) < kTEntUmTolerance)
      line.push_back({start, x});
  }
  // Where it reaches the dry gas: found by ClTEnt along x = 0.
  const double t_dry = gas.ClTEnt(h, c.t.lo, c.t.hi, 0, 0, c.p);
  const bool dry_end = std::fabs(gas.ClEntalpia1(t_dry, 0, c.p) - h) < kTEntTolerance &&
                       t_dry > start && t_dry <= c.t.hi;

  for (std::size_t i = 0; i < c.temperatures.size(); i += kEnthalpyStride) {
    const double t = c.temperatures[i];
    if (t < start || (dry_end && t >= t_dry)) continue;
    if (!Drawable(c.saturation[i])) break;
    if (const auto x = HumidityOfEnthalpy(gas, h, t, c.saturation[i], c.p)) line.push_back({t, *x});
  }
  if (dry_end) line.push_back({t_dry, 0});
  return {CurveKind::kEnthalpy, h, ClipPolyline(line, c.t, c.x)};
}

Curve WetBulbCurve(const Context& c, double tw) {
  CurveBuilder b(c.t, c.x);
  const auto add = [&](double t) {
    const double x = c.gas.ClUmSpec(tw, t, c.p);
    // No physical state: the vapour boils at tw. A negative humidity is the
    // line running on below the chart.
    if (!std::isfinite(x) || x == kNoPhysicalState || x == kNotAvailable) return false;
    b.Add(t, x);
    return x >= c.x.lo;
  };
  bool going = tw < c.t.lo || add(tw);
  for (double t : c.temperatures) {
    if (!going) break;
    if (t > tw) going = add(t);
  }
  return {CurveKind::kWetBulb, tw, b.Finish()};
}

// The lowest and highest enthalpy of the unsaturated part of the chart: the
// enthalpy rises with both the temperature and the humidity.
Range EnthalpySpan(const Context& c) {
  const std::size_t last = static_cast<std::size_t>(
      std::find(c.temperatures.begin(), c.temperatures.end(), c.t_saturated_max) -
      c.temperatures.begin());
  const double x_top = std::min(c.x.hi, c.saturation[last]);
  return {c.gas.ClEntalpia1(c.t.lo, c.x.lo / 1000, c.p),
          c.gas.ClEntalpia1(c.t_saturated_max, x_top / 1000, c.p)};
}

// The coldest wet bulb of the chart, that of its cold, dry corner: where the
// psychrometer equation at the cold edge gives the lowest humidity. Searched
// down to 300 K below the edge, through ClUmSpec, which rises with the wet
// bulb; where it gives no state or no number, the wet bulb counts as colder.
double ColdestWetBulb(const Context& c) {
  const double lo = c.t.lo - 300, hi = c.t.lo;
  const auto above_lowest = [&](double tw) {
    const double x = c.gas.ClUmSpec(tw, c.t.lo, c.p);
    return std::isfinite(x) && x != kNoPhysicalState ? x - c.x.lo : -1.0;
  };
  // Not even the edge's own wet bulb reaches the lowest humidity: the edge.
  if (!(above_lowest(hi) > 0)) return hi;
  // Every wet bulb searched lies above it: the coldest searched.
  return RisingRoot(above_lowest, lo, hi).value_or(lo);
}


// The specific volume (m³ per kg of dry carrier) of the state t, x through
// the library; NaN where it has none.
double SpecificVolume(const humidgas::Gas& model, double t, double x, double p) {
  const humidgas::State s = model.At(t, humidgas::Input::kX, x, p);
  const humidgas::Value& v = s[humidgas::Quantity::kSpecificVolume];
  return v.ok() ? v.value : NAN;
}

// The line of specific volume `v`: at each temperature the humidity, between
// the dry gas and saturation, whose volume is v (it rises with the humidity).
Curve VolumeCurve(const humidgas::Gas& model, const Context& c, double v) {
  Polyline line;
  const std::vector<double> ts = Samples(c.t, kVolumeSamples);
  for (double t : ts) {
    const std::size_t i = static_cast<std::size_t>(
        std::lround((t - c.t.lo) / c.t.span() * kSamples));
    // Above the vapour's boiling point the gas holds any humidity: up to the top.
    const double x_sat = c.saturation[std::min(i, c.saturation.size() - 1)];
    const double x_top = Drawable(x_sat) ? std::min(x_sat, c.x.hi) : c.x.hi;
    const auto excess = [&](double x) { return SpecificVolume(model, t, x, c.p) - v; };
    if (const auto x = RisingRoot(excess, 0, x_top))
      line.push_back({t, *x});
  }
  // Its ends between samples: where it meets saturation (or the top of the
  // chart) and where it meets the dry gas, searched along those edges, on
  // which the volume rises with the temperature. An end no further from the
  // next point than FindRoot's bracket at the chart's temperatures is none:
  // the searches cannot tell them apart.
  const auto edge = [&](auto humidity) {
    return RisingRoot([&](double t) { return SpecificVolume(model, t, humidity(t), c.p) - v; },
                      c.t.lo, c.t.hi);
  };
  const double apart =
      internal::kRootRelativeWidth * std::max({1.0, std::fabs(c.t.lo), std::fabs(c.t.hi)});
  const auto top = [&](double t) {
    const double x = c.gas.ClUmAss(t, 100, c.p);
    return Drawable(x) ? std::min(x, c.x.hi) : c.x.hi;
  };
  if (const auto t = edge(top); t && (line.empty() || *t < line.front().t - apart))
    line.insert(line.begin(), {*t, top(*t)});
  if (const auto t = edge([](double) { return 0.0; });
      t && (line.empty() || *t > line.back().t + apart))
    line.push_back({*t, 0});
  return {CurveKind::kSpecificVolume, v, ClipPolyline(line, c.t, c.x)};
}

// The saturation temperature of the humidity `x` on the sampled curve,
// interpolated between samples; none when the curve does not reach it. A scan
// of the samples, not a root search: the band's corner lies on the curve as drawn.
std::optional<double> SaturatedAt(const Context& c, double x) {
  for (std::size_t i = 1; i < c.temperatures.size(); ++i) {
    const double a = c.saturation[i - 1], b = c.saturation[i];
    if (!Drawable(a) || !Drawable(b)) continue;
    if (a <= x && b >= x) {
      const double f = b > a ? (x - a) / (b - a) : 0;
      return c.temperatures[i - 1] + f * (c.temperatures[i] - c.temperatures[i - 1]);
    }
  }
  if (Drawable(c.saturation.front()) && c.saturation.front() >= x) return c.t.lo;
  return std::nullopt;
}

// The band's outline below saturation: along its low edge to the warm side,
// up it, back along its high edge and down the saturation curve.
Polyline LelPolygon(const Context& c, Range band) {
  const double lo = std::max(band.lo, c.x.lo), hi = std::min(band.hi, c.x.hi);
  if (!(hi > lo)) return {};
  const std::optional<double> t_lo = SaturatedAt(c, lo);
  if (!t_lo || *t_lo >= c.t.hi) return {};
  const double t_hi = SaturatedAt(c, hi).value_or(c.t.hi);
  Polyline out = {{*t_lo, lo}, {c.t.hi, lo}};
  if (t_hi < c.t.hi) {
    out.push_back({c.t.hi, hi});
    out.push_back({t_hi, hi});
  } else {
    // Saturation stays below the band's top: the band ends on the curve.
    out.push_back({c.t.hi, std::min(hi, c.saturation.back())});
  }
  for (std::size_t i = c.temperatures.size(); i-- > 0;) {
    const double t = c.temperatures[i], x = c.saturation[i];
    if (t > *t_lo && t < t_hi && Drawable(x) && x > lo && x < hi) out.push_back({t, x});
  }
  return out;
}

// The absolute humidity of the mole fraction `ppmv` and back, through the
// library. On a dry-carrier basis neither depends on the temperature, but a
// state must be unsaturated to carry it: the first of the chart's warm end
// and hotter temperatures, 50 K apart, where it is (a scan for any such
// state, not a root search).
double Converted(const humidgas::Gas& model, double t, humidgas::Input in, double value, double p,
                 humidgas::Quantity out) {
  // Counted, so that it ends for any t: the bounds span 500 K, ten steps.
  for (int step = 0; step <= 10; ++step) {
    const double at = t + 50 * step;
    if (!(at <= kChartTemperatureBounds.hi)) break;
    const humidgas::State s = model.At(at, in, value, p);
    const humidgas::Value& v = s[out];
    if (v.ok() && !s.notes.Contains(humidgas::Note::kAnsweredAtSaturation)) return v.value;
  }
  return NAN;
}

double HumidityOfFraction(const humidgas::Gas& model, double t, double ppmv, double p) {
  return Converted(model, t, humidgas::Input::kPpmv, ppmv, p,
                   humidgas::Quantity::kAbsoluteHumidity);
}

double FractionOfHumidity(const humidgas::Gas& model, double t, double x, double p) {
  return Converted(model, t, humidgas::Input::kX, x, p, humidgas::Quantity::kMoleFraction);
}

std::vector<Polyline> Grid(const Chart& chart, const Context& c) {
  std::vector<Polyline> grid;
  for (const Tick& tick : chart.t_ticks) {
    const double t = tick.at;
    if (t <= c.t.lo || t >= c.t.hi) continue;
    const double x = c.gas.ClUmAss(t, 100, c.p);
    const double top = Drawable(x) ? std::min(x, c.x.hi) : c.x.hi;
    if (top > c.x.lo) grid.push_back({{t, c.x.lo}, {t, top}});
  }
  for (const Tick& tick : chart.x_ticks) {
    const double x = tick.at;
    if (x <= c.x.lo || x >= c.x.hi) continue;
    // The dew point of that humidity, where the line meets saturation.
    const double td = c.gas.ClTRug(c.t.hi, c.gas.ClEntalpia1(c.t.hi, x / 1000, c.p), c.p);
    const double left = std::isfinite(td) && td != kNoDewPoint && td != kNotAvailable
                            ? std::max(td, c.t.lo)
                            : c.t.lo;
    if (left < c.t.hi) grid.push_back({{left, x}, {c.t.hi, x}});
  }
  return grid;
}

// How a message names a point: as its option gave it, or as the process's
// state it is.
std::string PointText(const PointSpec& p, const OptionNames& names) {
  if (p.from_option) return names.point + " " + Echo(p.text);
  return fmt::format("the process's state \"{}\"", Echo(p.name));
}

Fault FaultOf(const PointSpec& p) { return p.from_option ? Fault::kPoint : Fault::kProcess; }

// ---- the steps of BuildChart ----

// A pressure in the chart's units: "1.01325 bar".
std::string PressureText(double bar, Units u) {
  return fmt::format("{} {}", TextNumber(ToShown(Dimension::kPressureBar, u, bar)),
                     InputUnit(Info(Condition::kP), u));
}

// The request's pressure and ranges against the chart's limits. The limits
// are kept in °C, bar and g/kg; messages give them in the chart's units.
void CheckLimits(const ChartRequest& request) {
  const double p = request.p;
  const Units u = request.units;
  const auto span = [&](double kelvin) {
    return fmt::format("{} {}", TextNumber(u.ip() ? kelvin * 1.8 : kelvin), u.ip() ? "°F" : "K");
  };
  const std::string band = fmt::format(
      "{} to {}", TextNumber(ToShown(Dimension::kPressureBar, u, kChartPressureBand.lo)),
      PressureText(kChartPressureBand.hi, u));
  if (!(p >= kChartPressureBand.lo && p <= kChartPressureBand.hi)) {
    if (request.p_of_process)
      throw ChartError(Fault::kProcess,
                       fmt::format("the process's pressure, {}, is outside the chart's limits; "
                                   "it draws from {}",
                                   PressureText(p, u), band));
    throw ChartError(Fault::kPressure,
                     fmt::format("{}: {} is outside the chart's limits; give a pressure from {}",
                                 request.names.p, PressureText(p, u), band));
  }
  if (request.t) {
    const Range& t = *request.t;
    if (!(t.lo >= kChartTemperatureBounds.lo && t.hi <= kChartTemperatureBounds.hi &&
          t.span() >= kChartNarrowestTemperatureSpan && t.span() <= kChartWidestTemperatureSpan))
      throw ChartError(Fault::kTemperature, fmt::format(
          "{}: {} is outside the chart's limits; give low:high within {}, from {} to {} wide",
          request.names.t, ShownRangeText(t, Info(Condition::kT), u),
          ShownRangeText(kChartTemperatureBounds, Info(Condition::kT), u),
          TextNumber(u.ip() ? kChartNarrowestTemperatureSpan * 1.8
                            : kChartNarrowestTemperatureSpan),
          span(kChartWidestTemperatureSpan)));
  }
  if (request.x && !(request.x->hi <= kChartHighestHumidity))
    throw ChartError(Fault::kHumidity, fmt::format(
        "{}: {} is outside the chart's limits; give low:high from 0 to {} {}", request.names.x,
        ShownRangeText(*request.x, Info(Input::kX), u),
        TextNumber(ToShown(Dimension::kAbsoluteHumidity, u, kChartHighestHumidity)),
        InputUnit(Info(Input::kX), u)));
}

// The process lines: those asked for, or with --process and none asked,
// each point to the next.
std::vector<std::pair<std::size_t, std::size_t>> ProcessLinks(const ChartRequest& request) {
  for (const auto& [from, to] : request.links)
    if (from >= request.points.size() || to >= request.points.size() || from == to)
      throw ChartError(Fault::kProcess, "a process line joins points that are not given");
  std::vector<std::pair<std::size_t, std::size_t>> links = request.links;
  if (request.process && links.empty())
    for (std::size_t i = 1; i < request.points.size(); ++i) links.push_back({i - 1, i});
  return links;
}

// Whether the chart shows the handbook's field for humid air. A point beyond
// the field keeps the wider extent, as --range full.
bool InAirField(const ChartRequest& request) {
  return !request.full_range && request.gas->atmosphere == Atmosphere::kAir &&
         request.vapour->carriers_own_vapour && request.p >= kAirFieldPressure.lo &&
         request.p <= kAirFieldPressure.hi &&
         std::all_of(request.points.begin(), request.points.end(),
                     [](const PointSpec& s) { return kAirFieldTemperature.contains(s.t); });
}

// How high the saturation curve reaches over the chart's temperatures, g/kg.
struct SaturationReach {
  // Below half the total pressure, where it is still readable, over the range
  // the chart would have without its points.
  double fit = 0;
  double whole = 0;  // anywhere
};

// The saturation humidity at each of c's temperatures, and how high it reaches.
// @throws ChartError when there is none anywhere.
SaturationReach SampleSaturation(Context& c, const Chart& chart, Range unwidened,
                                 const OptionNames& names) {
  bool any_saturation = false;
  SaturationReach reach;
  for (double t : c.temperatures) {
    const double x = c.gas.ClUmAss(t, 100, c.p);
    c.saturation.push_back(x);
    if (!Drawable(x)) continue;
    any_saturation = true;
    reach.whole = std::max(reach.whole, x);
    c.t_saturated_max = t;
    // Fit to the part of the curve below half the total pressure, where it has
    // not yet turned too steep to read.
    if (unwidened.contains(t) && c.gas.ClPresSat(t) <= 50 * c.p) reach.fit = std::max(reach.fit, x);
  }
  if (!any_saturation)
    throw ChartError(Fault::kTemperature, fmt::format(
        "{}: nowhere over {} does a gas at {} hold {} at saturation (its saturation pressure "
        "is above the total pressure, or beyond what the library computes); give a {} range where "
        "it does, or a higher {}",
        names.t, ShownRangeText(chart.t, Info(Condition::kT), chart.units),
        PressureText(chart.p, chart.units), chart.vapour->name, names.t, names.p));
  return reach;
}

// The state points with the library's answers for them; returns the highest
// absolute humidity among them, g/kg (0 for none).
// @throws ChartError for too many points, or a point without a state.
double AddPoints(const ChartRequest& request, const humidgas::Gas& model, Chart& chart) {
  if (request.points.size() > kMaxPoints)
    throw ChartError(Fault::kPoint, fmt::format("{} given {} times; give at most {} points",
                                                request.names.point, request.points.size(),
                                                kMaxPoints));
  double x_points = 0;
  for (const PointSpec& asked : request.points) {
    const double p = asked.p > 0 ? asked.p : chart.p;
    const humidgas::State s = model.At(asked.t, asked.humidity, asked.value, p);
    const humidgas::Value& x = s[humidgas::Quantity::kAbsoluteHumidity];
    if (!x.ok())
      throw ChartError(FaultOf(asked),
                       fmt::format("{}: {}; give a point where the gas holds the {}",
                                   PointText(asked, request.names),
                                   humidgas::ReasonText(x.status), request.vapour->name));
    // A saturated state read back from its printed humidity may land a
    // rounding above 100 %: drawn at saturation, not refused.
    if (s.notes.Contains(humidgas::Note::kAnsweredAtSaturation) &&
        s.requested_relative_humidity.value > 100 + kSaturationRounding)
      throw ChartError(FaultOf(asked), fmt::format(
          "{}: is above saturation (a relative humidity of {:.6g} %); give a point the "
          "gas can hold",
          PointText(asked, request.names), s.requested_relative_humidity.value));
    ChartState state;
    state.name = asked.name.empty() ? std::string(1, static_cast<char>('A' + chart.points.size()))
                                    : asked.name;
    state.t = asked.t;
    state.rh = s[humidgas::Quantity::kRelativeHumidity].value;
    state.x = x.value;
    state.dew_point = s[humidgas::Quantity::kDewPoint];
    state.wet_bulb = s[humidgas::Quantity::kWetBulb];
    if (p != chart.p) state.p = p;
    chart.points.push_back(state);
    x_points = std::max(x_points, x.value);
  }
  return x_points;
}

// The humidity axis: as asked; the handbook's field where the chart shows it,
// raised to hold its points; else from 0 up to a round value in the chart's
// units over the readable part of the saturation curve and the points.
// @throws ChartError for an asked range above every state, or nothing to fit to.
Range HumidityRange(const ChartRequest& request, const Chart& chart, bool air_field,
                    SaturationReach saturation, double x_points) {
  const Units u = chart.units;
  if (request.x) {
    if (!(request.x->lo < saturation.whole))
      throw ChartError(Fault::kHumidity, fmt::format(
          "{}: {} lies above every state of the gas over {} (saturation reaches {} {} at most "
          "there); give a range whose low end is below that",
          request.names.x, ShownRangeText(*request.x, Info(Input::kX), u),
          ShownRangeText(chart.t, Info(Condition::kT), u),
          TextNumber(ToShown(Dimension::kAbsoluteHumidity, u, saturation.whole)),
          InputUnit(Info(Input::kX), u)));
    return *request.x;
  }
  // A point near its top raises it, by the margin, to a multiple of 5 g/kg.
  if (air_field) {
    if (x_points * (1 + kPointMargin / 2) <= kAirFieldHumidity.hi) return kAirFieldHumidity;
    return {kAirFieldHumidity.lo, std::ceil(x_points * (1 + kPointMargin) / 5) * 5};
  }
  const double x_fit = std::max(saturation.fit, x_points * (1 + kPointMargin));
  if (!(x_fit > 0))
    throw ChartError(Fault::kHumidity, fmt::format(
        "{}: no saturation humidity of the {} to fit the humidity axis to over {} (its "
        "saturation pressure is above half the total pressure); give {} low:high in {}",
        request.names.x, request.vapour->name, ShownRangeText(chart.t, Info(Condition::kT), u),
        request.names.x, InputUnit(Info(Input::kX), u)));
  const double shown_fit = ToShown(Dimension::kAbsoluteHumidity, u, x_fit);
  const double step = NiceStep(shown_fit, kMostHumidityTicks);
  return {0, FromShown(Dimension::kAbsoluteHumidity, u, std::ceil(shown_fit / step - 1e-9) * step)};
}

// `r` widened to hold lo to hi (library units of `d`) with kPointMargin of
// its span to spare, in the chart's units; a widened end is rounded out to a
// multiple of `rounding` there, and none passes `bounds`.
Range Widened(Range r, double lo, double hi, Dimension d, Units u, double rounding,
              Range bounds) {
  const Range shown = Shown(r, d, u), points = Shown({lo, hi}, d, u), limit = Shown(bounds, d, u);
  const double margin =
      kPointMargin * (std::max(shown.hi, points.hi) - std::min(shown.lo, points.lo));
  // A point closer to an end than half the margin widens it too: none sits on an edge.
  Range out = shown;
  if (points.lo < shown.lo + margin / 2)
    out.lo = std::max(limit.lo, std::floor((points.lo - margin) / rounding) * rounding);
  if (points.hi > shown.hi - margin / 2)
    out.hi = std::min(limit.hi, std::ceil((points.hi + margin) / rounding) * rounding);
  if (out.lo == shown.lo && out.hi == shown.hi) return r;
  return {std::max(bounds.lo, FromShown(d, u, out.lo)),
          std::min(bounds.hi, FromShown(d, u, out.hi))};
}

// The dry-bulb range: as asked; else the default one widened to hold every
// point.
Range TemperatureRange(const ChartRequest& request, Range unwidened) {
  if (request.t || request.points.empty()) return unwidened;
  double lo = INFINITY, hi = -INFINITY;
  for (const PointSpec& p : request.points) {
    lo = std::min(lo, p.t);
    hi = std::max(hi, p.t);
  }
  if (!(lo >= kChartTemperatureBounds.lo && hi <= kChartTemperatureBounds.hi)) return unwidened;
  return Widened(unwidened, lo, hi, Dimension::kTemperature, request.units,
                 kWidenedTemperatureRounding, kChartTemperatureBounds);
}

// "-t -10:45": the option that would hold every point in the chart's units.
std::string HoldingOption(const std::string& option, Range r, Dimension d, Units u) {
  const Range shown = Shown(r, d, u);
  return fmt::format("{} {}:{}", option, TextNumber(shown.lo), TextNumber(shown.hi));
}

// @throws ChartError for a point outside the chart's ranges: outside a range
// asked for, with the range that would hold every point; or beyond the
// chart's limits.
void CheckPointsInside(const ChartRequest& request, const Chart& chart) {
  const Units u = chart.units;
  double t_lo = INFINITY, t_hi = -INFINITY, x_lo = INFINITY, x_hi = -INFINITY;
  for (const ChartState& s : chart.points) {
    t_lo = std::min(t_lo, s.t);
    t_hi = std::max(t_hi, s.t);
    x_lo = std::min(x_lo, s.x);
    x_hi = std::max(x_hi, s.x);
  }
  for (const ChartState& s : chart.points) {
    const PointSpec& asked = request.points[&s - chart.points.data()];
    const OptionNames& names = request.names;
    if (!kChartTemperatureBounds.contains(s.t))
      throw ChartError(
          FaultOf(asked),
          fmt::format("{}: {} {} lies beyond the chart's limits, {}{}", PointText(asked, names),
                      TextNumber(ToShown(Dimension::kTemperature, u, s.t)),
                      InputUnit(Info(Condition::kT), u),
                      ShownRangeText(kChartTemperatureBounds, Info(Condition::kT), u),
                      asked.from_option ? "; give a point within them" : ""));
    if (!chart.t.contains(s.t))
      throw ChartError(FaultOf(asked), fmt::format(
          "{}: {} {} lies outside the chart's {} range {}; give {} to hold every point, or "
          "leave {} out to fit the chart to them",
          PointText(asked, names), TextNumber(ToShown(Dimension::kTemperature, u, s.t)),
          InputUnit(Info(Condition::kT), u), names.t,
          ShownRangeText(chart.t, Info(Condition::kT), u),
          HoldingOption(names.t,
                        Widened(chart.t, t_lo, t_hi, Dimension::kTemperature, u,
                                kWidenedTemperatureRounding, kChartTemperatureBounds),
                        Dimension::kTemperature, u),
          names.t));
    if (!chart.x.contains(s.x)) {
      const double shown_span = Shown(chart.x, Dimension::kAbsoluteHumidity, u).span();
      throw ChartError(FaultOf(asked), fmt::format(
          "{}: its absolute humidity {} {} lies outside the chart's {} range {}; give {} to "
          "hold every point, or leave {} out to fit the chart to them",
          PointText(asked, names), TextNumber(ToShown(Dimension::kAbsoluteHumidity, u, s.x)),
          InputUnit(Info(Input::kX), u), names.x, ShownRangeText(chart.x, Info(Input::kX), u),
          HoldingOption(names.x,
                        Widened(chart.x, x_lo, x_hi, Dimension::kAbsoluteHumidity, u,
                                NiceStep(shown_span, kMostHumidityTicks),
                                {0, kChartHighestHumidity}),
                        Dimension::kAbsoluteHumidity, u),
          names.x));
    }
  }
}

// Temperatures strictly between a and b, in kPathSamples steps from a.
std::vector<double> Between(double a, double b) {
  std::vector<double> out;
  for (int i = 1; i < kPathSamples; ++i) out.push_back(a + (b - a) * i / kPathSamples);
  return out;
}

// Where the straight line from `a` through `b`, continued past `b`, first
// meets the saturation curve: the apparatus dew point of a coil that left
// `b` short of saturation. A scan down from `b` in kPathSamples steps to
// where the line runs dry (or the chart's lowest temperature), then a root
// search in the first step that crosses; none when the line never meets it.
std::optional<DataPoint> ApparatusDewPoint(const Context& c, const ChartState& a,
                                           const ChartState& b) {
  const double slope = (a.x - b.x) / (a.t - b.t);  // g/kg per K, above 0
  const double lo = std::max(b.t - b.x / slope, kChartTemperatureBounds.lo);
  if (!(slope > 0) || !(lo < b.t)) return std::nullopt;
  const auto line = [&](double t) { return b.x + slope * (t - b.t); };
  // The line less saturation: below 0 while the line is unsaturated; a
  // saturation the library cannot give holds any amount.
  const auto above = [&](double t) {
    const double x = c.gas.ClUmAss(t, 100, c.p);
    return Drawable(x) ? line(t) - x : -1.0;
  };
  // Steps of at most 0.25 K (the line may run above saturation over less
  // than a kelvin just below the outlet), and at most 4000 of them.
  const int steps = static_cast<int>(
      std::clamp(std::ceil((b.t - lo) / 0.25), static_cast<double>(kPathSamples), 4000.0));
  double upper = b.t;
  int closest = 0;
  double closest_gap = -std::numeric_limits<double>::infinity();
  for (int i = 1; i <= steps; ++i) {
    const double lower = b.t + (lo - b.t) * i / steps;
    const double gap = above(lower);
    if (gap >= 0) {
      // Falling in t: the root of its negative, rising.
      const std::optional<double> t =
          RisingRoot([&](double at) { return -above(at); }, lower, upper);
      if (!t) return std::nullopt;
      return DataPoint{*t, line(*t)};
    }
    if (gap > closest_gap) closest_gap = gap, closest = i;
    upper = lower;
  }
  // A line that only grazes saturation between two samples (a coil drawn
  // from a step whose ADP lies where they touch): its closest approach, by a
  // golden-section search between the samples beside the closest, is the ADP
  // when it touches there to within 1e-6 of the humidity.
  if (closest == 0) return std::nullopt;
  const auto at = [&](int i) { return b.t + (lo - b.t) * std::clamp(i, 0, steps) / steps; };
  const double t =
      internal::GoldenSectionMinimum([&](double at_t) { return -above(at_t); }, at(closest + 1),
                                     at(closest - 1))
          .t;
  if (above(t) >= 0) {
    const std::optional<double> root =
        RisingRoot([&](double x) { return -above(x); }, t, at(closest - 1));
    if (root) return DataPoint{*root, line(*root)};
  }
  if (!(std::fabs(above(t)) <= 1e-6 * std::fabs(line(t)))) return std::nullopt;
  return DataPoint{t, line(t)};
}

// A cooling line: to a saturated outlet, at constant humidity down to the
// dew point of its inlet, then along the saturation curve; straight when
// nothing condenses or the curve is not there to follow. A coil that leaves
// its outlet short of saturation runs straight from the inlet through the
// outlet on to where that line meets saturation, `adp`.
Polyline CoolingPath(const Context& c, const ChartState& a, const ChartState& b,
                     std::optional<DataPoint>& adp) {
  if (!(b.x < a.x && b.t < a.t)) return {{a.t, a.x}, {b.t, b.x}};
  if (b.rh < 100 - kSaturationRounding) {
    // A humidity a rounding below the inlet's condensed nothing.
    if (!(a.x - b.x > kCondensedRelative * a.x)) return {{a.t, a.x}, {b.t, b.x}};
    adp = ApparatusDewPoint(c, a, b);
    if (!adp) return {{a.t, a.x}, {b.t, b.x}};
    return {{a.t, a.x}, {b.t, b.x}, *adp};
  }
  const std::optional<double> dew = RisingRoot(
      [&](double t) {
        const double x = c.gas.ClUmAss(t, 100, c.p);
        return Drawable(x) ? x - a.x : 1.0;
      },
      b.t, a.t);
  if (!dew) return {{a.t, a.x}, {b.t, b.x}};
  Polyline line = {{a.t, a.x}, {*dew, a.x}};
  for (double t : Between(*dew, b.t)) {
    const double x = c.gas.ClUmAss(t, 100, c.p);
    if (Drawable(x)) line.push_back({t, x});
  }
  line.push_back({b.t, b.x});
  return line;
}

// An adiabatic saturation line from the inlet to the outlet: the gas's
// enthalpy (the class's ClEntalpia1) rises from the inlet's by the liquid it
// takes up, so along the line it runs straight in the humidity from the
// inlet's enthalpy to the outlet's (at the inlet's alone where the humidity
// does not change).
Polyline ConstantEnthalpyPath(const Context& c, const ChartState& a, const ChartState& b) {
  Polyline line = {{a.t, a.x}};
  const double h_a = c.gas.ClEntalpia1(a.t, a.x / 1000, c.p);
  const double h_b = c.gas.ClEntalpia1(b.t, b.x / 1000, c.p);
  const double slope = b.x != a.x ? (h_b - h_a) / (b.x - a.x) : 0;  // J/kg per g/kg
  const double x_top = std::max(a.x, b.x);
  for (double t : Between(a.t, b.t)) {
    const double x_sat = c.gas.ClUmAss(t, 100, c.p);
    const double x_hi = Drawable(x_sat) ? x_sat : x_top;
    const std::optional<double> x = RisingRoot(
        [&](double xx) { return c.gas.ClEntalpia1(t, xx / 1000, c.p) - (h_a + slope * (xx - a.x)); },
        0, x_hi);
    if (x) line.push_back({t, *x});
  }
  line.push_back({b.t, b.x});
  return line;
}

void AddPaths(const Context& c, const ChartRequest& request, Chart& chart) {
  for (std::size_t i = 0; i < chart.links.size(); ++i) {
    const ChartState& a = chart.points[chart.links[i].first];
    const ChartState& b = chart.points[chart.links[i].second];
    const PathKind kind = i < request.paths.size() ? request.paths[i] : PathKind::kStraight;
    switch (kind) {
      case PathKind::kCooling: {
        std::optional<DataPoint> adp;
        chart.paths.push_back(CoolingPath(c, a, b, adp));
        if (adp) chart.coil_extensions.push_back({i, *adp});
        break;
      }
      case PathKind::kConstantEnthalpy:
        chart.paths.push_back(ConstantEnthalpyPath(c, a, b));
        break;
      case PathKind::kStraight:
        chart.paths.push_back({{a.t, a.x}, {b.t, b.x}});
        break;
    }
  }
}

bool Handbook(const Chart& chart) { return chart.style == ChartStyle::kHandbook; }

void AddAxes(Chart& chart) {
  const Units u = chart.units;
  const double t_span = Shown(chart.t, Dimension::kTemperature, u).span();
  const double x_span = Shown(chart.x, Dimension::kAbsoluteHumidity, u).span();
  chart.t_step = NiceStep(t_span, kMostTemperatureTicks);
  chart.x_step = NiceStep(x_span, kMostHumidityTicks);
  if (Handbook(chart)) {
    chart.t_label_step = chart.t_step;
    chart.x_label_step = chart.x_step;
    chart.t_step = NiceStep(t_span, kHandbookMostTemperatureTicks);
    chart.x_step = NiceStep(x_span, kHandbookMostHumidityTicks);
    chart.t_label_step = std::max(chart.t_label_step, kHandbookTemperatureLabels * chart.t_step);
  }
  chart.t_ticks = ShownTicks(chart.t, Dimension::kTemperature, u, chart.t_step);
  chart.x_ticks = ShownTicks(chart.x, Dimension::kAbsoluteHumidity, u, chart.x_step);
}

// Each family's lines, at round values in the chart's units; a line with no
// part inside the chart is left out.
void AddIfDrawn(Chart& chart, Curve curve) {
  if (!curve.pieces.empty()) chart.curves.push_back(std::move(curve));
}

void AddRelativeHumidityCurves(const Context& c, Chart& chart) {
  for (int rh = 10; rh <= 100; rh += 10) AddIfDrawn(chart, RelativeHumidityCurve(c, rh));
}

void AddEnthalpyLines(const Context& c, Chart& chart) {
  const Range h = EnthalpySpan(c);
  if (!(h.hi > h.lo)) return;
  chart.h_step = NiceStep(Shown(h, Dimension::kGasEnthalpy, chart.units).span(),
                          Handbook(chart) ? kHandbookMostEnthalpyLines : kMostEnthalpyLines);
  for (const Tick& value : ShownTicks(h, Dimension::kGasEnthalpy, chart.units, chart.h_step))
    AddIfDrawn(chart, EnthalpyCurve(c, value.at));
}

void AddWetBulbLines(const Context& c, Chart& chart) {
  const Range wet_bulbs{ColdestWetBulb(c), chart.t.hi};
  const double span = Shown(wet_bulbs, Dimension::kTemperature, chart.units).span();
  chart.tw_step = NiceStep(span, kMostWetBulbLines);
  if (Handbook(chart)) {
    chart.tw_step = std::max(kHandbookWetBulbStep, NiceStep(span, kHandbookMostTemperatureTicks));
    chart.tw_label_step = kHandbookTemperatureLabels * chart.tw_step;
  }
  for (const Tick& tw : ShownTicks(wet_bulbs, Dimension::kTemperature, chart.units, chart.tw_step))
    AddIfDrawn(chart, WetBulbCurve(c, tw.at));
}

// Over the unsaturated part of the chart.
void AddVolumeLines(const humidgas::Gas& model, const Context& c, Chart& chart) {
  const double t_warm = c.t_saturated_max;
  const double x_warm = std::min(c.x.hi, c.gas.ClUmAss(t_warm, 100, c.p));
  const Range v{SpecificVolume(model, c.t.lo, c.x.lo, c.p),
                SpecificVolume(model, t_warm, x_warm, c.p)};
  if (!(std::isfinite(v.lo) && std::isfinite(v.hi) && v.hi > v.lo)) return;
  const double span = Shown(v, Dimension::kSpecificVolume, chart.units).span();
  chart.v_step = NiceStep(span, kMostVolumeLines);
  if (Handbook(chart))
    chart.v_step = std::max(chart.units.ip() ? kHandbookVolumeStepIp : kHandbookVolumeStepSi,
                            NiceStep(span, kHandbookMostEnthalpyLines));
  for (const Tick& value : ShownTicks(v, Dimension::kSpecificVolume, chart.units, chart.v_step))
    AddIfDrawn(chart, VolumeCurve(model, c, value.at));
}

// Where the enthalpy line `h` leaves the unsaturated field: on the saturation
// curve, or on the chart's top edge where the curve has left it; with a point
// a little further in along the line. None on the cold edge or outside.
std::optional<ScaleTick> ScaleTickOf(const Context& c, Tick h) {
  CGas& gas = c.gas;
  if (!(h.at > gas.ClEntalpia(c.t.lo, 100, c.p)) ||
      !(h.at <= gas.ClEntalpia(c.t_saturated_max, 100, c.p)))
    return std::nullopt;
  ScaleTick tick{h, {}, {}};
  const double t_s = gas.ClTEntUm(h.at, 100, c.t.lo, c.t_saturated_max, c.p);
  const double x_s = gas.ClUmAss(t_s, 100, c.p);
  if (!Drawable(x_s) || !(std::fabs(gas.ClEntalpia(t_s, 100, c.p) - h.at) < kTEntUmTolerance))
    return std::nullopt;
  tick.at = {t_s, x_s};
  if (x_s > c.x.hi) {
    const auto t_top = RisingRoot(
        [&](double t) { return gas.ClEntalpia1(t, c.x.hi / 1000, c.p) - h.at; }, c.t.lo, c.t.hi);
    if (!t_top) return std::nullopt;
    tick.at = {*t_top, c.x.hi};
  }
  const double t_in = tick.at.t + 0.02 * c.t.span();
  const double x_sat = gas.ClUmAss(t_in, 100, c.p);
  if (!(t_in <= c.t.hi) || !Drawable(x_sat)) return std::nullopt;
  const auto x_in = HumidityOfEnthalpy(gas, h.at, t_in, x_sat, c.p);
  if (!x_in) return std::nullopt;
  tick.inward = {t_in, *x_in};
  return tick;
}

// The handbook's enthalpy scale and saturation marks.
void AddHandbookScales(const Context& c, Chart& chart) {
  if (!Handbook(chart)) return;
  const Range h = EnthalpySpan(c);
  if (h.hi > h.lo) {
    const Range shown = Shown(h, Dimension::kGasEnthalpy, chart.units);
    const double step = chart.units.ip() ? kHandbookScaleStepBtu : kHandbookScaleStepKj * 1000;
    // At most about 400 ticks: a wider span is ticked at a coarser round step.
    chart.h_scale_step = std::max(step, NiceStep(shown.span(), 400));
    for (const Tick& tick : ShownTicks(h, Dimension::kGasEnthalpy, chart.units, chart.h_scale_step))
      if (const auto t = ScaleTickOf(c, tick)) chart.h_scale.push_back(*t);
  }
  const double along = 0.01 * c.t.span();
  for (const Tick& tick : chart.t_ticks) {
    const double x = c.gas.ClUmAss(tick.at, 100, c.p);
    const double x_on = c.gas.ClUmAss(tick.at + along, 100, c.p);
    if (Drawable(x) && Drawable(x_on) && chart.x.contains(x) && chart.t.contains(tick.at))
      chart.saturation_marks.push_back({tick, {tick.at, x}, {tick.at + along, x_on}});
  }
}

// A flammable vapour's band, its flammable range in air from the lower
// explosive limit to the upper, where the chart shows it; without an upper
// limit in the source, up to the top of the chart.
void AddLelBand(const humidgas::Gas& model, const Context& c, Chart& chart) {
  const humidgas::Value& lel = chart.vapour->lower_explosive_limit_vol_percent;
  if (!lel.ok()) return;
  const humidgas::Value& uel = chart.vapour->upper_explosive_limit_vol_percent;
  const double t0 = chart.t.hi;
  const Range band{HumidityOfFraction(model, t0, lel.value * 1e4, c.p),
                   uel.ok() ? HumidityOfFraction(model, t0, uel.value * 1e4, c.p) : c.x.hi};
  if (!(std::isfinite(band.lo) && std::isfinite(band.hi))) return;
  chart.lel_band = band;
  chart.lel_polygon = LelPolygon(c, band);
}

// The secondary axis of the vapour's mole fraction.
void AddFractionAxis(const humidgas::Gas& model, Chart& chart) {
  const double p = chart.p;
  const double top = FractionOfHumidity(model, chart.t.hi, chart.x.hi, p);
  const double bottom = FractionOfHumidity(model, chart.t.hi, chart.x.lo, p);
  if (!(std::isfinite(top) && std::isfinite(bottom) && top > bottom)) return;
  chart.fraction_axis = true;
  chart.fraction_in_percent = top >= kPpmvAxisTop;
  const double scale = chart.fraction_in_percent ? 1e-4 : 1;
  chart.fraction_step = NiceStep((top - bottom) * scale, kMostFractionTicks);
  for (double shown : Ticks({bottom * scale, top * scale}, chart.fraction_step)) {
    const double x = HumidityOfFraction(model, chart.t.hi, shown / scale, p);
    if (std::isfinite(x) && chart.x.contains(x)) chart.fraction_ticks.push_back({x, shown});
  }
}

}  // namespace

PathKind PathOfStep(std::string_view step) {
  if (step == humidgas::StepName(humidgas::Step::kCool) ||
      step == humidgas::StepName(humidgas::Step::kCompress))
    return PathKind::kCooling;
  if (step == humidgas::StepName(humidgas::Step::kSaturate)) return PathKind::kConstantEnthalpy;
  return PathKind::kStraight;
}

std::string ChartLimitsText() {
  return fmt::format(
      "-t within {} to {} °C and from {} to {} K wide; -p from {} to {} bar; --x from 0 to {} "
      "g/kg, its low end below the highest saturation humidity over the -t range",
      TextNumber(kChartTemperatureBounds.lo), TextNumber(kChartTemperatureBounds.hi),
      TextNumber(kChartNarrowestTemperatureSpan), TextNumber(kChartWidestTemperatureSpan),
      TextNumber(kChartPressureBand.lo), TextNumber(kChartPressureBand.hi),
      TextNumber(kChartHighestHumidity));
}

// The first of a fixed list of round steps that fits, not a search.
double NiceStep(double span, int most) {
  if (!(span > 0) || !std::isfinite(span) || most < 1) return 1;
  double unit = std::pow(10.0, std::floor(std::log10(span / most)));
  for (int i = 0; i < 4; ++i, unit *= 10)
    for (double m : {1.0, 2.0, 5.0})
      if (span / (m * unit) <= most * (1 + 1e-9)) return m * unit;
  return unit;
}

// A fixed grid, counted so that it ends for any step.
std::vector<double> Ticks(Range range, double step) {
  std::vector<double> out;
  if (!(step > 0)) return out;
  const double first = std::ceil(range.lo / step - 1e-9);
  for (int i = 0; i < 1000; ++i) {
    const double v = (first + i) * step;
    if (v > range.hi + 1e-9 * step) break;
    out.push_back(v == 0 ? 0 : v);  // no -0
  }
  return out;
}

Range Shown(Range range, Dimension d, Units u) {
  const double a = ToShown(d, u, range.lo), b = ToShown(d, u, range.hi);
  return {std::min(a, b), std::max(a, b)};
}

std::vector<Tick> ShownTicks(Range range, Dimension d, Units u, double step) {
  std::vector<Tick> out;
  for (double shown : Ticks(Shown(range, d, u), step))
    out.push_back({FromShown(d, u, shown), shown});
  return out;
}

std::vector<Polyline> ClipPolyline(const Polyline& line, Range t, Range x) {
  std::vector<Polyline> out;
  bool open = false;
  for (std::size_t i = 1; i < line.size(); ++i) {
    Segment s{line[i - 1], line[i]};
    if (!ClipSegment(s, t, x)) {
      open = false;
      continue;
    }
    if (!open || s.a_moved) out.push_back({s.a});
    out.back().push_back(s.b);
    open = !s.b_moved;
  }
  out.erase(std::remove_if(out.begin(), out.end(), Degenerate), out.end());
  return out;
}

Range DefaultTemperatureRange(CGas& component, double p) {
  // A scan of the round tops, not a root search: the range ends on a multiple
  // of 5 °C. The coldest range ends at the chart's lowest temperature.
  constexpr double kWarmest = 50, kSpan = 60, kStep = 5, kColdest = -90;
  for (double top = kWarmest; top >= kColdest; top -= kStep) {
    // A quarter of the total pressure, in kPa.
    if (component.ClPresSat(top) <= 25 * p) return {top - kSpan, top};
  }
  return {kColdest - kSpan, kColdest};
}

Chart BuildChart(const ChartRequest& request) {
  CheckPair(*request.gas, *request.vapour);
  const humidgas::Gas model(*request.gas, *request.vapour);
  CGas& gas = model.legacy();
  CheckLimits(request);

  Chart chart;
  chart.gas = request.gas;
  chart.vapour = request.vapour;
  chart.component = model.LegacyDescription();
  chart.p = request.p;
  chart.units = request.units;
  chart.process = request.process;
  chart.links = ProcessLinks(request);
  chart.mollier = request.mollier;
  chart.style = request.style;
  const bool air_field = InAirField(request);
  const Range unwidened = request.t   ? *request.t
                         : air_field ? kAirFieldTemperature
                                     : DefaultTemperatureRange(gas, chart.p);
  chart.t = TemperatureRange(request, unwidened);

  Context c{gas, chart.p, chart.t, {}, Samples(chart.t, kSamples), {}, chart.t.lo};
  const SaturationReach saturation = SampleSaturation(c, chart, unwidened, request.names);
  const double x_points = AddPoints(request, model, chart);
  chart.x = HumidityRange(request, chart, air_field, saturation, x_points);
  c.x = chart.x;
  CheckPointsInside(request, chart);
  AddPaths(c, request, chart);
  AddAxes(chart);

  AddRelativeHumidityCurves(c, chart);
  AddEnthalpyLines(c, chart);
  AddWetBulbLines(c, chart);
  AddVolumeLines(model, c, chart);
  if (!chart.vapour->carriers_own_vapour) {
    AddLelBand(model, c, chart);
    AddFractionAxis(model, chart);
  }
  AddHandbookScales(c, chart);
  chart.grid = Grid(chart, c);
  return chart;
}

}  // namespace humidgas::chart
