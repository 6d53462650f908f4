// The web API in this process, no sockets: every answer and refusal beside
// what the calculator (the built program) prints for the same options.
#include "serve/api.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "humidgas/api/gas.h"
#include "humidgas/api/substances.h"
#include "humidgas/render/inputs.h"
#include "humidgas/request/options.h"
#include "humidgas/testing/spawn.h"

namespace humidgas::serve {
namespace {

using nlohmann::json;

// A GET as AnswerApi takes it, already split and decoded: the corpus goes straight to AnswerApi,
// so a value may hold a newline, a space or bytes that are not UTF-8 without any escaping. The
// order and repetition of params matter and are kept, since a parameter given twice is one of the
// refusals compared.
struct Request {
  std::string path;  // "/api/state", "/api/process/heat"
  QueryParams params;
};

// A label for SCOPED_TRACE that shows which request failed. Nothing is percent-encoded, so a value
// such as "800 m³/h" stands raw in it and the text need not parse back to the same request.
std::string Target(const Request& r) {
  std::string target = r.path;
  for (std::size_t i = 0; i < r.params.size(); ++i)
    target += (i ? "&" : "?") + r.params[i].first + "=" + r.params[i].second;
  return target;
}

// The calculator's arguments for the request: each parameter as one
// --option=value argument of the command (so that a value is never read as an
// option), a switch that is on as its option alone, and --format json for
// everything but the chart.
std::vector<std::string> Arguments(const Request& r) {
  // The last path segment is the command: "/api/state" gives "state" and "/api/process/heat" gives
  // "heat". This holds as long as an endpoint's path ends in its command's name.
  const std::string command = r.path.substr(r.path.rfind('/') + 1);
  std::vector<std::string> args{command};
  for (const auto& [name, value] : r.params) {
    // The web names t and p have long spellings of their own; the others used in the corpus become
    // the long option by turning '_' into '-', so "wet_bulb" is passed as --wet-bulb.
    // "temperature" and "pressure" go through unchanged, which lets a request use either name.
    std::string option = name == "t" ? "temperature" : name == "p" ? "pressure" : name;
    std::replace(option.begin(), option.end(), '_', '-');
    option = "--" + option;
    // A switch that is off adds no argument, because the calculator has no way to say it. So kj=0
    // with kj=1 becomes a single --kj, matching Answer, which skips an off switch before Collect
    // looks for repetition. A new switch used in the corpus has to be named here, or it would be
    // passed as --name=value.
    if (name == "kj" || name == "process" || name == "mollier") {
      if (value.empty() || value == "1" || value == "true" || value == "on" || value == "yes")
        args.push_back(option);
      continue;
    }
    // An empty value is still passed, as in "--rh=", so that the calculator gets to refuse it just
    // as Collect does.
    args.push_back(option + "=" + value);
  }
  if (command != "chart") args.push_back("--format=json");
  return args;
}

// ---- the corpus ----

using Params = QueryParams;

// Appends b to a copy of a, in order, and replaces nothing: a name in both lists ends up given
// twice. Joining {t=30} with {t=25} therefore makes a request that Collect refuses, not one at 25.
Params Join(Params a, const Params& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A gas and a vapour by name, as the gas and vapour parameters take them.
struct Pair {
  const char* gas;
  const char* vapour;
};
// Water in a carrier's own class, steam and solvents in a mixture, in air (it
// burns) and inert gas, a solvent with a known limit of its data.
const Pair kPairKinds[] = {{"air", "water"},      {"nitrogen", "water"},   {"argon", "steam"},
                           {"air", "acetone"},    {"nitrogen", "toluene"}, {"nitrogen", "pentane"},
                           {"hydrogen", "water"}, {"methane", "water"}};

// Callers put these two parameters first and join the state's own after them.
Params PairParams(const Pair& p) { return {{"gas", p.gas}, {"vapour", p.vapour}}; }

// Two values of each humidity input in each unit system: one inside the
// usual field, one at or past an edge (saturation, a negative enthalpy).
struct InputValues {
  // The web name of the input, with underscores; Arguments turns it into the option's spelling.
  const char* name;
  const char* si[2];
  // Near equivalents of the SI values, by hand and rounded: x = 5 g/kg is 5 * 7 = 35 gr/lb, a dew
  // point of 10 °C is 10 * 1.8 + 32 = 50 °F, and a wet bulb of 24.5 °C is 76.1, written 76. They
  // need not match exactly, as an IP request is compared with the calculator's IP answer and not
  // with the SI one.
  const char* ip[2];
  const char* kj[2];  // the SI values with kj (only h changes)
};
// Kept by hand: nothing checks this table against the library's inputs, so a new humidity input is
// covered in these combinations only once it has a row here.
const InputValues kInputValues[] = {
    {"rh", {"30", "100"}, {"30", "100"}, {"30", "100"}},
    {"x", {"5", "40"}, {"35", "280"}, {"5", "40"}},
    {"dew", {"10", "30"}, {"50", "86"}, {"10", "30"}},
    {"wet_bulb", {"15", "24.5"}, {"59", "76"}, {"15", "24.5"}},
    {"h", {"40000", "-5000"}, {"17", "-2"}, {"40", "-5"}},
    {"ppmv", {"5000", "200000"}, {"5000", "200000"}, {"5000", "200000"}},
    {"vol", {"0.5", "20"}, {"0.5", "20"}, {"0.5", "20"}},
    {"mg_m3", {"9000", "100"}, {"9000", "100"}, {"9000", "100"}},
    {"v", {"0.86", "0.5"}, {"13.8", "8"}, {"0.86", "0.5"}},
    {"mg_Nm3", {"9000", "100"}, {"9000", "100"}, {"9000", "100"}},
};

// The requests carry no expected outcome. The corpus test takes it from the calculator's exit
// status, so entries that are answered and entries that are refused can stand side by side in a
// group.
std::vector<Request> StateRequests() {
  std::vector<Request> out;
  out.push_back({"/api/state", {}});
  // Every carrier with every vapour, the refused pairs included.
  for (const Substance& c : Substances()) {
    // The two filters look at one substance at a time, so a pair that is refused only as a
    // combination, such as hydrogen with acetone, still gets in. The group grows with the
    // substance table by two requests for each pair.
    if (!c.can_carry()) continue;
    for (const Substance& v : Substances()) {
      if (!v.can_be_carried()) continue;
      const Params pair{{"gas", c.name}, {"vapour", v.name}};
      out.push_back({"/api/state", pair});
      out.push_back({"/api/state", Join(pair, {{"units", "ip"}, {"t", "95"}, {"rh", "60"}})});
    }
  }
  // Every humidity input of every pair kind, in SI, IP and SI with kJ.
  for (const Pair& pair : kPairKinds) {
    for (const InputValues& in : kInputValues) {
      // Three requests for each value: 8 pairs * 10 inputs * 2 values * 3 = 480 in all. A row
      // added to either table adds a calculator run for each of its combinations.
      for (int i = 0; i < 2; ++i) {
        // Plain SI leaves the pressure at its default, while the two requests after it set one. 25
        // °C and 77 °F are the same temperature, 25 * 1.8 + 32 = 77.
        out.push_back({"/api/state", Join(PairParams(pair), {{"t", "25"}, {in.name, in.si[i]}})});
        out.push_back({"/api/state",
                       Join(PairParams(pair),
                            {{"units", "ip"}, {"t", "77"}, {"p", "14.7"}, {in.name, in.ip[i]}})});
        out.push_back(
            {"/api/state",
             Join(PairParams(pair), {{"t", "25"}, {"p", "2"}, {in.name, in.kj[i]}, {"kj", "1"}})});
      }
    }
  }
  // Two humidity inputs without t, and the altitude, in SI and IP; refused
  // with t, with -p, or for one vapour content twice.
  for (const Params& two : std::vector<Params>{
           {{"h", "50000"}, {"rh", "40"}},
           {{"wet_bulb", "18"}, {"rh", "60"}, {"altitude", "1500"}},
           {{"units", "ip"}, {"dew", "50"}, {"rh", "50"}, {"altitude", "5000"}},
           {{"gas", "nitrogen"}, {"vapour", "toluene"}, {"mg_Nm3", "20000"}, {"rh", "80"}},
           {{"x", "5"}, {"dew", "3"}},
           {{"t", "20"}, {"x", "5"}, {"rh", "30"}},
           {{"altitude", "1500"}, {"p", "1"}},
           {{"altitude", "20000"}}})
    out.push_back({"/api/state", two});
  // t and p over their range, by either name, and the units spelled otherwise.
  for (const char* t : {"-40", "-5", "0", "0.01", "60", "99.9", "150", "1e2", "+20", "-0"})
    out.push_back({"/api/state", {{"temperature", t}, {"rh", "80"}}});
  // The content x is held while the pressure rises, which carries the state across saturation. For
  // water in air, 10 g/kg at 0.5 bar is a vapour pressure of 10 / 632 * 0.5 = 0.008 bar, below the
  // 0.042 bar or so of saturation at 30 °C; at 5 bar it is 0.079 bar, above it.
  for (const char* p : {"0.05", "0.5", "5", "20", "200"})
    out.push_back({"/api/state", {{"pressure", p}, {"t", "30"}, {"x", "10"}}});
  // Each list is followed by t=25 and h=30. Enthalpy is the useful input here because its reading
  // depends on units, kj and ip_datum: 30 is J/kg in plain SI but kJ/kg with kj on. The list that
  // brings its own t ends up with two and is refused for that.
  for (const Params& extra : std::vector<Params>{
           {{"units", "IP"}},
           {{"units", "Si"}, {"kj", "true"}},
           {{"kj", "on"}},
           {{"kj", "yes"}},
           {{"kj", ""}},
           {{"kj", "0"}, {"kj", "1"}},
           {{"kj", "no"}, {"units", "ip"}},
           {{"gas", "NITROGEN"}, {"vapour", "105"}},
           {{"gas", "2"}, {"vapour", "acetone"}},
           {{"gas", " air "}},
           {{"gas", "n2"}, {"vapour", "h2o"}},
           {{"vapour", "ipa"}, {"t", "30"}, {"rh", "10"}},
           {{"units", "ip"}, {"ip_datum", "ashrae"}},
           {{"units", "ip"}, {"ip_datum", "Library"}},
           {{"ip_datum", "library"}},
           {{"units", "ip"}, {"ip_datum", "ashrae"}, {"vapour", "acetone"}},
       })
    out.push_back({"/api/state", Join(extra, {{"t", "25"}, {"h", "30"}})});
  // Refusals: numbers, sweeps, pairs, units, two humidity inputs, a value
  // given twice or empty, a value holding what looks like an option.
  for (const Params& bad : std::vector<Params>{
           {{"rh", "abc"}},
           {{"rh", "-5"}},
           {{"t", "inf"}},
           {{"t", "nan"}},
           {{"t", "1e999"}},
           {{"t", "-273.15"}},
           {{"t", "-300"}},
           {{"t", ""}},
           {{"rh", ""}},
           {{"p", "0"}},
           {{"p", "-1"}},
           {{"p", "1,5"}},
           {{"t", "20:30:5"}},
           {{"x", "0:10:1"}},
           {{"t", "0x10"}},
           {{"t", "--20"}},
           {{"t", "2 0"}},
           {{"rh", "50%"}},
           {{"rh", "50"}, {"x", "5"}},
           {{"dew", "5"}, {"wet_bulb", "4"}, {"mg_m3", "1"}},
           {{"t", "1"}, {"t", "2"}},
           {{"t", "1"}, {"temperature", "2"}},
           {{"p", "1"}, {"pressure", ""}},
           {{"t", ""}, {"t", "1"}},
           {{"kj", "1"}, {"kj", "1"}},
           {{"x", "1"}, {"x", "1"}},
           {{"gas", "krypton"}},
           {{"gas", "water"}},
           {{"vapour", "air"}},
           {{"gas", "hydrogen"}, {"vapour", "acetone"}},
           {{"gas", ""}},
           {{"units", "metric"}},
           {{"units", "ip"}, {"kj", "1"}},
           {{"units", ""}},
           {{"t", "\n--output=x"}},
           {{"gas", "\xff\xfe"}},
           {{"gas", "air\t"}},
           {{"rh", "50"}, {"t", "x"}, {"p", "y"}},
           {{"x", "-1"}},
           {{"h", "1e400"}},
           {{"ppmv", "-0.1"}},
           {{"vol", "abc"}},
           {{"ip_datum", "ashrae"}},
           {{"units", "ip"}, {"ip_datum", "ashrae"}, {"gas", "nitrogen"}},
           {{"units", "ip"}, {"ip_datum", "0F"}},
           {{"units", "ip"}, {"ip_datum", ""}},
       })
    out.push_back({"/api/state", bad});
  return out;
}

// Requests for the process endpoints: a grid of steps, pairs and flows, then mixes, which take
// streams in place of an inlet and so have their own lists, then single requests meant to be
// refused.
std::vector<Request> ProcessRequests() {
  std::vector<Request> out;
  struct Step {
    const char* name;
    // The two lists need not describe the same process, since each is compared only with the
    // calculator's run of the same list. One cool entry gives a recovery in SI and to_x in IP,
    // which covers two kinds of target with one row.
    Params si, ip;  // the inlet and the target
  };
  // Each row yields 4 pairs * 5 requests and one more with the ASHRAE datum, 21 in all, so these
  // 15 rows make 315. A row may ask for something its step refuses, such as heating from 10 °C to
  // -5 °C; the calculator decides which outcome is expected.
  const Step steps[] = {
      {"heat",
       {{"t", "10"}, {"rh", "80"}, {"to", "40"}},
       {{"t", "50"}, {"rh", "80"}, {"to", "104"}}},
      {"heat", {{"t", "10"}, {"x", "3"}, {"to", "-5"}}, {{"t", "50"}, {"x", "20"}, {"to", "23"}}},
      {"cool",
       {{"t", "40"}, {"rh", "60"}, {"to", "5"}},
       {{"t", "104"}, {"rh", "60"}, {"to", "41"}}},
      {"cool",
       {{"t", "40"}, {"dew", "20"}, {"to", "30"}},
       {{"t", "104"}, {"dew", "68"}, {"to", "86"}}},
      {"saturate",
       {{"t", "30"}, {"rh", "20"}, {"to", "18"}},
       {{"t", "86"}, {"rh", "20"}, {"to", "64"}}},
      {"saturate",
       {{"t", "30"}, {"rh", "20"}, {"to_rh", "90"}},
       {{"t", "86"}, {"wet_bulb", "60"}, {"to_rh", "90"}}},
      {"saturate",
       {{"t", "60"}, {"x", "2"}, {"to_rh", "100"}},
       {{"t", "140"}, {"x", "14"}, {"to_rh", "100"}}},
      {"compress",
       {{"t", "30"}, {"rh", "60"}, {"to_p", "8"}},
       {{"t", "86"}, {"rh", "60"}, {"to_p", "116"}}},
      {"cool",
       {{"t", "40"}, {"rh", "60"}, {"recovery", "70"}},
       {{"t", "104"}, {"rh", "60"}, {"to_x", "70"}}},
      {"cool",
       {{"t", "26"}, {"rh", "50"}, {"to", "13"}, {"to_rh", "90"}},
       {{"t", "80"}, {"rh", "50"}, {"to", "56"}, {"to_mg_Nm3", "10000"}}},
      {"heat", {{"t", "10"}, {"rh", "80"}, {"to_rh", "30"}}, {{"t", "50"}, {"rh", "80"}, {"to_rh", "30"}}},
      {"humidify",
       {{"t", "22"}, {"rh", "10"}, {"steam", "1bar"}, {"to_rh", "40"}},
       {{"t", "72"}, {"rh", "10"}, {"water", "59"}, {"to_x", "40"}}},
      {"compress",
       {{"t", "30"}, {"rh", "60"}, {"p", "2"}, {"to_p", "0.5"}},
       {{"t", "86"}, {"rh", "60"}, {"p", "29"}, {"to_p", "7"}}},
      {"compress",
       {{"t", "30"}, {"rh", "60"}, {"to_p", "8"}, {"efficiency", "0.75"}, {"to", "35"}},
       {{"t", "86"}, {"rh", "60"}, {"to_p", "116"}, {"efficiency", "0.75"}, {"to", "95"}}},
      {"saturate",
       {{"t", "30"}, {"rh", "20"}, {"to_rh", "90"}, {"water", "15"}},
       {{"t", "86"}, {"rh", "20"}, {"to_rh", "90"}, {"water", "59"}}},
  };
  const Pair pairs[] = {
      {"air", "water"}, {"nitrogen", "acetone"}, {"nitrogen", "toluene"}, {"methane", "water"}};
  // Mass, normal volume and actual volume flows, in metric and IP units, one of them with a space
  // and a non-ASCII character. The null entry stands for a request without a flow parameter.
  const char* const flows[] = {nullptr,    "1000kg/h", "500Nm3/h",
                               "800 m³/h", "2000lb/h", "300ft3/min"};
  // Never reset, so the flows keep rotating across pairs and steps. A step uses 4 * 2 = 8 of them
  // and there are 6, so the next step starts two entries further on: the first step's first pair
  // gets entries 0 and 1, the second step's first pair 2 and 3.
  int k = 0;
  for (const Step& step : steps) {
    const std::string path = std::string("/api/process/") + step.name;
    for (const Pair& pair : pairs) {
      // Two flows for each step and pair, in turn through the spellings.
      for (int n = 0; n < 2; ++n) {
        const char* flow = flows[k++ % std::size(flows)];
        // The null entry has to be caught before a Params is built, as a std::string cannot be
        // made from a null pointer.
        const Params flow_param = flow ? Params{{"flow", flow}} : Params{};
        out.push_back({path, Join(Join(PairParams(pair), step.si), flow_param)});
        out.push_back(
            {path, Join(Join(PairParams(pair), Join({{"units", "ip"}}, step.ip)), flow_param)});
      }
      // Only the SI list is joined with kj, since kj together with units=ip is one of the refusals
      // StateRequests already holds.
      out.push_back({path, Join(Join(PairParams(pair), step.si), {{"kj", "1"}})});
    }
    // No gas or vapour is passed, so this runs once for each step, outside the loop over pairs:
    // the ASHRAE datum with nitrogen is among the refusals listed for a state. The flow in kg/h
    // also tries a metric flow unit under IP units.
    const Params ashrae{{"units", "ip"}, {"ip_datum", "ashrae"}, {"flow", "1kg/h"}};
    out.push_back({path, Join(ashrae, step.ip)});
  }
  // Mixes of two and three streams, by any humidity input, with and without p.
  const std::vector<Params> mixes = {
      {{"stream", "35,rh=40,flow=1000kg/h"}, {"stream", "20,rh=50,flow=2000kg/h"}},
      {{"stream", "35,40,flow=1000kg/h"},
       {"stream", "5,90,flow=500Nm3/h"},
       {"stream", "20,x=8,flow=800m3/h"}},
      {{"stream", "50,dew=40,flow=100kg/h"}, {"stream", "-5,rh=100,flow=900kg/h"}},
      {{"p", "2"},
       {"stream", "30,wet_bulb=20,flow=10kg/h,p=2"},
       {"stream", "10,ppmv=1000,flow=10kg/h"}},
      {{"stream", "30,mg_m3=5000,flow=1kg/h"}, {"stream", "30,vol=1,flow=1kg/h"}},
      {{"stream", "35,40,flow=1000kg/h"}, {"stream", "20,50,flow=2000kg/h"}, {"kj", "1"}},
  };
  // 4 pairs * 6 mixes = 24 requests. Reusing the streams for the other pairs can put one of them
  // out of range for a vapour, which then simply becomes a refusal to compare.
  for (const Pair& pair : pairs)
    for (const Params& mix : mixes)
      out.push_back({"/api/process/mix", Join(PairParams(pair), mix)});
  out.push_back(
      {"/api/process/mix",
       {{"units", "ip"}, {"stream", "95,40,flow=2000lb/h"}, {"stream", "68,50,flow=300ft3/min"}}});
  // The pressure is given both for the mix and within a stream, with equal values. The refusals
  // below hold the opposite case, p=2 with streams at p=1.
  out.push_back({"/api/process/mix",
                 {{"units", "ip"},
                  {"p", "14.7"},
                  {"stream", "95,h=30,flow=1lb/h"},
                  {"stream", "68,x=50,flow=1lb/h,p=14.7"}}});
  // Refusals of each step.
  const std::vector<std::pair<const char*, Params>> refused = {
      {"heat", {{"t", "40"}, {"to", "10"}}},
      {"heat", {{"t", "10"}}},
      {"heat", {{"t", "10"}, {"to", ""}}},
      {"heat", {{"t", "10"}, {"to", "-300"}}},
      {"heat", {{"t", "10:20"}, {"to", "30"}}},
      {"heat", {{"t", "10"}, {"to", "40"}, {"flow", "12parsecs"}}},
      {"heat", {{"t", "10"}, {"to", "40"}, {"flow", "kg/h"}}},
      {"heat", {{"t", "10"}, {"to", "40"}, {"flow", "1000"}}},
      {"heat", {{"t", "10"}, {"to", "40"}, {"flow", "-5kg/h"}}},
      {"heat", {{"t", "10"}, {"to", "40"}, {"flow", "1e300kg/h"}}},
      {"heat", {{"t", "10"}, {"to", "40"}, {"to", "50"}}},
      {"heat", {{"rh", "10"}, {"x", "5"}, {"to", "50"}}},
      {"cool", {{"t", "40"}, {"to", "abc"}}},
      {"cool", {{"t", "10"}, {"to", "40"}}},
      {"cool", {{"gas", "hydrogen"}, {"vapour", "toluene"}, {"to", "5"}}},
      {"saturate", {{"t", "30"}, {"to", "20"}, {"to_rh", "90"}}},
      {"saturate", {{"t", "30"}}},
      {"saturate", {{"t", "30"}, {"rh", "50"}, {"to_rh", "20"}}},
      {"saturate", {{"t", "30"}, {"rh", "50"}, {"to_rh", "120"}}},
      {"saturate", {{"t", "30"}, {"rh", "50"}, {"to_rh", "-1"}}},
      {"saturate", {{"t", "30"}, {"rh", "20"}, {"to", "35"}}},
      {"compress", {{"to_p", "0"}}},
      {"compress", {{"to_p", "x"}}},
      {"compress", {{"t", "30"}}},
      {"compress", {{"t", "30"}, {"to_p", "8"}, {"efficiency", "2"}}},
      {"saturate", {{"t", "30"}, {"rh", "20"}, {"to_rh", "90"}, {"water", "-5"}}},
      {"mix", {{"p", "2"}, {"stream", "35,40,flow=1kg/h,p=1"}, {"stream", "20,50,flow=1kg/h,p=1"}}},
      {"compress", {{"units", "si"}, {"kj", "1"}, {"units", "ip"}, {"to_p", "2"}}},
      {"mix", {{"stream", "35,rh=40,flow=1000kg/h"}}},
      {"mix", {}},
      {"mix", {{"stream", "35,40"}, {"stream", "20,50,flow=1kg/h"}}},
      {"mix", {{"stream", "35"}, {"stream", "20,50,flow=1kg/h"}}},
      {"mix", {{"stream", "35,rh=40,x=3,flow=1kg/h"}, {"stream", "20,50,flow=1kg/h"}}},
      {"mix", {{"stream", "35,foo=1,flow=1kg/h"}, {"stream", "20,50,flow=1kg/h"}}},
      {"mix", {{"stream", "35,40,flow=1kg/h,flow=2kg/h"}, {"stream", "20,50,flow=1kg/h"}}},
      {"mix", {{"stream", "35,40,flow=0kg/h"}, {"stream", "20,50,flow=0kg/h"}}},
      {"mix", {{"stream", ""}, {"stream", "20,50,flow=1kg/h"}}},
      {"mix", {{"p", "0"}, {"stream", "35,40,flow=1kg/h"}, {"stream", "20,50,flow=1kg/h"}}},
      {"mix", {{"p", "1"}, {"pressure", "2"}}},
  };
  // That these are refused is not asserted one by one. If the calculator came to answer one of
  // them, the corpus test would compare the answers instead and still pass; only the total number
  // of refusals has a lower bound.
  for (const auto& [step, params] : refused)
    out.push_back({std::string("/api/process/") + step, params});
  return out;
}

// For a chart, t and x are axis ranges such as "0:40", a form that a state's t does not take.
// Hence the single value "10" and the reversed "40:10" among the entries. The last entry gives the
// process switch twice, both times on, which Collect refuses.
std::vector<Request> ChartRequests() {
  return {
      {"/api/chart", {}},
      {"/api/chart", {{"point", "30,40"}, {"point", "20,x=12"}, {"process", "1"}, {"t", "0:40"}}},
      {"/api/chart",
       {{"gas", "nitrogen"}, {"vapour", "acetone"}, {"units", "ip"}, {"point", "60,40"}}},
      {"/api/chart", {{"units", "ip"}, {"ip_datum", "ashrae"}, {"point", "75,50"}}},
      {"/api/chart", {{"units", "ip"}, {"ip_datum", "ashrae"}, {"gas", "argon"}}},
      {"/api/chart", {{"mollier", "yes"}, {"range", "full"}, {"p", "2"}, {"x", "0:20"}}},
      {"/api/chart", {{"vapour", "toluene"}, {"gas", "air"}, {"point", "20,ppmv=5000"}}},
      {"/api/chart", {{"t", "10"}}},
      {"/api/chart", {{"t", "40:10"}}},
      {"/api/chart", {{"p", "1000"}}},
      {"/api/chart", {{"point", "30"}}},
      {"/api/chart", {{"point", "30,40"}, {"process", "1"}}},
      {"/api/chart", {{"point", ""}}},
      {"/api/chart", {{"range", "wide"}}},
      {"/api/chart", {{"process", "1"}, {"process", "on"}}},
  };
}

std::vector<Request> Corpus() {
  std::vector<Request> all = StateRequests();
  for (auto more : {ProcessRequests(), ChartRequests()})
    all.insert(all.end(), more.begin(), more.end());
  all.push_back({"/api/list", {}});
  return all;
}

// Each request beside the calculator run on the same options in this
// process: an answer is the same bytes, a refusal the same message (without
// the calculator's "humidgas: ", as JSON with 400).
TEST(ServeApiCorpus, AnswersAndRefusesAsTheCalculator) {
  // The calculator is the reference: its exit status says whether an answer or a refusal is due,
  // and its output says which. An intended change of wording or number format therefore needs no
  // edit here as long as both sides get it from the shared layers.
  const std::vector<Request> corpus = Corpus();
  int answered = 0, refused = 0;
  for (const Request& r : corpus) {
    SCOPED_TRACE(Target(r));
    const humidgas::testing::Outcome run =
        humidgas::testing::RunProgram(HUMIDGAS_CLI_PROGRAM, Arguments(r));
    // RefuseRepeated is not called, so the corpus sees AnswerApi's own reading of a repeated
    // switch: kj=0 with kj=1 is taken as on, as in the calculator's single --kj, although
    // RefuseRepeated would return a 400 for that pair.
    const Response reply = AnswerApi(r.path, r.params);
    if (run.status == 0) {
      ++answered;
      EXPECT_EQ(reply.status, 200) << reply.body;
      EXPECT_EQ(reply.content_type, r.path == "/api/chart" ? "image/svg+xml" : "application/json");
      // Compared as bytes, not as parsed JSON, so the order of keys, the digits of numbers, the
      // indentation and the final newline must agree too.
      EXPECT_EQ(reply.body, run.out);
      continue;
    }
    ++refused;
    // The status the calculator gives for refused input. Any other failure, such as a crash, is no
    // refusal to compare with, and ASSERT then ends the whole test, not just this request.
    ASSERT_EQ(run.status, 2) << run.err;
    const std::string said = run.err;
    ASSERT_EQ(said.rfind("humidgas: ", 0), 0u) << said;
    // find gives the first newline, so this requires a message of one line ending in its only
    // newline. The substr below relies on that and on the prefix checked above.
    ASSERT_EQ(said.find('\n'), said.size() - 1) << said;
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.content_type, "application/json");
    // Cuts the 10 characters of "humidgas: " and the final newline, 11 in all: a 14-character
    // "humidgas: abc\n" leaves substr(10, 3), "abc". ErrorJson adds a newline of its own after the
    // JSON.
    EXPECT_EQ(reply.body, ErrorJson(said.substr(10, said.size() - 11)));
  }
  RecordProperty("requests", static_cast<int>(corpus.size()));
  RecordProperty("answered", answered);
  RecordProperty("refused", refused);
  // Both kinds in numbers, so that a corpus gone wrong (every request refused
  // alike) shows.
  EXPECT_GT(answered, 500);
  // A lower bound, not an exact count, so entries can be added freely; removing many may call for
  // lowering it.
  EXPECT_GT(refused, 100);
}

// One option as the calculator's --help shows it: "  -t,--temperature
// NUMBER   help", the help on the next line after a long type name.
struct HelpOption {
  std::string spelling;  // "-t,--temperature"
  // Whether a type name stands between the spelling and the help. Its negation is compared with
  // the "switch" field of /api/options.
  bool takes_value = false;
  std::string help;
};

// Reads the option section of a command's --help into one entry for each option, in the order
// printed. It depends on the layout of that text, so a change to the help's formatting shows up
// here first.
std::vector<HelpOption> OptionsInHelp(const std::string& help) {
  std::vector<HelpOption> out;
  // The heading has to be present; + 9 steps over its nine characters, newline included. Reading
  // then stops at the first empty line, so later sections are not taken for options.
  std::istringstream in(help.substr(help.find("Options:\n") + 9));
  for (std::string line; std::getline(in, line) && !line.empty();) {
    const auto at = line.find_first_not_of(' ');
    if (at == std::string::npos) continue;
    // Such a line needs an option before it, or back() would have no element to refer to. The help
    // is assigned, not appended, so the layout expected is a single line of help below the option.
    if (line[at] != '-') {  // the help of the option above
      out.back().help = line.substr(at);
      continue;
    }
    HelpOption o;
    o.spelling = line.substr(at, line.find(' ', at) - at);
    std::string rest = line.substr(at + o.spelling.size());
    // The first double space ends the type name. " NUMBER   help" has it at 7, so the type is "
    // NUMBER" and a value is taken; a switch's "      help" has it at 0, so the type is empty.
    // Without one the whole rest is the type, and the help comes from the next line.
    const auto gap = rest.find("  ");
    const std::string type = rest.substr(0, gap);
    o.takes_value = type.find_first_not_of(' ') != std::string::npos;
    if (gap != std::string::npos) o.help = rest.substr(rest.find_first_not_of(' ', gap));
    out.push_back(std::move(o));
  }
  return out;
}

// The commands the calculator's --help lists.
std::vector<std::string> Commands() {
  const std::string help = humidgas::testing::RunProgram(HUMIDGAS_CLI_PROGRAM, {"--help"}).out;
  // Skips the 13 characters of the heading. The list ends at the first line not indented by two
  // spaces, and a name runs from column 2 to the next space: "  heat   ..." gives "heat".
  std::istringstream in(help.substr(help.find("Subcommands:\n") + 13));
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line) && line.rfind("  ", 0) == 0;)
    names.push_back(line.substr(2, line.find(' ', 2) - 2));
  return names;
}

// /api/options lists, for each path, the options of its command other than
// --help, --format, --verbose and those naming a file, with their help,
// switches and repeatable ones as the command's --help shows them; a
// state's inputs follow.
TEST(ServeApiOptions, ListEachCommandsOptionsButTheOutputsFormAndFiles) {
  const Response reply = AnswerApi("/api/options", {});
  ASSERT_EQ(reply.status, 200);
  const json options = json::parse(reply.body);
  // Written with underscores, as they are compared with names whose dashes have already been
  // replaced: --process-file is looked up as "process_file".
  const std::set<std::string> not_parameters = {"help", "format", "output", "process_file",
                                                "chart", "verbose"};
  int paths = 0;
  for (const std::string& name : Commands()) {
    // The commands without a path. A command newly added to the calculator is expected under
    // /api/process/ unless it is named here or in the condition below, and the test fails until it
    // has an endpoint.
    if (name == "table" || name == "serve" || name == "batch") continue;
    const bool step = name != "state" && name != "list" && name != "ranges" && name != "chart";
    const std::string path = (step ? "/api/process/" : "/api/") + name;
    SCOPED_TRACE(path);
    // ASSERT, because options is const and reading a key that a const json object does not hold is
    // undefined behaviour.
    ASSERT_TRUE(options.contains(path));
    ++paths;
    EXPECT_EQ(options[path]["command"], name);
    json expected = json::array();
    for (const HelpOption& o :
         OptionsInHelp(humidgas::testing::RunProgram(HUMIDGAS_CLI_PROGRAM, {name, "--help"}).out)) {
      std::vector<std::string> names;
      // "-t,--temperature" becomes {"t", "temperature"} and "--wet-bulb" becomes {"wet_bulb"}. The
      // last name is the long one, which is also what PathsJson gives as "name".
      std::istringstream each(o.spelling);
      for (std::string n; std::getline(each, n, ',');) {
        n.erase(0, n.find_first_not_of('-'));
        std::replace(n.begin(), n.end(), '-', '_');
        names.push_back(n);
      }
      if (not_parameters.count(names.back())) continue;
      expected.push_back({{"name", names.back()},
                          {"names", names},
                          {"option", o.spelling},
                          {"help", o.help},
                          {"switch", !o.takes_value},
                          {"repeatable", o.help.find("repeatable") != std::string::npos}});
    }
    // Arrays compare in order, so an endpoint has to list its parameters in the order in which the
    // command declares its options.
    EXPECT_EQ(options[path]["parameters"], expected);
  }
  // state, list, ranges and chart, and the six process steps. The count guards against a help text
  // parsed into too few commands, which would leave the loop with little to check.
  EXPECT_EQ(paths, 10);
  ASSERT_TRUE(options["inputs"].is_array());
  std::vector<std::string> inputs;
  for (const json& in : options["inputs"]) inputs.push_back(in["name"]);
  // InputsJson walks the Key values from 0, so this is also their order, and the positions used
  // below, 0 for t and 3 for x, depend on it.
  EXPECT_EQ(inputs, (std::vector<std::string>{"t", "p", "rh", "x", "dew", "wet_bulb", "h", "v",
                                              "ppmv", "vol", "mg_m3", "mg_Nm3"}));
  EXPECT_EQ(options["inputs"][3]["units"], (json{{"si", "g/kg"}, {"ip", "gr/lb"}}));
  // The page converts its form with these: shown = si * scale + offset.
  EXPECT_EQ(options["inputs"][0]["to_ip"]["library"], (json{{"scale", 1.8}, {"offset", 32.0}}));
  const json& h = options["inputs"][static_cast<int>(request::Key::kH)]["to_ip"];
  // The two datums differ by a constant, 0.240 * 32 = 7.68 in the IP unit of h, and the offsets
  // must differ by just that. EXPECT_DOUBLE_EQ leaves room for the rounding of the subtraction.
  EXPECT_DOUBLE_EQ(h["ashrae"]["offset"].get<double>() - h["library"]["offset"].get<double>(),
                   0.240 * 32);
  EXPECT_EQ(options["inputs"][0]["keys"], (json{"t_C", "t_F"}));
  // QuantitiesJson adds the Quantity values in enum order before the vapour's, which is what makes
  // the enum value usable as an index.
  const json& dew = options["quantities"][static_cast<int>(humidgas::Quantity::kDewPoint)];
  EXPECT_EQ(dew["label"], "dew point");
  // The three entries are SI, SI with kJ, and IP. A temperature is untouched by kJ, so the first
  // two are equal.
  EXPECT_EQ(dew["keys"], (json{"dew_point_C", "dew_point_C", "dew_point_F"}));
  EXPECT_EQ(dew["units"], (json{"°C", "°C", "°F"}));
  EXPECT_EQ(options["flow_units"].front(), "kg/h");
}

// The page reads a flow's unit by these spellings: each unit's spellings
// follow its name, and every one of them gives the flow its name gives.
TEST(ServeApiOptions, ListEverySpellingOfEachFlowUnit) {
  const json options = json::parse(AnswerApi("/api/options", {}).body);
  const json& names = options["flow_units"];
  const json& spellings = options["flow_unit_spellings"];
  // The two arrays are parallel and indexed together below, so a difference in length has to stop
  // the test here.
  ASSERT_EQ(spellings.size(), names.size());
  bool cfm = false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    ASSERT_EQ(spellings[i].front(), names[i]);
    // Sends 1000 of the unit through a heating step and reads back the dry mass flow, so that a
    // spelling is tested by what it does and not by its text.
    const auto dry_mass = [](const std::string& unit) {
      const Response r = AnswerApi("/api/process/heat",
                                   {{"t", "20"}, {"rh", "50"}, {"to", "30"}, {"flow", "1000" + unit}});
      EXPECT_EQ(r.status, 200) << unit << ": " << r.body;
      return json::parse(r.body)["dry_mass_kg_per_h"].get<double>();
    };
    const double expected = dry_mass(names[i]);
    for (const json& s : spellings[i]) {
      SCOPED_TRACE(s.get<std::string>());
      cfm = cfm || s == "cfm";
      // Exact equality is right here: two spellings of one unit should take the same conversion,
      // leaving no rounding to differ.
      EXPECT_EQ(dry_mass(s), expected);
    }
  }
  // Makes sure that at least one true alias was seen. With lists holding nothing but the units'
  // own names, the loop above would pass without testing a second spelling.
  EXPECT_TRUE(cfm);
}

// The page's process at several pressures: each state drawn at its own
// pressure, and one above saturation there refused by its point.
TEST(ServeApiChart, DrawsStatesAtTheirOwnPressures) {
  const double x3 = json::parse(AnswerApi("/api/state", {{"t", "30"}, {"rh", "90"}, {"p", "3"}})
                                    .body)["state"]["absolute_humidity_g_per_kg"];
  std::ostringstream text;
  // 17 significant digits bring a double back unchanged from text, so the point below has the very
  // content computed at 3 bar and its label can be expected to read 90.0 %.
  text.precision(17);
  text << x3;
  const std::string x = text.str();
  // The same content at two pressures: the first point carries its own p=3, the second takes the
  // chart's 1.01325. At fixed x the vapour pressure follows the total pressure, so the second is
  // near 90 * 1.01325 / 3 = 30 %, and the label searched for below can only come from the first.
  const Response chart = AnswerApi(
      "/api/chart", {{"p", "1.01325"}, {"point", "30,x=" + x + ",p=3"}, {"point", "30,x=" + x},
                     {"process", "1"}, {"steps", "line"}});
  ASSERT_EQ(chart.status, 200) << chart.body;
  std::size_t points = 0;
  for (std::size_t at = 0; (at = chart.body.find("class=\"state-point\"", at)) != std::string::npos;
       ++at)
    ++points;
  EXPECT_EQ(points, 2u);
  EXPECT_NE(chart.body.find("90.0 % at 3 bar"), std::string::npos);
  // What it holds at 3 bar and 60 °C, 1.01325 bar and 5 °C cannot.
  const Response above = AnswerApi("/api/chart", {{"point", "5,x=" + x + ",p=1.01325"},
                                                  {"point", "60,x=" + x + ",p=3"}});
  EXPECT_EQ(above.status, 400);
  // The message quotes the point as it was given, so the user can tell which of the two is
  // refused; the one at 60 °C and 3 bar is valid.
  EXPECT_NE(above.body.find("--point 5,x=" + x + ",p=1.01325: is above saturation"),
            std::string::npos)
      << above.body;
}

// The server's own refusals, whole: names that are no parameter, switches
// with other values, paths that are none.
TEST(ServeApiRefusals, SayWhatIsAccepted) {
  // The order of StateParams, with a parameter's names joined by '|' as Names prints them. A new
  // state input changes this text and so the expected messages built from it.
  const std::string inlet_names =
      "gas, vapour, t|temperature, p|pressure, rh, x, dew, wet_bulb, h, v, ppmv, vol, mg_m3, "
      "mg_Nm3, units, ip_datum, kj";
  const std::string state_names = inlet_names + ", altitude";
  struct Case {
    Request request;
    int status;
    // The message as read back from the JSON, so "\\n" in a case below stands for a backslash and
    // an n in the message itself.
    std::string error;
  };
  // Two cases pair a bad name or switch value with an empty t to fix the order of checks: Answer
  // goes through the names and switches before Collect looks at values, so the empty t is not what
  // gets reported. In the 404 messages the names come in the endpoint map's sorted order, with
  // /api/options added at the end.
  const Case cases[] = {
      {{"/api/state", {{"foo", "1"}}},
       400,
       "unknown parameter \"foo\" for /api/state; accepted: " + state_names},
      {{"/api/state", {{"t", ""}, {"format", "csv"}}},
       400,
       "unknown parameter \"format\" for /api/state; accepted: " + state_names},
      {{"/api/state", {{"wet-bulb", "10"}}},
       400,
       "unknown parameter \"wet-bulb\" for /api/state; accepted: " + state_names},
      {{"/api/list", {{"format", "text"}}},
       400,
       "unknown parameter \"format\" for /api/list; accepted: none"},
      {{"/api/chart", {{"output", "/tmp/x.svg"}}},
       400,
       "unknown parameter \"output\" for /api/chart; accepted: gas, vapour, t|temperature, "
       "p|pressure, x, range, point, process, steps, mollier, style, units, ip_datum"},
      {{"/api/process/heat", {{"chart", "x.svg"}}},
       400,
       "unknown parameter \"chart\" for /api/process/heat; accepted: " + state_names +
           ", flow, duty_unit, to, to_rh"},
      {{"/api/process/mix", {{"t", "20"}}},
       400,
       "unknown parameter \"t\" for /api/process/mix; accepted: gas, vapour, p|pressure, "
       "stream, units, ip_datum, kj, duty_unit"},
      {{"/api/state", {{"a\nb", "1"}}},
       400,
       "unknown parameter \"a\\nb\" for /api/state; accepted: " + state_names},
      {{"/api/state", {{"kj", "maybe"}, {"t", ""}}},
       400,
       "kj: \"maybe\" is not a switch value; give kj=1 (or true, on, yes, or no value) or kj=0 "
       "(false, off, no)"},
      {{"/api/options", {{"x", "1"}}}, 400, "/api/options takes no parameters"},
      {{"/api/process/boil", {}},
       404,
       "no process \"boil\"; give compress, cool, heat, humidify, mix, saturate"},
      {{"/api/table", {}},
       404,
       "no such path \"/api/table\"; the page is /, the API /api/chart, /api/list, "
       "/api/process/compress, /api/process/cool, /api/process/heat, /api/process/humidify, "
       "/api/process/mix, /api/process/saturate, /api/ranges, /api/state, /api/options"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Target(c.request));
    const Response reply = AnswerApi(c.request.path, c.request.params);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.content_type, "application/json");
    EXPECT_EQ(json::parse(reply.body)["error"], c.error);
  }
}

}  // namespace
}  // namespace humidgas::serve
