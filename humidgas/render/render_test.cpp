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

// A state given in IP shows its inputs as typed, and its note names them so,
// though from SI they need not come back to the last bit.
TEST(Render, ShowsAStatesInputsAsGiven) {
  const Gas gas;
  const Units ip{UnitSystem::kIp, false};
  // A pressure, psia, that does not come back from bar to the last bit.
  constexpr Dimension kP = Dimension::kPressureBar;
  double p = 14;
  while (ToShown(kP, ip, FromShown(kP, ip, p)) == p && p < 15) p += 0.01;
  ASSERT_LT(p, 15);
  const double t = 68, x = 350.1;  // °F, gr/lb
  const State s = gas.At({FromShown(Dimension::kTemperature, ip, t), FromShown(kP, ip, p),
                          Input::kX, FromShown(Dimension::kAbsoluteHumidity, ip, x)});
  const nlohmann::ordered_json j = JsonOf(Shown(RecordOf(gas, s), ip, {t, p, x}));
  EXPECT_EQ(j["inputs"]["p_psia"].get<double>(), p);
  EXPECT_EQ(j["inputs"]["x_gr_per_lb"].get<double>(), x);
  EXPECT_NE(j["notes"].back()["text"].get<std::string>().find("x 350.1 gr/lb means"),
            std::string::npos);
}

// Only the saturation note takes a state's numbers, and only with the
// relative humidity its input stood for.
TEST(Render, WordsOnlyTheSaturationNoteWithNumbers) {
  const std::string general = NoteText(Note::kAnsweredAtSaturation);
  EXPECT_EQ(StateNoteText(Note::kAnsweredAtSaturation, general, Input::kX, 50,
                          Value::None(Status::kNotAvailable), {}),
            general);
  EXPECT_EQ(StateNoteText(Note::kIdealGas, NoteText(Note::kIdealGas), Input::kX, 50,
                          Value::Of(300), {}),
            NoteText(Note::kIdealGas));
  EXPECT_EQ(StateNoteText(Note::kAnsweredAtSaturation, general, Input::kRh, 150, Value::Of(150),
                          {}),
            "a relative humidity of 150 % is above saturation: answered at saturation (100 %)");
}

}  // namespace
}  // namespace humidgas::render
