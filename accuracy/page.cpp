// The accuracy program. One run writes, under the repository root:
//
//   docs/accuracy.md                  the page: the library beside independent references
//   docs/accuracy-water.svg           its plots
//   docs/accuracy-solvents.svg
//   humidgas/api/checked_ranges.inc   the range table's second range, from the page's rows
//
// checked_ranges.inc is generated: for every class correlation the page
// measures as a % deviation over temperature, one HUMIDGAS_CHECKED_RANGE row
// with the sampled range and the widest run of samples within 5 % of the
// reference. The library's range table includes it, so the notes it adds and
// this page cannot disagree. Edit none of these files by hand: change this
// program, run ./dev accuracy and commit what it writes. The test
// humidgas_accuracy_page_current fails while a committed copy differs.
#include "accuracy/page.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "accuracy/references.h"
#include "humidgas/chart/svg_writer.h"
#include "humidgas/humidgas.h"

namespace humidgas::accuracy {
namespace {

using chart::SvgPoint;
using chart::SvgWriter;

constexpr double kBar = 1.01325;  // the library's total pressure, bar
constexpr double kPascal = kBar * 1e5;  // the same, Pa, for the references
constexpr double kCheckedBand = 5;  // %, the band of the range table's second range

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

// The shortest fixed-point decimal that reads back as `v`: a C++ double
// literal for the generated table.
std::string Literal(double v) {
  if (!std::isfinite(v)) throw std::logic_error("a table value that is not finite");
  if (v == 0) return "0";
  char buf[64];
  for (int decimals = 0; decimals <= 17; ++decimals) {
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    if (std::strtod(buf, nullptr) == v) return buf;
  }
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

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

// A deviation rounded as the page shows it, without sign or unit.
std::string DevNumber(double d) {
  const double a = std::fabs(d);
  return Fixed(d, a >= 100 ? 0 : a >= 10 ? 1 : 2);
}

std::string FormatDev(Kind kind, double d) {
  if (std::isnan(d)) return "no value";
  std::string s = DevNumber(d);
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

// A contiguous run of samples, first and last index.
struct Run {
  std::size_t lo, hi;
};

// Every run of consecutive samples whose deviation stays within `band`, from
// the lowest temperature up; a sample without a value ends a run.
std::vector<Run> RunsWithin(const Row& row, double band) {
  std::vector<Run> runs;
  for (std::size_t i = 0; i < row.samples.size(); ++i) {
    const double d = Deviation(row, row.samples[i]);
    if (std::isnan(d) || std::fabs(d) > band) continue;
    if (!runs.empty() && runs.back().hi + 1 == i) {
      runs.back().hi = i;
    } else {
      runs.push_back({i, i});
    }
  }
  return runs;
}

// Index of the run spanning the most degrees; the lowest of equal ones.
std::size_t Widest(const Row& row, const std::vector<Run>& runs) {
  auto span = [&](const Run& r) { return row.samples[r.hi].t - row.samples[r.lo].t; };
  std::size_t best = 0;
  for (std::size_t i = 1; i < runs.size(); ++i)
    if (span(runs[i]) > span(runs[best])) best = i;
  return best;
}

// The runs within `band` as the page writes them: "all sampled", "none", or
// each run with the widest in bold where there are several.
std::string RangeWithin(const Row& row, double band) {
  if (row.samples.size() < 2) return "—";
  const std::vector<Run> runs = RunsWithin(row, band);
  if (runs.empty()) return "none";
  if (runs.size() == 1 && runs[0].lo == 0 && runs[0].hi + 1 == row.samples.size())
    return "all sampled";
  const std::size_t widest = Widest(row, runs);
  std::string out;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    std::string part = Temp(row.samples[runs[i].lo].t);
    if (runs[i].hi != runs[i].lo) part += " to " + Temp(row.samples[runs[i].hi].t);
    if (runs.size() > 1 && i == widest) part = "**" + part + "**";
    out += (i == 0 ? "" : ", ") + part;
  }
  return out + " °C";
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

// The substance of `name` in `role`, from the library's table.
const Substance& Find(const std::string& name, Role role) {
  const Substance* s = FindSubstance(name, role);
  if (s == nullptr) throw std::logic_error("no substance " + name + " in the library's table");
  return *s;
}

// A value of the engineering API's state at `t` °C, `ur` %, 1.01325 bar; NaN
// where the state gives none.
double StateValue(const humidgas::Gas& gas, double t, double ur, Quantity q) {
  const State s = gas.At(t, Input::kRh, ur, kBar);
  return s[q].ok() ? s[q].value : NAN;
}

// --- The checked-ranges table ------------------------------------------------

// One row of humidgas/api/checked_ranges.inc: a class correlation and the
// page row that measures it.
struct Checked {
  std::string class_name;   // "CGas"
  const char* correlation;  // an entry of kCorrelations
  Row row;
  std::string anchor;     // the row's anchor on the page, without '#'
  std::string reference;  // a short name of the reference
  std::string comment;    // a line above the row, or ""
};

// In the table's order; the includer maps each to humidgas::Correlation::k<name>.
constexpr const char* kCorrelations[] = {"SaturationPressure", "SpecificHeat", "Density",
                                         "Viscosity", "Conductivity"};

std::size_t CorrelationOrder(const char* correlation) {
  for (std::size_t i = 0; i < std::size(kCorrelations); ++i)
    if (std::string(kCorrelations[i]) == correlation) return i;
  throw std::logic_error(std::string("unknown correlation ") + correlation);
}

// Position of the class's first row in the substance table.
std::size_t ClassOrder(const std::string& class_name) {
  const auto& all = Substances();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (class_name == all[i].class_name) return i;
  throw std::logic_error("class " + class_name + " is not in the substance table");
}

// A text the table quotes: one line, no quote or backslash to escape.
const std::string& Quotable(const std::string& text) {
  if (text.find_first_of("\"\\\n") != std::string::npos)
    throw std::logic_error("cannot quote in the table: " + text);
  return text;
}

std::string CheckedRangesFile(std::vector<Checked> rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const Checked& a, const Checked& b) {
    const auto ka = std::make_pair(ClassOrder(a.class_name), CorrelationOrder(a.correlation));
    const auto kb = std::make_pair(ClassOrder(b.class_name), CorrelationOrder(b.correlation));
    return ka < kb;
  });
  std::ostringstream out;
  out << "// Generated by ./dev accuracy (accuracy/page.cpp) from the rows of docs/accuracy.md; "
         "do not edit.\n"
         "// HUMIDGAS_CHECKED_RANGE(class, correlation, sampled_min_C, sampled_max_C, within, "
         "within_min_C, within_max_C,\n"
         "//                        largest_deviation_percent, mean_deviation_percent, anchor, "
         "reference)\n"
         "//\n"
         "// One row per class correlation the page measures as a % deviation over temperature,\n"
         "// in the order of humidgas/data/substances.def, then of the correlations above.\n"
         "// within: some sampled temperatures lie within "
      << Temp(kCheckedBand)
      << " % of the reference; within_min_C and\n"
         "// within_max_C bound the widest contiguous run of them (0, 0 when none does). The\n"
         "// deviations are library minus reference, signed, rounded as on the page. The row\n"
         "// is docs/accuracy.md#anchor. The water curve (CVapore) joins the page's rows over\n"
         "// supercooled and over liquid water: sampled range, run and deviations over both.\n";
  for (const Checked& c : rows) {
    const Row& row = c.row;
    if (row.kind != Kind::kPercent || row.samples.size() < 2)
      throw std::logic_error("checked range of a row that is no % curve: " + c.anchor);
    const std::vector<Run> runs = RunsWithin(row, kCheckedBand);
    const Stats st = StatsOf(row);
    if (std::isnan(st.mean_dev))
      throw std::logic_error("checked range without a value: " + c.anchor);
    std::string within = "false, 0, 0";
    if (!runs.empty()) {
      const Run& w = runs[Widest(row, runs)];
      within = "true, " + Literal(row.samples[w.lo].t) + ", " + Literal(row.samples[w.hi].t);
    }
    if (!c.comment.empty()) out << "// " << c.comment << "\n";
    out << "HUMIDGAS_CHECKED_RANGE(\"" << Quotable(c.class_name) << "\", " << c.correlation
        << ", " << Literal(row.samples.front().t) << ", " << Literal(row.samples.back().t) << ", "
        << within << ", " << DevNumber(st.max_dev) << ", " << DevNumber(st.mean_dev) << ", \""
        << Quotable(c.anchor) << "\", \"" << Quotable(c.reference) << "\")\n";
  }
  return out.str();
}

// --- The sections ----------------------------------------------------------

std::vector<double> LiquidGrid() {
  std::vector<double> ts = {0.01};
  for (double t : Grid(1, 373, 1)) ts.push_back(t);
  ts.push_back(373.946);
  return ts;
}

// The deviation of `row` at the sample at `t`; NaN when none is there.
double DeviationAt(const Row& row, double t) {
  for (const auto& smp : row.samples)
    if (smp.t == t) return Deviation(row, smp);
  return NAN;
}

// "a to b °C" of the widest run within `band`, or "nowhere".
std::string WidestText(const Row& row, double band) {
  const std::vector<Run> runs = RunsWithin(row, band);
  if (runs.empty()) return "nowhere";
  const Run& w = runs[Widest(row, runs)];
  return Temp(row.samples[w.lo].t) + " to " + Temp(row.samples[w.hi].t) + " °C";
}

// Where one name covers several isomers, which one each part of the data is.
struct Isomers {
  const char* name;       // the solvent
  const char* pressure;   // the isomer of the library's pressure fit
  const char* reference;  // the isomer of the reference
  const char* others;     // the isomer of the substance table's data named next
  const char* which;
};
// Decalin's fit reaches 1 atm at 195.8 °C, cis-decalin's boiling point
// (trans boils at 187.3 °C), so it is cis-decalin's.
constexpr Isomers kIsomers[] = {
    {"xylene", "p-xylene", "p-xylene", "o-xylene",
     "liquid specific heat and lower explosive limit"},
    {"decalin", "cis-decalin", "trans-decalin", "cis-decalin", "liquid specific heat"},
};

std::string IsomerSentence(const Isomers& i) {
  const std::string reference = std::string(i.reference) == i.pressure
                                    ? "and so is the reference"
                                    : std::string("while the reference is ") + i.reference +
                                          "'s, so the isomer makes most of the row's deviation";
  return std::string(i.name) + "'s pressure fit is " + i.pressure + "'s, " + reference +
         "; the substance table takes its " + i.which + " from " + i.others;
}

// Where the class's own curve reaches 1.01325 bar, °C, by bisection between
// the melting point and 400 °C.
double CurveBoilingPoint(CGas& g, double lo) {
  double hi = 400;
  for (int i = 0; i < 100; ++i) {
    const double mid = 0.5 * (lo + hi);
    (g.ClPresSat(mid) < 101.325 ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

// The solvents' fits in mmHg convert at 0.13596 kPa per mmHg (mercury's
// 13.596 g/cm3 over 100) where 1 mmHg is 101.325/760 kPa.
constexpr double kMmHgFactor = 0.13596 / (101.325 / 760);

const char* const kWagnerPruss = "Wagner & Pruß (2002), IAPWS-95 saturation equation";
const char* const kMurphyKoop = "Murphy & Koop (2005), supercooled liquid, eq. 10";
const char* const kIapwsIce = "IAPWS R14-08(2011) sublimation equation";
const char* const kAshrae =
    "ASHRAE Handbook Fundamentals (SI), ch. 1: Hyland-Wexler saturation, eqs. 20-35";

// One row of humidgas/api/checked_latent_heats.inc: a vapour class's one
// latent heat over its reference at 25 °C and at the normal boiling point.
struct LatentChecked {
  std::string class_name;
  double ratio_25C, ratio_boiling;
  std::string anchor;  // the page's row at 25 °C
  std::string source;  // both references
};

// A ratio as the table holds it: four significant figures, as measured.
std::string RatioLiteral(double ratio) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", ratio);
  return buf;
}

std::string CheckedLatentHeatsFile(std::vector<LatentChecked> rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const LatentChecked& a, const LatentChecked& b) {
    return ClassOrder(a.class_name) < ClassOrder(b.class_name);
  });
  std::ostringstream out;
  out << "// Generated by ./dev accuracy (accuracy/page.cpp) from the rows of docs/accuracy.md; "
         "do not edit.\n"
         "// HUMIDGAS_CHECKED_LATENT_HEAT(class, ratio_25C, ratio_boiling, anchor, source)\n"
         "//\n"
         "// One row per vapour class, in the order of humidgas/data/substances.def: its one\n"
         "// latent heat (CaloreLatenteEvap) over the reference's at 25 °C and at the normal\n"
         "// boiling point, to four significant figures. The row at 25 °C is\n"
         "// docs/accuracy.md#anchor; source names both references.\n";
  for (const LatentChecked& c : rows) {
    if (!(c.ratio_25C > 0) || !(c.ratio_boiling > 0) || !std::isfinite(c.ratio_25C) ||
        !std::isfinite(c.ratio_boiling))
      throw std::logic_error("latent heat ratio without a value: " + c.anchor);
    out << "HUMIDGAS_CHECKED_LATENT_HEAT(\"" << Quotable(c.class_name) << "\", "
        << RatioLiteral(c.ratio_25C) << ", " << RatioLiteral(c.ratio_boiling) << ", \""
        << Quotable(c.anchor) << "\", \"" << Quotable(c.source) << "\")\n";
  }
  return out.str();
}

// What the sections write: the page's text, its plots and the rows of the
// checked-ranges and latent-heat tables. Each section is one Write function
// below, called in the page's order.
struct Page {
  std::ostringstream md;
  std::vector<OutputFile> files;
  std::vector<Checked> checked;
  std::vector<LatentChecked> latent;
};

void WriteIntroduction(std::ostringstream& md) {
  md << "# Accuracy and validity\n\n"
        "What each correlation of the library is worth, measured against independent "
        "references: published formulations evaluated with their published coefficients, "
        "written out in `accuracy/references.cpp` and tested in "
        "`accuracy/references_test.cpp` against the check values their sources print (the "
        "sublimation curve of ice, which the library's frost point uses too, in "
        "`humidgas/api/ice.cpp`, tested likewise in `humidgas/api/ice_test.cpp`). "
        "No reference value comes from the library.\n\n"
        "This page and its plots are written by `./dev accuracy` "
        "(`accuracy/page.cpp`), together with `humidgas/api/checked_ranges.inc`, the "
        "library's table of where each correlation was found within 5 % of its reference, "
        "and `humidgas/api/checked_latent_heats.inc`, each vapour's latent heat over its "
        "references; a test fails when any of them no longer matches what the program writes. Do not "
        "edit them by hand.\n\n"
        "How to read a row:\n\n"
        "- *Deviation* is library minus reference: in % of the reference, in K for "
        "temperatures, in kJ/kg for enthalpies (they cross zero, so a percentage means "
        "nothing there). *Largest* is the sampled deviation of largest magnitude, *mean* "
        "the signed mean over the samples. Samples where the library gives no value are "
        "counted apart (\"without value\").\n"
        "- *Within 1 %* and *within 5 %* list every contiguous run of sampled temperatures "
        "over which the library stays inside that band, from the lowest up; where there are "
        "several, the widest (in degrees) is in bold. For temperatures the bands are 0.1 K "
        "and 0.5 K, for enthalpies 1 and 5 kJ/kg, as the Quantity column says. \"all "
        "sampled\" means the whole sampled range, \"none\" that no sample is inside. The "
        "widest run within 5 % of every class correlation is the range that "
        "`humidgas/api/checked_ranges.inc` gives the library's range table.\n"
        "- A *verdict* is given only where a value is plainly wrong.\n"
        "- The anchor of every row (e.g. `#water-supercooled`) stays stable, so notes can "
        "link to it.\n\n";
}

// Where a state's frost point comes from; it is not measured against its
// own curve.
void WriteFrostPoint(std::ostringstream& md) {
  const double pv = IceSublimationPressure(-20 + kKelvin) / 1000;  // kPa
  const double shift = *FrostPoint(1.01 * pv) - *FrostPoint(pv);
  md << "<a id=\"frost-point\"></a>**Frost point.** A state's frost point (`frost_point_C`, "
        "given for water vapour whose dew point is below 0 °C) is no correlation of the "
        "classes: it is the temperature at which the sublimation curve of ice, the "
        "reference of the ice row above (" << kIapwsIce << ", in `humidgas/api/ice.cpp`), "
        "reaches the state's vapour partial pressure, found by a root search. It is not "
        "compared with that curve here, which would compare it with itself. What it carries "
        "is the deviation of the partial pressure it starts from, the library's water curve "
        "over supercooled liquid times the relative humidity: near -20 °C a partial pressure "
        "1 % high puts the frost point "
     << Fixed(shift, 2) << " K high.\n\n";
}

void WriteWater(Page& page) {
  std::ostringstream& md = page.md;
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
                        [](double t) { return IceSublimationPressure(t + kKelvin); }));
  // The ice row measures how far the supercooled curve the library follows
  // lies above ice; it is a choice of phase, not a fault of the fit, and goes
  // unjudged.
  Judge(water[0], 20, "the curve");
  Judge(water[1], 20, "the curve");
  // The range table's one row for the water curve: the supercooled samples,
  // then the liquid ones, so that runs within 5 % that meet at 0 °C join.
  Row water_curve = water[1];
  water_curve.samples.insert(water_curve.samples.end(), water[0].samples.begin(),
                             water[0].samples.end());
  page.checked.push_back({"CVapore", "SaturationPressure", water_curve, "water",
                          "Wagner & Pruß (2002) and Murphy & Koop (2005)", ""});
  md << "## Water\n\n"
        "The water curve that humid air and every carrier use (CGas::ClPresSat). Below "
        "0 °C the library follows the supercooled-liquid curve: saturation there means "
        "saturation over supercooled water, not over ice: at -10 °C the library's "
        "saturation pressure is "
     << FormatDev(Kind::kPercent, DeviationAt(water[2], -10))
     << " above the pressure over ice (the ice row), at -40 °C "
     << FormatDev(Kind::kPercent, DeviationAt(water[2], -40))
     << ". Taken over supercooled and liquid water together, as the library's range table "
        "takes the curve (its one CVapore row), it stays within 5 % from "
     << WidestText(water_curve, kCheckedBand) << "; over all "
     << water_curve.samples.size() << " samples of the two rows its largest deviation is "
     << FormatDev(Kind::kPercent, StatsOf(water_curve).max_dev) << ", the mean "
     << FormatDev(Kind::kPercent, StatsOf(water_curve).mean_dev) << ".\n\n";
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
    page.files.push_back({"docs/accuracy-water.svg", Chart(f, s)});
  }
  WriteFrostPoint(md);
}

void WriteHumidAir(Page& page) {
  std::ostringstream& md = page.md;
  CGas air;
  const double p = kPascal;
  const auto air_grid = Grid(-40, 100, 1);
  const humidgas::Gas humid("air", "water");
  auto pw_of = [](double t) { return 0.5 * AshraeSaturationPressure(t); };
  auto ur_of = [&](double t) { return 100 * pw_of(t) / 1000 / air.ClPresSat(t); };
  Row dew = Curve({"humid-air", "humid-air-dew-point"}, "humid air, 1.01325 bar",
                  "dew point (frost point below 0 °C)", kAshrae, air_grid,
                  [&](double t) { return air.ClTRug1(t, ur_of(t), kBar); },
                  [&](double t) { return AshraeDewPoint(pw_of(t)); }, Kind::kKelvin);
  // The engineering API's wet bulb: the class's own where it gives one.
  Row wet = Curve({"humid-air-wet-bulb"}, "humid air, 1.01325 bar", "wet-bulb temperature",
                  kAshrae, air_grid,
                  [&](double t) { return StateValue(humid, t, ur_of(t), Quantity::kWetBulb); },
                  [&](double t) {
                    return AshraeWetBulb(t, AshraeHumidityRatio(pw_of(t), p), p);
                  },
                  Kind::kKelvin);
  dew.tight = wet.tight = 0.1;
  dew.loose = wet.loose = 0.5;
  Judge(dew, 5, "the value");
  Judge(wet, 5, "the value");
  auto lib_ws = [&](double t) { return air.ClUmAss(t, 100, kBar) / 1000; };
  const Row ws_plain = Curve(
      {"humid-air-saturation-humidity"}, "humid air, 1.01325 bar",
      "saturation humidity ratio (over ice below 0 °C), reference without the enhancement "
      "factor",
      "ASHRAE Handbook Fundamentals (SI), ch. 1, eq. 23 as printed: the pure phase's "
      "saturation pressure, no enhancement factor",
      Grid(-40, 99, 1), lib_ws, [&](double t) { return AshraeSaturationHumidityRatio(t, p); });
  const Row ws_enhanced = Curve(
      {"humid-air-saturation-humidity-enhanced"}, "humid air, 1.01325 bar",
      "saturation humidity ratio (over ice below 0 °C), reference with the enhancement "
      "factor",
      "ASHRAE Handbook Fundamentals (SI), ch. 1, eq. 23 with Greenspan's (1976) fit of the "
      "enhancement factor, standing in for the Handbook's table 2",
      Grid(-40, 99, 1), lib_ws,
      [&](double t) { return AshraeSaturationHumidityRatioEnhanced(t, p); });
  Row enthalpy = Curve({"humid-air-enthalpy"}, "humid air, 1.01325 bar",
                       "enthalpy per kg of dry air", kAshrae, air_grid,
                       [&](double t) { return air.ClEntalpia(t, ur_of(t), kBar) / 1000; },
                       [&](double t) {
                         return AshraeEnthalpy(t, AshraeHumidityRatio(pw_of(t), p));
                       },
                       Kind::kKjPerKg);
  Judge(enthalpy, 5, "the value");
  Row density = Curve({"humid-air-density"}, "humid air, 1.01325 bar", "density", kAshrae,
                      air_grid, [&](double t) { return air.Densita(t, ur_of(t), kBar); },
                      [&](double t) {
                        return AshraeDensity(t, AshraeHumidityRatio(pw_of(t), p), p);
                      });
  Judge(density, 20, "the value");
  const Stats wet_stats = StatsOf(wet);
  // Greenspan's fit against the Handbook's printed table.
  const std::vector<TableValue>& table = AshraeTableSaturationHumidityRatio();
  double greenspan_off_table = 0, table_20 = NAN;  // %, the largest; kg/kg at 20 °C
  for (const auto& [t, ws] : table) {
    greenspan_off_table = std::max(
        greenspan_off_table, 100 * std::fabs(AshraeSaturationHumidityRatioEnhanced(t, p) / ws - 1));
    if (t == 20) table_20 = ws;
  }
  double wet_lowest = INFINITY, wet_highest = -INFINITY;  // K, over the states with a value
  for (const auto& smp : wet.samples) {
    const double d = Deviation(wet, smp);
    if (std::isnan(d)) continue;
    wet_lowest = std::min(wet_lowest, d);
    wet_highest = std::max(wet_highest, d);
  }
  double first_without = NAN, last_without = NAN;  // dry bulbs of states without a wet bulb
  for (const auto& smp : wet.samples) {
    if (Usable(smp.lib)) continue;
    if (std::isnan(first_without)) first_without = smp.t;
    last_without = smp.t;
  }
  md << "## Humid air\n\n"
        "At 1.01325 bar. Each state holds water vapour at half the Handbook's saturation "
        "pressure at its dry-bulb temperature (over ice below 0 °C); the library is given "
        "the same partial pressure, expressed as a relative humidity on its own curve, so "
        "both sides describe one physical state.\n\n"
        "The wet bulb is the engineering API's (`humidgas::Gas`), which gives the class's "
        "own value (CGas::ClTBulboUmido) wherever it gives one. The class searches the wet "
        "bulb from -30 °C up, and a wet bulb below that end comes back as the end itself, "
        "not as an error of the correlation; the engineering API reports such states as not "
        "available (wet_bulb_below_search). The row measures only the states with a value: "
     << wet_stats.unusable << " of the " << wet.samples.size()
     << " have none (at dry bulbs between " << Temp(first_without) << " and "
     << Temp(last_without) << " °C), and over the rest the library lies from "
     << FormatDev(Kind::kKelvin, wet_lowest) << " to " << FormatDev(Kind::kKelvin, wet_highest)
     << " of the reference.\n\n"
        "The saturation humidity ratio compares the two saturation states as each defines "
        "them: below 0 °C the library saturates over supercooled water, the Handbook over "
        "ice, so at -10 °C the library's saturation humidity is "
     << FormatDev(Kind::kPercent, DeviationAt(ws_enhanced, -10))
     << " above the over-ice value. The Handbook's table of saturation humidity includes "
        "the enhancement factor (the vapour in air at saturation exceeds the pure phase's "
        "pressure, by a factor of "
     << Fixed(GreenspanEnhancementFactor(20, p), 4)
     << " at 20 °C), which eq. 23 as printed leaves out. The table is computed from Hyland "
        "and Wexler's virial coefficients of moist air, not from Greenspan's (1976) fit of the "
        "factor. The second row stands in for the table with eq. 23 and Greenspan's fit, "
        "which reproduces the printed table within "
     << Fixed(greenspan_off_table, 3) << " % at every 10 K from "
     << Temp(table.front().t_c) << " to " << Temp(table.back().t_c)
     << " °C, its rounding to six decimals included. At 20 °C eq. 23 without the "
        "factor lies "
     << FormatDev(Kind::kPercent, 100 * (AshraeSaturationHumidityRatio(20, p) / table_20 - 1))
     << " from the printed table, and "
     << FormatDev(Kind::kPercent,
                  100 * (AshraeSaturationHumidityRatio(20, p) /
                             AshraeSaturationHumidityRatioEnhanced(20, p) -
                         1))
     << " from eq. 23 with Greenspan's factor. Both rows are shown: the first against eq. 23 without the factor, the second against eq. 23 "
        "with Greenspan's fit of it. Against the second the library is within 1 % from "
     << WidestText(ws_enhanced, 1) << " (without the factor: " << WidestText(ws_plain, 1)
     << ").\n\n";
  Table(md, {dew, wet, ws_plain, ws_enhanced, enthalpy, density});
}

// Methane's viscosity row is plainly wrong where the class gives nitrogen's
// values at every sample of `ts`.
void JudgeMethaneViscosityAsNitrogens(std::vector<Row>& gases, const std::vector<double>& ts) {
  CAzoto n2;
  CMetano ch4;
  bool same = true;
  for (double t : ts) same = same && ch4.Viscosita(t, 0) == n2.Viscosita(t, 0);
  if (same) {
    for (auto& r : gases)
      if (r.anchors[0] == "carrier-methane-viscosity")
        r.verdict += (r.verdict.empty() ? "plainly wrong" : "") +
                     std::string("; the same values as nitrogen's at every sample");
  }
}

// Where argon's viscosity polynomial changes sign, scanning 1 K steps, °C.
std::vector<double> ArgonViscositySignChanges() {
  std::vector<double> argon_roots;
  CArgon ar;
  auto bisect = [&](double lo, double hi) {
    for (int i = 0; i < 60; ++i) {
      const double mid = 0.5 * (lo + hi);
      ((ar.Viscosita(mid, 0) > 0) == (ar.Viscosita(lo, 0) > 0) ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
  };
  for (int t = -273; t < 1000; ++t)
    if ((ar.Viscosita(t, 0) > 0) != (ar.Viscosita(t + 1, 0) > 0))
      argon_roots.push_back(bisect(t, t + 1));
  if (argon_roots.size() != 2)
    throw std::logic_error("argon's viscosity: two sign changes expected");
  return argon_roots;
}

void WriteCarriers(Page& page) {
  std::ostringstream& md = page.md;
  const double p = kPascal;
  struct CarrierCase {
    const char* id;  // the substance's name, and the page's anchors
    const char* name;
    Gas gas;
  };
  const CarrierCase carriers[] = {{"air", "air (dry)", Gas::kAir},
                                  {"nitrogen", "nitrogen", Gas::kNitrogen},
                                  {"argon", "argon", Gas::kArgon},
                                  {"hydrogen", "hydrogen", Gas::kHydrogen},
                                  {"methane", "methane", Gas::kMethane}};
  const auto gas_grid = Grid(-50, 500, 5);
  std::vector<Row> gases;
  for (const auto& c : carriers) {
    const Substance& substance = Find(c.id, Role::kCarrier);
    const std::unique_ptr<CGas> object = substance.make();
    CGas* g = object.get();
    const Gas gas = c.gas;
    const std::string base = std::string("carrier-") + c.id;
    const std::string density_source =
        "virial equation, Tsonopoulos (1974) second virial coefficient";
    const std::string cp_source = "NASA Glenn polynomials (McBride et al. 2002)";
    const std::string tsrc = GasViscositySource(gas);
    const std::string csrc = GasConductivitySource(gas);
    Row rho = Curve({base, base + "-density"}, c.name, "density", density_source, gas_grid,
                    [&](double t) { return g->Densita(t, 0, kBar); },
                    [&](double t) { return GasDensity(gas, t + kKelvin, p); });
    Row cp = Curve({base + "-specific-heat"}, c.name, "specific heat cp",
                   cp_source + " with the virial term", gas_grid,
                   [&](double t) { return g->CaloreSpecifico(t, 0, kBar); },
                   [&](double t) { return GasCp(gas, t + kKelvin, p); });
    Row mu = Curve({base + "-viscosity"}, c.name, "viscosity", tsrc, gas_grid,
                   [&](double t) { return g->Viscosita(t, 0); },
                   [&](double t) { return GasViscosity(gas, t + kKelvin, p); });
    Row k = Curve({base + "-conductivity"}, c.name, "thermal conductivity", csrc, gas_grid,
                  [&](double t) { return g->Conducivita(t); },
                  [&](double t) { return GasConductivity(gas, t + kKelvin, p); });
    for (Row* r : {&rho, &cp, &mu, &k}) Judge(*r, 20, "the value");
    const std::string cls = substance.class_name;
    page.checked.push_back({cls, "Density", rho, base + "-density", density_source, ""});
    page.checked.push_back({cls, "SpecificHeat", cp, base + "-specific-heat", cp_source, ""});
    page.checked.push_back({cls, "Viscosity", mu, base + "-viscosity", tsrc, ""});
    page.checked.push_back({cls, "Conductivity", k, base + "-conductivity", csrc, ""});
    for (Row* r : {&rho, &cp, &mu, &k}) gases.push_back(std::move(*r));
  }
  JudgeMethaneViscosityAsNitrogens(gases, gas_grid);
  const std::vector<double> argon_roots = ArgonViscositySignChanges();
  Stats argon_viscosity;
  for (const auto& r : gases)
    if (r.anchors[0] == "carrier-argon-viscosity") argon_viscosity = StatsOf(r);
  md << "## Carriers\n\n"
        "The dry gases at 1.01325 bar, -50 to 500 °C (the library's Densita and "
        "CaloreSpecifico with a relative humidity of 0, Viscosita and Conducivita). "
        "Argon's viscosity is a polynomial in t that is positive only from "
     << Fixed(argon_roots[0], 1) << " to " << Fixed(argon_roots[1], 1)
     << " °C: below and above it turns negative, which is the "
     << FormatDev(Kind::kPercent, argon_viscosity.max_dev) << " at "
     << Temp(argon_viscosity.t_max) << " °C.\n\n";
  Table(md, gases);
}

void WriteSteam(Page& page) {
  std::ostringstream& md = page.md;
  const auto liquid = LiquidGrid();
  CVapore steam;
  const double steam_latent = steam.CaloreLatenteEvap() / 1000;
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
                              "IAPWS-95 steam tables: 2256.4 kJ/kg", steam_latent, 2256.4,
                              Kind::kPercent, "kJ/kg"));
  steam_rows.push_back(Single({"steam-latent-heat-0c"}, "steam",
                              "latent heat at 0 °C, what the constant stands for",
                              "IAPWS-95 steam tables: 2500.9 kJ/kg at 0.01 °C", steam_latent,
                              2500.9, Kind::kPercent, "kJ/kg"));
  Judge(steam_rows[0], 20, "the curve");
  Judge(steam_rows[1], 5, "the boiling point");
  Judge(steam_rows[2], 2, "the molecular weight");
  steam_rows.push_back(Single({"steam-latent-heat-25c"}, "steam", "latent heat at 25 °C",
                              "IAPWS-95 steam tables: " + Temp(kWaterLatentHeat25C) +
                                  " kJ/kg",
                              steam_latent, kWaterLatentHeat25C, Kind::kPercent, "kJ/kg"));
  Judge(steam_rows[3], 5, "the latent heat");
  Judge(steam_rows[4], 5, "the latent heat");
  Judge(steam_rows[5], 5, "the latent heat");
  page.latent.push_back({"CVapore", steam_latent / kWaterLatentHeat25C, steam_latent / 2256.4,
                         "steam-latent-heat-25c",
                         "IAPWS-95 steam tables: " + Temp(kWaterLatentHeat25C) +
                             " kJ/kg at 25 °C, 2256.4 kJ/kg at 100 °C"});
  md << "## Steam\n\n"
        "The latent heat of water is one constant, "
     << Sig4(steam_latent)
     << " kJ/kg (CVapore::CaloreLatenteEvap): the latent heat at 0 °C, where the "
        "vapour's enthalpy r + cp t starts (2501 kJ/kg in the Handbook's enthalpy, eq. 32; "
        "2500.9 kJ/kg in IAPWS-95), and within "
     << DevNumber(std::fabs(Deviation(steam_rows[4], steam_rows[4].samples[0])))
     << " % of it. Taken as the latent heat at the boiling point it is "
     << Fixed(steam_latent / 2256.4, 2) << " times the value there.\n\n";
  Table(md, steam_rows);
}

// What the solvents section finds for the section on solvents in air.
struct SolventsInAir {
  std::vector<Row> rows;
  std::string at_20;                // the saturation humidities at 20 °C
  std::vector<double> mass_ratios;  // pentane's: absolute humidity, mass concentration
};

// A solvent of the references with the library's object for it.
struct Solvent {
  const SolventReference& r;
  const Substance& substance;
  std::unique_ptr<CGas> object;
  std::string base;  // the first anchor of its rows
  double lo, hi;     // °C, the whole degrees of its pressure row
  double m;          // kg/kmol, of its formula
};

Solvent SolventOf(const SolventReference& r) {
  const Substance& substance = Find(r.name, Role::kVapour);
  return {r,
          substance,
          substance.make(),
          r.anchor,
          std::ceil(std::max(r.melting_c, r.t_min() - kKelvin)),
          std::floor(std::min(r.boiling_c, r.t_max() - kKelvin)),
          FormulaMass(r.formula)};
}

// The saturation pressure against the Antoine reference, with its row of the
// checked-ranges table; the solvent joins `unit_only` where the mmHg factor
// alone sets it off.
Row PressureRow(const Solvent& s, std::vector<Checked>& checked,
                std::vector<std::string>& unit_only) {
  const SolventReference& r = s.r;
  const Substance& substance = s.substance;
  CGas* g = s.object.get();
  const std::string& base = s.base;
  const double lo = s.lo, hi = s.hi;
  const std::string note = r.note[0] ? std::string("; ") + r.note : "";
  Row pres = Curve({base, base + "-pressure"}, r.name, "saturation pressure",
                   std::string(r.antoine_source) + note, Grid(lo, hi, 1),
                   [&](double t) { return g->ClPresSat(t); },
                   [&r](double t) { return r.Pressure(t + kKelvin) / 1000; });
  Judge(pres, 20, "the curve");
  {
    // Off by the conversion alone: within 0.1 % of the factor everywhere.
    bool uniform = true;
    for (const auto& smp : pres.samples)
      uniform = uniform && std::fabs(smp.lib / (smp.ref * kMmHgFactor) - 1) < 1e-3;
    if (uniform) unit_only.push_back(r.name);
  }
  const std::string source = r.antoine_source;  // "NIST WebBook (range)"
  std::string isomers;
  for (const Isomers& iso : kIsomers)
    if (iso.name == std::string(r.name)) isomers = IsomerSentence(iso);
  checked.push_back({substance.class_name, "SaturationPressure", pres, base + "-pressure",
                     source.substr(0, source.rfind(" (")) + " Antoine constants", isomers});
  return pres;
}

// The normal boiling point, molecular weight and latent heat against the handbook.
void AddHandbookRows(const Solvent& s, std::vector<Row>& solvent_rows,
                     std::vector<LatentChecked>& latent) {
  const SolventReference& r = s.r;
  CGas* g = s.object.get();
  const std::string& base = s.base;
  const double m = s.m;
  Row tb = Single({base + "-boiling-point"}, r.name, "normal boiling point",
                  "CRC Handbook: " + Temp(r.boiling_c) + " °C", g->TempBoll(), r.boiling_c,
                  Kind::kKelvin, "°C");
  Judge(tb, 3, "the boiling point");
  // The listed boiling point against the class's own curve.
  if (const double curve = CurveBoilingPoint(*g, r.melting_c);
      std::fabs(curve - g->TempBoll()) > 1)
    tb.verdict += std::string(tb.verdict.empty() ? "" : "; ") + "the listed " +
                  Temp(g->TempBoll()) + " °C lies " +
                  Fixed(std::fabs(curve - g->TempBoll()), 1) +
                  (curve > g->TempBoll() ? " K below" : " K above") +
                  " where the library's own curve reaches 1.01325 bar (" + Fixed(curve, 1) +
                  " °C; at the handbook's " + Temp(r.boiling_c) + " °C it gives " +
                  Sig(g->ClPresSat(r.boiling_c)) + " kPa)";
  solvent_rows.push_back(std::move(tb));
  Row mw = Single({base + "-molecular-weight"}, r.name, "molecular weight",
                  std::string(r.formula) + ", IUPAC 2013 atomic weights", g->PesoMolecolare(),
                  m, Kind::kPercent, "kg/kmol");
  Judge(mw, 2, "the molecular weight");
  for (const auto& other : Solvents()) {
    const double om = FormulaMass(other.formula);
    if (&other != &r && !mw.verdict.empty() && std::fabs(g->PesoMolecolare() - om) < 1e-3 * om)
      mw.verdict += "; it is " + std::string(other.name) + "'s (" + Sig4(om) + ")";
  }
  solvent_rows.push_back(std::move(mw));
  // At the boiling point the handbook's value; where it holds none, its value
  // at 25 °C carried there by Watson's relation.
  const LatentHeatAt25C at_25C = SolventLatentHeat25C(r);
  const double lib = g->CaloreLatenteEvap() / 1000;  // kJ/kg
  double boiling_kj_mol = r.latent_kj_mol;
  std::string boiling_source = "CRC Handbook: " + Sig(r.latent_kj_mol) + " kJ/mol";
  if (!(boiling_kj_mol > 0)) {
    if (std::string(r.name) != "dimethylformamide")
      throw std::logic_error(std::string("no latent heat at the boiling point for ") + r.name);
    boiling_kj_mol = WatsonLatentHeat(at_25C.kj_mol, 25 + kKelvin, r.boiling_c + kKelvin,
                                      kDimethylformamideCriticalK);
    boiling_source = std::string(at_25C.source) + " at 25 °C, carried to " +
                     Temp(r.boiling_c) + " °C by Watson's relation (exponent 0.38, Tc " +
                     Temp(kDimethylformamideCriticalK) + " K): " + Sig(boiling_kj_mol) +
                     " kJ/mol";
  }
  Row lv = Single({base + "-latent-heat"}, r.name, "latent heat at the boiling point",
                  boiling_source, lib, boiling_kj_mol * 1000 / m, Kind::kPercent, "kJ/kg");
  Judge(lv, 15, "the latent heat");
  Row lv25 = Single({base + "-latent-heat-25c"}, r.name, "latent heat at 25 °C",
                    at_25C.source, lib, at_25C.kj_mol * 1000 / m, Kind::kPercent, "kJ/kg");
  Judge(lv25, 15, "the latent heat");
  latent.push_back({s.substance.class_name, lib / lv25.samples[0].ref,
                    lib / lv.samples[0].ref, base + "-latent-heat-25c",
                    std::string(at_25C.source) + " at 25 °C; " + boiling_source +
                        " at the boiling point"});
  solvent_rows.push_back(std::move(lv));
  solvent_rows.push_back(std::move(lv25));
}

// In air: the engineering API's mixture of air and the solvent, saturated,
// from the low end of the pressure row to the last whole degree below the
// boiling point; for pentane also its masses at half saturation.
void AddInAirRows(const Solvent& s, SolventsInAir& in_air) {
  const double p = kPascal;
  const SolventReference& r = s.r;
  const Substance& substance = s.substance;
  CGas* g = s.object.get();
  const std::string& base = s.base;
  const double lo = s.lo, hi = s.hi, m = s.m;
  const humidgas::Gas mixture(Find("air", Role::kCarrier), substance);
  const double air_m = MolarMass(Gas::kAir);
  const double below_boiling = std::min(hi, std::ceil(r.boiling_c) - 1);
  const std::string anchor = "solvent-in-air-" + base.substr(std::string("solvent-").size());
  Row sat = Curve({anchor}, std::string(r.name) + " in air",
                  "saturation humidity, g/kg of dry air",
                  "the pressure row's reference; " + Sig4(m) + " kg/kmol, air " +
                      Sig4(air_m),
                  Grid(lo, below_boiling, 1),
                  [&](double t) {
                    return StateValue(mixture, t, 100, Quantity::kAbsoluteHumidity);
                  },
                  [&](double t) {
                    return 1000 * HumidityRatio(m, air_m, r.Pressure(t + kKelvin), p);
                  });
  {
    // Judged where the reference's vapour pressure is at most half the total:
    // closer to the boiling point a pressure error of e % becomes
    // e p / (p - ps) % of the humidity, more than twice e.
    Row judged = sat;
    judged.samples.clear();
    for (const auto& smp : sat.samples)
      if (r.Pressure(smp.t + kKelvin) <= 0.5 * p) judged.samples.push_back(smp);
    if (judged.samples.size() >= 2) {
      Judge(judged, 20, "the value");
      if (!judged.verdict.empty() && judged.samples.size() < sat.samples.size())
        judged.verdict += " (judged up to " + Temp(judged.samples.back().t) + " °C)";
      sat.verdict = judged.verdict;
    }
  }
  if (const double d = DeviationAt(sat, 20); !std::isnan(d))
    in_air.at_20 += (in_air.at_20.empty() ? "" : ", ") + std::string(r.name) + " " +
             FormatDev(Kind::kPercent, d);
  in_air.rows.push_back(std::move(sat));
  if (substance.data_note == Note::kPentaneUsesDecalinData) {
    // The same partial pressure on both sides, half the reference's
    // saturation pressure: what is left is the molecular weights.
    auto ur = [&](double t) { return 50 * r.Pressure(t + kKelvin) / 1000 / g->ClPresSat(t); };
    auto pv = [&](double t) { return 0.5 * r.Pressure(t + kKelvin); };
    Row x = Curve({base + "-mass"}, r.name + std::string(" in air"),
                  "absolute humidity at half saturation, g/kg of dry air",
                  "the pressure row's reference; " + Sig4(m) + " kg/kmol, air " +
                      Sig4(air_m),
                  Grid(lo, hi, 1),
                  [&](double t) {
                    return StateValue(mixture, t, ur(t), Quantity::kAbsoluteHumidity);
                  },
                  [&](double t) { return 1000 * HumidityRatio(m, air_m, pv(t), p); });
    Row c = Curve({base + "-mass-concentration"}, r.name + std::string(" in air"),
                  "vapour mass concentration at half saturation, mg/m³",
                  "ideal gas; " + Sig4(m) + " kg/kmol", Grid(lo, hi, 1),
                  [&](double t) {
                    return StateValue(mixture, t, ur(t), Quantity::kMassConcentration);
                  },
                  [&](double t) {
                    return 1e6 * pv(t) * m / 1000 / (kGasConstant * (t + kKelvin));
                  });
    for (Row* row : {&x, &c}) {
      in_air.mass_ratios.push_back(1 + StatsOf(*row).mean_dev / 100);
      Judge(*row, 2, "the value");
      if (!row->verdict.empty())
        row->verdict = "plainly wrong: the value is " + Fixed(in_air.mass_ratios.back(), 2) +
                       " times the reference, from " + Temp(g->PesoMolecolare()) +
                       " kg/kmol for " + Sig4(m);
      in_air.rows.push_back(std::move(*row));
    }
  }

}

// The plot's series: the library's curve from the melting to the boiling
// point, the reference's samples (every 10 °C) as markers.
void AddPlotSeries(const Solvent& s, const Row& pres, const char* colour,
                   std::vector<Series>& plot) {
  const SolventReference& r = s.r;
  CGas* g = s.object.get();
  Series line{r.name, colour, {}, false, false};
  for (double t = std::ceil(r.melting_c); t <= r.boiling_c + 1e-9; t += 1) {
    const double v = g->ClPresSat(t);
    if (Usable(v) && v > 0) line.points.push_back({t, v});
  }
  plot.push_back(std::move(line));
  Series marks{"", colour, {}, true, false};
  for (const auto& smp : pres.samples)
    if (std::lround(smp.t) % 10 == 0) marks.points.push_back({smp.t, smp.ref});
  plot.push_back(std::move(marks));
}

void WriteSolvents(Page& page, SolventsInAir& in_air) {
  std::ostringstream& md = page.md;
  const auto& refs = Solvents();
  std::vector<Row> solvent_rows;
  std::vector<Series> plot;
  std::vector<std::string> unit_only;  // the solvents off by the mmHg factor alone
  for (std::size_t i = 0; i < refs.size(); ++i) {
    const Solvent s = SolventOf(refs[i]);
    const Row pres = PressureRow(s, page.checked, unit_only);
    solvent_rows.push_back(pres);
    AddHandbookRows(s, solvent_rows, page.latent);
    AddInAirRows(s, in_air);
    AddPlotSeries(s, pres, kColours[i], plot);
  }
  auto list = [](const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i)
      out += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return out;
  };
  std::string isomers;
  for (const Isomers& iso : kIsomers) {
    std::string sentence = IsomerSentence(iso);
    sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
    isomers += " " + sentence + ".";
  }
  md << "## Solvents\n\n"
        "Saturation pressure at every whole degree from the melting point (or the low end "
        "of the Antoine range) to the normal boiling point (or the high end of the range); "
        "normal boiling point, molecular weight and latent heat against the handbook, the "
        "latent heat both at the normal boiling point and at 25 °C, where condensers and "
        "dryers run (dimethylformamide's at the boiling point is its value at 25 °C carried "
        "there by Watson's relation, the handbook listing none). The latent heat of the "
        "library is one constant, used at every temperature; both of its ratios to the "
        "references go to `humidgas/api/checked_latent_heats.inc`, which the library reads "
        "(humidgas::CheckedLatentHeat).\n\n"
        "The Antoine fits of the library give millimetres of mercury and convert them with "
        "0.13596 kPa per mmHg (mercury's 13.596 g/cm³ over 100) instead of 0.133322 "
        "(101.325/760), so every pressure they give is "
     << Fixed(kMmHgFactor, 4) << " times its own value: "
     << FormatDev(Kind::kPercent, 100 * (kMmHgFactor - 1))
     << ". That is the whole deviation only where the fit's constants match the "
        "reference's"
     << (unit_only.empty() ? std::string(", which no solvent's do")
                           : ", as for " + list(unit_only) +
                                 " (within 0.1 % of it at every sample)")
     << "; elsewhere it adds to the fit's own error.\n\n"
        "Isomers:"
     << isomers << "\n\n";
  Table(md, solvent_rows);
  md << "![Solvent vapour pressures](accuracy-solvents.svg)\n\n"
        "Lines: the library's saturation pressure from the melting to the boiling point. "
        "Circles: the Antoine references, every 10 °C of their range.\n\n";
  {
    Frame f{-130, 200, 0.01, 1000, true, "Solvent vapour pressures: library (lines), "
            "references (circles)", "temperature, °C", "saturation pressure, kPa",
            Grid(-120, 200, 40), {0.01, 0.1, 1, 10, 100, 1000}};
    page.files.push_back({"docs/accuracy-solvents.svg", Chart(f, plot)});
  }
}

void WriteSolventsInAir(Page& page, const SolventsInAir& in_air) {
  std::ostringstream& md = page.md;
  CGas humid_air;
  md << "## <a id=\"solvents-in-air\"></a>Solvents in air\n\n"
        "The saturation humidity of each solvent in air at 1.01325 bar: the engineering "
        "API's state at 100 % (`humidgas::Gas(\"air\", name)`, a CMiscela of air, code 1, "
        "and the solvent), from the low end of the solvent's pressure row to the last "
        "whole degree below its boiling point. The reference is the pressure row's "
        "reference pressure with the molar masses of the solvent's formula and of air ("
     << Sig4(MolarMass(Gas::kAir))
     << " kg/kmol, Lemmon et al. 2000). The library's value combines the pressure fit's "
        "error with the molecular weight the mixture classes give air, "
     << Temp(humid_air.PesoMolecolare())
     << " kg/kmol as in their data (water in air uses the ratio "
     << Temp(humid_air.ClRappPesi())
     << " instead). Near the boiling point the humidity magnifies any error of the "
        "pressure: an error of e % becomes e p / (p - ps) %, and the pressure left to the "
        "air, p - ps, vanishes at the boiling point. The largest deviations therefore sit "
        "at the last degrees sampled, and the within columns say where the humidity "
        "holds; a verdict judges only the states whose reference vapour pressure is at "
        "most half the total."
     << (in_air.at_20.empty() ? "" : " At 20 °C: " + in_air.at_20 + ".") << "\n\n"
        "Pentane uses decalin's molecular weight ("
     << Temp(Find("pentane", Role::kVapour).make()->PesoMolecolare()) << " kg/kmol for "
     << Sig4(FormulaMass("C5H12"))
     << "), so every mass-based output (absolute humidity, mg/m³, vapour flows) comes out "
        "too high: the two pentane rows after its saturation row give the library the "
        "reference's partial pressure, half its saturation pressure, so that only the "
        "molecular weights remain, and find the absolute humidity "
     << Fixed(in_air.mass_ratios.at(0), 2) << " times the reference (air's "
     << Temp(humid_air.PesoMolecolare()) << " for " << Sig4(MolarMass(Gas::kAir))
     << " takes a little off) and the mass concentration " << Fixed(in_air.mass_ratios.at(1), 2)
     << " times.\n\n";
  Table(md, in_air.rows);
}

void WriteSources(std::ostringstream& md) {
  md << "## Sources\n\n"
        "- W. Wagner, A. Pruß, J. Phys. Chem. Ref. Data 31 (2002) 387, eq. 2.5.\n"
        "- D. M. Murphy, T. Koop, Q. J. R. Meteorol. Soc. 131 (2005) 1539, eqs. 7 and 10.\n"
        "- IAPWS R14-08(2011); W. Wagner, T. Riethmann, R. Feistel, A. H. Harvey, J. Phys. "
        "Chem. Ref. Data 40 (2011) 043103 (the ice row's reference, and the curve of the "
        "library's frost point).\n"
        "- ASHRAE Handbook Fundamentals (SI), chapter 1 Psychrometrics, after R. W. Hyland, "
        "A. Wexler, ASHRAE Trans. 89 (1983).\n"
        "- L. Greenspan, J. Res. Natl. Bur. Stand. 80A (1976) 41 (enhancement factor of "
        "moist air).\n"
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
        "- Antoine constants with their stated ranges: NIST Chemistry WebBook, SRD 69 (for "
        "toluene its two sets, the second above 323 K); Poling, Prausnitz & O'Connell "
        "(2001), appendix A; Landolt-Börnstein New Series IV/20, Vapor Pressure of Chemicals "
        "(J. Dykyj, J. Svoboda, R. C. Wilhoit, M. Frenkel, K. R. Hall).\n"
        "- CRC Handbook of Chemistry and Physics: melting and normal boiling points, "
        "enthalpies of vaporization at the boiling point and at 25 °C, the critical "
        "temperature of dimethylformamide; trans-decalin's enthalpy of vaporization at "
        "25 °C from the NIST Chemistry WebBook (D. M. Speros, F. D. Rossini, 1960).\n"
        "- K. M. Watson, Ind. Eng. Chem. 35 (1943) 398 (the latent heat's change with "
        "temperature, exponent 0.38).\n"
        "- IUPAC 2013 conventional atomic weights; IAPWS-95 for steam.\n";
}

}  // namespace

std::vector<OutputFile> BuildPage() {
  Page page;
  WriteIntroduction(page.md);
  WriteWater(page);
  WriteHumidAir(page);
  WriteCarriers(page);
  WriteSteam(page);
  SolventsInAir in_air;
  WriteSolvents(page, in_air);
  WriteSolventsInAir(page, in_air);
  WriteSources(page.md);
  std::vector<OutputFile> files = std::move(page.files);
  files.insert(files.begin(), {"docs/accuracy.md", page.md.str()});
  files.push_back({"humidgas/api/checked_ranges.inc", CheckedRangesFile(std::move(page.checked))});
  files.push_back(
      {"humidgas/api/checked_latent_heats.inc", CheckedLatentHeatsFile(std::move(page.latent))});
  return files;
}

}  // namespace humidgas::accuracy
