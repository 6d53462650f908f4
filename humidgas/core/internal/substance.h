#ifndef HUMIDGAS_CORE_INTERNAL_SUBSTANCE_H_
#define HUMIDGAS_CORE_INTERNAL_SUBSTANCE_H_

// Pieces shared by the substance classes, carriers and vapours alike.

#include <cstddef>

// The special members of a class that adds no fields to CGas: the default
// constructor only sets the description number, the rest are the base's.
// They are defined out of line so that they are exported with the class.
#define HUMIDGAS_SUBSTANCE_SPECIAL_MEMBERS(C, id) \
  C::C() { m_IDDescr = id; }                      \
  C::C(const C&) = default;                       \
  C& C::operator=(const C&) = default;            \
  C::~C() = default;

namespace humidgas::internal {

/// a[0] + a[1] t + a[2] t^2 + ..., summed from the constant term up, each
/// power formed by repeated multiplication (t, t*t, t*t*t, ...).
template <std::size_t N>
constexpr double Polynomial(const double (&a)[N], double t) {
  double sum = a[0];
  double power = 1;
  for (std::size_t i = 1; i < N; ++i) {
    power *= t;
    sum += a[i] * power;
  }
  return sum;
}

}  // namespace humidgas::internal

#endif  // HUMIDGAS_CORE_INTERNAL_SUBSTANCE_H_
