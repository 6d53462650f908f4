#include "cli/state.h"

#include <cmath>

#include <fmt/format.h>

#include "humidgas/core/sentinels.h"

namespace humidgas::cli {
namespace {

const QuantityInfo kQuantities[kQuantityCount] = {
    {"saturation pressure", "kPa", "saturation_pressure_kPa", "p_sat"},
    {"vapour partial pressure", "kPa", "vapour_partial_pressure_kPa", "p_v"},
    {"relative humidity", "%", "relative_humidity_percent", "rh"},
    {"absolute humidity", "g/kg", "absolute_humidity_g_per_kg", "x"},
    {"vapour mole fraction", "ppmv", "vapour_mole_fraction_ppmv", "y_v"},
    {"enthalpy", "J/kg", "enthalpy_J_per_kg", "h"},
    {"dew point", "°C", "dew_point_C", "t_dew"},
    {"wet-bulb temperature", "°C", "wet_bulb_temperature_C", "t_wb"},
    {"density", "kg/m³", "density_kg_per_m3", "rho"},
    {"specific heat", "J/(kg K)", "specific_heat_J_per_kg_K", "cp"},
    {"viscosity", "Pa s", "viscosity_Pa_s", "mu"},
    {"conductivity", "W/(m K)", "conductivity_W_per_m_K", "k"},
};

const QuantityInfo kVapourQuantities[kVapourQuantityCount] = {
    {"vapour molecular weight", "kg/kmol", "vapour_molecular_weight_kg_per_kmol", "M_v"},
    {"vapour boiling point", "°C", "vapour_boiling_point_C", "t_boil"},
    {"vapour latent heat", "J/kg", "vapour_latent_heat_J_per_kg", "r_v"},
};

// What a library result means. The sentinels are compared for equality, as
// the library's callers do; kNoDewPoint is a sentinel only where a dew point
// is asked.
Reading FromLibrary(double v, bool dew_point = false) {
  if (v == kNoPhysicalState) return {0, kNoPhysicalStateText};
  if (v == kNotAvailable) return {0, kNotAvailableText};
  if (dew_point && v == kNoDewPoint) return {0, kNoDewPointText};
  if (!std::isfinite(v)) return {0, "not available (outside the range of the correlations)"};
  return {v, ""};
}

// Quantities that depend on the humidity; the others depend on t alone.
constexpr Quantity kHumidityDependent[] = {
    Quantity::kVapourPressure, Quantity::kRelativeHumidity, Quantity::kAbsoluteHumidity,
    Quantity::kMoleFraction,   Quantity::kEnthalpy,         Quantity::kDewPoint,
    Quantity::kWetBulb,        Quantity::kDensity,          Quantity::kSpecificHeat,
};

Reading& At(State& s, Quantity q) { return s.readings[static_cast<int>(q)]; }

void NoHumidity(State& s, const std::string& reason) {
  for (Quantity q : kHumidityDependent) At(s, q) = {0, reason};
}

struct Humidity {
  double ur = 0;       // %, possibly above 100
  std::string reason;  // set when no relative humidity from 0 up gives the input
};

// The relative humidity that the humidity input stands for, found through
// the component itself so that every carrier and vapour answer alike.
Humidity RelativeHumidity(CGas& gas, const Conditions& c) {
  const double t = c.t, p = c.p, v = c.humidity_value;
  Humidity out;
  switch (c.humidity) {
    case Input::kRh:
      out.ur = v;
      break;
    case Input::kX:
      out.ur = gas.ClUmRel(t, v, p);
      break;
    case Input::kDew: {
      const double ps_dew = gas.ClPresSat(v);
      out.ur = 100 * ps_dew / gas.ClPresSat(t);
      break;
    }
    case Input::kWetBulb: {
      const double x = gas.ClUmSpec(v, t, p);
      if (x == kNoPhysicalState) {
        out.reason = kNoPhysicalStateText;
        return out;
      }
      if (x < 0) {
        out.reason =
            "no physical state (a wet bulb this far below the dry bulb needs a negative "
            "humidity)";
        return out;
      }
      out.ur = gas.ClUmRel(t, x, p);
      break;
    }
    case Input::kH:
      // Tested before ClUm, which answers an enthalpy of exactly 0 with 0 %.
      if (v < gas.ClEntalpia1(t, 0, p)) {
        out.reason =
            "no physical state (the enthalpy is below that of the dry carrier at this "
            "temperature)";
        return out;
      }
      out.ur = gas.ClUm(v, t, p);
      break;
    case Input::kT:
    case Input::kP:
      break;
  }
  if (!(out.ur >= 0) || std::isinf(out.ur))
    out.reason = "no physical state (the humidity input gives no relative humidity from 0 up)";
  return out;
}

std::string SaturationNote(const Conditions& c, double ur) {
  const InputInfo& info = Info(c.humidity);
  if (c.humidity == Input::kRh)
    return fmt::format(
        "a relative humidity of {} % is above saturation: answered at saturation "
        "(100 %)",
        c.humidity_value);
  return fmt::format(
      "{} {} {} means a relative humidity of {:.6g} %, above saturation: answered "
      "at saturation (100 %)",
      info.symbol, c.humidity_value, info.unit, ur);
}

}  // namespace

const QuantityInfo& Info(Quantity q) { return kQuantities[static_cast<int>(q)]; }
const QuantityInfo& Info(VapourQuantity q) { return kVapourQuantities[static_cast<int>(q)]; }

Calculator::Calculator(const Substance& gas, const Substance& vapour)
    : gas_(gas), vapour_(vapour), component_(MakeComponent(gas, vapour)) {
  const std::unique_ptr<CGas> v = vapour.make();
  vapour_data_ = {FromLibrary(v->PesoMolecolare()), FromLibrary(v->TempBoll()),
                  FromLibrary(v->CaloreLatenteEvap())};
}

State Calculator::Compute(const Conditions& c) {
  CGas& gas = *component_;
  const double t = c.t, p = c.p;
  State s;
  s.conditions = c;
  At(s, Quantity::kSaturationPressure) = FromLibrary(gas.ClPresSat(t));
  At(s, Quantity::kConductivity) = FromLibrary(gas.Conducivita(t));

  const Humidity humidity = RelativeHumidity(gas, c);
  if (!humidity.reason.empty()) {
    NoHumidity(s, humidity.reason);
    At(s, Quantity::kViscosity) = FromLibrary(gas.Viscosita(t, 0));
    return s;
  }
  double ur = humidity.ur;
  if (ur > 100) {
    s.notes.push_back(SaturationNote(c, ur));
    ur = 100;
  }
  At(s, Quantity::kViscosity) = FromLibrary(gas.Viscosita(t, ur));

  const Reading& ps = s[Quantity::kSaturationPressure];
  if (!ps.has_value()) {
    NoHumidity(s, ps.reason);
    return s;
  }
  const double pv = ps.value * ur / 100;  // kPa
  const double total = 100 * p;           // kPa
  // At or beyond the total pressure the vapour alone would fill the gas: the
  // library's humidity formulas then turn infinite or negative.
  if (!(pv < total)) {
    NoHumidity(s, kNoPhysicalStateText);
    return s;
  }
  At(s, Quantity::kVapourPressure) = {pv, ""};
  At(s, Quantity::kRelativeHumidity) = {ur, ""};
  At(s, Quantity::kAbsoluteHumidity) = FromLibrary(gas.ClUmAss(t, ur, p));
  At(s, Quantity::kMoleFraction) = {1e6 * pv / total, ""};
  At(s, Quantity::kEnthalpy) = FromLibrary(gas.ClEntalpia(t, ur, p));
  At(s, Quantity::kDewPoint) = FromLibrary(gas.ClTRug1(t, ur, p), true);
  // The library answers 0 °C for a perfectly dry gas, which is no wet bulb.
  At(s, Quantity::kWetBulb) =
      ur == 0 ? Reading{0, "not available (no wet bulb is computed for a perfectly dry gas)"}
              : FromLibrary(gas.ClTBulboUmido(t, ur, p));
  At(s, Quantity::kDensity) = FromLibrary(gas.Densita(t, ur, p));
  At(s, Quantity::kSpecificHeat) = FromLibrary(gas.CaloreSpecifico(t, ur, p));
  return s;
}

}  // namespace humidgas::cli
