#include "humidgas/chart/chart_svg.h"

#include <algorithm>
#include <deque>
#include <cmath>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "humidgas/render/units.h"
#include "humidgas/chart/label_placement.h"
#include "humidgas/chart/svg_geometry.h"
#include "humidgas/chart/svg_writer.h"
#include "humidgas/chart/text_metrics.h"
#include "humidgas/module/version.h"

namespace humidgas::chart {
namespace {

// The canvas and the plot rectangle inside it, in SVG user units (pixels at
// 100 %). The humidity axis is on the right, as on the usual chart.
struct Page {
  double width, height;
  double left, top, right, bottom;
  double left_with_fraction_axis;  // with a secondary axis of the vapour's mole fraction
};
constexpr Page kDefaultPage{1000, 760, 24, 80, 900, 630, 84};
// The handbook style: an A3 page in landscape, in points (the PDF's page is
// the SVG's size in points), with room outside the plot for the enthalpy scale.
constexpr Page kHandbookPage{1191, 842, 40, 100, 1080, 700, 100};

const Page& PageOf(const Chart& chart) {
  return chart.style == ChartStyle::kHandbook ? kHandbookPage : kDefaultPage;
}
constexpr const char* kFont = "DejaVu Sans, Verdana, Helvetica, Arial, sans-serif";

struct Style {
  const char* stroke;
  double width;
  const char* dash;  // "" for a solid line
  const char* text;  // colour of its labels
};
constexpr Style kSaturationStyle{"#1d4f91", 2.4, "", "#1d4f91"};
constexpr Style kRelativeHumidityStyle{"#6b97cf", 1.0, "", "#2c5d9e"};
constexpr Style kEnthalpyStyle{"#c8643a", 1.0, "7 3", "#a2431b"};
constexpr Style kWetBulbStyle{"#2e8b50", 1.1, "2.5 2.5", "#23723c"};
constexpr Style kProcessStyle{"#b3124f", 2.0, "", "#8e0c3d"};
// A coil's line continued past its outlet to the apparatus dew point.
constexpr Style kCoilStyle{"#b3124f", 1.2, "5 3", "#8e0c3d"};
constexpr Style kVolumeStyle{"#8a6bb8", 0.9, "", "#5d3f8a"};
constexpr const char* kHandbookVolumeDash = "9 2 2 2";
constexpr const char* kLelFill = "#f4a259";
constexpr const char* kLelText = "#9a4a00";
constexpr const char* kGridColour = "#dddddd";
constexpr const char* kFrameColour = "#333333";
constexpr const char* kTextColour = "#222222";
constexpr const char* kMutedColour = "#5a5a5a";

constexpr double kTitleFont = 19, kSubtitleFont = 12.5, kTickFont = 13, kAxisFont = 14;
constexpr double kLabelFont = 11, kPointFont = 12, kLegendFont = 12, kNoteFont = 11.5;

// Points of a curve closer than this to the line through their neighbours
// add nothing a screen shows.
constexpr double kSimplifyTolerance = 0.05;

std::string DataNumber(double v) { return fmt::format("{:.15g}", v); }

Points ToSvg(const PlotFrame& f, const Polyline& line) {
  Points out;
  out.reserve(line.size());
  for (const DataPoint& d : line) {
    const SvgPoint q = f.At(d.t, d.x);
    out.push_back({std::clamp(q.x, f.left, f.right), std::clamp(q.y, f.top, f.bottom)});
  }
  return Simplify(out, kSimplifyTolerance);
}

// ---- the drawing ----

struct DrawnCurve {
  const Curve* curve;
  std::vector<Points> pieces;
};

struct PlacedLabel {
  Box box;
  std::string text;
  const char* colour;
  const char* kind;
};

const Style& StyleOf(const Curve& c) {
  switch (c.kind) {
    case CurveKind::kRelativeHumidity:
      return c.value == 100 ? kSaturationStyle : kRelativeHumidityStyle;
    case CurveKind::kEnthalpy:
      return kEnthalpyStyle;
    case CurveKind::kSpecificVolume:
      return kVolumeStyle;
    case CurveKind::kWetBulb:
      break;
  }
  return kWetBulbStyle;
}

SvgAttributes CurveAttributes(const Curve& c) {
  switch (c.kind) {
    case CurveKind::kRelativeHumidity:
      return {{"class", c.value == 100 ? "saturation" : "relative-humidity"},
              {"data-rh", DataNumber(c.value)}};
    case CurveKind::kEnthalpy:
      return {{"class", "enthalpy"}, {"data-h", DataNumber(c.value)}};
    case CurveKind::kSpecificVolume:
      return {{"class", "specific-volume"}, {"data-v", DataNumber(c.value)}};
    case CurveKind::kWetBulb:
      break;
  }
  return {{"class", "wet-bulb"}, {"data-tw", DataNumber(c.value)}};
}

SvgAttributes StrokeAttributes(const Style& s) {
  SvgAttributes a = {{"stroke", s.stroke}, {"stroke-width", s.width}};
  if (*s.dash) a.push_back({"stroke-dasharray", s.dash});
  return a;
}

// The enthalpy lines are labelled in kJ/kg in SI; their step is in J/kg.
bool EnthalpyInKj(const Chart& chart) { return !chart.units.ip(); }

std::string EnthalpyText(const Chart& chart, double shown, double shown_step) {
  if (EnthalpyInKj(chart))
    return fmt::format("{} kJ/kg", LabelNumber(shown / 1000, DecimalsOf(shown_step / 1000)));
  return fmt::format("{} {}", LabelNumber(shown, DecimalsOf(shown_step)),
                     UnitText(Dimension::kGasEnthalpy, chart.units, "J/kg"));
}

std::string VolumeText(const Chart& chart, double shown) {
  return fmt::format("{} {}", LabelNumber(shown, DecimalsOf(chart.v_step)),
                     UnitText(Dimension::kSpecificVolume, chart.units, "m³/kg"));
}

std::string TemperatureUnit(const Chart& chart) {
  return UnitText(Dimension::kTemperature, chart.units, "°C");
}

std::string CurveLabel(const Curve& c, const Chart& chart) {
  switch (c.kind) {
    case CurveKind::kRelativeHumidity:
      return fmt::format("{} %", LabelNumber(c.value, 0));
    case CurveKind::kEnthalpy:
      return EnthalpyText(chart, ToShown(Dimension::kGasEnthalpy, chart.units, c.value),
                          chart.h_step);
    case CurveKind::kSpecificVolume:
      return VolumeText(chart, ToShown(Dimension::kSpecificVolume, chart.units, c.value));
    case CurveKind::kWetBulb:
      break;
  }
  return fmt::format("wb {} {}",
                     LabelNumber(ToShown(Dimension::kTemperature, chart.units, c.value),
                                 DecimalsOf(chart.tw_step)),
                     TemperatureUnit(chart));
}

// The longest piece of a curve, where its label goes.
const Points* Longest(const DrawnCurve& d) {
  const Points* best = nullptr;
  double best_length = -1;
  for (const Points& piece : d.pieces) {
    const double length = Path(piece).length();
    if (length > best_length) best = &piece, best_length = length;
  }
  return best;
}

// "dew point 13.9 °C, wet bulb 18.0 °C".
std::string PointDetails(const Chart& chart, const ChartState& s) {
  const auto temperature = [&](const humidgas::Value& r) {
    return r.ok()
               ? fmt::format("{} {}",
                             LabelNumber(ToShown(Dimension::kTemperature, chart.units, r.value), 1),
                             TemperatureUnit(chart))
               : std::string("none");
  };
  return fmt::format("dew point {}, wet bulb {}", temperature(s.dew_point),
                     temperature(s.wet_bulb));
}

struct LegendItem {
  Style style;
  std::string text;
  bool marker = false;
};

// The legend's rows from baseline `y`, their last baseline at most `last`:
// more than fit at full height are set closer, from a little higher up.
void Legend(SvgWriter& w, const std::vector<LegendItem>& items, double y, double last,
            double page_width) {
  constexpr double kSample = 28, kGap = 6, kSpacing = 24, kFullRowHeight = 18, kRaise = 6;
  std::vector<std::vector<const LegendItem*>> rows(1);
  std::vector<double> widths(1, 0);
  for (const LegendItem& item : items) {
    const double width = kSample + kGap + TextWidth(item.text, kLegendFont);
    if (!rows.back().empty() && widths.back() + kSpacing + width > page_width - 60) {
      rows.emplace_back();
      widths.push_back(0);
    }
    widths.back() += (rows.back().empty() ? 0 : kSpacing) + width;
    rows.back().push_back(&item);
  }
  double row_height = kFullRowHeight;
  if (rows.size() > 1 && y + (rows.size() - 1) * kFullRowHeight > last) {
    y -= kRaise;
    row_height = (last - y) / (rows.size() - 1);
  }
  w.Open("g", {{"class", "legend"}, {"font-size", kLegendFont}, {"fill", kTextColour}});
  for (std::size_t r = 0; r < rows.size(); ++r) {
    double x = (page_width - widths[r]) / 2;
    const double row_y = y + r * row_height;
    for (const LegendItem* item : rows[r]) {
      if (item->marker) {
        w.Empty("circle", {{"cx", x + kSample / 2},
                           {"cy", row_y - 4},
                           {"r", 4.5},
                           {"fill", item->style.stroke},
                           {"stroke", "white"},
                           {"stroke-width", 1.5}});
      } else {
        SvgAttributes a = {{"x1", x}, {"y1", row_y - 4}, {"x2", x + kSample}, {"y2", row_y - 4}};
        for (SvgAttribute& s : StrokeAttributes(item->style)) a.push_back(std::move(s));
        w.Empty("line", a);
      }
      x += kSample + kGap;
      w.WithText("text", {{"x", x}, {"y", row_y}}, item->text);
      x += TextWidth(item->text, kLegendFont) + kSpacing;
    }
  }
  w.Close();
}

bool WaterLike(const Substance& vapour) { return vapour.carriers_own_vapour || vapour.code == 106; }

// What the document shows, in SVG coordinates. It points into itself: build
// it in place and do not copy it.
struct Scene {
  explicit Scene(const PlotFrame& f) : frame(f) {}
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  PlotFrame frame;
  std::vector<DrawnCurve> curves;
  std::vector<const Points*> humidity_lines, saturation;  // pieces of `curves`
  std::vector<SvgPoint> marks;                            // the state points
  std::vector<Points> process, arrows;
  // A coil's line continued to its apparatus dew point, and that point.
  std::vector<Points> coil_extensions;
  std::vector<SvgPoint> apparatus_dew_points;
  // From a point to its label set apart; a deque, as the layout keeps
  // pointers to them.
  std::deque<Points> leaders;
  std::vector<PlacedLabel> point_labels, curve_labels;
  Points lel_band;
  std::optional<PlacedLabel> band_label;
  // The handbook's scales: tick marks, the enthalpy scale's line, and their
  // numbers.
  std::vector<Points> scale_ticks;
  std::deque<Points> scale_lines;
  std::vector<PlacedLabel> scale_labels;
};

// Whether `shown` is a multiple of `step` (any value when step is 0).
bool MultipleOf(double shown, double step) {
  if (!(step > 0)) return true;
  const double n = shown / step;
  return std::fabs(n - std::round(n)) < 1e-6;
}

// The handbook's enthalpy scale outside the saturation curve and the
// saturation temperatures along it: each tick continues its line outward, a
// number every tenth (enthalpy) or at the labelled dry bulbs.
void DrawHandbookScales(const Chart& chart, Layout& layout, Scene& scene) {
  const PlotFrame& f = scene.frame;
  constexpr double kScaleOffset = 34, kMarkNumber = 14;
  const auto unit = [](SvgPoint from, SvgPoint to) {
    const double d = Distance(from, to);
    return d > 0 ? SvgPoint{(to.x - from.x) / d, (to.y - from.y) / d} : SvgPoint{0, 0};
  };
  const auto label = [&](SvgPoint at, const std::string& text, const char* colour) {
    const Box box{at.x, at.y, TextWidth(text, kLabelFont) / 2 + 1, kLabelFont / 2 + 0.5, 0};
    const Page& page = PageOf(chart);
    if (box.cx - box.hw < 4 || box.cx + box.hw > page.width - 4 || box.cy - box.hh < 70 ||
        box.cy + box.hh > f.bottom || box.cx - box.hw > f.right)
      return;
    for (const PlacedLabel& l : scene.scale_labels)
      if (Overlap(Grown(box, kLabelGap), l.box)) return;
    layout.Take(box);
    scene.scale_labels.push_back({box, text, colour, "scale-label"});
  };
  Points line;
  const auto end_line = [&] {
    if (line.size() >= 2) layout.Block(scene.scale_lines.emplace_back(std::move(line)));
    line.clear();
  };
  const double h_unit = EnthalpyInKj(chart) ? 1000 : 1;
  for (const ScaleTick& t : chart.h_scale) {
    // In the Mollier form the top edge is the humidity's far end: no scale there.
    if (f.mollier && t.at.x >= chart.x.hi) continue;
    const SvgPoint p = f.At(t.at.t, t.at.x), out = unit(f.At(t.inward.t, t.inward.x), p);
    const SvgPoint s{p.x + out.x * kScaleOffset, p.y + out.y * kScaleOffset};
    // Below or right of the plot lie the axes' numbers: the scale stops there.
    if (s.y > f.bottom || s.x > f.right) {
      end_line();
      continue;
    }
    if (!line.empty() && Distance(line.back(), s) > 25) end_line();
    line.push_back(s);
    const bool tenth = MultipleOf(t.value.shown, 10 * chart.h_scale_step);
    const bool fifth = MultipleOf(t.value.shown, 5 * chart.h_scale_step);
    const double length = tenth ? 9 : fifth ? 6 : 3.5;
    scene.scale_ticks.push_back({s, {s.x + out.x * length, s.y + out.y * length}});
    if (MultipleOf(t.value.shown, chart.h_step))
      scene.scale_ticks.push_back({p, s});  // the drawn line continued to its number
    if (tenth)
      label({s.x + out.x * (length + 9), s.y + out.y * (length + 9)},
            LabelNumber(t.value.shown / h_unit, DecimalsOf(chart.h_scale_step / h_unit)),
            kEnthalpyStyle.text);
  }
  end_line();
  for (const ScaleTick& m : chart.saturation_marks) {
    const SvgPoint p = f.At(m.at.t, m.at.x), along = unit(p, f.At(m.inward.t, m.inward.x));
    // The normal on the side away from the unsaturated field: up, or left.
    SvgPoint n{along.y, -along.x};
    if (n.y > 0 || (n.y == 0 && n.x > 0)) n = {-n.x, -n.y};
    const bool labelled = MultipleOf(m.value.shown, chart.t_label_step);
    const double length = labelled ? 7 : 4;
    scene.scale_ticks.push_back({p, {p.x + n.x * length, p.y + n.y * length}});
    if (labelled)
      label({p.x + n.x * kMarkNumber, p.y + n.y * kMarkNumber},
            LabelNumber(m.value.shown, DecimalsOf(chart.t_label_step)), kSaturationStyle.text);
  }
}

void DrawCurves(const Chart& chart, Scene& scene) {
  for (const Curve& c : chart.curves) {
    DrawnCurve d{&c, {}};
    for (const Polyline& piece : c.pieces) {
      Points points = ToSvg(scene.frame, piece);
      if (points.size() >= 2) d.pieces.push_back(std::move(points));
    }
    if (!d.pieces.empty()) scene.curves.push_back(std::move(d));
  }
  for (const DrawnCurve& d : scene.curves) {
    if (d.curve->kind != CurveKind::kRelativeHumidity) continue;
    for (const Points& piece : d.pieces) {
      scene.humidity_lines.push_back(&piece);
      if (d.curve->value == 100) scene.saturation.push_back(&piece);
    }
  }
}

void DrawPoints(const Chart& chart, Scene& scene) {
  const PlotFrame& f = scene.frame;
  for (const ChartState& s : chart.points) scene.marks.push_back(f.At(s.t, s.x));
  if (!chart.process) return;
  for (std::size_t i = 0; i < chart.links.size(); ++i) {
    const auto [from, to] = chart.links[i];
    Points line = i < chart.paths.size() ? ToSvg(f, chart.paths[i]) : Points{};
    // A coil's continuation to its apparatus dew point is drawn apart.
    if (!line.empty() &&
        std::any_of(chart.coil_extensions.begin(), chart.coil_extensions.end(),
                    [&](const Chart::CoilExtension& e) { return e.link == i; }))
      line.pop_back();
    if (line.size() < 2) line = {scene.marks[from], scene.marks[to]};
    // The ends on the marks, as drawn.
    line.front() = scene.marks[from];
    line.back() = scene.marks[to];
    const Points& p = scene.process.emplace_back(std::move(line));
    // An arrowhead halfway along, pointing from the earlier point to the
    // later, where the line is long enough to hold one inside the plot.
    const Path path(p);
    const double len = path.length();
    if (len <= 24) continue;
    const SvgPoint mid = path.At(len / 2), ahead = path.At(len / 2 + 3),
                   behind = path.At(len / 2 - 3);
    const double step = Distance(behind, ahead);
    if (!(step > 0)) continue;
    const double ux = (ahead.x - behind.x) / step, uy = (ahead.y - behind.y) / step;
    Points head = {{mid.x + ux * 6, mid.y + uy * 6},
                   {mid.x - ux * 6 - uy * 5, mid.y - uy * 6 + ux * 5},
                   {mid.x - ux * 6 + uy * 5, mid.y - uy * 6 - ux * 5}};
    if (std::all_of(head.begin(), head.end(), [&](const SvgPoint& q) {
          return q.x >= f.left && q.x <= f.right && q.y >= f.top && q.y <= f.bottom;
        }))
      scene.arrows.push_back(std::move(head));
  }
  for (const Chart::CoilExtension& e : chart.coil_extensions) {
    const SvgPoint adp = f.At(e.apparatus_dew_point.t, e.apparatus_dew_point.x);
    scene.coil_extensions.push_back({scene.marks[chart.links[e.link].second], adp});
    scene.apparatus_dew_points.push_back(adp);
  }
}

// Each point's label in a box beside it, off the saturation curve while
// there is room.
void PlacePointLabels(const Chart& chart, Layout& layout, Scene& scene) {
  for (std::size_t i = 0; i < chart.points.size(); ++i) {
    const ChartState& s = chart.points[i];
    // A state at another pressure says so: its humidity and dew point are
    // its own there.
    const std::string pressure =
        s.p > 0 ? fmt::format(" at {} {}",
                              render::TextNumber(ToShown(Dimension::kPressureBar, chart.units, s.p)),
                              UnitText(Dimension::kPressureBar, chart.units, "bar"))
                : "";
    const std::string first =
        fmt::format("{}  {} {}, {} %{}", s.name,
                    LabelNumber(ToShown(Dimension::kTemperature, chart.units, s.t), 1),
                    TemperatureUnit(chart), LabelNumber(s.rh, 1), pressure);
    const std::string second = PointDetails(chart, s);
    const double hw = std::max(TextWidth(first, kPointFont), TextWidth(second, kPointFont)) / 2 + 5;
    const double hh = kPointFont * 1.25 + 3;
    const SvgPoint m = scene.marks[i];
    // Beside the point first, then further out, where a leader line joins
    // them: a fixed ring of candidates, not a search.
    const double offsets[][2] = {{1, -1}, {1, 1}, {-1, -1}, {-1, 1}, {0, -1}, {0, 1}};
    // Where a leader from the point meets a box: the box's nearest point.
    const auto near_of = [&](const Box& b) {
      return SvgPoint{std::clamp(m.x, b.cx - b.hw, b.cx + b.hw),
                      std::clamp(m.y, b.cy - b.hh, b.cy + b.hh)};
    };
    // A leader crosses no other point's label.
    const auto leader_clear = [&](const Box& b) {
      return std::none_of(
          scene.point_labels.begin(), scene.point_labels.end(),
          [&](const PlacedLabel& l) { return SegmentCrosses(l.box, m, near_of(b)); });
    };
    std::vector<Box> beside, ring, further;
    for (const auto& o : offsets)
      beside.push_back({m.x + o[0] * (hw + 10), m.y + o[1] * (hh + 10), hw, hh, 0});
    for (double gap : {24.0, 44.0, 70.0, 100.0, 140.0, 190.0, 250.0})
      for (const auto& o : offsets) {
        ring.push_back({m.x + o[0] * (hw + gap), m.y + o[1] * (hh + gap), hw, hh, 0});
        if (o[0] != 0) ring.push_back({m.x + o[0] * (hw + gap), m.y, hw, hh, 0});
      }
    for (const Box& b : ring)
      if (leader_clear(b)) further.push_back(b);
    std::optional<Box> box = layout.First(
        {{beside, scene.saturation}, {beside, {}}, {further, scene.saturation}, {further, {}}});
    // Crowded: anywhere clear of the other labels, over lines if need be, and
    // at the last its leader over another label.
    if (!box) box = layout.FirstApart(beside);
    if (!box) box = layout.FirstApart(further);
    if (!box) box = layout.FirstApart(ring);
    if (!box) continue;
    scene.point_labels.push_back({*box, first + "\n" + second, kProcessStyle.text, "point-label"});
    // A label set apart from its point is joined to it.
    const SvgPoint near = near_of(*box);
    if (Distance(m, near) > 20) {
      scene.leaders.push_back({m, near});
      layout.Block(scene.leaders.back());
    }
  }
}

// Curve labels in two rounds: every label where it reads best, then those
// left over wherever else there is room; never across the saturation curve,
// the chart's main line. A label that finds no room is left out rather than
// laid over other text or that curve.
void PlaceCurveLabels(const Chart& chart, Layout& layout, Scene& scene) {
  struct Request {
    const DrawnCurve* curve;
    std::string text;
    std::vector<Layout::Group> best, rest;
  };
  std::vector<Request> requests;
  const double height = kLabelFont;
  const std::vector<const Points*>& saturation = scene.saturation;
  // Whether a curve begins on the saturation curve inside the plot.
  const auto starts_saturated = [&](const Curve& c) {
    const DataPoint& start = c.pieces.front().front();
    if (!(start.x < chart.x.hi)) return false;
    return c.kind == CurveKind::kWetBulb ? start.t == c.value : start.t > chart.t.lo;
  };
  // `preferred` is a length along the curve's longest piece, negative from its end.
  const auto request = [&](const DrawnCurve& d, double preferred, double window_fraction,
                           const std::vector<const Points*>& avoid) {
    Request r{&d, CurveLabel(*d.curve, chart), {}, {}};
    const double width = TextWidth(r.text, kLabelFont);
    const Points& line = *Longest(d);
    const double length = Path(line).length();
    if (preferred < 0) preferred += length;
    const std::vector<Box> near =
        AlongLine(line, width, height, preferred, window_fraction * length);
    const bool own = d.curve->kind == CurveKind::kRelativeHumidity && d.curve->value == 100;
    const std::vector<const Points*> keep_off = own ? std::vector<const Points*>{} : saturation;
    std::vector<Box> beyond, above;
    if (starts_saturated(*d.curve)) {
      const Points& first = d.pieces.front();
      const Path path(first);
      beyond = BeyondStart(first.front(), path.At(std::min(path.length(), 30.0)), width, height);
      above = Above(first.front(), width, height);
    }
    // Wet-bulb lines are read from their start on the saturation curve; the
    // others on the line.
    if (d.curve->kind == CurveKind::kWetBulb && chart.saturation_marks.empty()) {
      r.best = {{beyond, saturation}};
      r.rest = {{near, avoid}, {above, saturation}};
    } else {
      r.best = {{near, avoid}};
      r.rest = {{near, keep_off}, {beyond, saturation}, {above, saturation}};
    }
    r.rest.push_back({AlongLine(line, width, height, preferred), keep_off});
    r.rest.push_back({AlongLine(line, width, height, preferred, INFINITY, -height), keep_off});
    r.rest.push_back({AlongLine(line, width, height, preferred, INFINITY, height), keep_off});
    requests.push_back(std::move(r));
  };
  for (const DrawnCurve& d : scene.curves) {
    if (d.curve->kind != CurveKind::kRelativeHumidity) continue;
    std::vector<const Points*> others;
    for (const Points* line : scene.humidity_lines)
      if (std::none_of(d.pieces.begin(), d.pieces.end(),
                       [&](const Points& p) { return &p == line; }))
        others.push_back(line);
    const double length = Path(*Longest(d)).length();
    request(d, (d.curve->value == 100 ? 0.5 : 0.82) * length, 0.15, others);
  }
  const Units u = chart.units;
  for (const DrawnCurve& d : scene.curves)
    if (d.curve->kind == CurveKind::kWetBulb &&
        MultipleOf(ToShown(Dimension::kTemperature, u, d.curve->value), chart.tw_label_step))
      request(d, 0, 0.3, scene.humidity_lines);
  // Enthalpy lines near their warm, dry end, where they meet the edges like a
  // scale; the handbook's scale carries their numbers.
  for (const DrawnCurve& d : scene.curves)
    if (d.curve->kind == CurveKind::kEnthalpy && chart.h_scale.empty())
      request(d, -30, 0.3, scene.humidity_lines);
  // Specific-volume lines halfway, between the other families' labels.
  for (const DrawnCurve& d : scene.curves)
    if (d.curve->kind == CurveKind::kSpecificVolume)
      request(d, 0.45 * Path(*Longest(d)).length(), 0.4, scene.humidity_lines);

  std::vector<std::optional<Box>> placed(requests.size());
  for (std::size_t i = 0; i < requests.size(); ++i) placed[i] = layout.First(requests[i].best);
  for (std::size_t i = 0; i < requests.size(); ++i)
    if (!placed[i]) placed[i] = layout.First(requests[i].rest);
  for (std::size_t i = 0; i < requests.size(); ++i)
    if (placed[i])
      scene.curve_labels.push_back(
          {*placed[i], requests[i].text, StyleOf(*requests[i].curve->curve).text, "curve-label"});
}

// The flammable range's limits in words: "LEL 2.5 to UEL 12.8 vol %".
std::string FlammableRangeText(const Chart& chart) {
  const humidgas::Value& uel = chart.vapour->upper_explosive_limit_vol_percent;
  const std::string lel = render::TextNumber(chart.vapour->lower_explosive_limit_vol_percent.value);
  return uel.ok() ? fmt::format("LEL {} to UEL {} vol %", lel, render::TextNumber(uel.value))
                  : fmt::format("from the LEL, {} vol %", lel);
}

// The words on a flammable vapour's band: what it means in the carrier; the
// legend gives the limits' values.
std::string BandText(const Chart& chart) {
  const std::string range =
      chart.vapour->upper_explosive_limit_vol_percent.ok() ? "LEL to UEL" : "above the LEL";
  switch (chart.gas->atmosphere) {
    case Atmosphere::kInert:
      return range + ": flammable if air enters";
    case Atmosphere::kFuel:
      return range + " in air";
    case Atmosphere::kAir:
    case Atmosphere::kNone:
      break;
  }
  return range + ": flammable";
}

// The band's outline, and its label in the band or just beside it.
void DrawBand(const Chart& chart, Layout& layout, Scene& scene) {
  if (chart.lel_polygon.size() < 3) return;
  const PlotFrame& f = scene.frame;
  for (const DataPoint& d : chart.lel_polygon) {
    const SvgPoint q = f.At(d.t, d.x);
    scene.lel_band.push_back({std::clamp(q.x, f.left, f.right), std::clamp(q.y, f.top, f.bottom)});
  }
  const std::string text = BandText(chart);
  const double hw = TextWidth(text, kLabelFont) / 2 + 2, hh = kLabelFont / 2 + 1;
  const double lo = std::max(chart.lel_band->lo, chart.x.lo);
  const double hi = std::min(chart.lel_band->hi, chart.x.hi);
  // Candidates on a fixed grid from the warm edge, not a search: the layout
  // takes the first free one.
  std::vector<Box> inside, beside;
  for (int i = 0; i <= 40; ++i) {
    const double t = chart.t.hi - (chart.t.hi - chart.t.lo) * i / 40.0;
    const SvgPoint mid = f.At(t, (lo + hi) / 2), low = f.At(t, lo), high = f.At(t, hi);
    if (f.mollier) {
      inside.push_back({mid.x, mid.y, hw, hh, 0});
      beside.push_back({high.x + hw + 4, mid.y, hw, hh, 0});
    } else {
      inside.push_back({mid.x - hw, mid.y, hw, hh, 0});
      beside.push_back({mid.x - hw, high.y - hh - 3, hw, hh, 0});
      beside.push_back({mid.x - hw, low.y + hh + 3, hw, hh, 0});
    }
  }
  if (auto box = layout.First({{inside, scene.saturation}, {beside, scene.saturation}}))
    scene.band_label = PlacedLabel{*box, text, kLelText, "band-label"};
}

void WriteHeading(SvgWriter& w, const Chart& chart, const std::string& title) {
  const double page_width = PageOf(chart).width;
  w.WithText("text",
             {{"x", page_width / 2},
              {"y", 34},
              {"text-anchor", "middle"},
              {"font-size", kTitleFont},
              {"font-weight", "bold"},
              {"fill", kTextColour}},
             title);
  w.WithText("text",
             {{"x", page_width / 2},
              {"y", 58},
              {"text-anchor", "middle"},
              {"font-size", kSubtitleFont},
              {"fill", kMutedColour}},
             fmt::format("absolute humidity and enthalpy per {} of dry {}{} (humidgas {})",
                         chart.units.ip() ? "lb" : "kg", chart.gas->name,
                         chart.units.ip() ? fmt::format(", enthalpy datum {}",
                                                        render::IpDatumName(chart.units.ip_datum))
                                          : "",
                         HUMIDGAS_VERSION_STRING));
}

void WriteGridAndCurves(SvgWriter& w, const Chart& chart, const Scene& scene) {
  w.Open("g", {{"class", "grid"}, {"stroke", kGridColour}, {"stroke-width", 0.7}});
  const bool handbook = chart.style == ChartStyle::kHandbook;
  for (const Polyline& line : chart.grid) {
    const Points p = ToSvg(scene.frame, line);
    SvgAttributes a = {{"x1", p.front().x}, {"y1", p.front().y}, {"x2", p.back().x},
                       {"y2", p.back().y}};
    // The handbook's dense grid: the numbered lines darker, to print in grey.
    if (handbook) {
      const bool dry_bulb = line.front().t == line.back().t;
      const bool numbered =
          dry_bulb ? MultipleOf(ToShown(Dimension::kTemperature, chart.units, line.front().t),
                                chart.t_label_step)
                   : MultipleOf(ToShown(Dimension::kAbsoluteHumidity, chart.units, line.front().x),
                                chart.x_label_step);
      a.push_back({"stroke", numbered ? "#9a9a9a" : "#c4c4c4"});
      a.push_back({"stroke-width", numbered ? 0.7 : 0.4});
    }
    w.Empty("line", a);
  }
  w.Close();

  if (!scene.lel_band.empty())
    w.Empty("polygon", {{"class", "lel-band"},
                        {"points", SvgPoints(scene.lel_band)},
                        {"fill", kLelFill},
                        {"fill-opacity", 0.28},
                        {"stroke", kLelFill},
                        {"stroke-width", 0.8},
                        {"clip-path", "url(#plot-clip)"}});

  w.Open("g", {{"class", "curves"},
               {"fill", "none"},
               {"clip-path", "url(#plot-clip)"},
               {"stroke-linejoin", "round"}});
  // Drawn lightest first, saturation last, on top.
  for (CurveKind kind : {CurveKind::kSpecificVolume, CurveKind::kWetBulb, CurveKind::kEnthalpy,
                         CurveKind::kRelativeHumidity})
    for (const DrawnCurve& d : scene.curves) {
      if (d.curve->kind != kind) continue;
      for (const Points& piece : d.pieces) {
        SvgAttributes a = CurveAttributes(*d.curve);
        for (SvgAttribute& s : StrokeAttributes(StyleOf(*d.curve))) a.push_back(std::move(s));
        // Printed in grey, solid volume lines would read as relative humidity.
        if (handbook && kind == CurveKind::kSpecificVolume)
          a.push_back({"stroke-dasharray", kHandbookVolumeDash});
        a.push_back({"points", SvgPoints(piece)});
        w.Empty("polyline", a);
      }
    }
  w.Close();
}

// The plot's frame, carrying its ranges in data space for a reader of the SVG.
void WritePlotFrame(SvgWriter& w, const PlotFrame& f) {
  SvgAttributes frame = {{"class", "plot-area"},
                         {"x", f.left},
                         {"y", f.top},
                         {"width", f.right - f.left},
                         {"height", f.bottom - f.top},
                         {"fill", "none"},
                         {"stroke", kFrameColour},
                         {"stroke-width", 1.2},
                         {"data-t-range", DataNumber(f.t.lo) + " " + DataNumber(f.t.hi)},
                         {"data-x-range", DataNumber(f.x.lo) + " " + DataNumber(f.x.hi)}};
  if (f.mollier) frame.push_back({"data-form", "mollier"});
  w.Empty("rect", frame);
}

// An axis as drawn: its ticks and their spacing, its title, and the spacing
// of the ticks that carry a number.
struct Axis {
  const std::vector<Tick>* ticks;
  double step;
  std::string title;
  double label_step;
};

// The axis across the bottom and the one up the right, as the chart's form
// places temperature and humidity, and where a value lies along each.
struct AxisPair {
  const PlotFrame& f;
  Axis across, up;

  double AcrossAt(double v) const { return f.mollier ? f.At(f.t.lo, v).x : f.At(v, f.x.lo).x; }
  double UpAt(double v) const { return f.mollier ? f.At(v, f.x.lo).y : f.At(f.t.lo, v).y; }
};

AxisPair AxesOf(const Chart& chart, const PlotFrame& f) {
  Axis temperature{&chart.t_ticks, chart.t_step,
                   "dry-bulb temperature, " + TemperatureUnit(chart), chart.t_label_step};
  Axis humidity{&chart.x_ticks, chart.x_step,
                fmt::format("absolute humidity, {} of dry {}",
                            UnitText(Dimension::kAbsoluteHumidity, chart.units, "g/kg"),
                            chart.gas->name),
                chart.x_label_step};
  if (f.mollier) return {f, std::move(humidity), std::move(temperature)};
  return {f, std::move(temperature), std::move(humidity)};
}

// The tick marks outside the frame: below, on the right, and for the
// vapour's mole fraction on the left (on top in the Mollier form).
void WriteTickMarks(SvgWriter& w, const Chart& chart, const AxisPair& axes) {
  const PlotFrame& f = axes.f;
  w.Open("g", {{"stroke", kFrameColour}, {"stroke-width", 1}});
  for (const Tick& t : *axes.across.ticks)
    w.Empty("line", {{"x1", axes.AcrossAt(t.at)}, {"y1", f.bottom}, {"x2", axes.AcrossAt(t.at)},
                     {"y2", f.bottom + 5}});
  for (const Tick& x : *axes.up.ticks)
    w.Empty("line", {{"x1", f.right}, {"y1", axes.UpAt(x.at)}, {"x2", f.right + 5},
                     {"y2", axes.UpAt(x.at)}});
  if (chart.fraction_axis)
    for (const Tick& y : chart.fraction_ticks) {
      if (f.mollier)
        w.Empty("line", {{"x1", axes.AcrossAt(y.at)}, {"y1", f.top - 5},
                         {"x2", axes.AcrossAt(y.at)}, {"y2", f.top}});
      else
        w.Empty("line", {{"x1", f.left - 5}, {"y1", axes.UpAt(y.at)}, {"x2", f.left},
                         {"y2", axes.UpAt(y.at)}});
    }
  w.Close();
}

// The numbers of the ticks that carry one, and the two axes' titles.
void WriteAxisLabels(SvgWriter& w, const AxisPair& axes, double page_width) {
  const PlotFrame& f = axes.f;
  for (const Tick& t : *axes.across.ticks)
    if (MultipleOf(t.shown, axes.across.label_step))
      w.WithText("text",
                 {{"x", axes.AcrossAt(t.at)}, {"y", f.bottom + 20}, {"text-anchor", "middle"}},
                 LabelNumber(t.shown, DecimalsOf(axes.across.step)));
  for (const Tick& x : *axes.up.ticks)
    if (MultipleOf(x.shown, axes.up.label_step))
      w.WithText("text", {{"x", f.right + 9}, {"y", axes.UpAt(x.at) + kTickFont * 0.35}},
                 LabelNumber(x.shown, DecimalsOf(axes.up.step)));
  w.WithText("text",
             {{"x", (f.left + f.right) / 2},
              {"y", f.bottom + 44},
              {"text-anchor", "middle"},
              {"font-size", kAxisFont}},
             axes.across.title);
  w.WithText("text",
             {{"transform", fmt::format("translate({} {}) rotate(-90)", SvgNumber(page_width - 22),
                                        SvgNumber((f.top + f.bottom) / 2))},
              {"text-anchor", "middle"},
              {"font-size", kAxisFont}},
             axes.up.title);
}

// The numbers and title of the vapour's mole fraction: along the top edge in
// the Mollier form, its unit beyond the plot's right end; else up the left.
void WriteFractionLabels(SvgWriter& w, const Chart& chart, const AxisPair& axes) {
  if (!chart.fraction_axis) return;
  const PlotFrame& f = axes.f;
  if (f.mollier) {
    for (const Tick& y : chart.fraction_ticks)
      w.WithText("text",
                 {{"x", axes.AcrossAt(y.at)}, {"y", f.top - 8}, {"text-anchor", "middle"},
                  {"font-size", kTickFont - 1}},
                 LabelNumber(y.shown, DecimalsOf(chart.fraction_step)));
    w.WithText("text", {{"x", f.right + 9}, {"y", f.top - 8}, {"font-size", kTickFont - 1}},
               chart.fraction_in_percent ? "vol %" : "ppmv");
    return;
  }
  for (const Tick& y : chart.fraction_ticks)
    w.WithText("text",
               {{"x", f.left - 8}, {"y", axes.UpAt(y.at) + kTickFont * 0.35},
                {"text-anchor", "end"}, {"font-size", kTickFont - 1}},
               LabelNumber(y.shown, DecimalsOf(chart.fraction_step)));
  w.WithText("text",
             {{"transform", fmt::format("translate(16 {}) rotate(-90)",
                                        SvgNumber((f.top + f.bottom) / 2))},
              {"text-anchor", "middle"},
              {"font-size", kAxisFont}},
             fmt::format("{} in the gas, {}", chart.vapour->name,
                         chart.fraction_in_percent ? "vol %" : "ppmv"));
}

// The frame, then ticks outward: temperature below and humidity on the
// right, or humidity below and temperature on the right in the Mollier form;
// a vapour's mole fraction on the left.
void WriteAxes(SvgWriter& w, const Chart& chart, const PlotFrame& f) {
  WritePlotFrame(w, f);
  const AxisPair axes = AxesOf(chart, f);
  w.Open("g", {{"class", "axes"}, {"font-size", kTickFont}, {"fill", kTextColour}});
  WriteTickMarks(w, chart, axes);
  WriteAxisLabels(w, axes, PageOf(chart).width);
  WriteFractionLabels(w, chart, axes);
  w.Close();
}

// The handbook's scales as paths (outside the plot in places, so not among
// its curves), then their numbers.
void WriteHandbookScales(SvgWriter& w, const Scene& scene) {
  if (scene.scale_ticks.empty()) return;
  std::string d;
  const auto add = [&](const Points& p) {
    for (std::size_t i = 0; i < p.size(); ++i)
      d += fmt::format("{}{} {} ", i == 0 ? "M" : "L", SvgNumber(p[i].x), SvgNumber(p[i].y));
  };
  for (const Points& p : scene.scale_ticks) add(p);
  for (const Points& p : scene.scale_lines) add(p);
  w.Empty("path", {{"class", "scale"}, {"d", d}, {"fill", "none"}, {"stroke", kTextColour},
                   {"stroke-width", 0.6}});
  w.Open("g", {{"class", "scale-labels"}, {"font-size", kLabelFont}, {"text-anchor", "middle"}});
  for (const PlacedLabel& l : scene.scale_labels)
    w.WithText("text",
               {{"class", l.kind},
                {"data-box", fmt::format("{} {} {} {} 0", SvgNumber(l.box.cx), SvgNumber(l.box.cy),
                                         SvgNumber(l.box.hw), SvgNumber(l.box.hh))},
                {"x", l.box.cx},
                {"y", l.box.cy + kLabelFont * 0.35},
                {"fill", l.colour}},
               l.text);
  w.Close();
}

// Curve labels, with a white halo that parts the lines beneath them.
void WriteCurveLabels(SvgWriter& w, const Scene& scene) {
  w.Open("g", {{"class", "labels"},
               {"font-size", kLabelFont},
               {"text-anchor", "middle"},
               {"stroke", "white"},
               {"stroke-width", 3},
               {"stroke-linejoin", "round"},
               {"paint-order", "stroke"}});
  std::vector<const PlacedLabel*> labels;
  for (const PlacedLabel& l : scene.curve_labels) labels.push_back(&l);
  if (scene.band_label) labels.push_back(&*scene.band_label);
  for (const PlacedLabel* label : labels) {
    const PlacedLabel& l = *label;
    w.WithText("text",
               {{"class", l.kind},
                {"data-box", fmt::format("{} {} {} {} {}", SvgNumber(l.box.cx), SvgNumber(l.box.cy),
                                         SvgNumber(l.box.hw), SvgNumber(l.box.hh),
                                         SvgNumber(l.box.angle, 6))},
                {"transform", fmt::format("translate({} {}) rotate({})", SvgNumber(l.box.cx),
                                          SvgNumber(l.box.cy), SvgNumber(l.box.angle * 180 / kPi))},
                {"y", kLabelFont * 0.35},
                {"fill", l.colour}},
               l.text);
  }
  w.Close();
}

void WritePoints(SvgWriter& w, const Chart& chart, const Scene& scene) {
  if (chart.points.empty()) return;
  w.Open("g", {{"class", "points"}});
  // A straight process line is a <line>, one that follows a curve a <polyline>.
  for (const Points& p : scene.process) {
    SvgAttributes a = p.size() == 2 ? SvgAttributes{{"class", "process"},
                                                    {"x1", p[0].x},
                                                    {"y1", p[0].y},
                                                    {"x2", p[1].x},
                                                    {"y2", p[1].y}}
                                    : SvgAttributes{{"class", "process"},
                                                    {"points", SvgPoints(p)},
                                                    {"fill", "none"},
                                                    {"stroke-linejoin", "round"}};
    for (SvgAttribute& s : StrokeAttributes(kProcessStyle)) a.push_back(std::move(s));
    w.Empty(p.size() == 2 ? "line" : "polyline", a);
  }
  for (const Points& head : scene.arrows)
    w.Empty("polygon",
            {{"class", "arrow"}, {"points", SvgPoints(head)}, {"fill", kProcessStyle.stroke}});
  for (std::size_t i = 0; i < scene.coil_extensions.size(); ++i) {
    const Points& p = scene.coil_extensions[i];
    const DataPoint& adp = chart.coil_extensions[i].apparatus_dew_point;
    SvgAttributes a = {{"class", "coil-line"}, {"x1", p[0].x}, {"y1", p[0].y},
                       {"x2", p[1].x}, {"y2", p[1].y}};
    for (SvgAttribute& s : StrokeAttributes(kCoilStyle)) a.push_back(std::move(s));
    a.push_back({"clip-path", "url(#plot-clip)"});
    w.Empty("line", a);
    w.Empty("circle", {{"class", "apparatus-dew-point"},
                       {"data-t", DataNumber(adp.t)},
                       {"data-x", DataNumber(adp.x)},
                       {"cx", p[1].x},
                       {"cy", p[1].y},
                       {"r", 4},
                       {"fill", "white"},
                       {"stroke", kProcessStyle.stroke},
                       {"stroke-width", 1.5},
                       {"clip-path", "url(#plot-clip)"}});
    w.WithText("text",
               {{"class", "adp-label"},
                {"x", p[1].x - 7},
                {"y", p[1].y - 6},
                {"text-anchor", "end"},
                {"font-size", kLabelFont},
                {"font-weight", "bold"},
                {"fill", kProcessStyle.text}},
               "ADP");
  }
  for (std::size_t i = 0; i < chart.points.size(); ++i) {
    const ChartState& s = chart.points[i];
    w.Empty("circle", {{"class", "state-point"},
                       {"data-t", DataNumber(s.t)},
                       {"data-rh", DataNumber(s.rh)},
                       {"data-x", DataNumber(s.x)},
                       {"cx", scene.marks[i].x},
                       {"cy", scene.marks[i].y},
                       {"r", 4.5},
                       {"fill", kProcessStyle.stroke},
                       {"stroke", "white"},
                       {"stroke-width", 1.5},
                       {"clip-path", "url(#plot-clip)"}});
  }
  for (const Points& p : scene.leaders)
    w.Empty("line", {{"class", "leader"}, {"x1", p[0].x}, {"y1", p[0].y}, {"x2", p[1].x},
                     {"y2", p[1].y}, {"stroke", kProcessStyle.stroke}, {"stroke-width", 0.8}});
  for (const PlacedLabel& l : scene.point_labels) {
    const Box& b = l.box;
    w.Open("g", {{"class", l.kind}});
    w.Empty("rect", {{"x", b.cx - b.hw},
                     {"y", b.cy - b.hh},
                     {"width", 2 * b.hw},
                     {"height", 2 * b.hh},
                     {"rx", 3},
                     {"fill", "white"},
                     {"fill-opacity", 0.88},
                     {"stroke", kProcessStyle.stroke},
                     {"stroke-width", 0.8}});
    const auto newline = l.text.find('\n');
    w.WithText("text",
               {{"x", b.cx - b.hw + 5},
                {"y", b.cy - 3},
                {"font-size", kPointFont},
                {"font-weight", "bold"},
                {"fill", l.colour}},
               l.text.substr(0, newline));
    w.WithText("text",
               {{"x", b.cx - b.hw + 5},
                {"y", b.cy + kPointFont},
                {"font-size", kPointFont},
                {"fill", kTextColour}},
               l.text.substr(newline + 1));
    w.Close();
  }
  w.Close();
}

void WriteLegend(SvgWriter& w, const Chart& chart, const PlotFrame& f) {
  std::vector<LegendItem> legend = {
      {kSaturationStyle, "saturation (100 %)"},
      {kRelativeHumidityStyle, "relative humidity, every 10 %"},
  };
  if (chart.h_step > 0)
    legend.push_back(
        {kEnthalpyStyle,
         fmt::format("enthalpy, every {}{}", EnthalpyText(chart, chart.h_step, chart.h_step),
                     chart.h_scale.empty()
                         ? ""
                         : "; its scale outside saturation every " +
                               EnthalpyText(chart, chart.h_scale_step, chart.h_scale_step))});
  const bool handbook = chart.style == ChartStyle::kHandbook;
  legend.push_back(
      {kWetBulbStyle,
       fmt::format("wet-bulb temperature (wb), every {} {}{}",
                   LabelNumber(chart.tw_step, DecimalsOf(chart.tw_step)), TemperatureUnit(chart),
                   handbook ? fmt::format(", numbered every {}",
                                          LabelNumber(chart.tw_label_step,
                                                      DecimalsOf(chart.tw_label_step)))
                            : "")});
  if (chart.v_step > 0) {
    Style volume = kVolumeStyle;
    if (handbook) volume.dash = kHandbookVolumeDash;
    legend.push_back({volume, "specific volume, every " + VolumeText(chart, chart.v_step)});
  }
  if (!chart.saturation_marks.empty())
    legend.push_back({{kTextColour, 0.6, "", kSaturationStyle.text},
                      "ticks: saturation temperature along the curve, enthalpy on its scale"});
  if (chart.lel_polygon.size() >= 3)
    legend.push_back(
        {{kLelFill, 6, "", kLelText},
         chart.gas->atmosphere == Atmosphere::kInert
             ? fmt::format("flammable in air, {}; in {}, not until air enters",
                           FlammableRangeText(chart), chart.gas->name)
             : fmt::format("flammable, {}", FlammableRangeText(chart))});
  if (!chart.points.empty())
    legend.push_back({kProcessStyle,
                      chart.process ? "state points, joined by process lines" : "state points",
                      !chart.process});
  if (!chart.coil_extensions.empty())
    legend.push_back({kCoilStyle, "a coil's line continued to its apparatus dew point (ADP)"});
  const Page& page = PageOf(chart);
  // Above the note at the foot of the page.
  Legend(w, legend, f.bottom + 72, page.height - 8 - kNoteFont - 2, page.width);
  if (!WaterLike(*chart.vapour))
    w.WithText("text",
               {{"x", page.width / 2},
                {"y", page.height - 8},
                {"text-anchor", "middle"},
                {"font-size", kNoteFont},
                {"fill", kMutedColour}},
               fmt::format("The wet-bulb lines follow the psychrometer equation with the "
                           "constants of water in air, as the library computes them for {}.",
                           chart.vapour->name));
}

}  // namespace

PlotFrame FrameOf(const Chart& chart) {
  const bool fraction = chart.fraction_axis && !chart.mollier;
  const Page& page = PageOf(chart);
  return {fraction ? page.left_with_fraction_axis : page.left, page.top, page.right, page.bottom,
          chart.t, chart.x,
          chart.mollier};
}

std::string RenderSvg(const Chart& chart) {
  Scene scene(FrameOf(chart));
  const PlotFrame& f = scene.frame;
  DrawCurves(chart, scene);
  DrawPoints(chart, scene);

  // Labels: the points' first, then the curves'. None covers a point, an
  // arrow or a process line.
  Layout layout({f.left, f.top, f.right, f.bottom});
  for (const SvgPoint& m : scene.marks) layout.Take({m.x, m.y, 6, 6, 0});
  for (const Points& a : scene.arrows)
    layout.Take({(a[0].x + a[1].x + a[2].x) / 3, (a[0].y + a[1].y + a[2].y) / 3, 7, 7, 0});
  for (const Points& p : scene.process) layout.Block(p);
  for (const Points& p : scene.coil_extensions) layout.Block(p);
  for (const SvgPoint& m : scene.apparatus_dew_points) layout.Take({m.x - 14, m.y - 9, 18, 9, 0});
  // The band's label has few places to go; the points' labels have a ring
  // of them.
  DrawBand(chart, layout, scene);
  PlacePointLabels(chart, layout, scene);
  DrawHandbookScales(chart, layout, scene);
  PlaceCurveLabels(chart, layout, scene);

  const std::string title = fmt::format(
      "{}: {} in {} at {} {}", chart.mollier ? "Mollier h-x chart" : "Psychrometric chart",
      chart.vapour->name, chart.gas->name,
      render::TextNumber(ToShown(Dimension::kPressureBar, chart.units, chart.p)),
      UnitText(Dimension::kPressureBar, chart.units, "bar"));
  const Page& page = PageOf(chart);
  SvgWriter w(page.width, page.height, {{"font-family", kFont}});
  w.WithText("title", {}, title);
  w.WithText("desc", {},
             fmt::format("Drawn by humidgas {} through {}; every curve from the library's "
                         "operations.",
                         HUMIDGAS_VERSION_STRING, chart.component));
  w.Open("defs");
  w.Open("clipPath", {{"id", "plot-clip"}});
  w.Empty("rect",
          {{"x", f.left}, {"y", f.top}, {"width", f.right - f.left}, {"height", f.bottom - f.top}});
  w.Close();
  w.Close();
  w.Empty("rect", {{"width", page.width}, {"height", page.height}, {"fill", "white"}});
  WriteHeading(w, chart, title);
  WriteGridAndCurves(w, chart, scene);
  WriteAxes(w, chart, f);
  WriteHandbookScales(w, scene);
  WriteCurveLabels(w, scene);
  WritePoints(w, chart, scene);
  WriteLegend(w, chart, f);
  return w.Finish();
}

}  // namespace humidgas::chart
