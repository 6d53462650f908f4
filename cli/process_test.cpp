#include "cli/process.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace humidgas::cli {
namespace {

using humidgas::FlowUnit;
using humidgas::Step;
using Json = nlohmann::ordered_json;

TEST(ParseFlow, ReadsEveryUnitIntoTheLibrarys) {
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
    EXPECT_NEAR(f.value, c.value, 1e-12 * std::fabs(c.value)) << c.text;
  }
  for (const char* bad : {"1000", "kg/h", "1000furlongs", "abckg/h", "1e999kg/h", "", "nankg/h"})
    EXPECT_THROW(ParseFlow(bad, "--flow"), InputError) << bad;
}

TEST(ParseStream, TakesTheChartsPointWithAFlowAndAPressure) {
  const StreamInput a = ParseStream("35,40,flow=1000kg/h", {}, 1.01325);
  EXPECT_EQ(a.t, 35);
  EXPECT_EQ(a.humidity, Input::kRh);
  EXPECT_EQ(a.value, 40);
  EXPECT_EQ(a.p, 1.01325);
  ASSERT_TRUE(a.flow);
  EXPECT_EQ(a.flow->value, 1000);
  const StreamInput b = ParseStream("20,x=8,p=2,flow=50Nm3/h", {}, 1.01325);
  EXPECT_EQ(b.humidity, Input::kX);
  EXPECT_EQ(b.value, 8);
  EXPECT_EQ(b.p, 2);
  EXPECT_EQ(b.flow->unit, FlowUnit::kNormalDryNm3PerH);
  // Without a flow the stream is read; mix refuses it in the library's words.
  EXPECT_FALSE(ParseStream("20,50", {}, 1).flow);
  for (const char* bad : {"20", "abc,50", "20,x=1,rh=5", "20,q=5", "20,50,flow=1kg/h,flow=2kg/h",
                          "20,x=-1", "20,50,p=0", "20,x=5,p=1,p=2", "20,flow=1kg/h"})
    EXPECT_THROW(ParseStream(bad, {}, 1), InputError) << bad;
}

StreamInput Inlet(double t, Input in, double value, std::optional<humidgas::Flow> flow = {}) {
  StreamInput s;
  s.t = t;
  s.humidity = in;
  s.value = value;
  s.flow = flow;
  return s;
}

struct Case {
  const char* carrier;
  const char* vapour;
  ProcessRequest request;
};

ProcessRequest Request(Step step, std::vector<StreamInput> inlets, double target = 0,
                       bool to_rh = false) {
  ProcessRequest r;
  r.step = step;
  r.inlets = std::move(inlets);
  r.target = target;
  r.to_rh = to_rh;
  return r;
}

const humidgas::Flow kKgH{1000, FlowUnit::kDryMassKgPerH};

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
       Request(Step::kMix, {Inlet(35, Input::kRh, 40, kKgH),
                            Inlet(20, Input::kRh, 50, humidgas::Flow{2000, FlowUnit::kDryMassKgPerH})})},
      {"air", "water",
       Request(Step::kMix, {Inlet(40, Input::kRh, 95, kKgH), Inlet(0, Input::kRh, 95, kKgH)})},
      {"air", "water", Request(Step::kSaturate, {Inlet(120, Input::kX, 10)}, 50)},
      {"air", "water", Request(Step::kSaturate, {Inlet(30, Input::kRh, 20, kKgH)}, 90, true)},
      {"air", "water", Request(Step::kCompress, {Inlet(30, Input::kRh, 60, kKgH)}, 8)},
  };
}

double Num(const Json& j, const char* key) {
  EXPECT_TRUE(j.contains(key)) << key;
  return j.contains(key) ? j[key].get<double>() : NAN;
}

TEST(ProcessJson, StreamsAreStatesAsStatePrintsThemAndTheBalanceCloses) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(std::string(humidgas::StepName(c.request.step)) + " " + c.vapour);
    const humidgas::Gas gas(c.carrier, c.vapour);
    const humidgas::StepResult r = RunProcess(gas, c.request);
    const Json j = ProcessJson(r, {});
    EXPECT_EQ(j["step"], humidgas::StepName(c.request.step));
    // The inlet as state prints it for the inputs as given, and its flows.
    const bool mix = c.request.step == Step::kMix;
    const Json& inlets = mix ? j["inlets"] : j;
    for (std::size_t k = 0; k < c.request.inlets.size(); ++k) {
      const StreamInput& in = c.request.inlets[k];
      Json inlet = mix ? inlets[k] : inlets["inlet"];
      EXPECT_EQ(inlet.contains("flows"), in.flow.has_value());
      inlet.erase("flows");
      EXPECT_EQ(inlet, StateJson(gas, ComputeRow(gas, {}, in.t, in.p, in.humidity, in.value), {}));
    }
    EXPECT_EQ(j["outlet"]["state"]["absolute_humidity_g_per_kg"].get<double>(),
              r.outlet.x());
    // Vapour in = vapour out + condensate - evaporated, to rounding.
    const double in = Num(j, "vapour_in_g_per_kg"), out = Num(j, "vapour_out_g_per_kg");
    const double condensate = j.value("condensate_g_per_kg", 0.0);
    const double evaporated = j.value("evaporated_g_per_kg", 0.0);
    EXPECT_NEAR(in, out + condensate - evaporated, 1e-9 * (in + out + 1));
    EXPECT_EQ(j.contains("condensate_g_per_kg"),
              c.request.step == Step::kCool || c.request.step == Step::kCompress || mix);
    EXPECT_EQ(j.contains("evaporated_g_per_kg"), c.request.step == Step::kSaturate);
    // Sensible + latent = total, per kg and per hour.
    const double duty = Num(j, "duty_kJ_per_kg");
    EXPECT_NEAR(duty, r.duty_J_per_kg / 1000, 1e-12 * std::fabs(duty) + 1e-15);
    EXPECT_NEAR(Num(j, "latent_duty_kJ_per_kg") + Num(j, "sensible_duty_kJ_per_kg"), duty,
                1e-9 * (std::fabs(duty) + 1));
    const bool hourly = std::all_of(c.request.inlets.begin(), c.request.inlets.end(),
                                    [](const StreamInput& s) { return s.flow.has_value(); });
    EXPECT_EQ(j.contains("duty_kW"), hourly);
    if (mix) {
      EXPECT_EQ(duty, 0);  // adiabatic, fog or not
    }
    if (hourly) {
      const double m = Num(j, "dry_mass_kg_per_h");
      EXPECT_NEAR(Num(j, "duty_kW"), m * duty / 3600, 1e-9 * (std::fabs(m * duty) + 1));
      if (condensate > 0) {
        EXPECT_NEAR(Num(j, "condensate_kg_per_h"), m * condensate / 1000, 1e-9 * m);
      }
    }
    if (c.request.step == Step::kCool && condensate > 0) {
      // A condenser: what stays is the saturation humidity at the outlet.
      const humidgas::State sat = gas.At(c.request.target, humidgas::Input::kRh, 100);
      EXPECT_NEAR(out, sat[humidgas::Quantity::kAbsoluteHumidity].value, 1e-9 * out);
      EXPECT_NEAR(Num(j, "recovery_percent"), 100 * condensate / in, 1e-9);
    }
  }
}

TEST(ProcessJson, InIpUnitsEveryKeyNamesItsUnit) {
  ProcessRequest r = Request(Step::kCool, {Inlet(104, Input::kRh, 60, kKgH)}, 50);
  r.units.system = UnitSystem::kIp;
  r.inlets.front().p = 14.69594877551345;  // psia, 1.01325 bar
  const Json j = ProcessJson(humidgas::Gas("air", "water"), r);
  for (const char* key : {"vapour_in_gr_per_lb", "condensate_gr_per_lb", "duty_Btu_per_lb",
                          "latent_duty_Btu_per_lb", "dry_mass_lb_per_h", "condensate_lb_per_h",
                          "duty_Btu_per_h", "sensible_duty_Btu_per_h"})
    EXPECT_TRUE(j.contains(key)) << key;
  for (const auto& [key, value] : j.items())
    EXPECT_EQ(key.find("_kg"), std::string::npos) << key;
  EXPECT_TRUE(j["inlet"]["flows"].contains("actual_ft3_per_min"));
  EXPECT_EQ(j["inlet"]["inputs"]["t_F"], 104);
  // The same numbers as in SI, converted.
  ProcessRequest si = Request(Step::kCool, {Inlet(40, Input::kRh, 60, kKgH)}, 10);
  const Json s = ProcessJson(humidgas::Gas("air", "water"), si);
  EXPECT_NEAR(j["duty_Btu_per_h"].get<double>(), s["duty_kW"].get<double>() * 3412.1416331279,
              1e-6 * std::fabs(j["duty_Btu_per_h"].get<double>()));
  EXPECT_NEAR(j["dry_mass_lb_per_h"].get<double>(), 1000 / 0.45359237, 1e-9);
}

TEST(RunProcess, RefusesWithTheLibrarysReasonAsInputError) {
  const humidgas::Gas air;
  const struct {
    ProcessRequest request;
    const char* message;
  } cases[] = {
      {Request(Step::kHeat, {Inlet(30, Input::kRh, 50)}, 10), "use cool"},
      {Request(Step::kCool, {Inlet(10, Input::kRh, 50)}, 30), "use heat"},
      {Request(Step::kMix, {Inlet(30, Input::kRh, 50, kKgH), Inlet(20, Input::kRh, 50)}),
       "stream 2 has no flow"},
      {Request(Step::kHeat, {Inlet(20, Input::kRh, 50, humidgas::Flow{-1, FlowUnit::kDryMassKgPerH})},
               30),
       "heat: inlet: a flow must be"},
      {Request(Step::kCool, {Inlet(20, Input::kRh, 50)}, -250), "no state at the outlet"},
      {Request(Step::kHeat, {Inlet(20, Input::kRh, 50)}, 1e300), "the gas has no state at the outlet"},
      {Request(Step::kSaturate, {Inlet(30, Input::kRh, 50)}, 10, true), "from the inlet's 50 %"},
      {Request(Step::kHeat,
               {Inlet(20, Input::kRh, 50, humidgas::Flow{1e308, FlowUnit::kDryMassKgPerH})}, 30),
       "heat: a flow of 1e+308 kg/h of dry carrier makes the hourly amounts or duties overflow"},
  };
  for (const auto& c : cases) {
    try {
      RunProcess(air, c.request);
      ADD_FAILURE() << c.message;
    } catch (const InputError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(ProcessText, ShowsEveryStreamAsStateDoesAndTheBalance) {
  const humidgas::Gas gas("nitrogen", "toluene");
  const ProcessRequest r = Request(Step::kCool, {Inlet(40, Input::kX, 50, kKgH)}, 5);
  const std::string text = ProcessText(RunProcess(gas, r), {});
  Report report{&gas, {}, {ComputeRow(gas, {}, 40, 1.01325, Input::kX, 50)}};
  EXPECT_NE(text.find("inlet: " + FormatState(report, Format::kText)), std::string::npos) << text;
  for (const char* fragment : {"outlet: toluene in nitrogen", "flow: 1000 kg/h dry carrier",
                               "balance of cool", "  condensate ", "  recovery ", " kW\n"})
    EXPECT_NE(text.find(fragment), std::string::npos) << fragment << "\n" << text;
}

}  // namespace
}  // namespace humidgas::cli
