/*
 * Tests reading flows, streams and steps, running the steps, and the text and JSON reports of
 * their results. Inlet and Request build requests directly, and Cases hands a set of them to the
 * balance and table tests; AskedOf goes through ReadStep instead, as a user's options would.
 * Expected values come largely from balances, conversions and direct calls to the library, so they
 * hold without stored reports. The refusal tests compare wording, so rephrasing a message means
 * changing it here too.
 */
#include "humidgas/request/step.h"

#include <algorithm>
#include <sstream>
#include <vector>
#include <cmath>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "humidgas/process/targets.h"
#include "humidgas/render/flows.h"
#include "humidgas/render/step_report.h"
#include "humidgas/request/refusal.h"
#include "humidgas/request/state.h"

namespace humidgas::request {
namespace {

using humidgas::FlowUnit;
using humidgas::Step;
using Json = nlohmann::ordered_json;
using render::InputError;
using render::ParseFlow;
using render::ProcessText;
using render::ProcessJson;
using render::StateJson;
using render::TextNumber;
using render::UnitSystem;

TEST(ParseFlow, ReadsEveryUnitIntoTheLibrarys) {
  // Imperial flows are checked against exact conversion factors: 100 lb/h is 100 × 0.45359237 =
  // 45.359237 kg/h, and 10 ft³/min is 10 × 0.3048³ × 60, about 16.99 m³/h.
  const struct {
    const char* text;
    FlowUnit unit;
    double value;
  } cases[] = {
      {"1000kg/h", FlowUnit::kDryMassKgPerH, 1000},
      {"1000 KG/H", FlowUnit::kDryMassKgPerH, 1000},
      {"100lb/h", FlowUnit::kDryMassKgPerH, 45.359237},
      {"500Nm3/h", FlowUnit::kNormalDryNm3PerH, 500},
      {"500nm³/h", FlowUnit::kNormalDryNm3PerH, 500},
      {"800m3/h", FlowUnit::kActualM3PerH, 800},
      {"10ft3/min", FlowUnit::kActualM3PerH, 10 * 0.3048 * 0.3048 * 0.3048 * 60},
      {"1.5e3kg/h", FlowUnit::kDryMassKgPerH, 1500},
      {"-5kg/h", FlowUnit::kDryMassKgPerH, -5},  // the library refuses it, in its words
  };
  for (const auto& c : cases) {
    const humidgas::Flow f = ParseFlow(c.text, "--flow");
    EXPECT_EQ(f.unit, c.unit) << c.text;
    // The tolerance scales with the value, and fabs keeps it positive for the negative flow.
    EXPECT_NEAR(f.value, c.value, 1e-12 * std::fabs(c.value)) << c.text;
  }
  // In turn: no unit, no number, an unknown unit, letters before the unit, a number too large for
  // a double, an empty text, and a NaN.
  for (const char* bad : {"1000", "kg/h", "1000furlongs", "abckg/h", "1e999kg/h", "", "nankg/h"})
    EXPECT_THROW(ParseFlow(bad, "--flow"), InputError) << bad;
}

TEST(ParseStream, TakesTheChartsPointWithAFlowAndAPressure) {
  // The empty braces are default Units, so the numbers are °C and bar.
  const StreamInput a = ParseStream("35,40,flow=1000kg/h", {}, 1.01325);
  EXPECT_EQ(a.t, 35);
  EXPECT_EQ(a.humidity, Input::kRh);
  EXPECT_EQ(a.value, 40);
  EXPECT_EQ(a.p, 1.01325);
  ASSERT_TRUE(a.flow);
  EXPECT_EQ(a.flow->value, 1000);
  // Here p= comes before flow=, so the order of the parts after the humidity is free.
  const StreamInput b = ParseStream("20,x=8,p=2,flow=50Nm3/h", {}, 1.01325);
  EXPECT_EQ(b.humidity, Input::kX);
  EXPECT_EQ(b.value, 8);
  EXPECT_EQ(b.p, 2);
  EXPECT_EQ(b.flow->unit, FlowUnit::kNormalDryNm3PerH);
  // Without a flow the stream is read; mix refuses it in the library's words.
  EXPECT_FALSE(ParseStream("20,50", {}, 1).flow);
  // Covers a missing humidity, a temperature that is no number, two humidity inputs, an unknown
  // input, a repeated flow or pressure, and values out of range: a negative x and a pressure of 0.
  for (const char* bad : {"20", "abc,50", "20,x=1,rh=5", "20,q=5", "20,50,flow=1kg/h,flow=2kg/h",
                          "20,x=-1", "20,50,p=0", "20,x=5,p=1,p=2", "20,flow=1kg/h"})
    EXPECT_THROW(ParseStream(bad, {}, 1), InputError) << bad;
}

TEST(ParseStreams, GiveAPressureToTheStreamsWithoutOneAndRefuseItWhereEveryStreamHasItsOwn) {
  // The first stream keeps its own 3 bar and the second takes the common 2.
  const std::vector<StreamInput> some =
      ParseStreams({"35,40,flow=1kg/h,p=3", "20,50,flow=1kg/h"}, {}, 2.0);
  EXPECT_EQ(some[0].p, 3);
  EXPECT_EQ(some[1].p, 2);
  // With no pressure from either side, the standard one applies.
  EXPECT_EQ(ParseStreams({"35,40,flow=1kg/h", "20,50,flow=1kg/h"}, {}, std::nullopt)[1].p,
            1.01325);
  EXPECT_EQ(ParseStreams({"35,40,flow=1kg/h,p=1", "20,50,flow=1kg/h,p=1"}, {}, std::nullopt)[0].p,
            1);
  // Each stream has its own pressure, so the common 2.0 would apply to none of them. Expecting
  // InputError also shows that a Refusal can be caught as one.
  EXPECT_THROW(ParseStreams({"35,40,flow=1kg/h,p=1", "20,50,flow=1kg/h,p=1"}, {}, 2.0),
               InputError);
}

// Leaves p at the default of StreamInput, 1.01325, which is meant in bar. A test in ip units has
// to set p itself.
StreamInput Inlet(double t, Input in, double value, std::optional<humidgas::Flow> flow = {}) {
  StreamInput s;
  s.t = t;
  s.humidity = in;
  s.value = value;
  s.flow = flow;
  return s;
}

// The gas is held as names beside the request because these tests pass their own Gas to Run, which
// then does not look at request.gas.
struct Case {
  const char* carrier;
  const char* vapour;
  StepRequest request;
};

// Units stay at their default, so targets are °C, bar or percent. The target of 0 serves mix,
// which reads none.
StepRequest Request(Step step, std::vector<StreamInput> inlets, double target = 0,
                       bool to_rh = false) {
  StepRequest r;
  r.step = step;
  r.inlets = std::move(inlets);
  r.target = target;
  r.to_rh = to_rh;
  return r;
}

const humidgas::Flow kKgH{1000, FlowUnit::kDryMassKgPerH};

// Chosen to reach the branches of the reports: with and without flows, carriers and vapours other
// than air and water, outlets at and below 0 °C, equal and unequal mixing flows, and saturating to
// a temperature as well as to a relative humidity. The mix of 40 °C and 0 °C air, both at 95 %,
// passes saturation and so forms fog.
std::vector<Case> Cases() {
  return {
      {"air", "water", Request(Step::kHeat, {Inlet(10, Input::kRh, 80, kKgH)}, 40)},
      {"air", "water", Request(Step::kCool, {Inlet(30, Input::kRh, 70)}, 10)},
      {"nitrogen", "toluene",
       Request(Step::kCool,
               {Inlet(40, Input::kX, 50, humidgas::Flow{500, FlowUnit::kNormalDryNm3PerH})}, 5)},
      {"nitrogen", "acetone", Request(Step::kCool, {Inlet(30, Input::kX, 400, kKgH)}, -10)},
      {"air", "ethanol", Request(Step::kCool, {Inlet(35, Input::kRh, 60, kKgH)}, 0)},
      {"air", "water",
       Request(Step::kMix,
               {Inlet(35, Input::kRh, 40, kKgH),
                Inlet(20, Input::kRh, 50, humidgas::Flow{2000, FlowUnit::kDryMassKgPerH})})},
      {"air", "water",
       Request(Step::kMix, {Inlet(40, Input::kRh, 95, kKgH), Inlet(0, Input::kRh, 95, kKgH)})},
      {"air", "water", Request(Step::kSaturate, {Inlet(120, Input::kX, 10)}, 50)},
      {"air", "water", Request(Step::kSaturate, {Inlet(30, Input::kRh, 20, kKgH)}, 90, true)},
      {"air", "water", Request(Step::kCompress, {Inlet(30, Input::kRh, 60, kKgH)}, 8)},
  };
}

// A missing key is recorded as a failure and read as NaN, which also fails the comparisons that
// use it. Indexing a const JSON object by an absent key would be undefined instead.
double Num(const Json& j, const char* key) {
  EXPECT_TRUE(j.contains(key)) << key;
  return j.contains(key) ? j[key].get<double>() : NAN;
}

TEST(ProcessJson, StreamsAreStatesAsStatePrintsThemAndTheBalanceCloses) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(std::string(humidgas::StepName(c.request.step)) + " " + c.vapour);
    const humidgas::Gas gas(c.carrier, c.vapour);
    const humidgas::StepResult r = request::Run(gas, c.request);
    const Json j = ProcessJson(r, {});
    EXPECT_EQ(j["step"], humidgas::StepName(c.request.step));
    // The inlet as state prints it for the inputs as given, and its flows.
    const bool mix = c.request.step == Step::kMix;
    // Mix reports an array of inlets and the other steps a single "inlet" object, so the loop
    // below indexes one or looks up the other.
    const Json& inlets = mix ? j["inlets"] : j;
    for (std::size_t k = 0; k < c.request.inlets.size(); ++k) {
      const StreamInput& in = c.request.inlets[k];
      // A copy, because the flows are erased from it before the comparison with a state, which has
      // none.
      Json inlet = mix ? inlets[k] : inlets["inlet"];
      EXPECT_EQ(inlet.contains("flows"), in.flow.has_value());
      inlet.erase("flows");
      // Compared exactly: the inlet of a step must give the same report as the same inputs
      // computed as a plain state.
      EXPECT_EQ(inlet, StateJson(gas, ComputeRow(gas, {}, in.t, in.p, in.humidity, in.value), {}));
    }
    EXPECT_EQ(j["outlet"]["state"]["absolute_humidity_g_per_kg"].get<double>(),
              r.outlet.x());
    // Vapour in = vapour out + condensate - evaporated, to rounding.
    const double in = Num(j, "vapour_in_g_per_kg"), out = Num(j, "vapour_out_g_per_kg");
    // Absent amounts count as 0 so that one balance serves all steps. Which steps must have the
    // keys is checked separately below.
    const double condensate = j.value("condensate_g_per_kg", 0.0);
    const double evaporated = j.value("evaporated_g_per_kg", 0.0);
    // The added 1 keeps the tolerance above zero when there is hardly any vapour.
    EXPECT_NEAR(in, out + condensate - evaporated, 1e-9 * (in + out + 1));
    // The key depends on the step and not on the amount, so it is expected even when nothing
    // condenses.
    EXPECT_EQ(j.contains("condensate_g_per_kg"),
              c.request.step == Step::kCool || c.request.step == Step::kCompress || mix);
    EXPECT_EQ(j.contains("evaporated_g_per_kg"), c.request.step == Step::kSaturate);
    // Sensible + latent + the liquid's enthalpy = total, per kg and per hour.
    const double duty = Num(j, "duty_kJ_per_kg");
    // The result holds J/kg and the report kJ/kg. The small constant gives a duty of 0 a tolerance
    // too.
    EXPECT_NEAR(duty, r.duty_J_per_kg / 1000, 1e-12 * std::fabs(duty) + 1e-15);
    EXPECT_NEAR(Num(j, "latent_duty_kJ_per_kg") + Num(j, "sensible_duty_kJ_per_kg") +
                    Num(j, "liquid_duty_kJ_per_kg"),
                duty, 1e-9 * (std::fabs(duty) + 1));
    EXPECT_EQ(j.contains("work_kJ_per_kg"), c.request.step == Step::kCompress);
    // A single inlet without a flow is enough to leave out the hourly figures.
    const bool hourly = std::all_of(c.request.inlets.begin(), c.request.inlets.end(),
                                    [](const StreamInput& s) { return s.flow.has_value(); });
    EXPECT_EQ(j.contains("duty_kW"), hourly);
    if (mix || c.request.step == Step::kSaturate) {
      EXPECT_EQ(duty, 0);  // adiabatic, fog or liquid taken up or not
    }
    if (hourly) {
      const double m = Num(j, "dry_mass_kg_per_h");
      // kg/h times kJ/kg is kJ/h, and 3600 kJ/h is 1 kW: 1000 kg/h at 36 kJ/kg makes 10 kW.
      EXPECT_NEAR(Num(j, "duty_kW"), m * duty / 3600, 1e-9 * (std::fabs(m * duty) + 1));
      if (condensate > 0) {
        // The condensate is in g per kg of dry carrier, hence the 1000 to reach kg/h.
        EXPECT_NEAR(Num(j, "condensate_kg_per_h"), m * condensate / 1000, 1e-9 * m);
      }
    }
    // Without condensate the gas may leave unsaturated, so the comparison with saturation is made
    // only when some forms.
    if (c.request.step == Step::kCool && condensate > 0) {
      // A condenser: what stays is the saturation humidity at the outlet.
      const humidgas::State sat = gas.At(c.request.target, humidgas::Input::kRh, 100);
      EXPECT_NEAR(out, sat[humidgas::Quantity::kAbsoluteHumidity].value, 1e-9 * out);
      EXPECT_NEAR(Num(j, "recovery_percent"), 100 * condensate / in, 1e-9);
    }
  }
}

TEST(ProcessJson, InIpUnitsEveryKeyNamesItsUnit) {
  // 104 °F and 50 °F are 40 °C and 10 °C, the same cooling as the SI request further down. The
  // flow is still in kg/h, since it carries its own unit.
  StepRequest r = Request(Step::kCool, {Inlet(104, Input::kRh, 60, kKgH)}, 50);
  r.units.system = UnitSystem::kIp;
  r.inlets.front().p = 14.69594877551345;  // psia, 1.01325 bar
  const Json j = ProcessJson(request::Run(humidgas::Gas("air", "water"), r), r.units);
  for (const char* key : {"vapour_in_gr_per_lb", "condensate_gr_per_lb", "duty_Btu_per_lb",
                          "latent_duty_Btu_per_lb", "dry_mass_lb_per_h", "condensate_lb_per_h",
                          "duty_Btu_per_h", "sensible_duty_Btu_per_h"})
    EXPECT_TRUE(j.contains(key)) << key;
  // Any key still ending in or holding a per-kg unit would show up here, including ones not listed
  // above.
  for (const auto& [key, value] : j.items())
    EXPECT_EQ(key.find("_kg"), std::string::npos) << key;
  EXPECT_TRUE(j["inlet"]["flows"].contains("actual_ft3_per_min"));
  EXPECT_EQ(j["inlet"]["inputs"]["t_F"], 104);
  // The same numbers as in SI, converted.
  StepRequest si = Request(Step::kCool, {Inlet(40, Input::kRh, 60, kKgH)}, 10);
  const Json s = ProcessJson(request::Run(humidgas::Gas("air", "water"), si), si.units);
  // 1 kW is about 3412.14 Btu/h. The tolerance is relative, as the ip request reaches the library
  // through converted temperatures and pressure.
  EXPECT_NEAR(j["duty_Btu_per_h"].get<double>(), s["duty_kW"].get<double>() * 3412.1416331279,
              1e-6 * std::fabs(j["duty_Btu_per_h"].get<double>()));
  EXPECT_NEAR(j["dry_mass_lb_per_h"].get<double>(), 1000 / 0.45359237, 1e-9);
}

TEST(Run, RefusesWithTheLibrarysReasonAsInputError) {
  const humidgas::Gas air;
  // Pairs a request with a part of the message it must give. They include steps run the wrong way,
  // a mix inlet without a flow, a negative flow, outlets where the gas has no state, and a flow so
  // large that the hourly figures overflow.
  const struct {
    StepRequest request;
    const char* message;
  } cases[] = {
      {Request(Step::kHeat, {Inlet(30, Input::kRh, 50)}, 10), "use cool"},
      {Request(Step::kCool, {Inlet(10, Input::kRh, 50)}, 30), "use heat"},
      {Request(Step::kMix, {Inlet(30, Input::kRh, 50, kKgH), Inlet(20, Input::kRh, 50)}),
       "stream 2 has no flow"},
      {Request(Step::kHeat,
               {Inlet(20, Input::kRh, 50, humidgas::Flow{-1, FlowUnit::kDryMassKgPerH})}, 30),
       "heat: inlet: a flow must be"},
      {Request(Step::kCool, {Inlet(20, Input::kRh, 50)}, -250), "no state at the outlet"},
      {Request(Step::kHeat, {Inlet(20, Input::kRh, 50)}, 1e300),
       "the gas has no state at the outlet"},
      {Request(Step::kSaturate, {Inlet(30, Input::kRh, 50)}, 10, true), "from the inlet's 50 %"},
      {Request(Step::kHeat,
               {Inlet(20, Input::kRh, 50, humidgas::Flow{1e308, FlowUnit::kDryMassKgPerH})}, 30),
       "heat: a flow of 1e+308 kg/h of dry carrier makes the hourly amounts or duties overflow"},
  };
  for (const auto& c : cases) {
    try {
      request::Run(air, c.request);
      // Reached only when Run did not throw. It records the failure without throwing, so the loop
      // goes on with the next case.
      ADD_FAILURE() << c.message;
    } catch (const InputError& e) {
      // Searches anywhere in the message, since some carry a prefix naming the step and stream.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// A text line's cells: what runs of two spaces or more part.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  // Skips the indentation. A line that is empty or all spaces gives npos here and so no cells.
  std::size_t at = line.find_first_not_of(' ');
  while (at != std::string::npos) {
    // Two spaces part cells and one does not, so "  dry-bulb temperature  30  °C" gives three
    // cells and the label stays whole.
    const std::size_t gap = line.find("  ", at);
    // When no gap follows, npos as the length takes the rest of the line, and the next line ends
    // the loop.
    cells.push_back(line.substr(at, gap == std::string::npos ? gap : gap - at));
    at = gap == std::string::npos ? gap : line.find_first_not_of(' ', gap);
  }
  return cells;
}

std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The line of the side-by-side table that `label` starts.
std::vector<std::string> RowOf(const std::vector<std::string>& lines, const std::string& label) {
  // rfind from position 0 is a test for how the line starts. The two spaces after the label keep
  // it from matching a longer label that begins with the same words.
  for (const std::string& line : lines)
    if (line.rfind("  " + label + "  ", 0) == 0) return Cells(line);
  ADD_FAILURE() << "no row " << label;
  return {};
}

TEST(ProcessText, ShowsTheStreamsSideBySideThenTheBalance) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(std::string(humidgas::StepName(c.request.step)) + " " + c.vapour);
    const humidgas::Gas gas(c.carrier, c.vapour);
    const humidgas::StepResult r = request::Run(gas, c.request);
    const std::string text = ProcessText(r, {});
    const std::vector<std::string> lines = TextLines(text);
    // An ASSERT, because the lines are indexed directly below and a short report would be read
    // past its end.
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              fmt::format("{}: {} in {}", humidgas::StepName(r.step), c.vapour, c.carrier));
    EXPECT_EQ(text.find("answered by"), std::string::npos);
    // Points into `r`, which must outlive these pointers and stay unchanged while they are used.
    std::vector<const humidgas::Stream*> streams;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < r.inlets.size(); ++i) {
      streams.push_back(&r.inlets[i]);
      // Inlets are numbered from 1, and only when there is more than one.
      names.push_back(r.inlets.size() > 1 ? fmt::format("inlet {}", i + 1) : "inlet");
    }
    streams.push_back(&r.outlet);
    names.push_back("outlet");
    EXPECT_EQ(Cells(lines[2]), names);
    // A column per stream, each cell its state's number as state prints it.
    std::vector<std::string> t = {"dry-bulb temperature"};
    // Expected cells go through TextNumber as well, so the test checks which number stands in
    // which column without fixing how it is rounded.
    for (const humidgas::Stream* s : streams) t.push_back(TextNumber(s->state().conditions.t));
    t.push_back("°C");
    EXPECT_EQ(RowOf(lines, "dry-bulb temperature"), t);
    using humidgas::Quantity;
    for (Quantity q : {Quantity::kEnthalpy, Quantity::kAbsoluteHumidity, Quantity::kDensity}) {
      const humidgas::QuantityInfo& info = humidgas::Info(q);
      std::vector<std::string> expected = {info.label};
      for (const humidgas::Stream* s : streams) expected.push_back(TextNumber(s->state()[q].value));
      expected.push_back(info.unit);
      EXPECT_EQ(RowOf(lines, info.label), expected);
    }
    // Looking at the first stream is enough: in Cases the inlets of a mix all have a flow, and the
    // other steps have one inlet.
    if (streams.front()->has_flow()) {
      std::vector<std::string> flow = {"flow of dry carrier"};
      for (const humidgas::Stream* s : streams)
        flow.push_back(TextNumber(s->flows()->dry_mass_kg_per_h));
      flow.push_back("kg/h");
      EXPECT_EQ(RowOf(lines, "flow of dry carrier"), flow);
    }
    // The balance below the table, the notes last.
    const auto table_end = text.find("\nvapour " + std::string(c.vapour) + ": ");
    const auto balance = text.find("\nbalance of " + std::string(humidgas::StepName(r.step)));
    // Both positions have to exist before they are compared, since npos would make the order check
    // meaningless.
    ASSERT_NE(table_end, std::string::npos) << text;
    ASSERT_NE(balance, std::string::npos) << text;
    EXPECT_LT(table_end, balance);
    const auto note = text.find("\nnote");
    // A note is optional, but when there is one it has to follow the balance.
    if (note != std::string::npos) {
      EXPECT_GT(note, balance) << text;
    }
    // The class only on request.
    EXPECT_NE(ProcessText(r, {}, true).find(", answered by " + gas.LegacyDescription() + "\n"),
              std::string::npos);
  }
}

TEST(ProcessText, SaysOnceWhatOnlySomeStreamsCarry) {
  // Only the cold inlet is below 0 °C.
  const humidgas::Gas air("air", "water");
  const std::string mix = ProcessText(
      request::Run(air, Request(Step::kMix, {Inlet(30, Input::kRh, 50, kKgH),
                                           Inlet(-10, Input::kRh, 50, kKgH)})),
      {});
  EXPECT_NE(mix.find("\nnote (inlet 2): below 0 °C"), std::string::npos) << mix;
  // A note without a stream in brackets would claim the cold for all of them.
  EXPECT_EQ(mix.find("note: below 0 °C"), std::string::npos) << mix;
  // Water's LEL: one reason for the row, not one per stream.
  const std::string lel = "share of the lower explosive limit";
  // Two inlets and the outlet each show a dash, then come the unit and a single reason for the
  // whole row.
  EXPECT_EQ(RowOf(TextLines(mix), lel),
            (std::vector<std::string>{lel, "—", "—", "—", "% LEL", "water is not flammable"}));
  EXPECT_EQ(mix.find("non-flammable"), std::string::npos) << mix;
}

// An Asked of texts: each pair a key and its text.
Asked AskedOf(std::initializer_list<std::pair<Key, const char*>> texts) {
  // Add is called once per pair, so a key can be repeated, as the mix cases do with kStream.
  Asked asked;
  for (const auto& [key, text] : texts) asked.Add(key, text);
  return asked;
}

TEST(ReadStep, RefusesEachCombinationAndNumberOnceNamingItsKey) {
  const char* const stream = "30,50,flow=1kg/h";
  // Options left out take their defaults, so each case gives just what leads to its refusal.
  // Several break a combination rule, where the key expected is the one the reader chooses to
  // blame: to_x and recovery together name recovery, the later of the two in the table.
  const struct {
    Step step;
    Asked asked;
    Key key;
    const char* message;  // the calculator's, from its start
  } cases[] = {
      {Step::kHeat, AskedOf({}), Key::kTo,
       "heat needs --to T, the outlet temperature, or --to-rh RH, the outlet relative humidity"},
      {Step::kHeat, AskedOf({{Key::kTo, "30"}, {Key::kToRh, "20"}}), Key::kToRh,
       "heat takes one outlet: --to T (a temperature) or --to-rh RH (a relative humidity)"},
      {Step::kSaturate, AskedOf({}), Key::kToRh, "saturate takes one outlet: --to T"},
      {Step::kCool, AskedOf({}), Key::kTo,
       "cool needs --to T, the outlet temperature, or one target: --to-x X, --to-ppmv N, "
       "--to-mg-Nm3 C, --to-lel L or --recovery R"},
      {Step::kCool, AskedOf({{Key::kToRh, "50"}}), Key::kToRh,
       "cool takes one outlet: --to T (a temperature), --to T --to-rh RH (a coil's leaving "
       "state), or one target"},
      {Step::kCool, AskedOf({{Key::kTo, "10"}, {Key::kToX, "3"}}), Key::kToX,
       "cool takes one outlet"},
      {Step::kCool, AskedOf({{Key::kToX, "3"}, {Key::kRecovery, "50"}}), Key::kRecovery,
       "cool takes one outlet"},
      {Step::kCool, AskedOf({{Key::kToPpmv, "-1"}}), Key::kToPpmv,
       "--to-ppmv: -1 is below 0; give a number from 0 up"},
      {Step::kCool, AskedOf({{Key::kToX, "abc"}}), Key::kToX,
       "--to-x: \"abc\" is not a number; give an absolute humidity"},
      {Step::kHumidify, AskedOf({{Key::kToRh, "80"}}), Key::kSteam,
       "humidify takes one supply: --steam P (or P,T) or --water T; --steam takes the steam's "
       "absolute pressure, saturated (1bar, 100kPa, 15psia; bar, or psia with --units ip"},
      {Step::kHumidify, AskedOf({{Key::kToRh, "80"}, {Key::kToX, "9"}}), Key::kToX,
       "humidify takes one outlet: --to-rh RH (a relative humidity) or --to-x X"},
      {Step::kHumidify, AskedOf({{Key::kToRh, "80"}, {Key::kWater, "20"}, {Key::kSteamT, "150"}}),
       Key::kSteamT,
       "steam_t is the temperature of a steam supply; give --steam with it, or --water alone"},
      {Step::kHumidify, AskedOf({{Key::kToRh, "80"}, {Key::kSteam, "3bar,abc"}}), Key::kSteam,
       "--steam: \"3bar,abc\" has no valid temperature"},
      {Step::kCompress, AskedOf({}), Key::kToP,
       "compress needs --to-p P, the outlet total pressure"},
      {Step::kCompress, AskedOf({{Key::kToP, "0"}}), Key::kToP, "--to-p: 0 is not above 0"},
      {Step::kHeat, AskedOf({{Key::kTo, "30"}, {Key::kFormat, "csv"}}), Key::kFormat,
       "--format: a process step prints text or json; give --format text or json"},
      {Step::kHeat, AskedOf({{Key::kTo, "30"}, {Key::kDutyUnit, "xx"}}), Key::kDutyUnit,
       "--duty-unit: unknown unit \"xx\"; give kW"},
      {Step::kHeat, AskedOf({{Key::kTo, "30"}, {Key::kFlow, "10"}}), Key::kFlow,
       "--flow: \"10\" has no unit; give a number and its unit"},
      {Step::kHeat, AskedOf({{Key::kTo, "30"}, {Key::kStepChart, "-"}}), Key::kStepChart,
       "--chart: give a file to write the chart to"},
      {Step::kHeat, AskedOf({{Key::kTo, "30"}, {Key::kRh, "50"}, {Key::kX, "5"}}), Key::kX,
       "--rh and --x both given; give at most one humidity input"},
      {Step::kHeat, AskedOf({{Key::kTo, "30"}, {Key::kAltitude, "100"}, {Key::kP, "1"}}),
       Key::kAltitude, "--altitude and -p both given"},
      {Step::kMix, AskedOf({{Key::kStream, stream}}), Key::kStream,
       "mix needs two streams or more; give --stream T,RH,flow=FLOW for each"},
      {Step::kMix, AskedOf({{Key::kStream, stream}, {Key::kStream, "20"}}), Key::kStream,
       "--stream: \"20\" is not a stream; give T,RH,flow=FLOW"},
      {Step::kMix,
       AskedOf({{Key::kStream, "30,50,p=1"}, {Key::kStream, "20,50,p=1"}, {Key::kP, "2"}}), Key::kP,
       "mix: -p gives the pressure of the streams without p=, and every stream gives "
       "its own; give -p, or p= in the streams, not both"},
  };
  for (const auto& c : cases) {
    try {
      // Only a Refusal is caught below. Another exception would leave the test body and be
      // reported by googletest as a failure.
      ReadStep(c.step, c.asked);
      ADD_FAILURE() << c.message;
    } catch (const Refusal& e) {
      EXPECT_EQ(e.key(), c.key) << e.what();
      // The message must start with the expected text, so a case can stop before a long list of
      // accepted forms.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

TEST(ReadStep, ARefusalNamesEachKeyAsTheInterfaceSpellsIt) {
  try {
    ReadStep(Step::kCool, AskedOf({{Key::kTo, "10"}, {Key::kToMgNm3, "5"}}));
    FAIL();
  } catch (const Refusal& e) {
    // what() gives the calculator's spelling, while Text respells the keys for the interface
    // asked. In Python --to and --to-rh become t and rh, and the whole sentence is compared so
    // that no key is left in the calculator's form.
    EXPECT_EQ(e.Text(Interface::kPython),
              "cool takes one outlet: t T (a temperature), t T rh RH (a coil's leaving state), "
              "or one target: x X, ppmv N, mg_Nm3 C, lel L or recovery R");
    EXPECT_NE(e.Text(Interface::kWeb).find("to T (a temperature), to T to_rh RH"),
              std::string::npos)
        << e.Text(Interface::kWeb);
  }
}

// A typed caller's numbers read as their texts; streams it made itself run
// the outlet it asked for.
TEST(ReadStep, ReadsTypedNumbersAsTheirText) {
  // Steam set as a number has its temperature under a key of its own; the text form below joins
  // the two as "3bar,150".
  Asked typed;
  typed.Set(Key::kT, 20);
  typed.Set(Key::kRh, 40);
  typed.Set(Key::kToRh, 80);
  typed.Set(Key::kSteam, 3);
  typed.Set(Key::kSteamT, 150);
  const StepRequest a = ReadStep(Step::kHumidify, typed);
  const StepRequest b = ReadStep(
      Step::kHumidify,
      AskedOf({{Key::kT, "20"}, {Key::kRh, "40"}, {Key::kToRh, "80"}, {Key::kSteam, "3bar,150"}}));
  const humidgas::StepResult ra = request::Run(a), rb = request::Run(b);
  // Exact equality, so the detour of typed numbers through text must not change a digit.
  EXPECT_EQ(ProcessJson(ra, {}), ProcessJson(rb, {}));
  // Both optionals are checked before they are dereferenced on the next line.
  ASSERT_TRUE(a.supply && a.supply->t_C);
  EXPECT_EQ(*a.supply->t_C, 150);

  // The second half reads an outlet without an inlet: ReadOutlet needs just the step and the
  // units, and the stream is made here and passed to Run beside the request.
  StepRequest outlet;
  outlet.step = Step::kCool;
  Asked targets;
  targets.Set(Key::kRecovery, 50);
  ReadOutlet(targets, outlet);
  const humidgas::Gas gas("nitrogen", "acetone");
  const humidgas::Stream inlet = humidgas::Stream::At(gas, {30, 1.01325, humidgas::Input::kX, 400});
  const humidgas::StepResult r = request::Run(std::vector<humidgas::Stream>{inlet}, outlet);
  // Calling CoolTo directly gives the expected result, which shows that the recovery arrives as
  // the number it was asked as.
  EXPECT_EQ(ProcessJson(r, {}),
            ProcessJson(humidgas::CoolTo(inlet, humidgas::CoolTarget::kRecoveryPercent, 50), {}));
}

// Each cool target asked by its key comes back under its row of the targets
// table: its name, the keys of its numbers and the report's label.
TEST(ReadStep, EachCoolTargetIsReportedUnderItsRow) {
  // Pairs each key with the name its target has in the library's table, which the report has to
  // repeat.
  const struct {
    Key key;
    const char* value;
    const char* name;
  } cases[] = {{Key::kToX, "200", "x"},
               {Key::kToPpmv, "50000", "ppmv"},
               {Key::kToMgNm3, "100000", "mg_Nm3"},
               {Key::kToLel, "100", "lel"},
               {Key::kRecovery, "50", "recovery"}};
  for (const auto& c : cases) {
    const StepRequest r =
        ReadStep(Step::kCool, AskedOf({{Key::kGas, "nitrogen"}, {Key::kVapour, "acetone"},
                                       {Key::kT, "30"}, {Key::kX, "400"}, {c.key, c.value}}));
    const humidgas::StepResult result = request::Run(r);
    const humidgas::StepTargetInfo* row = humidgas::FindStepTarget(c.name);
    // An ASSERT, because the row is dereferenced below; a name the table lacks would otherwise
    // crash the test.
    ASSERT_NE(row, nullptr) << c.name;
    // Copied out of the temporary report, so it remains valid after that report is gone.
    const Json target = ProcessJson(result, {})["target"];
    EXPECT_EQ(target["name"], c.name);
    // The number asked and the number reached share the row's suffix, so the two can be compared
    // in the same unit.
    EXPECT_TRUE(target.contains(std::string("asked") + row->key_suffix)) << target;
    EXPECT_TRUE(target.contains(std::string("reached") + row->key_suffix)) << target;
    // Some targets are floors and others ceilings; at_least in the row decides which wording the
    // text must use.
    EXPECT_NE(ProcessText(result, {}).find(std::string("\ntarget: ") + row->label +
                                           (row->at_least ? " at least " : " at most ")),
              std::string::npos)
        << c.name;
  }
}

}  // namespace
}  // namespace humidgas::request
