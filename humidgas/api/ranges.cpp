#include "humidgas/api/ranges.h"

#include <cstring>
#include <limits>

#include "humidgas/vapours/internal/correlations.h"

namespace humidgas {
namespace {

using internal::Dippr101Pressure;
using internal::Dippr107Heat;
using internal::KcalPerKmol;
using internal::PiecewiseMmHgPressure;
using internal::SinhSumHeat;
using internal::kNarrowWindow;
using internal::kWideWindow;
using internal::Window;

constexpr double kNone = std::numeric_limits<double>::infinity();
constexpr double kKelvin = 273.15;
constexpr double kAbsoluteZeroC = -kKelvin;
// °C: no fit of a gas's properties describes it this hot, where its molecules
// dissociate; the fits themselves run on as straight lines or polynomials.
constexpr double kGasPhaseCeilingC = 2000;

// Clamped fits: the class evaluates the fit at the nearest bound beyond it,
// so a value there is the bound's, not the temperature's.
constexpr const char* kClamp = "the fit's own temperature clamp (constant beyond)";
constexpr const char* kAntoinePole = "the pole of the Antoine equation at t = -C, up to 2000 °C";
constexpr const char* kAntoineInverse = "the inverse of the Antoine equation, from its pole";
constexpr const char* kPositive = "where the fit stays positive";
constexpr const char* kGasPhase =
    "a gas-phase fit: above absolute zero and below 2000 °C, where gases dissociate";
constexpr const char* kUnclamped = "a fit in °C without a range of its own, up to 2000 °C";
constexpr const char* kRefinedOnFit =
    "the dew point, refined on the class's own curve over the fit's clamp";
constexpr const char* kSearchWindow = "the window of the class's saturation-temperature search";

constexpr CheckedRange kChecked[] = {
#define HUMIDGAS_CHECKED_RANGE(C, corr, s_lo, s_hi, within, w_lo, w_hi, largest, mean, anchor, ref) \
  {C, Correlation::k##corr, s_lo, s_hi, within, w_lo, w_hi, largest, mean, anchor, ref},
#include "humidgas/api/checked_ranges.inc"
#undef HUMIDGAS_CHECKED_RANGE
};

struct Bounds {
  double lo, hi;
  const char* basis;
};

Bounds GasPhase() { return {kAbsoluteZeroC, kGasPhaseCeilingC, kGasPhase}; }

Bounds PressureBounds(const Dippr101Pressure& fit) {
  return {fit.Tmin - kKelvin, fit.Tmax - kKelvin, kClamp};
}
Bounds PressureBounds(const PiecewiseMmHgPressure&) {
  return {-kNone, kGasPhaseCeilingC, kUnclamped};
}

// Where the engineering layer takes a dew point of the class's curve: over
// the clamp of a clamped fit (the class's own search covers less), else over
// the search's window.
Bounds DewBounds(const Dippr101Pressure& fit, const Window&) {
  return {fit.Tmin - kKelvin, fit.Tmax - kKelvin, kRefinedOnFit};
}
Bounds DewBounds(const PiecewiseMmHgPressure&, const Window& w) {
  return {w.lo - kKelvin, w.hi - kKelvin, kSearchWindow};
}

Bounds HeatBounds(const SinhSumHeat&) {
  return {internal::kHeatTmin - kKelvin, internal::kHeatTmax - kKelvin, kClamp};
}
Bounds HeatBounds(const Dippr107Heat&) {
  return {internal::kHeatTmin - kKelvin, internal::kHeatTmax - kKelvin, kClamp};
}
Bounds HeatBounds(const KcalPerKmol&) { return GasPhase(); }

struct LatentRow {
  const char* class_name;
  LatentHeatCheck check;
};

constexpr LatentRow kLatentHeats[] = {
#define HUMIDGAS_CHECKED_LATENT_HEAT(C, ratio_25C, ratio_boiling, anchor, source) \
  {C, {ratio_25C, ratio_boiling, source, anchor}},
#include "humidgas/api/checked_latent_heats.inc"
#undef HUMIDGAS_CHECKED_LATENT_HEAT
};

std::vector<CorrelationRange> MakeRanges() {
  using C = Correlation;
  std::vector<CorrelationRange> rows;
  auto add = [&rows](const char* class_name, Correlation c, Bounds b) {
    rows.push_back({class_name, c, b.lo, b.hi, b.basis, nullptr});
  };
  // The dry carriers. Where a fit turns negative inside the gas-phase range,
  // that is its bound.
  for (const char* carrier : {"CGas", "CAzoto", "CArgon", "CIdrogeno", "CMetano"}) {
    add(carrier, C::kSpecificHeat, GasPhase());
    add(carrier, C::kDensity, GasPhase());
    const std::string_view name = carrier;
    if (name == "CAzoto" || name == "CMetano") {
      add(carrier, C::kViscosity, {-262.889, 1262.889, kPositive});
    } else if (name == "CArgon") {
      add(carrier, C::kViscosity, {-99.692, 345.256, kPositive});
    } else {
      add(carrier, C::kViscosity, GasPhase());
    }
    if (name == "CIdrogeno") {
      add(carrier, C::kConductivity, {kAbsoluteZeroC, 1533.777, kPositive});
    } else {
      add(carrier, C::kConductivity, GasPhase());
    }
  }
  // Air's specific heat from above 1.013 up to 10 bar: cubic fits at 5 and
  // 10 bar, interpolated. Against dry air at those pressures (Lemmon et al.
  // 2000, evaluated with python3-iapws) it lies within 10 % at every
  // pressure from 1.5 to 10 bar from -140 °C (just below, air at 10 bar
  // condenses) to 303 °C; above, the fits run away (above 450 K the 1 atm fit
  // changes form and the correction turns negative, and at 10 bar and 500 °C
  // it leaves 400 J/(kg K)).
  add("CGas", C::kSpecificHeatAtPressure,
      {-140, 303, "where the corrected specific heat lies within 10 % of dry air's at 1.5 to "
                  "10 bar (Lemmon et al. 2000)"});
  // Water, the vapour of every carrier class and of steam. The curve's
  // denominator vanishes at -228.73733 °C; below it the pressure explodes.
  add("CVapore", C::kSaturationPressure,
      {-228.7373, kGasPhaseCeilingC, "the pole of the water curve at -228.73733 °C, up to 2000 °C"});
  add("CVapore", C::kSaturationTemperature,
      {-228.7373, kGasPhaseCeilingC, "the inverse of the water curve, from its pole"});
  add("CVapore", C::kSpecificHeat, {kAbsoluteZeroC, 804.577, kPositive});
#define HUMIDGAS_ANTOINE(Class, id, M, Tb, A, B, Cc, cp, lv)          \
  add(#Class, C::kSaturationPressure, {-(Cc), kGasPhaseCeilingC, kAntoinePole}); \
  add(#Class, C::kSaturationTemperature, {-(Cc), kGasPhaseCeilingC, kAntoineInverse}); \
  add(#Class, C::kSpecificHeat, GasPhase());
#define HUMIDGAS_DIPPR(Class, id, M, Tb, heat, pressure, window, latent)   \
  add(#Class, C::kSaturationPressure, PressureBounds(pressure));         \
  add(#Class, C::kSaturationTemperature, DewBounds(pressure, window));   \
  add(#Class, C::kSpecificHeat, HeatBounds(heat));
#include "humidgas/vapours/internal/solvents.def"
  for (CorrelationRange& r : rows)
    for (const CheckedRange& c : CheckedRanges())
      if (c.correlation == r.correlation && std::strcmp(c.class_name, r.class_name) == 0)
        r.checked = &c;
  return rows;
}

}  // namespace

const char* CorrelationName(Correlation c) {
  switch (c) {
    case Correlation::kSaturationPressure: return "saturation pressure";
    case Correlation::kSaturationTemperature: return "saturation temperature";
    case Correlation::kSpecificHeat: return "specific heat";
    case Correlation::kDensity: return "density";
    case Correlation::kViscosity: return "viscosity";
    case Correlation::kConductivity: return "conductivity";
    case Correlation::kSpecificHeatAtPressure: return "cp at pressure";
  }
  return "";
}

const std::vector<CorrelationRange>& CorrelationRanges() {
  static const std::vector<CorrelationRange> kRanges = MakeRanges();
  return kRanges;
}

const std::vector<CheckedRange>& CheckedRanges() {
  static const std::vector<CheckedRange> kRows(std::begin(kChecked), std::end(kChecked));
  return kRows;
}

std::optional<LatentHeatCheck> CheckedLatentHeat(const Substance& vapour) {
  for (const LatentRow& row : kLatentHeats)
    if (std::strcmp(row.class_name, vapour.class_name) == 0) return row.check;
  return std::nullopt;
}

const CorrelationRange* FindRange(const char* class_name, Correlation correlation) {
  for (const CorrelationRange& r : CorrelationRanges())
    if (r.correlation == correlation && std::strcmp(r.class_name, class_name) == 0) return &r;
  return nullptr;
}

}  // namespace humidgas
