#ifndef HUMIDGAS_CORE_SENTINELS_H_
#define HUMIDGAS_CORE_SENTINELS_H_

// The values the classes answer in place of a result. Callers compare them
// for equality. They are inline constants: nothing is added to the exported
// symbols or the binary interface.

namespace humidgas {

/// Not available: a relative humidity out of range, a quantity the class
/// does not define (the latent heat of humid air), or a mixture rule asked
/// before its carrier and vapour are both added.
inline constexpr double kNotAvailable = -99;

/// No physical state for the arguments: the vapour's saturation pressure
/// exceeds the total pressure, or the absolute humidity comes back negative.
inline constexpr double kNoPhysicalState = -999;

/// No dew point: the gas holds practically no vapour (a partial pressure
/// below 1e-5 Pa).
inline constexpr double kNoDewPoint = -100;

}  // namespace humidgas

#endif  // HUMIDGAS_CORE_SENTINELS_H_
