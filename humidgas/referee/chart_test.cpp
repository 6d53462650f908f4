// Charts: every process line drawn for a random step starts and ends on its
// states and runs as its step does, read from the chart's geometry.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "humidgas/chart/chart.h"
#include "humidgas/chart/chart_render.h"
#include "humidgas/chart/process_file.h"
#include "humidgas/process/steps.h"
#include "humidgas/request/chart.h"
#include "humidgas/testing/referee.h"

namespace humidgas::internal::referee {
namespace {

using chart::DataPoint;
using chart::Polyline;

std::optional<double> SaturationX(const Gas& gas, double t, double p) {
  if (!(gas.legacy().ClPresSat(t) < 100 * p)) return std::nullopt;
  const Value x = gas.At(t, Input::kRh, 100, p)[Quantity::kAbsoluteHumidity];
  if (!x.ok()) return std::nullopt;
  return x.value;
}

std::optional<double> H(const Gas& gas, double t, double x, double p) {
  const Value h = gas.At(t, Input::kX, x, p)[Quantity::kEnthalpy];
  if (!h.ok()) return std::nullopt;
  return h.value;
}

struct Scale {
  double t, x;
  bool Same(const DataPoint& a, double t2, double x2) const {
    return std::fabs(a.t - t2) <= 1e-6 * t && std::fabs(a.x - x2) <= 1e-6 * x;
  }
};

// Distance of `q` from the line through a and b, in parts of the axes' spans.
double OffLine(const DataPoint& a, const DataPoint& b, const DataPoint& q, const Scale& s) {
  const double ax = (b.t - a.t) / s.t, ay = (b.x - a.x) / s.x;
  const double qx = (q.t - a.t) / s.t, qy = (q.x - a.x) / s.x;
  const double len = std::hypot(ax, ay);
  if (len == 0) return std::hypot(qx, qy);
  return std::fabs(ax * qy - ay * qx) / len;
}

struct Case {
  const char* name;
  std::function<StepResult(Draw&, const Stream&, std::string&)> run;
};

const Case kCases[] = {
    {"heat",
     [](Draw& d, const Stream& in, std::string& what) {
       const double t = d(in.t() + 1, in.t() + 40);
       what = "heat --to " + Exact(t);
       return Heat(in, t);
     }},
    {"cool",
     [](Draw& d, const Stream& in, std::string& what) {
       const double t = d(in.t() - 40, in.t() - 1);
       what = "cool --to " + Exact(t);
       return Cool(in, t);
     }},
    {"coil",
     [](Draw& d, const Stream& in, std::string& what) {
       // A leaving state short of saturation on a line that condenses.
       const Gas& gas = in.gas();
       const Value& dew = in.state()[Quantity::kDewPoint];
       const double adp = dew.ok() ? d(dew.value - 20, dew.value - 1) : in.t() - 20;
       const double b = d(0.1, 0.8);
       const double t = adp + b * (in.t() - adp);
       const std::optional<double> xs = SaturationX(gas, adp, in.p());
       const double x = xs.value_or(0) + b * (in.x() - xs.value_or(0));
       const double rh = std::min(100.0, gas.legacy().ClUmRel(t, x, in.p()));
       what = "cool --to " + Exact(t) + " --to-rh " + Exact(rh);
       return CoolToState(in, t, rh);
     }},
    {"mix",
     [](Draw& d, const Stream& in, std::string& what) {
       const Gas& gas = in.gas();
       const State other = gas.At(in.t() - d(5, 30), Input::kRh, d(20, 100), in.p());
       const Flow f1{d(100, 5000), FlowUnit::kDryMassKgPerH}, f2{d(100, 5000), FlowUnit::kDryMassKgPerH};
       what = "mix (" + Exact(f1.value) + " kg/h with " + Exact(f2.value) + " kg/h at -t " +
              Exact(other.conditions.t) + " --rh " + Exact(other.conditions.value) + ")";
       return Mix({Stream(gas, in.state(), f1), Stream(gas, other, f2)});
     }},
    {"humidify",
     [](Draw& d, const Stream& in, std::string& what) {
       const double rh = d(in.state()[Quantity::kRelativeHumidity].value + 1, 95);
       what = "humidify --steam 2 --to-rh " + Exact(rh);
       return HumidifyToRelativeHumidity(in, Supply::Vapour(2), rh);
     }},
    {"saturate",
     [](Draw& d, const Stream& in, std::string& what) {
       const double rh = d(in.state()[Quantity::kRelativeHumidity].value + 1, 100);
       what = "saturate --to-rh " + Exact(rh);
       return SaturateToRelativeHumidity(in, rh);
     }},
};

TEST(RefereeCharts, EveryProcessLineStartsAndEndsOnItsStatesAndRunsAsItsStep) {
  const std::vector<Gas>& gases = EveryGas();
  constexpr std::size_t kinds = sizeof kCases / sizeof kCases[0];
  const Sample run = SampleOf(4 * gases.size() * kinds);
  Findings found;
  std::size_t drawn = 0;
  for (std::uint64_t i = run.first; i < run.first + run.cases; ++i) {
    std::mt19937_64 rng = CaseRng(run.seed, i);
    Draw draw{rng};
    const Gas& gas = gases[i % gases.size()];
    const Case& kind = kCases[(i / gases.size()) % kinds];
    const Window w = WindowOf(gas);
    const double p = kStandardPressure;
    const double top = std::min(CurveReaches(gas, p, 0.5, w), 80.0);
    const double t = draw(std::max(w.lo, -10.0) + 45, top);
    if (!(t < top)) continue;
    const State s = gas.At(t, Input::kRh, draw(20, 90), p);
    if (!s[Quantity::kAbsoluteHumidity].ok()) continue;
    const Stream in(gas, s);
    std::string what;
    std::optional<StepResult> r;
    try {
      r.emplace(kind.run(draw, in, what));
    } catch (const std::invalid_argument&) {
      continue;
    }
    const std::string where = "humidgas " + what + " " + GasOptions(gas) + " -t " + Exact(t) +
                              " --rh " + Exact(s[Quantity::kRelativeHumidity].value) +
                              " --chart c.svg\n      " + Reproduce(run, i);
    request::ChartStates states;
    states.process = chart::ProcessOf(*r);
    chart::Chart c;
    try {
      c = chart::BuildChart(request::ReadChart({}, states));
    } catch (const std::exception& e) {
      found.Add(std::string(kind.name) + ": no chart of a step", where + ": " + e.what(), i);
      continue;
    }
    ++drawn;
    const std::string k = std::string(kind.name) + ": ";
    if (c.paths.size() != r->inlets.size() ||
        std::any_of(c.paths.begin(), c.paths.end(), [](const Polyline& l) { return l.size() < 2; })) {
      found.Add(k + "not one process line from each inlet", where, i);
      continue;
    }
    if (r->step == Step::kMix || r->step == Step::kHumidify) {
      // Straight from each inlet to the outlet.
      const Scale sc{c.t.span(), c.x.span()};
      const DataPoint out{r->outlet.t(), r->outlet.x()};
      for (std::size_t n = 0; n < c.paths.size(); ++n) {
        const Polyline& l = c.paths[n];
        const DataPoint from{r->inlets[n].t(), r->inlets[n].x()};
        if (!sc.Same(l.front(), from.t, from.x) || !sc.Same(l.back(), out.t, out.x))
          found.Add(k + "a line that does not run from its inlet to the outlet", where, i);
        for (const DataPoint& q : l)
          if (OffLine(from, out, q, sc) > 1e-4) {
            found.Add(k + "a line that is not straight", where, i);
            break;
          }
      }
      continue;
    }
    const Polyline& line = c.paths.front();
    const Scale sc{c.t.span(), c.x.span()};
    const double t_in = in.t(), x_in = in.x(), t_out = r->outlet.t(), x_out = r->outlet.x();
    if (!sc.Same(line.front(), t_in, x_in))
      found.Add(k + "the line does not start at the inlet", where, i);
    const bool coil = r->apparatus_dew_point_C && r->condensate_g_per_kg > 0 &&
                      r->outlet.state()[Quantity::kRelativeHumidity].value < 100 - 1e-6;
    const bool ends_at_outlet = sc.Same(line.back(), t_out, x_out);
    const bool through_outlet =
        std::any_of(line.begin(), line.end(), [&](const DataPoint& q) { return sc.Same(q, t_out, x_out); });
    if (!ends_at_outlet && !(coil && through_outlet))
      found.Add(k + "the line does not end at the outlet", where, i);
    switch (r->step) {
      case Step::kHeat:
        for (const DataPoint& q : line)
          if (std::fabs(q.x - x_in) > 1e-6 * sc.x) {
            found.Add(k + "a heating line that changes the humidity", where, i);
            break;
          }
        break;
      case Step::kSaturate: {
        // The gas's enthalpy rises from the inlet's by the liquid taken up:
        // straight in the humidity from the inlet's to the step's outlet's.
        const std::optional<double> h_in = H(gas, t_in, x_in, p);
        const double h_out = r->outlet_enthalpy_J_per_kg;
        for (const DataPoint& q : line) {
          const std::optional<double> h = H(gas, q.t, q.x, p);
          if (!h_in || !h) continue;
          const double along =
              x_out != x_in ? *h_in + (q.x - x_in) * (h_out - *h_in) / (x_out - x_in) : *h_in;
          if (std::fabs(*h - along) > 1e-4 * std::fabs(along) + 50) {
            found.Add(k + "a saturation line off the step's enthalpy",
                      where + ": h " + Exact(*h) + " at " + Exact(q.t) + " °C for " + Exact(along), i);
            break;
          }
        }
        break;
      }
      case Step::kCool: {
        if (coil) {
          // Straight from the inlet through the outlet to the apparatus dew
          // point, which the chart marks.
          const double adp = *r->apparatus_dew_point_C;
          const std::optional<double> xa = SaturationX(gas, adp, p);
          const DataPoint a{t_in, x_in}, b{adp, xa.value_or(0)};
          for (const DataPoint& q : line)
            if (OffLine(a, b, q, sc) > 1e-4) {
              found.Add(k + "a coil line that is not straight to the apparatus dew point",
                        where + ": (" + Exact(q.t) + " °C, " + Exact(q.x) + " g/kg) off the line",
                        i);
              break;
            }
          bool marked = false;
          for (const Polyline& pl : c.paths)
            for (const DataPoint& q : pl) marked = marked || sc.Same(q, b.t, b.x);
          for (const chart::ChartState& st : c.points)
            marked = marked || (std::fabs(st.t - b.t) <= 1e-6 * sc.t && std::fabs(st.x - b.x) <= 1e-6 * sc.x);
          if (!marked) found.Add(k + "the apparatus dew point not marked", where, i);
        } else {
          // Level to the dew point, then along saturation.
          for (const DataPoint& q : line) {
            const std::optional<double> xs = SaturationX(gas, q.t, p);
            const bool level = std::fabs(q.x - x_in) <= 1e-6 * sc.x;
            const bool saturated = xs && std::fabs(q.x - *xs) <= 1e-4 * sc.x;
            if (!level && !saturated) {
              found.Add(k + "a cooling line neither level nor on saturation",
                        where + ": (" + Exact(q.t) + " °C, " + Exact(q.x) + " g/kg)", i);
              break;
            }
            if (xs && q.x > *xs + 1e-4 * sc.x) {
              found.Add(k + "a cooling line above saturation", where, i);
              break;
            }
          }
        }
        break;
      }
      default:
        break;
    }
  }
  if (std::getenv("HUMIDGAS_REFEREE_CASES"))
    std::printf("charts: seed %llu, %zu drawn\n", static_cast<unsigned long long>(run.seed), drawn);
  EXPECT_GT(drawn, 0u);
  found.Report(std::to_string(drawn) + " charts, seed " + std::to_string(run.seed));
}

}  // namespace
}  // namespace humidgas::internal::referee
