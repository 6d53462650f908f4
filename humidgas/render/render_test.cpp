#include "humidgas/render/render.h"

#include <gtest/gtest.h>

namespace humidgas::render {
namespace {

TEST(Render, ShowsEachNumberInItsUnitUnderItsKey) {
  const Gas gas;
  const humidgas::Record r = Shown(RecordOf(gas, gas.At(20, Input::kRh, 50)), {UnitSystem::kIp, false});
  const nlohmann::ordered_json j = JsonOf(r);
  EXPECT_EQ(j["units"], "ip");
  EXPECT_DOUBLE_EQ(j["inputs"]["t_F"].get<double>(), 68);
  EXPECT_FALSE(j["state"].contains("dew_point_C"));
  EXPECT_TRUE(j["state"].contains("dew_point_F"));
  EXPECT_EQ(j["state"]["relative_humidity_percent"], 50.0);  // no unit type, no change
  // A number without one: null, and its reason beside it.
  EXPECT_TRUE(j["state"]["lel_percent"].is_null());
  EXPECT_EQ(j["state"]["lel_percent_reason"], humidgas::ReasonText(Status::kNotFlammable));
}

TEST(Render, ShowsDutiesPerKgInKjInSi) {
  const Gas gas;
  const StepResult heat = Heat(Stream::At(gas, {20, kStandardPressure, Input::kRh, 50}), 30);
  const nlohmann::ordered_json si = JsonOf(Shown(RecordOf(heat), {}));
  EXPECT_DOUBLE_EQ(si["duty_kJ_per_kg"].get<double>(), heat.duty_J_per_kg / 1000);
  EXPECT_TRUE(si.contains("inlet_enthalpy_J_per_kg"));  // an enthalpy stays in J
  const nlohmann::ordered_json ip = JsonOf(Shown(RecordOf(heat), {UnitSystem::kIp, false}));
  EXPECT_TRUE(ip.contains("duty_Btu_per_lb"));
}

TEST(Render, WordsTheSaturationNoteWithTheInputAsShown) {
  const Gas gas;
  const humidgas::Record r = RecordOf(gas, gas.At(20, Input::kX, 50));
  const auto text = [](const nlohmann::ordered_json& j) {
    return j["notes"].back()["text"].get<std::string>();
  };
  EXPECT_NE(text(JsonOf(Shown(r, {}))).find("x 50 g/kg means a relative humidity of 3"),
            std::string::npos);
  EXPECT_NE(text(JsonOf(Shown(r, {UnitSystem::kIp, false}))).find("x 350 gr/lb means"),
            std::string::npos);
}

}  // namespace
}  // namespace humidgas::render
