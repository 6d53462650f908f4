#include "humidgas/chart/chart_svg.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "humidgas/chart/process_file.h"
#include "humidgas/chart/label_placement.h"
#include "humidgas/chart/svg_geometry.h"
#include "humidgas/humidgas.h"

namespace humidgas::chart {
namespace {

struct Point {
  double x, y;
};

// The start tags of an SVG document with their attributes; enough of XML
// for the documents RenderSvg writes.
struct Element {
  std::string tag;
  std::map<std::string, std::string> attributes;
  std::string text;  // up to the next tag
  const std::string& operator[](const std::string& name) const {
    static const std::string kNone;
    const auto it = attributes.find(name);
    return it == attributes.end() ? kNone : it->second;
  }
};

std::vector<Element> Elements(const std::string& svg) {
  std::vector<Element> out;
  std::size_t i = 0;
  while ((i = svg.find('<', i)) != std::string::npos) {
    ++i;
    if (i < svg.size() && (svg[i] == '/' || svg[i] == '?' || svg[i] == '!')) continue;
    Element e;
    while (i < svg.size() && (std::isalnum(static_cast<unsigned char>(svg[i])) || svg[i] == '-'))
      e.tag += svg[i++];
    while (i < svg.size() && svg[i] != '>' && svg[i] != '/') {
      const std::size_t eq = svg.find('=', i);
      const std::size_t open = svg.find('"', eq), close = svg.find('"', open + 1);
      std::string name = svg.substr(i, eq - i);
      name.erase(0, name.find_first_not_of(" \n"));
      e.attributes[name] = svg.substr(open + 1, close - open - 1);
      i = close + 1;
      while (i < svg.size() && svg[i] == ' ') ++i;
    }
    const std::size_t end = svg.find('>', i);
    const std::size_t next = svg.find('<', end);
    if (svg[end - 1] != '/') e.text = svg.substr(end + 1, next - end - 1);
    out.push_back(std::move(e));
    i = end;
  }
  return out;
}

std::vector<double> Numbers(const std::string& text) {
  std::vector<double> out;
  std::string spaced = text;
  for (char& c : spaced)
    if (c == ',' || c == '(' || c == ')') c = ' ';
  std::istringstream in(spaced);
  for (double v; in >> v;) out.push_back(v);
  return out;
}

std::vector<Point> PointsOf(const Element& polyline) {
  const std::vector<double> v = Numbers(polyline["points"]);
  std::vector<Point> out;
  for (std::size_t i = 0; i + 1 < v.size(); i += 2) out.push_back({v[i], v[i + 1]});
  return out;
}

// The points of a polyline and the midpoints of its segments: what is drawn
// between the points must follow the curve too.
std::vector<Point> DrawnPointsOf(const Element& polyline) {
  const std::vector<Point> points = PointsOf(polyline);
  std::vector<Point> out;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0)
      out.push_back({(points[i - 1].x + points[i].x) / 2, (points[i - 1].y + points[i].y) / 2});
    out.push_back(points[i]);
  }
  return out;
}

// A process line's points and midpoints, a <line> or a <polyline>.
std::vector<Point> ProcessPointsOf(const Element& e) {
  if (e.tag == "polyline") return DrawnPointsOf(e);
  const Point a{std::stod(e["x1"]), std::stod(e["y1"])}, b{std::stod(e["x2"]), std::stod(e["y2"])};
  std::vector<Point> out;
  for (int i = 0; i <= 20; ++i)
    out.push_back({a.x + (b.x - a.x) * i / 20, a.y + (b.y - a.y) * i / 20});
  return out;
}

// The plot rectangle and its data ranges as the document itself states them.
// In the Mollier form the humidity runs across and the temperature up.
struct Mapping {
  double left, top, width, height;
  double t_lo, t_hi, x_lo, x_hi;
  bool mollier = false;
  double Across(Point p) const { return (p.x - left) / width; }
  double Up(Point p) const { return (top + height - p.y) / height; }
  double T(Point p) const { return t_lo + (mollier ? Up(p) : Across(p)) * (t_hi - t_lo); }
  double X(Point p) const { return x_lo + (mollier ? Across(p) : Up(p)) * (x_hi - x_lo); }
  // The distance in pixels, along the humidity axis, of the humidity `x` from `p`.
  double HumidityPixels(Point p, double x) const {
    return std::fabs(x - X(p)) / (x_hi - x_lo) * (mollier ? width : height);
  }
  double GramsPerPixel() const { return (x_hi - x_lo) / (mollier ? width : height); }
  bool Inside(Point p) const {
    return p.x >= left && p.x <= left + width && p.y >= top && p.y <= top + height;
  }
};

// A point by its relative humidity, as T,RH gives it.
PointSpec Rh(double t, double rh) { return {t, rh, Input::kRh, "", ""}; }

struct SvgCase {
  const char* name;
  const char* gas;
  const char* vapour;
  std::vector<PointSpec> points;
  bool below_zero = true;  // the chart reaches below 0 °C
  bool mollier = false;
  bool full_range = false;
  ChartStyle style = ChartStyle::kDefault;
  // A step drawn as a process command draws it: from an inlet at t_in °C and
  // x_in g/kg to `to` °C.
  const char* step = "";
  double t_in = 0, x_in = 0, to = 0;
};

humidgas::StepResult StepOf(const SvgCase& c) {
  const humidgas::Stream in = humidgas::Stream::At(humidgas::Gas(c.gas, c.vapour),
                                                   {c.t_in, 1.01325, humidgas::Input::kX, c.x_in});
  const std::string step = c.step;
  if (step == "cool") return humidgas::Cool(in, c.to);
  if (step == "saturate") return humidgas::SaturateToTemperature(in, c.to);
  if (step == "coil") return humidgas::CoolToState(in, c.to, 90);
  return humidgas::Heat(in, c.to);
}

class SvgOf : public testing::TestWithParam<SvgCase> {
 protected:
  void SetUp() override {
    ChartRequest r;
    r.gas = FindSubstance(GetParam().gas, Role::kCarrier);
    r.vapour = FindSubstance(GetParam().vapour, Role::kVapour);
    r.points = GetParam().points;
    r.process = r.points.size() > 1;
    r.mollier = GetParam().mollier;
    r.full_range = GetParam().full_range;
    if (*GetParam().step) {
      // The step's states alone, at its outlet's pressure.
      const Process process = ProcessOf(StepOf(GetParam()));
      r.points.clear();
      r.full_range = false;
      r.p = process.outlet.p;
      r.p_of_process = true;
      AddProcess(process, r);
    }
    r.style = GetParam().style;
    points_ = r.points.size();
    lines_ = r.process ? (r.links.empty() ? points_ - 1 : r.links.size()) : 0;
    svg_ = RenderSvg(BuildChart(r));
    elements_ = Elements(svg_);
    model_ = std::make_unique<humidgas::Gas>(*r.gas, *r.vapour);
    gas_ = &model_->legacy();
    for (const Element& e : elements_)
      if (e["class"] == "plot-area") {
        const std::vector<double> t = Numbers(e["data-t-range"]), x = Numbers(e["data-x-range"]);
        ASSERT_EQ(t.size(), 2u);
        ASSERT_EQ(x.size(), 2u);
        map_ = {std::stod(e["x"]),
                std::stod(e["y"]),
                std::stod(e["width"]),
                std::stod(e["height"]),
                t[0],
                t[1],
                x[0],
                x[1],
                e["data-form"] == "mollier"};
        found_frame_ = true;
      }
    ASSERT_TRUE(found_frame_);
  }
  std::vector<const Element*> OfClass(const std::string& cls) const {
    std::vector<const Element*> out;
    for (const Element& e : elements_)
      if (e["class"] == cls) out.push_back(&e);
    return out;
  }

  static constexpr double kP = 1.01325;
  std::string svg_;
  std::vector<Element> elements_;
  std::unique_ptr<humidgas::Gas> model_;
  CGas* gas_ = nullptr;
  Mapping map_{};
  bool found_frame_ = false;
  std::size_t points_ = 0, lines_ = 0;
};

TEST_P(SvgOf, SaturationPointsMapBackToTheLibraryWithinAPixel) {
  std::size_t checked = 0;
  for (const Element* e : OfClass("saturation"))
    for (const Point& pt : DrawnPointsOf(*e)) {
      const double t = map_.T(pt);
      EXPECT_LE(map_.HumidityPixels(pt, gas_->ClUmAss(t, 100, kP)), 1.0) << "at " << t << " °C";
      ++checked;
    }
  EXPECT_GE(checked, 20u);
}

// Each point and segment midpoint, read back in data, has the line's
// enthalpy to within what one pixel of humidity changes it by.
TEST_P(SvgOf, EnthalpyLinePointsMapBackToTheLibraryWithinAPixel) {
  std::size_t checked = 0;
  for (const Element* e : OfClass("enthalpy")) {
    const double h = std::stod((*e)["data-h"]);
    for (const Point& pt : DrawnPointsOf(*e)) {
      const double t = map_.T(pt), x = map_.X(pt);
      const double at = gas_->ClEntalpia1(t, x / 1000, kP);
      const double pixel =
          std::fabs(gas_->ClEntalpia1(t, (x + map_.GramsPerPixel()) / 1000, kP) - at);
      EXPECT_LE(std::fabs(at - h), pixel) << h << " J/kg at " << t << " °C, " << x << " g/kg";
      ++checked;
    }
  }
  EXPECT_GE(checked, 20u);
}

// Each point and segment midpoint of a specific-volume line, read back in
// data, has the line's volume to within what one pixel of humidity changes it by.
TEST_P(SvgOf, SpecificVolumeLinePointsMapBackToTheLibraryWithinAPixel) {
  const auto volume = [&](double t, double x) {
    return model_->At(t, humidgas::Input::kX, x, kP)[humidgas::Quantity::kSpecificVolume].value;
  };
  std::size_t checked = 0, lines = 0;
  for (const Element* e : OfClass("specific-volume")) {
    const double v = std::stod((*e)["data-v"]);
    ++lines;
    for (const Point& pt : DrawnPointsOf(*e)) {
      const double t = map_.T(pt), x = map_.X(pt);
      const double at = volume(t, x);
      // A pixel up may lie above saturation, where the library answers the
      // saturated state: measured a pixel down too.
      const double pixel =
          std::max(std::fabs(volume(t, x + map_.GramsPerPixel()) - at),
                   std::fabs(volume(t, std::max(0.0, x - map_.GramsPerPixel())) - at));
      EXPECT_LE(std::fabs(at - v), pixel) << v << " m³/kg at " << t << " °C, " << x << " g/kg";
      ++checked;
    }
  }
  EXPECT_GE(lines, 3u);
  EXPECT_GE(checked, 20u);
}

// Every label's box as the document gives it: the curve and band labels'
// data-box, the points' label rectangles.
std::vector<Box> LabelBoxes(const std::vector<Element>& elements, bool scales = false) {
  std::vector<Box> out;
  for (const Element& e : elements) {
    if (e.tag == "text" && !e["data-box"].empty() && (scales || e["class"] != "scale-label")) {
      const std::vector<double> v = Numbers(e["data-box"]);
      if (v.size() == 5) out.push_back({v[0], v[1], v[2], v[3], v[4]});
    }
    if (e.tag == "rect" && e["fill-opacity"] != "") {
      const double w = std::stod(e["width"]), h = std::stod(e["height"]);
      out.push_back({std::stod(e["x"]) + w / 2, std::stod(e["y"]) + h / 2, w / 2, h / 2, 0});
    }
  }
  return out;
}

TEST_P(SvgOf, NoTwoLabelsOverlap) {
  const std::vector<Box> boxes = LabelBoxes(elements_, true);
  EXPECT_GE(boxes.size(), 15u);
  for (std::size_t i = 0; i < boxes.size(); ++i)
    for (std::size_t j = i + 1; j < boxes.size(); ++j)
      EXPECT_FALSE(Overlap(Grown(boxes[i], kLabelGap - 0.1), boxes[j]) ||
                   Overlap(boxes[i], Grown(boxes[j], kLabelGap - 0.1)))
          << "boxes " << i << " and " << j << " at " << boxes[i].cx << ", " << boxes[i].cy
          << " and " << boxes[j].cx << ", " << boxes[j].cy;
}

// No label is clipped: its whole box lies inside the plot, clear of the
// frame by more than the halo drawn around its text.
TEST_P(SvgOf, NoLabelIsClippedAtThePlotsEdges) {
  constexpr double kClear = 3;
  std::size_t checked = 0;
  for (const Box& b : LabelBoxes(elements_)) {
    for (const SvgPoint& c : Corners(b)) {
      EXPECT_GE(c.x, map_.left + kClear) << b.cx << ", " << b.cy;
      EXPECT_LE(c.x, map_.left + map_.width - kClear) << b.cx << ", " << b.cy;
      EXPECT_GE(c.y, map_.top + kClear) << b.cx << ", " << b.cy;
      EXPECT_LE(c.y, map_.top + map_.height - kClear) << b.cx << ", " << b.cy;
    }
    ++checked;
  }
  EXPECT_GE(checked, 15u);
}

TEST_P(SvgOf, LabelsEveryStatePoint) {
  EXPECT_EQ(OfClass("point-label").size(), OfClass("state-point").size());
  // A leader joins a point to its own label, across no other label.
  const std::vector<Box> boxes = LabelBoxes(elements_);
  for (const Element* e : OfClass("leader")) {
    const SvgPoint a{std::stod((*e)["x1"]), std::stod((*e)["y1"])};
    const SvgPoint b{std::stod((*e)["x2"]), std::stod((*e)["y2"])};
    std::size_t touched = 0;
    for (const Box& box : boxes)
      if (SegmentCrosses(Grown(box, 0.5), a, b)) ++touched;
    EXPECT_EQ(touched, 1u) << a.x << ", " << a.y;
  }
}

// A process line never runs through the fog above the saturation curve: it
// condenses along it.
TEST_P(SvgOf, ProcessLinesStayAtOrBelowSaturation) {
  for (const Element* e : OfClass("process"))
    for (const Point& p : ProcessPointsOf(*e)) {
      const double x_sat = gas_->ClUmAss(map_.T(p), 100, kP);
      if (x_sat < 0) continue;  // above the boiling point: no fog to run through
      EXPECT_LE(map_.X(p), x_sat + 1.5 * map_.GramsPerPixel()) << p.x << ", " << p.y;
    }
}

// A flammable vapour: its flammable range shaded and labelled with both
// limits; in an inert carrier, the label and the legend say it is not
// flammable until air enters.
TEST_P(SvgOf, ShadesAFlammableVapoursBand) {
  const bool flammable = std::string(GetParam().vapour) != "water";
  EXPECT_EQ(OfClass("lel-band").size(), flammable ? 1u : 0u);
  EXPECT_EQ(OfClass("band-label").size(), flammable ? 1u : 0u);
  if (flammable) {
    const std::string& label = OfClass("band-label").front()->text;
    EXPECT_NE(label.find("LEL"), std::string::npos) << label;
    EXPECT_NE(label.find("UEL"), std::string::npos) << label;
    const bool inert = std::string(GetParam().gas) == "nitrogen";
    EXPECT_EQ(label.find("flammable if air enters") != std::string::npos, inert) << label;
    EXPECT_EQ(svg_.find("; in nitrogen, not until air enters") != std::string::npos, inert);
  }
}

TEST_P(SvgOf, NothingDrawnLiesOutsideThePlot) {
  std::size_t checked = 0;
  for (const Element& e : elements_) {
    std::vector<Point> points;
    if (e.tag == "polyline" || e.tag == "polygon") points = PointsOf(e);
    if (e.tag == "circle" && e["class"] == "state-point")
      points = {{std::stod(e["cx"]), std::stod(e["cy"])}};
    if (e.tag == "line" && e["class"] == "process")
      points = {{std::stod(e["x1"]), std::stod(e["y1"])}, {std::stod(e["x2"]), std::stod(e["y2"])}};
    if (e.tag == "text" && e["class"] == "curve-label") {
      const std::vector<double> v = Numbers(e["transform"].substr(e["transform"].find('(')));
      points = {{v[0], v[1]}};
    }

    if (e.tag == "rect" && e["fill-opacity"] != "")  // a point's label
      points = {
          {std::stod(e["x"]), std::stod(e["y"])},
          {std::stod(e["x"]) + std::stod(e["width"]), std::stod(e["y"]) + std::stod(e["height"])}};
    for (const Point& p : points) {
      EXPECT_TRUE(map_.Inside(p)) << e.tag << " " << e["class"] << " at " << p.x << ", " << p.y;
      ++checked;
    }
  }
  EXPECT_GE(checked, 100u);
}

TEST_P(SvgOf, LabelsEveryRelativeHumidityAndNamesTheChart) {
  std::vector<std::string> texts;
  for (const Element* e : OfClass("curve-label")) texts.push_back(e->text);
  for (int rh = 10; rh <= 100; rh += 10) {
    const std::string label = std::to_string(rh) + " %";
    EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end()) << label;
  }
  // The enthalpy lines carry their numbers, or the handbook's scale does.
  const bool handbook = GetParam().style == ChartStyle::kHandbook;
  if (handbook)
    EXPECT_GE(OfClass("scale-label").size(), 10u);
  else
    EXPECT_NE(
        std::find_if(texts.begin(), texts.end(),
                     [](const std::string& t) { return t.find(" kJ/kg") != std::string::npos; }),
        texts.end());
  EXPECT_NE(std::find_if(texts.begin(), texts.end(),
                         [](const std::string& t) { return t.rfind("wb ", 0) == 0; }),
            texts.end());
  const std::string title =
      std::string(GetParam().vapour) + " in " + GetParam().gas + " at 1.01325 bar";
  EXPECT_NE(svg_.find(std::string("<title>") +
                      (GetParam().mollier ? "Mollier h-x chart: " : "Psychrometric chart: ") +
                      title + "</title>"),
            std::string::npos);
  // The handbook's page is A3 in points.
  EXPECT_NE(svg_.find(handbook ? "viewBox=\"0 0 1191 842\"" : "viewBox=\"0 0 1000 760\""),
            std::string::npos);
  EXPECT_EQ(OfClass("state-point").size(), points_);
  EXPECT_EQ(OfClass("process").size(), lines_);
}

// A coil that leaves its outlet short of saturation: its line continued,
// dashed, from the outlet to the apparatus dew point, marked and named.
TEST_P(SvgOf, MarksACoilsApparatusDewPoint) {
  const bool coil = std::string(GetParam().step) == "coil";
  EXPECT_EQ(OfClass("coil-line").size(), coil ? 1u : 0u);
  EXPECT_EQ(OfClass("apparatus-dew-point").size(), coil ? 1u : 0u);
  if (!coil) return;
  const Element& adp = *OfClass("apparatus-dew-point").front();
  const Element& line = *OfClass("coil-line").front();
  EXPECT_EQ(line["x2"], adp["cx"]);
  EXPECT_EQ(line["y2"], adp["cy"]);
  EXPECT_EQ(OfClass("adp-label").front()->text, "ADP");
  EXPECT_NE(svg_.find("continued to its apparatus dew point (ADP)"), std::string::npos);
}

// Numbers read with a true minus sign, and never as "-0".
TEST_P(SvgOf, TextWritesMinusSignsNotHyphens) {
  std::size_t minus = 0;
  for (const Element& e : elements_) {
    if (e.tag != "text") continue;
    for (std::size_t i = 0; i + 1 < e.text.size(); ++i)
      EXPECT_FALSE(e.text[i] == '-' && std::isdigit(static_cast<unsigned char>(e.text[i + 1])))
          << e.text;
    if (e.text.find("\u2212") != std::string::npos) ++minus;
  }
  if (GetParam().below_zero) {
    EXPECT_GT(minus, 0u);
  }
}

const SvgCase kSvgs[] = {
    {"HumidAir", "air", "water", {}, false},
    {"HumidAirFullRange", "air", "water", {}, true, false, true},
    {"HumidAirWithAProcess", "air", "water", {Rh(30, 40), Rh(18, 90), Rh(12, 50)}, false},
    {"AcetoneInNitrogen", "nitrogen", "acetone", {}},
    {"AcetoneInNitrogenWithAPoint", "nitrogen", "acetone", {Rh(10, 30)}},
    {"TolueneInNitrogen", "nitrogen", "toluene", {}},
    {"MollierHumidAir", "air", "water", {Rh(20, 60), Rh(45, 20)}, false, true},
    {"MollierAcetoneInNitrogen", "nitrogen", "acetone", {}, true, true},
    {"TolueneCondenser", "nitrogen", "toluene", {}, true, false, false, ChartStyle::kDefault,
     "cool", 40, 200, -10},
    {"HumidAirSaturator", "air", "water", {}, true, false, false, ChartStyle::kDefault,
     "saturate", 120, 8.7, 45},
    {"MollierHumidAirCooler", "air", "water", {}, false, true, false, ChartStyle::kDefault,
     "cool", 35, 20, 10},
    // The calculator manual's coil: 26 °C, 50 % (10.5 g/kg) to 13 °C, 90 %.
    {"HumidAirCoil", "air", "water", {}, false, false, false, ChartStyle::kDefault, "coil", 26,
     10.5, 13},
    {"HandbookHumidAir", "air", "water", {Rh(30, 40)}, false, false, false,
     ChartStyle::kHandbook},
    {"HandbookTolueneInNitrogen", "nitrogen", "toluene", {}, true, false, false,
     ChartStyle::kHandbook},
};

INSTANTIATE_TEST_SUITE_P(Charts, SvgOf, testing::ValuesIn(kSvgs),
                         [](const testing::TestParamInfo<SvgCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace humidgas::chart
