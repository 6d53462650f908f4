/*
 * Checks unit conversion in both directions, the unit texts and JSON keys that go with it, the
 * enthalpy datum and the six-digit number format. Most tests run a table of cases through one
 * loop. Exact comparison is used where a value must pass through unchanged or be reproduced to the
 * last bit, and a tolerance where a conversion may round.
 */
#include "humidgas/render/units.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "humidgas/render/inputs.h"

namespace humidgas::render {
namespace {

// The fields left out keep their defaults: the library's datum, and duties per hour in the
// system's own unit. That is why kPower converts to Btu/h under kIp.
constexpr Units kSi{UnitSystem::kSi, false};
constexpr Units kKj{UnitSystem::kSi, true};
constexpr Units kIp{UnitSystem::kIp, false};

// Each factor against a value worked out by hand from the definitions
// (1 lb = 0.45359237 kg, 1 ft = 0.3048 m, 1 Btu = 1055.05585262 J,
// 1 lbf = 0.45359237 kg x 9.80665 m/s², 7000 grains to the pound).
TEST(Units, ConvertToIpByTheExactDefinitions) {
  const struct {
    Dimension d;
    double si, ip;
  } cases[] = {
      {Dimension::kTemperature, 0, 32},
      {Dimension::kTemperature, 100, 212},
      {Dimension::kTemperature, -40, -40},
      {Dimension::kPressureBar, 1.01325, 14.695948775513449},  // a standard atmosphere
      {Dimension::kPressureKPa, 6.894757293168361, 1},
      {Dimension::kAbsoluteHumidity, 1, 7},  // 1 g/kg is 7 grains per lb
      {Dimension::kEnthalpy, 2326, 1},       // 1 Btu/lb is 2326 J/kg
      {Dimension::kGasEnthalpy, 2326, 1},
      {Dimension::kDensity, 16.018463373960138, 1},
      {Dimension::kSpecificVolume, 0.062427960576144616, 1},
      {Dimension::kSpecificHeat, 4186.8, 1},
      {Dimension::kViscosity, 1, 3600 * 0.3048 / 0.45359237},  // 2419.09 lb/(ft h)
      {Dimension::kConductivity, 1.730734666371391, 1},
      {Dimension::kMassFlow, 0.45359237, 1},                   // kg/h per lb/h
      {Dimension::kVolumeFlow, 0.3048 * 0.3048 * 0.3048 * 60, 1},  // m³/h per ft³/min
      {Dimension::kPower, 1.05505585262 / 3600, 1},            // kW per Btu/h
      {Dimension::kNone, 12.5, 12.5},
  };
  // Each pair is checked both ways, so a factor changed in only one direction fails.
  for (const auto& c : cases) {
    // The relative part covers large values, about 4.2e-9 for 4186.8. The absolute part is what
    // remains when the expected value is 0, as for 32 °F back to 0 °C.
    EXPECT_NEAR(ToShown(c.d, kIp, c.si), c.ip, 1e-12 * std::fabs(c.ip) + 1e-12)
        << static_cast<int>(c.d);
    EXPECT_NEAR(FromShown(c.d, kIp, c.ip), c.si, 1e-12 * std::fabs(c.si) + 1e-12)
        << static_cast<int>(c.d);
    // SI is the library's own: nothing changes, to the last bit.
    EXPECT_EQ(ToShown(c.d, kSi, c.si), c.si);
    EXPECT_EQ(FromShown(c.d, kSi, c.si), c.si);
  }
}

TEST(Units, KjChangesOnlyEnthalpiesPerKg) {
  EXPECT_EQ(ToShown(Dimension::kEnthalpy, kKj, 45000), 45);
  EXPECT_EQ(FromShown(Dimension::kEnthalpy, kKj, 45), 45000);
  // Specific heat is per kg and kelvin, not an enthalpy per kg, so it stays in J.
  EXPECT_EQ(ToShown(Dimension::kSpecificHeat, kKj, 1005), 1005);
  EXPECT_EQ(UnitText(Dimension::kEnthalpy, kKj, "J/kg"), "kJ/kg");
  // The ending J_per_kg is cut off and kJ_per_kg put in its place.
  EXPECT_EQ(UnitKey("enthalpy_J_per_kg", Dimension::kEnthalpy, kKj), "enthalpy_kJ_per_kg");
}

TEST(Units, KeysNameTheirUnit) {
  const struct {
    const char* si_key;
    Dimension d;
    const char* ip_key;
  } cases[] = {
      {"dew_point_C", Dimension::kTemperature, "dew_point_F"},
      {"p_bar", Dimension::kPressureBar, "p_psia"},
      {"saturation_pressure_kPa", Dimension::kPressureKPa, "saturation_pressure_psia"},
      {"absolute_humidity_g_per_kg", Dimension::kAbsoluteHumidity, "absolute_humidity_gr_per_lb"},
      {"enthalpy_J_per_kg", Dimension::kEnthalpy, "enthalpy_Btu_per_lb"},
      {"h_J_per_kg", Dimension::kGasEnthalpy, "h_Btu_per_lb"},
      {"density_kg_per_m3", Dimension::kDensity, "density_lb_per_ft3"},
      {"specific_volume_m3_per_kg", Dimension::kSpecificVolume, "specific_volume_ft3_per_lb"},
      {"specific_heat_J_per_kg_K", Dimension::kSpecificHeat, "specific_heat_Btu_per_lb_F"},
      {"viscosity_Pa_s", Dimension::kViscosity, "viscosity_lb_per_ft_h"},
      {"conductivity_W_per_m_K", Dimension::kConductivity, "conductivity_Btu_per_h_ft_F"},
      {"condensate_kg_per_h", Dimension::kMassFlow, "condensate_lb_per_h"},
      {"actual_m3_per_h", Dimension::kVolumeFlow, "actual_ft3_per_min"},
      {"duty_kW", Dimension::kPower, "duty_Btu_per_h"},
      {"lel_percent", Dimension::kNone, "lel_percent"},
  };
  for (const auto& c : cases) {
    // The key loses the SI ending of its dimension and gains the IP one: "dew_point_C" becomes
    // "dew_point_" and then "dew_point_F". Bar and kPa both end in psia, and a kNone key is
    // returned as it is.
    EXPECT_EQ(UnitKey(c.si_key, c.d, kIp), c.ip_key);
    EXPECT_EQ(UnitKey(c.si_key, c.d, kSi), c.si_key);
  }
  // In IP the passed text is ignored for the unit's own name; in SI it comes back unchanged, in
  // the caller's spelling.
  EXPECT_EQ(UnitText(Dimension::kViscosity, kIp, "Pa s"), "lb/(ft·h)");
  EXPECT_EQ(UnitText(Dimension::kViscosity, kSi, "Pa s"), "Pa s");
}

TEST(Units, AbsoluteZeroInEachSystem) {
  // AbsoluteZero returns a literal, which must agree with the conversion: -273.15 x 1.8 + 32 =
  // -459.67. The comparison allows for rounding in the last places.
  EXPECT_DOUBLE_EQ(AbsoluteZero(kIp), ToShown(Dimension::kTemperature, kIp, -273.15));
}

// The ASHRAE IP tables put dry air's zero at 0 °F: a gas's enthalpy moves by
// 0.240 Btu/(lb °F) x 32 °F; a difference (a duty, a latent heat) does not.
TEST(Units, AshraeDatumMovesOnlyAGasEnthalpyInIp) {
  const Units ashrae{UnitSystem::kIp, false, IpDatum::kAshrae};
  // The shift is 0.240 x 32 = 7.68 Btu/lb, so 2326 J/kg gives 1 + 7.68 = 8.68, and the value shown
  // as 0 lies 7.68 Btu/lb below the library's zero.
  const struct {
    double si, ip;
  } cases[] = {{0, 7.68}, {-7.68 * 2326, 0}, {2326, 8.68}, {50000, 50000 / 2326.0 + 7.68}};
  for (const auto& c : cases) {
    EXPECT_NEAR(ToShown(Dimension::kGasEnthalpy, ashrae, c.si), c.ip, 1e-12) << c.si;
    // The tolerance is wider on the way back because 1 Btu/lb is 2326 J/kg, which enlarges the
    // rounding error by as much.
    EXPECT_NEAR(FromShown(Dimension::kGasEnthalpy, ashrae, c.ip), c.si, 1e-9) << c.ip;
  }
  for (Dimension d : {Dimension::kEnthalpy, Dimension::kTemperature, Dimension::kPower})
    EXPECT_EQ(ToShown(d, ashrae, 2326), ToShown(d, kIp, 2326));
  // The library's datum is today's, to the last bit, and -0 stays -0.
  const Units library{UnitSystem::kIp, false, IpDatum::kLibrary};
  EXPECT_EQ(ToShown(Dimension::kGasEnthalpy, library, 1234.5),
            ToShown(Dimension::kEnthalpy, kIp, 1234.5));
  // Adding a shift of 0 would turn -0 into +0, so ToShown must skip the addition; comparing with
  // EXPECT_EQ would not notice, as the two zeros are equal.
  EXPECT_TRUE(std::signbit(ToShown(Dimension::kGasEnthalpy, library, -0.0)));
  // The key is the same under either datum; IpDatumLine is what tells them apart, and it is empty
  // in SI.
  EXPECT_EQ(UnitKey("enthalpy_J_per_kg", Dimension::kGasEnthalpy, ashrae), "enthalpy_Btu_per_lb");
  EXPECT_EQ(IpDatumLine(kSi), "");
  EXPECT_NE(IpDatumLine(ashrae).find("dry air at 0 °F"), std::string::npos);
}

TEST(TextNumber, WritesSixSignificantDigitsWithoutClutter) {
  // The format is not a plain six-digit one: 2490075 keeps all seven digits, while 1234567890 gets
  // an exponent. Negative zero loses its sign, and 99.9999996 rounds up to 100 without a decimal
  // point.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {50, "50"},
      {1.01325, "1.01325"},
      {38548.8538397103, "38548.9"},
      {2490075, "2490075"},
      {0.025734196818864, "0.0257342"},
      {-9.049553, "-9.04955"},
      {99.9999996, "100"},
      {1.8106480254949997e-05, "1.81065e-05"},
      {1234567890, "1.23457e+09"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextNumber(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace humidgas::render
