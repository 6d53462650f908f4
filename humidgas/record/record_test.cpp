#include "humidgas/record/record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace humidgas {
namespace {

std::vector<std::string> Keys(const Record& r) {
  std::vector<std::string> keys;
  for (const Record::Field& f : r.fields()) keys.push_back(f.key);
  return keys;
}

// A state found without t says so after the state's own keys; one with t
// given is the ordinary state's record.
TEST(Records, OfASolvedStateSayHowItWasFound) {
  const Gas gas;
  const Solved found = Solve(gas, With(Input::kH, 45000), With(Input::kRh, 40));
  const Record r = RecordOf(gas, found);
  EXPECT_EQ(Keys(r), (std::vector<std::string>{"gas", "vapour", "component", "units", "inputs",
                                               "state", "notes", "solve"}));
  const Record& s = r.Find("solve")->records.front();
  EXPECT_EQ(Keys(s), (std::vector<std::string>{"found", "from", "met", "other", "h_J_per_kg",
                                               "other_in_state", "missed_relative",
                                               "t_tolerance_K", "x_tolerance_g_per_kg",
                                               "text"}));
  EXPECT_EQ(s.Find("met")->text, "rh");
  EXPECT_EQ(s.Find("h_J_per_kg")->number.value, 45000);
  EXPECT_EQ(s.Find("h_J_per_kg")->unit_type, UnitType::kGasEnthalpy);
  EXPECT_EQ(s.Find("other_in_state")->number.value, found.state[Quantity::kEnthalpy].value);
  EXPECT_EQ(Keys(RecordOf(gas, Solve(gas, DryBulb(20), With(Input::kRh, 40)))),
            Keys(RecordOf(gas, gas.At(20, Input::kRh, 40))));
}

// A state's record holds the state's own values, each with its unit type,
// in the order of the quantities.
TEST(Records, OfAStateHoldItsValuesInOrder) {
  const Gas gas("nitrogen", "acetone");
  const State s = gas.At(20, Input::kRh, 150);
  const Record r = RecordOf(gas, s);
  EXPECT_EQ(Keys(r), (std::vector<std::string>{"gas", "vapour", "component", "units", "inputs",
                                               "state", "notes"}));
  const Record& state = r.Find("state")->records.front();
  ASSERT_EQ(state.fields().size(), static_cast<std::size_t>(kQuantityCount));
  for (int i = 0; i < kQuantityCount; ++i) {
    const Record::Field& f = state.fields()[i];
    EXPECT_EQ(f.key, Info(static_cast<Quantity>(i)).key);
    EXPECT_EQ(f.number.status, s.values[i].status);
    if (f.number.ok()) {
      EXPECT_EQ(f.number.value, s.values[i].value);
    }
    EXPECT_EQ(f.unit_type, Info(static_cast<Quantity>(i)).unit_type);
  }
  const Record& inputs = r.Find("inputs")->records.front();
  EXPECT_EQ(Keys(inputs), (std::vector<std::string>{"t_C", "p_bar", "rh_percent"}));
  // The saturation note's size is the relative humidity asked for.
  bool saturation = false;
  for (const Record& note : r.Find("notes")->records)
    if (note.Find("key")->text == "answered_at_saturation") {
      saturation = true;
      EXPECT_EQ(note.Find("size_percent")->number.value, 150);
    }
  EXPECT_TRUE(saturation);
}

TEST(Records, OfAStepCarryTheBalanceThenWhatOnlySomeInterfacesHad) {
  const Gas gas;
  const Stream in = Stream::At(gas, {30, kStandardPressure, Input::kRh, 80},
                               Flow{1000, FlowUnit::kDryMassKgPerH});
  const StepResult cool = Cool(in, 10);
  const Record r = RecordOf(cool);
  const std::vector<std::string> keys = Keys(r);
  const std::vector<std::string> expected = {
      "step", "units", "inlet", "outlet", "vapour_in_g_per_kg", "vapour_out_g_per_kg",
      "condensate_g_per_kg", "recovery_percent", "duty_J_per_kg", "latent_duty_J_per_kg",
      "sensible_duty_J_per_kg", "liquid_duty_J_per_kg", "dry_mass_kg_per_h",
      "vapour_in_kg_per_h", "vapour_out_kg_per_h", "condensate_kg_per_h", "duty_kW",
      "latent_duty_kW", "sensible_duty_kW", "liquid_duty_kW", "liquid_specific_heat_J_per_kg_K",
      "notes",
      "inlet_enthalpy_J_per_kg", "outlet_enthalpy_J_per_kg", "vapour_term_J_per_kg",
      "sensible_heat_ratio", "apparatus_dew_point_C", "bypass_factor"};
  EXPECT_EQ(keys, expected);
  EXPECT_TRUE(r.Find("duty_J_per_kg")->kj);
  EXPECT_EQ(r.Find("duty_J_per_kg")->number.value, cool.duty_J_per_kg);
  EXPECT_NE(r.Find("outlet")->records.front().Find("flows"), nullptr);
  // A compressor's work, its efficiency and discharge where it has them.
  const StepResult compressor = Compress(in, 4, 0.8);
  const Record c = RecordOf(compressor);
  EXPECT_EQ(c.Find("work_J_per_kg")->number.value, compressor.work_J_per_kg);
  EXPECT_EQ(c.Find("efficiency")->number.value, 0.8);
  EXPECT_EQ(c.Find("discharge_t_C")->number.value, *compressor.discharge_t_C);
  EXPECT_EQ(c.Find("work_kW")->number.value, *compressor.work_kW);
  EXPECT_EQ(r.Find("work_J_per_kg"), nullptr);
}

TEST(Records, OfAStepToATargetAppendTheTargetWithTheUnitOfItsQuantity) {
  const Gas gas("nitrogen", "toluene");
  const Stream in = Stream::At(gas, {40, kStandardPressure, Input::kX, 200});
  const Record r = RecordOf(CoolTo(in, CoolTarget::kAbsoluteHumidity, 20));
  ASSERT_FALSE(r.fields().empty());
  EXPECT_EQ(r.fields().back().key, "target");
  const Record& target = r.fields().back().records.front();
  EXPECT_EQ(Keys(target),
            (std::vector<std::string>{"name", "asked_g_per_kg", "reached_g_per_kg", "tolerance_K"}));
  EXPECT_EQ(target.Find("asked_g_per_kg")->unit_type, UnitType::kAbsoluteHumidity);
  EXPECT_EQ(target.Find("name")->text, "x");
}

TEST(Records, OfAHumidifierShowTheSupplyInPlaceOfTheCondensate) {
  const Gas gas;
  const Stream in = Stream::At(gas, {22, kStandardPressure, Input::kRh, 10},
                               Flow{1000, FlowUnit::kDryMassKgPerH});
  const Record steam = RecordOf(HumidifyToRelativeHumidity(in, Supply::Vapour(1), 40));
  const std::vector<std::string> keys = Keys(steam);
  for (const char* key : {"supply", "supply_t_C", "supply_p_bar", "supply_enthalpy_J_per_kg",
                          "supply_g_per_kg", "supply_kg_per_h", "target"})
    EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
  EXPECT_EQ(steam.Find("condensate_g_per_kg"), nullptr);
  const Record water = RecordOf(HumidifyToRelativeHumidity(in, Supply::Liquid(15), 40));
  EXPECT_EQ(water.Find("supply")->text, "liquid");
  EXPECT_EQ(water.Find("supply_p_bar"), nullptr);
}

// A vapour constant's key in "vapour" drops its prefix and takes it back for
// a column beside the state's own.
TEST(Records, VapourKeysComeBackToTheirQuantities) {
  const Gas gas;
  const Record shared = RecordOf(gas);
  const Record& vapour = shared.Find("vapour")->records.front();
  for (int i = 0; i < kVapourQuantityCount; ++i) {
    const std::string key = Info(static_cast<VapourQuantity>(i)).key;
    SCOPED_TRACE(key);
    const std::string inner = VapourRecordKey(key);
    EXPECT_EQ(inner.rfind("vapour_", 0), std::string::npos);
    EXPECT_NE(vapour.Find(inner), nullptr);
    EXPECT_EQ(VapourColumnKey(inner), key);
  }
}

}  // namespace
}  // namespace humidgas
