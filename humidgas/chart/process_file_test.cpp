#include "humidgas/chart/process_file.h"

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "humidgas/render/inputs.h"

namespace humidgas::chart {
namespace {

std::string Fixture(const char* name) {
  std::ifstream in(std::string(HUMIDGAS_CHART_FIXTURES) + "/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ParseProcess, ReadsAnInletAndAnOutlet) {
  const Process p = ParseProcess(Fixture("heater.json"));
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
}

TEST(ParseProcess, ReadsInletsOfAMixer) {
  const Process p = ParseProcess(Fixture("mixer.json"));
  ASSERT_EQ(p.inlets.size(), 2u);
  EXPECT_EQ(p.inlets[1].name, "in 2");
  EXPECT_DOUBLE_EQ(p.inlets[1].t, 10);
  EXPECT_DOUBLE_EQ(p.outlet.t, 20.9);
}

TEST(ParseProcess, ReadsStatesInIpUnits) {
  const std::string state =
      R"({"units": "ip", "inputs": {"t_F": 68, "p_psia": 14.6959}, )"
      R"("state": {"absolute_humidity_gr_per_lb": 70}})";
  const Process p = ParseProcess(R"({"inlet": )" + state + R"(, "outlet": )" + state + "}");
  EXPECT_NEAR(p.inlets[0].t, 20, 1e-9);
  EXPECT_NEAR(p.inlets[0].p, 1.01325, 1e-4);
  EXPECT_NEAR(p.inlets[0].x, 10, 1e-3);  // 7000 grains a pound
}

TEST(ParseProcess, RefusesWhatIsNoProcess) {
  const std::string good = Fixture("heater.json");
  for (const char* bad : {
           "", "[]", "{", R"({"outlet": {}})", R"({"inlet": {}, "inlets": [], "outlet": {}})",
           R"({"inlet": {"inputs": {"t_C": 20, "p_bar": 1}, "state": {}}, "outlet": 1})",
           R"({"inlet": {"inputs": {"t_C": "20", "p_bar": 1}, "state": {"absolute_humidity_g_per_kg": 1}}, "outlet": {}})",
           R"({"inlets": [], "outlet": {}})"}) {
    try {
      ParseProcess(bad);
      ADD_FAILURE() << "accepted " << bad;
    } catch (const render::InputError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("--process-file: ", 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace humidgas::chart
