#ifndef HUMIDGAS_API_RANGES_H_
#define HUMIDGAS_API_RANGES_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "humidgas/api/substances.h"

#include "humidgas/module/export.h"

namespace humidgas {

/// The correlations of a class that a state uses.
enum class Correlation : std::uint8_t {
  kSaturationPressure,     ///< the vapour's curve (also behind dew-point and wet-bulb inputs)
  kSaturationTemperature,  ///< its inverse, behind the dew point
  kSpecificHeat,           ///< dry specific heat of a carrier, or a vapour's own
  kDensity,                ///< the dry carrier's
  kViscosity,              ///< the dry carrier's
  kConductivity,           ///< the dry carrier's
  /// A carrier's correction of its specific heat for pressure: air's, from
  /// above 1.013 up to 10 bar.
  kSpecificHeatAtPressure,
};
inline constexpr int kCorrelationCount = 7;

/// "saturation pressure", "saturation temperature", "specific heat",
/// "density", "viscosity", "conductivity", "cp at pressure" (the specific
/// heat's pressure correction).
HUMIDGAS_API const char* CorrelationName(Correlation c);

/// Where the accuracy page (docs/accuracy.md) compared one class's
/// correlation with an independent reference. Generated with the page.
struct CheckedRange {
  const char* class_name;  ///< "CArgon"
  Correlation correlation;
  double sampled_min_C;  ///< the temperatures compared, °C
  double sampled_max_C;
  /// Whether some sampled interval lies within 5 % of the reference; then
  /// within_min_C..within_max_C is the widest such interval, °C.
  bool within;
  double within_min_C;
  double within_max_C;
  double largest_deviation_percent;  ///< library minus reference, signed
  double mean_deviation_percent;
  const char* anchor;     ///< the page's row: "carrier-argon-viscosity"
  const char* reference;  ///< "Lemmon & Jacobsen (2004)"
};

/// One class's correlation: where its formula means anything, and where it
/// was checked. A state whose temperature (the dew point or wet bulb for
/// such an input) lies outside t_min_C..t_max_C, or whose value comes out
/// negative or not finite, reads Status::kOutsideRange. Outside the checked
/// range the number stays, with a note. The classes themselves evaluate
/// every correlation at any temperature.
struct CorrelationRange {
  const char* class_name;  ///< "CArgon"
  Correlation correlation;
  double t_min_C;     ///< lowest temperature used, °C (included); -inf when none
  double t_max_C;     ///< highest temperature used, °C (included); +inf when none
  const char* basis;  ///< where the bounds come from
  const CheckedRange* checked;  ///< nullptr where the accuracy page has no row
};

/// Every range, by class then correlation: every correlation of every class
/// of the substance table that a state uses.
HUMIDGAS_API const std::vector<CorrelationRange>& CorrelationRanges();

/// The row of `class_name`'s `correlation`, or nullptr.
HUMIDGAS_API const CorrelationRange* FindRange(const char* class_name, Correlation correlation);

/// Every row of the accuracy page's checked ranges.
HUMIDGAS_API const std::vector<CheckedRange>& CheckedRanges();

/// How a vapour's one latent heat (the class's constant, used at every
/// temperature) compares with its reference, as the accuracy page measures
/// it: the constant over the reference, at 25 °C where condensers and dryers
/// run, and at the normal boiling point. Generated with the page.
struct LatentHeatCheck {
  double ratio_25C;
  double ratio_boiling;
  const char* source;  ///< both references: "CRC Handbook: 30.99 kJ/mol at 25 °C; ..."
  const char* anchor;  ///< the page's row at 25 °C: "solvent-acetone-latent-heat-25c"
};

/// The accuracy page's measure of `vapour`'s latent heat; none where the
/// page has no row for its class.
HUMIDGAS_API std::optional<LatentHeatCheck> CheckedLatentHeat(const Substance& vapour);

}  // namespace humidgas

#endif  // HUMIDGAS_API_RANGES_H_
