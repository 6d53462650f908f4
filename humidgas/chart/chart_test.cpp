#include "humidgas/chart/chart.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "humidgas/humidgas.h"
#include "humidgas/testing/referee.h"

namespace humidgas::chart {
namespace {

// FindSubstance's result is dereferenced unchecked, so the name must be one it knows as a carrier.
// Inside this namespace the function hides the type of the same name, which is why the tests spell
// the type out as humidgas::Gas.
const Substance& Gas(const char* name) { return *FindSubstance(name, Role::kCarrier); }
const Substance& Vapour(const char* name) { return *FindSubstance(name, Role::kVapour); }

// Only the pair is set. The ranges stay unset, which leaves BuildChart to choose them, and the
// request keeps pointers to the two substances rather than copies.
ChartRequest Request(const char* gas, const char* vapour) {
  ChartRequest r;
  r.gas = &Gas(gas);
  r.vapour = &Vapour(vapour);
  return r;
}

// The pointers lead into chart.curves, so the chart must outlive them and its curves must not
// change meanwhile; do not pass a temporary and keep the result. The chart's own order is kept,
// which the check of the ten relative humidities relies on.
std::vector<const Curve*> CurvesOf(const Chart& chart, CurveKind kind) {
  std::vector<const Curve*> out;
  for (const Curve& c : chart.curves)
    if (c.kind == kind) out.push_back(&c);
  return out;
}

// ---- axes ----

TEST(NiceStep, DividesTheSpanIntoFewRoundSteps) {
  // The step is the smallest of 1, 2 or 5 times a power of ten that is not below span / most. For
  // 60 in at most 14 steps, 60 / 14 = 4.3 gives 5; for 285000 in 16, 17812 gives 20000; for 5 in
  // 10, 0.5 is already round and stays.
  const struct {
    double span;
    int most;
    double step;
  } cases[] = {
      {60, 14, 5},  {90, 10, 10},       {700, 10, 100}, {86.78, 10, 10},    {285000, 16, 20000},
      {1, 10, 0.1}, {0.013, 10, 0.002}, {5, 10, 0.5},   {1e300, 10, 1e299},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(NiceStep(c.span, c.most), c.step) << c.span;
  // A span that is zero, negative or not finite gives a step of 1, so a caller gets a usable
  // positive step even then.
  for (double bad : {0.0, -1.0, double(NAN), double(INFINITY)})
    EXPECT_EQ(NiceStep(bad, 10), 1) << bad;
}

// Ticks begin at the first multiple at or above the low end, so -7 to 8 in fives starts at -5, and
// both ends count when they are multiples themselves. Near 1e17 neighbouring doubles lie 16 apart,
// so adding 1 to a tick would not move it; the number of ticks has to be bounded separately.
TEST(Ticks, AreTheMultiplesOfTheStepWithinTheRangeAndAlwaysFew) {
  EXPECT_EQ(Ticks({-10, 50}, 10), (std::vector<double>{-10, 0, 10, 20, 30, 40, 50}));
  EXPECT_EQ(Ticks({-7, 8}, 5), (std::vector<double>{-5, 0, 5}));
  EXPECT_EQ(Ticks({0, 0.3}, 0.1).size(), 4u);  // 0.3 is reached despite rounding
  // A step far below the spacing of doubles at the range cannot loop forever.
  EXPECT_LE(Ticks({1e17, 2e17}, 1).size(), 1000u);
  // A step of zero or NaN gives no ticks at all, instead of a division by zero or a loop without
  // end.
  EXPECT_TRUE(Ticks({0, 1}, 0).empty());
  EXPECT_TRUE(Ticks({0, 1}, double(NAN)).empty());
}

// ---- clipping ----

TEST(ClipPolyline, KeepsThePartsInsideAndInterpolatesTheCrossings) {
  // Points are {t, x}. In "out and back" the line passes x = 10 halfway through both segments, at
  // t = 3 and t = 5, so it splits into two pieces. "crosses a corner" meets the rectangle only in
  // the point 0, 0, and a piece of a single point is dropped. A NaN spoils both segments it
  // belongs to, which leaves nothing of that line.
  const Range t{0, 10}, x{0, 10};
  const struct {
    const char* what;
    Polyline line;
    std::vector<Polyline> pieces;
  } cases[] = {
      {"inside", {{1, 1}, {2, 2}, {3, 1}}, {{{1, 1}, {2, 2}, {3, 1}}}},
      {"leaves at the top", {{5, 5}, {7, 15}}, {{{5, 5}, {6, 10}}}},
      {"enters from the left", {{-10, 5}, {10, 5}}, {{{0, 5}, {10, 5}}}},
      {"out and back", {{2, 8}, {4, 12}, {6, 8}}, {{{2, 8}, {3, 10}}, {{5, 10}, {6, 8}}}},
      {"crosses a corner", {{-5, 5}, {5, -5}}, {}},
      {"outside", {{20, 20}, {30, 30}}, {}},
      {"across both edges", {{-10, -10}, {20, 20}}, {{{0, 0}, {10, 10}}}},
      {"one point", {{5, 5}}, {}},
      {"not a number", {{1, 1}, {double(NAN), 2}, {3, 3}}, {}},
  };
  for (const auto& c : cases) {
    const std::vector<Polyline> pieces = ClipPolyline(c.line, t, x);
    // The sizes are asserted rather than expected because the loops below index both lists
    // together.
    ASSERT_EQ(pieces.size(), c.pieces.size()) << c.what;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      ASSERT_EQ(pieces[i].size(), c.pieces[i].size()) << c.what;
      for (std::size_t j = 0; j < pieces[i].size(); ++j) {
        EXPECT_NEAR(pieces[i][j].t, c.pieces[i][j].t, 1e-12) << c.what;
        EXPECT_NEAR(pieces[i][j].x, c.pieces[i][j].x, 1e-12) << c.what;
      }
    }
  }
}

// ---- the default ranges ----

TEST(DefaultRanges, AreTheHandbooksFieldForAirAndReadableForAcetone) {
  // With no range asked for, air and water at the default pressure get the fixed field of 0 to 50
  // °C and 0 to 30 g/kg. The cases that follow leave it one at a time: by request, by pressure, by
  // a point, and by another pair.
  const Chart field = BuildChart(Request("air", "water"));
  EXPECT_EQ(field.t.lo, 0);
  EXPECT_EQ(field.t.hi, 50);
  EXPECT_EQ(field.x.lo, 0);
  EXPECT_EQ(field.x.hi, 30);
  ChartRequest full_request = Request("air", "water");
  full_request.full_range = true;
  const Chart air = BuildChart(full_request);
  EXPECT_EQ(air.t.lo, -10);
  EXPECT_EQ(air.t.hi, 50);
  EXPECT_EQ(air.x.lo, 0);
  EXPECT_EQ(air.x.hi, 90);  // saturation at 50 °C: 86.78 g/kg
  // Outside 0.9 to 1.1 bar, or with a point beyond the field, the full extent.
  ChartRequest low = Request("air", "water");
  low.p = 0.8;
  EXPECT_EQ(BuildChart(low).t.lo, -10);
  // The point lies below the field's low end of 0 °C, so the chart falls back to the full extent,
  // which begins at -10 °C.
  ChartRequest cold = Request("air", "water");
  cold.points.push_back({-5, 50, Input::kRh, "-5,50", ""});
  EXPECT_EQ(BuildChart(cold).t.lo, -10);
  const Chart acetone = BuildChart(Request("nitrogen", "acetone"));
  EXPECT_EQ(acetone.t.lo, -40);
  EXPECT_EQ(acetone.t.hi, 20);
  EXPECT_EQ(acetone.x.hi, 700);  // saturation at 20 °C: 685.9 g/kg
}

class DefaultTemperatureRangeOf : public testing::TestWithParam<Substance> {};

// The range ends at 50 °C or at the warmest multiple of 5 °C where the
// saturation pressure is at most a quarter of the total pressure.
TEST_P(DefaultTemperatureRangeOf, EndsWhereTheSaturationPressureStaysAQuarterOfTheTotal) {
  const Substance& vapour = GetParam();
  const Substance& gas = Gas(vapour.carriers_own_vapour ? "air" : "nitrogen");
  for (double p : {0.2, 1.01325, 10.0}) {
    const humidgas::Gas model(gas, vapour);
    CGas* component = &model.legacy();
    const Range r = DefaultTemperatureRange(*component, p);
    // The width is fixed at 60 K whatever the vapour; only the warm end moves, and the cold end
    // follows it.
    EXPECT_EQ(r.span(), 60) << vapour.name;
    // fmod keeps the sign of its first argument, so an end of -10 gives -0, which still equals 0.
    EXPECT_EQ(std::fmod(r.hi, 5), 0) << vapour.name;
    EXPECT_LE(r.hi, 50) << vapour.name;
    // ClPresSat answers in kPa while p is in bar. A quarter of 1.01325 bar is 25 * 1.01325 = 25.3
    // kPa.
    EXPECT_LE(component->ClPresSat(r.hi), 25 * p) << vapour.name << " at " << p << " bar";
    // Five degrees warmer must break the rule, otherwise the range stopped too early. At 50 °C the
    // cap has decided instead, so there is nothing to check.
    if (r.hi < 50) {
      EXPECT_GT(component->ClPresSat(r.hi + 5), 25 * p) << vapour.name;
    }
  }
}

// Taken from the substance table, so a vapour added there is tested without a change here.
std::vector<Substance> Vapours() {
  std::vector<Substance> out;
  for (const Substance& s : Substances())
    if (s.can_be_carried()) out.push_back(s);
  return out;
}

INSTANTIATE_TEST_SUITE_P(EveryVapour, DefaultTemperatureRangeOf, testing::ValuesIn(Vapours()),
                         [](const testing::TestParamInfo<Substance>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so hyphens are removed. Two vapours whose names differ only in
                           // hyphens would then clash.
                           std::string name = info.param.name;
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

// ---- the curves: every point from the library ----

struct ChartCase {
  const char* name;
  const char* gas;
  const char* vapour;
  std::optional<Range> t;  // none: the default
  std::optional<Range> x;
};

class ChartOf : public testing::TestWithParam<ChartCase> {
 protected:
  void SetUp() override {
    ChartRequest r = Request(GetParam().gas, GetParam().vapour);
    r.t = GetParam().t;
    r.x = GetParam().x;
    chart_ = BuildChart(r);
    model_ = std::make_unique<humidgas::Gas>(*r.gas, *r.vapour);
    gas_ = &model_->legacy();
  }
  Chart chart_;
  std::unique_ptr<humidgas::Gas> model_;
  CGas* gas_ = nullptr;
};

TEST_P(ChartOf, HasEveryRelativeHumidityAndLinesOfEachKind) {
  const std::vector<const Curve*> rh = CurvesOf(chart_, CurveKind::kRelativeHumidity);
  // Asserted because the next line indexes ten entries. They must come in rising order, 10 % first
  // and 100 %, the saturation curve, last.
  ASSERT_EQ(rh.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(rh[i]->value, 10 * (i + 1));
  EXPECT_GE(CurvesOf(chart_, CurveKind::kEnthalpy).size(), 5u);
  EXPECT_GE(CurvesOf(chart_, CurveKind::kWetBulb).size(), 5u);
  EXPECT_FALSE(chart_.grid.empty());
}

TEST_P(ChartOf, EveryPointLiesInsideTheRanges) {
  for (const Curve& c : chart_.curves)
    for (const Polyline& piece : c.pieces) {
      // A single point cannot be drawn as a line, so clipping must leave no such piece behind.
      ASSERT_GE(piece.size(), 2u);
      for (const DataPoint& d : piece) {
        // The ends of a range have to count as inside, since a curve cut by clipping ends exactly
        // on an edge.
        EXPECT_TRUE(chart_.t.contains(d.t) && chart_.x.contains(d.x))
            << static_cast<int>(c.kind) << " " << c.value << ": " << d.t << ", " << d.x;
      }
    }
  for (const Polyline& line : chart_.grid)
    for (const DataPoint& d : line) EXPECT_TRUE(chart_.t.contains(d.t) && chart_.x.contains(d.x));
}

// A point cut at an edge is interpolated between two of the library's
// points; the others are the library's own. Both lie within `tolerance` g/kg.
TEST_P(ChartOf, RelativeHumidityCurvesAreTheLibrarysAbsoluteHumidity) {
  // The tolerance is a thousandth of the axis, 0.03 g/kg on one from 0 to 30, because a point cut
  // at an edge lies on the straight chord between two library points and not quite on the curve.
  const double p = chart_.p, tolerance = 1e-3 * chart_.x.span();
  for (const Curve* c : CurvesOf(chart_, CurveKind::kRelativeHumidity))
    for (const Polyline& piece : c->pieces)
      for (const DataPoint& d : piece)
        EXPECT_NEAR(d.x, gas_->ClUmAss(d.t, c->value, p), tolerance) << c->value << " % at " << d.t;
}

// Humidities on the chart are in g/kg and ClEntalpia1 takes kg/kg, hence the division by 1000 here
// and in the later tests.
TEST_P(ChartOf, EnthalpyLinesHoldTheirEnthalpy) {
  const double p = chart_.p;
  for (const Curve* c : CurvesOf(chart_, CurveKind::kEnthalpy))
    for (const Polyline& piece : c->pieces)
      for (const DataPoint& d : piece) {
        // Within 50 J/kg, the tolerance of ClTEntUm at the saturated end, and
        // never above saturation.
        EXPECT_NEAR(gas_->ClEntalpia1(d.t, d.x / 1000, p), c->value, 50)
            << c->value << " at " << d.t << ", " << d.x;
        EXPECT_LE(d.x, gas_->ClUmAss(d.t, 100, p) + 1e-3 * chart_.x.span());
      }
}

TEST_P(ChartOf, WetBulbLinesFollowThePsychrometerEquation) {
  const double p = chart_.p, tolerance = 1e-3 * chart_.x.span();
  for (const Curve* c : CurvesOf(chart_, CurveKind::kWetBulb))
    for (const Polyline& piece : c->pieces)
      for (const DataPoint& d : piece) {
        // A gas is never colder than its own wet bulb. The two meet at saturation, so equality is
        // allowed.
        EXPECT_GE(d.t, c->value);
        EXPECT_NEAR(d.x, gas_->ClUmSpec(c->value, d.t, p), tolerance) << c->value << " at " << d.t;
      }
}

const ChartCase kCharts[] = {
    {"HumidAir", "air", "water", {}, {}},
    {"HumidAirUpTo30GramsPerKg", "air", "water", {}, Range{0, 30}},
    {"AcetoneInNitrogen", "nitrogen", "acetone", {}, {}},
    {"WaterInNitrogenWarm", "nitrogen", "water", Range{20, 40}, {}},
    {"EthanolInArgonPastBoiling", "argon", "ethanol", Range{0, 100}, Range{0, 5000}},
    {"SteamInAir", "air", "steam", {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Charts, ChartOf, testing::ValuesIn(kCharts),
                         [](const testing::TestParamInfo<ChartCase>& info) {
                           return std::string(info.param.name);
                         });

// ClUm answers an enthalpy of exactly 0 with 0 % whatever the temperature;
// the 0 J/kg line must still run from saturation down to the dry gas at 0 °C.
TEST(EnthalpyLines, ZeroIsALineNotTheAxis) {
  ChartRequest request = Request("air", "water");
  // The default field starts at 0 °C, where this line has only its dry end. The full range reaches
  // down to -10 °C and shows the part up to saturation.
  request.full_range = true;
  const Chart air = BuildChart(request);
  const auto zero = std::find_if(air.curves.begin(), air.curves.end(), [](const Curve& c) {
    return c.kind == CurveKind::kEnthalpy && c.value == 0;
  });
  // Must hold before the iterator is dereferenced below.
  ASSERT_NE(zero, air.curves.end());
  const Polyline& line = zero->pieces.front();
  CGas gas;
  // The line runs from its saturated end at the front to its dry end at the back.
  EXPECT_NEAR(line.front().x, gas.ClUmAss(line.front().t, 100, 1.01325), 1e-2);
  EXPECT_GT(line.front().x, 2);  // saturated at about -6 °C
  EXPECT_EQ(line.back().x, 0);
  EXPECT_NEAR(line.back().t, 0, 5e-3);  // ClTEnt's 5 J/kg
}

// Above the boiling point the saturation humidity, where the search for an
// enthalpy line's humidity starts, lies ten orders of magnitude above this
// chart's top: its points must still hold their enthalpy to a millionth of
// the chart's height.
TEST(EnthalpyLines, HoldTheirEnthalpyWhereSaturationLiesFarAboveTheChart) {
  ChartRequest r = Request("air", "water");
  r.t = Range{100, 350};
  r.x = Range{0, 0.01};
  const Chart chart = BuildChart(r);
  CGas gas;
  // One millionth of the axis height, here 1e-8 g/kg. The enthalpy step over that much humidity is
  // the error allowed at each point, so the humidity is checked without having to solve for it.
  const double p = chart.p, dx = 1e-6 * chart.x.span();
  std::size_t checked = 0;
  for (const Curve* c : CurvesOf(chart, CurveKind::kEnthalpy))
    for (const Polyline& piece : c->pieces)
      for (const DataPoint& d : piece) {
        if (!(d.x > 0)) continue;  // the dry end: ClTEnt's, to 5 J/kg
        const double h = gas.ClEntalpia1(d.t, d.x / 1000, p);
        const double per_dx = gas.ClEntalpia1(d.t, (d.x + dx) / 1000, p) - h;
        EXPECT_LE(std::fabs(h - c->value), per_dx) << c->value << " at " << d.t << ", " << d.x;
        ++checked;
      }
  // Guards against passing because no line, or only dry ends, was found.
  EXPECT_GE(checked, 5u);
}

// Past the boiling point no gas holds the vapour at saturation: the curves
// stop there and no sentinel becomes a point.
TEST(Curves, StopWhereTheVapourWouldFillTheGas) {
  ChartRequest r = Request("nitrogen", "acetone");
  r.t = Range{0, 100};
  // The axis is made very tall so that the boiling limit, and not the top of the chart, is what
  // ends the curves.
  r.x = Range{0, 100000};
  const Chart chart = BuildChart(r);
  const humidgas::Gas model(*r.gas, *r.vapour);
  CGas* gas = &model.legacy();
  // The vapour's partial pressure, saturation pressure times relative humidity, must stay below
  // the total of 101.325 kPa. The 50 % curve may therefore run on until the saturation pressure
  // reaches 202.65 kPa, further than the 100 % curve.
  for (const Curve* c : CurvesOf(chart, CurveKind::kRelativeHumidity))
    for (const Polyline& piece : c->pieces)
      for (const DataPoint& d : piece) EXPECT_LT(gas->ClPresSat(d.t) * c->value / 100, 101.325);
}

TEST(Charts, OutsideTheirLimitsAreRefusedSayingWhatIsAccepted) {
  const struct {
    std::optional<Range> t;
    double p;
    std::optional<Range> x;
    const char* message;
  } cases[] = {
      {Range{0, 1e308}, 1.01325, {}, "-t: 0 to 1e+308 °C is outside the chart's limits; give "
                                     "low:high within -150 to 350 °C, from 1 to 300 K wide"},
      {Range{-273.1, -200}, 1.01325, {}, "-t: -273.1 to -200 °C is outside the chart's limits"},
      {Range{0, 400}, 1.01325, {}, "is outside the chart's limits"},
      {Range{-200, -100}, 1.01325, {}, "is outside the chart's limits"},
      {Range{0, 0.5}, 1.01325, {}, "from 1 to 300 K wide"},
      {{}, 1e300, {}, "-p: 1e+300 bar is outside the chart's limits; give a pressure from 0.01 "
                      "to 100 bar"},
      {{}, 0.001, {}, "give a pressure from 0.01 to 100 bar"},
      {{}, 1.01325, Range{0, 1e308}, "--x: 0 to 1e+308 g/kg is outside the chart's limits"},
      {{}, 1.01325, Range{1000, 2000}, "--x: 1000 to 2000 g/kg lies above every state of the "
                                       "gas over 0 to 50 °C"},
  };
  for (const auto& c : cases) {
    ChartRequest r = Request("air", "water");
    r.t = c.t;
    r.x = c.x;
    r.p = c.p;
    try {
      BuildChart(r);
      ADD_FAILURE() << c.message << " accepted";
    } catch (const InputError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(Charts, AtTheirLimitsAreDrawn) {
  ChartRequest r = Request("air", "water");
  // The limits themselves are accepted: 350 - 300 gives 50 to 350 °C, the widest span ending at
  // the highest temperature, drawn at the highest pressure. The coldest 60 K follow at the lowest
  // pressure.
  r.t = Range{kChartTemperatureBounds.hi - kChartWidestTemperatureSpan,
              kChartTemperatureBounds.hi};
  r.p = kChartPressureBand.hi;
  EXPECT_FALSE(BuildChart(r).curves.empty());
  r.t = Range{kChartTemperatureBounds.lo, kChartTemperatureBounds.lo + 60};
  r.p = kChartPressureBand.lo;
  EXPECT_FALSE(BuildChart(r).curves.empty());
  // A fresh request brings the pressure back to its default, so that only the narrow span is on
  // trial.
  r = Request("air", "water");
  r.t = Range{20, 20 + kChartNarrowestTemperatureSpan};
  EXPECT_FALSE(BuildChart(r).curves.empty());
}

TEST(Charts, WithNoStateAnywhereAreRefused) {
  ChartRequest r = Request("nitrogen", "acetone");
  r.t = Range{60, 80};  // acetone boils at 56 °C
  EXPECT_THROW(BuildChart(r), InputError);
  r = Request("hydrogen", "acetone");
  EXPECT_THROW(BuildChart(r), InputError);
}

// ---- state points ----

// A point by its relative humidity, as T,RH gives it.
PointSpec Rh(double t, double rh) { return {t, rh, Input::kRh, "", ""}; }

// Compared exactly, since the chart must carry the library's own numbers and not recompute or
// round them. Points given without a name are lettered in order.
TEST(StatePoints, CarryTheLibrarysDewPointAndWetBulb) {
  ChartRequest r = Request("air", "water");
  r.points = {Rh(30, 40), Rh(18, 90)};
  const Chart chart = BuildChart(r);
  ASSERT_EQ(chart.points.size(), 2u);
  CGas air;
  const double p = 1.01325;
  EXPECT_EQ(chart.points[0].name, "A");
  EXPECT_EQ(chart.points[1].name, "B");
  EXPECT_EQ(chart.points[0].x, air.ClUmAss(30, 40, p));
  EXPECT_EQ(chart.points[0].dew_point.value, air.ClTRug1(30, 40, p));
  EXPECT_EQ(chart.points[0].wet_bulb.value, air.ClTBulboUmido(30, 40, p));
  // A dry point has a dew point of no number.
  r.points = {Rh(20, 0)};
  EXPECT_FALSE(BuildChart(r).points[0].dew_point.ok());
}

// The message of the InputError `f` throws; empty when it throws none.
template <class F>
std::string Refusal(F f) {
  // Only InputError is caught; another exception escapes and fails the test. An empty result also
  // contains no unwanted text, so a check that something is absent means little unless another
  // check shows that a message came.
  try {
    f();
  } catch (const InputError& e) {
    return e.what();
  }
  return "";
}

TEST(StatePoints, OutsideAnAskedRangeAreRefusedWithTheRangeThatHoldsThem) {
  ChartRequest r = Request("air", "water");
  r.t = Range{0, 50};
  r.points = {Rh(60, 50)};
  std::string message = Refusal([&] { BuildChart(r); });
  EXPECT_NE(message.find("give -t 0:65"), std::string::npos) << message;
  r.t = Range{0, 65};
  EXPECT_NO_THROW(BuildChart(r));

  r.t.reset();
  r.points = {Rh(45, 90)};
  r.x = Range{0, 30};
  message = Refusal([&] { BuildChart(r); });
  EXPECT_NE(message.find("give --x 0:"), std::string::npos) << message;
  EXPECT_EQ(message.find("-t"), std::string::npos) << message;  // -t was not given
  r.points.assign(kMaxPoints + 1, Rh(20, 50));
  r.x.reset();
  EXPECT_THROW(BuildChart(r), InputError);
}

TEST(StatePoints, OfAProcessAreNamedAsItsStatesNotAsOptions) {
  ChartRequest r = Request("air", "water");
  // At 400 °C the state lies beyond the 350 °C limit, so widening the chart cannot help. With
  // from_option off, the message must not mention options, since the state did not come from one.
  PointSpec out{400, 5, Input::kX, "out", "out"};
  out.from_option = false;
  r.points = {out};
  const std::string message = Refusal([&] { BuildChart(r); });
  EXPECT_NE(message.find("the process's state \"out\""), std::string::npos) << message;
  EXPECT_EQ(message.find("--point"), std::string::npos) << message;
  EXPECT_EQ(message.find("-t"), std::string::npos) << message;
}

// Without -t or --x the chart widens to hold every point, none on an edge.
TEST(StatePoints, WidenTheDefaultRangesWithAMargin) {
  const struct {
    const char* gas;
    const char* vapour;
    std::vector<PointSpec> points;
  } cases[] = {
      {"air", "water", {Rh(60, 50)}},
      {"air", "water", {{120, 8.7, Input::kX, "", ""}, {45, 38.75, Input::kX, "", ""}}},
      {"air", "water", {Rh(-30, 50), Rh(20, 50)}},
      {"air", "water", {{35, 29.9, Input::kX, "", ""}}},  // near the top of the handbook's field
      {"nitrogen", "acetone", {{40, 5000, Input::kPpmv, "", ""}}},
      {"nitrogen", "toluene", {{40, 200, Input::kX, "", ""}, Rh(-10, 100)}},
  };
  for (const auto& c : cases) {
    ChartRequest r = Request(c.gas, c.vapour);
    r.points = c.points;
    // The margin is 2 % of the axis. At 29.9 g/kg in a field ending at 30 only 0.1 would remain
    // where 0.6 is needed, so even a point inside the default field can force a wider chart.
    const Chart chart = BuildChart(r);
    for (const ChartState& s : chart.points) {
      SCOPED_TRACE(std::string(c.vapour) + " at " + std::to_string(s.t));
      EXPECT_GE(s.t - chart.t.lo, 0.02 * chart.t.span());
      EXPECT_GE(chart.t.hi - s.t, 0.02 * chart.t.span());
      EXPECT_GE(chart.x.hi - s.x, 0.02 * chart.x.span());
    }
  }
}

TEST(StatePoints, WidenTheFittedHumidityAxis) {
  ChartRequest r = Request("air", "water");
  // With the temperature range asked for, only the humidity axis is free to grow. The chart is
  // built first without the point to learn the fitted top.
  r.t = Range{0, 90};  // the fit stops where saturation reaches half the total pressure
  const double fitted = BuildChart(r).x.hi;
  r.points = {Rh(90, 90)};
  const Chart chart = BuildChart(r);
  EXPECT_GT(chart.x.hi, fitted);
  EXPECT_GE(chart.x.hi, chart.points[0].x);
}

// ---- process lines ----

// A step drawn from its result: the chart of its states with the step's path.
Chart ChartOfStep(const humidgas::StepResult& result) {
  const humidgas::Stream& in = result.inlets.front();
  ChartRequest r = Request(in.gas().carrier().name, in.gas().vapour().name);
  r.p = result.outlet.p();
  // The order matters: the inlet becomes point 0 and the outlet point 1, which is what the link
  // {0, 1} refers to. The single path belongs to that single link, by position. Only the first
  // inlet is drawn.
  for (const humidgas::Stream* s : {&in, &result.outlet}) {
    PointSpec p{s->t(), s->x(), Input::kX, "", ""};
    r.points.push_back(p);
  }
  r.process = true;
  r.links = {{0, 1}};
  r.paths = {PathOfStep(humidgas::StepName(result.step))};
  return BuildChart(r);
}

// Humidity is in g/kg and the pressure is fixed at 1.01325 bar.
humidgas::Stream Inlet(const char* gas, const char* vapour, double t, double x) {
  return humidgas::Stream::At(humidgas::Gas(gas, vapour), {t, 1.01325, humidgas::Input::kX, x});
}

// Cooling below the dew point runs at constant humidity to the dew point,
// then down the saturation curve, never through the fog above it.
TEST(ProcessLines, CoolingCondensesAlongTheSaturationCurve) {
  const struct {
    const char* gas;
    const char* vapour;
    double t, x, to;
  } cases[] = {
      {"nitrogen", "toluene", 40, 200, -10},  // a solvent condenser
      {"air", "water", 30, 20, 10},
      {"nitrogen", "acetone", 20, 300, -20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vapour);
    const humidgas::Stream in = Inlet(c.gas, c.vapour, c.t, c.x);
    const Chart chart = ChartOfStep(humidgas::Cool(in, c.to));
    ASSERT_EQ(chart.paths.size(), 1u);
    const Polyline& path = chart.paths[0];
    ASSERT_GE(path.size(), 10u);
    const humidgas::Gas model(c.gas, c.vapour);
    CGas& gas = model.legacy();
    // The path is made of the inlet, the dew point at index 1, points along the saturation curve,
    // and the outlet.
    EXPECT_EQ(path.front().x, path[1].x);  // constant x to the dew point
    EXPECT_NEAR(gas.ClUmAss(path[1].t, 100, chart.p), c.x, 1e-9 * c.x);
    // Points strictly between the dew point and the outlet come straight from ClUmAss, so they
    // match exactly. The last point is left out because it carries the outlet state's own numbers,
    // checked below.
    for (std::size_t i = 2; i + 1 < path.size(); ++i)
      EXPECT_EQ(path[i].x, gas.ClUmAss(path[i].t, 100, chart.p)) << i;
    for (std::size_t i = 1; i < path.size(); ++i) EXPECT_LT(path[i].t, path[i - 1].t);
    EXPECT_EQ(path.back().t, chart.points[1].t);
    EXPECT_EQ(path.back().x, chart.points[1].x);
  }
}

// Over random condensers of every pair: the line starts on the inlet, ends on
// the outlet, only falls in temperature and humidity, and never rises above
// saturation.
TEST(ProcessLines, CoolingNeverRunsThroughTheFogOverRandomPairs) {
  constexpr std::uint64_t kSeed = 24;
  std::mt19937_64 rng(kSeed);
  std::uniform_real_distribution<double> unit(0, 1);
  int drawn = 0;
  for (const humidgas::Gas& model : humidgas::internal::referee::EveryGas()) {
    const Substance& carrier = model.carrier();
    const Substance& vapour = model.vapour();
    CGas& gas = model.legacy();
    const double p = 1.01325;
    const Range range = DefaultTemperatureRange(gas, p);
    for (int i = 0; i < 5; ++i) {
      const double t_in = range.lo + (0.3 + 0.7 * unit(rng)) * range.span();
      const double t_out = range.lo + unit(rng) * (t_in - range.lo);
      const double x_in = (0.2 + 0.75 * unit(rng)) * gas.ClUmAss(t_in, 100, p);
      const std::string trace =
          fmt::format("seed {} case {}: {} in {}, {} °C, {} g/kg to {} °C", kSeed, i, vapour.name,
                      carrier.name, t_in, x_in, t_out);
      SCOPED_TRACE(trace);
      const humidgas::Stream in =
          humidgas::Stream::At(model, {t_in, p, humidgas::Input::kX, x_in});
      const Chart chart = ChartOfStep(humidgas::Cool(in, t_out));
      const Polyline& path = chart.paths.at(0);
      ASSERT_GE(path.size(), 2u);
      EXPECT_EQ(path.front().t, chart.points[0].t);
      EXPECT_EQ(path.front().x, chart.points[0].x);
      EXPECT_EQ(path.back().t, chart.points[1].t);
      EXPECT_EQ(path.back().x, chart.points[1].x);
      for (std::size_t k = 1; k < path.size(); ++k) {
        EXPECT_LE(path[k].t, path[k - 1].t) << k;
        // An outlet above the dew point keeps the inlet's humidity, to rounding.
        EXPECT_LE(path[k].x, path[k - 1].x * (1 + 1e-12)) << k;
        const double x_sat = gas.ClUmAss(path[k].t, 100, p);
        EXPECT_LE(path[k].x, x_sat * (1 + 1e-9) + 1e-9) << k;
      }
      ++drawn;
    }
  }
  EXPECT_GE(drawn, 100);
}

// Over random coils of every pair, each leaving its outlet short of
// saturation: the line starts on the inlet, runs straight through the
// outlet, and ends where it meets saturation, at the step's own apparatus
// dew point.
TEST(ProcessLines, ACoilRunsStraightToItsApparatusDewPointOverRandomPairs) {
  constexpr std::uint64_t kSeed = 30;
  std::mt19937_64 rng(kSeed);
  std::uniform_real_distribution<double> unit(0, 1);
  int drawn = 0;
  for (const humidgas::Gas& model : humidgas::internal::referee::EveryGas()) {
    const Substance& carrier = model.carrier();
    const Substance& vapour = model.vapour();
    CGas& gas = model.legacy();
    const double p = 1.01325;
    const Range range = DefaultTemperatureRange(gas, p);
    for (int i = 0; i < 4; ++i) {
      const double t_in = range.lo + (0.5 + 0.5 * unit(rng)) * range.span();
      const double x_in = (0.5 + 0.45 * unit(rng)) * gas.ClUmAss(t_in, 100, p);
      // Below the inlet's dew point, so that the coil condenses.
      const humidgas::Stream in =
          humidgas::Stream::At(model, {t_in, p, humidgas::Input::kX, x_in});
      const humidgas::Value dew = in.state()[humidgas::Quantity::kDewPoint];
      if (!dew.ok()) continue;
      // The leaving state of a coil of apparatus dew point t_adp below the
      // inlet's dew point and a bypass factor from 0.05 to 0.6; where the
      // line to the inlet runs above saturation (the curve rises more
      // slowly than the line at t_adp), no coil has that apparatus dew point.
      const double t_adp = dew.value - (0.02 + 0.3 * unit(rng)) * (dew.value - range.lo);
      const double x_adp = gas.ClUmAss(t_adp, 100, p);
      const double bypass = 0.05 + 0.55 * unit(rng);
      const double t_out = t_adp + bypass * (t_in - t_adp);
      const double x_out = x_adp + bypass * (x_in - x_adp);
      const humidgas::Value rh = model.At(t_out, humidgas::Input::kX, x_out,
                                           p)[humidgas::Quantity::kRelativeHumidity];
      if (!rh.ok() || rh.value > 99) continue;
      const double rh_out = rh.value;
      const std::string trace =
          fmt::format("seed {} case {}: {} in {}, {} °C, {} g/kg to {} °C, {} %", kSeed, i,
                      vapour.name, carrier.name, t_in, x_in, t_out, rh_out);
      SCOPED_TRACE(trace);
      std::optional<humidgas::StepResult> coil;
      try {
        coil.emplace(humidgas::CoolToState(in, t_out, rh_out));
      } catch (const std::exception&) {
        continue;  // a leaving state the coil cannot reach from this inlet
      }
      const humidgas::StepResult& r = *coil;
      if (!r.apparatus_dew_point_C || !(r.outlet.x() < x_in)) continue;
      const Chart chart = ChartOfStep(r);
      const Polyline& path = chart.paths.at(0);
      // The inlet, the outlet, the apparatus dew point, the last marked.
      ASSERT_EQ(path.size(), 3u);
      EXPECT_EQ(path.front().t, chart.points[0].t);
      EXPECT_EQ(path.front().x, chart.points[0].x);
      EXPECT_EQ(path[1].t, chart.points[1].t);
      EXPECT_EQ(path[1].x, chart.points[1].x);
      ASSERT_EQ(chart.coil_extensions.size(), 1u);
      const DataPoint adp = chart.coil_extensions[0].apparatus_dew_point;
      EXPECT_EQ(path[2].t, adp.t);
      EXPECT_EQ(path[2].x, adp.x);
      EXPECT_EQ(chart.coil_extensions[0].link, 0u);
      // On the line through inlet and outlet, past the outlet.
      const double slope = (path[0].x - path[1].x) / (path[0].t - path[1].t);
      EXPECT_NEAR(adp.x, path[1].x + slope * (adp.t - path[1].t), 1e-9 * (1 + adp.x));
      EXPECT_LT(adp.t, path[1].t);
      // On saturation, where the step puts it.
      EXPECT_NEAR(adp.x, gas.ClUmAss(adp.t, 100, p), 1e-6 * (1 + adp.x));
      EXPECT_NEAR(adp.t, *r.apparatus_dew_point_C, 1e-6);
      ++drawn;
    }
  }
  EXPECT_GE(drawn, 40);
}

// The calculator manual's coil: 26 °C, 50 % to 13 °C, 90 %, at its apparatus dew point
// of about 11 °C, not down the saturation curve.
TEST(ProcessLines, TheReadmesCoilIsStraight) {
  const humidgas::Stream in = humidgas::Stream::At(humidgas::Gas("air", "water"),
                                                   {26, 1.01325, humidgas::Input::kRh, 50});
  const humidgas::StepResult r = humidgas::CoolToState(in, 13, 90);
  const Chart chart = ChartOfStep(r);
  ASSERT_EQ(chart.paths.at(0).size(), 3u);
  ASSERT_EQ(chart.coil_extensions.size(), 1u);
  EXPECT_NEAR(chart.coil_extensions[0].apparatus_dew_point.t, *r.apparatus_dew_point_C, 1e-6);
  EXPECT_GT(*r.apparatus_dew_point_C, 9);
  EXPECT_LT(*r.apparatus_dew_point_C, 13);
}

// The saturator's gas gains the enthalpy of the liquid it takes up, so its
// line runs from the inlet's enthalpy to the step's outlet's, straight in the
// humidity.
TEST(ProcessLines, AdiabaticSaturationRunsFromTheInletsEnthalpyToTheOutlets) {
  const struct {
    const char* gas;
    const char* vapour;
    double t, x, to;
  } cases[] = {
      {"air", "water", 120, 8.7, 45},
      {"nitrogen", "toluene", 60, 10, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vapour);
    const humidgas::StepResult step =
        humidgas::SaturateToTemperature(Inlet(c.gas, c.vapour, c.t, c.x), c.to);
    const Chart chart = ChartOfStep(step);
    const humidgas::Gas model(c.gas, c.vapour);
    CGas& gas = model.legacy();
    const Polyline& path = chart.paths.at(0);
    ASSERT_GE(path.size(), 10u);
    const double h_in = gas.ClEntalpia1(c.t, c.x / 1000, chart.p);
    const double h_out = step.outlet_enthalpy_J_per_kg;
    const double x_out = step.vapour_out_g_per_kg;
    EXPECT_GT(h_out, h_in);
    for (std::size_t i = 1; i + 1 < path.size(); ++i) {
      const double along = h_in + (path[i].x - c.x) * (h_out - h_in) / (x_out - c.x);
      EXPECT_NEAR(gas.ClEntalpia1(path[i].t, path[i].x / 1000, chart.p), along,
                  1e-6 * std::fabs(along));
    }
  }
}

TEST(ProcessLines, HeatingMixingAndUnknownStepsRunStraight) {
  EXPECT_EQ(PathOfStep("heat"), PathKind::kStraight);
  EXPECT_EQ(PathOfStep("mix"), PathKind::kStraight);
  // A step name that PathOfStep does not know falls back to a straight line instead of failing.
  EXPECT_EQ(PathOfStep("some later step"), PathKind::kStraight);
  EXPECT_EQ(PathOfStep("compress"), PathKind::kCooling);
  const Chart heated = ChartOfStep(humidgas::Heat(Inlet("air", "water", 10, 5), 40));
  ASSERT_EQ(heated.paths.at(0).size(), 2u);
  EXPECT_EQ(heated.paths[0][0].x, heated.paths[0][1].x);
  // Cooling that condenses nothing runs straight too.
  const Chart cooled = ChartOfStep(humidgas::Cool(Inlet("air", "water", 40, 5), 20));
  EXPECT_EQ(cooled.paths.at(0).size(), 2u);
}

// ---- the handbook style ----

TEST(HandbookStyle, HasAHandbooksLineDensity) {
  ChartRequest r = Request("air", "water");
  r.style = ChartStyle::kHandbook;
  const Chart chart = BuildChart(r);
  EXPECT_EQ(chart.t_step, 1);
  EXPECT_EQ(chart.t_label_step, 5);
  EXPECT_EQ(chart.tw_step, 1);
  EXPECT_EQ(chart.tw_label_step, 5);
  EXPECT_EQ(chart.v_step, 0.01);
  EXPECT_EQ(chart.h_scale_step, 1000);
  EXPECT_EQ(CurvesOf(chart, CurveKind::kRelativeHumidity).size(), 10u);
  EXPECT_GE(CurvesOf(chart, CurveKind::kWetBulb).size(), 40u);
  // The scale: every 1 kJ/kg where its line meets the saturation curve or the top edge.
  ASSERT_GE(chart.h_scale.size(), 100u);
  const humidgas::Gas model("air", "water");
  CGas& gas = model.legacy();
  for (std::size_t i = 1; i < chart.h_scale.size(); ++i)
    EXPECT_NEAR(chart.h_scale[i].value.at - chart.h_scale[i - 1].value.at, 1000, 1e-6);
  for (const ScaleTick& t : chart.h_scale) {
    if (t.at.x < chart.x.hi) {
      EXPECT_NEAR(gas.ClEntalpia(t.at.t, 100, chart.p), t.value.at, 50);
    }
    EXPECT_NEAR(gas.ClEntalpia1(t.inward.t, t.inward.x / 1000, chart.p), t.value.at, 1e-3);
  }
  ASSERT_GE(chart.saturation_marks.size(), 30u);
  for (const ScaleTick& m : chart.saturation_marks)
    EXPECT_EQ(m.at.x, gas.ClUmAss(m.value.at, 100, chart.p));
  // The default style keeps its density.
  r.style = ChartStyle::kDefault;
  const Chart plain = BuildChart(r);
  EXPECT_EQ(plain.t_step, 5);
  EXPECT_TRUE(plain.h_scale.empty());
  EXPECT_TRUE(plain.saturation_marks.empty());
}

// ---- a flammable vapour ----

// The band's edges are the humidities of the lower and upper explosive
// limits, the flammable range in air, as the library converts the mole
// fraction; the second axis reads in ppmv below a
// top of 10 000 ppmv and in vol % from there, its ticks where the library
// puts those fractions.
TEST(FlammableVapour, HasItsLelBandAndAMoleFractionAxis) {
  const humidgas::Gas model(Gas("nitrogen"), Vapour("acetone"));
  const auto humidity = [&](double ppmv) {
    return model
        .At(20, humidgas::Input::kPpmv, ppmv, 1.01325)[humidgas::Quantity::kAbsoluteHumidity]
        .value;
  };
  const double lel = Vapour("acetone").lower_explosive_limit_vol_percent.value;
  const double uel = Vapour("acetone").upper_explosive_limit_vol_percent.value;
  const Chart wide = BuildChart(Request("nitrogen", "acetone"));
  ASSERT_TRUE(wide.lel_band.has_value());
  EXPECT_NEAR(wide.lel_band->lo, humidity(lel * 1e4), 1e-9);
  EXPECT_NEAR(wide.lel_band->hi, humidity(uel * 1e4), 1e-9);
  EXPECT_GE(wide.lel_polygon.size(), 4u);
  EXPECT_TRUE(wide.fraction_axis);
  EXPECT_TRUE(wide.fraction_in_percent);

  ChartRequest narrow_request = Request("nitrogen", "acetone");
  narrow_request.x = Range{0, 10};  // about 4 800 ppmv at the top
  const Chart narrow = BuildChart(narrow_request);
  EXPECT_TRUE(narrow.fraction_axis);
  EXPECT_FALSE(narrow.fraction_in_percent);
  ASSERT_GE(narrow.fraction_ticks.size(), 3u);
  for (const Tick& tick : narrow.fraction_ticks) EXPECT_NEAR(tick.at, humidity(tick.shown), 1e-9);
  // The band lies above this chart's top: nothing to shade.
  EXPECT_TRUE(narrow.lel_polygon.empty());

  const Chart air = BuildChart(Request("air", "water"));
  EXPECT_FALSE(air.lel_band.has_value());
  EXPECT_FALSE(air.fraction_axis);
}

}  // namespace
}  // namespace humidgas::chart
