#ifndef HUMIDGAS_PSYCHRO_INTERNAL_BISECTION_H_
#define HUMIDGAS_PSYCHRO_INTERNAL_BISECTION_H_

#include <cmath>

namespace humidgas::internal {

/// True once a bisection can no longer shrink its bracket: the midpoint is
/// not a number (a NaN or infinite bound) or has reached one of the ends
/// (adjacent doubles, or a target the search can never meet). The solvers
/// then return that midpoint, which is where their own tests would have
/// stopped had they been able to.
inline bool BisectionStalled(double mid, double lo, double hi) {
  return std::isnan(mid) || mid == lo || mid == hi;
}

}  // namespace humidgas::internal

#endif  // HUMIDGAS_PSYCHRO_INTERNAL_BISECTION_H_
