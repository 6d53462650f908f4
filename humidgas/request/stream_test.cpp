#include "humidgas/request/stream.h"

#include <string>

#include <gtest/gtest.h>

#include "humidgas/request/refusal.h"

namespace humidgas::request {
namespace {

using humidgas::FlowUnit;
using render::InputError;

StreamForm Form(bool flow) {
  StreamForm form;
  form.key = Key::kStream;
  form.flow = flow;
  form.refusal = [](std::string_view text, const std::string& problem) {
    return "--x: \"" + std::string(text) + "\" " + problem;
  };
  return form;
}

TEST(ReadStream, ReadsEveryForm) {
  const struct {
    const char* text;
    double t;
    Input humidity;
    double value;
    std::optional<double> p;
    std::optional<double> flow_kg_h;
  } cases[] = {
      {"35,40", 35, Input::kRh, 40, {}, {}},
      {"-5.5,rh=100", -5.5, Input::kRh, 100, {}, {}},
      {"30,x=12", 30, Input::kX, 12, {}, {}},
      {"30,WET_BULB=20", 30, Input::kWetBulb, 20, {}, {}},
      {"30,x=12,p=3", 30, Input::kX, 12, 3, {}},
      {"35,40,flow=1000kg/h", 35, Input::kRh, 40, {}, 1000},
      {"20,x=8,p=2,flow=50kg/h", 20, Input::kX, 8, 2, 50},
      {"20,p=2,flow=50kg/h,dew=5", 20, Input::kDew, 5, 2, 50},
  };
  for (const auto& c : cases) {
    const StreamText s = ReadStream(c.text, {}, Form(true));
    EXPECT_EQ(s.t, c.t) << c.text;
    EXPECT_EQ(s.humidity, c.humidity) << c.text;
    EXPECT_EQ(s.value, c.value) << c.text;
    EXPECT_EQ(s.p, c.p) << c.text;
    ASSERT_EQ(s.flow.has_value(), c.flow_kg_h.has_value()) << c.text;
    if (s.flow) {
      EXPECT_EQ(s.flow->value, *c.flow_kg_h) << c.text;
      EXPECT_EQ(s.flow->unit, FlowUnit::kDryMassKgPerH) << c.text;
    }
  }
  // A bare number is the relative humidity only where it comes second.
  EXPECT_THROW(ReadStream("20,flow=50kg/h,50", {}, Form(true)), InputError);
  // Numbers stay in the units they were given in, checked there.
  const StreamText ip = ReadStream("86,50,p=14.7", {render::UnitSystem::kIp}, Form(false));
  EXPECT_EQ(ip.t, 86);
  EXPECT_EQ(ip.p, 14.7);
  EXPECT_THROW(ReadStream("-500,50", {render::UnitSystem::kIp}, Form(false)), InputError);
}

// A form that calls its streams points and p= their pressure.
TEST(ReadStream, NamesWhatItReadsAsTheFormCallsIt) {
  StreamForm point = Form(false);
  point.noun = "point";
  point.pressure_label = "pressure";
  for (const auto& [text, message] :
       {std::pair{"abc", "--x: \"abc\" is not a point"},
        std::pair{"30,50,p=abc",
                  "--x: \"30,50,p=abc\" has no valid pressure (\"abc\" is not a number)"}}) {
    try {
      ReadStream(text, {}, point);
      ADD_FAILURE() << text;
    } catch (const Refusal& e) {
      EXPECT_STREQ(e.what(), message);
    }
  }
}

TEST(ReadStream, RefusesInTheFormsWordsSayingWhatIsWrong) {
  const struct {
    const char* text;
    bool flow;  // the form takes flow=
    const char* message;
  } cases[] = {
      {"20", true, "--x: \"20\" is not a stream"},
      {"", true, "--x: \"\" is not a stream"},
      {"abc,50", true, "--x: \"abc,50\" has no valid dry-bulb temperature ("},
      {"20,x=-1", true, "--x: \"20,x=-1\" has no valid absolute humidity ("},
      {"20,50,p=0", true, "--x: \"20,50,p=0\" has no valid total pressure ("},
      {"20,x=1,rh=5", true, "--x: \"20,x=1,rh=5\" gives more than one humidity input"},
      {"20,q=5", true, "--x: \"20,q=5\" names no humidity input, flow or p (\"q=5\")"},
      {"20,50,60", true, "--x: \"20,50,60\" names no humidity input, flow or p (\"60\")"},
      {"20,50,flow=1kg/h", false, "--x: \"20,50,flow=1kg/h\" names no humidity input or p"},
      {"20,50,flow=1kg/h,flow=2kg/h", true, "gives flow twice"},
      {"20,x=5,p=1,p=2", true, "gives p twice"},
      {"20,flow=1kg/h", true, "--x: \"20,flow=1kg/h\" has no humidity input"},
      {"20,p=1", false, "has no humidity input"},
      {"20,50,flow=1", true, "--stream flow: \"1\" has no unit"},  // the flow's own refusal
      {"nan,50", true, "has no valid dry-bulb temperature"},
      {"20,,50", true, "has no valid relative humidity (\"\" is not a number)"},
  };
  for (const auto& c : cases) {
    try {
      ReadStream(c.text, {}, Form(c.flow));
      ADD_FAILURE() << c.text;
    } catch (const Refusal& e) {
      EXPECT_EQ(e.key(), Key::kStream) << c.text;
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.text << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace humidgas::request
