#ifndef HUMIDGAS_RENDER_INTERNAL_FACTORS_H_
#define HUMIDGAS_RENDER_INTERNAL_FACTORS_H_

namespace humidgas::internal {

// Exact by definition: the international pound and foot (1959), the
// International Table Btu, standard gravity (CGPM 1901) behind the pound-force,
// the inch, and 7000 grains to the pound.
inline constexpr double kPound = 0.45359237;          // kg
inline constexpr double kFoot = 0.3048;               // m
inline constexpr double kInch = 0.0254;               // m
inline constexpr double kBtu = 1055.05585262;         // J (International Table)
inline constexpr double kStandardGravity = 9.80665;   // m/s²
inline constexpr double kGrainsPerPound = 7000;
inline constexpr double kPsi = kPound * kStandardGravity / (kInch * kInch);  // Pa
inline constexpr double kHour = 3600;  // s
// A ton of refrigeration is 12 000 Btu/h by definition (ASHRAE Terminology):
// the heat that melts a short ton of ice in a day.
inline constexpr double kTonOfRefrigerationBtuPerH = 12000;

}  // namespace humidgas::internal

#endif  // HUMIDGAS_RENDER_INTERNAL_FACTORS_H_
