// End-to-end tests: run the built humidgas program and check its exit
// status, its output and its one-line refusals.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "humidgas/core/sentinels.h"
#include "humidgas/testing/outcome.h"
#include "humidgas/testing/spawn.h"
#include "humidgas/testing/text.h"

namespace {

using nlohmann::json;

using humidgas::testing::Outcome;

// Reads the bytes unchanged. A file that cannot be opened gives an empty string and no failure, so
// a test comparing against it needs another check that the file was written.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Splits at white space and knows no quoting. An argument that is empty or holds a space cannot be
// written this way; such tests pass their words as a vector.
std::vector<std::string> Words(const std::string& args) {
  std::vector<std::string> words;
  std::istringstream in(args);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

using humidgas::testing::RunProgram;

// Runs the program with nothing on its standard input. With `stdout_file` the output goes to that
// file, which the tests use to point it at /dev/full. A program that cannot be started is reported
// as a failure, but the outcome is still returned and the test goes on.
Outcome Humidgas(const std::vector<std::string>& args, const char* stdout_file = nullptr) {
  Outcome run = RunProgram(HUMIDGAS_CLI_PROGRAM, args, {"", stdout_file});
  if (!run.found) ADD_FAILURE() << "cannot run " << HUMIDGAS_CLI_PROGRAM;
  return run;
}

Outcome Humidgas(const std::string& args) { return Humidgas(Words(args)); }

// Runs humidgas with `input` on its standard input.
Outcome HumidgasReading(const std::string& args, const std::string& input) {
  // Written out instead of calling Humidgas because that helper gives the program an empty input.
  Outcome run = RunProgram(HUMIDGAS_CLI_PROGRAM, Words(args), {input});
  if (!run.found) ADD_FAILURE() << "cannot run " << HUMIDGAS_CLI_PROGRAM;
  return run;
}

// The JSON that `args` prints; a test failure when it is not strict JSON.
json Json(const std::string& args) {
  // The format is added at the end, so `args` may begin with a command or hold options alone,
  // which mean state. Status and standard error are checked here, so a test that calls this need
  // not repeat it.
  const Outcome run = Humidgas(args + " --format json");
  EXPECT_EQ(run.status, 0) << args << "\n" << run.err;
  EXPECT_EQ(run.err, "") << args;
  try {
    return json::parse(run.out);
  } catch (const json::exception& e) {
    // A null value is returned after the failure, so that the caller's own expectations fail as
    // well instead of an exception hiding which command it was.
    ADD_FAILURE() << args << ": " << e.what() << "\n" << run.out;
    return json();
  }
}

using humidgas::testing::Lines;

// ---- refusals ----

struct Refusal {
  // Split at spaces, or given word by word for words with spaces, control
  // characters or nothing in them.
  Refusal(const char* line, const char* fragment) : args(Words(line)), message(fragment) {}
  // In the table a list of a single word has its vector spelled out, because {"word"} alone would
  // pick the constructor above and be split at its white space.
  Refusal(std::vector<std::string> words, const char* fragment)
      : args(std::move(words)), message(fragment) {}
  std::vector<std::string> args;
  const char* message;  // a fragment of the one line on stderr
};

class Refuses : public testing::TestWithParam<Refusal> {};

// A refusal leaves standard output empty, so that a script reading it cannot take half an answer
// for a whole one. Status 2 sets it apart from the 1 of input or output that failed.
TEST_P(Refuses, WithOneLineNamingTheProblemAndStatus2) {
  const Outcome run = Humidgas(GetParam().args);
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_EQ(run.out, "");
  // A backward search that starts at position 0 can match nowhere else, so this asks whether the
  // text begins with the prefix.
  EXPECT_EQ(run.err.rfind("humidgas: ", 0), 0u) << run.err;
  // Fatal, because the next line takes size() - 1, which would wrap around on an empty text.
  ASSERT_FALSE(run.err.empty());
  // The first newline being the last character means that there is exactly one line and that it is
  // ended.
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "more than one line:\n" << run.err;
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
}

// Each row pairs arguments with a fragment of the message, often its start, so the rest of the
// wording may change freely. Rows that begin with an option test state, the default command. The
// limits in IP units are the SI ones converted: -273.15 °C is -459.67 °F, 300 K is 540 °F wide,
// 100 bar is 1450.38 psia and 11000 m is 36089.2 ft. The unknown command appears twice so that
// both ends of the list of commands are checked.
const Refusal kRefusals[] = {
    {"frobnicate", "unknown command \"frobnicate\"; give state, table, list, ranges, chart"},
    {"state --frobnicate", "unknown option \"--frobnicate\" for state; accepted: -h/--help, --gas"},
    {"list -t 20", "unknown option \"-t\" for list; accepted: -h/--help, --format"},
    {"state 20", "unexpected argument \"20\""},
    {"state table", "unexpected argument \"table\""},
    {"state --vapour unobtainium",
     "unknown vapour \"unobtainium\"; give one of water, steam (106)"},
    {"state --gas xenon", "unknown carrier \"xenon\"; give one of air (1), nitrogen (2)"},
    {"state --gas acetone", "\"acetone\" is a vapour, not a carrier"},
    {"state --vapour 3", "unknown vapour \"3\""},
    {"state -t abc", "-t: \"abc\" is not a number; give a dry-bulb temperature in °C"},
    {"state -t 20C", "-t: \"20C\" is not a number"},
    {"state --rh 5O", "--rh: \"5O\" is not a number; give a relative humidity"},
    {"state -t nan", "-t: \"nan\" is not a finite number"},
    {"state -t NaN", "-t: \"NaN\" is not a finite number"},
    {"state -p inf", "-p: \"inf\" is not a finite number; give a total pressure in bar above 0"},
    {"state -t -inf", "-t: \"-inf\" is not a finite number"},
    {"state --h -infinity", "--h: \"-infinity\" is not a finite number"},
    {"state --x 1e400", "--x: \"1e400\" is not a finite number"},
    {"table -t 0:nan:10", "-t: \"nan\" is not a finite number"},
    // Two humidity inputs without -t find t; not with -t, not three, not two
    // of one vapour content, not two without a state.
    {"state -t 20 --rh 50 --x 5", "-t, --rh, --x given; give -t with one humidity input, or two "
                                  "humidity inputs without -t"},
    {"state --rh 50 --x 5 --dew 3", "--rh, --x, --dew given"},
    {"state --x 5 --dew 3", "x and dew fix the same vapour content at a given pressure"},
    {"state --dew 15 --wet-bulb 10", "the dew point lies above the wet bulb"},
    {"state --h 50000 --wet-bulb 17.8", "barely fix the state"},
    {"state --units ip --dew 70 --wet-bulb 60",
     "no state has both dew = 70 °F and wet_bulb = 60 °F at 14.6959 psia"},
    // A table whose every row is refused is refused by its first.
    {"table --rh 110:130:10 --h 40000",
     "at --rh 110: rh = 110 %: without t give a relative humidity"},
    {"state --altitude 11000.001", "--altitude: 11000.001 m lies outside the standard atmosphere"},
    // Refusals write their numbers as every output does, as Python shows them.
    {"state --rh 50 --h -640791690", "no state has both rh = 50 % and h = -640791690 J/kg"},
    {"state --altitude 1500 -p 1", "--altitude and -p both given"},
    {"state --altitude 12000", "--altitude: 12000 m lies outside the standard atmosphere; give an "
                               "altitude in m from -500 to 11000"},
    {"state --altitude 40000 --units ip", "give an altitude in ft from -1640.42 to 36089.2"},
    {"state --altitude 1km", "--altitude: \"1km\" is not a number"},
    {"state -p 0", "-p: 0 is not above 0; give a total pressure in bar above 0"},
    {"state -p -1", "-p: -1 is not above 0"},
    {"table -p -1:1:0.5", "-p: -1 is not above 0"},
    {"state --rh -5", "--rh: -5 is below 0"},
    {"state -t -300", "-t: -300 is not above -273.15"},
    {"table -t 0:100:0", "-t: the step of 0:100:0 is 0"},
    {"table -t 0:100:-10", "-t: the step of 0:100:-10 points away from stop"},
    {"table --rh 100:0:10", "--rh: the step of 100:0:10 points away from stop"},
    {"table -t 0:200000:1", "would give 200001 rows, more than 100000"},
    {"table -t 0:1e300:1e-300", "more than 100000"},
    {"table -t 0:100", "-t: \"0:100\" is not a sweep; give start:stop:step"},
    {"table", "table needs one input given as start:stop:step"},
    {"table -t 20 --rh 50", "table needs one input given as start:stop:step"},
    {"table -t 0:10:1 -p 1:2:0.5", "-t and -p are both sweeps"},
    {"state -t 0:100:10", "is a sweep, which only table takes"},
    {"state --gas hydrogen --vapour acetone", "hydrogen carries water only, not acetone"},
    {"state --gas methane --vapour steam", "methane carries water only, not steam"},
    {"table --gas H2 --vapour 105 -t 0:10:5", "hydrogen carries water only"},
    {"state --format xml", "--format: unknown format \"xml\"; give text, json or csv"},
    {"list --format yaml", "give text, json or csv"},
    {"ranges --format csv", "--format: ranges prints text or json"},
    {"ranges -t 20", "unknown option \"-t\" for ranges; accepted: -h/--help, --format, --verbose"},
    {"state -t", "-t,--temperature needs a value"},
    {"state -t --rh 50", "-t,--temperature needs a value"},
    {"state -t 20 -t 30", "-t,--temperature given more than once"},
    {"chart -t 50:10", "-t: 50:10 is reversed; give the low end first, for example -t -10:50"},
    {"chart -t 10:10", "-t: 10:10 is an empty range"},
    {"chart -t :", "-t: \"\" is not a number; give a dry-bulb temperature"},
    {"chart -t a:b", "-t: \"a\" is not a number"},
    {"chart -t 0:inf", "-t: \"inf\" is not a finite number"},
    {"chart -t 20", "-t: \"20\" is not a range; give low:high"},
    {"chart -t -400:0", "-t: -400 is not above -273.15"},
    {"chart --x 30:0", "--x: 30:0 is reversed"},
    {"chart --x -5:30", "--x: -5 is below 0"},
    {"chart --x 0:x", "--x: \"x\" is not a number"},
    {"chart --x", "--x needs a value"},
    {"chart -p 0", "-p: 0 is not above 0"},
    {"chart --point 20", "--point: \"20\" is not a point; give T,RH"},
    {"chart --point 20,150", "--point: \"20,150\" is above saturation"},
    {"chart -t -10:50 --point 80,50",
     "--point 80,50: 80 °C lies outside the chart's -t range -10 to 50 °C; give -t -10:85"},
    {"chart --point 400,x=5", "--point 400,x=5: 400 °C lies beyond the chart's limits"},
    {"chart -o chart.jpg", "-o: \"chart.jpg\" ends in .jpg, which the chart cannot be written as; "
                           "give a file ending in .svg, .png or .pdf"},
    {"heat --to 30 --chart out.jpeg", "--chart: \"out.jpeg\" ends in .jpeg"},
    {"heat -t 10 --to 30 --altitude 1500 -p 1", "--altitude and -p both given; give one"},
    {"chart --style dense", "--style: \"dense\" is not a style; give default or handbook"},
    {"chart --point 20,50 --point 30,50 --steps heat", "--steps names the steps of --process lines"},
    {"chart --point 20,50 --point 30,50 --process --steps heat,cool",
     "--steps: more steps than the 2 points have lines between them; give at most 1"},
    {"chart --point 20,50 --point 30,50 --process --steps boil",
     "--steps: \"boil\" is not a step; give the step of each line, comma apart: heat, cool, mix, "
     "saturate, compress, humidify, line (straight) or none (no line)"},
    {"chart --point 45,90 --x 0:30", "lies outside the chart's --x range 0 to 30 g/kg"},
    {"chart --process --point 20,50", "--process joins points; give two --point T,RH or more"},
    {"chart --range wide", "--range: \"wide\" is not a range; give fitted"},
    {"chart --process-file /nonexistent/process.json",
     "--process-file: cannot read \"/nonexistent/process.json\""},
    {"chart --vapour acetone --gas nitrogen -t 60:80",
     "nowhere over 60 to 80 °C does a gas at 1.01325 bar hold acetone at saturation"},
    {"chart --gas hydrogen --vapour acetone", "hydrogen carries water only, not acetone"},
    {"chart --rh 50", "unknown option \"--rh\" for chart"},
    // Echoed text stays on its line.
    {{"-t", "20\n"}, "-t: \"20\\n\" is not a number"},
    {{"--gas", "ai\x01r\tx"}, "unknown carrier \"ai\\x01r\\tx\""},
    {std::vector<std::string>{"frob\nnicate"}, "unknown command \"frob\\nnicate\""},
    {{"chart", "--point", "20\r,50"}, "\"20\\r,50\""},
    {{"table", "-t", "0:10\n:5"}, "\"10\\n\" is not a number"},
    // One sign at most, for every number option, sweep end and step.
    {"-t +-20", "-t: \"+-20\" is not a number"},
    {"-p +-1", "-p: \"+-1\" is not a number"},
    {"--rh +-5", "--rh: \"+-5\" is not a number"},
    {"--x +-5", "--x: \"+-5\" is not a number"},
    {"--dew +-5", "--dew: \"+-5\" is not a number"},
    {"--wet-bulb +-5", "--wet-bulb: \"+-5\" is not a number"},
    {"--h +-5", "--h: \"+-5\" is not a number"},
    {"table -t +-20:0:5", "-t: \"+-20\" is not a number"},
    {"table -t 0:+-20:-5", "-t: \"+-20\" is not a number"},
    {"table -t 0:20:+-5", "-t: \"+-5\" is not a number"},
    {"chart -t +-20:0", "-t: \"+-20\" is not a number"},
    {"chart --x 0:+-5", "--x: \"+-5\" is not a number"},
    {"chart --point +-20,50", "has no valid dry-bulb temperature (\"+-20\" is not a number)"},
    // A step the printed points cannot show.
    {"table -t 20:20.00000000000001:1e-15", "-t: the step of 20:20.00000000000001:1e-15 does "
                                             "not move the value"},
    // Too small is not too large.
    {"-t 1e-400", "-t: \"1e-400\" underflows: it is nonzero but smaller than the smallest"},
    {"table --rh 0:1:1e-400", "--rh: \"1e-400\" underflows"},
    // Stray arguments, all of them, in order.
    {"-- a b c", "unexpected arguments \"a\", \"b\", \"c\" for state; it takes options only"},
    {"state x -- y", "unexpected arguments \"x\", \"y\" for state"},
    {"table -t 0:10:5 -- -t", "unexpected argument \"-t\" for table"},
    // Repeated options, flags included; --point is repeatable.
    {"chart --process --process --point 1,20 --point 5,50", "--process given more than once"},
    {"state --rh=5 --rh 6", "--rh given more than once"},
    {"state -t20 -t 30", "-t,--temperature given more than once"},
    {"chart -o a.svg -o b.svg", "-o,--output given more than once"},
    {{"chart", "-o", ""}, "-o: an empty file name; give a file to write, or - for standard output"},
    {{"chart", "--output="}, "-o,--output needs a value"},
    {{"state", "--rh="}, "--rh needs a value"},
    // Charts inside their limits only.
    {"chart -t 0:1e308", "-t: 0 to 1e+308 °C is outside the chart's limits; give low:high within "
                         "-150 to 350 °C, from 1 to 300 K wide"},
    {"chart -t -273.1:-200", "-t: -273.1 to -200 °C is outside the chart's limits"},
    {"chart -t 20:20.5", "from 1 to 300 K wide"},
    {"chart -p 1e300", "-p: 1e+300 bar is outside the chart's limits; give a pressure from 0.01 "
                       "to 100 bar"},
    {"chart --x 0:1e308", "--x: 0 to 1e+308 g/kg is outside the chart's limits"},
    {"chart --x 1000:2000", "--x: 1000 to 2000 g/kg lies above every state of the gas over 0 "
                            "to 50 °C (saturation reaches 86.7758 g/kg at most there)"},
    // The concentration inputs: from 0 up, one humidity input at most.
    {"--ppmv -1", "--ppmv: -1 is below 0; give a vapour mole fraction in ppmv from 0 up"},
    {"--vol abc", "--vol: \"abc\" is not a number; give a vapour volume fraction in vol % from 0 up"},
    {"--mg-m3 -5", "--mg-m3: -5 is below 0; give a vapour mass concentration in mg per m³"},
    {"--ppmv 5 --vol 1", "ppmv and vol fix the same vapour content at a given pressure; give one "
                         "of them with t, rh, wet_bulb, h, v or mg_m3"},
    {"-t 20 --ppmv 5 --vol 1", "-t, --ppmv, --vol given; give -t with one humidity input, or two "
                               "humidity inputs without -t: --rh, --x, --dew, --wet-bulb, --h, "
                               "--v, --ppmv, --vol, --mg-m3 or --mg-Nm3"},
    {"table --mg-m3 0:10:0", "--mg-m3: the step of 0:10:0 is 0"},
    // Units: si or ip; kJ in SI only; the bounds in the units given.
    {"--units imperial", "--units: unknown units \"imperial\"; give si or ip"},
    {"--units ip --kj", "--kj: kJ per kg are SI units"},
    {"--units ip -t -500", "-t: -500 is not above -459.67; give a dry-bulb temperature in °F above "
                           "-459.67"},
    {"--units ip -p 0", "-p: 0 is not above 0; give a total pressure in psia above 0"},
    {"table --units ip -t 0:10", "-t: \"0:10\" is not a sweep"},
    {"chart --units SI --units ip", "--units given more than once"},
    {"chart --kj", "unknown option \"--kj\" for chart"},
    {"chart --units ip -t 0:1e308", "-t: 0 to 1e+308 °F is outside the chart's limits; give "
                                    "low:high within -238 to 662 °F, from 1.8 to 540 °F wide"},
    {"chart --units ip -p 1e300", "give a pressure from 0.145038 to 1450.38 psia"},
    {"chart --units ip -t 14:122 --point 200,50",
     "--point 200,50: 200 °F lies outside the chart's -t range 14 to 122 °F; give -t 14:210"},
    // Chart points by any humidity input.
    {"chart --point 30,y=5", "--point: \"30,y=5\" names no humidity input or p (\"y=5\")"},
    {"chart --point 30,x=", "--point: \"30,x=\" has no valid absolute humidity"},
    {"chart --point 30,x=-1", "has no valid absolute humidity (-1 is below 0)"},
    {"chart --point 30,x=500", "--point 30,x=500: is above saturation (a relative humidity of"},
    {"chart --point 30,wet_bulb=-20", "--point 30,wet_bulb=-20: no physical state (a wet bulb this "
                                      "far below the dry bulb needs a negative humidity)"},
    // Process steps: the calculator's checks, then the library's refusals.
    {"frobnicate", "chart, heat, cool, mix, saturate, compress, humidify, serve, batch"},
    {"heat -t 10", "heat needs --to T, the outlet temperature"},
    {"compress -t 10 --to-p 2 --to 15", "compress: the outlet's 15 °C lies above the isothermal path's 10 °C"},
    {"compress -t 10 --to-p 0.5 --efficiency 0.8", "an isentropic efficiency is a compressor's"},
    {"compress -t 10 --to-p 2 --efficiency 1.5", "efficiency of 1.5 is out of range; accepted: above 0 up to 1"},
    {"saturate -t 30 --rh 20 --to-rh 60 --water -5", "water at -5 °C is ice, not liquid"},
    {"mix -p 2 --stream 35,40,flow=1kg/h,p=1 --stream 20,50,flow=1kg/h,p=1",
     "mix: -p gives the pressure of the streams without p=, and every stream gives its own"},
    {"compress -t 10", "compress needs --to-p P"},
    {"compress -t 10 --to-p 0", "--to-p: 0 is not above 0; give a total pressure in bar above 0"},
    {"cool -t 10 --to -300", "--to: -300 is not above -273.15"},
    {"heat -t 10 --to abc", "--to: \"abc\" is not a number"},
    {"heat -t 10 --to 20 --format csv", "a process step prints text or json"},
    {"heat -t 10 --to 20 --flow 1000", "--flow: \"1000\" has no unit; give a number and its unit: "
                                       "kg/h or lb/h"},
    {"heat -t 10 --to 20 --flow 5furlongs", "has an unknown unit (\"furlongs\")"},
    {"heat -t 10 --rh 20 --x 5 --to 20", "--rh and --x both given"},
    {"saturate -t 30 --rh 20", "saturate takes one outlet: --to T"},
    {"saturate -t 30 --rh 20 --to 20 --to-rh 90", "saturate takes one outlet"},
    {"mix --stream 35,40,flow=1kg/h", "mix needs two streams or more"},
    {"mix --stream 35,40,flow=1kg/h --stream 20,q=1,flow=1kg/h",
     "--stream: \"20,q=1,flow=1kg/h\" names no humidity input, flow or p"},
    {"mix --stream 35,40,flow=1kg/h --stream 20,x=-1,flow=1kg/h",
     "has no valid absolute humidity (-1 is below 0)"},
    {"heat -t 30 --to 10", "heat: the target 10 °C is below the inlet's 30 °C; heat accepts a target "
                           "from the inlet temperature up; use cool to lower it"},
    {"cool -t 10 --to 30", "use heat to raise it"},
    {"cool -t 20 --to -250", "cool: the gas has no state at the outlet, -250 °C"},
    // Steps to a target, the coil and the humidifier.
    {"cool -t 30 --rh 60", "cool needs --to T, the outlet temperature, or one target"},
    {"cool -t 30 --rh 60 --to 10 --recovery 50", "cool takes one outlet"},
    {"cool -t 30 --rh 60 --to-x 5 --to-ppmv 100", "cool takes one outlet"},
    {"cool -t 30 --rh 60 --to-rh 50", "cool takes one outlet"},
    {"cool -t 30 --rh 60 --recovery abc", "--recovery: \"abc\" is not a number; give a number from 0 up"},
    {"cool -t 30 --rh 60 --to-x 50", "above the inlet's; cool accepts from the inlet's"},
    {"cool -t 30 --rh 60 --to-lel 10", "the inlet has no share of the lower explosive limit"},
    {"cool --gas nitrogen --vapour toluene -t 40 --x 200 --recovery 99.99999",
     "needs an outlet below"},
    {"cool -t 26 --rh 50 --to 25 --to-rh 10", "no straight coil line"},
    {"heat -t 10 --rh 80 --to 20 --to-rh 30", "heat takes one outlet"},
    {"heat -t 10 --rh 80 --to-rh 90", "heat accepts from the inlet's 80 % down to"},
    {"humidify -t 22 --rh 10 --steam 1bar", "humidify takes one outlet: --to-rh RH"},
    {"humidify -t 22 --rh 10 --to-rh 40", "humidify takes one supply: --steam P (or P,T) or --water T"},
    {"humidify -t 22 --rh 10 --to-rh 40 --steam 1bar --water 15", "humidify takes one supply"},
    {"humidify -t 22 --rh 10 --to-rh 40 --steam abc", "--steam: \"abc\" has no valid pressure"},
    {"humidify -t 22 --rh 10 --to-rh 40 --steam 1bar,50", "below its saturation temperature"},
    {"humidify -t 22 --rh 30 --to-rh 20 --steam 1bar", "accepts from the inlet's 30 % up to about"},
    {"heat -t 20 --to 1e300", "heat: the gas has no state at the outlet, 1e+300 °C and 1.01325 bar"},
    {"heat -t 10 --rh 80 --to 40 --chart -", "--chart: give a file to write the chart to"},
    {"heat -t 20 --to 30 --flow -5kg/h", "heat: inlet: a flow must be a finite number above 0"},
    {"heat -t 20 --to 30 --flow 0kg/h", "heat: inlet: a flow must be a finite number above 0, got 0 kg/h"},
    {"mix --stream 35,40 --stream 20,50,flow=1kg/h", "mix: stream 1 has no flow"},
    {"mix --stream 35,40,flow=0kg/h --stream 20,50,flow=1kg/h",
     "mix: stream 1: a flow must be a finite number above 0, got 0 kg/h"},
    {"mix --stream 35,40,flow=1kg/h --stream 20,50,flow=1kg/h,p=2",
     "mix: stream 2 is at 2 bar, stream 1 at 1.01325 bar; mix accepts streams at one pressure"},
    {"saturate -t 30 --rh 20 --to 50", "saturate: the target 50 °C is above the inlet's 30 °C"},
    {"saturate -t 30 --rh 20 --to 5", "saturate: at 5 °C the inlet's enthalpy would need more vapour"},
    {"saturate -t 30 --rh 20 --to-rh 10", "saturate accepts from the inlet's 20 % up to 100 %"},
    // Each message names the option given.
    {"saturate -t 30 --rh 20 --to-rh -5", "--to-rh: -5 is below 0; give a relative humidity"},
    {"saturate -t 30 --rh 20 --to-rh abc", "--to-rh: \"abc\" is not a number"},
    {"mix --stream 35,40,flow=1kg/h --stream +-20,50,flow=1kg/h",
     "--stream: \"+-20,50,flow=1kg/h\" has no valid dry-bulb temperature (\"+-20\" is not a number)"},
    {"mix --stream 35,40,flow=1kg/h --stream 20,50,flow=1kg/h,p=-1",
     "has no valid total pressure (-1 is not above 0)"},
    // Flows in any unit of either system; duties in the unit asked for.
    {"heat -t 10 --to 20 --flow 5hp", "--flow: \"5hp\" has an unknown unit (\"hp\"); give a number "
                                      "and its unit: kg/h or lb/h of dry carrier, m3/h, m3/s, l/s, "
                                      "ft3/min or cfm of moist gas"},
    {"heat -t 10 --to 20 --flow 1kg/h --duty-unit hp",
     "--duty-unit: unknown unit \"hp\"; give kW, W, Btu/h, TR, ton or tons (TR: tons of "
     "refrigeration)"},
    {"mix --stream 35,40,flow=1kg/h --stream 20,50,flow=1kg/h --duty-unit", "--duty-unit needs a value"},
    // A flow whose hourly figures overflow, in every unit.
    {"heat -t 10 --to 40 --flow 1e308kg/h",
     "heat: a flow of 1e+308 kg/h of dry carrier makes the hourly amounts or duties overflow; "
     "accepted: a flow at which they are finite numbers, here up to about 5.90639e+303 kg/h"},
    {"cool -t 30 --rh 60 --to 10 --flow 1e308Nm3/h", "cool: a flow of 1.29111e+308 kg/h"},
    {"mix --stream 35,40,flow=1e308kg/h --stream 20,50,flow=1e308kg/h",
     "mix: the streams' flows add up to more than the largest number"},
    {"saturate -t 30 --rh 20 --to-rh 90 --flow 1.7e308Nm3/h",
     "saturate: inlet: a flow of 1.7e+308 in Nm³/h overflows in another unit of the stream; "
     "accepted: a flow whose kg/h, m³/h and Nm³/h are all finite numbers"},
    {"cool --gas hydrogen --vapour toluene -t 40 --to 5", "hydrogen carries water only"},
    // batch: its own arguments.
    {"batch --format xml", "--format: unknown format \"xml\"; give csv or jsonl"},
    {"batch --frob", "unknown option \"--frob\" for batch"},
    {"batch", "the input is empty"},
};

// Each row becomes a test of its own, numbered from 0, so a row put in the middle changes the
// names of those after it.
INSTANTIATE_TEST_SUITE_P(BadInput, Refuses, testing::ValuesIn(kRefusals));

// ---- states ----

TEST(State, IsWhatABareHumidgasPrints) {
  // The first comparison shows that state is the default command, the second pins the defaults
  // themselves: water in air at 20 °C, 1.01325 bar and 50 %. Changing a default means changing
  // this line and the other tests that leave it out.
  const Outcome bare = Humidgas(std::vector<std::string>{});
  EXPECT_EQ(bare.status, 0) << bare.err;
  EXPECT_EQ(bare.err, "");
  EXPECT_EQ(Humidgas("state").out, bare.out);
  EXPECT_EQ(Humidgas("state --gas air --vapour water -t 20 -p 1.01325 --rh 50").out, bare.out);
  // Options without a command also mean state.
  EXPECT_EQ(Humidgas("-t 20 --rh 50").out, bare.out);
}

// Builds the expected labels and units from the table of quantities and compares them line by
// line, and then checks a few whole lines for their exact spacing.
TEST(State, TextShowsEveryQuantityWithItsUnitAligned) {
  const Outcome run = Humidgas(std::vector<std::string>{});
  const std::vector<std::string> lines = Lines(run.out);
  EXPECT_EQ(lines[0], "water in air: t = 20 °C, p = 1.01325 bar, rh = 50 %");
  // Every row of the quantities table in its order, then the vapour's own
  // rows; water has no LEL and no frost point above freezing, each said once.
  struct Row {
    std::string label, unit;
  };
  std::vector<Row> expected;
// The .def file names each quantity through a macro, and here the macro turns it into a row. A
// quantity added to the file is thus expected in the output without a change to this test.
#define HUMIDGAS_QUANTITY(id, key, type, label, unit, column, search) expected.push_back({label, unit});
// The limit itself is skipped among the vapour's rows, because for water the row of the share
// stands for both.
#define HUMIDGAS_VAPOUR_QUANTITY(id, key, type, label, unit, column) \
  if (std::string(key) != "lower_explosive_limit_vol_percent") expected.push_back({label, unit});
#include "humidgas/api/quantities.def"
  // Two rows have no number at the default state, so their expected ends are replaced. At 20 °C
  // and 50 % the dew point is above freezing, hence no frost point.
  for (Row& row : expected) {
    if (row.label == "share of the lower explosive limit")
      row = {"lower explosive limit", "none: water is not flammable"};
    if (row.label == "frost point")
      row.unit = "not available (no frost: the dew point is above freezing)";
  }
  // Four lines more than rows: two before them, the first being the heading, and two after them,
  // the last being the note. This is fatal because the loop indexes the lines by their row.
  ASSERT_EQ(lines.size(), expected.size() + 4) << run.out;
  std::size_t unit_column = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::string& line = lines[i + 2];
    EXPECT_EQ(line.rfind("  " + expected[i].label, 0), 0u) << line;
    const std::string tail = expected[i].unit.empty() ? "" : "  " + expected[i].unit;
    // Fatal because the substr below would throw if the line were shorter than its expected end.
    ASSERT_GE(line.size(), tail.size());
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
    // The numbers end in one column, so the units start in one column
    // (counted in code points: "³" is two bytes, one column).
    const auto columns = [](const std::string& text) {
      std::size_t n = 0;
      // Counts the bytes that do not continue a UTF-8 character. The two bytes of ³ are 0xC2 and
      // 0xB3, of which the second has the top bits 10 and is not counted.
      for (char c : text) n += (c & 0xC0) != 0x80;
      return n;
    };
    // The width of the line without its unit, which is the column where the number ends. The first
    // row sets it and the others are held to it.
    const std::size_t column = columns(line.substr(0, line.size() - tail.size()));
    if (i == 0) unit_column = column;
    // The two replaced ends start with none and not available, so the letter n marks a reason. An
    // empty unit reads as the terminating null character here, so a row without a unit is checked
    // too.
    if (expected[i].unit[0] != 'n') {  // not a reason
      EXPECT_EQ(column, unit_column) << line;
    }
  }
  EXPECT_EQ(lines[2], "  saturation pressure                          2.346  kPa");
  // Water has no LEL and no share of it: said once.
  EXPECT_EQ(lines[18], "  lower explosive limit                  none: water is not flammable");
  // The first and the last place found being the same means that the word occurs no more than
  // once; the line checked above shows that it is there.
  EXPECT_EQ(run.out.find("flammable"), run.out.rfind("flammable")) << run.out;
  // Only the frost point of a state above freezing is not available.
  EXPECT_EQ(run.out.find("not available"), run.out.find("not available (no frost")) << run.out;
  // Together with the line before, this leaves a single not available in the text, the one of the
  // frost point.
  EXPECT_EQ(run.out.find("not available"), run.out.rfind("not available")) << run.out;
  // Every humid state carries the dry-carrier transport note.
  EXPECT_EQ(lines.back(), "note: the viscosity and conductivity are the dry carrier's; the vapour "
                          "does not change them");
}

// The JSON must name what was put in, who answered and each quantity under a key that carries its
// unit. A missing value is expected as null with its reason beside it, not left out.
TEST(State, JsonNamesTheInputsAndEveryQuantityWithItsUnit) {
  const json j = Json("");
  EXPECT_EQ(j["gas"]["name"], "air");
  EXPECT_EQ(j["gas"]["class"], "CGas");
  EXPECT_EQ(j["vapour"]["name"], "water");
  EXPECT_EQ(j["component"], "CGas");
  // The library compares numbers by value, whether integer or floating, so the 20 here also equals
  // a printed 20.0.
  EXPECT_EQ(j["inputs"], json::parse(R"({"t_C": 20, "p_bar": 1.01325, "rh_percent": 50})"));
  // Every quantity of the table by its key: a number, but for the % of LEL,
  // which water has not, and the frost point, which a dew point above
  // freezing has not, each null with its reason beside it.
  const std::vector<std::string> keys = {
#define HUMIDGAS_QUANTITY(id, key, ...) key,
#include "humidgas/api/quantities.def"
  };
  // Two more entries than quantities, since each of the two nulls brings a second key ending in
  // _reason.
  ASSERT_EQ(j["state"].size(), keys.size() + 2);
  for (const std::string& key : keys) {
    if (key == "lel_percent" || key == "frost_point_C") {
      EXPECT_TRUE(j["state"][key + "_reason"].is_string()) << key;
    } else {
      EXPECT_TRUE(j["state"][key].is_number()) << key;
    }
  }
  EXPECT_TRUE(j["state"]["lel_percent"].is_null());
  EXPECT_EQ(j["state"]["lel_percent_reason"],
            "not available (the safety source lists the vapour as non-flammable)");
  EXPECT_TRUE(j["state"]["frost_point_C"].is_null());
  EXPECT_TRUE(j["vapour"]["lower_explosive_limit_vol_percent"].is_null());
  EXPECT_EQ(j["state"]["relative_humidity_percent"], 50);
  EXPECT_EQ(j["vapour"]["molecular_weight_kg_per_kmol"], 18);
  EXPECT_EQ(j["vapour"]["boiling_point_C"], 100);
  EXPECT_EQ(j["vapour"]["latent_heat_J_per_kg"], 2490075);
  ASSERT_EQ(j["notes"].size(), 1u);
  EXPECT_EQ(j["notes"][0]["key"], "dry_carrier_transport");
  EXPECT_EQ(j["notes"][0]["text"],
            "the viscosity and conductivity are the dry carrier's; the vapour does not change "
            "them");
  // The program's own arithmetic.
  const json& s = j["state"];
  // Relative humidity is the partial pressure over the saturation pressure. With about 2.346 kPa
  // at 20 °C, 50 % gives about 1.173 kPa.
  EXPECT_DOUBLE_EQ(s["vapour_partial_pressure_kPa"].get<double>(),
                   s["saturation_pressure_kPa"].get<double>() * 0.5);
  // The mole fraction is the partial pressure over the total, here 101.325 kPa: 1.173 kPa is about
  // 11 580 ppmv. Taking both from the printed numbers checks that they belong to one state.
  EXPECT_DOUBLE_EQ(s["vapour_mole_fraction_ppmv"].get<double>(),
                   1e6 * s["vapour_partial_pressure_kPa"].get<double>() / 101.325);
}

// A vapour other than the carrier's own water is answered by the mixture class, which names the
// codes of both. The test fixes these names and the constants, and then asks for the same state in
// three spellings.
TEST(State, AcetoneInNitrogenIsAMixtureOfTheirCodes) {
  const json j = Json("--gas nitrogen --vapour acetone -t 20 --rh 50");
  EXPECT_EQ(j["component"], "CMiscela of codes 2 and 105");
  EXPECT_EQ(j["gas"]["class"], "CAzoto");
  EXPECT_EQ(j["vapour"]["class"], "CAcetone");
  EXPECT_EQ(j["vapour"]["code"], 105);
  EXPECT_EQ(j["vapour"]["molecular_weight_kg_per_kmol"], 58);
  EXPECT_EQ(j["vapour"]["boiling_point_C"], 56);
  EXPECT_EQ(j["vapour"]["latent_heat_J_per_kg"], 510570);
  // Acetone's Antoine curve at 20 °C, 25.2 kPa, not water's 2.3 kPa.
  EXPECT_NEAR(j["state"]["saturation_pressure_kPa"].get<double>(), 25.2145, 1e-4);
  // Codes and any case name the same substances.
  EXPECT_EQ(Json("--gas 2 --vapour 105 -t 20 --rh 50"), j);
  // Leaves out -t and --rh, whose defaults are the 20 and 50 given above, so the same document is
  // expected again.
  EXPECT_EQ(Json("--gas NITROGEN --vapour Acetone"), j);
}

// Every carrier of the substance table, as list gives it.
TEST(State, WaterInACarrierIsTheCarriersOwnClass) {
  // The carriers are read from the program's own list, so a new one is covered without a change to
  // the loop. The count is kept to be checked at the end.
  std::size_t carriers = 0;
  const json list = Json("list");
  for (const json& s : list["substances"]) {
    if (s["role"] != "carrier") continue;
    ++carriers;
    const std::string name = s["name"];
    EXPECT_EQ(Json("--gas " + name)["component"], s["class"]) << name;
  }
  // Without this the test would also pass if the list named no carrier at all. It has to be raised
  // when one is added.
  EXPECT_EQ(carriers, 5u);
  // Steam is a vapour of its own with code 106, so even in air it goes through the mixture class.
  EXPECT_EQ(Json("--gas air --vapour steam")["component"], "CMiscela of codes 1 and 106");
}

// Each humidity input the state reports gives back the same relative
// humidity; the tolerance covers the library's wet-bulb and dew-point solvers.
TEST(State, EveryHumidityInputRoundTripsToTheRelativeHumidity) {
  for (const std::string pair : {"--gas air --vapour water", "--gas nitrogen --vapour acetone"}) {
    // Neither the temperature nor the pressure is a default, so an input that ignored -t or -p
    // would not come back to 40 %.
    const std::string base = pair + " -t 25 -p 1.2";
    const json state = Json(base + " --rh 40")["state"];
    const struct {
      const char* option;
      const char* input_key;
      const char* state_key;
    } inputs[] = {{"--x", "x_g_per_kg", "absolute_humidity_g_per_kg"},
                  {"--dew", "dew_C", "dew_point_C"},
                  {"--wet-bulb", "wet_bulb_C", "wet_bulb_temperature_C"},
                  {"--h", "h_J_per_kg", "enthalpy_J_per_kg"},
                  {"--v", "v_m3_per_kg", "specific_volume_m3_per_kg"},
                  {"--mg-Nm3", "mg_Nm3", "mass_concentration_mg_per_Nm3_dry"}};
    // One state at 40 % supplies the values: what it prints for a quantity is fed back as the
    // input, and the relative humidity has to return. The two keys of a row differ because an
    // input and the state's quantity are named differently.
    for (const auto& in : inputs) {
      // dump() writes enough digits to read back as the same double, so the program receives
      // exactly the number it printed.
      const std::string args = base + " " + in.option + " " + state[in.state_key].dump();
      const json back = Json(args);
      EXPECT_NEAR(back["state"]["relative_humidity_percent"].get<double>(), 40, 0.01) << args;
      // JSON's numbers read back exactly.
      EXPECT_EQ(back["inputs"][in.input_key], state[in.state_key]) << args;
    }
  }
}

// A value that starts with a minus sign must be taken as the value of its option and not as
// another option, with an exponent as well as without.
TEST(State, NegativeValuesReachTheirChecks) {
  EXPECT_EQ(Json("-t -10")["inputs"]["t_C"], -10);
  EXPECT_EQ(Json("-t -1e1 --dew -25")["inputs"]["dew_C"], -25);
}

// A solvent in an inert carrier by its concentration: the mole fraction, the
// mass concentration and the share of the lower explosive limit, with the
// note that the carrier holds no oxygen.
TEST(State, AcetoneInNitrogenByItsConcentrationShowsItsShareOfTheLel) {
  const json j = Json("state --gas nitrogen --vapour acetone -t 30 --ppmv 20000");
  EXPECT_EQ(j["inputs"], json::parse(R"({"t_C": 30, "p_bar": 1.01325, "ppmv": 20000})"));
  const json& s = j["state"];
  // 20000 ppmv is 0.02 of the moles, which is 2 vol %. The tolerances leave room for the rounding
  // of a path from the input to a humidity and back.
  EXPECT_NEAR(s["vapour_mole_fraction_ppmv"].get<double>(), 20000, 1e-9);
  EXPECT_NEAR(s["vapour_volume_percent"].get<double>(), 2, 1e-12);
  // Ideal gas: 0.02 x 101325 Pa x 58 kg/kmol / (8314.462618 J/(kmol K) x 303.15 K).
  EXPECT_NEAR(s["mass_concentration_mg_per_m3"].get<double>(),
              1e6 * 0.02 * 101325 * 58 / (8314.462618 * 303.15), 1e-6);
  EXPECT_TRUE(s["mass_concentration_mg_per_Nm3_dry"].is_number());
  EXPECT_TRUE(s["specific_volume_m3_per_kg"].is_number());
  // 2 vol % of acetone's 2.5 vol % LEL.
  EXPECT_NEAR(s["lel_percent"].get<double>(), 80, 1e-9);
  EXPECT_EQ(j["vapour"]["lower_explosive_limit_vol_percent"], 2.5);
  // The keys are collected and searched, so the test does not depend on the order of the notes or
  // on others beside these two.
  std::vector<std::string> keys;
  for (const json& n : j["notes"]) {
    keys.push_back(n["key"]);
    EXPECT_TRUE(n["text"].is_string());
  }
  EXPECT_NE(std::find(keys.begin(), keys.end(), "inert_carrier"), keys.end()) << j["notes"];
  EXPECT_NE(std::find(keys.begin(), keys.end(), "lel_half"), keys.end()) << j["notes"];
  // Each concentration input gives the same state back.
  for (const char* args : {"--vol 2", "--mg-m3 46631.87133405059"}) {
    const json back = Json(std::string("--gas nitrogen --vapour acetone -t 30 ") + args);
    EXPECT_NEAR(back["state"]["vapour_mole_fraction_ppmv"].get<double>(), 20000, 1e-6) << args;
  }
  // The unit is printed after two spaces, and the newline in the fragment makes sure that nothing
  // follows it.
  const Outcome text = Humidgas("--gas nitrogen --vapour acetone -t 30 --ppmv 20000");
  EXPECT_NE(text.out.find("  share of the lower explosive limit             80  % LEL\n"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("note: the carrier holds no oxygen"), std::string::npos) << text.out;
}

// IP units: the same state as SI, converted, with keys that name their units.
TEST(State, InIpUnitsIsTheSiStateConverted) {
  const json si = Json("-t 30 --dew 15");
  // 86 °F is (86 - 32) / 1.8 = 30 °C and 59 °F is 15 °C, so both commands ask for the same state.
  // The pressure is left out in both, and its default must be converted too.
  const json ip = Json("--units ip -t 86 --dew 59");
  EXPECT_EQ(ip["units"], "ip");
  EXPECT_EQ(ip["inputs"], json::parse(R"({"t_F": 86, "p_psia": 14.69594877551345, "dew_F": 59})"));
  // Each row says that the IP number is the SI number times the factor, plus the offset. The
  // offset is used by the temperatures alone. One g/kg is 7 gr/lb because a pound has 7000 grains,
  // and 2326 J/kg make one Btu/lb.
  const struct {
    const char* si_key;
    const char* ip_key;
    double factor, offset;
  } keys[] = {
      {"saturation_pressure_kPa", "saturation_pressure_psia", 1000 / 6894.757293168361, 0},
      {"absolute_humidity_g_per_kg", "absolute_humidity_gr_per_lb", 7, 0},
      {"enthalpy_J_per_kg", "enthalpy_Btu_per_lb", 1 / 2326.0, 0},
      {"dew_point_C", "dew_point_F", 1.8, 32},
      {"wet_bulb_temperature_C", "wet_bulb_temperature_F", 1.8, 32},
      {"density_kg_per_m3", "density_lb_per_ft3", 0.3048 * 0.3048 * 0.3048 / 0.45359237, 0},
      {"specific_heat_J_per_kg_K", "specific_heat_Btu_per_lb_F", 1 / 4186.8, 0},
      {"viscosity_Pa_s", "viscosity_lb_per_ft_h", 3600 * 0.3048 / 0.45359237, 0},
      {"conductivity_W_per_m_K", "conductivity_Btu_per_h_ft_F",
       3600 * 0.3048 / (1055.05585262 * 1.8), 0},
      {"specific_volume_m3_per_kg", "specific_volume_ft3_per_lb",
       0.45359237 / (0.3048 * 0.3048 * 0.3048), 0},
      {"relative_humidity_percent", "relative_humidity_percent", 1, 0},
      {"mass_concentration_mg_per_m3", "mass_concentration_mg_per_m3", 1, 0},
      {"saturation_humidity_g_per_kg", "saturation_humidity_gr_per_lb", 7, 0},
      {"degree_of_saturation", "degree_of_saturation", 1, 0},
      {"oxygen_volume_percent", "oxygen_volume_percent", 1, 0},
  };
  for (const auto& k : keys) {
    // Fatal, so that a key missing or null stops here under its name and not with an exception
    // from get.
    ASSERT_TRUE(ip["state"][k.ip_key].is_number()) << k.ip_key;
    const double expected = si["state"][k.si_key].get<double>() * k.factor + k.offset;
    // 86 °F and 59 °F are 30 °C and 15 °C to within rounding.
    EXPECT_NEAR(ip["state"][k.ip_key].get<double>(), expected, 1e-9 * std::fabs(expected) + 1e-9)
        << k.ip_key;
  }
  // The SI key must be gone, not stand beside the IP one, so that a reader cannot pick up the
  // wrong unit.
  EXPECT_FALSE(ip["state"].contains("dew_point_C"));
  EXPECT_EQ(ip["vapour"]["boiling_point_F"], 212);
  const Outcome text = Humidgas("--units ip -t 86 --dew 59");
  // With two spaces before the unit and the newline after it, a unit that is merely part of a
  // longer one does not match.
  for (const char* unit : {"  psia\n", "  gr/lb\n", "  Btu/lb\n", "  °F\n", "  lb/ft³\n",
                           "  ft³/lb\n", "  Btu/(lb·°F)\n", "  lb/(ft·h)\n", "  Btu/(h·ft·°F)\n"})
    EXPECT_NE(text.out.find(unit), std::string::npos) << unit << "\n" << text.out;
}

// The ASHRAE IP tables' zero (dry air at 0 °F, liquid water at 32 °F): 75 °F
// and 50 % have the tables' 28.1 Btu/lb; the humidity is the library's own
// (the Handbook's 64.6 gr/lb lies below it with its lower water curve).
TEST(State, AshraeIpDatumGivesTheTablesEnthalpy) {
  const json library = Json("--units ip -t 75 --rh 50");
  const json ashrae = Json("--units ip -t 75 --rh 50 --ip-datum ashrae");
  const double h = ashrae["state"]["enthalpy_Btu_per_lb"].get<double>();
  // The value is read to one decimal from a printed table, hence the wide tolerance of half a unit
  // of that decimal.
  EXPECT_NEAR(h, 28.1, 0.05);
  EXPECT_NEAR(ashrae["state"]["absolute_humidity_gr_per_lb"].get<double>(), 64.9, 0.05);
  // Moving the zero of dry air from 32 °F down to 0 °F adds its specific heat times 32: 0.240 × 32
  // = 7.68 Btu/lb, the same at every state. The water keeps its zero, so the humidity does not
  // enter.
  EXPECT_NEAR(h - library["state"]["enthalpy_Btu_per_lb"].get<double>(), 0.240 * 32, 1e-12);
  EXPECT_EQ(ashrae["ip_enthalpy_datum"], "ashrae");
  EXPECT_EQ(library["ip_enthalpy_datum"], "library");
  // The datum concerns IP alone, so an SI document does not mention it.
  EXPECT_FALSE(Json("-t 24 --rh 50").contains("ip_enthalpy_datum"));
  // An --h given in IP is read from the same zero.
  char given[32];
  // Seventeen significant digits recover any double. The longest such text has 24 characters,
  // which fits the buffer with its terminator.
  std::snprintf(given, sizeof given, "%.17g", h);
  const json back = Json(std::string("--units ip -t 75 --ip-datum ashrae --h ") + given);
  EXPECT_NEAR(back["state"]["relative_humidity_percent"].get<double>(), 50, 1e-9);
  const Outcome text = Humidgas("--units ip -t 75 --rh 50 --ip-datum ashrae");
  // at() throws if the line is missing, where [] would be undefined.
  EXPECT_EQ(Lines(text.out).at(1),
            "enthalpy datum: ashrae (dry air at 0 °F, liquid water at 32 °F, as the ASHRAE IP "
            "tables)");
  // A step's enthalpies move with its states, its duties do not.
  const json heat = Json("heat --units ip --ip-datum ashrae -t 50 --rh 60 --to 75");
  const json heat_library = Json("heat --units ip -t 50 --rh 60 --to 75");
  // Checks the 7.68 Btu/lb again on a step's outlet. A duty is a difference of enthalpies, in
  // which the shift cancels, so it must be equal to the last digit.
  EXPECT_NEAR(heat["outlet_enthalpy_Btu_per_lb"].get<double>() -
                  heat_library["outlet_enthalpy_Btu_per_lb"].get<double>(),
              7.68, 1e-12);
  EXPECT_EQ(heat["duty_Btu_per_lb"], heat_library["duty_Btu_per_lb"]);
}

// ---- answers ----

struct Answer {
  const char* args;
  const char* shows;  // a fragment of standard output
  // Must not be empty: an empty fragment is found at position 0, and the test would fail. Rows
  // that have nothing of their own to exclude use a word such as nan.
  const char* never;  // what standard output must not hold
};

class Answers : public testing::TestWithParam<Answer> {};

// Checks for one fragment that must be there and one that must not. The second catches a number or
// a unit that slips in beside the right answer.
TEST_P(Answers, WithStatus0AndNothingOnStandardError) {
  const Outcome run = Humidgas(GetParam().args);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find(GetParam().shows), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find(GetParam().never), std::string::npos) << run.out;
}

// The fragments of text output keep their exact spacing, so these rows also hold the alignment of
// the columns. Some numbers can be followed by hand: a duty of 30.569 kJ/kg at 1000 kg/h is 30569
// / 3600 = 8.49139 kW, which is 2.41449 TR, and both 400 l/s and 0.4 m³/s are 1440 m³/h.
const Answer kAnswers[] = {
    // A step at an altitude: the standard atmosphere's pressure at 1500 m.
    {"heat -t 10 --rh 50 --to 30 --altitude 1500 --format json", "\"p_bar\": 0.845559323114",
     "\"p_bar\": 1.01325"},
    // A negative zero is zero.
    {"--rh -0", "rh = 0 %", "-0 "},
    {"--rh -0 --format json", "\"rh_percent\": 0.0", "-0.0"},
    {"--rh -0 --format csv", ",20,1.01325,0,", ",-0,"},
    {"table --rh -0:10:5", "rh from 0 to 10 %", "  -0  "},
    {"--x -0.0 -t -0", "t = 0 °C", "-0 "},
    // A plus sign alone is fine.
    {"-t +20 --rh +50", "t = 20 °C, p = 1.01325 bar, rh = 50 %", "-20"},
    // The smallest numbers a double holds are numbers.
    {"-t 1e-310", "t = 1e-310 °C", "underflow"},
    // The chart's own limits are drawable.
    {"chart -t 50:350 -p 100", "<svg", "NaN"},
    {"chart -t -150:-90 -p 0.01", "<svg", "NaN"},
    // Outside the correlations a number is not given but its reason is,
    // whatever the class computes there.
    {"-t -40 --rh 100",
     "  wet-bulb temperature                   not available (the wet bulb lies below the search's "
     "-30 °C)\n",
     "-30  °C"},
    // Above -30 °C, a wet bulb the search would stop at -30 °C.
    {"-t -29.5 --rh 2", "not available (the wet bulb lies below the search's -30 °C)", "-30  °C"},
    {"--dew -250", "vapour partial pressure                not available (outside the range of "
                   "the correlations)",
     "relative humidity                              100  %"},
    {"-t -250", "saturation pressure                    not available (outside the range of the "
                "correlations)",
     "e+85"},
    {"--gas argon -t 400 --rh 0", "viscosity                              not available (outside "
                                  "the range of the correlations)",
     "Pa s"},
    {"--gas argon -t -120", "viscosity                              not available (outside", "Pa s"},
    {"--gas nitrogen -t 1300", "viscosity                              not available (outside",
     "Pa s"},
    {"--gas methane -t 1300", "viscosity                              not available (outside",
     "Pa s"},
    {"--gas hydrogen -t 1600", "conductivity                           not available (outside",
     "W/(m K)"},
    {"-t 1e5 --rh 0", "saturation pressure                    not available (outside", "J/(kg K)"},
    {"-t 1e5 --rh 0", "note: a quantity lies outside the range of its correlation and is not given",
     "nan"},
    // Enthalpies in kJ on request; the input too.
    {"--kj", "38.5489  kJ/kg\n", "  J/kg\n"},
    {"--kj --h 38.5489 --format json", "\"enthalpy_kJ_per_kg\": 38.5489", "\"enthalpy_J_per_kg\""},
    {"--kj --format csv", ",enthalpy_kJ_per_kg,", "_J_per_kg,"},
    // The new inputs and outputs in each format.
    {"--ppmv 10000", "vapour mole fraction = 10000 ppmv", "not a number"},
    {"--vol 1 --format csv", "gas,vapour,t_C,p_bar,vol_percent,", ",ppmv,"},
    {"--mg-m3 8000 --format json", "\"mg_m3\": 8000", "nan"},
    {"table --ppmv 0:20000:10000 --vapour acetone --gas nitrogen", "vapour mole fraction given",
     "nan"},
    // IP units in every command.
    // The defaults in IP are shown short, the class only on request.
    {"--units ip", "water in air: t = 68 °F, p = 14.6959 psia, rh = 50 %", "°C"},
    {"--units ip -p 14.69594877551345", "p = 14.69594877551345 psia", "answered by"},
    {"-t 25.5653076171875", "t = 25.5653076171875 °C", "answered by"},
    {"--verbose", "water in air, answered by CGas: t = 20 °C", "CGas:\n"},
    {"--gas 2 --vapour 114 --verbose", "toluene in nitrogen, answered by CMiscela of codes 2 and "
                                        "114: t = 20 °C",
     "nan"},
    {"table -t 0:10:5 --verbose", "water in air, answered by CGas: p = 1.01325 bar", "nan"},
    {"table --units ip -t 32:50:9", "water in air: p = 14.6959 psia, rh = 50 %", "answered by"},
    {"--gas nitrogen --vapour toluene", "toluene in nitrogen: t = 20 °C", "CMiscela"},
    {"--vapour steam", "  lower explosive limit                  none: steam is not flammable\n",
     "non-flammable"},
    // A chart's subtitle names no class either.
    {"chart", ">absolute humidity and enthalpy per kg of dry air (humidgas ", "answered by"},
    {"--units IP --format csv", "gas,vapour,t_F,p_psia,rh_percent,saturation_pressure_psia,", "_C,"},
    {"table --units ip -t 32:212:18", "t from 32 to 212 °F in steps of 18", " kPa "},
    {"chart --units ip --point 86,rh=40 --point 70,x=70", "dry-bulb temperature, °F", "°C"},
    {"chart --units ip", "absolute humidity, gr/lb of dry air", "kJ/kg"},
    // Chart points by any humidity input.
    {"chart --point 30,rh=40 --point 30,x=12 --point 30,dew=10 --point 30,wet_bulb=20",
     "class=\"state-point\" data-t=\"30\"", "NaN"},
    // Process steps, each with its inlet, outlet and balance.
    {"heat -t 10 --rh 80 --to 40 --flow 1000kg/h",
     "heat: water in air\n\n"
     "                                               inlet       outlet\n"
     "  dry-bulb temperature                            10           40  °C\n",
     "condensate"},
    {"heat -t 10 --rh 80 --to 40 --verbose", "heat: water in air, answered by CGas\n", "nan"},
    {"mix --stream 35,40,flow=1kg/h --stream 20,50,flow=1kg/h --verbose",
     "mix: water in air, answered by CGas\n", "nan"},
    {"heat -t 10 --rh 80 --to 40 --flow 1000kg/h", "  duty            30.569  kJ/kg  8.49139  kW\n",
     "nan"},
    {"cool --gas nitrogen --vapour toluene -t 40 --x 50 --to 5 --flow 500Nm3/h",
     "  recovery                 18.8655  %\n", "nan"},
    {"cool --gas nitrogen --vapour toluene -t 40 --x 50 --to 5 --flow 500Nm3/h",
     "  flow of dry carrier                      624.909      624.909  kg/h\n"
     "  flow of moist gas                        581.907      515.408  m³/h\n"
     "  flow of dry carrier, normal                  500          500  Nm³/h\n", "nan"},
    {"cool -t 30 --rh 50 --to 25", "  condensate                    0  g/kg\n", "nan"},
    {"mix --stream 35,rh=40,flow=1000kg/h --stream 20,rh=50,flow=2000kg/h",
     "    inlet 1      inlet 2       outlet\n", "nan"},
    {"mix --stream 35,40,flow=1000kg/h --stream 20,x=8,flow=500Nm3/h --stream 10,dew=5,flow=800m3/h",
     "  dew point                                  19.4187      10.7052      4.99993       13.054  °C\n",
     "nan"},
    {"mix --stream 50,100,flow=1000kg/h --stream 0,100,flow=1000kg/h", "note: ", "nan"},
    // The water taken up at 50 °C brings its enthalpy: more evaporates than
    // at constant enthalpy (28.02 g/kg).
    {"saturate -t 120 --x 10 --to 50", "  evaporated          30.4872  g/kg\n", "nan"},
    {"saturate -t 30 --rh 20 --to-rh 90", "saturate: water in air\n", "nan"},
    // A mix holds the mixed enthalpy at the mixed humidity, in any order of
    // its streams (once 52 °C for a mixed 17.3 °C, and 56 °C one way, 25.5 °C
    // the other), and fog has no duty.
    {"mix --stream 15,rh=95,flow=2000kg/h --stream 22,rh=30,flow=1000kg/h",
     "  dry-bulb temperature                            15          22      17.3184  °C\n",
     "mixing line"},
    {"mix --stream 25,x=10,flow=1000kg/h --stream 26,x=5,flow=1000kg/h",
     "  dry-bulb temperature                            25           26      25.4977  °C\n", "nan"},
    {"mix --stream 26,x=5,flow=1000kg/h --stream 25,x=10,flow=1000kg/h",
     "  dry-bulb temperature                            26           25      25.4977  °C\n", "nan"},
    {"mix --stream 40,rh=95,flow=1000kg/h --stream 0,rh=95,flow=1000kg/h",
     "  duty                          0  kJ/kg         0  kW\n", "nan"},
    {"compress -t 30 --rh 60 -p 1.01325 --to-p 8", "  condensate              12.7862  g/kg\n", "nan"},
    {"compress -t 30 --rh 60 --to-p 0.5", "  condensate                    0  g/kg\n", "nan"},
    {"heat -t 50 --rh 80 --to 104 --flow 100lb/h --units ip", " Btu/h\n", " kW\n"},
    {"heat -t 50 --rh 80 --to 104 --flow 100lb/h --units ip --format json",
     "\"duty_Btu_per_h\": ", "_kW\""},
    {"cool -t 40 --rh 80 --to 10 --format json", "\"condensate_g_per_kg\": ", "\"duty_kW\""},
    {"heat -t 10 --rh 80 --to 40 --flow 1000kg/h --duty-unit TR",
     "  duty            30.569  kJ/kg  2.41449  TR\n", " kW\n"},
    {"heat -t 10 --rh 80 --to 40 --flow 1000kg/h --duty-unit tons --format json",
     "\"duty_TR\": 2.41448529592", "\"duty_kW\""},
    {"heat --units ip -t 50 --rh 80 --to 104 --flow 2000cfm --duty-unit tr",
     "  flow of moist gas                           2000     2211.9  ft³/min\n", "Btu/h"},
    {"heat -t 10 --rh 80 --to 40 --flow 400l/s", "  flow of moist gas                             "
                                                  "1440      1592.56  m³/h\n", "nan"},
    {"heat -t 10 --rh 80 --to 40 --flow 0.4m3/s", "  flow of moist gas                             "
                                                   "1440      1592.56  m³/h\n", "nan"},
    // Steps to a target, the coil and the humidifier.
    {"cool --gas nitrogen --vapour toluene -t 40 --x 200 --flow 500Nm3/h --recovery 95",
     "target: recovery at least 95 %; reached 95 % at an outlet of -15.8199 °C", "nan"},
    {"cool --gas nitrogen --vapour toluene -t 40 --x 200 --flow 500Nm3/h --to-mg-Nm3 20000",
     "  vapour out              16.0023  g/kg          10  kg/h\n", "nan"},
    {"cool -t 26 --rh 50 --to 13 --to-rh 90",
     "coil: apparatus dew point 10.7382 °C, bypass factor 0.148203, sensible heat ratio 0.708797",
     "nan"},
    {"cool -t 26 --rh 50 --to 13 --to-rh 90 --format json", "\"bypass_factor\": ", "nan"},
    // Each line of a process as its step runs: the cool below its dew point to
    // saturation bends; one to a state short of it runs straight to its ADP.
    {"chart --gas nitrogen --vapour toluene --point 40,x=200 --point 45,x=200 --point -10,rh=100 "
     "--process --steps heat,cool",
     "<polyline class=\"process\"", "nan"},
    {"chart --point 26,50 --point 13,90 --process --steps cool", "class=\"apparatus-dew-point\"",
     "<polyline class=\"process\""},
    // A point left out of the process: two points, no line.
    {"chart --point 20,50 --point 30,50 --process --steps none", "state-point", "class=\"process\""},
    {"cool -t 80 --rh 50 --to 60 --to-rh 90 --units ip --format json", "\"apparatus_dew_point_F\": ",
     "_C\": 5"},
    {"heat -t 10 --rh 80 --to-rh 30 --format json", "\"asked_percent\": 30", "nan"},
    // An inert carrier is diluted with itself, not with air.
    {"--gas nitrogen --vapour toluene -t 40 --x 200",
     "flammable if air is let in: dilute with the inert carrier, never with air", "ventilate"},
    {"compress -t 30 --rh 0 --to-p 8 --efficiency 0.8", "compressor: isentropic efficiency 0.8",
     "nan"},
    {"compress -t 30 --rh 0 --to-p 8", "  shaft work              179.801  kJ/kg", "nan"},
    {"saturate -t 35 --rh 20 --to-rh 90 --flow 10000m3/h",
     "  duty                      0  kJ/kg         0  kW\n", "nan"},
    {"humidify -t 22 --x 2.05128 --flow 6562.63kg/h --steam 1bar --to-rh 40",
     "  steam           4.81424  g/kg   31.5941  kg/h\n", "nan"},
    {"humidify -t 22 --x 2.05128 --steam 1bar,150 --to-x 6", "steam: at 1 bar, 150 °C", "nan"},
    {"humidify -t 30 --rh 20 --water 15 --to-rh 60 --format json", "\"supply\": \"liquid\"",
     "supply_p_bar"},
    {"humidify --units ip -t 70 --rh 10 --steam 15psia --to-rh 40", "steam: at 15 psia", "nan"},
};

INSTANTIATE_TEST_SUITE_P(GoodInput, Answers, testing::ValuesIn(kAnswers));

// The library marks an impossible result with special numbers. The test takes their values from
// the library's header and looks for their digits in the output, so it follows if a value is
// changed there.
TEST(State, SentinelsReadAsTheirReasonsNeverAsNumbers) {
  const Outcome dry = Humidgas("--rh 0");
  EXPECT_EQ(dry.status, 0);
  EXPECT_NE(dry.out.find("\n  dew point                              no dew point (practically no "
                         "vapour)\n"),
            std::string::npos)
      << dry.out;
  // The cast drops the decimals that to_string would add to a double, leaving digits that would
  // match the number however it is printed.
  EXPECT_EQ(dry.out.find(std::to_string(static_cast<int>(humidgas::kNoDewPoint))), std::string::npos) << dry.out;
  const json j = Json("--rh 0");
  EXPECT_TRUE(j["state"]["dew_point_C"].is_null());
  EXPECT_EQ(j["state"]["dew_point_C_reason"], "no dew point (practically no vapour)");

  // At 110 °C water is above its boiling point at this pressure, and saturated vapour alone would
  // need more than the total pressure. The density has no value then.
  const json boiling = Json("-t 110 --rh 100");
  EXPECT_TRUE(boiling["state"]["density_kg_per_m3"].is_null());
  EXPECT_EQ(boiling["state"]["density_kg_per_m3_reason"],
            "no physical state (the vapour's saturation pressure exceeds the total pressure)");
  // The viscosity is the dry carrier's and does not depend on the vapour, so it is still expected
  // as a number.
  EXPECT_TRUE(boiling["state"]["viscosity_Pa_s"].is_number());
  const Outcome text = Humidgas("-t 110 --rh 100");
  EXPECT_EQ(text.out.find(std::to_string(static_cast<int>(humidgas::kNoPhysicalState))), std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("no physical state"), std::string::npos) << text.out;
}

// Too much vapour is not refused: the whole state must equal the one at 100 %, and the note names
// the 150 % that was asked for.
TEST(State, AboveSaturationIsAnsweredAtSaturationWithANote) {
  const json j = Json("--rh 150");
  EXPECT_EQ(j["state"]["relative_humidity_percent"], 100);
  // The note of saturation after the dry-carrier transport note every humid
  // state carries.
  ASSERT_EQ(j["notes"].size(), 2u);
  EXPECT_EQ(j["notes"][1]["key"], "answered_at_saturation");
  EXPECT_EQ(j["notes"][1]["text"],
            "a relative humidity of 150 % is above saturation: answered at "
            "saturation (100 %)");
  EXPECT_EQ(j["state"], Json("--rh 100")["state"]);
  const Outcome text = Humidgas("--rh 150");
  EXPECT_NE(text.out.find("\nnote: a relative humidity of 150 % is above saturation"),
            std::string::npos)
      << text.out;
}

TEST(State, CsvIsOneHeaderAndOneRow) {
  const Outcome run = Humidgas("--gas argon --vapour toluene --format csv");
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 2u) << run.out;
  // The header begins with the names of the gas and vapour, goes on with the inputs and then has
  // the quantities. The row must start with the values in the same order, with the defaults filled
  // in.
  EXPECT_EQ(lines[0].rfind("gas,vapour,t_C,p_bar,rh_percent,saturation_pressure_kPa,", 0), 0u);
  EXPECT_EQ(lines[1].rfind("argon,toluene,20,1.01325,50,", 0), 0u) << lines[1];
}

// ---- tables ----

TEST(Table, GivesOneRowPerPointOfTheSweep) {
  // From 0 to 100 in steps of 10 there are 11 points, as both ends count.
  const json j = Json("table -t 0:100:10 --gas nitrogen --vapour acetone --rh 30");
  EXPECT_EQ(j["sweep"], json::parse(R"({"input": "t_C", "start": 0, "stop": 100, "step": 10})"));
  EXPECT_EQ(j["component"], "CMiscela of codes 2 and 105");
  ASSERT_EQ(j["rows"].size(), 11u);
  for (std::size_t i = 0; i < 11; ++i) {
    const json& row = j["rows"][i];
    // Exact equality is meant: the points are whole multiples of ten, which a double holds
    // exactly.
    EXPECT_EQ(row["inputs"]["t_C"], 10.0 * static_cast<double>(i));
    EXPECT_EQ(row["inputs"]["rh_percent"], 30);
    // Each row is the state of its point.
    if (i == 2) {
      EXPECT_EQ(row["state"], Json("--gas nitrogen --vapour acetone -t 20 --rh 30")["state"]);
    }
  }
  // Acetone boils near 56 °C: from about 70 °C its vapour at 30 % would
  // exceed the total pressure, and the rows say so.
  EXPECT_TRUE(j["rows"][10]["state"]["absolute_humidity_g_per_kg"].is_null());
}

// Without -t, two humidity inputs: the state that has both, computed from
// one of them at the t found, with a line saying how.
TEST(State, FromTwoHumidityInputsFindsItsT) {
  // Works backwards from a known state: at 27 °C and 40 % the enthalpy is printed, then given back
  // with the humidity and without -t. The search has to return the 27 °C.
  const json base = Json("-t 27 --rh 40");
  const double h = base["state"]["enthalpy_J_per_kg"];
  const json j = Json("--rh 40 --h " + json(h).dump());
  EXPECT_NEAR(j["inputs"]["t_C"].get<double>(), 27, 1e-9);
  EXPECT_EQ(j["inputs"]["rh_percent"], 40);
  // The input that the state is computed from is called met, the one that the search had to reach
  // is called other.
  EXPECT_EQ(j["solve"]["met"], "rh");
  EXPECT_EQ(j["solve"]["other"], "h");
  // The enthalpy is repeated as it was asked for, so it equals the number given to the last digit.
  EXPECT_EQ(j["solve"]["h_J_per_kg"], h);
  EXPECT_EQ(j["solve"]["t_tolerance_K"], 1e-6);
  // The state is the ordinary one at the t found.
  EXPECT_EQ(j["state"], Json("-t " + j["inputs"]["t_C"].dump() + " --rh 40")["state"]);
  const Outcome text = Humidgas("--rh 40 --h " + json(h).dump());
  EXPECT_NE(text.out.find("t = 27 °C (found), p = 1.01325 bar, rh = 40 %, h = "),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("\nsolve: t found from rh and h"), std::string::npos) << text.out;
  // In IP the inputs are read in IP; the solve line goes with the CSV's notes.
  const json ip = Json("--units ip --dew 50 --rh 50");
  // A dew point of 50 °F is 10 °C; at 50 % the air itself is near 20.8 °C, or 69.4 °F.
  EXPECT_NEAR(ip["inputs"]["t_F"].get<double>(), 69.4, 0.1);
  EXPECT_EQ(ip["solve"]["dew_F"], 50);
  const Outcome csv = Humidgas("--dew 10 --rh 50 --format csv");
  EXPECT_NE(csv.out.find("t found from rh and dew"), std::string::npos) << csv.out;
}

TEST(Table, SweepsEitherOfTwoHumidityInputs) {
  const json j = Json("table --h 40000:60000:10000 --rh 40");
  ASSERT_EQ(j["rows"].size(), 3u);
  // Below absolute zero in °C, so the first row passes the comparison whatever its temperature is.
  double previous = -300;
  for (const json& row : j["rows"]) {
    EXPECT_EQ(row["solve"]["other"], "h");
    // At a fixed relative humidity the enthalpy grows with the temperature, so the rows of a
    // rising sweep must have rising temperatures.
    EXPECT_GT(row["inputs"]["t_C"].get<double>(), previous);
    previous = row["inputs"]["t_C"];
  }
  const Outcome text = Humidgas("table --rh 30:50:10 --dew 10");
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("t found in each row"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("dew point given"), std::string::npos) << text.out;
}

// An input of 0 is a value, never "not given"; states at the ends of what
// an input gives are found.
TEST(State, AtTheEndsOfTheInputs) {
  // Each case gives a zero or an extreme value as an input. The key may be one of the inputs, as
  // for a t that was found, or a quantity of the state. The third and fourth rows are one state:
  // 7.68 Btu/lb on the ASHRAE zero is 0 on the library's, and -3.5342 °C is 25.6384 °F. The last
  // altitude, -1640.42 ft, is -500 m, the lowest accepted.
  const struct {
    const char* args;
    const char* key;
    double expected, tolerance;
  } cases[] = {
      {"-t -3.5 --h 0", "relative_humidity_percent", 49.3876, 1e-4},
      {"--v 0.77 --h 0", "t_C", -1.52025, 1e-5},
      {"--rh 50 --h 0", "t_C", -3.53420, 1e-5},
      {"--units ip --ip-datum ashrae --rh 50 --h 7.68", "t_F", 25.6384, 1e-4},
      {"--rh 0 --h 0", "t_C", 0, 1e-9},
      {"--rh 0 --h -1000", "t_C", -0.993561, 1e-6},
      {"--ppmv 0 --h 1000", "t_C", 0.993605, 1e-6},
      {"--rh 100 --v 0.8953", "t_C", 29.8202, 1e-4},
      {"--v 1.200252480929656 --x 1", "t_C", 150, 1e-6},
      {"--altitude -1640.42 --units ip", "p_psia", 107.478 / 6.894757, 1e-3},
  };
  for (const auto& c : cases) {
    const json j = Json(c.args);
    // Looks among the inputs first, because a temperature that was found is printed there and not
    // in the state.
    const json& where = j["inputs"].contains(c.key) ? j["inputs"] : j["state"];
    // Fatal, since a null would make get throw, and the document is printed to show the reason.
    ASSERT_TRUE(where[c.key].is_number()) << c.args << ": " << j.dump();
    EXPECT_NEAR(where[c.key].get<double>(), c.expected, c.tolerance) << c.args;
  }
  // Decalin below 0 °C from its own forward enthalpy, with t and without.
  const json decalin = Json("--gas air --vapour decalin -t -10 --rh 50");
  const std::string h = decalin["state"]["enthalpy_J_per_kg"].dump();
  // The enthalpy is used twice: with t it must give back the 50 %, and without t, beside the 50 %,
  // it must give back the -10 °C.
  EXPECT_NEAR(Json("--gas air --vapour decalin -t -10 --h " + h)["state"]
                  ["relative_humidity_percent"].get<double>(),
              50, 1e-6);
  EXPECT_NEAR(Json("--gas air --vapour decalin --rh 50 --h " + h)["inputs"]["t_C"].get<double>(),
              -10, 1e-6);
  // A wet bulb above the dry bulb is no state, not a saturated one.
  const json wet = Json("-t 95 --wet-bulb 96 --units ip");
  // Evaporation can cool the bulb but not warm it, so 96 °F wet at 95 °F dry is impossible. The
  // answer is a null and not the 100 % that lies nearest.
  EXPECT_TRUE(wet["state"]["relative_humidity_percent"].is_null()) << wet.dump();
  // A wet-bulb pair says how far its humidity can be off.
  const json pair = Json("--wet-bulb -14.585 --v 2.393 -p 0.321");
  // A small error of the wet bulb can mean a larger one of the humidity, so the tolerance is given
  // for x as well as for t, in its own key and in the sentence.
  EXPECT_GE(pair["solve"]["x_tolerance_g_per_kg"].get<double>(), 0.001);
  EXPECT_NE(pair["solve"]["text"].get<std::string>().find("x to "), std::string::npos);
}

// Without t a row that has no state says why in its place, and the table
// goes on, as batch does.
TEST(Table, WithoutTWritesARefusedRowsReasonAndGoesOn) {
  const json j = Json("table --rh 50 --h -2000:2000:1000");
  // From -2000 to 2000 J/kg by 1000 there are five rows, and the third has an enthalpy of 0. Its
  // -3.5342 °C is the value that the test of the inputs' ends finds for the same pair.
  ASSERT_EQ(j["rows"].size(), 5u);
  EXPECT_NEAR(j["rows"][2]["inputs"]["t_C"].get<double>(), -3.5342, 1e-4);
  // The points are 40000, -499960000, -999960000 and -1499960000 J/kg; the next would pass the
  // stop. The first has a state and the second has none, so both kinds of row occur in one table.
  const json gap = Json("table --rh 50 --h 40000:-1.5e9:-5e8");
  ASSERT_EQ(gap["rows"].size(), 4u);
  EXPECT_TRUE(gap["rows"][0]["inputs"]["t_C"].is_number());
  // A refused row keeps its place and its shape: the t that could not be found is null and the
  // reason stands under error.
  EXPECT_TRUE(gap["rows"][1]["inputs"]["t_C"].is_null());
  EXPECT_NE(gap["rows"][1]["error"].get<std::string>().find("no state has both"),
            std::string::npos);
  const Outcome text = Humidgas("table --h 40000:-1.5e9:-5e8 --rh 50");
  // The table as a whole succeeds although some rows were refused.
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("refused: no state has both rh = 50 % and h = -499960000 J/kg"),
            std::string::npos)
      << text.out;
  const Outcome csv = Humidgas("table --h 40000:-1.5e9:-5e8 --rh 50 --format csv");
  std::istringstream lines(csv.out);
  // The header's fields, and a refused row's (its reason has no comma).
  std::vector<std::ptrdiff_t> fields;
  for (std::string line; std::getline(lines, line);)
    fields.push_back(std::count(line.begin(), line.end(), ','));
  ASSERT_EQ(fields.size(), 5u) << csv.out;
  // Entry 0 is the header and entry 2 the first refused row. Equal numbers of commas mean that its
  // empty cells are all there and the reason falls in the column meant for it.
  EXPECT_EQ(fields[2], fields[0]) << csv.out;
  EXPECT_NE(csv.out.find(",no state has both"), std::string::npos) << csv.out;
}

// The tolerance is half a unit of the last digit of the printed 0.84556 bar. 4921.26 ft is 1500 m,
// so the IP line asks for the same pressure in psia.
TEST(State, AltitudeSetsTheStandardAtmospheresPressure) {
  // ASHRAE Handbook Fundamentals, ch. 1, table 1: 84.556 kPa at 1500 m.
  EXPECT_NEAR(Json("--altitude 1500")["inputs"]["p_bar"].get<double>(), 0.84556, 5e-6);
  EXPECT_EQ(Json("--altitude 0")["inputs"]["p_bar"], 1.01325);
  // In IP the altitude is in ft and the pressure in psia.
  EXPECT_NEAR(Json("--altitude 4921.26 --units ip")["inputs"]["p_psia"].get<double>(),
              84.556 / 6.894757, 1e-4);
  // In a table the altitude sets the pressure of each row just as -p would. The last row is
  // compared with the single state.
  EXPECT_EQ(Json("table -t 0:20:10 --altitude 1500")["rows"][2]["inputs"]["p_bar"],
            Json("--altitude 1500")["inputs"]["p_bar"]);
}

TEST(Table, SweepsAnyInputEitherWay) {
  // A falling sweep needs a negative step: 100, 75, 50, 25, 0. The last point has to be exactly 0
  // and not a small remainder.
  const json rh = Json("table --rh 100:0:-25");
  ASSERT_EQ(rh["rows"].size(), 5u);
  EXPECT_EQ(rh["rows"][4]["inputs"]["rh_percent"], 0);
  const json p = Json("table -p 0.5:2:0.5 -t 30 --x 10");
  // 0.5, 1, 1.5 and 2 bar, with the other inputs held fixed in each row.
  ASSERT_EQ(p["rows"].size(), 4u);
  EXPECT_EQ(p["rows"][3]["inputs"]["p_bar"], 2);
  EXPECT_EQ(p["rows"][3]["inputs"]["x_g_per_kg"], 10);
  // Points carry no representation error of the step.
  EXPECT_EQ(Json("table -t 0:0.3:0.1")["rows"][3]["inputs"]["t_C"], 0.3);
}

// From -10 to 20 °C by 5 there are seven rows, so the CSV has eight lines with its header.
TEST(Table, CsvAndTextHaveTheirHeadersThenOneLinePerRow) {
  const Outcome csv = Humidgas("table --dew -10:20:5 -t 20 --format csv");
  EXPECT_EQ(csv.status, 0) << csv.err;
  const std::vector<std::string> csv_lines = Lines(csv.out);
  ASSERT_EQ(csv_lines.size(), 8u);
  EXPECT_EQ(csv_lines[0].rfind("gas,vapour,t_C,p_bar,dew_C,", 0), 0u) << csv_lines[0];
  const Outcome text = Humidgas("table --dew -10:20:5 -t 20");
  const std::vector<std::string> text_lines = Lines(text.out);
  // A heading, the vapour's line, a blank line, names, units, seven rows; a
  // blank line and what every row shares: no LEL for water, the transport
  // note.
  ASSERT_EQ(text_lines.size(), 15u) << text.out;
  EXPECT_EQ(text_lines[13], "every row: lel: water is not flammable") << text.out;
  EXPECT_EQ(text_lines[0],
            "water in air: t = 20 °C, p = 1.01325 bar, dew point from -10 to 20 °C in steps of 5");
  // Water's LEL is said once: not among the vapour's constants too.
  EXPECT_EQ(text_lines[1], "vapour water: molecular weight 18 kg/kmol, boiling point 100 °C, "
                           "latent heat 2490075 J/kg");
}

TEST(Table, AllowsTheFullHundredThousandRows) {
  // 0.000 to 99.999 by 0.001 is exactly 100000 points, the largest table accepted, and the header
  // makes one line more. One of the refusals above covers a sweep beyond the limit.
  const Outcome run = Humidgas("table -t 0:99.999:0.001 --format csv");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out).size(), 100001u);
}

// /dev/full is a Linux device that can be opened but fails each write as a full disk would. The
// output is buffered, so the error may show as late as the last flush, and the program has to
// notice it there.
TEST(Output, ThatCannotBeWrittenIsAFailureNotASuccess) {
  const Outcome run = Humidgas(std::vector<std::string>{"table", "-t", "0:100:1"}, "/dev/full");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "humidgas: cannot write the output\n");
}

// batch: input that cannot be read, and output that cannot be written, are
// status 1 with the system's reason.
TEST(Output, BatchThatCannotReadOrWriteSaysWhyWithStatus1) {
  const Outcome missing = Humidgas("batch /nonexistent/file.csv");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot open \"/nonexistent/file.csv\": No such file or directory"),
            std::string::npos)
      << missing.err;
  // mkstemp writes the name it chose over the six X, so this must be an array that can be changed
  // and not a pointer to a literal.
  char path[] = "/tmp/humidgas_batch_in_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const std::string input = "t,rh\n20,50\n";
  // Checks that the whole input was written, so that a failure below cannot come from a short
  // file.
  ASSERT_EQ(write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(fd);
  const Outcome full =
      Humidgas(std::vector<std::string>{"batch", "--columns", "dew_point_C", path}, "/dev/full");
  // Removed before the expectations, so that the file does not stay behind when one of them fails.
  std::remove(path);
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "humidgas: cannot write the output: No space left on device\n");
}

// A reader that stops early ends the program by SIGPIPE, as any filter: the
// shell's status 128 + 13, and nothing on stderr.
TEST(Output, ToAReaderThatStopsEndsBySigpipe) {
  // The first word after the script becomes $0, which passes the program's path without quoting it
  // into the script. The status is echoed to standard error inside the group, because the status
  // of a pipeline is that of its last command, here head. The long table overfills the pipe, so
  // the program is still writing when head leaves.
  const Outcome run = RunProgram(
      "sh", {"-c", "(\"$0\" table -t 0:99.999:0.001; echo \"status $?\" >&2) | head -1",
             HUMIDGAS_CLI_PROGRAM});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Lines(run.out).size(), 1u);
  // 128 plus 13, the number of SIGPIPE. The comparison is exact, so a message of the program's own
  // would fail the test.
  EXPECT_EQ(run.err, "status 141\n");
}

// ---- charts ----

struct ChartFile {
  const char* name;
  const char* args;
  const char* title;
};

// Each test of a chart draws it anew into a temporary SVG file before it starts. The fixture holds
// the names of that file and of the PNG which one of the tests makes from it.
class Chart : public testing::TestWithParam<ChartFile> {
 protected:
  void SetUp() override {
    char path[] = "/tmp/humidgas_chart_XXXXXX.svg";
    // The 4 is the length of the ending .svg, which mkstemps leaves alone. The ending has to stay
    // because the program picks the format by it.
    const int fd = mkstemps(path, 4);
    ASSERT_GE(fd, 0);
    // The file was created just to reserve its name; the program opens it again by its path.
    close(fd);
    svg_ = path;
    png_ = svg_ + ".png";
    std::vector<std::string> args = Words(GetParam().args);
    args.insert(args.end(), {"-o", svg_});
    const Outcome run = Humidgas(args);
    // A fatal failure in SetUp keeps the test itself from running, so no test examines a chart
    // that was not drawn.
    ASSERT_EQ(run.status, 0) << run.err;
    // With -o the chart goes to the file alone.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
  }
  void TearDown() override {
    std::remove(svg_.c_str());
    // Most of the tests make no PNG; remove then fails without harm, and its result is not looked
    // at.
    std::remove(png_.c_str());
  }
  std::string svg_, png_;
};

TEST_P(Chart, IsValidXml) {
  const Outcome lint = RunProgram("xmllint", {"--noout", svg_});
  // An external tool that is not installed skips the test instead of failing it, so the suite can
  // run on a bare machine.
  if (!lint.found) GTEST_SKIP() << "xmllint (Debian's libxml2-utils) is not installed";
  EXPECT_EQ(lint.status, 0) << lint.err;
  EXPECT_EQ(lint.err, "");
}

TEST_P(Chart, HasTheExpectedCurvesAndLabels) {
  // Lets xmllint count the elements that an XPath expression selects. It returns -1 where the tool
  // is missing, a number that no count can give.
  const auto count = [&](const std::string& xpath) {
    const Outcome run = RunProgram("xmllint", {"--xpath", "count(" + xpath + ")", svg_});
    return run.found ? std::stoi(run.out) : -1;
  };
  // Every document has one root element, so a negative answer here means that there is no xmllint.
  if (count("/*") < 0) GTEST_SKIP() << "xmllint (Debian's libxml2-utils) is not installed";
  // SVG elements belong to a namespace, and a plain name in XPath does not match those. Comparing
  // local-name() avoids having to declare a prefix.
  const std::string svg = "/*[local-name()='svg']";
  const std::string any = "//*[local-name()='polyline']";
  // Lower bounds and not exact counts, since the number of curves depends on the gas and the
  // ranges of each chart in the table.
  EXPECT_GE(count(any + "[@class='saturation']"), 1);
  EXPECT_GE(count(any + "[@class='relative-humidity']"), 9);
  EXPECT_GE(count(any + "[@class='enthalpy']"), 5);
  EXPECT_GE(count(any + "[@class='wet-bulb']"), 5);
  // The title stands between single quotes inside the expression, so a title in the table must not
  // hold an apostrophe.
  EXPECT_EQ(count(svg + "/*[local-name()='title'][contains(., 'chart: " + std::string(GetParam().title) +
                  "')]"),
            1);
  const std::string label = "//*[local-name()='text'][@class='curve-label']";
  // These labels are expected once each, so that a curve drawn in several pieces is still named a
  // single time.
  EXPECT_EQ(count(label + "[. = '100 %']"), 1);
  EXPECT_EQ(count(label + "[. = '50 %']"), 1);
  EXPECT_GE(count(label + "[contains(., 'kJ/kg')]"), 5);
  EXPECT_GE(count(label + "[starts-with(., 'wb ')]"), 5);
  EXPECT_EQ(count("//*[local-name()='text'][. = 'dry-bulb temperature, °C']"), 1);
  EXPECT_EQ(count(svg + "[@viewBox]"), 1);
}

TEST_P(Chart, RendersToPng) {
  const Outcome render = RunProgram("rsvg-convert", {"-w", "1000", "-o", png_, svg_});
  if (!render.found) GTEST_SKIP() << "rsvg-convert (Debian's librsvg2-bin) is not installed";
  EXPECT_EQ(render.status, 0) << render.err;
  EXPECT_EQ(render.err, "");
  // The eight bytes that begin every PNG file. They are compared as text, which Slurp allows
  // because it reads in binary.
  EXPECT_EQ(Slurp(png_).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST_P(Chart, OnStandardOutputIsTheFile) {
  // The same command without -o. The output has to equal the file byte for byte, so nothing in a
  // chart may vary from one run to the next.
  const Outcome run = Humidgas(GetParam().args);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Slurp(svg_));
}

// The name becomes part of a test's name and may hold letters and digits alone. The title is the
// part after "chart: " in the SVG's title. The fixture directory is joined to the file's name by
// the compiler, and as the arguments are split at spaces, its path must not contain one.
const ChartFile kChartFiles[] = {
    {"HumidAir", "chart", "water in air at 1.01325 bar"},
    {"AcetoneInNitrogen", "chart --gas nitrogen --vapour acetone",
     "acetone in nitrogen at 1.01325 bar"},
    {"WithAProcess", "chart -t 0:40 --x 0:30 --point 30,40 --point 18,90 --process -p 1",
     "water in air at 1 bar"},
    {"Mollier", "chart --mollier --point 20,60 --point 45,x=8.76 --process",
     "water in air at 1.01325 bar"},
    {"FullRange", "chart --range full", "water in air at 1.01325 bar"},
    {"FromAProcessFile", "chart --process-file " HUMIDGAS_CHART_FIXTURES "/mixer.json",
     "water in air at 1.01325 bar"},
};

// Names each test after its row, so that a failure reads as HumidAir or Mollier and not as a
// number.
INSTANTIATE_TEST_SUITE_P(Files, Chart, testing::ValuesIn(kChartFiles),
                         [](const testing::TestParamInfo<ChartFile>& info) {
                           return std::string(info.param.name);
                         });

// PNG and PDF by the file's ending, when the build has them.
TEST(ChartOutput, IsPngOrPdfByTheEnding) {
  for (const char* ending : {".png", ".pdf"}) {
    const std::string path = testing::TempDir() + "humidgas_chart_output" + ending;
    const Outcome run = Humidgas({"chart", "-o", path});
    // A build without the PNG and PDF renderer is accepted, but it has to refuse with that reason.
    // Any other refusal still fails the test.
    if (run.status == 2) {
      EXPECT_NE(run.err.find("PNG and PDF output was not built"), std::string::npos) << run.err;
      continue;
    }
    EXPECT_EQ(run.status, 0) << run.err;
    // The first four bytes tell the formats apart: %PDF for one, and 0x89 followed by PNG for the
    // other.
    EXPECT_EQ(Slurp(path).substr(0, 4), std::string(ending) == ".png" ? "\x89PNG" : "%PDF");
    std::remove(path.c_str());
  }
}

// The two commands fail at different moments: the first cannot create its file at all, the second
// can open the device but not write to it. Both have to name the path and end with status 1.
TEST(ChartOutput, ThatCannotBeWrittenIsAFailureNamingTheFile) {
  const Outcome run = Humidgas("chart -o /nonexistent/dir/air.svg");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "humidgas: cannot write /nonexistent/dir/air.svg: No such file or directory\n");
  const Outcome full = Humidgas("chart -o /dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.err.find("cannot write /dev/full"), std::string::npos) << full.err;
}

// A disk that fills up while the chart is written (a file-size limit, with
// SIGXFSZ ignored so that the write fails instead of killing the program)
// leaves the old file whole and no temporary file beside it.
TEST(ChartOutput, ThatRunsOutOfSpaceKeepsTheOldFile) {
  char dir[] = "/tmp/humidgas_full_XXXXXX";
  // A directory of its own, so that the check at the end can tell whether anything was left in it.
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/chart.svg";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the program runs.
  std::ofstream(file) << "the old chart";
  // ulimit -f counts blocks of 512 bytes: 16 KiB, less than a chart.
  const Outcome run =
      RunProgram("sh", {"-c", "ulimit -f 32; trap '' XFSZ; exec \"$0\" chart -o \"$1\"",
                   HUMIDGAS_CLI_PROGRAM, file});
  EXPECT_EQ(run.status, 1);
  // File too large is the system's text for the error that a write beyond the limit gives once the
  // signal is ignored. An ignored signal stays ignored across exec, so the trap set in the shell
  // still holds for the program.
  EXPECT_EQ(run.err, "humidgas: cannot write " + file + ": File too large\n");
  // The old content must survive, so the new chart cannot have been written over it directly.
  EXPECT_EQ(Slurp(file), "the old chart");
  // Without a limit the same command replaces the file.
  EXPECT_EQ(Humidgas({"chart", "-o", file}).status, 0);
  // Shows that the failure above came from the limit and not from the command or the directory.
  EXPECT_EQ(Slurp(file).rfind("<?xml", 0), 0u);
  std::remove(file.c_str());
  // rmdir removes an empty directory only, so its success proves that no other file remains.
  EXPECT_EQ(rmdir(dir), 0) << "a temporary file was left in " << dir;
}

// ---- list and help ----

TEST(List, NamesEverySubstanceWithCodeDescriptionAndData) {
  const json j = Json("list");
  // Fatal because an entry is taken by its position next. The number and the position change when
  // a substance is added before it.
  ASSERT_EQ(j["substances"].size(), 22u);
  const json& acetone = j["substances"][12];
  // One substance is checked in full, enough to show that the name, code and data of an entry
  // belong together.
  EXPECT_EQ(acetone["name"], "acetone");
  EXPECT_EQ(acetone["code"], 105);
  EXPECT_EQ(acetone["description_number"], 52080);
  EXPECT_EQ(acetone["molecular_weight_kg_per_kmol"], 58);
  EXPECT_EQ(acetone["boiling_point_C"], 56);
  const Outcome text = Humidgas("list");
  EXPECT_EQ(text.status, 0);
  // One line of heading and one for each of the 22 substances.
  EXPECT_EQ(Lines(text.out).size(), 23u);
  EXPECT_NE(text.out.find("isopropanol"), std::string::npos);
}

// ---- process steps ----

// --chart draws what chart --process-file draws from the step's own JSON.
TEST(Process, ChartIsTheChartOfItsJson) {
  // The step is run twice and charted twice: first printed as JSON, then with --chart beside it,
  // and last the saved JSON is given to the chart command.
  const std::string step = "cool --gas nitrogen --vapour toluene -t 40 --x 50 --to 5";
  const std::string json_path = testing::TempDir() + "humidgas_cool.json";
  const std::string svg_path = testing::TempDir() + "humidgas_cool.svg";
  const Outcome printed = Humidgas(step + " --format json");
  ASSERT_EQ(printed.status, 0) << printed.err;
  std::FILE* f = std::fopen(json_path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(printed.out.c_str(), f);
  std::fclose(f);
  const Outcome with_chart = Humidgas(step + " --format json --chart " + svg_path);
  ASSERT_EQ(with_chart.status, 0) << with_chart.err;
  // Asking for a chart must not change what is printed, so the two outputs are compared whole.
  EXPECT_EQ(with_chart.out, printed.out);
  const Outcome chart = Humidgas("chart --process-file " + json_path);
  ASSERT_EQ(chart.status, 0) << chart.err;
  // Byte for byte the same chart. The step's own drawing and the drawing from its JSON must
  // therefore take the same data, with no detail that the JSON does not carry.
  EXPECT_EQ(Slurp(svg_path), chart.out);
  std::remove(json_path.c_str());
  std::remove(svg_path.c_str());
}

// In IP on the ASHRAE datum too: the step's chart is the chart command's with
// the same units and datum.
TEST(Process, ChartKeepsTheIpDatum) {
  // Given to both commands, the step and the chart, since each reads its own units and datum.
  const std::string units = " --units ip --ip-datum ashrae";
  const std::string step = "heat -t 50 --rh 60 --to 75" + units;
  const std::string json_path = testing::TempDir() + "humidgas_heat_ip.json";
  const std::string svg_path = testing::TempDir() + "humidgas_heat_ip.svg";
  const Outcome printed = Humidgas(step + " --format json --chart " + svg_path);
  ASSERT_EQ(printed.status, 0) << printed.err;
  std::FILE* f = std::fopen(json_path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(printed.out.c_str(), f);
  std::fclose(f);
  const Outcome chart = Humidgas("chart --process-file " + json_path + units);
  ASSERT_EQ(chart.status, 0) << chart.err;
  const std::string svg = Slurp(svg_path);
  // As in the test above, the two drawings must be the same.
  EXPECT_EQ(svg, chart.out);
  // Two charts that both lost the datum would still be equal, so its text is looked for as well.
  EXPECT_NE(svg.find("enthalpy datum ashrae"), std::string::npos);
  std::remove(json_path.c_str());
  std::remove(svg_path.c_str());
}

TEST(Process, JsonHoldsEachStreamAsStatePrintsItAndTheBalance) {
  const json cool = Json("cool --gas nitrogen --vapour toluene -t 40 --x 50 --to 5 --flow 500Nm3/h");
  // A copy, because the flows are erased from it before the comparison. What is left must be
  // exactly the document that state prints for the same inputs.
  json inlet = cool["inlet"];
  EXPECT_EQ(inlet["flows"]["normal_dry_Nm3_per_h"], 500);
  inlet.erase("flows");
  EXPECT_EQ(inlet, Json("state --gas nitrogen --vapour toluene -t 40 --x 50"));
  // The condenser's outlet is saturated at 5 °C.
  const json saturated = Json("state --gas nitrogen --vapour toluene -t 5 --rh 100");
  EXPECT_NEAR(cool["outlet"]["state"]["absolute_humidity_g_per_kg"].get<double>(),
              saturated["state"]["absolute_humidity_g_per_kg"].get<double>(), 1e-9);
  const double in = cool["vapour_in_g_per_kg"], out = cool["vapour_out_g_per_kg"],
               condensate = cool["condensate_g_per_kg"];
  // What comes in either leaves with the gas or condenses. All three are per kg of dry carrier, an
  // amount that does not change along the step.
  EXPECT_NEAR(in, out + condensate, 1e-9);
  // The recovery is the share of the incoming vapour that condenses, in percent.
  EXPECT_NEAR(cool["recovery_percent"].get<double>(), 100 * condensate / in, 1e-9);
  const double dry = cool["dry_mass_kg_per_h"];
  // g/kg times kg/h gives g/h, hence the 1000.
  EXPECT_NEAR(cool["condensate_kg_per_h"].get<double>(), dry * condensate / 1000, 1e-9);
  // kJ/kg times kg/h gives kJ/h, and dividing by the 3600 seconds of an hour gives kW.
  EXPECT_NEAR(cool["duty_kW"].get<double>(), dry * cool["duty_kJ_per_kg"].get<double>() / 3600,
              1e-9);
  // The latent, the sensible and the liquid's part have to add up to the whole duty, so no part is
  // counted twice or dropped.
  EXPECT_NEAR(cool["latent_duty_kJ_per_kg"].get<double>() +
                  cool["sensible_duty_kJ_per_kg"].get<double>() +
                  cool["liquid_duty_kJ_per_kg"].get<double>(),
              cool["duty_kJ_per_kg"].get<double>(), 1e-9);
  // Heat taken from the gas counts as negative, and condensing vapour gives off heat.
  EXPECT_LT(cool["latent_duty_kJ_per_kg"].get<double>(), 0);

  const json mix = Json("mix --stream 35,rh=40,flow=1000kg/h --stream 20,rh=50,flow=2000kg/h");
  // A mix has a list of inlets where the other steps have a single one, and the two keys must not
  // appear together.
  ASSERT_EQ(mix["inlets"].size(), 2u);
  EXPECT_FALSE(mix.contains("inlet"));
  // Again without its flows, to be compared with the plain state of the second stream.
  json second = mix["inlets"][1];
  second.erase("flows");
  EXPECT_EQ(second, Json("state -t 20 --rh 50"));
  // 1000 and 2000 kg/h of dry carrier. The outlet must lie between the two temperatures, without
  // fixing its value here.
  EXPECT_EQ(mix["dry_mass_kg_per_h"], 3000);
  const double t = mix["outlet"]["inputs"]["t_C"];
  EXPECT_GT(t, 20);
  EXPECT_LT(t, 35);

  // A dryer without a flow: water evaporates into hot gas, so the amounts are given per kg and
  // none per hour.
  const json dryer = Json("saturate -t 120 --x 10 --to 50");
  EXPECT_EQ(dryer["outlet"]["inputs"]["t_C"], 50);
  EXPECT_GT(dryer["evaporated_g_per_kg"].get<double>(), 0);
  EXPECT_FALSE(dryer.contains("condensate_g_per_kg"));
  EXPECT_FALSE(dryer.contains("duty_kW"));  // no flow, per kg only
  // The inlet's enthalpy and the water's, taken up at the outlet's 50 °C.
  EXPECT_NEAR(dryer["outlet"]["state"]["enthalpy_J_per_kg"].get<double>(),
              dryer["inlet"]["state"]["enthalpy_J_per_kg"].get<double>() +
                  dryer["evaporated_g_per_kg"].get<double>() / 1000 *
                      dryer["supply_enthalpy_kJ_per_kg"].get<double>() * 1000,
              50);
  // No heat is exchanged with the outside; the gas cools because it evaporates the water.
  EXPECT_EQ(dryer["duty_kJ_per_kg"], 0);
  EXPECT_EQ(dryer["supply_t_C"], 50);

  // A compressor in IP units. The keys are checked by name, as their endings carry the units; the
  // values follow from the same balance as in SI.
  const json ip = Json("compress -t 86 --rh 60 --to-p 116 --flow 100lb/h --units ip");
  for (const char* key : {"condensate_gr_per_lb", "condensate_lb_per_h", "duty_Btu_per_lb",
                          "duty_Btu_per_h", "dry_mass_lb_per_h"})
    EXPECT_TRUE(ip.contains(key)) << key;
  EXPECT_EQ(ip["outlet"]["inputs"]["p_psia"], 116);
  EXPECT_TRUE(ip["inlet"]["flows"].contains("actual_ft3_per_min"));
}

// The enthalpy flows of the printed streams balance: a mix's outlet and fog
// hold the mixed enthalpy, a saturate outlet the inlet's and the liquid's.
TEST(Process, MixAndSaturateOutletsHoldTheEnthalpyTheyPrint) {
  // Three mixes: one without anything special, one of warm and cold moist air that forms fog, and
  // one of three streams with a solvent in place of water.
  for (const char* args : {"mix --stream 15,rh=95,flow=2000kg/h --stream 22,rh=30,flow=1000kg/h",
                           "mix --stream 40,rh=95,flow=1000kg/h --stream 0,rh=95,flow=1000kg/h",
                           "mix --gas nitrogen --vapour acetone --stream 30,x=500,flow=100kg/h "
                           "--stream 0,rh=10,flow=100kg/h --stream 20,rh=90,flow=300kg/h"}) {
    // Adds the arguments to each failure message of this pass, since the three share the same
    // lines.
    SCOPED_TRACE(args);
    const json mix = Json(args);
    double in = 0;
    // Adds up the mass flow times the enthalpy of each stream. Enthalpies are per kg of dry
    // carrier, so the dry flow is the right weight.
    for (const json& s : mix["inlets"])
      in += s["flows"]["dry_mass_kg_per_h"].get<double>() *
            s["state"]["enthalpy_J_per_kg"].get<double>();
    const json& outlet = mix["outlet"];
    const double m = mix["dry_mass_kg_per_h"];
    // The enthalpy of the droplets per kg of dry carrier: their mass, the liquid's specific heat
    // and the temperature in °C, since the liquid's zero is at 0 °C. It is 0 where nothing
    // condenses.
    const double fog = mix["condensate_g_per_kg"].get<double>() / 1000 *
                       mix["liquid_specific_heat_J_per_kg_K"].get<double>() *
                       outlet["inputs"]["t_C"].get<double>();
    // The tolerance is relative to the sum, because the flows make these numbers large.
    EXPECT_NEAR(m * (outlet["state"]["enthalpy_J_per_kg"].get<double>() + fog), in,
                1e-9 * std::fabs(in));
    EXPECT_EQ(mix["duty_kW"], 0);
  }
  // 20000 g/kg is 20 kg of vapour for each kg of dry gas. In so rich a gas an error in the
  // vapour's share would stand out.
  const json cooler = Json("saturate --gas nitrogen --vapour acetone -t 120 --x 20000 --to-rh 100");
  EXPECT_NEAR(cooler["outlet"]["state"]["enthalpy_J_per_kg"].get<double>(),
              cooler["inlet"]["state"]["enthalpy_J_per_kg"].get<double>() +
                  cooler["evaporated_g_per_kg"].get<double>() / 1000 *
                      cooler["supply_enthalpy_kJ_per_kg"].get<double>() * 1000,
              1e-9 * cooler["inlet"]["state"]["enthalpy_J_per_kg"].get<double>());
  EXPECT_EQ(cooler["duty_kJ_per_kg"], 0);
}

TEST(Help, NamesTheProcessCommandsAndBatch) {
  const Outcome help = Humidgas("--help");
  // The general help needs to name the steps and batch; the options of a step are looked for in
  // its own help.
  for (const char* fragment : {"heat", "cool", "mix", "saturate", "compress", "humidgas batch"})
    EXPECT_NE(help.out.find(fragment), std::string::npos) << fragment;
  EXPECT_NE(Humidgas("saturate --help").out.find("--to-rh"), std::string::npos);
  // A step prints text or JSON; its help offers no CSV.
  for (const char* step : {"heat", "cool", "mix", "saturate", "compress"}) {
    const std::string out = Humidgas(std::string(step) + " --help").out;
    EXPECT_NE(out.find("output: text (default) or json\n"), std::string::npos) << step;
    // The word must not appear anywhere in the step's help, so a shared text about formats that
    // mentions it would fail here too.
    EXPECT_EQ(out.find("csv"), std::string::npos) << step;
    EXPECT_NE(out.find("--duty-unit"), std::string::npos) << step;
    EXPECT_NE(out.find("--verbose"), std::string::npos) << step;
  }
  EXPECT_NE(Humidgas("mix --help").out.find("--stream"), std::string::npos);
  const Outcome batch = Humidgas("batch --help");
  EXPECT_EQ(batch.status, 0);
  EXPECT_NE(batch.out.find("Usage: humidgas batch"), std::string::npos);
}

// ---- ranges ----

// Both ranges of a row: where its formula is used, where it was found within
// 5 % of its reference (argon's viscosity: -99.692 to 345.256 °C, checked
// -25 to 270 °C against Lemmon & Jacobsen).
TEST(Ranges, PrintBothRangesOfEveryCorrelation) {
  const Outcome text = Humidgas("ranges");
  EXPECT_EQ(text.status, 0) << text.err;
  const std::vector<std::string> lines = Lines(text.out);
  const json j = Json("ranges");
  ASSERT_TRUE(j["ranges"].is_array());
  // A paragraph, a blank line, two heading lines, a line a range.
  EXPECT_EQ(lines.size(), 4 + j["ranges"].size()) << text.out;
  // The first line that begins with `start`, or an empty string, which then fails the comparison
  // and shows that the row is missing.
  const auto line_of = [&](const std::string& start) {
    for (const std::string& line : lines)
      if (line.rfind(start, 0) == 0) return line;
    return std::string();
  };
  EXPECT_EQ(line_of("  argon              viscosity"),
            "  argon              viscosity                -99.692  345.256         -25    270  "
            "where the fit stays positive; Lemmon & Jacobsen (2004) over -50 to 500 °C");
  // No range of its own, never checked, or checked and nowhere within 5 %.
  const struct {
    const char* row;
    const char* cells;
  } cases[] = {
      {"  isopropanol        saturation pressure", "      —     2000          57     82  "},
      {"  water, steam       specific heat", "—      —  where the fit stays positive; not checked"},
      {"  argon              conductivity", "2000        none      —  "},
  };
  for (const auto& c : cases) EXPECT_NE(line_of(c.row).find(c.cells), std::string::npos) << c.row;
  // The class names belong to the program's inside and are shown on request alone, as in the other
  // commands.
  EXPECT_EQ(text.out.find("CArgon"), std::string::npos);
  EXPECT_NE(Humidgas("ranges --verbose").out.find("  argon              CArgon            viscosity"),
            std::string::npos);

  // Set when the loop meets the two rows it looks for. Without them the checks inside the loop
  // could be passed over unnoticed.
  bool argon = false, isopropanol = false;
  for (const json& r : j["ranges"]) {
    // Every range has these keys, even where a value is null, so a reader need not ask whether a
    // key exists.
    ASSERT_TRUE(r.contains("t_min_C") && r.contains("t_max_C") && r.contains("checked")) << r;
    EXPECT_TRUE(r["substances"].is_array() && !r["substances"].empty()) << r;
    // JSON holds no infinity: a bound that is none is null.
    if (r["class"] == "CIsoPropanolo" && r["correlation"] == "saturation pressure") {
      isopropanol = true;
      EXPECT_TRUE(r["t_min_C"].is_null());
    }
    if (r["class"] != "CArgon" || r["correlation"] != "viscosity") continue;
    argon = true;
    // The bounds where the formula is used are computed and need a tolerance; the checked ones
    // below are whole numbers and are compared exactly.
    EXPECT_NEAR(r["t_min_C"].get<double>(), -99.692, 1e-3);
    EXPECT_NEAR(r["t_max_C"].get<double>(), 345.256, 1e-3);
    EXPECT_EQ(r["checked"]["within_5_percent"], true);
    EXPECT_EQ(r["checked"]["within_min_C"], -25);
    EXPECT_EQ(r["checked"]["within_max_C"], 270);
    EXPECT_EQ(r["checked"]["reference"], "Lemmon & Jacobsen (2004)");
    EXPECT_EQ(r["checked"]["page"], "docs/accuracy.md#carrier-argon-viscosity");
  }
  EXPECT_TRUE(argon);
  EXPECT_TRUE(isopropanol);
}

// ---- batch ----

TEST(Batch, ReportsABadRowInPlaceWithStatus2) {
  // The second of three rows has no number for rh. It must stay in its place with its reason, and
  // the rows around it must be answered as if it were not there.
  const Outcome run = HumidgasReading("batch", "t,rh\n20,50\n20,x\n30,40\n");
  // Status 2 tells a script that some row was refused, although the output is complete; the last
  // line of this test shows 0 for an input without such a row.
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_EQ(run.err, "humidgas: 1 of 3 rows refused, each with its reason in error\n");
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 4u) << run.out;
  EXPECT_EQ(lines[0].rfind("t,rh,saturation_pressure_kPa,", 0), 0u);
  EXPECT_EQ(lines[2].rfind("20,x,", 0), 0u);
  // The reason is one quoted CSV field, so each quote inside it is doubled.
  EXPECT_NE(lines[2].find("\"rh: \"\"x\"\" is not a number"), std::string::npos) << lines[2];
  // The two fields of the input and then the saturation pressure, which at 30 °C is a little over
  // 4 kPa.
  EXPECT_EQ(lines[3].rfind("30,40,4.", 0), 0u) << lines[3];
  EXPECT_EQ(lines[3].back(), ',');  // answered: the error is empty
  EXPECT_EQ(HumidgasReading("batch", "t,rh\n20,50\n").status, 0);
}

TEST(Batch, CsvStateColumnsAreTablesAndJsonLinesAreStates) {
  // Above saturation too, whose note names the row's numbers.
  const struct {
    const char* state;  // arguments of state and table
    const char* row;    // the same as a batch row: t,p,x,gas,vapour
  } cases[] = {
      {"-t 20 --x 30", "20,,30,,"},
      {"--gas nitrogen --vapour toluene -t 25 -p 2 --x 50", "25,2,50,nitrogen,toluene"},
      {"--gas nitrogen --vapour acetone -t -5 --x 5", "-5,,5,n2,ACETONE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    // The same header for all cases, so that an input can be left empty instead of its column
    // being dropped.
    const std::string input = std::string("t,p,x,gas,vapour\n") + c.row + "\n";
    const Outcome jsonl = HumidgasReading("batch --format jsonl", input);
    ASSERT_EQ(jsonl.status, 0) << jsonl.err;
    json line = json::parse(jsonl.out);
    EXPECT_EQ(line["row"], 1);
    EXPECT_TRUE(line["error"].is_null());
    // These three belong to batch itself. Without them the line has to be exactly the document
    // that state prints.
    for (const char* key : {"row", "columns", "error"}) line.erase(key);
    EXPECT_EQ(line, Json(std::string("state ") + c.state));

    // The CSV's columns after the input's are the table's after its inputs.
    const Outcome csv = HumidgasReading("batch", input);
    ASSERT_EQ(csv.status, 0) << csv.err;
    const Outcome table = Humidgas(std::string("state --format csv ") + c.state);
    const std::vector<std::string> b = Lines(csv.out), t = Lines(table.out);
    ASSERT_EQ(b.size(), 2u);
    ASSERT_EQ(t.size(), 2u);
    // Cuts a line after a number of commas. It counts them without regard to quotes, which works
    // because none of the first five fields needs any.
    const auto after = [](const std::string& text, int commas) {
      std::size_t at = 0;
      for (int k = 0; k < commas; ++k) at = text.find(',', at) + 1;
      return text.substr(at);
    };
    // Both lines have five columns before the quantities: batch the five of its input, state the
    // gas, the vapour and three inputs. After those batch adds nothing but the error, which is
    // empty on an answered row.
    EXPECT_EQ(after(b[0], 5), after(t[0], 5) + ",error");
    EXPECT_EQ(after(b[1], 5), after(t[1], 5) + ",");
  }
}

TEST(Help, ListsTheCommandsAndTheSubstancesWithTheirCodes) {
  const Outcome help = Humidgas("--help");
  EXPECT_EQ(help.status, 0);
  // The commands and the substances with their codes must be found in the general help, without
  // its layout being fixed.
  for (const char* fragment :
       {"state", "table", "list", "chart", "air (1)", "acetone (105)", "hydrogen"})
    EXPECT_NE(help.out.find(fragment), std::string::npos) << fragment;
  const Outcome state = Humidgas("state --help");
  EXPECT_EQ(state.status, 0);
  for (const char* fragment : {"--gas", "--vapour", "--wet-bulb", "--format", "steam (106)"})
    EXPECT_NE(state.out.find(fragment), std::string::npos) << fragment;
  EXPECT_NE(Humidgas("table --help").out.find("start:stop:step"), std::string::npos);
  // The chart's help states its limits in full. The fragment keeps them equal to those that the
  // refusals above name.
  const Outcome chart = Humidgas("chart --help");
  for (const char* fragment :
       {"--point", "--process", "-o,--output", "low:high", "-10:50",
        "Limits: -t within -150 to 350 °C and from 1 to 300 K wide; -p from 0.01 to 100 bar; --x "
        "from 0 to 1000000 g/kg, its low end below the highest saturation humidity"})
    EXPECT_NE(chart.out.find(fragment), std::string::npos) << fragment;
  // Asking twice is still asking.
  EXPECT_EQ(Humidgas("state -h -h").status, 0);
  // The range table has a command of its own, which the help names.
  for (const std::string args : {"--help", "state --help", "table --help", "heat --help"}) {
    const Outcome run = Humidgas(args);
    EXPECT_NE(run.out.find("humidgas ranges (--format json"), std::string::npos) << args;
    // The table of ranges is long and has its own command, so the help points to it and must not
    // contain its rows.
    EXPECT_EQ(run.out.find("CArgon"), std::string::npos) << args;
    // The help ends its last line, so that a shell's prompt does not follow on it.
    EXPECT_EQ(run.out.back(), '\n') << args;
  }
  for (const char* fragment : {"--ppmv", "--vol", "--mg-m3", "--units", "--kj"})
    EXPECT_NE(state.out.find(fragment), std::string::npos) << fragment;
  EXPECT_NE(chart.out.find("--units"), std::string::npos);
  EXPECT_NE(chart.out.find("T,INPUT=VALUE"), std::string::npos);
}

}  // namespace
