#ifndef HUMIDGAS_PSYCHRO_INTERNAL_BISECTION_H_
#define HUMIDGAS_PSYCHRO_INTERNAL_BISECTION_H_

#include <cmath>

namespace humidgas::internal {

/// The ends of a bisection's bracket, kept from before a step's update so
/// that the step can tell whether it moved anything.
struct Bracket {
  double lo;
  double hi;
};

/// True once a bisection can make no further progress, checked after the
/// bracket update: the midpoint just used is not a number (a NaN or infinite
/// bound), or the update left both ends as they were (the midpoint already
/// was the end it replaced: adjacent doubles, or a target the search can
/// never meet). Every further step would then repeat the same midpoint, so
/// the solvers return it; until then the steps, and the hook calls they
/// make, are exactly those of the search's own end tests.
inline bool BisectionStalled(double mid, Bracket before, double lo, double hi) {
  return std::isnan(mid) || (lo == before.lo && hi == before.hi);
}

}  // namespace humidgas::internal

#endif  // HUMIDGAS_PSYCHRO_INTERNAL_BISECTION_H_
