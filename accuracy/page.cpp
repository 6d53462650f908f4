#include "accuracy/page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "accuracy/references.h"
#include "humidgas/chart/svg_writer.h"
#include "humidgas/humidgas.h"

namespace humidgas::accuracy {
namespace {

using chart::SvgPoint;
using chart::SvgWriter;

constexpr double kBar = 1.01325;  // the library's total pressure, bar

// --- Formatting ------------------------------------------------------------

std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

// Up to three decimals, trailing zeros dropped: 20, 0.01, 373.946.
std::string Temp(double t) {
  std::string s = Fixed(t, 3);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

// `figures` significant figures, at most three decimals; in exponent form
// from `large` up and below `small`.
std::string Significant(double v, int figures, double large, double small) {
  const double a = std::fabs(v);
  if (a >= large || (a < small && a > 0)) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", figures, v);
    return buf;
  }
  int decimals = figures - 1;
  for (double power = 10; decimals > 0 && a >= power; power *= 10) --decimals;
  return Fixed(v, a < 1 ? 3 : std::min(decimals, 3));
}

// Four significant figures, for the single values of a row.
std::string Sig4(double v) { return Significant(v, 4, 1e5, 1e-2); }

// Three significant figures for a value of any size.
std::string Sig(double v) { return Significant(v, 3, 1e6, 1e-3); }

// --- Rows ------------------------------------------------------------------

enum class Kind { kPercent, kKelvin, kKjPerKg };

struct Sample {
  double t;    // °C
  double lib;  // library value, in the row's unit
  double ref;  // reference value, same unit
};

struct Row {
  std::vector<std::string> anchors;  // first is the row's own
  std::string subject;
  std::string quantity;
  std::string source;
  Kind kind = Kind::kPercent;
  double tight = 1, loose = 5;  // bands, in the deviation's unit
  std::vector<Sample> samples;
  std::string unit;  // of lib/ref, for single-value rows
  std::string verdict;
};

bool Usable(double v) {
  return std::isfinite(v) && v != kNotAvailable && v != kNoPhysicalState && v != kNoDewPoint;
}

double Deviation(const Row& row, const Sample& s) {
  if (!Usable(s.lib)) return NAN;
  switch (row.kind) {
    case Kind::kPercent: return 100 * (s.lib - s.ref) / s.ref;
    case Kind::kKelvin:
    case Kind::kKjPerKg: return s.lib - s.ref;
  }
  return NAN;
}

std::string DevUnit(Kind kind) {
  switch (kind) {
    case Kind::kPercent: return " %";
    case Kind::kKelvin: return " K";
    case Kind::kKjPerKg: return " kJ/kg";
  }
  return "";
}

std::string FormatDev(Kind kind, double d) {
  if (std::isnan(d)) return "no value";
  const double a = std::fabs(d);
  const int decimals = a >= 100 ? 0 : a >= 10 ? 1 : 2;
  std::string s = Fixed(d, decimals);
  if (d > 0 && s.find_first_not_of("0.") != std::string::npos) s = "+" + s;
  return s + DevUnit(kind);
}

struct Stats {
  double max_dev = 0;  // signed, largest magnitude
  double t_max = 0;    // where it occurs, °C
  double mean_dev = 0;
  int unusable = 0;
};

Stats StatsOf(const Row& row) {
  Stats st;
  double sum = 0;
  int n = 0;
  for (const auto& s : row.samples) {
    const double d = Deviation(row, s);
    if (std::isnan(d)) {
      ++st.unusable;
      continue;
    }
    if (std::fabs(d) > std::fabs(st.max_dev)) {
      st.max_dev = d;
      st.t_max = s.t;
    }
    sum += d;
    ++n;
  }
  st.mean_dev = n > 0 ? sum / n : NAN;
  if (n == 0) st.max_dev = NAN;
  return st;
}

// The contiguous run of samples around the one nearest 20 °C whose deviation
// stays within `band`.
std::string RangeWithin(const Row& row, double band) {
  if (row.samples.size() < 2) return "—";
  std::size_t mid = 0;
  for (std::size_t i = 1; i < row.samples.size(); ++i)
    if (std::fabs(row.samples[i].t - 20) < std::fabs(row.samples[mid].t - 20)) mid = i;
  auto ok = [&](std::size_t i) {
    const double d = Deviation(row, row.samples[i]);
    return !std::isnan(d) && std::fabs(d) <= band;
  };
  if (!ok(mid)) return "none at " + Temp(row.samples[mid].t) + " °C";
  std::size_t lo = mid, hi = mid;
  while (lo > 0 && ok(lo - 1)) --lo;
  while (hi + 1 < row.samples.size() && ok(hi + 1)) ++hi;
  if (lo == 0 && hi + 1 == row.samples.size()) return "all sampled";
  return Temp(row.samples[lo].t) + " to " + Temp(row.samples[hi].t) + " °C";
}

std::string Sampled(const Row& row) {
  if (row.samples.size() == 1) {
    return "library " + Sig4(row.samples[0].lib) + ", reference " + Sig4(row.samples[0].ref) +
           (row.unit.empty() ? "" : " " + row.unit);
  }
  return Temp(row.samples.front().t) + " to " + Temp(row.samples.back().t) + " °C (" +
         std::to_string(row.samples.size()) + " points)";
}

std::string Bands(const Row& row) {
  if (row.kind == Kind::kPercent) return "";
  return " (" + Sig(row.tight) + " / " + Sig(row.loose) + DevUnit(row.kind) + ")";
}

// A one-line verdict where the value is plainly wrong, empty otherwise.
void Judge(Row& row, double limit, const std::string& what) {
  const Stats st = StatsOf(row);
  if (st.unusable == static_cast<int>(row.samples.size())) {
    row.verdict = "plainly wrong: no usable value";
    return;
  }
  if (std::fabs(st.max_dev) <= limit) return;
  if (row.samples.size() == 1 && row.kind == Kind::kPercent) {
    const double ratio = row.samples[0].lib / row.samples[0].ref;
    row.verdict = "plainly wrong: " + what + " is " +
                  (ratio >= 0.1 && ratio < 10 ? Fixed(ratio, 2) : Sig(ratio)) +
                  " times the reference";
  } else if (row.samples.size() == 1) {
    row.verdict = "plainly wrong: " + what + " off by " + FormatDev(row.kind, st.max_dev);
  } else {
    row.verdict = "plainly wrong: " + what + " off by up to " + FormatDev(row.kind, st.max_dev) +
                  " at " + Temp(st.t_max) + " °C";
  }
  if (st.unusable > 0) row.verdict += "; " + std::to_string(st.unusable) + " points gave no value";
}

void TableHeader(std::ostringstream& md) {
  md << "| Row | Quantity | Reference | Sampled | Largest deviation | Mean deviation | "
        "Within 1 % | Within 5 % | Verdict |\n";
  md << "|---|---|---|---|---|---|---|---|---|\n";
}

void TableRow(std::ostringstream& md, const Row& row) {
  md << "| ";
  for (const auto& a : row.anchors) md << "<a id=\"" << a << "\"></a>";
  md << row.subject << " | " << row.quantity << Bands(row) << " | " << row.source << " | ";
  if (row.samples.size() == 1 && std::isnan(row.samples[0].ref)) {
    // Not measured: the library's value only.
    md << "library " << Sig4(row.samples[0].lib) << " " << row.unit << " | — | — | — | — | "
       << row.verdict << " |\n";
    return;
  }
  const Stats st = StatsOf(row);
  md << Sampled(row) << " | " << FormatDev(row.kind, st.max_dev) << " | "
     << FormatDev(row.kind, st.mean_dev);
  if (st.unusable > 0) md << " (" << st.unusable << " without value)";
  md << " | " << RangeWithin(row, row.tight) << " | " << RangeWithin(row, row.loose) << " | "
     << row.verdict << " |\n";
}

void Table(std::ostringstream& md, const std::vector<Row>& rows) {
  TableHeader(md);
  for (const auto& row : rows) TableRow(md, row);
  md << "\n";
}

std::vector<double> Grid(double lo, double hi, double step) {
  std::vector<double> out;
  const int n = static_cast<int>(std::floor((hi - lo) / step + 1e-9));
  for (int i = 0; i <= n; ++i) out.push_back(lo + i * step);
  return out;
}

Row Curve(std::vector<std::string> anchors, std::string subject, std::string quantity,
          std::string source, const std::vector<double>& ts,
          const std::function<double(double)>& lib, const std::function<double(double)>& ref,
          Kind kind = Kind::kPercent) {
  Row row;
  row.anchors = std::move(anchors);
  row.subject = std::move(subject);
  row.quantity = std::move(quantity);
  row.source = std::move(source);
  row.kind = kind;
  for (double t : ts) row.samples.push_back({t, lib(t), ref(t)});
  return row;
}

Row Single(std::vector<std::string> anchors, std::string subject, std::string quantity,
           std::string source, double lib, double ref, Kind kind, std::string unit) {
  Row row;
  row.anchors = std::move(anchors);
  row.subject = std::move(subject);
  row.quantity = std::move(quantity);
  row.source = std::move(source);
  row.kind = kind;
  row.unit = std::move(unit);
  row.samples.push_back({20, lib, ref});
  if (kind == Kind::kKelvin) {
    row.tight = 0.1;
    row.loose = 0.5;
  }
  return row;
}

// --- Plots -----------------------------------------------------------------

struct Series {
  std::string label;
  std::string colour;
  std::vector<SvgPoint> points;  // data units
  bool markers = false;
  bool dashed = false;
};

struct Frame {
  double x0, x1, y0, y1;  // data range
  bool log_y = false;
  std::string title, x_label, y_label;
  std::vector<double> x_ticks, y_ticks;
};

std::string Chart(const Frame& f, const std::vector<Series>& series) {
  constexpr double kW = 900, kH = 540, kLeft = 70, kRight = 230, kTop = 40, kBottom = 50;
  const double pw = kW - kLeft - kRight, ph = kH - kTop - kBottom;
  auto ty = [&](double y) { return f.log_y ? std::log10(y) : y; };
  auto px = [&](double x) { return kLeft + (x - f.x0) / (f.x1 - f.x0) * pw; };
  auto py = [&](double y) {
    const double v = std::clamp(ty(y), ty(f.y0) - 1, ty(f.y1) + 1);
    return kTop + ph - (v - ty(f.y0)) / (ty(f.y1) - ty(f.y0)) * ph;
  };
  SvgWriter svg(kW, kH, {{"font-family", "sans-serif"}, {"font-size", "12"}});
  svg.Empty("rect", {{"width", kW}, {"height", kH}, {"fill", "#ffffff"}});
  svg.Open("defs");
  svg.Open("clipPath", {{"id", "plot-area"}});
  svg.Empty("rect", {{"x", kLeft}, {"y", kTop}, {"width", pw}, {"height", ph}});
  svg.Close();
  svg.Close();
  svg.WithText("text", {{"x", kLeft}, {"y", 24}, {"font-size", "15"}}, f.title);
  for (double x : f.x_ticks) {
    svg.Empty("line", {{"x1", px(x)}, {"x2", px(x)}, {"y1", kTop}, {"y2", kTop + ph},
                       {"stroke", "#dddddd"}});
    svg.WithText("text", {{"x", px(x)}, {"y", kTop + ph + 16}, {"text-anchor", "middle"}},
                 Temp(x));
  }
  for (double y : f.y_ticks) {
    svg.Empty("line", {{"x1", kLeft}, {"x2", kLeft + pw}, {"y1", py(y)}, {"y2", py(y)},
                       {"stroke", "#dddddd"}});
    svg.WithText("text",
                 {{"x", kLeft - 6}, {"y", py(y) + 4}, {"text-anchor", "end"}},
                 Temp(y));
  }
  svg.Empty("rect", {{"x", kLeft}, {"y", kTop}, {"width", pw}, {"height", ph}, {"fill", "none"},
                     {"stroke", "#333333"}});
  svg.WithText("text", {{"x", kLeft + pw / 2}, {"y", kH - 12}, {"text-anchor", "middle"}},
               f.x_label);
  svg.WithText("text", {{"x", 16}, {"y", kTop + ph / 2}, {"text-anchor", "middle"},
                        {"transform", "rotate(-90 16 " + chart::SvgNumber(kTop + ph / 2) + ")"}},
               f.y_label);
  svg.Open("g", {{"clip-path", "url(#plot-area)"}});
  for (const auto& s : series) {
    std::vector<SvgPoint> pts;
    for (const auto& p : s.points) pts.push_back({px(p.x), py(p.y)});
    if (s.markers) {
      for (const auto& p : pts)
        svg.Empty("circle", {{"cx", p.x}, {"cy", p.y}, {"r", 2.5}, {"fill", "none"},
                             {"stroke", s.colour}});
    } else {
      chart::SvgAttributes a = {{"points", chart::SvgPoints(pts)}, {"fill", "none"},
                              {"stroke", s.colour}, {"stroke-width", 1.5}};
      if (s.dashed) a.emplace_back("stroke-dasharray", "5 3");
      svg.Empty("polyline", a);
    }
  }
  svg.Close();
  double ly = kTop + 8;
  for (const auto& s : series) {
    if (s.label.empty()) continue;
    const double lx = kLeft + pw + 14;
    if (s.markers) {
      svg.Empty("circle", {{"cx", lx + 10}, {"cy", ly}, {"r", 2.5}, {"fill", "none"},
                           {"stroke", s.colour}});
    } else {
      chart::SvgAttributes a = {{"x1", lx}, {"x2", lx + 20}, {"y1", ly}, {"y2", ly},
                              {"stroke", s.colour}, {"stroke-width", 1.5}};
      if (s.dashed) a.emplace_back("stroke-dasharray", "5 3");
      svg.Empty("line", a);
    }
    svg.WithText("text", {{"x", lx + 26}, {"y", ly + 4}}, s.label);
    ly += 17;
  }
  return svg.Finish();
}

const char* const kColours[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                                "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf",
                                "#393b79", "#637939", "#8c6d31", "#843c39", "#7b4173"};

// --- The sections ----------------------------------------------------------

std::vector<double> LiquidGrid() {
  std::vector<double> ts = {0.01};
  for (double t : Grid(1, 373, 1)) ts.push_back(t);
  ts.push_back(373.946);
  return ts;
}

struct Library {
  std::string name;
  std::unique_ptr<CGas> gas;
};

std::vector<Library> SolventObjects() {
  std::vector<Library> v;
  v.push_back({"ethyl acetate", std::make_unique<CEtilAcetato>()});
  v.push_back({"dimethylformamide", std::make_unique<CDMF>()});
  v.push_back({"methyl acetate", std::make_unique<CMetilAcetato>()});
  v.push_back({"methanol", std::make_unique<CMetanolo>()});
  v.push_back({"ethanol", std::make_unique<CEtanolo>()});
  v.push_back({"acetone", std::make_unique<CAcetone>()});
  v.push_back({"perchloroethylene", std::make_unique<CPercloroEtilene>()});
  v.push_back({"dichloromethane", std::make_unique<CDicloroMetano>()});
  v.push_back({"xylene", std::make_unique<CDimetilBenzene>()});
  v.push_back({"trichloroethylene", std::make_unique<CTricloroetilene>()});
  v.push_back({"decalin", std::make_unique<CDecalin>()});
  v.push_back({"pentane", std::make_unique<CPentano>()});
  v.push_back({"heptane", std::make_unique<CEptano>()});
  v.push_back({"toluene", std::make_unique<CToluene>()});
  v.push_back({"isopropanol", std::make_unique<CIsoPropanolo>()});
  return v;
}

const char* const kWagnerPruss = "Wagner & Pruß (2002), IAPWS-95 saturation equation";
const char* const kMurphyKoop = "Murphy & Koop (2005), supercooled liquid, eq. 10";
const char* const kIapwsIce = "IAPWS R14-08(2011) sublimation equation";
const char* const kAshrae =
    "ASHRAE Handbook Fundamentals (SI), ch. 1: Hyland-Wexler saturation, eqs. 20-35";

}  // namespace

std::vector<OutputFile> BuildPage() {
  std::ostringstream md;
  std::vector<OutputFile> files;

  md << "# Accuracy and validity\n\n"
        "What each correlation of the library is worth, measured against independent "
        "references: published formulations evaluated with their published coefficients, "
        "written out in `accuracy/references.cpp` and tested in "
        "`accuracy/references_test.cpp` against the check values their sources print. "
        "No reference value comes from the library.\n\n"
        "This page and its plots are written by `./dev accuracy` "
        "(`accuracy/page.cpp`); a test fails when they no longer match what the program "
        "writes. Do not edit it by hand.\n\n"
        "How to read a row:\n\n"
        "- *Deviation* is library minus reference: in % of the reference, in K for "
        "temperatures, in kJ/kg for enthalpies (they cross zero, so a percentage means "
        "nothing there). *Largest* is the sampled deviation of largest magnitude, *mean* "
        "the signed mean over the samples.\n"
        "- *Within 1 %* and *within 5 %* give the contiguous range of sampled temperatures "
        "around the sample nearest 20 °C over which the library stays inside that band; "
        "for temperatures the bands are 0.1 K and 0.5 K, for enthalpies 1 and 5 kJ/kg, as "
        "the Quantity column says. \"all sampled\" means the whole sampled range.\n"
        "- A *verdict* is given only where a value is plainly wrong.\n"
        "- The anchor of every row (e.g. `#water-supercooled`) stays stable, so notes can "
        "link to it.\n\n";

  // Water -------------------------------------------------------------------
  CGas air;
  const auto liquid = LiquidGrid();
  const auto below = Grid(-40, 0, 1);
  auto lib_water = [&](double t) { return air.ClPresSat(t) * 1000; };
  std::vector<Row> water;
  water.push_back(Curve({"water", "water-liquid"}, "water (the curve of every carrier)",
                        "saturation pressure over liquid water", kWagnerPruss, liquid, lib_water,
                        [](double t) { return WaterSaturationWagnerPruss(t + kKelvin); }));
  water.push_back(Curve({"water-supercooled"}, "water below 0 °C",
                        "saturation pressure over supercooled water", kMurphyKoop, below,
                        lib_water,
                        [](double t) { return WaterSaturationMurphyKoop(t + kKelvin); }));
  water.push_back(Curve({"water-ice"}, "water below 0 °C", "sublimation pressure over ice",
                        kIapwsIce, below, lib_water,
                        [](double t) { return IceSublimationIapws2011(t + kKelvin); }));
  Judge(water[0], 20, "the curve");
  Judge(water[1], 20, "the curve");
  // The ice row measures how far the supercooled curve the library follows
  // lies above ice; it is a choice of phase, not a fault of the fit.
  auto at = [](const Row& row, double t) {
    for (const auto& smp : row.samples)
      if (smp.t == t) return Deviation(row, smp);
    return static_cast<double>(NAN);
  };
  md << "## Water\n\n"
        "The water curve that humid air and every carrier use (CGas::ClPresSat). Below "
        "0 °C the library follows the supercooled-liquid curve: saturation there means "
        "saturation over supercooled water, not over ice: at -10 °C the library's "
        "saturation pressure is "
     << FormatDev(Kind::kPercent, at(water[2], -10))
     << " above the pressure over ice (the ice row), at -40 °C "
     << FormatDev(Kind::kPercent, at(water[2], -40)) << ".\n\n";
  Table(md, water);
  md << "![Water curve: library minus references](accuracy-water.svg)\n\n";
  {
    Frame f{-40, 374, -20, 20, false, "Water curve: library minus reference, %",
            "temperature, °C", "deviation, %", Grid(-40, 360, 40), Grid(-20, 20, 5)};
    std::vector<Series> s;
    const char* labels[] = {"over liquid (Wagner & Pruß)", "supercooled (Murphy & Koop)",
                            "over ice (IAPWS 2011)"};
    const char* colours[] = {"#1f77b4", "#2ca02c", "#d62728"};
    for (int i = 0; i < 3; ++i) {
      Series one{labels[i], colours[i], {}, false, i == 2};
      for (const auto& smp : water[i].samples) {
        const double d = Deviation(water[i], smp);
        if (!std::isnan(d)) one.points.push_back({smp.t, d});
      }
      s.push_back(std::move(one));
    }
    s.push_back({"", "#333333", {{-40, 0}, {374, 0}}, false, false});
    files.push_back({"accuracy-water.svg", Chart(f, s)});
  }

  // Humid air ---------------------------------------------------------------
  const double p = kBar * 1e5;
  const auto air_grid = Grid(-40, 100, 1);
  auto pw_of = [](double t) { return 0.5 * AshraeSaturationPressure(t); };
  auto ur_of = [&](double t) { return 100 * pw_of(t) / 1000 / air.ClPresSat(t); };
  std::vector<Row> humid;
  humid.push_back(Curve({"humid-air", "humid-air-dew-point"}, "humid air, 1.01325 bar",
                        "dew point (frost point below 0 °C)", kAshrae, air_grid,
                        [&](double t) { return air.ClTRug1(t, ur_of(t), kBar); },
                        [&](double t) { return AshraeDewPoint(pw_of(t)); }, Kind::kKelvin));
  humid.push_back(Curve({"humid-air-wet-bulb"}, "humid air, 1.01325 bar", "wet-bulb temperature",
                        kAshrae, air_grid,
                        [&](double t) { return air.ClTBulboUmido(t, ur_of(t), kBar); },
                        [&](double t) {
                          return AshraeWetBulb(t, AshraeHumidityRatio(pw_of(t), p), p);
                        },
                        Kind::kKelvin));
  humid.push_back(Curve({"humid-air-saturation-humidity"}, "humid air, 1.01325 bar",
                        "saturation humidity ratio (over ice below 0 °C)", kAshrae,
                        Grid(-40, 99, 1),
                        [&](double t) { return air.ClUmAss(t, 100, kBar) / 1000; },
                        [&](double t) { return AshraeSaturationHumidityRatio(t, p); }));
  humid.push_back(Curve({"humid-air-enthalpy"}, "humid air, 1.01325 bar",
                        "enthalpy per kg of dry air", kAshrae, air_grid,
                        [&](double t) { return air.ClEntalpia(t, ur_of(t), kBar) / 1000; },
                        [&](double t) {
                          return AshraeEnthalpy(t, AshraeHumidityRatio(pw_of(t), p));
                        },
                        Kind::kKjPerKg));
  humid.push_back(Curve({"humid-air-density"}, "humid air, 1.01325 bar", "density", kAshrae,
                        air_grid, [&](double t) { return air.Densita(t, ur_of(t), kBar); },
                        [&](double t) {
                          return AshraeDensity(t, AshraeHumidityRatio(pw_of(t), p), p);
                        }));
  humid[0].tight = humid[1].tight = 0.1;
  humid[0].loose = humid[1].loose = 0.5;
  for (std::size_t i = 0; i < humid.size(); ++i)
    if (i != 2) Judge(humid[i], humid[i].kind == Kind::kPercent ? 20 : 5, "the value");
  md << "## Humid air\n\n"
        "At 1.01325 bar. Each state holds water vapour at half the Handbook's saturation "
        "pressure at its dry-bulb temperature (over ice below 0 °C); the library is given "
        "the same partial pressure, expressed as a relative humidity on its own curve, so "
        "both sides describe one physical state. The saturation humidity ratio compares the "
        "two saturation states as each defines them: below 0 °C the library saturates over "
        "supercooled water, the Handbook over ice, so at -10 °C the library's saturation "
        "humidity is "
     << FormatDev(Kind::kPercent, at(humid[2], -10)) << " above the over-ice value.\n\n";
  Table(md, humid);

  // Carriers ----------------------------------------------------------------
  struct CarrierCase {
    const char* id;
    const char* name;
    Gas gas;
    std::unique_ptr<CGas> obj;
  };
  std::vector<CarrierCase> carriers;
  carriers.push_back({"air", "air (dry)", Gas::kAir, std::make_unique<CGas>()});
  carriers.push_back({"nitrogen", "nitrogen", Gas::kNitrogen, std::make_unique<CAzoto>()});
  carriers.push_back({"argon", "argon", Gas::kArgon, std::make_unique<CArgon>()});
  carriers.push_back({"hydrogen", "hydrogen", Gas::kHydrogen, std::make_unique<CIdrogeno>()});
  carriers.push_back({"methane", "methane", Gas::kMethane, std::make_unique<CMetano>()});
  const auto gas_grid = Grid(-50, 500, 5);
  md << "## Carriers\n\n"
        "The dry gases at 1.01325 bar, -50 to 500 °C (the library's Densita and "
        "CaloreSpecifico with a relative humidity of 0, Viscosita and Conducivita).\n\n";
  std::vector<Row> gases;
  for (auto& c : carriers) {
    CGas* g = c.obj.get();
    const Gas gas = c.gas;
    const std::string base = std::string("carrier-") + c.id;
    const std::string src = GasTransportSource(gas);
    gases.push_back(Curve({base, base + "-density"}, c.name, "density",
                          "virial equation, Tsonopoulos (1974) second virial coefficient",
                          gas_grid, [&](double t) { return g->Densita(t, 0, kBar); },
                          [&](double t) { return GasDensity(gas, t + kKelvin, p); }));
    gases.push_back(Curve({base + "-specific-heat"}, c.name, "specific heat cp",
                          "NASA Glenn polynomials (McBride et al. 2002) with the virial term",
                          gas_grid, [&](double t) { return g->CaloreSpecifico(t, 0, kBar); },
                          [&](double t) { return GasCp(gas, t + kKelvin, p); }));
    const std::string tsrc = gas == Gas::kHydrogen  ? "Muzny et al. (2013)"
                             : gas == Gas::kMethane ? "NASA CEA fit (Svehla 1995)"
                                                    : "Lemmon & Jacobsen (2004)";
    const std::string csrc = gas == Gas::kHydrogen  ? "Assael et al. (2011)"
                             : gas == Gas::kMethane ? "NASA CEA fit (Svehla 1995)"
                                                    : "Lemmon & Jacobsen (2004)";
    gases.push_back(Curve({base + "-viscosity"}, c.name, "viscosity", tsrc, gas_grid,
                          [&](double t) { return g->Viscosita(t, 0); },
                          [&](double t) { return GasViscosity(gas, t + kKelvin, p); }));
    gases.push_back(Curve({base + "-conductivity"}, c.name, "thermal conductivity", csrc,
                          gas_grid, [&](double t) { return g->Conducivita(t); },
                          [&](double t) { return GasConductivity(gas, t + kKelvin, p); }));
  }
  for (auto& r : gases) Judge(r, 20, "the value");
  {
    CAzoto n2;
    CMetano ch4;
    bool same = true;
    for (double t : gas_grid) same = same && ch4.Viscosita(t, 0) == n2.Viscosita(t, 0);
    if (same) {
      for (auto& r : gases)
        if (r.anchors[0] == "carrier-methane-viscosity")
          r.verdict += (r.verdict.empty() ? "plainly wrong" : "") +
                       std::string("; the same values as nitrogen's at every sample");
    }
  }
  Table(md, gases);

  // Steam -------------------------------------------------------------------
  CVapore steam;
  std::vector<Row> steam_rows;
  steam_rows.push_back(Curve({"steam", "steam-saturation"}, "steam", "saturation pressure",
                             kWagnerPruss, liquid,
                             [&](double t) { return steam.ClPresSat(t) * 1000; },
                             [](double t) { return WaterSaturationWagnerPruss(t + kKelvin); }));
  steam_rows.push_back(Single({"steam-boiling-point"}, "steam", "normal boiling point",
                              "IAPWS-95: 373.124 K", steam.TempBoll(), 99.974, Kind::kKelvin,
                              "°C"));
  steam_rows.push_back(Single({"steam-molecular-weight"}, "steam", "molecular weight",
                              "IAPWS-95: 18.015268", steam.PesoMolecolare(), 18.015268,
                              Kind::kPercent, "kg/kmol"));
  steam_rows.push_back(Single({"steam-latent-heat"}, "steam", "latent heat at 100 °C",
                              "IAPWS-95 steam tables: 2256.4 kJ/kg",
                              steam.CaloreLatenteEvap() / 1000, 2256.4, Kind::kPercent,
                              "kJ/kg"));
  Judge(steam_rows[0], 20, "the curve");
  Judge(steam_rows[1], 5, "the boiling point");
  Judge(steam_rows[2], 2, "the molecular weight");
  Judge(steam_rows[3], 5, "the latent heat");
  md << "## Steam\n\n";
  Table(md, steam_rows);

  // Solvents ----------------------------------------------------------------
  auto objects = SolventObjects();
  const auto& refs = Solvents();
  std::vector<Row> solvent_rows;
  std::vector<Series> plot;
  for (std::size_t i = 0; i < refs.size(); ++i) {
    const SolventReference& r = refs[i];
    if (objects[i].name != r.name) throw std::logic_error("solvent tables out of step");
    CGas* g = objects[i].gas.get();
    const std::string base = r.anchor;
    const std::string note = r.note[0] ? std::string("; ") + r.note : "";
    const double lo = std::ceil(std::max(r.melting_c, r.antoine.t_min - kKelvin));
    const double hi = std::floor(std::min(r.boiling_c, r.antoine.t_max - kKelvin));
    const Antoine a = r.antoine;
    Row pres = Curve({base, base + "-pressure"}, r.name, "saturation pressure",
                     std::string(r.antoine_source) + note, Grid(lo, hi, 1),
                     [&](double t) { return g->ClPresSat(t); },
                     [a](double t) { return a.Pressure(t + kKelvin) / 1000; });
    Judge(pres, 20, "the curve");
    solvent_rows.push_back(std::move(pres));
    Row tb = Single({base + "-boiling-point"}, r.name, "normal boiling point",
                    "CRC Handbook: " + Temp(r.boiling_c) + " °C", g->TempBoll(), r.boiling_c,
                    Kind::kKelvin, "°C");
    Judge(tb, 3, "the boiling point");
    solvent_rows.push_back(std::move(tb));
    const double m = FormulaMass(r.formula);
    Row mw = Single({base + "-molecular-weight"}, r.name, "molecular weight",
                    std::string(r.formula) + ", IUPAC 2013 atomic weights", g->PesoMolecolare(),
                    m, Kind::kPercent, "kg/kmol");
    Judge(mw, 2, "the molecular weight");
    for (const auto& other : refs) {
      const double om = FormulaMass(other.formula);
      if (&other != &r && !mw.verdict.empty() && std::fabs(g->PesoMolecolare() - om) < 1e-3 * om)
        mw.verdict += "; it is " + std::string(other.name) + "'s (" + Sig4(om) + ")";
    }
    solvent_rows.push_back(std::move(mw));
    if (r.latent_kj_mol > 0) {
      Row lv = Single({base + "-latent-heat"}, r.name, "latent heat at the boiling point",
                      "CRC Handbook: " + Sig(r.latent_kj_mol) + " kJ/mol",
                      g->CaloreLatenteEvap() / 1000, r.latent_kj_mol * 1000 / m, Kind::kPercent,
                      "kJ/kg");
      Judge(lv, 15, "the latent heat");
      solvent_rows.push_back(std::move(lv));
    } else {
      Row lv;
      lv.anchors = {base + "-latent-heat"};
      lv.subject = r.name;
      lv.quantity = "latent heat at the boiling point";
      lv.source = "not measured: the CRC Handbook gives only the value at 25 °C";
      lv.unit = "kJ/kg";
      const double l = g->CaloreLatenteEvap();
      lv.samples.push_back({20, l / 1000, NAN});
      // Every organic liquid's latent heat lies between 1e5 and 1.2e6 J/kg.
      if (l < 1e5 || l > 1.2e6)
        lv.verdict = "plainly wrong: " + Sig(l) + " J/kg, outside 1e+05 to 1.2e+06 J/kg of "
                     "any organic liquid";
      solvent_rows.push_back(std::move(lv));
    }
    // Plot: the library's curve from the melting to the boiling point, the
    // reference's samples as markers.
    Series line{r.name, kColours[i], {}, false, false};
    for (double t = std::ceil(r.melting_c); t <= r.boiling_c + 1e-9; t += 1) {
      const double v = g->ClPresSat(t);
      if (Usable(v) && v > 0) line.points.push_back({t, v});
    }
    plot.push_back(std::move(line));
    Series marks{"", kColours[i], {}, true, false};
    for (const auto& smp : solvent_rows[solvent_rows.size() - 4].samples)
      if (std::lround(smp.t) % 10 == 0) marks.points.push_back({smp.t, smp.ref});
    plot.push_back(std::move(marks));
  }
  md << "## Solvents\n\n"
        "Saturation pressure at every whole degree from the melting point (or the low end "
        "of the Antoine range) to the normal boiling point (or the high end of the range); "
        "normal boiling point, molecular weight and latent heat at the normal boiling point "
        "against the handbook. The latent heat of the library is its one constant value.\n\n";
  Table(md, solvent_rows);
  md << "![Solvent vapour pressures](accuracy-solvents.svg)\n\n"
        "Lines: the library's saturation pressure from the melting to the boiling point. "
        "Circles: the Antoine references, every 10 °C of their range.\n\n";
  {
    Frame f{-130, 200, 0.01, 1000, true, "Solvent vapour pressures: library (lines), "
            "references (circles)", "temperature, °C", "saturation pressure, kPa",
            Grid(-120, 200, 40), {0.01, 0.1, 1, 10, 100, 1000}};
    files.push_back({"accuracy-solvents.svg", Chart(f, plot)});
  }

  md << "## Sources\n\n"
        "- W. Wagner, A. Pruß, J. Phys. Chem. Ref. Data 31 (2002) 387, eq. 2.5.\n"
        "- D. M. Murphy, T. Koop, Q. J. R. Meteorol. Soc. 131 (2005) 1539, eqs. 7 and 10.\n"
        "- IAPWS R14-08(2011); W. Wagner, T. Riethmann, R. Feistel, A. H. Harvey, J. Phys. "
        "Chem. Ref. Data 40 (2011) 043103.\n"
        "- ASHRAE Handbook Fundamentals (SI), chapter 1 Psychrometrics, after R. W. Hyland, "
        "A. Wexler, ASHRAE Trans. 89 (1983).\n"
        "- C. Tsonopoulos, AIChE J. 20 (1974) 263; critical constants from B. E. Poling, "
        "J. M. Prausnitz, J. P. O'Connell, The Properties of Gases and Liquids, 5th ed. "
        "(2001), appendix A, and for air from E. W. Lemmon et al., J. Phys. Chem. Ref. Data "
        "29 (2000) 331.\n"
        "- B. J. McBride, M. J. Zehe, S. Gordon, NASA/TP-2002-211556 (NASA Glenn "
        "coefficients, 200-1000 K).\n"
        "- E. W. Lemmon, R. T. Jacobsen, Int. J. Thermophys. 25 (2004) 21 (nitrogen, argon, "
        "air; no critical enhancement, negligible at 1 atm).\n"
        "- D. Muzny, M. L. Huber, A. F. Kazakov, J. Chem. Eng. Data 58 (2013) 969; "
        "M. J. Assael et al., J. Phys. Chem. Ref. Data 40 (2011) 033101 (normal hydrogen).\n"
        "- S. Gordon, B. J. McBride, NASA RP-1311 (1994), transport fits after R. A. Svehla, "
        "NASA TM-4647 (1995) (methane).\n"
        "- Antoine constants with their stated ranges: NIST Chemistry WebBook, SRD 69; "
        "Poling, Prausnitz & O'Connell (2001), appendix A; Landolt-Börnstein New Series "
        "IV/20, Vapor Pressure of Chemicals (J. Dykyj, J. Svoboda, R. C. Wilhoit, M. Frenkel, "
        "K. R. Hall).\n"
        "- CRC Handbook of Chemistry and Physics: melting and normal boiling points, "
        "enthalpies of vaporization at the boiling point.\n"
        "- IUPAC 2013 conventional atomic weights; IAPWS-95 for steam.\n";

  files.insert(files.begin(), {"accuracy.md", md.str()});
  return files;
}

}  // namespace humidgas::accuracy
