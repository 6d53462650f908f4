#ifndef HUMIDGAS_API_INTERNAL_ROOT_H_
#define HUMIDGAS_API_INTERNAL_ROOT_H_

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include <boost/math/policies/policy.hpp>
#include <boost/math/tools/toms748_solve.hpp>

namespace humidgas::internal {

/// Bracket width at which a temperature search stops, relative to
/// max(1, |t|): 1e-13 K near room temperature, a few ulps of a double.
inline constexpr double kRootRelativeWidth = 1e-13;
/// TOMS 748 needs about a dozen evaluations on the smooth curves here; the
/// limit only bounds a pathological function.
inline constexpr std::uintmax_t kRootMaxEvaluations = 100;

/// The root of `f` on [lo, hi], found by Boost.Math's TOMS 748 (Alefeld,
/// Potra and Shi) to kRootRelativeWidth: the end of the final bracket with the
/// smaller |f|. None unless lo <= hi, f(lo) and f(hi) are finite and of
/// opposite signs (or one is 0), and every evaluation is finite.
template <class F>
std::optional<double> FindRoot(F f, double lo, double hi) {
  if (!(lo <= hi)) return std::nullopt;
  const double f_lo = f(lo);
  const double f_hi = f(hi);
  if (!std::isfinite(f_lo) || !std::isfinite(f_hi)) return std::nullopt;
  if (f_lo == 0) return lo;
  if (f_hi == 0) return hi;
  if ((f_lo < 0) == (f_hi < 0)) return std::nullopt;
  bool finite = true;
  auto guarded = [&](double t) {
    const double v = f(t);
    if (std::isfinite(v)) return v;
    finite = false;
    return 0.0;  // ends the search; the result is then refused
  };
  auto tolerance = [](double a, double b) {
    return std::fabs(b - a) <= kRootRelativeWidth * std::max({1.0, std::fabs(a), std::fabs(b)});
  };
  using namespace boost::math::policies;
  using Quiet = policy<domain_error<ignore_error>, evaluation_error<ignore_error>>;
  std::uintmax_t evaluations = kRootMaxEvaluations;
  const auto bracket =
      boost::math::tools::toms748_solve(guarded, lo, hi, f_lo, f_hi, tolerance, evaluations, Quiet());
  if (!finite) return std::nullopt;
  const double a = bracket.first, b = bracket.second;
  return std::fabs(f(a)) <= std::fabs(f(b)) ? a : b;
}

/// A minimum of `f` on [a, b], where f falls then rises, by golden-section
/// search: 60 steps, which shrink the bracket 1e12-fold. Returns the better
/// of the last two points and f there.
struct Minimum {
  double t;
  double f;
};
template <class F>
Minimum GoldenSectionMinimum(F f, double a, double b) {
  constexpr double kGolden = 0.6180339887498949;
  double m1 = b - kGolden * (b - a), m2 = a + kGolden * (b - a);
  double g1 = f(m1), g2 = f(m2);
  for (int k = 0; k < 60; ++k) {
    if (g1 < g2) {
      b = m2, m2 = m1, g2 = g1;
      m1 = b - kGolden * (b - a), g1 = f(m1);
    } else {
      a = m1, m1 = m2, g1 = g2;
      m2 = a + kGolden * (b - a), g2 = f(m2);
    }
  }
  return g1 <= g2 ? Minimum{m1, g1} : Minimum{m2, g2};
}

}  // namespace humidgas::internal

#endif  // HUMIDGAS_API_INTERNAL_ROOT_H_
