#include "humidgas/process/stream.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace humidgas {
namespace {

// Molar gas constant, J/(kmol K) (CODATA 2018, exact).
constexpr double kGasConstant = 8314.462618;
constexpr double kZeroCelsiusK = 273.15;

double AbsoluteHumidity(const State& state) {
  const Value& x = state[Quantity::kAbsoluteHumidity];
  if (!x.ok()) {
    throw std::invalid_argument(std::string("a stream needs a state with an absolute humidity; "
                                            "this one has none: ") +
                                ReasonText(x.status));
  }
  return x.value;
}

const char* UnitName(FlowUnit unit) {
  switch (unit) {
    case FlowUnit::kDryMassKgPerH: return "kg/h";
    case FlowUnit::kActualM3PerH: return "m³/h";
    case FlowUnit::kNormalDryNm3PerH: return "Nm³/h";
  }
  return "";
}

}  // namespace

double NormalDryDensity(const Gas& gas) {
  // The carrier's molar mass as the class's weight ratio implies it, so that
  // a normal m³ of dry carrier holds the moles the state's concentrations
  // count (their ratio pv / (p - pv) is x / ClRappPesi in moles).
  const Value& vapour_m = gas[VapourQuantity::kMolecularWeight];
  const double carrier_m = vapour_m.ok() ? vapour_m.value / gas.legacy().ClRappPesi()
                                         : gas.carrier().make()->PesoMolecolare();
  return carrier_m * kNormalPressureBar * 1e5 / (kGasConstant * kZeroCelsiusK);
}

Stream::Stream(const Gas& gas, const State& state)
    : gas_(gas), state_(state), x_(AbsoluteHumidity(state)) {}

Stream::Stream(const Gas& gas, const State& state, Flow flow) : Stream(gas, state) {
  // A flow of 0 carries nothing through a step: no stream, as mix refuses it.
  if (!std::isfinite(flow.value) || !(flow.value > 0)) {
    char given[32];
    std::snprintf(given, sizeof given, "%.6g", flow.value);
    throw std::invalid_argument(std::string("a flow must be a finite number above 0, got ") +
                                given + " " + UnitName(flow.unit));
  }
  const Value& v = state_[Quantity::kSpecificVolume];  // m³ of moist gas per kg dry
  const double rho_n = NormalDryDensity(gas_);
  double m = 0;
  switch (flow.unit) {
    case FlowUnit::kDryMassKgPerH:
      m = flow.value;
      break;
    case FlowUnit::kActualM3PerH:
      if (!v.ok() || !(v.value > 0)) {
        throw std::invalid_argument(
            std::string("an actual volume flow needs the state's specific volume, which it "
                        "has not (") +
            ReasonText(v.ok() ? Status::kOutsideRange : v.status) +
            "); give the flow as kg/h of dry carrier or Nm³/h");
      }
      m = flow.value / v.value;
      break;
    case FlowUnit::kNormalDryNm3PerH:
      m = flow.value * rho_n;
      break;
  }
  Flows f;
  f.dry_mass_kg_per_h = m;
  f.actual_m3_per_h =
      flow.unit == FlowUnit::kActualM3PerH ? Value::Of(flow.value)
      : v.ok()                             ? Value::Of(m * v.value)
                                           : Value::None(v.status);
  f.normal_dry_Nm3_per_h = flow.unit == FlowUnit::kNormalDryNm3PerH ? flow.value : m / rho_n;
  if (!std::isfinite(m) || !std::isfinite(f.actual_m3_per_h.value) ||
      !std::isfinite(f.normal_dry_Nm3_per_h)) {
    char given[32];
    std::snprintf(given, sizeof given, "%.6g", flow.value);
    throw std::invalid_argument(std::string("a flow of ") + given + " in " + UnitName(flow.unit) +
                                " overflows in another unit of the stream; accepted: a flow "
                                "whose kg/h, m³/h and Nm³/h are all finite numbers");
  }
  flows_ = f;
}

Stream Stream::At(const Gas& gas, const Conditions& c, std::optional<Flow> flow) {
  const State state = gas.At(c);
  return flow ? Stream(gas, state, *flow) : Stream(gas, state);
}

}  // namespace humidgas
