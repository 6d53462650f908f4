#include "humidgas/request/state.h"

#include <string>

#include <gtest/gtest.h>

namespace humidgas::request {
namespace {

TEST(Options, EveryKeyHasItsRowAndIsFoundByItsName) {
  for (int i = 0; i < kKeyCount; ++i) {
    const Option& o = OptionOf(static_cast<Key>(i));
    EXPECT_EQ(static_cast<int>(o.key), i);
    EXPECT_EQ(FindKey(o.name), o.key) << o.name;
  }
  EXPECT_EQ(FindKey("wet-bulb"), Key::kWetBulb);
  EXPECT_FALSE(FindKey("humidity"));
  EXPECT_STREQ(Spelling(Key::kWetBulb, Interface::kCalculator), "--wet-bulb");
  EXPECT_STREQ(Spelling(Key::kWetBulb, Interface::kPython), "wet_bulb");
  EXPECT_STREQ(Spelling(Key::kT, Interface::kCalculator), "-t");
  EXPECT_STREQ(OptionOf(Key::kT).long_option, "--temperature");
  EXPECT_TRUE(IsHumidity(Key::kMgNm3));
  EXPECT_FALSE(IsHumidity(Key::kP));
  EXPECT_FALSE(IsInput(Key::kGas));
}

}  // namespace
}  // namespace humidgas::request
