#include "cli/options.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/app.h"

namespace humidgas::cli {
namespace {

// What the calculator prints on standard error for `args`, and its status.
struct Refused {
  int status;
  std::string err;
};

Refused RunArgs(std::vector<std::string> args) {
  args.insert(args.begin(), "humidgas");
  std::ostringstream out, err;
  const int status = Run(args, out, err);
  return {status, err.str()};
}

// The request layer's refusals reach the calculator in its own spelling of
// every option: the short and long option, not the key.
TEST(CalculatorRefusals, NameTheCalculatorsOptions) {
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"state", "--temperature", "20", "--wet-bulb", "15", "--mg-Nm3", "3"},
       "humidgas: -t, --wet-bulb, --mg-Nm3 given; give -t with one humidity input, or two "
       "humidity inputs without -t: --rh, --x, --dew, --wet-bulb, --h, --v, --ppmv, --vol, "
       "--mg-m3 or --mg-Nm3\n"},
      {{"table", "--pressure", "1:2:0.5", "--wet-bulb", "0:10:1"},
       "humidgas: -p and --wet-bulb are both sweeps; a table sweeps one input, the others take "
       "one number\n"},
      {{"--ip-datum", "ashrae", "--units", "ip", "--gas", "argon"},
       "humidgas: --ip-datum ashrae: the ASHRAE tables' zero is dry air's; give it with --gas "
       "air, or --ip-datum library for argon\n"},
      {{"--altitude", "10", "--pressure", "1"},
       "humidgas: --altitude and -p both given; give one: the altitude sets the total pressure "
       "of the standard atmosphere\n"},
  };
  for (const auto& c : cases) {
    const Refused r = RunArgs(c.args);
    EXPECT_EQ(r.status, 2) << c.line;
    EXPECT_EQ(r.err, c.line);
  }
}

// Each option of state is declared from its row: the table's spellings and
// help, and the asked texts keyed by the table's keys.
TEST(StateOptions, AreDeclaredFromTheOptionTable) {
  CLI::App app;
  StateOptions o;
  AddStateOptions(app, o, false);
  AddAltitudeOption(app, o);
  // The rows of state and table, which the steps' and the chart's follow.
  for (int i = 0; i <= static_cast<int>(request::Key::kVerbose); ++i) {
    const request::Option& row = request::OptionOf(static_cast<request::Key>(i));
    const CLI::Option* declared = app.get_option_no_throw(row.option);
    ASSERT_NE(declared, nullptr) << row.option;
    EXPECT_EQ(declared->get_description().rfind(row.help, 0), 0u) << row.option;
    if (*row.long_option != '\0') {
      EXPECT_TRUE(declared->check_name(row.long_option));
    }
  }
  // CLI11 takes a vector of arguments last first.
  app.parse(std::vector<std::string>{"1000", "--altitude", "45", "--wet-bulb", "--kj"});
  const request::Asked asked = AskedOf(o);
  EXPECT_EQ(asked.text(request::Key::kWetBulb), "45");
  EXPECT_EQ(asked.text(request::Key::kAltitude), "1000");
  EXPECT_TRUE(asked.has(request::Key::kKj));
  EXPECT_FALSE(asked.has(request::Key::kVerbose));
  EXPECT_FALSE(asked.has(request::Key::kT));
}

}  // namespace
}  // namespace humidgas::cli
