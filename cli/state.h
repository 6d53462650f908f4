#ifndef HUMIDGAS_CLI_STATE_H_
#define HUMIDGAS_CLI_STATE_H_

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "cli/inputs.h"
#include "cli/substances.h"
#include "humidgas/core/gas.h"

namespace humidgas::cli {

/// The inputs of one state: temperature, pressure and one humidity input.
struct Conditions {
  double t = 20;       ///< dry bulb, °C
  double p = 1.01325;  ///< total pressure, bar
  Input humidity = Input::kRh;
  double humidity_value = 50;  ///< in the unit of `humidity`
};

/// What a state reports, in the order printed.
enum class Quantity {
  kSaturationPressure,
  kVapourPressure,
  kRelativeHumidity,
  kAbsoluteHumidity,
  kMoleFraction,
  kEnthalpy,
  kDewPoint,
  kWetBulb,
  kDensity,
  kSpecificHeat,
  kViscosity,
  kConductivity,
};
constexpr int kQuantityCount = 12;

/// What the vapour itself reports (the same for every state).
enum class VapourQuantity { kMolecularWeight, kBoilingPoint, kLatentHeat };
constexpr int kVapourQuantityCount = 3;

struct QuantityInfo {
  const char* label;   ///< "saturation pressure"
  const char* unit;    ///< "kPa"
  const char* key;     ///< JSON and CSV key, unit included: "saturation_pressure_kPa"
  const char* column;  ///< short heading of the text table: "p_sat"
};
const QuantityInfo& Info(Quantity q);
const QuantityInfo& Info(VapourQuantity q);

/// A number, or the reason there is none (a sentinel is never a number).
struct Reading {
  double value = 0;
  std::string reason;
  bool has_value() const { return reason.empty(); }
};

// The texts that stand for the library's sentinels.
inline constexpr const char* kNotAvailableText = "not available";
inline constexpr const char* kNoDewPointText = "no dew point (practically no vapour)";
inline constexpr const char* kNoPhysicalStateText =
    "no physical state (the vapour's saturation pressure exceeds the total pressure)";

struct State {
  Conditions conditions;
  std::array<Reading, kQuantityCount> readings;
  std::vector<std::string> notes;  ///< e.g. that a humidity above 100 % was answered at saturation
  const Reading& operator[](Quantity q) const { return readings[static_cast<int>(q)]; }
};

/// Turns conditions into states for one carrier and vapour.
class Calculator {
 public:
  /// @throws InputError when the carrier cannot carry the vapour.
  Calculator(const Substance& gas, const Substance& vapour);

  State Compute(const Conditions& c);

  const Substance& gas() const { return gas_; }
  const Substance& vapour() const { return vapour_; }
  /// The class that answers: "CAzoto", "CMiscela of codes 2 and 105".
  std::string component() const { return ComponentDescription(gas_, vapour_); }
  const std::array<Reading, kVapourQuantityCount>& vapour_data() const { return vapour_data_; }

 private:
  const Substance& gas_;
  const Substance& vapour_;
  std::unique_ptr<CGas> component_;
  std::array<Reading, kVapourQuantityCount> vapour_data_;
};

}  // namespace humidgas::cli

#endif  // HUMIDGAS_CLI_STATE_H_
