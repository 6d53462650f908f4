// Absolute and relative humidity of CGas, written once against the hooks
// ClPresSat and ClRappPesi (called in that order).
#include "humidgas/core/gas.h"

double CGas::ClRappPesi() { return 0.622; }  // a constant, not 18 / 29.8

double CGas::ClUmAss(double t, double ur, double p) {
  if (ur == 0) return 0;
  if (ur > 100) {
    ur = 100;  // a supersaturated request gets the saturation humidity
  } else if (ur < 0) {
    return humidgas::kNotAvailable;
  }
  const double pv = ClPresSat(t) * ur / 100;
  const double r = ClRappPesi();
  return 1000 * r * pv / (100 * p - pv);
}

double CGas::ClUmRel(double t, double x, double p) {
  const double xk = x / 1000;
  const double ps = ClPresSat(t);
  const double r = ClRappPesi();
  const double pv = 100 * p * xk / (r + xk);
  return 100 * pv / ps;
}
