/*
 * Checks the chart readers from option text to drawn SVG. Of builds the Asked that an interface
 * would hand over; most tests pass it to ReadChart and compare the request's fields in library
 * units, while the refusal tests compare the key and wording of the Refusal thrown. Process tests
 * feed JSON, from text or fixture files, or a computed step result, and the drawn ones look for
 * known fragments in the SVG. Message texts are compared literally, so rewording a refusal means
 * changing it here too.
 */
#include "humidgas/request/chart.h"

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "humidgas/humidgas.h"

namespace humidgas::request {
namespace {

using chart::ChartRequest;
using chart::OutputFormat;
using chart::PathKind;
using chart::Process;

// An Asked of the options given, a switch by any text.
Asked Of(std::initializer_list<std::pair<Key, std::string>> given) {
  // The option table decides which keys are switches. Their text is dropped, so {Key::kProcess,
  // ""} is just a way to fill the pair.
  Asked asked;
  for (const auto& [key, text] : given) {
    if (OptionOf(key).kind == Kind::kSwitch)
      asked.On(key);
    else
      asked.Add(key, text);
  }
  return asked;
}

std::string Fixture(const char* name) {
  // The directory comes from a macro that the build must define as a string. A file that cannot be
  // opened yields "", which ReadProcess then refuses, so a missing fixture fails the test that
  // wants it.
  std::ifstream in(std::string(HUMIDGAS_CHART_FIXTURES) + "/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// ---- refusals ----

TEST(ChartRefusals, NameTheirOptionAndSayWhatIsAccepted) {
  // The help that ends every refused point, kept once for all --point cases. It lists the humidity
  // inputs in the order of the library's table, so a new input must be added here as well.
  const std::string kPointHelp =
      "; give T,RH (a dry-bulb temperature in °C and a relative humidity from 0 to 100 %) or "
      "T,INPUT=VALUE with a humidity input (rh, x, dew, wet_bulb, h, v, ppmv, vol, mg_m3, "
      "mg_Nm3), either followed by ,p=P for a state at its own pressure in bar, for example "
      "--point 25,50 or --point 30,x=12,p=3";
  // Follows the order of the step enum, with the two words that are not steps at the end.
  const std::string kSteps =
      "; give the step of each line, comma apart: heat, cool, mix, saturate, compress, "
      "humidify, line (straight) or none (no line)";
  // Each row gives the options, the key the refusal must carry and the start of its message. Keys
  // are checked apart from the text because some messages, such as the one for a process at 200
  // bar, do not start with an option's name.
  const struct {
    Asked asked;
    Key key;
    std::string message;  // the calculator's line, or its start
  } cases[] = {
      {Of({{Key::kChartT, "50:0"}}), Key::kChartT,
       "-t: 50:0 is reversed; give the low end first, for example -t -10:50"},
      {Of({{Key::kChartT, "10:10"}}), Key::kChartT,
       "-t: 10:10 is an empty range; give low:high with low below high, for example -t -10:50"},
      {Of({{Key::kChartT, "10:10.001"}}), Key::kChartT,
       "-t: 10:10.001 is too narrow to draw; give ends at least 0.01 apart, for example -t "
       "-10:50"},
      {Of({{Key::kChartT, "20"}}), Key::kChartT,
       "-t: \"20\" is not a range; give low:high, for example -t -10:50"},
      {Of({{Key::kChartT, "a:b"}}), Key::kChartT,
       "-t: \"a\" is not a number; give a dry-bulb temperature in °C above -273.15"},
      {Of({{Key::kChartT, "-300:0"}}), Key::kChartT,
       "-t: -300 is not above -273.15; give a dry-bulb temperature in °C above -273.15"},
      {Of({{Key::kChartT, "20"}, {Key::kUnits, "ip"}}), Key::kChartT,
       "-t: \"20\" is not a range; give low:high, for example -t 14:122"},
      {Of({{Key::kChartX, "0:10:20"}}), Key::kChartX,
       "--x: \"0:10:20\" is not a range; give low:high, for example --x 0:30"},
      {Of({{Key::kChartX, "0:nan"}}), Key::kChartX, "--x: \"nan\" is not a finite number"},
      {Of({{Key::kChartP, "-1"}}), Key::kChartP,
       "-p: -1 is not above 0; give a total pressure in bar above 0"},
      {Of({{Key::kRange, "half"}}), Key::kRange,
       "--range: \"half\" is not a range; give fitted (the handbook's field of 0 to 50 °C and 0 "
       "to 30 g/kg for humid air near 1 bar) or full (to the saturation curve's readable top)"},
      {Of({{Key::kStyle, "bold"}}), Key::kStyle,
       "--style: \"bold\" is not a style; give default or handbook (a handbook's line density "
       "on an A3 page)"},
      {Of({{Key::kPoint, "30"}}), Key::kPoint, "--point: \"30\" is not a point" + kPointHelp},
      {Of({{Key::kPoint, "30,120"}}), Key::kPoint,
       "--point: \"30,120\" is above saturation" + kPointHelp},
      {Of({{Key::kPoint, "abc,50"}}), Key::kPoint,
       "--point: \"abc,50\" has no valid dry-bulb temperature (\"abc\" is not a number)" +
           kPointHelp},
      {Of({{Key::kPoint, "30,foo=3"}}), Key::kPoint,
       "--point: \"30,foo=3\" names no humidity input or p (\"foo=3\")" + kPointHelp},
      {Of({{Key::kPoint, "30,50,p=3,p=4"}}), Key::kPoint,
       "--point: \"30,50,p=3,p=4\" gives p twice" + kPointHelp},
      {Of({{Key::kPoint, "30,50,p=0"}}), Key::kPoint,
       "--point: \"30,50,p=0\" has no valid pressure (0 is not above 0)" + kPointHelp},
      {Of({{Key::kPoint, "30,50"}, {Key::kProcess, ""}}), Key::kProcess,
       "--process joins points; give two --point T,RH or more"},
      {Of({{Key::kPoint, "30,50"}, {Key::kSteps, "cool"}}), Key::kSteps,
       "--steps names the steps of --process lines; give --process"},
      {Of({{Key::kPoint, "30,50"},
           {Key::kPoint, "20,50"},
           {Key::kProcess, ""},
           {Key::kSteps, "boil"}}),
       Key::kSteps, "--steps: \"boil\" is not a step" + kSteps},
      {Of({{Key::kPoint, "30,50"},
           {Key::kPoint, "20,50"},
           {Key::kProcess, ""},
           {Key::kSteps, "heat,cool"}}),
       Key::kSteps,
       "--steps: more steps than the 2 points have lines between them; give at most 1"},
      {Of({{Key::kProcessFile, ""}}), Key::kProcessFile,
       "--process-file: the input is empty; give the JSON a process command prints"},
      {Of({{Key::kProcessFile, "[]"}}), Key::kProcessFile,
       "--process-file: not a JSON object; give the JSON a process command prints: an object "
       "with \"inlet\" (or \"inlets\") and \"outlet\", each a state as `humidgas state --format "
       "json` prints it"},
      // Refused where the chart is drawn.
      {Of({{Key::kChartP, "1000"}}), Key::kChartP,
       "-p: 1000 bar is outside the chart's limits; give a pressure from 0.01 to 100 bar"},
      {Of({{Key::kChartT, "0:400"}}), Key::kChartT,
       "-t: 0 to 400 °C is outside the chart's limits"},
      {Of({{Key::kChartX, "1000:2000"}}), Key::kChartX,
       "--x: 1000 to 2000 g/kg lies above every state of the gas over 0 to 50 °C"},
      {Of({{Key::kChartT, "0:10"}, {Key::kPoint, "30,50"}}), Key::kPoint,
       "--point 30,50: 30 °C lies outside the chart's -t range 0 to 10 °C; give -t 0:35 to hold "
       "every point, or leave -t out to fit the chart to them"},
      {Of({{Key::kChartX, "5:10"}, {Key::kPoint, "30,50"}}), Key::kPoint,
       "--point 30,50: its absolute humidity 13.3765 g/kg lies outside the chart's --x range 5 to "
       "10 g/kg; give --x 5:14 to hold every point, or leave --x out to fit the chart to them"},
      {Of({{Key::kChartP, "0.01"},
           {Key::kGas, "nitrogen"},
           {Key::kVapour, "acetone"},
           {Key::kChartT, "60:80"}}),
       Key::kChartT, "-t: nowhere over 60 to 80 °C does a gas at 0.01 bar hold acetone"},
      {Of({{Key::kProcessFile,
            R"({"inlet": {"inputs": {"t_C": 40, "p_bar": 200}, "state": {"absolute_humidity_g_per_kg": 2}},)"
            R"("outlet": {"inputs": {"t_C": 20, "p_bar": 200}, "state": {"absolute_humidity_g_per_kg": 2}}})"}}),
       Key::kProcessFile, "the process's pressure, 200 bar, is outside the chart's limits"},
      {Of({{Key::kGas, "steam"}}), Key::kGas,
       "--gas: \"steam\" is a vapour, not a carrier; give one of air (1), nitrogen (2), argon "
       "(8), hydrogen, methane (names in any case, or the code)"},
      {Of({{Key::kUnits, "ip"}, {Key::kIpDatum, "ashrae"}, {Key::kVapour, "toluene"}}),
       Key::kIpDatum,
       "--ip-datum ashrae: the ASHRAE tables' zero is of air carrying water (liquid water at 32 "
       "°F); give it with --vapour water, or --ip-datum library for toluene"},
  };
  // The rows are independent, so a failed one is recorded and the loop goes on to the next.
  for (const auto& c : cases) {
    try {
      // Drawing is part of the check because limits such as 1000 bar or a point outside the given
      // ranges pass ReadChart and are refused by the chart itself.
      DrawChart(ReadChart(c.asked), OutputFormat::kSvg);
      ADD_FAILURE() << c.message << ": accepted";
    } catch (const Refusal& e) {
      EXPECT_EQ(e.key(), c.key) << e.what();
      // rfind with position 0 matches only at the very start, so this is a prefix test. It lets a
      // row stop early, as "--x: "nan" is not a finite number" does, where the rest is help
      // already covered by another row.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

// The same refusal, spelled as each interface names its options.
TEST(ChartRefusals, AreSpelledAsEachInterfaceNamesItsOptions) {
  try {
    // 30 °C lies outside 0 to 10, which the chart finds while drawing, so this one checks that the
    // names DrawChart hands over can be respelled.
    DrawChart(ReadChart(Of({{Key::kChartT, "0:10"}, {Key::kPoint, "30,50"}})), OutputFormat::kSvg);
    ADD_FAILURE() << "drawn";
  } catch (const Refusal& e) {
    // Compared whole: every option named inside the sentence must lose its dashes, not just the
    // first. "--point" becomes "points" and "-t" becomes "t" in all three places.
    EXPECT_EQ(e.Text(Interface::kPython),
              "points 30,50: 30 °C lies outside the chart's t range 0 to 10 °C; give t 0:35 to "
              "hold every point, or leave t out to fit the chart to them");
  }
  try {
    // This refusal comes from ReadSteps, before any drawing. Two points and --process are needed
    // to get past the earlier checks to the step's name.
    ReadChart(Of(
        {{Key::kPoint, "30,50"}, {Key::kPoint, "20,50"}, {Key::kProcess, ""}, {Key::kSteps, "x"}}));
    ADD_FAILURE() << "accepted";
  } catch (const Refusal& e) {
    // A prefix is enough here, as the list of steps that follows is checked in full by the test
    // above.
    EXPECT_EQ(e.Text(Interface::kPython).rfind("steps: \"x\" is not a step", 0), 0u)
        << e.Text(Interface::kPython);
  }
  try {
    // One point has nothing to be joined to. The message names two different options, and both
    // have to come out in Python's spelling.
    ReadChart(Of({{Key::kPoint, "30,50"}, {Key::kProcess, ""}}));
    ADD_FAILURE() << "accepted";
  } catch (const Refusal& e) {
    EXPECT_EQ(e.Text(Interface::kPython), "process joins points; give two points T,RH or more");
  }
}

TEST(ChartOutput, IsAFileByItsEndingOrStandardOutput) {
  // An absent option and "-" must look the same to the caller: an empty path for standard output.
  EXPECT_EQ(ReadOutput(Of({})).path, "");
  EXPECT_EQ(ReadOutput(Of({{Key::kOutput, "-"}})).path, "");
  // The ending is matched in lower case, yet the path itself must come back as typed, or the wrong
  // file would be written on a system that tells the cases apart.
  const ChartOutput png = ReadOutput(Of({{Key::kOutput, "out/A.PNG"}}));
  EXPECT_EQ(png.path, "out/A.PNG");
  EXPECT_EQ(png.format, OutputFormat::kPng);
  EXPECT_THROW(ReadOutput(Of({{Key::kOutput, ""}})), Refusal);
  EXPECT_EQ(ReadOutputFormat("A.PDF", Key::kOutput), OutputFormat::kPdf);
  EXPECT_EQ(ReadOutputFormat("a.svg", Key::kOutput), OutputFormat::kSvg);
  // No ending: SVG.
  for (const char* path : {"png", "", "charts.v2/air", ".chart"})
    EXPECT_EQ(ReadOutputFormat(path, Key::kOutput), OutputFormat::kSvg) << path;
  // Near misses: the whole ending has to match, so .svgz is not .svg; the last dot counts, so
  // a.png.txt is a .txt; and a bare final dot is an ending of its own, unlike a name with no dot.
  for (const char* path : {"x.jpg", "x.JPEG", "chart.svgz", "a.png.txt", "x."}) {
    try {
      // Passing the step chart's key shows that the message takes its option name from the
      // argument: the text must start with --chart and not with the output option.
      ReadOutputFormat(path, Key::kStepChart);
      ADD_FAILURE() << path << ": accepted";
    } catch (const Refusal& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("--chart: ", 0), 0u) << message;
      EXPECT_NE(message.find(".svg, .png or .pdf"), std::string::npos) << message;
    }
  }
}

// ---- ranges and points ----

TEST(ReadRange, TakesLowColonHighInTheUnitsGiven) {
  // Ends are typed in the units of `u` and expected in °C or g/kg. The rows cover signs, an
  // exponent and a range just above absolute zero.
  const struct {
    const char* text;
    Key in;
    Units u;
    double lo, hi;
  } cases[] = {
      {"-10:50", Key::kT, {}, -10, 50},
      {"+0.5:1e2", Key::kT, {}, 0.5, 100},
      {"0:30", Key::kX, {}, 0, 30},
      {"-273:-200", Key::kT, {}, -273, -200},
      {"32:212", Key::kT, {render::UnitSystem::kIp, false}, 0, 100},
      {"0:7", Key::kX, {render::UnitSystem::kIp, false}, 0, 1},  // 7000 grains a pound
  };
  for (const auto& c : cases) {
    // InputRow supplies the row that tells ReadRange whether it reads t or x. In IP 32:212 becomes
    // 0 to 100 °C, and 7 grains out of 7000 to the pound are 0.001, or 1 g/kg.
    const chart::Range r = ReadRange(c.text, InputRow(c.in), c.u);
    // A small tolerance, because the conversion from IP can round in the last digits.
    EXPECT_NEAR(r.lo, c.lo, 1e-12) << c.text;
    EXPECT_NEAR(r.hi, c.hi, 1e-12) << c.text;
  }
  // The ends are 100000 apart, far above the absolute limit of 0.01, so this can fail only on the
  // limit that grows with the size of the ends.
  EXPECT_THROW(ReadRange("1e15:1.0000000001e15", InputRow(Key::kT)), Refusal);
}

TEST(ReadChart, TakesAPointByAnyHumidityInputAndItsOwnPressure) {
  // A pressure of 0 in the last column means the point has none of its own and takes the chart's.
  // "wet_bulb" and "wet-bulb" must name the same input.
  const struct {
    const char* text;
    Input input;
    double value, p;
  } cases[] = {{"-5.5,100", Input::kRh, 100, 0},
               {"30,rh=40", Input::kRh, 40, 0},
               {"30,x=12", Input::kX, 12, 0},
               {"30,dew=10", Input::kDew, 10, 0},
               {"30,wet_bulb=20", Input::kWetBulb, 20, 0},
               {"30,wet-bulb=20", Input::kWetBulb, 20, 0},
               {"30,ppmv=5000", Input::kPpmv, 5000, 0},
               {"30,x=12,p=3", Input::kX, 12, 3}};
  for (const auto& c : cases) {
    const ChartRequest r = ReadChart(Of({{Key::kPoint, c.text}}));
    // Fatal on purpose: the checks below index points[0].
    ASSERT_EQ(r.points.size(), 1u);
    EXPECT_EQ(r.points[0].humidity, c.input) << c.text;
    // Exact comparison, as numbers in the default units must come through unchanged.
    EXPECT_EQ(r.points[0].value, c.value) << c.text;
    EXPECT_EQ(r.points[0].p, c.p) << c.text;
    // The point keeps its text as typed; the chart quotes it in refusals such as "--point 30,50:
    // ...".
    EXPECT_EQ(r.points[0].text, c.text);
  }
  // Each text breaks one rule: a third part without p=, an empty part, a humidity below zero, a
  // wrong separator, a pressure that is missing, negative or given twice, an unknown or empty
  // input name, and a dew point below absolute zero.
  for (const char* text : {"20,50,3", "20,", ",50", "20,-1", "20;50", "20,50,p=", "20,50,p=-1",
                           "20,50,p=3,p=4", "30,y=5", "30,x=", "30,=5", "30,dew=-300"})
    EXPECT_THROW(ReadChart(Of({{Key::kPoint, text}})), Refusal) << text;
  // In IP units the numbers are converted: 86 °F, 7 grains per lb, 43.5113 psia.
  const ChartRequest ip = ReadChart(Of({{Key::kUnits, "ip"}, {Key::kPoint, "86,x=7,p=43.5113"}}));
  // (86 - 32) × 5/9 is 30, and 7 grains per lb is 1 g/kg.
  EXPECT_DOUBLE_EQ(ip.points[0].t, 30);
  EXPECT_DOUBLE_EQ(ip.points[0].value, 1);
  // The looser tolerance covers the typed pressure, which is 3 bar rounded to four decimals of a
  // psi.
  EXPECT_NEAR(ip.points[0].p, 3, 1e-5);
}

// --process joins each point to the next; --steps says how each line runs,
// none leaving one out.
TEST(ReadChart, JoinsThePointsByTheStepsGiven) {
  // Three points make two lines, and without --steps both are kept. The "full" range is set here
  // as well because no other test reads it back.
  ChartRequest r = ReadChart(Of({{Key::kRange, "full"},
                                 {Key::kPoint, "20,60"},
                                 {Key::kPoint, "45,x=8.76"},
                                 {Key::kPoint, "30,50"},
                                 {Key::kProcess, ""}}));
  EXPECT_TRUE(r.full_range);
  ASSERT_EQ(r.links.size(), 2u);
  EXPECT_TRUE(r.process);
  r = ReadChart(Of({{Key::kPoint, "20,60"},
                    {Key::kPoint, "45,x=8.76"},
                    {Key::kPoint, "30,50"},
                    {Key::kProcess, ""},
                    {Key::kSteps, "none,cool"}}));
  // Of the lines {0,1} and {1,2}, "none" removes the first and "cool" goes to the second. The
  // points stay, so the remaining link must still point at 1 and 2, and paths must hold one entry
  // to match it.
  ASSERT_EQ(r.links.size(), 1u);
  EXPECT_EQ(r.links[0], (std::pair<std::size_t, std::size_t>{1, 2}));
  EXPECT_EQ(r.paths, std::vector<PathKind>{PathKind::kCooling});
  r = ReadChart(Of({{Key::kPoint, "20,60"},
                    {Key::kPoint, "45,x=8.76"},
                    {Key::kProcess, ""},
                    {Key::kSteps, "none"}}));
  // With its only line left out, the request must drop the process flag too, or the points could
  // be joined after all.
  EXPECT_TRUE(r.links.empty());
  EXPECT_FALSE(r.process);  // points alone
}

// ---- processes ----

TEST(ReadProcess, ReadsAnInletAndAnOutlet) {
  // The heater has a single "inlet", so its state is called "in" without a number. Values that the
  // file holds directly are compared as doubles, while the inlet's humidity is compared with the
  // rounded 8.76 and so gets a tolerance.
  const Process p = ReadProcess(Fixture("heater.json"));
  EXPECT_EQ(p.gas, "air");
  EXPECT_EQ(p.vapour, "water");
  ASSERT_EQ(p.inlets.size(), 1u);
  EXPECT_EQ(p.inlets[0].name, "in");
  EXPECT_DOUBLE_EQ(p.inlets[0].t, 20);
  EXPECT_NEAR(p.inlets[0].x, 8.76, 0.01);  // 60 %
  EXPECT_DOUBLE_EQ(p.inlets[0].p, 1.01325);
  EXPECT_EQ(p.outlet.name, "out");
  EXPECT_DOUBLE_EQ(p.outlet.t, 45);
  EXPECT_DOUBLE_EQ(p.outlet.x, 8.75);
  const Process mixer = ReadProcess(Fixture("mixer.json"));
  // Fatal, since inlets[1] is read next. Names under "inlets" count from 1, so the second state is
  // "in 2".
  ASSERT_EQ(mixer.inlets.size(), 2u);
  EXPECT_EQ(mixer.inlets[1].name, "in 2");
  EXPECT_DOUBLE_EQ(mixer.inlets[1].t, 10);
  EXPECT_DOUBLE_EQ(mixer.outlet.t, 20.9);
}

TEST(ReadProcess, ReadsStatesInIpUnits) {
  // The same state serves as inlet and outlet. It names no gas or vapour, which ReadProcess must
  // accept.
  const std::string state = R"({"units": "ip", "inputs": {"t_F": 68, "p_psia": 14.6959}, )"
                            R"("state": {"absolute_humidity_gr_per_lb": 70}})";
  const Process p = ReadProcess(R"({"inlet": )" + state + R"(, "outlet": )" + state + "}");
  // 68 °F is 20 °C, 14.6959 psia is 1.01325 bar, and 70 grains over 7000 to the pound is 0.01, or
  // 10 g/kg. This shows that both the keys and the numbers follow the state's own "units".
  EXPECT_NEAR(p.inlets[0].t, 20, 1e-9);
  EXPECT_NEAR(p.inlets[0].p, 1.01325, 1e-4);
  EXPECT_NEAR(p.inlets[0].x, 10, 1e-3);
}

TEST(ReadProcess, RefusesWhatIsNoProcess) {
  // In order: no JSON, not an object, cut off, no inlet, both inlet forms, a state without its
  // humidity, a temperature in quotes, and an empty list. In the sixth text the inlet is refused
  // first, so its outlet of 1 is not reached.
  for (
      const char* bad :
      {"", "[]", "{", R"({"outlet": {}})", R"({"inlet": {}, "inlets": [], "outlet": {}})",
       R"({"inlet": {"inputs": {"t_C": 20, "p_bar": 1}, "state": {}}, "outlet": 1})",
       R"({"inlet": {"inputs": {"t_C": "20", "p_bar": 1}, "state": {"absolute_humidity_g_per_kg": 1}}, "outlet": {}})",
       R"({"inlets": [], "outlet": {}})"}) {
    try {
      ReadProcess(bad);
      ADD_FAILURE() << "accepted " << bad;
    } catch (const Refusal& e) {
      // Whatever is wrong inside the text, the refusal must point to the one option that carried
      // it.
      EXPECT_EQ(e.key(), Key::kProcessFile);
      EXPECT_EQ(std::string(e.what()).rfind("--process-file: ", 0), 0u) << e.what();
    }
  }
}

// A process names its gas, pressure and how its lines run; options left at
// their defaults take them, and its states follow the points.
TEST(ReadChart, DrawsAProcessOfItsGasAtItsPressure) {
  // Only the first inlet names the substances, so the process has to take them from there and keep
  // them while it reads the states without names.
  const std::string json =
      R"({"step": "cool", "inlets": [)"
      R"({"gas": {"name": "nitrogen"}, "vapour": {"name": "acetone"}, "inputs": {"t_C": 10, "p_bar": 1.2}, "state": {"absolute_humidity_g_per_kg": 20}},)"
      R"({"inputs": {"t_C": 0, "p_bar": 1.2}, "state": {"absolute_humidity_g_per_kg": 5}}],)"
      R"("outlet": {"inputs": {"t_C": 5, "p_bar": 1.2}, "state": {"absolute_humidity_g_per_kg": 12.5}}})";
  // No --gas, --vapour or -p is given, so all three must come from the file.
  ChartRequest r = ReadChart(Of({{Key::kPoint, "8,50"}, {Key::kProcessFile, json}}));
  EXPECT_STREQ(r.gas->name, "nitrogen");
  EXPECT_STREQ(r.vapour->name, "acetone");
  EXPECT_DOUBLE_EQ(r.p, 1.2);
  EXPECT_TRUE(r.p_of_process);
  // One point asked for, two inlets and the outlet.
  ASSERT_EQ(r.points.size(), 4u);
  EXPECT_EQ(r.points[3].name, "out");
  EXPECT_FALSE(r.points[3].from_option);
  // Point 0 is the one from --point and is joined to nothing. The inlets are 1 and 2 and the
  // outlet is 3, so both lines end at 3.
  EXPECT_EQ(r.links, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 3}, {2, 3}}));
  // The file's single "cool" applies to every line of the process, one entry per link.
  EXPECT_EQ(r.paths, (std::vector<PathKind>{PathKind::kCooling, PathKind::kCooling}));
  // Options that differ from the defaults win over the file: argon over nitrogen, and 2 bar over
  // 1.2.
  r = ReadChart(Of({{Key::kGas, "argon"}, {Key::kChartP, "2"}, {Key::kProcessFile, json}}));
  EXPECT_STREQ(r.gas->name, "argon");
  EXPECT_EQ(r.p, 2);
  // With no --point, index 0 is the first inlet. It keeps 1.2 bar although the chart is drawn at
  // 2.
  EXPECT_EQ(r.points[0].p, 1.2);  // at its own pressure
}

// A step's result reaches the chart as its states, not as text.
TEST(ProcessChart, DrawsAStepResultAsItsStates) {
  const humidgas::Gas gas("nitrogen", "acetone");
  const humidgas::Flow flow{100, humidgas::FlowUnit::kDryMassKgPerH};
  // Two streams of equal dry mass flow are mixed, so the result has two inlets and one outlet.
  const humidgas::StepResult mix =
      humidgas::Mix({humidgas::Stream::At(gas, {10, 1.2, humidgas::Input::kX, 20}, flow),
                     humidgas::Stream::At(gas, {0, 1.2, humidgas::Input::kX, 5}, flow)});
  const std::string svg = ProcessChart(mix, "x.svg");
  std::size_t points = 0;
  // Counts the markers by searching again from one character past the last hit; three are
  // expected, one for each state.
  for (std::size_t i = svg.find("class=\"state-point\""); i != std::string::npos;
       i = svg.find("class=\"state-point\"", i + 1))
    ++points;
  EXPECT_EQ(points, 3u);
  // With more than one inlet the labels are numbered, as they are for a process file.
  EXPECT_NE(svg.find(">in 1  10.0 °C"), std::string::npos);
  EXPECT_THROW(ProcessChart(mix, "x.jpg"), Refusal);
}

// A step of more streams than the chart has points is refused as a process,
// not as an option the caller never gave.
TEST(ProcessChart, RefusesAStepOfMoreStatesThanPoints) {
  const humidgas::Gas gas("air", "water");
  const humidgas::Flow flow{100, humidgas::FlowUnit::kDryMassKgPerH};
  std::vector<humidgas::Stream> streams;
  // 30 streams from 10 to 39 °C give 30 inlets and one outlet, 31 states against the chart's 26
  // points.
  for (int i = 0; i < 30; ++i)
    streams.push_back(
        humidgas::Stream::At(gas, {10.0 + i, 1.01325, humidgas::Input::kRh, 50}, flow));
  try {
    ProcessChart(humidgas::Mix(streams), "x.svg");
    ADD_FAILURE() << "drawn";
  } catch (const Refusal& e) {
    // Compared whole, so that no option name stands in front and no points are mentioned, since
    // the caller gave neither.
    EXPECT_STREQ(e.what(), "the process's 31 states are more than the chart's 26 points");
  }
}

// A compressor's inlet lies beyond saturation at the outlet's pressure: it is
// drawn there, labelled with its own state at its own pressure, not refused.
TEST(ProcessChart, DrawsAStateAtAnotherPressureWithItsOwnLabel) {
  const humidgas::Gas gas("air", "water");
  // Compressed from 1.01325 to 5 bar, so the outlet's pressure, at which the chart is drawn, is
  // not the inlet's.
  const humidgas::StepResult compressed =
      humidgas::Compress(humidgas::Stream::At(gas, {20, 1.01325, humidgas::Input::kRh, 80}), 5);
  // Condensate proves that the inlet holds more water than air at 5 bar can, which is the case
  // under test. Without it the drawing below could pass without touching that case.
  ASSERT_GT(compressed.condensate_g_per_kg, 0);
  const std::string svg = ProcessChart(compressed, "x.svg");
  // The inlet's label adds its pressure because it differs from the chart's, and its 80 % is the
  // humidity at that pressure. The outlet's label must end right after the humidity, which the
  // closing "<" checks.
  EXPECT_NE(svg.find(">in  20.0 °C, 80.0 % at 1.01325 bar<"), std::string::npos);
  EXPECT_NE(svg.find(">out  20.0 °C, 100.0 %<"), std::string::npos);
  EXPECT_NE(svg.find("water in air at 5 bar"), std::string::npos);
}

// In IP on the ASHRAE datum the enthalpy lines are drawn at round values of
// the tables' enthalpy, and the heading says so.
TEST(ReadChart, IpDatumMovesTheEnthalpyLinesAndIsNamed) {
  // Air and water are the defaults and the one pair the ASHRAE datum is accepted for, so no
  // substances need to be given.
  const ChartRequest r = ReadChart(Of({{Key::kUnits, "ip"}, {Key::kIpDatum, "ashrae"}}));
  EXPECT_EQ(r.units.ip_datum, render::IpDatum::kAshrae);
  const chart::Chart chart = chart::BuildChart(r);
  int lines = 0;
  for (const chart::Curve& c : chart.curves) {
    if (c.kind != chart::CurveKind::kEnthalpy) continue;
    ++lines;
    // kGasEnthalpy applies the datum chosen in r.units, so the value here is what a reader of the
    // chart would see.
    const double shown = render::ToShown(render::Dimension::kGasEnthalpy, r.units, c.value);
    // A whole number of steps means the line lies on a round value. The tolerance only absorbs
    // rounding in the conversion.
    EXPECT_NEAR(shown / chart.h_step, std::round(shown / chart.h_step), 1e-9) << shown;
    // On the library's zero the same line would not be round.
    const double library = render::ToShown(render::Dimension::kEnthalpy, r.units, c.value);
    // The other direction: on the library's zero each line must miss a round value by more than a
    // hundredth of a step, or the test could not tell the two datums apart.
    EXPECT_GT(std::fabs(library / chart.h_step - std::round(library / chart.h_step)), 0.01);
  }
  // Guards against a loop that found no enthalpy lines and so checked nothing.
  EXPECT_GE(lines, 5);
  EXPECT_NE(chart::RenderChartSvg(r).find("enthalpy datum ashrae"), std::string::npos);
  // Nitrogen is not the gas of the ASHRAE tables, so the datum is refused while reading, before a
  // chart is built.
  EXPECT_THROW(
      ReadChart(Of({{Key::kUnits, "ip"}, {Key::kIpDatum, "ashrae"}, {Key::kGas, "nitrogen"}})),
      Refusal);
  // The datum belongs to IP units; asking for it without them is refused and not ignored.
  EXPECT_THROW(ReadChart(Of({{Key::kIpDatum, "ashrae"}})), Refusal);
}

}  // namespace
}  // namespace humidgas::request
