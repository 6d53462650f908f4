#ifndef HUMIDGAS_PROCESS_STREAM_H_
#define HUMIDGAS_PROCESS_STREAM_H_

#include <cstdint>
#include <optional>

#include "humidgas/api/gas.h"
#include "humidgas/module/export.h"

namespace humidgas {

/// Normal conditions of a normal cubic metre: 0 °C and 1.01325 bar.
inline constexpr double kNormalTemperatureC = 0;
inline constexpr double kNormalPressureBar = 1.01325;

/// How a flow is given.
enum class FlowUnit : std::uint8_t {
  kDryMassKgPerH,     ///< mass flow of the dry carrier, kg/h
  kActualM3PerH,      ///< volume flow of the moist gas at the stream's state, m³/h
  kNormalDryNm3PerH,  ///< volume flow of the dry carrier at 0 °C and 1.01325 bar, Nm³/h
};

/// A flow in one of its units.
struct Flow {
  double value = 0;
  FlowUnit unit = FlowUnit::kDryMassKgPerH;
};

/// One flow in every unit.
struct Flows {
  double dry_mass_kg_per_h = 0;
  /// m³/h of moist gas: dry mass flow × the state's specific volume; not ok
  /// when the state has no specific volume (its status says why).
  Value actual_m3_per_h;
  double normal_dry_Nm3_per_h = 0;  ///< Nm³/h of dry carrier
};

/// Density of the dry carrier at 0 °C and 1.01325 bar, kg/m³: ideal gas
/// (R = 8314.462618 J/(kmol K)) of the carrier's molar mass as the class's
/// weight ratio gives it, the vapour's molecular weight / ClRappPesi (18 /
/// 0.622 = 28.94 kg/kmol for humid air; the carrier's own in a mixture). So a
/// normal volume flow times the state's mg per normal m³ of dry carrier is the
/// stream's vapour flow.
HUMIDGAS_API double NormalDryDensity(const Gas& gas);

/// A state of a gas, with or without a flow. Without one, a step's results are
/// per kg of dry carrier only.
class HUMIDGAS_API Stream {
 public:
  /// A stream without a flow.
  /// @throws std::invalid_argument when the state has no absolute humidity
  ///         (its status is the reason).
  Stream(const Gas& gas, const State& state);
  /// A stream of `flow`; the other two units follow from the state.
  /// @throws std::invalid_argument as above, for a negative or not finite
  ///         flow, or an actual volume flow where the state has no specific
  ///         volume.
  Stream(const Gas& gas, const State& state, Flow flow);
  /// Shorthand: the state gas.At(c), with an optional flow.
  static Stream At(const Gas& gas, const Conditions& c, std::optional<Flow> flow = std::nullopt);

  const Gas& gas() const { return gas_; }
  const State& state() const { return state_; }
  double t() const { return state_.conditions.t; }  ///< °C
  double p() const { return state_.conditions.p; }  ///< bar
  /// Vapour, g per kg of dry carrier (the state's absolute humidity).
  double x() const { return x_; }
  bool has_flow() const { return flows_.has_value(); }
  /// Every unit of the flow, when the stream has one.
  const std::optional<Flows>& flows() const { return flows_; }

 private:
  Gas gas_;
  State state_;
  double x_;
  std::optional<Flows> flows_;
};

}  // namespace humidgas

#endif  // HUMIDGAS_PROCESS_STREAM_H_
